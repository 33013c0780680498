/*
 * Edits a point style through a three-column grid of symbols, a size, a thickness, two proportions
 * and two check boxes. A value lives in three places: the controls, the dialog's members and the
 * style record. ExchangeFields moves it between controls and members, LoadCurrentStyle and
 * CollectFields between members and record. Code that changes a member therefore reads the
 * controls first and writes them back afterwards, or typed text would be lost.
 */
#include "cad/views/point_style_table.h"

#include <QListWidget>
#include <QStyle>
#include <algorithm>
#include <cmath>

#include "cad/engine/database/style_record.h"
#include "cad/engine/database/style_table.h"
#include "cad/engine/render/style_previews.h"
#include "cad/shell/shell_message.h"
#include "cad/shell/unit_exchange.h"
#include "cad/views/style_preview.h"
#include "cad/views/style_samples.h"
#include "cad/views/value_dialogs.h"

namespace {

// Controls of template 152.
constexpr int kSymbols = 1131;
constexpr int kFill = 1124;
constexpr int kSize = 1126;
constexpr int kSizeSpin = 1127;
constexpr int kThickness = 1128;
constexpr int kThicknessSpin = 1129;
constexpr int kZoom = 1130;
constexpr int kProportion1 = 1087;
constexpr int kProportion1Spin = 1088;
constexpr int kProportion2 = 1089;
constexpr int kProportion2Spin = 1090;

constexpr TableDlgConstants kTable{
    .kind = kStilePunto,
    .viewStyleCode = 16,
    .rows = 3,
    .listId = 1142,
    .nameEditId = 1138,
    .scaleEditId = 1139,
    .scaleSpinId = 1140,
    .attributesId = 1133,
    .usedLabelId = 1141,
    .firstAttributeId = kSymbols,
    .applyId = 1136,
    .newId = 1135,
    .deleteId = 1132,
    .saveId = 1137,
    .loadId = 1134,
    .previewId = 1125,
    .previewSection = "TSPPreview",
    .dialogSection = "TSPTable",
    .fileSection = "PointStyle",
};

constexpr double kThicknessUnit = 0.05; // percent of the size per stored step
constexpr double kMaxThickness = kMaxPointStep * kThicknessUnit;
constexpr int32_t kMaxProportion = kMaxPointStep;
constexpr uint8_t kZoomBit = 1;
constexpr uint8_t kFillBit = 2;

// The proportions a symbol uses: bit 0 the first, bit 1 the second.
int32_t ProportionMask(int32_t symbol) {
    // A number outside the symbol range uses no proportion, so UpdateControls disables both
    // proportion fields for it.
    if (symbol < 1 || symbol > kNumeroSimboliPunto) return 0;
    int32_t mask = 0;
    ValoreModelloPunto_STI_FS(symbol, mask);
    return mask;
}

} // namespace

// ---- the dialog -----------------------------------------------------------------------------------

CTabellaPuntoDlg::CTabellaPuntoDlg(QWidget* parent) : CTableDlg(152, kTable, parent) {}

// A reference into the entry, not a copy: CollectFields relies on this to write the fields in
// place.
RecordStilePunto& CTabellaPuntoDlg::Record() {
    return *reinterpret_cast<RecordStilePunto*>(StyleRecord());
}

BOOL CTabellaPuntoDlg::OnInitDialog() {
    CTableDlg::OnInitDialog();
    if (auto* list = qobject_cast<QListWidget*>(GetDlgItem(kSymbols))) {
        list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        m_pSymbols = new CStyleShapeList(list, 3, m_nSymbols);
        // Measured on the list's frame: its viewport gets its size only once the dialog shows.
        const int scrollBar = list->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        const int frame = 2 * list->frameWidth();
        // The extra pixel keeps three cells inside the room left by the scroll bar. With a width
        // of 200, a frame of 2 and a bar of 16, a cell is 182 / 3 - 1 = 59.
        const int cell = std::max(8, (list->width() - frame - scrollBar) / 3 - 1);
        // Whole rows of about square cells, within the template's box.
        const int client = list->height() - frame;
        // Adding half a cell rounds to the nearest row count. A client height of 150 with cells of
        // 59 gives 179 / 59 = 3 rows, each 50 high.
        const int rows = std::max(1, (client + cell / 2) / cell);
        m_pSymbols->m_nCellWidth = cell;
        m_pSymbols->m_nCellHeight = std::max(8, client / rows);
        list->resize(list->width(), rows * m_pSymbols->m_nCellHeight + frame);
        // Each sample is a zeroed record with just the symbol set, so the grid does not follow the
        // size, fill or thickness being edited.
        m_pSymbols->drawShape = [](uint8_t* grc, const RECT& r, int32_t symbol) {
            RecordStilePunto style{};
            style.TY = symbol;
            double scale = 1.0;
            DrawStilePunto(grc, style, RettangoloPixel{r.left, r.top, r.right, r.bottom}, scale,
                           kPreviewScalaFissa | kPreviewCampione);
        };
        m_pSymbols->picked = [this](int32_t row, int32_t column) { PickSymbol(row, column); };
        m_pSymbols->m_nRow = m_nRow;
        m_pSymbols->m_nColumn = m_nColumn;
        m_pSymbols->Fill();
    }
    UpdateControls();
    UpdateData(FALSE);
    return TRUE;
}

void CTabellaPuntoDlg::ExchangeFields(CDataExchange* pDX) {
    DDX_Check(pDX, kFill, m_bFill);
    if (m_pSymbols) {
        if (pDX->m_bSaveAndValidate) {
            // The list reports -1 when no row is current; the former row is then kept. The column
            // is not read here: PickSymbol sets it.
            if (m_pSymbols->List()->currentRow() >= 0) m_nRow = m_pSymbols->List()->currentRow();
        } else if (m_nRow >= 0) {
            m_pSymbols->Select(Symbol());
        }
    }
    DDX_UnitLength(pDX, kSize, m_dSize);
    DDX_Check(pDX, kZoom, m_bZoom);
    DDX_Percent(pDX, kThickness, m_dThickness);
    DDX_IntRange(pDX, kProportion1, m_nProportion1, 0, kMaxProportion);
    DDX_IntRange(pDX, kProportion2, m_nProportion2, 0, kMaxProportion);
}

StyleEntryBlock* CTabellaPuntoDlg::CollectFields() {
    RecordStilePunto& r = Record();
    // The symbol is the low byte of its word; the bytes above it are kept as read.
    r.TY = (r.TY & ~0xFF) | (std::clamp(Symbol(), 1, m_nSymbols) & 0xFF);
    // Replaces the two check box bits and keeps the other six: 0x85 with fill on and zoom off
    // becomes 0x86.
    r.MD = static_cast<uint8_t>((r.MD & ~(kZoomBit | kFillBit)) | (m_bZoom ? kZoomBit : 0) | (m_bFill ? kFillBit : 0));
    r.riservato[0] = r.riservato[1] = 0;
    r.F3 = 0;
    // Rounded, because 0.05 has no exact binary form and a quotient just under a whole number
    // would lose a step if cut. 1.25 percent is stored as 25.
    r.FS = static_cast<uint8_t>(std::clamp(std::lround(m_dThickness / kThicknessUnit), 0L, 255L));
    r.F1 = static_cast<uint8_t>(std::clamp(m_nProportion1, 0, kMaxProportion));
    r.F2 = static_cast<uint8_t>(std::clamp(m_nProportion2, 0, kMaxProportion));
    r.dm = m_dSize;
    CollectName();
    return &m_current;
}

void CTabellaPuntoDlg::LoadCurrentStyle() {
    CTableDlg::LoadCurrentStyle();
    const RecordStilePunto& r = Record();
    m_bZoom = (r.MD & kZoomBit) != 0;
    m_bFill = (r.MD & kFillBit) != 0;
    m_nProportion1 = r.F1;
    m_nProportion2 = r.F2;
    // A stored number outside the grid is shown as the nearest valid symbol, and CollectFields
    // then writes that one back.
    const int32_t symbol = std::clamp(r.TY & 0xFF, 1, m_nSymbols);
    // Symbols count from 1, rows and columns from 0: symbol 5 lands in row 1, column 1.
    m_nRow = (symbol - 1) / 3;
    m_nColumn = (symbol - 1) % 3;
    m_dThickness = r.FS * kThicknessUnit;
    m_dSize = r.dm;
    ShowNameAndUsed();
}

void CTabellaPuntoDlg::UpdateControls() {
    UpdateCommonControls();
    const bool fields = FieldsEditable();
    for (int id : {kSymbols, kThickness, kThicknessSpin, kSize, kSizeSpin, kZoom, kFill})
        EnableControl(id, fields);
    // The mask depends on the symbol, so this method must run again after each pick.
    const int32_t mask = ProportionMask(Symbol());
    EnableControl(kProportion1, fields && (mask & 1));
    EnableControl(kProportion1Spin, fields && (mask & 1));
    EnableControl(kProportion2, fields && (mask & 2));
    EnableControl(kProportion2Spin, fields && (mask & 2));
}

BOOL CTabellaPuntoDlg::ValidateFields() {
    // The rules a point style read from a file is checked with (ResetDamagedPointStyle).
    QString refusal = SizeRefusal(m_dSize);
    int focus = kSize;
    // Checked only if the size passed, so the message and the focus concern the first bad field.
    // The negated form also refuses NaN, for which the comparison is false.
    if (refusal.isEmpty() &&
        !(m_dThickness >= 0 && std::lround(m_dThickness / kThicknessUnit) <= kMaxPointStep)) {
        refusal = RangeRefusal(0, kMaxThickness);
        focus = kThickness;
    }
    if (refusal.isEmpty()) return TRUE;
    ShellMessageBox(refusal, platform::MessageIcon::Exclamation);
    FocusControl(focus);
    return FALSE;
}

void CTabellaPuntoDlg::PickSymbol(int32_t row, int32_t column) {
    // Reading the controls first saves typed text from the UpdateData(FALSE) below. It can also
    // set m_nRow from the list, so the picked row is assigned after it.
    if (!FieldsEditable() || !UpdateData(TRUE)) return;
    m_nRow = row;
    m_nColumn = column;
    UpdateControls();
    UpdateData(FALSE);
    StoreToData();
}

BOOL CTabellaPuntoDlg::OnCommand(int id, UINT notifyCode) {
    if ((id == kProportion1 || id == kProportion2) && notifyCode == EN_KILLFOCUS) {
        // Focus can also leave a field because the dialog is closing; nothing is read or stored
        // then.
        if (!m_bClosing && UpdateData(TRUE)) StoreToData();
        return TRUE;
    }
    if (id == kSize && notifyCode == EN_KILLFOCUS) {
        CheckLeftSize(kSize, m_dSize, Record().dm);
        return TRUE;
    }
    if ((id == kFill || id == kZoom) && notifyCode == BN_CLICKED) {
        OnFieldChanged();
        return TRUE;
    }
    return CTableDlg::OnCommand(id, notifyCode);
}

bool CTabellaPuntoDlg::StepField(int id, int32_t delta) {
    // A negative delta means up. Just its sign counts for the proportions and the thickness, which
    // move one step per call; the size gets the delta itself.
    const int32_t up = delta < 0 ? 1 : -1;
    switch (id) {
    case kProportion1Spin:
        m_nProportion1 = std::clamp(m_nProportion1 + up, 0, kMaxProportion);
        break;
    case kProportion2Spin:
        m_nProportion2 = std::clamp(m_nProportion2 + up, 0, kMaxProportion);
        break;
    case kThicknessSpin:
        // Snaps to a whole step after moving: 0.12 goes up to 0.15, since 0.17 / 0.05 = 3.4 rounds
        // to 3.
        m_dThickness = std::clamp(std::round((m_dThickness + up * kThicknessUnit) / kThicknessUnit) * kThicknessUnit,
                                  0.0, kMaxThickness);
        break;
    case kSizeSpin:
        m_dSize = StepInUnits(m_dSize, delta, LinearFactor());
        break;
    default:
        return false;
    }
    return true;
}

void CTabellaPuntoDlg::DrawPreview(StylePreviewRequest* request) {
    // Draws from the record, not from the members, so an edit appears once CollectFields has
    // written it there.
    DrawStilePunto(request->grc, Record(), PreviewRect(*request), request->scale, PreviewFlags(*request));
}
