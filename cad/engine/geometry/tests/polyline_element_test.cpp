/*
 * Exercises the routines that count, sample, evaluate, convert and edit the elements of a
 * polyline. An element has a header with its kind and length, and a body of vectors measured from
 * the point where the element before it ended, so each position depends on all the elements that
 * come earlier. The tests build the raw record directly, then compare points, nodes and converted
 * objects with values worked out by hand. Element numbers and parameter positions follow the
 * stored order, counting elements from 1. Bad kinds, numbers and lengths are expected to give a
 * named fatal error, which FatalErrorRecorder captures, except in the one-reading sampler, which
 * returns false instead.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/geometry/angle.h"
#include "cad/engine/geometry/curve_eval.h"
#include "cad/engine/geometry/polyline_element.h"
#include "testsupport/fatal_recorder.h"

namespace polyline_element_test {

namespace {

// With eps 0 the check passes only when the coordinates are equal.
void ExpectNear(const Vettore3& a, const Vettore3& b, double eps = 1e-9) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

struct Elemento {
    int32_t tipo;
    std::vector<double> corpo;
};

// A polyline with an identity frame and the given elements (all headers, then all bodies).
struct Polilinea {
    OggettoEspanso o;
    explicit Polilinea(const std::vector<Elemento>& elementi, bool chiusa = false) {
        CreateOggettoTipo(o, kTipoPolilinea);
        // The matrix starts at byte 24, after the three reals of the origin, so its diagonal is at
        // bytes 24, 56 and 88.
        for (int32_t i = 0; i < 3; ++i)
            ScriviRealeFissa(o.fissa, 24 + 32 * i, 1.0);
        const int32_t n = static_cast<int32_t>(elementi.size());
        // The size is 8 bytes for each header plus 8 for each real. For a segment and an arc that
        // is 16 + 24 + 48 = 88, with the bodies at bytes 16 and 40.
        int32_t size = 8 * n;
        for (const Elemento& e : elementi)
            size += static_cast<int32_t>(8 * e.corpo.size());
        Reallocate(o.variabile, size);
        o.dimVariabile = size;
        // The count and the size are also kept in the fixed block, and routines that receive only
        // raw pointers have nothing else to go by. They must agree with the variable block.
        std::memcpy(o.fissa + kOffPolilineaNumElementi, &n, 4);
        std::memcpy(o.fissa + kOffPolilineaDimVariabile, &size, 4);
        // Only the flag is set here; the elements are stored as given, whether or not they return
        // to the start.
        o.fissa[kOffPolilineaChiusa] = chiusa ? 1 : 0;
        int32_t body = 8 * n;
        for (int32_t i = 0; i < n; ++i) {
            const TestaElementoPL testa{elementi[i].tipo, static_cast<int32_t>(8 * elementi[i].corpo.size())};
            std::memcpy(o.variabile + 8 * i, &testa, 8);
            std::memcpy(o.variabile + body, elementi[i].corpo.data(), static_cast<size_t>(testa.lunghezza));
            body += testa.lunghezza;
        }
    }
    ~Polilinea() { TerminateOggetto(o); }
    // The object owns raw blocks that the destructor releases, so a copy would release them twice.
    Polilinea(const Polilinea&) = delete;
    Polilinea& operator=(const Polilinea&) = delete;
};

// A segment V = (1, 0, 0), then an arc piece from (1, 0, 0) through (2, 1, 0) to (1, 2, 0).
const std::vector<Elemento> kSegmentoArco = {{kElementoSegmento, {1, 0, 0}},
                                             {kElementoArco, {1, 1, 0, 0, 2, 0}}};

// The count includes the starting point. With divisor 1 the segment adds 1 and the arc 99, giving
// 1 + 1 + 99 = 101; with divisor 3 the arc adds 32, giving 34.
TEST(PolylineElements, PointCountsFollowTheDivisor) {
    Polilinea p(kSegmentoArco);
    int32_t n = 0;
    PolilineaGetNv(p.o, n, 1);
    EXPECT_EQ(n, 101);
    PolilineaGetNv(p.o, n, 3);
    EXPECT_EQ(n, 34);
    Polilinea s({{kElementoQSpline, {1, 1, 0, 2, 0, 0}}, {kElementoCSpline, {1, 0, 0, 1, 1, 0, 0, 1, 0}}});
    PolilineaGetNv(s.o, n, 1);
    EXPECT_EQ(n, 101);
    PolilineaGetNv(s.o, n, 3);
    EXPECT_EQ(n, 1 + 16 + 16);
    PolilineaGetNv(s.o, n, 1000); // a piece never drops below its chord
    EXPECT_EQ(n, 3);
}

TEST(PolylineElements, ApproximationChainsTheElements) {
    Polilinea p(kSegmentoArco);
    std::vector<Vettore3> points(101);
    // The count goes in as the number of points the caller has room for and must match what the
    // divisor gives.
    int32_t n = 101;
    PolilineaToRP(p.o, points.data(), n, 1);
    EXPECT_EQ(n, 101);
    ExpectNear(points[0], {0, 0, 0});
    ExpectNear(points[1], {1, 0, 0});
    ExpectNear(points[100], {1, 2, 0});
    for (int32_t i = 1; i <= 100; ++i) // the arc points lie on the circle about (1, 1)
        EXPECT_NEAR(std::hypot(points[i].x - 1, points[i].y - 1), 1, 1e-12);
    // The arc runs from index 1 to index 100, so index 50 is just short of its middle: with equal
    // steps, about 0.9 degrees before (2, 1, 0), where x is about 1.9999. An arc going round the
    // other side would never exceed x = 1.
    EXPECT_GT(points[50].x, 1.99);
}

TEST(PolylineElements, WrongExpectedCountWritesNothing) {
    testsupport::FatalErrorRecorder recorder;
    Polilinea p(kSegmentoArco);
    std::vector<Vettore3> points(34, Vettore3{7, 7, 7});
    int32_t n = 34;
    PolilineaToRP(p.o, points.data(), n, 1); // 101 points would be written
    // The mismatch has to be found before the first write, since the buffer has room for 34 points
    // and not 101.
    EXPECT_EQ(recorder.last(), "PolilineaToRP-1");
    ExpectNear(points[0], {7, 7, 7}, 0);
}

// The one-reading sampling gives, bit for bit, the points of the count and the points routines:
// every element kind, negative zeros, no element at all; it refuses damaged lists without a
// fatal error, and gives no points beyond the limit.
TEST(PolylineElements, OneReadingGivesThePointsOfCountThenPoints) {
    const std::vector<std::vector<Elemento>> lists = {
        kSegmentoArco,
        {},
        {{kElementoSegmento, {-0.0, 0, -0.0}}, {kElementoSegmento, {0.1, -3, 0}}},
        {{kElementoQSpline, {1, 1, 0, 2, 0, 0}},
         {kElementoCSpline, {1, 0, 0, 1, 1, 0, 0, 1, 0}},
         {kElementoArco, {1, 1, 0, 0, 2, 0}},
         {kElementoSegmento, {5, 5, 1}}}};
    for (const int32_t divisore : {1, 3}) {
        for (size_t i = 0; i < lists.size(); ++i) {
            SCOPED_TRACE(i);
            Polilinea p(lists[i]);
            int32_t n = 0;
            PolilineaGetNv(p.o, n, divisore);
            std::vector<Vettore3> expected(static_cast<size_t>(n));
            PolilineaToRP(p.o, expected.data(), n, divisore);
            // Starts with a stale point, so a result that was appended rather than replaced would
            // change the size.
            std::vector<Vettore3> points{{9, 9, 9}};
            ASSERT_TRUE(PolilineaToRPLetta(p.o, points, divisore, 1 << 22));
            ASSERT_EQ(points.size(), expected.size());
            // Compares bytes because an ordinary comparison treats -0.0 and 0.0 as equal and would
            // miss a difference in sign.
            EXPECT_EQ(std::memcmp(points.data(), expected.data(), points.size() * sizeof(Vettore3)), 0);
            // One point too few in the limit empties the result, yet the call still returns true,
            // which separates a polyline that is too large from a damaged one. When the count is 1
            // the limit becomes 0, and the check accepts either outcome.
            ASSERT_TRUE(PolilineaToRPLetta(p.o, points, divisore, n - 1));
            EXPECT_TRUE(points.empty() || n == 1);
        }
    }
    testsupport::FatalErrorRecorder recorder;
    Polilinea damaged({{kElementoSegmento, {1, 0, 0}}, {kElementoSegmento, {0, 1, 0}}});
    // The bad header goes at byte 8, on the second element, with a length that would suit a
    // segment. The first element is good, so the empty result shows that no partial points are
    // kept.
    const TestaElementoPL unknown{77, 24};
    std::memcpy(damaged.o.variabile + 8, &unknown, 8);
    std::vector<Vettore3> points{{9, 9, 9}};
    EXPECT_FALSE(PolilineaToRPLetta(damaged.o, points, 3, 1 << 22));
    EXPECT_TRUE(points.empty());
    EXPECT_TRUE(recorder.names().empty()) << recorder.last();
}

TEST(PolylineElements, PointsAndTangentsOfOneElement) {
    Polilinea p(kSegmentoArco);
    Vettore3 q;
    PolilineaToPT(p.o.fissa, p.o.variabile, 1, q, 0, kModoTangente);
    ExpectNear(q, {1, 0, 0});
    PolilineaToPT(p.o.fissa, p.o.variabile, 2, q, 0, kModoTangente);
    // The arc is half a circle of radius 1 covered while t goes from 0 to 1, so the derivative has
    // length kPi. At its lowest point it heads along x.
    ExpectNear(q, {kPi, 0, 0});
    PolilineaToPT(p.o.fissa, p.o.variabile, 2, q, 0.5, kModoPunto);
    ExpectNear(q, {2, 1, 0});
    PolilineaToPT(p.o.fissa, p.o.variabile, 2, q, 1, kModoPunto);
    ExpectNear(q, {1, 2, 0});
    // Through the dispatcher, with the polyline's placement.
    const Vettore3 origin{5, 0, 0};
    std::memcpy(p.o.fissa, &origin, sizeof origin);
    // The parameter comes before the element number here, the reverse of PolilineaToPT. The end
    // (1, 2, 0) moves by the origin to (6, 2, 0).
    GetPointOnCurve(p.o, q, 1, 2, kModoPunto);
    ExpectNear(q, {6, 2, 0});

    Polilinea s({{kElementoSegmento, {2, 0, 0}},
                 {kElementoQSpline, {1, 1, 0, 2, 0, 0}},
                 {kElementoCSpline, {0, 1, 0, 1, 1, 0, 1, 0, 0}}});
    PolilineaToPT(s.o.fissa, s.o.variabile, 2, q, 0.5, kModoPunto);
    // The element starts at (2, 0, 0). At t = 0.5 the control point weighs 1/2 and the end 1/4,
    // which adds (0.5, 0.5, 0) and (0.5, 0, 0).
    ExpectNear(q, {3, 0.5, 0});
    PolilineaToPT(s.o.fissa, s.o.variabile, 3, q, 0.5, kModoPunto);
    // The start is now (4, 0, 0). The weights 3/8, 3/8 and 1/8 on the three stored vectors add
    // (0.5, 0.75, 0).
    ExpectNear(q, {4.5, 0.75, 0});
    PolilineaToPT(s.o.fissa, s.o.variabile, 2, q, 0.3, kModoDerivataSeconda);
    ExpectNear(q, {0, -4, 0}); // 2·(E − 2C)

    testsupport::FatalErrorRecorder recorder;
    PolilineaToPT(s.o.fissa, s.o.variabile, 4, q, 0.5, kModoPunto);
    EXPECT_EQ(recorder.last(), "PolilineaToPT");
    // A second derivative is refused for a segment, and the report carries the name of the segment
    // routine and not that of the dispatcher.
    PolilineaToPT(s.o.fissa, s.o.variabile, 1, q, 0.5, kModoDerivataSeconda);
    EXPECT_EQ(recorder.last(), "PlRettaToPT");
}

// Every vector in a body gives one node, after the starting point: 1 + 1 + 2 for a segment and an
// arc. The vectors are offsets from the element's start, so the arc's (1, 1, 0) becomes (2, 1, 0).
TEST(PolylineElements, NodesOfEveryElementKind) {
    Polilinea p(kSegmentoArco);
    int32_t n = 0;
    PolilineaToNNode(p.o, n);
    ASSERT_EQ(n, 4);
    Vettore3 nodes[4];
    PolilineaToNodi(p.o, nodes);
    ExpectNear(nodes[0], {0, 0, 0});
    ExpectNear(nodes[1], {1, 0, 0});
    ExpectNear(nodes[2], {2, 1, 0});
    ExpectNear(nodes[3], {1, 2, 0});
    Polilinea s({{kElementoQSpline, {1, 1, 0, 2, 0, 0}}, {kElementoCSpline, {0, 1, 0, 1, 1, 0, 1, 0, 0}}});
    PolilineaToNNode(s.o, n);
    EXPECT_EQ(n, 1 + 2 + 3);
}

TEST(PolylineElements, ArcElementBecomesAnArcObjectAndBack) {
    Polilinea p(kSegmentoArco);
    Vettore3 start;
    TestaElementoPL testa;
    double body[kMaxRealiElemento];
    PolilineaGetElemKE(p.o, 2, start, testa, body);
    ExpectNear(start, {1, 0, 0});
    EXPECT_EQ(testa.tipo, kElementoArco);

    OggettoEspanso arc;
    CreateOggettoTipo(arc, kTipoArcoCerchio);
    int32_t tipo = 0;
    PolilineaElemToOgg(p.o.fissa, start, testa, body, arc.fissa, tipo);
    EXPECT_EQ(tipo, kTipoArcoCerchio);
    // The conversion overwrites start with the origin of the new object, here the centre of the
    // arc. Code that still needs the element's starting point has to save it first.
    ExpectNear(start, {1, 1, 0});
    ExpectNear(VettoreFissa(arc.fissa, 0), {1, 1, 0});
    EXPECT_NEAR(RealeFissa(arc.fissa, 96), 1, 1e-12);
    // Seen from the centre (1, 1, 0), the start (1, 0, 0) is at -90 degrees, and half a turn
    // anticlockwise leads to (1, 2, 0).
    EXPECT_NEAR(RealeFissa(arc.fissa, 104), -kPi / 2, 1e-12);
    EXPECT_NEAR(RealeFissa(arc.fissa, 112), kPi, 1e-12);
    // PolilineaElemToOgg receives only the fixed block, so the caller has to store the type it
    // returns before the object can be evaluated.
    arc.tipo = tipo;
    Vettore3 q;
    GetPointOnCurve(arc, q, 0.5, 1, kModoPunto);
    ExpectNear(q, {2, 1, 0});

    TestaElementoPL back{0, 0};
    double backBody[kMaxRealiElemento] = {};
    PolilineaOggToElem(p.o.fissa, start, back, backBody, arc.fissa, tipo);
    EXPECT_EQ(back.tipo, kElementoArco);
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_NEAR(backBody[i], body[i], 1e-12) << i;
    TerminateOggetto(arc);
}

TEST(PolylineElements, ClockwiseArcElementKeepsItsTurn) {
    // From (0, 0) through (1, -1) to (0, -2): clockwise about (0, -1) in the polyline's plane.
    Polilinea p({{kElementoArco, {1, -1, 0, 0, -2, 0}}});
    Vettore3 start{0, 0, 0};
    TestaElementoPL testa;
    double body[kMaxRealiElemento];
    PolilineaGetElemKE(p.o, 1, start, testa, body);
    OggettoEspanso arc;
    CreateOggettoTipo(arc, kTipoArcoCerchio);
    int32_t tipo = 0;
    PolilineaElemToOgg(p.o.fissa, start, testa, body, arc.fissa, tipo);
    arc.tipo = tipo;
    // The sign of the sweep holds the direction. With +kPi the ends would be the same, but the arc
    // would pass through (-1, -1, 0) instead of (1, -1, 0).
    EXPECT_NEAR(RealeFissa(arc.fissa, 112), -kPi, 1e-12);
    for (const double t : {0.0, 0.25, 0.5, 1.0}) {
        Vettore3 a, b;
        GetPointOnCurve(arc, a, t, 1, kModoPunto);
        GetPointOnCurve(p.o, b, t, 1, kModoPunto);
        ExpectNear(a, b);
    }
    TerminateOggetto(arc);
}

// The polyline is both moved and turned, so a conversion that left out either part of its
// placement would give different points from those of the polyline itself.
TEST(PolylineElements, LinesAndSplinesExchangeWithPlacedObjects) {
    Polilinea p({{kElementoSegmento, {2, 0, 0}}, {kElementoCSpline, {0, 1, 0, 1, 1, 0, 1, 0, 0}}});
    const Vettore3 origin{10, 0, 0};
    MatriceRotazione M;
    MatRotazLA(M, kPi / 2, 1);
    std::memcpy(p.o.fissa, &origin, sizeof origin);
    std::memcpy(p.o.fissa + 24, &M, sizeof M);
    Vettore3 start;
    TestaElementoPL testa;
    double body[kMaxRealiElemento];
    PolilineaGetElemKE(p.o, 2, start, testa, body);
    OggettoEspanso spline;
    CreateOggettoTipo(spline, kTipoCSpline);
    int32_t tipo = 0;
    PolilineaElemToOgg(p.o.fissa, start, testa, body, spline.fissa, tipo);
    spline.tipo = tipo;
    EXPECT_EQ(tipo, kTipoCSpline);
    for (const double t : {0.0, 0.4, 1.0}) {
        Vettore3 a, b;
        GetPointOnCurve(spline, a, t, 1, kModoPunto);
        GetPointOnCurve(p.o, b, t, 2, kModoPunto);
        ExpectNear(a, b);
    }
    TestaElementoPL back{};
    double backBody[kMaxRealiElemento] = {};
    PolilineaOggToElem(p.o.fissa, start, back, backBody, spline.fissa, tipo);
    EXPECT_EQ(back.tipo, kElementoCSpline);
    // All nine reals, 72 bytes, come back unchanged: unlike an arc, a spline keeps its control
    // vectors through both conversions.
    EXPECT_EQ(std::memcmp(backBody, body, 72), 0);
    TerminateOggetto(spline);

    testsupport::FatalErrorRecorder recorder;
    OggettoEspanso circle;
    CreateOggettoTipo(circle, kTipoCerchio);
    // No polyline element corresponds to a circle, so this direction is refused by object type,
    // and the next call by element kind.
    PolilineaOggToElem(p.o.fissa, start, back, backBody, circle.fissa, kTipoCerchio);
    EXPECT_EQ(recorder.last(), "PolilineaOggToElem");
    const TestaElementoPL bad{999, 24};
    PolilineaElemToOgg(p.o.fissa, start, bad, body, circle.fissa, tipo);
    EXPECT_EQ(recorder.last(), "PolilineaElemToOgg");
    TerminateOggetto(circle);
}

TEST(PolylineElements, SizesAndParameterCounts) {
    struct Case {
        int32_t tipo, size, entries;
    };
    const Case cases[] = {{kElementoSegmento, 24, 3},
                          {kElementoQSpline, 48, 6},
                          {kElementoCSpline, 72, 9},
                          {kElementoArco, 48, 6}};
    for (const Case& c : cases) {
        // The headers carry length 0, so the size must come from the kind alone. It is 8 bytes for
        // each real, and there is one parameter entry for each real.
        EXPECT_EQ(SizeEPL({c.tipo, 0}), c.size);
        EXPECT_EQ(NParElementoEPL({c.tipo, 0}), c.entries);
    }
    testsupport::FatalErrorRecorder recorder;
    EXPECT_EQ(SizeEPL({203102, 0}), 0);
    EXPECT_EQ(recorder.last(), "SizeEPL");
    NParElementoEPL({1, 0});
    EXPECT_EQ(recorder.last(), "NParEPL");
}

TEST(PolylineElements, ParameterEntriesOfOneElement) {
    Polilinea p({{kElementoSegmento, {1, 0, 0}}, {kElementoCSpline, {0, 1, 0, 1, 1, 0, 1, 0, 0}}});
    // Six common entries, 3 for the segment and 9 for the cubic spline make 18.
    EXPECT_EQ(NParEPL(p.o), 18);
    int32_t none[27] = {};
    AccessParEPL(p.o, 2, none, kParElimina); // no entries: nothing happens
    EXPECT_EQ(p.o.numParametri, 0);

    // ExpandMemoryDouble may move the block, so the pointer goes through a local variable and is
    // stored back afterwards. Each entry takes 12 bytes, three words.
    void* cell = p.o.parametri;
    ExpandMemoryDouble(cell, p.o.dimParametri, 18 * 12);
    p.o.parametri = static_cast<int32_t*>(cell);
    for (int32_t i = 0; i < 18 * 3; ++i)
        p.o.parametri[i] = i / 3; // entry e holds e in each word
    p.o.numParametri = 18;
    int32_t got[27] = {};
    AccessParEPL(p.o, 2, got, kParLeggi);
    // The second element's entries start after 6 + 3 = 9 others, so its nine entries are numbers 9
    // to 17, or 27 words.
    EXPECT_EQ(got[0], 9);
    EXPECT_EQ(got[26], 17);
    int32_t copy[27] = {};
    PolilineaParElemento(p.o, 2, copy);
    EXPECT_EQ(std::memcmp(copy, got, sizeof got), 0);

    AccessParEPL(p.o, 2, got, kParElimina);
    EXPECT_EQ(p.o.numParametri, 9);
    int32_t inserted[27];
    for (int32_t& w : inserted)
        w = 100;
    // The insertion needs the element's place free of entries, which the deletion just before
    // provides. Entry 8, the last of the segment, must stay as it was, with the new ones filling 9
    // to 17.
    AccessParEPL(p.o, 2, inserted, kParInserisci);
    EXPECT_EQ(p.o.numParametri, 18);
    EXPECT_EQ(p.o.parametri[3 * 8], 8);
    EXPECT_EQ(p.o.parametri[3 * 9], 100);
    EXPECT_EQ(p.o.parametri[3 * 17 + 2], 100);

    testsupport::FatalErrorRecorder recorder;
    OggettoEspanso line;
    CreateOggettoTipo(line, kTipoRetta);
    AccessParEPL(line, 1, got, kParLeggi);
    EXPECT_EQ(recorder.last(), "AccessParEPL");
    TerminateOggetto(line);
}

TEST(PolylineElements, DamagedElementListsAreRefusedWithinTheirBytes) {
    struct Case {
        int32_t count, size, kind, length;
        const char* name;
    };
    // A sound list here has one header and one segment body, 8 + 24 = 32 bytes. The cases break it
    // in turn with too many headers for those bytes, a body longer than the block, one too short
    // for a segment, an unknown kind and a negative count.
    const Case cases[] = {{1000, 32, kElementoSegmento, 24, "PolilineaGetNv"},
                          {1, 32, kElementoSegmento, 4000, "PolilineaGetNv"},
                          {1, 32, kElementoSegmento, 8, "PolilineaGetNv"},
                          {1, 32, 77, 24, "PolilineaGetNv"},
                          {-1, 32, kElementoSegmento, 24, "PolilineaGetNv"}};
    for (const Case& c : cases) {
        Polilinea p({{kElementoSegmento, {1, 0, 0}}});
        std::memcpy(p.o.fissa + kOffPolilineaNumElementi, &c.count, 4);
        std::memcpy(p.o.fissa + kOffPolilineaDimVariabile, &c.size, 4);
        const TestaElementoPL testa{c.kind, c.length};
        std::memcpy(p.o.variabile, &testa, 8);
        testsupport::FatalErrorRecorder recorder;
        int32_t n = 0;
        PolilineaGetNv(p.o, n, 1);
        EXPECT_EQ(recorder.last(), c.name) << c.count << " " << c.length;
        Vettore3 q{}, nodes[2];
        PolilineaToPT(p.o.fissa, p.o.variabile, 1, q, 0.5, kModoPunto);
        PolilineaToNNode(p.o, n);
        // The array holds the two nodes of a single segment, so this call is made only for the
        // short body and the unknown kind, where the stated count is still 1.
        if (c.kind != kElementoSegmento || c.length < 24) PolilineaToNodi(p.o, nodes);
        // One report is expected from each of the three calls made in every case, so none of them
        // may accept the damaged list without saying so.
        EXPECT_GE(recorder.names().size(), 3u);
    }
}

TEST(PolylineElements, LabelBorderBecomesAClosedPolylineOfSegments) {
    OggettoEspanso label, polyline;
    CreateOggettoTipo(label, kTipoScritta);
    CreateOggetto(polyline);
    const Vettore3 origin{3, 4, 0};
    std::memcpy(label.fissa, &origin, sizeof origin);
    const Vettore3 border[4] = {{-1, -1, 0}, {5, -1, 0}, {5, 2, 0}, {-1, 2, 0}};
    RTestoBordoPunti(label, border, 4, polyline);
    EXPECT_EQ(polyline.tipo, kTipoPolilinea);
    // Four border points give four segments, because the one from the last point back to the first
    // is stored too.
    EXPECT_EQ(InteroFissa(polyline.fissa, kOffPolilineaNumElementi), 4);
    EXPECT_EQ(polyline.fissa[kOffPolilineaChiusa], 1);
    ExpectNear(VettoreFissa(polyline.fissa, 0), origin, 0);
    Vettore3 sum{0, 0, 0};
    for (int32_t e = 1; e <= 4; ++e) {
        Vettore3 start;
        TestaElementoPL testa;
        double body[kMaxRealiElemento];
        PolilineaGetElemKE(polyline, e, start, testa, body);
        EXPECT_EQ(testa.tipo, kElementoSegmento);
        sum = {sum.x + body[0], sum.y + body[1], sum.z + body[2]};
    }
    // The segments return exactly to the start; the coordinates are small whole numbers, so no
    // rounding tolerance is needed.
    ExpectNear(sum, {0, 0, 0}, 0);
    Vettore3 nodes[5];
    PolilineaToNodi(polyline, nodes);
    // The third border point less the first is (5 + 1, 2 + 1, 0).
    ExpectNear(nodes[2], {6, 3, 0}); // relative to the first border point
    TerminateOggetto(label);
    TerminateOggetto(polyline);
}

TEST(PolylineElements, PlaneDirections) {
    double c = 0, s = 0, length = 0;
    // The difference is (3, 4) and its length 5, which gives 0.6 and 0.8.
    DirezioneVettore(1, 1, 4, 5, c, s);
    EXPECT_NEAR(c, 0.6, 1e-15);
    EXPECT_NEAR(s, 0.8, 1e-15);
    // Two equal points have no direction, so the result is the x axis and not a division by zero.
    DirezioneVettore(1, 1, 1, 1, c, s);
    EXPECT_EQ(c, 1);
    EXPECT_EQ(s, 0);
    const double a[2] = {0, 0}, b[2] = {0, -2};
    DirezioneSegmento(a, b, length, c, s);
    EXPECT_EQ(length, 2);
    EXPECT_EQ(s, -1);
}

TEST(PolylineElements, ClosedPolylineIsClosedAgainInItsPolygonalPoints) {
    Polilinea p(
        {{kElementoSegmento, {1, 0, 0}}, {kElementoSegmento, {0, 1, 0}}, {kElementoSegmento, {-1, -1, 0}}},
        true);
    Vettore3* buffer = nullptr;
    int32_t count = 0;
    GetPolygonalOnCurve(p.o, buffer, count);
    // The start and three segment ends make four points, and the closed flag adds the starting
    // point once more. These segments already return to the start, so the last two points
    // coincide.
    EXPECT_EQ(count, 5);
    ExpectNear(buffer[3], {0, 0, 0});
    ExpectNear(buffer[4], {0, 0, 0});
    // GetPolygonalOnCurve allocates the buffer through the pointer it is given, and the caller has
    // to release it.
    Deallocate(buffer);
}

} // namespace

} // namespace polyline_element_test
