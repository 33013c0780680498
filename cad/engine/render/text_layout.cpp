#include "cad/engine/render/text_layout.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "cad/services/engine_services.h"
#include "cad/services/font_services.h"
#include "cad/engine/database/engine_values.h"
#include "cad/engine/geometry/vector.h"
#include "cad/engine/render/grc_access.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/gdi_font.h"

namespace {

using grc::Int;
using grc::Real;

// Metrics are asked of the attribute context when there is one (the reference device of a
// metafile), else of the output context.
HDC MetricContext(const uint8_t* grc) {
    const auto attribute = static_cast<HDC>(Int(grc, kGRCDcSecondo));
    return attribute ? attribute : static_cast<HDC>(Int(grc, kGRCDcUscita));
}

// The text state as the layout reads it.
struct StatoTesto {
    double larghezza;    // W: cell width
    double altezza;      // H: character height
    double scalaX;       // world units per font pixel along x, negative when reversed
    double scalaY;       // the same along y, negative when upside down
    double inclinazione; // x shift per unit of height
    double passoB;       // advance per character, in cell widths
    double passoH;       // rise per character, in character heights
    bool proporzionale;
};

StatoTesto LeggiStato(const uint8_t* grc) {
    return StatoTesto{Real(grc, kGRCTestoLarghezzaCella), Real(grc, kGRCTestoAltezza),
                      Real(grc, kGRCTestoScalaFontX),     Real(grc, kGRCTestoScalaFontY),
                      Real(grc, kGRCTestoInclinazione),   Real(grc, kGRCTestoPassoB),
                      Real(grc, kGRCTestoPassoH),         Int(grc, kGRCTestoProporzionale) == 1};
}

// Fractions of the box width and height at which the anchor point of a code lies (left, centre,
// right and bottom, middle, top for codes 1..9). The integer division and remainder truncate
// toward zero; they are taken in 64 bits so that no code overflows.
double FrazioneOrizzontale(int32_t code) {
    return 0.5 * static_cast<double>((int64_t{code} - 1) / 3);
}
double FrazioneVerticale(int32_t code) {
    return 0.5 * static_cast<double>((int64_t{code} + 2) % 3);
}

// Box of cells. It starts at the origin so that it always holds it, and takes every corner of
// each cell's parallelogram, so that a cell leaning against its writing direction (negative
// slant, or reversed text with positive slant) lies inside it too.
struct Riquadro {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

Riquadro RiquadroCelle(const CELL* cells, int32_t count) {
    Riquadro r;
    for (int32_t i = 0; i < count; ++i) {
        const CELL& c = cells[i];
        const double xs[4] = {c.x, c.x + c.larghezza, c.x + c.spostamentoAlto,
                              c.x + c.larghezza + c.spostamentoAlto};
        for (double x : xs) {
            r.x0 = std::min(r.x0, x);
            r.x1 = std::max(r.x1, x);
        }
        r.y0 = std::min({r.y0, c.y, c.y + c.altezza});
        r.y1 = std::max({r.y1, c.y, c.y + c.altezza});
    }
    return r;
}

double MargineTesto(const StatoTesto& stato) {
    return ValoriPRO().margineTesto * stato.larghezza;
}

// The box of a string without widening (n > 0: its cells; empty: (0, 0)-(0, H)).
Riquadro RiquadroStringa(uint8_t* grc, const char16_t* text, int32_t n) {
    if (n <= 0 || !text) return Riquadro{0, 0, 0, LeggiStato(grc).altezza};
    std::vector<CELL> cells(static_cast<size_t>(n));
    StringToCELL(grc, text, n, cells.data(), n);
    return RiquadroCelle(cells.data(), n);
}

} // namespace

void StringToABC(uint8_t* grc, ABC* abc, const char16_t* text, int32_t n) {
    if (!abc || n <= 0) return;
    std::fill(abc, abc + n, ABC{});
    if (!text) return;
    const HDC dc = MetricContext(grc);
    for (int32_t i = 0; i < n; ++i) {
        ABC logical{};
        if (!CADGetCharABCWidths(dc, text[i], text[i], &logical)) {
            CADFatalError("StringToABC");
            return;
        }
        // The three widths are lengths: each is the distance between its mapped end points, so
        // an origin offset of the context does not enter them.
        POINT p[4] = {{logical.abcA, 0}, {logical.abcB, 0}, {logical.abcC, 0}, {0, 0}};
        if (LPtoDP(dc, p, 4)) logical = ABC{p[0].x - p[3].x, p[1].x - p[3].x, p[2].x - p[3].x};
        abc[i] = logical;
    }
}

void StringToCELL(uint8_t* grc, const char16_t* text, int32_t n, CELL* cells, int32_t m) {
    const StatoTesto s = LeggiStato(grc);
    if (!(s.larghezza > 0)) CADFatalError("StringToCELL");
    if (!(s.altezza > 0)) CADFatalError("StringToCELL");
    if (n < 0 || !text) n = 0;
    if (!cells || m < 0) m = 0;
    const double W = s.larghezza, H = s.altezza, PB = s.passoB, PH = s.passoH;

    // Descent of the 200-pixel font in world units.
    TEXTMETRICA tm{};
    const HDC dc = MetricContext(grc);
    const double d = GetTextMetricsA(dc, &tm) && tm.tmHeight > 0 ? tm.tmDescent * H / tm.tmHeight : 0.0;

    std::vector<ABC> abc(static_cast<size_t>(n));
    StringToABC(grc, abc.data(), text, n);
    const auto advance = [&](int32_t i) {
        const ABC& r = abc[static_cast<size_t>(i)];
        return (static_cast<double>(r.abcA) + r.abcB + r.abcC) * std::fabs(s.scalaX);
    };
    const auto put = [&](int32_t i, double x, double width, double baselineDx) {
        if (i < m) cells[i] = CELL{x, i * H * PH, baselineDx, d, width, H, 0.0};
    };

    // Each cell is placed so that the running position is its centre moved by half a step.
    double run = 0.0;
    for (int32_t i = 0; i < n; ++i) {
        const double w = advance(i);
        if (i == 0) {
            const double w0 = s.proporzionale ? w : W;
            put(0, 0.0, w0, (w0 - w) / 2);
            run = (w0 + PB * w0) / 2;
        } else if (s.proporzionale) {
            const double x = run + (PB * w - w) / 2;
            put(i, x, w, 0.0);
            run = x + (w + PB * w) / 2;
        } else {
            const double x = run + (PB * W - W) / 2;
            put(i, x, W, (W - w) / 2);
            run = x + (W + PB * W) / 2;
        }
    }
    // The cell of a further character, as wide as a fixed-pitch cell.
    if (m > n) put(n, run + (PB * W - W) / 2, W, 0.0);

    const int32_t laid = std::min(m, n + 1);
    const double t = d * s.inclinazione, o = H * s.inclinazione;
    for (int32_t i = 0; i < laid; ++i) {
        CELL& c = cells[i];
        if (s.inclinazione != 0) {
            c.baselineDx = t;
            c.spostamentoAlto = o;
        }
        if (s.scalaY < 0) {
            c.y += c.altezza;
            c.baselineDy = -c.baselineDy;
            c.altezza = -c.altezza;
        }
        if (s.scalaX < 0) {
            c.x += c.larghezza;
            c.larghezza = -c.larghezza;
            c.baselineDx = -c.baselineDx;
            c.spostamentoAlto = -c.spostamentoAlto;
        }
    }
}

void StringToCELLAncora(uint8_t* grc, const char16_t* text, int32_t n, CELL* cells, int32_t m) {
    StringToCELL(grc, text, n, cells, m);
    const int32_t code = Int(grc, kGRCTestoAncora);
    if (code < 1 || code > 9 || !cells) return;
    if (n < 0 || !text) n = 0;
    // The cells StringToCELL wrote; the box is that of the characters, or of the further cell
    // alone for an empty string.
    const int32_t laid = std::min(m, n + 1);
    const int32_t count = n > 0 ? std::min(n, m) : laid;
    if (count < 1) return;
    const Riquadro r = RiquadroCelle(cells, count);
    const double dx = r.x0 + (r.x1 - r.x0) * FrazioneOrizzontale(code);
    const double dy = r.y0 + (r.y1 - r.y0) * FrazioneVerticale(code);
    for (int32_t i = 0; i < laid; ++i) {
        cells[i].x -= dx;
        cells[i].y -= dy;
    }
}

void StringToBox(uint8_t* grc, Vettore3 (&box)[2], const char16_t* text, int32_t n, int16_t widen) {
    Riquadro r = RiquadroStringa(grc, text, n);
    if (widen) {
        const double margin = MargineTesto(LeggiStato(grc));
        r.x0 -= margin;
        r.x1 += margin;
    }
    box[0] = Vettore3{r.x0, r.y0, 0.0};
    box[1] = Vettore3{r.x1, r.y1, 0.0};
}

void StringToBordo(uint8_t* grc, Vettore3* corners, const char16_t* text, int32_t n, int32_t anchor,
                   int32_t& count) {
    const StatoTesto s = LeggiStato(grc);
    const double diagonale = s.passoB * s.passoH;
    const Riquadro r = RiquadroStringa(grc, text, n);
    const double margin = MargineTesto(s);
    const double x0 = r.x0, y0 = r.y0, x1 = r.x1, y1 = r.y1;
    Vettore3 p[6] = {};
    if (diagonale == 0) {
        count = 4;
        p[0] = {x0 - margin, y0, 0};
        p[1] = {x1 + margin, y0, 0};
        p[2] = {x1 + margin, y1, 0};
        p[3] = {x0 - margin, y1, 0};
    } else {
        count = 6;
        // Gaps between a proportional first or last glyph and a full cell (0 in fixed pitch).
        double g1 = 0, g2 = 0, W = 0, H = 0;
        if (n > 0 && text) {
            W = s.larghezza;
            H = s.altezza;
            CELL alone{};
            StringToCELL(grc, text, 1, &alone, 1);
            g1 = (W - std::fabs(alone.larghezza)) / 2;
            StringToCELL(grc, text + n - 1, 1, &alone, 1);
            g2 = (W - std::fabs(alone.larghezza)) / 2;
        }
        if (diagonale > 0) {
            // The run rises to the right.
            p[0] = {x0 - g1 - margin, y0, 0};
            p[1] = {x0 + W - g1 + margin, y0, 0};
            p[2] = {x1 + g2 + margin, y1 - H, 0};
            p[3] = {x1 + g2 + margin, y1, 0};
            p[4] = {x1 - W + g2 - margin, y1, 0};
            p[5] = {x0 - g1 - margin, y0 + H, 0};
        } else {
            // The run falls to the right.
            p[0] = {x0 - g1 - margin, y1, 0};
            p[1] = {x0 - g1 - margin, y1 - H, 0};
            p[2] = {x1 - W + g2 - margin, y0, 0};
            p[3] = {x1 + g2 + margin, y0, 0};
            p[4] = {x1 + g2 + margin, y0 + H, 0};
            p[5] = {x0 + W - g1 + margin, y1, 0};
        }
    }
    // The same shift as the anchored cells get for codes 1..9.
    const double dx = x0 + (x1 - x0) * FrazioneOrizzontale(anchor);
    const double dy = y0 + (y1 - y0) * FrazioneVerticale(anchor);
    if (!corners) return;
    for (int32_t i = 0; i < count; ++i)
        corners[i] = Vettore3{p[i].x - dx, p[i].y - dy, 0.0};
}
