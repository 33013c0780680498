// Single nodes of objects by kind.
#include "cad/engine/geometry/object_nodes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "cad/services/engine_services.h"
#include "cad/engine/database/byte_fields.h"
#include "cad/engine/database/element_list.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/object_types.h"
#include "cad/engine/geometry/angle.h"
#include "cad/engine/geometry/rotation.h"
#include "cad/engine/geometry/vector.h"

namespace {

constexpr int32_t kOffQuotaTipo = 120;
constexpr int32_t kOffQuotaX = 96;
// Cylinders have at most 80 sides; a larger count (only from a damaged file) gives no vertices.
constexpr int32_t kMaxLatiCilindro = 80;

using byte_fields::ReadReal;
using byte_fields::ReadWord;

Vettore3 ReadVector(const uint8_t* at) {
    return {ReadReal(at), ReadReal(at + 8), ReadReal(at + 16)};
}

// origin + frame × local.
Vettore3 InModulo(const OggettoEspanso& o, const Vettore3& p) {
    // The matrix holds the axes one after another: m[0..2] is the x axis, m[3..5] the y axis and
    // m[6..8] the z axis. The local point (1, 0, 0) therefore lands on the origin plus (m[0],
    // m[1], m[2]).
    MatriceRotazione m;
    std::memcpy(m.m, o.fissa + kOffMatrice, sizeof m.m);
    const Vettore3 origin = ReadVector(o.fissa + kOffOrigine);
    return {origin.x + m.m[0] * p.x + m.m[3] * p.y + m.m[6] * p.z,
            origin.y + m.m[1] * p.x + m.m[4] * p.y + m.m[7] * p.z,
            origin.z + m.m[2] * p.x + m.m[5] * p.y + m.m[8] * p.z};
}

// The four corners of a rectangle or picture in its own frame, c1..c4.
void Angoli(const OggettoEspanso& o, Vettore3 (&c)[4]) {
    const double w = ReadReal(o.fissa + 96), h = ReadReal(o.fissa + 104);
    c[0] = {0, 0, 0};
    c[1] = {w, 0, 0};
    c[2] = {w, h, 0};
    c[3] = {0, h, 0};
    if (o.tipo == kTipoImmagine) {
        // A picture stores a displacement for each corner, two reals in 16 bytes starting at 112.
        // The third corner (i = 2) reads its x at 144 and its y at 152.
        for (int32_t i = 0; i < 4; ++i) {
            c[i].x += ReadReal(o.fissa + 112 + 16 * i);
            c[i].y += ReadReal(o.fissa + 120 + 16 * i);
        }
    }
}

// The end of element n (the sum of the end vectors of elements 1..n); false after the fatal
// report of an element of an unknown kind.
bool FineElemento(const OggettoEspanso& o, int32_t n, Vettore3& end) {
    // With n = 0 the end is the origin. When the walk fails, end keeps the sum of the elements
    // before the failing one.
    end = {0, 0, 0};
    for (int32_t i = 1; i <= n; ++i) {
        uint8_t *header = nullptr, *body = nullptr;
        if (!ElementoLista(o, i, header, body)) return false;
        // Index, in reals, of the end vector in the element's body. The control vectors come
        // before it: none for a segment, one (3 reals) for a quadratic spline or an arc, two (6
        // reals) for a cubic, whose end vector is thus 48 bytes in.
        int32_t first = 0;
        switch (ReadWord(header)) {
        case kElementoSegmento:
            first = 0;
            break;
        case kElementoQSpline:
        case kElementoArco:
            first = 3;
            break;
        case kElementoCSpline:
            first = 6;
            break;
        default:
            CADFatalError("NodeObjectGetPt_Polilinea");
            return false;
        }
        const Vettore3 v = ReadVector(body + 8 * first);
        end = {end.x + v.x, end.y + v.y, end.z + v.z};
    }
    return true;
}

bool Tra(int32_t n, int32_t lo, int32_t hi) {
    return n >= lo && n <= hi;
}

Vettore3 Scala(const Vettore3& v, double k) {
    return {v.x * k, v.y * k, v.z * k};
}
Vettore3 Somma(const Vettore3& a, const Vettore3& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

// Points of the curves at parameter t in their own frame.
Vettore3 PuntoCurva(const OggettoEspanso& o, double t) {
    const uint8_t* f = o.fissa;
    switch (o.tipo) {
    case kTipoRetta:
        return Scala(ReadVector(f + 96), t);
    case kTipoQSpline: {
        // Quadratic Bézier curve with its first point at the origin, written as powers of t. For c
        // = (2, 2) and e = (4, 0), t = 0.5 gives (2, 1).
        const Vettore3 c = ReadVector(f + 96), e = ReadVector(f + 120);
        return Somma(Scala(c, 2 * t), Scala(Somma(e, Scala(c, -2)), t * t));
    }
    case kTipoCSpline: {
        const Vettore3 a = ReadVector(f + 96), b = ReadVector(f + 120), e = ReadVector(f + 144);
        // The same expansion for a cubic: 3a, 3b - 6a and e - 3b + 3a are the coefficients of t,
        // t² and t³. At t = 1 they add up to e, the end point.
        const Vettore3 q = Somma(Scala(b, 3), Scala(a, -6));
        const Vettore3 c = Somma(Somma(e, Scala(b, -3)), Scala(a, 3));
        return Somma(Somma(Scala(a, 3 * t), Scala(q, t * t)), Scala(c, t * t * t));
    }
    case kTipoArcoCerchio: {
        const double r = ReadReal(f + 96), theta = ReadReal(f + 104) + t * ReadReal(f + 112);
        return {r * std::cos(theta), r * std::sin(theta), 0};
    }
    case kTipoArcoEllisse: {
        const double a = ReadReal(f + 96), b = ReadReal(f + 104);
        const double theta = ReadReal(f + 112) + t * ReadReal(f + 120);
        // The stored angles are directions seen from the centre, so theta is converted to the
        // ellipse's own parameter. With half axes 2 and 1 and theta at 45 degrees, phi is about
        // 63.4 degrees and the point is (0.894, 0.894), which does lie at 45 degrees. With a zero
        // half axis the conversion would pin the point to an end or the centre, so theta is used
        // as it is.
        const double phi = a != 0 && b != 0 ? std::atan2(a * std::sin(theta), b * std::cos(theta)) : theta;
        return {a * std::cos(phi), b * std::sin(phi), 0};
    }
    default:
        return {0, 0, 0};
    }
}

// Corners of a prism and vertices of a cylinder, the top ones at the height (negated when
// mirrored).
int32_t VerticiSolido(const OggettoEspanso& o, std::vector<Vettore3>& v) {
    const uint8_t* f = o.fissa;
    v.clear();
    if (o.tipo == kTipoPrisma) {
        const double dx = ReadReal(f + 96), dy = ReadReal(f + 104);
        const double h = (f[120] & kModoSpecchiato) ? -ReadReal(f + 112) : ReadReal(f + 112);
        // The base comes first and then the top in the same order, so vertex i and vertex i + 4
        // share a vertical edge. Node numbers depend on this order.
        for (double z : {0.0, h})
            for (const Vettore3& c :
                 {Vettore3{0, 0, z}, Vettore3{dx, 0, z}, Vettore3{dx, dy, z}, Vettore3{0, dy, z}})
                v.push_back(c);
    } else if (o.tipo == kTipoCilindro) {
        const double r = ReadReal(f + 96);
        const double h = (f[116] & kModoSpecchiato) ? -ReadReal(f + 104) : ReadReal(f + 104);
        // A count below 3 is raised to 3. With m = 6, vertex 1 is on the base at angle 0 and
        // vertex 7 is directly above or below it, at the height.
        const int32_t m = std::max(ReadWord(f + 112), 3);
        // The list was cleared on entry, so callers that look at the vector rather than at the
        // result also find no vertices.
        if (m > kMaxLatiCilindro) return 0;
        for (double z : {0.0, h})
            for (int32_t i = 0; i < m; ++i) {
                const double angle = kDuePi * i / m;
                v.push_back({r * std::cos(angle), r * std::sin(angle), z});
            }
    }
    return static_cast<int32_t>(v.size());
}

} // namespace

// The selector works both ways: the counting kinds write the count into it, while the node kinds
// read from it the 1-based node wanted. Points are in the polyline's own frame, and GetNodeOggetto
// converts them.
void NodeObjectGetPt_Polilinea(const OggettoEspanso& oggetto, int32_t& selector, Vettore3& point,
                               int32_t kind) {
    const int32_t m = ReadWord(oggetto.fissa + kOffPolilineaNumElementi);
    const bool closed = oggetto.fissa[kOffPolilineaChiusa] == 1;
    switch (kind) {
    case kNodoContaEstremi:
        selector = 2;
        return;
    case kNodoContaVertici:
        // Vertices are the joints between elements. Four elements have three joints when open and
        // four when closed, the fourth being where the end meets the start.
        selector = closed ? m : m - 1;
        return;
    case kNodoEstremo:
        // Extreme 1 is the start, which is the origin of the polyline's frame. Any other number
        // gives the end of the last element.
        if (selector == 1)
            point = {0, 0, 0};
        else
            FineElemento(oggetto, m, point);
        return;
    case kNodoVertice:
        // Vertex n is the end of element n. Vertex m of a closed polyline is its starting point,
        // so it takes the other branch and gives the origin, as does a number out of range.
        if (selector + 1 <= m && selector >= 1)
            FineElemento(oggetto, selector, point);
        else
            point = {0, 0, 0};
        return;
    default:
        return;
    }
}

void NodeObjectGetPt_Quota(const OggettoEspanso& oggetto, int32_t& selector, Vettore3& point, int32_t kind) {
    const int32_t m = ReadWord(oggetto.fissa + kOffQuotaNumElementi);
    const int32_t k = oggetto.fissa[kOffQuotaTipo];
    // The kind of dimension decides how an element's two leading reals are read: as x and y for
    // the cartesian kinds, as distance and angle for the polar ones.
    const bool cartesian = k == 10 || k == 30 || k == 60 || k == 70;
    const bool polar = k == 20 || k == 80;
    if (kind == kNodoContaEstremi) {
        // Another kind leaves the selector as it came. GetNodeOggetto passes 0 for a count, so it
        // then reports no nodes.
        if (Tra(k, 10, 80)) selector = m;
        return;
    }
    if (kind == kNodoContaVertici) {
        if (cartesian) selector = m;
        if (polar || k == 40 || k == 50) selector = 0;
        return;
    }
    if (kind != kNodoVertice && kind != kNodoEstremo && kind != kNodoPuntoQuota) return;
    if (selector < 1 || selector > m) {
        CADFatalError("NodeObjectGetPt_Quota");
        return;
    }
    uint8_t *header = nullptr, *body = nullptr;
    if (!ElementoLista(oggetto, selector, header, body)) return;
    const double d = ReadReal(body);
    // For the dimension point the second real is replaced by 0, which puts the point on the x axis
    // at distance d in both the cartesian and the polar reading.
    double e = kind == kNodoPuntoQuota ? 0.0 : ReadReal(body + 8);
    if (cartesian) {
        // A selector of 0 tells GetNodeOggetto that there is no such node, and it returns with
        // status 0.
        if (k == 70 && kind == kNodoVertice) {
            selector = 0;
            return;
        }
        // For these two kinds the vertex is the extreme brought down to the x axis: with d = 12
        // and e = 5 the extreme is (12, 5) and the vertex (12, 0).
        if ((k == 10 || k == 30) && kind == kNodoVertice) e = 0.0;
        point = {d, e, 0};
    } else if (k == 40 || k == 50) {
        // The position comes from the fixed part, so each valid selector gives the same point.
        point = {ReadReal(oggetto.fissa + kOffQuotaX), 0, 0};
    } else if (polar) {
        point = {d * std::cos(e), d * std::sin(e), 0};
    } else {
        selector = 0; // a dimension kind without nodes
    }
}

// Status carries the answer. For a counting kind it is the count and the point is not set; for a
// node kind it is 1 with the point in module coordinates. It stays 0 where the type has no such
// node. A count of 1 looks the same as a found node, so the caller has to go by the kind it asked
// for.
void GetNodeOggetto(const OggettoEspanso& oggetto, Vettore3& point, int32_t& selector, int32_t& status,
                    int32_t kind) {
    status = 0;
    const LayoutOggetto* layout = LayoutTipoOggetto(oggetto.tipo);
    // The cases below read fields at fixed offsets without further checks, so a record shorter
    // than its type's layout must stop here.
    if (!layout || !oggetto.fissa || oggetto.dimFissa < layout->dimFissa) {
        CADFatalError("GetNodeOggetto");
        status = 1;
        return;
    }
    // Answered before the switch, so it holds for every type with a layout. The stored origin is
    // already in module coordinates and does not pass through InModulo.
    if (kind == kNodoRiferimento) {
        point = ReadVector(oggetto.fissa + kOffOrigine);
        status = 1;
        return;
    }
    const uint8_t* f = oggetto.fissa;
    // Copied because the dimension routine may write 0 into the selector.
    const int32_t n = selector;
    Vettore3 local{0, 0, 0};
    switch (oggetto.tipo) {
    case kTipoRetta:
    case kTipoQSpline:
    case kTipoCSpline:
    case kTipoArcoCerchio:
    case kTipoArcoEllisse: {
        const bool arc = oggetto.tipo == kTipoArcoCerchio || oggetto.tipo == kTipoArcoEllisse;
        // Arcs, circles, ellipses and polygons are centred on their own origin, so the centre is
        // the local point as initialized.
        if (kind == kNodoCentro && arc) break;
        if (kind == kNodoMedio)
            local = PuntoCurva(oggetto, 0.5);
        else if (kind == kNodoEstremo)
            local = PuntoCurva(oggetto, n == 1 ? 0.0 : 1.0);
        else {
            // An open curve has two extremes. Number 1 is the start and any other number the end.
            if (kind == kNodoContaEstremi) status = 2;
            return;
        }
        break;
    }
    case kTipoCerchio:
    case kTipoEllisse: {
        if (kind == kNodoCentro) break;
        if (kind != kNodoQuadrante) return;
        const double a = ReadReal(f + 96);
        const double b = oggetto.tipo == kTipoCerchio ? a : ReadReal(f + 104);
        // Quadrants follow in steps of 90 degrees from the x axis: n = 2 gives (0, b) and n = 3
        // gives (-a, 0).
        const double angle = (n - 1) * 0.25 * kDuePi;
        local = {a * std::cos(angle), b * std::sin(angle), 0};
        break;
    }
    case kTipoPoligono: {
        const int32_t sides = ReadWord(f + 104);
        if (kind == kNodoContaVertici) {
            status = sides;
            return;
        }
        if (kind == kNodoCentro) break;
        // The side count is checked before it is used as a divisor. Vertex 1 lies on the x axis,
        // and with four sides vertex 2 is at 90 degrees.
        if (kind != kNodoVertice || sides < 1) return;
        const double r = ReadReal(f + 96);
        const double angle = (n - 1) * kDuePi / sides;
        local = {r * std::cos(angle), r * std::sin(angle), 0};
        break;
    }
    case kTipoRettangolo:
    case kTipoImmagine: {
        if (kind == kNodoContaVertici) {
            status = 4;
            return;
        }
        Vettore3 c[4];
        Angoli(oggetto, c);
        if (kind == kNodoCentro) {
            // Middle of the diagonal from the first corner to the third, which for a picture
            // includes the displacements of those two corners.
            local = {(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2, 0};
        } else if (kind == kNodoMedio && Tra(n, 1, 4)) {
            const Vettore3& p = c[n - 1];
            // Side n runs from corner n to the next one. The remainder closes the loop, so side 4
            // goes from the fourth corner back to the first.
            const Vettore3& q = c[n % 4];
            local = {(p.x + q.x) / 2, (p.y + q.y) / 2, 0};
        } else if (kind == kNodoVertice && Tra(n, 1, 4)) {
            local = c[n - 1];
        } else {
            return;
        }
        break;
    }
    case kTipoPolilinea:
    case kTipoQuota: {
        const bool polyline = oggetto.tipo == kTipoPolilinea;
        auto nodes = polyline ? NodeObjectGetPt_Polilinea : NodeObjectGetPt_Quota;
        if (kind == kNodoContaVertici || kind == kNodoContaEstremi) {
            // Starts at 0 because the routines leave it alone for a kind of dimension they do not
            // know.
            int32_t count = 0;
            nodes(oggetto, count, local, kind);
            status = count;
            return;
        }
        if (kind != kNodoVertice && kind != kNodoEstremo && (polyline || kind != kNodoPuntoQuota)) return;
        // The caller's own selector is passed here, not the copy, so a 0 written for a missing
        // node is also seen by the caller.
        nodes(oggetto, selector, local, kind);
        if (selector == 0) return;
        break;
    }
    case kTipoSuperficie: {
        const int32_t vertices = ReadWord(f + 96);
        if (kind == kNodoContaVerticiSolido) {
            status = vertices;
            return;
        }
        // Vertices come from the variable part; one outside it gives no node.
        if (kind != kNodoVerticeSolido || n < 1 || n > vertices || !oggetto.variabile ||
            static_cast<int64_t>(n) * 24 > oggetto.dimVariabile)
            return;
        local = ReadVector(oggetto.variabile + 24 * static_cast<int64_t>(n - 1));
        break;
    }
    case kTipoPrisma:
    case kTipoCilindro: {
        std::vector<Vettore3> v;
        const int32_t count = VerticiSolido(oggetto, v);
        if (kind == kNodoContaVerticiSolido) {
            status = count;
            return;
        }
        // A cylinder with too many sides has a count of 0, so no number passes this test.
        if (kind != kNodoVerticeSolido || !Tra(n, 1, count)) return;
        local = v[static_cast<size_t>(n - 1)];
        break;
    }
    default: // points, fills, labels, texts and module instances: the reference point only
        return;
    }
    // Each case that leaves the switch by break has set a point in the object's own frame, and
    // this is the one place where it is converted.
    point = InModulo(oggetto, local);
    status = 1;
}

// Lists the nodes in the object's own frame, unlike GetNodeOggetto, which converts to module
// coordinates. A block passed in is resized and a null pointer gets a new one. The early returns
// leave the count at 0 and the block as it was.
void NodeObject(const OggettoEspanso& oggetto, Vettore3*& nodes, int32_t& count) {
    count = 0;
    const LayoutOggetto* layout = LayoutTipoOggetto(oggetto.tipo);
    if (!layout || !oggetto.fissa || oggetto.dimFissa < layout->dimFissa) {
        CADFatalError("NodeObject");
        return;
    }
    const uint8_t* f = oggetto.fissa;
    std::vector<Vettore3> v;
    switch (oggetto.tipo) {
    case kTipoPunto:
    case kTipoRiempimento:
    case kTipoScritta:
    case kTipoTesto:
    case kTipoModulo:
        v = {{0, 0, 0}};
        break;
    case kTipoRetta:
        v = {{0, 0, 0}, ReadVector(f + 96)};
        break;
    case kTipoQSpline:
        v = {{0, 0, 0}, ReadVector(f + 96), ReadVector(f + 120)};
        break;
    case kTipoCSpline:
        v = {{0, 0, 0}, ReadVector(f + 96), ReadVector(f + 120), ReadVector(f + 144)};
        break;
    case kTipoArcoCerchio:
        v = {PuntoCurva(oggetto, 0), PuntoCurva(oggetto, 0.5), PuntoCurva(oggetto, 1)};
        break;
    case kTipoArcoEllisse:
        v = {{0, 0, 0}};
        break;
    case kTipoRettangolo:
    case kTipoImmagine: {
        Vettore3 c[4];
        Angoli(oggetto, c);
        v.assign(c, c + 4);
        break;
    }
    case kTipoCerchio:
    case kTipoEllisse: {
        const double a = ReadReal(f + 96);
        const double b = oggetto.tipo == kTipoCerchio ? a : ReadReal(f + 104);
        // Centre first, then the four quadrants in the order GetNodeOggetto numbers them.
        v = {{0, 0, 0}, {a, 0, 0}, {0, b, 0}, {-a, 0, 0}, {0, -b, 0}};
        break;
    }
    case kTipoPoligono: {
        const int32_t sides = ReadWord(f + 104);
        const double r = ReadReal(f + 96);
        // Polygons have at most 21 sides; a larger count comes only from a damaged file.
        for (int32_t i = 0; i < sides && i < 1000; ++i) {
            const double angle = kDuePi * i / sides;
            v.push_back({r * std::cos(angle), r * std::sin(angle), 0});
        }
        break;
    }
    case kTipoPolilinea: {
        v = {{0, 0, 0}};
        // Body vectors are relative to the start of their element, so they are added to the end of
        // the previous one. The segment (10, 0) followed by a quadratic spline with (5, 5) and
        // (10, 0) gives the nodes (0, 0), (10, 0), (15, 5) and (20, 0).
        Vettore3 start{0, 0, 0};
        const int32_t m = ReadWord(f + kOffPolilineaNumElementi);
        for (int32_t i = 1; i <= m; ++i) {
            uint8_t *header = nullptr, *body = nullptr;
            // A failed read abandons the whole list, since the later elements would have no
            // starting point.
            if (!ElementoLista(oggetto, i, header, body)) return;
            int32_t points = 0;
            switch (ReadWord(header)) {
            case kElementoSegmento:
                points = 1;
                break;
            case kElementoQSpline:
            case kElementoArco:
                points = 2;
                break;
            case kElementoCSpline:
                points = 3;
                break;
            default:
                CADFatalError("PolilineaToNNode");
                return;
            }
            for (int32_t k = 0; k < points; ++k)
                v.push_back(Somma(start, ReadVector(body + 24 * k)));
            // The last vector of an element is its end, so the node just added is the start of the
            // next element.
            start = v.back();
        }
        break;
    }
    case kTipoQuota: {
        // Two nodes from the fixed part come first, so element i is at index i + 1 of the list
        // counted from 0.
        v = {{0, 0, 0}, {ReadReal(f + kOffQuotaX), 0, 0}};
        const int32_t m = ReadWord(f + kOffQuotaNumElementi);
        const int32_t k = f[kOffQuotaTipo];
        for (int32_t i = 1; i <= m; ++i) {
            uint8_t *header = nullptr, *body = nullptr;
            if (!ElementoLista(oggetto, i, header, body)) return;
            const double d = ReadReal(body), e = ReadReal(body + 8);
            if (k == 20 || k == 80)
                v.push_back({d * std::cos(e), d * std::sin(e), 0});
            else
                v.push_back({d, e, 0});
        }
        break;
    }
    case kTipoSuperficie: {
        const int64_t vertices = ReadWord(f + 96);
        // The whole table must fit in the variable part, otherwise no vertex is returned. The
        // count is held in 64 bits so that the product cannot overflow.
        if (vertices < 0 || !oggetto.variabile || vertices * 24 > oggetto.dimVariabile) return;
        for (int64_t i = 0; i < vertices; ++i)
            v.push_back(ReadVector(oggetto.variabile + 24 * i));
        break;
    }
    case kTipoPrisma:
    case kTipoCilindro:
        VerticiSolido(oggetto, v);
        break;
    default:
        break;
    }
    count = static_cast<int32_t>(v.size());
    // Room for one node is requested even when there are none, so the size passed is never 0.
    const int32_t bytes = std::max<int32_t>(1, count) * static_cast<int32_t>(sizeof(Vettore3));
    if (nodes)
        Reallocate(nodes, bytes);
    else
        Allocate(nodes, bytes);
    // The count test keeps memcpy away from the data pointer of an empty vector, which may be
    // null. After a failed allocation nothing is copied.
    if (nodes && count > 0) std::memcpy(static_cast<void*>(nodes), v.data(), v.size() * sizeof(Vettore3));
}
