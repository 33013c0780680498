#include "cad/shell/linear_unit_dialog.h"

#include <QRadioButton>

#include "cad/shell/dialog_templates.h"
#include "cad/shell/engine_text.h"
#include "cad/shell/shell_message.h"
#include "cad/shell/unit_exchange.h"
#include "cad/shell/unit_text.h"

namespace {

constexpr int32_t kTemplate = 134;
constexpr int kEditName = 1116;
constexpr int kEditAbbrev = 1117;
constexpr int kEditFactor = 1121;
constexpr int kFirstDecimals = 1124;
constexpr int kFirstUnit = 1500;
constexpr int kLastUnit = 1504;
constexpr int kPlusSign = 1342;
constexpr int32_t kFirstLinearName = 229;   // "metri", ...
constexpr int32_t kFirstLinearAbbrev = 233; // "m", ...
constexpr int32_t kMsgNumeroNonValido = 244;
constexpr int32_t kMsgMaggioreDi = 250;
constexpr int32_t kMsgCompresoTra = 214; // "... compreso tra %1 e %2."
constexpr int kUserUnit = 4;
constexpr int kFixedUnits = 4;

// The factor edit: a number of metres per unit that a record may hold (IsLinearFactorAccepted,
// the check a document's unit is read with too). A text that is no number, a factor of zero or
// below, or one outside the range is reported and fails the exchange, so the dialog stays open
// on the edit. A disabled edit (a fixed unit) is not read.
void DDX_Factor(CDataExchange* pDX, int id, double& factor) {
    QWidget* control = pDX->PrepareEditCtrl(id);
    if (!control) return;
    if (!pDX->m_bSaveAndValidate) {
        SetWindowText(control, QString::number(factor, 'g', 15));
        return;
    }
    if (!control->isEnabled()) return;
    double value = 0;
    if (!ParseNumber(GetWindowText(control), value)) {
        ShowNumberRefusal(kMsgNumeroNonValido, GetWindowText(control));
        pDX->Fail();
    }
    if (!(value > 0)) {
        ShellMessageBox(ShellString(kMsgMaggioreDi).replace(QStringLiteral("%1"), QStringLiteral("0")),
                        platform::MessageIcon::Exclamation);
        pDX->Fail();
    }
    if (!IsLinearFactorAccepted(value)) {
        ShellMessageBox(ShellString(kMsgCompresoTra)
                            .replace(QStringLiteral("%1"), QString::number(kMinLinearFactor, 'g'))
                            .replace(QStringLiteral("%2"), QString::number(kMaxLinearFactor, 'g')),
                        platform::MessageIcon::Exclamation);
        pDX->Fail();
    }
    factor = value;
}

} // namespace

CUnitaMisuraLin::CUnitaMisuraLin(QWidget* parent)
    : CDialog((RegisterCadDialogTemplates(), kTemplate), parent) {}

BOOL CUnitaMisuraLin::OnInitDialog() {
    m_nUnit = m_unit.m_nKind >= 1 && m_unit.m_nKind <= kLinearUser ? m_unit.m_nKind - 1 : 0;
    m_nDecimals = m_unit.m_nDecimals <= 8 ? m_unit.m_nDecimals : 8;
    m_bPlusSign = (m_unit.m_nFlags & kUnitPlusSign) ? 1 : 0;
    // The record's factor and texts belong to the user unit only when it is one; a fixed unit
    // carries its own.
    if (m_unit.m_nKind == kLinearUser) {
        m_dUserFactor = m_unit.m_dFactor;
        m_strUserAbbrev = UnitAbbrev(m_unit);
        m_strUserName = UnitName(m_unit);
    }
    CDialog::OnInitDialog();
    ApplyKind();
    UpdateData(FALSE);
    return TRUE;
}

void CUnitaMisuraLin::DoDataExchange(CDataExchange* pDX) {
    DDX_Radio(pDX, kFirstUnit, m_nUnit);
    DDX_Radio(pDX, kFirstDecimals, m_nDecimals);
    DDX_Check(pDX, kPlusSign, m_bPlusSign);
    DDX_AnsiText(pDX, kEditAbbrev, m_strAbbrev, kMaxUnitAbbrev);
    DDX_AnsiText(pDX, kEditName, m_strName, kMaxUnitName);
    // Last, so that a factor that cannot be read leaves every other choice read.
    DDX_Factor(pDX, kEditFactor, m_dFactor);
}

void CUnitaMisuraLin::ApplyKind() {
    const bool user = m_nUnit == kUserUnit;
    if (user) {
        m_dFactor = m_dUserFactor;
        m_strAbbrev = m_strUserAbbrev;
        m_strName = m_strUserName;
    } else if (m_nUnit >= 0 && m_nUnit < kFixedUnits) {
        m_dFactor = FixedLinearFactor(m_nUnit + 1);
        m_strAbbrev = ShellString(kFirstLinearAbbrev + m_nUnit);
        m_strName = ShellString(kFirstLinearName + m_nUnit);
    }
    for (int id : {kEditFactor, kEditAbbrev, kEditName})
        if (QWidget* edit = GetDlgItem(id)) edit->setEnabled(user);
}

BOOL CUnitaMisuraLin::OnCommand(int id, UINT notifyCode) {
    if (notifyCode != BN_CLICKED || id < kFirstUnit || id > kLastUnit)
        return CDialog::OnCommand(id, notifyCode);
    const int32_t before = m_nUnit;
    if (!UpdateData(TRUE)) {
        // The user unit's factor is to be corrected before another kind is shown.
        if (auto* radio = qobject_cast<QRadioButton*>(GetDlgItem(kFirstUnit + before)))
            radio->setChecked(true);
        m_nUnit = before;
        return TRUE;
    }
    // What was typed for the user unit comes back when it is chosen again.
    if (before == kUserUnit) {
        m_dUserFactor = m_dFactor;
        m_strUserAbbrev = m_strAbbrev;
        m_strUserName = m_strName;
    }
    ApplyKind();
    UpdateData(FALSE);
    return TRUE;
}

void CUnitaMisuraLin::OnOK() {
    if (!UpdateData(TRUE)) return;
    m_unit.m_nKind = static_cast<uint8_t>(m_nUnit + 1);
    m_unit.m_dFactor = m_dFactor;
    m_unit.m_nDecimals = static_cast<uint8_t>(m_nDecimals);
    m_unit.m_nFlags =
        static_cast<uint8_t>((m_unit.m_nFlags & ~kUnitPlusSign) | (m_bPlusSign ? kUnitPlusSign : 0));
    SetUnitAbbrev(m_unit, m_strAbbrev);
    SetUnitName(m_unit, m_strName);
    EndDialog(IDOK);
}

bool EditLinearUnit(LinearUnit& unit, QWidget* parent) {
    CUnitaMisuraLin dialog(parent);
    dialog.m_unit = unit;
    if (dialog.DoModal() != IDOK) return false;
    unit = dialog.m_unit;
    return true;
}
