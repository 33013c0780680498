// Export of exchange FILL objects to HATCH records, and the linking of associative hatches.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>

#include "plugins/dxf/dxf_entity.h"
#include "plugins/dxf/tests/export_fixture.h"

namespace export_hatch_tests {

using namespace dxftest;

namespace {

constexpr double kPi = std::numbers::pi;

// Object adds layer 2 and colour 1, which is where 8=2 and 62=1 in the hatch head come from.
std::string Fill(int number, std::initializer_list<std::string> rows) {
    return Object("FILL", number, rows);
}

// The text ends in ">>" without a line end. Object adds one after a row, but boundaries joined
// into a single row need their own between them.
std::string Circle(double xc, double yc, double rc) {
    return Sub("Circle", {"xc " + Real(xc), "yc " + Real(yc), "rc " + Real(rc)});
}

// The groups of a hatch after its head.
std::string Body(const CDXF_ENTITY& hatch) {
    // Cuts off the groups up to and including the AcDbHatch marker, so that tests compare the
    // hatch data alone. The record must contain the marker, which holds for a filled HATCH.
    const std::string all = Groups(hatch);
    const std::string marker = "100=AcDbHatch|";
    return all.substr(all.find(marker) + marker.size());
}

// Gives the form in which handles stand in groups: upper case without leading zeros, so 42 becomes
// "2A".
std::string Hex(int value) {
    return (std::stringstream() << std::uppercase << std::hex << value).str();
}

TEST(ExportHatch, SolidFillWithOneCircleGivesOneFullArcEdge) {
    ExportRun run(ExchangeFile({Fill(1, {"FT 1", "FM 0", Circle(1, 2, 3)})}));
    ASSERT_EQ(run.document->entities.count, 1);
    const CDXF_ENTITY& hatch = *run.document->entities[0];
    EXPECT_EQ(hatch.name, "HATCH");
    EXPECT_THAT(Groups(hatch), testing::StartsWith("5=h|100=AcDbEntity|8=2|62=1|100=AcDbHatch|"));
    // The circle becomes a single arc edge (72=2) from 0 to 360 degrees and needs no closing
    // chord, so the edge count 93 is 1. 97=0 says the path names no source object.
    EXPECT_EQ(Body(hatch), "10=0|20=0|30=0|210=0|220=0|230=1|2=SOLID|70=1|71=0|91=1|92=1|93=1|72=2|10=1|20=2|"
                           "40=3|50=0|51=360|73=1|97=0|75=0|76=0|98=0");
}

TEST(ExportHatch, OneHatchForAllBoundariesOnlyWithModeFour) {
    // The three circles form one string and are passed as one row. Their centres lie at x = 0, 5
    // and 10, so the hatches can be told apart.
    const std::string boundaries = Circle(0, 0, 1) + "\r\n" + Circle(5, 0, 1) + "\r\n" + Circle(10, 0, 1);
    // 6 is 4 + 2, so both modes contain the 4 that gathers the boundaries into one hatch with
    // three paths.
    for (const char* mode : {"4", "6"}) {
        ExportRun run(ExchangeFile({Fill(9, {"FT 1", std::string("FM ") + mode, boundaries})}));
        ASSERT_EQ(run.document->entities.count, 1) << mode;
        EXPECT_EQ(Value(*run.document->entities[0], 91), "3");
    }
    ExportRun run(ExchangeFile({Fill(9, {"FT 1", "FM 0", boundaries})}));
    ASSERT_EQ(run.document->entities.count, 3);
    // Handles must rise in list order, and starting at 0 also requires the first hatch to have
    // one.
    int previous = 0;
    for (int i = 0; i < 3; ++i) {
        const CDXF_ENTITY& hatch = *run.document->entities[i];
        EXPECT_EQ(Value(hatch, 91), "1");
        // Index 0 of group 10 is the hatch's elevation point, so the centre of the arc edge is at
        // index 1.
        EXPECT_NEAR(Number(hatch, 10, 1), 5.0 * i, 1e-12);
        EXPECT_GT(hatch.handle, previous);
        previous = hatch.handle;
        // The first of the split hatches keeps the object number 9; the further ones have 0, so a
        // search by number finds one record.
        EXPECT_EQ(hatch.objectNumber, i == 0 ? 9 : 0);
    }
}

TEST(ExportHatch, BoundaryEdgesByKind) {
    // An open boundary is closed by a line from its end to its start: the arc around (1, 2) with
    // radius 3 ends at (1, 5) and gets a chord to (4, 2). A clockwise edge has 73=0 and its angles
    // measured the other way round, so 90 becomes 360 - 90 = 270 and 0 stays 0. In the ellipse
    // case the major axis is ry, and 1.2e-16 is what 2 * cos(π/2) leaves in floating point.
    struct Case {
        const char* what;
        std::string boundary;
        std::string path; // from group 92 to the edges' end
    } cases[] = {
        {"arc from 0 to 90 degrees and its chord",
         Sub("CircleArc", {"xc 1", "yc 2", "rc 3", "xy 0", "aa " + Real(kPi / 2)}),
         "92=1|93=2|72=2|10=1|20=2|40=3|50=0|51=90|73=1|72=1|10=1|20=5|11=4|21=2|"},
        {"clockwise arc from 90 to 0 degrees keeps its direction",
         Sub("CircleArc", {"xc 0", "yc 0", "rc 1", "xy " + Real(kPi / 2), "aa " + Real(-kPi / 2)}),
         "92=1|93=2|72=2|10=0|20=0|40=1|50=270|51=0|73=0|72=1|10=1|20=0|11=0|21=1|"},
        {"open polyline of three lines gets a closing edge",
         Sub("Polyline",
             {Sub("Line", {"x1 0", "y1 0", "x2 2", "y2 0"}), Sub("Line", {"x1 2", "y1 0", "x2 2", "y2 2"}),
              Sub("Line", {"x1 2", "y1 2", "x2 0", "y2 2"})}),
         "92=1|93=4|72=1|10=0|20=0|11=2|21=0|72=1|10=2|20=0|11=2|21=2|72=1|10=2|20=2|11=0|21=2|"
         "72=1|10=0|20=2|11=0|21=0|"},
        {"closed polyline of three lines",
         Sub("Polyline",
             {"CH 1", Sub("Line", {"x1 0", "y1 0", "x2 2", "y2 0"}),
              Sub("Line", {"x1 2", "y1 0", "x2 0", "y2 2"}), Sub("Line", {"x1 0", "y1 2", "x2 0", "y2 0"})}),
         "92=1|93=3|72=1|10=0|20=0|11=2|21=0|72=1|10=2|20=0|11=0|21=2|72=1|10=0|20=2|11=0|21=0|"},
        {"text border of four points", Sub("RTextBorder", {"pt 1,0,0", "pt 2,4,0", "pt 3,4,1", "pt 4,0,1"}),
         "92=24|93=4|72=1|10=0|20=0|11=4|21=0|72=1|10=4|20=0|11=4|21=1|72=1|10=4|20=1|11=0|21=1|"
         "72=1|10=0|20=1|11=0|21=0|"},
        {"full ellipse", Sub("Ellipse", {"xc 0", "yc 0", "rx 1", "ry 2", "xy 0"}),
         "92=1|93=1|72=3|10=0|20=0|11=1.2246467991473532e-16|21=2|40=0.5|50=0|51=360|73=1|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExportRun run(ExchangeFile({Fill(1, {"FT 1", "FM 0", c.boundary})}));
        ASSERT_EQ(run.document->entities.count, 1);
        const std::string body = Body(*run.document->entities[0]);
        // The 6 is the length of "|91=1|", so the cut starts at group 92. It ends before 97=0, the
        // first group after the edges.
        const size_t from = body.find("|91=1|") + 6;
        // SameGroups compares numbers within 1e-9, because angles and end points carry rounding
        // from the sine and cosine.
        EXPECT_TRUE(SameGroups(body.substr(from, body.find("97=0|") - from), c.path)) << body;
    }
}

TEST(ExportHatch, EllipticArcBoundaryClosesWithItsChord) {
    ExportRun run(ExchangeFile({Fill(
        1, {"FT 1", "FM 0",
            Sub("EllipseArc", {"xc 0", "yc 0", "rx 2", "ry 1", "xy 0", "a1 0", "aa " + Real(kPi / 2)})})}));
    const CDXF_ENTITY& hatch = *run.document->entities[0];
    // Two edges are expected, the elliptic arc and the chord that closes it.
    EXPECT_EQ(Value(hatch, 93), "2");
    EXPECT_EQ(Value(hatch, 72, 0), "3");
    // Edge angles are in degrees, unlike the radians an ELLIPSE entity uses for its parameters.
    EXPECT_NEAR(Number(hatch, 51), 90.0, 1e-12);
    // The chord runs from the arc's end (0, 1) back to its start (2, 0).
    EXPECT_NEAR(Number(hatch, 10, 2), 0.0, 1e-12);
    // Group 20 is counted like group 10: index 0 is the elevation point, 1 the ellipse centre and
    // 2 the start of the chord.
    EXPECT_NEAR(Number(hatch, 20, 2), 1.0, 1e-12);
    // Index 0 of group 11 is the major axis of the ellipse, so the end of the chord is at index 1.
    EXPECT_NEAR(Number(hatch, 11, 1), 2.0, 1e-12);
}

TEST(ExportHatch, PatternLinesSpreadEachFamilyOverItsOffset) {
    // Style 5 has one family of 3 lines with a dash of 10 and a gap of 5. The BL row lc 0.1 scales
    // these to 1 and -0.5. The offset py 3 is the distance after which the family repeats, so its
    // lines start 3 / 3 = 1 apart, at y = 0, 1 and 2, and each repeats at 3.
    ExportRun run(ExchangeFile(
        {Fill(1, {"FT 2", "FM 0", "HF 5", "ms 1.5", Circle(0, 0, 10),
                  Sub("BL", {"HK 1", "xo 0", "yo 0", "xy " + Real(kPi / 4), "px 0", "py 3", "lc 0.1"})})}));
    ASSERT_EQ(run.document->entities.count, 1);
    const std::string body = Body(*run.document->entities[0]);
    EXPECT_THAT(body, testing::HasSubstr("|2=_U|70=0|71=0|"));
    // The ms value 1.5 appears as group 41 and leaves the dashes and offsets below unscaled.
    EXPECT_THAT(body, testing::EndsWith("|75=0|76=0|52=0|41=1.5|77=0|78=3|"
                                        "53=45|43=0|44=0|45=0|46=3|79=2|49=1|49=-0.5|"
                                        "53=45|43=0|44=1|45=0|46=3|79=2|49=1|49=-0.5|"
                                        "53=45|43=0|44=2|45=0|46=3|79=2|49=1|49=-0.5|98=0"));
}

TEST(ExportHatch, BoundariesWithoutEdgesAreLeftOut) {
    // A polyline without elements and a text border without points are two different ways for a
    // boundary to have no edges.
    const std::string empty = Sub("Polyline", {"CH 0"});
    const std::string noPoints = Sub("RTextBorder", {});
    {
        // The usable circle stands between the two edgeless boundaries, so both a leading and a
        // trailing one are covered. The path count 91 has to match the paths really written, hence
        // the check that no second group 92 follows.
        ExportRun run(ExchangeFile({Fill(1, {"FT 1", "FM 4", empty, Circle(0, 0, 1), noPoints})}));
        ASSERT_EQ(run.document->entities.count, 1);
        EXPECT_EQ(Value(*run.document->entities[0], 91), "1");
        EXPECT_EQ(Value(*run.document->entities[0], 92, 1), "<none>");
    }
    {
        // One HATCH per boundary: the edgeless ones leave unfilled records.
        ExportRun run(ExchangeFile({Fill(1, {"FT 1", "FM 0", empty, Circle(0, 0, 1), noPoints})}));
        // Records keep the order of the boundaries, so the circle's hatch is found in the middle,
        // at index 1.
        ASSERT_EQ(run.document->entities.count, 3);
        EXPECT_TRUE(run.document->entities[0]->name.IsEmpty());
        EXPECT_EQ(run.document->entities[1]->name, "HATCH");
        EXPECT_TRUE(run.document->entities[2]->name.IsEmpty());
    }
    {
        // Without any boundary sub-block the FILL leaves the one record the dispatcher made.
        ExportRun run(ExchangeFile({Fill(1, {"FT 1", "FM 0"})}));
        ASSERT_EQ(run.document->entities.count, 1);
        EXPECT_TRUE(run.document->entities[0]->name.IsEmpty());
    }
}

TEST(ExportHatch, AssociativeHatchPointsAtItsBoundaryEntitiesAndTheyBack) {
    // TI rows name the boundary objects by object number. Mode 6 combines 2, which makes the hatch
    // associative, with 4, which puts both circles into one hatch.
    ExportRun run(ExchangeFile({Object("CIRCLE", 7, {"HL 3", "xc 0", "yc 0", "rc 1"}),
                                Object("CIRCLE", 8, {"HL 3", "xc 5", "yc 0", "rc 1"}),
                                Fill(9, {"FT 1", "FM 6", "TI 7", "TI 8"})}));
    ASSERT_EQ(run.document->entities.count, 3);
    const CDXF_ENTITY& first = *run.document->entities[0];
    const CDXF_ENTITY& second = *run.document->entities[1];
    const CDXF_ENTITY& hatch = *run.document->entities[2];
    EXPECT_EQ(Value(hatch, 71), "1");
    EXPECT_EQ(Value(hatch, 97, 0), "1");
    // Group 330 holds handles, not object numbers, so the numbers 7 and 8 have to be resolved once
    // the circles have handles. The n-th 330 belongs to the n-th path here because both sources
    // exist.
    EXPECT_EQ(Value(hatch, 330, 0), Hex(first.handle));
    EXPECT_EQ(Value(hatch, 330, 1), Hex(second.handle));
    // A fatal check, because the next line reads the first reactor.
    ASSERT_EQ(first.reactors.count, 1);
    EXPECT_EQ(first.reactors[0], hatch.handle);
    ASSERT_EQ(second.reactors.count, 1);
    EXPECT_EQ(second.reactors[0], hatch.handle);
}

TEST(ExportHatch, PathsWhoseSourceWasNotConvertedAreNoLongerAssociative) {
    // Circle 7 names a line style that does not exist, so it gives no entity.
    ExportRun run(
        ExchangeFile({Object("CIRCLE", 7, {"HL 99", "rc 1"}), Object("CIRCLE", 8, {"HL 3", "xc 5", "rc 1"}),
                      Fill(9, {"FT 1", "FM 6", "TI 7", "TI 8"})}));
    const CDXF_ENTITY& hatch = *run.document->entities[2];
    // The hatch stays associative as long as one of its paths still has a source.
    EXPECT_EQ(Value(hatch, 71), "1");
    EXPECT_EQ(Value(hatch, 97, 0), "0");
    EXPECT_EQ(Value(hatch, 97, 1), "1");
    // The first path has lost its group 330 along with its source, so the first one left in the
    // record belongs to the second path and names circle 8.
    EXPECT_EQ(Value(hatch, 330, 0), Hex(run.document->entities[1]->handle));
    EXPECT_EQ(Value(hatch, 330, 1), "<none>");
    EXPECT_EQ(run.document->entities[0]->reactors.count, 0);

    // With its sole source unconverted, no path can be linked, and the whole hatch has to become
    // non-associative.
    ExportRun alone(
        ExchangeFile({Object("CIRCLE", 7, {"HL 99", "rc 1"}), Fill(9, {"FT 1", "FM 2", "TI 7"})}));
    EXPECT_EQ(Value(*alone.document->entities[1], 71), "0");
    EXPECT_EQ(Value(*alone.document->entities[1], 330), "<none>");
}

TEST(ExportHatch, NotAssociativeHatchIsNotLinked) {
    // The record is built by hand to reach a state the other tests do not: boundary data is
    // present although flag 71 is 0.
    CDXF_ENTITY hatch;
    hatch.name = CCADString("HATCH");
    AddGroupCode(hatch.groups, 71, "0");
    AddGroupCode(hatch.groups, 330, "0");
    IntArrayAdd(hatch.boundaryObjects, 7);
    // The slot is the index of the group to fill: 71 is at 0 and the 330 at 1.
    IntArrayAdd(hatch.boundarySlots, 1);
    EntityList list;
    CDXF_ENTITY* circle = AddEntity(list);
    circle->name = CCADString("CIRCLE");
    // Number and handle match what the hatch asks for, so a link that ignored flag 71 would change
    // the 330 from "0" to "2A" and add a reactor to the circle.
    circle->objectNumber = 7;
    circle->handle = 0x2A;
    CDXF_ENTITY::LinkHatchBoundaries(hatch, list);
    EXPECT_EQ(Value(hatch, 330), "0");
    EXPECT_EQ(circle->reactors.count, 0);
    // This list belongs to no document, so the test frees its entities itself. The checks above
    // are non-fatal, so this line is reached even when they fail.
    DeleteEntities(list);
}

} // namespace

} // namespace export_hatch_tests
