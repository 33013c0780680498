// CPropertySheet and CPropertyPage: a modal dialog of tabbed pages, each page built from a dialog
// template, with "OK" and "Annulla" below. A page's controls are made and filled the first time
// it shows; the user may leave a page (for another page or by "OK") only when its
// OnKillActive agrees, so each page checks its own values. Pages stay owned by the caller, who
// reads their members after "OK".
#pragma once

#include <vector>

#include "platform/ui/dialog.h"

class CPropertySheet;
class QTabWidget;

class CPropertyPage : public CDialog {
  public:
    explicit CPropertyPage(int32_t templateId);
    ~CPropertyPage() override;

    // The page became the shown one; TRUE lets it show.
    virtual BOOL OnSetActive();
    // The page is about to be left: by default its values are read back (UpdateData); FALSE
    // keeps the user on it.
    virtual BOOL OnKillActive();
    // Whether the page has been shown (its controls exist).
    bool IsCreated() const { return m_bCreated; }
    CPropertySheet* Sheet() const { return m_pSheet; }

  protected:
    // Enter and Esc in a page answer for the whole sheet.
    void OnOK() override;
    void OnCancel() override;

  private:
    friend class CPropertySheet;
    CPropertySheet* m_pSheet = nullptr;
    bool m_bCreated = false;
};

class CPropertySheet : public QDialog {
  public:
    explicit CPropertySheet(const QString& caption, QWidget* parent = nullptr);
    ~CPropertySheet() override;

    // Pages in tab order; the caption of each tab is its template's caption.
    void AddPage(CPropertyPage* page);
    // Shows the sheet on its first page; IDOK or IDCANCEL.
    int DoModal();

    int GetPageCount() const { return static_cast<int>(m_aPages.size()); }
    CPropertyPage* GetPage(int index) const { return m_aPages[static_cast<size_t>(index)]; }
    CPropertyPage* GetActivePage() const;
    int GetActiveIndex() const { return m_nActive; }
    // Shows another page when the shown one may be left; FALSE when it may not.
    BOOL SetActivePage(int index);
    // "OK": ends the sheet when the shown page may be left.
    void PressOK();
    void PressCancel();
    QTabWidget* Tabs() const { return m_pTabs; }

  protected:
    void reject() override;

  private:
    void Activate(int index);
    void OnTabChanged(int index);

    QTabWidget* m_pTabs;
    std::vector<CPropertyPage*> m_aPages;
    int m_nActive = -1;
    bool m_bSwitching = false;
};
