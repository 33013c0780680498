/*
 * Moves grid and object-snap settings between a module's view record and two dialogs. On opening,
 * a dialog first loads its members from the record, then lets the base class show them. On OK,
 * UpdateData reads the controls back into the members, and only once they have been accepted are
 * they stored and the dialog ended. A refused value leaves the record untouched and the dialog
 * open.
 */
#include "cad/views/grid_snap_dialogs.h"

#include "cad/engine/database/view_record.h"
#include "cad/shell/module_record_check.h"
#include "cad/shell/shell_message.h"
#include "cad/shell/unit_exchange.h"
#include "cad/views/value_dialogs.h"

namespace {

// Entry i of a value table belongs with entry i of the control table below and with m_dStep[i] or
// m_nDivisions[i]; reordering one table alone would save a number under another field's code.
constexpr int32_t kValueSteps[3] = {201, 202, 203};
constexpr int32_t kValueDivisions[3] = {204, 205, 206};
constexpr int32_t kValueOrientation = 207;
constexpr int32_t kValueDisplay = 208;
constexpr int32_t kValueAxes = 221;
constexpr int32_t kValuePermanentSnap = 251;
constexpr int32_t kValueTemporarySnap = 252;

constexpr int kIdSteps[3] = {1099, 1100, 1107};
constexpr int kIdDivisions[3] = {1101, 1102, 1108};
constexpr int kIdOrientation = 1109;
constexpr int kIdDisplay = 1103;
constexpr int kIdAxes = 1477;
constexpr int32_t kMinDivisions = kMinDivisioniGriglia;
constexpr int32_t kMaxDivisions = kMaxDivisioniGriglia;
constexpr int32_t kMsgGreaterThanZero = 955;

// The check boxes of each snap mode: permanent column, temporary column; bit k is mode k.
constexpr int kSnapBoxes[kSnapModes][2] = {
    {1436, 1445}, {1437, 1446}, {1438, 1447}, {1439, 1448}, {1440, 1449}, {1441, 1450},
    {1442, 1451}, {1443, 1452}, {1444, 1453}, {1456, 1454}, {1457, 1455},
};

// Exchanges the modes of one column with a mask; only the modes' bits are rebuilt on reading.
void DDX_SnapColumn(CDataExchange* pDX, int column, uint32_t& mask) {
    // Built from zero, so a box that is no longer checked loses its bit: rows 0 and 2 checked give
    // 1 | 4 = 5.
    uint32_t read = 0;
    for (int k = 0; k < kSnapModes; ++k) {
        int32_t checked = (mask >> k) & 1u;
        DDX_Check(pDX, kSnapBoxes[k][column], checked);
        if (checked == 1) read |= 1u << k;
    }
    if (pDX->m_bSaveAndValidate) mask = read;
}

} // namespace

// ---- Griglia ------------------------------------------------------------------------------------

CImpostaGrigliaDlg::CImpostaGrigliaDlg(RecordModulo& module, QWidget* parent)
    : CDialog(CadTemplate(149), parent), m_module(module) {}

BOOL CImpostaGrigliaDlg::OnInitDialog() {
    for (int i = 0; i < 3; ++i) {
        LoadValueGRC(m_module, &m_dStep[i], kValueSteps[i]);
        LoadValueGRC(m_module, &m_nDivisions[i], kValueDivisions[i]);
    }
    // The record counts orientations from 1 and the radio group from 0, so a stored 3 selects
    // button index 2.
    int32_t orientation = 1;
    LoadValueGRC(m_module, &orientation, kValueOrientation);
    m_nOrientation = orientation - 1;
    LoadValueGRC(m_module, &m_nDisplay, kValueDisplay);
    LoadValueGRC(m_module, &m_bAxes, kValueAxes);
    return CDialog::OnInitDialog();
}

// Serves both directions, so a control added here is shown and read back by the same line. The
// divisions are limited to their range here, while the test of the steps waits for OnOK.
void CImpostaGrigliaDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Radio(pDX, kIdOrientation, m_nOrientation);
    for (int i = 0; i < 3; ++i)
        DDX_UnitLength(pDX, kIdSteps[i], m_dStep[i]);
    for (int i = 0; i < 3; ++i)
        DDX_IntRange(pDX, kIdDivisions[i], m_nDivisions[i], kMinDivisions, kMaxDivisions);
    DDX_Radio(pDX, kIdDisplay, m_nDisplay);
    DDX_Check(pDX, kIdAxes, m_bAxes);
}

void CImpostaGrigliaDlg::OnOK() {
    if (!UpdateData(TRUE)) return;
    // All three steps are tested before the first store; otherwise a refused third step would
    // leave the first two already changed in the record.
    for (int i = 0; i < 3; ++i) {
        if (IsGridStepAccepted(m_dStep[i])) continue;
        ShellMessageBox(kMsgGreaterThanZero, platform::MessageIcon::Exclamation);
        SelectRefusedValue(GetDlgItem(kIdSteps[i]));
        return;
    }
    for (int i = 0; i < 3; ++i) {
        StoreValueGRC(m_module, &m_dStep[i], kValueSteps[i]);
        StoreValueGRC(m_module, &m_nDivisions[i], kValueDivisions[i]);
    }
    // A radio group left without a choice keeps the stored value.
    if (m_nOrientation >= 0) {
        int32_t orientation = m_nOrientation + 1;
        StoreValueGRC(m_module, &orientation, kValueOrientation);
    }
    // The display needs no shift, since its button index equals the stored value.
    if (m_nDisplay >= 0) StoreValueGRC(m_module, &m_nDisplay, kValueDisplay);
    StoreValueGRC(m_module, &m_bAxes, kValueAxes);
    EndDialog(IDOK);
}

// ---- Impostazione Snap --------------------------------------------------------------------------

CImpostaSnapDlg::CImpostaSnapDlg(RecordModulo& module, bool temporaryEditable, QWidget* parent)
    : CDialog(CadTemplate(197), parent), m_module(module), m_bTemporaryEditable(temporaryEditable) {}

BOOL CImpostaSnapDlg::OnInitDialog() {
    int32_t mask = 0;
    LoadValueGRC(m_module, &mask, kValuePermanentSnap);
    // The record holds the mask as a signed number; the bit work is done on the unsigned copy.
    m_nPermanent = static_cast<uint32_t>(mask);
    LoadValueGRC(m_module, &mask, kValueTemporarySnap);
    m_nTemporary = static_cast<uint32_t>(mask);
    // Disabled boxes still take part in the exchange, so OK stores the temporary mask as its boxes
    // show it.
    for (const auto& boxes : kSnapBoxes)
        if (QWidget* box = GetDlgItem(boxes[1])) box->setEnabled(m_bTemporaryEditable);
    return CDialog::OnInitDialog();
}

void CImpostaSnapDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_SnapColumn(pDX, 0, m_nPermanent);
    DDX_SnapColumn(pDX, 1, m_nTemporary);
}

void CImpostaSnapDlg::OnOK() {
    if (!UpdateData(TRUE)) return;
    int32_t mask = static_cast<int32_t>(m_nPermanent);
    StoreValueGRC(m_module, &mask, kValuePermanentSnap);
    mask = static_cast<int32_t>(m_nTemporary);
    StoreValueGRC(m_module, &mask, kValueTemporarySnap);
    EndDialog(IDOK);
}
