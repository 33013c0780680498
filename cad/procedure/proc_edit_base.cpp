/*
 * Shared ground of the procedure dialogs that hold an expression. CheckField sends a field's text
 * through CheckExpression, which parses it and has EncodeExpressionText replace names by ids,
 * giving both the tree and the coded text. The menus send their choices back as command ids, which
 * OnCommand turns into text inserted at the caret. A pick from the drawing runs from StartPick
 * through PickMouse to EndPick, with picking_ set while the dialog holds the mouse. A derived
 * dialog supplies the edit through GetExpressionEdit; module and view must be set for the
 * functions that use them.
 */
#include "cad/procedure/proc_edit_base.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QShortcut>
#include <algorithm>
#include <vector>

#include "cad/engine/database/engine_values.h"
#include "cad/engine/procedure/expression/function_table.h"
#include "cad/engine/procedure/expression/parser.h"
#include "cad/procedure/procedure_draw_view.h"
#include "cad/engine/procedure/tree/code_text.h"
#include "cad/shell/proc_edit_resources.h"
#include "cad/shell/shell_message.h"
#include "platform/core/codepage.h"
#include "platform/ui/ansi_text.h"
#include "platform/ui/menu.h"

namespace {

constexpr int32_t kValoreNumVariabili = 12;
constexpr int32_t kNumCategorie = 4;
constexpr int32_t kFunzioniPerCategoria = 100;

// The table position of the function with that id, -1 when none.
int32_t FunctionPositionOfId(int32_t id) {
    for (int32_t pos = 0; pos < kNumFunzioni; ++pos)
        if (kFunctionTable[pos].id == id) return pos;
    return -1;
}

// The screen point of the character at the end of the edit's selection (the last character at
// most): where the menus of the field open. Measured from the caret, so the selection stays.
QPoint MenuPoint(const QLineEdit& edit) {
    const QString text = edit.text();
    const int length = static_cast<int>(text.size());
    const int caret = edit.cursorPosition();
    int end = edit.hasSelectedText() ? edit.selectionEnd() : caret;
    // With "a+bc" and the caret at the end, 4 becomes 3 and the shift is minus the width of "c".
    // An empty text gives 0.
    end = std::clamp(end, 0, std::max(length - 1, 0));
    const QFontMetrics metrics(edit.font());
    const int shift = end >= caret ? metrics.horizontalAdvance(text.mid(caret, end - caret))
                                   : -metrics.horizontalAdvance(text.mid(end, caret - end));
    // The caret rectangle already takes the scrolling of the field into account, so only the
    // distance from the caret has to be measured.
    const QRect rect = edit.inputMethodQuery(Qt::ImCursorRectangle).toRect();
    return edit.mapToGlobal(QPoint(rect.left() + shift, rect.top()));
}

} // namespace

// Copies the source and puts each identifier's id between backslashes: "a+b" with variables 5 and
// 7 becomes \5\+\7\. A forbidden value of 0 or less switches that test off. When the forbidden
// variable turns up the result is false and coded holds only the part done so far, so it must not
// be used.
bool EncodeExpressionText(std::string_view source, const CCADBinaryNode& tree, const RecordModulo& module,
                          int32_t forbidden, std::string& coded) {
    std::vector<int32_t> offsets;
    std::vector<int32_t> identifiers;
    tree.CollectIdentifiers(offsets, identifiers);
    coded.clear();
    size_t at = 0;
    for (size_t k = 0; k < identifiers.size(); ++k) {
        const int32_t id = identifiers[k];
        if (forbidden > 0 && id == forbidden) return false;
        const size_t offset = std::min(static_cast<size_t>(std::max(offsets[k], 0)), source.size());
        // Text between identifiers is copied only when the next one starts beyond at, so the
        // identifiers have to come in text order.
        if (offset > at) coded.append(source.substr(at, offset - at));
        coded += '\\' + std::to_string(id) + '\\';
        // Positive ids are variable codes; negative ones are functions, where -2 is table position
        // 0 and -7 is position 5. The length skipped is that of the known name, which must
        // therefore be as long as the name in the source.
        const size_t length = id > 0 ? VariableName(&module, id).size() : FunctionName(-id - 2).size();
        at = std::max(at, std::min(offset + length, source.size()));
    }
    if (at < source.size()) coded.append(source.substr(at));
    return true;
}

QString FieldName(const CDialog& dialog, int id) {
    const std::vector<QWidget*>& controls = dialog.Controls();
    auto at = std::find(controls.begin(), controls.end(), dialog.GetDlgItem(id));
    if (at == controls.end()) return {};
    // The label a field is known by comes just before it in the dialog's order.
    while (at != controls.begin()) {
        auto* label = qobject_cast<QLabel*>(*--at);
        if (!label) continue;
        // "&Width :" becomes "Width": the shortcut mark goes first, then the colons, then the
        // blank that stood before them.
        QString name = label->text().remove(QLatin1Char('&')).trimmed();
        while (name.endsWith(QLatin1Char(':')))
            name.chop(1);
        return name.trimmed();
    }
    return {};
}

void RefuseField(const CDialog& dialog, int id, int32_t stringId) {
    const QString why = ShellString(stringId);
    const QString name = FieldName(dialog, id);
    ShellMessageBox(name.isEmpty() ? why : name + QStringLiteral(": ") + why,
                    platform::MessageIcon::Exclamation);
}

// Checks in three stages: characters, syntax, forbidden variable. Null means the text was refused;
// on success the tree is returned and coded holds the text to store.
std::unique_ptr<CCADBinaryNode> CheckExpression(const QString& typed, int id, CDialog& dialog,
                                                RecordModulo& module, std::string& coded, int32_t forbidden) {
    for (qsizetype at = 0; at < typed.size(); ++at) {
        const char16_t c = typed[at].unicode();
        // The conversion gives '?' for a character the code page lacks, so a real question mark is
        // let through first and left to the parser.
        if (c == u'?' || platform::UnicodeToAnsi(c) != '?') continue;
        // A character beyond the basic plane is two units: both are named and selected.
        const qsizetype length = typed[at].isHighSurrogate() && at + 1 < typed.size() ? 2 : 1;
        const QString name = FieldName(dialog, id);
        const QString why = ShellString(kMsgCarattereEspressione).arg(typed.mid(at, length));
        ShellMessageBox(name.isEmpty() ? why : name + QStringLiteral(": ") + why,
                        platform::MessageIcon::Exclamation);
        if (auto* edit = qobject_cast<QLineEdit*>(dialog.GetDlgItem(id))) {
            edit->setFocus();
            edit->setSelection(static_cast<int>(at), static_cast<int>(length));
        }
        return nullptr;
    }
    const std::string text = platform::QStringToAnsi(typed);
    ExprParser parser;
    std::unique_ptr<CCADBinaryNode> tree;
    if (parser.Parse(text, tree, module) != 0) {
        if (const int32_t message = SyntaxErrorStringId(parser.error)) RefuseField(dialog, id, message);
        if (auto* edit = qobject_cast<QLineEdit*>(dialog.GetDlgItem(id))) {
            edit->setFocus();
            edit->deselect();
            // Setting the caret scrolls it into view.
            edit->setCursorPosition(parser.errorPos);
        }
        return nullptr;
    }
    if (!EncodeExpressionText(text, *tree, module, forbidden, coded)) {
        RefuseField(dialog, id, kMsgVariabileIndice);
        return nullptr;
    }
    // Converted last, because the offsets and lengths used for the encoding count in the ANSI
    // text.
    coded = CodeTextFromAnsi(coded);
    return tree;
}

// Gives UTF-8, unlike the ANSI text that CheckExpression hands to the parser.
std::string ControlText(const CDialog& dialog, int id) {
    return GetWindowText(dialog.GetDlgItem(id)).toStdString();
}

void SetControlText(CDialog& dialog, int id, const std::string& text) {
    if (QWidget* control = dialog.GetDlgItem(id)) SetWindowText(control, QString::fromStdString(text));
}

CProcEditBaseDlg::CProcEditBaseDlg(int32_t templateId, QWidget* parent) : CCADDialog(templateId, parent) {}

CProcEditBaseDlg::~CProcEditBaseDlg() {
    // The dialog can be destroyed in the middle of a pick, before EndPick has given the mouse
    // back.
    if (picking_) releaseMouse();
}

std::unique_ptr<CCADBinaryNode> CProcEditBaseDlg::CheckField(int id, std::string& coded, int32_t forbidden) {
    // Without a module the result is null as well, but no message has been shown.
    if (!module) return nullptr;
    return CheckExpression(GetWindowText(GetDlgItem(id)), id, *this, *module, coded, forbidden);
}

BOOL CProcEditBaseDlg::OnInitDialog() {
    // A dialog shown again keeps the keys it was given the first time.
    const bool first = m_bInitialized == 0;
    const BOOL result = CCADDialog::OnInitDialog();
    for (int i = 0; first && i < kProcEditAcceleratorCount; ++i) {
        auto* shortcut =
            new QShortcut(QKeySequence(QString::fromLatin1(kProcEditAccelerators[i].keys)), this);
        shortcut->setContext(Qt::WindowShortcut);
        const UINT command = kProcEditAccelerators[i].id;
        // Goes through WM_COMMAND like a button or menu choice; the 1 in the high word is the
        // Win32 mark of an accelerator.
        connect(shortcut, &QShortcut::activated, this,
                [this, command] { Wnd()->SendMessage(WM_COMMAND, MAKEWPARAM(command, 1), 0); });
    }
    return result;
}

// The default for dialogs without an expression field: with null, the menus, the insertions and
// the pick do nothing.
QLineEdit* CProcEditBaseDlg::GetExpressionEdit() const {
    return nullptr;
}

BOOL CProcEditBaseDlg::OnCommand(int id, UINT notifyCode) {
    if (id == kCmdMenuVariabili) {
        ShowVariablesMenu();
        return TRUE;
    }
    if (id == kCmdMenuFunzioni) {
        ShowFunctionsMenu();
        return TRUE;
    }
    if (id == kCmdSelezionaOggetto) {
        StartPick();
        return TRUE;
    }
    // Menu commands carry their choice in the id. The first variable command means position 1, as
    // positions count from 1, while the function commands carry the function id from 0 up.
    if (id >= kCmdPrimaVariabile && id <= kCmdUltimaVariabile) {
        InsertVariable(id - kCmdPrimaVariabile + 1);
        return TRUE;
    }
    if (id >= kCmdPrimaFunzione && id <= kCmdUltimaFunzione) {
        InsertFunction(id - kCmdPrimaFunzione);
        return TRUE;
    }
    return CCADDialog::OnCommand(id, notifyCode);
}

void CProcEditBaseDlg::ShowVariablesMenu() {
    QLineEdit* edit = GetExpressionEdit();
    if (!edit || !module) return;
    int32_t count = 0;
    LoadValueMD(*module, &count, kValoreNumVariabili);
    QMenu popup(this);
    CMenu menu(&popup);
    for (int32_t i = 0; i < std::min(count, kMaxVariabiliMenu); ++i)
        menu.AppendMenu(MF_STRING, static_cast<UINT>(kCmdPrimaVariabile + i),
                        platform::AnsiToQString(VariableName(module, -(i + 1))));
    menu.TrackPopupMenu(MenuPoint(*edit), Wnd());
}

void CProcEditBaseDlg::ShowFunctionsMenu() {
    QLineEdit* edit = GetExpressionEdit();
    if (!edit) return;
    QMenu popup(this);
    CMenu menu(&popup);
    for (int32_t category = 0; category < kNumCategorie; ++category) {
        const int32_t count = CountFunctionsInCategory(category);
        if (count == 0) continue;
        CMenu sub = menu.AppendPopup(ShellString(kFirstCategoryString + category));
        for (int32_t k = 0; k < count; ++k) {
            // Function ids run from the category times 100: category 2, entry 5 is 205. The
            // command carries this id, while the displayed name is found by table position, so ids
            // and name strings may be ordered differently.
            const int32_t id = category * kFunzioniPerCategoria + k;
            const int32_t pos = FunctionPositionOfId(id);
            if (pos < 0) continue;
            sub.AppendMenu(MF_STRING, static_cast<UINT>(kCmdPrimaFunzione + id),
                           ShellString(kFirstFunctionNameString + pos));
        }
    }
    menu.TrackPopupMenu(MenuPoint(*edit), Wnd());
}

void CProcEditBaseDlg::InsertVariable(int32_t position) {
    QLineEdit* edit = GetExpressionEdit();
    if (!edit || !module) return;
    // insert() replaces the selected text, if there is any.
    edit->insert(platform::AnsiToQString(VariableName(module, -position)));
}

void CProcEditBaseDlg::InsertFunction(int32_t functionId) {
    QLineEdit* edit = GetExpressionEdit();
    const int32_t pos = FunctionPositionOfId(functionId);
    if (!edit || pos < 0) return;
    const int32_t arguments = kFunctionTable[pos].argCount;
    const std::string text =
        FunctionName(pos) + "(" + std::string(static_cast<size_t>(std::max(arguments - 1, 0)), ',') + ")";
    edit->insert(platform::AnsiToQString(text));
    // Puts the caret at the first argument. Three arguments give "(,,)" and three steps back end
    // just after the opening bracket; one gives "()" and one step back. Without arguments the
    // caret stays behind the closing bracket.
    edit->setCursorPosition(edit->cursorPosition() - arguments);
}

// Starts only when the text before the caret, or before the selection, calls for a geometric
// object; a negative quantity means it does not. The view may still decline, and nothing has been
// changed up to that point.
void CProcEditBaseDlg::StartPick() {
    QLineEdit* edit = GetExpressionEdit();
    if (!edit || !view || picking_) return;
    const int caret = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
    const int32_t quantity = GeometricFunctionBefore(platform::QStringToAnsi(edit->text()), caret);
    if (quantity < 0) return;
    if (!view->StartObjectPick(quantity)) return;
    // The dialog leaves the screen so that the whole drawing can be picked from.
    savedPos_ = pos();
    // Moved off to the left rather than hidden, because Qt lets only a visible widget grab the
    // mouse.
    move(-2 * width(), y());
    // The view follows the pointer as it moves, not only while a button is held.
    savedTracking_ = hasMouseTracking();
    setMouseTracking(true);
    grabMouse();
    picking_ = true;
    if (QWidget* target = view->PickWidget()) target->update();
    // Disabled so that the text and the caret stay put until EndPick inserts the code there.
    edit->setEnabled(false);
    pickTarget_ = edit;
}

// The grab brings the mouse events to this dialog, so the position is converted through screen
// coordinates to those of the pick widget. The view decides when the pick is over.
void CProcEditBaseDlg::PickMouse(const QMouseEvent& event) {
    QWidget* target = view->PickWidget();
    const QPoint global = event.globalPosition().toPoint();
    view->PickMouseEvent(event.type(), event.button(), target ? target->mapFromGlobal(global) : global);
    if (view->PickActive()) return;
    // A pick ended with the right button inserts nothing.
    EndPick(event.button() != Qt::RightButton);
}

// Undoes StartPick: grab, tracking, place on screen and the edit. The edit is enabled again
// whether or not a code is inserted, and a picked code of 0 or less inserts nothing.
void CProcEditBaseDlg::EndPick(bool insert) {
    releaseMouse();
    setMouseTracking(savedTracking_);
    picking_ = false;
    move(savedPos_);
    if (QLineEdit* edit = pickTarget_) {
        edit->setEnabled(true);
        edit->setFocus();
        if (insert)
            if (const int32_t code = view->PickedObjectCode(); code > 0) edit->insert(QString::number(code));
    }
    pickTarget_ = nullptr;
}

void CProcEditBaseDlg::mousePressEvent(QMouseEvent* event) {
    // During a pick the press, release and move events all go to the view, and the dialog's own
    // handling is skipped.
    if (picking_) return PickMouse(*event);
    CCADDialog::mousePressEvent(event);
}

void CProcEditBaseDlg::mouseReleaseEvent(QMouseEvent* event) {
    if (picking_) return PickMouse(*event);
    CCADDialog::mouseReleaseEvent(event);
}

void CProcEditBaseDlg::mouseMoveEvent(QMouseEvent* event) {
    if (picking_) return PickMouse(*event);
    CCADDialog::mouseMoveEvent(event);
}
