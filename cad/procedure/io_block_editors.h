// The edit dialogs of the input and output blocks: show values (271), assign array (272), file
// (273) with its row editor (282), run program (275), assign variables (276) with its row editor
// (277), and draw control (279); the drag list that reorders the rows of 273 and 276; and the
// installation of these editors and of the window services the blocks use while they run.
// Every dialog works on copies of the block's fields; the block takes them back only on OK.
#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "cad/engine/procedure/tree/file_block.h"
#include "cad/engine/procedure/tree/output_blocks.h"
#include "platform/ui/dialog_cad.h"

class QFrame;
class QListWidget;

// The template ids.
inline constexpr int32_t kTemplateProcOutput = 271;
inline constexpr int32_t kTemplateProcDlgArray = 272;
inline constexpr int32_t kTemplateProcFile = 273;
inline constexpr int32_t kTemplateProcExecute = 275;
inline constexpr int32_t kTemplateProcDialog = 276;
inline constexpr int32_t kTemplateEditVarValidate = 277;
inline constexpr int32_t kTemplateProcDrawControl = 279;
inline constexpr int32_t kTemplateProcEditVarFile = 282;

// The window the procedure's dialogs belong to (the active window, if any).
QWidget* ProcedureDialogParent();

// Installs the editors of kinds 50-55 and the services of the show-values, assign-variables and
// assign-array blocks (output bar, run-time input dialog, document changed). Called once at
// program start.
void InstallIOBlockEditors();

// Reorders the rows of a list box by dragging a selected row onto another: the row is taken out
// and put before the row it is dropped on. Dropping on itself, on the row just below it or where
// there is no row does nothing.
class CProcFileListBox : public QObject {
  public:
    // move(source, target) moves the item at source before the item at target (one place less
    // when it came from above), refills the list and selects the moved row.
    using MoveFn = std::function<void(int source, int target)>;
    CProcFileListBox(QListWidget* list, MoveFn move);

    // The drop of row source at row target (-1: none), by the rule above.
    void Drop(int source, int target);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void ShowMark(int row);

    QListWidget* m_pList;
    // The watched viewport, kept so that the filter never asks the list for it: the viewport is
    // destroyed (and sends its last events) while the list is already being destroyed.
    QWidget* m_pViewport;
    MoveFn m_move;
    QFrame* m_pMark = nullptr;
    QPoint m_pressPos;
    int m_nSource = -1;
    bool m_bPressed = false;
    bool m_bDragging = false;
};

// The moves of the rows of the two item lists.
template <typename T> void MoveListItem(std::vector<T>& items, int source, int target) {
    const int count = static_cast<int>(items.size());
    if (source < 0 || source >= count || target < 0 || target > count) return;
    T moved = std::move(items[static_cast<size_t>(source)]);
    items.erase(items.begin() + source);
    const int at = source < target ? target - 1 : target;
    items.insert(items.begin() + at, std::move(moved));
}

// What the dialogs share: validation on OK before closing, the variable combo boxes, and the
// enabling and showing of controls.
class CIOBlockDlg : public CCADDialog {
  public:
    CIOBlockDlg(int32_t templateId, RecordModulo* module, QWidget* parent);

  protected:
    BOOL OnCommand(int id, UINT notifyCode) override;
    // Checks the values read from the controls; false keeps the dialog open.
    virtual bool Validate() { return true; }

    // Lists the module's variables in combo id and selects code (none when it is not listed).
    void FillVariables(int id, int32_t code, int32_t valueType, int32_t dimensionMask);
    // The code of the variable selected in combo id, 0 when none.
    int32_t SelectedVariable(int id) const;
    // Shows message stringId and puts the focus on control id, whose value is selected whole so
    // that what is typed next replaces it.
    void Warn(int32_t stringId, int id);
    void Enable(int id, bool enabled);
    void Show(int id, bool visible);
    // The text fields ids end in the block's texts, which keep at most maximum characters each:
    // the fields take no more and say so of what is typed beyond.
    void LimitTexts(std::initializer_list<int> ids, int32_t maximum);

    RecordModulo* m_pModule;
};

// 271: show values.
class CProcEditOutputDlg : public CIOBlockDlg {
  public:
    CProcEditOutputDlg(RecordModulo* module, QWidget* parent = nullptr)
        : CIOBlockDlg(kTemplateProcOutput, module, parent) {}
    int32_t m_nVarCode = 0;
    QString m_strText;
    QString m_strComment;

  protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    bool Validate() override;
};

// 272: assign array.
class CProcEditDlgArrayDlg : public CIOBlockDlg {
  public:
    CProcEditDlgArrayDlg(RecordModulo* module, QWidget* parent = nullptr)
        : CIOBlockDlg(kTemplateProcDlgArray, module, parent) {}
    int32_t m_nVarCode = 0;
    QString m_strTitle;
    QString m_strComment;

  protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    bool Validate() override;
};

// 277: one row of an assign-variables block.
class CEditVarValidateDlg : public CIOBlockDlg {
  public:
    CEditVarValidateDlg(RecordModulo* module, CCADPDlgItem& item, QWidget* parent = nullptr);

  protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    bool Validate() override;

  private:
    CCADPDlgItem& m_item;
    QString m_strPrefix;
    QString m_strSuffix;
    int32_t m_nPrefixAlign = 0;
    int32_t m_nSuffixAlign = 0;
};

// 276: assign variables, on a working copy of the items (kept values included).
class CProcEditDialogDlg : public CIOBlockDlg {
  public:
    CProcEditDialogDlg(RecordModulo* module, QWidget* parent = nullptr)
        : CIOBlockDlg(kTemplateProcDialog, module, parent) {}
    std::vector<CCADPDlgItem> m_aItems;
    QString m_strTitle;
    QString m_strComment;

    QListWidget* List() const;

  protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(int id, UINT notifyCode) override;
    bool Validate() override;

  private:
    void FillList(int select);
    void UpdateButtons();
    void AddItem(bool atSelection);
    void EditItem();
    void TestDialog();
};

// 282: one row of a file block (code and width).
class CProcEditVarFileDlg : public CIOBlockDlg {
  public:
    CProcEditVarFileDlg(RecordModulo* module, CCADPFile::Item& item, bool fixedWidth,
                        QWidget* parent = nullptr);

  protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    bool Validate() override;

  private:
    CCADPFile::Item& m_item;
    bool m_bFixedWidth;
    int32_t m_nWidth = 8;
};

// 273: file, on a working copy of the items.
class CProcEditFileDlg : public CIOBlockDlg {
  public:
    CProcEditFileDlg(RecordModulo* module, QWidget* parent = nullptr)
        : CIOBlockDlg(kTemplateProcFile, module, parent) {}
    std::vector<CCADPFile::Item> m_aItems;
    QString m_strFileName;
    QString m_strComment;
    int32_t m_nDirection = 0;
    int32_t m_nFormat = 0;
    int32_t m_nOptions = 0;
    int32_t m_nPointerVar = 0;

    QListWidget* List() const;

  protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(int id, UINT notifyCode) override;
    bool Validate() override;

  private:
    void FillList(int select);
    void UpdateControls();
    void AddItem(bool atSelection);
    void EditItem();
    void Browse();

    int32_t m_nEncoding = 0;
    int32_t m_nFieldSeparator = 0;
    int32_t m_nDecimalSeparator = 0;
    int32_t m_bOnlyDataInput = 0;
};

// 275: run program.
class CProcEditExecuteDlg : public CIOBlockDlg {
  public:
    CProcEditExecuteDlg(QWidget* parent = nullptr) : CIOBlockDlg(kTemplateProcExecute, nullptr, parent) {}
    QString m_strFileName;
    QString m_strCommandLine;
    QString m_strComment;
    int32_t m_nRunFlags = 0;

    // Whether a file name may start a program also while drawing: an executable regular file.
    static bool IsProgram(const QString& fileName);

  protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(int id, UINT notifyCode) override;
    bool Validate() override;

  private:
    void ApplyProgramRule();
    void Browse();

    int32_t m_bOnlyDataInput = 0;
    int32_t m_bWait = 0;
};

// 279: draw control.
class CProcEditDrawControlDlg : public CIOBlockDlg {
  public:
    CProcEditDrawControlDlg(QWidget* parent = nullptr)
        : CIOBlockDlg(kTemplateProcDrawControl, nullptr, parent) {}
    int32_t m_nKind = 0;
    int32_t m_nMilliseconds = 0;
    int32_t m_bClearAll = 0;
    double m_x1 = 0, m_y1 = 0, m_x2 = 0, m_y2 = 0;
    QString m_strComment;

  protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(int id, UINT notifyCode) override;
    bool Validate() override;

  private:
    void UpdateControls();
};

// The editors installed for kinds 50-55: each opens its dialog on copies of the block's fields,
// reaching the module through the root's frame, and takes them back on OK.
int32_t EditOutputBlock(CCADPNode& node, ProcedureDrawView* view, CCADPNode* root, CCADPNode* parent);
int32_t EditDialogBlock(CCADPNode& node, ProcedureDrawView* view, CCADPNode* root, CCADPNode* parent);
int32_t EditDlgArrayBlock(CCADPNode& node, ProcedureDrawView* view, CCADPNode* root, CCADPNode* parent);
int32_t EditFileBlock(CCADPNode& node, ProcedureDrawView* view, CCADPNode* root, CCADPNode* parent);
int32_t EditExecuteBlock(CCADPNode& node, ProcedureDrawView* view, CCADPNode* root, CCADPNode* parent);
int32_t EditDrawControlBlock(CCADPNode& node, ProcedureDrawView* view, CCADPNode* root, CCADPNode* parent);
