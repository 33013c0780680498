// The section drawing: extent and size of standard shapes, outlines and dimensions turned by half a
// turn, edge colours, bar scales and the mesh.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "analysis/engine/output/drawing_section.h"
#include "analysis/engine/output/tests/drawing_test_support.h"
#include "analysis/engine/store/section_shapes.h"
#include "testsupport/fatal_recorder.h"

namespace drawing_section_test {

namespace {

using drawtest::Blocks;
using drawtest::Capture;
using drawtest::Value;

using Block = std::vector<std::string>;

// Fixture for the section drawing. Each test stores shapes, bars or a mesh in the engine that the
// base class starts, runs DisegnoSezione into a memory buffer and checks the rows of the resulting
// blocks, so no file is written.
class SectionDrawing : public drawtest::DrawingTest {
  protected:
    // The drawing attributes are shared state that outlives a call. Setting them all to 1 first
    // makes the captured rows depend on the content alone, even when a test draws several times.
    std::vector<Block> Draw(int32_t content) {
        CadDrawAttributes& d = CadDrawState();
        d.Colore = d.StileLinea = d.StileTesto = d.StileQuota = d.StileFill = d.StilePunto = 1;
        d.ScalaSimboli = 1.0;
        return Blocks(Capture([content] { DisegnoSezione(content); }));
    }
    // Compares the whole first row, so the keyword must match exactly. Each block must hold at
    // least one row, because b[0] is read without a check. The order of the blocks is kept.
    static std::vector<Block> OfKind(const std::vector<Block>& blocks, const std::string& keyword) {
        std::vector<Block> out;
        for (const Block& b : blocks)
            if (b[0] == keyword) out.push_back(b);
        return out;
    }
    // A standard shape as the geometry mask stores it.
    static void PutShape(int32_t type, const std::vector<double>& dimensions) {
        // Room for 20 dimensions, which is the most a case may pass. The places a shape leaves out
        // stay zero.
        double parameters[20] = {};
        std::copy(dimensions.begin(), dimensions.end(), parameters);
        int32_t count = 0;
        // The first call yields the vertex count, which sizes the array of x, y pairs that the
        // second call fills. The two calls can't change places.
        GetSezGeoNV(parameters, count, type);
        std::vector<double> vertices(2 * static_cast<size_t>(count));
        GetSezGeoXY(parameters, vertices.data(), type);
        drawtest::PutSection(1, vertices);
    }
};

// Extent (with the origin), size, one outline edge per vertex and the two overall dimensions.
TEST_F(SectionDrawing, StandardShapesGiveTheirExtentOutlineAndDimensions) {
    // In every case the third and fourth dimensions are the width and height of the shape, and
    // edges equals its number of vertices.
    struct Case {
        const char* shape;
        int32_t type;
        std::vector<double> dimensions;
        int32_t edges;
        double xmin, xmax, ymin, ymax; // section coordinates
        double width, height;
    } cases[] = {
        {"rectangle on its base", 1002, {0, 0, 0.3, 0.5}, 4, -0.15, 0.15, 0.0, 0.5, 0.3, 0.5},
        {"centred rectangle", 1003, {0, 0, 0.4, 0.2}, 4, -0.2, 0.2, -0.1, 0.1, 0.4, 0.2},
        {"T section", 1004, {0, 0, 0.6, 0.8, 0.2, 0.15}, 8, -0.3, 0.3, 0.0, 0.8, 0.6, 0.8},
        {"L section at positive x", 1006, {0, 0, 0.3, 0.6, 0.1, 0.1}, 6, 0.0, 0.3, 0.0, 0.6, 0.3, 0.6},
        {"wide slab", 1003, {0, 0, 2.4, 0.3}, 4, -1.2, 1.2, -0.15, 0.15, 2.4, 0.3},
    };
    for (const Case& c : cases) {
        // The fixture lives for the whole loop, so the project is emptied by hand. Otherwise the
        // shape of the case before would still be stored.
        ClearProject();
        PutShape(c.type, c.dimensions);
        const auto blocks = Draw(kSectionOutlines | kSectionDimensions);
        const CadDrawAttributes& d = CadDrawState();
        EXPECT_NEAR(d.Xmin, c.xmin, 1e-12) << c.shape;
        EXPECT_NEAR(d.Xmax, c.xmax, 1e-12) << c.shape;
        EXPECT_NEAR(d.Ymin, c.ymin, 1e-12) << c.shape;
        EXPECT_NEAR(d.Ymax, c.ymax, 1e-12) << c.shape;
        // The larger side of the extent: 0.5 for the rectangle on its base, 2.4 for the wide slab.
        const double size = std::max(c.xmax - c.xmin, c.ymax - c.ymin);
        EXPECT_NEAR(d.Dimensione, size, 1e-12) << c.shape;
        EXPECT_EQ(OfKind(blocks, "LINE").size(), static_cast<size_t>(c.edges)) << c.shape;
        const auto dimensions = OfKind(blocks, "DIMENSION");
        ASSERT_EQ(dimensions.size(), 2u) << c.shape;
        // The width runs below the drawn section from -x1, the height right of it from -y1.
        const double o = 0.25 * (c.width + c.height);
        // For the rectangle on its base o = 0.25 * (0.3 + 0.5) = 0.2. The width dimension then
        // starts at (-0.15, -0.7) and the height dimension at (0.2 + 0.15, -0.5) = (0.35, -0.5).
        const auto w = drawtest::Reals(Value(dimensions[0], "sr"));
        EXPECT_NEAR(w[0], -c.xmax, 1e-8) << c.shape;
        EXPECT_NEAR(w[1], -(c.ymax + o), 1e-8) << c.shape;
        EXPECT_NEAR(std::stod(Value(dimensions[0], "xp")), c.width, 1e-8) << c.shape;
        const auto h = drawtest::Reals(Value(dimensions[1], "sr"));
        EXPECT_NEAR(h[0], o - c.xmin, 1e-8) << c.shape;
        EXPECT_NEAR(h[1], -c.ymax, 1e-8) << c.shape;
        // The sixth value of the sr row is the angle. The height dimension is turned by a quarter
        // turn, pi / 2, compared within 1e-7 because the literal has only seven decimals.
        EXPECT_NEAR(h[5], 1.5707963, 1e-7) << c.shape;
        EXPECT_NEAR(std::stod(Value(dimensions[1], "xp")), c.height, 1e-8) << c.shape;
        // Up to a size of 1 the scale is the size itself, above it the mean of 1 and the size. The
        // wide slab gives (1 + 2.4) / 2 = 1.7 and is the only case that takes the second branch;
        // both branches meet at 1.
        const double scale = size > 1 ? (1 + size) * 0.5 : size;
        EXPECT_NEAR(std::stod(Value(dimensions[0], "ms")), scale, 1e-8) << c.shape;
    }
}

// Each base edge takes the colour of its boundary kind; a kind no face knows is drawn in colour 1
// rather than ending the program, and edges beyond the stored kinds keep the last colour.
TEST_F(SectionDrawing, BaseEdgesAreColouredByTheirBoundaryKind) {
    testsupport::FatalErrorRecorder fatal;
    // Five edges but three stored kinds, the middle one unknown, so the list covers a known kind,
    // an unknown kind and missing kinds at once.
    drawtest::PutSection(1, {0, 0, 1, 0, 1, 1, 0.5, 1.5, 0, 1});
    drawtest::PutBoundary({102, 999, 104});
    const auto lines = OfKind(Draw(kSectionOutlines), "LINE");
    ASSERT_EQ(lines.size(), 5u);
    // HC holds the colour number plus one, so colour 1 of the unknown kind 999 reads "2". The last
    // two edges repeat the "4" of kind 104.
    const std::vector<std::string> colours = {"11", "2", "4", "4", "4"};
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(Value(lines[i], "HC"), colours[i]) << i;
        EXPECT_EQ(Value(lines[i], "HL"), "25") << i;
    }
    EXPECT_TRUE(fatal.empty()) << fatal.last();
}

// Drawn turned by half a turn: the corner (1, 0) of the section is written at (-1, 0).
TEST_F(SectionDrawing, PointsAreWrittenTurnedByHalfATurn) {
    drawtest::PutSection(1, drawtest::Rectangle(0, 0, 1, 0.5));
    const auto lines = OfKind(Draw(kSectionOutlines), "LINE");
    ASSERT_EQ(lines.size(), 4u);
    // A zero is written as an empty field, so this is x = -1 followed by five zeros.
    EXPECT_EQ(Value(lines[1], "sr"), "-1.00000000,,,,,");
    // The second edge runs from (1, 0) to (1, 0.5). Its step (0, 0.5) is turned as well and reads
    // (0, -0.5), with both zeros left empty.
    EXPECT_EQ(lines[1][lines[1].size() - 3], ",-5.00000000E-01,");
}

TEST_F(SectionDrawing, BarsAreScaledByTheirDiameterUnlessFixed) {
    const double pi = 3.14159265358979323846;
    // Bars and tendons are stored as x, y and area, so the drawing has to work from the area. This
    // turns the intended diameter into it.
    auto area = [pi](double d) { return pi * d * d / 4; };
    // Diameters of 16, 4 and 2 mm. The 4 mm bar is a quarter of the first and gets 0.25. The 2 mm
    // bar would get 0.125 in proportion but is expected at 0.25 too, so the scale has a lower
    // bound.
    drawtest::PutBars(1, {0.1, 0.1, area(0.016), 0.2, 0.1, area(0.004), 0.3, 0.1, area(0.002)});
    drawtest::PutTendons({0.1, 0.2, area(0.011)});
    for (const bool fixed : {false, true}) {
        DOC().resultOptions[kBarsFixedSize] = fixed ? 1 : 0;
        const auto points = OfKind(Draw(kSectionBars | kSectionTendons), "POINT");
        ASSERT_EQ(points.size(), 4u);
        const std::vector<std::string> scales =
            fixed ? std::vector<std::string>(4, "1.00000000")
                  : std::vector<std::string>{"1.00000000", "2.50000000E-01", "2.50000000E-01", "1.00000000"};
        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ(Value(points[i], "ms"), scales[i]) << i << (fixed ? " fixed" : "");
        // Points 0 to 2 are the bars and point 3 is the tendon. The two sorts differ in point
        // style and colour whether or not the size is fixed.
        EXPECT_EQ(Value(points[0], "HP"), "102");
        EXPECT_EQ(Value(points[0], "HC"), "12");
        EXPECT_EQ(Value(points[3], "HP"), "104");
        EXPECT_EQ(Value(points[3], "HC"), "13");
    }
    EXPECT_DOUBLE_EQ(CadDrawState().ScalaSimboli, 1.0);
}

// Elements are outlined section by section, base section first; boundary edges follow in the colour
// of their kind, an unknown kind in colour 1.
TEST_F(SectionDrawing, MeshOutlinesElementsBySectionThenTheirBoundaryEdges) {
    testsupport::FatalErrorRecorder fatal;
    // The element of section 2 is stored first, so the order of the outlines below can't come from
    // the order of storage. Edges of kind 0 get no line, which leaves three lines for the six
    // edges.
    drawtest::PutMesh({drawtest::Element(2, {{0, 0}, {100, 0}, {0, 100}}, {7, 0, 0}),
                       drawtest::Element(1, {{0, 0}, {-100, 0}, {0, -100}}, {101, 55, 0})});
    const auto blocks = Draw(kSectionMesh);
    const auto polylines = OfKind(blocks, "POLYLINE");
    ASSERT_EQ(polylines.size(), 2u);
    EXPECT_EQ(Value(polylines[0], "HC"), "9");
    // Both elements start at (0, 0), and an origin of zeros leaves no value to read, so Value
    // returns an empty text.
    EXPECT_EQ(Value(polylines[0], "sr"), "");
    EXPECT_EQ(Value(polylines[1], "HC"), "7");
    const auto lines = OfKind(blocks, "LINE");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(Value(lines[0], "HC"), "8");
    EXPECT_EQ(Value(lines[1], "HC"), "2");
    EXPECT_EQ(Value(lines[2], "HC"), "2");
    // This is the edge of kind 55, which starts at (-100, 0) tenths of a millimetre and is written
    // turned at 0.01 m. It comes last although its element is in the base section: the boundary
    // edges follow the stored order, unlike the outlines.
    EXPECT_EQ(Value(lines[2], "sr"), "1.00000000E-02,,,,,");
    EXPECT_TRUE(fatal.empty()) << fatal.last();
}

TEST_F(SectionDrawing, AxesFrameTheExtentWithTheirLetters) {
    drawtest::PutSection(1, drawtest::Rectangle(0, 0, 1, 2));
    const auto blocks = Draw(kSectionAxes);
    const auto texts = OfKind(blocks, "RTEXT");
    ASSERT_EQ(texts.size(), 2u);
    // D = 2: the X tip at x = 1 + 0.2 is written at -1.2.
    EXPECT_EQ(Value(texts[0], "TX"), "X");
    EXPECT_EQ(Value(texts[0], "sr"), "-1.20000000,,,,,");
    EXPECT_EQ(Value(texts[0], "LG"), "8");
    EXPECT_EQ(Value(texts[0], "ms"), "1.50000000");
    EXPECT_EQ(Value(texts[1], "TX"), "Y");
    // The Y tip lies a tenth of D beyond the top, at 2 + 0.2, and is written at -2.2.
    EXPECT_EQ(Value(texts[1], "sr"), ",-2.20000000,,,,");
    EXPECT_EQ(Value(texts[1], "LG"), "6");
    EXPECT_EQ(OfKind(blocks, "LINE").size(), 6u);
    // The letters are written at scale 1.5, yet the shared scale must be back at 1 afterwards, or
    // later symbols would be enlarged too.
    EXPECT_DOUBLE_EQ(CadDrawState().ScalaSimboli, 1.0);
}

TEST_F(SectionDrawing, AnEmptyProjectDrawsOnlyItsAxesAroundTheOrigin) {
    const auto blocks = Draw(542);
    EXPECT_EQ(OfKind(blocks, "LINE").size(), 6u);
    EXPECT_EQ(OfKind(blocks, "DIMENSION").size(), 0u);
    // With nothing stored the size is 1 and not 0, so lengths taken from it don't shrink to
    // nothing.
    EXPECT_DOUBLE_EQ(CadDrawState().Dimensione, 1.0);
}

} // namespace

} // namespace drawing_section_test
