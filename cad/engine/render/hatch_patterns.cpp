#include "cad/engine/render/hatch_patterns.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/object_types.h"
#include "cad/engine/database/style_record.h"
#include "cad/engine/database/view_record.h"
#include "cad/engine/geometry/angle.h"
#include "cad/engine/geometry/rotation.h"
#include "cad/engine/geometry/vector.h"
#include "cad/engine/render/box_corners.h"
#include "cad/engine/render/draw_mode.h"
#include "cad/engine/render/fill_extents.h"
#include "cad/engine/render/grc_access.h"
#include "cad/engine/render/pen_state.h"
#include "cad/engine/render/polygons.h"
#include "cad/engine/render/thick_lines.h"
#include "cad/engine/render/thin_lines.h"
#include "cad/engine/render/transforms.h"

namespace {

// Offsets of the inline fill style: scale, family mask, families.
constexpr int32_t kOffStileMaschera = 12;
constexpr int32_t kOffStileFamiglie = 16;
constexpr int32_t kDimFamiglia = static_cast<int32_t>(sizeof(FamigliaTratteggio));
static_assert(kDimFamiglia == 112);
static_assert(sizeof(RecordStileTratteggio) == 3600);

// Lines of one sub-family at most, and the family size beyond which a long hatch checks whether
// the user wants the pass to end.
constexpr double kMaxLinee = 1000;
constexpr int32_t kLineeSenzaControllo = 40;
// Spans a line cut by the boundary starts with (pairs of entry and exit points).
constexpr int32_t kTrattiIniziali = 10;
// Cells across the diagonal of a shade's extents.
constexpr double kCelleDiagonale = 100;
// Cell indices beyond this come from coordinates far outside any drawing: nothing is drawn.
constexpr double kMaxIndiceCella = 1e9;

// The fill style held inside the fill, or nullptr when the fixed part is too short to hold it.
const uint8_t* StileFill(const OggettoEspanso& fill) {
    const LayoutOggetto* layout = LayoutTipoOggetto(kTipoRiempimento);
    if (!fill.fissa || !layout) return nullptr;
    const int32_t at = layout->slot[kIndiceRiempimento];
    if (at < 0 || fill.dimFissa < at + static_cast<int32_t>(sizeof(RecordStileTratteggio))) return nullptr;
    return fill.fissa + at;
}

} // namespace

bool FillLeggibile(const OggettoEspanso& fill) {
    const LayoutOggetto* layout = LayoutTipoOggetto(kTipoRiempimento);
    return fill.fissa && layout && fill.dimFissa >= layout->dimFissa &&
           fill.dimFissa >= kOffRiempimentoSfumatura + kDimRiempimentoSfumatura;
}

namespace {

Vettore3 Colonna(const MatriceRotazione& m, int32_t column) {
    return Vettore3{m.m[3 * column], m.m[3 * column + 1], m.m[3 * column + 2]};
}

double Scalare(const Vettore3& a, const Vettore3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// The fill origin in the given frame (x0, y0) and the turn t of the fill's x axis against the
// frame's x axis.
void FillNelRiferimento(const OggettoEspanso& fill, const Vettore3& origin, const MatriceRotazione& axes,
                        double& x0, double& y0, double& t) {
    const auto fo = grc::Get<Vettore3>(fill.fissa, kOffOrigine);
    const auto fm = grc::Get<MatriceRotazione>(fill.fissa, kOffMatrice);
    const Vettore3 d{fo.x - origin.x, fo.y - origin.y, fo.z - origin.z};
    x0 = Scalare(d, Colonna(axes, 0));
    y0 = Scalare(d, Colonna(axes, 1));
    t = std::atan2(fm.m[1], fm.m[0]) - std::atan2(axes.m[1], axes.m[0]);
}

// The region points of one boundary in its own frame; false (and nothing to free) when there are
// fewer than the three that bound an area.
struct PuntiBordo {
    Vettore3* punti = nullptr;
    int32_t count = 0;
    Vettore3 origin{0, 0, 0};
    MatriceRotazione matrix{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
    PuntiBordo() = default;
    PuntiBordo(const PuntiBordo&) = delete;
    PuntiBordo& operator=(const PuntiBordo&) = delete;
    ~PuntiBordo() {
        if (punti) Deallocate(punti);
    }
    bool Leggi(RecordModulo& module, const OggettoEspanso& fill, int32_t boundary) {
        if (boundary < 1 || boundary > NumeroBordiFill(fill)) return false;
        if (!BordoFillToRP(module, fill, boundary, punti, count, origin, matrix)) count = 0;
        return punti && count >= kMinPuntiBordo;
    }
};

// The pen state as the view record holds it, put back when the pattern is done; the dash phase
// keeps what the lines left.
class PennaSalvata {
  public:
    explicit PennaSalvata(uint8_t* grc) : grc_(grc) {
        std::memcpy(stato_, grc + kGRCStatoPenna, sizeof stato_);
    }
    ~PennaSalvata() {
        const double fase = grc::Real(grc_, kGRCFaseTratteggio);
        std::memcpy(grc_ + kGRCStatoPenna, stato_, sizeof stato_);
        grc::SetReal(grc_, kGRCFaseTratteggio, fase);
    }
    PennaSalvata(const PennaSalvata&) = delete;
    PennaSalvata& operator=(const PennaSalvata&) = delete;

  private:
    uint8_t* grc_;
    uint8_t stato_[kGRCStatoTesto - kGRCStatoPenna];
};

// One line of the hatch in the boundary frame, drawn or tested with the family's pen state.
void Linea(uint8_t* grc, const Vettore3& a, const Vettore3& b) {
    Vettore3 segment[2] = {a, b};
    TrasPuntiGRC(grc, segment, 2);
    TrasPW(grc, segment, 2);
    DrawLine(grc, segment);
}

// The dash phase that makes a line starting at position alpha along the lines continue the one
// pattern of the family: the fractional part of alpha in dash units, never negative.
double Fase(double alpha, double passo) {
    const double f = alpha / passo;
    if (!std::isfinite(f)) return 0;
    const double r = f - std::floor(f);
    return r < 1 ? r : 0;
}

struct Famiglia {
    FamigliaTratteggio record;
    double valori[kValoriFamiglia];
};

// The lines of one family over the boundary points (in the boundary frame).
void TratteggioFamiglia(uint8_t* grc, const Famiglia& f, const PuntiBordo& bordo, bool unaRegione,
                        TrattoSegmento*& spans, int32_t& capacity) {
    const double* v = f.valori;
    const double sx = v[2], sy = v[3];
    double p = std::hypot(sx, sy);
    if (p == 0) p = 1;
    const double nx = sx / p, ny = sy / p;
    const double a = v[4];
    const double ca = std::cos(a), sa = std::sin(a);
    double c = nx * sa - ny * ca;
    if (std::fabs(c) < 1e-6) c = 1;
    const double ox = v[0], oy = v[1];

    double betaMin = 1e300, betaMax = -1e300, alphaMin = 1e300, alphaMax = -1e300;
    for (int32_t k = 0; k < bordo.count; ++k) {
        const double ux = ox - bordo.punti[k].x, uy = oy - bordo.punti[k].y;
        const double beta = (ca * uy - sa * ux) / c;
        const double alpha = (ux * ny - uy * nx) / c;
        betaMin = std::min(betaMin, beta);
        betaMax = std::max(betaMax, beta);
        alphaMin = std::min(alphaMin, alpha);
        alphaMax = std::max(alphaMax, alpha);
    }
    // Damaged values (infinite or not a number) leave nothing to draw.
    const double primo = std::trunc(betaMin / p);
    const double linee = std::trunc((betaMax - betaMin) / p) + 3;
    if (!std::isfinite(primo) || !std::isfinite(linee) || !std::isfinite(alphaMin) || !std::isfinite(alphaMax))
        return;
    const double k0 = primo <= 0 ? primo - 1 : primo;
    const int32_t n = static_cast<int32_t>(std::clamp(linee, 0.0, kMaxLinee));

    const int32_t tipo = grc::Int(grc, kGRCTipoLinea);
    const bool tratteggiata = tipo == kLineaTratteggiataSottile || tipo == kLineaTratteggiataSpessa;
    const double passo = grc::Real(grc, kGRCPassoTratteggio);
    const double fase = tratteggiata ? Fase(alphaMin, passo) : 0.0;

    const int32_t ni = std::max<int32_t>(static_cast<int8_t>(f.record.NI), 1);
    const int32_t nl = std::clamp<int32_t>(static_cast<int8_t>(f.record.NL), 1, ni);
    const double ex = ca, ey = sa;
    const double alphaLen = alphaMax - alphaMin;

    for (int32_t sub = 0; sub < nl; ++sub) {
        const double shift = k0 * p + p * sub / ni;
        const double bx = ox + nx * shift, by = oy + ny * shift;
        for (int32_t j = 0; j < n; ++j) {
            const Vettore3 s{bx + ex * alphaMin + sx * j, by + ey * alphaMin + sy * j, 0};
            const Vettore3 e{bx + ex * alphaMax + sx * j, by + ey * alphaMax + sy * j, 0};
            if (!unaRegione) {
                grc::SetReal(grc, kGRCFaseTratteggio, fase);
                Linea(grc, s, e);
            } else {
                int32_t count = 0;
                TrattiSegmentoPoligono(bordo.punti, bordo.count, s, e, spans, count, capacity);
                for (int32_t k = 0; k + 1 < count && spans; k += 2) {
                    // Each piece starts at its own place in the family's pattern, so the dashes
                    // of the pieces line up with those of whole lines.
                    const double alpha = alphaMin + spans[k].t * alphaLen;
                    grc::SetReal(grc, kGRCFaseTratteggio, tratteggiata ? Fase(alpha, passo) : 0.0);
                    Linea(grc, Vettore3{spans[k].x, spans[k].y, 0}, Vettore3{spans[k + 1].x, spans[k + 1].y, 0});
                    if (grc::Stopped(grc)) break;
                }
            }
            // A long hatch gives the user the chance to end the pass between lines.
            if (n > kLineeSenzaControllo && !grc::Stopped(grc)) TestInterruzione(grc);
            if (grc::Stopped(grc)) return;
        }
    }
}

// Channel value of a shade cell, clamped to 0..255 and rounded as the colour steps are.
int32_t Canale(int32_t base, const double (&g)[2], int32_t tipo, double dx, double dy) {
    double v = base;
    switch (tipo) {
    case kShadeLineare:
        v += g[0] * dx + g[1] * dy;
        break;
    case kShadeLineareSimmetrico:
        v += g[0] * std::fabs(dx) + g[1] * std::fabs(dy);
        break;
    case kShadePolare:
        v += g[0] * std::hypot(dx, dy) + g[1] * NormalizzaAngoloSegno(std::atan2(dy, dx), 0);
        break;
    case kShadePolareSimmetrico:
        v += g[0] * std::hypot(dx, dy) + g[1] * std::fabs(std::atan2(dy, dx));
        break;
    default:
        break;
    }
    if (!(v > 0)) v = 0; // also a value that is not a number
    if (v > 255) v = 255;
    return static_cast<int32_t>(v + 0.49);
}

void Ruota(double (&g)[2], double ct, double st) {
    const double x = g[0], y = g[1];
    g[0] = x * ct - y * st;
    g[1] = x * st + y * ct;
}

} // namespace

void ParametriTratteggio(const OggettoEspanso& fill, ParametriFamiglie& parameters, const Vettore3& origin,
                         const MatriceRotazione& axes) {
    const uint8_t* style = StileFill(fill);
    if (!style || fill.dimFissa < kDimRiferimento) return;
    double x0 = 0, y0 = 0, t = 0;
    FillNelRiferimento(fill, origin, axes, x0, y0, t);
    double m = 1;
    const LayoutOggetto* layout = LayoutTipoOggetto(kTipoRiempimento);
    if (layout && layout->modo >= 0 && layout->modo < fill.dimFissa &&
        (fill.fissa[layout->modo] & kModoSpecchiato) != 0) {
        t = std::numbers::pi - t;
        m = -1;
    }
    const double w = grc::Get<double>(style, 0);
    const auto mask = grc::Get<uint32_t>(style, kOffStileMaschera);
    const double ct = std::cos(t), st = std::sin(t);
    for (int32_t i = 0; i < kFamiglieFill; ++i) {
        if ((mask & (uint32_t{1} << i)) == 0) continue;
        const auto f = grc::Get<FamigliaTratteggio>(style, kOffStileFamiglie + kDimFamiglia * i);
        const double G = f.tx * w, F = f.ty * w * m, D = f.px * w, E = f.py * w * m;
        double* out = parameters[i];
        out[0] = x0 + G * ct - F * st;
        out[1] = y0 + G * st + F * ct;
        out[2] = D * ct - E * st;
        out[3] = D * st + E * ct;
        out[4] = f.xy * m + t;
        out[5] = f.fs * w;
        out[6] = f.fc * w;
    }
}

void DrawFillTratteggio(RecordModulo& module, OggettoEspanso& fill, int32_t boundary) {
    uint8_t* grc = module.grc;
    if (!grc || grc::Stopped(grc) || !FillLeggibile(fill)) return;
    PuntiBordo bordo;
    if (!bordo.Leggi(module, fill, boundary)) return;
    SetTrasfGRC(grc, bordo.origin, bordo.matrix);
    ParametriFamiglie parameters{};
    ParametriTratteggio(fill, parameters, bordo.origin, bordo.matrix);
    const uint8_t* style = StileFill(fill);
    const auto mask = grc::Get<uint32_t>(style, kOffStileMaschera);
    const bool unaRegione = (fill.fissa[kOffRiempimentoBordo] & kRiempimentoUnaRegione) != 0;
    const bool tocca = grc::Scopo(grc) == kScopoTocca;
    const auto box = grc::Get<BoxQuattroAngoli>(grc, kGRCBoxSelezione);

    PennaSalvata penna(grc);
    TrattoSegmento* spans = nullptr;
    int32_t capacity = 0;
    if (unaRegione) {
        Allocate(spans, kTrattiIniziali * static_cast<int32_t>(sizeof(TrattoSegmento)));
        if (spans) capacity = kTrattiIniziali;
    }

    for (int32_t i = 0; i < kFamiglieFill && !grc::Stopped(grc); ++i) {
        if ((mask & (uint32_t{1} << i)) == 0) continue;
        Famiglia f;
        f.record = grc::Get<FamigliaTratteggio>(style, kOffStileFamiglie + kDimFamiglia * i);
        std::memcpy(f.valori, parameters[i], sizeof f.valori);
        // A thick line touches the pick box when the box grown by half its width meets the
        // line's middle: the line is then tested thin against the grown box.
        const bool allargato = tocca && f.valori[5] != 0;
        if (allargato) {
            const double h = std::fabs(f.valori[5]) / 2;
            BoxQuattroAngoli grown = box;
            const double sx[4] = {-h, h, h, -h}, sy[4] = {-h, -h, h, h};
            for (int32_t k = 0; k < 4; ++k) {
                grown.angolo[k].x += sx[k];
                grown.angolo[k].y += sy[k];
            }
            grc::Put(grc, kGRCBoxSelezione, grown);
            f.valori[5] = 0;
        }
        if (StileFillToGRC(grc, f.record, f.valori)) {
            PennaLinea pen;
            CreatePenLine(grc, pen);
            TratteggioFamiglia(grc, f, bordo, unaRegione, spans, capacity);
            DeletePenLine(grc, pen);
        }
        if (allargato) grc::Put(grc, kGRCBoxSelezione, box);
    }
    if (spans) Deallocate(spans);
}

void DrawFillShade(RecordModulo& module, OggettoEspanso& fill, int32_t boundary) {
    uint8_t* grc = module.grc;
    if (!grc || grc::Stopped(grc) || !FillLeggibile(fill)) return;
    PuntiBordo bordo;
    if (!bordo.Leggi(module, fill, boundary)) return;
    SetTrasfGRC(grc, bordo.origin, bordo.matrix);

    double x0 = 0, y0 = 0, t = 0;
    FillNelRiferimento(fill, bordo.origin, bordo.matrix, x0, y0, t);
    // Aligned as a double: its pairs are bound to references below, and lie at multiples of 8 in
    // the packed record.
    alignas(double) auto shade = grc::Get<DatiShadeFill>(fill.fissa, kOffRiempimentoSfumatura);
    const double ct = std::cos(t), st = std::sin(t);
    Ruota(shade.rosso, ct, st);
    Ruota(shade.verde, ct, st);
    Ruota(shade.blu, ct, st);

    double xmin = 1e100, xmax = -1e100, ymin = 1e100, ymax = -1e100;
    for (int32_t k = 0; k < bordo.count; ++k) {
        xmin = std::min(xmin, bordo.punti[k].x);
        xmax = std::max(xmax, bordo.punti[k].x);
        ymin = std::min(ymin, bordo.punti[k].y);
        ymax = std::max(ymax, bordo.punti[k].y);
    }
    if (!(xmax > xmin) || !(ymax > ymin)) return;
    const double q = std::hypot(xmax - xmin, ymax - ymin) / kCelleDiagonale;
    const double limiti[4] = {xmin / q, xmax / q, ymin / q, ymax / q};
    for (double l : limiti)
        if (!std::isfinite(l) || std::fabs(l) > kMaxIndiceCella) return;
    const int32_t i0 = static_cast<int32_t>(std::trunc(limiti[0])) - 1;
    const int32_t i1 = static_cast<int32_t>(std::trunc(limiti[1])) + 1;
    const int32_t j0 = static_cast<int32_t>(std::trunc(limiti[2])) - 1;
    const int32_t j1 = static_cast<int32_t>(std::trunc(limiti[3])) + 1;

    const int32_t penna = grc::Int(grc, kGRCColorePenna);
    const int32_t bordoColore = grc::Int(grc, kGRCColoreBordo);
    int32_t r0 = 0, g0 = 0, b0 = 0;
    ComponentiRGB(penna, r0, g0, b0);
    const bool unaRegione = (fill.fissa[kOffRiempimentoBordo] & kRiempimentoUnaRegione) != 0;

    // Cell polygon: room for the boundary clipped to the cell plus the closing point.
    Vettore3* cella = nullptr;
    int32_t size = (std::max(bordo.count, 4) + 1) * static_cast<int32_t>(sizeof(Vettore3));
    Allocate(cella, size);
    if (!cella) return;

    const double h = q / 2;
    for (int32_t j = j0; j <= j1 && !grc::Stopped(grc); ++j) {
        for (int32_t i = i0; i <= i1; ++i) {
            const double cx = i * q, cy = j * q;
            int32_t n = 0;
            if (unaRegione) {
                const int32_t bytes = (bordo.count + 1) * static_cast<int32_t>(sizeof(Vettore3));
                if (size < bytes) {
                    Reallocate(cella, bytes);
                    if (!cella) break;
                    size = bytes;
                }
                std::memcpy(cella, bordo.punti, sizeof(Vettore3) * static_cast<size_t>(bordo.count));
                n = bordo.count;
                const BoxQuattroAngoli box{{{cx - h, cy - h, 0}, {cx + h, cy - h, 0}, {cx + h, cy + h, 0},
                                            {cx - h, cy + h, 0}}};
                ClipPoligonoBox(box, cella, size, n);
                if (!cella) break;
                if (n < 3) continue;
                const int32_t need = (n + 1) * static_cast<int32_t>(sizeof(Vettore3));
                if (size < need) {
                    Reallocate(cella, need);
                    if (!cella) break;
                    size = need;
                }
                for (int32_t k = 0; k < n; ++k)
                    cella[k].z = 0;
            } else {
                cella[0] = {cx - h, cy - h, 0};
                cella[1] = {cx + h, cy - h, 0};
                cella[2] = {cx + h, cy + h, 0};
                cella[3] = {cx - h, cy + h, 0};
                n = 4;
            }
            // The polygon closed by its first point again, as the cell drawer outlines n - 1 sides.
            cella[n] = cella[0];
            ++n;
            TrasPuntiGRC(grc, cella, n);
            TrasPW(grc, cella, n);

            const double dx = cx - x0, dy = cy - y0;
            const int32_t colour = RGBColore(Canale(r0, shade.rosso, shade.tipo, dx, dy),
                                             Canale(g0, shade.verde, shade.tipo, dx, dy),
                                             Canale(b0, shade.blu, shade.tipo, dx, dy));
            grc::SetInt(grc, kGRCColorePenna, colour);
            grc::SetInt(grc, kGRCColoreBordo, colour);
            PennaLinea pen;
            CreatePenLine(grc, pen);
            DrawPolygonShade(grc, cella, n);
            DeletePenLine(grc, pen);
            if (grc::Stopped(grc)) break;
        }
        if (!cella) break;
    }
    if (cella) Deallocate(cella);
    grc::SetInt(grc, kGRCColorePenna, penna);
    grc::SetInt(grc, kGRCColoreBordo, bordoColore);
}
