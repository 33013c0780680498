// Measures of objects by type: closed forms for the regular shapes and solids, sums over the
// faces of a surface and over the points of a polyline.
#include "cad/engine/geometry/measures.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "cad/services/engine_services.h"
#include "cad/engine/database/byte_fields.h"
#include "cad/engine/database/element_list.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/object_types.h"
#include "cad/engine/geometry/angle.h"
#include "cad/engine/geometry/vector.h"

namespace {

// Points per curve (or curved polyline element) for the sampled measures.
constexpr int32_t kPuntiMisura = 1000;

using byte_fields::ReadReal;
using byte_fields::ReadWord;

// Reads 24 bytes, three reals in a row; the caller must have checked that they exist.
Vettore3 ReadVector(const uint8_t* at) {
    return {ReadReal(at), ReadReal(at + 8), ReadReal(at + 16)};
}
Vettore3 Sub(const Vettore3& a, const Vettore3& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vettore3 Cross(const Vettore3& a, const Vettore3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Norm(const Vettore3& v) {
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

// π/n, taken as 0 for fewer than one side.
double AngoloLato(int32_t n) {
    // The angle 0 has sine 0, so a polygon or cylinder with a side count of 0 or less measures
    // zero instead of dividing by zero.
    return n < 1 ? 0.0 : kPi / n;
}

// Surface: face sums over the variable part (vertices, the faces' vertex counts, the 1-based
// vertex indices). Counts and indices come from files, so a face that reaches outside the
// vertices or the block ends the sums where it stands.
void MisureSuperficie(const OggettoEspanso& o, double (&m)[5]) {
    // The counts are widened to 64 bits so that 24 * vertices + 4 * faces cannot overflow before
    // it is compared with the block size. A return here leaves surface and volume marked as not
    // calculated.
    const int64_t vertices = ReadWord(o.fissa + 96);
    const int64_t faces = ReadWord(o.fissa + 100);
    const int64_t size = o.dimVariabile;
    if (vertices < 0 || faces < 0 || !o.variabile || 24 * vertices + 4 * faces > size) return;
    const uint8_t* counts = o.variabile + 24 * vertices;
    // For 8 vertices and 6 faces the counts start at byte 192 and the first index at byte 216.
    int64_t next = 24 * vertices + 4 * faces; // byte offset of the current face's indices
    double surface = 0.0, volume = 0.0;
    std::vector<Vettore3> p;
    for (int64_t f = 0; f < faces; ++f) {
        const int64_t n = ReadWord(counts + 4 * f);
        // The place of each face follows from the counts before it, so after a bad count the later
        // faces cannot be located. The loop ends and the sums reached so far are still stored.
        if (n < 0 || next + 4 * n > size) break;
        p.clear();
        bool sound = true;
        for (int64_t i = 0; i < n; ++i) {
            const int64_t index = ReadWord(o.variabile + next + 4 * i);
            if (index < 1 || index > vertices) {
                sound = false;
                break;
            }
            p.push_back(ReadVector(o.variabile + 24 * (index - 1)));
        }
        // The step over the indices comes before the test, so a face left out for a bad index or
        // for having fewer than three corners does not shift the reading of the faces after it.
        next += 4 * n;
        if (!sound || n <= 2) continue;
        Vettore3 c{0, 0, 0};
        for (const Vettore3& q : p)
            c = {c.x + q.x / n, c.y + q.y / n, c.z + q.z / n};
        Vettore3 v{0, 0, 0};
        for (int64_t i = 0; i < n; ++i) {
            // The cross products around the centre c add up to a vector along the face normal,
            // twice the face's area long. For a unit square each of the four has length 0.5,
            // giving 2. Being signed, they also suit flat faces that are not convex.
            const Vettore3 w = Cross(Sub(p[i], c), Sub(p[(i + 1) % n], c));
            v = {v.x + w.x, v.y + w.y, v.z + w.z};
        }
        const double a = Norm(v);
        surface += a;
        // The product c · v is six times the signed volume of the pyramid from the origin to the
        // face. A unit cube with one corner at the origin gets 2 from each of its three far faces
        // and 0 from the others: 6 / 6 = 1. The sign follows the order of the corners, so all
        // faces must run the same way round as seen from outside; the opposite order gives a
        // negative volume.
        if (a > 0) volume += c.x * v.x + c.y * v.y + c.z * v.z; // abs(v) × (c · unit(v))
    }
    m[kMisuraSuperficie] = surface / 2;
    m[kMisuraVolume] = volume / 6;
}

// Points of one polyline element relative to its start: a segment its two ends, the curved
// pieces kPuntiMisura points (splines at equal steps of t, the arc piece at equal steps of the
// angle on the circle through its start, M and E).
void PuntiElemento(int32_t kind, const uint8_t* body, std::vector<Vettore3>& p) {
    const int32_t n = kPuntiMisura;
    p.clear();
    if (kind == kElementoSegmento) {
        p = {{0, 0, 0}, ReadVector(body)};
        return;
    }
    // The segment has returned by now, because its body is read for one vector only, while the
    // curved kinds are read for at least two.
    const Vettore3 a = ReadVector(body), b = ReadVector(body + 24);
    if (kind == kElementoQSpline) {
        for (int32_t i = 0; i < n; ++i) {
            const double t = static_cast<double>(i) / (n - 1);
            // Quadratic Bézier with its first control point at zero: a is the middle control point
            // and b the end, reached at t = 1.
            p.push_back({2 * t * a.x + t * t * (b.x - 2 * a.x), 2 * t * a.y + t * t * (b.y - 2 * a.y),
                         2 * t * a.z + t * t * (b.z - 2 * a.z)});
        }
    } else if (kind == kElementoCSpline) {
        const Vettore3 e = ReadVector(body + 48);
        for (int32_t i = 0; i < n; ++i) {
            const double t = static_cast<double>(i) / (n - 1);
            auto at = [t](double a1, double b1, double e1) {
                // Cubic Bézier from zero with control points a1 and b1 and end e1, expanded by
                // powers of t; at t = 1 the terms leave just e1.
                return 3 * t * a1 + t * t * (3 * b1 - 6 * a1) + t * t * t * (e1 - 3 * b1 + 3 * a1);
            };
            p.push_back({at(a.x, b.x, e.x), at(a.y, b.y, e.y), at(a.z, b.z, e.z)});
        }
    } else {
        // Arc piece from the start through M = a to E = b.
        const Vettore3 w = Cross(a, b);
        const double w2 = w.x * w.x + w.y * w.y + w.z * w.z;
        const double scale = std::max({Norm(a), Norm(b), 1e-300});
        // w2 grows with the fourth power of length, so comparing it with scale to the fourth makes
        // the test independent of the drawing's size. It also catches coinciding points, for which
        // w2 is 0 and the division below would fail.
        if (w2 <= 1e-24 * scale * scale * scale * scale) {
            p = {{0, 0, 0}, b}; // three points on a line: the chord
            return;
        }
        const double a2 = a.x * a.x + a.y * a.y + a.z * a.z, b2 = b.x * b.x + b.y * b.y + b.z * b.z;
        const Vettore3 u = Cross(b, w), v = Cross(w, a);
        // Centre of the circle through the start (zero), a and b. For a = (1, 1, 0) and b = (2, 0,
        // 0): w = (0, 0, -2), w2 = 4, and the centre is (1, 0, 0) with radius 1.
        const Vettore3 c{(a2 * u.x + b2 * v.x) / (2 * w2), (a2 * u.y + b2 * v.y) / (2 * w2),
                         (a2 * u.z + b2 * v.z) / (2 * w2)};
        const double r = Norm(c);
        const double wn = std::sqrt(w2);
        // x points from the centre to the start, and y is a quarter turn on in the sense given by
        // a × b. Positive angles therefore run from the start through M to E, whichever way the
        // arc turns in space.
        const Vettore3 x{-c.x / r, -c.y / r, -c.z / r};
        const Vettore3 nz{w.x / wn, w.y / wn, w.z / wn};
        const Vettore3 y = Cross(nz, x);
        const Vettore3 be = Sub(b, c);
        double sweep = std::atan2(be.x * y.x + be.y * y.y + be.z * y.z, be.x * x.x + be.y * x.y + be.z * x.z);
        // atan2 gives at most half a turn either way, so a longer arc comes out negative: -π/2
        // stands for 3π/2.
        if (sweep <= 0) sweep += kDuePi;
        for (int32_t i = 0; i < n; ++i) {
            const double theta = sweep * i / (n - 1);
            const double cs = r * std::cos(theta), sn = r * std::sin(theta);
            p.push_back({c.x + cs * x.x + sn * y.x, c.y + cs * x.y + sn * y.y, c.z + cs * x.z + sn * y.z});
        }
    }
}

// Polyline: the points of its elements in turn, closed back to the first point.
void MisurePolilinea(const OggettoEspanso& o, double (&m)[5]) {
    const int32_t count = ReadWord(o.fissa + kOffPolilineaNumElementi);
    std::vector<Vettore3> p, element;
    Vettore3 start{0, 0, 0};
    for (int32_t i = 1; i <= count; ++i) {
        uint8_t *header = nullptr, *body = nullptr;
        // The measures are written only after the last element, so a missing or unknown element
        // leaves all of them marked as not calculated.
        if (!ElementoLista(o, i, header, body)) return;
        const int32_t kind = ReadWord(header);
        if (kind != kElementoSegmento && kind != kElementoQSpline && kind != kElementoCSpline && kind != kElementoArco) {
            CADFatalError("PolilineaElemToRP");
            return;
        }
        PuntiElemento(kind, body, element);
        for (const Vettore3& q : element)
            p.push_back({start.x + q.x, start.y + q.y, start.z + q.z});
        // Each element's points are relative to its own start, which is the end of the one before.
        // The joint therefore appears twice in p; the zero step between the two adds nothing to
        // length or area.
        start = p.back();
    }
    double total = 0.0, closing = 0.0;
    Vettore3 area{0, 0, 0};
    for (size_t k = 0; k < p.size(); ++k) {
        const Vettore3& a = p[k];
        // The modulo joins the last point to the first. Segments (3, 0, 0) and (0, 4, 0) give
        // steps 3, 4 and a closing 5: perimeter 12, length 7, area 6.
        const Vettore3& b = p[(k + 1) % p.size()];
        const double d = Norm(Sub(b, a));
        total += d;
        if (k + 1 == p.size()) closing = d;
        // Cross products are added as vectors, so the area needs no particular plane, but loops
        // that turn opposite ways cancel each other.
        const Vettore3 w = Cross(a, b);
        area = {area.x + w.x, area.y + w.y, area.z + w.z};
    }
    m[kMisuraPerimetro] = total;
    m[kMisuraLunghezza] = total - closing;
    m[kMisuraArea] = Norm(area) / 2;
}

// Points of the curves measured by sampling, in the object's own frame, as their polygonal
// approximation gives them: splines at equal steps of t, the ellipse at equal steps of the
// eccentric angle, the ellipse arc between the eccentric angles of its end points.

std::vector<Vettore3> PuntiCampionati(const OggettoEspanso& o) {
    const uint8_t* f = o.fissa;
    const int32_t n = kPuntiMisura;
    std::vector<Vettore3> p;
    p.reserve(n);
    switch (o.tipo) {
    case kTipoQSpline: {
        // The curve starts at the origin of the object's frame, so only the middle control point
        // and the end are stored.
        const Vettore3 c = ReadVector(f + 96), e = ReadVector(f + 120);
        for (int32_t i = 0; i < n; ++i) {
            const double t = static_cast<double>(i) / (n - 1);
            p.push_back({2 * t * c.x + t * t * (e.x - 2 * c.x), 2 * t * c.y + t * t * (e.y - 2 * c.y),
                         2 * t * c.z + t * t * (e.z - 2 * c.z)});
        }
        break;
    }
    case kTipoCSpline: {
        const Vettore3 a = ReadVector(f + 96), b = ReadVector(f + 120), e = ReadVector(f + 144);
        for (int32_t i = 0; i < n; ++i) {
            const double t = static_cast<double>(i) / (n - 1);
            auto at = [t](double a1, double b1, double e1) {
                return 3 * t * a1 + t * t * (3 * b1 - 6 * a1) + t * t * t * (e1 - 3 * b1 + 3 * a1);
            };
            p.push_back({at(a.x, b.x, e.x), at(a.y, b.y, e.y), at(a.z, b.z, e.z)});
        }
        break;
    }
    case kTipoEllisse: {
        const double a = ReadReal(f + 96), b = ReadReal(f + 104);
        for (int32_t i = 0; i < n; ++i) {
            // Divided by n, not n - 1: the last point stops one step short of the first, and
            // MisureCampionate adds the closing step.
            const double phi = kDuePi * i / n;
            p.push_back({a * std::cos(phi), b * std::sin(phi), 0});
        }
        break;
    }
    case kTipoArcoEllisse: {
        const double a = ReadReal(f + 96), b = ReadReal(f + 104);
        const double start = ReadReal(f + 112), sweep = ReadReal(f + 120);
        // Turns the angle seen from the centre into the eccentric angle of the same point. With a
        // = 2, b = 1 and 45° it gives about 63.4°, and the point (0.894, 0.894) does lie at 45°.
        auto eccentric = [a, b](double theta) {
            return std::atan2(a * std::sin(theta), b * std::cos(theta));
        };
        // A zero sweep must not reach the loops below, which would raise its delta of 0 to a full
        // turn. With a zero half axis the eccentric angle would know only quarter turns, so the
        // plain angles are used.
        if (a != 0 && b != 0 && sweep != 0) {
            const double phi0 = eccentric(start);
            // atan2 jumps at half a turn, so the difference may have the wrong sign. On a circle,
            // start 170° and sweep 20° give -170° - 170° = -340°; the first loop adds a turn and
            // restores 20°. For a negative sweep the second loop takes turns away.
            double delta = eccentric(start + sweep) - phi0;
            // A damaged sweep can only need a turn or two; the loops stop on any real value.
            for (int32_t k = 0; k < 4 && sweep >= 0 && delta <= 0; ++k)
                delta += kDuePi;
            for (int32_t k = 0; k < 4 && sweep < 0 && delta > 0; ++k)
                delta -= kDuePi;
            for (int32_t i = 0; i < n; ++i) {
                const double phi = phi0 + i * delta / (n - 1);
                p.push_back({a * std::cos(phi), b * std::sin(phi), 0});
            }
        } else {
            for (int32_t i = 0; i < n; ++i) {
                const double theta = start + i * sweep / (n - 1);
                p.push_back({a * std::cos(theta), b * std::sin(theta), 0});
            }
        }
        break;
    }
    // Any other type gives an empty list, on which MisureCampionate leaves the measures unchanged.
    default:
        break;
    }
    return p;
}

void MisureCampionate(const OggettoEspanso& o, double (&m)[5]) {
    const std::vector<Vettore3> p = PuntiCampionati(o);
    const size_t n = p.size();
    if (n == 0) return;
    Vettore3 c{0, 0, 0};
    for (const Vettore3& q : p)
        c = {c.x + q.x / n, c.y + q.y / n, c.z + q.z / n};
    double perimeter = 0.0;
    Vettore3 area{0, 0, 0};
    for (size_t i = 0; i < n; ++i) {
        const Vettore3& a = p[i];
        const Vettore3& b = p[(i + 1) % n];
        perimeter += Norm(Sub(b, a));
        // The area of a closed polygon does not depend on the reference point; the mean point
        // keeps the products small when the curve lies far from its origin.
        const Vettore3 w = Cross(Sub(a, c), Sub(b, c));
        area = {area.x + w.x, area.y + w.y, area.z + w.z};
    }
    m[kMisuraPerimetro] = perimeter;
    // The perimeter includes the chord that closes the curve, and an open curve's length leaves it
    // out. For the ellipse the closing step is part of the curve, so both are equal.
    m[kMisuraLunghezza] = o.tipo == kTipoEllisse ? perimeter : perimeter - Norm(Sub(p.front(), p.back()));
    m[kMisuraArea] = Norm(area) / 2;
}

} // namespace

void MisureOggetto(const OggettoEspanso& oggetto, double (&misure)[5]) {
    // Each case writes just the measures that its type has; the rest keep this mark, as does an
    // object rejected by the checks below.
    for (double& m : misure)
        m = kMisuraNonCalcolata;
    const LayoutOggetto* layout = LayoutTipoOggetto(oggetto.tipo);
    if (!layout || !oggetto.fissa || oggetto.dimFissa < layout->dimFissa) return;
    const uint8_t* f = oggetto.fissa;
    // Read once for the types that keep a radius, half axis or width here. For a line it is only
    // the x of its vector, and that case does not use it.
    const double r = ReadReal(f + 96);
    switch (oggetto.tipo) {
    case kTipoRetta:
        misure[kMisuraLunghezza] = Norm(ReadVector(f + 96));
        break;
    case kTipoArcoCerchio: {
        const double sweep = ReadReal(f + 112);
        // fmod would turn a full circle into 0, so exactly one turn is tested first. Otherwise
        // whole turns are dropped: 450° counts as 90°.
        const double s = std::fabs(sweep) == kDuePi ? kDuePi : std::fabs(std::fmod(sweep, kDuePi));
        const double a = std::fabs(r);
        misure[kMisuraLunghezza] = a * s;
        // The perimeter adds the chord, and the area is the segment between arc and chord. A half
        // circle of radius 2 has length 6.28, perimeter 10.28 and area 6.28.
        misure[kMisuraPerimetro] = a * (s + 2 * std::sin(s / 2));
        misure[kMisuraArea] = a * a * (s - std::sin(s)) / 2;
        break;
    }
    case kTipoEllisse:
        MisureCampionate(oggetto, misure);
        // Must come after the sampling, whose approximate area it replaces with the exact one;
        // length and perimeter stay sampled.
        misure[kMisuraArea] = kPi * std::fabs(r * ReadReal(f + 104));
        break;
    case kTipoQSpline:
    case kTipoCSpline:
    case kTipoArcoEllisse:
        MisureCampionate(oggetto, misure);
        break;
    case kTipoRettangolo: {
        const double h = ReadReal(f + 104);
        misure[kMisuraLunghezza] = misure[kMisuraPerimetro] = 2 * (std::fabs(r) + std::fabs(h));
        misure[kMisuraArea] = std::fabs(r * h);
        break;
    }
    case kTipoCerchio:
        misure[kMisuraLunghezza] = misure[kMisuraPerimetro] = kDuePi * std::fabs(r);
        misure[kMisuraArea] = kPi * r * r;
        break;
    case kTipoPoligono: {
        const int32_t n = ReadWord(f + 104);
        const double a = AngoloLato(n);
        // r is the distance from centre to corner, so a side is 2r sin(π/n). For n = 4 and r = 1
        // the perimeter is 5.66 and the area 2.
        misure[kMisuraLunghezza] = misure[kMisuraPerimetro] = 2 * n * std::fabs(r) * std::sin(a);
        misure[kMisuraArea] = n * r * r * std::sin(a) * std::cos(a);
        break;
    }
    case kTipoPolilinea:
        MisurePolilinea(oggetto, misure);
        break;
    case kTipoSuperficie:
        MisureSuperficie(oggetto, misure);
        break;
    case kTipoPrisma: {
        const double a = ReadReal(f + 96), b = ReadReal(f + 104), c = ReadReal(f + 112);
        // Two a by b ends and a side wall of height c: sizes 2, 3 and 4 give surface 52 and volume
        // 24.
        misure[kMisuraSuperficie] = 2 * (a * b + (a + b) * c);
        misure[kMisuraVolume] = a * b * c;
        break;
    }
    case kTipoCilindro: {
        const double h = ReadReal(f + 104);
        const int32_t n = ReadWord(f + 112);
        const double a = AngoloLato(n);
        // j is half a side of the base polygon, and r cos(a) the distance from the axis to a side.
        // The solid is a prism on n sides, not a round cylinder: n = 4, r = 1 and h = 3 give
        // surface 20.97 and volume 6.
        const double j = r * std::sin(a);
        misure[kMisuraSuperficie] = 2 * n * j * (h + r * std::cos(a));
        misure[kMisuraVolume] = h * n * r * std::cos(a) * j;
        break;
    }
    default:
        break;
    }
}

// Uses the same points as MisurePolilinea, so the element lengths add up to the polyline's length
// apart from rounding. The kind is not checked here: any value other than segment or spline is
// measured as an arc piece, and the body must hold the vectors of its kind.
double LunghezzaElementoPolilinea(int32_t kind, const uint8_t* body) {
    std::vector<Vettore3> p;
    PuntiElemento(kind, body, p);
    double length = 0.0;
    for (size_t i = 1; i < p.size(); ++i)
        length += Norm(Sub(p[i], p[i - 1]));
    return length;
}
