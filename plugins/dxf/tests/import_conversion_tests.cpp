// DXF files written by hand, read and converted into the exchange model: the objects each entity
// kind becomes (positions scaled by the import unit), layers, styles, blocks and their
// placements, the warning list, and damaged input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "plugins/dxf/dxf_document.h"
#include "plugins/dxf/exchange_model.h"
#include "plugins/dxf/growable_array.h"
#include "plugins/dxf/import_context.h"
#include "plugins/dxf/plugin_entry.h"
#include "plugins/dxf/run_state.h"
#include "plugins/dxf/text_escapes.h"
#include "testsupport/dxf_test_files.h"

namespace import_conversion_tests {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Group pairs "code value" separated by '|', one row each (LF rows as many files have them).
std::string Pairs(const std::string& text) {
    std::string out;
    std::stringstream in(text);
    std::string pair;
    while (std::getline(in, pair, '|')) {
        size_t blank = pair.find(' ');
        out +=
            pair.substr(0, blank) + "\n" + (blank == std::string::npos ? "" : pair.substr(blank + 1)) + "\n";
    }
    return out;
}

std::string Dxf(const std::string& entities, const std::string& tables = "", const std::string& blocks = "",
                const std::string& header = "") {
    std::string text;
    if (!header.empty()) text += Pairs("0 SECTION|2 HEADER|" + header + "|0 ENDSEC");
    if (!tables.empty()) text += Pairs("0 SECTION|2 TABLES|" + tables + "|0 ENDSEC");
    if (!blocks.empty()) text += Pairs("0 SECTION|2 BLOCKS|" + blocks + "|0 ENDSEC");
    text += Pairs("0 SECTION|2 ENTITIES" + (entities.empty() ? "" : "|" + entities) + "|0 ENDSEC|0 EOF");
    return text;
}

// The rows of a key list as the file holds them: "KEY value", or the bare member row.
std::vector<std::string> RowsOf(const CCIF_Paragraph& keys) {
    std::vector<std::string> rows;
    for (int32_t i = 0; i < keys.KeyCount(); ++i) {
        const uint16_t unit = keys.KeyAt(i);
        const char* value = keys.ValueAt(i) != nullptr ? keys.ValueAt(i) : "";
        if (unit == kBareRowKey) {
            rows.emplace_back(value);
        } else {
            rows.push_back(std::string{static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)} + " " +
                           value);
        }
    }
    return rows;
}

// The members of a row ("1,,2.5" gives 1, 0, 2.5).
std::vector<double> Members(const std::string& row) {
    std::vector<double> values;
    std::stringstream in(row);
    std::string field;
    while (std::getline(in, field, ','))
        values.push_back(field.empty() ? 0.0 : std::strtod(field.c_str(), nullptr));
    if (!row.empty() && row.back() == ',') values.push_back(0.0);
    return values;
}

std::vector<double> Frame(const CCIF_Paragraph& keys) {
    const char* sr = keys.FindValue("sr");
    std::vector<double> frame = sr != nullptr ? Members(sr) : std::vector<double>(6, 0.0);
    frame.resize(6, 0.0);
    return frame;
}

void ExpectNear(const std::vector<double>& got, const std::vector<double>& want, const std::string& what) {
    ASSERT_GE(got.size(), want.size()) << what;
    for (size_t i = 0; i < want.size(); ++i)
        EXPECT_NEAR(got[i], want[i], 1e-9) << what << " member " << i;
}

class DxfImportConversion : public ::testing::Test {
  protected:
    void TearDown() override {
        runState.unitScale = 1.0;
        runState.skipHiddenLayers = 0;
        DestroyStringArray(runState.fontNames);
        ClearUnsupported();
    }
    // Reads the text as a DXF file and converts it; the read result is checked.
    void Import(const std::string& text, double scale = 1.0, int32_t skipEmptyBlocks = 0) {
        ImportInto(document_, model_, text, scale, skipEmptyBlocks);
    }
    void ImportInto(CDXFFile& document, CCIF_ExportClass& model, const std::string& text, double scale = 1.0,
                    int32_t skipEmptyBlocks = 0) {
        runState.unitScale = scale;
        const std::string path = folder_.File("in.dxf");
        dxftest::WriteBytes(path, text);
        void* progress = nullptr;
        EXPECT_EQ(document.Read(CCADString(path.c_str()), &progress), kDxfOk);
        document.ToExchange(model, skipEmptyBlocks, 0);
    }
    CCIF_Module& Drawing() { return *model_.modules.front(); }
    std::string Warning() const {
        std::string text;
        for (int32_t i = 0; i < runState.unsupportedKinds.count; ++i)
            text += std::to_string(runState.unsupportedCounts[i]) + " " +
                    runState.unsupportedKinds[i].Text() + "\n";
        return text;
    }
    const CCIF_Style* StyleNamed(int32_t kind, const char* name) {
        for (const auto& style : Drawing().styles[kind])
            if (style->GetText("NS", 0) == CCADString(name)) return style.get();
        return nullptr;
    }

    dxftest::TempFolder folder_;
    CDXFFile document_;
    CCIF_ExportClass model_;
};

TEST_F(DxfImportConversion, CurvesBecomeNativeObjectsScaledByTheUnit) {
    const double s = 0.001;
    Import(Dxf("0 LINE|8 0|10 1000|20 2000|11 4000|21 6000|"
               "0 ARC|10 100|20 200|40 50|50 90|51 0|"
               "0 CIRCLE|10 -300|20 400|40 25|"
               "0 ELLIPSE|10 0|20 0|11 0|21 200|40 0.5|41 0|42 6.283185307179586|"
               "0 ELLIPSE|10 0|20 0|11 100|21 0|40 0.5|41 0|42 3.14159|"
               "0 POINT|10 7|20 8"),
           s);
    const auto& objects = Drawing().objects;
    ASSERT_EQ(objects.size(), 6u);
    // LINE: the frame at the first end, the second end relative to it.
    EXPECT_EQ(objects[0]->kind, kBlockLine);
    ExpectNear(Frame(*objects[0]), {1.0, 2.0, 0, 0, 0, 0}, "line frame");
    std::vector<std::string> rows = RowsOf(*objects[0]);
    auto pt = std::find(rows.begin(), rows.end(), "PT");
    ASSERT_NE(pt, rows.end());
    ExpectNear(Members(*(pt + 1)), {3.0, 4.0, 0.0}, "line end");
    // ARC from 90 to 0 degrees runs counter-clockwise over three quarters of a turn.
    EXPECT_EQ(objects[1]->kind, kBlockCircleArc);
    ExpectNear(Frame(*objects[1]), {0.1, 0.2}, "arc centre");
    EXPECT_NEAR(objects[1]->GetReal("rc"), 0.05, 1e-12);
    EXPECT_NEAR(objects[1]->GetReal("an"), kPi / 2, 1e-12);
    EXPECT_NEAR(objects[1]->GetReal("da"), 3 * kPi / 2, 1e-12);
    EXPECT_EQ(objects[2]->kind, kBlockCircle);
    ExpectNear(Frame(*objects[2]), {-0.3, 0.4}, "circle centre");
    EXPECT_NEAR(objects[2]->GetReal("rc"), 0.025, 1e-12);
    // A whole turn of parameters is a closed ellipse, turned along its major axis.
    EXPECT_EQ(objects[3]->kind, kBlockEllipse);
    ExpectNear(Frame(*objects[3]), {0, 0, 0, 0, 0, kPi / 2}, "ellipse frame");
    EXPECT_NEAR(objects[3]->GetReal("rx"), 0.2, 1e-12);
    EXPECT_NEAR(objects[3]->GetReal("ry"), 0.1, 1e-12);
    // Half a turn written to five decimals is an arc.
    EXPECT_EQ(objects[4]->kind, kBlockEllipseArc);
    EXPECT_GT(objects[4]->GetReal("da"), 0.0);
    EXPECT_EQ(objects[5]->kind, kBlockPoint);
    ExpectNear(Frame(*objects[5]), {0.007, 0.008}, "point");
    // Every object names its colour by a COLOR style of its module.
    for (const auto& object : objects)
        EXPECT_GT(object->GetInt("HC"), 0) << object->kind;
    EXPECT_EQ(Warning(), "");
}

TEST_F(DxfImportConversion, PolylinesKeepTheirSegmentsArcsAndWidths) {
    Import(Dxf("0 LWPOLYLINE|90 4|70 1|10 0|20 0|10 2|20 0|42 1|10 2|20 2|10 0|20 2|40 0.5|41 0.25|"
               "0 LWPOLYLINE|90 99|10 5|20 5|10 6|20 5"),
           1.0);
    const auto& objects = Drawing().objects;
    ASSERT_EQ(objects.size(), 2u);
    const std::vector<std::string> rows = RowsOf(*objects[0]);
    EXPECT_EQ(objects[0]->GetInt("CH"), 1);
    std::vector<std::string> elements;
    for (const std::string& row : rows)
        if (row == "RE" || row == "AC") elements.push_back(row);
    EXPECT_EQ(elements, (std::vector<std::string>{"RE", "AC", "RE", "RE"}));
    // The bulge 1 over the chord from (2,0) to (2,2) is a half circle of radius 1 through (3,1);
    // every element's points are taken from its own start.
    auto ac = std::find(rows.begin(), rows.end(), "AC");
    ASSERT_LT(ac + 2, rows.end());
    ExpectNear(Members(*(ac + 1)), {1.0, 1.0, 0.0}, "arc middle");
    ExpectNear(Members(*(ac + 2)), {0.0, 2.0, 0.0}, "arc end");
    auto third = std::find(ac, rows.end(), "RE");
    ASSERT_LT(third + 1, rows.end());
    ExpectNear(Members(*(third + 1)), {-2.0, 0.0, 0.0}, "third side");
    // The closing segment returns to the first vertex.
    auto last = std::find(rows.rbegin(), rows.rend(), "RE");
    ASSERT_NE(last, rows.rend());
    ExpectNear(Members(*(last - 1)), {0.0, -2.0, 0.0}, "closing side");
    EXPECT_EQ(rows.back(), "SP 4,+0.5,+0.25");
    // A vertex count beyond the vertices present takes only those present.
    EXPECT_EQ(objects[1]->GetInt("CH"), 0);
    ExpectNear(Frame(*objects[1]), {5.0, 5.0}, "open polyline");
}

TEST_F(DxfImportConversion, SolidsBecomeSolidFillsAlongTheirOutline) {
    Import(Dxf(
        "0 SOLID|10 0|20 0|11 1|21 0|12 0|22 1|13 1|23 1|0 SOLID|10 0|20 0|11 1|21 0|12 0|22 1|13 0|23 1"));
    const auto& objects = Drawing().objects;
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects[0]->kind, kBlockFill);
    EXPECT_EQ(objects[0]->GetInt("FT"), 1);
    ASSERT_EQ(objects[0]->geometric.size(), 1u);
    const CCIF_SubParagraph& outline = *objects[0]->geometric[0];
    EXPECT_EQ(outline.kind, kSubPolyline);
    std::vector<std::vector<double>> ends;
    const std::vector<std::string> rows = RowsOf(outline);
    for (size_t i = 0; i + 1 < rows.size(); ++i)
        if (rows[i] == "RE") ends.push_back(Members(rows[i + 1]));
    // The fourth corner stands opposite the first: the outline is a square, not a bow tie.
    ASSERT_EQ(ends.size(), 4u);
    // Each side runs from the corner before it.
    ExpectNear(ends[0], {1, 0}, "to corner 2");
    ExpectNear(ends[1], {0, 1}, "to corner 4");
    ExpectNear(ends[2], {-1, 0}, "to corner 3");
    ExpectNear(ends[3], {0, -1}, "back to corner 1");
    // A fourth corner equal to the third gives a triangle.
    size_t triangle = 0;
    for (const std::string& row : RowsOf(*objects[1]->geometric[0]))
        triangle += row == "RE";
    EXPECT_EQ(triangle, 3u);
}

TEST_F(DxfImportConversion, BlocksBecomeModulesAndInsertsPlaceThemInGrids) {
    Import(Dxf("0 INSERT|2 door|10 10|20 20|50 90|41 2|42 2|70 3|71 2|44 5|45 7|0 INSERT|2 NOSUCH", "",
               "0 BLOCK|2 DOOR|10 1|20 1|0 LINE|10 1|20 1|11 2|21 1|0 ENDBLK|0 BLOCK|2 EMPTY|0 ENDBLK"),
           0.5);
    ASSERT_EQ(model_.modules.size(), 3u);
    EXPECT_EQ(Drawing().GetText("NM", 0), CCADString("ImportDXF"));
    EXPECT_EQ(Drawing().number, 1);
    CCIF_Module& door = *model_.modules[1];
    EXPECT_EQ(door.kind, 1);
    EXPECT_EQ(door.GetText("NM", 0), CCADString("DOOR"));
    EXPECT_EQ(door.number, 2);
    EXPECT_EQ(model_.modules[2]->number, 3);
    // Block contents are given from the block's base point.
    ASSERT_EQ(door.objects.size(), 1u);
    ExpectNear(Frame(*door.objects[0]), {0, 0}, "line at the base point");
    // A 3 x 2 grid (names compared without case) gives six placements.
    const auto& objects = Drawing().objects;
    ASSERT_EQ(objects.size(), 6u);
    for (const auto& object : objects) {
        EXPECT_EQ(object->kind, kBlockObjModule);
        EXPECT_EQ(object->GetInt("HH"), 2);
        EXPECT_EQ(object->GetReal("mx"), 2.0);
    }
    // Columns step along the turned x axis: the second column stands 2.5 above the first.
    ExpectNear(Frame(*objects[0]), {5, 10, 0, 0, 0, kPi / 2}, "first copy");
    ExpectNear(Frame(*objects[1]), {5, 12.5}, "second column");
    ExpectNear(Frame(*objects[3]), {1.5, 10}, "second row");
    // The INSERT of a block the file lacks places nothing and is no kind left out.
    EXPECT_EQ(Warning(), "");
}

TEST_F(DxfImportConversion, MirroredInsertsTurnAndMirrorTheirFrame) {
    struct Case {
        const char* scales;
        std::vector<double> frame;
        bool mirrored;
    };
    const Case cases[] = {
        {"41 -2|42 2", {1, 1, 0, kPi, 0, kPi}, true},
        {"41 2|42 -2", {1, 1, 0, kPi, 0, 0}, true},
        {"41 -2|42 -2", {1, 1, 0, 0, 0, kPi}, false},
    };
    std::string entities;
    for (const Case& c : cases)
        entities += std::string(entities.empty() ? "" : "|") + "0 INSERT|2 B|10 1|20 1|" + c.scales;
    Import(Dxf(entities, "", "0 BLOCK|2 B|0 POINT|0 ENDBLK"));
    const auto& objects = Drawing().objects;
    ASSERT_EQ(objects.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        ExpectNear(Frame(*objects[i]), cases[i].frame, cases[i].scales);
        EXPECT_EQ(objects[i]->GetInt("FL") == 2, cases[i].mirrored) << cases[i].scales;
        EXPECT_EQ(objects[i]->GetReal("mx"), 2.0);
    }
}

TEST_F(DxfImportConversion, EmptyBlocksAreSkippedWhenAskedAndTakeNoNumber) {
    Import(Dxf("", "", "0 BLOCK|2 EMPTY|0 ENDBLK|0 BLOCK|2 FULL|0 POINT|0 ENDBLK"), 1.0, 1);
    ASSERT_EQ(model_.modules.size(), 2u);
    EXPECT_EQ(model_.modules[1]->GetText("NM", 0), CCADString("FULL"));
    EXPECT_EQ(model_.modules[1]->number, 2);
}

TEST_F(DxfImportConversion, LayersAreFoundWithoutCaseAndMadeWhenMissing) {
    std::string table = "0 TABLE|2 LAYER|0 LAYER|2 0|62 7|0 LAYER|2 Walls|62 -3|0 LAYER|2 Frozen|62 1|70 1|"
                        "0 LAYER|2 Draft|62 2|290 0";
    Import(Dxf("0 LINE|8 WALLS|0 LINE|0 LINE|8 New|0 LINE|8 frozen", table + "|0 ENDTAB"));
    const auto& layers = Drawing().layers;
    ASSERT_EQ(layers.size(), 5u);
    EXPECT_EQ(layers[1]->GetInt("LF"), 1);
    EXPECT_EQ(layers[1]->GetInt("LC"), 65280);
    EXPECT_EQ(layers[2]->GetInt("LF"), 9);
    EXPECT_EQ(layers[3]->GetInt("LF"), 8);
    EXPECT_EQ(layers[4]->GetText("LN", 0), CCADString("New"));
    const auto& objects = Drawing().objects;
    ASSERT_EQ(objects.size(), 4u);
    EXPECT_EQ(objects[0]->GetInt("LY"), 1);
    EXPECT_EQ(objects[1]->GetInt("LY"), 0);
    EXPECT_EQ(objects[2]->GetInt("LY"), 4);
}

TEST_F(DxfImportConversion, LayersBeyondTheHostsRangeFoldIntoLayerZero) {
    std::string table = "0 TABLE|2 LAYER";
    for (int i = 0; i < 260; ++i)
        table += "|0 LAYER|2 L" + std::to_string(i);
    runState.skipHiddenLayers = 1;
    Import(Dxf("0 POINT|8 L128|0 POINT|8 L255|0 POINT|8 L259", table + "|0 ENDTAB"));
    EXPECT_EQ(Drawing().layers.size(), 255u);
    const auto& objects = Drawing().objects;
    ASSERT_EQ(objects.size(), 3u);
    EXPECT_EQ(objects[0]->GetInt("LY"), -127);
    EXPECT_EQ(objects[1]->GetInt("LY"), 0);
    EXPECT_EQ(objects[2]->GetInt("LY"), 0);
    EXPECT_EQ(Warning(), "5 LAYER\n");
}

TEST_F(DxfImportConversion, LineTypesBecomeLineStylesOfEveryModule) {
    const std::string table = "0 TABLE|2 LTYPE|"
                              "0 LTYPE|2 CONTINUOUS|73 0|40 0.0|"
                              "0 LTYPE|2 DASHED|73 2|40 0.75|49 0.5|49 -0.25|"
                              "0 LTYPE|2 BROKEN|73 2|"
                              "0 LTYPE|2 DASHDOT|73 6|40 1|49 0.5|49 -0.25|49 0|49 -0.25|49 0|49 -0.25|"
                              "0 LTYPE|2 ZERO|73 2|40 0|49 0|49 0|"
                              "0 LTYPE|2 NEGATIVE|73 -4|40 1|"
                              "0 ENDTAB";
    Import(Dxf("", table, "0 BLOCK|2 B|0 POINT|0 ENDBLK"));
    struct Case {
        const char* name;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {"CONTINUOUS", {"NS CONTINUOUS", "sp 0", "lc 1", "TY 1", "P1 200", "MD 25"}},
        {"DASHED", {"NS DASHED", "sp 0", "lc 0.75", "TY 2", "P1 133", "P2 67", "MD 25"}},
        {"DASHDOT", {"NS DASHDOT", "sp 0", "lc 1", "TY 4", "P1 152", "P2 16", "P3 0", "MD 25"}},
        // A pattern of no length and a negative count are drawn continuous.
        {"ZERO", {"NS ZERO", "sp 0", "lc 1", "TY 1", "P1 200", "MD 25"}},
        {"NEGATIVE", {"NS NEGATIVE", "sp 0", "lc 1", "TY 1", "P1 200", "MD 25"}},
    };
    for (const Case& c : cases) {
        const CCIF_Style* style = StyleNamed(kStyleLine, c.name);
        ASSERT_NE(style, nullptr) << c.name;
        EXPECT_EQ(RowsOf(*style), c.rows) << c.name;
    }
    // The entry without a length is skipped alone; the block module has the same styles.
    EXPECT_EQ(StyleNamed(kStyleLine, "BROKEN"), nullptr);
    EXPECT_EQ(Drawing().styles[kStyleLine].size(), 5u);
    EXPECT_EQ(model_.modules[1]->styles[kStyleLine].size(), 5u);
    EXPECT_EQ(model_.modules[1]->styles[kStyleLine][0]->moduleNumber, 2);
}

TEST_F(DxfImportConversion, LinesOfTheBuiltInContinuousTypeStayPlainWhenTheTableLeavesItOut) {
    const std::string table = "0 TABLE|2 LTYPE|0 LTYPE|2 DASHED|73 2|40 0.75|49 0.5|49 -0.25|0 ENDTAB";
    Import(Dxf("0 LINE|8 0|10 0|20 0|11 1|21 0|0 LINE|8 0|6 DASHED|10 0|20 0|11 1|21 0", table));
    const CCIF_Style* continuous = StyleNamed(kStyleLine, "CONTINUOUS");
    ASSERT_NE(continuous, nullptr);
    EXPECT_EQ(RowsOf(*continuous),
              (std::vector<std::string>{"NS CONTINUOUS", "sp 0", "lc 1", "TY 1", "P1 200", "MD 25"}));
    const auto& objects = Drawing().objects;
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects[0]->GetInt("HL"), continuous->serial);
    const CCIF_Style* dashed = StyleNamed(kStyleLine, "DASHED");
    ASSERT_NE(dashed, nullptr);
    EXPECT_EQ(objects[1]->GetInt("HL"), dashed->serial);
}

TEST_F(DxfImportConversion, TextStylesAndThePointStyleFollowTheTablesAndHeader) {
    DestroyStringArray(runState.fontNames);
    GrowStringArray(runState.fontNames, 1);
    runState.fontNames[0] = CCADString("Arial");
    const std::string table = "0 TABLE|2 STYLE|0 STYLE|2 Notes|71 6|3 arial.ttf|1000 ARIAL|1071 50331648|"
                              "0 STYLE|2 Plain|71 0|3 romans.shx|0 STYLE|2 NoFont|71 0|0 ENDTAB|"
                              "0 TABLE|2 VPORT|0 VPORT|2 *Active|40 20|0 ENDTAB";
    Import(Dxf("", table, "", "9 $PDMODE|70 34|9 $PDSIZE|40 -10"), 0.5);
    const CCIF_Style* notes = StyleNamed(kStyleText, "Notes");
    ASSERT_NE(notes, nullptr);
    EXPECT_EQ(RowsOf(*notes), (std::vector<std::string>{"PB 100", "NS Notes", "NF ARIAL", "TY 3", "MD 27"}));
    const CCIF_Style* plain = StyleNamed(kStyleText, "Plain");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetText("NF", 0), CCADString("Times New Roman"));
    EXPECT_EQ(StyleNamed(kStyleText, "NoFont"), nullptr);
    const CCIF_Style* point = StyleNamed(kStylePoint, "P");
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->GetInt("TY"), 10);
    // A negative size is a percentage of the active view's height (20 × 0.5).
    EXPECT_NEAR(point->GetReal("dm"), 1.0, 1e-12);
    // Tables that make no styles hold no drawing content: nothing of the drawing is lost.
    EXPECT_EQ(Warning(), "");
}

TEST_F(DxfImportConversion, KindsLeftOutAreListedOnceEach) {
    Import(Dxf("0 SPLINE|0 IMAGE|0 SPLINE|0 3DFACE|0 LINE"));
    EXPECT_EQ(Warning(), "2 SPLINE\n1 IMAGE\n1 3DFACE\n");
    EXPECT_EQ(Drawing().objects.size(), 1u);
}

TEST_F(DxfImportConversion, HostileNumbersAndNamesStayInsideTheHostsLimits) {
    const std::string longName(300, 'N');
    Import(Dxf("0 LINE|8 " + longName +
                   "|10 1e300|20 -1e300|11 99999999999999999999|21 abc|"
                   "0 INSERT|2 B|70 100000|71 100000|"
                   "0 LINE|8 a<>b!!!c",
               "", "0 BLOCK|2 B|0 POINT|0 ENDBLK"));
    const auto& layers = Drawing().layers;
    ASSERT_GE(layers.size(), 3u);
    EXPECT_LE(layers[1]->GetText("LN", 0).Length(), 63);
    // The markers' first characters as their escapes, which the host reads back.
    EXPECT_EQ(layers[2]->GetText("LN", 0), CCADString("a\\U+003C>b\\U+0021!!c"));
    for (double v : Frame(*Drawing().objects[0]))
        EXPECT_TRUE(std::isfinite(v));
    // The grid is cut to the largest number of copies allowed, with one warning.
    EXPECT_EQ(Drawing().objects.size(), 1u + 100000u + 1u);
    EXPECT_EQ(Warning(), "1 INSERT (griglia ridotta)\n");
}

// A one-line text longer than a line the host holds (16383 UTF-16 units, an escaped letter one of
// them) becomes a text of lines that each hold as many as they can, none lost.
TEST_F(DxfImportConversion, ALineLongerThanTheHostHoldsBecomesLinesOfAsManyAsItHolds) {
    // 20000 letters, every tenth of them escaped.
    std::string letters;
    for (int i = 0; i < 20000; ++i)
        letters += i % 10 == 0 ? "\\U+0416" : "x";
    Import(Dxf("0 TEXT|10 0|20 0|40 1|1 " + letters));
    ASSERT_EQ(Drawing().objects.size(), 1u);
    const CCIF_Object& text = *Drawing().objects[0];
    EXPECT_EQ(text.kind, kBlockTText);
    std::vector<std::string> rows;
    for (int32_t n = 0; const char* row = text.FindValue("TX", n); ++n)
        rows.emplace_back(row);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(Utf16Length(rows[0]), 16383u);
    EXPECT_EQ(rows[0] + rows[1], letters);
}

TEST_F(DxfImportConversion, TextsResolveTheirCodesAndJustification) {
    struct Case {
        const char* groups;
        const char* tx;
        int32_t lg;
        double x, y;
    };
    // Texts so low that their font's descent and bearings move them by nothing measurable:
    // positions of left-baseline texts move down by the descent; the others are checked.
    const Case cases[] = {
        {"1   Leading", "  Leading", 1, 0, 0},
        {"1 %%c50%%D %%p%%%",
         "\xF8"
         "50\xB0 \xB1%",
         1, 0, 0},
        {"72 2|73 3|11 4|21 5|1 Top right", "Top right", 9, 4, 5},
        {"72 5|11 4|21 6|1 Fit", "Fit", 4, 2, 3},
        {"71 2|1 abc", "cba", 7, 0, 0},
        {"1 a<>b!!!c", "a\\U+003C>b\\U+0021!!c", 1, 0, 0},
    };
    std::string entities;
    for (const Case& c : cases)
        entities += std::string(entities.empty() ? "" : "|") + "0 TEXT|10 0|20 0|40 1e-12|" + c.groups;
    Import(Dxf(entities));
    const auto& objects = Drawing().objects;
    ASSERT_EQ(objects.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(objects[i]->kind, kBlockRText) << c.groups;
        EXPECT_EQ(std::string(objects[i]->GetText("TX", 0).Text()), c.tx) << c.groups;
        EXPECT_EQ(objects[i]->GetInt("LG"), c.lg) << c.groups;
        if (c.x != 0 || c.y != 0) ExpectNear(Frame(*objects[i]), {c.x, c.y}, c.groups);
    }
}

TEST_F(DxfImportConversion, EmptyTextsAreLeftOutOnlyWhenAsked) {
    const std::string text = Dxf("0 TEXT|40 1|1 %%O%%U|0 MTEXT|40 1|1 ");
    Import(text);
    EXPECT_EQ(Drawing().objects.size(), 2u);
    CDXFFile document;
    CCIF_ExportClass model;
    const std::string path = folder_.File("empty.dxf");
    dxftest::WriteBytes(path, text);
    void* progress = nullptr;
    ASSERT_EQ(document.Read(CCADString(path.c_str()), &progress), kDxfOk);
    document.ToExchange(model, 0, 1);
    EXPECT_TRUE(model.modules.front()->objects.empty());
}

TEST_F(DxfImportConversion, ParagraphTextsGiveOneRowPerParagraph) {
    struct Case {
        std::string groups;
        std::vector<std::string> rows;
        int32_t lg;
    };
    const Case cases[] = {
        {"1 \\A1;Hello\\PWorld", {"TX Hello", "TX World"}, 3},
        {"71 5|3 One |3 two |1 three", {"TX One two three"}, 5},
        {"1 Line1\\P", {"TX Line1"}, 3},
        {"1 {\\fArial;Text}", {"TX Text"}, 3},
        {"1 a\\~b\\\\c\\{d\\Lu\\l", {"TX a b\\c{du"}, 3},
        {"71 9|1 " + std::string(400, 'x'), {"TX " + std::string(400, 'x')}, 7},
    };
    std::string entities;
    for (const Case& c : cases)
        entities += std::string(entities.empty() ? "" : "|") + "0 MTEXT|10 0|20 0|40 1|" + c.groups;
    Import(Dxf(entities));
    const auto& objects = Drawing().objects;
    ASSERT_EQ(objects.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        std::vector<std::string> rows;
        for (const std::string& row : RowsOf(*objects[i]))
            if (row.rfind("TX ", 0) == 0) rows.push_back(row);
        EXPECT_EQ(rows, cases[i].rows) << cases[i].groups.substr(0, 40);
        EXPECT_EQ(objects[i]->GetInt("LG"), cases[i].lg) << cases[i].groups.substr(0, 40);
    }
}

TEST_F(DxfImportConversion, UnfinishedInlineCodesOfParagraphTextsLoseNoOtherCharacter) {
    struct Case {
        std::string text;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {"a\\U+00ZZ b", {"TX aU+00ZZ b"}},         // no Unicode number: the letters stay
        {"a\\", {"TX a"}},                         // a backslash at the end
        {"A^", {"TX A^"}},                         // a caret at the end
        {"x^2 ^ y", {"TX x^2 ^y"}},                // a caret before no control letter; "^ " a caret
        {"\\S1;x", {"TX 1x"}},                     // a stack without a bar
        {"2\\S1/4", {"TX 2 1/4"}},                 // a stack without its semicolon
        {"\\M+18140x", {"TX \\U+3000x"}},          // a double-byte character, kept as its escape
        {"\\pxqr;R\\P\\pxq*;D", {"TX R", "TX D"}}, // right aligned, then the default
        {"ab\\fArial", {"TX ab"}},                 // a font to the end of the text
    };
    std::string entities;
    for (const Case& c : cases)
        entities += std::string(entities.empty() ? "" : "|") + "0 MTEXT|10 0|20 0|40 1|41 100|1 " + c.text;
    Import(Dxf(entities));
    const auto& objects = Drawing().objects;
    size_t object = 0;
    for (const Case& c : cases) {
        std::vector<std::string> rows;
        // A paragraph of its own alignment is a text of its own.
        while (rows.size() < c.rows.size() && object < objects.size())
            for (const std::string& row : RowsOf(*objects[object++]))
                if (row.rfind("TX ", 0) == 0) rows.push_back(row);
        EXPECT_EQ(rows, c.rows) << c.text;
    }
    EXPECT_EQ(object, objects.size());
}

TEST_F(DxfImportConversion, LinkedColumnsStandSideBySideWithTheirTextOnce) {
    // Two columns 10 wide with a gutter of 2; the first text holds both columns' texts, the
    // linked one repeats its own.
    const std::string columns =
        "1001 ACAD|1000 ACAD_MTEXT_COLUMN_INFO_BEGIN|1070 75|1070 1|1070 76|1070 2|"
        "1070 48|1040 10|1070 49|1040 2|1000 ACAD_MTEXT_COLUMN_INFO_END|"
        "1000 ACAD_MTEXT_COLUMNS_BEGIN|1070 47|1070 2|1005 B2|1000 ACAD_MTEXT_COLUMNS_END";
    Import(Dxf("0 MTEXT|5 B1|10 0|20 0|40 1|41 10|1 ONE\\NTWO|" + columns +
               "|0 MTEXT|5 B2|10 12|20 0|40 1|41 10|1 TWO"));
    const auto& objects = Drawing().objects;
    ASSERT_EQ(objects.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        std::vector<std::string> rows;
        for (const std::string& row : RowsOf(*objects[i]))
            if (row.rfind("TX ", 0) == 0) rows.push_back(row);
        EXPECT_EQ(rows, std::vector<std::string>{i == 0 ? "TX ONE" : "TX TWO"});
    }
    // Each anchored at its column's top left (moved only by its font's bearing and ascent gap).
    EXPECT_NEAR(Frame(*objects[0])[0], 0.0, 0.3);
    EXPECT_NEAR(Frame(*objects[1])[0], 12.0, 0.3);
    EXPECT_NEAR(Frame(*objects[1])[1], Frame(*objects[0])[1], 1e-9);
}

// A character the host's code page lacks arrives as its escape; a broken UTF-8 sequence as "?".
TEST_F(DxfImportConversion, TextsOfNewerFilesArriveInTheHostsCodePage) {
    Import(Dxf("0 TEXT|40 1|1 \xC3\x9A \xE2\x82\xAC \xE4\xB8\xAD \xF0\x9F\x98\x80 \xC3", "", "",
               "9 $ACADVER|1 AC1021"));
    ASSERT_EQ(Drawing().objects.size(), 1u);
    EXPECT_EQ(std::string(Drawing().objects[0]->GetText("TX", 0).Text()),
              "\xDA \x80 \\U+4E2D \\U+D83D\\U+DE00 ?");
}

TEST_F(DxfImportConversion, TextsOfOlderFilesAreReadInTheirCodePage) {
    struct Case {
        const char* header; // groups after $ACADVER
        const char* text;
        const char* want;
    };
    const Case cases[] = {
        {"9 $DWGCODEPAGE|3 ANSI_1250", "\x8A\xE8\xE9", "\x8A\\U+010D\xE9"}, // c caron as its escape
        {"9 $DWGCODEPAGE|3 ansi_1251", "\xC4\xAB", "\\U+0414\xAB"},         // Cyrillic De as its escape
        {"9 $DWGCODEPAGE|3 DOS850", "\x82", "\xE9"},                        // e acute
        // Characters of double-byte code pages: Japanese hiragana a, simplified Chinese guo, and
        // a page no file names.
        {"", "\\M+182A0 \\M+5B9FA \\M+9B9FA", "\\U+3042 \\U+56FD ?"},
        {"9 $DWGCODEPAGE|3 ANSI_1250",
         "A\x81"
         "B",
         "A?B"},                                                // a byte the page lacks
        {"9 $DWGCODEPAGE|3 ANSI_1252", "\xE8\x81", "\xE8\x81"}, // the host's own page
        {"9 $DWGCODEPAGE|3 SOMETHING", "\xE8", "\xE8"},         // a page not known
        {"", "\xE8", "\xE8"},                                   // no page named
    };
    for (const Case& c : cases) {
        CDXFFile document;
        CCIF_ExportClass model;
        std::string header = "9 $ACADVER|1 AC1015";
        if (*c.header != '\0') header += std::string("|") + c.header;
        ImportInto(document, model, Dxf(std::string("0 TEXT|40 1|1 ") + c.text, "", "", header));
        ASSERT_EQ(model.modules.front()->objects.size(), 1u) << c.header;
        EXPECT_EQ(std::string(model.modules.front()->objects[0]->GetText("TX", 0).Text()), c.want)
            << c.header;
    }
}

TEST_F(DxfImportConversion, StyleNamesOfOlderFilesAreReadInTheirCodePageWhereverNamed) {
    // "\x82" is e acute in code page 850: the table, the layer and the entity name one line type.
    Import(Dxf(
        "0 LINE|8 L|10 0|20 0|11 1|21 0|0 LINE|8 L|6 TRAC\x82|10 0|20 0|11 1|21 0",
        "0 TABLE|2 LTYPE|0 LTYPE|2 CONTINUOUS|73 0|40 0.0|0 LTYPE|2 TRAC\x82|73 2|40 0.75|49 0.5|49 -0.25|"
        "0 ENDTAB|0 TABLE|2 LAYER|0 LAYER|2 L|62 1|6 trac\x82|0 ENDTAB",
        "", "9 $ACADVER|1 AC1015|9 $DWGCODEPAGE|3 DOS850"));
    const CCIF_Style* style = StyleNamed(kStyleLine, "TRAC\xE9");
    ASSERT_NE(style, nullptr);
    ASSERT_EQ(Drawing().objects.size(), 2u);
    for (const auto& line : Drawing().objects)
        EXPECT_EQ(line->GetInt("HL"), style->serial);
}

// The element rows of a boundary part: "RE" or "AC" followed by the end point.
std::vector<std::pair<std::string, std::vector<double>>> Elements(const CCIF_Paragraph& part) {
    std::vector<std::pair<std::string, std::vector<double>>> elements;
    const std::vector<std::string> rows = RowsOf(part);
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i] == "RE" && i + 1 < rows.size()) elements.push_back({"RE", Members(rows[i + 1])});
        if (rows[i] == "AC" && i + 2 < rows.size()) elements.push_back({"AC", Members(rows[i + 2])});
    }
    return elements;
}

TEST_F(DxfImportConversion, HatchesBecomeFillsBoundedByTheirPaths) {
    Import(Dxf("0 HATCH|2 SOLID|70 1|71 0|91 1|92 2|72 0|73 1|93 4|10 0|20 0|10 4|20 0|10 4|20 2|10 0|20 "
               "2|97 0|75 0|"
               "76 1|98 0|"
               "0 HATCH|2 SOLID|70 1|71 0|91 2|92 1|93 3|72 1|10 0|20 0|11 2|21 0|72 2|10 2|20 1|40 1|50 "
               "270|51 90|73 1|"
               "72 1|10 2|20 2|11 0|21 0|97 0|92 1|93 1|72 2|10 9|20 9|40 3|50 0|51 360|73 1|97 0|75 0|76 "
               "1|98 0|"
               "0 HATCH|2 ANSI31|70 0|71 0|91 1|92 2|72 0|73 1|93 3|10 0|20 0|10 1|20 0|10 0|20 1|97 0|75 "
               "0|76 1|52 0|"
               "41 1|77 0|78 1|53 45|43 0|44 0|45 -0.1|46 0.1|79 0|98 0|"
               "0 HATCH|2 SOLID|70 1|71 0|91 1|92 1|93 1|72 4|94 3|97 0|75 0|76 1|98 0"),
           0.5);
    const auto& objects = Drawing().objects;
    ASSERT_EQ(objects.size(), 3u);
    // A polyline path of four vertices: one closed part of four segments, scaled.
    EXPECT_EQ(objects[0]->kind, kBlockFill);
    EXPECT_EQ(objects[0]->GetInt("FT"), 1);
    ASSERT_EQ(objects[0]->geometric.size(), 1u);
    EXPECT_EQ(objects[0]->geometric[0]->GetInt("CH"), 1);
    const auto square = Elements(*objects[0]->geometric[0]);
    ASSERT_EQ(square.size(), 4u);
    ExpectNear(square[1].second, {0, 1}, "second side");
    // An edge path of a line, a half circle and a line: one part; a whole circle edge its own.
    ASSERT_EQ(objects[1]->geometric.size(), 2u);
    const auto edges = Elements(*objects[1]->geometric[0]);
    ASSERT_EQ(edges.size(), 3u);
    EXPECT_EQ(edges[1].first, "AC");
    ExpectNear(edges[1].second, {0, 1}, "arc end");
    const std::vector<std::string> arc = RowsOf(*objects[1]->geometric[0]);
    auto ac = std::find(arc.begin(), arc.end(), "AC");
    ASSERT_NE(ac, arc.end());
    ExpectNear(Members(*(ac + 1)), {0.5, 0.5}, "arc middle");
    EXPECT_EQ(objects[1]->geometric[1]->kind, kSubCircle);
    EXPECT_NEAR(objects[1]->geometric[1]->GetReal("rc"), 1.5, 1e-12);
    // The pattern hatch keeps its pattern; the spline-edged one is left out and reported.
    EXPECT_EQ(objects[2]->GetInt("FT"), 2);
    EXPECT_EQ(Warning(), "1 HATCH\n");
}

// A hatch with a square boundary and the given pattern groups (from 78 on).
std::string PatternHatch(const std::string& name, const std::string& pattern) {
    return "0 HATCH|2 " + name +
           "|70 0|71 0|91 1|92 2|72 0|73 1|93 4|10 0|20 0|10 4|20 0|10 4|20 2|10 0|20 2|"
           "97 0|75 0|76 1|52 0|41 1|77 0|" +
           pattern + "|98 0";
}

// The checks the host makes on a line family before it takes the fill style.
void ExpectDrawableFamily(const CCIF_SubParagraph& family) {
    const int32_t type = family.GetInt("TY");
    EXPECT_TRUE(type == 1 || type == 2);
    EXPECT_GE(family.GetInt("NL"), 1);
    EXPECT_LE(family.GetInt("NL"), family.GetInt("NI"));
    EXPECT_GT(family.GetReal("fc"), 0.0);
    const double angle = family.GetReal("xy");
    EXPECT_NE(family.GetReal("px") * std::sin(angle) - family.GetReal("py") * std::cos(angle), 0.0);
    if (type != 2) return;
    double sum = 0.0;
    for (int32_t k = 1; k <= 6; ++k)
        sum += std::fabs(family.GetReal(("c" + std::to_string(k)).c_str()));
    EXPECT_NEAR(sum, 1.0, 1e-6);
}

TEST_F(DxfImportConversion, PatternHatchesBringTheirLineFamiliesInAFillStyle) {
    const std::string diagonal = "78 1|53 45|43 0|44 0|45 -0.5|46 0.5|79 0";
    const std::string crossed =
        "78 2|53 0|43 0|44 0|45 0|46 1|79 2|49 0.5|49 -0.25|53 90|43 2|44 0|45 -1|46 0|79 0";
    Import(Dxf(PatternHatch("ANSI31", diagonal) + "|" + PatternHatch("CROSSED", crossed) + "|" +
               PatternHatch("ansi31", diagonal)),
           0.5);
    const auto& objects = Drawing().objects;
    ASSERT_EQ(objects.size(), 3u);
    EXPECT_EQ(Warning(), "");
    for (const auto& fill : objects) {
        EXPECT_EQ(fill->GetInt("FT"), 2);
        EXPECT_EQ(fill->GetReal("ms"), 1.0);
    }
    // Equal patterns share one style, whatever the case of their names.
    ASSERT_EQ(Drawing().styles[kStyleFill].size(), 2u);
    const CCIF_Style* ansi = StyleNamed(kStyleFill, "ANSI31");
    const CCIF_Style* cross = StyleNamed(kStyleFill, "CROSSED");
    ASSERT_NE(ansi, nullptr);
    ASSERT_NE(cross, nullptr);
    EXPECT_EQ(objects[0]->GetInt("HF"), ansi->serial);
    EXPECT_EQ(objects[2]->GetInt("HF"), ansi->serial);
    EXPECT_EQ(objects[1]->GetInt("HF"), cross->serial);
    EXPECT_EQ(ansi->GetReal("dm"), 1.0);

    struct Family {
        const CCIF_Style* style;
        size_t index;
        int32_t type;
        std::vector<double> values; // fc tx ty px py xy c1 c2
    };
    const Family families[] = {
        // Continuous lines at 45 degrees, one step of (-0.25, 0.25) apart.
        {ansi, 0, 1, {1, 0, 0, -0.25, 0.25, kPi / 4, 1, 0}},
        // Dashes of 0.25 and gaps of 0.125; the base point moves by whole dashes towards the
        // pattern origin (1, 0).
        {cross, 0, 2, {0.375, -0.125, 0, 0, 0.5, 0, 2.0 / 3, -1.0 / 3}},
        {cross, 1, 1, {1, 0.5, 0, -0.5, 0, kPi / 2, 1, 0}},
    };
    for (const Family& want : families) {
        const std::string what =
            want.style->GetText("NS", 0).Text() + std::string(" family ") + std::to_string(want.index);
        ASSERT_GT(want.style->parts.size(), want.index) << what;
        const CCIF_SubParagraph& family = *want.style->parts[want.index];
        EXPECT_EQ(family.kind, kSubLF) << what;
        EXPECT_EQ(family.GetInt("HK"), static_cast<int32_t>(want.index) + 1) << what;
        EXPECT_EQ(family.GetInt("TY"), want.type) << what;
        EXPECT_EQ(family.GetInt("NC"), want.type == 2 ? 2 : 1) << what;
        std::vector<double> got;
        for (const char* key : {"fc", "tx", "ty", "px", "py", "xy", "c1", "c2"})
            got.push_back(family.GetReal(key));
        ExpectNear(got, want.values, what);
        ExpectDrawableFamily(family);
    }
    // The fills are placed at the pattern origin, scaled.
    ExpectNear(Frame(*objects[1]), {0.5, 0}, "pattern origin");
}

TEST_F(DxfImportConversion, PatternsTheHostCannotDrawAreFilledSolidAndCounted) {
    const std::string cases[] = {
        "78 0",                                                      // no line at all
        "78 -3|53 0|43 0|44 0|45 0|46 1|79 0",                       // a negative count
        "78 2000000000|53 0|43 0|44 0|45 0|46 1|79 0",               // more lines than present
        "78 1|53 0|43 0|44 0|45 0|46 1|79 999999999|49 0.5|49 -0.5", // more dashes than present
        "78 1|53 0|43 0|44 0|45 0|79 0",                             // a line without 46
        "78 1|53 0|43 0|44 0|45 1|46 0|79 0",                        // lines along their step
        "78 1|53 0|43 0|44 0|45 0|46 0|79 2|49 1|49 -1",             // all lines in one
    };
    std::string hatches;
    for (const std::string& pattern : cases)
        hatches += (hatches.empty() ? "" : "|") + PatternHatch("BAD", pattern);
    Import(Dxf(hatches));
    ASSERT_EQ(Drawing().objects.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& fill = *Drawing().objects[i];
        EXPECT_EQ(fill.GetInt("FT"), 1) << cases[i];
        EXPECT_FALSE(fill.HasKey("HF")) << cases[i];
        EXPECT_FALSE(fill.HasKey("ms")) << cases[i];
    }
    EXPECT_TRUE(Drawing().styles[kStyleFill].empty());
    EXPECT_EQ(Warning(), std::to_string(std::size(cases)) + " HATCH (motivo reso pieno)\n");
}

TEST_F(DxfImportConversion, LongDashListsKeepWholePairsThatStillAddUpToTheWhole) {
    // Seven dashes: six are kept, and the fractions are of the length those six make.
    Import(Dxf(PatternHatch(
        "DOTS", "78 1|53 0|43 0|44 0|45 0|46 1|79 7|49 0.5|49 -0.25|49 0|49 -0.25|49 1|49 -1|49 3")));
    ASSERT_EQ(Drawing().styles[kStyleFill].size(), 1u);
    const CCIF_SubParagraph& family = *Drawing().styles[kStyleFill][0]->parts[0];
    EXPECT_EQ(family.GetInt("NC"), 6);
    EXPECT_NEAR(family.GetReal("fc"), 3.0, 1e-12);
    EXPECT_NEAR(family.GetReal("c5"), 1.0 / 3, 1e-12);
    ExpectDrawableFamily(family);
}

TEST_F(DxfImportConversion, ADrawingExportedAndImportedBackKeepsItsObjects) {
    std::string exchange;
    auto block = [&](std::initializer_list<std::string> rows) {
        exchange += "\r\n<>\r\n";
        for (const std::string& row : rows)
            exchange += row + "\r\n";
    };
    block({"Torvelimax", "START_GRAPHIC_INTERMEDIATE_FILE"});
    block({"DATAFILE", "NP Torvelimax", "V1 0"});
    block({"MODULE", "DISEGNO", "NM Pianta", "HM 1", "LM 1"});
    block({"LAYER", "HM 1", "HL 3", "LN Muri", "LC 65280", "LF 0"});
    block({"STYLE", "COLOR", "HM 1", "HS 1", "C1 65280"});
    block({"STYLE", "LINE", "HM 1", "HS 2", "TY 1", "sp 0.0005"});
    block({"LINE", "HM 1", "HO 1", "LY 3", "x1 0.25", "y1 -1.5", "x2 4.125", "y2 3", "HC 1", "HL 2"});
    block({"CIRCLEARC", "HM 1", "HO 2", "LY 3", "xc 2", "yc 1", "rc 0.75", "xy 0.5", "aa 2", "HC 1", "HL 2"});
    block({"CIRCLE", "HM 1", "HO 3", "LY 3", "xc -3", "yc 7", "rc 1.25", "HC 1", "HL 2"});
    block({"Torvelimax", "END_GRAPHIC_INTERMEDIATE_FILE"});
    const std::string source = folder_.File("drawing.gif");
    dxftest::WriteBytes(source, exchange);
    const std::string dxf = folder_.File("drawing.dxf");
    ASSERT_EQ(DxfExport(source.c_str(), dxf.c_str()), 0);
    runState.numberFormat = CCADString("%g");
    ClearUnsupported();
    Import(dxftest::ReadBytes(dxf));
    const auto& objects = Drawing().objects;
    ASSERT_EQ(objects.size(), 3u);
    EXPECT_EQ(objects[0]->kind, kBlockLine);
    EXPECT_EQ(Drawing().layers[static_cast<size_t>(0)]->GetText("LN", 0), CCADString("0"));
    ExpectNear(Frame(*objects[0]), {0.25, -1.5}, "line start");
    const std::vector<std::string> rows = RowsOf(*objects[0]);
    auto pt = std::find(rows.begin(), rows.end(), "PT");
    ASSERT_NE(pt, rows.end());
    ExpectNear(Members(*(pt + 1)), {3.875, 4.5}, "line end");
    EXPECT_EQ(objects[1]->kind, kBlockCircleArc);
    ExpectNear(Frame(*objects[1]), {2, 1}, "arc centre");
    EXPECT_NEAR(objects[1]->GetReal("rc"), 0.75, 1e-6);
    EXPECT_NEAR(objects[1]->GetReal("an"), 0.5, 1e-6);
    EXPECT_NEAR(objects[1]->GetReal("da"), 2, 1e-6);
    EXPECT_EQ(objects[2]->kind, kBlockCircle);
    ExpectNear(Frame(*objects[2]), {-3, 7}, "circle centre");
    // Every object stands on the exported layer.
    for (const auto& object : objects)
        EXPECT_EQ(Drawing().layers[static_cast<size_t>(object->GetInt("LY"))]->GetText("LN", 0),
                  CCADString("3"));
}

TEST_F(DxfImportConversion, NamesOfNewerFilesCompareByCharacterWithoutCase) {
    // "\xC3\x9A" is U with acute, "\xC3\x8A" E with circumflex, "\xC3\xBA" u with acute: equal bytes
    // but one must not make them one name, and case must not part the first and the third.
    Import(Dxf("0 POINT|8 \xC3\xBA|0 POINT|8 \xC3\x8A",
               "0 TABLE|2 LAYER|0 LAYER|2 \xC3\x9A|0 LAYER|2 \xC3\x8A|0 ENDTAB", "", "9 $ACADVER|1 AC1021"));
    const auto& layers = Drawing().layers;
    ASSERT_EQ(layers.size(), 2u);
    EXPECT_EQ(std::string(layers[0]->GetText("LN", 0).Text()), "\xDA");
    const auto& objects = Drawing().objects;
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects[0]->GetInt("LY"), 0);
    EXPECT_EQ(objects[1]->GetInt("LY"), 1);
}

TEST(DxfImportDamaged, BrokenFilesGiveResultCodesAndNeverCrash) {
    dxftest::TempFolder folder;
    const std::string good = Dxf("0 LINE|10 1|20 2|0 LWPOLYLINE|90 2|10 0|20 0|10 1|20 1|0 INSERT|2 B",
                                 "0 TABLE|2 LAYER|0 LAYER|2 A|0 ENDTAB", "0 BLOCK|2 B|0 INSERT|2 B|0 ENDBLK");
    for (size_t cut = 0; cut < good.size(); cut += 7) {
        const std::string path = folder.File("cut.dxf");
        dxftest::WriteBytes(path, good.substr(0, cut) + "\nX\n" + good.substr(cut));
        CDXFFile document;
        CCIF_ExportClass model;
        void* progress = nullptr;
        const int32_t result = document.Read(CCADString(path.c_str()), &progress);
        EXPECT_TRUE(result == kDxfOk || result == kDxfSyntaxError) << cut;
        if (result == kDxfOk) {
            EXPECT_EQ(document.ToExchange(model, 0, 0), 0);
        }
        ClearUnsupported();
    }
}

// Exchange reals are the shortest "%.15G" to "%.17G" text that reads back as the same double.
TEST(ExchangeReal, WritesTheShortestPrintfTextThatReadsBack) {
    const double values[] = {
        0.0, -0.0, 0.1, 0.1 + 0.2, 1.0 / 3.0, -2.5, 1e20, 1e-5, 1e15, 1e16, 123456.789, 5e-324,
        1.7976931348623157e308, std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity(), 1e-4, -0.0125, 1e14, 999999999999999.0,
        1234567890123456789.0, 0.000123, 2.2250738585072014e-308, 4.9e-310, 7.3713030335399493e-311, 2500.0,
        // 16 and 17 digits; a power of two whose shortest digits are not its
        // rounding to 17; a value halfway between two texts of 17 digits.
        1.2345 * 0.001, 0.0125 * 3.0, std::ldexp(1.0, -957), 1000000000000000.25,
        // Whole numbers with trailing zeros, the edges of fixed notation and
        // the values beside the powers of ten.
        1000000.0, -1e12, 120.0, 100000000000000.0, 0.001, 0.01, 0.1, std::nextafter(1e-4, 0.0),
        std::nextafter(1e-4, 1.0), std::nextafter(1e15, 0.0), std::nextafter(0.001, 0.0),
        std::nextafter(10.0, 0.0), std::nextafter(10.0, 20.0), -0.7000000000000001, 17.150000000000002,
        0.04999999999999716};
    auto expect = [](double value) {
        char expected[40];
        for (int precision = 15; precision <= 17; ++precision) {
            std::snprintf(expected, sizeof expected, "%.*G", precision, value);
            if (std::strtod(expected, nullptr) == value) break;
        }
        EXPECT_STREQ(ExchangeReal(value).Text(), expected) << value;
    };
    for (const double value : values)
        expect(value);
    // Coordinates as an import makes them: decimals of the file scaled to metres, and the
    // differences of two such values, which need 16 or 17 digits.
    for (int i = 1; i < 4000; ++i) {
        const double a = i * 12.5 * 0.001, b = (i * 7 + 3) / 1000.0 * 25.4;
        expect(a);
        expect(b);
        expect(a - b);
        expect(b / 3.0);
    }
    EXPECT_STREQ(ExchangeReal(std::numeric_limits<double>::quiet_NaN()).Text(), "NAN");
}

// Group values are numbers in the C locale: the plain form, the forms that need the slow path
// (blanks, a plus sign), and values that give no number.
TEST(GroupRealTest, ReadsNumbersWhateverTheirFormAndRefusesTheRest) {
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"1.5", 1.5},
        {"-0.25", -0.25},
        {"  2.75", 2.75},
        {"+3.5", 3.5},
        {"1e3", 1000.0},
        {"abc", 0.0},
        {"", 0.0},
        {"1e999", 0.0},
        {"nan", 0.0},
        {"7", 7.0},
        // Plain decimals on both sides of the limits of the exact quotient of digits and a power
        // of ten (53 bits, 19 digits, 22 places), and blanks after the number.
        {"0.1", 0.1},
        {".5", 0.5},
        {"5.", 5.0},
        {"2.675", 2.675},
        {"1.5 ", 1.5},
        {"9007199254740993", 9007199254740992.0},
        {"12345678901234567890", 12345678901234567890.0},
        {"0.0000000000000000000001", 1e-22},
        {"0.00000000000000000000001", 1e-23},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GroupReal(c.text), c.value) << c.text;
    EXPECT_TRUE(std::signbit(GroupReal("-0.0")));
}

} // namespace

} // namespace import_conversion_tests
