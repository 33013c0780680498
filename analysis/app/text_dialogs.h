// The two resizable text windows of the shell: the print-text editor, where the user edits one
// part of the print output before printing, and the message-list window, which shows a list of
// messages written to a text file (a data check's errors, a command's output). Each remembers
// its window placement in the user's profile. Both hold plain text only.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

#include "platform/ui/dialog.h"

class QPlainTextEdit;

namespace pxr::app {

inline constexpr int32_t kValuePrintFont = 12;
inline constexpr char kEditTextSection[] = "EditPreviewText";
inline constexpr char kErrorWndSection[] = "ErrorWnd";

// The editor's pixel height of a print font whose height holds tenths of a point: negative, an
// em height, as an integer multiply-divide rounds it.
int32_t PrintFontPixelHeight(int32_t tenthsOfPoint, int32_t dotsPerInch);

// The editor and the margins measured on the template's placeholder edit, shared by both windows.
class CTextWindowDlg : public CDialog {
  public:
    CTextWindowDlg(int32_t templateId, int32_t placeholderId, const char* section, QWidget* parent);

    QPlainTextEdit* Editor() const { return m_pEditor; }

  protected:
    // Measures and hides the placeholder, makes the editor in its place and makes the window
    // resizable.
    void CreateEditor();
    // Applies the stored placement, the window's own rectangle where none is stored.
    void RestorePlacement();
    virtual void LayOut() = 0;
    void resizeEvent(QResizeEvent* event) override;
    void done(int result) override;

    QPlainTextEdit* m_pEditor = nullptr;
    int m_nMargin = 0;
    int m_nBottomBand = 0;

  private:
    int32_t m_nPlaceholderId;
    const char* m_pSection;
};

// The print-text editor (dialog 131). The opener sets the path, the title and the no-editor flag
// and calls DoModal. OK writes the edited text back to the file; a file that cannot be written
// is reported and the dialog stays open so that the edits are not lost.
class CEditTextDlg : public CTextWindowDlg {
  public:
    CEditTextDlg();

    // IDCANCEL at once, without showing the window, when the file cannot be read.
    int DoModal();

    QString m_strPath;
    QString m_strTitle;
    bool m_bNoEditor = false;

  protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void LayOut() override;

  private:
    QByteArray m_loaded;
};

// The message-list window (dialog 20008): mode 1 shows the file named by the path, mode 2 the
// text behind an open engine file handle from its current position; the title is the text of
// the title id. What the user types into it is not kept.
class CErrorMessageDlg : public CTextWindowDlg {
  public:
    explicit CErrorMessageDlg(QWidget* parent);

    int32_t m_nMode = 1;
    int32_t m_nFile = 0;
    int32_t m_nTitleId = 0;
    QString m_strPath;

  protected:
    BOOL OnInitDialog() override;
    void LayOut() override;
};

// Shows the message-list window modally over the application's last active window for an
// engine file handle, then gives the wait cursor back.
void ShowErrorFile(QWidget* owner, int32_t file, int32_t titleId);

// Registers the templates of the text dialogs (each dialog does it itself before it is built).
void RegisterTextTemplates();

} // namespace pxr::app
