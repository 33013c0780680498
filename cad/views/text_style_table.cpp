/*
 * Keeps the values of the text style panel in one TextStyleFields, between the controls and the
 * style record. Loading a style unpacks the record's bytes and flag bits into the fields,
 * ExchangeFields moves them to and from the controls, and CollectFields packs them back. The check
 * packs the fields into a scratch record and has the text style rules judge that, so checking
 * leaves the style itself untouched. A byte holds only a magnitude; the signs of the deformation
 * and the spacings travel in flag bits.
 */
#include "cad/views/text_style_table.h"

#include <QComboBox>
#include <QFontDatabase>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "cad/engine/database/style_record.h"
#include "cad/engine/database/style_table.h"
#include "cad/engine/render/style_previews.h"
#include "cad/shell/shell_message.h"
#include "cad/shell/style_rules.h"
#include "cad/shell/unit_exchange.h"
#include "cad/views/style_preview.h"
#include "cad/views/value_dialogs.h"
#include "platform/ui/whole_chars_text.h"

namespace {

// Controls of template 107.
constexpr int kFace = 1082;
constexpr int kHeight = 1084;
constexpr int kHeightSpin = 1083;
constexpr int kWidthFactor = 1086;
constexpr int kWidthFactorSpin = 1085;
constexpr int kDeformation = 1087;
constexpr int kDeformationSpin = 1088;
constexpr int kSpacingB = 1089;
constexpr int kSpacingBSpin = 1094;
constexpr int kSpacingH = 1095;
constexpr int kSpacingHSpin = 1096;
constexpr int kThickness = 1100;
constexpr int kThicknessSpin = 1101;
constexpr int kBold = 1055;
constexpr int kItalic = 1056;
constexpr int kSolid = 1057;
constexpr int kBorder = 1058;
constexpr int kZoom = 1059;
constexpr int kProportional = 1053;
constexpr int kUpsideDown = 1091;
constexpr int kReversed = 1092;
// ExchangeFields pairs this list by index with its own array of fields, so a switch added or moved
// here must be added or moved there too.
constexpr int kSwitches[] = {kBold, kItalic, kSolid, kBorder, kZoom, kProportional, kUpsideDown, kReversed};

constexpr TableDlgConstants kTable{
    .kind = kStileTesto,
    .viewStyleCode = 13,
    .rows = 3,
    .listId = 1074,
    .nameEditId = 1077,
    .scaleEditId = 1075,
    .scaleSpinId = 1076,
    .attributesId = 1081,
    .usedLabelId = 1093,
    .firstAttributeId = kHeight,
    .applyId = 1078,
    .newId = 1079,
    .deleteId = 1080,
    .saveId = 1098,
    .loadId = 1099,
    .previewId = 1097,
    .previewSection = "TSTPreview",
    .dialogSection = "TSTTable",
    .fileSection = "TextStyle",
};

constexpr char16_t kTextStyleSampleText[] = u"AaBbCc";
constexpr double kHundredth = kTextFactorStep;
constexpr double kThicknessUnit = kTextStrokeStep; // percent of the height per stored step
constexpr double kMaxFactor = kMaxTextFactorStep * kTextFactorStep;
constexpr double kMaxThickness = kMaxTextStrokeStep * kTextStrokeStep;
constexpr TextFieldControls kControls{kHeight, kWidthFactor, kDeformation, kSpacingB, kSpacingH, kThickness};

// Stores the magnitude as the nearest whole number of units: with a unit of 0.01, -0.35 gives 35
// and 3.0 gives 300, held at 255. Without the clamp the cast would wrap 300 to 44. The sign is
// lost, so callers that need it must keep it elsewhere.
uint8_t ByteOf(double value, double unit) {
    return static_cast<uint8_t>(std::clamp(std::lround(std::fabs(value) / unit), 0L, 255L));
}

uint8_t Bit(int32_t on, int bit) {
    return static_cast<uint8_t>(on ? 1 << bit : 0);
}

// One spin step of a value kept on a grid of unit within [low, high].
double StepFieldWithin(double value, int32_t delta, double step, double low, double high, double unit) {
    // An up-down control reports its up arrow as a negative delta, so that raises the value. Only
    // the sign counts: one call moves one step.
    value += delta < 0 ? step : -step;
    // A typed value may lie off the grid; rounding after the step brings it back. With step and
    // unit 0.01, 0.354 stepped up becomes 0.364 and then 0.36.
    value = std::round(value / unit) * unit;
    return std::clamp(value, low, high);
}

} // namespace

void TextFieldsFromRecord(const RecordStileTesto& r, TextStyleFields& f) {
    // TY gives four switches from bits 0 to 3, MD the other four from bits 0, 1, 3 and 4 and three
    // signs from bits 5 to 7. TextFieldsToRecord writes the same layout, so the two must change
    // together.
    f.bold = r.TY & 1;
    f.italic = (r.TY >> 1) & 1;
    f.solid = (r.TY >> 2) & 1;
    f.border = (r.TY >> 3) & 1;
    f.zoom = r.MD & 1;
    f.proportional = (r.MD >> 1) & 1;
    f.upsideDown = (r.MD >> 3) & 1;
    f.reversed = (r.MD >> 4) & 1;
    f.height = r.hc;
    f.thickness = r.FS * kThicknessUnit;
    f.widthFactor = r.BC * kHundredth;
    // With a step of 0.01, a DC of 35 reads as -0.35 when 0x20 is set in MD.
    f.deformation = r.DC * kHundredth * ((r.MD & 0x20) ? -1 : 1);
    f.spacingB = r.PB * kHundredth * ((r.MD & 0x40) ? -1 : 1);
    f.spacingH = r.PH * kHundredth * ((r.MD & 0x80) ? -1 : 1);
    // NN is signed and comes from the record, so it is bounded before it sets how many units are
    // read.
    const int32_t units = std::clamp<int32_t>(r.NN, 0, kMaxNomeFont);
    f.face = QString::fromUtf16(r.NF, units);
    f.face.truncate(f.face.indexOf(QChar(0)) >= 0 ? f.face.indexOf(QChar(0)) : f.face.size());
}

void TextFieldsToRecord(const TextStyleFields& f, RecordStileTesto& r) {
    // The upper four bits of TY and bit 2 of MD are carried over from r, so the record must be
    // initialised or loaded before the call.
    r.TY = static_cast<uint8_t>((r.TY & ~0x0F) | Bit(f.bold, 0) | Bit(f.italic, 1) | Bit(f.solid, 2) |
                                Bit(f.border, 3));
    r.MD = static_cast<uint8_t>((r.MD & 0x04) | Bit(f.zoom, 0) | Bit(f.proportional, 1) |
                                Bit(f.upsideDown, 3) | Bit(f.reversed, 4) | Bit(f.deformation < 0, 5) |
                                Bit(f.spacingB < 0, 6) | Bit(f.spacingH < 0, 7));
    r.hc = f.height;
    r.FS = ByteOf(f.thickness, kThicknessUnit);
    r.BC = ByteOf(f.widthFactor, kHundredth);
    r.DC = ByteOf(f.deformation, kHundredth);
    r.PB = ByteOf(f.spacingB, kHundredth);
    r.PH = ByteOf(f.spacingH, kHundredth);
    // The name is cut before the copy because memcpy takes its length from the face. Clearing the
    // whole buffer first leaves no tail of a longer earlier name.
    const std::u16string face = platform::LeftWholeChars(f.face, kMaxNomeFont).toStdU16String();
    std::memset(r.NF, 0, sizeof r.NF);
    std::memcpy(r.NF, face.data(), face.size() * sizeof(char16_t));
    r.NN = static_cast<int8_t>(face.size());
}

int RefusedTextField(const TextStyleFields& f, const TextFieldControls& controls, QString& message) {
    // The record keeps sizes without their sign: a width factor or a stroke below 0 is no value
    // of the record at all.
    RecordStileTesto record;
    // TextFieldsToRecord keeps some bits of the record it is given, so the scratch record needs
    // defined contents first.
    InitStileTesto(record);
    TextFieldsToRecord(f, record);
    TextStyleValue value = DamagedTextValue(record);
    // ByteOf drops the sign, so -0.5 would look like an ordinary 50 in the record; the sign is
    // therefore tested on the field. A refused height still goes first.
    if (f.widthFactor < 0 && value != TextStyleValue::Height) value = TextStyleValue::WidthFactor;
    if (f.thickness < 0 && value == TextStyleValue::None) value = TextStyleValue::Stroke;
    switch (value) {
    case TextStyleValue::Height:
        message = SizeRefusal(f.height);
        return controls.height;
    case TextStyleValue::WidthFactor:
        // A factor that rounds to no step at all, such as 0.004 with a step of 0.01, gets the
        // positive value message; a negative one gets the range.
        message = record.BC == 0 && f.widthFactor >= 0 ? ShellString(kMsgValorePositivo)
                                                       : RangeRefusal(kHundredth, kMaxFactor);
        return controls.widthFactor;
    case TextStyleValue::Deformation:
    case TextStyleValue::SpacingB:
    case TextStyleValue::SpacingH:
        message = RangeRefusal(-kMaxFactor, kMaxFactor);
        return value == TextStyleValue::Deformation ? controls.deformation
               : value == TextStyleValue::SpacingB  ? controls.spacingB
                                                    : controls.spacingH;
    case TextStyleValue::Stroke:
        message = RangeRefusal(0, kMaxThickness);
        return controls.thickness;
    default:
        return 0;
    }
}

CTabellaTestiDlg::CTabellaTestiDlg(QWidget* parent) : CTableDlg(107, kTable, parent) {
    m_pOrigin = &m_nOrigin;
}

RecordStileTesto& CTabellaTestiDlg::Record() {
    // The base's storage is viewed as a text style in place, so writing through the reference
    // needs no copying back.
    return *reinterpret_cast<RecordStileTesto*>(StyleRecord());
}

BOOL CTabellaTestiDlg::OnInitDialog() {
    CTableDlg::OnInitDialog();
    // A false answer ends the setup before the face is shown, the controls are updated and the
    // fields are sent to them.
    if (!FillFaceCombo(kFace)) return TRUE;
    ShowFace(kFace, m_fields.face);
    UpdateControls();
    UpdateData(FALSE);
    return TRUE;
}

void CTabellaTestiDlg::ExchangeFields(CDataExchange* pDX) {
    int32_t* const values[] = {&m_fields.bold,       &m_fields.italic,  &m_fields.solid,
                               &m_fields.border,     &m_fields.zoom,    &m_fields.proportional,
                               &m_fields.upsideDown, &m_fields.reversed};
    for (size_t i = 0; i < std::size(kSwitches); ++i)
        DDX_Check(pDX, kSwitches[i], *values[i]);
    // The face is not exchanged here; ShowFace and TakeFace carry it.
    DDX_Number(pDX, kDeformation, m_fields.deformation);
    DDX_Number(pDX, kWidthFactor, m_fields.widthFactor);
    DDX_Number(pDX, kSpacingB, m_fields.spacingB);
    DDX_Number(pDX, kSpacingH, m_fields.spacingH);
    DDX_UnitLength(pDX, kHeight, m_fields.height);
    DDX_Percent(pDX, kThickness, m_fields.thickness);
}

StyleEntryBlock* CTabellaTestiDlg::CollectFields() {
    // Without a face chosen (none installed of the record's or "Arial") the record keeps its own.
    TakeFace(kFace, m_fields.face);
    // The face must be taken before this call, which writes it into the record with the other
    // fields.
    TextFieldsToRecord(m_fields, Record());
    CollectName();
    return &m_current;
}

void CTabellaTestiDlg::LoadCurrentStyle() {
    CTableDlg::LoadCurrentStyle();
    TextFieldsFromRecord(Record(), m_fields);
    ShowNameAndUsed();
    ShowFace(kFace, m_fields.face);
}

void CTabellaTestiDlg::UpdateControls() {
    UpdateCommonControls();
    const bool fields = FieldsEditable();
    for (int id :
         {kFace, kHeight, kHeightSpin, kWidthFactor, kWidthFactorSpin, kDeformation, kDeformationSpin,
          kSpacingB, kSpacingBSpin, kSpacingH, kSpacingHSpin, kThickness, kThicknessSpin})
        EnableControl(id, fields);
    for (int id : kSwitches)
        EnableControl(id, fields);
}

BOOL CTabellaTestiDlg::ValidateFields() {
    QString message;
    const int focus = RefusedTextField(m_fields, kControls, message);
    if (focus == 0) return TRUE;
    ShellMessageBox(message, platform::MessageIcon::Exclamation);
    FocusControl(focus);
    return FALSE;
}

BOOL CTabellaTestiDlg::OnCommand(int id, UINT notifyCode) {
    if (id == kHeight && notifyCode == EN_KILLFOCUS) {
        CheckLeftSize(kHeight, m_fields.height, Record().hc);
        return TRUE;
    }
    // A chosen face or a clicked switch counts as a change at once. The id is tested as well
    // because other buttons also send BN_CLICKED; theirs goes on to the base class.
    if ((id == kFace && notifyCode == CBN_SELCHANGE) ||
        (notifyCode == BN_CLICKED &&
         std::find(std::begin(kSwitches), std::end(kSwitches), id) != std::end(kSwitches))) {
        OnFieldChanged();
        return TRUE;
    }
    return CTableDlg::OnCommand(id, notifyCode);
}

bool CTabellaTestiDlg::StepField(int id, int32_t delta) {
    switch (id) {
    case kHeightSpin:
        m_fields.height = StepInUnits(m_fields.height, delta, LinearFactor());
        break;
    case kWidthFactorSpin:
        // The range starts at one step instead of 0, so 0.01 stepped down stays 0.01.
        m_fields.widthFactor =
            StepFieldWithin(m_fields.widthFactor, delta, kHundredth, kHundredth, kMaxFactor, kHundredth);
        break;
    case kDeformationSpin:
        m_fields.deformation =
            StepFieldWithin(m_fields.deformation, delta, kHundredth, -kMaxFactor, kMaxFactor, kHundredth);
        break;
    case kSpacingBSpin:
        m_fields.spacingB =
            StepFieldWithin(m_fields.spacingB, delta, kHundredth, -kMaxFactor, kMaxFactor, kHundredth);
        break;
    case kSpacingHSpin:
        m_fields.spacingH =
            StepFieldWithin(m_fields.spacingH, delta, kHundredth, -kMaxFactor, kMaxFactor, kHundredth);
        break;
    case kThicknessSpin:
        m_fields.thickness =
            StepFieldWithin(m_fields.thickness, delta, kThicknessUnit, 0, kMaxThickness, kThicknessUnit);
        break;
    default:
        return false;
    }
    return true;
}

void CTabellaTestiDlg::DrawPreview(StylePreviewRequest* request) {
    // The sample is drawn from Record(), so an edited field shows only once it has been packed
    // there. The anchor is kept as 0 to 8 but passed as 1 to 9.
    DrawStileTesto(request->grc, Record(), PreviewRect(*request), request->scale, PreviewFlags(*request),
                   kTextStyleSampleText, std::clamp(m_nOrigin, 0, 8) + 1);
}
