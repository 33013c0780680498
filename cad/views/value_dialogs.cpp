/*
 * Moves values between dialog controls and their sources: module values stored by code, an input
 * record, a sequence block, or public members that the opener reads. Each DoDataExchange serves
 * both directions, so the same lines fill the controls and read them back. Where a dialog has
 * LoadData and StoreData, editing touches only its own copy, and StoreData writes to the source.
 * Dialogs with several layouts keep one selector member, which must be up to date before ShowEntry
 * or ShowMode decides what is visible.
 */
#include "cad/views/value_dialogs.h"

#include <QComboBox>
#include <QScrollBar>
#include <cstring>

#include "cad/engine/commands/job_event.h"
#include "cad/engine/commands/query_job.h"
#include "cad/engine/database/engine_values.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/geometry/input_record_layout.h"
#include "cad/shell/dialog_lists.h"
#include "cad/shell/dialog_templates.h"
#include "cad/shell/module_record_check.h"
#include "cad/shell/shell_message.h"
#include "cad/shell/unit_exchange.h"
#include "cad/shell/unit_text.h"
#include "platform/ui/resource_strings.h"
#include "platform/ui/win_app.h"

namespace {

constexpr int32_t kMsgScalaZero = 2106;       // "ATTENZIONE! Inserire un valore diverso da 0."
constexpr int32_t kMsgNessunAttributo = 2145; // "ATTENZIONE! Nessun attributo selezionato."
constexpr int32_t kStringVoceOrdine = 2142;   // the first of the three entries of "Modifica:"
constexpr int32_t kMinLati = kMinLatiPoligono;
constexpr int32_t kMaxLati = kMaxLatiPoligono;

// Codes in the order of CValoriAutomatici::m_values: index 4, code 241, is the scale factor, so a
// reordered table would load values into the wrong controls.
constexpr int32_t kCodiciAutomatici[6] = {211, 212, 221, 231, 241, 251};
constexpr int32_t kCodiciRaccordo[4] = {302, 312, 322, 332};

void Show(CDialog& dialog, int id, bool visible) {
    if (QWidget* control = dialog.GetDlgItem(id)) control->setVisible(visible);
}

} // namespace

// A whole number in an edit; out of range (or not a number) gives the framework's range message.
void DDX_IntRange(CDataExchange* pDX, int id, int32_t& value, int32_t minimum, int32_t maximum) {
    QWidget* control = pDX->PrepareEditCtrl(id);
    if (!control) return;
    if (!pDX->m_bSaveAndValidate) {
        SetWindowText(control, QString::number(value));
        return;
    }
    bool ok = false;
    // toInt clears ok for an empty text, for "3.5" and for numbers beyond int, so these end in the
    // same message as a number outside the limits.
    const int32_t typed = GetWindowText(control).trimmed().toInt(&ok);
    if (!ok || typed < minimum || typed > maximum) {
        AfxMessageBox(
            QStringLiteral("Immettere un valore integer compreso tra %1 e %2.").arg(minimum).arg(maximum));
        pDX->Fail();
    }
    value = typed;
}

// Works like DDX_IntRange but has no limits of its own; a caller that needs one tests value
// afterwards, as CValoriAutomatici does for the scale.
void DDX_Number(CDataExchange* pDX, int id, double& value) {
    QWidget* control = pDX->PrepareEditCtrl(id);
    if (!control) return;
    if (!pDX->m_bSaveAndValidate) {
        // Fifteen significant digits hide binary rounding: 0.1 is shown as 0.1, where seventeen
        // would give 0.10000000000000001.
        SetWindowText(control, QString::number(value, 'g', 15));
        return;
    }
    double typed = 0;
    if (!ParseNumber(GetWindowText(control), typed)) {
        ShowNumberRefusal(244, GetWindowText(control));
        pDX->Fail();
    }
    value = typed;
}

// The constructors call this while evaluating the base class argument, so the templates are
// registered before the base receives the id. It runs again for each dialog built.
int32_t CadTemplate(int32_t id) {
    RegisterCadDialogTemplates();
    return id;
}

// ---- Poligono -------------------------------------------------------------------------------------

void CPoligonoLatiDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_IntRange(pDX, 1104, m_nLati, kMinLati, kMaxLati);
}

// ---- Valori di spostamento automatico ----------------------------------------------------------

void CValoriAutomatici::LoadData() {
    for (int i = 0; i < 6; ++i)
        LoadValueMD(m_module, &m_values[i], kCodiciAutomatici[i]);
}

void CValoriAutomatici::StoreData() {
    for (int i = 0; i < 6; ++i)
        StoreValueMD(m_module, &m_values[i], kCodiciAutomatici[i]);
}

// The kind of exchange must match each slot: 0, 1 and 5 are lengths, 2 and 3 angles, and 4 is a
// plain factor without unit.
void CValoriAutomatici::DoDataExchange(CDataExchange* pDX) {
    DDX_UnitLength(pDX, 1420, m_values[0]);
    DDX_UnitLength(pDX, 1421, m_values[1]);
    DDX_UnitAngle(pDX, 1422, m_values[2]);
    DDX_UnitAngle(pDX, 1423, m_values[3]);
    DDX_Number(pDX, 1424, m_values[4]);
    if (pDX->m_bSaveAndValidate && m_values[4] == 0.0) {
        ShellMessageBox(kMsgScalaZero, platform::MessageIcon::Exclamation);
        pDX->Fail();
    }
    DDX_UnitLength(pDX, 1425, m_values[5]);
}

// ---- Valori di raccordo ------------------------------------------------------------------------

void CValoriRaccordo::LoadData() {
    for (int i = 0; i < 4; ++i)
        LoadValueMD(m_module, &m_values[i], kCodiciRaccordo[i]);
}

void CValoriRaccordo::StoreData() {
    for (int i = 0; i < 4; ++i)
        StoreValueMD(m_module, &m_values[i], kCodiciRaccordo[i]);
}

void CValoriRaccordo::DoDataExchange(CDataExchange* pDX) {
    for (int i = 0; i < 4; ++i)
        DDX_UnitLength(pDX, 1421 + i, m_values[i]);
}

// ---- Visualizzazione -----------------------------------------------------------------------------

BOOL COrdineVisualizzazioneDlg::OnInitDialog() {
    // The entries go in before the base class call because DDX_CBIndex can select only an entry
    // that already exists.
    FillComboFromStrings(this, 1713, kStringVoceOrdine, 3);
    int32_t layer = 0;
    // Module value 40 presets the level and replaces whatever the opener put in m_nLayer.
    LoadValueMD(m_module, &layer, 40);
    m_nLayer = layer;
    if (auto* list = qobject_cast<QComboBox*>(GetDlgItem(1555))) FillLayerCombo(list, m_module, layer);
    const BOOL result = CCADDialog::OnInitDialog();
    ShowEntry();
    return result;
}

// Shows one of three control groups according to m_nEntry, so the member must hold the current
// choice before the call.
void COrdineVisualizzazioneDlg::ShowEntry() {
    int32_t kind = 0;
    LoadValueMD(m_module, &kind, 2);
    // Procedure modules draw in the order of their procedure tree.
    const bool procedure = kind == kModuloProcesso || kind == kModuloProcedura;
    for (int id = 1687; id <= 1691; ++id) {
        Show(*this, id, m_nEntry == 0);
        if (QWidget* w = GetDlgItem(id)) w->setEnabled(!procedure);
    }
    for (int id : {1515, 1719, 1720, 1721, 1516, 1717, 1718})
        Show(*this, id, m_nEntry == 1);
    for (int id : {1517, 1555})
        Show(*this, id, m_nEntry == 2);
    // A procedure module takes no drawing order from here, so OK is closed for entry 0 and opens
    // again when another entry is chosen.
    if (QWidget* ok = GetDlgItem(IDC_CAD_OK)) ok->setEnabled(!(procedure && m_nEntry == 0));
}

BOOL COrdineVisualizzazioneDlg::OnCommand(int id, UINT notifyCode) {
    if (id == 1713 && notifyCode == CBN_SELCHANGE) {
        UpdateData(TRUE);
        ShowEntry();
        return TRUE;
    }
    if (id == IDC_CAD_OK && notifyCode == BN_CLICKED) {
        if (!UpdateData(TRUE)) return TRUE;
        // An empty attribute mask matters only for entry 1; the dialog stays open so that a box
        // can be ticked.
        if (m_nEntry == 1 && m_nAttributes == 0) {
            ShellMessageBox(kMsgNessunAttributo, platform::MessageIcon::Exclamation);
            return TRUE;
        }
        // The level comes from the item data, not from the item's position. With no current item
        // m_nLayer keeps the value loaded at the start.
        if (m_nEntry == 2)
            if (auto* list = qobject_cast<QComboBox*>(GetDlgItem(1555)); list && list->currentIndex() >= 0)
                m_nLayer = list->currentData().toInt();
        EndDialog(IDOK);
        return TRUE;
    }
    return CCADDialog::OnCommand(id, notifyCode);
}

void COrdineVisualizzazioneDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_CBIndex(pDX, 1713, m_nEntry);
    // A combo with no selection gives -1, which falls back to entry 0.
    if (m_nEntry < 0 || m_nEntry > 2) m_nEntry = 0;
    DDX_Radio(pDX, 1687, m_nOrder);
    // The checks need separate ints, so the mask is split, exchanged and put together again in
    // both directions: 5 becomes {1, 0, 1} and then 1 | 4 = 5. Bits above 2 are dropped.
    int32_t bits[3] = {m_nAttributes & 1, (m_nAttributes >> 1) & 1, (m_nAttributes >> 2) & 1};
    for (int i = 0; i < 3; ++i)
        DDX_Check(pDX, 1719 + i, bits[i]);
    m_nAttributes = (bits[0] ? 1 : 0) | (bits[1] ? 2 : 0) | (bits[2] ? 4 : 0);
    DDX_Radio(pDX, 1717, m_nOperation);
}

// ---- Spessori linea ------------------------------------------------------------------------------

void CSpessoriLinea::LoadData() {
    m_dStart = m_record.startThickness;
    m_dEnd = m_record.endThickness;
}

void CSpessoriLinea::StoreData() {
    m_record.startThickness = m_dStart;
    m_record.endThickness = m_dEnd;
}

void CSpessoriLinea::DoDataExchange(CDataExchange* pDX) {
    DDX_UnitLength(pDX, 1698, m_dStart);
    // The limit is checked right after its own control's exchange, as DDV routines refer to the
    // control last prepared; a negative thickness is refused.
    DDV_MinDouble(pDX, m_dStart, 0.0);
    DDX_UnitLength(pDX, 1105, m_dEnd);
    DDV_MinDouble(pDX, m_dEnd, 0.0);
}

// ---- Sequenza -----------------------------------------------------------------------------------

CSequenzaDlg::CSequenzaDlg(ParametriSequenza& block, QWidget* parent)
    : CCADDialog(CadTemplate(214), parent), m_block(block) {}

// Mode 2 becomes 1 (polar) and anything else 0 (orthogonal); StoreData adds 1 to go back. The
// whole block is copied, so fields without a control are written back unchanged.
void CSequenzaDlg::LoadData() {
    std::memcpy(&m_work, &m_block, sizeof m_work);
    m_nMode = m_work.mode == 2 ? 1 : 0;
}

void CSequenzaDlg::StoreData() {
    m_work.mode = m_nMode + 1;
    std::memcpy(&m_block, &m_work, sizeof m_work);
}

BOOL CSequenzaDlg::OnInitDialog() {
    const BOOL result = CCADDialog::OnInitDialog();
    ShowMode();
    if (auto* spin = qobject_cast<QScrollBar*>(GetDlgItem(1552))) {
        spin->setRange(-1, 1);
        spin->setValue(0);
        QObject::connect(spin, &QScrollBar::actionTriggered, spin, [this, spin](int action) {
            // The upper arrow raises the count, the lower one lowers it; the bar itself stays put.
            if (action == QAbstractSlider::SliderSingleStepSub) Step(1);
            if (action == QAbstractSlider::SliderSingleStepAdd) Step(-1);
            // actionTriggered comes after the slider position has moved but before the value
            // follows, so resetting the position here keeps the value at 0.
            spin->setSliderPosition(0);
        });
    }
    return result;
}

// Changes only the text; the count reaches m_work at the next reading exchange. Unreadable text
// counts as 2, so the upper arrow gives 3, and the lower arrow at 2 stays at 2.
void CSequenzaDlg::Step(int delta) {
    QWidget* edit = GetDlgItem(1553);
    if (!edit) return;
    bool ok = false;
    const int count = GetWindowText(edit).trimmed().toInt(&ok);
    SetWindowText(edit, QString::number(std::max(2, (ok ? count : 2) + delta)));
}

void CSequenzaDlg::ShowMode() {
    const bool polar = m_nMode == 1;
    for (int id : {1514, 1515, 1516, 1556})
        Show(*this, id, !polar);
    for (int id : {1517, 1518, 1519, 1558})
        Show(*this, id, polar);
}

BOOL CSequenzaDlg::OnCommand(int id, UINT notifyCode) {
    // 1594 is orthogonal, 1595 polar. m_nMode decides which group DoDataExchange uses, so it may
    // change only between the two exchanges: reading with the new mode would put the text of
    // incrementX into radius.
    if ((id == 1594 || id == 1595) && notifyCode == BN_CLICKED) {
        const int32_t chosen = id == 1595 ? 1 : 0;
        if (chosen != m_nMode) {
            // What was typed goes into the old mode's group before the other one is shown.
            if (!UpdateData(TRUE)) {
                // The old mode's values cannot be read: its radio button stays chosen.
                UpdateData(FALSE);
                return TRUE;
            }
            m_nMode = chosen;
            UpdateData(FALSE);
            ShowMode();
        }
        return TRUE;
    }
    return CCADDialog::OnCommand(id, notifyCode);
}

void CSequenzaDlg::DoDataExchange(CDataExchange* pDX) {
    int32_t radio = m_nMode;
    // The radio is only written, from a local copy. When reading, m_nMode must keep the old mode,
    // because OnCommand is what changes it.
    if (!pDX->m_bSaveAndValidate) DDX_Radio(pDX, 1594, radio);
    if (m_nMode == 0) {
        GruppoSequenzaOrtogonale& g = m_work.ortho;
        DDX_IntRange(pDX, 1553, g.count, 2, INT32_MAX);
        int32_t keep = g.flags & 1;
        DDX_Check(pDX, 1554, keep);
        // Only bit 0 is replaced: flags 6 with the box ticked becomes 7, and the other bits pass
        // through.
        g.flags = (g.flags & ~1) | (keep & 1);
        DDX_UnitLength(pDX, 1555, g.incrementX);
        DDX_UnitLength(pDX, 1556, g.incrementY);
        DDX_UnitAngle(pDX, 1557, g.rotation);
    } else {
        GruppoSequenzaPolare& g = m_work.polar;
        DDX_IntRange(pDX, 1553, g.count, 2, INT32_MAX);
        int32_t keep = g.flags & 1;
        DDX_Check(pDX, 1554, keep);
        g.flags = (g.flags & ~1) | (keep & 1);
        DDX_UnitLength(pDX, 1555, g.radius);
        DDX_UnitAngle(pDX, 1558, g.angle);
        DDX_UnitAngle(pDX, 1557, g.rotation);
    }
}

// ---- Query --------------------------------------------------------------------------------------

BOOL CQueryResultDlg::OnInitDialog() {
    const BOOL result = CCADDialog::OnInitDialog();
    setWindowTitle(m_strTitle);
    // The texts are copied once, here, so FillQueryResult must have run before the dialog opens.
    for (int i = 0; i < 4; ++i) {
        if (QWidget* label = GetDlgItem(1578 + i)) SetWindowText(label, m_strLabels[i]);
        if (QWidget* value = GetDlgItem(1574 + i)) SetWindowText(value, m_strValues[i]);
    }
    if (m_bTwoRows) {
        for (int id : {1580, 1581, 1576, 1577})
            Show(*this, id, false);
        QWidget* second = GetDlgItem(1575);
        QWidget* fourth = GetDlgItem(1577);
        // The second and fourth values lie two rows apart, so their distance is the height to
        // remove: with y at 40 and 90, OK moves up by 50 and the dialog gets 50 shorter. If either
        // is missing nothing moves.
        const int shift = second && fourth ? fourth->y() - second->y() : 0;
        if (QWidget* ok = GetDlgItem(IDOK)) ok->move(ok->x(), ok->y() - shift);
        setFixedSize(width(), height() - shift);
    }
    return result;
}

// The block is read as doubles and must hold two for position and area, four for distance. A null
// block or another command leaves the dialog as it was.
void FillQueryResult(CQueryResultDlg& dialog, const EventoJob& answer) {
    const auto* values = static_cast<const double*>(answer.resultBlock);
    if (!values) return;
    auto length = [](double v) { return FormatLength(1, true, false, v); };
    switch (answer.param) {
    case kQueryPosizione:
        dialog.m_strTitle = platform::LoadResourceString(448);
        dialog.m_strLabels[0] = QStringLiteral("X:");
        dialog.m_strLabels[1] = QStringLiteral("Y:");
        dialog.m_strValues[0] = length(values[0]);
        dialog.m_strValues[1] = length(values[1]);
        dialog.m_bTwoRows = true;
        break;
    case kQueryDistanza:
        dialog.m_strTitle = platform::LoadResourceString(449);
        dialog.m_strLabels[0] = QStringLiteral("dX:");
        dialog.m_strLabels[1] = QStringLiteral("dY:");
        dialog.m_strLabels[2] = QStringLiteral("Distanza:");
        dialog.m_strLabels[3] = QStringLiteral("Angolo:");
        dialog.m_strValues[0] = length(values[0]);
        dialog.m_strValues[1] = length(values[1]);
        dialog.m_strValues[2] = length(values[2]);
        dialog.m_strValues[3] = FormatAngle(true, true, values[3]);
        dialog.m_bTwoRows = false;
        break;
    case kQueryArea:
        dialog.m_strTitle = platform::LoadResourceString(450);
        dialog.m_strLabels[0] = QStringLiteral("Perimetro:");
        dialog.m_strLabels[1] = QStringLiteral("Area:");
        dialog.m_strValues[0] = length(values[0]);
        dialog.m_strValues[1] = FormatLength(2, true, false, values[1]);
        dialog.m_bTwoRows = true;
        break;
    default:
        break;
    }
}

// ---- Sistema di riferimento ----------------------------------------------------------------------

BOOL CInputNumCoordSystem::OnInitDialog() {
    const BOOL result = CDialog::OnInitDialog();
    const int ids[4] = {1673, 1674, 1675, 1679};
    // m_nAllowed is a mask by position in ids: 5 enables 1673 and 1675 and disables 1674 and 1679;
    // 0 disables all four.
    for (int bit = 0; bit < 4; ++bit)
        if (QWidget* control = GetDlgItem(ids[bit])) control->setEnabled((m_nAllowed >> bit) & 1);
    return result;
}

void CInputNumCoordSystem::DoDataExchange(CDataExchange* pDX) {
    DDX_Radio(pDX, 1673, m_nSystem);
    DDX_Radio(pDX, 1671, m_nForm);
    DDX_Check(pDX, 1676, m_bLocked);
    DDX_Radio(pDX, 1678, m_bScalar);
}
