/*
 * Edits dimension styles on eleven pages of controls that all work on one RecordStileQuota.
 * LoadCurrentStyle decodes the record into members, ExchangeFields moves these to and from the
 * controls, and CollectFields encodes them back into the record, which the preview draws. Most
 * controls are described by kFields, which ties a control to a byte of the record and a way to
 * encode it; colours, texts, numbers, text style, units and symbol shapes have their own paths.
 * LoadData must have created the page controls before OnInitDialog fills them. A change of page
 * needs ShowPage and UpdateControls, because only the controls of the current page are enabled by
 * their conditions.
 */
#include "cad/views/dim_style_table.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "cad/engine/database/module_record.h"
#include "cad/engine/database/style_record.h"
#include "cad/engine/database/view_record.h"
#include "cad/engine/database/view_styles.h"
#include "cad/engine/render/dimension_marks.h"
#include "cad/engine/render/style_previews.h"
#include "cad/shell/angle_unit_dialog.h"
#include "cad/shell/engine_text.h"
#include "cad/shell/linear_unit_dialog.h"
#include "cad/shell/shell_message.h"
#include "cad/shell/unit_exchange.h"
#include "cad/shell/unit_records.h"
#include "cad/views/color_style_table.h"
#include "cad/views/style_preview.h"
#include "cad/views/style_samples.h"
#include "cad/views/value_dialogs.h"
#include "platform/ui/resource_strings.h"
#include "platform/ui/whole_chars_text.h"
#include "platform/ui/win_app.h"

namespace {

// Controls of template 160.
constexpr int kPreview = 1200;
constexpr int kModeCombo = 1207;
constexpr int kSize = 1201;
constexpr int kSizeSpin = 1202;
constexpr int kZoom = 1203;
constexpr int kStrip = 1261;
constexpr int kPageSpin = 1255;

constexpr TableDlgConstants kDimTable{
    .kind = kStileQuota,
    .viewStyleCode = 14,
    .rows = 4,
    .listId = 1189,
    .nameEditId = 1193,
    .scaleEditId = 1191,
    .scaleSpinId = 1192,
    .attributesId = 1199,
    .usedLabelId = 1190,
    .firstAttributeId = kSize,
    .applyId = 1194,
    .newId = 1196,
    .deleteId = 1198,
    .saveId = 1195,
    .loadId = 1197,
    .previewId = kPreview,
    .previewSection = "TSQPreview",
    .dialogSection = "TSQTable",
    .fileSection = "QuotaStyle",
};

constexpr int32_t kStrFirstPage = 267;
constexpr int32_t kMsgMaggioreUgualeZero = 2107;
constexpr int32_t kDimViewBackground = 101;
constexpr int kFace = 3008;

// The page templates in page order.
constexpr int32_t kPageTemplates[kPagineQuota] = {161, 163, 164, 162, 170, 171, 168, 169, 165, 166, 167};

// The record's places: offsets as the record is stored.
static_assert(offsetof(RecordStileQuota, SG) == 16 && offsetof(RecordStileQuota, MK) == 76);
// kFields, kColours, kTexts and kNumberOffsets address the record by plain byte offsets. If a
// member moves, these checks stop the build before a control can write into the wrong bytes.
static_assert(offsetof(RecordStileQuota, L1) == 116 && offsetof(RecordStileQuota, T1) == 132);
static_assert(offsetof(RecordStileQuota, Tm) == 160 && offsetof(RecordStileQuota, NT) == 184);
static_assert(offsetof(RecordStileQuota, SP) == 188 && offsetof(RecordStileQuota, ST) == 284);
static_assert(offsetof(RecordStileQuota, UL) == 428 && offsetof(RecordStileQuota, UA) == 524);

// The kind decides how a byte is exchanged, stored, loaded and stepped, so a new kind needs a look
// at four switches. ExchangeFields treats unlisted kinds as percentages, StepField refuses them,
// and CollectFields and LoadCurrentStyle pass over them.
enum class Kind : uint8_t {
    Bit,       // a switch bit of a byte
    Thick,     // thickness code, % D
    Percent,   // unsigned integer % D, 0-250
    Signed,    // signed integer % D, -125..125
    Spacing,   // signed byte in steps of 2 % D
    Height,    // integer % H, 1-250
    Rotation,  // four radios: bits 1-2 of the byte
    Position,  // radios of the text position: along the line (and the cell, kept beside it)
    Tolerance, // two radios: bit 0 set selects the first
};

// A spin of 0 means the field has none, and mask is used by Kind::Bit alone. Several fields may
// share one byte, such as byte 132 with its four switches on pages 8, 9 and 10, so storing one
// must keep the bits of the others.
struct Field {
    int id;
    int spin;
    Kind kind;
    int offset;
    uint8_t mask;
    int page;
};

constexpr int kCellFirst = 2820; // the nine cell radios of the text position

// Every field of the pages but the shapes, colours, texts, numbers, text style and units.
constexpr Field kFields[] = {
    // 0: dimension line
    {2002, 0, Kind::Bit, 116, 1, 0}, {2008, 0, Kind::Bit, 116, 2, 0}, {2005, 0, Kind::Bit, 116, 4, 0},
    {2000, 2001, Kind::Thick, 117, 0, 0}, {2003, 2004, Kind::Percent, 118, 0, 0},
    {2006, 2007, Kind::Percent, 119, 0, 0}, {2016, 2017, Kind::Spacing, 120, 0, 0},
    {1337, 0, Kind::Bit, 121, 1, 0}, {1338, 0, Kind::Rotation, 121, 0, 0},
    // 1, 2: symbols
    {2220, 0, Kind::Bit, 77, 1, 1}, {2221, 0, Kind::Bit, 77, 2, 1}, {2222, 0, Kind::Bit, 77, 4, 1},
    {2205, 2206, Kind::Thick, 79, 0, 1}, {2208, 2209, Kind::Percent, 80, 0, 1},
    {2207, 2210, Kind::Percent, 81, 0, 1}, {2211, 2212, Kind::Percent, 82, 0, 1},
    {2218, 2219, Kind::Percent, 83, 0, 1},
    {2320, 0, Kind::Bit, 97, 1, 2}, {2321, 0, Kind::Bit, 97, 2, 2}, {2322, 0, Kind::Bit, 97, 4, 2},
    {2305, 2306, Kind::Thick, 99, 0, 2}, {2308, 2309, Kind::Percent, 100, 0, 2},
    {2307, 2310, Kind::Percent, 101, 0, 2}, {2311, 2312, Kind::Percent, 102, 0, 2},
    {2318, 2319, Kind::Percent, 103, 0, 2},
    // 3, 4, 5: first, intermediate and last marks
    {2121, 0, Kind::Bit, 16, 1, 3}, {2123, 0, Kind::Bit, 16, 2, 3}, {2122, 0, Kind::Bit, 17, 1, 3},
    {2124, 0, Kind::Bit, 17, 2, 3}, {2105, 0, Kind::Bit, 19, 1, 3}, {2102, 0, Kind::Bit, 19, 2, 3},
    {2125, 0, Kind::Bit, 19, 4, 3}, {2100, 2101, Kind::Thick, 20, 0, 3},
    {2106, 2110, Kind::Percent, 21, 0, 3}, {2103, 2112, Kind::Percent, 22, 0, 3},
    {2133, 2134, Kind::Signed, 23, 0, 3},
    {2421, 0, Kind::Bit, 36, 1, 4}, {2423, 0, Kind::Bit, 36, 2, 4}, {2422, 0, Kind::Bit, 37, 1, 4},
    {2424, 0, Kind::Bit, 37, 2, 4}, {2405, 0, Kind::Bit, 39, 1, 4}, {2402, 0, Kind::Bit, 39, 2, 4},
    {2425, 0, Kind::Bit, 39, 4, 4}, {2400, 2401, Kind::Thick, 40, 0, 4},
    {2406, 2410, Kind::Percent, 41, 0, 4}, {2403, 2412, Kind::Percent, 42, 0, 4},
    {1331, 1332, Kind::Signed, 43, 0, 4},
    {2521, 0, Kind::Bit, 56, 1, 5}, {2523, 0, Kind::Bit, 56, 2, 5}, {2522, 0, Kind::Bit, 57, 1, 5},
    {2524, 0, Kind::Bit, 57, 2, 5}, {2505, 0, Kind::Bit, 59, 1, 5}, {2502, 0, Kind::Bit, 59, 2, 5},
    {2525, 0, Kind::Bit, 59, 4, 5}, {2500, 2501, Kind::Thick, 60, 0, 5},
    {2506, 2510, Kind::Percent, 61, 0, 5}, {2503, 2512, Kind::Percent, 62, 0, 5},
    {1334, 1335, Kind::Signed, 63, 0, 5},
    // 6: text placement
    {2801, 0, Kind::Bit, 133, 1, 6}, {2802, 0, Kind::Bit, 133, 2, 6}, {2804, 0, Kind::Bit, 134, 1, 6},
    {2805, 0, Kind::Rotation, 134, 0, 6}, {2817, 0, Kind::Position, 135, 0, 6},
    {2811, 2812, Kind::Signed, 138, 0, 6}, {2814, 2815, Kind::Signed, 139, 0, 6},
    // 8: prefix and suffix, 9: tolerance, 10: units
    {2601, 0, Kind::Bit, 132, 2, 8}, {2603, 2604, Kind::Height, 143, 0, 8},
    {2607, 0, Kind::Bit, 132, 4, 8}, {2609, 2610, Kind::Height, 146, 0, 8},
    {2701, 0, Kind::Bit, 132, 8, 9}, {2703, 2704, Kind::Height, 149, 0, 9},
    {1482, 0, Kind::Tolerance, 136, 0, 9}, {1480, 0, Kind::Bit, 136, 2, 9}, {1481, 0, Kind::Bit, 136, 4, 9},
    {2901, 0, Kind::Bit, 132, 1, 10}, {2903, 2904, Kind::Height, 140, 0, 10},
};
constexpr int kFieldCount = static_cast<int>(std::size(kFields));
static_assert(kFieldCount + 1 <= 128);
// Value() also uses the slot after this one as a spare for ids that are not in the table, so
// m_values needs room for two more than the fields.
constexpr int kCellIndex = kFieldCount; // the position's cell, kept after the fields

// Eight bytes belong to each group: the primary colour at offset and the secondary one 4 bytes
// later. The first group thus fills bytes 124-131, right up to T1 at 132.
struct ColourGroup {
    int button;
    int sample;
    int offset;
};
constexpr ColourGroup kColours[7] = {{2024, 2023, 124}, {2223, 2224, 84},  {2323, 2324, 104}, {2130, 2131, 24},
                                     {2430, 2431, 44},  {2530, 2531, 64}, {2829, 2830, 152}};

// maximum counts UTF-16 units, and the slots lie end to end: 16 units from 188 reach 220, where
// the next text starts, and the last one ends at 284, where ST begins. A larger maximum would run
// into the neighbour.
struct TextField {
    int id;
    int offset;
    int lengthOffset;
    int maximum;
};
constexpr TextField kTexts[4] = {{2614, 188, 184, 16}, {2613, 220, 185, 16}, {2718, 252, 186, 8}, {2719, 268, 187, 8}};
constexpr int kNumbers[3] = {2908, 2720, 2721};
constexpr int kNumberOffsets[3] = {160, 168, 176};

// The text style page.
constexpr int kFaceHeight = 3009, kFaceHeightSpin = 3024;
constexpr int kDeformation = 3010, kDeformationSpin = 3023;
constexpr int kWidthFactor = 3011, kWidthFactorSpin = 3025;
constexpr int kSpacingB = 3012, kSpacingBSpin = 3026;
constexpr int kSpacingH = 3013, kSpacingHSpin = 3027;
constexpr int kTextThickness = 1355, kTextThicknessSpin = 1356;
constexpr int kTextSwitches[8] = {3014, 3016, 3017, 3022, 3019, 3018, 3020, 3021};

// Finds a field by its edit or by its spin, so callers compare f->id or f->spin with the id to
// learn which one it was. Spins of 0 are skipped so that they do not match an id of 0.
const Field* FindField(int id) {
    for (const Field& f : kFields)
        if (f.id == id || (f.spin != 0 && f.spin == id)) return &f;
    return nullptr;
}

int FieldIndex(const Field* f) {
    return static_cast<int>(f - kFields);
}

double StepWithin(double value, double step, double low, double high) {
    return std::clamp(std::round((value + step) * 1000.0) / 1000.0, low, high);
}

} // namespace

// Fits 0-20 into one byte with two step sizes: codes 0-100 cover 0 to 5 in steps of 0.05, codes
// 100-250 cover 5 to 20 in steps of 0.1. So 1.25 becomes 25, and 7.3 becomes 100 + 23 = 123.
// Values between steps are rounded, and values out of range are clamped first.
uint8_t EncodeThickness(double t) {
    t = std::clamp(t, 0.0, 20.0);
    if (t < 5) return static_cast<uint8_t>(std::lround(t / 0.05));
    return static_cast<uint8_t>(100 + std::lround((t - 5) / 0.1));
}

// Both formulas give 5 at code 100, so the two ranges join without a gap. Codes 251-255, which
// EncodeThickness does not produce, decode to slightly more than 20.
double DecodeThickness(uint8_t b) {
    return b <= 100 ? b * 0.05 : (b - 100) * 0.1 + 5;
}

CTabellaQuotaDlg::CTabellaQuotaDlg(QWidget* parent) : CTableDlg(160, kDimTable, parent) {}

CTabellaQuotaDlg::~CTabellaQuotaDlg() = default;

RecordStileQuota& CTabellaQuotaDlg::Record() {
    return *reinterpret_cast<RecordStileQuota*>(StyleRecord());
}

// Returns a reference for every id: the cell radios have their own slot, and an unknown id gets
// the spare one, so that a stray id does not touch a real field.
double& CTabellaQuotaDlg::Value(int id) {
    if (id == kCellFirst) return m_values[kCellIndex];
    const Field* f = FindField(id);
    return m_values[f ? FieldIndex(f) : kCellIndex + 1];
}

bool CTabellaQuotaDlg::On(int id) {
    return Value(id) != 0;
}

void CTabellaQuotaDlg::LoadData() {
    // The pages' controls sit inside the strip, below its title band; each page keeps its own.
    QWidget* strip = GetDlgItem(kStrip);
    // Without the strip no pages are created and m_pageControls stays empty, which UpdateControls
    // checks for.
    if (!strip) return;
    m_strip.SubclassDlgItem(strip);
    m_strip.Init(kPagineQuota, GetDlgItem(kPageSpin), kStrFirstPage, this);
    // A click on a page's tab shows that page, as the spin does.
    m_strip.onPageChosen = [this](int32_t page) {
        ShowPage(page);
        UpdateControls();
        UpdateData(FALSE);
    };
    // The first Init comes before this line because the place of the pages depends on the height
    // of the strip's tab.
    const QPoint at = strip->geometry().topLeft() + QPoint(4, 12 + m_strip.TabRect().height());
    m_pageControls.assign(kPagineQuota, {});
    for (int32_t page = 0; page < kPagineQuota; ++page) {
        // New controls are appended to Controls(), so those from the old size onwards are the ones
        // this template has just added. The slice is copied per page for ShowPage and
        // UpdateControls.
        const size_t before = Controls().size();
        CreateChildControls(kPageTemplates[page], 0, at.x(), at.y());
        m_pageControls[page].assign(Controls().begin() + static_cast<std::ptrdiff_t>(before), Controls().end());
    }
    std::vector<QWidget*> pages;
    for (const auto& controls : m_pageControls)
        pages.insert(pages.end(), controls.begin(), controls.end());
    FitStripToPages(kStrip, pages);
    FitStripHeightToPages(kStrip, pages);
    // Set up once more, now that the strip has been fitted to the pages.
    m_strip.Init(kPagineQuota, GetDlgItem(kPageSpin), kStrFirstPage, this);
}

BOOL CTabellaQuotaDlg::OnInitDialog() {
    CTableDlg::OnInitDialog();
    if (auto* combo = qobject_cast<QComboBox*>(GetDlgItem(kModeCombo))) {
        combo->clear();
        combo->addItems({QStringLiteral("Lineare"), QStringLiteral("Angolare"), QStringLiteral("Coordinata"),
                         QStringLiteral("Raggio"), QStringLiteral("Diametro"), QStringLiteral("Direttrice"),
                         QStringLiteral("Lineare (Linea di base)"), QStringLiteral("Angolare (Linea di base)")});
    }
    // If the face list cannot be filled, the set-up ends here. The shape lists are then not
    // created, which is one reason why m_pShapes is tested before each use.
    if (!FillFaceCombo(kFace)) return TRUE;
    ShowFace(kFace, m_text.face);
    for (int i = 0; i < 7; ++i)
        m_samples[i].SubclassDlgItem(GetDlgItem(kColours[i].sample));
    ShowColours();
    for (int symbol = 0; symbol < 2; ++symbol) {
        auto* list = qobject_cast<QListWidget*>(GetDlgItem(symbol == 0 ? 2200 : 2300));
        if (!list) continue;
        auto* shapes = new CStyleShapeList(list, 4, m_nShapes);
        const int scrollBar = m_nShapes > 8 ? list->style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 0;
        // The cells are sized for 4 columns and 2 visible rows. More than 8 shapes need scrolling,
        // so the width of the scroll bar is taken off first to keep the fourth column in view.
        shapes->m_nCellWidth = std::max(4, (list->viewport()->width() - scrollBar) / 4);
        shapes->m_nCellHeight = std::max(4, list->viewport()->height() / 2);
        shapes->drawShape = [](uint8_t* grc, const RECT& r, int32_t shape) {
            ParametriMark mark{};
            // Each cell is drawn from an otherwise zeroed mark that carries only the shape number,
            // so the catalogue looks the same whatever the current style holds.
            mark.tipo = shape;
            double scale = 1.0;
            DrawStileMark(grc, mark, RettangoloPixel{r.left, r.top, r.right, r.bottom}, scale,
                          kPreviewScalaFissa | kPreviewCampione);
        };
        shapes->picked = [this, shapes](int32_t row, int32_t column) {
            // The controls are read before the new shape is selected, and a pick is ignored when
            // the fields may not be edited or hold something that cannot be read. UpdateControls
            // follows because the shape decides which edits of the page apply.
            if (!FieldsEditable() || !UpdateData(TRUE)) return;
            shapes->m_nRow = row;
            shapes->m_nColumn = column;
            shapes->Select(shapes->Shape());
            UpdateControls();
            StoreToData();
        };
        const int32_t shape = Record().MK[symbol].TY;
        // Shapes count from 1 and cells from 0, in rows of 4: shape 7 is row 1, column 2. A shape
        // number outside the list is brought to the nearest end.
        shapes->m_nRow = (std::clamp<int32_t>(shape, 1, m_nShapes) - 1) / 4;
        shapes->m_nColumn = (std::clamp<int32_t>(shape, 1, m_nShapes) - 1) % 4;
        shapes->Fill();
        m_pShapes[symbol] = shapes;
    }
    ShowPage(0);
    UpdateControls();
    UpdateData(FALSE);
    return TRUE;
}

void CTabellaQuotaDlg::ShowPage(int32_t page) {
    // Only visibility changes here. The controls of the other pages stay alive and go on taking
    // part in ExchangeFields, so values on hidden pages are kept.
    m_nPage = std::clamp(page, 0, kPagineQuota - 1);
    for (int32_t p = 0; p < static_cast<int32_t>(m_pageControls.size()); ++p)
        for (QWidget* control : m_pageControls[p])
            control->setVisible(p == m_nPage);
    m_strip.SetPage(m_nPage);
}

void CTabellaQuotaDlg::ShowColours() {
    int32_t background = static_cast<int32_t>(RGB(255, 255, 255));
    if (m_pModule && m_pModule->grc) LoadValueGRC(*m_pModule, &background, kDimViewBackground);
    for (int i = 0; i < 7; ++i) {
        m_samples[i].m_first = m_colours[i][0];
        m_samples[i].m_second = m_colours[i][1];
        m_samples[i].m_frame = static_cast<uint32_t>(background);
        m_samples[i].m_nMode = 2;
        if (QWidget* sample = GetDlgItem(kColours[i].sample)) sample->update();
    }
}

void CTabellaQuotaDlg::ExchangeFields(CDataExchange* pDX) {
    DDX_UnitLength(pDX, kSize, m_dSize);
    DDX_CBIndex(pDX, kModeCombo, m_nKindIndex);
    DDX_Check(pDX, kZoom, m_bZoom);
    // Until the dialog is initialised only the three controls above take part; the page controls
    // wait until OnInitDialog has prepared them.
    if (!m_bInitialized) return;
    for (const Field& f : kFields) {
        double& value = m_values[FieldIndex(&f)];
        // The radio and check exchanges work on integers while m_values holds doubles. The
        // truncated copy is used for those kinds only; the numeric kinds exchange the double
        // itself.
        int32_t index = static_cast<int32_t>(value);
        switch (f.kind) {
        case Kind::Bit:
            DDX_Check(pDX, f.id, index);
            value = index;
            break;
        case Kind::Rotation:
        case Kind::Tolerance:
            DDX_Radio(pDX, f.id, index);
            value = std::max(0, index);
            break;
        case Kind::Position: {
            DDX_Radio(pDX, f.id, index);
            value = std::max(0, index);
            // The text position is made of two radio groups held in two slots, though it shares
            // one byte in the record. A group with nothing chosen gives -1, which becomes 0.
            int32_t cell = static_cast<int32_t>(m_values[kCellIndex]);
            DDX_Radio(pDX, kCellFirst, cell);
            m_values[kCellIndex] = std::max(0, cell);
            break;
        }
        default:
            DDX_Percent(pDX, f.id, value);
            break;
        }
    }
    for (int i = 0; i < 4; ++i) {
        // A key or a paste past what the style record keeps is said so where it is typed.
        LimitTextField(GetDlgItem(kTexts[i].id), kTexts[i].maximum);
        pDX->PrepareEditCtrl(kTexts[i].id);
        DDX_Text(pDX, kTexts[i].id, m_strTexts[i]);
        // Checked again when reading, in case a longer text reached the edit in spite of the
        // limit. Failing the exchange keeps such a text out of the record.
        if (pDX->m_bSaveAndValidate && m_strTexts[i].size() > kTexts[i].maximum) {
            AfxMessageBox(QStringLiteral("Immettere non più di %1 caratteri.").arg(kTexts[i].maximum));
            pDX->Fail();
        }
    }
    for (int i = 0; i < 3; ++i)
        DDX_Number(pDX, kNumbers[i], m_dNumbers[i]);
    // The measure text's style.
    int32_t* const switches[8] = {&m_text.bold, &m_text.italic,       &m_text.solid,      &m_text.border,
                                  &m_text.zoom, &m_text.proportional, &m_text.upsideDown, &m_text.reversed};
    // Pairs each pointer with the control at the same index of kTextSwitches, so the two arrays
    // must keep one order.
    for (int i = 0; i < 8; ++i)
        DDX_Check(pDX, kTextSwitches[i], *switches[i]);
    DDX_UnitLength(pDX, kFaceHeight, m_text.height);
    DDX_Number(pDX, kDeformation, m_text.deformation);
    DDX_Number(pDX, kWidthFactor, m_text.widthFactor);
    DDX_Number(pDX, kSpacingB, m_text.spacingB);
    DDX_Number(pDX, kSpacingH, m_text.spacingH);
    DDX_Percent(pDX, kTextThickness, m_text.thickness);
}

StyleEntryBlock* CTabellaQuotaDlg::CollectFields() {
    RecordStileQuota& r = Record();
    auto* bytes = reinterpret_cast<uint8_t*>(&r);
    r.dm = m_dSize;
    // The kind is stored in tens: combo index 2 becomes 30, and the highest, 7, becomes 80, which
    // still fits the signed byte.
    r.TY = static_cast<int8_t>(10 * (std::clamp(m_nKindIndex, 0, 7) + 1));
    // Only bit 0 belongs to the zoom switch; the rest of MD is carried over.
    r.MD = static_cast<uint8_t>((r.MD & ~1) | (m_bZoom ? 1 : 0));
    for (const Field& f : kFields) {
        const double value = m_values[FieldIndex(&f)];
        uint8_t& b = bytes[f.offset];
        switch (f.kind) {
        case Kind::Bit:
            // Changes the masked bit and leaves the rest of the byte alone, since other fields may
            // have their switches in it.
            b = static_cast<uint8_t>(value != 0 ? (b | f.mask) : (b & ~f.mask));
            break;
        case Kind::Thick:
            b = EncodeThickness(value);
            break;
        case Kind::Percent:
            b = static_cast<uint8_t>(std::clamp(std::lround(value), 0L, 250L));
            break;
        case Kind::Height:
            b = static_cast<uint8_t>(std::clamp(std::lround(value), 0L, 250L));
            break;
        case Kind::Signed:
            // Negative values go in as two's complement: -3 is stored as 0xFD, and
            // LoadCurrentStyle gets it back by casting to int8_t.
            b = static_cast<uint8_t>(static_cast<int8_t>(std::clamp(std::lround(value), -125L, 125L)));
            break;
        case Kind::Spacing:
            // Storing half the value doubles the range of the signed byte: 30 is kept as 15, and
            // the limits of 125 correspond to the 250 that StepField allows. Odd values are
            // rounded to a step of 2.
            b = static_cast<uint8_t>(static_cast<int8_t>(std::clamp(std::lround(value / 2), -125L, 125L)));
            break;
        case Kind::Rotation:
            // The choice 0-3 goes to bits 1-2, so choice 3 sets 0x06. Bit 0 is preserved because
            // it is a switch of its own, such as control 1337 in byte 121.
            b = static_cast<uint8_t>((b & ~0x06) | ((static_cast<int>(value) & 3) << 1));
            break;
        case Kind::Position:
            // Place and cell share the byte as tens and units, the cell counted from 1: place 1
            // with cell 4 gives 15. The units digit is thus 1-9 and never 0.
            b = static_cast<uint8_t>(10 * std::clamp(static_cast<int>(value), 0, 2) +
                                     std::clamp(static_cast<int>(m_values[kCellIndex]), 0, 8) + 1);
            break;
        case Kind::Tolerance:
            // Inverted on purpose: the first radio, value 0, is the one that sets the bit.
            // LoadCurrentStyle inverts it the same way.
            b = static_cast<uint8_t>(value == 0 ? (b | 1) : (b & ~1));
            break;
        }
    }
    // The fixed zero bytes of the groups.
    for (GruppoLineeQuota& g : r.SG)
        g.riservato = 0;
    for (SimboloQuota& s : r.MK) {
        s.riservato = 0;
        s.HB = 0;
    }
    r.T5 = 0;
    r.riservato2 = 0;
    // These two bytes lie between the last field of the dimension line, at 121, and its colours at
    // 124.
    bytes[122] = bytes[123] = 0;
    // Without a shape list the record keeps the shape it already had.
    for (int symbol = 0; symbol < 2; ++symbol)
        if (m_pShapes[symbol]) r.MK[symbol].TY = static_cast<int8_t>(m_pShapes[symbol]->Shape());
    for (int i = 0; i < 7; ++i) {
        std::memcpy(bytes + kColours[i].offset, &m_colours[i][0], 4);
        std::memcpy(bytes + kColours[i].offset + 4, &m_colours[i][1], 4);
    }
    for (int i = 0; i < 4; ++i) {
        const std::u16string text =
            platform::LeftWholeChars(m_strTexts[i], kTexts[i].maximum).toStdU16String();
        // The whole slot is cleared before copying, so nothing of a longer earlier text stays
        // behind the new one. For "mm" 4 bytes are copied and the length byte becomes 2. The text
        // was cut to the slot's maximum above, so the copy cannot overrun it.
        std::memset(bytes + kTexts[i].offset, 0, static_cast<size_t>(kTexts[i].maximum) * 2);
        std::memcpy(bytes + kTexts[i].offset, text.data(), text.size() * 2);
        bytes[kTexts[i].lengthOffset] = static_cast<uint8_t>(text.size());
    }
    for (int i = 0; i < 3; ++i)
        std::memcpy(bytes + kNumberOffsets[i], &m_dNumbers[i], 8);
    TakeFace(kFace, m_text.face);
    TextFieldsToRecord(m_text, r.ST);
    // The units are copied as raw bytes, with the size of the member arrays, so these must match
    // the units in the record.
    std::memcpy(&r.UL, m_linearUnit, sizeof m_linearUnit);
    std::memcpy(&r.UA, m_angleUnit, sizeof m_angleUnit);
    // Has to follow the loops above, because the call is given the line groups and the symbols and
    // both must already hold the new values.
    for (GruppoLineeQuota& g : r.SG)
        QuoteRiduzioni(g, r.MK);
    CollectName();
    return &m_current;
}

void CTabellaQuotaDlg::LoadCurrentStyle() {
    CTableDlg::LoadCurrentStyle();
    const RecordStileQuota& r = Record();
    const auto* bytes = reinterpret_cast<const uint8_t*>(&r);
    m_dSize = r.dm;
    // Only exact tens from 10 to 80 are accepted: 30 gives index 2, while 35 or 90 falls back to
    // index 0.
    m_nKindIndex = (r.TY >= 10 && r.TY <= 80 && r.TY % 10 == 0) ? r.TY / 10 - 1 : 0;
    m_bZoom = r.MD & 1;
    for (const Field& f : kFields) {
        double& value = m_values[FieldIndex(&f)];
        const uint8_t b = bytes[f.offset];
        switch (f.kind) {
        case Kind::Bit:
            value = (b & f.mask) ? 1 : 0;
            break;
        case Kind::Thick:
            value = DecodeThickness(b);
            break;
        case Kind::Percent:
        case Kind::Height:
            value = b;
            break;
        case Kind::Signed:
            value = static_cast<int8_t>(b);
            break;
        case Kind::Spacing:
            // Undoes the halving of CollectFields: byte 0xF1 is -15 as a signed byte and shows as
            // -30.
            value = 2.0 * static_cast<int8_t>(b);
            break;
        case Kind::Rotation:
            value = (b >> 1) & 3;
            break;
        case Kind::Position:
            value = std::clamp(b / 10, 0, 2);
            // For byte 15 this gives cell 4, with place 1 from the line above. A byte of 0, which
            // has no valid cell digit, is clamped to cell 0.
            m_values[kCellIndex] = std::clamp(b % 10 - 1, 0, 8);
            break;
        case Kind::Tolerance:
            value = (b & 1) ? 0 : 1;
            break;
        }
    }
    for (int i = 0; i < 7; ++i) {
        std::memcpy(&m_colours[i][0], bytes + kColours[i].offset, 4);
        std::memcpy(&m_colours[i][1], bytes + kColours[i].offset + 4, 4);
    }
    for (int i = 0; i < 4; ++i) {
        // The length byte comes from the record and may be larger than the slot, so it is limited
        // before it decides how much is read.
        const int length = std::clamp<int>(bytes[kTexts[i].lengthOffset], 0, kTexts[i].maximum);
        m_strTexts[i] = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes + kTexts[i].offset), length);
    }
    for (int i = 0; i < 3; ++i)
        std::memcpy(&m_dNumbers[i], bytes + kNumberOffsets[i], 8);
    TextFieldsFromRecord(r.ST, m_text);
    std::memcpy(m_linearUnit, &r.UL, sizeof m_linearUnit);
    std::memcpy(m_angleUnit, &r.UA, sizeof m_angleUnit);
    // A style can be loaded before OnInitDialog has created the shape lists; OnInitDialog then
    // takes the shapes from the record itself.
    for (int symbol = 0; symbol < 2; ++symbol)
        if (m_pShapes[symbol]) m_pShapes[symbol]->Select(r.MK[symbol].TY);
    ShowNameAndUsed();
    if (m_bInitialized) {
        ShowFace(kFace, m_text.face);
        ShowColours();
    }
}

void CTabellaQuotaDlg::UpdateControls() {
    UpdateCommonControls();
    const bool fields = FieldsEditable();
    for (int id : {kSize, kSizeSpin, kPreview, kModeCombo, kZoom})
        EnableControl(id, fields);
    if (m_pageControls.empty()) return;
    // The whole page is enabled or disabled first; the conditions below then narrow it. Each goes
    // through need, which also requires fields, so none of them can enable a control of a style
    // that may not be edited.
    for (QWidget* control : m_pageControls[m_nPage])
        control->setEnabled(fields);
    const auto need = [this, fields](std::initializer_list<int> ids, bool condition) {
        for (int id : ids)
            EnableControl(id, fields && condition);
    };
    switch (m_nPage) {
    case 0:
        need({2003, 2004, 1337, 1338, 1339, 1340, 1341}, On(2002));
        need({2006, 2007}, On(2005));
        break;
    case 1:
    case 2: {
        const int symbol = m_nPage - 1;
        // Bits 1, 2, 4 and 8 each stand for one edit with its spin. All four are on by default, so
        // without a shape list nothing is held back.
        int32_t mask = 15;
        if (m_pShapes[symbol]) ValoreModelloMark_STI_FS(m_pShapes[symbol]->Shape(), mask);
        // The two symbol pages use the same id layout 100 apart, so b + 8 is 2208 on page 1 and
        // 2308 on page 2.
        const int b = symbol == 0 ? 2200 : 2300;
        need({b + 8, b + 9}, mask & 1);
        need({b + 7, b + 10}, mask & 2);
        need({b + 11, b + 12}, mask & 4);
        need({b + 18, b + 19}, mask & 8);
        break;
    }
    case 3:
    case 4:
    case 5: {
        // Each row serves one page, from page 3 on, and holds three groups of a switch followed by
        // its edit and spin. On page 3 switch 2105 governs 2106 and 2110.
        static constexpr int kMarks[3][9] = {{2105, 2106, 2110, 2102, 2103, 2112, 2125, 2133, 2134},
                                             {2405, 2406, 2410, 2402, 2403, 2412, 2425, 1331, 1332},
                                             {2505, 2506, 2510, 2502, 2503, 2512, 2525, 1334, 1335}};
        const int* m = kMarks[m_nPage - 3];
        // The third switch chooses between two pairs: with the second switch on, either its own
        // pair or the pair of the third is enabled, never both. With the second switch off, the
        // third is disabled as well.
        const bool outer = On(m[0]), inner = On(m[3]), automatic = On(m[6]);
        need({m[1], m[2]}, outer);
        need({m[4], m[5]}, inner && !automatic);
        need({m[7], m[8]}, inner && automatic);
        need({m[6]}, inner);
        break;
    }
    case 8:
        need({2603, 2604, 2614}, On(2601));
        need({2609, 2610, 2613}, On(2607));
        break;
    case 9: {
        // Value 0 of control 1482 means the first of the two radios. It opens the text edits, each
        // still behind its own switch, while the other radio opens the two numbers.
        const bool tolerance = On(2701), text = Value(1482) == 0;
        need({2703, 2704, 1482, 1483, 1480, 1481}, tolerance);
        need({2718}, tolerance && text && On(1480));
        need({2719}, tolerance && text && On(1481));
        need({2720, 2721, 2705}, tolerance && !text);
        break;
    }
    case 10:
        need({2903, 2904}, On(2901));
        break;
    default:
        break;
    }
}

BOOL CTabellaQuotaDlg::ValidateFields() {
    // The rules a dimension style read from a file is checked with (ResetDamagedDimensionStyle).
    int focus = 0;
    // The checks run in a fixed order and stop at the first refusal, so one message is shown and
    // the focus goes to the control it speaks of. A focus of 0 means that nothing was refused.
    QString message = SizeRefusal(m_dSize);
    if (!message.isEmpty())
        focus = kSize;
    else
        focus = RefusedTextField(
            m_text, {kFaceHeight, kWidthFactor, kDeformation, kSpacingB, kSpacingH, kTextThickness}, message);
    if (focus == 0 && m_dNumbers[0] < 0) {
        focus = kNumbers[0];
        message = ShellString(kMsgMaggioreUgualeZero);
    }
    if (focus == 0) return TRUE;
    ShellMessageBox(message, platform::MessageIcon::Exclamation);
    FocusControl(focus);
    return FALSE;
}

void CTabellaQuotaDlg::OnColour(int group) {
    // Takes in what has been typed before the colour dialog opens, so that StoreToData does not
    // run with older values. If the edits cannot be read, the dialog is not opened.
    if (!UpdateData(TRUE)) return;
    CStileColoreDlg dialog(this);
    dialog.m_colours.Set(static_cast<int32_t>(m_colours[group][0]), static_cast<int32_t>(m_colours[group][1]));
    int32_t background = static_cast<int32_t>(RGB(255, 255, 255));
    if (m_pModule && m_pModule->grc) LoadValueGRC(*m_pModule, &background, kDimViewBackground);
    dialog.m_frame = static_cast<uint32_t>(background);
    // The colours are edited in the dialog's own copy, so cancelling leaves the group and the
    // record untouched.
    if (dialog.DoModal() != IDOK) return;
    m_colours[group][0] = static_cast<uint32_t>(dialog.m_colours.Primary());
    m_colours[group][1] = static_cast<uint32_t>(dialog.m_colours.Secondary());
    ShowColours();
    StoreToData();
}

void CTabellaQuotaDlg::OnUnits(bool linear) {
    if (linear) {
        CUnitaMisuraLin dialog(this);
        std::memcpy(&dialog.m_unit, m_linearUnit, sizeof m_linearUnit);
        if (dialog.DoModal() != IDOK) return;
        std::memcpy(m_linearUnit, &dialog.m_unit, sizeof m_linearUnit);
    } else {
        CUnitaMisuraAng dialog(this);
        std::memcpy(&dialog.m_unit, m_angleUnit, sizeof m_angleUnit);
        // The dialog shows its angles in the unit it edits.
        AngleUnit* own = g_pCurrentAngleUnit;
        g_pCurrentAngleUnit = &dialog.m_unit;
        const int result = dialog.DoModal();
        // Restored before the result is looked at, so that cancelling restores it too. Otherwise
        // the global pointer would go on pointing at the unit of a dialog that is gone when this
        // block ends.
        g_pCurrentAngleUnit = own;
        if (result != IDOK) return;
        std::memcpy(m_angleUnit, &dialog.m_unit, sizeof m_angleUnit);
    }
    StoreToData();
}

BOOL CTabellaQuotaDlg::OnCommand(int id, UINT notifyCode) {
    if (notifyCode == EN_KILLFOCUS) {
        if (id == kSize) {
            // Hands over the value still in the record next to the member. The record keeps the
            // last stored size until CollectFields runs, so the two can be compared.
            CheckLeftSize(id, m_dSize, Record().dm);
            return TRUE;
        }
        if (id == kFaceHeight) {
            CheckLeftSize(id, m_text.height, Record().ST.hc);
            return TRUE;
        }
        if (id == kNumbers[0]) {
            CheckLeftValue(id, m_dNumbers[0], Record().Tm, kMsgMaggioreUgualeZero,
                           [](double v) { return v < 0; });
            return TRUE;
        }
        if (id == 2614 || id == 2613 || id == 2720 || id == 2721 || id == 2718 || id == 2719) {
            // These edits are taken over when the focus leaves them, except while the dialog is
            // closing.
            if (!m_bClosing) OnFieldChanged();
            return TRUE;
        }
    }
    if (notifyCode == BN_CLICKED) {
        for (int i = 0; i < 7; ++i)
            if (id == kColours[i].button) {
                OnColour(i);
                return TRUE;
            }
        if (id == 2905 || id == 2906) {
            OnUnits(id == 2905);
            return TRUE;
        }
        // FindField also matches spins, so the id is compared again to let through only the
        // field's own control. For a radio group that is its first button; the others are caught
        // by the ranges below.
        if (const Field* f = FindField(id); f && f->id == id) {
            if (UpdateData(TRUE)) {
                UpdateControls();
                StoreToData();
                UpdateData(FALSE);
            }
            return TRUE;
        }
        // The remaining radios of each group: 1338-1341 and 2805-2808 are the rotations, 2817-2819
        // the place and 2820-2828 the nine cells of the text position, and 1483 is the second
        // tolerance radio.
        if ((id >= 1338 && id <= 1341) || (id >= 2805 && id <= 2808) || (id >= 2817 && id <= 2828) || id == 1483 ||
            std::find(std::begin(kTextSwitches), std::end(kTextSwitches), id) != std::end(kTextSwitches) ||
            id == kZoom) {
            if (UpdateData(TRUE)) {
                UpdateControls();
                StoreToData();
            }
            return TRUE;
        }
    }
    if ((id == kModeCombo || id == kFace) && notifyCode == CBN_SELCHANGE) {
        OnFieldChanged();
        return TRUE;
    }
    return CTableDlg::OnCommand(id, notifyCode);
}

BOOL CTabellaQuotaDlg::OnSpin(int id, int32_t delta) {
    if (id == kPageSpin) {
        // A negative delta counts as up and goes to the next page, in line with the sign used by
        // StepField. At the first and last page the step is dropped and does not wrap round.
        const int32_t page = delta < 0 ? m_nPage + 1 : m_nPage - 1;
        if (page < 0 || page >= kPagineQuota) return TRUE;
        ShowPage(page);
        UpdateControls();
        UpdateData(FALSE);
        return TRUE;
    }
    return CTableDlg::OnSpin(id, delta);
}

bool CTabellaQuotaDlg::StepField(int id, int32_t delta) {
    const int up = delta < 0 ? 1 : -1;
    const Field* f = FindField(id);
    // Only the spin of a field steps it. The id of the field itself falls through to the switch
    // below, which does not know it and returns false.
    if (f && f->spin == id) {
        double& value = m_values[FieldIndex(f)];
        switch (f->kind) {
        case Kind::Thick: {
            // The steps follow the two ranges of EncodeThickness, so each press moves by one code.
            // At exactly 5 the direction decides: up gives 5.1 (code 101), down gives 4.95 (code
            // 99).
            const double step = up > 0 ? (value >= 5 ? 0.1 : 0.05) : (value > 5 ? 0.1 : 0.05);
            value = StepWithin(value, up * step, 0, 20);
            break;
        }
        case Kind::Percent:
            value = StepWithin(value, up, 0, 250);
            break;
        case Kind::Spacing:
            value = StepWithin(value, 2.0 * up, -250, 250);
            break;
        case Kind::Signed:
            value = StepWithin(value, up, -125, 125);
            break;
        case Kind::Height:
            // Stepping stops at 1, while the percentages above may go down to 0.
            value = StepWithin(value, up, 1, 250);
            break;
        default:
            return false;
        }
    } else {
        switch (id) {
        case kFaceHeightSpin:
            // The heights and the size are stepped with the raw delta and the current linear
            // factor; the plain ratios around them use up and fixed steps of 0.01.
            m_text.height = StepInUnits(m_text.height, delta, LinearFactor());
            break;
        case kWidthFactorSpin:
            m_text.widthFactor = StepWithin(m_text.widthFactor, 0.01 * up, 0.01, 2.5);
            break;
        case kDeformationSpin:
            m_text.deformation = StepWithin(m_text.deformation, 0.01 * up, -2.5, 2.5);
            break;
        case kSpacingBSpin:
            m_text.spacingB = StepWithin(m_text.spacingB, 0.01 * up, -2.5, 2.5);
            break;
        case kSpacingHSpin:
            m_text.spacingH = StepWithin(m_text.spacingH, 0.01 * up, -2.5, 2.5);
            break;
        case kTextThicknessSpin:
            m_text.thickness = StepWithin(m_text.thickness, 0.025 * up, 0, 6.25);
            break;
        case 2909: {
            int32_t direction = up;
            m_dNumbers[0] = StepValore(m_dNumbers[0], direction);
            break;
        }
        case kSizeSpin:
            m_dSize = StepInUnits(m_dSize, delta, LinearFactor());
            break;
        default:
            // False tells the caller that no value was changed, because the id is not a spin
            // handled here.
            return false;
        }
    }
    return true;
}

// Draws from the record and not from the members, so a change in the controls appears only after
// CollectFields has written it there.
void CTabellaQuotaDlg::DrawPreview(StylePreviewRequest* request) {
    DrawStileQuota(request->grc, Record(), PreviewRect(*request), request->scale, PreviewFlags(*request));
}
