/*
 * Runs the dialogs that edit a procedure's control-flow blocks: assignments, loops, conditions,
 * selectors and their cases. Each editor copies a block's fields into a dialog, runs it modally
 * and writes them back only when it ends with IDOK, so a cancelled dialog leaves the block as it
 * was. Expressions are shown in readable form, checked on confirmation and returned both as coded
 * text and as a tree, and the two must be stored together. A case holds a list of whole numbers
 * instead, and an empty list marks the default case. The installer at the end has to run before
 * these editors can be reached through the block kinds.
 */
#include "cad/procedure/control_flow_dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QFontMetrics>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <algorithm>
#include <initializer_list>

#include "cad/engine/database/variables.h"
#include "cad/engine/procedure/expression/binary_node.h"
#include "cad/engine/procedure/expression/function_table.h"
#include "cad/engine/procedure/expression/tree_stream.h"
#include "cad/procedure/procedure_draw_view.h"
#include "cad/engine/procedure/tree/block_editors.h"
#include "cad/engine/procedure/tree/blocks.h"
#include "cad/engine/procedure/tree/variable_uses.h"
#include "cad/shell/dialog_lists.h"
#include "cad/shell/engine_text.h"
#include "cad/shell/shell_message.h"
#include "cad/views/value_dialogs.h"

namespace {

// Controls of the dialogs.
constexpr int kAssVariabile = 1276;
constexpr int kAssEspressione = 1277;
constexpr int kAssCommento = 1278;
constexpr int kAssEtichettaIndice1 = 1290;
constexpr int kAssEtichettaIndice2 = 1291;
constexpr int kAssIndice1 = 1292;
constexpr int kAssIndice2 = 1293;
constexpr int kAssAnteprima = 1572;
// Ids repeat from one template to another: 1278 is the comment field of the assignment but the
// variable list of the loop. An id has a meaning only inside its own dialog.
constexpr int kDoVariabile = 1278;
constexpr int kDoInizio = 1279;
constexpr int kDoFine = 1280;
constexpr int kDoIncremento = 1281;
constexpr int kDoCommento = 1282;
constexpr int kIfEtichetta = 1515;
constexpr int kIfEspressione = 1280;
constexpr int kIfCommento = 1283;
constexpr int kCaseLista = 1296;
constexpr int kCaseValore = 1297;
constexpr int kCaseAggiungi = 1298;
constexpr int kCaseSostituisci = 1299;
constexpr int kCaseElimina = 1300;
constexpr int kCaseDefault = 1301;
constexpr int kCaseCommento = 1302;
constexpr int kCaseEtichettaLista = 1303;
constexpr int kCaseEtichettaValore = 1304;

constexpr int32_t kTemplateAss = 177;
constexpr int32_t kTemplateDo = 178;
constexpr int32_t kTemplateIf = 179;
constexpr int32_t kTemplateCase = 181;

constexpr int32_t kTitoloIf = 377;        // "Blocco IF THEN / ELSE IF"
constexpr int32_t kTitoloSelettore = 378; // "Blocco Selettore"
constexpr int32_t kEtichettaLogica = 455; // "Espressione logica:"
constexpr int32_t kEtichettaIntera = 456; // "Espressione intera:"
constexpr int32_t kMsgValoreEsistente = 930;
constexpr int32_t kMsgNessunValore = 931;
// The %d in this text is replaced by the value in question before it is shown.
constexpr int32_t kMsgValoreInAltroCaso = 932;
constexpr int32_t kMsgNessunaVariabileIntera = 551;
constexpr int32_t kMsgNessunaVariabile = 561;

// Every variable shape: scalars, vectors and matrices.
constexpr int32_t kTutteLeDimensioni = 7;

// The block keeps each of its texts (expressions as coded, comments) in at most kMaxShortText
// characters: the fields take no more, and a coded expression that came out longer than what was
// typed (short variable names take more room coded) is refused at its field.
void LimitBlockFields(CCADDialog& dialog, std::initializer_list<int> ids) {
    for (int id : ids)
        LimitTextField(dialog.GetDlgItem(id), kMaxShortText);
}
// The coded text is measured, not the typed one, so this can run only after CheckField has
// produced it. On refusal the focus goes to the field and the caller must leave before it stores
// anything.
bool BlockTextFits(CCADDialog& dialog, int id, const std::string& text) {
    if (CheckTextFits(ShortTextUnits(text), kMaxShortText)) return true;
    if (QWidget* field = dialog.GetDlgItem(id)) field->setFocus(Qt::OtherFocusReason);
    return false;
}

QLineEdit* Edit(const CDialog& dialog, int id) {
    return qobject_cast<QLineEdit*>(dialog.GetDlgItem(id));
}

void EnableControl(const CDialog& dialog, int id, bool enabled) {
    if (QWidget* control = dialog.GetDlgItem(id)) control->setEnabled(enabled);
}

void FocusField(const CDialog& dialog, int id) {
    if (QWidget* control = dialog.GetDlgItem(id)) control->setFocus();
}

// The focused one of the dialog's expression fields, or none.
QLineEdit* FocusedField(const CDialog& dialog, std::initializer_list<int> ids) {
    // A dialog's focusWidget remembers the child that last took the focus, so the field is still
    // found while another window is active. The qobject_cast gives nullptr for a control that is
    // no line edit.
    QWidget* focus = dialog.focusWidget();
    for (int id : ids)
        if (QWidget* control = dialog.GetDlgItem(id); control && control == focus)
            return qobject_cast<QLineEdit*>(control);
    return nullptr;
}

// Lists the module's variables in the combo box and selects the one with code.
void FillVariables(CDialog& dialog, int id, RecordModulo* module, int32_t code, int32_t valueType) {
    auto* combo = qobject_cast<QComboBox*>(dialog.GetDlgItem(id));
    if (!combo || !module) return;
    combo->setCurrentIndex(FillVariableList(*module, combo, code, valueType, kTutteLeDimensioni));
}

// The code of the variable chosen in the combo box, 0 when none.
int32_t ChosenVariable(const CDialog& dialog, int id) {
    auto* combo = qobject_cast<QComboBox*>(dialog.GetDlgItem(id));
    // The variable's code travels as the data of the list entry. Callers treat 0 and below as no
    // choice.
    return combo && combo->currentIndex() >= 0 ? combo->currentData().toInt() : 0;
}

// Refuses an expression of the wrong type with message 284 after the field's name and the focus
// on the field.
bool RefuseType(const CDialog& dialog, int id) {
    RefuseField(dialog, id, kMsgTipoEspressione);
    FocusField(dialog, id);
    return false;
}

// The module for a block's dialog: that of the block's window, or of the window of the block it
// is being inserted under.
RecordModulo* EditModule(const CCADPNode& node, const CCADPNode* root, const CCADPNode* parent) {
    if (RecordModulo* module = node.FrameModule()) return module;
    if (parent)
        if (RecordModulo* module = parent->FrameModule()) return module;
    // The root comes last, after the block itself and its future parent. When this too gives
    // nullptr, the editors that need a module answer IDCANCEL without opening a dialog.
    return root ? root->FrameModule() : nullptr;
}

QWidget* DialogParent() {
    // Gives nullptr when no window of the application is active; the dialog then has no parent.
    return QApplication::activeWindow();
}

// Gives the block the chosen variable, moving the use counters of the module its window shows.
void ReplaceVariable(CCADPNode& node, int32_t& field, int32_t code) {
    // An unchanged variable must leave the counters alone. In a change from 5 to 8, the counter of
    // 5 goes down and that of 8 goes up; a code of 0 stands for no variable and is not counted.
    if (field == code) return;
    // For a block whose window shows no module, only the field changes and no counter moves.
    if (RecordModulo* module = node.FrameModule()) {
        if (field > 0) UpdateVariableUse(*module, field, false);
        if (code > 0) UpdateVariableUse(*module, code, true);
    }
    field = code;
}

} // namespace

// ---- Preview of the assignment -----------------------------------------------------------------

CAssegnazioneStc::CAssegnazioneStc(CProcEditAssDlg* dialog, QWidget* parent)
    : QWidget(parent), dialog_(dialog) {}

// Puts the preview together from the fields as typed, before any check. Variable A with two
// dimensions, indices 1 and 2 and expression B+1 gives A[1][2]=B+1. Index fields beyond the
// variable's dimensions are left out even when they still hold text.
QString CAssegnazioneStc::Text() const {
    auto* combo = qobject_cast<QComboBox*>(dialog_->GetDlgItem(kAssVariabile));
    QString text = combo ? combo->currentText() : QString();
    if (dialog_->Dimensions() >= 1)
        text += QStringLiteral("[%1]").arg(GetWindowText(dialog_->GetDlgItem(kAssIndice1)));
    if (dialog_->Dimensions() >= 2)
        text += QStringLiteral("[%1]").arg(GetWindowText(dialog_->GetDlgItem(kAssIndice2)));
    return text + QLatin1Char('=') + GetWindowText(dialog_->GetDlgItem(kAssEspressione));
}

void CAssegnazioneStc::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    const QString text = Text();
    QFont font = dialog_->font();
    font.setFamily(QStringLiteral("Arial"));
    // The largest height from 9/10 of the control down to 1/5 of it at which the text fits.
    const int largest = std::max(1, height() * 9 / 10);
    const int smallest = std::max(1, height() / 5);
    int size = largest;
    for (; size > smallest; --size) {
        font.setPixelSize(size);
        const QFontMetrics metrics(font);
        if (metrics.horizontalAdvance(text) <= width() && metrics.height() <= height()) break;
    }
    // Needed when no size fitted: the loop then ends with the font still one pixel larger than the
    // final size.
    font.setPixelSize(size);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text);
}

// ---- Assignment --------------------------------------------------------------------------------

CProcEditAssDlg::CProcEditAssDlg(QWidget* parent) : CProcEditBaseDlg(CadTemplate(kTemplateAss), parent) {}

BOOL CProcEditAssDlg::OnInitDialog() {
    const BOOL result = CProcEditBaseDlg::OnInitDialog();
    FillVariables(*this, kAssVariabile, module, varCode, 0);
    SetControlText(*this, kAssEspressione, valueText);
    SetControlText(*this, kAssIndice1, index1Text);
    SetControlText(*this, kAssIndice2, index2Text);
    SetControlText(*this, kAssCommento, comment);
    LimitBlockFields(*this, {kAssEspressione, kAssIndice1, kAssIndice2, kAssCommento});
    // The preview paints over the whole of the template's static.
    if (QWidget* placeholder = GetDlgItem(kAssAnteprima)) {
        // As a child of the static, the preview is destroyed together with it. Its size is taken
        // once, here.
        preview_ = new CAssegnazioneStc(this, placeholder);
        preview_->setGeometry(placeholder->rect());
        preview_->show();
    }
    // Connected after the fields are filled, so only later typing repaints the preview. The
    // pointer is tested because the preview exists only if the template has its static.
    for (int id : {kAssEspressione, kAssIndice1, kAssIndice2})
        if (QLineEdit* edit = Edit(*this, id))
            connect(edit, &QLineEdit::textChanged, this, [this] {
                if (preview_) preview_->update();
            });
    // Reads the dimensions of the variable selected above, which decide the enabled index fields.
    // Confirm relies on the same values, so this must also run after each change of the selection.
    VariableChanged();
    return result;
}

void CProcEditAssDlg::VariableChanged() {
    // Starting from 0 leaves both index fields disabled when nothing is chosen.
    dimensions_ = 0;
    varType_ = 0;
    if (const int32_t code = ChosenVariable(*this, kAssVariabile); code > 0 && module) {
        VoceVariabile entry{};
        const uint8_t* value = nullptr;
        ElementoNomeVariabile element{};
        const char16_t* name = nullptr;
        GetVariabile(*module, entry, value, element, name, code);
        // The dialog has two index fields, so a larger number of dimensions is cut to 2.
        dimensions_ = std::min<int32_t>(entry.dimensioni, 2);
        varType_ = entry.tipo;
    }
    // One index field per dimension, whatever the number of its elements: an array declared
    // with one element still needs its index.
    EnableControl(*this, kAssEtichettaIndice1, dimensions_ >= 1);
    EnableControl(*this, kAssIndice1, dimensions_ >= 1);
    EnableControl(*this, kAssEtichettaIndice2, dimensions_ >= 2);
    EnableControl(*this, kAssIndice2, dimensions_ >= 2);
    if (preview_) preview_->update();
}

QLineEdit* CProcEditAssDlg::GetExpressionEdit() const {
    // Gives nullptr while the focus is in the variable list, the comment or a button.
    return FocusedField(*this, {kAssEspressione, kAssIndice1, kAssIndice2});
}

// Collects the results in local variables and moves them to the members only after the last check.
// A refusal at any point leaves the members as they were and the dialog open.
bool CProcEditAssDlg::Confirm() {
    const int32_t code = ChosenVariable(*this, kAssVariabile);
    if (code <= 0 || !module) return RefuseNoVariable(*this, kAssVariabile, kMsgNessunaVariabile);
    std::string coded;
    ExpressionTreePtr tree = CheckField(kAssEspressione, coded);
    if (!tree) return false;
    const int32_t type = tree->GetType();
    // A real variable refuses a logical value, a logical one refuses a real value, and a string
    // variable takes nothing but strings. Other pairs pass here, such as a whole number for a real
    // variable.
    const bool refused = (varType_ == kTipoReale && type == kTipoLogico) ||
                         (varType_ == kTipoLogico && type == kTipoReale) ||
                         (varType_ == kTipoStringa && type != kTipoStringa);
    if (refused) return RefuseType(*this, kAssEspressione);
    std::string coded1;
    std::string coded2;
    ExpressionTreePtr tree1;
    ExpressionTreePtr tree2;
    // Only the indices the variable has are checked. After a change from a matrix to a scalar the
    // index fields may still hold text, but coded1 and coded2 stay empty and both trees null, so
    // no old index is stored.
    if (dimensions_ >= 1 && !(tree1 = CheckField(kAssIndice1, coded1))) return false;
    if (dimensions_ >= 2 && !(tree2 = CheckField(kAssIndice2, coded2))) return false;
    if (!BlockTextFits(*this, kAssEspressione, coded) || !BlockTextFits(*this, kAssIndice1, coded1) ||
        !BlockTextFits(*this, kAssIndice2, coded2))
        return false;
    varCode = code;
    valueText = std::move(coded);
    index1Text = std::move(coded1);
    index2Text = std::move(coded2);
    valueTree = std::move(tree);
    index1Tree = std::move(tree1);
    index2Tree = std::move(tree2);
    comment = ControlText(*this, kAssCommento);
    return true;
}

BOOL CProcEditAssDlg::OnCommand(int id, UINT notifyCode) {
    if (id == IDC_CAD_OK && notifyCode == BN_CLICKED) {
        // A refusal still answers TRUE: the click has been dealt with, and the dialog stays open
        // because EndDialog was not called.
        if (Confirm()) EndDialog(IDOK);
        return TRUE;
    }
    if (id == kAssVariabile && notifyCode == CBN_SELCHANGE) {
        VariableChanged();
        return TRUE;
    }
    return CProcEditBaseDlg::OnCommand(id, notifyCode);
}

// ---- DO loop -----------------------------------------------------------------------------------

CProcEditDoDlg::CProcEditDoDlg(QWidget* parent) : CProcEditBaseDlg(CadTemplate(kTemplateDo), parent) {}

BOOL CProcEditDoDlg::OnInitDialog() {
    const BOOL result = CProcEditBaseDlg::OnInitDialog();
    // Only whole-number variables are offered, which matches the type demanded of start, end and
    // step in Confirm.
    FillVariables(*this, kDoVariabile, module, varCode, kTipoIntero);
    SetControlText(*this, kDoInizio, startText);
    SetControlText(*this, kDoFine, endText);
    SetControlText(*this, kDoIncremento, stepText);
    SetControlText(*this, kDoCommento, comment);
    LimitBlockFields(*this, {kDoInizio, kDoFine, kDoCommento});
    return result;
}

QLineEdit* CProcEditDoDlg::GetExpressionEdit() const {
    return FocusedField(*this, {kDoInizio, kDoFine, kDoIncremento});
}

bool CProcEditDoDlg::Confirm() {
    const int32_t code = ChosenVariable(*this, kDoVariabile);
    if (code <= 0 || !module) return RefuseNoVariable(*this, kDoVariabile, kMsgNessunaVariabileIntera);
    // The loop variable may not appear in its own bounds.
    std::string coded[3];
    ExpressionTreePtr trees[3];
    const int ids[3] = {kDoInizio, kDoFine, kDoIncremento};
    // The order start, end, step is the same in all three arrays, so k links a field with its text
    // and its tree. Checking stops at the first field refused, and the step is held to the same
    // rule on the loop variable as the bounds.
    for (int k = 0; k < 3; ++k) {
        trees[k] = CheckField(ids[k], coded[k], code);
        if (!trees[k]) return false;
        // The type must be exactly whole. A real expression is refused rather than rounded.
        if (trees[k]->GetType() != kTipoIntero) return RefuseType(*this, ids[k]);
    }
    if (!BlockTextFits(*this, kDoInizio, coded[0]) || !BlockTextFits(*this, kDoFine, coded[1])) return false;
    // All checks are over here, so texts, trees and variable change together.
    varCode = code;
    startText = std::move(coded[0]);
    endText = std::move(coded[1]);
    stepText = std::move(coded[2]);
    startTree = std::move(trees[0]);
    endTree = std::move(trees[1]);
    stepTree = std::move(trees[2]);
    comment = ControlText(*this, kDoCommento);
    return true;
}

BOOL CProcEditDoDlg::OnCommand(int id, UINT notifyCode) {
    if (id == IDC_CAD_OK && notifyCode == BN_CLICKED) {
        if (Confirm()) EndDialog(IDOK);
        return TRUE;
    }
    return CProcEditBaseDlg::OnCommand(id, notifyCode);
}

// ---- IF, ELSE IF and selector ------------------------------------------------------------------

CProcEditIfThenDlg::CProcEditIfThenDlg(bool selector, QWidget* parent)
    : CProcEditBaseDlg(CadTemplate(kTemplateIf), parent), selector_(selector) {}

BOOL CProcEditIfThenDlg::OnInitDialog() {
    const BOOL result = CProcEditBaseDlg::OnInitDialog();
    // One template serves conditions and selectors; selector_ changes only the window title and
    // the label of the expression.
    setWindowTitle(ShellString(selector_ ? kTitoloSelettore : kTitoloIf));
    if (QWidget* label = GetDlgItem(kIfEtichetta))
        SetWindowText(label, ShellString(selector_ ? kEtichettaIntera : kEtichettaLogica));
    SetControlText(*this, kIfEspressione, exprText);
    SetControlText(*this, kIfCommento, comment);
    LimitBlockFields(*this, {kIfEspressione, kIfCommento});
    return result;
}

QLineEdit* CProcEditIfThenDlg::GetExpressionEdit() const {
    return FocusedField(*this, {kIfEspressione});
}

BOOL CProcEditIfThenDlg::OnCommand(int id, UINT notifyCode) {
    // Each refusal returns with the dialog open and the members untouched. Text, tree and comment
    // are set together just before the dialog ends.
    if (id == IDC_CAD_OK && notifyCode == BN_CLICKED) {
        std::string coded;
        ExpressionTreePtr tree = CheckField(kIfEspressione, coded);
        if (!tree) return TRUE;
        // Conditions and selector values are whole or logical; the run refuses texts.
        if (tree->GetType() == kTipoReale) {
            RefuseType(*this, kIfEspressione);
            return TRUE;
        }
        if (!BlockTextFits(*this, kIfEspressione, coded)) return TRUE;
        exprText = std::move(coded);
        exprTree = std::move(tree);
        comment = ControlText(*this, kIfCommento);
        EndDialog(IDOK);
        return TRUE;
    }
    return CProcEditBaseDlg::OnCommand(id, notifyCode);
}

// ---- Case --------------------------------------------------------------------------------------

CProcEditCaseDlg::CProcEditCaseDlg(const CCADPNode* selector, const CCADPNode* self, QWidget* parent)
    : CCADDialog(CadTemplate(kTemplateCase), parent), selector_(selector), self_(self) {}

BOOL CProcEditCaseDlg::OnInitDialog() {
    const BOOL result = CCADDialog::OnInitDialog();
    // A default mark that the selector does not permit is dropped before the check box is set from
    // it.
    if (!defaultAllowed) isDefault = false;
    auto* list = qobject_cast<QListWidget*>(GetDlgItem(kCaseLista));
    auto* box = qobject_cast<QCheckBox*>(GetDlgItem(kCaseDefault));
    QLineEdit* value = Edit(*this, kCaseValore);
    if (list) {
        for (int32_t v : values) {
            auto* item = new QListWidgetItem(QString::number(v), list);
            // The number is kept as item data, so later comparisons and the final list need not
            // read it back from the text.
            item->setData(Qt::UserRole, v);
        }
        // Choosing an entry shows its value in the value field.
        connect(list, &QListWidget::currentRowChanged, this, [this, list](int row) {
            // Row -1 means that the selection was cleared. The value field is then left to Select,
            // which writes 0 into it.
            if (row >= 0) SetWindowText(GetDlgItem(kCaseValore), list->item(row)->text());
            Enable();
        });
    }
    if (box) {
        box->setChecked(isDefault);
        connect(box, &QCheckBox::toggled, this, [this] { Enable(); });
    }
    if (value) {
        // The validator lets unfinished input such as a lone minus sign stand while typing;
        // TypedValue turns it into 0. The field is its parent and deletes it.
        value->setValidator(new QIntValidator(value));
        connect(value, &QLineEdit::textChanged, this, [this] { Enable(); });
    }
    SetControlText(*this, kCaseCommento, comment);
    LimitBlockFields(*this, {kCaseCommento});
    // Comes after the connections and ends in Enable, so the buttons start out matching the list,
    // the value field and the check box.
    Select(values.empty() ? -1 : 0);
    return result;
}

int32_t CProcEditCaseDlg::TypedValue() const {
    // Text that is no number, including an empty field, counts as 0.
    return GetWindowText(GetDlgItem(kCaseValore)).trimmed().toInt();
}

int32_t CProcEditCaseDlg::SelectedRow() const {
    auto* list = qobject_cast<QListWidget*>(GetDlgItem(kCaseLista));
    // A list can have a current item that is not selected, so both are required. Otherwise the
    // delete and replace buttons could act on a row that is not highlighted.
    return list && list->currentItem() && list->currentItem()->isSelected() ? list->currentRow() : -1;
}

void CProcEditCaseDlg::Select(int row) {
    auto* list = qobject_cast<QListWidget*>(GetDlgItem(kCaseLista));
    if (!list) return;
    if (row >= 0 && row < list->count()) {
        list->setCurrentRow(row);
        // Set here as well as in the row signal, because selecting the row that is already current
        // sends none. If 007 was typed to replace that row, the field then shows 7 like the list.
        SetWindowText(GetDlgItem(kCaseValore), list->item(row)->text());
    } else {
        // Any row outside the list, -1 included, means no selection and resets the value field to
        // 0.
        list->setCurrentRow(-1);
        list->clearSelection();
        SetWindowText(GetDlgItem(kCaseValore), QStringLiteral("0"));
    }
    Enable();
}

// skipRow leaves one row out, so that replacing a value does not find the row being replaced.
// Adding passes -1, which matches no row.
bool CProcEditCaseDlg::InList(int32_t value, int skipRow) const {
    auto* list = qobject_cast<QListWidget*>(GetDlgItem(kCaseLista));
    for (int row = 0; list && row < list->count(); ++row)
        if (row != skipRow && list->item(row)->data(Qt::UserRole).toInt() == value) return true;
    return false;
}

void CProcEditCaseDlg::Enable() {
    auto* box = qobject_cast<QCheckBox*>(GetDlgItem(kCaseDefault));
    auto* list = qobject_cast<QListWidget*>(GetDlgItem(kCaseLista));
    // A checked default box turns off everything that concerns values. The rows stay in the list,
    // so unchecking it brings them back into use.
    const bool byValues = !(box && box->isChecked());
    const int row = SelectedRow();
    const bool selected = row >= 0;
    EnableControl(*this, kCaseElimina, byValues && selected);
    // Replacing is offered only when it would change something: with 3 selected and 3 typed the
    // button is off, with 4 typed it is on.
    EnableControl(*this, kCaseSostituisci,
                  byValues && selected && list &&
                      TypedValue() != list->item(row)->data(Qt::UserRole).toInt());
    for (int id : {kCaseAggiungi, kCaseLista, kCaseValore, kCaseEtichettaLista, kCaseEtichettaValore})
        EnableControl(*this, id, byValues);
    // Depends on defaultAllowed alone, so the user can still uncheck the box while the value
    // controls are off.
    EnableControl(*this, kCaseDefault, defaultAllowed);
}

bool CProcEditCaseDlg::Confirm() {
    auto* box = qobject_cast<QCheckBox*>(GetDlgItem(kCaseDefault));
    auto* list = qobject_cast<QListWidget*>(GetDlgItem(kCaseLista));
    // Taken before the checks, so it changes even when the confirmation is refused. The block sees
    // it only once the dialog ends with IDOK.
    comment = ControlText(*this, kCaseCommento);
    if (box && box->isChecked()) {
        values.clear();
        isDefault = true;
        return true;
    }
    if (!list) return false;
    // A value another case of the selector lists already is dropped here once the user agrees.
    for (int row = list->count() - 1; row >= 0; --row) {
        const int32_t value = list->item(row)->data(Qt::UserRole).toInt();
        bool elsewhere = false;
        if (selector_)
            for (size_t k = 0; k + 1 < selector_->children.size() && !elsewhere; ++k) {
                const CCADPNode* other = selector_->children[k];
                // The edited case must not collide with its own stored values, and only children
                // of kind kNodoCase have a value list to which the cast below may apply.
                if (other == self_ || other->GetKind() != kNodoCase) continue;
                const auto& listed = static_cast<const CCADPCase*>(other)->values;
                elsewhere = std::find(listed.begin(), listed.end(), value) != listed.end();
            }
        if (!elsewhere) continue;
        const QString text =
            ShellString(kMsgValoreInAltroCaso).replace(QStringLiteral("%d"), QString::number(value));
        // Cancel ends the confirmation. Rows dropped earlier in this pass stay out of the list
        // shown, while values has not been touched yet.
        if (ShellMessageBox(text, platform::MessageIcon::Question, platform::MessageButtons::OkCancel) !=
            platform::kMessageOk)
            return false;
        // takeItem passes the ownership of the item to the caller, hence the delete.
        delete list->takeItem(row);
    }
    // Reached with no rows when none were entered or all were dropped above. It must be refused,
    // because an empty list of values would be stored as the default case.
    if (list->count() == 0) {
        ShellMessageBox(kMsgNessunValore, platform::MessageIcon::Exclamation);
        Select(-1);
        return false;
    }
    values.clear();
    for (int row = 0; row < list->count(); ++row)
        values.push_back(list->item(row)->data(Qt::UserRole).toInt());
    isDefault = false;
    return true;
}

BOOL CProcEditCaseDlg::OnCommand(int id, UINT notifyCode) {
    // Only button clicks are handled here. Changes in the list and the value field arrive through
    // the Qt signals connected in OnInitDialog.
    if (notifyCode != BN_CLICKED) return CCADDialog::OnCommand(id, notifyCode);
    auto* list = qobject_cast<QListWidget*>(GetDlgItem(kCaseLista));
    switch (id) {
    case IDC_CAD_OK:
        if (Confirm()) EndDialog(IDOK);
        return TRUE;
    case kCaseAggiungi: {
        const int32_t value = TypedValue();
        if (InList(value, -1)) {
            ShellMessageBox(kMsgValoreEsistente, platform::MessageIcon::Exclamation);
            SelectRefusedValue(GetDlgItem(kCaseValore));
        } else if (list) {
            auto* item = new QListWidgetItem(QString::number(value), list);
            item->setData(Qt::UserRole, value);
            // Selecting the new last row also refreshes the buttons; the replace button goes off
            // because the field and the row now agree.
            Select(list->count() - 1);
        }
        return TRUE;
    }
    case kCaseSostituisci: {
        const int row = SelectedRow();
        const int32_t value = TypedValue();
        if (row < 0 || !list) return TRUE;
        // The row itself is skipped, so typing its own value again is no duplicate.
        if (InList(value, row)) {
            ShellMessageBox(kMsgValoreEsistente, platform::MessageIcon::Exclamation);
            SelectRefusedValue(GetDlgItem(kCaseValore));
        } else {
            list->item(row)->setText(QString::number(value));
            list->item(row)->setData(Qt::UserRole, value);
            Select(row);
        }
        return TRUE;
    }
    case kCaseElimina: {
        const int row = SelectedRow();
        if (row < 0 || !list) return TRUE;
        delete list->takeItem(row);
        // Selects the row that moved up into the gap. With three rows, deleting row 2 selects row
        // 1; deleting the only row gives -1, which clears the selection.
        Select(std::min(row, list->count() - 1));
        return TRUE;
    }
    default:
        return CCADDialog::OnCommand(id, notifyCode);
    }
}

// ---- Block editors -----------------------------------------------------------------------------

namespace {

int32_t EditAssegnazione(CCADPNode& node, ProcedureDrawView* view, CCADPNode* root, CCADPNode* parent) {
    auto& block = static_cast<CCADPAssegnazione&>(node);
    RecordModulo* module = EditModule(node, root, parent);
    if (!module) return IDCANCEL;
    CProcEditAssDlg dialog(DialogParent());
    dialog.module = module;
    dialog.view = view;
    dialog.varCode = block.varCode;
    // The block stores coded expressions; DisplayText makes them readable for editing, and Confirm
    // hands them back coded.
    dialog.valueText = block.DisplayText(block.valueText);
    dialog.index1Text = block.DisplayText(block.index1Text);
    dialog.index2Text = block.DisplayText(block.index2Text);
    dialog.comment = block.comment;
    const int result = dialog.DoModal();
    if (result != IDOK) return result;
    block.comment = dialog.comment;
    // Must receive the block's field with its old code, from which it finds the counter to take
    // down.
    ReplaceVariable(block, block.varCode, dialog.varCode);
    block.valueText = dialog.valueText;
    block.index1Text = dialog.index1Text;
    block.index2Text = dialog.index2Text;
    // The trees are moved out of the dialog because they have a single owner. For a scalar the
    // index trees come back null and take the place of those the block had.
    block.ReplaceExpression(block.valueTree, std::move(dialog.valueTree));
    block.ReplaceExpression(block.index1Tree, std::move(dialog.index1Tree));
    block.ReplaceExpression(block.index2Tree, std::move(dialog.index2Tree));
    return result;
}

int32_t EditBloccoDO(CCADPNode& node, ProcedureDrawView* view, CCADPNode* root, CCADPNode* parent) {
    auto& block = static_cast<CCADPBloccoDO&>(node);
    RecordModulo* module = EditModule(node, root, parent);
    if (!module) return IDCANCEL;
    CProcEditDoDlg dialog(DialogParent());
    dialog.module = module;
    dialog.view = view;
    dialog.varCode = block.varCode;
    dialog.startText = block.DisplayText(block.startText);
    dialog.endText = block.DisplayText(block.endText);
    dialog.stepText = block.DisplayText(block.stepText);
    dialog.comment = block.comment;
    const int result = dialog.DoModal();
    if (result != IDOK) return result;
    block.comment = dialog.comment;
    ReplaceVariable(block, block.varCode, dialog.varCode);
    // The three texts and the three trees come from the same confirmation, so they must be
    // replaced as a set; otherwise the text shown and the tree would describe different loops.
    block.startText = dialog.startText;
    block.endText = dialog.endText;
    block.stepText = dialog.stepText;
    block.ReplaceExpression(block.startTree, std::move(dialog.startTree));
    block.ReplaceExpression(block.endTree, std::move(dialog.endTree));
    block.ReplaceExpression(block.stepTree, std::move(dialog.stepTree));
    return result;
}

// IF, ELSE IF and the selector keep the same three fields.
template <class Block>
int32_t EditCondition(Block& block, bool selector, ProcedureDrawView* view, CCADPNode* root,
                      CCADPNode* parent) {
    // Block needs the members exprText, exprTree and comment, besides being a CCADPNode. The
    // selector flag only reaches the dialog's wording.
    RecordModulo* module = EditModule(block, root, parent);
    if (!module) return IDCANCEL;
    CProcEditIfThenDlg dialog(selector, DialogParent());
    dialog.module = module;
    dialog.view = view;
    dialog.exprText = block.DisplayText(block.exprText);
    dialog.comment = block.comment;
    const int result = dialog.DoModal();
    if (result != IDOK) return result;
    block.comment = dialog.comment;
    block.exprText = dialog.exprText;
    block.ReplaceExpression(block.exprTree, std::move(dialog.exprTree));
    return result;
}

int32_t EditIfThen(CCADPNode& node, ProcedureDrawView* view, CCADPNode* root, CCADPNode* parent) {
    // Serves both kNodoIf and kNodoElseIf, so nodes of either kind must be CCADPIfThen for this
    // cast to hold.
    return EditCondition(static_cast<CCADPIfThen&>(node), false, view, root, parent);
}

int32_t EditSelettore(CCADPNode& node, ProcedureDrawView* view, CCADPNode* root, CCADPNode* parent) {
    return EditCondition(static_cast<CCADPSelettore&>(node), true, view, root, parent);
}

int32_t EditCase(CCADPNode& node, ProcedureDrawView*, CCADPNode*, CCADPNode* parent) {
    auto& block = static_cast<CCADPCase&>(node);
    // A case not yet inserted is checked against the selector it is being inserted into.
    const CCADPNode* selector = block.parent ? block.parent : parent;
    const auto* asSelector = selector && selector->GetKind() == kNodoSelettore
                                 ? static_cast<const CCADPSelettore*>(selector)
                                 : nullptr;
    CProcEditCaseDlg dialog(asSelector, &block, DialogParent());
    dialog.values = block.values;
    dialog.comment = block.comment;
    // Both a new case and a default case have no values. Only the one already in the tree is taken
    // as the default; a new one opens with an empty list to fill.
    dialog.isDefault = block.parent != nullptr && block.values.empty();
    // A selector takes one default case. The box is available when there is none yet or when this
    // case is the one, so that its mark can also be removed.
    dialog.defaultAllowed = !asSelector || !asSelector->HasDefaultCase() || dialog.isDefault;
    const int result = dialog.DoModal();
    if (result != IDOK) return result;
    block.comment = dialog.comment;
    // The default case is stored as an empty list, the form that the test on opening reads back.
    block.values = dialog.isDefault ? std::vector<int32_t>() : dialog.values;
    return result;
}

} // namespace

// Links each block kind to its editor. IF and ELSE IF share one function because their blocks have
// the same fields.
void InstallControlFlowEditors() {
    SetBlockEditor(kNodoAssegnazione, &EditAssegnazione);
    SetBlockEditor(kNodoDO, &EditBloccoDO);
    SetBlockEditor(kNodoIf, &EditIfThen);
    SetBlockEditor(kNodoElseIf, &EditIfThen);
    SetBlockEditor(kNodoSelettore, &EditSelettore);
    SetBlockEditor(kNodoCase, &EditCase);
}
