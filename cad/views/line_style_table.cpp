/*
 * Edits line styles in a table dialog built on CTableDlg and does the arithmetic of their dash
 * patterns. LoadCurrentStyle unpacks the style record into members, ExchangeFields moves these to
 * and from the controls, and CollectFields packs them back. The dialog counts pattern types from
 * 0, one less than the stored type, and shows dash parts in percent where the record keeps half
 * percents in bytes. Handlers read the controls first, then change members, then refresh the
 * controls and store, because a later read would overwrite a member that was not yet shown.
 */
#include "cad/views/line_style_table.h"

#include <QComboBox>
#include <algorithm>
#include <cstring>

#include "cad/engine/database/style_record.h"
#include "cad/engine/database/style_table.h"
#include "cad/engine/render/style_previews.h"
#include "cad/shell/shell_message.h"
#include "cad/shell/style_rules.h"
#include "cad/shell/unit_exchange.h"
#include "cad/views/style_preview.h"

namespace {

// Controls of template 138.
constexpr int kType = 1051;
constexpr int kAlignment = 1054;
constexpr int kWidth = 1041;
constexpr int kWidthSpin = 1050;
constexpr int kPattern = 1042;
constexpr int kPatternSpin = 1024;
// Entry i of both arrays belongs to m_f[i], so the two must keep the same order. The numbers are
// not consecutive and cannot be computed.
constexpr int kFieldEdits[5] = {1045, 1002, 1005, 1049, 1003};
constexpr int kFieldSpins[5] = {1046, 1021, 1022, 1059, 1023};
// The radio buttons form one run: caps 1309 to 1312, joins 1313 to 1316. UpdateControls and
// OnCommand treat them as eight controls starting here.
constexpr int kCapFirst = 1309;
constexpr int kJoinFirst = 1313;
constexpr int kCapLabel = 1317;
constexpr int kJoinLabel = 1318;
constexpr int kZoomWidth = 1488;
constexpr int kSolid = 1489;
constexpr int kZoomPattern = 1490;

// Tells CTableDlg which controls and names its shared part works with. Designated initialisers
// must follow the order in which TableDlgConstants declares its members.
constexpr TableDlgConstants kTable{
    .kind = kStileLinea,
    .viewStyleCode = 12,
    .rows = 6,
    .listId = 1037,
    .nameEditId = 1043,
    .scaleEditId = 1061,
    .scaleSpinId = 1063,
    .attributesId = 1044,
    .usedLabelId = 1065,
    .firstAttributeId = kType,
    .applyId = 1038,
    .newId = 1039,
    .deleteId = 1040,
    .saveId = 1062,
    .loadId = 1064,
    .previewId = 1067,
    .previewSection = "TSLPreview",
    .dialogSection = "TSLTable",
    .fileSection = "LineStyle",
};

constexpr int32_t kStrTipiLinea = 260; // 260-264: the five pattern types
constexpr int32_t kTypeNone = 5;       // the type index of a stored type 0

// Converts percent to whole half percents, cutting off the rest: 12.5 gives 25 and 12.3 gives 24.
int32_t Half(double percent) {
    return static_cast<int32_t>(percent * 2);
}

} // namespace

// ---- pattern percentages ------------------------------------------------------------------------

void PresetDashFields(int32_t typeIndex, DashFields& f) {
    // Counting repeated parts, each preset fills 100 percent: 60 + 40, 50 + 2 * 15 + 20, 50 + 3 *
    // 10 + 2 * 10, and 40 + 20 + 20 + 20 for the first four fields of index 4. Fields not named
    // keep their old values, and index 0 changes nothing.
    switch (typeIndex) {
    case 1:
        f[0] = 60, f[1] = 40;
        break;
    case 2:
        f[0] = 50, f[1] = 15, f[2] = 20;
        break;
    case 3:
        f[0] = 50, f[1] = 10, f[2] = 10;
        break;
    case 4:
        f[0] = 40, f[1] = 20, f[2] = 20, f[3] = 20, f[4] = 20;
        break;
    default:
        break;
    }
}

// Steps are chosen so that the parts making room move by whole half percents. At index 3 a step of
// 1.5 on field 3 adds 3 half percents to each of two parts, and the three gaps give up 2 each.
double DashSpinStep(int32_t field, int32_t typeIndex) {
    if (field < 1 || field > 5) return 0;
    switch (typeIndex) {
    case 1:
    case 4:
        return 0.5;
    case 2:
        return field == 3 ? 1.0 : 0.5;
    case 3:
        return field <= 2 ? 1.0 : 1.5;
    default:
        return 0;
    }
}

// Here type is the stored number, one more than the type index, and k is the field just changed,
// counted from 1. The work is done in half percents, where a full pattern is 200, and repeated
// parts count as often as they occur. Other types come out as 100, 0, 0, 0.
void RebalanceDashFields(int32_t type, int32_t k, DashFields& f) {
    const int32_t F1 = Half(f[0]), F2 = Half(f[1]), F3 = Half(f[2]), F4 = Half(f[3]);
    auto pos = [](int32_t x) { return std::max(0, x); };
    int32_t r[4] = {200, 0, 0, 0};
    switch (type) {
    case 2:
        if (k == 1)
            r[0] = F1, r[1] = 200 - F1;
        else
            r[0] = 200 - F2, r[1] = F2;
        break;
    case 3: {
        int32_t P, G, D;
        if (k == 1 || k == 2) {
            // After a change of field 1 or 2 the third part gives way first, and the gap shrinks
            // only when that reaches 0. From 50, 15, 20, raising field 2 to 15.5 gives P = 200 -
            // 62 - 100 = 38, so the result is 50, 15.5, 19.
            P = pos(200 - 2 * F2 - F1);
            G = pos(200 - P - F1) / 2;
            D = 200 - 2 * G - P;
        } else {
            // After a change of field 3 the two gaps give way. An odd remainder goes to D: F3 = 41
            // and F1 = 100 give G = 29 and D = 101.
            G = pos(200 - F3 - F1) / 2;
            D = pos(200 - 2 * G - F3);
            P = 200 - 2 * G - D;
        }
        r[0] = D, r[1] = G, r[2] = P;
        break;
    }
    case 4: {
        int32_t P, G, D;
        if (k == 1 || k == 2) {
            // The pattern is D + 2P + 3G = 200. Both divisions round down and D below takes what
            // is left: F1 = 101 and F2 = 20 give P = 19, G = 20 and D = 102.
            P = pos((200 - 3 * F2 - F1) / 2);
            G = pos(200 - 2 * P - F1) / 3;
        } else {
            // Raising field 3 from 10 to 11.5 in 50, 10, 10 makes F3 = 23, so G = (200 - 46 - 100)
            // / 3 = 18 and the result is 50, 9, 11.5.
            G = pos((200 - 2 * F3 - F1) / 3);
            P = pos(200 - 3 * G - F1) / 2;
        }
        D = 200 - 2 * P - 3 * G;
        r[0] = D, r[1] = G, r[2] = P;
        break;
    }
    case 5: {
        // The fourth part takes up the change until it reaches 0; then the other unchanged parts
        // shrink in turn. For k = 1 with F1 = 130 and F2 = F3 = 40, A is 0, B drops to 30 and C
        // stays 40.
        const int32_t A = pos(200 - F1 - F2 - F3);
        if (k == 1) {
            const int32_t B = pos(200 - A - F2 - F1), C = pos(200 - A - B - F1);
            r[0] = 200 - A - B - C, r[1] = C, r[2] = B, r[3] = A;
        } else if (k == 2) {
            const int32_t B = pos(200 - A - F2 - F1), E = pos(200 - A - B - F2);
            r[0] = E, r[1] = 200 - A - B - E, r[2] = B, r[3] = A;
        } else if (k == 3) {
            const int32_t G = pos(200 - A - F3 - F1), E = pos(200 - A - F3 - G);
            r[0] = E, r[1] = G, r[2] = 200 - A - E - G, r[3] = A;
        } else {
            // When the fourth field itself changes, the third gives way first: F1 = 80, F2 = 40
            // and F4 = 50 leave B = 30.
            const int32_t B = pos(200 - F4 - F2 - F1), C = pos(200 - F4 - B - F1), E = pos(200 - F4 - B - C);
            r[0] = E, r[1] = C, r[2] = B, r[3] = 200 - E - C - B;
        }
        break;
    }
    default:
        break;
    }
    for (int i = 0; i < 4; ++i)
        f[i] = static_cast<float>(r[i]) * 0.5f;
    f[4] = 0;
}

// The last part of each pattern is not read but computed from the others, so that the whole makes
// 100. For TY 3, P of 100 and 30 gives 50, 15 and 100 - 50 - 30 = 20.
void DashFieldsFromRecord(const RecordStileLinea& record, DashFields& f) {
    std::fill(std::begin(f), std::end(f), 0.0);
    const double p1 = record.P[0] / 2.0, p2 = record.P[1] / 2.0, p3 = record.P[2] / 2.0;
    switch (record.TY) {
    case 2:
        f[0] = p1, f[1] = 100 - p1;
        break;
    case 3:
        f[0] = p1, f[1] = p2, f[2] = 100 - p1 - 2 * p2;
        break;
    case 4:
        f[0] = p1, f[1] = p2, f[2] = (100 - p1 - 3 * p2) / 2;
        break;
    case 5:
        f[0] = p1, f[1] = p2, f[2] = p3, f[3] = 100 - p1 - p2 - p3;
        break;
    default:
        break;
    }
}

// Rounds to the nearest half percent, where Half() cuts off: 12.3 is stored as 25. 100 percent is
// stored as 200, and the clamp keeps other values within a byte.
void DashFieldsToRecord(const DashFields& f, RecordStileLinea& record) {
    for (int i = 0; i < 4; ++i)
        record.P[i] = static_cast<uint8_t>(std::clamp(static_cast<int32_t>(f[i] * 2 + 0.5), 0, 255));
}

// ---- the dialog ---------------------------------------------------------------------------------

CTabellaLineeDlg::CTabellaLineeDlg(QWidget* parent) : CTableDlg(138, kTable, parent) {}

RecordStileLinea& CTabellaLineeDlg::Record() {
    return *reinterpret_cast<RecordStileLinea*>(StyleRecord());
}

BOOL CTabellaLineeDlg::OnInitDialog() {
    CTableDlg::OnInitDialog();
    if (auto* type = qobject_cast<QComboBox*>(GetDlgItem(kType))) {
        type->clear();
        for (int32_t i = 0; i < 5; ++i)
            type->addItem(ShellString(kStrTipiLinea + i));
    }
    if (auto* alignment = qobject_cast<QComboBox*>(GetDlgItem(kAlignment))) {
        alignment->clear();
        alignment->addItems({QStringLiteral("Sinistra"), QStringLiteral("Centro"), QStringLiteral("Destra")});
    }
    // The combos must have their lines before UpdateData(FALSE) can select one of them.
    UpdateControls();
    UpdateData(FALSE);
    return TRUE;
}

void CTabellaLineeDlg::ExchangeFields(CDataExchange* pDX) {
    DDX_CBIndex(pDX, kAlignment, m_nAlignment);
    // A local copy takes the combo's index, because "no selection" must reach m_nTypeIndex as
    // kTypeNone and not as a negative number.
    int32_t type = m_nTypeIndex;
    DDX_CBIndex(pDX, kType, type);
    // No selection stands for a stored type 0.
    if (pDX->m_bSaveAndValidate) m_nTypeIndex = type < 0 ? kTypeNone : type;
    DDX_UnitLength(pDX, kWidth, m_dWidth);
    DDX_UnitLength(pDX, kPattern, m_dPatternLength);
    DDX_Radio(pDX, kCapFirst, m_nCap);
    DDX_Radio(pDX, kJoinFirst, m_nJoin);
    DDX_Check(pDX, kZoomWidth, m_bZoomWidth);
    DDX_Check(pDX, kSolid, m_bSolid);
    DDX_Check(pDX, kZoomPattern, m_bZoomPattern);
    for (int i = 0; i < 5; ++i)
        DDX_Percent(pDX, kFieldEdits[i], m_f[i]);
}

StyleEntryBlock* CTabellaLineeDlg::CollectFields() {
    RecordStileLinea& r = Record();
    // Indexes 0 to 4 become types 1 to 5, and kTypeNone wraps round to 0: (5 + 1) % 6.
    r.TY = static_cast<uint8_t>((m_nTypeIndex + 1) % 6);
    const int32_t alignment = std::clamp(m_nAlignment, 0, 2);
    // Bit 0 is the width zoom, bits 1 and 2 the alignment, bit 3 solid and bit 4 the pattern zoom;
    // the upper three bits are kept. Width zoom, alignment 1 and solid give 1 + 2 + 8 = 11.
    // LoadCurrentStyle must read the same layout.
    r.MD = static_cast<uint8_t>((r.MD & ~0x1F) | (m_bZoomWidth ? 1 : 0) | (alignment << 1) |
                                (m_bSolid ? 8 : 0) | (m_bZoomPattern ? 16 : 0));
    r.LC = static_cast<uint8_t>(std::max(0, m_nCap));
    r.LJ = static_cast<uint8_t>(std::max(0, m_nJoin));
    std::memset(r.riservato1, 0, sizeof r.riservato1);
    r.sp = m_dWidth;
    r.lc = m_dPatternLength;
    DashFieldsToRecord(m_f, r);
    CollectName();
    return &m_current;
}

void CTabellaLineeDlg::LoadCurrentStyle() {
    // The base class goes first, as the fields below are then read from the record it leaves
    // current.
    CTableDlg::LoadCurrentStyle();
    const RecordStileLinea& r = Record();
    m_nTypeIndex = r.TY == 0 ? kTypeNone : r.TY - 1;
    m_nAlignment = (r.MD >> 1) & 3;
    m_bZoomWidth = r.MD & 1;
    m_bSolid = (r.MD >> 3) & 1;
    m_bZoomPattern = (r.MD >> 4) & 1;
    m_dWidth = r.sp;
    m_dPatternLength = r.lc;
    m_nCap = r.LC;
    m_nJoin = r.LJ;
    DashFieldsFromRecord(r, m_f);
    ShowNameAndUsed();
}

void CTabellaLineeDlg::UpdateControls() {
    UpdateCommonControls();
    const bool fields = FieldsEditable();
    for (int id : {kType, kCapLabel, kJoinLabel, kZoomWidth, kSolid, kZoomPattern, kWidth, kWidthSpin})
        EnableControl(id, fields);
    for (int i = 0; i < 8; ++i)
        EnableControl(kCapFirst + i, fields);
    EnableControl(kAlignment, false);
    // Index 0 has no pattern to edit, so its length and part fields stay off.
    const bool dashed = fields && m_nTypeIndex > 0;
    EnableControl(kPattern, dashed);
    EnableControl(kPatternSpin, dashed);
    // f1 and f2 for every dashed type, f3 for the three-part ones, f4 for "4/4"; f5 never.
    const bool on[5] = {dashed && m_nTypeIndex <= 4, dashed && m_nTypeIndex <= 4,
                        dashed && m_nTypeIndex >= 2 && m_nTypeIndex <= 4, dashed && m_nTypeIndex == 4, false};
    for (int i = 0; i < 5; ++i) {
        EnableControl(kFieldEdits[i], on[i]);
        EnableControl(kFieldSpins[i], on[i]);
    }
}

BOOL CTabellaLineeDlg::ValidateFields() {
    // A style without a pattern type draws nothing.
    if (m_nTypeIndex < 0 || m_nTypeIndex >= kTypeNone) {
        ShowMessage(kMsgTipoLinea);
        FocusControl(kType);
        return FALSE;
    }
    // The rules a line style read from a file is checked with (ResetDamagedLineStyle).
    const double largest = kMaxStyleSize / LinearFactor();
    int focus = 0;
    QString refusal;
    // Width comes before pattern and only the first refusal is shown. The check takes the stored
    // type number, hence the + 1.
    if (!IsLineWidthAccepted(m_dWidth)) {
        focus = kWidth;
        refusal = RangeRefusal(0, largest);
    } else if (!IsLinePatternAccepted(m_nTypeIndex + 1, m_dPatternLength)) {
        focus = kPattern;
        refusal =
            m_dPatternLength > kMaxStyleSize ? RangeRefusal(0, largest) : ShellString(kMsgValorePositivo);
    }
    if (focus == 0) return TRUE;
    ShellMessageBox(refusal, platform::MessageIcon::Exclamation);
    FocusControl(focus);
    return FALSE;
}

BOOL CTabellaLineeDlg::OnCommand(int id, UINT notifyCode) {
    if (id == kType && notifyCode == CBN_SELCHANGE) {
        OnLineTypeChange();
        return TRUE;
    }
    if (id == kPattern && notifyCode == EN_KILLFOCUS) {
        OnKillFocusPattern();
        return TRUE;
    }
    if (id == kWidth && notifyCode == EN_KILLFOCUS) {
        OnKillFocusWidth();
        return TRUE;
    }
    if (notifyCode == BN_CLICKED && ((id >= kCapFirst && id <= kCapFirst + 7) || id == kZoomWidth ||
                                     id == kSolid || id == kZoomPattern)) {
        OnFieldChanged();
        return TRUE;
    }
    return CTableDlg::OnCommand(id, notifyCode);
}

void CTabellaLineeDlg::OnLineTypeChange() {
    if (!UpdateData(TRUE)) return;
    // The type must already be read from the combo, since the presets, the enabled fields and what
    // is stored all depend on it.
    PresetDashFields(m_nTypeIndex, m_f);
    UpdateControls();
    UpdateData(FALSE);
    StoreToData();
}

// Changes members only; showing and storing them is left to the caller. False means the spin is
// not one of this dialog's.
bool CTabellaLineeDlg::StepField(int id, int32_t delta) {
    const double factor = LinearFactor();
    if (id == kWidthSpin) {
        m_dWidth = StepInUnits(m_dWidth, delta, factor);
    } else if (id == kPatternSpin) {
        m_dPatternLength = StepInUnits(m_dPatternLength, delta, factor);
    } else {
        const int* spin = std::find(std::begin(kFieldSpins), std::end(kFieldSpins), id);
        if (spin == std::end(kFieldSpins)) return false;
        const int32_t field = static_cast<int32_t>(spin - std::begin(kFieldSpins)) + 1;
        // The fields a type does not use have no step (and their spins are disabled).
        const double step = DashSpinStep(field, m_nTypeIndex);
        if (step == 0) return true;
        double& value = m_f[field - 1];
        // A negative delta raises the value. The other parts are then recomputed, so the pattern
        // still fills 100 percent.
        value = std::clamp(value + (delta < 0 ? step : -step), 0.0, 100.0);
        RebalanceDashFields(m_nTypeIndex + 1, field, m_f);
    }
    return true;
}

void CTabellaLineeDlg::OnKillFocusPattern() {
    // Only a dashed pattern has a length to check.
    CheckLeftValue(kPattern, m_dPatternLength, Record().lc, kMsgValorePositivo, [this](double length) {
        return m_nTypeIndex > 0 && m_nTypeIndex < kTypeNone &&
               !IsLinePatternAccepted(m_nTypeIndex + 1, length);
    });
}

void CTabellaLineeDlg::OnKillFocusWidth() {
    // A negative width becomes 0 without a message. One that is too large stays until
    // ValidateFields refuses it.
    if (!m_bClosing && UpdateData(TRUE) && m_dWidth < 0) {
        m_dWidth = 0;
        UpdateData(FALSE);
    }
    StoreToData();
}

void CTabellaLineeDlg::DrawPreview(StylePreviewRequest* request) {
    // Drawing works on a copy, so the record being edited is not handed to the renderer.
    RecordStileLinea style = Record();
    // The line preview draws only the first alignment; a style aligned otherwise is shown as
    // aligned left, the way the list shows it.
    DrawStileLinea(request->grc, style, PreviewRect(*request), request->scale,
                   PreviewFlags(*request) | kPreviewLinea);
}
