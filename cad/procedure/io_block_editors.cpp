// The common part of the input and output block editors, the drag list, the dialogs of the
// show-values, assign-array and assign-variables blocks, and the installation of the editors and
// of the blocks' window services.
#include "cad/procedure/io_block_editors.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>

#include "cad/engine/procedure/tree/action_blocks.h"
#include "cad/engine/procedure/tree/block_editors.h"
#include "cad/procedure/runtime_input_dialog.h"
#include "cad/procedure/var_array_dialog.h"
#include "cad/shell/dialog_lists.h"
#include "cad/shell/engine_text.h"
#include "cad/shell/shell_host.h"
#include "cad/shell/shell_message.h"
#include "cad/views/cad_messages.h"
#include "cad/views/value_dialogs.h"
#include "platform/core/codepage.h"
#include "platform/ui/ansi_text.h"
#include "platform/ui/win_app.h"

namespace {

// Runs the edit dialogs of the show-values, assign-array and assign-variables blocks and registers
// the block editors and window services. An editor copies the block's fields into a dialog, runs
// it modally and hands the result to the block's TakeEdited only on OK, so a cancelled edit leaves
// the block as it was. The common base handles OK: it transfers the controls into the members,
// then lets the derived dialog validate them, then closes. Assign variables works on its own copy
// of the item list, whose rows are edited in a nested dialog and reordered with the mouse.
constexpr int32_t kStringAllineamento = 491; // "Sinistra", "Centro", "Destra"
constexpr int32_t kMsgListaVuota = 470;
// OK with no variable chosen, when the module has none the block's list takes.
constexpr int32_t kMsgSenzaVariabili = 545; // any variable: show values, a file's row
constexpr int32_t kMsgSenzaVettori = 555;   // vectors and matrices: assign array
constexpr int32_t kMsgSenzaScalari = 565;   // scalars: assign variables
constexpr int32_t kMsgTitoloVuoto = 548;    // the window title of assign array and assign variables
constexpr int32_t kMaxItemLabel = 32;
constexpr WPARAM kNotifyDocumentChanged = 4;

// The module of the tree the block belongs to: the one shown by the root's frame.
RecordModulo* EditedModule(CCADPNode& node, CCADPNode* root) {
    // The root's frame decides when there is a root; the block's own frame is asked only without
    // one.
    return root ? root->FrameModule() : node.FrameModule();
}

// With no shell host the line is dropped. The bytes are passed on without conversion.
void AppendOutputLine(const std::string& line) {
    if (ShellHost* host = GetShellHost()) host->AppendOutputText(QByteArray::fromStdString(line));
}

// The array dialog on the block's copy of the value; only OK writes the copy.
int32_t EditArrayValue(RecordModulo& module, int32_t varCode, const std::string& caption,
                       std::vector<uint8_t>& value) {
    // The dialog works through a pointer into the vector's storage, so the vector must not be
    // resized while the dialog is open.
    CCADVarEditArray dialog(module, varCode, QString::fromStdString(caption), value.data(),
                            ProcedureDialogParent());
    return dialog.DoModal() == IDOK ? 1 : 0;
}

void NotifyDocumentChanged(ProcessFrameLink* frame) {
    // The frame link is cast across to its window side. A null link, or one that is not a message
    // window, gets no notification.
    if (auto* window = dynamic_cast<CMessageWnd*>(frame))
        window->SendMessage(WM_CAD_NOTIFY, kNotifyDocumentChanged, 0);
}

} // namespace

// Asked at each call, so a dialog opens over whichever window of the application is active then.
// The result is null when none is, and the dialog then has no parent.
QWidget* ProcedureDialogParent() {
    return QApplication::activeWindow();
}

// ---- the common part --------------------------------------------------------------------------

CIOBlockDlg::CIOBlockDlg(int32_t templateId, RecordModulo* module, QWidget* parent)
    : CCADDialog(CadTemplate(templateId), parent), m_pModule(module) {}

BOOL CIOBlockDlg::OnCommand(int id, UINT notifyCode) {
    if (id == IDC_CAD_OK && notifyCode == BN_CLICKED) {
        // The order matters: Validate reads members that UpdateData has just filled, and it is
        // skipped when the transfer fails. The click counts as handled either way, so a refused OK
        // keeps the dialog open and does not reach the base class.
        if (UpdateData(TRUE) && Validate()) EndDialog(IDOK);
        return TRUE;
    }
    return CCADDialog::OnCommand(id, notifyCode);
}

// Fills the combo and preselects the variable with the given code. The dialogs here pass a
// dimension mask of 1 for scalars, 6 for vectors and matrices and 7 for all of them.
void CIOBlockDlg::FillVariables(int id, int32_t code, int32_t valueType, int32_t dimensionMask) {
    auto* combo = qobject_cast<QComboBox*>(GetDlgItem(id));
    if (!combo) return;
    combo->clear();
    const int32_t index =
        m_pModule ? FillVariableList(*m_pModule, combo, code, valueType, dimensionMask) : -1;
    // Set even when it is -1, because Qt makes the first item added to an empty combo current.
    // Without this line a block with no variable would seem to have chosen the first one.
    combo->setCurrentIndex(index);
}

// The code comes from the item's data, not from its text. 0 stands for no choice or no such combo,
// and the Validate methods test for it.
int32_t CIOBlockDlg::SelectedVariable(int id) const {
    auto* combo = qobject_cast<QComboBox*>(GetDlgItem(id));
    return combo && combo->currentIndex() >= 0 ? combo->currentData().toInt() : 0;
}

void CIOBlockDlg::Warn(int32_t stringId, int id) {
    ShellMessageBox(stringId, platform::MessageIcon::Exclamation);
    SelectRefusedValue(GetDlgItem(id));
}

void CIOBlockDlg::Enable(int id, bool enabled) {
    if (QWidget* control = GetDlgItem(id)) control->setEnabled(enabled);
}

void CIOBlockDlg::Show(int id, bool visible) {
    if (QWidget* control = GetDlgItem(id)) control->setVisible(visible);
}

void CIOBlockDlg::LimitTexts(std::initializer_list<int> ids, int32_t maximum) {
    for (int id : ids)
        LimitTextField(GetDlgItem(id), maximum);
}

// ---- the drag list ---------------------------------------------------------------------------

CProcFileListBox::CProcFileListBox(QListWidget* list, MoveFn move)
    : QObject(list), m_pList(list), m_pViewport(list->viewport()), m_move(std::move(move)) {
    // The mark is a child of the viewport, so it shares the coordinates of visualItemRect and is
    // drawn over the rows.
    m_pMark = new QFrame(m_pViewport);
    m_pMark->setFrameShape(QFrame::HLine);
    m_pMark->setLineWidth(2);
    m_pMark->hide();
    // The filter sits on the viewport because an item view receives its mouse events there, not on
    // the list widget itself.
    m_pViewport->installEventFilter(this);
}

// The target is the row the source is to be placed before. Releasing over empty space gives -1 and
// moves nothing.
void CProcFileListBox::Drop(int source, int target) {
    const int count = m_pList->count();
    if (source < 0 || source >= count || target < 0 || target >= count) return;
    // Both cases leave the order as it is: row 1 dropped before row 2 is already there.
    if (target == source || target == source + 1) return;
    m_move(source, target);
}

void CProcFileListBox::ShowMark(int row) {
    QListWidgetItem* item = row >= 0 ? m_pList->item(row) : nullptr;
    if (!item) {
        m_pMark->hide();
        return;
    }
    // Scrolling comes first, since it changes the rectangle read next. It also lets a drag reach
    // rows that are partly out of view.
    m_pList->scrollToItem(item);
    const QRect rect = m_pList->visualItemRect(item);
    // The line is centred on the row's upper edge. For a row at the very top that would be -1, so
    // it is held at 0 to stay fully visible.
    m_pMark->setGeometry(0, std::max(rect.top() - 1, 0), m_pList->viewport()->width(), 2);
    m_pMark->show();
    m_pMark->raise();
}

// Turns press, move and release on the viewport into a drag. Returning false leaves the event to
// the list; returning true keeps it from the list.
bool CProcFileListBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_pViewport) return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton) return false;
        m_bPressed = true;
        m_bDragging = false;
        m_pressPos = mouse->position().toPoint();
        m_nSource = m_pList->indexAt(m_pressPos).row();
        // The list still gets the press and selects the row, so by the first move its current row
        // can match the source recorded here.
        return false;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (!m_bPressed) return false;
        const QPoint pos = mouse->position().toPoint();
        // Until the pointer has travelled the system's drag distance the moves go on to the list,
        // so a slightly shaky click remains a click.
        if (!m_bDragging) {
            // Dragging starts only from a selected row.
            if (m_nSource < 0 || m_pList->currentRow() != m_nSource ||
                (pos - m_pressPos).manhattanLength() < QApplication::startDragDistance())
                return false;
            m_bDragging = true;
        }
        ShowMark(m_pList->indexAt(pos).row());
        // Kept from the list during a drag, otherwise its own mouse handling could change the
        // selection under the pointer.
        return true;
    }
    case QEvent::MouseButtonRelease: {
        // The flag is saved because both are reset at once, before the drop runs its callback. A
        // release without a drag goes on to the list as the end of a normal click.
        const bool dragging = m_bDragging;
        m_bPressed = m_bDragging = false;
        if (!dragging) return false;
        m_pMark->hide();
        Drop(m_nSource, m_pList->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint()).row());
        return true;
    }
    default:
        return false;
    }
}

// ---- 271: show values ------------------------------------------------------------------------

BOOL CProcEditOutputDlg::OnInitDialog() {
    CIOBlockDlg::OnInitDialog();
    FillVariables(1615, m_nVarCode, 0, 7);
    LimitTexts({1613, 1614}, kMaxShortText);
    return TRUE;
}

// The variable is not exchanged here: FillVariables preselects it, and Validate reads it back from
// the combo.
void CProcEditOutputDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Text(pDX, 1613, m_strText);
    DDX_Text(pDX, 1614, m_strComment);
}

bool CProcEditOutputDlg::Validate() {
    const int32_t code = SelectedVariable(1615);
    if (code == 0) return RefuseNoVariable(*this, 1615, kMsgSenzaVariabili);
    // Written only after the choice is accepted, so a refused OK keeps the previous code.
    m_nVarCode = code;
    return true;
}

// ---- 272: assign array -----------------------------------------------------------------------

BOOL CProcEditDlgArrayDlg::OnInitDialog() {
    CIOBlockDlg::OnInitDialog();
    FillVariables(1618, m_nVarCode, 0, 6);
    LimitTexts({1616, 1617}, kMaxShortText);
    return TRUE;
}

void CProcEditDlgArrayDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Text(pDX, 1616, m_strTitle);
    DDX_Text(pDX, 1617, m_strComment);
}

bool CProcEditDlgArrayDlg::Validate() {
    const int32_t code = SelectedVariable(1618);
    if (code == 0) return RefuseNoVariable(*this, 1618, kMsgSenzaVettori);
    // The variable is checked before the title, so with both missing only the message about the
    // variable appears. The code is stored once both have passed.
    if (m_strTitle.isEmpty()) {
        Warn(kMsgTitoloVuoto, 1616);
        return false;
    }
    m_nVarCode = code;
    return true;
}

// ---- 277: one row of assign variables --------------------------------------------------------

CEditVarValidateDlg::CEditVarValidateDlg(RecordModulo* module, CCADPDlgItem& item, QWidget* parent)
    : CIOBlockDlg(kTemplateEditVarValidate, module, parent), m_item(item),
      m_strPrefix(QString::fromStdString(item.prefix)), m_strSuffix(QString::fromStdString(item.suffix)),
      m_nPrefixAlign(item.alignBits & 3), m_nSuffixAlign((item.alignBits >> 2) & 3) {}

BOOL CEditVarValidateDlg::OnInitDialog() {
    // The alignment combos get their entries before the base initialisation, where the member
    // values reach the controls: an index cannot be selected in an empty combo. The variable list
    // can follow, as it sets its own selection.
    FillComboFromStrings(this, 1638, kStringAllineamento, 3);
    FillComboFromStrings(this, 1639, kStringAllineamento, 3);
    LimitTexts({1642, 1643}, kMaxItemLabel);
    CIOBlockDlg::OnInitDialog();
    FillVariables(1641, m_item.varCode, 0, 1);
    return TRUE;
}

void CEditVarValidateDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Text(pDX, 1642, m_strPrefix);
    DDX_Text(pDX, 1643, m_strSuffix);
    DDX_CBIndex(pDX, 1638, m_nPrefixAlign);
    DDX_CBIndex(pDX, 1639, m_nSuffixAlign);
}

bool CEditVarValidateDlg::Validate() {
    const int32_t code = SelectedVariable(1641);
    if (code == 0) return RefuseNoVariable(*this, 1641, kMsgSenzaScalari);
    // The item belongs to the caller and is written only from here on, so a cancelled or refused
    // edit leaves it unchanged.
    m_item.varCode = code;
    m_item.prefix = m_strPrefix.toStdString();
    m_item.suffix = m_strSuffix.toStdString();
    // The prefix alignment takes the two low bits and the suffix alignment the next two. Prefix 1
    // and suffix 2 give 2 * 4 + 1 = 9, which the constructor splits again into 9 & 3 = 1 and (9 >>
    // 2) & 3 = 2. A combo with no choice gives -1, stored as 0 so that it cannot spoil the other
    // field.
    m_item.alignBits = std::max(m_nSuffixAlign, 0) * 4 + std::max(m_nPrefixAlign, 0);
    return true;
}

// ---- 276: assign variables -------------------------------------------------------------------

QListWidget* CProcEditDialogDlg::List() const {
    return qobject_cast<QListWidget*>(GetDlgItem(1640));
}

BOOL CProcEditDialogDlg::OnInitDialog() {
    CIOBlockDlg::OnInitDialog();
    LimitTexts({1637, 1636}, kMaxShortText);
    if (QListWidget* list = List()) {
        connect(list, &QListWidget::currentRowChanged, this, [this] { UpdateButtons(); });
        // A double click takes the same path as the edit button, including the transfer of the
        // controls and the check for a selected row.
        connect(list, &QListWidget::itemDoubleClicked, this, [this] { OnCommand(1481, BN_CLICKED); });
        // No pointer is kept: the helper is a child of the list and is deleted with it.
        new CProcFileListBox(list, [this](int source, int target) {
            MoveListItem(m_aItems, source, target);
            // Taking out a row above the target moves the target up by one. Row 0 dropped before
            // row 3 ends as row 2, while row 3 dropped before row 1 ends as row 1.
            FillList(source < target ? target - 1 : target);
        });
    }
    FillList(-1);
    return TRUE;
}

void CProcEditDialogDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Text(pDX, 1637, m_strTitle);
    DDX_Text(pDX, 1636, m_strComment);
}

// Rebuilds the list from the items, so it must follow each change to them. A negative row selects
// nothing, and a row past the end falls back to the last: deleting row 2 of three asks for row 2
// and gets row 1.
void CProcEditDialogDlg::FillList(int select) {
    QListWidget* list = List();
    if (!list) return;
    list->clear();
    for (const CCADPDlgItem& item : m_aItems)
        list->addItem(platform::AnsiToQString(VariableNameOf(m_pModule, item.varCode)));
    const int count = list->count();
    list->setCurrentRow(select < 0 || count == 0 ? -1 : std::min(select, count - 1));
    // Called directly as well as through the signal, which is not sent when the current row stays
    // the same, as on opening with an empty list.
    UpdateButtons();
}

void CProcEditDialogDlg::UpdateButtons() {
    const bool selected = List() && List()->currentRow() >= 0;
    // These three work on a selected row. Adding at the end (1478) and the test (1645) need none
    // and stay enabled.
    for (int id : {1480, 1481, 1479})
        Enable(id, selected);
}

BOOL CProcEditDialogDlg::OnCommand(int id, UINT notifyCode) {
    // Everything but a click on one of the five list buttons goes to the common part, OK included.
    if (notifyCode != BN_CLICKED || (id != 1478 && id != 1480 && id != 1481 && id != 1479 && id != 1645))
        return CIOBlockDlg::OnCommand(id, notifyCode);
    // The typed title must be in its member before the test dialog uses it as caption. If the
    // transfer fails, the button does nothing.
    if (!UpdateData(TRUE)) return TRUE;
    const int row = List() ? List()->currentRow() : -1;
    switch (id) {
    case 1478:
        AddItem(false);
        break;
    case 1480:
        if (row >= 0) AddItem(true);
        break;
    case 1481:
        if (row >= 0) EditItem();
        break;
    case 1479:
        if (row >= 0) {
            m_aItems.erase(m_aItems.begin() + row);
            // The same index now belongs to the row that followed the deleted one, so repeated
            // deletes work down the list.
            FillList(row);
        }
        break;
    // Only 1645 gets here, since the test at the top lets no other id through.
    default:
        TestDialog();
        break;
    }
    return TRUE;
}

// The nested dialog fills the local item through a reference, and the item joins the list only on
// OK.
void CProcEditDialogDlg::AddItem(bool atSelection) {
    CCADPDlgItem item;
    CEditVarValidateDlg editor(m_pModule, item, this);
    if (editor.DoModal() != IDOK) return;
    const int row = List() ? List()->currentRow() : -1;
    // With four items and row 1 selected, an insertion puts the new item at 1 and moves the old
    // one to 2. Without a selection, or when adding, it goes to the end at 4.
    const int at = atSelection && row >= 0 ? row : static_cast<int>(m_aItems.size());
    m_aItems.insert(m_aItems.begin() + at, std::move(item));
    FillList(at);
}

void CProcEditDialogDlg::EditItem() {
    // A row must be selected before the call: -1 would index outside the items. OnCommand checks
    // this.
    const int row = List()->currentRow();
    CCADPDlgItem item = m_aItems[static_cast<size_t>(row)];
    CEditVarValidateDlg editor(m_pModule, item, this);
    if (editor.DoModal() != IDOK) return;
    m_aItems[static_cast<size_t>(row)] = std::move(item);
    FillList(row);
}

void CProcEditDialogDlg::TestDialog() {
    if (!m_pModule) return;
    // The rows point into the dialog's own items, so the test shows the list as edited so far,
    // before OK has stored it in the block. The items must not be added to or removed while the
    // test dialog is open.
    std::vector<CCADPDlgItem*> rows;
    for (CCADPDlgItem& item : m_aItems)
        rows.push_back(&item);
    CProcDlgInput dialog(this);
    dialog.m_pModule = m_pModule;
    dialog.m_strCaption = m_strTitle;
    dialog.m_nSlot = 0;
    dialog.m_aItems = rows;
    dialog.DoModal();
}

bool CProcEditDialogDlg::Validate() {
    if (m_strTitle.isEmpty()) {
        Warn(kMsgTitoloVuoto, 1637);
        return false;
    }
    if (m_aItems.empty()) {
        // The warning points at the add button, the control that can remedy an empty list.
        Warn(kMsgListaVuota, 1478);
        return false;
    }
    return true;
}

// ---- the editors -----------------------------------------------------------------------------

int32_t EditOutputBlock(CCADPNode& node, ProcedureDrawView*, CCADPNode* root, CCADPNode*) {
    // The cast has no check at run time. It relies on this editor being registered for kNodoOutput
    // alone; the other editors here depend on their own kinds in the same way.
    auto& block = static_cast<CCADPOutput&>(node);
    RecordModulo* module = EditedModule(node, root);
    CProcEditOutputDlg dialog(module, ProcedureDialogParent());
    dialog.m_nVarCode = block.varCode;
    dialog.m_strText = QString::fromStdString(block.text);
    dialog.m_strComment = QString::fromStdString(block.comment);
    const int result = dialog.DoModal();
    // Leaves before TakeEdited, so the block keeps its old values, and passes on the dialog's own
    // result code.
    if (result != IDOK) return result;
    block.TakeEdited(module, dialog.m_nVarCode, dialog.m_strText.toStdString(),
                     dialog.m_strComment.toStdString());
    return 1;
}

int32_t EditDlgArrayBlock(CCADPNode& node, ProcedureDrawView*, CCADPNode* root, CCADPNode*) {
    auto& block = static_cast<CCADPDlgArray&>(node);
    RecordModulo* module = EditedModule(node, root);
    CProcEditDlgArrayDlg dialog(module, ProcedureDialogParent());
    dialog.m_nVarCode = block.varCode;
    dialog.m_strTitle = QString::fromStdString(block.title);
    dialog.m_strComment = QString::fromStdString(block.comment);
    const int result = dialog.DoModal();
    if (result != IDOK) return result;
    block.TakeEdited(module, dialog.m_nVarCode, dialog.m_strTitle.toStdString(),
                     dialog.m_strComment.toStdString());
    return 1;
}

int32_t EditDialogBlock(CCADPNode& node, ProcedureDrawView*, CCADPNode* root, CCADPNode*) {
    auto& block = static_cast<CCADPDialog&>(node);
    RecordModulo* module = EditedModule(node, root);
    CProcEditDialogDlg dialog(module, ProcedureDialogParent());
    // A copy: adding, deleting and dragging rows in the dialog do not reach the block until
    // TakeEdited.
    dialog.m_aItems = block.items;
    dialog.m_strTitle = QString::fromStdString(block.title);
    dialog.m_strComment = QString::fromStdString(block.comment);
    const int result = dialog.DoModal();
    if (result != IDOK) return result;
    // The items can be moved out because the dialog has closed and does not use them again.
    block.TakeEdited(module, std::move(dialog.m_aItems), dialog.m_strTitle.toStdString(),
                     dialog.m_strComment.toStdString());
    return 1;
}

// Pairs each block kind with its editor, then adds the window services the blocks call.
void InstallIOBlockEditors() {
    SetBlockEditor(kNodoOutput, EditOutputBlock);
    SetBlockEditor(kNodoDialog, EditDialogBlock);
    SetBlockEditor(kNodoDlgArray, EditDlgArrayBlock);
    SetBlockEditor(kNodoFile, EditFileBlock);
    SetBlockEditor(kNodoExecute, EditExecuteBlock);
    SetBlockEditor(kNodoDrawControl, EditDrawControlBlock);
    // The current services are read first and written back whole, so that a service not assigned
    // here keeps its present value.
    OutputBlockServices services = GetOutputBlockServices();
    services.appendOutput = AppendOutputLine;
    services.askValues = AskDialogValues;
    services.editArray = EditArrayValue;
    services.documentChanged = NotifyDocumentChanged;
    SetOutputBlockServices(services);
}
