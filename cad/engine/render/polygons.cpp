#include "cad/engine/render/polygons.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "cad/services/engine_services.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/render/box_corners.h"
#include "cad/engine/render/draw_mode.h"
#include "cad/engine/render/grc_access.h"
#include "cad/engine/render/pen_state.h"
#include "cad/engine/render/thin_lines.h"
#include "platform/gdi/gdi.h"

namespace {

constexpr int32_t kModoColoreContorni = 4; // rubber-band colour mode: outlines only

BoxQuattroAngoli BoxAt(const uint8_t* grc, int32_t at) {
    return grc::Get<BoxQuattroAngoli>(grc, at);
}

HDC Output(const uint8_t* grc) {
    return static_cast<HDC>(grc::Int(grc, kGRCDcUscita));
}

// Whether the pen state fills closed areas; an unknown fill mode is reported and not filled.
bool Riempito(const uint8_t* grc) {
    switch (grc::Int(grc, kGRCModoRiempimento)) {
    case 0:
        return false;
    case 1: {
        const double width =
            grc::Int(grc, kGRCSpessoriElemento) == 1
                ? std::max(grc::Real(grc, kGRCSpessoreIniziale), grc::Real(grc, kGRCSpessoreFinale))
                : grc::Real(grc, kGRCSpessore);
        return width != 0;
    }
    case 2:
        return true;
    default:
        CADFatalError("DrawPolygon_ModoRiempi");
        return false;
    }
}

// A solid thin pen in the border colour, selected on both contexts; returns what it replaced.
uint32_t SelectPennaBordo(uint8_t* grc, HPEN& made) {
    made = CreatePen(PS_SOLID, 0, static_cast<COLORREF>(grc::Int(grc, kGRCColoreBordo)));
    return made ? SelectObjectGRC(grc, made) : 0;
}

void RemovePennaBordo(uint8_t* grc, HPEN made, uint32_t previous) {
    if (!made) return;
    if (previous) SelectObjectGRC(grc, previous);
    DeleteObject(made);
}

// Draws a ring of count pixel points closed: the point after the ring (room the caller keeps)
// is put aside, replaced by the ring's first, and written back after the call.
void DrawRingClosed(uint8_t* grc, POINT* ring, int32_t count) {
    const POINT aside = ring[count];
    ring[count] = ring[0];
    DrawPolylineGDI(grc, ring, count + 1);
    ring[count] = aside;
}

int32_t TestMode(const uint8_t* grc) {
    return grc::Scopo(grc) == kScopoInterno ? kTestInterno : kTestTocca;
}

double Cross(double ax, double ay, double bx, double by) {
    return ax * by - ay * bx;
}

} // namespace

void DrawPolygon(uint8_t* grc, const Vettore3* points, int32_t n) {
    if (n < 2 || !points) return;
    TestInterruzione(grc);
    if (grc::Stopped(grc)) return;
    const bool filled = Riempito(grc);
    switch (grc::Scopo(grc)) {
    case kScopoVisualizza:
    case kScopoMetafile: {
        const int32_t capacity = std::max(n, 4);
        int32_t size = capacity * static_cast<int32_t>(sizeof(Vettore3));
        Vettore3* block = nullptr;
        Allocate(block, size);
        if (!block) return;
        std::memcpy(block, points, sizeof(Vettore3) * static_cast<size_t>(n));
        int32_t m = n;
        ClipPoligonoBox(BoxAt(grc, kGRCBoxVista), block, size, m);
        if (m >= 2 && block) {
            // Pixels are a third of a world point, so the closing pixel fits in the same block.
            auto* pixels = reinterpret_cast<POINT*>(block);
            TrasPuntiPixel(grc, block, pixels, m);
            pixels[m] = pixels[0];
            if (grc::Int(grc, kGRCModoColore) == kModoColoreContorni) {
                DrawPolylineGDI(grc, pixels, m + 1);
            } else {
                if (filled && Output(grc)) Polygon(Output(grc), pixels, m);
                if (!filled || grc::Int(grc, kGRCColoreBordo) != grc::Int(grc, kGRCColorePenna)) {
                    HPEN made = 0;
                    const uint32_t previous = SelectPennaBordo(grc, made);
                    DrawPolylineGDI(grc, pixels, m + 1);
                    RemovePennaBordo(grc, made, previous);
                }
            }
        }
        if (block) Deallocate(block);
        return;
    }
    case kScopoInterno:
    case kScopoTocca: {
        int32_t flag = 0;
        TestPoligonoFinestra(BoxAt(grc, kGRCBoxSelezione), points, n, flag, TestMode(grc));
        RispostaTest(grc, flag);
        return;
    }
    default:
        CADFatalError("DrawPolygon");
        return;
    }
}

void DrawPolyPolygon(uint8_t* grc, const Vettore3* points, const int32_t* counts, int32_t rings) {
    TestInterruzione(grc);
    if (grc::Stopped(grc)) return;
    const bool filled = Riempito(grc);
    if (rings < 1 || !counts || !points) return;
    int32_t total = 0;
    for (int32_t r = 0; r < rings; ++r) {
        if (counts[r] < 2) CADFatalError("DrawPolyPolygon");
        total += std::max(counts[r], 0);
    }
    switch (grc::Scopo(grc)) {
    case kScopoVisualizza:
    case kScopoMetafile: {
        if (total < 1) return;
        // The clip rewrites the ring counts, which belong to the caller.
        int32_t* kept = nullptr;
        Allocate(kept, rings * static_cast<int32_t>(sizeof(int32_t)));
        if (!kept) return;
        for (int32_t r = 0; r < rings; ++r)
            kept[r] = std::max(counts[r], 0);
        int32_t size = total * static_cast<int32_t>(sizeof(Vettore3));
        Vettore3* block = nullptr;
        Allocate(block, size);
        if (!block) {
            Deallocate(kept);
            return;
        }
        std::memcpy(block, points, sizeof(Vettore3) * static_cast<size_t>(total));
        int32_t left = rings;
        ClipPoliPoligonoBox(BoxAt(grc, kGRCBoxVista), block, size, kept, left);
        int32_t remaining = 0;
        for (int32_t r = 0; r < left; ++r)
            remaining += kept[r];
        if (block && remaining > 0) {
            // As pixels the points take a third of the block: there is room after the last ring.
            auto* pixels = reinterpret_cast<POINT*>(block);
            TrasPuntiPixel(grc, block, pixels, remaining);
            auto drawRings = [&] {
                for (int32_t r = 0, start = 0; r < left; start += kept[r], ++r)
                    DrawRingClosed(grc, pixels + start, kept[r]);
            };
            if (grc::Int(grc, kGRCModoColore) == kModoColoreContorni) {
                drawRings();
            } else {
                if (filled && Output(grc)) PolyPolygon(Output(grc), pixels, kept, left);
                if (!filled || grc::Int(grc, kGRCColoreBordo) != grc::Int(grc, kGRCColorePenna)) {
                    HPEN made = 0;
                    const uint32_t previous = SelectPennaBordo(grc, made);
                    drawRings();
                    RemovePennaBordo(grc, made, previous);
                }
            }
        }
        // The clip leaves no block when no ring remains.
        if (block) Deallocate(block);
        Deallocate(kept);
        return;
    }
    case kScopoInterno:
    case kScopoTocca: {
        int32_t flag = 0;
        TestPoliPoligonoFinestra(BoxAt(grc, kGRCBoxSelezione), points, counts, rings, flag, TestMode(grc));
        RispostaTest(grc, flag);
        return;
    }
    default:
        CADFatalError("DrawPolyPolygon");
        return;
    }
}

void DrawPolygonShade(uint8_t* grc, Vettore3* points, int32_t n) {
    TestInterruzione(grc);
    if (grc::Stopped(grc)) return;
    if (n < 1 || !points) return;
    switch (grc::Scopo(grc)) {
    case kScopoVisualizza:
    case kScopoMetafile: {
        auto* pixels = reinterpret_cast<POINT*>(points);
        TrasPuntiPixel(grc, points, pixels, n);
        if (grc::Int(grc, kGRCModoColore) == kModoColoreContorni)
            DrawPolylineGDI(grc, pixels, n - 1);
        else if (Output(grc))
            Polygon(Output(grc), pixels, n);
        return;
    }
    case kScopoTocca: {
        int32_t flag = 0;
        TestPolilineaFinestra(BoxAt(grc, kGRCBoxSelezione), points, n - 1, flag, kPolilineaChiusa,
                              kTestTocca);
        RispostaTest(grc, flag);
        return;
    }
    default:
        CADFatalError("DrawPolygonShade");
        return;
    }
}

void PuntoInternoConvesso(const Vettore3* points, int32_t n, const Vettore3& point, int32_t& flag) {
    flag = 1;
    if (n <= 1 || !points) return;
    bool first = true;
    bool positive = true;
    for (int32_t k = 0; k < n; ++k) {
        const Vettore3& a = points[k];
        const Vettore3& b = points[(k + 1) % n];
        const bool side = Cross(a.x - point.x, a.y - point.y, b.x - point.x, b.y - point.y) >= 0;
        if (first) {
            positive = side;
            first = false;
        } else if (side != positive) {
            flag = 0;
            return;
        }
    }
}

void TrattiSegmentoPoligono(const Vettore3* polygon, int32_t n, const Vettore3& a, const Vettore3& b,
                            TrattoSegmento*& spans, int32_t& count, int32_t& capacity) {
    if (!polygon || n < 1) return;
    if (count < 0) count = 0;
    const int32_t start = count;
    int32_t used = count;
    auto append = [&](const TrattoSegmento& span) {
        if (used >= capacity || !spans) {
            const int32_t grown = std::max(capacity, used) + kPassoTrattiSegmento;
            TrattoSegmento* bigger = nullptr;
            Allocate(bigger, grown * static_cast<int32_t>(sizeof(TrattoSegmento)));
            if (!bigger) return false;
            if (spans && used > 0)
                std::memcpy(bigger, spans, sizeof(TrattoSegmento) * static_cast<size_t>(used));
            if (spans) Deallocate(spans);
            spans = bigger;
            capacity = grown;
        }
        spans[used++] = span;
        return true;
    };
    const double dx = b.x - a.x, dy = b.y - a.y;
    for (int32_t k = 0; k < n; ++k) {
        const Vettore3& v = polygon[k];
        const Vettore3& w = polygon[(k + 1) % n];
        // Half-open edges: an edge is crossed when its ends lie on different sides of the line, a
        // point on the line counting with the side below. A vertex on the line is so counted once
        // where the line passes through it, and twice or never where it only touches it.
        const double rx = v.x - a.x, ry = v.y - a.y;
        const double sv = Cross(dx, dy, rx, ry), sw = Cross(dx, dy, w.x - a.x, w.y - a.y);
        if ((sv > 0) == (sw > 0)) continue;
        const double ex = w.x - v.x, ey = w.y - v.y;
        const double den = Cross(dx, dy, ex, ey);
        if (std::fabs(den) < 1e-100) continue;
        // a + t d = v + s e, solved for the line's parameter.
        const double t = Cross(rx, ry, ex, ey) / den;
        if (!append(TrattoSegmento{t, a.x + t * dx, a.y + t * dy})) return;
    }
    TrattoSegmento* fresh = spans + start;
    const int32_t found = used - start;
    if (found < 2) return;
    std::stable_sort(fresh, fresh + found,
                     [](const TrattoSegmento& p, const TrattoSegmento& q) { return p.t < q.t; });
    if (fresh[0].t > 1) return;
    int32_t k = 0;
    while (k < found && fresh[k].t <= 1)
        ++k;
    const int32_t beyond = found - k;
    // An odd number of crossings past B leaves B inside. Only the first k crossings are kept, so
    // the end point can take the place of the first crossing past B.
    if (beyond > 0 && beyond % 2 == 1) fresh[k++] = TrattoSegmento{1, b.x, b.y};
    int32_t skipped = 0;
    while (skipped < k && fresh[skipped].t < 0)
        ++skipped;
    int32_t from = skipped;
    if (skipped % 2 == 1) {
        from = skipped - 1;
        fresh[from] = TrattoSegmento{0, a.x, a.y};
    }
    const int32_t kept = k - from;
    if (from > 0 && kept > 0)
        std::memmove(fresh, fresh + from, sizeof(TrattoSegmento) * static_cast<size_t>(kept));
    count = start + kept / 2 * 2;
}
