/*
 * Fits line, text and colour styles to one view by reading and writing fields of its byte record
 * at fixed offsets. The two scaling routines change the caller's style in place and leave the
 * record alone. The text loader takes the height as it finds it, so scaling has to come first.
 * Colours likewise pass through the switch before they are stored as pen colours. The value
 * stepper at the end uses no record at all.
 */
#include "cad/engine/database/view_styles.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "cad/services/engine_services.h"
#include "cad/engine/database/style_record.h"
#include "cad/engine/database/view_record.h"

namespace {

int32_t Int(const uint8_t* grc, int32_t at) {
    int32_t v;
    std::memcpy(&v, grc + at, 4);
    return v;
}
void SetInt(uint8_t* grc, int32_t at, int32_t v) { std::memcpy(grc + at, &v, 4); }
void SetReal(uint8_t* grc, int32_t at, double v) { std::memcpy(grc + at, &v, 8); }
// Bytes are copied rather than the pointer cast because fields need not be aligned: the scale lies
// at 1408 + 60 = 1468, not a multiple of 8.
double Real(const uint8_t* grc, int32_t at) {
    double v;
    std::memcpy(&v, grc + at, 8);
    return v;
}

double Scala(const uint8_t* grc) { return Real(grc, kGRCStoredOffset + kGRCScale); }
int32_t InterruttoreColori(const uint8_t* grc) { return Int(grc, kGRCAttributoColori); }
int32_t InterruttoreSpessori(const uint8_t* grc) { return Int(grc, kGRCAttributoSpessori); }
int32_t InterruttoreDimensioni(const uint8_t* grc) { return Int(grc, kGRCAttributoDimensioni); }

// True when a drawing width, seen at the view's scale, is narrower than one pixel of the view
// (the smaller of its two pixel sizes). Only the line kinds 1-4 of the pen state have widths;
// kinds 5-7 never count as below a pixel.
bool SottoUnPixel(const uint8_t* grc, double width) {
    // The kind comes from the record, not from the style, so the pen state must hold 1..7 before a
    // style is scaled with widths switched on; otherwise the fatal error is raised.
    const int32_t kind = Int(grc, kGRCTipoLinea);
    if (kind >= 5 && kind <= 7) return false;
    if (kind < 1 || kind > 7) {
        CADFatalError("SpessoreCtrl");
        return false;
    }
    // Width times scale is a paper size in metres: 0.02 at scale 0.01 gives 0.0002, below a pixel
    // of 0.00025. A width of exactly one pixel is kept.
    return width * Scala(grc) < std::min(Real(grc, kGRCPixelX), Real(grc, kGRCPixelY));
}

// A paper size becomes a drawing size unless its zoom bit keeps it and the view's zoom switch
// is on.
double InDisegno(const uint8_t* grc, double size, bool zoomBit) {
    if (zoomBit && InterruttoreDimensioni(grc) != 0) return size;
    // 0.0005 m of paper at scale 0.01 becomes 0.05 drawing units. The scale must not be zero.
    return size / Scala(grc);
}

} // namespace

void StileLineaToGRC(uint8_t* grc, RecordStileLinea& style) {
    if (InterruttoreSpessori(grc) != 0) {
        style.sp = InDisegno(grc, style.sp, (style.MD & 0x01) != 0);
        // The pixel test expects a drawing size, so it has to follow the conversion.
        if (SottoUnPixel(grc, style.sp)) style.sp = 0.0;
    } else {
        style.sp = 0.0;
    }
    style.lc = InDisegno(grc, style.lc, (style.MD & 0x10) != 0);
    // Written as a negation so that NaN also becomes 1.0.
    if (!(style.lc > 0.0)) style.lc = 1.0;
}

void StileTestoToGRC(uint8_t* grc, RecordStileTesto& style, double factor) {
    style.hc = InDisegno(grc, factor * style.hc, (style.MD & 0x01) != 0);
    if (InterruttoreSpessori(grc) != 0) {
        // Uses the height just scaled, with the same thickness formula as StileTestoSetGRC, so the
        // width tested is the width later loaded.
        if (SottoUnPixel(grc, style.FS * style.hc * 0.00025)) style.FS = 0;
    } else {
        style.FS = 0;
    }
}

void StileTestoSetGRC(uint8_t* grc, const RecordStileTesto& style, int8_t option) {
    const auto bit = [](uint8_t byte, int n) { return static_cast<int32_t>((byte >> n) & 1); };
    const auto sign = [&](int n) { return bit(style.MD, n) != 0 ? -1.0 : 1.0; };
    const double hc = style.hc;
    const double bc = style.BC / 100.0;
    SetInt(grc, kGRCSpessoriElemento, 0);
    SetReal(grc, kGRCSpessore, style.FS * hc * 0.00025);
    SetReal(grc, kGRCPassoTratteggio, 1.0);
    SetInt(grc, kGRCTestoGrassetto, bit(style.TY, 0));
    SetInt(grc, kGRCTestoCorsivo, bit(style.TY, 1));
    SetInt(grc, kGRCTestoPieno, bit(style.TY, 2));
    SetInt(grc, kGRCTestoBordo, bit(style.TY, 3));
    SetInt(grc, kGRCTestoProporzionale, bit(style.MD, 1));
    SetReal(grc, kGRCTestoLarghezzaCella, hc * bc);
    SetReal(grc, kGRCTestoAltezza, hc);
    // With hc 5 and BC 80 this is 0.8 x 0.025 = 0.02, negative when bit 4 of MD is set.
    SetReal(grc, kGRCTestoScalaFontX, sign(4) * bc * (hc / 200.0));
    SetReal(grc, kGRCTestoScalaFontY, sign(3) * (hc / 200.0));
    SetReal(grc, kGRCTestoInclinazione, sign(5) * (style.DC / 100.0));
    SetReal(grc, kGRCTestoPassoB, sign(6) * (style.PB / 100.0));
    SetReal(grc, kGRCTestoPassoH, sign(7) * (style.PH / 100.0));
    // The length comes from a stored style; keep the copy inside the face-name field.
    const int32_t length = std::clamp<int32_t>(style.NN, 0, kGRCTestoFontMax);
    SetInt(grc, kGRCTestoLunghezzaFont, length);
    std::memcpy(grc + kGRCTestoOpzione, &option, 1);
    // Cleared before the copy so no characters of a longer earlier name remain. A 64-character
    // name fills the field without a terminator, so readers need the stored length.
    std::memset(grc + kGRCTestoFont, 0, sizeof(char16_t) * kGRCTestoFontMax);
    std::memcpy(grc + kGRCTestoFont, style.NF, sizeof(char16_t) * static_cast<size_t>(length));
}

void ColoreModoGRC(uint8_t* grc, RecordStileColore& pair) {
    switch (InterruttoreColori(grc)) {
    case 0: {
        // The mask keeps the top byte zero: background 0x00102030 gives 0x00EFDFCF.
        const int32_t inverse = ~Int(grc, kGRCStoredOffset + kGRCColoreSfondo) & 0x00FFFFFF;
        pair.C1 = inverse;
        pair.C2 = inverse;
        return;
    }
    case 2:
        // The layer colour must already be in the record for the current object.
        pair.C1 = Int(grc, kGRCColoreLayer);
        pair.C2 = pair.C1;
        return;
    default:
        return;
    }
}

void SetColoreGRC(uint8_t* grc, const RecordStileColore& pair) {
    SetInt(grc, kGRCColorePenna, pair.C1);
    SetInt(grc, kGRCColoreBordo, pair.C2);
}

double StepValore(double& value, int32_t& direction) {
    // Zero has no power of ten, so it is answered before the logarithm.
    if (value == 0.0) return direction == 1 ? 1.0 : 0.0;
    double sign = 1.0;
    if (value < 0.0) {
        value = -value;
        // Stepping -30 up becomes stepping 30 down, giving 20 and returning -20. A caller that
        // steps again must reload both arguments.
        direction = -direction;
        sign = -1.0;
    }
    const double v = std::clamp(value, 1e-100, 1e100);
    const double e = std::pow(10.0, std::floor(std::log10(v)));
    // 37 gives e = 10 and g = 4, hence 50 up, 40 rounded and 30 down.
    const double g = std::round(v / e);
    double result = 0.0;
    switch (direction) {
    case 1:
        // Rounding can lift g to 10, as for 9.7; the next step is then 20, not 11.
        result = g >= 10.0 ? 20.0 * e : (g + 1.0) * e;
        break;
    case 0:
        result = g * e;
        break;
    case -1:
        // Below the first step the finer decade applies: 100 goes down to 90, not to 0.
        result = g <= 1.0 ? e - e / 10.0 : (g - 1.0) * e;
        break;
    default:
        result = 0.0;
        break;
    }
    return sign * result;
}
