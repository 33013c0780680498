/*
 * Builds a dialog's Qt controls from a template and runs it by numbered messages. Build makes the
 * controls, and Wire turns their signals into WM_COMMAND messages to the body, which hands them
 * back to WindowProc and so to OnCommand. OK moves the control values into members through
 * UpdateData and the DDX functions, and a refused value stops the exchange with CUserException and
 * keeps the dialog open. The list of controls stays in template order, which the radio groups and
 * the first focus depend on.
 */
#include "platform/ui/dialog.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <algorithm>

namespace {

// The template style stays on the widget as a property, since Qt has no place for it; ControlStyle
// reads it back to find where a group ends.
const char kStyleProperty[] = "suiteWindowStyle";
const char kClassProperty[] = "suiteWindowClass";

// The window that takes the dialog's numbered messages; the controls are its children.
class DialogBody : public CWnd {
  public:
    // Runs from CDialog's initialiser list, when the QDialog part already exists and can be the
    // parent.
    DialogBody(CDialog* dialog) : CWnd(dialog), dialog_(dialog) {}
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        return dialog_->WindowProc(message, wParam, lParam);
    }

  private:
    CDialog* dialog_;
};

QWidget* MakeButton(QWidget* parent, uint32_t style, const QString& text) {
    switch (style & BS_TYPEMASK) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
        return new QCheckBox(text, parent);
    case BS_3STATE:
    case BS_AUTO3STATE: {
        auto* box = new QCheckBox(text, parent);
        // Without this a user's click could never reach the third state, which DDX_Check stores as
        // 2.
        box->setTristate(true);
        return box;
    }
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: {
        auto* radio = new QRadioButton(text, parent);
        radio->setAutoExclusive(false); // exclusive within its own group only
        return radio;
    }
    case BS_GROUPBOX:
        return new QGroupBox(text, parent);
    default: {
        auto* button = new QPushButton(text, parent);
        // The dialog itself decides what Enter does.
        button->setAutoDefault(false);
        return button;
    }
    }
}

QWidget* MakeEdit(QWidget* parent, uint32_t style) {
    if (style & ES_MULTILINE) {
        auto* edit = new QPlainTextEdit(parent);
        edit->setReadOnly(style & ES_READONLY);
        // Tab moves on to the next control instead of entering a tab character.
        edit->setTabChangesFocus(true);
        return edit;
    }
    auto* edit = new QLineEdit(parent);
    edit->setReadOnly(style & ES_READONLY);
    if (style & ES_PASSWORD) edit->setEchoMode(QLineEdit::Password);
    if (style & ES_RIGHT)
        edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    else if (style & ES_CENTER)
        edit->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    return edit;
}

QWidget* MakeStatic(QWidget* parent, uint32_t style, const QString& text) {
    auto* label = new QLabel(DialogShownText(text, style, kClassStatic), parent);
    const uint32_t kind = style & SS_TYPEMASK;
    label->setAlignment((kind == SS_CENTER  ? Qt::AlignHCenter
                         : kind == SS_RIGHT ? Qt::AlignRight
                                            : Qt::AlignLeft) |
                        Qt::AlignTop);
    // Only these three kinds wrap; a static of another kind keeps its text unwrapped.
    label->setWordWrap(kind == SS_LEFT || kind == SS_CENTER || kind == SS_RIGHT);
    if (style & SS_SUNKEN) label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    return label;
}

// The control of a template item, or nullptr for a class atom that makes none.
QWidget* MakeControl(QWidget* parent, const DialogItemTemplate& item, const QString& className,
                     const QString& text, const QRect& rect) {
    QWidget* control = nullptr;
    QRect geometry = rect;
    switch (item.classAtom) {
    case kClassButton:
        control = MakeButton(parent, item.style, text);
        break;
    case kClassEdit:
        control = MakeEdit(parent, item.style); // made without its text
        break;
    case kClassStatic:
        control = MakeStatic(parent, item.style, text);
        break;
    case kClassListBox:
        control = new QListWidget(parent);
        break;
    case kClassScrollBar:
        control = new QScrollBar(item.style & SBS_VERT ? Qt::Vertical : Qt::Horizontal, parent);
        break;
    case kClassComboBox: {
        auto* combo = new QComboBox(parent);
        // The low two bits hold the combo kind; the two kinds with an edit line become editable,
        // the plain drop-down list does not.
        const uint32_t kind = item.style & 0x3;
        combo->setEditable(kind == CBS_SIMPLE || kind == CBS_DROPDOWN);
        // The template's height is that of the whole dropped list; the box itself is one line.
        const int boxHeight = combo->sizeHint().height();
        const int rowHeight = std::max(1, combo->fontMetrics().height());
        // The rows that fit below the box: a template height of 120 with a box of 24 and rows of
        // 16 gives 96 / 16 = 6. A height smaller than the box still gives one row.
        combo->setMaxVisibleItems(std::max(1, (rect.height() - boxHeight) / rowHeight));
        combo->setProperty("suiteListHeight", rect.height());
        // Only the closed box takes up room, so the list's height does not cover the controls
        // below it.
        geometry.setHeight(boxHeight);
        control = combo;
        break;
    }
    case 0:
        // A control of a named class: a plain child window that owners fill in themselves.
        control = new CWnd(parent);
        control->setProperty(kClassProperty, className);
        control->setWindowTitle(text);
        break;
    default:
        // CreateControls skips the item on a null result.
        return nullptr;
    }
    control->setGeometry(geometry);
    control->setProperty(kStyleProperty, static_cast<uint32_t>(item.style));
    SetDlgCtrlID(control, item.id);
    if (item.style & WS_DISABLED) control->setEnabled(false);
    // Without WS_TABSTOP a control still takes the focus by a click, but tabbing and the first
    // focus pass it by. Statics and named classes keep the policy their widget came with.
    if (item.classAtom != kClassStatic && item.classAtom != 0)
        control->setFocusPolicy((item.style & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
    // Set explicitly in both cases, because a child hidden by an explicit call stays hidden when
    // the dialog is shown.
    control->setVisible(item.style & WS_VISIBLE);
    return control;
}

bool IsRadio(const QWidget* control) {
    return qobject_cast<const QRadioButton*>(control) != nullptr;
}

} // namespace

// ---- data exchange --------------------------------------------------------------------------

QWidget* CDataExchange::PrepareCtrl(int id) {
    // Remembered so that a later Fail knows which control to send the user back to; each DDX
    // function therefore prepares its control before anything else.
    m_pLastControl = m_pDlgWnd->GetDlgItem(id);
    m_bLastWasEdit = false;
    return m_pLastControl;
}

QWidget* CDataExchange::PrepareEditCtrl(int id) {
    PrepareCtrl(id);
    // Set after PrepareCtrl, which clears it.
    m_bLastWasEdit = true;
    return m_pLastControl;
}

// Always throws, which ends the running DoDataExchange and makes UpdateData return FALSE. The
// focus moves only while saving, as a failure during loading is not the user's input.
void CDataExchange::Fail() {
    if (m_bSaveAndValidate && m_pLastControl) {
        if (m_bLastWasEdit)
            SelectRefusedValue(m_pLastControl);
        else
            m_pLastControl->setFocus(Qt::OtherFocusReason);
    }
    throw CUserException();
}

void SelectRefusedValue(QWidget* control) {
    if (!control) return;
    control->setFocus(Qt::OtherFocusReason);
    auto* edit = qobject_cast<QLineEdit*>(control);
    // An editable combo box is handled through its inner line edit; one that is not editable only
    // gets the focus.
    if (auto* combo = qobject_cast<QComboBox*>(control); combo && combo->isEditable())
        edit = combo->lineEdit();
    if (edit) {
        const int length = static_cast<int>(edit->text().size());
        // A negative length selects backwards and leaves the cursor at the start: for "abc", (3,
        // -3) selects all three characters with the cursor at 0, so the beginning of a long value
        // is in view.
        edit->setSelection(length, -length);
    } else if (auto* spin = qobject_cast<QAbstractSpinBox*>(control)) {
        spin->selectAll();
    }
}

// A null control fails every cast and gives an empty string; a widget of no listed kind gives its
// window title.
QString GetWindowText(const QWidget* control) {
    if (auto* edit = qobject_cast<const QLineEdit*>(control)) return edit->text();
    if (auto* text = qobject_cast<const QPlainTextEdit*>(control)) return text->toPlainText();
    if (auto* label = qobject_cast<const QLabel*>(control)) return label->text();
    if (auto* button = qobject_cast<const QAbstractButton*>(control)) return button->text();
    if (auto* box = qobject_cast<const QGroupBox*>(control)) return box->title();
    if (auto* combo = qobject_cast<const QComboBox*>(control)) return combo->currentText();
    return control ? control->windowTitle() : QString();
}

void SetWindowText(QWidget* control, const QString& text) {
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        edit->setText(text);
        // Shows the beginning of a text longer than the edit.
        edit->setCursorPosition(0);
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(control)) {
        plain->setPlainText(text);
    } else if (auto* label = qobject_cast<QLabel*>(control)) {
        label->setText(text);
    } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        button->setText(text);
    } else if (auto* box = qobject_cast<QGroupBox*>(control)) {
        box->setTitle(text);
    } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
        // A box that is not editable can only show one of its items; findText gives -1 for an
        // unknown text, which clears the selection.
        if (combo->isEditable())
            combo->setEditText(text);
        else
            combo->setCurrentIndex(combo->findText(text));
    } else if (control) {
        control->setWindowTitle(text);
    }
}

// With no such control the value stays untouched in both directions.
void DDX_Text(CDataExchange* pDX, int id, QString& value) {
    QWidget* control = pDX->PrepareEditCtrl(id);
    if (!control) return;
    if (pDX->m_bSaveAndValidate)
        value = GetWindowText(control);
    else
        SetWindowText(control, value);
}

// Exchanges 0 for unchecked, 1 for checked and 2 for the third state. Buttons other than check
// boxes know only 0 and 1, and loading any value but 1 asks for the unchecked state.
void DDX_Check(CDataExchange* pDX, int id, int32_t& value) {
    auto* box = qobject_cast<QAbstractButton*>(pDX->PrepareCtrl(id));
    if (!box) return;
    auto* check = qobject_cast<QCheckBox*>(box);
    if (pDX->m_bSaveAndValidate) {
        value = check ? (check->checkState() == Qt::Checked            ? 1
                         : check->checkState() == Qt::PartiallyChecked ? 2
                                                                       : 0)
                      : (box->isChecked() ? 1 : 0);
    } else if (check) {
        check->setCheckState(value == 1 ? Qt::Checked : value == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
    } else {
        box->setChecked(value == 1);
    }
}

// The id names the first radio button of a group, and the value is the checked button's place in
// it, from 0. The walk follows template order and stops at the next control with WS_GROUP; the
// first control's own WS_GROUP does not end it.
void DDX_Radio(CDataExchange* pDX, int id, int32_t& value) {
    QWidget* first = pDX->PrepareCtrl(id);
    if (!first) return;
    const std::vector<QWidget*>& controls = pDX->m_pDlgWnd->Controls();
    auto it = std::find(controls.begin(), controls.end(), first);
    // Remains -1 when no button of the group is checked.
    if (pDX->m_bSaveAndValidate) value = -1;
    int32_t index = 0;
    for (; it != controls.end(); ++it) {
        if (it != controls.end() && *it != first && (CDialog::ControlStyle(*it) & WS_GROUP)) break;
        auto* radio = qobject_cast<QRadioButton*>(*it);
        // Other controls between the radio buttons get no index: with radio, label, radio, the
        // second radio is 1.
        if (!radio) continue;
        if (pDX->m_bSaveAndValidate) {
            if (radio->isChecked()) value = index;
        } else {
            radio->setChecked(index == value);
        }
        ++index;
    }
}

// Works for combo boxes and list boxes alike; -1 stands for no selection in both directions.
void DDX_CBIndex(CDataExchange* pDX, int id, int32_t& value) {
    QWidget* control = pDX->PrepareCtrl(id);
    if (auto* combo = qobject_cast<QComboBox*>(control)) {
        if (pDX->m_bSaveAndValidate)
            value = combo->currentIndex();
        else
            combo->setCurrentIndex(value);
    } else if (auto* list = qobject_cast<QListWidget*>(control)) {
        if (pDX->m_bSaveAndValidate)
            value = list->currentRow();
        else
            list->setCurrentRow(value);
    }
}

// ---- the dialog -----------------------------------------------------------------------------

CDialog::CDialog(int32_t templateId, QWidget* parent)
    : QDialog(parent), m_nTemplateId(templateId), m_template(templateId), m_pBody(new DialogBody(this)) {
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

CDialog::~CDialog() = default;

uint32_t CDialog::ControlStyle(const QWidget* control) {
    return control ? control->property(kStyleProperty).toUInt() : 0;
}

// Makes the controls once; later calls return true at once, so running the dialog again reuses
// them. False means the template could not be opened.
bool CDialog::Build() {
    if (m_bBuilt) return true;
    if (!m_template.IsOpen()) return false;
    m_bBuilt = true;
    const DialogTemplate& source = *m_template.m_pTemplate;
    setWindowTitle(QString::fromUtf8(source.caption ? source.caption : ""));
    setFont(m_template.Font());
    m_pBody->setFont(m_template.Font());
    const QRect area = m_template.MapDialogRect(0, 0, source.cx, source.cy);
    // The template's size is in dialog units, which the mapping turns into pixels.
    setFixedSize(area.size());
    m_pBody->setGeometry(area);
    CreateControls(m_template, 0, 0);
    return true;
}

// Adds the controls of a template to the body, which may be another template than the dialog's
// own. The offsets are added after the mapping, so they are pixels, not dialog units. Returns the
// number of controls made, without the skipped items.
int CDialog::CreateControls(CDlgTemplate& source, int dx, int dy) {
    int made = 0;
    // The radio buttons of another template never join a group of this one.
    m_pRadioGroup = nullptr;
    while (const DialogItemTemplate* item = source.NextItem()) {
        const QRect rect = source.MapDialogRect(item->x, item->y, item->cx, item->cy).translated(dx, dy);
        QWidget* control = MakeControl(m_pBody, *item, source.m_strClassName, source.m_strText, rect);
        if (!control) continue;
        control->setFont(m_pBody->font());
        // Radio buttons are exclusive within their group: from a WS_GROUP control to the next.
        if (IsRadio(control)) {
            // For radio A with WS_GROUP, radios B and C, a push button with WS_GROUP and then
            // radio D, the first group holds A, B and C; the push button ends it and D starts a
            // second one.
            if (!m_pRadioGroup || (item->style & WS_GROUP)) {
                m_pRadioGroup = new QButtonGroup(this);
                m_pRadioGroup->setExclusive(true);
            }
            m_pRadioGroup->addButton(static_cast<QRadioButton*>(control));
        } else if (item->style & WS_GROUP) {
            m_pRadioGroup = nullptr;
        }
        // Enter sends this id when no push button has the focus; if several buttons have the
        // style, the last one made counts.
        if (item->classAtom == kClassButton && (item->style & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
            m_nDefaultId = item->id;
        m_controls.push_back(control);
        Wire(control, item->id);
        ++made;
    }
    return made;
}

// The connected signals are not emitted by setChecked, setCurrentIndex or setText, so loading
// values with UpdateData(FALSE) sends no commands. The id goes in the low word and the code in the
// high word: id 1001 (0x3E9) with code 0x0300 gives 0x030003E9.
void CDialog::Wire(QWidget* control, int id) {
    auto command = [this, id](UINT code) { m_pBody->SendMessage(WM_COMMAND, MAKEWPARAM(id, code), 0); };
    if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        connect(button, &QAbstractButton::clicked, this, [command] { command(BN_CLICKED); });
    } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
        connect(combo, &QComboBox::activated, this, [command] { command(CBN_SELCHANGE); });
    } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        connect(edit, &QLineEdit::textEdited, this, [command] { command(EN_CHANGE); });
        // Line edits have no focus signals to connect to here, so eventFilter reports those
        // changes.
        edit->installEventFilter(this);
    } else if (qobject_cast<QPlainTextEdit*>(control)) {
        control->installEventFilter(this);
    }
}

bool CDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        if (auto* control = qobject_cast<QWidget*>(watched)) {
            const UINT code = event->type() == QEvent::FocusIn ? EN_SETFOCUS : EN_KILLFOCUS;
            // Posted: the handler runs once the focus has settled.
            m_pBody->PostMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(control), code), 0);
        }
    }
    // The event is only observed; the base class result lets the control handle it as usual.
    return QDialog::eventFilter(watched, event);
}

// OnInitDialog runs before exec, so the controls are filled before the user sees them. Gives -1
// when the dialog cannot be built, otherwise the result passed to EndDialog.
int CDialog::DoModal() {
    if (!Build()) return -1;
    OnInitDialog();
    return exec();
}

bool CDialog::Create() {
    if (!Build()) return false;
    OnInitDialog();
    show();
    return true;
}

// Hides the dialog and makes a running exec return the result; after Create it just hides the
// window.
void CDialog::EndDialog(int result) {
    done(result);
}

// TRUE moves control values into members, FALSE moves members into controls. A refusal returns
// FALSE but undoes nothing: values exchanged before the refused one are already stored. Other
// exceptions pass through to the caller.
BOOL CDialog::UpdateData(BOOL saveAndValidate) {
    CDataExchange exchange(this, saveAndValidate);
    try {
        DoDataExchange(&exchange);
    } catch (const CUserException&) {
        return FALSE;
    }
    return TRUE;
}

QWidget* CDialog::GetDlgItem(int id) const {
    // With a duplicate id the control made first is found.
    for (QWidget* control : m_controls)
        if (GetDlgCtrlID(control) == id) return control;
    // Reaches children of the body that did not come from a template.
    return m_pBody->GetDlgItem(id);
}

void CDialog::NextDlgCtrl() {
    QWidget* focus = focusWidget();
    if (!focus || !isAncestorOf(focus)) {
        focusNextChild();
        return;
    }
    // The focus chain is a ring that can include widgets outside the dialog, hence the ancestor
    // test; coming back to the start means no other control qualifies and the focus stays.
    QWidget* next = focus->nextInFocusChain();
    while (next && next != focus) {
        if (isAncestorOf(next) && next->isEnabled() && next->isVisible() &&
            (next->focusPolicy() & Qt::TabFocus)) {
            next->setFocus(Qt::TabFocusReason);
            // Selects the text, as tabbing into a line edit does.
            if (auto* edit = qobject_cast<QLineEdit*>(next)) edit->selectAll();
            return;
        }
        next = next->nextInFocusChain();
    }
}

LRESULT CDialog::WindowProc(UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_COMMAND) return OnCommand(static_cast<int>(LOWORD(wParam)), HIWORD(wParam));
    return 0;
}

BOOL CDialog::OnInitDialog() {
    // Loads the members first; an override that prepares them must do so before calling this.
    UpdateData(FALSE);
    // The first control that takes the focus by tabbing gets it.
    for (QWidget* control : m_controls) {
        // Uses isHidden rather than isVisible: the dialog is not shown yet, so isVisible would be
        // false for all its controls.
        if (control->isEnabled() && !control->isHidden() && (control->focusPolicy() & Qt::TabFocus)) {
            control->setFocus(Qt::OtherFocusReason);
            break;
        }
    }
    return TRUE;
}

void CDialog::DoDataExchange(CDataExchange*) {}

BOOL CDialog::OnCommand(int id, UINT notifyCode) {
    // Edit, focus and selection codes end here unhandled; an override that wants them must look at
    // the code itself.
    if (notifyCode != BN_CLICKED) return FALSE;
    if (id == IDOK) {
        OnOK();
        return TRUE;
    }
    if (id == IDCANCEL) {
        OnCancel();
        return TRUE;
    }
    return FALSE;
}

// A refused value leaves the dialog open, with the focus where Fail put it.
void CDialog::OnOK() {
    if (UpdateData(TRUE)) EndDialog(IDOK);
}

// Saves nothing, so the members keep the values from before.
void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

// The base reject is not called, so closing depends on OnCommand: an override of OnCancel that
// does not call EndDialog keeps the dialog open.
void CDialog::reject() {
    // The window's close button: the same command as Esc.
    m_pBody->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
}

void CDialog::keyPressEvent(QKeyEvent* event) {
    // Enter and Esc are taken here alone, with Shift or from the keypad; combinations with Ctrl,
    // Alt or Meta go to QDialog.
    if (event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier)) {
        QDialog::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        // A push button with the focus is the default button while it has it.
        int id = m_nDefaultId;
        // Only push buttons replace the default; with the focus on a check box or radio button,
        // Enter still sends the default id.
        if (auto* button = qobject_cast<QPushButton*>(focusWidget()); button && isAncestorOf(button))
            id = GetDlgCtrlID(button);
        m_pBody->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
        event->accept();
        return;
    }
    case Qt::Key_Escape:
        m_pBody->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}
