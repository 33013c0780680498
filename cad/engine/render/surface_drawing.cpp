#include "cad/engine/render/surface_drawing.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_set>
#include <vector>

#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/geometry/surface.h"
#include "cad/engine/render/box_corners.h"
#include "cad/engine/render/colour_models.h"
#include "cad/engine/render/data_report.h"
#include "cad/engine/render/dispatch.h"
#include "cad/engine/render/draw_mode.h"
#include "cad/engine/render/grc_access.h"
#include "cad/engine/render/pen_state.h"
#include "cad/engine/render/repaint.h"
#include "cad/engine/render/thick_lines.h"
#include "cad/engine/render/thin_lines.h"
#include "cad/engine/render/transforms.h"
#include "cad/services/engine_services.h"
#include "platform/gdi/gdi.h"

namespace {

using grc::Int;
using grc::Real;
using grc::Stored;

// Fields of the stored view record that only the shaded mode reads.
constexpr int32_t kOffTipoLuce = 884;
constexpr int32_t kOffDistanzaMinima = 944;
constexpr int32_t kOffPosizioneLuce = 952;
constexpr int32_t kOffDirezioneLuce = 976;
constexpr int32_t kOffCoefficienti = 1000; // ka, kd, ks, specular exponent

// Below this |N . V| a face is seen edge-on.
constexpr double kTaglio = 1e-16;

Vettore3 Sub(const Vettore3& a, const Vettore3& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vettore3 Scale(const Vettore3& a, double k) {
    return {a.x * k, a.y * k, a.z * k};
}
double Dot(const Vettore3& a, const Vettore3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vettore3 Cross(const Vettore3& a, const Vettore3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// The unit vector; a zero vector stays zero (a face without area gives no normal).
Vettore3 Unit(const Vettore3& a) {
    const double l = std::sqrt(Dot(a, a));
    return l > 0 ? Scale(a, 1 / l) : Vettore3{0, 0, 0};
}
Vettore3 Mul(const MatriceRotazione& m, const Vettore3& v) {
    return {m.m[0] * v.x + m.m[3] * v.y + m.m[6] * v.z, m.m[1] * v.x + m.m[4] * v.y + m.m[7] * v.z,
            m.m[2] * v.x + m.m[5] * v.y + m.m[8] * v.z};
}

bool Perspective(const uint8_t* grc) {
    return grc::ModoVista(grc) == 3 && grc::TipoProiezione(grc) == 1;
}

// The view frame of the projection puts the eye on the positive depth axis, at (0, 0, d) in
// perspective (the perspective division scales by d / (d - z)); the near plane lies distanzaMinima
// in front of it. Points nearer than that are cut away.
double NearPlane(const uint8_t* grc) {
    return Real(grc, Stored(kGRCDistanzaProspettiva)) - Real(grc, Stored(kOffDistanzaMinima));
}

// The checked layout of a surface's variable data.
struct Maglia {
    int32_t nv = 0, nf = 0;
    const int32_t* sizes = nullptr;    // nf face sizes
    const int32_t* vertices = nullptr; // their vertex numbers, face after face
};

// Reads the counts and checks that the vertices, the face sizes and every vertex number lie
// inside the variable data and that each vertex number names a vertex. Damaged data is reported
// once and the surface is skipped.
bool LeggiMaglia(const OggettoEspanso& s, Maglia& m, std::vector<Vettore3>& work) {
    if (!s.fissa || s.dimFissa < kOffSuperficieChiusura + 1) return false;
    const int32_t nv = grc::Int(s.fissa, kOffSuperficieNumVertici);
    const int32_t nf = grc::Int(s.fissa, kOffSuperficieNumFacce);
    const int64_t available = s.variabile ? s.dimVariabile : 0;
    if (nv < 0 || nf < 0) return false;
    const int64_t head = int64_t{nv} * 24 + int64_t{nf} * 4;
    if (head > available) return false;
    const auto* sizes = reinterpret_cast<const int32_t*>(s.variabile + int64_t{nv} * 24);
    int64_t total = 0;
    for (int32_t k = 0; k < nf; ++k) {
        int32_t n;
        std::memcpy(&n, sizes + k, 4);
        if (n < 0) return false;
        total += n;
        if (head + total * 4 > available) return false;
    }
    const auto* numbers = reinterpret_cast<const int32_t*>(s.variabile + head);
    for (int64_t i = 0; i < total; ++i) {
        int32_t v;
        std::memcpy(&v, numbers + i, 4);
        if (v < 1 || v > nv) return false;
    }
    work.resize(static_cast<size_t>(nv));
    if (nv > 0) std::memcpy(work.data(), s.variabile, static_cast<size_t>(nv) * sizeof(Vettore3));
    m.nv = nv;
    m.nf = nf;
    m.sizes = sizes;
    m.vertices = numbers;
    return true;
}

int32_t Word(const int32_t* p, int64_t i) {
    int32_t v;
    std::memcpy(&v, p + i, 4);
    return v;
}

// Centroid and unit normal of a face: the normal sums (P(j+1) - P(j)) x (C - P(j)) over its edges,
// so a face whose vertices turn counter-clockwise seen from a side faces that side.
void Normale(const Vettore3* v, const int32_t* numbers, int32_t n, Vettore3& c, Vettore3& normal) {
    c = {0, 0, 0};
    for (int32_t j = 0; j < n; ++j) {
        const Vettore3& p = v[Word(numbers, j) - 1];
        c.x += p.x, c.y += p.y, c.z += p.z;
    }
    c = Scale(c, 1.0 / n);
    Vettore3 sum{0, 0, 0};
    for (int32_t j = 0; j < n; ++j) {
        const Vettore3& a = v[Word(numbers, j) - 1];
        const Vettore3& b = v[Word(numbers, (j + 1) % n) - 1];
        const Vettore3 t = Cross(Sub(b, a), Sub(c, a));
        sum.x += t.x, sum.y += t.y, sum.z += t.z;
    }
    normal = Unit(sum);
}

// The direction from the face towards the viewer: along the depth axis in parallel views, towards
// the eye in perspective.
Vettore3 VersoOsservatore(bool perspective, double d, const Vettore3& c) {
    return perspective ? Unit(Sub(Vettore3{0, 0, d}, c)) : Vettore3{0, 0, 1};
}

// s = N . V; 1 visible, 0 turned away or edge-on.
bool Visibile(double s, int32_t orientation) {
    if (std::abs(s) < kTaglio) return false;
    return orientation == 0 ? s > 0 : s < 0;
}

uint64_t EdgeKey(int32_t a, int32_t b) {
    if (a > b) std::swap(a, b);
    return uint64_t(uint32_t(a)) << 32 | uint32_t(b);
}

// Draws one edge, in perspective only its part in front of the near plane.
void DrawEdge(uint8_t* grc, bool perspective, double zNear, const Vettore3& a, const Vettore3& b) {
    Vettore3 s[2] = {a, b};
    if (perspective) {
        Vettore3 out[3];
        int32_t n = 0;
        if (a.z < zNear) out[n++] = a;
        if ((a.z < zNear) != (b.z < zNear)) {
            const double t = (zNear - a.z) / (b.z - a.z);
            out[n++] = {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), zNear};
        }
        if (b.z < zNear) out[n++] = b;
        if (n > 2) {
            CADFatalError("SuperficieFiFe");
            return;
        }
        if (n < 2) return;
        s[0] = out[0];
        s[1] = out[1];
        // The perspective division of the edge's ends, after the cut, so that the crossing point
        // lies on the edge in space.
        TrasPW(grc, s, 2);
    }
    DrawLine(grc, s);
}

void WireFrame(uint8_t* grc, const OggettoEspanso& surface, const Maglia& m, std::vector<Vettore3>& v,
               int32_t orientation) {
    const bool perspective = Perspective(grc);
    const double d = Real(grc, Stored(kGRCDistanzaProspettiva));
    SetTrasfGRC(grc, grc::Get<Vettore3>(surface.fissa, kOffOrigine),
                grc::Get<MatriceRotazione>(surface.fissa, kOffMatrice));
    TrasPuntiGRC(grc, v.data(), m.nv);

    std::vector<uint8_t> visible(static_cast<size_t>(m.nf), 0);
    int64_t at = 0;
    for (int32_t k = 0; k < m.nf; ++k) {
        const int32_t n = Word(m.sizes, k);
        const int32_t* numbers = m.vertices + at;
        at += n;
        if (n < 3) continue;
        TestInterruzione(grc);
        // Faces not classified when the pass is interrupted count as hidden.
        if (grc::Stopped(grc)) break;
        Vettore3 c, normal;
        Normale(v.data(), numbers, n, c, normal);
        visible[static_cast<size_t>(k)] =
            Visibile(Dot(normal, VersoOsservatore(perspective, d, c)), orientation);
    }
    // In perspective the division waits for the near-plane cut of each edge.
    const double zNear = NearPlane(grc);
    if (!perspective) TrasPW(grc, v.data(), m.nv);

    std::unordered_set<uint64_t> drawn;
    auto pass = [&](bool wanted) {
        int64_t start = 0;
        for (int32_t k = 0; k < m.nf; ++k) {
            const int32_t n = Word(m.sizes, k);
            const int32_t* numbers = m.vertices + start;
            start += n;
            if ((visible[static_cast<size_t>(k)] != 0) != wanted) continue;
            // A face of two vertices is one edge; of one vertex, none.
            const int32_t edges = n >= 3 ? n : n - 1;
            for (int32_t j = 0; j < edges; ++j) {
                const int32_t a = Word(numbers, j), b = Word(numbers, (j + 1) % n);
                if (!drawn.insert(EdgeKey(a, b)).second) continue;
                DrawEdge(grc, perspective, zNear, v[static_cast<size_t>(a - 1)],
                         v[static_cast<size_t>(b - 1)]);
            }
        }
    };
    pass(true);
    // The other faces in the two colours exchanged, with a pen made for them.
    auto swap = [grc] {
        const int32_t pen = Int(grc, kGRCColorePenna);
        grc::SetInt(grc, kGRCColorePenna, Int(grc, kGRCColoreBordo));
        grc::SetInt(grc, kGRCColoreBordo, pen);
    };
    swap();
    PennaLinea pen;
    CreatePenLine(grc, pen);
    pass(false);
    DeletePenLine(grc, pen);
    swap();
}

struct Luce {
    int32_t tipo;
    double ka, kd, ks, esponente;
    Vettore3 direzione; // unit, towards the light (directional light)
    Vettore3 punto;     // point light
};

// HLS of a colour 0x00BBGGRR.
void ColoreHLS(int32_t colour, float (&hls)[3]) {
    int32_t r, g, b;
    ComponentiRGB(colour, r, g, b);
    RGBToHLS(float(r) / 2.55f, float(g) / 2.55f, float(b) / 2.55f, hls[0], hls[1], hls[2]);
}

COLORREF ColoreIlluminato(const float (&hls)[3], double intensity) {
    const float l = std::clamp(static_cast<float>(hls[1] * intensity), 0.0f, 100.0f);
    float r, g, b;
    HLSToRGB(hls[0], l, hls[2], r, g, b);
    auto byte = [](float v) {
        return static_cast<uint8_t>(std::clamp(static_cast<int32_t>(v * 2.55f), 0, 255));
    };
    return RGB(byte(r), byte(g), byte(b));
}

// Cuts a polygon at the near plane, keeping the part beyond it (z below zNear).
void TagliaVicino(std::vector<Vettore3>& polygon, double zNear) {
    std::vector<Vettore3> out;
    const size_t n = polygon.size();
    for (size_t i = 0; i < n; ++i) {
        const Vettore3& a = polygon[i];
        const Vettore3& b = polygon[(i + 1) % n];
        const bool ina = a.z < zNear, inb = b.z < zNear;
        if (ina) out.push_back(a);
        if (ina != inb) {
            const double t = (zNear - a.z) / (b.z - a.z);
            out.push_back({a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), zNear});
        }
    }
    polygon.swap(out);
}

// Paints one face pixel by pixel inside its clip region, with the depth test.
void PaintFace(uint8_t* grc, const std::vector<Vettore3>& polygon, const Vettore3& c, const Vettore3& normal,
               bool perspective, double d, const Luce& light, const float (&hls)[3], double* depth) {
    const auto dc = static_cast<HDC>(Int(grc, kGRCDcUscita));
    if (!dc) return;
    const int32_t n = static_cast<int32_t>(polygon.size());
    std::vector<POINT> device(static_cast<size_t>(n)), pixel(static_cast<size_t>(n));
    TrasPuntiDevice(grc, polygon.data(), device.data(), n);
    TrasPuntiPixel(grc, polygon.data(), pixel.data(), n);
    const HRGN region = CreatePolygonRgn(device.data(), n, ALTERNATE);
    if (!region) return;
    // The face's region is intersected with the clip in force (a module fill's boundary, say),
    // and that clip is put back afterwards rather than removed.
    const int32_t state = SaveDCGRC(grc);
    SelectClipRgnGRC(grc, static_cast<uint32_t>(region));

    int32_t x0 = pixel[0].x, x1 = pixel[0].x, y0 = pixel[0].y, y1 = pixel[0].y;
    for (const POINT& p : pixel) {
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    const int32_t w = Int(grc, kGRCLarghezzaPixel), h = Int(grc, kGRCAltezzaPixel);
    x0 = std::max(x0, 0), y0 = std::max(y0, 0);
    x1 = std::min(x1, w - 1), y1 = std::min(y1, h - 1);
    const double px = Real(grc, kGRCPixelX), py = Real(grc, kGRCPixelY), scala = grc::Scala(grc);
    const double ox = grc::OrigineX(grc), oy = grc::OrigineY(grc);
    const Vettore3 eye{0, 0, d};
    for (int32_t y = y0; y <= y1; ++y) {
        for (int32_t x = x0; x <= x1; ++x) {
            if (!PtVisible(dc, x, y)) continue;
            const double X = x * px / scala + ox, Y = (h - y - 1) * py / scala + oy;
            Vettore3 p;
            double z;
            if (perspective) {
                const double t = (normal.x * (c.x - X) + normal.y * (c.y - Y) + normal.z * c.z) /
                                 (normal.z - (normal.x * X + normal.y * Y) / d);
                p = {X * (1 - t / d), Y * (1 - t / d), t};
                const Vettore3 r = Sub(p, eye);
                z = std::sqrt(Dot(r, r));
            } else {
                p = {X, Y, c.z + (normal.x * (c.x - X) + normal.y * (c.y - Y)) / normal.z};
                z = -p.z;
            }
            if (!std::isfinite(z)) continue;
            if (depth) {
                double& stored =
                    depth[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
                if (!(stored > z)) continue;
                stored = z;
            }
            const Vettore3 V = perspective ? Unit(Sub(eye, p)) : Vettore3{0, 0, 1};
            const Vettore3 L =
                light.tipo == 1 || light.tipo == 3 ? Unit(Sub(light.punto, p)) : light.direzione;
            const double nl = Dot(normal, L);
            const Vettore3 R = Sub(Scale(normal, 2 * nl), L);
            const double diffuse = std::max(0.0, nl);
            const double specular = std::max(0.0, Dot(R, V));
            const double intensity =
                light.ka + light.kd * diffuse + light.ks * std::pow(specular, light.esponente);
            SetPixel(dc, x, y, ColoreIlluminato(hls, intensity));
        }
    }
    RestoreDCGRC(grc, state);
    DeleteObject(region);
}

} // namespace

void SuperficieShade(uint8_t* grc, const Vettore3& origin, const MatriceRotazione& matrix, Vettore3* vertices,
                     int32_t nv, const int32_t* faceSizes, const int32_t* faceVertices, int32_t nf,
                     int32_t orientation, int32_t solid) {
    // Without a depth buffer (a pass that made none, or one made for another window size) the
    // faces are painted in their order, each over the ones before.
    int32_t count = 0;
    double* depth = BufferProfondita(grc, count);
    const bool perspective = Perspective(grc);
    const double d = Real(grc, Stored(kGRCDistanzaProspettiva));
    const double zNear = NearPlane(grc);
    SetTrasfGRC(grc, origin, matrix);
    TrasPuntiGRC(grc, vertices, nv);

    const auto P = grc::Get<MatriceRotazione>(grc, kGRCMatriceProiezione);
    Luce light{};
    light.tipo = Int(grc, Stored(kOffTipoLuce));
    light.ka = Real(grc, Stored(kOffCoefficienti));
    light.kd = Real(grc, Stored(kOffCoefficienti + 8));
    light.ks = Real(grc, Stored(kOffCoefficienti + 16));
    light.esponente = Real(grc, Stored(kOffCoefficienti + 24));
    light.direzione = Unit(Mul(P, grc::Get<Vettore3>(grc, Stored(kOffDirezioneLuce))));
    Vettore3 position = grc::Get<Vettore3>(grc, Stored(kOffPosizioneLuce));
    if (perspective) position = Sub(position, grc::Get<Vettore3>(grc, Stored(kGRCPuntoVista)));
    light.punto = light.tipo == 3 ? Vettore3{0, 0, d} : Mul(P, position);

    const auto box = grc::Get<BoxQuattroAngoli>(grc, kGRCBoxVista);
    float front[3], backColour[3];
    ColoreHLS(Int(grc, kGRCColorePenna), front);
    ColoreHLS(Int(grc, kGRCColoreBordo), backColour);

    int64_t at = 0;
    std::vector<Vettore3> polygon;
    for (int32_t k = 0; k < nf; ++k) {
        const int32_t n = faceSizes[k];
        const int32_t* numbers = faceVertices + at;
        at += n;
        if (n < 3) continue;
        TestInterruzione(grc);
        if (grc::Stopped(grc)) return;
        Vettore3 c, normal;
        Normale(vertices, numbers, n, c, normal);
        const double s = Dot(normal, VersoOsservatore(perspective, d, c));
        if (std::abs(s) < kTaglio) continue;
        const bool back = !Visibile(s, orientation);
        if (back && solid == 1) continue;
        // The side of the face that the viewer sees is the side that is lit: a back face of an
        // open surface shows its other side, lit from there.
        if (s < 0) normal = Scale(normal, -1);
        polygon.clear();
        for (int32_t j = 0; j < n; ++j)
            polygon.push_back(vertices[Word(numbers, j) - 1]);
        if (perspective) TagliaVicino(polygon, zNear);
        if (polygon.size() < 3) continue;
        // The normal and centroid stay in view coordinates before the division; the pixels are
        // found from the divided polygon.
        TrasPW(grc, polygon.data(), static_cast<int32_t>(polygon.size()));
        int32_t size = static_cast<int32_t>(polygon.size() * sizeof(Vettore3));
        Vettore3* buffer = nullptr;
        Allocate(buffer, size);
        if (!buffer) return;
        std::memcpy(buffer, polygon.data(), polygon.size() * sizeof(Vettore3));
        int32_t m = static_cast<int32_t>(polygon.size());
        ClipPoligonoBox(box, buffer, size, m);
        if (m >= 3) {
            std::vector<Vettore3> clipped(buffer, buffer + m);
            PaintFace(grc, clipped, c, normal, perspective, d, light, back ? backColour : front, depth);
        }
        Deallocate(buffer);
    }
}

int32_t ModoResaDisegno(int32_t mode) {
    if (mode == kResaLineeNascoste) return kResaFilo;
    if (mode == kResaSuperfici) return kResaOmbreggiata;
    return mode;
}

void SuperficieFiFe(uint8_t* grc, OggettoEspanso& surface) {
    Maglia m;
    std::vector<Vettore3> work;
    if (!LeggiMaglia(surface, m, work)) {
        ReportDatoInutilizzabile("SuperficieFiFe");
        return;
    }
    int32_t mode = ModoResaDisegno(Int(grc, Stored(kGRCModoResa)));
    const int32_t scopo = grc::Scopo(grc), colours = Int(grc, kGRCModoColore);
    if (grc::ModoVista(grc) != 3 || Int(grc, kGRCComandoInCorso) == 1 || scopo == kScopoInterno ||
        scopo == kScopoTocca || colours == 3 || colours == 4)
        mode = kResaFilo;
    int32_t orientation = (surface.fissa[kOffSuperficieModo] & kModoSpecchiato) ? 1 : 0;
    if (Int(grc, kGRCSpecchioIstanza) & kModoSpecchiato) orientation ^= 1;
    if (mode == kResaOmbreggiata) {
        // Aligned copies of the face sizes and vertex numbers (the variable data is a byte block).
        std::vector<int32_t> sizes(static_cast<size_t>(m.nf));
        int64_t total = 0;
        for (int32_t k = 0; k < m.nf; ++k)
            total += sizes[static_cast<size_t>(k)] = Word(m.sizes, k);
        std::vector<int32_t> numbers(static_cast<size_t>(total));
        if (total > 0) std::memcpy(numbers.data(), m.vertices, static_cast<size_t>(total) * 4);
        SuperficieShade(grc, grc::Get<Vettore3>(surface.fissa, kOffOrigine),
                        grc::Get<MatriceRotazione>(surface.fissa, kOffMatrice), work.data(), m.nv,
                        sizes.data(), numbers.data(), m.nf, orientation,
                        surface.fissa[kOffSuperficieChiusura] == 1 ? 1 : 0);
        return;
    }
    if (mode != kResaFilo) return;
    WireFrame(grc, surface, m, work, orientation);
}

namespace {

// Builds the temporary surface with build, draws it through the solid drawer and frees it.
void DrawSolid(RecordModulo& module, OggettoEspanso& solid, int32_t tipo,
               void (*build)(OggettoEspanso&, const OggettoEspanso&), const char* name) {
    const LayoutOggetto* layout = LayoutTipoOggetto(tipo);
    if (!layout || !solid.fissa || solid.dimFissa < layout->dimFissa) {
        ReportDatoInutilizzabile(name);
        return;
    }
    OggettoEspanso surface{};
    CreateOggettoTipo(surface, kTipoSuperficie);
    if (surface.fissa) {
        build(surface, solid);
        if (surface.variabile) DisegnaSolido(module, surface);
    }
    TerminateOggetto(surface);
}

} // namespace

void Prisma(RecordModulo& module, OggettoEspanso& prism) {
    DrawSolid(module, prism, kTipoPrisma, PrismaToSuperficie, "Prisma");
}

void Cilindro(RecordModulo& module, OggettoEspanso& cylinder) {
    DrawSolid(module, cylinder, kTipoCilindro, CilindroToSuperficie, "Cilindro");
}
