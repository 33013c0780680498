#include "cad/engine/database/view_styles.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "cad/app/services/engine_services.h"
#include "cad/engine/database/style_record.h"
#include "cad/engine/database/view_record.h"

namespace {

int32_t Int(const uint8_t* grc, int32_t at) {
    int32_t v;
    std::memcpy(&v, grc + at, 4);
    return v;
}
void SetInt(uint8_t* grc, int32_t at, int32_t v) { std::memcpy(grc + at, &v, 4); }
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
    const int32_t kind = Int(grc, kGRCTipoLinea);
    if (kind >= 5 && kind <= 7) return false;
    if (kind < 1 || kind > 7) {
        CADFatalError("SpessoreCtrl");
        return false;
    }
    return width * Scala(grc) < std::min(Real(grc, kGRCPixelX), Real(grc, kGRCPixelY));
}

// A paper size becomes a drawing size unless its zoom bit keeps it and the view's zoom switch
// is on.
double InDisegno(const uint8_t* grc, double size, bool zoomBit) {
    if (zoomBit && InterruttoreDimensioni(grc) != 0) return size;
    return size / Scala(grc);
}

} // namespace

void StileLineaToGRC(uint8_t* grc, RecordStileLinea& style) {
    if (InterruttoreSpessori(grc) != 0) {
        style.sp = InDisegno(grc, style.sp, (style.MD & 0x01) != 0);
        if (SottoUnPixel(grc, style.sp)) style.sp = 0.0;
    } else {
        style.sp = 0.0;
    }
    style.lc = InDisegno(grc, style.lc, (style.MD & 0x10) != 0);
    if (!(style.lc > 0.0)) style.lc = 1.0;
}

void StileTestoToGRC(uint8_t* grc, RecordStileTesto& style, double factor) {
    style.hc = InDisegno(grc, factor * style.hc, (style.MD & 0x01) != 0);
    if (InterruttoreSpessori(grc) != 0) {
        if (SottoUnPixel(grc, style.FS * style.hc * 0.00025)) style.FS = 0;
    } else {
        style.FS = 0;
    }
}

void ColoreModoGRC(uint8_t* grc, RecordStileColore& pair) {
    switch (InterruttoreColori(grc)) {
    case 0: {
        const int32_t inverse = ~Int(grc, kGRCStoredOffset + kGRCColoreSfondo) & 0x00FFFFFF;
        pair.C1 = inverse;
        pair.C2 = inverse;
        return;
    }
    case 2:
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
    if (value == 0.0) return direction == 1 ? 1.0 : 0.0;
    double sign = 1.0;
    if (value < 0.0) {
        value = -value;
        direction = -direction;
        sign = -1.0;
    }
    const double v = std::clamp(value, 1e-100, 1e100);
    const double e = std::pow(10.0, std::floor(std::log10(v)));
    const double g = std::round(v / e);
    double result = 0.0;
    switch (direction) {
    case 1:
        result = g >= 10.0 ? 20.0 * e : (g + 1.0) * e;
        break;
    case 0:
        result = g * e;
        break;
    case -1:
        result = g <= 1.0 ? e - e / 10.0 : (g - 1.0) * e;
        break;
    default:
        result = 0.0;
        break;
    }
    return sign * result;
}
