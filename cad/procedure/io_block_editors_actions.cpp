// The dialogs of the run-program (275) and draw-control (279) blocks.

#include "cad/engine/procedure/tree/action_blocks.h"
#include "cad/engine/procedure/tree/action_host.h"
#include "cad/procedure/io_block_editors.h"
#include "cad/shell/dialog_lists.h"
#include "cad/shell/engine_text.h"
#include "cad/shell/file_dialog.h"
#include "cad/shell/unit_exchange.h"
#include "cad/views/value_dialogs.h"
#include "platform/ui/ansi_text.h"

namespace {

// The number also serves the file block's dialog, so a changed text shows in both dialogs.
constexpr int32_t kMsgNomeVuoto = 471;
constexpr int32_t kMsgPausaNulla = 568;
constexpr int32_t kStringTipoControllo = 510; // "Attiva modo Disegna", ...

} // namespace

// ---- 275: run program ------------------------------------------------------------------------

bool CProcEditExecuteDlg::IsProgram(const QString& fileName) {
    // The block's own lookup, so that the dialog and a run agree on relative and bare names.
    const std::string file = RunProgramFile(fileName.toStdString());
    return !file.empty() && IsExecutableRegularFile(file);
}

// Unpacks the two run flags into check-box values before the base call, which loads the controls
// from the members. The second box is the inverse of its flag: with kExecuteAncheDisegno set, the
// "only data input" box starts cleared.
BOOL CProcEditExecuteDlg::OnInitDialog() {
    m_bWait = (m_nRunFlags & kExecuteAttendi) ? 1 : 0;
    m_bOnlyDataInput = (m_nRunFlags & kExecuteAncheDisegno) ? 0 : 1;
    CIOBlockDlg::OnInitDialog();
    LimitTexts({1631, 1633, 1634}, kMaxShortText);
    ApplyProgramRule();
    return TRUE;
}

void CProcEditExecuteDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Text(pDX, 1631, m_strFileName);
    DDX_Text(pDX, 1633, m_strCommandLine);
    DDX_Check(pDX, 1636, m_bOnlyDataInput);
    DDX_Check(pDX, 1635, m_bWait);
    DDX_Text(pDX, 1634, m_strComment);
}

// Only a program may act while drawing; any other file is opened only in data-input runs.
void CProcEditExecuteDlg::ApplyProgramRule() {
    // The rule is judged on m_strFileName, not on the text in the control, so a caller must have
    // that member up to date. For a file that is no program the box is ticked and greyed; for a
    // program it keeps its value and can be changed.
    const bool program = IsProgram(m_strFileName);
    if (!program) {
        m_bOnlyDataInput = 1;
        // An exchange for this box alone: the other controls keep what the user has typed.
        CDataExchange exchange(this, FALSE);
        DDX_Check(&exchange, 1636, m_bOnlyDataInput);
    }
    Enable(1636, program);
}

BOOL CProcEditExecuteDlg::OnCommand(int id, UINT notifyCode) {
    if (id != 1632 || notifyCode != BN_CLICKED) return CIOBlockDlg::OnCommand(id, notifyCode);
    // Reads the typed texts first. The file dialog then starts from the typed name, and the
    // UpdateData(FALSE) in Browse does not put old values back over the command line and the
    // comment.
    if (UpdateData(TRUE)) Browse();
    return TRUE;
}

void CProcEditExecuteDlg::Browse() {
    CLVFileDialog dialog(true, QStringLiteral("ProcExecFile"), QString(), QString(), m_strFileName);
    if (dialog.DoModal() != kFileDialogOk) return;
    m_strFileName = dialog.GetPathName();
    UpdateData(FALSE);
    ApplyProgramRule();
}

bool CProcEditExecuteDlg::Validate() {
    if (m_strFileName.isEmpty()) {
        Warn(kMsgNomeVuoto, 1632);
        return false;
    }
    // A name typed after the dialog opened obeys the rule as well.
    if (!IsProgram(m_strFileName)) m_bOnlyDataInput = 1;
    // Only the two flags shown in the dialog are rebuilt; other bits of the block's flags pass
    // through. With the wait box ticked and the data-input box cleared, both flags end up set.
    m_nRunFlags = (m_nRunFlags & ~(kExecuteAttendi | kExecuteAncheDisegno)) |
                  (m_bWait ? kExecuteAttendi : 0) | (m_bOnlyDataInput ? 0 : kExecuteAncheDisegno);
    return true;
}

// ---- 279: draw control -----------------------------------------------------------------------

BOOL CProcEditDrawControlDlg::OnInitDialog() {
    // The list position is the control kind itself, so the strings must stay in the order of the
    // kinds. They are filled in before the base call because a position can be selected only once
    // its entry exists.
    FillComboFromStrings(this, 1649, kStringTipoControllo, 4);
    CIOBlockDlg::OnInitDialog();
    LimitTexts({1651}, kMaxShortText);
    UpdateControls();
    return TRUE;
}

void CProcEditDrawControlDlg::DoDataExchange(CDataExchange* pDX) {
    // The kind is read first because the conditions below test it.
    DDX_CBIndex(pDX, 1649, m_nKind);
    // Loading fills every field, but on saving the pause is read only for a pause and the corners
    // only for an area. Text left in a hidden field therefore cannot block OK, and its member
    // keeps the value it was loaded with. The full integer range leaves the test for a positive
    // pause to Validate, which has its own message.
    if (m_nKind == kControlloPausa || !pDX->m_bSaveAndValidate)
        DDX_IntRange(pDX, 1650, m_nMilliseconds, INT32_MIN, INT32_MAX);
    DDX_Check(pDX, 1750, m_bClearAll);
    if (m_nKind == kControlloRiquadro || !pDX->m_bSaveAndValidate) {
        DDX_UnitLength(pDX, 1652, m_x1);
        DDX_UnitLength(pDX, 1653, m_y1);
        DDX_UnitLength(pDX, 1654, m_x2);
        DDX_UnitLength(pDX, 1655, m_y2);
    }
    DDX_Text(pDX, 1651, m_strComment);
}

// Works from m_nKind and m_bClearAll, which must be read from the controls beforehand. The corner
// fields stay visible but greyed when the whole area is to be cleared.
void CProcEditDrawControlDlg::UpdateControls() {
    const bool pause = m_nKind == kControlloPausa;
    const bool area = m_nKind == kControlloRiquadro;
    for (int id : {1661, 1656, 1650})
        Show(id, pause);
    Show(1750, area);
    for (int id : {1657, 1652, 1658, 1653, 1659, 1654, 1660, 1655}) {
        Show(id, area);
        Enable(id, !m_bClearAll);
    }
}

BOOL CProcEditDrawControlDlg::OnCommand(int id, UINT notifyCode) {
    const bool change =
        (id == 1649 && notifyCode == CBN_SELCHANGE) || (id == 1750 && notifyCode == BN_CLICKED);
    if (!change) return CIOBlockDlg::OnCommand(id, notifyCode);
    // Reads just these two controls instead of calling UpdateData, so a half-typed number raises
    // no message when the user merely picks another kind.
    CDataExchange exchange(this, TRUE);
    DDX_CBIndex(&exchange, 1649, m_nKind);
    DDX_Check(&exchange, 1750, m_bClearAll);
    UpdateControls();
    return TRUE;
}

bool CProcEditDrawControlDlg::Validate() {
    // Zero and negative pauses are refused only for the pause kind; for other kinds the field is
    // hidden and its value is not tested.
    if (m_nKind == kControlloPausa && m_nMilliseconds <= 0) {
        Warn(kMsgPausaNulla, 1650);
        return false;
    }
    return true;
}

// ---- the editors -----------------------------------------------------------------------------

int32_t EditExecuteBlock(CCADPNode& node, ProcedureDrawView*, CCADPNode*, CCADPNode*) {
    auto& block = static_cast<CCADPExecute&>(node);
    CProcEditExecuteDlg dialog(ProcedureDialogParent());
    dialog.m_strFileName = QString::fromStdString(block.fileName);
    dialog.m_strCommandLine = QString::fromStdString(block.commandLine);
    dialog.m_strComment = QString::fromStdString(block.comment);
    dialog.m_nRunFlags = block.runFlags;
    const int result = dialog.DoModal();
    // Any result but OK is handed back as it is and leaves the block untouched.
    if (result != IDOK) return result;
    block.fileName = dialog.m_strFileName.toStdString();
    block.commandLine = dialog.m_strCommandLine.toStdString();
    block.comment = dialog.m_strComment.toStdString();
    block.runFlags = dialog.m_nRunFlags;
    return 1;
}

int32_t EditDrawControlBlock(CCADPNode& node, ProcedureDrawView*, CCADPNode*, CCADPNode*) {
    auto& block = static_cast<CCADPDrawControl&>(node);
    CProcEditDrawControlDlg dialog(ProcedureDialogParent());
    dialog.m_nKind = block.controlKind;
    // controlValue has two meanings: the clear-all flag for an area, milliseconds otherwise. Only
    // the matching member is loaded and the other stays 0, so an area block with the flag 1 that
    // is switched to a pause starts from 0 milliseconds, not 1.
    if (block.controlKind == kControlloRiquadro)
        dialog.m_bClearAll = block.controlValue ? 1 : 0;
    else
        dialog.m_nMilliseconds = block.controlValue;
    dialog.m_x1 = block.x1;
    dialog.m_y1 = block.y1;
    dialog.m_x2 = block.x2;
    dialog.m_y2 = block.y2;
    dialog.m_strComment = QString::fromStdString(block.comment);
    const int result = dialog.DoModal();
    if (result != IDOK) return result;
    block.controlKind = dialog.m_nKind;
    // Chosen by the new kind, which may differ from the one loaded. The corners below are stored
    // for every kind, so those of a block that is not an area survive the edit.
    block.controlValue = dialog.m_nKind == kControlloRiquadro ? dialog.m_bClearAll : dialog.m_nMilliseconds;
    block.x1 = dialog.m_x1;
    block.y1 = dialog.m_y1;
    block.x2 = dialog.m_x2;
    block.y2 = dialog.m_y2;
    block.comment = dialog.m_strComment.toStdString();
    return 1;
}
