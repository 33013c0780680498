// The temperature and shear steps of the section drawing: the colour map of the element
// temperatures with its scale bar, the element temperatures as numbers, and the stirrup legs of the
// shear verification. Section points (x, y) are written at (-x, -y) as in the rest of the drawing.
#include "analysis/engine/output/drawing_temperature.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "analysis/engine/calc/mesh_records.h"
#include "analysis/engine/calc/shear_data.h"
#include "analysis/engine/output/drawing_primitives.h"
#include "analysis/engine/output/drawing_section.h"
#include "analysis/engine/store/box_packet_store.h"
#include "analysis/engine/store/project_record.h"
#include "analysis/engine/store/texts.h"

namespace {

constexpr double kZeroCelsius = 273.15;
constexpr double kMeshUnit = 0.0001; // tenths of a millimetre
constexpr int32_t kCelsiusKind = 2;
constexpr int32_t kAirMaterial = 5;
constexpr int32_t kShearWithStirrups = 1;
constexpr int32_t kScaleCells = 100;
constexpr int32_t kStirrupColour = 8;
constexpr int32_t kStirrupLineStyle = 5;

struct Segment {
    int32_t base, span;
    int32_t start[3], end[3];
};
constexpr Segment kScale[] = {
    {0, 100, {0, 200, 255}, {0, 0, 255}},         {100, 200, {0, 0, 255}, {200, 0, 200}},
    {300, 350, {200, 0, 200}, {255, 0, 0}},       {650, 200, {255, 0, 0}, {255, 255, 180}},
    {850, 150, {255, 255, 180}, {255, 255, 180}},
};

bool Celsius() {
    return GV().unitTemperature.kind == kCelsiusKind;
}
// A temperature in the user's unit.
double Shown(double kelvin) {
    return Celsius() ? kelvin - kZeroCelsius : kelvin;
}

// A solid fill in the colour of temperature t; colour and fill style are left at 1.
void TemperatureFill(const double* x, const double* y, int32_t n, double t) {
    CadDrawAttributes& d = CadDrawState();
    int32_t rgb = 0;
    ColoreTemperatura(t, rgb);
    d.Colore = -rgb;
    d.StileFill = -rgb;
    FillGIF(x, y, n);
    d.Colore = 1;
    d.StileFill = 1;
}

void Title() {
    CadDrawAttributes& d = CadDrawState();
    const double D = d.Dimensione;
    d.Colore = 1;
    d.StileTesto = 1;
    d.AllineaTesto = 3;
    d.ScalaSimboli = (1 + D) * 0.5;
    const char16_t* title = Celsius() ? u"T(\u00B0C)" : u"T(\u00B0K)";
    RTextGIF(-(d.Xmax + D / 10), -(d.Ymax + 0.5 * D), 0.0, title, 5);
}

void ScaleBar() {
    CadDrawAttributes& d = CadDrawState();
    const double D = d.Dimensione;
    const double w = d.Xmax - d.Xmin;
    const double x0 = d.Xmin - 0.1 * w, W = 1.2 * w;
    const double yA = d.Ymax + 0.2 * D, yB = d.Ymax + 0.3 * D;
    const double entry = d.ScalaSimboli;
    d.Colore = 1;
    d.StileTesto = 1;
    d.AllineaTesto = 8;
    for (int32_t i = 0; i <= kScaleCells; ++i) {
        const double left = x0 + W * i / kScaleCells;
        const double t = i * 1000.0 / kScaleCells + kZeroCelsius;
        if (i < kScaleCells) {
            const double right = x0 + W * (i + 1) / kScaleCells;
            const double x[4] = {-left, -right, -right, -left};
            const double y[4] = {-yA, -yA, -yB, -yB};
            TemperatureFill(x, y, 4, t);
        }
        if (i % 10 == 0) {
            d.Colore = 10;
            d.ScalaSimboli = 0.7 * D;
            char16_t label[9];
            Real8ToUString(Shown(t), label, 5, 1, 0);
            label[5] = u' ';
            label[6] = u'\u00B0';
            label[7] = Celsius() ? u'C' : u'K';
            label[8] = u' ';
            RTextGIF(-left, -yB, std::acos(-1.0) / 2, label, 9);
        }
    }
    d.ScalaSimboli = entry;
}

} // namespace

void ColoreTemperatura(const double& t, int32_t& colour) {
    // Degrees Celsius to the nearest integer, clamped to the scale; a temperature that is not a
    // number (a damaged result packet) takes the colour of 0 degrees.
    double celsius = t - kZeroCelsius + 0.5;
    if (!(celsius > 0)) celsius = 0;
    const auto a = static_cast<int32_t>(std::trunc(std::min(celsius, 1000.0)));
    const Segment* s = &kScale[0];
    for (const Segment& segment : kScale)
        if (a > segment.base) s = &segment;
    int32_t channel[3];
    for (int32_t c = 0; c < 3; ++c)
        channel[c] = s->start[c] + (s->end[c] - s->start[c]) * (a - s->base) / s->span;
    colour = channel[0] + 256 * channel[1] + 65536 * channel[2];
}

void SezioneMappaColori() {
    CadDrawAttributes& d = CadDrawState();
    const double entry = d.ScalaSimboli;
    bool first = true;
    for (const ElementoMesh& e : MeshElements()) {
        if (!first) d.Colore = 1;
        first = false;
        const int32_t n = std::clamp(e.numNodi, 0, kMeshMaxNodes);
        double x[kMeshMaxNodes], y[kMeshMaxNodes];
        for (int32_t j = 0; j < n; ++j) {
            x[j] = -e.vertici[j][0] * kMeshUnit;
            y[j] = -e.vertici[j][1] * kMeshUnit;
        }
        TemperatureFill(x, y, n, e.temp);
    }
    ScaleBar();
    Title();
    d.ScalaSimboli = entry;
}

void SezioneTemperature() {
    CadDrawAttributes& d = CadDrawState();
    const double entry = d.ScalaSimboli;
    // A project whose mesh size is not set keeps the entry size: the CAD program refuses a text of
    // no size, and with it the whole file.
    const double step = 8 * std::hypot(DOC().meshSize[0], DOC().meshSize[1]);
    const double cell = step > 0 ? step : entry;
    d.StileTesto = 1;
    d.AllineaTesto = 5;
    d.ScalaSimboli = cell;
    for (const ElementoMesh& e : MeshElements()) {
        d.Colore = e.sezione <= 1 ? 1 : 3;
        RTextRealGIF(-e.xg, -e.yg, 0.0, Shown(e.temp), 1, 0);
    }
    // The air temperature of each internal void, three times larger.
    int32_t size = 0, count = 0, b = 0;
    const uint8_t* voids = GetBoxPacket(size, count, kSectionTempPacket, b);
    const int32_t records =
        voids == nullptr ? 0 : std::min<int32_t>(kGeometricSections, size / sizeof(TempSezione));
    d.Colore = 1;
    d.ScalaSimboli = 3 * cell;
    for (int32_t i = 0; i < records; ++i) {
        TempSezione s;
        std::memcpy(&s, voids + static_cast<size_t>(i) * sizeof s, sizeof s);
        if (s.tipoMateriale == kAirMaterial) RTextRealGIF(-s.xg, -s.yg, 0.0, Shown(s.tempAria), 1, 0);
    }
    Title();
    d.ScalaSimboli = entry;
}

void SezioneStaffe() {
    if (DOC().shearKind != kShearWithStirrups) return;
    int32_t size = 0, count = 0, b = 0;
    const uint8_t* data = GetBoxPacket(size, count, kBoxShearWork, b);
    if (data == nullptr || size < static_cast<int32_t>(sizeof(DatiTaglio))) return;
    DatiTaglio shear;
    std::memcpy(&shear, data, sizeof shear);
    CadDrawAttributes& d = CadDrawState();
    d.Colore = kStirrupColour;
    d.StileLinea = kStirrupLineStyle;
    const double y0 = d.Ymin + 0.03, y1 = d.Ymax - 0.03;
    for (const BraccioStaffa& leg : shear.Bracci) {
        if (leg.Presente == 0) continue;
        const double slope = std::tan(leg.Inclinazione);
        const double x0 = leg.X - (y0 - leg.Y) * slope, x1 = leg.X - (y1 - leg.Y) * slope;
        LineGIF(-x0, -y0, -x1, -y1);
    }
}
