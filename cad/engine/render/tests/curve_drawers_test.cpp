#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <numbers>
#include <vector>

#include "cad/engine/database/box.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/engine_values.h"
#include "cad/engine/database/module_store.h"
#include "cad/engine/database/object_packing.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/standard_styles.h"
#include "cad/engine/database/style_record.h"
#include "cad/engine/geometry/curve_eval.h"
#include "cad/engine/geometry/polyline_element.h"
#include "cad/engine/render/curve_drawers.h"
#include "cad/engine/render/data_report.h"
#include "cad/engine/render/draw_mode.h"
#include "cad/engine/render/pen_state.h"
#include "cad/engine/render/point_style_scale.h"
#include "cad/engine/render/repaint.h"
#include "cad/engine/render/tests/render_fixture.h"
#include "platform/gdi/raster_dc.h"
#include "testsupport/fatal_recorder.h"

namespace curve_drawers_test {

namespace {

using rendertest::Canvas;
using rendertest::Field;
using rendertest::kPixel;
using rendertest::MakeBox;
using rendertest::SetField;

constexpr double kPi = std::numbers::pi;
constexpr COLORREF kWhite = RGB(255, 255, 255);

// A working object of one type with its frame at origin, turned by angle about z.
struct Oggetto {
    OggettoEspanso o{};
    explicit Oggetto(int32_t tipo, const Vettore3& origin = {0, 0, 0}, double angle = 0) {
        CreateOggettoTipo(o, tipo);
        const double c = std::cos(angle), s = std::sin(angle);
        const MatriceRotazione M{{c, s, 0, -s, c, 0, 0, 0, 1}};
        ScriviVettoreFissa(o.fissa, kOffOrigine, origin);
        std::memcpy(o.fissa + kOffMatrice, &M, sizeof M);
    }
    ~Oggetto() { TerminateOggetto(o); }
    Oggetto(const Oggetto&) = delete;
    Oggetto& operator=(const Oggetto&) = delete;
    Oggetto& Reali(std::initializer_list<double> values) {
        int32_t at = 96;
        for (double v : values)
            ScriviRealeFissa(o.fissa, at, v), at += 8;
        return *this;
    }
    Oggetto& Intero(int32_t at, int32_t v) {
        std::memcpy(o.fissa + at, &v, 4);
        return *this;
    }
    // Per-element widths, one start/end pair per element.
    Oggetto& Larghezze(std::initializer_list<double> pairs) {
        Reallocate(o.reali, static_cast<int32_t>(8 * pairs.size()));
        o.dimReali = static_cast<int32_t>(8 * pairs.size());
        o.numReali = static_cast<int32_t>(pairs.size());
        int32_t k = 0;
        for (double v : pairs)
            o.reali[k++] = v;
        return *this;
    }
};

struct Elemento {
    int32_t tipo;
    std::vector<double> corpo;
};

// A polyline: all element headers, then all bodies (a body's length is that of its reals).
struct PolilineaTest : Oggetto {
    PolilineaTest(const std::vector<Elemento>& elements, const Vettore3& origin, bool closed = false,
                  double angle = 0)
        : Oggetto(kTipoPolilinea, origin, angle) {
        const int32_t n = static_cast<int32_t>(elements.size());
        int32_t size = 8 * n;
        for (const Elemento& e : elements)
            size += static_cast<int32_t>(8 * e.corpo.size());
        Reallocate(o.variabile, size);
        o.dimVariabile = size;
        std::memcpy(o.fissa + kOffPolilineaNumElementi, &n, 4);
        std::memcpy(o.fissa + kOffPolilineaDimVariabile, &size, 4);
        o.fissa[kOffPolilineaChiusa] = closed ? 1 : 0;
        int32_t body = 8 * n;
        for (int32_t i = 0; i < n; ++i) {
            const TestaElementoPL head{elements[i].tipo, static_cast<int32_t>(8 * elements[i].corpo.size())};
            std::memcpy(o.variabile + 8 * i, &head, 8);
            std::memcpy(o.variabile + body, elements[i].corpo.data(), static_cast<size_t>(head.lunghezza));
            body += head.lunghezza;
        }
    }
};

// One call handed to the line or polygon drawers, with the pen state at that moment.
struct Chiamata {
    bool polygon;
    int32_t closed;
    std::vector<Vettore3> points;
    int32_t startCap, endCap, fillMode, objectType;
    double width, startWidth, endWidth, dashPhase;
};

class CurveDrawers : public Canvas {
  protected:
    void SetUp() override {
        Canvas::SetUp();
        SetModeDraw(grc, kModoOggetti);
        SetField<int32_t>(grc, kGRCColorePenna, 0);
        SetField<int32_t>(grc, kGRCTipoLinea, kLineaContinuaSottile);
        CreatePenLine(grc, pen);
        mitreLimit = ValoriPRO().limiteSpigolo;
        ValoriPRO().limiteSpigolo = 10.0;
        OsservatoreCurve observer;
        observer.linea = [](void* c, const Vettore3* p, int32_t n, int32_t closed) {
            static_cast<CurveDrawers*>(c)->Record(false, p, n, closed);
        };
        observer.poligono = [](void* c, const Vettore3* p, int32_t n) {
            static_cast<CurveDrawers*>(c)->Record(true, p, n, 0);
        };
        observer.context = this;
        before = SetOsservatoreCurve(observer);
    }
    void TearDown() override {
        SetOsservatoreCurve(before);
        ValoriPRO().limiteSpigolo = mitreLimit;
        DeletePenLine(grc, pen);
        Canvas::TearDown();
    }
    void Record(bool polygon, const Vettore3* p, int32_t n, int32_t closed) {
        calls.push_back({polygon, closed, std::vector<Vettore3>(p, p + n), Field<int32_t>(grc, kGRCCapoIniziale),
                         Field<int32_t>(grc, kGRCCapoFinale), Field<int32_t>(grc, kGRCModoRiempimento),
                         Field<int32_t>(grc, kGRCTipoOggettoCorrente), Field<double>(grc, kGRCSpessore),
                         Field<double>(grc, kGRCSpessoreIniziale), Field<double>(grc, kGRCSpessoreFinale),
                         Field<double>(grc, kGRCFaseTratteggio)});
    }
    // Some pixel within one of the world point (x, y) is inked.
    bool InkNear(double x, double y) const {
        const auto px = static_cast<int32_t>(std::lround(x)), py = 199 - static_cast<int32_t>(std::lround(y));
        for (int32_t dy = -1; dy <= 1; ++dy)
            for (int32_t dx = -1; dx <= 1; ++dx) {
                const int32_t X = px + dx, Y = py + dy;
                if (X >= 0 && X < rendertest::kSide && Y >= 0 && Y < rendertest::kSide && Pixel(X, Y) != kWhite)
                    return true;
            }
        return false;
    }
    double Diagonal() const { return Field<double>(grc, rendertest::Stored(kGRCMondoDiagonale)); }
    // A circle of radius r, or an arc of it from start sweeping sweep, about (x, y), its frame
    // scaled by scale.
    void DrawCircleOrArc(bool circle, double x, double y, double r, double start, double sweep,
                         double scale = 1) {
        Oggetto curve(circle ? kTipoCerchio : kTipoArcoCerchio, {x, y, 0});
        const MatriceRotazione scaled{{scale, 0, 0, 0, scale, 0, 0, 0, scale}};
        std::memcpy(curve.o.fissa + kOffMatrice, &scaled, sizeof scaled);
        if (circle) {
            curve.Reali({r});
            Cerchio(grc, curve.o);
        } else {
            curve.Reali({r, start, sweep});
            ArcoCerchio(grc, curve.o);
        }
    }
    // Pixels about a drawing, and the back buffer's changed rectangle, which the window is later
    // refreshed from.
    struct Disegno {
        std::vector<COLORREF> pixels;
        QRect changed;
    };
    static void ExpectSameDrawing(const Disegno& drawn, const Disegno& expected) {
        ASSERT_EQ(drawn.pixels, expected.pixels);
        ASSERT_EQ(drawn.changed, expected.changed);
    }
    // Sets the pick box and purpose, clears the answer and runs draw; returns colpito.
    int32_t Pick(int32_t purpose, const BoxQuattroAngoli& box, const std::function<void()>& draw) {
        SetBox(kGRCBoxSelezione, box);
        SetScopo(purpose);
        SetField<int32_t>(grc, kGRCColpito, 0);
        SetField<int32_t>(grc, kGRCStop, 0);
        draw();
        const int32_t hit = Field<int32_t>(grc, kGRCColpito);
        SetScopo(kScopoVisualizza);
        SetField<int32_t>(grc, kGRCStop, 0);
        return hit;
    }
    std::vector<Chiamata> Calls(bool polygon) const {
        std::vector<Chiamata> out;
        for (const Chiamata& c : calls)
            if (c.polygon == polygon) out.push_back(c);
        return out;
    }
    std::vector<Chiamata> lines() const { return Calls(false); }
    std::vector<Chiamata> polygons() const { return Calls(true); }
    PennaLinea pen;
    OsservatoreCurve before;
    double mitreLimit = 0;
    std::vector<Chiamata> calls;
};

using Drawer = void (*)(uint8_t*, const OggettoEspanso&);

// Every curve type puts its ink on the points of its closed form, and none where the form has
// no point (the centre of closed curves, the missing half of arcs).
TEST_F(CurveDrawers, EveryCurveTypeInksItsClosedForm) {
    struct Case {
        const char* name;
        int32_t tipo;
        Drawer draw;
        Vettore3 origin;
        std::vector<double> fields;
        std::function<Vettore3(double)> form; // t in 0..1
        Vettore3 empty;
    };
    const auto circle = [](double cx, double cy, double r, double a0, double da) {
        return [=](double t) { return Vettore3{cx + r * std::cos(a0 + t * da), cy + r * std::sin(a0 + t * da), 0}; };
    };
    const std::vector<Case> cases = {
        {"line", kTipoRetta, Retta, {20, 30, 0}, {100, 50, 0},
         [](double t) { return Vettore3{20 + 100 * t, 30 + 50 * t, 0}; }, {20, 80, 0}},
        {"quadratic spline", kTipoQSpline, QSpline, {20, 20, 0}, {60, 140, 0, 160, 0, 0},
         [](double t) {
             return Vettore3{20 + 2 * t * 60 + t * t * (160 - 120), 20 + 2 * t * 140 + t * t * (0 - 280), 0};
         },
         {100, 20, 0}},
        {"cubic spline", kTipoCSpline, CSpline, {20, 20, 0}, {0, 150, 0, 150, 150, 0, 150, 0, 0},
         [](double t) {
             // 3tA + t^2 (3B - 6A) + t^3 (E - 3B + 3A), A = (0, 150), B = (150, 150), E = (150, 0).
             const double x = t * t * 450 + t * t * t * (150 - 450);
             const double y = 3 * t * 150 + t * t * (450 - 900) + t * t * t * (-450 + 450);
             return Vettore3{20 + x, 20 + y, 0};
         },
         {95, 60, 0}},
        {"circle arc", kTipoArcoCerchio, ArcoCerchio, {100, 100, 0}, {60, 0, kPi}, circle(100, 100, 60, 0, kPi),
         {100, 40, 0}},
        {"ellipse arc", kTipoArcoEllisse, ArcoEllisse, {100, 100, 0}, {80, 40, 0, kPi / 2},
         [](double t) { return Vettore3{100 + 80 * std::cos(t * kPi / 2), 100 + 40 * std::sin(t * kPi / 2), 0}; },
         {20, 100, 0}},
        {"rectangle", kTipoRettangolo, Rettangolo, {30, 40, 0}, {100, 60},
         [](double t) { // round the border, closing side included
             const double s = 4 * t;
             if (s < 1) return Vettore3{30 + 100 * s, 40, 0};
             if (s < 2) return Vettore3{130, 40 + 60 * (s - 1), 0};
             if (s < 3) return Vettore3{130 - 100 * (s - 2), 100, 0};
             return Vettore3{30, 100 - 60 * (s - 3), 0};
         },
         {80, 70, 0}},
        {"circle", kTipoCerchio, Cerchio, {100, 100, 0}, {50}, circle(100, 100, 50, 0, 2 * kPi), {100, 100, 0}},
        {"ellipse", kTipoEllisse, Ellisse, {100, 100, 0}, {80, 30},
         [](double t) { return Vettore3{100 + 80 * std::cos(2 * kPi * t), 100 + 30 * std::sin(2 * kPi * t), 0}; },
         {100, 100, 0}},
        {"triangle", kTipoPoligono, Poligono, {100, 100, 0}, {60},
         [](double t) { // the three sides, the closing one included
             const double s = 3 * t;
             const int32_t k = std::min(2, static_cast<int32_t>(s));
             const double a = 2 * kPi * k / 3, b = 2 * kPi * (k + 1) / 3, u = s - k;
             return Vettore3{100 + 60 * ((1 - u) * std::cos(a) + u * std::cos(b)),
                             100 + 60 * ((1 - u) * std::sin(a) + u * std::sin(b)), 0};
         },
         {100, 100, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PatBlt(dc, 0, 0, rendertest::kSide, rendertest::kSide, WHITENESS);
        Oggetto o(c.tipo, c.origin);
        int32_t at = 96;
        for (double v : c.fields)
            ScriviRealeFissa(o.o.fissa, at, v), at += 8;
        if (c.tipo == kTipoPoligono) o.Intero(104, 3);
        c.draw(grc, o.o);
        for (int32_t k = 0; k <= 40; ++k) {
            const Vettore3 p = c.form(k / 40.0);
            EXPECT_TRUE(InkNear(p.x, p.y)) << "t = " << k / 40.0 << " at " << p.x << ", " << p.y;
        }
        EXPECT_FALSE(InkNear(c.empty.x, c.empty.y));
    }
}

// Curves get more points as they grow against the window: a factor of trunc(size / diagonal),
// from 1 to 4, on 51 (splines), 100 (circles and arcs) or 160 (ellipses) points.
// A whole-turn arc, large or tiny, comes back onto its first point, its points lie where the
// angle puts them, and its pixels form one closed ring: each inked pixel has two inked
// neighbours or more, none lies over a pixel off the circle, and the ring goes all the way round.
TEST_F(CurveDrawers, LargeAndTinyWholeTurnArcsAreClosedAndSmooth) {
    for (const double r : {90.0, 2.0}) {
        SCOPED_TRACE(r);
        PatBlt(dc, 0, 0, rendertest::kSide, rendertest::kSide, WHITENESS);
        calls.clear();
        Oggetto arc(kTipoArcoCerchio, {100, 100, 0});
        arc.Reali({r, 0.25, 2 * kPi});
        ArcoCerchio(grc, arc.o);
        ASSERT_EQ(lines().size(), 1u);
        const std::vector<Vettore3> p = lines()[0].points;
        const int32_t m = static_cast<int32_t>(p.size());
        for (int32_t k = 0; k < m; ++k) {
            const double a = 0.25 + k * (2 * kPi) / (m - 1);
            EXPECT_NEAR(p[k].x, 100 + r * std::cos(a), 1e-9 * r) << k;
            EXPECT_NEAR(p[k].y, 100 + r * std::sin(a), 1e-9 * r) << k;
        }
        EXPECT_NEAR(p[m - 1].x, p[0].x, 1e-12 * r);
        EXPECT_NEAR(p[m - 1].y, p[0].y, 1e-12 * r);
        int32_t inked = 0;
        bool quadrant[4] = {};
        for (int32_t y = 0; y < rendertest::kSide; ++y)
            for (int32_t x = 0; x < rendertest::kSide; ++x) {
                if (Pixel(x, y) == kWhite) continue;
                ++inked;
                const double dx = x - 100.0, dy = (199 - y) - 100.0;
                EXPECT_NEAR(std::hypot(dx, dy), r, 1.0) << x << "," << y;
                quadrant[(dx >= 0 ? 0 : 1) + (dy >= 0 ? 0 : 2)] = true;
                int32_t neighbours = 0;
                for (int32_t v = -1; v <= 1; ++v)
                    for (int32_t u = -1; u <= 1; ++u)
                        if ((u || v) && Pixel(x + u, y + v) != kWhite) ++neighbours;
                EXPECT_GE(neighbours, 2) << x << "," << y;
            }
        EXPECT_GE(inked, static_cast<int32_t>(4 * r));
        EXPECT_TRUE(quadrant[0] && quadrant[1] && quadrant[2] && quadrant[3]);
    }
}

TEST_F(CurveDrawers, PointCountsGrowWithTheCurveAgainstTheWindow) {
    const double d = Diagonal();
    ASSERT_GT(d, 0);
    struct Case {
        const char* name;
        int32_t tipo;
        Drawer draw;
        std::vector<double> fields;
        int32_t count;
        int32_t closed;
    };
    const std::vector<Case> cases = {
        {"small circle", kTipoCerchio, Cerchio, {0.5 * d}, 100, 2},
        {"circle of 3.5 diagonals", kTipoCerchio, Cerchio, {3.5 * d}, 300, 2},
        {"circle of 10 diagonals", kTipoCerchio, Cerchio, {10 * d}, 400, 2},
        {"negative radius", kTipoCerchio, Cerchio, {-5 * d}, 100, 2},
        {"circle arc", kTipoArcoCerchio, ArcoCerchio, {2.5 * d, 0, 1}, 200, 1},
        {"ellipse by its larger axis", kTipoEllisse, Ellisse, {0.1 * d, 2 * d}, 320, 2},
        {"ellipse arc", kTipoArcoEllisse, ArcoEllisse, {5 * d, 1, 0, 1}, 640, 1},
        {"quadratic spline by its largest value", kTipoQSpline, QSpline, {0, 0, 0, 0, 3 * d, 0}, 153, 1},
        {"cubic spline, values signed", kTipoCSpline, CSpline, {-9 * d, 0, 0, 0, 0, 0, 1, 1, 0}, 51, 1},
        {"rectangle", kTipoRettangolo, Rettangolo, {10 * d, 10 * d}, 4, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        calls.clear();
        Oggetto o(c.tipo, {100, 100, 0});
        int32_t at = 96;
        for (double v : c.fields)
            ScriviRealeFissa(o.o.fissa, at, v), at += 8;
        c.draw(grc, o.o);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].points.size(), static_cast<size_t>(c.count));
        EXPECT_EQ(calls[0].closed, c.closed);
    }
    EXPECT_EQ(FattorePuntiCurva(grc, std::nan("")), 1);
}

// Points are handed over in view coordinates through the object's frame; a regular polygon
// starts on its frame's x axis.
TEST_F(CurveDrawers, PolygonStartsOnItsFrameAxisAndPointsGoThroughTheFrame) {
    Oggetto triangle(kTipoPoligono, {100, 100, 0});
    triangle.Reali({1}).Intero(104, 3);
    Poligono(grc, triangle.o);
    ASSERT_EQ(calls.size(), 1u);
    ASSERT_EQ(calls[0].points.size(), 3u);
    EXPECT_EQ(calls[0].closed, 2);
    EXPECT_NEAR(calls[0].points[0].x, 101, 1e-12);
    EXPECT_NEAR(calls[0].points[0].y, 100, 1e-12);
    EXPECT_NEAR(calls[0].points[1].x, 100 + std::cos(2 * kPi / 3), 1e-12);

    calls.clear();
    Oggetto turned(kTipoRettangolo, {50, 20, 0}, kPi / 2);
    turned.Reali({40, 10});
    Rettangolo(grc, turned.o);
    ASSERT_EQ(calls.size(), 1u);
    const Vettore3 expected[4] = {{50, 20, 0}, {50, 60, 0}, {40, 60, 0}, {40, 20, 0}};
    for (int32_t k = 0; k < 4; ++k) {
        EXPECT_NEAR(calls[0].points[k].x, expected[k].x, 1e-9) << k;
        EXPECT_NEAR(calls[0].points[k].y, expected[k].y, 1e-9) << k;
    }
    EXPECT_TRUE(InkNear(45, 60));

    // No sides, nothing drawn; a side count no drawing could hold is damaged data.
    calls.clear();
    AzzeraDatiInutilizzabili();
    triangle.Intero(104, 0);
    Poligono(grc, triangle.o);
    triangle.Intero(104, 0x7fffffff);
    Poligono(grc, triangle.o);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(ContaDatoInutilizzabile("Poligono"), 1);
}

// Circles and ellipses tell the thick polyline they are circles only while they are drawn.
TEST_F(CurveDrawers, CirclesAndEllipsesNameTheirTypeOnlyWhileDrawn) {
    Oggetto circle(kTipoCerchio, {100, 100, 0});
    circle.Reali({30});
    Oggetto ellipse(kTipoEllisse, {100, 100, 0});
    ellipse.Reali({30, 20});
    Cerchio(grc, circle.o);
    Ellisse(grc, ellipse.o);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].objectType, kTipoCerchio);
    EXPECT_EQ(calls[1].objectType, kTipoEllisse);
    EXPECT_EQ(Field<int32_t>(grc, kGRCTipoOggettoCorrente), 0);
}

std::vector<Elemento> FourKinds() {
    // A segment, a quadratic piece, an arc through three points and a cubic piece.
    return {{kElementoSegmento, {40, 0, 0}},
            {kElementoQSpline, {20, 20, 0, 40, 0, 0}},
            {kElementoArco, {20, 20, 0, 40, 0, 0}},
            {kElementoCSpline, {0, 20, 0, 20, 20, 0, 20, 0, 0}}};
}

// A polyline draws element by element with the fixed counts of its element kinds, each open and
// starting where the one before ended.
TEST_F(CurveDrawers, PolylineDrawsEachElementFromTheEndOfTheOneBefore) {
    PolilineaTest p(FourKinds(), {10, 50, 0});
    Polilinea(grc, p.o);
    ASSERT_EQ(calls.size(), 4u);
    const size_t counts[4] = {2, 51, 100, 51};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(calls[i].points.size(), counts[i]) << i;
        EXPECT_EQ(calls[i].closed, 1) << i;
        if (i > 0) {
            EXPECT_NEAR(calls[i].points.front().x, calls[i - 1].points.back().x, 1e-9) << i;
            EXPECT_NEAR(calls[i].points.front().y, calls[i - 1].points.back().y, 1e-9) << i;
        }
    }
    EXPECT_NEAR(calls[0].points[0].x, 10, 1e-12);
    EXPECT_NEAR(calls[3].points.back().x, 10 + 40 + 40 + 40 + 20, 1e-9);
    // Ink along the segment and on the top of the arc (a half circle of radius 20 from x = 90).
    EXPECT_TRUE(InkNear(30, 50));
    EXPECT_TRUE(InkNear(110, 70));
    EXPECT_TRUE(InkNear(110, 30) || InkNear(110, 70));
    EXPECT_TRUE(polygons().empty());
}

// Thin arcs and polylines inside the view are drawn in one pass, point by point into pixels and
// a polyline's elements as one run; an observer takes them the general way (list of points by
// list of points, element by element). Both set the same pixels, copied or XORed: arcs large,
// tiny and turning backwards, whole circles, polylines with elements that shrink to one pixel,
// that end on points sharing a pixel, that are of other kinds than segments (after segments
// too), in a turned frame, off the plane, with bodies longer than their kind's, reaching out of
// the view (and back in) or not a number.
TEST_F(CurveDrawers, OnePassDrawingSetsThePixelsOfTheGeneralWay) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Caso {
        std::vector<Elemento> elements;
        Vettore3 origin;
        double angle;
    };
    const std::vector<Caso> polylines = {
        {{{kElementoSegmento, {30, 0, 0}},
          {kElementoSegmento, {0, 0, 0}},
          {kElementoSegmento, {0.2, 0.1, 0}},
          {kElementoSegmento, {10, 17, 0}},
          {kElementoSegmento, {0.3, 0, 0}}},
         {20.4, 30.6, 0},
         0},
        {{{kElementoSegmento, {0.1, 0.2, 0}}, {kElementoSegmento, {0, 0, 0}}}, {57.4, 39.6, 0}, 0},
        {{{kElementoSegmento, {-12, 5, 0}}, {kElementoSegmento, {0, 0, 0}}, {kElementoSegmento, {3, -25, 0}}},
         {94.4, 48.6, 0},
         0},
        {FourKinds(), {131.4, 57.6, 0}, 0},
        {{{kElementoSegmento, {20.3, 3.1, 0}},
          {kElementoSegmento, {-7.7, 13.9, 2.5}},
          {kElementoSegmento, {9, 9, -1}}},
         {30.2, 150.7, 0.7},
         0.7},
        {{{kElementoSegmento, {11.1, -4.2, 0, 99}}, {kElementoSegmento, {6.6, 12.8, 0}}},
         {70.3, 170.1, 0},
         0},
        {{{kElementoSegmento, {12, 3, 0}},
          {kElementoArco, {10, 10, 0, 20, 0, 0}},
          {kElementoSegmento, {0, -9, 0}}},
         {100.6, 100.2, 0},
         0},
        {{{kElementoSegmento, {15, 2, 0}}, {kElementoSegmento, {30, 7, 0}}, {kElementoSegmento, {0, 20, 0}}},
         {180.4, 15.3, 0},
         0},
        {{{kElementoSegmento, {10, 0.4, 0}},
          {kElementoSegmento, {40, 5, 0}},
          {kElementoSegmento, {-40, 8, 0}},
          {kElementoSegmento, {-10, 3.3, 0}},
          {kElementoSegmento, {-5, -20, 0}}},
         {170.2, 100.3, 0},
         0},
        {{{kElementoSegmento, {8, 3, 0}}, {kElementoSegmento, {nan, 2, 0}}, {kElementoSegmento, {4, 9, 0}}},
         {150.5, 20.5, 0},
         0},
        {{{kElementoSegmento, {8, 3, 0}}, {kElementoSegmento, {5, 2, nan}}, {kElementoSegmento, {4, 9, 0}}},
         {160.5, 30.5, 0},
         0},
    };
    const OsservatoreCurve general = SetOsservatoreCurve(OsservatoreCurve{});
    const auto draw = [&](bool oneByOne) {
        SetOsservatoreCurve(oneByOne ? general : OsservatoreCurve{});
        PatBlt(dc, 0, 0, rendertest::kSide, rendertest::kSide, WHITENESS);
        for (const Caso& c : polylines) {
            PolilineaTest p(c.elements, c.origin, false, c.angle);
            Polilinea(grc, p.o);
        }
        // Centre, radius, start, sweep and the frame's turn (none for a frame the points need not
        // go through).
        const double arcs[][6] = {{120.3, 140.7, 40, 0.3, 2 * kPi, 0.4}, {60.5, 150.2, 0.6, 1, 4, 0},
                                  {150, 60, 7.3, 2, -3.5, 0.4},          {40, 120, 2, 0, 0, 0.4},
                                  {110.6, 80.3, 11.2, 5, -6, 0},         {170.1, 170.9, 3.3, 1, 2 * kPi, 0}};
        for (const auto& a : arcs) {
            Oggetto arc(kTipoArcoCerchio, {a[0], a[1], 0}, a[5]);
            arc.Reali({a[2], a[3], a[4]});
            ArcoCerchio(grc, arc.o);
        }
        // Centre, radius, the frame's turn and scale: whole circles close back on their first
        // pixel. Radii of several window diagonals get 200, 300 and 400 points; a frame scaled
        // down brings them back into the view.
        const double d = Diagonal();
        const double circles[][5] = {{90.2, 40.7, 25, 0, 1},
                                     {30.3, 30.8, 1.2, 0.4, 1},
                                     {160.5, 120.1, 9.7, 0, 1},
                                     {60.4, 60.2, 2.2 * d, 0, 0.05},
                                     {140.7, 50.3, 3.3 * d, 0.3, 0.03},
                                     {100.1, 150.6, 4.5 * d, 0, 0.02}};
        for (const auto& c : circles) {
            Oggetto circle(kTipoCerchio, {c[0], c[1], 0}, c[3]);
            const double k = c[4], cs = std::cos(c[3]) * k, sn = std::sin(c[3]) * k;
            const MatriceRotazione scaled{{cs, sn, 0, -sn, cs, 0, 0, 0, k}};
            std::memcpy(circle.o.fissa + kOffMatrice, &scaled, sizeof scaled);
            circle.Reali({c[2]});
            Cerchio(grc, circle.o);
        }
        std::vector<COLORREF> pixels;
        for (int32_t y = 0; y < rendertest::kSide; ++y)
            for (int32_t x = 0; x < rendertest::kSide; ++x)
                pixels.push_back(Pixel(x, y));
        return pixels;
    };
    for (const int32_t mode : {kModoOggetti, kModoElasticoXor}) {
        SCOPED_TRACE(mode);
        SetModeDraw(grc, mode);
        DeletePenLine(grc, pen);
        CreatePenLine(grc, pen);
        const std::vector<COLORREF> oneByOne = draw(true);
        EXPECT_EQ(draw(false), oneByOne);
        EXPECT_LT(std::count(oneByOne.begin(), oneByOne.end(), kWhite),
                  rendertest::kSide * rendertest::kSide - 400);
    }
    SetOsservatoreCurve(general);
}

// Arcs and circles drawn in one pass, with their pixels set straight into the picture where the
// context allows it, set the pixels of the general way: radii from under a pixel (every point on
// one pixel) through steps of one to a few pixels to steps longer than four, counts of 300 and 400
// points whose runs are cut into parts, and contexts with an origin, a clip of one rectangle that
// some curves cross, and the XOR mode. Each curve is drawn alone on white, and reports the same
// changed rectangle of the back buffer.
TEST_F(CurveDrawers, OnePassArcsAndCirclesOfEverySizeSetThePixelsOfTheGeneralWay) {
    struct Curva {
        bool circle;
        double x, y, r, start, sweep, scale;
    };
    std::vector<Curva> curves;
    for (double r = 0.15; r < 96; r *= 1.17) {
        curves.push_back({true, 100.3, 99.6, r, 0, 0, 1});
        curves.push_back({false, 99.8, 100.4, r, 0.7, r < 20 ? 2 * kPi : -4.1, 1});
    }
    // Radii of 3.2 and 4.3 window diagonals get 300 and 400 points; the frame scales them down to
    // 40 to 62 pixels, where the run's count of distinct pixels passes 256 and the run is drawn in
    // parts. Open arcs of 55 pixels sweeping 4 to 4.4 include runs of exactly 256 pixels, whose
    // last part is their last pixel alone.
    const double d = Diagonal();
    for (double pixels = 40; pixels < 62; pixels += 0.45)
        for (const double diagonals : {3.2, 4.3}) {
            const double r = diagonals * d;
            curves.push_back({true, 100.2, 100.7, r, 0, 0, pixels / r});
            curves.push_back({false, 100.6, 99.3, r, 1.1, 5.3, pixels / r});
        }
    for (double sweep = 4; sweep < 4.4; sweep += 0.01)
        curves.push_back({false, 100.6, 99.3, 4.3 * d, 1.1, sweep, 55 / (4.3 * d)});
    struct Contesto {
        const char* name;
        POINT viewport;
        bool clip, xorMode;
    };
    const Contesto contexts[] = {{"plain", {0, 0}, false, false},
                                 {"viewport origin", {9, -4}, false, false},
                                 {"clip", {0, 0}, true, false},
                                 {"xor", {0, 0}, false, true}};
    const OsservatoreCurve general = SetOsservatoreCurve(OsservatoreCurve{});
    // The pixels gathered with the vector units (where the processor has them) and one by one.
    for (const bool wide : {true, false}) {
        const bool vector = CurvePuntiLarghi(wide);
        for (const Contesto& context : contexts) {
            SCOPED_TRACE(testing::Message() << context.name << (vector ? ", vector" : ", one by one"));
            SetModeDraw(grc, context.xorMode ? kModoElasticoXor : kModoOggetti);
            DeletePenLine(grc, pen);
            CreatePenLine(grc, pen);
            SetViewportOrgEx(dc, context.viewport.x, context.viewport.y, nullptr);
            const HRGN region = CreateRectRgn(30, 25, 170, 182);
            SelectClipRgn(dc, context.clip ? region : 0);
            for (const Curva& c : curves) {
                SCOPED_TRACE(testing::Message()
                             << (c.circle ? "circle " : "arc ") << c.r << " scaled " << c.scale);
                const auto draw = [&](bool oneByOne) {
                    SetOsservatoreCurve(oneByOne ? general : OsservatoreCurve{});
                    PatBlt(dc, -20, -20, rendertest::kSide + 40, rendertest::kSide + 40, WHITENESS);
                    TakeRasterDCDirtyRect(dc);
                    DrawCircleOrArc(c.circle, c.x, c.y, c.r, c.start, c.sweep, c.scale);
                    // World (x, y) lands on pixel (x, 199 - y).
                    Disegno drawn{{}, TakeRasterDCDirtyRect(dc)};
                    const double half = c.r * c.scale + 3;
                    for (auto y = static_cast<int32_t>(199 - c.y - half); y <= 199 - c.y + half; ++y)
                        for (auto x = static_cast<int32_t>(c.x - half); x <= c.x + half; ++x)
                            drawn.pixels.push_back(Pixel(x, y));
                    return drawn;
                };
                ExpectSameDrawing(draw(false), draw(true));
                if (HasFatalFailure()) return;
            }
            SelectClipRgn(dc, 0);
            DeleteObject(region);
        }
    }
    CurvePuntiLarghi(true);
    SetViewportOrgEx(dc, 0, 0, nullptr);
    SetOsservatoreCurve(general);
}

// Arcs and circles that cross the edges of the picture, or reach past it where the view does, set
// their runs of points straight into the picture's words, clipped pixel by pixel: the same pixels,
// and the same changed rectangle, as the line drawer sets where it must draw them itself (under a
// clip region of two rectangles: the whole picture but its last pixel). Centres on and about each
// edge, radii from a few pixels to half the picture, under view origins that move the view past
// the picture and under a clip of one rectangle.
TEST_F(CurveDrawers, CurvesCrossingThePictureEdgesSetThePixelsOfTheLineDrawer) {
    struct Contesto {
        const char* name;
        POINT viewport;
        bool clip;
    };
    const Contesto contexts[] = {{"plain", {0, 0}, false},
                                 {"viewport origin", {9, -4}, false},
                                 {"other viewport origin", {-7, 6}, false},
                                 {"clip", {0, 0}, true}};
    const int32_t last = rendertest::kSide - 1;
    const OsservatoreCurve observer = SetOsservatoreCurve(OsservatoreCurve{});
    for (const Contesto& context : contexts) {
        SCOPED_TRACE(context.name);
        SetViewportOrgEx(dc, context.viewport.x, context.viewport.y, nullptr);
        for (const double r : {2.3, 6.8, 17.5, 41.2, 97.9})
            for (const double across : {-3.4, -0.6, 0.3, 2.7, 8.1})
                for (int32_t edge = 0; edge < 4; ++edge) {
                    // Centre across the edge from the picture's inside, a third of the way along.
                    const double along = 66.7 + 7.1 * edge;
                    const double x = edge == 0 ? -across : edge == 1 ? last + across : along;
                    const double y = edge == 2 ? -across : edge == 3 ? last + across : along;
                    SCOPED_TRACE(testing::Message() << "radius " << r << " edge " << edge << " across " << across);
                    const auto both = [&](bool lineDrawer) {
                        HRGN region = CreateRectRgn(0, 0, rendertest::kSide, rendertest::kSide);
                        if (context.clip) {
                            const HRGN inner = CreateRectRgn(20, 15, 180, 190);
                            CombineRgn(region, region, inner, RGN_AND);
                            DeleteObject(inner);
                        }
                        if (lineDrawer) {
                            const HRGN corner = CreateRectRgn(last, last, last + 1, last + 1);
                            CombineRgn(region, region, corner, RGN_DIFF);
                            DeleteObject(corner);
                        }
                        SelectClipRgn(dc, 0);
                        PatBlt(dc, -20, -20, rendertest::kSide + 40, rendertest::kSide + 40, WHITENESS);
                        SelectClipRgn(dc, region);
                        DeleteObject(region);
                        TakeRasterDCDirtyRect(dc);
                        DrawCircleOrArc(true, x, y, r, 0, 0);
                        DrawCircleOrArc(false, x, y, r * 0.8, 0.3 + edge, edge % 2 == 0 ? 4.4 : -2.9);
                        // Every pixel of the picture but the last, which only one of the two may
                        // set (read through the view origin: logical pixels).
                        Disegno drawn{{}, TakeRasterDCDirtyRect(dc)};
                        const POINT o = context.viewport;
                        for (int32_t py = 0; py <= last; ++py)
                            for (int32_t px = 0; px <= last; ++px)
                                drawn.pixels.push_back(px == last && py == last ? kWhite
                                                                                : Pixel(px - o.x, py - o.y));
                        return drawn;
                    };
                    ExpectSameDrawing(both(false), both(true));
                    if (HasFatalFailure()) return;
                }
    }
    SelectClipRgn(dc, 0);
    SetViewportOrgEx(dc, 0, 0, nullptr);
    SetOsservatoreCurve(observer);
}

// An element of an unknown kind is reported and contributes nothing; the next one is drawn from
// where the last known element ended. Element data beyond the variable part ends the polyline.
// An element of a kind no reader knows comes from a damaged file: what comes before it is drawn,
// the rest is skipped with one report, never through the fatal path.
TEST_F(CurveDrawers, UnknownPolylineElementIsReportedAndEndsTheDrawing) {
    testsupport::FatalErrorRecorder fatal;
    AzzeraDatiInutilizzabili();
    PolilineaTest p({{kElementoSegmento, {40, 0, 0}}, {999, {7, 7, 7}}, {kElementoSegmento, {0, 40, 0}}},
                    {10, 10, 0});
    Polilinea(grc, p.o);
    EXPECT_TRUE(fatal.empty()) << fatal.last();
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_EQ(ContaDatoInutilizzabile("Polilinea_Elementi"), 1);
    EXPECT_FALSE(InkNear(50, 40));

    calls.clear();
    AzzeraDatiInutilizzabili();
    PolilineaTest q({{kElementoSegmento, {40, 0, 0}}, {kElementoSegmento, {0, 40, 0}}}, {10, 10, 0});
    const int32_t truncated = q.o.dimVariabile - 8; // the last body runs past the data
    std::memcpy(q.o.fissa + kOffPolilineaDimVariabile, &truncated, 4);
    Polilinea(grc, q.o);
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_EQ(ContaDatoInutilizzabile("Polilinea_Elementi"), 1);
    const int32_t hostile = 0x10000000; // more headers than the data holds
    std::memcpy(q.o.fissa + kOffPolilineaNumElementi, &hostile, 4);
    Polilinea(grc, q.o);
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_EQ(ContaDatoInutilizzabile("Polilinea_Elementi"), 2);
    EXPECT_TRUE(fatal.empty()) << fatal.last();
}

// An open polyline of three thick elements has the style's cap at its two ends only, every
// element carries its own widths while drawn, and the pen state is put back after.
TEST_F(CurveDrawers, OpenPolylineCapsItsEndsAndLoadsEachElementsWidths) {
    PolilineaTest p({{kElementoSegmento, {40, 0, 0}}, {kElementoSegmento, {0, 40, 0}}, {kElementoSegmento, {40, 0, 0}}},
                    {10, 10, 0});
    p.Larghezze({2, 2, 2, 4, 4, 4});
    SetField<int32_t>(grc, kGRCAttributoSpessori, 1);
    SetField<int32_t>(grc, kGRCTipoLinea, kLineaContinuaSpessa);
    SetField<int32_t>(grc, kGRCTipoLineaSalvato, kLineaContinuaSpessa);
    SetField<double>(grc, kGRCSpessore, 2);
    SetField<int32_t>(grc, kGRCCapoSegmento, 2);
    SetField<int32_t>(grc, kGRCCapoIniziale, 2);
    SetField<int32_t>(grc, kGRCCapoFinale, 2);
    SetField<int32_t>(grc, kGRCGiunzione, 3);
    Polilinea(grc, p.o);
    const auto lines = this->lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].startCap, 2);
    EXPECT_EQ(lines[0].endCap, 0);
    EXPECT_EQ(lines[1].startCap, 0);
    EXPECT_EQ(lines[1].endCap, 0);
    EXPECT_EQ(lines[2].startCap, 0);
    EXPECT_EQ(lines[2].endCap, 2);
    EXPECT_EQ(lines[1].startWidth, 2);
    EXPECT_EQ(lines[1].endWidth, 4);
    EXPECT_EQ(Field<int32_t>(grc, kGRCCapoIniziale), 2);
    EXPECT_EQ(Field<int32_t>(grc, kGRCCapoFinale), 2);
    // Element 1 ends with 2 and element 2 starts with 2: joined; element 2 ends with 4 and
    // element 3 starts with 4: joined with width 4, a six-point mitre at the right angle.
    const auto joins = polygons();
    ASSERT_EQ(joins.size(), 2u);
    EXPECT_EQ(joins[0].points.size(), 6u);
    EXPECT_EQ(joins[1].width, 4);
    EXPECT_EQ(Field<double>(grc, kGRCSpessore), 2);
}

// A closed thick polyline keeps every element open, caps none of them, and is joined at every
// shared point, the last element to the first included.
TEST_F(CurveDrawers, ClosedThickPolylineJoinsTheLastElementToTheFirst) {
    PolilineaTest p({{kElementoSegmento, {40, 0, 0}}, {kElementoSegmento, {0, 40, 0}}, {kElementoSegmento, {-40, -40, 0}}},
                    {10, 10, 0}, true);
    SetField<int32_t>(grc, kGRCTipoLinea, kLineaContinuaSpessa);
    SetField<double>(grc, kGRCSpessore, 2);
    SetField<int32_t>(grc, kGRCCapoSegmento, 1);
    SetField<int32_t>(grc, kGRCGiunzione, 1);
    Polilinea(grc, p.o);
    const auto lines = this->lines();
    ASSERT_EQ(lines.size(), 3u);
    for (const Chiamata& l : lines) {
        EXPECT_EQ(l.closed, 1);
        EXPECT_EQ(l.startCap, 0);
        EXPECT_EQ(l.endCap, 0);
    }
    const auto joins = polygons();
    ASSERT_EQ(joins.size(), 3u);
    // The last join is the bevel at the polyline's start, (10, 10).
    Vettore3 centre{0, 0, 0};
    for (const Vettore3& v : joins[2].points)
        centre.x += v.x / 4, centre.y += v.y / 4;
    EXPECT_NEAR(centre.x, 10, 1e-9);
    EXPECT_NEAR(centre.y, 10, 1e-9);

    // Thin, the same polyline has no joins.
    calls.clear();
    SetField<int32_t>(grc, kGRCTipoLinea, kLineaContinuaSottile);
    SetField<double>(grc, kGRCSpessore, 0);
    Polilinea(grc, p.o);
    EXPECT_TRUE(polygons().empty());
    EXPECT_TRUE(InkNear(30, 30));
}

// The join of two elements is drawn only when the end width of the one before matches the start
// width of the next; the pen width comes back after.
TEST_F(CurveDrawers, ElementsOfDifferentWidthsGetNoJoin) {
    PolilineaTest p({{kElementoSegmento, {40, 0, 0}}, {kElementoSegmento, {0, 40, 0}}}, {10, 10, 0});
    SetField<double>(grc, kGRCSpessore, 1);
    SetField<int32_t>(grc, kGRCGiunzione, 1);
    const Vettore3 join[3] = {{10, 10, 0}, {50, 10, 0}, {50, 50, 0}};
    struct Case {
        std::vector<double> widths;
        size_t joins;
        double width;
    } cases[] = {
        {{0.5, 0.5, 0.6, 0.6}, 0, 0},
        {{0.5, 0.5, 0.50001, 0.7}, 1, 0.5},
        {{0, 0, 0, 0}, 1, 1},  // no widths of their own: the pen width on both sides
        {{0, 0, 0.6, 0.6}, 0, 0}, // the pen width (1) before, 0.6 after
    };
    for (const Case& c : cases) {
        calls.clear();
        p.Larghezze({c.widths[0], c.widths[1], c.widths[2], c.widths[3]});
        GiunzioneElementi(grc, p.o, join, 2, 2);
        ASSERT_EQ(polygons().size(), c.joins) << c.widths[2];
        if (c.joins) {
            EXPECT_EQ(polygons()[0].width, c.width);
        }
        EXPECT_EQ(Field<double>(grc, kGRCSpessore), 1);
    }
}

// The join polygons by join code: none, bevel, round, mitre, and the bevel in place of a mitre
// longer than the program's limit.
TEST_F(CurveDrawers, JoinPolygonsFollowTheJoinCode) {
    Vettore3 out[32];
    int32_t count = -1;
    const Vettore3 A{0, 0, 0}, B{10, 0, 0}, up{10, 10, 0};
    SetField<int32_t>(grc, kGRCGiunzione, 0);
    Polilinea_LineJoin(grc, A, B, up, 1, out, count);
    EXPECT_EQ(count, 0);

    SetField<int32_t>(grc, kGRCGiunzione, 1);
    Polilinea_LineJoin(grc, A, B, up, 1, out, count);
    ASSERT_EQ(count, 4);
    const Vettore3 bevel[4] = {{10, 1, 0}, {9, 0, 0}, {11, 0, 0}, {10, -1, 0}};
    for (int32_t k = 0; k < 4; ++k)
        EXPECT_NEAR(std::hypot(out[k].x - bevel[k].x, out[k].y - bevel[k].y), 0, 1e-12) << k;

    SetField<int32_t>(grc, kGRCGiunzione, 2);
    Polilinea_LineJoin(grc, A, B, up, 1, out, count);
    ASSERT_EQ(count, 32);
    for (int32_t k = 0; k < 32; ++k)
        EXPECT_NEAR(std::hypot(out[k].x - 10, out[k].y), 1, 1e-12) << k;
    EXPECT_NEAR(out[0].y, -1, 1e-12);  // starts on the right side of the first element
    EXPECT_NEAR(out[15].x, 11, 1e-12); // and turns a quarter to the right side of the second

    // A left turn of 90 degrees: the outer corner (11, -1) of the mitre.
    SetField<int32_t>(grc, kGRCGiunzione, 3);
    Polilinea_LineJoin(grc, A, B, up, 1, out, count);
    ASSERT_EQ(count, 6);
    const Vettore3 mitre[6] = {{10, -1, 0}, {11, -1, 0}, {11, 0, 0}, {9, 0, 0}, {9, 1, 0}, {10, 1, 0}};
    for (int32_t k = 0; k < 6; ++k)
        EXPECT_NEAR(std::hypot(out[k].x - mitre[k].x, out[k].y - mitre[k].y), 0, 1e-12) << k;

    // A turn of 170 degrees needs a mitre of tan(85°) ≈ 11.4 half widths: bevel.
    const double a = 170 * kPi / 180;
    const Vettore3 back{10 + 10 * std::cos(a), 10 * std::sin(a), 0};
    Polilinea_LineJoin(grc, A, B, back, 1, out, count);
    EXPECT_EQ(count, 4);
    const double b = 160 * kPi / 180;
    Polilinea_LineJoin(grc, A, B, {10 + 10 * std::cos(b), 10 * std::sin(b), 0}, 1, out, count);
    EXPECT_EQ(count, 6);

    testsupport::FatalErrorRecorder fatal;
    SetField<int32_t>(grc, kGRCGiunzione, 7);
    Polilinea_LineJoin(grc, A, B, up, 1, out, count);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(fatal.last(), "Polilinea_LineJoin");
}

// The pick purposes run through the same drawers: a circle touches a box on its rim and not one
// at its centre; a rectangle is inside a box only when the whole of it is.
TEST_F(CurveDrawers, PickPurposesAnswerThroughTheSameDrawers) {
    Oggetto circle(kTipoCerchio, {100, 100, 0});
    circle.Reali({50});
    const auto drawCircle = [&] { Cerchio(grc, circle.o); };
    EXPECT_EQ(Pick(kScopoTocca, MakeBox(145, 95, 155, 105), drawCircle), 1);
    EXPECT_EQ(Pick(kScopoTocca, MakeBox(95, 95, 105, 105), drawCircle), 0);

    Oggetto rect(kTipoRettangolo, {30, 40, 0});
    rect.Reali({100, 60});
    const auto drawRect = [&] { Rettangolo(grc, rect.o); };
    EXPECT_EQ(Pick(kScopoInterno, MakeBox(20, 30, 140, 110), drawRect), 1);
    EXPECT_EQ(Pick(kScopoInterno, MakeBox(20, 30, 120, 110), drawRect), 0);

    PolilineaTest p(FourKinds(), {10, 50, 0});
    const auto drawPolyline = [&] { Polilinea(grc, p.o); };
    EXPECT_EQ(Pick(kScopoTocca, MakeBox(105, 65, 115, 75), drawPolyline), 1); // top of the arc
    EXPECT_EQ(Pick(kScopoTocca, MakeBox(105, 45, 115, 55), drawPolyline), 0); // inside the arc
    EXPECT_EQ(Pick(kScopoInterno, MakeBox(0, 20, 190, 80), drawPolyline), 1);
    EXPECT_EQ(Inked(), 0);
}

RecordStilePunto Stile(int32_t ty, double dm, uint8_t md = 0) {
    RecordStilePunto s{};
    s.dm = dm;
    s.TY = ty;
    s.MD = md;
    s.F1 = 50;
    s.F2 = 100;
    return s;
}

// Point symbols by type: strokes of two points handed over open, shapes closed.
TEST_F(CurveDrawers, PointSymbolsDrawTheirPartsByType) {
    struct Case {
        int32_t ty;
        std::vector<size_t> parts; // point counts of the calls; closed shapes have 4 or 40
    } cases[] = {
        {1, {2}}, {2, {2, 2}}, {3, {2, 2}}, {4, {40}}, {5, {4}}, {6, {4}},
        {7, {2, 40}}, {8, {2, 4}}, {9, {2, 4}}, {10, {2, 2, 40}}, {12, {2, 2, 4}},
        {13, {2, 2, 40}}, {15, {2, 2, 4}},
    };
    Oggetto point(kTipoPunto, {100, 100, 0});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ty);
        calls.clear();
        Punto(grc, point.o, Stile(c.ty, 20));
        ASSERT_EQ(calls.size(), c.parts.size());
        for (size_t k = 0; k < c.parts.size(); ++k) {
            EXPECT_EQ(calls[k].points.size(), c.parts[k]) << k;
            EXPECT_EQ(calls[k].closed, c.parts[k] == 2 ? 1 : 2) << k;
        }
    }
    // Sizes: A = 10 (F1 50 % of dm 20), B = 20. The cross of A reaches 5 sin 45° along each axis.
    calls.clear();
    Punto(grc, point.o, Stile(3, 20));
    EXPECT_NEAR(calls[0].points[1].x - 100, 5 * std::sin(kPi / 4), 1e-12);
    calls.clear();
    Punto(grc, point.o, Stile(13, 20));
    EXPECT_NEAR(calls[0].points[1].x - 100, 0.353553 * 20, 1e-12);
    EXPECT_NEAR(calls[2].points[0].x - 100, 5, 1e-12); // circle of diameter A
    calls.clear();
    Punto(grc, point.o, Stile(6, 20));
    EXPECT_NEAR(calls[0].points[1].x - 100, 0.707107 * 10, 1e-12);
    // The dot is one and a half pixels long.
    calls.clear();
    Punto(grc, point.o, Stile(1, 20));
    EXPECT_NEAR(calls[0].points[1].x - calls[0].points[0].x, 1.5, 1e-9);
    EXPECT_TRUE(InkNear(100, 100));
}

// A filled shape is filled once; a thin pen does not outline it again, a thick one does, and a
// rubber band (colour mode 4) only outlines it. The fill mode comes back after.
TEST_F(CurveDrawers, FilledPointShapesAreOutlinedOnlyWhenThick) {
    Oggetto point(kTipoPunto, {100, 100, 0});
    const RecordStilePunto filled = Stile(8, 20, 2);
    SetField<int32_t>(grc, kGRCModoRiempimento, 0);
    Punto(grc, point.o, filled);
    ASSERT_EQ(calls.size(), 2u); // the dot, then the filled square
    EXPECT_TRUE(calls[1].polygon);
    EXPECT_EQ(calls[1].fillMode, 2);
    EXPECT_EQ(Field<int32_t>(grc, kGRCModoRiempimento), 0);

    calls.clear();
    SetField<int32_t>(grc, kGRCTipoLinea, kLineaContinuaSpessa);
    Punto(grc, point.o, filled);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_TRUE(calls[1].polygon);
    EXPECT_FALSE(calls[2].polygon);
    EXPECT_EQ(calls[2].closed, 2);

    calls.clear();
    SetField<int32_t>(grc, kGRCTipoLinea, kLineaContinuaSottile);
    SetField<int32_t>(grc, kGRCModoColore, 4);
    Punto(grc, point.o, filled);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_FALSE(calls[1].polygon);
    EXPECT_EQ(calls[1].closed, 2);
}

TEST_F(CurveDrawers, PointSymbolTypeOutsideTheTableIsReportedAsDamagedDataAndDrawsNothing) {
    testsupport::FatalErrorRecorder fatal;
    AzzeraDatiInutilizzabili();
    Oggetto point(kTipoPunto, {100, 100, 0});
    for (const int32_t ty : {0, 16, -3})
        Punto(grc, point.o, Stile(ty, 20));
    EXPECT_TRUE(fatal.empty()) << fatal.last();
    EXPECT_EQ(ContaDatoInutilizzabile("Punto"), 3);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(Inked(), 0);
}

// A touch pick that hits the first stroke of a symbol is not undone by the parts after it.
TEST_F(CurveDrawers, PointSymbolAnswersTouchPicks) {
    Oggetto point(kTipoPunto, {100, 100, 0});
    const auto draw = [&] { Punto(grc, point.o, Stile(10, 20)); };
    EXPECT_EQ(Pick(kScopoTocca, MakeBox(96, 96, 104, 104), draw), 1);
    EXPECT_EQ(Pick(kScopoTocca, MakeBox(150, 150, 160, 160), draw), 0);
    EXPECT_EQ(Pick(kScopoInterno, MakeBox(80, 80, 120, 120), draw), 1);
}

// The point style brought to the view: size by the view scale unless kept in paper units, the
// symbol's width dropped where it shows below a pixel or widths are not shown.
TEST_F(CurveDrawers, PointStyleScalesToTheView) {
    struct Case {
        const char* name;
        uint8_t md;
        int32_t sizes, widths;
        uint8_t fs;
        double dm;
        double factor;
        double wantDm;
        uint8_t wantFs;
    } cases[] = {
        {"world size", 0, 1, 1, 200, 20 * kPixel, 1, 20, 200},
        {"object factor", 0, 1, 1, 200, 20 * kPixel, 2, 40, 200},
        {"paper size kept", 1, 1, 1, 4, 0.003, 1, 0.003, 0},
        {"paper size without the switch", 1, 0, 1, 200, 20 * kPixel, 1, 20, 200},
        {"widths off", 0, 1, 0, 200, 20 * kPixel, 1, 20, 0},
        {"below a pixel", 0, 1, 1, 50, 20 * kPixel, 1, 20, 0},
        {"over a pixel", 0, 1, 1, 120, 20 * kPixel, 1, 20, 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetField<int32_t>(grc, kGRCAttributoDimensioni, c.sizes);
        SetField<int32_t>(grc, kGRCAttributoSpessori, c.widths);
        RecordStilePunto s = Stile(2, c.dm, c.md);
        s.FS = c.fs;
        ScalaStilePunto(grc, s, c.factor);
        EXPECT_NEAR(s.dm, c.wantDm, 1e-9);
        EXPECT_EQ(s.FS, c.wantFs);
    }
    // FS 4 on dm 1: a symbol line 0.002 wide, round capped and filled; FS 0 draws thin.
    RecordStilePunto s = Stile(2, 1);
    s.FS = 4;
    StileLineaPunto(grc, s);
    EXPECT_NEAR(Field<double>(grc, kGRCSpessore), 0.002, 1e-15);
    EXPECT_EQ(Field<int32_t>(grc, kGRCTipoLinea), kLineaContinuaSpessa);
    EXPECT_EQ(Field<int32_t>(grc, kGRCCapoSegmento), 2);
    EXPECT_EQ(Field<int32_t>(grc, kGRCGiunzione), 3);
    EXPECT_EQ(Field<int32_t>(grc, kGRCModoRiempimento), 1);
    s.FS = 0;
    StileLineaPunto(grc, s);
    EXPECT_EQ(Field<int32_t>(grc, kGRCTipoLinea), kLineaContinuaSottile);
}

// A drawing module repainted through the object dispatch: arcs, circles, polylines and points
// appear with their colour and line styles.
class RepaintCurves : public ::testing::Test {
  protected:
    void SetUp() override {
        CreateDocumento(document);
        InsertNewModulo(document, drawing, kModuloDisegno, u"Disegno");
        ASSERT_NE(drawing, nullptr);
        dc = CreateRasterDC(rendertest::kSide, rendertest::kSide);
        SetDeviceGRC(drawing->grc, dc, 0);
        rendertest::SetWindow(drawing->grc, rendertest::kSide, rendertest::kSide);
        const double origin[3] = {0.0, 0.0, kPixel};
        SetVistaGRC(drawing->grc, origin, 11);
    }
    void TearDown() override {
        DeleteDC(dc);
        TerminateDocumento(document);
    }
    // Gives the object a black colour and, when it has one, a thin continuous line style of its
    // own, and packs it into the module.
    void Add(OggettoEspanso& o, uint8_t lineType = 1) {
        const LayoutOggetto* layout = LayoutTipoOggetto(o.tipo);
        const RecordStileColore colour{0, 0};
        std::memcpy(o.fissa + layout->slot[kIndiceColore], &colour, sizeof colour);
        if (layout->slot[kIndiceLinea] >= 0) {
            RecordStileLinea style;
            InitStileLinea(style);
            style.TY = lineType;
            std::memcpy(o.fissa + layout->slot[kIndiceLinea], &style, sizeof style);
        }
        o.codice = drawing->oggetti.count + 1;
        DescrittoreOggetto d{};
        uint8_t* block = nullptr;
        Allocate(block, 64);
        ComprimiOggetto(o, d, block);
        BoxElementIns(drawing->oggetti, drawing->oggetti.count + 1, &d, block);
        Deallocate(block);
    }
    void Draw() {
        const RecordRidisegno request = {0, 0, 0, 0, 0, 0, 0, 0};
        OnDrawMD(document, *drawing, request);
        for (int32_t p = 1; p <= drawing->oggetti.count; ++p)
            DisegnaOggettoCDM(document, *drawing, p);
        OnDrawMDEnd(document, *drawing, request);
    }
    bool Ink(int32_t x, int32_t y) const { return GetPixel(dc, x, 199 - y) != kWhite; }
    RecordDocumento document{};
    RecordModulo* drawing = nullptr;
    HDC dc = 0;
};

TEST_F(RepaintCurves, ModuleRepaintShowsArcsCirclesPolylinesAndPoints) {
    testsupport::FatalErrorRecorder fatal;
    Oggetto arc(kTipoArcoCerchio, {60, 60, 0});
    arc.Reali({40, 0, kPi});
    Add(arc.o);
    Oggetto circle(kTipoCerchio, {150, 150, 0});
    circle.Reali({30});
    Add(circle.o);
    PolilineaTest polyline({{kElementoSegmento, {60, 0, 0}}, {kElementoArco, {20, 20, 0, 40, 0, 0}}}, {20, 160, 0});
    Add(polyline.o);
    Oggetto point(kTipoPunto, {150, 40, 0});
    RecordStilePunto symbol{};
    symbol.dm = 20 * kPixel; // 20 pixels once scaled to the view
    symbol.TY = 2;           // a plus of F1 = 50 %: 10 pixels across
    symbol.F1 = 50;
    std::memcpy(point.o.fissa + LayoutTipoOggetto(kTipoPunto)->slot[kIndicePunto], &symbol, sizeof symbol);
    Add(point.o);
    Draw();
    EXPECT_TRUE(fatal.empty()) << fatal.last();
    EXPECT_TRUE(Ink(60, 100));  // top of the arc
    EXPECT_TRUE(Ink(20, 62));   // near its left end
    EXPECT_FALSE(Ink(60, 20));  // no lower half
    EXPECT_TRUE(Ink(180, 150)); // the circle's rim
    EXPECT_TRUE(Ink(150, 120));
    EXPECT_FALSE(Ink(150, 150));
    EXPECT_TRUE(Ink(50, 160));  // the polyline's segment
    EXPECT_TRUE(Ink(100, 180)); // the top of its arc
    EXPECT_TRUE(Ink(146, 40));  // the plus
    EXPECT_TRUE(Ink(150, 44));
    EXPECT_FALSE(Ink(158, 40));
    EXPECT_FALSE(Ink(144, 44));
}

TEST_F(RepaintCurves, PointStyleNumberLoadsTheTableEntry) {
    AddStandardStiliModulo(*drawing);
    const Box& points = drawing->stili[kIndicePunto].voci;
    ASSERT_GT(points.count, 0);
    const int32_t code = reinterpret_cast<const BoxElementHead*>(BoxElementAt(points, 1))->code;
    Oggetto point(kTipoPunto, {100, 100, 0});
    point.Intero(LayoutTipoOggetto(kTipoPunto)->riferimento[kIndicePunto], code);
    RecordStilePunto own{};
    own.TY = 99; // would be fatal if drawn: the table entry must replace it
    std::memcpy(point.o.fissa + LayoutTipoOggetto(kTipoPunto)->slot[kIndicePunto], &own, sizeof own);
    Add(point.o);
    testsupport::FatalErrorRecorder fatal;
    AzzeraDatiInutilizzabili();
    Draw();
    EXPECT_TRUE(fatal.empty()) << fatal.last();
    EXPECT_EQ(ContaDatoInutilizzabile("PointerStile"), 0);
}

} // namespace

namespace {

// Sizes that are not numbers or overflow come from damaged files: nothing is drawn from them,
// and nothing fails.
TEST_F(CurveDrawers, NonFiniteSizesDrawNothingAndFailNothing) {
    testsupport::FatalErrorRecorder fatal;
    const double nan = std::nan(""), inf = HUGE_VAL;
    for (const double r : {nan, inf, -inf, 1e300}) {
        Oggetto circle(kTipoCerchio, {100, 100, 0});
        circle.Reali({r});
        Cerchio(grc, circle.o);
        Oggetto ellipse(kTipoEllisse, {100, 100, 0});
        ellipse.Reali({r, 10});
        Ellisse(grc, ellipse.o);
        Oggetto arc(kTipoArcoCerchio, {100, 100, 0});
        arc.Reali({r, 0, 1});
        ArcoCerchio(grc, arc.o);
        Oggetto line(kTipoRetta, {r, 0, 0});
        line.Reali({10, 10, 0});
        Retta(grc, line.o);
        Oggetto point(kTipoPunto, {100, 100, 0});
        Punto(grc, point.o, Stile(4, r));
    }
    EXPECT_TRUE(fatal.empty()) << fatal.last();
    EXPECT_EQ(Inked(), 0);
}

// Arcs whose start or sweep is not a number, or whose last angle overflows, come from damaged
// files: drawn in one pass (no observer), with and without the vector units, in the plain picture
// and under a clip, they set no word outside the picture (before, their pixels lay anywhere and
// the run's words were set without a test, ending the program) and ink only about their circle.
TEST_F(CurveDrawers, ArcAnglesThatAreNotNumbersSetNoPixelOutsideTheirCircle) {
    testsupport::FatalErrorRecorder fatal;
    const double nan = std::nan(""), inf = HUGE_VAL;
    const struct {
        double start, sweep;
    } angles[] = {{nan, 1}, {inf, 1}, {-inf, 1}, {0, nan}, {0, inf}, {1e308, 1e308}, {-1e308, -1e308}};
    const OsservatoreCurve general = SetOsservatoreCurve(OsservatoreCurve{});
    const HRGN region = CreateRectRgn(30, 25, 170, 182);
    for (const bool wide : {true, false}) {
        CurvePuntiLarghi(wide);
        for (const bool clip : {false, true}) {
            for (const auto& a : angles) {
                SCOPED_TRACE(testing::Message() << "start " << a.start << " sweep " << a.sweep
                                                << (wide ? " wide" : "") << (clip ? " clipped" : ""));
                PatBlt(dc, 0, 0, rendertest::kSide, rendertest::kSide, WHITENESS);
                SelectClipRgn(dc, clip ? region : 0);
                DrawCircleOrArc(false, 100, 100, 20, a.start, a.sweep);
                // Every pixel is read, the clip's outside too.
                SelectClipRgn(dc, 0);
                for (int32_t y = 0; y < rendertest::kSide; ++y)
                    for (int32_t x = 0; x < rendertest::kSide; ++x)
                        if (Pixel(x, y) != kWhite) {
                            ASSERT_LE(std::hypot(x - 100, y - 99), 22) << x << "," << y;
                        }
            }
        }
    }
    DeleteObject(region);
    CurvePuntiLarghi(true);
    SetOsservatoreCurve(general);
    EXPECT_TRUE(fatal.empty()) << fatal.last();
}

} // namespace

namespace {

// Lines with a width go to the thick drawers: a circle becomes a band, a filled point square is
// solid inside, and a thick polyline is joined at its corner.
TEST_F(CurveDrawers, ThickCurvesDrawBandsAndFilledShapes) {
    testsupport::FatalErrorRecorder fatal;
    DeletePenLine(grc, pen);
    SetField<int32_t>(grc, kGRCModoRiempimento, 1);
    SetField<int32_t>(grc, kGRCColoreBordo, 0);
    SetField<int32_t>(grc, kGRCTipoLinea, kLineaContinuaSpessa);
    SetField<double>(grc, kGRCSpessore, 6);
    SetField<int32_t>(grc, kGRCGiunzione, 3);
    CreatePenLine(grc, pen);
    Oggetto circle(kTipoCerchio, {100, 100, 0});
    circle.Reali({50});
    Cerchio(grc, circle.o);
    for (const double r : {48.0, 50.0, 52.0})
        EXPECT_TRUE(InkNear(100 + r, 100)) << r;
    EXPECT_FALSE(InkNear(100 + 44, 100));
    EXPECT_FALSE(InkNear(100 + 56, 100));

    PolilineaTest p({{kElementoSegmento, {40, 0, 0}}, {kElementoSegmento, {0, 40, 0}}}, {20, 160, 0});
    Polilinea(grc, p.o);
    EXPECT_TRUE(InkNear(62, 158)); // the outer corner of the mitre
    EXPECT_EQ(polygons().size(), 1u);

    SetField<int32_t>(grc, kGRCTipoLinea, kLineaContinuaSottile);
    Oggetto point(kTipoPunto, {160, 40, 0});
    Punto(grc, point.o, Stile(5, 20, 2)); // a filled square of side 10
    EXPECT_TRUE(InkNear(160, 40));
    EXPECT_TRUE(InkNear(163, 43));
    EXPECT_FALSE(InkNear(168, 40));
    EXPECT_TRUE(fatal.empty()) << fatal.last();
}

} // namespace

namespace {

// The dash pattern runs on from one polyline element to the next instead of starting afresh.
TEST_F(CurveDrawers, DashPhaseRunsOnAcrossPolylineElements) {
    PolilineaTest p({{kElementoSegmento, {37, 0, 0}}, {kElementoSegmento, {0, 40, 0}}}, {20, 20, 0});
    SetField<int32_t>(grc, kGRCTipoLinea, kLineaTratteggiataSottile);
    SetField<int32_t>(grc, kGRCNumeroTratti, 2);
    SetField<double>(grc, kGRCTratti, 10.0);
    SetField<double>(grc, kGRCTratti + 8, -5.0);
    SetField<double>(grc, kGRCPassoTratteggio, 15.0); // one cycle of the pattern
    SetField<double>(grc, kGRCFaseTratteggio, 0.0);
    Polilinea(grc, p.o);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].dashPhase, 0.0);
    EXPECT_NEAR(calls[1].dashPhase, 37.0 / 15 - 2, 1e-9);
    EXPECT_TRUE(InkNear(22, 20));  // the first dash
    EXPECT_FALSE(InkNear(32, 20)); // the first gap
}

} // namespace

namespace {

// Curves inside a module instance go through the instance frame: a circle of a block placed
// turned and doubled is drawn at twice its radius around the instance's origin.
TEST_F(RepaintCurves, CirclesOfAScaledInstanceDoubleTheirRadius) {
    RecordModulo* block = nullptr;
    InsertNewModulo(document, block, kModuloBlocco, u"Blocco");
    ASSERT_NE(block, nullptr);
    std::swap(drawing, block); // Add packs into drawing
    Oggetto circle(kTipoCerchio, {0, 0, 0});
    circle.Reali({30});
    Add(circle.o);
    std::swap(drawing, block);
    Oggetto instance(kTipoModulo, {100, 100, 0}, kPi / 2);
    const Vettore3 scale{2, 2, 2};
    std::memcpy(instance.o.fissa + kOffModuloScala, &scale, sizeof scale);
    instance.Intero(kOffModuloTipo, block->tipo).Intero(kOffModuloCodice, block->codice);
    instance.o.codice = drawing->oggetti.count + 1;
    DescrittoreOggetto d{};
    uint8_t* packed = nullptr;
    Allocate(packed, 64);
    ComprimiOggetto(instance.o, d, packed);
    BoxElementIns(drawing->oggetti, drawing->oggetti.count + 1, &d, packed);
    Deallocate(packed);
    Draw();
    EXPECT_TRUE(Ink(160, 100));
    EXPECT_TRUE(Ink(100, 40));
    EXPECT_FALSE(Ink(130, 100));
    EXPECT_EQ(Field<int32_t>(drawing->grc, kGRCLivelloIstanza), 0);
}

} // namespace

} // namespace curve_drawers_test
