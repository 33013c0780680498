// Export of exchange curves to LINE, ARC, CIRCLE, ELLIPSE and LWPOLYLINE records.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>

#include "plugins/dxf/dxf_entity.h"
#include "plugins/dxf/tests/export_fixture.h"

namespace export_curves_tests {

using namespace dxftest;

namespace {

constexpr double kPi = std::numbers::pi;

// The only record an export of one object gives.
const CDXF_ENTITY& Only(const ExportRun& run) {
    // ASSERT_EQ cannot stand here, because it returns without a value and this function must
    // return a record. A wrong count is therefore reported without ending the test.
    EXPECT_EQ(run.document->entities.count, 1);
    // The reference points into the run's document, so the ExportRun has to outlive it.
    return *run.document->entities[0];
}

TEST(ExportCurves, LineWritesHeadLineweightAndEndPointsAsRightAlignedReals) {
    // Style 2 is 0.00035 m wide, which is 0.35 mm and gives the 370=35 expected below; the layer
    // name 2 comes from the LY row that Object writes.
    ExportRun run(ExchangeFile({Object("LINE", 1, {"HL 2", "x1 0", "y1 0", "x2 3", "y2 4"})}));
    const CDXF_ENTITY& line = Only(run);
    EXPECT_EQ(line.name, "LINE");
    // The linetype name contains a handle number that depends on the template, so it is read from
    // the record and spliced into the expected text instead of being written out.
    const std::string linetype = Value(line, 6);
    EXPECT_THAT(linetype, testing::StartsWith("SL"));
    // One joined string checks the order of the groups as well as their values.
    EXPECT_EQ(Groups(line),
              "5=h|100=AcDbEntity|8=2|6=" + linetype + "|62=1|100=AcDbLine|370=35|10=0|20=0|11=3|21=4");
    // Groups strips leading blanks, so the padding has to be checked on the raw text: 15 blanks
    // and "0" make 16 characters, the same length the next check wants for "3".
    EXPECT_STREQ(FindGroupCode(line.groups, 10, 0, 0)->value.Text(), (std::string(15, ' ') + "0").c_str());
    EXPECT_EQ(FindGroupCode(line.groups, 11, 0, 0)->value.Length(), 16);
}

TEST(ExportCurves, LinesOfOneLineStyleShareOneLinetypeAndTakeHandlesInCreationOrder) {
    ExportRun run(ExchangeFile({Object("LINE", 1, {"HL 2", "x2 1"}), Object("LINE", 2, {"HL 2", "x2 2"})}));
    const CDXF_ENTITY& first = *run.document->entities[0];
    const CDXF_ENTITY& second = *run.document->entities[1];
    EXPECT_EQ(Value(first, 6), Value(second, 6));
    // The new LTYPE entry takes its handle just before the first line.
    const int linetypeHandle = std::stoi(Value(first, 6).substr(2));
    // The number in the linetype name is decimal while group 5 is hexadecimal. With a linetype
    // SL42, for example, the lines would take handles 43 and 44, and the first line's group 5
    // would read 2B.
    EXPECT_EQ(first.handle, linetypeHandle + 1);
    EXPECT_EQ(second.handle, first.handle + 1);
    EXPECT_EQ(Value(first, 5), (std::stringstream() << std::uppercase << std::hex << first.handle).str());
}

// Here xy is the start angle and aa the signed sweep, both in radians. In the second case -90
// degrees plus a sweep of 180 ends at 90. An ARC record has no direction of its own, so a negative
// sweep has to swap the two ends.
TEST(ExportCurves, ArcAnglesRunCounterClockwiseInDegrees) {
    struct Case {
        double xy, aa, start, end;
    } cases[] = {
        {kPi / 2, -kPi / 2, 0, 90}, // clockwise from 90 to 0: the same arc from 0 to 90
        {-kPi / 2, kPi, -90, 90},   // negative angles stay negative
        {0, 2 * kPi, 0, 0},         // a whole turn: equal angles
    };
    for (const Case& c : cases) {
        ExportRun run(ExchangeFile({Object(
            "CIRCLEARC", 1, {"HL 3", "xc 1", "yc 2", "rc 3", "xy " + Real(c.xy), "aa " + Real(c.aa)})}));
        const CDXF_ENTITY& arc = Only(run);
        SCOPED_TRACE(Groups(arc));
        EXPECT_EQ(arc.name, "ARC");
        // Index 0 of group 100 is AcDbEntity, so the two curve markers are found at 1 and 2.
        EXPECT_EQ(Value(arc, 100, 1), "AcDbCircle");
        EXPECT_EQ(Value(arc, 100, 2), "AcDbArc");
        EXPECT_EQ(Value(arc, 370), "<none>"); // no width, no lineweight
        EXPECT_NEAR(Number(arc, 50), c.start, 1e-9);
        EXPECT_NEAR(Number(arc, 51), c.end, 1e-9);
    }
}

// Groups 11 and 21 hold the major axis as a vector from the centre. With rx 1 and ry 2 the major
// axis is the y one, (0, 2), and the ratio is 1 / 2 = 0.5. In the last case the sweep of -90
// degrees from 90 ends at 0, so the ends are swapped to 0 and π/2.
TEST(ExportCurves, EllipseTakesTheLongerSemiAxisAsMajorAxis) {
    struct Case {
        const char* kind;
        double rx, ry, a1, aa;
        double axisX, axisY, ratio, start, end;
    } cases[] = {
        {"ELLIPSE", 2, 1, 0, 0, 2, 0, 0.5, 0, 2 * kPi},
        {"ELLIPSE", 1, 2, 0, 0, 0, 2, 0.5, 0, 2 * kPi},
        {"ELLIPSEARC", 2, 1, kPi / 2, kPi / 2, 2, 0, 0.5, kPi / 2, kPi},
        {"ELLIPSEARC", 2, 1, kPi / 2, -kPi / 2, 2, 0, 0.5, 0, kPi / 2},
    };
    for (const Case& c : cases) {
        // The ELLIPSE cases also carry a1 0 and aa 0 and still expect 0 to 2π, so the full turn
        // has to follow from the kind and not from the sweep.
        ExportRun run(ExchangeFile({Object(c.kind, 1,
                                           {"HL 3", "xc 5", "yc 6", "rx " + Real(c.rx), "ry " + Real(c.ry),
                                            "xy 0", "a1 " + Real(c.a1), "aa " + Real(c.aa)})}));
        const CDXF_ENTITY& ellipse = Only(run);
        SCOPED_TRACE(Groups(ellipse));
        EXPECT_EQ(ellipse.name, "ELLIPSE");
        EXPECT_EQ(Value(ellipse, 10), "5");
        EXPECT_NEAR(Number(ellipse, 11), c.axisX, 1e-12);
        EXPECT_NEAR(Number(ellipse, 21), c.axisY, 1e-12);
        EXPECT_NEAR(Number(ellipse, 40), c.ratio, 1e-12);
        EXPECT_NEAR(Number(ellipse, 41), c.start, 1e-12);
        EXPECT_NEAR(Number(ellipse, 42), c.end, 1e-12);
    }
}

// An object that cannot be converted still occupies its place in the entity list. Its record has
// no name or groups and takes no handle, but it keeps the object number. A semi-axis may be zero
// or its row may be absent; both must end the same way.
TEST(ExportCurves, ShapesWithoutExtentOrStylesAreLeftUnfilled) {
    struct Case {
        const char* what;
        std::string object;
    } cases[] = {
        {"ellipse without ry", Object("ELLIPSE", 1, {"HL 3", "rx 2", "ry 0"})},
        {"elliptic arc without rx", Object("ELLIPSEARC", 1, {"HL 3", "ry 2", "aa 1"})},
        {"polyline without elements", Object("POLYLINE", 1, {"HL 3", "CH 1"})},
        {"line whose line style is missing", Object("LINE", 1, {"HL 99", "x2 1"})},
        {"point, which has no DXF conversion", Object("POINT", 1, {"xo 1", "yo 1"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExportRun run(ExchangeFile({c.object}));
        const CDXF_ENTITY& record = Only(run);
        EXPECT_TRUE(record.name.IsEmpty());
        EXPECT_EQ(record.groups.count, 0);
        EXPECT_EQ(record.handle, 0);
        EXPECT_EQ(record.objectNumber, 1);
    }
}

namespace {

std::string Square(const std::string& ch, const std::string& lineStyle,
                   std::initializer_list<std::string> more = {}) {
    // The rows are joined by hand because Object takes an initializer_list, which cannot be built
    // from a list whose length is known only at run time. Extra rows such as SP go before the
    // sides.
    std::string rows = "CH " + ch + "\r\nHL " + lineStyle + "\r\n";
    for (const std::string& row : more)
        rows += row + "\r\n";
    // Side ends in ">>" without a line end, so one is added after it. Each side starts where the
    // one before ended, and the last returns to (0, 0).
    return Object("POLYLINE", 1, {}) + rows + Side(0, 0, 1, 0) + "\r\n" + Side(1, 0, 1, 1) + "\r\n" +
           Side(1, 1, 0, 1) + "\r\n" + Side(0, 1, 0, 0) + "\r\n";
}

// The vertices (10, 20) of a polyline record.
std::vector<std::pair<double, double>> Vertices(const CDXF_ENTITY& record) {
    std::vector<std::pair<double, double>> points;
    for (int n = 0; Value(record, 10, n) != "<none>"; ++n)
        points.emplace_back(Number(record, 10, n), Number(record, 20, n));
    return points;
}

} // namespace

// Four sides give four vertices when CH is 1, because flag 70=1 implies the closing side. With CH
// 0 the last side needs its own end point, so there are five vertices and the fifth equals the
// first.
TEST(ExportCurves, SquarePolylineClosedHasFourVerticesOpenRepeatsTheFirst) {
    using Points = std::vector<std::pair<double, double>>;
    {
        ExportRun run(ExchangeFile({Square("1", "3")}));
        const CDXF_ENTITY& closed = Only(run);
        EXPECT_EQ(closed.name, "LWPOLYLINE");
        EXPECT_EQ(Value(closed, 90), "4");
        EXPECT_EQ(Value(closed, 70), "1");
        EXPECT_EQ(Vertices(closed), (Points{{0, 0}, {1, 0}, {1, 1}, {0, 1}}));
        // Style 3 has no width and the sides are straight, so neither widths, bulges nor a
        // lineweight may be written.
        for (int code : {40, 41, 42, 370})
            EXPECT_EQ(Value(closed, code), "<none>") << code;
    }
    {
        ExportRun run(ExchangeFile({Square("0", "3")}));
        const CDXF_ENTITY& open = Only(run);
        EXPECT_EQ(Value(open, 90), "5");
        EXPECT_EQ(Value(open, 70), "0");
        EXPECT_EQ(Vertices(open), (Points{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}));
    }
}

TEST(ExportCurves, PolylineWidthsFollowTheLineStyleAndTheElementRows) {
    {
        // A thin line: a lineweight after the vertex count, no widths.
        ExportRun run(ExchangeFile({Square("1", "2")}));
        const CDXF_ENTITY& thin = Only(run);
        EXPECT_THAT(Groups(thin), testing::HasSubstr("|90=4|70=1|370=35|10=0|"));
        EXPECT_EQ(Value(thin, 40), "<none>");
    }
    {
        // A wide line: every element gets the style's width unless its SP row gives one.
        ExportRun run(ExchangeFile({Square("1", "6", {"SP 2,0.02,0.03", "SP 3,0,0"})}));
        const CDXF_ENTITY& wide = Only(run);
        EXPECT_EQ(Value(wide, 370), "<none>");
        // SP rows count elements from 1: "SP 2,0.02,0.03" sets start and end width of index 1. "SP
        // 3,0,0" gives zeros, and index 2 falls back to the style's 0.01.
        const std::pair<std::string, std::string> expected[] = {
            {"0.01", "0.01"}, {"0.02", "0.03"}, {"0.01", "0.01"}, {"0.01", "0.01"}};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(Value(wide, 40, i), expected[i].first) << i;
            EXPECT_EQ(Value(wide, 41, i), expected[i].second) << i;
        }
    }
}

TEST(ExportCurves, PolylineArcElementsBecomeBulges) {
    // A bulge is the tangent of a quarter of the sweep: π gives tan(π/4) = 1, and -π/2 gives
    // tan(-π/8) = -0.41421356, negative for clockwise.
    ExportRun run(ExchangeFile({Object(
        "POLYLINE", 1,
        {"HL 3", "CH 0", Sub("CircleArc", {"xc 0", "yc 0", "rc 1", "xy 0", "aa " + Real(kPi)}),
         Sub("CircleArc", {"xc 0", "yc -2", "rc 1", "xy " + Real(kPi / 2), "aa " + Real(-kPi / 2)})})}));
    const CDXF_ENTITY& polyline = Only(run);
    EXPECT_EQ(Value(polyline, 90), "3");
    EXPECT_NEAR(Number(polyline, 42, 0), 1.0, 1e-12);
    EXPECT_NEAR(Number(polyline, 42, 1), -0.41421356237309503, 1e-12);
    // The two arcs do not meet: the first ends at (-1, 0) and the second starts at (0, -1). The x
    // of -1 expected for the middle vertex shows that it is taken from the end of the first arc.
    // The last vertex is the end of the second, (1, -2).
    const auto points = Vertices(polyline);
    ASSERT_EQ(points.size(), 3u);
    EXPECT_NEAR(points[0].first, 1, 1e-12);
    EXPECT_NEAR(points[1].first, -1, 1e-12);
    EXPECT_NEAR(points[2].first, 1, 1e-12);
    EXPECT_NEAR(points[2].second, -2, 1e-12);
}

// Widths are in metres and codes in hundredths of a millimetre. 0.0001 m is 10, nearer to 9 than
// to 13; 0.00011 m is 11, halfway between them, and takes 9. Widths above the largest standard
// value stay at 211, even 1e300, which no integer could hold.
TEST(ExportCurves, LineweightTakesTheNearestStandardValueAndTheLowerOnATie) {
    struct Case {
        double width;
        int code;
    } cases[] = {{0.00025, 25},  {0.0001, 9},   {0.00011, 9}, {0.0000001, 0}, {0.002, 200},
                 {0.00211, 211}, {0.0022, 211}, {0.005, 211}, {1e300, 211}};
    for (const Case& c : cases)
        EXPECT_EQ(LineweightCode(c.width), c.code) << c.width;
    // NaN compares false with every number, so it needs its own case beside zero and negative
    // widths.
    for (double none : {0.0, -1.0, std::nan("")}) {
        CDXF_ENTITY record;
        record.AddLineweight(none);
        EXPECT_EQ(record.groups.count, 0) << none;
    }
}

} // namespace

} // namespace export_curves_tests
