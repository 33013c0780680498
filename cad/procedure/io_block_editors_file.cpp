// The dialogs of the file block (273) and of one of its rows (282).
#include <QCheckBox>
#include <QListWidget>

#include "cad/engine/database/variables.h"
#include "cad/procedure/io_block_editors.h"
#include "cad/shell/dialog_lists.h"
#include "cad/shell/engine_text.h"
#include "cad/shell/file_dialog.h"
#include "cad/shell/shell_message.h"
#include "cad/views/value_dialogs.h"
#include "platform/ui/ansi_text.h"

namespace {

constexpr int32_t kStringOperazione = 462; // "Lettura", "Scrittura"
constexpr int32_t kStringCodifica = 467;   // "Testo ANSI", ...
constexpr int32_t kStringSeparatore = 494; // "Predefinito Windows", "Virgola", ...
constexpr int32_t kStringFormato = 515;    // "Binario", ...
constexpr int32_t kStringDecimali = 525;   // "Predefinito Windows", "Punto", "Virgola"
constexpr int32_t kStringLunghezza = 531;  // " (lunghezza=%d)"
constexpr int32_t kFileMsgListaVuota = 470;
constexpr int32_t kFileMsgNomeVuoto = 471;
constexpr int32_t kMsgPuntatoreInLista = 530;
// OK with no variable chosen, when the module has none the list takes.
constexpr int32_t kFileMsgSenzaVariabili = 545;
constexpr int32_t kFileMsgLunghezzaNulla = 558;
constexpr int32_t kFileMsgSenzaPuntatore = 575;
constexpr int32_t kNewItemWidth = 8;

// The three-bit fields of the options.
int32_t Field(int32_t options, int shift) {
    // For options 0x123, shift 1 gives 1, shift 4 gives 2 and shift 7 gives 2; bit 0, the
    // data-input flag, is read apart from these.
    return (options >> shift) & 7;
}

} // namespace

// ---- 282: one row of a file block ------------------------------------------------------------

CProcEditVarFileDlg::CProcEditVarFileDlg(RecordModulo* module, CCADPFile::Item& item, bool fixedWidth,
                                         QWidget* parent)
    : CIOBlockDlg(kTemplateProcEditVarFile, module, parent), m_item(item), m_bFixedWidth(fixedWidth),
      m_nWidth(item.width) {}

// The variable combo has no entry in DoDataExchange: it is filled here after the base call and
// read back in Validate.
BOOL CProcEditVarFileDlg::OnInitDialog() {
    CIOBlockDlg::OnInitDialog();
    FillVariables(1668, m_item.varCode, 0, 7);
    Enable(1710, m_bFixedWidth);
    Enable(1711, m_bFixedWidth);
    return TRUE;
}

void CProcEditVarFileDlg::DoDataExchange(CDataExchange* pDX) {
    // Outside the fixed-width layout the field is greyed and not exchanged. m_nWidth then keeps
    // the row's width and Validate writes it back unchanged, so the width is still there if the
    // layout is switched later.
    if (m_bFixedWidth) DDX_IntRange(pDX, 1711, m_nWidth, INT32_MIN, INT32_MAX);
}

bool CProcEditVarFileDlg::Validate() {
    const int32_t code = SelectedVariable(1668);
    if (code == 0) return RefuseNoVariable(*this, 1668, kFileMsgSenzaVariabili);
    if (m_bFixedWidth && m_nWidth <= 0) {
        Warn(kFileMsgLunghezzaNulla, 1711);
        return false;
    }
    // m_item is the caller's own object, so it is written only after both checks have passed; a
    // refused OK leaves it as it was.
    m_item.varCode = code;
    m_item.width = m_nWidth;
    return true;
}

// ---- 273: file -------------------------------------------------------------------------------

QListWidget* CProcEditFileDlg::List() const {
    return qobject_cast<QListWidget*>(GetDlgItem(1625));
}

BOOL CProcEditFileDlg::OnInitDialog() {
    FillComboFromStrings(this, 1620, kStringOperazione, 2);
    FillComboFromStrings(this, 1621, kStringFormato, 4);
    FillComboFromStrings(this, 1623, kStringCodifica, 3);
    FillComboFromStrings(this, 1630, kStringSeparatore, 4);
    FillComboFromStrings(this, 1631, kStringDecimali, 3);
    // The options are split into members before the base call loads the combos from them. Validate
    // packs them again with the same shifts, so the two places must change together.
    m_nEncoding = Field(m_nOptions, 1);
    m_nFieldSeparator = Field(m_nOptions, 4);
    m_nDecimalSeparator = Field(m_nOptions, 7);
    m_bOnlyDataInput = m_nOptions & 1;
    CIOBlockDlg::OnInitDialog();
    // Selected by variable code rather than by position, so this combo is filled separately and
    // stays out of DoDataExchange.
    FillVariables(1624, m_nPointerVar, kVariabileIntera, 1);
    LimitTexts({1619, 1629}, kMaxShortText);
    if (QListWidget* list = List()) {
        connect(list, &QListWidget::currentRowChanged, this, [this] { UpdateControls(); });
        // A double click takes the same path as the edit button, including the reading of the
        // controls in OnCommand.
        connect(list, &QListWidget::itemDoubleClicked, this, [this] { OnCommand(1667, BN_CLICKED); });
        new CProcFileListBox(list, [this](int source, int target) {
            MoveListItem(m_aItems, source, target);
            // Selects the row where MoveListItem put the item. Row 1 dropped on row 4 lands at 3,
            // because taking it out shifts the later rows up by one; row 4 dropped on row 1 lands
            // at 1.
            FillList(source < target ? target - 1 : target);
        });
    }
    FillList(-1);
    return TRUE;
}

void CProcEditFileDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Text(pDX, 1619, m_strFileName);
    DDX_CBIndex(pDX, 1620, m_nDirection);
    DDX_CBIndex(pDX, 1621, m_nFormat);
    DDX_CBIndex(pDX, 1623, m_nEncoding);
    DDX_CBIndex(pDX, 1630, m_nFieldSeparator);
    DDX_CBIndex(pDX, 1631, m_nDecimalSeparator);
    DDX_Check(pDX, 1669, m_bOnlyDataInput);
    DDX_Text(pDX, 1629, m_strComment);
}

// Rebuilds the list from m_aItems. Row n must stay item n, because the commands use the row number
// as an index into the vector; whatever changes the items calls this afterwards.
void CProcEditFileDlg::FillList(int select) {
    QListWidget* list = List();
    if (!list) return;
    list->clear();
    const QString widthText = ShellString(kStringLunghezza);
    for (const CCADPFile::Item& item : m_aItems) {
        QString row = platform::AnsiToQString(VariableNameOf(m_pModule, item.varCode));
        // replace() changes the string it works on, so each row starts from a fresh copy of the
        // pattern.
        if (m_nFormat == kFileFormattato)
            row += QString(widthText).replace(QStringLiteral("%d"), QString::number(item.width));
        list->addItem(row);
    }
    const int count = list->count();
    // A row beyond the end falls back to the last one: after row 2 of three is deleted, min(2, 1)
    // selects row 1. An empty list or a negative select leaves nothing selected.
    list->setCurrentRow(select < 0 || count == 0 ? -1 : std::min(select, count - 1));
    // Called directly as well, since the list sends no signal when the current row does not
    // change.
    UpdateControls();
}

void CProcEditFileDlg::UpdateControls() {
    // Relies on the numbering of the formats: those above kFileBinario are text. The decimal
    // separator applies to all of these, the field separator to CSV alone.
    const bool text = m_nFormat > kFileBinario;
    Enable(1677, text);
    Enable(1631, text);
    Enable(1676, m_nFormat == kFileCSV);
    Enable(1630, m_nFormat == kFileCSV);
    const bool selected = List() && List()->currentRow() >= 0;
    for (int id : {1627, 1667, 1628})
        Enable(id, selected);
}

BOOL CProcEditFileDlg::OnCommand(int id, UINT notifyCode) {
    const bool listCommand = id == 1626 || id == 1627 || id == 1667 || id == 1628 || id == 1478;
    const bool choice = (id == 1620 || id == 1621) && notifyCode == CBN_SELCHANGE;
    if (!(listCommand && notifyCode == BN_CLICKED) && !choice) return CIOBlockDlg::OnCommand(id, notifyCode);
    // Kept before UpdateData overwrites m_nFormat, so that the default case can tell whether the
    // format has changed.
    const int32_t format = m_nFormat;
    // The controls are read before every command: the row editor depends on the current format,
    // and Browse writes all members back to the controls.
    if (!UpdateData(TRUE)) return TRUE;
    const int row = List() ? List()->currentRow() : -1;
    switch (id) {
    case 1626:
        AddItem(false);
        break;
    case 1627:
        if (row >= 0) AddItem(true);
        break;
    case 1667:
        if (row >= 0) EditItem();
        break;
    case 1628:
        if (row >= 0) {
            m_aItems.erase(m_aItems.begin() + row);
            // The item after the deleted one has moved into its place and becomes the selected
            // row.
            FillList(row);
        }
        break;
    case 1478:
        Browse();
        break;
    default:
        // The rows show their widths only in the fixed-width layout.
        if (format != m_nFormat) FillList(row);
        UpdateControls();
        break;
    }
    return TRUE;
}

void CProcEditFileDlg::AddItem(bool atSelection) {
    CCADPFile::Item item;
    // Set in every format, so a row added while the width field is greyed still has a positive
    // width if the block later becomes fixed-width.
    item.width = kNewItemWidth;
    CProcEditVarFileDlg editor(m_pModule, item, m_nFormat == kFileFormattato, this);
    if (editor.DoModal() != IDOK) return;
    const int row = List() ? List()->currentRow() : -1;
    // Inserts before the selected row, or at the end when asked to append or when nothing is
    // selected.
    const int at = atSelection && row >= 0 ? row : static_cast<int>(m_aItems.size());
    m_aItems.insert(m_aItems.begin() + at, item);
    FillList(at);
}

// Needs a selected row, which OnCommand checks before calling. The editor works on a copy, and the
// list takes it back only on OK.
void CProcEditFileDlg::EditItem() {
    const int row = List()->currentRow();
    CCADPFile::Item item = m_aItems[static_cast<size_t>(row)];
    CProcEditVarFileDlg editor(m_pModule, item, m_nFormat == kFileFormattato, this);
    if (editor.DoModal() != IDOK) return;
    m_aItems[static_cast<size_t>(row)] = item;
    FillList(row);
}

void CProcEditFileDlg::Browse() {
    // Direction 0 is reading, the first entry of the combo. The value is current because OnCommand
    // has just read the controls.
    CLVFileDialog dialog(m_nDirection == 0, QStringLiteral("ProcDataFile"), QString(), QString(),
                         m_strFileName);
    if (dialog.DoModal() != kFileDialogOk) return;
    m_strFileName = dialog.GetPathName();
    UpdateData(FALSE);
    UpdateControls();
}

bool CProcEditFileDlg::Validate() {
    if (m_strFileName.isEmpty()) {
        Warn(kFileMsgNomeVuoto, 1478);
        return false;
    }
    if (m_aItems.empty()) {
        Warn(kFileMsgListaVuota, 1626);
        return false;
    }
    const int32_t pointer = SelectedVariable(1624);
    if (pointer == 0) return RefuseNoVariable(*this, 1624, kFileMsgSenzaPuntatore);
    // The pointer variable may not also be one of the rows; the focus goes to the list so that the
    // row can be changed.
    for (const CCADPFile::Item& item : m_aItems)
        if (item.varCode == pointer) {
            Warn(kMsgPuntatoreInLista, 1625);
            return false;
        }
    m_nPointerVar = pointer;
    // Bits 0 to 9 are rebuilt and the higher ones kept. Data-input 1, encoding 1, field separator
    // 2 and decimals 2 give 1 + 2 + 32 + 256 = 0x123. A combo without a selection yields -1, which
    // would set all the higher bits when shifted, hence the max with 0.
    m_nOptions = (m_nOptions & ~0x3FF) | (m_bOnlyDataInput ? kFileSoloInputDati : 0) |
                 (std::max(m_nEncoding, 0) << 1) | (std::max(m_nFieldSeparator, 0) << 4) |
                 (std::max(m_nDecimalSeparator, 0) << 7);
    return true;
}

// ---- the editor ------------------------------------------------------------------------------

int32_t EditFileBlock(CCADPNode& node, ProcedureDrawView*, CCADPNode* root, CCADPNode*) {
    auto& block = static_cast<CCADPFile&>(node);
    // The module is reached through the root when there is one, otherwise through the block
    // itself.
    RecordModulo* module = root ? root->FrameModule() : node.FrameModule();
    CProcEditFileDlg dialog(module, ProcedureDialogParent());
    dialog.m_aItems = block.items;
    dialog.m_strFileName = QString::fromStdString(block.fileName);
    dialog.m_strComment = QString::fromStdString(block.comment);
    dialog.m_nDirection = block.direction;
    dialog.m_nFormat = block.format;
    dialog.m_nOptions = block.options;
    dialog.m_nPointerVar = block.pointerVar;
    const int result = dialog.DoModal();
    if (result != IDOK) return result;
    // The uses of the old variables are taken back while the block still holds the old items and
    // pointer, and the new ones are counted once both are replaced. Changing the fields before the
    // first call would take back the wrong variables.
    if (module) block.UpdateVarCounters(*module, false);
    block.items = dialog.m_aItems;
    block.pointerVar = dialog.m_nPointerVar;
    if (module) block.UpdateVarCounters(*module, true);
    block.fileName = dialog.m_strFileName.toStdString();
    block.comment = dialog.m_strComment.toStdString();
    block.direction = dialog.m_nDirection;
    block.format = dialog.m_nFormat;
    block.options = dialog.m_nOptions;
    return 1;
}
