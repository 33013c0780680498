/*
 * Draws grids, axes, cursor shapes and the marker on the 200 by 200 pixel test canvas and checks
 * them by single pixels and by the number of inked ones. The grid tests write mode, step and axes
 * into the view record and then call DisegnaGriglia, which works from those fields. The 3-D tests
 * choose the projection first and set the window after it. The cursor tests rely on XOR drawing,
 * where the same call made twice gives back the pixels beneath, and they put back the global
 * tolerances they change.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "cad/engine/database/engine_values.h"
#include "cad/engine/render/grid_cursor.h"
#include "cad/engine/render/render_init.h"
#include "cad/engine/render/tests/render_fixture.h"

namespace grid_cursor_test {

namespace {

using rendertest::Canvas;
using rendertest::kPixel;
using rendertest::kSide;
using rendertest::SetField;
using rendertest::Stored;

constexpr COLORREF kWhite = RGB(255, 255, 255);
// Grid and axes have different greys so that OnlyColours can tell which of the two was drawn.
constexpr COLORREF kGridGrey = RGB(192, 192, 192);
constexpr COLORREF kAxesGrey = RGB(96, 96, 96);
// The cursor (blue) and marker (magenta) XORed over white with a pen of white XOR the colour.
constexpr COLORREF kCursorOnWhite = RGB(0, 0, 255);
// White XOR magenta is a pen of (0, 255, 0). XORed onto white it gives (255, 0, 255), and a second
// stroke over that gives white again.
constexpr COLORREF kMarkerOnWhite = RGB(255, 0, 255);

// Helpers that fill in the view record. Nothing appears on the canvas until a test calls a drawing
// function.
class Grid : public Canvas {
  protected:
    // The origin is the world point at the window's lower-left corner. At scale kPixel one world
    // unit is one pixel, so with origin (-50, -40) world (0, 0) lands on pixel (50, 159).
    void SetView(double originX, double originY, double scale) {
        const double v[3] = {originX, originY, scale};
        SetVistaGRC(grc, v, 11);
    }
    // The step goes into three consecutive doubles, 8 bytes apart, so the spacing is the same
    // along each axis.
    void SetGrid(int32_t mode, double step, int32_t axes = 0) {
        SetField<int32_t>(grc, Stored(kGRCModoGriglia), mode);
        SetField<int32_t>(grc, Stored(kGRCAssiVisibili), axes);
        for (int32_t k = 0; k < 3; ++k)
            SetField<double>(grc, Stored(kGRCPassoGriglia) + 8 * k, step);
    }
    // Pixels are stored row by row in a fixed order, so comparing two snapshots compares the
    // canvas pixel for pixel.
    std::vector<COLORREF> Snapshot() const {
        std::vector<COLORREF> all;
        for (int32_t y = 0; y < kSide; ++y)
            for (int32_t x = 0; x < kSide; ++x)
                all.push_back(Pixel(x, y));
        return all;
    }
    // Every pixel that is not white has one of the given colours.
    bool OnlyColours(COLORREF a, COLORREF b) const {
        // A blank canvas passes this check, so the tests that use it also require some ink.
        // Passing one colour twice asks for that colour alone.
        for (int32_t y = 0; y < kSide; ++y)
            for (int32_t x = 0; x < kSide; ++x) {
                const COLORREF c = Pixel(x, y);
                if (c != kWhite && c != a && c != b) return false;
            }
        return true;
    }
};

TEST_F(Grid, DotsSitOnePixelRightOfEachGridPoint) {
    SetGrid(kGrigliaPunti, 10);
    DisegnaGriglia(grc);
    // World (10, 10) is pixel (10, 189); its dot is at (11, 189).
    EXPECT_EQ(Pixel(11, 189), kGridGrey);
    EXPECT_EQ(Pixel(10, 189), kWhite);
    EXPECT_EQ(Pixel(1, 199), kGridGrey);
    // Columns 1, 11 ... 191 and rows 199, 189 ... 9: twenty by twenty dots.
    EXPECT_EQ(Inked(), 400);
}

TEST_F(Grid, SpacingFollowsTheZoomAndStepsFinerThanTwoMillimetresAreSkipped) {
    struct Case {
        double zoom; // pixels per world unit
        double step;
        int32_t spacing; // pixels between dots, 0 = no grid
    };
    // One pixel is about 0.265 mm of paper, so the cases sit close to the 2 mm limit: 8 pixels are
    // 2.12 mm and are drawn, 7 pixels are 1.85 mm and 5 pixels 1.32 mm, and both are skipped.
    const Case cases[] = {{1, 10, 10},  {2, 10, 20}, {4, 5, 20}, {0.5, 20, 10},
                          {0.5, 10, 0}, {1, 7, 0},   {1, 8, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "zoom " << c.zoom << " step " << c.step);
        // The canvas keeps the dots of the previous case, which would spoil the count below.
        PatBlt(dc, 0, 0, kSide, kSide, WHITENESS);
        SetView(0, 0, kPixel * c.zoom);
        SetGrid(kGrigliaPunti, c.step);
        DisegnaGriglia(grc);
        if (c.spacing == 0) {
            EXPECT_EQ(Inked(), 0);
            // The checks below divide by the spacing, so a case without a grid must end here.
            continue;
        }
        EXPECT_EQ(Pixel(c.spacing + 1, 199 - c.spacing), kGridGrey);
        EXPECT_EQ(Pixel(c.spacing / 2 + 1, 199 - c.spacing), kWhite);
        // Dot columns are 1 + k * spacing and must not pass pixel 199, so k runs from 0 to 198 /
        // spacing. Spacing 8 gives 24 + 1 = 25 columns, and the rows come to the same number, 625
        // dots in all.
        const int32_t perSide = (kSide - 2) / c.spacing + 1;
        EXPECT_EQ(Inked(), perSide * perSide);
    }
}

TEST_F(Grid, OneMillimetreStepDrawsOnlyTheAxes) {
    // Step 1 at scale 0.001: 1 mm of paper.
    SetView(-20, -20, 0.001);
    // Lines are asked for as well as axes, so the absence of the grid grey shows that the step was
    // rejected and not that the grid was off. The window spans about 53 units from -20, which
    // keeps both axes in view.
    SetGrid(kGrigliaLinee, 1, 1);
    DisegnaGriglia(grc);
    EXPECT_GT(Inked(), 0);
    EXPECT_TRUE(OnlyColours(kAxesGrey, kAxesGrey));
}

TEST_F(Grid, AxesCrossAtTheWorldOrigin) {
    SetView(-50, -40, kPixel);
    SetGrid(kGrigliaNessuna, 10, 1);
    DisegnaGriglia(grc);
    // World (0, 0) is pixel (50, 159).
    EXPECT_EQ(Pixel(50, 10), kAxesGrey);
    EXPECT_EQ(Pixel(50, 190), kAxesGrey);
    EXPECT_EQ(Pixel(5, 159), kAxesGrey);
    EXPECT_EQ(Pixel(195, 159), kAxesGrey);
    EXPECT_EQ(Pixel(51, 10), kWhite);
    // Each axis inks 200 pixels and the pixel where they cross is counted once, which gives 399.
    EXPECT_EQ(Inked(), 2 * kSide - 1);
}

TEST_F(Grid, NoGridAndNoAxesDrawNothing) {
    SetGrid(kGrigliaNessuna, 10, 0);
    DisegnaGriglia(grc);
    EXPECT_EQ(Inked(), 0);
}

TEST_F(Grid, FirstColumnOfANegativeOriginTruncatesTowardZero) {
    // Origin at -3.7 steps: the first grid column is at -3 steps (pixel 7), its dot at pixel 8,
    // and the grid still covers the window to its right edge.
    SetView(-37, 0, kPixel);
    // -37 / 10 is -3.7, cut to -3, which is world x -30 and pixel 7. Rounding down would give -4,
    // a column left of the window.
    SetGrid(kGrigliaPunti, 10);
    DisegnaGriglia(grc);
    EXPECT_EQ(Pixel(8, 199), kGridGrey);
    EXPECT_EQ(Pixel(198, 199), kGridGrey);
    EXPECT_EQ(Pixel(7, 199), kWhite);
    EXPECT_EQ(Pixel(9, 199), kWhite);
}

TEST_F(Grid, CrossesAreFivePixels) {
    SetGrid(kGrigliaCroci, 50);
    DisegnaGriglia(grc);
    // World (50, 50) is pixel (50, 149).
    for (auto [x, y] : {std::pair{50, 149}, {49, 149}, {51, 149}, {50, 148}, {50, 150}})
        EXPECT_EQ(Pixel(x, y), kGridGrey) << x << "," << y;
    // The arms are one pixel long, so the diagonal neighbour and the second pixel along the row
    // stay white.
    EXPECT_EQ(Pixel(51, 148), kWhite);
    EXPECT_EQ(Pixel(52, 149), kWhite);
}

TEST_F(Grid, LinesRunAcrossTheWholeWindowAtEachStep) {
    SetGrid(kGrigliaLinee, 25);
    DisegnaGriglia(grc);
    for (int32_t y : {10, 77, 150}) {
        EXPECT_EQ(Pixel(25, y), kGridGrey);
        EXPECT_EQ(Pixel(26, y), kWhite);
    }
    for (int32_t x : {0, 77, 199})
        EXPECT_EQ(Pixel(x, 199 - 75), kGridGrey);
    // Columns 0, 25 ... 175 and as many rows, each 200 pixels, crossings counted once.
    EXPECT_EQ(Inked(), 8 * kSide + 8 * kSide - 64);
}

TEST_F(Grid, DamagedStepsDrawNoGrid) {
    // NaN is in the list because every ordered comparison with it is false, so a test for step <=
    // 0 alone would let it through.
    for (double step : {0.0, -10.0, std::nan("")}) {
        PatBlt(dc, 0, 0, kSide, kSide, WHITENESS);
        SetGrid(kGrigliaLinee, step);
        DisegnaGriglia(grc);
        EXPECT_EQ(Inked(), 0) << step;
    }
}

class Grid3D : public Grid {
  protected:
    // The view mode and projection type are written before ProiezioneSet so that it works with the
    // new values, and the window is set last, in the projection that results.
    void SetUp() override {
        Grid::SetUp();
        SetField<int32_t>(grc, Stored(kGRCModoVista), 3);
        SetField<int32_t>(grc, Stored(kGRCTipoProiezione), 1);
        ProiezioneSet(grc);
        // A narrow window about the line of sight, which looks down at the ground plane.
        const double centre[3] = {0, 0, kPixel / 0.001};
        SetVistaGRC(grc, centre, 15);
    }
    // The three view angles are consecutive doubles. Setting pi / 2, 0, 0 puts the line of sight
    // in the ground plane, and ProiezioneSet has to run again for the change to count.
    void LookHorizontally() {
        SetField<double>(grc, Stored(kGRCAngoliVista), std::numbers::pi / 2);
        SetField<double>(grc, Stored(kGRCAngoliVista) + 8, 0.0);
        SetField<double>(grc, Stored(kGRCAngoliVista) + 16, 0.0);
        ProiezioneSet(grc);
    }
};

TEST_F(Grid3D, LinesOnTheWorkingPlaneInPerspective) {
    SetGrid(kGrigliaLinee, 10, 1);
    DisegnaGriglia(grc);
    // More than 200 pixels is more than one straight line across the canvas can ink, so several
    // lines must have been drawn.
    EXPECT_GT(Inked(), 200);
    EXPECT_TRUE(OnlyColours(kGridGrey, kAxesGrey));
}

TEST_F(Grid3D, DotsAndCrossesStayInsideTheWindow) {
    for (int32_t mode : {kGrigliaPunti, kGrigliaCroci}) {
        PatBlt(dc, 0, 0, kSide, kSide, WHITENESS);
        SetGrid(mode, 10);
        DisegnaGriglia(grc);
        EXPECT_GT(Inked(), 10) << mode;
        EXPECT_TRUE(OnlyColours(kGridGrey, kGridGrey));
    }
}

TEST_F(Grid3D, AViewAlongThePlaneShowsNeitherGridNorAxes) {
    LookHorizontally();
    // The axes are switched on too, so the blank canvas shows that they are dropped together with
    // the grid when the plane is seen edge on.
    SetGrid(kGrigliaLinee, 10, 1);
    DisegnaGriglia(grc);
    EXPECT_EQ(Inked(), 0);
}

TEST_F(Grid3D, AFineGridDrawsAtMostAboutAHundredStepsEachWay) {
    SetGrid(kGrigliaPunti, 1e-6);
    DisegnaGriglia(grc);
    // The canvas has 40,000 pixels, so the bound of 10,609 is one that an unlimited grid of this
    // step could exceed.
    EXPECT_LE(Inked(), 103 * 103);
}

// The tolerances are global values in metres of paper. They are saved before the change and put
// back afterwards, as later tests would otherwise draw with them.
class Cursor : public Grid {
  protected:
    void SetUp() override {
        Grid::SetUp();
        saved = ValoriPRO();
        ValoriPRO().dimCursore = 0.003;
        ValoriPRO().aperturaPick = 0.002;
        ValoriPRO().aperturaSnap = 0.004;
    }
    void TearDown() override {
        ValoriPRO() = saved;
        Grid::TearDown();
    }
    RecordPRO saved{};
};

TEST_F(Cursor, EveryShapeDrawnTwiceRestoresTheCanvasExactly) {
    // Something under the cursor: a grid of lines and the axes.
    SetView(-100, -100, kPixel * 300);
    // At 300 pixels per unit a step of 0.1 is 30 pixels, well above the 2 mm limit, so there are
    // lines beneath the cursor.
    SetGrid(kGrigliaLinee, 0.1, 1);
    DisegnaGriglia(grc);
    const auto before = Snapshot();
    std::vector<int32_t> sets;
    for (int32_t bit = 0; bit <= 9; ++bit)
        sets.push_back(1 << bit);
    // 0x3FF joins the ten single bits tried above, and -1 also sets the bits beyond them. Strokes
    // that overlap within one call may cancel, but the second call repeats them exactly.
    sets.push_back(0x3FF);
    sets.push_back(-1);
    for (int32_t shapes : sets) {
        SCOPED_TRACE(shapes);
        DrawCursor(grc, 97, 103, shapes);
        // Without this check a shape that draws nothing would pass the restore test.
        EXPECT_NE(Snapshot(), before);
        DrawCursor(grc, 97, 103, shapes);
        EXPECT_EQ(Snapshot(), before);
    }
    DrawMarker(grc, 40, 60);
    EXPECT_NE(Snapshot(), before);
    DrawMarker(grc, 40, 60);
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(Cursor, ShapesAreSizedFromThePaperTolerances) {
    // With 96 dpi pixels: t1 = 3 mm is 11 pixels, t2 = 2 mm 7, t3 = 4 mm 15.
    DrawCursor(grc, 100, 100, kCursoreCroce);
    // 3 mm is 11.3 pixels, cut to 11, and the arm reaches one further: 100 - 12 = 88.
    EXPECT_EQ(Pixel(88, 100), kCursorOnWhite);
    EXPECT_EQ(Pixel(87, 100), kWhite);
    EXPECT_EQ(Pixel(100, 88), kCursorOnWhite);
    EXPECT_EQ(Pixel(100, 87), kWhite);
    // Drawing the shape again erases it, so the next one is checked against white.
    DrawCursor(grc, 100, 100, kCursoreCroce);

    DrawCursor(grc, 100, 100, kCursoreQuadratoPick);
    // The half side is 7 / 2 + 1 = 4 in whole numbers, which puts the edges at 96 and 104. Only
    // the outline is drawn, so the centre stays white.
    EXPECT_EQ(Pixel(96, 100), kCursorOnWhite);
    EXPECT_EQ(Pixel(104, 100), kCursorOnWhite);
    EXPECT_EQ(Pixel(100, 96), kCursorOnWhite);
    EXPECT_EQ(Pixel(95, 100), kWhite);
    EXPECT_EQ(Pixel(100, 100), kWhite);
    DrawCursor(grc, 100, 100, kCursoreQuadratoPick);

    DrawCursor(grc, 100, 100, kCursoreQuadratoSnap);
    // Here the half side is 15 / 2 + 1 = 8, with the left edge at 92.
    EXPECT_EQ(Pixel(92, 100), kCursorOnWhite);
    EXPECT_EQ(Pixel(91, 100), kWhite);
    DrawCursor(grc, 100, 100, kCursoreQuadratoSnap);

    // Diamond: trunc(7 / 1.41 + 1) = 5.
    DrawCursor(grc, 100, 100, kCursoreRombo);
    EXPECT_EQ(Pixel(95, 100), kCursorOnWhite);
    EXPECT_EQ(Pixel(100, 95), kCursorOnWhite);
    EXPECT_EQ(Pixel(94, 100), kWhite);
    DrawCursor(grc, 100, 100, kCursoreRombo);

    // Circle of radius (7 + 7 + 2) / 2 = 8.
    DrawCursor(grc, 100, 100, kCursoreCerchio);
    EXPECT_EQ(Pixel(92, 100), kCursorOnWhite);
    EXPECT_EQ(Pixel(91, 100), kWhite);
    EXPECT_EQ(Pixel(100, 100), kWhite);
    DrawCursor(grc, 100, 100, kCursoreCerchio);
    EXPECT_EQ(Inked(), 0);

    // A larger cursor tolerance grows the cross: 6 mm is 22 pixels.
    ValoriPRO().dimCursore = 0.006;
    DrawCursor(grc, 100, 100, kCursoreCroce);
    EXPECT_EQ(Pixel(77, 100), kCursorOnWhite);
    EXPECT_EQ(Pixel(76, 100), kWhite);
}

TEST_F(Cursor, CrossHairSpansTheWholeWindow) {
    DrawCursor(grc, 60, 70, kCursoreMirino);
    EXPECT_EQ(Pixel(0, 70), kCursorOnWhite);
    EXPECT_EQ(Pixel(199, 70), kCursorOnWhite);
    EXPECT_EQ(Pixel(60, 0), kCursorOnWhite);
    EXPECT_EQ(Pixel(60, 199), kCursorOnWhite);
}

TEST_F(Cursor, AddSignSitsBelowRightOfThePointAndRemoveSignHasNoUpright) {
    // U = V = trunc(2.5 mm) = 9 pixels: the add sign's centre is (110, 110), its square's half
    // side 9 / 2 + 1 = 5; the plus reaches M = 5 / 2 = 2 (plus 1) on each side.
    DrawCursor(grc, 100, 100, kCursoreAggiungi);
    // The square's edges are at 110 - 5 and 110 + 5. The ends of the plus are 2 + 1 = 3 pixels
    // from the centre, at 107.
    EXPECT_EQ(Pixel(105, 110), kCursorOnWhite);
    EXPECT_EQ(Pixel(115, 110), kCursorOnWhite);
    EXPECT_EQ(Pixel(107, 110), kCursorOnWhite);
    EXPECT_EQ(Pixel(110, 107), kCursorOnWhite);
    EXPECT_EQ(Pixel(100, 100), kWhite);
    DrawCursor(grc, 100, 100, kCursoreAggiungi);
    // The remove sign: centre (100 + 12 + 1, 100 + 12 + 1), no vertical stroke.
    DrawCursor(grc, 100, 100, kCursoreTogli);
    // Three pixels left of the centre (113, 113) lies the horizontal stroke. Three pixels above it
    // an upright would show.
    EXPECT_EQ(Pixel(110, 113), kCursorOnWhite);
    EXPECT_EQ(Pixel(113, 110), kWhite);
}

TEST_F(Cursor, AxesShapeShowsOnlyTheAxesOfTheWorkingPlane) {
    // In a 2-D view the z axis has no length on screen: plane z = 0 shows a cross, plane x = 0
    // only the vertical y axis, plane y = 0 only the horizontal x axis.
    SetView(0, 0, kPixel * 300);
    struct Case {
        int32_t plane;
        bool horizontal, vertical;
    };
    // Plane code 1 stands for z = 0, 2 for y = 0 and 3 for x = 0.
    for (const Case c : {Case{1, true, true}, Case{3, false, true}, Case{2, true, false}}) {
        SCOPED_TRACE(c.plane);
        PatBlt(dc, 0, 0, kSide, kSide, WHITENESS);
        SetField<int32_t>(grc, Stored(kGRCPianoLavoro), c.plane);
        DisegnaTriedro(grc, 100, 100);
        bool offRow = false, offColumn = false, row = false, column = false;
        for (int32_t y = 0; y < kSide; ++y)
            for (int32_t x = 0; x < kSide; ++x) {
                if (Pixel(x, y) == kWhite) continue;
                // The centre pixel lies on both axes and proves neither, so it is left out of both
                // tests.
                if (y == 100 && x != 100) row = true;
                if (x == 100 && y != 100) column = true;
                if (x != 100 && y != 100) offRow = offColumn = true;
            }
        EXPECT_EQ(row, c.horizontal);
        EXPECT_EQ(column, c.vertical);
        EXPECT_FALSE(offRow || offColumn);
    }
}

TEST_F(Cursor, AxesShapeOfThreePlanesInThreeDimensionsCancelsOut) {
    // Each plane draws two of the three axes, so drawing the shape for all three planes draws
    // every axis twice: the canvas comes back white, while each plane alone draws something.
    SetField<int32_t>(grc, Stored(kGRCModoVista), 3);
    SetField<int32_t>(grc, Stored(kGRCTipoProiezione), 4);
    ProiezioneSet(grc);
    SetView(-100, -100, kPixel * 300);
    // The first plane leaves two axes. The second erases the one they share and adds the third,
    // and the last plane erases the two that remain.
    for (int32_t plane = 1; plane <= 3; ++plane) {
        SetField<int32_t>(grc, Stored(kGRCPianoLavoro), plane);
        const int32_t before = Inked();
        DrawCursor(grc, 100, 100, kCursoreTriedro);
        EXPECT_NE(Inked(), before);
    }
    EXPECT_EQ(Inked(), 0);
}

TEST_F(Cursor, MarkerIsABoldX) {
    // e = 11 / 2 = 5: strokes from (94, 94) to (106, 106), and copies one pixel left and right.
    DrawMarker(grc, 100, 100);
    EXPECT_EQ(Pixel(94, 94), kMarkerOnWhite);
    EXPECT_EQ(Pixel(93, 94), kMarkerOnWhite);
    EXPECT_EQ(Pixel(95, 94), kMarkerOnWhite);
    // The X is three strokes side by side, so at this row it covers columns 93 to 95 and no more.
    EXPECT_EQ(Pixel(92, 94), kWhite);
    EXPECT_EQ(Pixel(94, 106), kMarkerOnWhite);
    EXPECT_EQ(Pixel(100, 94), kWhite);
}

TEST_F(Cursor, UnsetToleranceFallsBackToTheStartingValue) {
    ValoriPRO().dimCursore = 0;
    DrawCursor(grc, 100, 100, kCursoreCroce);
    // The starting value gives the same 12-pixel arm as the 3 mm of SetUp.
    EXPECT_EQ(Pixel(88, 100), kCursorOnWhite);
    EXPECT_EQ(Pixel(87, 100), kWhite);
}

TEST_F(Cursor, AWindowWithoutPixelSizesDrawsNoCursor) {
    // A pixel size of zero leaves no way to turn millimetres of paper into pixels.
    rendertest::SetWindow(grc, kSide, kSide, 0.0);
    DrawCursor(grc, 100, 100, 0x3FF);
    DrawMarker(grc, 100, 100);
    EXPECT_EQ(Inked(), 0);
}

TEST_F(Cursor, LeavesTheRasterOperationAtXor) {
    // No shape is selected, yet the XOR mode is set, so whoever draws next on this device context
    // inherits it.
    DrawCursor(grc, 10, 10, 0);
    EXPECT_EQ(GetROP2(dc), R2_XORPEN);
}

TEST_F(Cursor, TheColourSampleDrawsItsMarkerThroughTheRenderer) {
    auto magenta = [&] {
        int32_t n = 0;
        for (int32_t y = 0; y < kSide; ++y)
            for (int32_t x = 0; x < kSide; ++x)
                n += Pixel(x, y) == kMarkerOnWhite ? 1 : 0;
        return n;
    };
    const ServiziVistaGRC saved = GetServiziVistaGRC();
    ServiziVistaGRC none = saved;
    none.drawMarker = nullptr;
    SetServiziVistaGRC(none);
    DisegnaCampioneColori(grc);
    EXPECT_EQ(magenta(), 0);
    PatBlt(dc, 0, 0, kSide, kSide, WHITENESS);
    // The marker service was cleared above, so any magenta that now appears comes from the service
    // InitRenderer installs. The services are global and are put back at the end.
    InitRenderer();
    DisegnaCampioneColori(grc);
    EXPECT_GT(magenta(), 0);
    SetServiziVistaGRC(saved);
}

} // namespace

} // namespace grid_cursor_test
