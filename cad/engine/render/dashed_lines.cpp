#include "cad/engine/render/dashed_lines.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "cad/services/engine_services.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/geometry/polyline_element.h"
#include "cad/engine/render/box_corners.h"
#include "cad/engine/render/draw_mode.h"
#include "cad/engine/render/grc_access.h"
#include "cad/engine/render/thin_lines.h"
#include "cad/engine/render/transforms.h"
#include "platform/gdi/gdi_types.h"

namespace {

// The pending run of DrawPolylineTF starts with room for 100 points.
constexpr int32_t kRunIniziale = 2400;
using Schema = SchemaTratteggio;

} // namespace

SchemaTratteggio LoadSchemaTratteggio(const uint8_t* grc) {
    SchemaTratteggio s;
    s.passo = grc::Real(grc, kGRCPassoTratteggio);
    s.count = std::clamp(grc::Int(grc, kGRCNumeroTratti), 0, kGRCMaxTratti);
    for (int32_t j = 0; j < s.count; ++j) {
        s.tratti[j] = grc::Real(grc, kGRCTratti + 8 * j);
        s.periodo += std::fabs(s.tratti[j]);
    }
    s.usable =
        std::isfinite(s.passo) && s.passo > 0 && s.count >= 1 && std::isfinite(s.periodo) && s.periodo > 0;
    return s;
}

bool SchemaPercorribile(const SchemaTratteggio& s, double length) {
    return s.usable && std::isfinite(length) && (length + s.passo) / s.periodo <= kMaxPeriodiTratteggio;
}

namespace {

// Advances faseTratteggio over a segment of the given length; the phase on entry is returned.
double AdvancePhase(uint8_t* grc, const Schema& s, double length) {
    const double f0 = grc::Real(grc, kGRCFaseTratteggio);
    if (!s.usable) return f0;
    const double t = f0 + length / s.passo;
    grc::SetReal(grc, kGRCFaseTratteggio, std::isfinite(t) ? t - std::trunc(t) : 0.0);
    return f0;
}

// The start of the pattern period holding a point at pattern position s (units of U), measured
// in world units from that point: never above 0.
double PeriodStart(const Schema& sc, double s) {
    const double f = -sc.passo * (s - std::trunc(s));
    return std::isfinite(f) ? f : 0.0;
}

BoxQuattroAngoli BoxAt(const uint8_t* grc, int32_t at) {
    return grc::Get<BoxQuattroAngoli>(grc, at);
}

double Distance(const Vettore3& a, const Vettore3& b) {
    return std::hypot(b.x - a.x, b.y - a.y);
}

Vettore3 Along(const Vettore3& q, double ux, double uy, double f) {
    return Vettore3{q.x + ux * f, q.y + uy * f, q.z};
}

// The segment cut to the view box; false when it misses the repaint box or the view box.
bool Visible(const uint8_t* grc, Vettore3 (&q)[2]) {
    int32_t flag = 0;
    TestSegmentoBox(BoxAt(grc, kGRCBoxRidisegno), q, flag);
    if (!flag) return false;
    ClipSegmentoBox(BoxAt(grc, kGRCBoxVista), q, flag);
    return flag != 0;
}

int32_t TestMode(const uint8_t* grc) {
    return grc::Scopo(grc) == kScopoInterno ? kTestInterno : kTestTocca;
}

// One dash of DrawLineTF: drawn, or tested with the pick answer.
void Piece(uint8_t* grc, const Vettore3& c, const Vettore3& e) {
    switch (grc::Scopo(grc)) {
    case kScopoVisualizza:
    case kScopoMetafile: {
        const Vettore3 ends[2] = {c, e};
        POINT pixels[2];
        TrasPuntiPixel(grc, ends, pixels, 2);
        DrawPolylineGDI(grc, pixels, 2);
        return;
    }
    case kScopoInterno:
    case kScopoTocca: {
        int32_t flag = 0;
        TestSegmentoFinestra(BoxAt(grc, kGRCBoxSelezione), {c, e}, flag, TestMode(grc));
        RispostaTest(grc, flag);
        return;
    }
    default:
        CADFatalError("DrawLineTF");
        return;
    }
}

// Walks the pattern over the visible part q of the segment p (direction ux, uy) whose pattern
// position at its first point is f0.
void WalkSegment(uint8_t* grc, const Schema& sc, const Vettore3& p, const Vettore3 (&q)[2], double ux,
                 double uy, double f0) {
    const double d = Distance(q[0], q[1]);
    if (!SchemaPercorribile(sc, d)) {
        Piece(grc, q[0], q[1]);
        return;
    }
    double f = PeriodStart(sc, f0 + Distance(p, q[0]) / sc.passo);
    Vettore3 c = q[0];
    while (f < d && !grc::Stopped(grc)) {
        for (int32_t j = 0; j < sc.count; ++j) {
            const double value = sc.tratti[j];
            f += std::fabs(value);
            if (f > 0 && value >= 0) {
                Piece(grc, c, Along(q[0], ux, uy, std::min(f, d)));
                // A dash outside the pick box ends an inside test: no later dash may answer yes.
                if (grc::Stopped(grc)) return;
            }
            c = Along(q[0], ux, uy, std::max(f, 0.0));
            if (f >= d) break;
        }
    }
}

// The pending run of DrawPolylineTF: a block of points that grows by doubling.
struct Run {
    Vettore3* points = nullptr;
    int32_t size = 0;
    int32_t r = 0;

    bool Append(const Vettore3& p) {
        const int32_t needed = (r + 1) * static_cast<int32_t>(sizeof(Vettore3));
        if (needed > size) {
            void* block = points;
            ExpandMemoryDouble(block, size, needed);
            points = static_cast<Vettore3*>(block);
            if (!points || needed > size) return false;
        }
        points[r++] = p;
        return true;
    }
    void Start(const Vettore3& p) {
        r = 0;
        Append(p);
    }
};

// Draws or tests a run of two or more points, then empties it. Nothing is done once the pass
// was stopped: what is pending then is dropped.
void Flush(uint8_t* grc, Run& run, int32_t closed) {
    if (run.r >= 2 && run.points && !grc::Stopped(grc)) {
        switch (grc::Scopo(grc)) {
        case kScopoVisualizza:
        case kScopoMetafile: {
            auto* pixels = reinterpret_cast<POINT*>(run.points);
            TrasPuntiPixel(grc, run.points, pixels, run.r);
            DrawPolylineGDI(grc, pixels, run.r);
            break;
        }
        case kScopoInterno:
        case kScopoTocca: {
            int32_t flag = 0;
            TestPolilineaFinestra(BoxAt(grc, kGRCBoxSelezione), run.points, run.r, flag, closed,
                                  TestMode(grc));
            RispostaTest(grc, flag);
            break;
        }
        default:
            CADFatalError("DrawPolylineTF");
            break;
        }
    }
    run.r = 0;
}

} // namespace

void DrawLineTF(uint8_t* grc, const Vettore3 (&segment)[2]) {
    TestInterruzione(grc);
    if (grc::Stopped(grc)) return;
    ScalaTratteggioTrasf(grc, segment, 1);
    ScalaTratteggioTrasf(grc, segment, 2);
    const Schema sc = LoadSchemaTratteggio(grc);
    double length = 0, ux = 1, uy = 0;
    DirezioneSegmento(&segment[0].x, &segment[1].x, length, ux, uy);
    const double f0 = AdvancePhase(grc, sc, length);
    Vettore3 q[2] = {segment[0], segment[1]};
    if (Visible(grc, q)) WalkSegment(grc, sc, segment[0], q, ux, uy, f0);
    ScalaTratteggioTrasf(grc, segment, 3);
}

void DrawPolylineTF(uint8_t* grc, const Vettore3* points, int32_t n, int32_t closed) {
    if (n < 2 || !points) return;
    Run run;
    run.size = kRunIniziale;
    Allocate(run.points, run.size);
    if (!run.points) return;
    ScalaTratteggioTrasf(grc, points, 1);
    const int32_t segments = closed == kPolilineaChiusa ? n : n - 1;
    bool stopped = false;
    for (int32_t i = 0; i < segments && !stopped; ++i) {
        const Vettore3 s[2] = {points[i], points[(i + 1) % n]};
        ScalaTratteggioTrasf(grc, s, 3);
        ScalaTratteggioTrasf(grc, s, 2);
        const Schema sc = LoadSchemaTratteggio(grc);
        double length = 0, ux = 1, uy = 0;
        DirezioneSegmento(&s[0].x, &s[1].x, length, ux, uy);
        const double f0 = AdvancePhase(grc, sc, length);
        Vettore3 q[2] = {s[0], s[1]};
        if (!Visible(grc, q)) {
            // The dash pending at the end of the previous segment ends there: carried on, it
            // would be drawn straight across this culled segment into the next.
            Flush(grc, run, closed);
            continue;
        }
        const double d = Distance(q[0], q[1]);
        const double h = Distance(s[0], q[0]);
        if (h > 0) Flush(grc, run, closed);
        if (run.r == 0) run.Start(q[0]);
        if (!SchemaPercorribile(sc, d)) {
            // No usable pattern: the visible part goes on as a continuous line.
            TestInterruzione(grc);
            if (grc::Stopped(grc)) break;
            run.Append(q[1]);
            continue;
        }
        double f = PeriodStart(sc, f0 + h / sc.passo);
        while (f < d && !stopped) {
            for (int32_t j = 0; j < sc.count; j += 2) {
                TestInterruzione(grc);
                if (grc::Stopped(grc)) {
                    stopped = true;
                    break;
                }
                f += std::fabs(sc.tratti[j]);
                if (f > 0) {
                    if (f >= d) {
                        // The dash goes on into the next segment.
                        run.Append(q[1]);
                        break;
                    }
                    run.Append(Along(q[0], ux, uy, f));
                    Flush(grc, run, closed);
                }
                if (j + 1 < sc.count) f += std::fabs(sc.tratti[j + 1]);
                if (f > 0) {
                    Flush(grc, run, closed);
                    if (f < d)
                        run.Start(Along(q[0], ux, uy, f));
                    else
                        run.r = 0;
                }
                if (f >= d) break;
            }
            if (f >= d) break;
        }
    }
    if (!stopped && !grc::Stopped(grc)) Flush(grc, run, closed);
    run.r = 0;
    ScalaTratteggioTrasf(grc, points, 3);
    if (run.points) Deallocate(run.points);
}
