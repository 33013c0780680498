#include "cad/engine/render/grid_cursor.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "cad/engine/database/engine_values.h"
#include "cad/engine/database/view_record.h"
#include "cad/engine/geometry/vector.h"
#include "cad/engine/render/box_corners.h"
#include "cad/engine/render/grc_access.h"
#include "cad/engine/render/pen_state.h"
#include "cad/engine/render/thin_lines.h"
#include "cad/engine/render/transforms.h"
#include "platform/gdi/gdi.h"

using grc::Int;
using grc::Real;
using grc::Stored;

namespace {

// A grid step finer than this much paper is not drawn (2 mm).
constexpr double kPassoMinimoCarta = 0.002;
// The 3-D grid draws about this many steps in each direction at most.
constexpr int64_t kPassiMassimi3D = 100;
// Reach of the full cross-hair on each side of the point, in pixels.
constexpr int32_t kMirino = 16380;
// Paper sizes of the add and remove signs: the square (2.5 mm) and its plus (1.5 mm).
constexpr double kSegnoQuadrato = 0.0025;
constexpr double kSegnoCroce = 0.0015;
// The diamond's divisor is the single-precision 1.41, not the square root of two.
constexpr double kDivisoreRombo = static_cast<double>(1.41f);
constexpr int32_t kLatiCerchio = 15;
// Cursor tolerances as the program starts, for program values not set (or damaged).
constexpr double kTolleranzaCursore = 0.003;
constexpr double kTolleranzaPick = 0.002;
constexpr double kTolleranzaSnap = 0.004;
// The axes shape: 0.03 of the cursor size per unit of the pixel sizes.
constexpr double kFattoreTriedro = 0.03;
// Pixel sizes of the shapes are kept within the reach of the cross-hair, so that a window with
// absurd pixel sizes cannot make a shape of billions of pixels.
constexpr int64_t kPixelMassimi = kMirino;

HDC Uscita(const uint8_t* grc) {
    return static_cast<HDC>(Int(grc, kGRCDcUscita));
}

COLORREF Colore(const uint8_t* grc, int32_t storedOffset) {
    return static_cast<COLORREF>(Int(grc, Stored(storedOffset))) & 0xFFFFFF;
}

double Tolleranza(double value, double fallback) {
    return std::isfinite(value) && value > 0 ? value : fallback;
}
double T1() {
    return Tolleranza(ValoriPRO().dimCursore, kTolleranzaCursore);
}
double T2() {
    return Tolleranza(ValoriPRO().aperturaPick, kTolleranzaPick);
}
double T3() {
    return Tolleranza(ValoriPRO().aperturaSnap, kTolleranzaSnap);
}

// trunc(paper / pixel), kept within the reach of the cross-hair.
int32_t Pixels(double paper, double pixel) {
    const double v = std::trunc(paper / pixel);
    if (!(v > 0)) return 0;
    return static_cast<int32_t>(std::min<double>(v, kPixelMassimi));
}

bool PixelValidi(const uint8_t* grc) {
    const double px = Real(grc, kGRCPixelX), py = Real(grc, kGRCPixelY);
    return std::isfinite(px) && std::isfinite(py) && px > 0 && py > 0;
}

// A solid pen of width 0 selected into both device contexts of the view, undone by its
// destructor.
class PennaSolida {
  public:
    PennaSolida(uint8_t* grc, COLORREF colour) : grc_(grc), pen_(CreatePen(PS_SOLID, 0, colour)) {
        if (pen_) previous_ = SelectObjectGRC(grc_, pen_);
    }
    ~PennaSolida() {
        if (!pen_) return;
        if (previous_) SelectObjectGRC(grc_, previous_);
        DeleteObject(pen_);
    }
    PennaSolida(const PennaSolida&) = delete;
    PennaSolida& operator=(const PennaSolida&) = delete;

  private:
    uint8_t* grc_;
    HPEN pen_;
    uint32_t previous_ = 0;
};

void Linea(HDC dc, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    MoveToEx(dc, x1, y1, nullptr);
    LineTo(dc, x2, y2);
}

void Contorno(HDC dc, const POINT* points, int32_t n) {
    POINT closed[8];
    std::copy(points, points + n, closed);
    closed[n] = points[0];
    Polyline(dc, closed, n + 1);
}

void Rettangolo(HDC dc, int32_t cx, int32_t cy, int32_t hx, int32_t hy) {
    const POINT p[4] = {{cx + hx, cy + hy}, {cx - hx, cy + hy}, {cx - hx, cy - hy}, {cx + hx, cy - hy}};
    Contorno(dc, p, 4);
}

// Fifteen equal chords about (x, y), starting at (x + r, y).
void Cerchio(HDC dc, int32_t x, int32_t y, int32_t r) {
    POINT p[kLatiCerchio + 1];
    for (int32_t k = 0; k <= kLatiCerchio; ++k) {
        const double a = k * 2 * std::numbers::pi / kLatiCerchio;
        p[k] = {static_cast<int32_t>(std::lround(x + r * std::cos(a))),
                static_cast<int32_t>(std::lround(y + r * std::sin(a)))};
    }
    MoveToEx(dc, x + r, y, nullptr);
    for (const POINT& q : p)
        LineTo(dc, q.x, q.y);
}

void PixelMondo(const uint8_t* grc, const Vettore3& v, int32_t (&pixel)[2]) {
    const double w[3] = {v.x, v.y, v.z};
    TrasMondoPixel(grc, pixel, w);
}

// The world axes lying in the working plane through (x, y), as long on screen as a world segment
// of 0.03 t1 / (pixelX + pixelY) from the origin; drawn with the selected pen.
void Triedro(uint8_t* grc, HDC dc, int32_t x, int32_t y) {
    const double L = kFattoreTriedro * T1() / (Real(grc, kGRCPixelX) + Real(grc, kGRCPixelY));
    const int32_t piano = Int(grc, Stored(kGRCPianoLavoro));
    Vettore3 punti[4] = {{0, 0, 0}, {L, 0, 0}, {0, L, 0}, {0, 0, L}};
    ProiettaPunti(grc, punti, 4);
    TrasPW(grc, punti, 4);
    int32_t o[2];
    PixelMondo(grc, punti[0], o);
    // Axis k is left out when the working plane is the one where it is 0 (plane 3 is x = 0,
    // plane 2 y = 0, plane 1 z = 0).
    const int32_t escluso[3] = {3, 2, 1};
    for (int32_t k = 0; k < 3; ++k) {
        if (piano == escluso[k]) continue;
        int32_t a[2];
        PixelMondo(grc, punti[k + 1], a);
        const int64_t dx = static_cast<int64_t>(a[0]) - o[0], dy = static_cast<int64_t>(a[1]) - o[1];
        Linea(dc, static_cast<int32_t>(x - dx), static_cast<int32_t>(y - dy), static_cast<int32_t>(x + dx),
              static_cast<int32_t>(y + dy));
    }
}

void Forma(uint8_t* grc, HDC dc, int32_t bit, int32_t x, int32_t y) {
    const double px = Real(grc, kGRCPixelX), py = Real(grc, kGRCPixelY);
    switch (bit) {
    case 0: {
        const int32_t fx = Pixels(T1(), px), fy = Pixels(T1(), py);
        Linea(dc, x - fx - 1, y, x + fx + 1, y);
        Linea(dc, x, y - fy - 1, x, y + fy + 1);
        return;
    }
    case 1:
        Linea(dc, x - kMirino, y, x + kMirino, y);
        Linea(dc, x, y - kMirino, x, y + kMirino);
        return;
    case 2:
    case 3: {
        const double t = bit == 2 ? T2() : T3();
        Rettangolo(dc, x, y, Pixels(t, px) / 2 + 1, Pixels(t, py) / 2 + 1);
        return;
    }
    case 4: {
        const auto wx = static_cast<int32_t>(Pixels(T2(), px) / kDivisoreRombo + 1);
        const auto wy = static_cast<int32_t>(Pixels(T2(), py) / kDivisoreRombo + 1);
        const POINT p[4] = {{x + wx, y}, {x, y + wy}, {x - wx, y}, {x, y - wy}};
        Contorno(dc, p, 4);
        return;
    }
    case 5:
        Cerchio(dc, x, y, (Pixels(T3(), px) / 2 + Pixels(T3(), py) / 2 + 2) / 2);
        return;
    case 6:
    case 8: {
        const int32_t U = Pixels(kSegnoQuadrato, px), V = Pixels(kSegnoQuadrato, py);
        const int32_t cx = bit == 6 ? x + U + 1 : x + (4 * U) / 3 + 1;
        const int32_t cy = bit == 6 ? y + V + 1 : y + (4 * V) / 3 + 1;
        Rettangolo(dc, cx, cy, U / 2 + 1, V / 2 + 1);
        const int32_t M = Pixels(kSegnoCroce, px) / 2, K = Pixels(kSegnoCroce, py) / 2;
        Linea(dc, cx - M - 1, cy, cx + M + 2, cy);
        if (bit == 6) Linea(dc, cx, cy - K - 1, cx, cy + K + 2);
        return;
    }
    case 7: {
        const auto wx = static_cast<int32_t>(Pixels(T2(), px) / kDivisoreRombo + 1);
        const auto wy = static_cast<int32_t>(Pixels(T2(), py) / kDivisoreRombo + 1);
        Cerchio(dc, x, y, (wx + wy) / 2);
        return;
    }
    case 9:
        Triedro(grc, dc, x, y);
        return;
    default:
        return;
    }
}

// ---- grid ----------------------------------------------------------------------------------------

void PuntoGriglia(HDC dc, int32_t px, int32_t py, int32_t modo, COLORREF colour) {
    if (modo == kGrigliaPunti) {
        SetPixelV(dc, px + 1, py, colour);
        return;
    }
    SetPixelV(dc, px, py, colour);
    SetPixelV(dc, px - 1, py, colour);
    SetPixelV(dc, px + 1, py, colour);
    SetPixelV(dc, px, py - 1, colour);
    SetPixelV(dc, px, py + 1, colour);
}

void LineaMondo(const uint8_t* grc, HDC dc, double x1, double y1, double x2, double y2) {
    int32_t a[2], b[2];
    PixelMondo(grc, {x1, y1, 0}, a);
    PixelMondo(grc, {x2, y2, 0}, b);
    Linea(dc, a[0], a[1], b[0], b[1]);
}

// A world segment of the 3-D grid: projected, in perspective cut to the part in front of the
// near distance, clipped to the view box and drawn one pixel wide.
void Segmento3D(uint8_t* grc, HDC dc, const Vettore3& a, const Vettore3& b, bool prospettiva) {
    Vettore3 s[2] = {a, b};
    ProiettaPunti(grc, s, 2);
    if (prospettiva) {
        const double limite = -Real(grc, Stored(kGRCDistanzaMinima));
        const bool davanti0 = s[0].z < limite, davanti1 = s[1].z < limite;
        if (!davanti0 && !davanti1) return;
        if (davanti0 != davanti1) {
            const double t = (limite - s[0].z) / (s[1].z - s[0].z);
            const Vettore3 c{s[0].x + t * (s[1].x - s[0].x), s[0].y + t * (s[1].y - s[0].y), limite};
            s[davanti0 ? 1 : 0] = c;
        }
    }
    TrasPW(grc, s, 2);
    int32_t flag = 0;
    ClipSegmentoBox(grc::Get<BoxQuattroAngoli>(grc, kGRCBoxVista), s, flag);
    if (!flag) return;
    int32_t p[2], q[2];
    PixelMondo(grc, s[0], p);
    PixelMondo(grc, s[1], q);
    Linea(dc, p[0], p[1], q[0], q[1]);
}

// A grid point (u, v) of the working plane as a world point.
Vettore3 PuntoPiano(int32_t piano, double u, double v) {
    switch (piano) {
    case 2:
        return {u, 0, v};
    case 3:
        return {0, u, v};
    default:
        return {u, v, 0};
    }
}

// trunc(value / step) as a whole number far inside the 64-bit range.
int64_t Indice(double value, double step) {
    const double v = std::trunc(value / step);
    if (!std::isfinite(v)) return 0;
    return static_cast<int64_t>(std::clamp(v, -1e12, 1e12));
}

bool PassoValido(double step) {
    return std::isfinite(step) && step > 0;
}

} // namespace

void DisegnaGriglia(uint8_t* grc) {
    const int32_t modo = Int(grc, Stored(kGRCModoGriglia));
    const int32_t assi = Int(grc, Stored(kGRCAssiVisibili));
    if (modo == kGrigliaNessuna && assi == 0) return;
    const int32_t vista = grc::ModoVista(grc);
    if (vista == 3) {
        DisegnaGriglia3D(grc);
        return;
    }
    if (vista != 2) return;
    const HDC dc = Uscita(grc);
    if (!dc) return;
    SetROP2(dc, R2_COPYPEN);

    double sx = Real(grc, Stored(kGRCPassoGriglia)), sy = Real(grc, Stored(kGRCPassoGriglia) + 8);
    const double mondoX = Real(grc, Stored(kGRCMondoX)), mondoY = Real(grc, Stored(kGRCMondoY));
    const double scala = grc::Scala(grc);
    const bool passi = PassoValido(sx) && PassoValido(sy);
    // A step the document spoils draws no grid; the axes then span the window alone.
    if (!passi) sx = sy = 0;
    const double x0 = passi ? std::trunc(grc::OrigineX(grc) / sx) * sx : grc::OrigineX(grc);
    const double y0 = passi ? std::trunc(grc::OrigineY(grc) / sy) * sy : grc::OrigineY(grc);

    if (passi && sx * scala >= kPassoMinimoCarta && sy * scala >= kPassoMinimoCarta &&
        modo != kGrigliaNessuna) {
        // A visible step is at least one pixel on any real device (2 mm of paper), so there are
        // never more steps than pixels; the clamp only guards a damaged window record.
        const int64_t nx =
            std::min<int64_t>(Indice(mondoX, sx), std::max(Int(grc, kGRCLarghezzaPixel), 0) + 2);
        const int64_t ny = std::min<int64_t>(Indice(mondoY, sy), std::max(Int(grc, kGRCAltezzaPixel), 0) + 2);
        const COLORREF colour = Colore(grc, kGRCColoreGriglia);
        switch (modo) {
        case kGrigliaPunti:
        case kGrigliaCroci:
            for (int64_t i = 0; i <= nx + 1; ++i)
                for (int64_t j = 0; j <= ny + 1; ++j) {
                    int32_t p[2];
                    PixelMondo(grc, {x0 + i * sx, y0 + j * sy, 0}, p);
                    PuntoGriglia(dc, p[0], p[1], modo, colour);
                }
            break;
        case kGrigliaLinee: {
            PennaSolida pen(grc, colour);
            for (int64_t i = -1; i <= nx + 1; ++i)
                LineaMondo(grc, dc, x0 + i * sx, y0 - sy, x0 + i * sx, y0 + 2 * sy + mondoY);
            for (int64_t j = -1; j <= ny + 1; ++j)
                LineaMondo(grc, dc, x0 - sx, y0 + j * sy, x0 + 2 * sx + mondoX, y0 + j * sy);
            break;
        }
        default:
            break;
        }
    }
    if (assi == 1) {
        PennaSolida pen(grc, Colore(grc, kGRCColoreAssi));
        LineaMondo(grc, dc, 0, y0 - sy, 0, y0 + 2 * sy + mondoY);
        LineaMondo(grc, dc, x0 - sx, 0, x0 + 2 * sx + mondoX, 0);
    }
}

void DisegnaGriglia3D(uint8_t* grc) {
    const HDC dc = Uscita(grc);
    if (!dc) return;
    const bool prospettiva = grc::TipoProiezione(grc) == 1;
    SetROP2(dc, R2_COPYPEN);

    const double ox = grc::OrigineX(grc), oy = grc::OrigineY(grc);
    const double mx = Real(grc, Stored(kGRCMondoX)), my = Real(grc, Stored(kGRCMondoY));
    const double angoli[4][2] = {{ox, oy}, {ox + mx, oy}, {ox + mx, oy + my}, {ox, oy + my}};
    const int32_t piano = Int(grc, Stored(kGRCPianoLavoro));
    if (piano < 1 || piano > 3) return;
    double umin = 0, umax = 0, vmin = 0, vmax = 0;
    for (int32_t k = 0; k < 4; ++k) {
        double x = angoli[k][0], y = angoli[k][1], z = 0;
        int32_t lato = 1;
        Proiezione(grc, x, y, z, lato);
        // The working plane lies behind the eye at this corner: no grid at all.
        if (lato < 1) return;
        const double u = piano == 3 ? y : x;
        const double v = piano == 1 ? y : z;
        if (k == 0 || u < umin) umin = u;
        if (k == 0 || u > umax) umax = u;
        if (k == 0 || v < vmin) vmin = v;
        if (k == 0 || v > vmax) vmax = v;
    }
    const double passi[3] = {Real(grc, Stored(kGRCPassoGriglia)), Real(grc, Stored(kGRCPassoGriglia) + 8),
                             Real(grc, Stored(kGRCPassoGriglia) + 16)};
    const double su = passi[piano == 3 ? 1 : 0];
    const double sv = passi[piano == 1 ? 1 : 2];
    if (!PassoValido(su) || !PassoValido(sv)) return;

    int64_t iu0 = Indice(umin, su) - 1, iu1 = Indice(umax, su) + 1;
    int64_t iv0 = Indice(vmin, sv) - 1, iv1 = Indice(vmax, sv) + 1;
    auto limita = [](int64_t& first, int64_t& last) {
        const int64_t span = last - first;
        if (span > kPassiMassimi3D) {
            first = first * kPassiMassimi3D / span;
            last = last * kPassiMassimi3D / span;
        }
    };
    limita(iu0, iu1);
    limita(iv0, iv1);

    const int32_t modo = Int(grc, Stored(kGRCModoGriglia));
    const COLORREF colour = Colore(grc, kGRCColoreGriglia);
    const int32_t w = Int(grc, kGRCLarghezzaPixel), h = Int(grc, kGRCAltezzaPixel);
    switch (modo) {
    case kGrigliaPunti:
    case kGrigliaCroci:
        for (int64_t iu = iu0; iu <= iu1; ++iu)
            for (int64_t iv = iv0; iv <= iv1; ++iv) {
                Vettore3 p = PuntoPiano(piano, iu * su, iv * sv);
                ProiettaPunti(grc, &p, 1);
                if (prospettiva && !(p.z < 0)) continue;
                TrasPW(grc, &p, 1);
                int32_t q[2];
                PixelMondo(grc, p, q);
                if (modo == kGrigliaPunti) {
                    if (q[0] > 0 && q[0] <= w && q[1] > 0 && q[1] <= h) SetPixelV(dc, q[0], q[1], colour);
                } else if (q[0] > 1 && q[0] < w && q[1] > 1 && q[1] < h) {
                    PuntoGriglia(dc, q[0], q[1], modo, colour);
                }
            }
        break;
    case kGrigliaLinee: {
        PennaSolida pen(grc, colour);
        for (int64_t iu = iu0; iu <= iu1; ++iu)
            Segmento3D(grc, dc, PuntoPiano(piano, iu * su, iv0 * sv), PuntoPiano(piano, iu * su, iv1 * sv),
                       prospettiva);
        for (int64_t iv = iv0; iv <= iv1; ++iv)
            Segmento3D(grc, dc, PuntoPiano(piano, iu0 * su, iv * sv), PuntoPiano(piano, iu1 * su, iv * sv),
                       prospettiva);
        break;
    }
    default:
        break;
    }
    if (Int(grc, Stored(kGRCAssiVisibili)) == 1) {
        PennaSolida pen(grc, Colore(grc, kGRCColoreAssi));
        const double uLast = iu1 * su, vLast = iv1 * sv;
        const double meta = std::sqrt(uLast * uLast + vLast * vLast) / 2;
        const Vettore3 origine{0, 0, 0};
        Segmento3D(grc, dc, origine, {uLast, 0, 0}, prospettiva);
        Segmento3D(grc, dc, origine, {0, vLast, 0}, prospettiva);
        Segmento3D(grc, dc, origine, {0, 0, meta}, prospettiva);
    }
}

// ---- cursor and marker ---------------------------------------------------------------------------

void DrawCursor(uint8_t* grc, int32_t x, int32_t y, int32_t shapes) {
    const HDC dc = Uscita(grc);
    if (!dc) return;
    SetROP2(dc, R2_XORPEN);
    // A window whose pixel size is unknown cannot size the shapes: nothing is drawn.
    if (!PixelValidi(grc)) return;
    PennaSolida pen(grc, Colore(grc, kGRCColoreSfondo) ^ Colore(grc, kGRCColoreCursore));
    for (int32_t bit = 0; bit <= 9; ++bit)
        if (shapes & (1 << bit)) Forma(grc, dc, bit, x, y);
}

void DrawMarker(uint8_t* grc, int32_t x, int32_t y) {
    const HDC dc = Uscita(grc);
    if (!dc) return;
    SetROP2(dc, R2_XORPEN);
    if (!PixelValidi(grc)) return;
    PennaSolida pen(grc, Colore(grc, kGRCColoreSfondo) ^ Colore(grc, kGRCColoreMarker));
    const int32_t e = Pixels(T1(), Real(grc, kGRCPixelX)) / 2 + 1;
    const int32_t f = Pixels(T1(), Real(grc, kGRCPixelY)) / 2 + 1;
    for (int32_t shift = -1; shift <= 1; ++shift) {
        Linea(dc, x - e + shift, y - f, x + e + shift, y + f);
        Linea(dc, x - e + shift, y + f, x + e + shift, y - f);
    }
}

void DisegnaTriedro(uint8_t* grc, int32_t x, int32_t y) {
    DrawCursor(grc, x, y, kCursoreTriedro);
}
