// Destination spans, polygon clipping and smooth edges.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "cad/engine/raster/img_map.h"
#include "cad/engine/raster/img_span.h"
#include "warp_test_images.h"

namespace warp_span_test {

namespace {

Quadrangolo Q(double x0, double y0, double x1, double y1, double x2, double y2, double x3, double y3) {
    return Quadrangolo{{{x0, y0}, {x1, y1}, {x2, y2}, {x3, y3}}};
}

struct Spans {
    std::vector<SpanRiga> righe;
    int32_t prima = 0, ultima = -1;
    bool ok = false;
};

Spans Calcola(const Quadrangolo& q, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t orientamento) {
    Spans s;
    SpanRiga* span = nullptr;
    s.ok = ImgSpanQuad(q, x0, y0, x1, y1, orientamento, span, s.prima, s.ultima) == 1;
    if (s.ok) {
        s.righe.assign(span, span + (s.ultima - s.prima + 1));
        ImgLiberaSpan(span);
    }
    return s;
}

bool InSpan(const Spans& s, int x, int y) {
    if (!s.ok || y < s.prima || y > s.ultima) return false;
    const SpanRiga& r = s.righe[size_t(y - s.prima)];
    return x >= r.primo && x <= r.ultimo;
}

// Signed distance of (x, y) from the inside of a convex quadrangle: negative inside.
double Distanza(const Quadrangolo& q, double x, double y) {
    const double segno = ImgQuadConvesso(q) == 1 ? 1.0 : -1.0;
    double peggiore = -1e300;
    for (int k = 0; k < 4; ++k) {
        const PuntoImg a = q.p[k], b = q.p[(k + 1) % 4];
        const double lx = b.x - a.x, ly = b.y - a.y;
        const double len = std::hypot(lx, ly);
        // With orientation 1 (y down) the inside lies to the right of every edge.
        const double d = -segno * (lx * (y - a.y) - ly * (x - a.x)) / len;
        peggiore = std::max(peggiore, d);
    }
    return peggiore;
}

TEST(WarpSpans, AxisAlignedRectangleCoversItsColumnsOnEveryRow) {
    const Spans s = Calcola(Q(3, 2, 9, 2, 9, 7, 3, 7), 0, 0, 20, 20, 1);
    ASSERT_TRUE(s.ok);
    EXPECT_EQ(s.prima, 2);
    EXPECT_EQ(s.ultima, 7);
    for (const SpanRiga& r : s.righe) {
        EXPECT_EQ(r.primo, 3);
        EXPECT_EQ(r.ultimo, 9);
    }
}

TEST(WarpSpans, EdgesWithin1e14OfAColumnCountAsOnIt) {
    struct Caso {
        double sinistra, destra;
        int32_t primo, ultimo;
    };
    const Caso casi[] = {
        {10.000000000000002, 19.999999999999998, 10, 20},
        {10.001, 20.001, 11, 20},
        {10.0, 20.0, 10, 20},
    };
    for (const auto& c : casi) {
        const Spans s = Calcola(Q(c.sinistra, 1, c.destra, 1, c.destra, 4, c.sinistra, 4), 0, 0, 40, 40, 1);
        ASSERT_TRUE(s.ok);
        EXPECT_EQ(s.righe[0].primo, c.primo) << c.sinistra;
        EXPECT_EQ(s.righe[0].ultimo, c.ultimo) << c.destra;
    }
}

TEST(WarpSpans, QuadrangleOutsideTheRectangleCoversNothing) {
    EXPECT_FALSE(Calcola(Q(30, 30, 40, 30, 40, 40, 30, 40), 0, 0, 20, 20, 1).ok);
    EXPECT_FALSE(Calcola(Q(-10, 5, -2, 5, -2, 9, -10, 9), 0, 0, 20, 20, 1).ok);
    // Between two rows: no pixel centre covered.
    EXPECT_FALSE(Calcola(Q(2, 3.2, 9, 3.2, 9, 3.8, 2, 3.8), 0, 0, 20, 20, 1).ok);
}

TEST(WarpSpans, LargeQuadrangleIsCutToTheRectangle) {
    const Spans s = Calcola(Q(-50, -40, 80, -30, 70, 90, -60, 70), 5, 6, 14, 17, 1);
    ASSERT_TRUE(s.ok);
    EXPECT_EQ(s.prima, 6);
    EXPECT_EQ(s.ultima, 17);
    for (const SpanRiga& r : s.righe) {
        EXPECT_EQ(r.primo, 5);
        EXPECT_EQ(r.ultimo, 14);
    }
}

// Every pixel centre clearly inside a random convex quadrangle is in the spans, every one clearly
// outside is not; both turning directions; the rectangle cuts some of them.
TEST(WarpSpans, SpansMatchPointInQuadrangleForRandomQuadrangles) {
    std::mt19937 rng(12345);
    std::uniform_real_distribution<double> u(-8.0, 48.0);
    int provati = 0;
    while (provati < 300) {
        Quadrangolo q = Q(u(rng), u(rng), u(rng), u(rng), u(rng), u(rng), u(rng), u(rng));
        const int32_t o = ImgQuadConvesso(q);
        if (o < 0) continue;
        ++provati;
        const Spans s = Calcola(q, 2, 3, 37, 33, o);
        for (int y = 0; y < 45; ++y)
            for (int x = 0; x < 45; ++x) {
                const bool inRett = x >= 2 && x <= 37 && y >= 3 && y <= 33;
                const double d = Distanza(q, x, y);
                if (std::fabs(d) < 1e-9) continue;
                ASSERT_EQ(InSpan(s, x, y), inRett && d < 0) << provati << " at " << x << "," << y;
            }
    }
}

TEST(WarpClip, PolygonIsClippedToTheRectangleInPlace) {
    PoligonoImg p{{-5, 5}, {15, 5}, {15, 8}, {-5, 8}};
    PoligonoImg tmp;
    int32_t n = 4;
    ImgClipPoligonoRett(p, tmp, n, 0, 0, 10, 10);
    ASSERT_EQ(n, 4);
    for (int k = 0; k < n; ++k) {
        EXPECT_GE(p[k].x, 0);
        EXPECT_LE(p[k].x, 10);
    }
    // A diamond with a corner beyond every side loses the four corners: an octagon, inside.
    PoligonoImg t{{5, -3}, {13, 5}, {5, 13}, {-3, 5}};
    n = 4;
    ImgClipPoligonoRett(t, tmp, n, 0, 0, 10, 10);
    EXPECT_EQ(n, 8);
    for (int k = 0; k < n; ++k)
        EXPECT_TRUE(t[k].x >= 0 && t[k].x <= 10 && t[k].y >= 0 && t[k].y <= 10) << k;
    PoligonoImg fuori{{20, 20}, {30, 20}, {30, 30}};
    n = 3;
    ImgClipPoligonoRett(fuori, tmp, n, 0, 0, 10, 10);
    EXPECT_EQ(n, 0);
}

TEST(WarpBlend, MixesEveryChannelOfTheLayout) {
    struct Caso {
        CodiceCanali codice;
        double a, b, peso1, atteso;
    };
    const Caso casi[] = {
        {ImgCodiceCanali(kImgLayoutC3, kImgCampione8u), 100, 201, 0.5, 151}, // 150.5 + 0.5, truncated
        {ImgCodiceCanali(kImgLayoutC1, kImgCampione16u), 1000, 2001, 0.5, 1501},
        {ImgCodiceCanali(kImgLayoutP4, kImgCampione32f), 1.0, 2.0, 0.75, 1.25},
        {ImgCodiceCanali(kImgLayoutAC4, kImgCampione8u), 0, 200, 0.75, 50}, // the fourth sample too
        {ImgCodiceCanali(kImgLayoutP3, kImgCampione8u), 10, 20, 0.3, 17},
    };
    for (const auto& c : casi) {
        warp_test::Immagine img(c.codice, 3, 2);
        img.RiempiCostante(c.a);
        const int canali = warp_test::CanaliTotali(ImgLayout(c.codice));
        for (int k = 0; k < canali; ++k)
            img.Set(2, 1, k, c.b);
        ImgMiscelaPixel(img.ptr(), img.passo(), c.codice, 0, 0, 2, 1, c.peso1, 1 - c.peso1);
        for (int k = 0; k < canali; ++k)
            EXPECT_EQ(img.Get(0, 0, k), c.atteso) << c.codice << " channel " << k;
        EXPECT_EQ(img.Get(1, 0, 0), c.a);
        EXPECT_EQ(img.Get(2, 1, 0), c.b);
    }
}

// A diamond warped in a constant colour over a black destination: the smooth-edge pass changes
// only pixels just outside its slanted edges, by the fraction of the edge's distance.
TEST(WarpSmoothEdges, BlendsOutsidePixelsByTheEdgeCrossing) {
    const CodiceCanali codice = ImgCodiceCanali(kImgLayoutC1, kImgCampione8u);
    const Quadrangolo q = Q(10.3, 2, 18, 10.3, 10.3, 18.6, 2.6, 10.3);
    const int32_t o = ImgQuadConvesso(q);
    ASSERT_EQ(o, 1);
    warp_test::Immagine img(codice, 24, 24);
    img.RiempiCostante(0);
    const Spans s = Calcola(q, 0, 0, 23, 23, o);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x)
            if (InSpan(s, x, y)) img.Set(x, y, 0, 200);
    ImgBordiMorbidi(img.ptr(), img.passo(), codice, q, 0, 0, 23, 23, o);
    int cambiati = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x) {
            if (InSpan(s, x, y)) {
                EXPECT_EQ(img.Get(x, y, 0), 200) << x << "," << y; // inside pixels stay
                continue;
            }
            if (img.Get(x, y, 0) != 0) ++cambiati;
            EXPECT_LE(img.Get(x, y, 0), 200);
        }
    EXPECT_GT(cambiati, 10);
    // The steep edge P0->P1 crosses row 5 at x = 10.3 + 3 * 7.7 / 8.3: its outside pixel, right
    // of the crossing, takes the inside colour by the crossing's distance from the inside pixel.
    const double x = 10.3 + 3 * 7.7 / 8.3;
    const int fuori = int(std::ceil(x));
    EXPECT_EQ(img.Get(fuori, 5, 0), std::trunc((x - std::floor(x)) * 200 + 0.5));
}

TEST(WarpSmoothEdges, EdgeThroughPixelCentresAndRectangleBorderStaySharp) {
    const CodiceCanali codice = ImgCodiceCanali(kImgLayoutC1, kImgCampione8u);
    // Slope 1/2 from (2, 2): crosses every even column at an integer row.
    warp_test::Immagine img(codice, 20, 20);
    img.Riempi();
    warp_test::Immagine prima(img);
    const Quadrangolo q = Q(2, 2, 12, 7, 12, 15, 2, 15);
    ImgBordiMorbidi(img.ptr(), img.passo(), codice, q, 0, 0, 19, 19, 1);
    for (int i = 2; i <= 12; i += 2) {
        const int riga = 2 + (i - 2) / 2;
        EXPECT_TRUE(img.PixelUguale(prima, i, riga - 1)) << i;
        EXPECT_TRUE(img.PixelUguale(prima, i, riga)) << i;
    }
    EXPECT_FALSE(img.PixelUguale(prima, 3, 2)); // odd column: half a row off the centre
    // A quadrangle far larger than the rectangle: its clipped edges are the rectangle's own.
    warp_test::Immagine grande(codice, 20, 20);
    grande.Riempi();
    warp_test::Immagine g0(grande);
    ImgBordiMorbidi(grande.ptr(), grande.passo(), codice, Q(-100, -90, 120, -80, 110, 130, -90, 120), 3, 4,
                    15, 16, 1);
    EXPECT_TRUE(grande.Uguale(g0));
}

} // namespace

} // namespace warp_span_test
