/*
 * Asks for the values of a list of dialog items in one modal window and keeps them in one slot of
 * each item. AskDialogValues fills the public members and runs the dialog; OnInitDialog builds the
 * rows and loads the slots into per-row arrays, which DoDataExchange moves to and from the entry
 * fields. OK leads to OnConfirm, which reads the fields, checks them and writes the slots back.
 * The arrays share their index with m_aItems, and the same index added to the base ids finds the
 * controls of a row.
 */
#include "cad/procedure/runtime_input_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <algorithm>
#include <cstring>
#include <limits>

#include "cad/engine/procedure/expression/var_value.h"
#include "cad/engine/procedure/tree/output_blocks.h"
#include "cad/procedure/io_block_editors.h"
#include "cad/shell/engine_text.h"
#include "cad/shell/shell_message.h"
#include "cad/shell/unit_exchange.h"
#include "cad/views/value_dialogs.h"
#include "platform/ui/ansi_text.h"
#include "platform/ui/whole_chars_text.h"

namespace {

// The alignment of a label from two bits of an item's alignBits: 0 left, 1 centre, 2 right.
Qt::Alignment LabelAlignment(int32_t bits) {
    // The remaining two-bit value, 3, is treated as left as well.
    const Qt::Alignment horizontal = bits == 1 ? Qt::AlignHCenter : bits == 2 ? Qt::AlignRight : Qt::AlignLeft;
    return horizontal | Qt::AlignTop;
}

// The source label stays in the first row, so dy is the full distance from there and not the step
// from the row above.
QLabel* CopyLabel(QLabel* source, int id, int dy, const QString& text, int32_t alignBits) {
    auto* label = new QLabel(text, source->parentWidget());
    label->setGeometry(source->geometry().translated(0, dy));
    label->setFont(source->font());
    label->setWordWrap(source->wordWrap());
    label->setAlignment(LabelAlignment(alignBits));
    SetDlgCtrlID(label, id);
    // Qt keeps a child hidden when it is added to a parent that is already visible, so the copy is
    // shown explicitly.
    label->show();
    return label;
}

} // namespace

CProcDlgInput::CProcDlgInput(QWidget* parent) : CCADDialog(CadTemplate(kTemplateProcDlgInput), parent) {}

void CProcDlgInput::OffsetDlgItem(int id, int dy) {
    if (QWidget* control = GetDlgItem(id)) {
        control->move(control->pos() + QPoint(0, dy));
        control->update();
    }
}

BOOL CProcDlgInput::OnInitDialog() {
    CCADDialog::OnInitDialog();
    setWindowTitle(m_strCaption);
    QWidget* firstEntry = GetDlgItem(kEntryId);
    QWidget* ok = GetDlgItem(IDC_CAD_OK);
    // The row spacing is measured before anything moves. With the first field at y 40 and OK at y
    // 70, dy is 30, and row 2 lies 60 below the first.
    const int dy = ok && firstEntry ? ok->y() - firstEntry->y() : 0;
    const size_t n = m_aItems.size();
    m_aTypes.assign(n, 0);
    m_aUnitKinds.assign(n, 0);
    m_aInts.assign(n, 0);
    m_aReals.assign(n, 0);
    m_aTexts.assign(n, QString());
    for (size_t i = 0; i < n; ++i)
        BuildRow(i, dy);
    // Without items the template's own row would remain as an empty field, so it is hidden.
    if (n == 0)
        for (int id : {kPrefixId, kEntryId, kSuffixId})
            if (QWidget* control = GetDlgItem(id)) control->hide();
    if (n > 1) {
        // The template already has room for one row, so only the others add height: three rows at
        // a spacing of 30 push the buttons down by 60, and OK's parent and the dialog grow by the
        // same 60.
        const int grow = static_cast<int>(n - 1) * dy;
        OffsetDlgItem(IDC_CAD_OK, grow);
        OffsetDlgItem(IDC_CAD_CANCEL, grow);
        if (ok) ok->parentWidget()->resize(ok->parentWidget()->width(), ok->parentWidget()->height() + grow);
        setFixedSize(width(), height() + grow);
    }
    if (firstEntry) firstEntry->setFocus(Qt::OtherFocusReason);
    // This must precede UpdateData, because DoDataExchange does nothing while the flag is false
    // and the fields would stay empty.
    m_bRowsBuilt = true;
    UpdateData(FALSE);
    // The selection comes after the exchange, since setting the text of a line edit drops its
    // selection.
    if (auto* edit = qobject_cast<QLineEdit*>(firstEntry)) edit->selectAll();
    // By the MFC convention FALSE says that the focus has been set here and is not to be moved to
    // the first control.
    return FALSE;
}

// Row 0 reuses the template's controls and later rows copy them, so rows must be built in
// ascending order: the tab order of each copy links to the entry field of the row before. The
// labels are set before the value is looked up, so a row without a slot or variable still appears.
void CProcDlgInput::BuildRow(size_t row, int dy) {
    CCADPDlgItem& item = *m_aItems[row];
    RecordModulo& module = *m_pModule;
    const int i = static_cast<int>(row);
    const QString prefix = QString::fromStdString(item.PrefixText(module));
    const QString suffix = QString::fromStdString(item.SuffixText(module));
    auto* prefixLabel = qobject_cast<QLabel*>(GetDlgItem(kPrefixId));
    auto* suffixLabel = qobject_cast<QLabel*>(GetDlgItem(kSuffixId));
    auto* entry = qobject_cast<QLineEdit*>(GetDlgItem(kEntryId));
    if (!prefixLabel || !suffixLabel || !entry) return;
    if (row == 0) {
        prefixLabel->setText(prefix);
        prefixLabel->setAlignment(LabelAlignment(item.alignBits & 3));
        suffixLabel->setText(suffix);
        // The prefix uses bits 0 and 1, the suffix bits 2 and 3: alignBits 9 centres the prefix (9
        // & 3 = 1) and puts the suffix on the right (9 >> 2 = 2).
        suffixLabel->setAlignment(LabelAlignment((item.alignBits >> 2) & 3));
    } else {
        CopyLabel(prefixLabel, kPrefixId + i, i * dy, prefix, item.alignBits & 3);
        auto* copy = new QLineEdit(entry->parentWidget());
        copy->setGeometry(entry->geometry().translated(0, i * dy));
        copy->setFont(entry->font());
        copy->setFocusPolicy(entry->focusPolicy());
        SetDlgCtrlID(copy, kEntryId + i);
        copy->show();
        CopyLabel(suffixLabel, kSuffixId + i, i * dy, suffix, (item.alignBits >> 2) & 3);
        // Tab order follows the rows.
        QWidget::setTabOrder(qobject_cast<QWidget*>(GetDlgItem(kEntryId + i - 1)), copy);
    }

    CCADVarValue variable;
    const uint8_t* slot = item.GetStoredSlot(module, m_nSlot);
    if (!slot || !variable.Load(module, item.varCode)) return;
    m_aTypes[row] = variable.entry.tipo;
    m_aUnitKinds[row] = variable.UnitKind();
    auto* field = qobject_cast<QLineEdit*>(GetDlgItem(kEntryId + i));
    switch (variable.entry.tipo) {
    case kVariabileIntera:
    case kVariabileLogica:
        // The slot is a plain byte pointer, so values are copied with memcpy rather than read
        // through a cast, which could break alignment rules.
        std::memcpy(&m_aInts[row], slot, 4);
        break;
    case kVariabileReale:
        std::memcpy(&m_aReals[row], slot, 8);
        break;
    case kVariabileTesto: {
        const int length = variable.entry.lunghezzaTesto;
        if (field && length > 0) {
            // The variable's length includes the terminating zero: a length of 11 allows 10 typed
            // characters.
            field->setMaxLength(std::max(length - 1, 0));
            // A text typed past what the variable keeps is said so where it is typed.
            WatchTextFieldLimit(field);
        }
        std::u16string text(static_cast<size_t>(length), u'\0');
        std::memcpy(text.data(), slot, text.size() * 2);
        // When the slot holds no zero, find returns npos and the minimum keeps the whole text.
        text.resize(std::min(text.find(u'\0'), text.size()));
        m_aTexts[row] = QString::fromStdU16String(text);
        break;
    }
    default:
        break;
    }
}

void CProcDlgInput::DoDataExchange(CDataExchange* pDX) {
    // An exchange requested before the rows exist must not index the arrays, which are sized only
    // in OnInitDialog.
    if (!m_bRowsBuilt) return;
    for (size_t row = 0; row < m_aItems.size(); ++row) {
        const int id = kEntryId + static_cast<int>(row);
        switch (m_aTypes[row]) {
        case kVariabileIntera:
        case kVariabileLogica:
            // The full int32_t range is accepted here; the variable's own rule is applied later,
            // in OnConfirm.
            DDX_IntRange(pDX, id, m_aInts[row], std::numeric_limits<int32_t>::min(),
                         std::numeric_limits<int32_t>::max());
            break;
        case kVariabileReale:
            if (m_aUnitKinds[row] == kUnitaLunghezza)
                DDX_UnitLength(pDX, id, m_aReals[row]);
            else if (m_aUnitKinds[row] == kUnitaAngolo)
                DDX_UnitAngle(pDX, id, m_aReals[row]);
            else
                DDX_Number(pDX, id, m_aReals[row]);
            break;
        case kVariabileTesto:
            DDX_Text(pDX, id, m_aTexts[row]);
            break;
        default:
            break;
        }
    }
}

BOOL CProcDlgInput::OnCommand(int id, UINT notifyCode) {
    if (id == IDC_CAD_OK && notifyCode == BN_CLICKED) {
        OnConfirm();
        return TRUE;
    }
    return CCADDialog::OnCommand(id, notifyCode);
}

// Works in two passes, so that nothing is written until every row has passed: if the third value
// is refused, the slots of the first two keep their old contents. A refused value leaves the
// dialog open with that field selected.
void CProcDlgInput::OnConfirm() {
    if (!UpdateData(TRUE)) return;
    RecordModulo& module = *m_pModule;
    for (size_t row = 0; row < m_aItems.size(); ++row) {
        CCADVarValue variable;
        if (!variable.Load(module, m_aItems[row]->varCode)) continue;
        std::string message;
        // Texts have no check in this loop and pass with this initial value.
        int32_t valid = 1;
        if (m_aTypes[row] == kVariabileIntera || m_aTypes[row] == kVariabileLogica)
            valid = variable.ValidateInt(m_aInts[row], message);
        else if (m_aTypes[row] == kVariabileReale)
            valid = variable.ValidateReal(m_aReals[row], message);
        if (!valid) {
            ShellMessageBox(platform::AnsiToQString(message), platform::MessageIcon::Exclamation);
            SelectRefusedValue(GetDlgItem(kEntryId + static_cast<int>(row)));
            return;
        }
    }
    for (size_t row = 0; row < m_aItems.size(); ++row) {
        const int32_t size = VariableValueSize(module, m_aItems[row]->varCode);
        uint8_t* slot = m_aItems[row]->GetStoredSlot(module, m_nSlot);
        if (!slot) continue;
        switch (m_aTypes[row]) {
        case kVariabileIntera:
        case kVariabileLogica:
            std::memcpy(slot, &m_aInts[row], 4);
            break;
        case kVariabileReale:
            std::memcpy(slot, &m_aReals[row], 8);
            break;
        case kVariabileTesto: {
            char16_t text[kMaxShortText + 1] = {};
            const std::u16string typed =
                platform::LeftWholeChars(m_aTexts[row], kMaxShortText).toStdU16String();
            std::copy(typed.begin(), typed.end(), text);
            // The buffer starts zeroed, so the rest of the slot is cleared behind a shorter text.
            // The smaller of the two sizes keeps the copy inside both the slot and the buffer.
            std::memcpy(slot, text, std::min<size_t>(static_cast<size_t>(size), sizeof text));
            break;
        }
        default:
            break;
        }
    }
    EndDialog(IDOK);
}

int32_t AskDialogValues(RecordModulo& module, const std::string& caption, int32_t slot,
                        const std::vector<CCADPDlgItem*>& items) {
    CProcDlgInput dialog(ProcedureDialogParent());
    dialog.m_pModule = &module;
    dialog.m_strCaption = QString::fromStdString(caption);
    dialog.m_nSlot = slot;
    dialog.m_aItems = items;
    // Leaving the dialog other than through OK gives 0, and the slots are then unchanged because
    // only OnConfirm writes them.
    return dialog.DoModal() == IDOK ? 1 : 0;
}
