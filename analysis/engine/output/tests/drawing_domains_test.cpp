// The domain drawings: the N-M diagram and the Mx-My curves with their grid, notes and actions, the
// spatial domain with its layers, axes and actions, the vector coefficients of spatial actions, and
// each drawing read back by the CAD program.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "analysis/engine/calc/material_block.h"
#include "analysis/engine/calc/mesh_records.h"
#include "analysis/engine/calc/section_slu.h"
#include "analysis/engine/calc/static_analysis.h"
#include "analysis/engine/masks/material_defaults.h"
#include "analysis/engine/masks/material_tables.h"
#include "analysis/engine/output/tests/drawing_test_support.h"
#include "analysis/engine/output/vector_coefficients.h"
#include "analysis/engine/store/project_record.h"
#include "testsupport/fatal_recorder.h"

namespace drawing_domains_test {

namespace {

using drawtest::Blocks;
using drawtest::Capture;
using drawtest::Value;

using Block = std::vector<std::string>;

constexpr double R = 1000.0; // half-size of the spatial test domain

std::vector<Block> OfKind(const std::vector<Block>& blocks, const std::string& keyword) {
    std::vector<Block> out;
    for (const Block& b : blocks)
        if (b[0] == keyword) out.push_back(b);
    return out;
}

std::vector<Block> WithRow(const std::vector<Block>& blocks, const std::string& key,
                           const std::string& value) {
    std::vector<Block> out;
    for (const Block& b : blocks)
        if (Value(b, key) == value) out.push_back(b);
    return out;
}

bool HasTextStarting(const std::vector<Block>& blocks, const std::string& start,
                     const std::string& colour = "") {
    for (const Block& b : OfKind(blocks, "RTEXT"))
        if (Value(b, "TX").rfind(start, 0) == 0 && (colour.empty() || Value(b, "HC") == colour)) return true;
    return false;
}

void PutRows(int32_t code, const std::vector<PuntoDominio>& rows, int32_t attribute) {
    PutBoxPacket(rows.data(), static_cast<int32_t>(rows.size() * sizeof(PuntoDominio)), attribute, code, 0);
}

// Actions as {N, Mx, My} rows of 152 bytes.
void PutActions(const std::vector<std::vector<double>>& actions) {
    std::vector<uint8_t> rows(152 * actions.size());
    for (size_t i = 0; i < actions.size(); ++i)
        std::memcpy(rows.data() + 152 * i, actions[i].data(), 24);
    PutBoxPacket(rows.data(), static_cast<int32_t>(rows.size()), static_cast<int32_t>(actions.size()), 4011,
                 0);
}

// A clockwise N-Mx domain (N across, moment upwards): N from -2000 kN to 1000 kN, |Mx| up to 100 kNm.
void PutPlaneDomain() {
    DOC().domainType = 4;
    DOC().referenceSystem = 1;
    PutRows(
        6003,
        {{-2e6, 0, 0, 0, 0, 0}, {-0.5e6, 1e5, 0, 0, 0, 0}, {1e6, 0, 0, 0, 0, 0}, {-0.5e6, -1e5, 0, 0, 0, 0}},
        4);
}

// Two Mx-My curves (squares) at the axial forces of levels.
void PutCurves(int32_t type, const std::vector<double>& levels) {
    DOC().domainType = type;
    DOC().referenceSystem = 1;
    std::vector<PuntoDominio> rows;
    for (double n : levels)
        for (const auto& [x, y] : std::vector<std::pair<double, double>>{{R, 0}, {0, R}, {-R, 0}, {0, -R}})
            rows.push_back({n, x, y, 0, 0, 0});
    PutRows(6004, rows, static_cast<int32_t>(levels.size()));
    PutBoxPacket(levels.data(), static_cast<int32_t>(8 * levels.size()), 0, 6005, 0);
}

// The octahedron with corners at distance R on the three axes (moved by dz along N), outwards
// oriented, as packets 6201 and 6202 with the axial-force factor 1.
void PutSurface(double dz = 0) {
    const double v[6][3] = {{R, 0, dz},  {0, R, dz},     {-R, 0, dz},
                            {0, -R, dz}, {0, 0, R + dz}, {0, 0, -R + dz}};
    const int32_t faces[8][3] = {{1, 2, 5}, {2, 3, 5}, {3, 4, 5}, {4, 1, 5},
                                 {2, 1, 6}, {3, 2, 6}, {4, 3, 6}, {1, 4, 6}};
    std::vector<uint8_t> block(8 + sizeof v + 8 * 4 + sizeof faces);
    const int32_t counts[2] = {6, 8}, sizes[8] = {3, 3, 3, 3, 3, 3, 3, 3};
    std::memcpy(block.data(), counts, 8);
    std::memcpy(block.data() + 8, v, sizeof v);
    std::memcpy(block.data() + 8 + sizeof v, sizes, sizeof sizes);
    std::memcpy(block.data() + 8 + sizeof v + sizeof sizes, faces, sizeof faces);
    PutBoxPacket(block.data(), static_cast<int32_t>(block.size()), 8, 6201, 0);
    const double scale[7] = {1.0, -R, R, -R, R, -R + dz, R + dz};
    PutBoxPacket(scale, static_cast<int32_t>(sizeof scale), 0, 6202, 0);
}

class DomainDrawing : public drawtest::DrawingTest {
  protected:
    static std::vector<Block> Draw(void (*drawing)()) {
        CadDrawAttributes& d = CadDrawState();
        d.Colore = d.StileLinea = d.StileTesto = d.StileQuota = d.StileFill = d.StilePunto = 1;
        d.ScalaSimboli = 1.0;
        return Blocks(Capture(drawing));
    }
    // The action points (point style 2 in the diagrams) in order.
    static std::vector<Block> ActionPoints(const std::vector<Block>& blocks) {
        return WithRow(OfKind(blocks, "POINT"), "HP", "103");
    }
};

// 16 by 20 cells holding the origin; N reversed with its title on the left; the failing action in
// colour 1 with the least coefficient and its number; the limit values under the grid.
TEST_F(DomainDrawing, PlaneDomainShowsGridAxesActionsAndGoverningCoefficient) {
    PutPlaneDomain();
    PutActions({{-0.5e6, 1e4, 0}, {-0.5e6, 2e5, 0}, {-0.5e6, 5e4, 0}});
    const std::vector<Block> blocks = Draw(&DisegnoDominio2D);
    const CadDrawAttributes& d = CadDrawState();
    EXPECT_NEAR(d.Xmax - d.Xmin, 0.16, 1e-12);
    EXPECT_NEAR(d.Ymax - d.Ymin, 0.20, 1e-12);
    EXPECT_LE(d.Xmin, 0.0);
    EXPECT_GE(d.Xmax, 0.0);
    EXPECT_EQ(WithRow(OfKind(blocks, "LINE"), "HL", "23").size(), 17u + 21u); // grid, line style 2
    const std::vector<Block> polylines = OfKind(blocks, "POLYLINE");
    ASSERT_EQ(polylines.size(), 1u);
    // The domain's compression end (N = -2000 kN) lies right of the vertical axis.
    EXPECT_GT(drawtest::PolylinePoints(polylines[0])[0].first, 0.0);
    const std::vector<Block> actions = ActionPoints(blocks);
    ASSERT_EQ(actions.size(), 3u);
    EXPECT_EQ(Value(actions[0], "HC"), "6");
    EXPECT_EQ(Value(actions[1], "HC"), "2");
    EXPECT_EQ(Value(actions[2], "HC"), "6");
    EXPECT_TRUE(HasTextStarting(blocks, "+N"));
    EXPECT_TRUE(HasTextStarting(blocks, "N: 1 sp = "));
    EXPECT_TRUE(HasTextStarting(blocks, "Coefficiente vettoriale minimo: 0.", "2"));
    EXPECT_TRUE(HasTextStarting(blocks, "Azione numero: 2", "11"));
    EXPECT_TRUE(HasTextStarting(blocks, "Nz  = "));
    EXPECT_TRUE(HasTextStarting(blocks, "Mx+ = "));
    EXPECT_EQ(CadDrawState().ScalaSimboli, 1.0);
}

// A domain point that is no finite number holds no place on the axes: the grid is the one the
// finite points give, and its scale a number; points as far apart as the doubles go still give a
// grid about the origin (its scale then too wide for its field).
TEST_F(DomainDrawing, APointThatIsNoFiniteNumberLeavesTheAxesToTheOthers) {
    const double infinity = std::numeric_limits<double>::infinity();
    const double largest = std::numeric_limits<double>::max();
    struct Case {
        const char* what;
        PuntoDominio point;
        bool scaleShown;
    };
    const Case cases[] = {
        {"N infinite", {-infinity, 0, 0, 0, 0, 0}, true},
        {"Mx no number", {-0.5e6, std::nan(""), 0, 0, 0, 0}, true},
        {"the largest doubles", {-largest, largest, 0, 0, 0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::FatalErrorRecorder recorder;
        DOC().domainType = 4;
        DOC().referenceSystem = 1;
        PutRows(6003,
                {{-2e6, 0, 0, 0, 0, 0},
                 {-0.5e6, 1e5, 0, 0, 0, 0},
                 c.point,
                 {1e6, 0, 0, 0, 0, 0},
                 {-0.5e6, -1e5, 0, 0, 0, 0}},
                4);
        const std::vector<Block> blocks = Draw(&DisegnoDominio2D);
        EXPECT_TRUE(recorder.empty()) << recorder.last();
        const CadDrawAttributes& d = CadDrawState();
        EXPECT_TRUE(std::isfinite(d.Xmin) && std::isfinite(d.Ymin));
        EXPECT_LE(d.Xmin, 0.0);
        EXPECT_GE(d.Xmax, 0.0);
        EXPECT_LE(d.Ymin, 0.0);
        EXPECT_GE(d.Ymax, 0.0);
        for (const Block& text : OfKind(blocks, "RTEXT"))
            if (c.scaleShown && Value(text, "TX").rfind("N: 1 sp = ", 0) == 0)
                EXPECT_EQ(Value(text, "TX").find('?'), std::string::npos) << Value(text, "TX");
    }
}

// The least coefficient and its action are written beside the grid, clear of the domain drawn in
// it, one line under the other.
TEST_F(DomainDrawing, TheGoverningCoefficientIsWrittenBesideTheDiagramClearOfTheDomain) {
    PutPlaneDomain();
    PutActions({{-0.5e6, 1e4, 0}, {-0.5e6, 2e5, 0}});
    const std::vector<Block> blocks = Draw(&DisegnoDominio2D);
    const CadDrawAttributes& d = CadDrawState();
    std::vector<std::pair<double, double>> domain;
    for (const Block& b : OfKind(blocks, "POLYLINE"))
        for (const auto& point : drawtest::PolylinePoints(b))
            domain.push_back(point);
    ASSERT_FALSE(domain.empty());
    double right = d.Xmax;
    for (const auto& point : domain)
        right = std::max(right, point.first);
    std::vector<double> heights;
    for (const char* start : {"Coefficiente vettoriale minimo: ", "Azione numero: 2"}) {
        bool found = false;
        for (const Block& b : OfKind(blocks, "RTEXT")) {
            if (Value(b, "TX").rfind(start, 0) != 0) continue;
            found = true;
            const std::vector<double> frame = drawtest::Reals(Value(b, "sr"));
            ASSERT_GE(frame.size(), 2u);
            EXPECT_GT(frame[0], right) << start;
            EXPECT_LE(frame[1], d.Ymax) << start;
            heights.push_back(frame[1]);
        }
        EXPECT_TRUE(found) << start;
    }
    ASSERT_EQ(heights.size(), 2u);
    EXPECT_GT(heights[0], heights[1]);
}

// A text as written: where its reference point lies, its height and how it hangs from that point.
struct Note {
    double x = 0, y = 0;
    double height = 0; // text style 3: 5 mm at symbol scale 1
    int anchor = 1;    // 1-9: left, centre, right columns of bottom, middle, top
    double Bottom() const { return y - height * 0.5 * ((anchor + 2) % 3); }
    double Top() const { return Bottom() + height; }
};

// The first text that starts with start, as a note; false when there is none.
bool FindNote(const std::vector<Block>& blocks, const std::string& start, Note& note) {
    for (const Block& b : OfKind(blocks, "RTEXT")) {
        if (Value(b, "TX").rfind(start, 0) != 0) continue;
        const std::vector<double> frame = drawtest::Reals(Value(b, "sr"));
        note.x = frame.at(0);
        note.y = frame.at(1);
        note.height = 0.005 * drawtest::Reals(Value(b, "ms")).at(0);
        note.anchor = std::stoi(Value(b, "LG"));
        return true;
    }
    return false;
}

// The Mx-My curves fill their grid wherever their points fall: the grid note is written under the
// grid and every curve, and the axial force of each curve beside them, from the top of the grid
// down, one under the other, stepping over the title of the Mx axis.
TEST_F(DomainDrawing, TheScaleAndTheAxialForcesOfTheCurvesAreWrittenClearOfTheDomain) {
    for (const int32_t type : {6, 7}) {
        SCOPED_TRACE(type);
        ClearProject();
        std::vector<double> levels;
        for (int k = 0; k < 20; ++k)
            levels.push_back((k - 10) * 0.2 * R);
        PutCurves(type, levels);
        PutSurface();
        const std::vector<Block> blocks = Draw(&DisegnoDominio2D);
        const CadDrawAttributes& d = CadDrawState();
        double lowest = d.Ymin, right = d.Xmax;
        for (const Block& b : OfKind(blocks, "POLYLINE"))
            for (const auto& point : drawtest::PolylinePoints(b)) {
                lowest = std::min(lowest, point.second);
                right = std::max(right, point.first);
            }
        Note scale, axis;
        ASSERT_TRUE(FindNote(blocks, "M: 1 sp = ", scale));
        EXPECT_LE(scale.Top(), lowest);
        ASSERT_TRUE(FindNote(blocks, "+Mx", axis));
        double above = d.Ymax;
        for (size_t j = 1; j <= levels.size(); ++j) {
            const std::string start = "Nz " + std::to_string(j) + " = ";
            Note level;
            ASSERT_TRUE(FindNote(blocks, start, level)) << start;
            EXPECT_GT(level.x, right) << start;
            EXPECT_LE(level.Top(), above) << start;
            EXPECT_TRUE(level.Top() <= axis.Bottom() || level.Bottom() >= axis.Top()) << start;
            above = level.Bottom();
        }
    }
}

TEST_F(DomainDrawing, PlaneDomainWithoutActionsHasNoCoefficientLines) {
    PutPlaneDomain();
    const std::vector<Block> blocks = Draw(&DisegnoDominio2D);
    EXPECT_TRUE(ActionPoints(blocks).empty());
    EXPECT_FALSE(HasTextStarting(blocks, "Coefficiente"));
    EXPECT_TRUE(HasTextStarting(blocks, "Nz  = "));
}

// The family at given axial forces cannot judge an action: even one far outside every curve is
// drawn neutral, and no governing coefficient is claimed.
TEST_F(DomainDrawing, ActionsTheCurvesCannotJudgeAreDrawnNeutral) {
    PutCurves(6, {-1e6, 0.0});
    PutActions({{0, 10 * R, 10 * R}, {0, 0.1 * R, 0}});
    const std::vector<Block> blocks = Draw(&DisegnoDominio2D);
    for (const Block& b : ActionPoints(blocks))
        EXPECT_EQ(Value(b, "HC"), "6");
    EXPECT_EQ(ActionPoints(blocks).size(), 2u);
    EXPECT_FALSE(HasTextStarting(blocks, "Coefficiente"));
    EXPECT_EQ(OfKind(blocks, "POLYLINE").size(), 2u);
    EXPECT_TRUE(HasTextStarting(blocks, "M: 1 sp = "));
    EXPECT_TRUE(HasTextStarting(blocks, "Nz 1 = "));
    EXPECT_TRUE(HasTextStarting(blocks, "Nz 2 = "));
    EXPECT_EQ(WithRow(OfKind(blocks, "POINT"), "HC", "10").size(), 2u); // one curve number mark each
    const CadDrawAttributes& d = CadDrawState();
    EXPECT_DOUBLE_EQ(d.ScalaX, d.ScalaY);
}

// The curves of the spatial domain judge their actions against its surface.
TEST_F(DomainDrawing, SpatialActionsInTheCurvesAreColouredByTheirCoefficient) {
    PutCurves(7, {-0.5 * R, 0.5 * R});
    PutSurface();
    PutActions({{0.1 * R, 0.1 * R, 0.1 * R}, {R, R, R}});
    const std::vector<Block> actions = ActionPoints(Draw(&DisegnoDominio2D));
    ASSERT_EQ(actions.size(), 2u);
    EXPECT_EQ(Value(actions[0], "HC"), "6");
    EXPECT_EQ(Value(actions[1], "HC"), "2");
}

TEST_F(DomainDrawing, ACalculationTypeWithoutDiagramIsFatal) {
    testsupport::FatalErrorRecorder fatal;
    DOC().domainType = 3;
    Draw(&DisegnoDominio2D);
    EXPECT_EQ(fatal.last(), "Dominio2D_CAD_Assi");
}

TEST_F(DomainDrawing, SpatialCoefficientsMeasureAlongTheActionToTheSurface) {
    DOC().domainType = 7;
    PutSurface();
    PutActions({{0.1 * R, 0.1 * R, 0.1 * R}, {R, R, R}, {0, 0, 0}, {R / 3, R / 3, R / 3}});
    double c[4] = {};
    int32_t n = 0;
    CoeffVettoriale(c, n);
    ASSERT_EQ(n, 4);
    EXPECT_NEAR(c[0], 1.0 / 0.3, 1e-9); // inside, a face straight ahead
    EXPECT_NEAR(c[1], 1.0 / 3, 1e-9);   // outside
    EXPECT_EQ(c[2], kCoefficientCap);   // no direction
    EXPECT_NEAR(c[3], 1.0, 1e-9);       // on the surface
}

TEST_F(DomainDrawing, SpatialActionsWithoutSurfaceAreNotJudged) {
    DOC().domainType = 7;
    PutActions({{R, R, R}});
    double c = 0;
    int32_t n = 0;
    CoeffVettoriale(&c, n);
    ASSERT_EQ(n, 1);
    EXPECT_FALSE(IsCoefficientJudged(c));
}

// The surface on layer 1, level lines on layer 2, everything else on layer 0; each axis crossing
// the surface twice gets its two lines and title; the governing action its three projection lines.
TEST_F(DomainDrawing, SpatialDomainLayersAxesAndActions) {
    DOC().domainType = 7;
    PutSurface();
    PutActions({{0.1 * R, 0.1 * R, 0.1 * R}, {R, R, R}});
    const std::vector<Block> blocks = Draw(&DisegnoDominio3D);
    const std::vector<Block> surfaces = OfKind(blocks, "SURFACE");
    ASSERT_EQ(surfaces.size(), 1u);
    EXPECT_EQ(Value(surfaces[0], "LY"), "1");
    const std::vector<Block> lines = OfKind(blocks, "LINE");
    const size_t levelLines = WithRow(lines, "LY", "2").size();
    EXPECT_GT(levelLines, 0u);
    EXPECT_EQ(lines.size() - levelLines, 3u * 2u + 3u);
    EXPECT_EQ(WithRow(lines, "HC", "13").size(), 3u); // axis ends, colour 12
    for (const char* title : {"+Nz", "+Mx", "+My"})
        EXPECT_TRUE(HasTextStarting(blocks, title, "13")) << title;
    EXPECT_TRUE(HasTextStarting(blocks, "Coefficiente vettoriale minimo: 0.33", "2"));
    EXPECT_TRUE(HasTextStarting(blocks, "Azione numero: 2"));
    const std::vector<Block> points = OfKind(blocks, "POINT");
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(Value(points[0], "HC"), "5");
    EXPECT_EQ(Value(points[1], "HC"), "2");
    EXPECT_EQ(drawtest::Reals(Value(points[1], "sr")), (std::vector<double>{1, 1, 1, 1.2, 0, 2.35}));
    for (const Block& b : blocks) {
        if (b[0] != "SURFACE" && b[0] != "LAYER" && Value(b, "LY") != "2") {
            EXPECT_EQ(Value(b, "LY"), "") << b[0];
        }
    }
    EXPECT_EQ(CadDrawState().ScalaSimboli, 1.0);
}

// A domain that does not hold the origin: the moment axes miss it and get neither lines nor title.
TEST_F(DomainDrawing, AxesThatMissTheSurfaceAreLeftOut) {
    DOC().domainType = 7;
    PutSurface(3 * R);
    const std::vector<Block> blocks = Draw(&DisegnoDominio3D);
    const std::vector<Block> lines = OfKind(blocks, "LINE");
    EXPECT_EQ(lines.size() - WithRow(lines, "LY", "2").size(), 2u);
    EXPECT_TRUE(HasTextStarting(blocks, "+Nz"));
    EXPECT_FALSE(HasTextStarting(blocks, "+Mx"));
    EXPECT_FALSE(HasTextStarting(blocks, "+My"));
    EXPECT_TRUE(OfKind(blocks, "POINT").empty());
}

TEST_F(DomainDrawing, SpatialDomainWithoutScaleWritesNothing) {
    DOC().domainType = 7;
    EXPECT_TRUE(Draw(&DisegnoDominio3D).empty());
}

// The diagrams keep their grid at the domain's scale: an action beyond ten grid sizes is named under
// the grid, in colour 1 when it fails, and no point of the drawing lies out there.
TEST_F(DomainDrawing, AnActionFarBeyondTheDiagramIsNamedUnderTheGrid) {
    struct Case {
        int32_t type;
        std::vector<double> action; // N, Mx, My
        bool failing;
    } const cases[] = {{4, {1e300, 1e4, 0}, true},
                       {4, {-1e300, 0, 0}, true},
                       {4, {0, 1e30, 0}, true},
                       {6, {0, 1e30, 0}, false}, // the curves judge nothing
                       {7, {0, 0, -1e300}, false}};
    for (const Case& c : cases) {
        ClearProject();
        if (c.type == 4)
            PutPlaneDomain();
        else
            PutCurves(c.type, {-0.5 * R, 0.5 * R});
        PutActions({c.action, {-0.1 * R, 0.1 * R, 0.1 * R}});
        const std::string label = std::to_string(c.type) + " " + ::testing::PrintToString(c.action);
        const std::vector<Block> blocks = Draw(&DisegnoDominio2D);
        EXPECT_EQ(ActionPoints(blocks).size(), 1u) << label;
        EXPECT_TRUE(
            HasTextStarting(blocks, "Azione numero 1 fuori scala: non disegnata", c.failing ? "2" : "11"))
            << label;
        const CadDrawAttributes& d = CadDrawState();
        const double size = std::max(d.Xmax - d.Xmin, d.Ymax - d.Ymin);
        for (const Block& b : blocks)
            for (double v : drawtest::Reals(Value(b, "sr")))
                EXPECT_LE(std::fabs(v), 10 * size) << label << " " << b[0];
    }
}

// A 0.3 m square of C25/30 with 8 bars of 20 mm at 20 °C, as the masks and the mesh store it.
void PutSquareColumn() {
    auto geo = std::make_unique<SezGeoRecord>();
    geo->materialKind = kSectionConcrete;
    geo->element.shapeType = 1001;
    const double square[8] = {0, 0, 0.3, 0, 0.3, 0.3, 0, 0.3};
    geo->element.vertexCount = 4;
    std::memcpy(geo->element.vertices, square, sizeof square);
    InitMatCls(reinterpret_cast<uint8_t*>(&geo->material) + kBlockStart, 5);
    DefaultConcreteStaticTables(*geo, kAggregatesSiliceous, 0);
    PutBoxPacket(geo.get(), static_cast<int32_t>(sizeof(SezGeoRecord)), 0, 1001, 1);
    auto arm = std::make_unique<SezArmRecord>();
    InitMatArm(reinterpret_cast<uint8_t*>(&arm->material) + kBlockStart, 2);
    DefaultRebarStaticTables(*arm, 1);
    const double at[8][2] = {{0.05, 0.05}, {0.15, 0.05}, {0.25, 0.05}, {0.25, 0.15},
                             {0.25, 0.25}, {0.15, 0.25}, {0.05, 0.25}, {0.05, 0.15}};
    arm->element.barCount = 8;
    for (int32_t b = 0; b < 8; ++b) {
        arm->element.bars[b][0] = at[b][0];
        arm->element.bars[b][1] = at[b][1];
        arm->element.bars[b][2] = 3.14159e-4;
    }
    PutBoxPacket(arm.get(), static_cast<int32_t>(sizeof(SezArmRecord)), 0, 2001, 1);
    std::vector<ElementoMesh> mesh;
    for (int32_t i = 0; i < 10; ++i)
        for (int32_t j = 0; j < 10; ++j) {
            ElementoMesh e{};
            e.sezione = 1;
            e.bordo = kElementBoundary;
            e.xg = 0.015 + 0.03 * i;
            e.yg = 0.015 + 0.03 * j;
            e.area = 0.03 * 0.03;
            e.temp = 293.15;
            mesh.push_back(e);
        }
    PutBoxPacket(mesh.data(), static_cast<int32_t>(mesh.size() * sizeof(ElementoMesh)),
                 static_cast<int32_t>(mesh.size()), 6101, 0);
}

// The spatial domain of a real column with an axial action of 1e297 kN (1e300 N) beside a modest
// one: the domain keeps its own scale in packet 6202, and the drawing written from it shows the
// surface with the modest action while naming the huge one, failing.
TEST_F(DomainDrawing, TheSpatialDomainOfAColumnKeepsItsScaleBesideAHugeAxialAction) {
    DOC().domainType = 7;
    DOC().domainPrecision = 1;
    DOC().referenceSystem = 2;
    PutSquareColumn();
    PutActions({{1e300, 1e4, 0}, {-1e6, 5e4, 0}});
    int32_t err = 1;
    CalcoloDominiSLU(err);
    ASSERT_EQ(err, 0);
    int32_t size = 0, count = 0, b = 0;
    const uint8_t* packet = GetBoxPacket(size, count, 6202, b);
    ASSERT_EQ(size, 56);
    double scale[7];
    std::memcpy(scale, packet, sizeof scale);
    EXPECT_GT(scale[0], 0.0);
    for (int32_t j = 1; j < 7; j += 2) {
        EXPECT_LT(scale[j], scale[j + 1]) << j;
        EXPECT_LT(std::fabs(scale[j]) + std::fabs(scale[j + 1]), 1e8) << j; // newtons and metres
    }

    ASSERT_TRUE(Write(kDrawingDomain3D, "PXR_001_D106"));
    const std::string file = pxrtest::ReadBytes(DrawingPath("PXR_001_D106"));
    const std::vector<Block> blocks = Blocks(file);
    EXPECT_EQ(OfKind(blocks, "SURFACE").size(), 1u);
    EXPECT_EQ(OfKind(blocks, "POINT").size(), 1u);
    EXPECT_TRUE(HasTextStarting(blocks, "Azione numero 1 fuori scala: non disegnata", "2"));
    EXPECT_TRUE(HasTextStarting(blocks, "Coefficiente vettoriale minimo: 0.00", "2"));
    const double greatest = 0.001 * std::max({-scale[1], scale[2], -scale[3], scale[4], -scale[5], scale[6]});
    for (const Block& block : blocks)
        for (double v : drawtest::Reals(Value(block, "sr")))
            EXPECT_LE(std::fabs(v), 20 * greatest) << block[0];
    const drawtest::Imported imported = drawtest::ImportIntoCad(DrawingPath("PXR_001_D106"));
    EXPECT_EQ(imported.result, 0) << imported.message;
    EXPECT_EQ(imported.objects, drawtest::TotalObjects(drawtest::ObjectKeywords(file)));
}

// An action typed far beyond any resistance (Nz of 1e297 kN is 1e300 N) stands outside the
// drawable range: the drawing keeps the domain's own scale, names the action instead of drawing it
// and still judges it failing; one a few sizes out is drawn as usual. Every drawing loads in the
// CAD program with all its coordinates within ten sizes of the domain.
TEST_F(DomainDrawing, AnActionFarBeyondTheSpatialDomainIsNamedInsteadOfDrawn) {
    struct Case {
        std::vector<double> action; // N, Mx, My
        bool drawn;
    } const cases[] = {{{1e300, 0.1 * R, 0.1 * R}, false},
                       {{-1e300, 0, 0}, false},
                       {{1e30, 0, 0}, false},
                       {{0, 1e30, 0}, false},
                       {{0, 0, -1e300}, false},
                       {{5 * R, 0, 0}, true}};
    const double drawingSize = 2 * R * 0.001; // the domain spans -R to R on every axis
    for (const Case& c : cases) {
        ClearProject();
        DOC().domainType = 7;
        PutSurface();
        PutActions({c.action, {0.1 * R, 0.1 * R, 0.1 * R}});
        const std::string label = ::testing::PrintToString(c.action);
        double coefficients[2] = {};
        int32_t n = 0;
        CoeffVettoriale(coefficients, n);
        ASSERT_EQ(n, 2);
        EXPECT_TRUE(IsCoefficientJudged(coefficients[0])) << label;
        EXPECT_LT(coefficients[0], c.drawn ? 1.0 : 1e-20) << label;

        ASSERT_TRUE(Write(kDrawingDomain3D, "PXR_001_D106")) << label;
        const std::string file = pxrtest::ReadBytes(DrawingPath("PXR_001_D106"));
        const std::vector<Block> blocks = Blocks(file);
        EXPECT_EQ(OfKind(blocks, "SURFACE").size(), 1u) << label;
        EXPECT_EQ(OfKind(blocks, "POINT").size(), c.drawn ? 2u : 1u) << label;
        EXPECT_EQ(HasTextStarting(blocks, "Azione numero 1 fuori scala: non disegnata", "2"), !c.drawn)
            << label;
        EXPECT_TRUE(HasTextStarting(blocks, "Coefficiente vettoriale minimo: 0.", "2")) << label;
        EXPECT_TRUE(HasTextStarting(blocks, "Azione numero: 1")) << label;
        // The placements and the relative steps of lines (the rows after "PT" or "RE").
        for (const Block& b : blocks)
            for (size_t i = 0; i < b.size(); ++i) {
                std::string row = b[i].rfind("sr ", 0) == 0 ? b[i].substr(3) : "";
                if ((b[i] == "PT" || b[i] == "RE") && i + 1 < b.size()) row = b[i + 1];
                if (row.empty()) continue;
                for (double v : drawtest::Reals(row))
                    EXPECT_LE(std::fabs(v), 10 * drawingSize) << label << " " << b[0] << " " << row;
            }
        const drawtest::Imported imported = drawtest::ImportIntoCad(DrawingPath("PXR_001_D106"));
        EXPECT_EQ(imported.result, 0) << label << ": " << imported.message;
        EXPECT_EQ(imported.objects, drawtest::TotalObjects(drawtest::ObjectKeywords(file))) << label;
    }
}

// Every domain drawing loads in the CAD program; writing one (two passes) leaves the surface as
// it was.
TEST_F(DomainDrawing, DomainDrawingsLoadInTheCadProgram) {
    struct Case {
        int32_t type, code, layers;
    } cases[] = {{4, kDrawingDomainNMx, 0},
                 {5, kDrawingDomainNMy, 0},
                 {6, kDrawingDomains2D, 0},
                 {7, kDrawingDomains2D, 0},
                 {7, kDrawingDomain3D, 2}};
    for (const Case& c : cases) {
        ClearProject();
        if (c.type <= 5) {
            PutPlaneDomain();
            DOC().domainType = c.type;
        } else {
            PutCurves(c.type, {-0.5 * R, 0.5 * R});
        }
        PutSurface();
        PutActions({{0.1 * R, 0.1 * R, 0.1 * R}, {R, R, R}});
        int32_t size = 0, count = 0, b = 0;
        const uint8_t* data = GetBoxPacket(size, count, 6201, b);
        const std::string before(reinterpret_cast<const char*>(data), static_cast<size_t>(size));
        const std::string name = "PXR_001_D" + std::to_string(c.code) + "_" + std::to_string(c.type);
        ASSERT_TRUE(Write(c.code, name)) << name;
        data = GetBoxPacket(size, count, 6201, b);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), static_cast<size_t>(size)), before);
        const std::string file = pxrtest::ReadBytes(DrawingPath(name));
        const drawtest::Imported imported = drawtest::ImportIntoCad(DrawingPath(name));
        EXPECT_EQ(imported.result, 0) << name << ": " << imported.message;
        EXPECT_EQ(imported.objects, drawtest::TotalObjects(drawtest::ObjectKeywords(file))) << name;
        EXPECT_GT(imported.objects, 10) << name;
        EXPECT_EQ(imported.layers, c.layers) << name;
    }
}

} // namespace

} // namespace drawing_domains_test
