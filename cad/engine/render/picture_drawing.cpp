#include "cad/engine/render/picture_drawing.h"

#include <algorithm>
#include <cstring>

#include "cad/engine/database/module_record.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/geometry/surface.h"
#include "cad/engine/render/box_corners.h"
#include "cad/engine/render/data_report.h"
#include "cad/engine/render/draw_mode.h"
#include "cad/engine/render/grc_access.h"
#include "cad/engine/render/picture_painter.h"
#include "cad/engine/render/polygons.h"
#include "cad/engine/render/thick_lines.h"
#include "cad/engine/render/thin_lines.h"
#include "cad/engine/render/transforms.h"

namespace {

PittoreImmagine g_painter = DisplayRasterImage;

// At most this many points remain after each side of the view-box clip.
constexpr int32_t kMaxPuntiClip = 16;

// One side of the Sutherland-Hodgman clip: inside(p) >= 0 keeps p; cross(a, b) is where the edge
// from a to b meets the side. Returns the points left.
template <typename Inside>
int32_t ClipLato(const Vettore3* in, int32_t n, Vettore3* out, Inside inside, double limit, bool alongX) {
    int32_t m = 0;
    for (int32_t i = 0; i < n && m < kMaxPuntiClip; ++i) {
        const Vettore3& a = in[i];
        const Vettore3& b = in[(i + 1) % n];
        const double da = inside(a), db = inside(b);
        if (da >= 0) out[m++] = a;
        if ((da >= 0) != (db >= 0) && m < kMaxPuntiClip) {
            const double t = da / (da - db);
            Vettore3 p{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z)};
            // The crossing lies on the side exactly.
            (alongX ? p.x : p.y) = limit;
            out[m++] = p;
        }
    }
    return m;
}

// The frame clipped to the view box, in the order y >= ymin, x <= xmax, y <= ymax, x >= xmin.
int32_t ClipVista(const BoxQuattroAngoli& box, const Vettore3 (&frame)[4], Vettore3 (&out)[kMaxPuntiClip]) {
    const double xmin = box.angolo[0].x, ymin = box.angolo[0].y;
    const double xmax = box.angolo[2].x, ymax = box.angolo[2].y;
    Vettore3 a[kMaxPuntiClip], b[kMaxPuntiClip];
    std::copy(frame, frame + 4, a);
    int32_t n = 4;
    n = ClipLato(a, n, b, [&](const Vettore3& p) { return p.y - ymin; }, ymin, false);
    if (n < 3) return 0;
    n = ClipLato(b, n, a, [&](const Vettore3& p) { return xmax - p.x; }, xmax, true);
    if (n < 3) return 0;
    n = ClipLato(a, n, b, [&](const Vettore3& p) { return ymax - p.y; }, ymax, false);
    if (n < 3) return 0;
    n = ClipLato(b, n, out, [&](const Vettore3& p) { return p.x - xmin; }, xmin, true);
    return n < 3 ? 0 : n;
}

// Drops points on the pixel of the point kept before them, and the last point when it lies on the
// pixel of the first, until none is dropped. Returns the points left.
int32_t TogliDoppi(Vettore3* points, POINT* pixels, int32_t n) {
    bool dropped = true;
    while (dropped && n > 0) {
        dropped = false;
        int32_t m = 1;
        for (int32_t i = 1; i < n; ++i) {
            if (pixels[i].x == pixels[m - 1].x && pixels[i].y == pixels[m - 1].y) {
                dropped = true;
                continue;
            }
            points[m] = points[i];
            pixels[m++] = pixels[i];
        }
        if (m > 1 && pixels[m - 1].x == pixels[0].x && pixels[m - 1].y == pixels[0].y) {
            --m;
            dropped = true;
        }
        n = m;
    }
    return n;
}

void Dipingi(RecordModulo& module, uint8_t* grc, const Vettore3 (&frame)[4], OggettoEspanso& picture) {
    POINT corners[4];
    TrasPuntiPixelLimitati(grc, frame, corners, 4);
    Vettore3 clipped[kMaxPuntiClip];
    int32_t n = ClipVista(grc::Get<BoxQuattroAngoli>(grc, kGRCBoxVista), frame, clipped);
    if (n < 3) return;
    POINT pixels[kMaxPuntiClip];
    TrasPuntiPixel(grc, clipped, pixels, n);
    n = TogliDoppi(clipped, pixels, n);
    if (n <= 2) return;
    // The picture data come from the document: the stored size may not exceed the block.
    int32_t size = grc::Int(picture.fissa, kOffImmagineDimDati);
    if (!picture.variabile || size < 4 || size > picture.dimVariabile) {
        ReportDatoInutilizzabile("DisegnaImmagine");
        return;
    }
    const uint8_t* data = picture.variabile;
    g_painter(module, corners, pixels, n, data, size, picture);
}

} // namespace

PittoreImmagine SetPittoreImmagine(PittoreImmagine painter) {
    const PittoreImmagine previous = g_painter;
    g_painter = painter ? painter : DisplayRasterImage;
    return previous;
}

void DisegnaImmagine(RecordModulo& module, OggettoEspanso& picture) {
    uint8_t* grc = module.grc;
    const LayoutOggetto* layout = LayoutTipoOggetto(kTipoImmagine);
    if (!grc || !layout || !picture.fissa || picture.dimFissa < layout->dimFissa) {
        ReportDatoInutilizzabile("DisegnaImmagine");
        return;
    }
    Vettore3 frame[4];
    ImmagineVertici(picture.fissa, frame);
    SetTrasfGRC(grc, grc::Get<Vettore3>(picture.fissa, kOffOrigine),
                grc::Get<MatriceRotazione>(picture.fissa, kOffMatrice));
    TrasPuntiGRC(grc, frame, 4);
    TrasPW(grc, frame, 4);
    switch (grc::Scopo(grc)) {
    case kScopoVisualizza:
    case kScopoMetafile:
        switch (grc::Int(grc, kGRCModoColore)) {
        case 1:
            Dipingi(module, grc, frame, picture);
            return;
        case 3:
        case 4:
            DrawPolyline(grc, frame, 4, kPolilineaChiusa);
            return;
        default:
            return;
        }
    case kScopoInterno: {
        int32_t flag = 0;
        TestPolilineaFinestra(grc::Get<BoxQuattroAngoli>(grc, kGRCBoxSelezione), frame, 4, flag, kPolilineaChiusa,
                              kTestInterno);
        RispostaTest(grc, flag);
        return;
    }
    case kScopoTocca:
        DrawPolygon(grc, frame, 4);
        return;
    default:
        return;
    }
}
