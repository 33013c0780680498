/*
 * Runs the dialog that edits hatch styles built from several line families. LoadCurrentStyle
 * unpacks the style record into m_families, ExchangeFields moves the values of family m_nFamily
 * between there and the controls, and CollectFields packs all families back into the record, from
 * which DrawPreview draws. The handlers of a family's controls first read the panel with
 * UpdateData(TRUE), then adjust fields, titles and enabled states, and finish with StoreToData.
 * The pattern values of a family are shares of one whole, and RebalanceHatchFields brings their
 * sum back to 1 after one of them is edited.
 */
#include "cad/views/fill_style_table.h"

#include <QComboBox>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <iterator>
#include <numbers>

#include "cad/engine/database/style_table.h"
#include "cad/engine/database/view_styles.h"
#include "cad/engine/render/style_previews.h"
#include "cad/shell/shell_message.h"
#include "cad/shell/style_rules.h"
#include "cad/shell/unit_exchange.h"
#include "cad/views/style_preview.h"
#include "cad/views/value_dialogs.h"
#include "platform/ui/resource_strings.h"

namespace {

// Controls of template 153.
constexpr int kFillSize = 1187;
constexpr int kFillSizeSpin = 1188;
constexpr int kZoomStyle = 1162;
constexpr int kFillStrip = 1465;
constexpr int kFamilySpin = 1466;

// Controls of the family (child template 204).
constexpr int kFamilyTemplate = 204;
constexpr int kUse = 1463;
constexpr int kType = 1051;
constexpr int kZoomWidth = 1488;
constexpr int kSolid = 1489;
constexpr int kSolidStart = 1490;
// The first of four radio buttons with consecutive ids, 1309 to 1312; the code reaches the others
// by adding 1 to 3.
constexpr int kCapFirst = 1309;
constexpr int kIntervals = 1351;
constexpr int kIntervalsSpin = 1065;
constexpr int kLines = 1349;
constexpr int kLinesSpin = 1063;
constexpr int kThickness = 1041;
constexpr int kThicknessSpin = 1050;
constexpr int kPattern = 1042;
constexpr int kPatternSpin = 1024;
constexpr int kOffsetX = 1346;
constexpr int kOffsetXSpin = 1474;
constexpr int kOffsetY = 1352;
constexpr int kOffsetYSpin = 1480;
constexpr int kStepX = 1345;
constexpr int kStepXSpin = 1473;
constexpr int kStepY = 1348;
constexpr int kStepYSpin = 1478;
constexpr int kInclination = 1347;
constexpr int kInclinationSpin = 1064;
// Box i and spin i of these two arrays belong to f.values[i], so both must keep the same order.
constexpr int kValues[6] = {1045, 1002, 1005, 1049, 1003, 1004};
constexpr int kValueSpins[6] = {1046, 1021, 1022, 1059, 1023, 1025};

constexpr TableDlgConstants kFillTable{
    .kind = kStileCampitura,
    .viewStyleCode = 15,
    .rows = 4,
    .listId = 1149,
    .nameEditId = 1153,
    .scaleEditId = 1151,
    .scaleSpinId = 1152,
    .attributesId = 1159,
    .usedLabelId = 1150,
    .firstAttributeId = kFillSize,
    .applyId = 1154,
    .newId = 1156,
    .deleteId = 1158,
    .saveId = 1155,
    .loadId = 1157,
    .previewId = 1161,
    .previewSection = "TTTPreview",
    .dialogSection = "TTTTable",
    .fileSection = "TrattStyle",
};

constexpr int32_t kStrLinea = 408;      // "Linea %d"
constexpr int32_t kStrFirstType = 2132; // "Linea continua" ... "Linea tratteggiata 6/6"
constexpr int32_t kMsgMaggioreDi = 250; // "ATTENZIONE! Inserire un numero maggiore di %1."
// One limit for the typed value, the spin, loading and saving, so a count accepted in one place is
// accepted in the others.
constexpr int32_t kMaxIntervals = 10;
constexpr int kStepTimerMs = 100;
constexpr double kDegree = std::numbers::pi / 180.0;

// Pattern values each line type uses.
constexpr int32_t kTypeValues[4] = {1, 2, 4, 6};

// Counts from 1 so that 0 can mean "not a pattern box": id 1005 stands at index 2 and gives 3.
// RebalanceHatchFields takes its k in the same numbering.
int PatternField(int id) {
    for (int i = 0; i < 6; ++i)
        if (kValues[i] == id) return i + 1;
    return 0;
}

double Sum(const double (&values)[6], int count) {
    double sum = 0;
    for (int i = 0; i < count; ++i)
        sum += values[i];
    return sum;
}

// A negative spin delta means a step up. Just its sign is used, so a larger delta still makes a
// single step.
double StepUnit(double value, int32_t delta) {
    int32_t direction = delta < 0 ? 1 : -1;
    return StepValore(value, direction);
}

} // namespace

// Brings the pattern values to a sum of 1 while keeping value k, counted from 1, which the user
// has just changed. Value k must already lie between 0 and 1, and both callers that pass an edited
// value clamp it first. Values beyond those the type uses become 0.
void RebalanceHatchFields(FillFamilyFields& f, int32_t k) {
    double (&v)[6] = f.values;
    switch (f.type) {
    case 0:
        v[0] = 1;
        for (int i = 1; i < 6; ++i)
            v[i] = 0;
        return;
    case 1:
        if (k == 1)
            v[1] = 1 - v[0];
        else
            v[0] = 1 - v[1];
        for (int i = 2; i < 6; ++i)
            v[i] = 0;
        return;
    default: {
        const int n = kTypeValues[std::clamp(f.type, 0, 3)];
        for (int i = n; i < 6; ++i)
            v[i] = 0;
        // A k outside the type's values has nothing to hold fixed, so the rest of the pattern is
        // left as it is.
        if (k < 1 || k > n) return;
        // The values after k give way first, from the last one backwards.
        for (int i = n - 1; i >= 0; --i) {
            if (i == k - 1) continue;
            // Each value becomes what the others leave of 1, but not less than 0. With 0.5, 0.2,
            // 0.1, 0.2 and the first raised to 0.8, the fourth and third drop to 0 and the second
            // stays 0.2. With the first lowered to 0.3, the fourth alone grows, to 0.4.
            v[i] = std::max(0.0, 1 - (Sum(v, n) - v[i]));
        }
        v[k - 1] = 1 - (Sum(v, n) - v[k - 1]);
        return;
    }
    }
}

CTabellaTrattDlg::CTabellaTrattDlg(QWidget* parent) : CTableDlg(153, kFillTable, parent) {}

// Gives a typed view of the base class's record, not a copy, so writing through the reference
// changes that record.
RecordStileTratteggio& CTabellaTrattDlg::Record() {
    return *reinterpret_cast<RecordStileTratteggio*>(StyleRecord());
}

int32_t CTabellaTrattDlg::HighestFamilyInUse() const {
    for (int32_t j = kFamiglieTratteggio - 1; j >= 0; --j)
        if (m_families[j].use) return j;
    return -1;
}

// Offers the families up to the highest one in use plus one free family to add, within the table's
// limit. With families 0 and 1 in use there are 3 pages; with none in use there is 1.
int32_t CTabellaTrattDlg::PageCount() const {
    const int32_t highest = HighestFamilyInUse();
    return highest < 0 ? 1 : std::min(highest + 2, kFamiglieTratteggio);
}

void CTabellaTrattDlg::LoadData() {
    // The family's controls sit inside the strip, below its title band.
    if (QWidget* strip = GetDlgItem(kFillStrip)) {
        // The strip is initialised before TabRect is read, as the position of the child controls
        // depends on the height of its title band.
        m_strip.SubclassDlgItem(strip);
        m_strip.Init(1, GetDlgItem(kFamilySpin), 0, this);
        const QPoint at = strip->geometry().topLeft() + QPoint(4, 12 + m_strip.TabRect().height());
        // Remembers how many controls exist, so that just those made from the child template are
        // handed to FitStripToPages.
        const size_t before = Controls().size();
        CreateChildControls(kFamilyTemplate, 0, at.x(), at.y());
        FitStripToPages(kFillStrip,
                        {Controls().begin() + static_cast<std::ptrdiff_t>(before), Controls().end()});
        m_strip.Init(1, GetDlgItem(kFamilySpin), 0, this);
    }
}

BOOL CTabellaTrattDlg::OnInitDialog() {
    CTableDlg::OnInitDialog();
    // The item index is the family's type, so the four strings must stay in type order. The list
    // has to be filled before UpdateData(FALSE) selects an entry in it.
    if (auto* combo = qobject_cast<QComboBox*>(GetDlgItem(kType))) {
        combo->clear();
        for (int32_t i = 0; i < 4; ++i)
            combo->addItem(platform::LoadResourceString(kStrFirstType + i));
    }
    if (!m_bLoaded) m_nFamily = 0;
    ShowFamilyTitle();
    UpdateControls();
    UpdateData(FALSE);
    return TRUE;
}

void CTabellaTrattDlg::ShowFamilyTitle() {
    m_strip.Init(PageCount(), GetDlgItem(kFamilySpin), 0, this);
    m_strip.SetPage(m_nFamily, platform::LoadResourceString(kStrLinea).replace(QStringLiteral("%d"),
                                                                                QString::number(m_nFamily + 1)));
}

void CTabellaTrattDlg::ExchangeFields(CDataExchange* pDX) {
    DDX_Check(pDX, kZoomStyle, m_bZoom);
    DDX_UnitLength(pDX, kFillSize, m_dSize);
    // Until a style is loaded, m_families holds nothing to show, so the exchange stops after the
    // two fields of the style itself.
    if (!m_bLoaded) return;
    FillFamilyFields& f = m_families[m_nFamily];
    DDX_Check(pDX, kUse, f.use);
    DDX_Number(pDX, kStepX, f.stepX);
    DDX_Number(pDX, kStepY, f.stepY);
    DDX_Number(pDX, kInclination, f.inclination);
    DDX_Number(pDX, kOffsetX, f.offsetX);
    DDX_Number(pDX, kOffsetY, f.offsetY);
    for (int i = 0; i < 6; ++i)
        DDX_Number(pDX, kValues[i], f.values[i]);
    // Intervals are exchanged before lines because the new interval count is the upper limit for
    // the lines.
    DDX_IntRange(pDX, kIntervals, f.intervals, 1, kMaxIntervals);
    DDX_IntRange(pDX, kLines, f.lines, 1, f.intervals);
    DDX_Number(pDX, kThickness, f.thickness);
    DDV_MinDouble(pDX, f.thickness, 0.0);
    DDX_Number(pDX, kPattern, f.pattern);
    // Only a dashed pattern has a length to check; a continuous family keeps whatever it holds.
    if (pDX->m_bSaveAndValidate && f.type >= 1 && !(f.pattern > 0)) {
        pDX->PrepareEditCtrl(kPattern);
        ShellMessageBox(ShellString(kMsgMaggioreDi).replace(QStringLiteral("%1"), QStringLiteral("0")),
                        platform::MessageIcon::Exclamation);
        pDX->Fail();
    }
    DDX_CBIndex(pDX, kType, f.type);
    f.type = std::clamp(f.type, 0, 3);
    DDX_Radio(pDX, kCapFirst, f.cap);
    f.cap = std::clamp(f.cap, 0, 3);
    DDX_Check(pDX, kZoomWidth, f.zoom);
    DDX_Check(pDX, kSolid, f.solid);
    DDX_Check(pDX, kSolidStart, f.solidStart);
    // OnCommand sets m_nLastPatternField when a pattern box loses the focus. It is used up here,
    // once the checks above have passed, so one edit causes one rebalancing.
    if (pDX->m_bSaveAndValidate && m_nLastPatternField >= 1) {
        const int32_t k = m_nLastPatternField;
        m_nLastPatternField = 0;
        f.values[k - 1] = std::clamp(f.values[k - 1], 0.0, 1.0);
        RebalanceHatchFields(f, k);
        ShowValues();
    }
}

// Writes the boxes directly because it is called from a saving exchange, which reads the controls
// and would leave the old numbers on screen. Twelve significant digits hide small rounding
// remainders of the rebalancing.
void CTabellaTrattDlg::ShowValues() {
    const FillFamilyFields& f = m_families[m_nFamily];
    for (int i = 0; i < 6; ++i)
        SetWindowText(GetDlgItem(kValues[i]), QString::number(f.values[i], 'g', 12));
}

StyleEntryBlock* CTabellaTrattDlg::CollectFields() {
    RecordStileTratteggio& r = Record();
    r.dm = m_dSize;
    r.riservato1 = 0;
    // Just bit 0 belongs to this panel; the other bits keep what the record held.
    r.MD = static_cast<uint8_t>((r.MD & ~1) | (m_bZoom ? 1 : 0));
    uint32_t mask = 0;
    // Families not in use are written as well, so their settings stay in the record while their
    // bit in the mask is 0.
    for (int32_t j = 0; j < kFamiglieTratteggio; ++j) {
        const FillFamilyFields& f = m_families[j];
        FamigliaTratteggio& l = r.LF[j];
        if (f.use) mask |= 1u << j;
        // A continuous line is stored as TY 1 with NC 0, a dashed one as TY 2 with NC 2, 4 or 6.
        // LoadCurrentStyle derives the type from the same two fields.
        l.TY = f.type == 0 ? 1 : 2;
        l.NC = static_cast<int8_t>(f.type == 0 ? 0 : kTypeValues[f.type]);
        // Replaces the low four bits and keeps the upper four: zoom sets 1 and solid sets 8, so
        // both together give 9.
        l.MD = static_cast<uint8_t>((l.MD & ~0x0F) | (f.zoom ? 1 : 0) | (f.solid ? 8 : 0));
        l.LC = static_cast<uint8_t>(f.cap);
        l.LJ = 0;
        l.NI = static_cast<uint8_t>(std::clamp(f.intervals, 1, kMaxIntervals));
        l.NL = static_cast<uint8_t>(std::clamp(f.lines, 0, 255));
        l.fs = f.thickness;
        l.fc = f.pattern;
        l.tx = f.offsetX;
        l.ty = f.offsetY;
        l.px = f.stepX;
        l.py = f.stepY;
        // The panel works in degrees and the record in radians. Whole turns are dropped first, so
        // 405 is stored as the radians of 45.
        l.xy = std::fmod(f.inclination, 360.0) * kDegree;
        for (int i = 0; i < 6; ++i) {
            // The signs alternate; a pattern that starts with a dash starts with +.
            const bool positive = (i % 2 == 0) == (f.solidStart != 0);
            // With solidStart set, 0.5, 0.2, 0.1, 0.2 are stored as 0.5, -0.2, 0.1, -0.2; without
            // it, these signs are reversed.
            l.c[i] = positive ? std::fabs(f.values[i]) : -std::fabs(f.values[i]);
        }
    }
    r.maschera = mask;
    CollectName();
    return &m_current;
}

void CTabellaTrattDlg::LoadCurrentStyle() {
    CTableDlg::LoadCurrentStyle();
    const RecordStileTratteggio& r = Record();
    m_dSize = r.dm;
    m_bZoom = r.MD & 1;
    for (int32_t j = 0; j < kFamiglieTratteggio; ++j) {
        FillFamilyFields& f = m_families[j];
        const FamigliaTratteggio& l = r.LF[j];
        f.use = (r.maschera >> j) & 1;
        // Any dashed family whose count is neither 4 nor 6 is taken as type 1, the one with two
        // values.
        f.type = l.TY == 1 ? 0 : l.NC == 4 ? 2 : l.NC == 6 ? 3 : 1;
        f.zoom = l.MD & 1;
        f.solid = (l.MD >> 3) & 1;
        f.cap = std::clamp<int32_t>(l.LC, 0, 3);
        // Counts outside their ranges (old or damaged files) are brought into them, so that the
        // panel can be read back.
        f.intervals = std::clamp<int32_t>(l.NI, 1, kMaxIntervals);
        f.lines = std::clamp<int32_t>(l.NL, 1, f.intervals);
        f.thickness = l.fs;
        f.pattern = l.fc;
        f.offsetX = l.tx;
        f.offsetY = l.ty;
        f.stepX = l.px;
        f.stepY = l.py;
        // Rounded to five decimals, so that an angle typed as 45 does not come back from radians
        // with a tail of stray digits.
        f.inclination = std::round(l.xy / kDegree * 100000.0) / 100000.0;
        f.solidStart = l.c[0] >= 0;
        for (int i = 0; i < 6; ++i)
            f.values[i] = std::fabs(l.c[i]);
    }
    ShowNameAndUsed();
    // Opens on the first family in use. With none in use, highest is -1, the loop does not run and
    // family 0 is shown.
    const int32_t highest = HighestFamilyInUse();
    m_nFamily = 0;
    for (int32_t j = 0; j <= highest; ++j)
        if (m_families[j].use) {
            m_nFamily = j;
            break;
        }
    ShowFamilyTitle();
    // Set last, when the families are filled, since it lets ExchangeFields touch them.
    m_bLoaded = 1;
}

void CTabellaTrattDlg::UpdateControls() {
    UpdateCommonControls();
    const bool fields = FieldsEditable();
    // The use box depends on the style being editable, not on the family being in use; otherwise
    // an unused family could not be switched on.
    for (int id : {kFillSize, kFillSizeSpin, kZoomStyle, kUse})
        EnableControl(id, fields);
    const FillFamilyFields& f = m_families[m_nFamily];
    const bool family = fields && f.use;
    for (int id : {kStepX, kStepXSpin, kStepY, kStepYSpin, kOffsetX, kOffsetXSpin, kOffsetY, kOffsetYSpin, kInclination,
                   kInclinationSpin, kLines, kLinesSpin, kIntervals, kIntervalsSpin, kType, kThickness, kThicknessSpin,
                   kSolid, kZoomWidth, kCapFirst, kCapFirst + 1, kCapFirst + 2, kCapFirst + 3})
        EnableControl(id, family);
    EnableControl(kPattern, family && f.type >= 1);
    EnableControl(kPatternSpin, family && f.type >= 1);
    EnableControl(kSolidStart, family && f.type >= 1);
    for (int i = 0; i < 6; ++i) {
        // Each dashed type adds a pair of values: the first two boxes need type 1, the next two
        // type 2 and the last two type 3.
        const int32_t needs = i < 2 ? 1 : i < 4 ? 2 : 3;
        EnableControl(kValues[i], family && f.type >= needs);
        EnableControl(kValueSpins[i], family && f.type >= needs);
    }
}

BOOL CTabellaTrattDlg::ValidateFields() {
    const QString refusal = SizeRefusal(m_dSize);
    if (refusal.isEmpty()) return TRUE;
    ShellMessageBox(refusal, platform::MessageIcon::Exclamation);
    FocusControl(kFillSize);
    return FALSE;
}

// Reads the panel and stores it if the family's steps and angle are accepted. The result is false
// when a message is already waiting, when the panel cannot be read or when the steps are refused.
// A family not in use is not checked.
bool CTabellaTrattDlg::CheckHatchStep(int leftId, bool familyChange) {
    if (m_bStepCheckPending) return false;
    if (!UpdateData(TRUE)) return false;
    const FillFamilyFields& f = m_families[m_nFamily];
    const double a = f.inclination * kDegree;
    if (f.use && !IsHatchStepAccepted(f.stepX, f.stepY, a)) {
        // On a family change no box was left, so the angle picks the one to return to: step Y at
        // inclination 0, step X at 45. Otherwise the focus goes back to the box just left.
        m_nRefocusId = familyChange ? (std::sin(a) == 0 ? kStepY : kStepX) : leftId;
        m_bStepCheckPending = 1;
        // The message waits until the focus change that led here is over.
        QTimer::singleShot(kStepTimerMs, this, [this] {
            ShellMessageBox(kMsgPassoNullo, platform::MessageIcon::Exclamation);
            FocusControl(m_nRefocusId);
            // Cleared last, because showing the message and moving the focus can themselves make a
            // box lose the focus, and a second check must not start meanwhile.
            m_bStepCheckPending = 0;
        });
        return false;
    }
    StoreToData();
    return true;
}

void CTabellaTrattDlg::OnFamilySpin(int32_t delta) {
    // Must run before m_nFamily changes: it reads the panel into the family still shown, and
    // afterwards those values would land in the wrong one. A refusal keeps the page.
    if (!CheckHatchStep(0, true)) return;
    const int32_t before = m_nFamily;
    if (delta < 0)
        m_nFamily = std::min(m_nFamily + 1, std::min(HighestFamilyInUse() + 1, kFamiglieTratteggio - 1));
    else if (delta > 0)
        m_nFamily = std::max(m_nFamily - 1, 0);
    if (m_nFamily != before) {
        ShowFamilyTitle();
        UpdateControls();
        UpdateData(FALSE);
    }
    StoreToData();
}

void CTabellaTrattDlg::OnFillTypeChange() {
    if (!UpdateData(TRUE)) return;
    FillFamilyFields& f = m_families[m_nFamily];
    static constexpr double kPresets[4][6] = {
        {0, 0, 0, 0, 0, 0}, {0.5, 0.5, 0, 0, 0, 0}, {0.5, 0.2, 0.1, 0.2, 0, 0}, {0.5, 0.1, 0.1, 0.1, 0.1, 0.1}};
    // These presets already add up to 1, so the rebalancing below keeps them. A continuous line
    // takes no preset and gets its 1 and five zeros from RebalanceHatchFields.
    if (f.type >= 1) std::copy(std::begin(kPresets[f.type]), std::end(kPresets[f.type]), f.values);
    RebalanceHatchFields(f, 1);
    UpdateControls();
    UpdateData(FALSE);
    StoreToData();
}

void CTabellaTrattDlg::OnUseFamily() {
    if (!UpdateData(TRUE)) return;
    // Ticking or clearing the box can change the highest family in use, and with it the number of
    // pages.
    ShowFamilyTitle();
    UpdateControls();
    StoreToData();
}

BOOL CTabellaTrattDlg::OnCommand(int id, UINT notifyCode) {
    if (notifyCode == EN_KILLFOCUS) {
        if (id == kFillSize) {
            CheckLeftSize(kFillSize, m_dSize, Record().dm);
            return TRUE;
        }
        if (id == kStepX || id == kStepY || id == kInclination) {
            if (!m_bClosing) CheckHatchStep(id, false);
            return TRUE;
        }
        if (const int field = PatternField(id)) {
            if (!m_bClosing) {
                // Set before UpdateData, whose exchange uses it to rebalance around this box.
                // While the dialog is closing, neither happens.
                m_nLastPatternField = field;
                if (UpdateData(TRUE)) StoreToData();
            }
            return TRUE;
        }
        if (id == kOffsetX || id == kOffsetY || id == kIntervals || id == kLines || id == kPattern || id == kThickness) {
            if (!m_bClosing && UpdateData(TRUE)) {
                UpdateControls();
                StoreToData();
            }
            return TRUE;
        }
    }
    if (notifyCode == BN_CLICKED) {
        if (id == kUse) {
            OnUseFamily();
            return TRUE;
        }
        if ((id >= kCapFirst && id <= kCapFirst + 3) || id == kZoomWidth || id == kSolid || id == kSolidStart) {
            if (UpdateData(TRUE)) {
                UpdateControls();
                StoreToData();
            }
            return TRUE;
        }
        if (id == kZoomStyle) {
            OnFieldChanged();
            return TRUE;
        }
    }
    if (id == kType && notifyCode == CBN_SELCHANGE) {
        OnFillTypeChange();
        return TRUE;
    }
    return CTableDlg::OnCommand(id, notifyCode);
}

BOOL CTabellaTrattDlg::OnSpin(int id, int32_t delta) {
    if (id == kFamilySpin) {
        OnFamilySpin(delta);
        return FALSE;
    }
    return CTableDlg::OnSpin(id, delta);
}

// Changes the field behind a spin button without reading or writing the controls. False means that
// the id is none of this panel's value spins.
bool CTabellaTrattDlg::StepField(int id, int32_t delta) {
    FillFamilyFields& f = m_families[m_nFamily];
    const int32_t up = delta < 0 ? 1 : -1;
    const double factor = LinearFactor();
    for (int i = 0; i < 6; ++i)
        if (id == kValueSpins[i]) {
            f.values[i] = std::clamp(StepUnit(f.values[i], delta), 0.0, 1.0);
            RebalanceHatchFields(f, i + 1);
            return true;
        }
    switch (id) {
    case kThicknessSpin:
        f.thickness = StepInUnits(f.thickness, delta, factor);
        break;
    case kPatternSpin:
        f.pattern = StepInUnits(f.pattern, delta, factor);
        break;
    case kStepXSpin:
        f.stepX = StepInUnits(f.stepX, delta, factor);
        break;
    case kStepYSpin:
        f.stepY = StepInUnits(f.stepY, delta, factor);
        break;
    case kFillSizeSpin:
        m_dSize = StepInUnits(m_dSize, delta, factor);
        break;
    case kOffsetXSpin:
        f.offsetX = std::clamp(StepUnit(f.offsetX, delta), 0.0, 1.0);
        break;
    case kOffsetYSpin:
        f.offsetY = std::clamp(StepUnit(f.offsetY, delta), 0.0, 1.0);
        break;
    case kLinesSpin:
        // Lines and intervals limit each other: lines stop at the interval count, and below,
        // intervals stop at the line count. With both at 3, lines cannot go up and intervals
        // cannot go down.
        f.lines = std::clamp(f.lines + up, 1, f.intervals);
        break;
    case kIntervalsSpin:
        f.intervals = std::clamp(f.intervals + up, std::max(1, f.lines), kMaxIntervals);
        break;
    case kInclinationSpin:
        // Unlike the other spins, this one uses the size of delta, one degree per unit. Reaching
        // 360 or -360 wraps to 0.
        f.inclination -= delta;
        if (f.inclination >= 360) f.inclination -= 360;
        if (f.inclination <= -360) f.inclination += 360;
        break;
    default:
        return false;
    }
    return true;
}

void CTabellaTrattDlg::DrawPreview(StylePreviewRequest* request) {
    // Draws from the record, so an edit in m_families shows once CollectFields has written it
    // there.
    DrawStileFill(request->grc, Record(), PreviewRect(*request), request->scale, PreviewFlags(*request));
}
