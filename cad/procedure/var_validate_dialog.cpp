// The validation dialog of a variable.
#include "cad/procedure/var_validate_dialog.h"

#include <QApplication>
#include <limits>

#include "cad/engine/procedure/expression/var_value.h"
#include "cad/shell/unit_exchange.h"
#include "cad/views/value_dialogs.h"
#include "platform/core/codepage.h"
#include "platform/ui/ansi_text.h"

namespace {

// Keeps two groups of conditions, their bound fields and the example text in step with the
// members. Clicking a condition or leaving a bound field reads all the controls; only if that
// succeeds does Refresh set which bounds are enabled and write the members back. One exchange
// method serves both directions and picks the format of the bounds from the variable's type and
// attribute.
constexpr int kFirstCondition1 = 1652;
constexpr int kLastCondition1 = 1657;
constexpr int kFirstCondition2 = 1658;
constexpr int kLastCondition2 = 1664;
constexpr int kLabelX1 = 1515;
constexpr int kEditX1 = 1659;
constexpr int kLabelX2 = 1517;
constexpr int kEditX2 = 1665;
constexpr int kExample = 1666;

void Enable(CDialog& dialog, int id, bool enabled) {
    if (QWidget* control = dialog.GetDlgItem(id)) control->setEnabled(enabled);
}

} // namespace

CCADVarValidateDlg::CCADVarValidateDlg(QWidget* parent)
    : CDialog(CadTemplate(kTemplateVarValidate), parent) {}

QString CCADVarValidateDlg::ExampleText() const {
    const bool real = m_nType == 1;
    // The type decides which pair of bounds goes into the text. The conditions travel packed in
    // one word: condition 1 = 4 and condition 2 = 1 give 1 x 256 + 4 = 260.
    const std::string text = ValidationRuleText(RuleWord(), real ? m_dX1 : m_nX1, real ? m_dX2 : m_nX2, real,
                                                m_nAttribute, platform::QStringToAnsi(m_strName));
    return platform::AnsiToQString(text);
}

BOOL CCADVarValidateDlg::OnInitDialog() {
    setWindowTitle(windowTitle().replace(QStringLiteral("%s"), m_strName));
    CDialog::OnInitDialog();
    Refresh();
    return TRUE;
}

void CCADVarValidateDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Radio(pDX, kFirstCondition1, m_nCondition1);
    DDX_Radio(pDX, kFirstCondition2, m_nCondition2);
    if (pDX->m_bSaveAndValidate) {
        // A group with no button selected reads as -1. Raising it to 0 makes that "Nessuna" and
        // keeps a negative number out of the rule word.
        m_nCondition1 = std::max(0, m_nCondition1);
        m_nCondition2 = std::max(0, m_nCondition2);
    }
    const std::pair<int, std::pair<int32_t*, double*>> bounds[] = {{kEditX1, {&m_nX1, &m_dX1}},
                                                                   {kEditX2, {&m_nX2, &m_dX2}}};
    for (const auto& [id, values] : bounds) {
        // Any type other than 1 uses the integer members, over the full 32-bit range. The
        // attribute matters only for real variables.
        if (m_nType != 1)
            DDX_IntRange(pDX, id, *values.first, std::numeric_limits<int32_t>::min(),
                         std::numeric_limits<int32_t>::max());
        else if (m_nAttribute == kUnitaAngolo)
            DDX_UnitAngle(pDX, id, *values.second);
        else if (m_nAttribute == kUnitaLunghezza)
            DDX_UnitLength(pDX, id, *values.second);
        else
            DDX_Number(pDX, id, *values.second);
    }
    // The example is output only, and is rebuilt from the members as they stand at each write.
    if (!pDX->m_bSaveAndValidate) {
        QString example = ExampleText();
        DDX_Text(pDX, kExample, example);
    }
}

// Enables each bound by its condition member, so the members must be up to date before this runs.
void CCADVarValidateDlg::Refresh() {
    Enable(*this, kLabelX1, m_nCondition1 > 0);
    Enable(*this, kEditX1, m_nCondition1 > 0);
    Enable(*this, kLabelX2, m_nCondition2 > 0);
    Enable(*this, kEditX2, m_nCondition2 > 0);
    UpdateData(FALSE);
}

BOOL CCADVarValidateDlg::OnCommand(int id, UINT notifyCode) {
    // The second range of ids, 1658 to 1664, also contains 1659, the edit field of the first
    // bound, which therefore has to be left out.
    const bool condition = (id >= kFirstCondition1 && id <= kLastCondition1) ||
                           (id >= kFirstCondition2 && id <= kLastCondition2 && id != kEditX1);
    const bool leftBound = (id == kEditX1 || id == kEditX2) && notifyCode == EN_KILLFOCUS;
    if ((condition && notifyCode == BN_CLICKED) || leftBound) {
        // A bad number shows its message, which takes the focus: that loss of focus is no new
        // request to read the controls.
        const QWidget* modal = QApplication::activeModalWidget();
        if (m_bReading || (leftBound && modal && modal != this)) return TRUE;
        m_bReading = true;
        const bool read = UpdateData(TRUE);
        m_bReading = false;
        // After a failed read nothing is written back, so the text the user typed stays in the
        // field to be corrected.
        if (read) Refresh();
        return TRUE;
    }
    return CDialog::OnCommand(id, notifyCode);
}
