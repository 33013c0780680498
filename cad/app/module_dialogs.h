// The module dialogs: two pickers of a module by name (CBlockNameSelectDlg for one kind,
// CSelectModuloDlg with a tab per kind), which can also name a new module and choose a module
// to copy its view settings and style tables from; and the module management dialog
// (CModBaseDlg) that lists the modules of every kind and renames (CProprietaModuloDlg),
// duplicates (CDuplicaDestName) and deletes them.
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "cad/views/module_list_ctrl.h"
#include "platform/ui/dialog.h"
#include "platform/ui/dialog_cad.h"

class CCADFrame;
class QTabBar;
struct RecordDocumento;

inline constexpr int32_t kModuleNameLength = 128; // UTF-16 characters of a module name
inline constexpr UINT kCmdModuleManager = 32860;

// Modes of CBlockNameSelectDlg.
inline constexpr int32_t kPickOpen = 1;
inline constexpr int32_t kPickSaveAs = 2;
inline constexpr int32_t kPickInsert = 3;

// The kind last chosen in CSelectModuloDlg.
extern int32_t LastModuleKind;

// What the two pickers share: the list of the modules of one kind, the typed name, the copy
// sources and the choice they end with.
class CModulePickerDlg : public CDialog {
  public:
    CModulePickerDlg(int32_t templateId, QWidget* parent);

    CCADModuleListCtrl* List() const { return m_pList; }

    // Results after OK: the chosen module's code (0: a new module named m_strName) and kind, and
    // for a new module the module to copy from (both 0 when none).
    QString m_strName;
    int32_t m_nCode = 0;
    int32_t m_nKind = 0;
    int32_t m_nSourceCode = 0;
    int32_t m_nSourceKind = 0;
    int32_t m_bCopyStyles = 0;
    int32_t m_bCopyView = 0;

  protected:
    // The kind listed now and whether a new name may be chosen (open mode).
    virtual int32_t ListedKind() const = 0;
    virtual bool OpenMode() const = 0;
    // Whether the copy options may be used at all in this mode and kind.
    virtual bool CopyAllowed() const { return OpenMode(); }

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(int id, UINT notifyCode) override;
    void OnOK() override;

    // Makes the list control and fills the copy sources; call first in OnInitDialog.
    void PrepareControls();
    void FillList(int32_t kind);
    void UpdateControls();
    // The engine document (nullptr when there is none).
    static RecordDocumento* Document();

    CCADModuleListCtrl* m_pList = nullptr;
    std::vector<ModuleListRecord> m_aRecords;

  private:
    void OnNameChanged();
    void OnListSelChanged();

    int32_t m_nCopySource = -1;
    std::vector<int32_t> m_aSourceCodes;
    std::vector<int32_t> m_aSourceKinds;
    bool m_bFilling = false;
};

// A module of one kind by name: open (a new name makes a new module), save as, or insert.
class CBlockNameSelectDlg : public CModulePickerDlg {
  public:
    CBlockNameSelectDlg(int32_t kind, int32_t mode, QWidget* parent = nullptr);

  protected:
    BOOL OnInitDialog() override;
    int32_t ListedKind() const override { return m_nKind; }
    bool OpenMode() const override { return m_nMode == kPickOpen; }
    bool CopyAllowed() const override { return m_nMode >= 1 && m_nKind != 10501; }

  private:
    int32_t m_nMode;
};

// A module of any kind, a tab per kind: open mode (target kind 0) or insert mode into a module
// of the target kind.
class CSelectModuloDlg : public CModulePickerDlg {
  public:
    explicit CSelectModuloDlg(int32_t targetKind = 0, QWidget* parent = nullptr);

    QTabBar* Tabs() const { return m_pTabs; }

  protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    int32_t ListedKind() const override;
    bool OpenMode() const override { return m_nTargetKind == 0; }

  private:
    void ShowKind();

    int32_t m_nTargetKind;
    QTabBar* m_pTabs = nullptr;
};

// The module management dialog.
class CModBaseDlg : public CCADDialog {
  public:
    explicit CModBaseDlg(QWidget* parent = nullptr);
    ~CModBaseDlg() override;

    CCADModuleListCtrl* List() const { return m_pList; }

    // The first record of the kind whose name equals the name (letter case ignored), else -1.
    int32_t FindByName(const QString& name, int32_t kind) const;
    // The same among the records other than except.
    int32_t FindOtherByName(const QString& name, int32_t kind, int32_t except) const;
    // The module frame showing the record's module, or nullptr.
    CCADFrame* FrameOfRecord(int32_t index) const;
    // TRUE when no frame shows the record's module, else a message and FALSE.
    BOOL CanModifyModule(int32_t index) const;
    virtual void UpdateButtons();

    void OnDuplicate();
    void OnDelete();
    void OnProperties();

  protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(int id, UINT notifyCode) override;
    void resizeEvent(QResizeEvent* event) override;
    void done(int result) override;

  private:
    void FillModules();
    void SelectRecord(int32_t record);
    void Relayout(const QSize& client);

    CCADModuleListCtrl* m_pList = nullptr;
    std::vector<ModuleListRecord> m_aRecords;
    // Layout memory, measured once the dialog is built.
    bool m_bLayout = false;
    QSize m_sizeInitial;
    int m_nListLeft = 0;
    int m_nListTop = 0;
    int m_nButtonsBottom = 0;
    double m_dButtonRatio = 0;
};

// The new name of a module to duplicate.
class CDuplicaDestName : public CDialog {
  public:
    CDuplicaDestName(CModBaseDlg* owner, int32_t kind, const QString& sourceName);

    QString m_strName; // the new name after OK

  protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;

  private:
    CModBaseDlg* m_pOwner;
    int32_t m_nKind;
    QString m_strSource;
};

// A module's name and how its imported global variables start.
class CProprietaModuloDlg : public CDialog {
  public:
    CProprietaModuloDlg(CModBaseDlg* owner, int32_t record, int32_t kind, const QString& name,
                        int32_t option);

    QString m_strName;
    int32_t m_nOption; // 0 local values, 1 global values

  protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;

  private:
    CModBaseDlg* m_pOwner;
    int32_t m_nRecord;
    int32_t m_nKind;
};

// Forgets a module that is deleted, replaced or renumbered: its windows close and its undo and
// redo stacks go, so that no later module with its code replays its steps.
void ForgetModule(int32_t code, int32_t kind);

// The module management command of the document: the dialog over the main window.
void RunModuleManager();
