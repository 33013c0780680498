/*
 * Scales, mirrors, offsets, rotates, moves and stretches an expanded object in place. The fixed
 * part holds an origin and a frame, and the shape is stored relative to them, so an edit first
 * decides what goes into the placement and what into the local shape. Polylines, fills, quotas and
 * surfaces keep more data in the variable part, which the walkers and SurfaceVertices reach after
 * checking sizes. Fill elements carry placements in the same coordinates as the fill itself, so
 * every edit of a fill must also be applied to them.
 */
#include "cad/engine/geometry/transform.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "cad/services/engine_services.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/object_types.h"
#include "cad/engine/geometry/angle.h"
#include "cad/engine/geometry/curve_eval.h"
#include "cad/engine/geometry/polyline_element.h"
#include "cad/engine/geometry/rotation.h"
#include "cad/engine/geometry/vector.h"

namespace {

// Every list below lives in a byte block; fields are read and written through memcpy so that
// unaligned element bodies are safe.
double Rd(const uint8_t* p, int32_t off) {
    double v;
    std::memcpy(&v, p + off, 8);
    return v;
}
void Wr(uint8_t* p, int32_t off, double v) {
    std::memcpy(p + off, &v, 8);
}
int32_t RdI(const uint8_t* p, int32_t off) {
    int32_t v;
    std::memcpy(&v, p + off, 4);
    return v;
}
Vettore3 RdV(const uint8_t* p, int32_t off) {
    return {Rd(p, off), Rd(p, off + 8), Rd(p, off + 16)};
}
void WrV(uint8_t* p, int32_t off, const Vettore3& v) {
    Wr(p, off, v.x);
    Wr(p, off + 8, v.y);
    Wr(p, off + 16, v.z);
}
void ScaleReals(uint8_t* p, int32_t off, int32_t count, double f) {
    for (int32_t i = 0; i < count; ++i)
        Wr(p, off + 8 * i, Rd(p, off + 8 * i) * f);
}

Vettore3 Add(const Vettore3& a, const Vettore3& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Vettore3 Sub(const Vettore3& a, const Vettore3& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vettore3 Mul(double s, const Vettore3& a) {
    return {s * a.x, s * a.y, s * a.z};
}
double Dot(const Vettore3& a, const Vettore3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
// A zero vector comes back as the x axis, so offsets of degenerate legs still get a direction and
// no division by zero.
Vettore3 Unit(const Vettore3& v) {
    Vettore3 u;
    NormalizzaVettore(v, u);
    return u;
}
// K × U with K the local z axis, not normalised.
Vettore3 LeftNormal(const Vettore3& u) {
    return {-u.y, u.x, 0};
}

Vettore3 Column(const MatriceRotazione& M, int32_t j) {
    return {M.m[3 * j], M.m[3 * j + 1], M.m[3 * j + 2]};
}
void SetColumn(MatriceRotazione& M, int32_t j, const Vettore3& c) {
    M.m[3 * j] = c.x;
    M.m[3 * j + 1] = c.y;
    M.m[3 * j + 2] = c.z;
}
Vettore3 Apply(const MatriceRotazione& M, const Vettore3& v) {
    return Add(Add(Mul(v.x, Column(M, 0)), Mul(v.y, Column(M, 1))), Mul(v.z, Column(M, 2)));
}
// Multiplies by the transposed matrix, which for a rotation is its inverse. It turns a world
// direction into local coordinates, while Apply goes the other way.
Vettore3 ApplyT(const MatriceRotazione& M, const Vettore3& v) {
    return {Dot(Column(M, 0), v), Dot(Column(M, 1), v), Dot(Column(M, 2), v)};
}
MatriceRotazione Product(const MatriceRotazione& A, const MatriceRotazione& B) {
    MatriceRotazione C{};
    for (int32_t j = 0; j < 3; ++j)
        SetColumn(C, j, Apply(A, Column(B, j)));
    return C;
}

Vettore3 Origin(const uint8_t* fissa) {
    return RdV(fissa, kOffOrigine);
}
void SetOrigin(uint8_t* fissa, const Vettore3& o) {
    WrV(fissa, kOffOrigine, o);
}
MatriceRotazione Frame(const uint8_t* fissa) {
    MatriceRotazione M;
    std::memcpy(M.m, fissa + kOffMatrice, sizeof M.m);
    return M;
}
void SetFrame(uint8_t* fissa, const MatriceRotazione& M) {
    std::memcpy(fissa + kOffMatrice, M.m, sizeof M.m);
}

// With this bit set the boundary comes from tied objects, and WalkFill leaves the variable part
// alone.
bool BoundaryFromTies(const OggettoEspanso& o) {
    return (o.fissa[kOffRiempimentoBordo] & kRiempimentoBordoDaLegami) != 0;
}

// Walks the polyline element list of o (headers of kind and body size, then the bodies), calling
// visit(kind, body) for each body that lies inside the variable part. A list that runs past the
// block is reported under name and the walk stops there.
template <class Visit> void WalkPolyline(OggettoEspanso& o, const char* name, Visit visit) {
    const int32_t n = RdI(o.fissa, kOffPolilineaNumElementi);
    if (n <= 0) return;
    if (o.variabile == nullptr || static_cast<int64_t>(n) * 8 > o.dimVariabile) {
        CADFatalError(name);
        return;
    }
    // Bodies start behind n headers of 8 bytes: with two segments of 24 bytes they lie at 16 and
    // 40. The position is 64 bits wide so that a damaged size cannot wrap around and pass the
    // bounds check.
    int64_t at = static_cast<int64_t>(n) * 8;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t kind = RdI(o.variabile, 8 * i);
        const int32_t size = RdI(o.variabile, 8 * i + 4);
        if (size < 0 || at + size > o.dimVariabile) {
            CADFatalError(name);
            return;
        }
        // The visitor may rewrite the body but not its length, since the step to the next one uses
        // the size read beforehand. Elements visited before a bad one keep their changes.
        visit(kind, o.variabile + at);
        at += size;
    }
}

// Calls apply(element) for every boundary element of a fill held in the fill itself. Each
// element is worked on as an object of its type: its body is copied into a full-size fixed part
// (bodies are cut short, so the routines may read fields past their end) and copied back; a
// polyline element's own list, 112 bytes into the body, is worked on in place.
template <class Apply> void WalkFill(OggettoEspanso& o, const char* name, bool checkType, Apply apply) {
    if (BoundaryFromTies(o)) return;
    const int32_t n = RdI(o.fissa, kOffRiempimentoNumBordi);
    if (n <= 0) return;
    if (o.variabile == nullptr || static_cast<int64_t>(n) * 8 > o.dimVariabile) {
        CADFatalError(name);
        return;
    }
    int64_t at = static_cast<int64_t>(n) * 8;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t type = RdI(o.variabile, 8 * i);
        const int32_t size = RdI(o.variabile, 8 * i + 4);
        if (size < kDimRiferimento || at + size > o.dimVariabile) {
            CADFatalError(name);
            return;
        }
        // An unexpected type is reported but still processed, because its placement is laid out as
        // in any other object. Moving and rotating need nothing else and pass false here.
        if (checkType && !TipoBordoRiempimento(type)) CADFatalError(name);
        uint8_t* body = o.variabile + at;
        // A polyline element's fixed part is its first 112 bytes, its element list follows.
        constexpr int32_t kListaPolilineaInCorpo = 112;
        const bool polyline = type == kTipoPolilinea && size > kListaPolilineaInCorpo;
        OggettoEspanso element{};
        CreateOggettoTipo(element, type);
        // Limited by both the stored body and the fixed part of the type. The same count is used
        // for copying back, so the next element in the block is not overwritten.
        const int32_t copied = std::min(polyline ? kListaPolilineaInCorpo : size, element.dimFissa);
        std::memcpy(element.fissa, body, static_cast<size_t>(copied));
        // The element's own variable block is set aside while the pointer refers into the fill's
        // memory. It must be put back before TerminateOggetto, which would otherwise be handed a
        // pointer into the middle of the fill's block.
        uint8_t* ownVariable = element.variabile;
        const int32_t ownVariableSize = element.dimVariabile;
        element.variabile = polyline ? body + kListaPolilineaInCorpo : nullptr;
        element.dimVariabile = polyline ? static_cast<int32_t>(size - kListaPolilineaInCorpo) : 0;
        apply(element);
        std::memcpy(body, element.fissa, static_cast<size_t>(copied));
        element.variabile = ownVariable;
        element.dimVariabile = ownVariableSize;
        TerminateOggetto(element);
        at += size;
    }
}

// The surface's vertex block, or nullptr (reported under name) when it does not hold V vertices.
Vettore3* SurfaceVertices(OggettoEspanso& o, int32_t& count, const char* name) {
    // On each failing path the count becomes 0 as well, so callers can loop over it without
    // testing the pointer.
    count = RdI(o.fissa, 96);
    if (count <= 0) {
        count = 0;
        return nullptr;
    }
    if (o.variabile == nullptr || static_cast<int64_t>(count) * 24 > o.dimVariabile) {
        CADFatalError(name);
        count = 0;
        return nullptr;
    }
    return reinterpret_cast<Vettore3*>(o.variabile);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Scale

void ScalaOggetto_Polilinea(OggettoEspanso& oggetto, double fattore) {
    WalkPolyline(oggetto, "ScalaOggetto_Polilinea", [&](int32_t kind, uint8_t* body) {
        switch (kind) {
        case kElementoSegmento:
            ScaleReals(body, 0, 3, fattore);
            break;
        case kElementoQSpline:
        case kElementoArco:
            ScaleReals(body, 0, 6, fattore);
            break;
        case kElementoCSpline:
            ScaleReals(body, 0, 9, fattore);
            break;
        default:
            CADFatalError("ScalaOggetto_Polilinea");
        }
    });
}

void ScalaOggetto_Quota(OggettoEspanso& oggetto, double fattore) {
    // The byte is read as signed and added to a base, so 20 selects 204120. StiraOggetto_Quota
    // derives its kind the same way, and the two must agree on the layouts.
    const int32_t kind = 204100 + static_cast<int8_t>(oggetto.fissa[120]);
    for (int32_t j = 1; j <= RdI(oggetto.fissa, kOffQuotaNumElementi); ++j) {
        const int32_t m = RdI(oggetto.fissa, kOffQuotaNumElementi);
        // The headers of the m elements come first and then the bodies, so body j lies behind m
        // headers and j - 1 bodies.
        const int64_t off = static_cast<int64_t>(m) * kDimTestaElementoQuota +
                            static_cast<int64_t>(j - 1) * kDimCorpoElementoQuota;
        if (oggetto.variabile == nullptr || off + kDimCorpoElementoQuota > oggetto.dimVariabile) {
            CADFatalError("ScalaOggetto_Quota");
            return;
        }
        uint8_t* e = oggetto.variabile + off;
        switch (kind) {
        case 204110:
        case 204130:
        case 204140:
        case 204150:
        case 204160:
        case 204170:
            ScaleReals(e, 0, 4, fattore);
            break;
        case 204120:
        case 204180:
            // In these two kinds the real at byte 8 is an angle, as StiraOggetto_Quota writes it,
            // and an angle must not grow with the size. The scaling therefore skips from byte 0 to
            // byte 16.
            ScaleReals(e, 0, 1, fattore);
            ScaleReals(e, 16, 2, fattore);
            break;
        default:
            CADFatalError("ScalaOggetto_Quota");
            ScaleReals(e, 16, 2, fattore);
        }
    }
}

void ScalaOggetto_Fill(OggettoEspanso& oggetto, const Vettore3& centro, double fattore) {
    WalkFill(oggetto, "ScalaOggetto_Fill", true, [&](OggettoEspanso& element) {
        // ScalaOggetto takes its factor by reference and may rewrite it, so each element gets its
        // own copy.
        double f = fattore;
        ScalaOggetto(element, centro, f);
    });
}

// The factor handed back is the one used: its absolute value, or 1 when it was 0. A caller passing
// -2 therefore finds 2 afterwards, and the object is never mirrored or collapsed by scaling.
void ScalaOggetto(OggettoEspanso& oggetto, const Vettore3& centro, double& fattore) {
    fattore = std::fabs(fattore);
    if (fattore == 0) fattore = 1;
    const double f = fattore;
    uint8_t* p = oggetto.fissa;
    // The centre matters for the origin alone: with centre (1, 0) and factor 2, an origin at (3,
    // 0) goes to (5, 0). Everything stored relative to the origin is simply multiplied.
    SetOrigin(p, Add(centro, Mul(f, Sub(Origin(p), centro))));
    switch (oggetto.tipo) {
    case kTipoPunto:
    case kTipoScritta:
    case kTipoArcoCerchio:
    case kTipoCerchio:
    case kTipoPoligono:
        // One real at 96 is a length here. For arcs the start angle and sweep follow it and must
        // keep their values.
        ScaleReals(p, 96, 1, f);
        break;
    case kTipoArcoEllisse:
    case kTipoRettangolo:
    case kTipoEllisse:
    case kTipoCilindro:
        // The two lengths scale, but what comes after them does not: angles in an elliptical arc,
        // the number of sides in a cylinder.
        ScaleReals(p, 96, 2, f);
        break;
    case kTipoRetta:
    case kTipoTesto:
    case kTipoModulo:
    case kTipoPrisma:
        ScaleReals(p, 96, 3, f);
        break;
    case kTipoQSpline:
        ScaleReals(p, 96, 6, f);
        break;
    case kTipoCSpline:
        ScaleReals(p, 96, 9, f);
        break;
    case kTipoImmagine:
        // Width, height and the eight corner offsets are scaled together, so a distorted picture
        // keeps its proportions.
        ScaleReals(p, 96, 10, f);
        break;
    case kTipoPolilinea:
        ScalaOggetto_Polilinea(oggetto, f);
        break;
    case kTipoQuota:
        ScaleReals(p, 96, 1, f);
        ScalaOggetto_Quota(oggetto, f);
        break;
    case kTipoRiempimento:
        ScalaOggetto_Fill(oggetto, centro, f);
        ScaleReals(p, 96, 1, f);
        break;
    case kTipoSuperficie: {
        int32_t v = 0;
        Vettore3* vert = SurfaceVertices(oggetto, v, "ScalaOggetto");
        for (int32_t i = 0; i < v; ++i)
            WrV(reinterpret_cast<uint8_t*>(vert + i), 0,
                Mul(f, RdV(reinterpret_cast<uint8_t*>(vert + i), 0)));
        break;
    }
    default:
        CADFatalError("ScalaOggetto");
    }
    // These values are lengths too, such as the start and end widths of polyline elements, and
    // have to follow the size.
    if (oggetto.reali != nullptr)
        for (int32_t i = 0; i < oggetto.numReali; ++i)
            oggetto.reali[i] *= f;
}

// ---------------------------------------------------------------------------------------------
// Mirror

void SpecchioOggetto_Polilinea(OggettoEspanso& oggetto) {
    WalkPolyline(oggetto, "SpecchioOggetto_Polilinea", [&](int32_t kind, uint8_t* body) {
        int32_t vectors = 0;
        switch (kind) {
        case kElementoSegmento:
            vectors = 1;
            break;
        case kElementoQSpline:
        case kElementoArco:
            vectors = 2;
            break;
        case kElementoCSpline:
            vectors = 3;
            break;
        default:
            CADFatalError("SpecchioOggetto_Polilinea");
        }
        // Negates the third real of each vector. The mirrored frame has its z axis reversed, so
        // local z must change sign for the points to land on their mirror images.
        for (int32_t k = 0; k < vectors; ++k)
            Wr(body, 24 * k + 16, -Rd(body, 24 * k + 16));
    });
}

void SpecchioOggetto_Fill(OggettoEspanso& oggetto, const Vettore3& punto, const Vettore3& normale) {
    WalkFill(oggetto, "SpecchioOggetto_Fill", true,
             [&](OggettoEspanso& element) { SpecchioOggetto(element, punto, normale); });
}

// The normal must have length 1, since the reflection v - 2(v·n)n does not divide by its square.
// With the plane through the origin and normal x, an origin at (3, 1) goes to (-3, 1).
void SpecchioOggetto(OggettoEspanso& oggetto, const Vettore3& punto, const Vettore3& normale) {
    uint8_t* p = oggetto.fissa;
    const Vettore3 o = Origin(p);
    SetOrigin(p, Sub(o, Mul(2 * Dot(Sub(o, punto), normale), normale)));
    MatriceRotazione F = Frame(p);
    for (int32_t j = 0; j < 3; ++j) {
        const Vettore3 c = Column(F, j);
        SetColumn(F, j, Sub(c, Mul(2 * Dot(c, normale), normale)));
    }
    // Reflecting three axes turns a right-handed frame into a left-handed one, which is no longer
    // a rotation. Reversing z restores it: for normal x the axes become -x, y and -z. The price is
    // that stored local z values have to be negated below.
    SetColumn(F, 2, Mul(-1, Column(F, 2)));
    SetFrame(p, F);
    int32_t mode = 0;
    ModoOggetto(oggetto, mode, 1);
    // Toggled, not set, so mirroring twice brings the object back to its first state.
    mode ^= kModoSpecchiato;
    ModoOggetto(oggetto, mode, 2);
    auto negate = [p](int32_t off) { Wr(p, off, -Rd(p, off)); };
    switch (oggetto.tipo) {
    case kTipoRetta:
        // Offset 112 is the z component of the vector at 96; for the splines the further vectors
        // follow every 24 bytes.
        negate(112);
        break;
    case kTipoQSpline:
        negate(112);
        negate(136);
        break;
    case kTipoCSpline:
        negate(112);
        negate(136);
        negate(160);
        break;
    case kTipoPolilinea:
        SpecchioOggetto_Polilinea(oggetto);
        break;
    case kTipoRiempimento:
        SpecchioOggetto_Fill(oggetto, punto, normale);
        break;
    case kTipoSuperficie: {
        int32_t v = 0;
        uint8_t* vert = reinterpret_cast<uint8_t*>(SurfaceVertices(oggetto, v, "SpechioOggetto"));
        for (int32_t i = 0; i < v; ++i)
            Wr(vert, 24 * i + 16, -Rd(vert, 24 * i + 16));
        break;
    }
    // For these types the new placement and the mode bit are the whole change; their sizes and
    // angles stay as stored.
    case kTipoPunto:
    case kTipoArcoCerchio:
    case kTipoArcoEllisse:
    case kTipoRettangolo:
    case kTipoCerchio:
    case kTipoEllisse:
    case kTipoPoligono:
    case kTipoQuota:
    case kTipoImmagine:
    case kTipoScritta:
    case kTipoTesto:
    case kTipoModulo:
    case kTipoPrisma:
    case kTipoCilindro:
        break;
    default:
        CADFatalError("SpechioOggetto");
    }
}

// ---------------------------------------------------------------------------------------------
// Offset

namespace {
// Displacement of an inner control point between legs of unit directions u and v: the meeting
// point of the two offset legs, d·(u − v)/c. When the legs are parallel (c = 0) they have no
// meeting point; the offset leg is then the leg moved by d along its left normal nu, so the point
// moves by d·nu (dividing by 1 instead, as a bare fallback would, leaves it where it was and the
// curve is no longer parallel to the original).
Vettore3 InnerShift(double d, const Vettore3& u, const Vettore3& v, double c, const Vettore3& nu) {
    // The shift must have component d along the left normals of both legs. For u = x and v = y the
    // caller passes c = -1, giving (-d, d): the first leg moves up by d and the second moves left
    // by d, and they meet there.
    if (c == 0) return Mul(d, nu);
    return Mul(d / c, Sub(u, v));
}
} // namespace

void OffsetOggetto(OggettoEspanso& oggetto, double d) {
    uint8_t* p = oggetto.fissa;
    const MatriceRotazione F = Frame(p);
    // The shift is computed in local coordinates while the origin is stored in outer ones, so it
    // passes through the frame first.
    auto moveOrigin = [&](const Vettore3& local) { SetOrigin(p, Add(Origin(p), Apply(F, local))); };
    switch (oggetto.tipo) {
    case kTipoRetta:
        // Moving the origin is enough, because the line's vector is relative to it. A positive d
        // goes to the left of the direction of travel.
        moveOrigin(Mul(d, LeftNormal(Unit(RdV(p, 96)))));
        break;
    case kTipoQSpline: {
        const Vettore3 w1 = RdV(p, 96), w2 = RdV(p, 120);
        const Vettore3 a = Unit(w1), b = Unit(Sub(w2, w1));
        const Vettore3 na = LeftNormal(a), nb = LeftNormal(b);
        const double c = Dot(a, nb);
        moveOrigin(Mul(d, na));
        // The origin has already moved by d·na, so that amount is taken off the stored vectors
        // again. With legs (0, 0) to (1, 0) to (1, 1) and d = 0.1 the corner moves to (0.9, 0.1),
        // which is stored as (0.9, 0); the end is stored as (0.9, 0.9).
        WrV(p, 96, Add(Sub(w1, Mul(d, na)), InnerShift(d, a, b, c, na)));
        WrV(p, 120, Add(Sub(w2, Mul(d, na)), Mul(d, nb)));
        break;
    }
    case kTipoCSpline: {
        const Vettore3 w1 = RdV(p, 96), w2 = RdV(p, 120), w3 = RdV(p, 144);
        const Vettore3 a = Unit(w1), b = Unit(Sub(w2, w1)), c = Unit(Sub(w3, w2));
        const Vettore3 na = LeftNormal(a), nc = LeftNormal(c);
        // Both values are the same quantity as c in the quadratic case, first direction dotted
        // with the left normal of the second, once per inner control point. The result keeps the
        // control legs parallel, which only approximates a true parallel of the curve.
        const double c1 = -Dot(na, b), c2 = Dot(b, nc);
        moveOrigin(Mul(d, na));
        WrV(p, 96, Add(Sub(w1, Mul(d, na)), InnerShift(d, a, b, c1, na)));
        WrV(p, 120, Add(Sub(w2, Mul(d, na)), InnerShift(d, b, c, c2, LeftNormal(b))));
        WrV(p, 144, Add(Sub(w3, Mul(d, na)), Mul(d, nc)));
        break;
    }
    case kTipoArcoCerchio:
    case kTipoCerchio:
    case kTipoPoligono:
        // A negative d shrinks the shape, and one larger than the radius stops at 0: radius 2 with
        // d = -3 gives 0, not -1.
        Wr(p, 96, std::max(0.0, Rd(p, 96) + d));
        break;
    case kTipoArcoEllisse:
    case kTipoEllisse:
        Wr(p, 96, std::max(0.0, Rd(p, 96) + d));
        Wr(p, 104, std::max(0.0, Rd(p, 104) + d));
        break;
    case kTipoRettangolo:
        // The origin is a corner, so it steps back by d on both axes while each side grows by 2d:
        // a 4 by 2 rectangle with d = 1 becomes 6 by 4 about the same centre.
        moveOrigin({-d, -d, 0});
        Wr(p, 96, std::max(0.0, Rd(p, 96) + 2 * d));
        Wr(p, 104, std::max(0.0, Rd(p, 104) + 2 * d));
        break;
    default:
        CADFatalError("OffsetOggetto");
    }
}

// ---------------------------------------------------------------------------------------------
// Rotate and move

namespace {
// The origin turns about the centre in either mode: a quarter turn about (1, 0) takes (3, 0) to
// (1, 2). The mode decides the side of the product: M in front turns the frame about the outer
// axes, M behind about the object's own. With another mode value the frame keeps its direction.
void RotatePlacement(uint8_t* p, const Vettore3& centro, const MatriceRotazione& M, int32_t mode) {
    SetOrigin(p, Add(centro, Apply(M, Sub(Origin(p), centro))));
    if (mode == kRuotaMondo)
        SetFrame(p, Product(M, Frame(p)));
    else if (mode == kRuotaLocale)
        SetFrame(p, Product(Frame(p), M));
}
} // namespace

void RuotaOggettoMatrice_Fill(OggettoEspanso& oggetto, const MatriceRotazione& matrice,
                              const Vettore3& centro, int32_t mode) {
    WalkFill(oggetto, "RuotaOggettoMatrice_Fill", false,
             [&](OggettoEspanso& element) { RotatePlacement(element.fissa, centro, matrice, mode); });
}

void RuotaOggettoMatrice(OggettoEspanso& oggetto, const Vettore3& centro, const MatriceRotazione& matrice,
                         int32_t mode) {
    RotatePlacement(oggetto.fissa, centro, matrice, mode);
    // Element placements do not hang from the fill's frame, so without this step the boundary
    // would stay where it was.
    if (oggetto.tipo == kTipoRiempimento) RuotaOggettoMatrice_Fill(oggetto, matrice, centro, mode);
}

void TraslaOggetto_Fill(OggettoEspanso& oggetto, const Vettore3& vettore) {
    WalkFill(oggetto, "TraslaOggetto_Fill", false,
             [&](OggettoEspanso& element) { SetOrigin(element.fissa, Add(Origin(element.fissa), vettore)); });
}

void TraslaOggetto(OggettoEspanso& oggetto, const Vettore3& vettore) {
    SetOrigin(oggetto.fissa, Add(Origin(oggetto.fissa), vettore));
    if (oggetto.tipo == kTipoRiempimento) TraslaOggetto_Fill(oggetto, vettore);
}

// ---------------------------------------------------------------------------------------------
// Stretch

void StiraOggetto_Polilinea(OggettoEspanso& oggetto, Vettore3* nodi) {
    int32_t k = 0;
    PolilineaToNNode(oggetto, k);
    uint8_t* p = oggetto.fissa;
    const MatriceRotazione F = Frame(p);
    // Node 0 is still needed in world coordinates for the other nodes, so the loop starts at 1 and
    // node 0 is zeroed last. The caller's array is overwritten with local points and cannot be
    // used as world nodes afterwards.
    for (int32_t j = 1; j < k; ++j)
        nodi[j] = ApplyT(F, Sub(nodi[j], nodi[0]));
    if (k >= 1) {
        SetOrigin(p, nodi[0]);
        nodi[0] = {0, 0, 0};
    }
    // Counts from 1 and marks the node at which the current element starts, which is also the end
    // of the previous one.
    int32_t c = 1;
    // Q(i) is nodi[i - 1]; a list whose kinds ask for more nodes than there are stops being
    // rewritten instead of reading past the block, and is reported below.
    auto q = [&](int32_t i) { return i <= k ? nodi[i - 1] : nodi[k - 1]; };
    WalkPolyline(oggetto, "StiraOggetto_Polilinea", [&](int32_t kind, uint8_t* body) {
        int32_t n = 0;
        switch (kind) {
        case kElementoSegmento:
            n = 1;
            break;
        case kElementoQSpline:
        case kElementoArco:
            n = 2;
            break;
        case kElementoCSpline:
            n = 3;
            break;
        default:
            return;
        }
        // The count goes on even when nodes run short, so that the final comparison with k reveals
        // the mismatch.
        if (k < 1 || c + n > k) {
            c += n;
            return;
        }
        for (int32_t m = 1; m <= n; ++m)
            WrV(body, 24 * (m - 1), Sub(q(c + m), q(c)));
        // The end node is shared with the next element. For nodes (0, 0), (1, 0) and (1, 2), two
        // segments get (1, 0) and (0, 2).
        c += n;
    });
    if (c != k) CADFatalError("StiraOggetto_Polilinea");
}

void StiraOggetto_Quota(OggettoEspanso& oggetto, Vettore3* nodi) {
    uint8_t* p = oggetto.fissa;
    const int32_t m = RdI(p, kOffQuotaNumElementi);
    // The whole list is checked before anything is written, so a damaged object keeps its
    // placement and the node array stays as passed.
    if (m < 0 || (oggetto.variabile == nullptr && m > 0) ||
        static_cast<int64_t>(m) * kDimElementoQuota > oggetto.dimVariabile) {
        CADFatalError("StiraOggetto_Quota");
        return;
    }
    const MatriceRotazione F = Frame(p);
    // There are m + 2 nodes: node 0 for the origin, node 1 for the length and direction, and one
    // for each element. Like the polyline routine, this overwrites the caller's array.
    for (int32_t j = 1; j < m + 2; ++j)
        nodi[j] = ApplyT(F, Sub(nodi[j], nodi[0]));
    SetOrigin(p, nodi[0]);
    nodi[0] = {0, 0, 0};
    // Node 1 sets both the length at 96 and the turn of the frame about its own z axis. At local
    // (3, 4, 0) the length is 5 and the angle atan2(4, 3), so the new x axis points towards the
    // node.
    Wr(p, 96, ModuloVettore(nodi[1]));
    MatriceRotazione R;
    MatRotazLA(R, std::atan2(nodi[1].y, nodi[1].x), 1);
    SetFrame(p, Product(F, R));
    const int32_t kind = 204100 + static_cast<int8_t>(p[120]);
    for (int32_t j = 1; j <= m; ++j) {
        uint8_t* e = oggetto.variabile + static_cast<int64_t>(m) * kDimTestaElementoQuota +
                     static_cast<int64_t>(j - 1) * kDimCorpoElementoQuota;
        const Vettore3& n = nodi[j + 1];
        switch (kind) {
        case 204110:
        case 204130:
        case 204140:
        case 204150:
        case 204160:
        case 204170:
            Wr(e, 0, n.x);
            Wr(e, 8, n.y);
            break;
        case 204120:
        case 204180:
            // These kinds store distance and angle instead of x and y: a node at (0, 2) gives
            // distance 2 and the angle π/2, passed through NormalizzaAngoloSegno.
            Wr(e, 0, std::sqrt(n.x * n.x + n.y * n.y));
            Wr(e, 8, NormalizzaAngoloSegno(std::atan2(n.y, n.x), 0));
            break;
        default:
            CADFatalError("StiraOggetto_Quota");
        }
    }
}

// Takes the moved nodes in world coordinates and rebuilds the object from them, so the node order
// must be the one its type defines. The displacement is used by fills alone. Frame and origin are
// read before any case rewrites them.
void StiraOggetto(OggettoEspanso& oggetto, Vettore3* nodi, const Vettore3& vettore) {
    uint8_t* p = oggetto.fissa;
    const MatriceRotazione F = Frame(p);
    const Vettore3 o = Origin(p);
    switch (oggetto.tipo) {
    case kTipoRetta:
        SetOrigin(p, nodi[0]);
        WrV(p, 96, ApplyT(F, Sub(nodi[1], nodi[0])));
        break;
    case kTipoQSpline:
    case kTipoCSpline: {
        const int32_t vectors = oggetto.tipo == kTipoQSpline ? 2 : 3;
        SetOrigin(p, nodi[0]);
        for (int32_t k = 1; k <= vectors; ++k)
            WrV(p, 96 + 24 * (k - 1), ApplyT(F, Sub(nodi[k], nodi[0])));
        break;
    }
    case kTipoArcoCerchio: {
        Vettore3 centre;
        MatriceRotazione M;
        double r = 0, sweep = 0;
        // Three moved points define a new circle, possibly in another plane, so centre, frame,
        // radius and sweep are all replaced. The start angle is written as 0, which leaves the
        // start direction to the new frame.
        ArcoCerchio3Punti(nodi[0], nodi[1], nodi[2], centre, M, r, sweep);
        SetOrigin(p, centre);
        SetFrame(p, M);
        Wr(p, 96, r);
        Wr(p, 104, 0);
        Wr(p, 112, sweep);
        break;
    }
    case kTipoEllisse: {
        MatriceRotazione M;
        // Node 0 is the centre and the other two are the ends of the half axes. The frame is
        // rebuilt from them, and the two distances become the new half axes.
        MatRotaz3Punti(nodi[0], nodi[1], nodi[2], M);
        SetOrigin(p, nodi[0]);
        SetFrame(p, M);
        Wr(p, 96, ModuloVettore(Sub(nodi[1], nodi[0])));
        Wr(p, 104, ModuloVettore(Sub(nodi[2], nodi[0])));
        break;
    }
    case kTipoPolilinea:
        StiraOggetto_Polilinea(oggetto, nodi);
        break;
    case kTipoQuota:
        StiraOggetto_Quota(oggetto, nodi);
        break;
    case kTipoRiempimento:
        // The fill's origin comes from the node but its elements move by the displacement, so the
        // two arguments must describe the same movement or the boundary drifts away from the fill.
        SetOrigin(p, nodi[0]);
        TraslaOggetto_Fill(oggetto, vettore);
        break;
    case kTipoImmagine: {
        // Width and height stay as they are, and the eight reals from 112 on record how far each
        // corner lies from (0, 0), (w, 0), (w, h) and (0, h). With w = 4, a second corner at local
        // x 4.5 is stored as 0.5.
        const double w = Rd(p, 96), h = Rd(p, 104);
        Vettore3 q[4];
        for (int32_t k = 0; k < 4; ++k)
            q[k] = ApplyT(F, Sub(nodi[k], o));
        Wr(p, 112, q[0].x);
        Wr(p, 120, q[0].y);
        Wr(p, 128, q[1].x - w);
        Wr(p, 136, q[1].y);
        Wr(p, 144, q[2].x - w);
        Wr(p, 152, q[2].y - h);
        Wr(p, 160, q[3].x);
        Wr(p, 168, q[3].y - h);
        break;
    }
    case kTipoSuperficie: {
        int32_t v = 0;
        uint8_t* vert = reinterpret_cast<uint8_t*>(SurfaceVertices(oggetto, v, "StiraOggetto"));
        for (int32_t i = 0; i < v; ++i)
            WrV(vert, 24 * i, ApplyT(F, Sub(nodi[i], o)));
        break;
    }
    // Neither solid has free vertices to move, and both are left unchanged here; ChangeObjectSTIRA
    // turns them into surfaces before a stretch.
    case kTipoPrisma:
    case kTipoCilindro:
        break;
    default:
        CADFatalError("StiraOggetto");
    }
}

// In a closed polyline the first and last node are the same point, so selecting either must move
// both or the outline would open: flags 1, 0, 0 become 1, 0, 1. The flag byte is read at the
// polyline's offset without checking the type, so the caller must pass a polyline.
void StiraNodiChiusi(const OggettoEspanso& oggetto, uint8_t* flags, int32_t count) {
    if (count < 1 || oggetto.fissa[kOffPolilineaChiusa] != 1) return;
    if (flags[0] != 0 || flags[count - 1] != 0) flags[0] = flags[count - 1] = 1;
}
