#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/style_record.h"
#include "cad/engine/geometry/curve_eval.h"
#include "cad/engine/geometry/rotation.h"
#include "cad/engine/geometry/surface.h"
#include "cad/engine/render/data_report.h"
#include "cad/engine/render/draw_mode.h"
#include "cad/engine/render/pen_state.h"
#include "cad/engine/render/repaint.h"
#include "cad/engine/render/surface_drawing.h"
#include "cad/engine/render/tests/render_fixture.h"
#include "testsupport/fatal_recorder.h"

namespace surface_drawing_test {

namespace {

using rendertest::Canvas;
using rendertest::Field;
using rendertest::MakeBox;
using rendertest::SetField;
using rendertest::Stored;

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kPen = RGB(255, 0, 0);
constexpr COLORREF kBorder = RGB(0, 0, 255);

// Stored view-record fields of the shaded mode.
constexpr int32_t kTipoLuce = 884;
constexpr int32_t kDistanzaMinima = 944;

// A surface working record from vertices and faces (vertex numbers 1-based).
struct Superficie {
    OggettoEspanso o{};
    Superficie(std::initializer_list<Vettore3> vertices, std::initializer_list<std::vector<int32_t>> faces,
               uint8_t orientation = 0, uint8_t solid = 0) {
        CreateOggettoTipo(o, kTipoSuperficie);
        const MatriceRotazione I{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
        std::memcpy(o.fissa + kOffMatrice, &I, sizeof I);
        std::vector<uint8_t> data;
        auto put = [&](const void* p, size_t n) {
            data.insert(data.end(), static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + n);
        };
        for (const Vettore3& v : vertices)
            put(&v, sizeof v);
        for (const auto& f : faces) {
            const int32_t n = static_cast<int32_t>(f.size());
            put(&n, 4);
        }
        for (const auto& f : faces)
            put(f.data(), 4 * f.size());
        Reallocate(o.variabile, static_cast<int32_t>(data.size()));
        std::memcpy(o.variabile, data.data(), data.size());
        o.dimVariabile = static_cast<int32_t>(data.size());
        const int32_t counts[3] = {static_cast<int32_t>(vertices.size()), static_cast<int32_t>(faces.size()),
                                   o.dimVariabile};
        std::memcpy(o.fissa + kOffSuperficieNumVertici, counts, sizeof counts);
        o.fissa[108] = orientation;
        o.fissa[kOffSuperficieChiusura] = solid;
    }
    ~Superficie() { TerminateOggetto(o); }
    Superficie(const Superficie&) = delete;
    Superficie& operator=(const Superficie&) = delete;
};

// A square in the plane z, counter-clockwise seen from +z (towards the viewer) unless reversed.
std::vector<int32_t> Square(bool reversed) {
    return reversed ? std::vector<int32_t>{4, 3, 2, 1} : std::vector<int32_t>{1, 2, 3, 4};
}

class SurfaceDrawing : public Canvas {
  protected:
    void SetUp() override {
        Canvas::SetUp();
        SetModeDraw(grc, kModoOggetti);
        SetField<int32_t>(grc, kGRCTipoLinea, kLineaContinuaSottile);
        SetColours(kPen, kBorder);
        CreatePenLine(grc, pen);
        module.grc = grc;
    }
    void TearDown() override {
        RilasciaProfondita(module);
        DeletePenLine(grc, pen);
        Canvas::TearDown();
    }
    void SetColours(COLORREF front, COLORREF back) {
        SetField<int32_t>(grc, kGRCColorePenna, static_cast<int32_t>(front));
        SetField<int32_t>(grc, kGRCColoreBordo, static_cast<int32_t>(back));
    }
    // A 3-D parallel view looking down the world z axis: view coordinates are world coordinates.
    void TopView(int32_t render) {
        SetField<int32_t>(grc, Stored(kGRCModoVista), 3);
        SetField<int32_t>(grc, Stored(kGRCTipoProiezione), 2);
        const MatriceRotazione I{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
        std::memcpy(grc + kGRCMatriceProiezione, &I, sizeof I);
        SetField<int32_t>(grc, Stored(kGRCModoResa), render);
        // A directional light along the default direction (1, 1, 1).
        SetField<int32_t>(grc, Stored(kTipoLuce), 0);
    }
    // A perspective view with the eye on the world z axis at d, looking at the origin.
    void Perspective(double d, double nearDistance) {
        SetField<int32_t>(grc, Stored(kGRCModoVista), 3);
        SetField<int32_t>(grc, Stored(kGRCTipoProiezione), 1);
        SetField<Vettore3>(grc, Stored(kGRCAngoliVista), {0, 0, 0});
        SetField<Vettore3>(grc, Stored(kGRCPuntoVista), {0, 0, 0});
        SetField<double>(grc, Stored(kGRCDistanzaProspettiva), d);
        SetField<double>(grc, Stored(kDistanzaMinima), nearDistance);
        ProiezioneSet(grc);
        SetField<int32_t>(grc, Stored(kGRCModoResa), kResaFilo);
    }
    void Shaded() {
        TopView(kResaOmbreggiata);
        AzzeraProfondita(module);
    }
    // World (x, y) to its pixel.
    COLORREF At(int32_t x, int32_t y) const { return Pixel(x, rendertest::kSide - 1 - y); }
    // The first inked pixel of the 3 x 3 pixels around world (x, y), white when none: a slanted
    // line's pixel may sit one off the rounded point.
    COLORREF Near(int32_t x, int32_t y) const {
        for (int32_t dy = -1; dy <= 1; ++dy)
            for (int32_t dx = -1; dx <= 1; ++dx)
                if (At(x + dx, y + dy) != kWhite) return At(x + dx, y + dy);
        return kWhite;
    }

    RecordModulo module{};
    PennaLinea pen;
};

// The lit grey of a face whose normal faces the viewer under the default coefficients and a
// directional light along (1, 1, 1): I = 0.6 + 0.8 / sqrt 3 + 0.6 (1 / sqrt 3)^1.5 = 1.325.
constexpr COLORREF kGreyLit = RGB(132, 132, 132);
constexpr COLORREF kGrey = RGB(100, 100, 100);

TEST_F(SurfaceDrawing, FaceColourFollowsItsSideTheOrientationBitAndAMirroredInstance) {
    struct Case {
        bool reversed;
        uint8_t orientation;
        bool mirrored;
        COLORREF expected;
    };
    const Case cases[] = {
        {false, 0, false, kPen},   {true, 0, false, kBorder}, {false, 2, false, kBorder},
        {true, 2, false, kPen},    {false, 0, true, kPen},    {true, 0, true, kBorder},
        {false, 2, true, kBorder},
    };
    TopView(kResaFilo);
    for (const Case& c : cases) {
        PatBlt(dc, 0, 0, rendertest::kSide, rendertest::kSide, WHITENESS);
        if (c.mirrored) {
            // An instance that mirrors x about x = 100: the square lands where it was, with its
            // vertices turning the other way.
            SetField<int32_t>(grc, kGRCLivelloIstanza, 1);
            SetField<int32_t>(grc, kGRCSpecchioIstanza, kModoSpecchiato);
            const MatriceRotazione M{{-1, 0, 0, 0, 1, 0, 0, 0, 1}};
            std::memcpy(grc + kGRCMatriceIstanza, &M, sizeof M);
            SetField<Vettore3>(grc, kGRCOrigineIstanza, {200, 0, 0});
        } else {
            SetField<int32_t>(grc, kGRCLivelloIstanza, 0);
            SetField<int32_t>(grc, kGRCSpecchioIstanza, 0);
        }
        Superficie s({{50, 50, 0}, {150, 50, 0}, {150, 150, 0}, {50, 150, 0}}, {Square(c.reversed)},
                     c.orientation);
        SuperficieFiFe(grc, s.o);
        EXPECT_EQ(At(100, 50), c.expected) << c.reversed << " " << int(c.orientation) << " " << c.mirrored;
        EXPECT_EQ(At(50, 100), c.expected) << c.reversed << " " << int(c.orientation) << " " << c.mirrored;
        EXPECT_EQ(At(100, 100), kWhite);
        // The colours and the selected pen come back as they were.
        EXPECT_EQ(Field<int32_t>(grc, kGRCColorePenna), static_cast<int32_t>(kPen));
        EXPECT_EQ(Field<int32_t>(grc, kGRCColoreBordo), static_cast<int32_t>(kBorder));
    }
}

// A cube turned so that three faces look at the viewer: their edges take the pen colour, the
// three edges that only hidden faces share take the border colour.
TEST_F(SurfaceDrawing, CubeShowsFrontEdgesInPenColourAndHiddenEdgesInBorderColour) {
    TopView(kResaFilo);
    OggettoEspanso prism{};
    CreateOggettoTipo(prism, kTipoPrisma);
    const double side = 60;
    ScriviRealeFissa(prism.fissa, 96, side);
    ScriviRealeFissa(prism.fissa, 104, side);
    ScriviRealeFissa(prism.fissa, 112, side);
    MatriceRotazione A, B;
    MatRotazLA(A, 0.5, 3); // about x
    MatRotazLA(B, 0.6, 2); // about y
    MatriceRotazione M{};
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 3; ++k)
                M.m[3 * c + r] += A.m[3 * k + r] * B.m[3 * c + k];
    std::memcpy(prism.fissa + kOffMatrice, &M, sizeof M);
    ScriviVettoreFissa(prism.fissa, kOffOrigine, {70, 70, 0});
    OggettoEspanso surface{};
    CreateOggettoTipo(surface, kTipoSuperficie);
    PrismaToSuperficie(surface, prism);
    SuperficieFiFe(grc, surface);

    Vettore3 v[8];
    PrismaVertici(prism.fissa, v);
    for (Vettore3& p : v)
        p = {70 + M.m[0] * p.x + M.m[3] * p.y + M.m[6] * p.z, 70 + M.m[1] * p.x + M.m[4] * p.y + M.m[7] * p.z,
             M.m[2] * p.x + M.m[5] * p.y + M.m[8] * p.z};
    // The vertex farthest from the viewer (lowest z) is shared by three hidden faces only.
    int32_t far = 0;
    for (int32_t i = 1; i < 8; ++i)
        if (v[i].z < v[far].z) far = i;
    int32_t hidden = 0, front = 0;
    const int32_t edges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                  {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    for (const auto& e : edges) {
        const Vettore3 mid{(v[e[0]].x + v[e[1]].x) / 2, (v[e[0]].y + v[e[1]].y) / 2, 0};
        const COLORREF colour =
            Near(static_cast<int32_t>(std::lround(mid.x)), static_cast<int32_t>(std::lround(mid.y)));
        if (e[0] == far || e[1] == far) {
            EXPECT_EQ(colour, kBorder) << e[0] << "-" << e[1];
            ++hidden;
        } else {
            EXPECT_EQ(colour, kPen) << e[0] << "-" << e[1];
            ++front;
        }
    }
    EXPECT_EQ(hidden, 3);
    EXPECT_EQ(front, 9);
    TerminateOggetto(surface);
    TerminateOggetto(prism);
}

TEST_F(SurfaceDrawing, TwoDimensionalViewsPickTestsAndRubberBandsAlwaysDrawTheWireFrame) {
    Superficie s({{50, 50, 0}, {150, 50, 0}, {150, 150, 0}, {50, 150, 0}}, {Square(false)});
    // 2-D view with the shaded mode asked for: edges only, no painted inside.
    SetField<int32_t>(grc, Stored(kGRCModoResa), kResaOmbreggiata);
    SuperficieFiFe(grc, s.o);
    EXPECT_NE(At(100, 50), kWhite);
    EXPECT_EQ(At(100, 100), kWhite);

    // Shaded 3-D view, pick test touching the box: answered by the edges.
    Shaded();
    PatBlt(dc, 0, 0, rendertest::kSide, rendertest::kSide, WHITENESS);
    SetScopo(kScopoTocca);
    SetBox(kGRCBoxSelezione, MakeBox(140, 90, 160, 110));
    SuperficieFiFe(grc, s.o);
    EXPECT_EQ(Field<int32_t>(grc, kGRCColpito), 1);
    SetScopo(kScopoVisualizza);
    SetField<int32_t>(grc, kGRCStop, 0);

    // Rubber band colours (mode 4): the wire frame again.
    SetField<int32_t>(grc, kGRCModoColore, 4);
    SuperficieFiFe(grc, s.o);
    EXPECT_EQ(At(100, 100), kWhite);
    EXPECT_NE(At(100, 50), kWhite);
}

TEST_F(SurfaceDrawing, HiddenLineAndColouredModesDrawAsWireAndShadedUnknownModesDrawNothing) {
    SetColours(kGrey, RGB(0, 200, 0));
    Superficie s({{50, 50, 0}, {150, 50, 0}, {150, 150, 0}, {50, 150, 0}}, {Square(false)}, 0, 1);
    struct Case {
        int32_t mode;
        COLORREF inside;
        bool edge;
    } cases[] = {
        {kResaFilo, kWhite, true},
        {kResaLineeNascoste, kWhite, true},
        {kResaOmbreggiata, kGreyLit, true},
        {kResaSuperfici, kGreyLit, true},
        {14, kWhite, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        PatBlt(dc, 0, 0, rendertest::kSide, rendertest::kSide, WHITENESS);
        TopView(c.mode);
        AzzeraProfondita(module);
        SuperficieFiFe(grc, s.o);
        EXPECT_EQ(At(100, 100), c.inside);
        EXPECT_EQ(Near(100, 50) != kWhite, c.edge);
    }
}

TEST_F(SurfaceDrawing, ShadedFrontFaceIsLitAndClosedSolidBackFacesAreNotPainted) {
    Shaded();
    SetColours(kGrey, RGB(0, 200, 0));
    Superficie front({{50, 50, 0}, {150, 50, 0}, {150, 150, 0}, {50, 150, 0}}, {Square(false)}, 0, 1);
    SuperficieFiFe(grc, front.o);
    EXPECT_EQ(At(100, 100), kGreyLit);
    EXPECT_EQ(At(60, 140), kGreyLit);
    EXPECT_EQ(At(40, 100), kWhite);

    PatBlt(dc, 0, 0, rendertest::kSide, rendertest::kSide, WHITENESS);
    AzzeraProfondita(module);
    Superficie back({{50, 50, 0}, {150, 50, 0}, {150, 150, 0}, {50, 150, 0}}, {Square(true)}, 0, 1);
    SuperficieFiFe(grc, back.o);
    EXPECT_EQ(Inked(), 0);
}

TEST_F(SurfaceDrawing, ShadedBackFaceOfAnOpenSurfaceTakesTheBorderColourLitFromItsOtherSide) {
    Shaded();
    SetColours(RGB(0, 200, 0), kGrey);
    Superficie back({{50, 50, 0}, {150, 50, 0}, {150, 150, 0}, {50, 150, 0}}, {Square(true)}, 0, 0);
    SuperficieFiFe(grc, back.o);
    EXPECT_EQ(At(100, 100), kGreyLit);
}

TEST_F(SurfaceDrawing, ShadedPrismShowsOnlyItsTopFace) {
    Shaded();
    SetColours(kGrey, RGB(0, 200, 0));
    OggettoEspanso prism{};
    CreateOggettoTipo(prism, kTipoPrisma);
    ScriviRealeFissa(prism.fissa, 96, 80.0);
    ScriviRealeFissa(prism.fissa, 104, 60.0);
    ScriviRealeFissa(prism.fissa, 112, 30.0);
    ScriviVettoreFissa(prism.fissa, kOffOrigine, {40, 40, 0});
    const MatriceRotazione I{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
    std::memcpy(prism.fissa + kOffMatrice, &I, sizeof I);
    OggettoEspanso surface{};
    CreateOggettoTipo(surface, kTipoSuperficie);
    PrismaToSuperficie(surface, prism);
    SuperficieFiFe(grc, surface);
    EXPECT_EQ(At(80, 70), kGreyLit);
    EXPECT_EQ(At(125, 70), kWhite);
    // No pixel in the border colour: the base is a back face of a closed solid.
    for (int32_t y = 0; y < rendertest::kSide; ++y)
        for (int32_t x = 0; x < rendertest::kSide; ++x)
            ASSERT_NE(Pixel(x, y), RGB(0, 200, 0));
    TerminateOggetto(surface);
    TerminateOggetto(prism);
}

TEST_F(SurfaceDrawing, OverlappingFacesKeepTheNearerOneAndEqualDepthsKeepTheFirst) {
    struct Case {
        double firstZ, secondZ;
        COLORREF expected; // of the overlap; the first face is red, the second blue
    };
    // The viewer looks from +z: the larger z is nearer.
    const Case cases[] = {{0, 10, RGB(0, 0, 255)}, {10, 0, RGB(255, 0, 0)}, {5, 5, RGB(255, 0, 0)}};
    Shaded();
    // No light but the ambient term of 1: the faces keep their colours.
    const double coefficients[4] = {1, 0, 0, 1};
    std::memcpy(grc + Stored(1000), coefficients, sizeof coefficients);
    for (const Case& c : cases) {
        AzzeraProfondita(module);
        PatBlt(dc, 0, 0, rendertest::kSide, rendertest::kSide, WHITENESS);
        SetColours(RGB(255, 0, 0), RGB(255, 0, 0));
        Superficie first({{20, 20, c.firstZ}, {120, 20, c.firstZ}, {120, 120, c.firstZ}, {20, 120, c.firstZ}},
                         {Square(false)});
        SuperficieFiFe(grc, first.o);
        SetColours(RGB(0, 0, 255), RGB(0, 0, 255));
        Superficie second(
            {{60, 60, c.secondZ}, {160, 60, c.secondZ}, {160, 160, c.secondZ}, {60, 160, c.secondZ}},
            {Square(false)});
        SuperficieFiFe(grc, second.o);
        EXPECT_EQ(At(90, 90), c.expected) << c.firstZ << " " << c.secondZ;
        EXPECT_EQ(At(40, 40), RGB(255, 0, 0));
        EXPECT_EQ(At(140, 140), RGB(0, 0, 255));
    }
}

TEST_F(SurfaceDrawing, ShadedModeWithoutDepthBufferPaintsFacesInOrder) {
    TopView(kResaOmbreggiata);
    SetColours(kGrey, kGrey);
    Superficie s({{50, 50, 0}, {150, 50, 0}, {150, 150, 0}, {50, 150, 0}}, {Square(false)});
    SuperficieFiFe(grc, s.o);
    EXPECT_EQ(At(100, 100), kGreyLit);
}

// A module fill clips what its module draws to its boundary: every face keeps within that clip,
// not only the first one.
TEST_F(SurfaceDrawing, ShadedFacesKeepWithinTheClipOfAnEnclosingFill) {
    Shaded();
    SetColours(kGrey, kGrey);
    const HRGN boundary = CreateRectRgn(0, 0, 100, rendertest::kSide); // world x below 100
    SelectClipRgnGRC(grc, static_cast<uint32_t>(boundary));
    Superficie s({{20, 20, 0},
                  {80, 20, 0},
                  {80, 60, 0},
                  {20, 60, 0},
                  {60, 120, 0},
                  {160, 120, 0},
                  {160, 160, 0},
                  {60, 160, 0}},
                 {{1, 2, 3, 4}, {5, 6, 7, 8}});
    SuperficieFiFe(grc, s.o);
    SelectClipRgnGRC(grc, 0);
    DeleteObject(boundary);
    EXPECT_EQ(At(50, 40), kGreyLit);
    EXPECT_EQ(At(80, 140), kGreyLit);
    EXPECT_EQ(At(140, 140), kWhite);
}

// Perspective with the eye at z = 100 and the near plane 10 in front of it (z = 90).
TEST_F(SurfaceDrawing, PerspectiveWireFrameDropsWhatLiesBeforeTheNearPlane) {
    Perspective(100, 10);
    // A square at z = 0 appears at its own size.
    Superficie near({{50, 50, 0}, {150, 50, 0}, {150, 150, 0}, {50, 150, 0}}, {Square(false)});
    SuperficieFiFe(grc, near.o);
    EXPECT_EQ(At(100, 50), kPen);
    EXPECT_EQ(At(50, 100), kPen);

    // A square beyond the near plane towards the eye draws nothing; one whose only point in
    // front of the plane is a vertex on it draws nothing either.
    PatBlt(dc, 0, 0, rendertest::kSide, rendertest::kSide, WHITENESS);
    Superficie behind({{1, 1, 95}, {2, 1, 95}, {2, 2, 95}, {1, 2, 95}}, {Square(false)});
    SuperficieFiFe(grc, behind.o);
    EXPECT_EQ(Inked(), 0);

    // An edge crossing the plane keeps its far part: from (60, 60, 0) towards the eye plane.
    Superficie crossing({{60, 60, 0}, {60, 60, 180}}, {{1, 2}});
    SuperficieFiFe(grc, crossing.o);
    EXPECT_GT(Inked(), 0);
}

TEST_F(SurfaceDrawing, DamagedSurfacesAreSkippedAndReported) {
    testsupport::FatalErrorRecorder fatal;
    TopView(kResaFilo);
    struct Case {
        const char* what;
        int32_t field; // fixed-part offset to overwrite, or -1 for a vertex number
        int32_t value;
    };
    const Case cases[] = {
        {"vertex count beyond the data", kOffSuperficieNumVertici, 1000},
        {"negative face count", kOffSuperficieNumFacce, -1},
        {"face count beyond the data", kOffSuperficieNumFacce, 100000},
        {"vertex number beyond the vertices", -1, 5},
        {"vertex number zero", -1, 0},
    };
    for (const Case& c : cases) {
        AzzeraDatiInutilizzabili();
        Superficie s({{50, 50, 0}, {150, 50, 0}, {150, 150, 0}, {50, 150, 0}}, {Square(false)});
        if (c.field >= 0)
            std::memcpy(s.o.fissa + c.field, &c.value, 4);
        else
            std::memcpy(s.o.variabile + 4 * 24 + 4 + 8, &c.value, 4);
        SuperficieFiFe(grc, s.o);
        EXPECT_EQ(Inked(), 0) << c.what;
        EXPECT_EQ(ContaDatoInutilizzabile("SuperficieFiFe"), 1) << c.what;
    }
    // A face size that runs past the block.
    AzzeraDatiInutilizzabili();
    Superficie s({{50, 50, 0}, {150, 50, 0}, {150, 150, 0}, {50, 150, 0}}, {Square(false)});
    const int32_t big = 1 << 29;
    std::memcpy(s.o.variabile + 4 * 24, &big, 4);
    SuperficieFiFe(grc, s.o);
    EXPECT_EQ(Inked(), 0);
    EXPECT_EQ(ContaDatoInutilizzabile("SuperficieFiFe"), 1);
    EXPECT_TRUE(fatal.empty()) << fatal.last();
}

TEST_F(SurfaceDrawing, CylinderSurfaceOfThreeSidesDrawsItsWireFrame) {
    TopView(kResaFilo);
    OggettoEspanso cylinder{};
    CreateOggettoTipo(cylinder, kTipoCilindro);
    ScriviRealeFissa(cylinder.fissa, 96, 50.0);  // radius
    ScriviRealeFissa(cylinder.fissa, 104, 20.0); // height
    const int32_t sides = 3;
    std::memcpy(cylinder.fissa + 112, &sides, 4);
    ScriviVettoreFissa(cylinder.fissa, kOffOrigine, {100, 100, 0});
    const MatriceRotazione I{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
    std::memcpy(cylinder.fissa + kOffMatrice, &I, sizeof I);
    OggettoEspanso surface{};
    CreateOggettoTipo(surface, kTipoSuperficie);
    CilindroToSuperficie(surface, cylinder);
    EXPECT_EQ(Field<int32_t>(surface.fissa, kOffSuperficieNumVertici), 6);
    EXPECT_EQ(Field<int32_t>(surface.fissa, kOffSuperficieNumFacce), 5);
    EXPECT_EQ(surface.dimVariabile, 236);
    SuperficieFiFe(grc, surface);
    // Seen from above the triangle's edges are drawn (top and base coincide there), its inside
    // is left.
    EXPECT_NE(Near(113, 122), kWhite);
    EXPECT_NE(Near(75, 100), kWhite);
    EXPECT_EQ(At(100, 100), kWhite);
    TerminateOggetto(surface);
    TerminateOggetto(cylinder);
}

TEST_F(SurfaceDrawing, SolidsWithATruncatedFixedPartAreSkippedAndReported) {
    testsupport::FatalErrorRecorder fatal;
    AzzeraDatiInutilizzabili();
    for (int32_t tipo : {kTipoPrisma, kTipoCilindro}) {
        OggettoEspanso solid{};
        CreateOggettoTipo(solid, tipo);
        solid.dimFissa = 100;
        if (tipo == kTipoPrisma)
            Prisma(module, solid);
        else
            Cilindro(module, solid);
        TerminateOggetto(solid);
    }
    EXPECT_EQ(ContaDatoInutilizzabile("Prisma"), 1);
    EXPECT_EQ(ContaDatoInutilizzabile("Cilindro"), 1);
    EXPECT_EQ(Inked(), 0);
    EXPECT_TRUE(fatal.empty()) << fatal.last();
}

// The temporary surfaces carry the solid's own colour and line style to the solid drawer of the
// dispatch, which loads them into the view record before it draws the surface.
TEST_F(SurfaceDrawing, SolidsHandTheirOwnStylesToTheSolidDrawer) {
    testsupport::FatalErrorRecorder fatal;
    AzzeraDatiInutilizzabili();
    SetField<int32_t>(grc, kGRCAttributoColori, 1);
    struct Case {
        int32_t tipo, colourSlot, lineSlot;
        COLORREF colour;
    };
    const Case cases[] = {{kTipoPrisma, 136, 144, RGB(10, 20, 30)},
                          {kTipoCilindro, 128, 136, RGB(40, 50, 60)}};
    for (const Case& c : cases) {
        OggettoEspanso solid{};
        CreateOggettoTipo(solid, c.tipo);
        ScriviRealeFissa(solid.fissa, 96, 40.0);
        ScriviRealeFissa(solid.fissa, 104, 30.0);
        const MatriceRotazione I{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
        std::memcpy(solid.fissa + kOffMatrice, &I, sizeof I);
        const RecordStileColore colours{static_cast<int32_t>(c.colour), static_cast<int32_t>(c.colour)};
        std::memcpy(solid.fissa + c.colourSlot, &colours, sizeof colours);
        RecordStileLinea line;
        InitStileLinea(line);
        std::memcpy(solid.fissa + c.lineSlot, &line, sizeof line);
        if (c.tipo == kTipoPrisma)
            Prisma(module, solid);
        else
            Cilindro(module, solid);
        EXPECT_EQ(Field<int32_t>(grc, kGRCColorePenna), static_cast<int32_t>(c.colour)) << c.tipo;
        TerminateOggetto(solid);
    }
    EXPECT_EQ(ContaDatoInutilizzabile("StileLinea"), 0);
    EXPECT_TRUE(fatal.empty()) << fatal.last();
}

} // namespace

} // namespace surface_drawing_test
