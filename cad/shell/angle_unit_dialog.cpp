/*
 * Edits a working copy of an angle record through a dialog whose control values are mirrored in
 * members. Opening unpacks the record into the members; a handled command reads the controls,
 * updates the record and the sample, and writes the members back; OK completes the record for the
 * caller to take. The typed direction and the abbreviations are also kept aside, in
 * m_dUserDirection and m_aUnitAbbrev, so that moving between choices does not lose them.
 */
#include "cad/shell/angle_unit_dialog.h"

#include <QComboBox>
#include <QMetaObject>
#include <algorithm>

#include "cad/shell/dialog_templates.h"
#include "cad/shell/engine_text.h"
#include "cad/shell/shell_message.h"
#include "cad/shell/unit_exchange.h"
#include "cad/shell/unit_text.h"

namespace {

constexpr int32_t kTemplate = 159;
constexpr int kEditAbbrev = 1117;
constexpr int kEditDirection = 1121;
constexpr int kSample = 1122;
constexpr int kFirstDecimals = 1124;
// The radio for no decimals has an id apart from this run, so OnCommand tests for it separately.
constexpr int kFirstOtherDecimals = 1136; // decimals 1 to 8: 1136 to 1143
constexpr int kLastDecimals = 1143;
constexpr int kFirstUnit = 1179;
constexpr int kTopographic = 1183;
constexpr int kFirstSense = 1184;
constexpr int kLastSense = 1185;
constexpr int kFirstDirection = 1186;
constexpr int kLastDirection = 1190;
constexpr int kPlusSign = 1342;
constexpr int kRange = 1712;
constexpr int32_t kFirstRangeText = 532; // "No", "0 ÷ 2PI", "-PI ÷ +PI"
constexpr int32_t kFirstAngleName = 254; // "radianti", ...
// Counted from 0 within the radio group, so it stands for id 1190; the record's zero code is one
// higher.
constexpr int kUserDirection = 4;

constexpr double kPi = 3.141592653589793;

} // namespace

// The comma expression registers the templates before the base class is constructed with the
// template number.
CUnitaMisuraAng::CUnitaMisuraAng(QWidget* parent)
    : CDialog((RegisterCadDialogTemplates(), kTemplate), parent) {}

BOOL CUnitaMisuraAng::OnInitDialog() {
    m_aUnitAbbrev[0] = QStringLiteral("rad");
    m_aUnitAbbrev[1] = QStringLiteral("GssD");
    m_aUnitAbbrev[2] = QStringLiteral("gon");
    m_aUnitAbbrev[3] = QString(QChar(0xB0));

    // The decimals the radios offer (a dimension style's record is shown as stored).
    m_unit.m_nDecimals = static_cast<uint8_t>(std::min<int32_t>(m_unit.m_nDecimals, kMaxUnitDecimals));
    m_nDecimals = m_unit.m_nDecimals;
    m_bPlusSign = (m_unit.m_nFlags & kUnitPlusSign) ? 1 : 0;
    m_nSense = (m_unit.m_nFlags & kAngleClockwise) ? 1 : 0;
    // The record counts kinds from 1 and the radios from 0. A kind of 0 gives -1, no radio, which
    // is why later uses of m_nUnit check its range.
    m_nUnit = m_unit.m_nKind - 1;
    m_nRange = m_unit.m_nRange;
    m_strAbbrev = UnitAbbrev(m_unit);
    // The record's own abbreviation replaces the default of its kind; otherwise ApplyKind would
    // put the default back over it.
    if (m_nUnit >= 0 && m_nUnit < 4) m_aUnitAbbrev[m_nUnit] = m_strAbbrev;

    m_nDirection = m_unit.m_nZeroCode - 1;
    m_dUserDirection = m_unit.m_nZeroCode == kZeroUser ? m_unit.m_dZeroDirection : 0.0;
    // The direction is shown and typed as an angle from East while the dialog runs.
    m_unit.m_dZeroDirection = 0.0;

    CDialog::OnInitDialog();
    if (auto* combo = qobject_cast<QComboBox*>(GetDlgItem(kRange))) {
        combo->clear();
        for (int32_t i = 0; i < 3; ++i)
            combo->addItem(ShellString(kFirstRangeText + i));
    }
    // Taken before ApplyKind, which overwrites the control's text and with it the "%s" that each
    // new sample needs.
    m_strSampleFormat = GetWindowText(GetDlgItem(kSample));
    if (QWidget* topographic = GetDlgItem(kTopographic)) topographic->setEnabled(false);
    ApplyKind();
    UpdateData(FALSE);
    return TRUE;
}

void CUnitaMisuraAng::DoDataExchange(CDataExchange* pDX) {
    DDX_Radio(pDX, kFirstDirection, m_nDirection);
    DDX_Radio(pDX, kFirstSense, m_nSense);
    DDX_Radio(pDX, kFirstUnit, m_nUnit);
    DDX_Radio(pDX, kFirstDecimals, m_nDecimals);
    DDX_Check(pDX, kPlusSign, m_bPlusSign);
    DDX_CBIndex(pDX, kRange, m_nRange);
    // After the choices, so that an abbreviation refused (a character or a length the record
    // cannot keep) leaves them read.
    DDX_AnsiText(pDX, kEditAbbrev, m_strAbbrev, kMaxUnitAbbrev);
    // Last, so that a direction that cannot be read leaves every other choice read. It is shown
    // and read anticlockwise, whatever sense the unit has.
    const uint8_t flags = m_unit.m_nFlags;
    m_unit.m_nFlags &= static_cast<uint8_t>(~kAngleClockwise);
    try {
        DDX_UnitAngle(pDX, kEditDirection, m_dDirection);
    } catch (...) {
        // A failed reading leaves by exception, so the flags must be restored on this path too, or
        // the record would lose its clockwise sense.
        m_unit.m_nFlags = flags;
        throw;
    }
    m_unit.m_nFlags = flags;
}

void CUnitaMisuraAng::ApplyKind() {
    // Only the first four kinds have a remembered abbreviation; with the fifth, m_strAbbrev stays
    // as it is.
    if (m_nUnit >= 0 && m_nUnit < 4) m_strAbbrev = m_aUnitAbbrev[m_nUnit];
    SetUnitAbbrev(m_unit, m_strAbbrev);
    if (QWidget* edit = GetDlgItem(kEditDirection)) edit->setEnabled(m_nDirection == kUserDirection);
    if (m_nUnit >= 0 && m_nUnit < 5) m_unit.m_dFactor = AngleKindFactor(m_nUnit + 1);
    // The fixed directions are quarter turns from East: index 2, West, gives 2 * pi/2 = pi. Index
    // 4 brings back the direction last typed.
    m_dDirection = m_nDirection == kUserDirection ? m_dUserDirection : m_nDirection * (kPi / 2);
    UpdateSample();
}

void CUnitaMisuraAng::UpdateSample() {
    const uint8_t flags = m_unit.m_nFlags;
    // The clockwise flag is cleared only while the text is made, so the sample is formatted alike
    // for both senses.
    m_unit.m_nFlags &= static_cast<uint8_t>(~kAngleClockwise);
    const QString turn = FormatAngleUnit(m_unit, true, true, 2 * kPi);
    m_unit.m_nFlags = flags;
    QString sample = m_strSampleFormat;
    sample.replace(QStringLiteral("%s"), turn);
    SetWindowText(GetDlgItem(kSample), sample);
}

bool CUnitaMisuraAng::ReadControls() {
    // A failed reading shows a message and puts the focus back on its control; the focus changes
    // that this causes must not read (and complain) again.
    if (m_bReading) return false;
    m_bReading = true;
    const bool read = UpdateData(TRUE);
    // The flag is cleared through the event queue, so focus events already queued by the failed
    // reading still find it set. Until then a further call returns false without reading.
    QMetaObject::invokeMethod(
        this, [this] { m_bReading = false; }, Qt::QueuedConnection);
    return read;
}

BOOL CUnitaMisuraAng::OnCommand(int id, UINT notifyCode) {
    const bool clicked = notifyCode == BN_CLICKED;
    if (clicked && (id == kFirstDecimals || (id >= kFirstOtherDecimals && id <= kLastDecimals))) {
        UpdateData(TRUE);
        m_unit.m_nDecimals = static_cast<uint8_t>(m_nDecimals);
        UpdateSample();
    } else if (clicked && id >= kFirstDirection && id <= kLastDirection) {
        const int32_t before = m_nDirection;
        UpdateData(TRUE);
        // The edit still showed the direction of the old choice, so it is remembered only if that
        // choice was the user's. A typed 30 degrees thus survives a click on North and returns
        // with the user radio.
        if (before == kUserDirection) m_dUserDirection = m_dDirection;
        m_unit.m_nZeroCode = static_cast<uint8_t>(m_nDirection + 1);
        ApplyKind();
    } else if (clicked && ((id >= kFirstSense && id <= kLastSense) || id == kPlusSign)) {
        UpdateData(TRUE);
        m_unit.m_nFlags =
            static_cast<uint8_t>((m_bPlusSign ? kUnitPlusSign : 0) | (m_nSense == 1 ? kAngleClockwise : 0));
        UpdateSample();
    } else if (clicked && id >= kFirstUnit && id <= kTopographic) {
        const int32_t before = m_nUnit;
        // Read before the kind and factor change, so the typed direction is still converted in the
        // unit it was typed in.
        UpdateData(TRUE);
        if (m_nDirection == kUserDirection) m_dUserDirection = m_dDirection;
        m_unit.m_nKind = static_cast<uint8_t>(m_nUnit + 1);
        // What was typed stays with the unit it was typed for.
        if (before >= 0 && before < 4) m_aUnitAbbrev[before] = m_strAbbrev;
        ApplyKind();
    } else if (notifyCode == EN_KILLFOCUS && id == kEditAbbrev && isVisible()) {
        // Leaving here skips the UpdateData(FALSE) at the end, which would replace the refused
        // text with the old value.
        if (!ReadControls()) return TRUE;
        if (m_nUnit >= 0 && m_nUnit < 4) m_aUnitAbbrev[m_nUnit] = m_strAbbrev;
        ApplyKind();
    } else if (notifyCode == EN_KILLFOCUS && id == kEditDirection && isVisible()) {
        // A direction that cannot be read stays in the control to be corrected.
        if (!ReadControls()) return TRUE;
        if (m_nDirection == kUserDirection) m_dUserDirection = m_dDirection;
        ApplyKind();
    } else {
        return CDialog::OnCommand(id, notifyCode);
    }
    // Shows what ApplyKind may have changed, such as the abbreviation and the direction in the new
    // unit.
    UpdateData(FALSE);
    return TRUE;
}

void CUnitaMisuraAng::OnOK() {
    // A control that cannot be read keeps the dialog open.
    if (!UpdateData(TRUE)) return;
    // OnInitDialog set this field to 0 for the run, so the chosen direction enters the record only
    // here.
    m_unit.m_dZeroDirection = m_dDirection;
    if (m_nUnit >= 0 && m_nUnit < 4) m_aUnitAbbrev[m_nUnit] = m_strAbbrev;
    // An index of -1, no entry chosen, is stored as 0.
    m_unit.m_nRange = static_cast<uint8_t>(std::max(0, m_nRange));
    if (m_nUnit >= 0 && m_nUnit < 5) SetUnitName(m_unit, ShellString(kFirstAngleName + m_nUnit));
    SetUnitAbbrev(m_unit, m_strAbbrev);
    EndDialog(IDOK);
}

bool EditAngleUnit(AngleUnit& unit, QWidget* parent) {
    CUnitaMisuraAng dialog(parent);
    dialog.m_unit = unit;
    g_pCurrentAngleUnit = &dialog.m_unit;
    const int result = dialog.DoModal();
    // Done before either return, because the pointer would otherwise outlive the dialog whose
    // record it points to.
    g_pCurrentAngleUnit = &ApplicationUnits().m_unitAngle;
    if (result != IDOK) return false;
    unit = dialog.m_unit;
    return true;
}
