#include "cad/views/point_style_table.h"

#include <QListWidget>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>
#include <cmath>

#include "cad/engine/database/style_record.h"
#include "cad/engine/database/style_table.h"
#include "cad/engine/render/style_previews.h"
#include "cad/shell/unit_exchange.h"
#include "cad/views/style_preview.h"
#include "cad/views/style_samples.h"
#include "cad/views/value_dialogs.h"

namespace {

// Controls of template 152.
constexpr int kList = 1142;
constexpr int kName = 1138;
constexpr int kScale = 1139;
constexpr int kScaleSpin = 1140;
constexpr int kAttributes = 1133;
constexpr int kUsed = 1141;
constexpr int kApply = 1136;
constexpr int kNew = 1135;
constexpr int kDelete = 1132;
constexpr int kSave = 1137;
constexpr int kLoad = 1134;
constexpr int kPreview = 1125;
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

constexpr double kThicknessUnit = 0.05; // percent of the size per stored step
constexpr double kMaxThickness = 12.5;
constexpr int32_t kMaxProportion = 250;
constexpr uint8_t kZoomBit = 1;
constexpr uint8_t kFillBit = 2;

// The proportions a symbol uses: bit 0 the first, bit 1 the second.
int32_t ProportionMask(int32_t symbol) {
    if (symbol < 1 || symbol > kNumeroSimboliPunto) return 0;
    int32_t mask = 0;
    ValoreModelloPunto_STI_FS(symbol, mask);
    return mask;
}

} // namespace

// ---- the dialog -----------------------------------------------------------------------------------

CTabellaPuntoDlg::CTabellaPuntoDlg(QWidget* parent) : CTableDlg(152, parent) {
    m_table.kind = kStilePunto;
    m_table.viewStyleCode = 16;
    m_table.rows = 3;
    m_table.listId = kList;
    m_table.nameEditId = kName;
    m_table.scaleEditId = kScale;
    m_table.scaleSpinId = kScaleSpin;
    m_table.attributesId = kAttributes;
    m_table.usedLabelId = kUsed;
    m_table.firstAttributeId = kSymbols;
    m_table.applyId = kApply;
    m_table.newId = kNew;
    m_table.deleteId = kDelete;
    m_table.saveId = kSave;
    m_table.loadId = kLoad;
    m_table.previewId = kPreview;
    m_table.previewSection = "TSPPreview";
    m_table.dialogSection = "TSPTable";
    m_table.fileSection = "PointStyle";
}

RecordStilePunto& CTabellaPuntoDlg::Record() {
    return *reinterpret_cast<RecordStilePunto*>(StyleRecord());
}

BOOL CTabellaPuntoDlg::OnInitDialog() {
    CTableDlg::OnInitDialog();
    if (auto* list = qobject_cast<QListWidget*>(GetDlgItem(kSymbols))) {
        list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        m_pSymbols = new CStyleShapeList(list, 3, m_nSymbols);
        const int scrollBar = list->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        const int frame = list->width() - list->viewport()->width() - list->verticalScrollBar()->sizeHint().width();
        const int client = list->width() - std::max(0, frame);
        const int cell = std::max(8, (client - scrollBar) / 3 - 1);
        m_pSymbols->m_nCellWidth = m_pSymbols->m_nCellHeight = cell;
        // Whole rows only.
        const int h = list->viewport()->height() + cell / 2;
        list->resize(list->width(), h - h % cell + 3 + std::max(0, frame));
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
    r.MD = static_cast<uint8_t>((r.MD & ~(kZoomBit | kFillBit)) | (m_bZoom ? kZoomBit : 0) | (m_bFill ? kFillBit : 0));
    r.riservato[0] = r.riservato[1] = 0;
    r.F3 = 0;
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
    const int32_t symbol = std::clamp(r.TY & 0xFF, 1, m_nSymbols);
    m_nRow = (symbol - 1) / 3;
    m_nColumn = (symbol - 1) % 3;
    m_dThickness = r.FS * kThicknessUnit;
    m_dSize = r.dm;
    ShowNameAndUsed();
}

void CTabellaPuntoDlg::UpdateControls() {
    const bool useScale = m_bUseScale != 0;
    EnableControl(IDC_TABLE_SCALELABEL, useScale);
    EnableControl(kScale, useScale && TableLoaded());
    EnableControl(kScaleSpin, useScale && TableLoaded());
    EnableControl(kDelete, DeleteAllowed());
    const bool edit = (m_nMode & kTableDlgEdit) != 0;
    EnableControl(kName, edit);
    EnableControl(kApply, edit);
    for (int id : {kNew, kLoad, kSave})
        EnableControl(id, FileButtonsEnabled());
    const bool fields = FieldsEditable();
    for (int id : {kSymbols, kThickness, kThicknessSpin, kSize, kSizeSpin, kZoom, kFill})
        EnableControl(id, fields);
    const int32_t mask = ProportionMask(Symbol());
    EnableControl(kProportion1, fields && (mask & 1));
    EnableControl(kProportion1Spin, fields && (mask & 1));
    EnableControl(kProportion2, fields && (mask & 2));
    EnableControl(kProportion2Spin, fields && (mask & 2));
}

BOOL CTabellaPuntoDlg::ValidateFields() {
    if (m_dSize > 0) return TRUE;
    ShowMessage(kMsgValorePositivo);
    FocusControl(kSize);
    return FALSE;
}

void CTabellaPuntoDlg::PickSymbol(int32_t row, int32_t column) {
    if (!FieldsEditable() || !UpdateData(TRUE)) return;
    m_nRow = row;
    m_nColumn = column;
    UpdateControls();
    UpdateData(FALSE);
    StoreToData();
}

BOOL CTabellaPuntoDlg::OnCommand(int id, UINT notifyCode) {
    if ((id == kProportion1 || id == kProportion2) && notifyCode == EN_KILLFOCUS) {
        if (!m_bClosing && UpdateData(TRUE)) StoreToData();
        return TRUE;
    }
    if (id == kSize && notifyCode == EN_KILLFOCUS) {
        OnKillFocusPointSize();
        return TRUE;
    }
    if ((id == kFill || id == kZoom) && notifyCode == BN_CLICKED) {
        OnFieldChanged();
        return TRUE;
    }
    return CTableDlg::OnCommand(id, notifyCode);
}

BOOL CTabellaPuntoDlg::OnSpin(int id, int32_t delta) {
    if (m_bExchange || !UpdateData(TRUE)) return TRUE;
    const int32_t up = delta < 0 ? 1 : -1;
    switch (id) {
    case kProportion1Spin:
        m_nProportion1 = std::clamp(m_nProportion1 + up, 0, kMaxProportion);
        break;
    case kProportion2Spin:
        m_nProportion2 = std::clamp(m_nProportion2 + up, 0, kMaxProportion);
        break;
    case kThicknessSpin:
        m_dThickness = std::clamp(std::round((m_dThickness + up * kThicknessUnit) / kThicknessUnit) * kThicknessUnit,
                                  0.0, kMaxThickness);
        break;
    case kSizeSpin:
        m_dSize = StepInUnits(m_dSize, delta, LinearFactor());
        break;
    default:
        return FALSE;
    }
    UpdateData(FALSE);
    StoreToData();
    return TRUE;
}

void CTabellaPuntoDlg::OnKillFocusPointSize() {
    if (m_bClosing) return;
    const double previous = m_dSize;
    if (UpdateData(TRUE) && !(m_dSize > 0)) {
        ShowMessage(kMsgValorePositivo);
        m_dSize = previous > 0 ? previous : Record().dm;
        UpdateData(FALSE);
        FocusControl(kSize);
    }
    StoreToData();
}

void CTabellaPuntoDlg::DrawPreview(StylePreviewRequest* request) {
    if (m_bExchange || !request) return;
    CollectFields();
    const RettangoloPixel rect{request->rect.left, request->rect.top, request->rect.right, request->rect.bottom};
    DrawStilePunto(request->grc, Record(), rect, request->scale, (request->flags & kPreviewScalaFissa) | kPreviewDialogo);
}
