// Whole exports written as DXF files and read back by ezdxf, an independent DXF reader: the file
// must read without an error or a repair, with the entities, counts and coordinates exported.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <numbers>
#include <sstream>

#include "plugins/dxf/dxf_document.h"
#include "plugins/dxf/tests/export_fixture.h"

namespace export_ezdxf_tests {

using namespace dxftest;

namespace {

constexpr double kPi = std::numbers::pi;

// Unlike a single-object export, a file with several polylines needs a distinct object number for
// each, so the number is a parameter.
std::string Square(int number, const std::string& ch, const std::string& lineStyle) {
    return Object("POLYLINE", number,
                  {"CH " + ch, "HL " + lineStyle, Side(0, 0, 1, 0), Side(1, 0, 1, 1), Side(1, 1, 0, 1),
                   Side(0, 1, 0, 0)});
}

// The objects go into drawing module 1, while the modules are complete further blocks appended
// after it. The expectations are Python expressions evaluated by the reader's script, and leftOut
// is the number of records the run must report as not written.
struct Case {
    // This text also becomes the test's name with everything but letters and digits removed, so it
    // has to stay unique after that.
    const char* what;
    std::vector<std::string> objects;
    std::vector<std::string> modules;
    std::vector<std::string> expectations;
    int leftOut;
};

// The count the warning list holds for records an export left out.
int LeftOutCount() {
    // Kinds and counts are parallel arrays, matched by index. ExportRun clears the list before
    // converting, so the number found belongs to the latest run; a label that is not in the list
    // means 0.
    for (int32_t i = 0; i < runState.unsupportedKinds.count; ++i)
        if (runState.unsupportedKinds[i] == kUnfilledRecordLabel) return runState.unsupportedCounts[i];
    return 0;
}

// The largest handle (group 5 or 105) of a written file, and the value of $HANDSEED.
void Handles(const std::string& dxf, unsigned& largest, unsigned& seed) {
    // A DXF file is a sequence of line pairs, a group code and then its value. Reading two lines
    // per turn keeps the pairs in step, and the loop ends when either line cannot be read.
    std::istringstream rows(dxf);
    std::string code, value;
    largest = 0;
    seed = 0;
    // Remembers that the header variable just named is $HANDSEED, whose value follows in a group 5
    // of its own.
    bool seedNext = false;
    while (std::getline(rows, code) && std::getline(rows, value)) {
        // std::getline removes the line feed but leaves the carriage return, which would keep an
        // empty value from counting as empty. The code line needs no such step, since std::stoi
        // skips leading blanks and stops at the first character that is not a digit.
        if (!value.empty() && value.back() == '\r') value.pop_back();
        const int number = std::stoi(code);
        // A group 9 sets or clears the flag, so a different header variable cannot leave it
        // standing.
        if (number == 9) seedNext = value == "$HANDSEED";
        // DIMSTYLE entries also use code 5, for an empty block name.
        if ((number == 5 || number == 105) && !value.empty()) {
            // Handles are written in hexadecimal, so "2A" reads as 42.
            const unsigned handle = static_cast<unsigned>(std::stoul(value, nullptr, 16));
            // The seed must be kept out of the largest handle. Otherwise the largest would be the
            // seed itself, and the test that the seed is one above it could not hold.
            if (seedNext) {
                seed = handle;
                seedNext = false;
            } else {
                largest = std::max(largest, handle);
            }
        }
    }
}

// Every kind of export conversion, one file each.
std::vector<Case> Cases() {
    // The order of the objects matters, because the expressions address entities by index. A FILL
    // with FM 0 gives one HATCH per boundary, so in the hatches case the first FILL becomes msp[0]
    // and msp[1], and the pattern hatch is msp[2]. The mirrored placement in the inserts case, VS
    // 1 with mx 2 and xy 0, is expected as x scale -2 with a rotation of 180. In the last case
    // four of five objects have no usable shape or conversion, so one LINE remains and leftOut is
    // 4.
    return {
        {"curves",
         {Object("LINE", 1, {"HL 2", "x1 0", "y1 0", "x2 3", "y2 4"}),
          Object("CIRCLEARC", 2,
                 {"HL 3", "xc 1", "yc 2", "rc 3", "xy " + Real(kPi / 2), "aa " + Real(-kPi / 2)}),
          Object("CIRCLE", 3, {"HL 6", "xc -1", "yc -2", "rc 0.5"}),
          Object("ELLIPSE", 4, {"HL 3", "xc 0", "yc 0", "rx 2", "ry 1", "xy 0"}),
          Object("ELLIPSEARC", 5,
                 {"HL 3", "xc 0", "yc 0", "rx 2", "ry 1", "xy 0", "a1 " + Real(kPi / 2),
                  "aa " + Real(kPi / 2)})},
         {},
         {"kinds(msp) == ['LINE', 'ARC', 'CIRCLE', 'ELLIPSE', 'ELLIPSE']",
          "close(msp[0].dxf.start, (0, 0, 0)) and close(msp[0].dxf.end, (3, 4, 0))",
          "msp[0].dxf.lineweight == 35 and msp[0].dxf.layer == '2' and msp[0].dxf.color == 1",
          "msp[0].dxf.linetype in doc.linetypes",
          "close(msp[1].dxf.center, (1, 2, 0)) and close(msp[1].dxf.radius, 3)",
          "close(msp[1].dxf.start_angle, 0) and close(msp[1].dxf.end_angle, 90)",
          "close(msp[2].dxf.radius, 0.5) and msp[2].dxf.lineweight == 211",
          "close(msp[3].dxf.major_axis, (2, 0, 0)) and close(msp[3].dxf.ratio, 0.5)",
          "close(msp[3].dxf.start_param, 0) and close(msp[3].dxf.end_param, 2 * math.pi)",
          "close(msp[4].dxf.start_param, math.pi / 2) and close(msp[4].dxf.end_param, math.pi)"},
         0},
        {"polylines",
         {Square(1, "1", "3"), Square(2, "0", "3"), Square(3, "1", "6"),
          Object("POLYLINE", 4,
                 {"HL 3", "CH 0", Sub("CircleArc", {"xc 0", "yc 0", "rc 1", "xy 0", "aa " + Real(kPi)})})},
         {},
         {"kinds(msp) == ['LWPOLYLINE'] * 4",
          "msp[0].closed and close([c for p in msp[0].get_points('xy') for c in p], [0, 0, 1, 0, 1, 1, 0, "
          "1])",
          "not msp[1].closed and close([c for p in msp[1].get_points('xy') for c in p], [0, 0, 1, 0, 1, 1, "
          "0, 1, 0, 0])",
          "all(close((p[2], p[3]), (0.01, 0.01)) for p in msp[2].get_points('xyse'))",
          "close([c for p in msp[3].get_points('xyb') for c in p], [1, 0, 1, -1, 0, 0])"},
         0},
        {"texts",
         {Object("RTEXT", 1, {"HT 4", "xo 10", "yo 20", "ms 1", "LG 1", "TX Hello"}),
          Object("RTEXT", 2, {"HT 4", "xo 0", "yo 0", "ms 2", "LG 9", "xy " + Real(kPi / 6), "TX Right"}),
          Object("TTEXT", 3, {"HT 4", "xo 1", "yo 2", "ms 1", "LG 4", "TX First", "TX Second"})},
         {},
         {"kinds(msp) == ['TEXT', 'TEXT', 'MTEXT']",
          "msp[0].dxf.text == 'Hello' and close(msp[0].dxf.insert, (10, 20, 0))",
          "msp[0].dxf.style in doc.styles and msp[0].dxf.height > 0",
          "msp[1].dxf.halign == 2 and msp[1].dxf.valign == 3 and close(msp[1].dxf.rotation, 30)",
          "msp[2].text == 'First\\\\PSecond' and close(msp[2].dxf.insert, (1, 2, 0))",
          "msp[2].dxf.attachment_point == 8"},
         0},
        {"hatches",
         {Object("FILL", 1,
                 {"FT 1", "FM 0", Sub("Circle", {"xc 1", "yc 2", "rc 3"}),
                  Sub("Polyline", {"CH 0", Side(0, 0, 2, 0), Side(2, 0, 2, 2), Side(2, 2, 0, 2)})}),
          Object("FILL", 2,
                 {"FT 2", "FM 4", "HF 5", "ms 1", Sub("Circle", {"xc 0", "yc 0", "rc 10"}),
                  Sub("RTextBorder", {"pt 1,0,0", "pt 2,4,0", "pt 3,4,1", "pt 4,0,1"}),
                  Sub("BL", {"HK 1", "xo 0", "yo 0", "xy " + Real(kPi / 4), "px 0", "py 3", "lc 0.1"})}),
          Object("CIRCLE", 3, {"HL 3", "xc 20", "yc 0", "rc 2"}),
          Object("ELLIPSE", 4, {"HL 3", "xc 30", "yc 0", "rx 2", "ry 1", "xy 0"}),
          Object("FILL", 5, {"FT 1", "FM 6", "TI 3", "TI 4"})},
         {},
         {"kinds(msp) == ['HATCH', 'HATCH', 'HATCH', 'CIRCLE', 'ELLIPSE', 'HATCH']",
          "msp[0].dxf.solid_fill == 1 and len(msp[0].paths) == 1 and len(msp[1].paths) == 1",
          "close(msp[0].paths[0].edges[0].center, (1, 2))", "len(msp[1].paths[0].edges) == 4",
          "msp[2].dxf.pattern_name == '_U' and len(msp[2].pattern.lines) == 3 and len(msp[2].paths) == 2",
          "close(msp[2].pattern.lines[1].base_point, (0, 1)) and "
          "close(msp[2].pattern.lines[0].dash_length_items, [1, -0.5])",
          "msp[5].dxf.associative == 1 and len(msp[5].paths) == 2",
          "msp[5].paths[0].source_boundary_objects == [msp[3].dxf.handle]",
          "msp[5].paths[1].source_boundary_objects == [msp[4].dxf.handle]",
          "msp[5].dxf.handle in msp[3].reactors.get() and msp[5].dxf.handle in msp[4].reactors.get()"},
         0},
        {"nested inserts",
         {Place(1, 3, 2, {"xo 1", "yo 2", "xy " + Real(kPi / 2), "mx 1", "my 1"}),
          Place(2, 3, 2, {"xo 5", "yo 5", "xy 0", "mx 2", "my 1", "VS 1"})},
         {BlockModule(3, "Door frame",
                      {Place(1, 4, 2, {"xo 0.5", "yo 0", "mx 1", "my 1"}, 3),
                       Object("LINE", 2, {"HL 3", "x2 1"}, 3)}),
          BlockModule(4, "Handle", {Object("CIRCLE", 1, {"HL 3", "rc 0.1"}, 4)})},
         {"kinds(msp) == ['INSERT', 'INSERT'] and msp[0].dxf.name == msp[1].dxf.name",
          "block(msp[0]).name.startswith('DOOR_FRAME')",
          "close(msp[0].dxf.insert, (1, 2, 0)) and close(msp[0].dxf.rotation, 90)",
          "close(msp[1].dxf.xscale, -2) and close(msp[1].dxf.rotation, 180)",
          "kinds(block(msp[0])) == ['INSERT', 'LINE']",
          "block(block(msp[0])[0]).name.startswith('HANDLE') and kinds(block(block(msp[0])[0])) == "
          "['CIRCLE']",
          "all(e.dxf.layer == '2' for e in block(msp[0]))",
          "close(block(block(msp[0])[0])[0].dxf.radius, 0.1)"},
         0},
        {"records without a DXF form",
         {Object("ELLIPSE", 1, {"HL 3", "rx 2", "ry 0"}), Object("POLYLINE", 2, {"HL 3", "CH 1"}),
          Object("FILL", 3, {"FT 1", "FM 0", Sub("Polyline", {"CH 1"})}), Object("POINT", 4, {"xo 1"}),
          Object("LINE", 5, {"HL 3", "x2 1"})},
         {},
         {"kinds(msp) == ['LINE']"},
         4},
    };
}

// The parameter is an index into Cases(), so a new case needs an entry there and nothing here.
class ExportEzdxf : public testing::TestWithParam<size_t> {};

// Each file must read without an error or a repair, hold what was exported, count what was left
// out, and end its handles below $HANDSEED.
TEST_P(ExportEzdxf, ReadsBackUnrepairedWithItsGeometry) {
    // Cases() returns a temporary vector, so the case is copied; a reference to its element would
    // dangle after this statement.
    const Case c = Cases()[GetParam()];
    SCOPED_TRACE(c.what);
    {
        // The folder is declared before the run and has to stay in scope until ReadBytes has read
        // the file again at the end.
        TempFolder folder;
        const std::string path = folder.File("export.dxf");
        ExportRun run(ExchangeFile(c.objects, c.modules));
        // A fatal check, because without a written file the reader and the handle scan below would
        // have nothing to work on.
        ASSERT_EQ(run.document->Write(CCADString(path.c_str()), nullptr), 0);
        // The helper returns an empty string on success and the reader's output otherwise, so a
        // failure prints the expressions that did not hold.
        EXPECT_EQ(CheckWithEzdxf(path, c.expectations), "");
        // Comes after Write, so that records left out during conversion or writing are both in the
        // count.
        EXPECT_EQ(LeftOutCount(), c.leftOut);
        unsigned largest = 0, seed = 0;
        Handles(ReadBytes(path), largest, seed);
        // The seed is the next free handle. Asking for exactly one above the largest also catches
        // a seed that is too high, not just one that is already in use.
        EXPECT_EQ(seed, largest + 1);
    }
}

// Range excludes its end, so the six cases give indices 0 to 5, and the size follows when a case
// is added.
INSTANTIATE_TEST_SUITE_P(EveryKind, ExportEzdxf, testing::Range<size_t>(0, Cases().size()),
                         [](const testing::TestParamInfo<size_t>& info) {
                             // GoogleTest does not accept blanks in a parameter name, so "nested
                             // inserts" becomes "nestedinserts".
                             std::string name;
                             // The vector is gone once the pointer is initialised, but the pointer
                             // stays valid because the text is a string literal.
                             for (const char* p = Cases()[info.param].what; *p != '\0'; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                             return name;
                         });

} // namespace

} // namespace export_ezdxf_tests
