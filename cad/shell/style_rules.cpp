/*
 * Tests the values of text, dimension, line, point and fill style records against fixed limits and
 * replaces the ones that fail. Each reset function takes its replacement values from a record
 * freshly made by the matching Init function and overwrites only what failed, so the good values
 * survive and no state is kept between calls. The dimension check also runs the text check on the
 * text style it embeds. The return value tells the caller whether, or for dimensions in which
 * group, something was replaced.
 */
#include "cad/shell/style_rules.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "cad/engine/database/style_record.h"
#include "cad/shell/unit_records.h"

// ResetDamagedDimensionStyle copies the two unit records as raw bytes, from UL up to UA and from
// UA to the end of the record. A change of layout that breaks those spans must stop the build
// here.
static_assert(sizeof(LinearUnit) == offsetof(RecordStileQuota, UA) - offsetof(RecordStileQuota, UL));
static_assert(sizeof(AngleUnit) == sizeof(RecordStileQuota) - offsetof(RecordStileQuota, UA));

namespace {

// Dimension kinds 10 "Lineare" to 80 "Angolare (Linea di base)", end symbol shapes 1-9.
constexpr int32_t kPrimoTipoQuota = 10;
constexpr int32_t kUltimoTipoQuota = 80;
constexpr int32_t kUltimoSimbolo = 9;

// When damaged, value gets the size bytes of the new record's value; whether it did.
bool ResetIf(bool damaged, void* value, const void* fresh, size_t size) {
    // The copy is untyped: value and fresh must be the same field of two records, and size must
    // cover it exactly.
    if (damaged) std::memcpy(value, fresh, size);
    return damaged;
}

} // namespace

bool IsStyleSizeAccepted(double metres) {
    // Zero and NaN are refused; kMaxStyleSize itself is accepted.
    return std::isfinite(metres) && metres > 0 && metres <= kMaxStyleSize;
}

TextStyleValue DamagedTextValue(const RecordStileTesto& record) {
    if (!IsStyleSizeAccepted(record.hc)) return TextStyleValue::Height;
    if (record.BC < 1 || record.BC > kMaxTextFactorStep) return TextStyleValue::WidthFactor;
    // The factors are stored without their sign, which is a bit of MD, so an upper bound is
    // enough: 250 passes, 251 fails.
    if (record.DC > kMaxTextFactorStep) return TextStyleValue::Deformation;
    if (record.PB > kMaxTextFactorStep) return TextStyleValue::SpacingB;
    if (record.PH > kMaxTextFactorStep) return TextStyleValue::SpacingH;
    if (record.FS > kMaxTextStrokeStep) return TextStyleValue::Stroke;
    if (record.NN < 0 || record.NN > kMaxNomeFont) return TextStyleValue::Face;
    return TextStyleValue::None;
}

bool ResetDamagedTextStyle(RecordStileTesto& record) {
    // DamagedTextValue stops at the first failure, so the tests are repeated below to reach the
    // others. Both sets of limits must change together, or a record could be reported as reset
    // with nothing replaced.
    if (DamagedTextValue(record) == TextStyleValue::None) return false;
    RecordStileTesto fresh;
    InitStileTesto(fresh);
    ResetIf(!IsStyleSizeAccepted(record.hc), &record.hc, &fresh.hc, sizeof record.hc);
    ResetIf(record.BC < 1 || record.BC > kMaxTextFactorStep, &record.BC, &fresh.BC, 1);
    // A factor's sign lives in a bit of MD: the reset value is taken with the new record's sign.
    const auto factor = [&](uint8_t& value, uint8_t freshValue, uint8_t signBit) {
        if (value <= kMaxTextFactorStep) return;
        value = freshValue;
        // With DC at 251, only bit 0x20 of MD is taken from the new record; the signs of the other
        // two factors stay as read.
        record.MD = static_cast<uint8_t>((record.MD & ~signBit) | (fresh.MD & signBit));
    };
    factor(record.DC, fresh.DC, 0x20);
    factor(record.PB, fresh.PB, 0x40);
    factor(record.PH, fresh.PH, 0x80);
    ResetIf(record.FS > kMaxTextStrokeStep, &record.FS, &fresh.FS, 1);
    // Length and characters are replaced together, since the new length over the old characters
    // would name neither face.
    if (record.NN < 0 || record.NN > kMaxNomeFont) {
        record.NN = fresh.NN;
        std::memcpy(record.NF, fresh.NF, sizeof record.NF);
    }
    return true;
}

int32_t ResetDamagedDimensionStyle(RecordStileQuota& record) {
    RecordStileQuota fresh;
    InitStileQuota(fresh);
    int32_t reset = 0;
    LinearUnit linear;
    AngleUnit angle;
    // The units are tested on typed copies, while a reset writes to the record itself, over the
    // whole span of fields that the unit covers.
    std::memcpy(&linear, &record.UL, sizeof linear);
    std::memcpy(&angle, &record.UA, sizeof angle);
    if (ResetIf(!IsLinearUnitSound(linear), &record.UL, &fresh.UL, sizeof linear))
        reset |= kQuotaUnitaRipristinate;
    if (ResetIf(!IsDimensionAngleUnitSound(angle), &record.UA, &fresh.UA, sizeof angle))
        reset |= kQuotaUnitaRipristinate;

    // The |= operator does not short-circuit, so every check below runs even after one has failed.
    bool values = ResetIf(!IsStyleSizeAccepted(record.dm), &record.dm, &fresh.dm, sizeof record.dm);
    // Only whole tens pass: 10 and 80 are kinds, 45 and 90 are not.
    values |= ResetIf(record.TY < kPrimoTipoQuota || record.TY > kUltimoTipoQuota || record.TY % 10 != 0,
                      &record.TY, &fresh.TY, 1);
    // Each end symbol is drawn and measured by its shape; one outside 1-9 has none.
    for (int i = 0; i < 2; ++i)
        values |= ResetIf(record.MK[i].TY < 1 || record.MK[i].TY > kUltimoSimbolo, &record.MK[i].TY,
                          &fresh.MK[i].TY, 1);
    // The rounding is a step of 0 (none) or more, the tolerance limits any number.
    values |= ResetIf(!std::isfinite(record.Tm) || record.Tm < 0, &record.Tm, &fresh.Tm, sizeof record.Tm);
    values |= ResetIf(!std::isfinite(record.Tn), &record.Tn, &fresh.Tn, sizeof record.Tn);
    values |= ResetIf(!std::isfinite(record.To), &record.To, &fresh.To, sizeof record.To);
    values |= ResetDamagedTextStyle(record.ST);
    if (values) reset |= kQuotaValoriRipristinati;
    return reset;
}

bool IsLineWidthAccepted(double width) {
    return std::isfinite(width) && width >= 0 && width <= kMaxStyleSize;
}

bool IsLinePatternAccepted(int32_t type, double length) {
    if (!std::isfinite(length) || length > kMaxStyleSize) return false;
    // A cycle of 0 passes for type 1 but fails for type 2, whose dashes repeat along it.
    return type == 1 ? length >= 0 : length > 0;
}

bool ResetDamagedLineStyle(RecordStileLinea& record) {
    RecordStileLinea fresh;
    InitStileLinea(fresh);
    // The type is repaired first because the cycle check below reads it: a cycle of 0 is judged by
    // the type the record ends up with.
    bool reset = ResetIf(record.TY < 1 || record.TY > kTipiLinea, &record.TY, &fresh.TY, 1);
    reset |= ResetIf(!IsLineWidthAccepted(record.sp), &record.sp, &fresh.sp, sizeof record.sp);
    reset |= ResetIf(!IsLinePatternAccepted(record.TY, record.lc), &record.lc, &fresh.lc, sizeof record.lc);
    return reset;
}

bool ResetDamagedPointStyle(RecordStilePunto& record) {
    RecordStilePunto fresh;
    InitStilePunto(fresh);
    bool reset = ResetIf(!IsStyleSizeAccepted(record.dm), &record.dm, &fresh.dm, sizeof record.dm);
    // The symbol is the low byte of its type; the dialog keeps the other bits as read.
    const int32_t symbol = record.TY & 0xFF;
    // For example, 0x0110 holds symbol 16, above 15: the low byte is replaced and 0x0100 stays.
    if (symbol < 1 || symbol > kNumeroSimboliPunto) {
        record.TY = (record.TY & ~0xFF) | fresh.TY;
        reset = true;
    }
    reset |= ResetIf(record.FS > kMaxPointStep, &record.FS, &fresh.FS, 1);
    reset |= ResetIf(record.F1 > kMaxPointStep, &record.F1, &fresh.F1, 1);
    reset |= ResetIf(record.F2 > kMaxPointStep, &record.F2, &fresh.F2, 1);
    return reset;
}

bool IsHatchStepAccepted(double x, double y, double radians) {
    // This is the part of the step perpendicular to the lines. At 0 radians a step of (5, 2) gives
    // a distance of 2, while (5, 0) only slides the line along itself and is refused.
    const double across = std::sin(radians) * x - std::cos(radians) * y;
    return std::isfinite(across) && std::fabs(across) >= kMinPassoTratteggio;
}

bool ResetDamagedFillStyle(RecordStileTratteggio& record) {
    RecordStileTratteggio fresh;
    InitStileTratteggio(fresh);
    bool reset = ResetIf(!IsStyleSizeAccepted(record.dm), &record.dm, &fresh.dm, sizeof record.dm);
    // The loop below still checks the families that the new mask turns on.
    if (record.maschera == 0) {
        record.maschera = fresh.maschera;
        record.LF[0] = fresh.LF[0];
        reset = true;
    }
    for (int32_t k = 0; k < kFamiglieTratteggio; ++k) {
        // Bit k marks family k as in use, so mask 5 checks families 0 and 2; unused ones are left
        // as read.
        if ((record.maschera & (1u << k)) == 0) continue;
        FamigliaTratteggio& family = record.LF[k];
        bool sound = IsHatchStepAccepted(family.px, family.py, family.xy);
        // The step and the inclination are missing from this list because a NaN or infinity in
        // them already fails IsHatchStepAccepted.
        for (const double value : {family.fs, family.fc, family.tx, family.ty})
            sound = sound && std::isfinite(value);
        // The clamp keeps a count read from a file from driving the loop past kMaxTrattiFamiglia;
        // a negative count reads no dash.
        for (int32_t i = 0; i < std::clamp<int32_t>(family.NC, 0, kMaxTrattiFamiglia); ++i)
            sound = sound && std::isfinite(family.c[i]);
        if (sound) continue;
        family = fresh.LF[k];
        reset = true;
    }
    return reset;
}
