// CDialog: a dialog built from a dialog template of the program's resources, with numbered
// commands (a push button sends its control id), data exchange between controls and members,
// and the keys of a dialog: Enter sends the default button's command (IDOK when there is none,
// the button itself when a push button has the focus) and Esc sends IDCANCEL.
#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>
#include <vector>

#include "platform/ui/dialog_template.h"
#include "platform/ui/wnd.h"

class QButtonGroup;

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;

// Notification codes in the high word of a command.
inline constexpr UINT CBN_SELCHANGE = 1;
inline constexpr UINT EN_SETFOCUS = 0x0100;
inline constexpr UINT EN_KILLFOCUS = 0x0200;
inline constexpr UINT EN_CHANGE = 0x0300;

class CDialog;

// Thrown by CDataExchange::Fail to end a data exchange; UpdateData catches it.
class CUserException {};

// One data exchange: into the members (m_bSaveAndValidate TRUE) or out to the controls.
class CDataExchange {
  public:
    CDataExchange(CDialog* dialog, BOOL saveAndValidate)
        : m_pDlgWnd(dialog), m_bSaveAndValidate(saveAndValidate) {}

    // The control about to be exchanged, remembered for Fail; nullptr when missing.
    QWidget* PrepareCtrl(int id);
    QWidget* PrepareEditCtrl(int id);
    // Ends the exchange: the focus goes to the control prepared last (an edit's value selected
    // whole, as SelectRefusedValue does).
    [[noreturn]] void Fail();

    CDialog* m_pDlgWnd;
    BOOL m_bSaveAndValidate;

  private:
    QWidget* m_pLastControl = nullptr;
    bool m_bLastWasEdit = false;
};

// The text a control shows, for every kind of control; an empty text for none.
QString GetWindowText(const QWidget* control);
void SetWindowText(QWidget* control, const QString& text);

// Puts the keyboard on a field whose typed value was refused and selects the value whole, the
// caret at its start (a value longer than its field shows its beginning), whatever the reason
// of the refusal: the keys typed next replace it instead of joining what is left of it ("1,5"
// with only ",5" selected, then "1.5", would read "11.5" and be taken). Edits, editable combo
// boxes and spin boxes; any other control only takes the focus. Nothing for none.
void SelectRefusedValue(QWidget* control);

// Exchanges of standard controls. A missing control exchanges nothing.
void DDX_Text(CDataExchange* pDX, int id, QString& value);
// A check box: 0 clear, 1 checked, 2 indeterminate.
void DDX_Check(CDataExchange* pDX, int id, int32_t& value);
// A radio group from its first button (the control with WS_GROUP) to the next WS_GROUP control:
// the 0-based index of the checked button, -1 when none.
void DDX_Radio(CDataExchange* pDX, int id, int32_t& value);
// The selected item of a list or combo box, -1 when none.
void DDX_CBIndex(CDataExchange* pDX, int id, int32_t& value);

class CDialog : public QDialog {
  public:
    // A dialog of the template with that id; the controls are made when it is first shown.
    explicit CDialog(int32_t templateId, QWidget* parent = nullptr);
    ~CDialog() override;

    // Shows the dialog modally; the result is the id EndDialog was given (IDOK, IDCANCEL, ...).
    int DoModal();
    // Shows the dialog without blocking (built and initialised like DoModal); false when its
    // template is missing.
    bool Create();
    void EndDialog(int result);

    // TRUE when every exchange succeeded; a failed one leaves the rest of the members untouched.
    BOOL UpdateData(BOOL saveAndValidate = TRUE);

    // The control with that id, or nullptr.
    QWidget* GetDlgItem(int id) const;
    // The controls made from templates, in template order.
    const std::vector<QWidget*>& Controls() const { return m_controls; }
    // The style of a control made from a template (0 for other widgets).
    static uint32_t ControlStyle(const QWidget* control);
    // The window that takes this dialog's numbered messages (a grid's owner, for one).
    CWnd* Wnd() const { return m_pBody; }
    // The dialog's font and its dialog base units.
    const CDlgTemplate& Template() const { return m_template; }

    // Makes the controls of a template as children of this dialog, moved by (dx, dy) pixels;
    // measured in that template's font, shown in this dialog's font. Returns how many were made.
    int CreateControls(CDlgTemplate& source, int dx, int dy);

    // Moves the focus to the next control that takes it by tabbing.
    void NextDlgCtrl();

    // Numbered messages to the dialog: WM_COMMAND goes to OnCommand.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);

  protected:
    virtual BOOL OnInitDialog();
    virtual void DoDataExchange(CDataExchange* pDX);
    // The command of a button or a notification of a control; TRUE when handled. IDOK goes to
    // OnOK and IDCANCEL to OnCancel.
    virtual BOOL OnCommand(int id, UINT notifyCode);
    // Exchanges the values in and ends the dialog with IDOK when that succeeds.
    virtual void OnOK();
    virtual void OnCancel();

    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool Build();
    void Wire(QWidget* control, int id);

    int32_t m_nTemplateId;
    CDlgTemplate m_template;
    CWnd* m_pBody = nullptr;
    bool m_bBuilt = false;
    std::vector<QWidget*> m_controls;
    QButtonGroup* m_pRadioGroup = nullptr;
    int m_nDefaultId = IDOK;
};
