// The temperature and shear section drawings: the colour scale, the colour map with its scale bar,
// the element temperatures, the stirrup legs, and each drawing read back by the CAD program.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "analysis/engine/calc/shear_data.h"
#include "analysis/engine/output/drawing_section.h"
#include "analysis/engine/output/drawing_temperature.h"
#include "analysis/engine/output/tests/drawing_test_support.h"
#include "analysis/engine/store/project_record.h"

namespace drawing_temperature_test {

namespace {

using drawtest::Blocks;
using drawtest::Capture;
using drawtest::Value;

using Block = std::vector<std::string>;

// Packs a colour with red in the lowest byte, then green, then blue: (0, 160, 255) gives 256 * 160
// + 65536 * 255 = 16752640.
int32_t Rgb(int32_t r, int32_t g, int32_t b) {
    return r + 256 * g + 65536 * b;
}

// The cases sit on the joints of the scale at 0, 100, 650 and 850 degrees Celsius and just around
// 300, where an error in rounding or in the choice of segment shows. Between 0 and 100 green falls
// by 2 a degree, so 20 degrees gives 200 - 40 = 160.
TEST(ColoreTemperatura, FollowsTheScaleFromLightBlueToPaleYellow) {
    struct Case {
        double kelvin;
        int32_t r, g, b;
    } cases[] = {
        {200.0, 0, 200, 255},        // colder than 0 degrees Celsius
        {273.15, 0, 200, 255},       // 0
        {293.15, 0, 160, 255},       // 20
        {373.15, 0, 0, 255},         // 100
        {374.15, 1, 0, 255},         // 101: the second segment begins (blue falls by 0.275, cut to 0)
        {572.65, 200, 0, 200},       // 299.5 rounds up to 300
        {572.64, 199, 0, 201},       // 299.49 stays at 299; blue falls by 54.725, cut to 54
        {923.15, 255, 0, 0},         // 650
        {1023.15, 255, 127, 90},     // 750
        {1123.15, 255, 255, 180},    // 850
        {1500.0, 255, 255, 180},     // hotter than the scale
        {std::nan(""), 0, 200, 255}, // not a number
    };
    for (const Case& c : cases) {
        // No packed colour is negative, so -1 would show a call that left the result unset.
        int32_t colour = -1;
        ColoreTemperatura(c.kelvin, colour);
        EXPECT_EQ(colour, Rgb(c.r, c.g, c.b)) << c.kelvin;
    }
}

// Fixture for the drawings that need more than geometry: it can also store the air temperatures of
// voids and the stirrup legs. Temperatures are shown in degrees Celsius unless a test changes the
// unit.
class TemperatureDrawing : public drawtest::DrawingTest {
  protected:
    // Starts each drawing from the same attributes, so that a second drawing in one test isn't
    // affected by what the first left behind.
    std::vector<Block> Draw(int32_t content) {
        CadDrawAttributes& d = CadDrawState();
        d.Colore = d.StileLinea = d.StileTesto = d.StileQuota = d.StileFill = d.StilePunto = 1;
        d.ScalaSimboli = 1.0;
        return Blocks(Capture([content] { DisegnoSezione(content); }));
    }
    static std::vector<Block> OfKind(const std::vector<Block>& blocks, const std::string& keyword) {
        std::vector<Block> out;
        for (const Block& b : blocks)
            if (b[0] == keyword) out.push_back(b);
        return out;
    }
    // Stores the whole table, with one record per geometric section and section n at index n - 1.
    // The section must lie between 2 and kGeometricSections, since 1 would overwrite the base
    // section's record.
    static void PutVoidTemperature(int32_t section, double x, double y, double kelvin) {
        TempSezione records[kGeometricSections] = {};
        records[0].tipoMateriale = 1;
        records[section - 1] = TempSezione{5, x, y, kelvin};
        PutBoxPacket(records, static_cast<int32_t>(sizeof records), kGeometricSections, kSectionTempPacket,
                     0);
    }
    // Sets the kind of verification together with the legs, since the drawing depends on both.
    // There may be no more legs than Bracci holds; the places left over stay zero and so count as
    // absent.
    static void PutStirrups(int32_t kind, const std::vector<BraccioStaffa>& legs) {
        DOC().shearKind = kind;
        DatiTaglio shear{};
        for (size_t i = 0; i < legs.size(); ++i)
            shear.Bracci[i] = legs[i];
        PutBoxPacket(&shear, static_cast<int32_t>(sizeof shear), 1, kBoxShearWork, 0);
    }
    void SetUp() override {
        DrawingTest::SetUp();
        // Kind 2 is degrees Celsius, kind 1 kelvin. It is set after the base class has started the
        // engine.
        GV().unitTemperature.kind = 2;
    }
};

// Every element is filled in its own colour; the scale bar has 100 cells and 11 labels, the last
// one at the end of the bar; the title names the unit.
TEST_F(TemperatureDrawing, ColourMapFillsEveryElementAndDrawsTheScaleBar) {
    drawtest::PutSmallProject();
    const std::vector<Block> blocks = Draw(kSectionColourMap);
    const std::vector<Block> fills = OfKind(blocks, "FILL  !!! Solid");
    ASSERT_EQ(fills.size(), 3u + 100u);
    // The mesh elements come first, in stored order. The first is at the default 293.15 K, which
    // is 20 degrees.
    EXPECT_EQ(Value(fills[0], "C1"), std::to_string(Rgb(0, 160, 255)));
    int32_t hot = 0;
    ColoreTemperatura(500.0, hot);
    // The third element of the small project is the one at 500 K. Its colour is taken from the
    // scale function, which has its own test.
    EXPECT_EQ(Value(fills[2], "C1"), std::to_string(hot));
    EXPECT_EQ(Value(fills[3], "C1"), std::to_string(Rgb(0, 200, 255))); // first cell: 0 degrees
    const std::vector<Block> texts = OfKind(blocks, "RTEXT");
    ASSERT_EQ(texts.size(), 12u);
    EXPECT_EQ(Value(texts[0], "TX").substr(0, 5), "    0");
    // Eleven labels from 0 to 1000 stand 100 degrees apart, so ten of the 100 cells lie between
    // one label and the next.
    EXPECT_EQ(Value(texts[10], "TX").substr(0, 5), " 1000");
    // The literal is split after the degree sign because C is a hexadecimal digit and would
    // otherwise be read as part of the escape.
    EXPECT_EQ(Value(texts[11], "TX"), "T(\xB0"
                                      "C)");
    // The last label stands where the last cell ends.
    const std::vector<double> lastCell = drawtest::Reals(Value(fills.back(), "sr"));
    const std::vector<double> lastLabel = drawtest::Reals(Value(texts[10], "sr"));
    const std::vector<std::pair<double, double>> corners = drawtest::PolylinePoints(fills.back());
    // Corner 1 is the cell's origin plus its first segment, so its x is the far end of the cell.
    EXPECT_NEAR(lastLabel[0], corners[1].first, 1e-6);
    EXPECT_FALSE(lastCell.empty());
    EXPECT_EQ(CadDrawState().ScalaSimboli, 1.0);
}

TEST_F(TemperatureDrawing, KelvinLabelsAndTitleFollowTheTemperatureUnit) {
    drawtest::PutSmallProject();
    // Only the labels and the title change with the unit. The scale still begins at 0 degrees
    // Celsius, which reads 273 in kelvin, and ends at 1273.
    GV().unitTemperature.kind = 1;
    const std::vector<Block> texts = OfKind(Draw(kSectionColourMap), "RTEXT");
    ASSERT_EQ(texts.size(), 12u);
    EXPECT_EQ(Value(texts[0], "TX").substr(0, 5), "  273");
    EXPECT_EQ(Value(texts[1], "TX").substr(0, 5), "  373");
    EXPECT_EQ(Value(texts[10], "TX").substr(0, 5), " 1273");
    EXPECT_EQ(Value(texts[11], "TX"), "T(\xB0"
                                      "K)");
}

TEST_F(TemperatureDrawing, ColourMapWithoutMeshStillWritesItsScaleAndTitle) {
    // The outline alone gives the drawing its extent. With no elements the 100 fills are the cells
    // of the scale bar and nothing else.
    drawtest::PutSection(1, drawtest::Rectangle(-0.15, 0.0, 0.15, 0.5));
    const std::vector<Block> blocks = Draw(kSectionColourMap);
    EXPECT_EQ(OfKind(blocks, "FILL  !!! Solid").size(), 100u);
    EXPECT_EQ(OfKind(blocks, "RTEXT").size(), 12u);
}

// Base-section elements in colour 1, the others in colour 3; one larger number per air void.
TEST_F(TemperatureDrawing, ElementTemperaturesAreColouredBySectionAndVoidsGetTheirAirTemperature) {
    drawtest::PutSmallProject();
    DOC().meshSize[0] = 0.03;
    DOC().meshSize[1] = 0.04;
    // Section 2 is the void of the small project, and (0, 0.25) is its centre.
    PutVoidTemperature(2, 0.0, 0.25, 600.15);
    const std::vector<Block> texts = OfKind(Draw(kSectionTemperatures), "RTEXT");
    ASSERT_EQ(texts.size(), 5u);
    EXPECT_EQ(Value(texts[0], "TX"), "20");
    EXPECT_EQ(Value(texts[0], "HC"), "2");
    // Values are rounded to whole degrees: 500 - 273.15 = 226.85 is written as 227.
    EXPECT_EQ(Value(texts[2], "TX"), "227");
    EXPECT_EQ(Value(texts[2], "HC"), "4");
    EXPECT_EQ(Value(texts[3], "TX"), "327");
    // The number of the void is three times as large as those of the elements, 1.2 against 0.4.
    EXPECT_DOUBLE_EQ(std::stod(Value(texts[3], "ms")), 1.2);
    EXPECT_DOUBLE_EQ(std::stod(Value(texts[0], "ms")), 0.4);
    // The y of 0.25 is written turned. The value is exact in binary, so a plain comparison will
    // do.
    EXPECT_EQ(drawtest::Reals(Value(texts[3], "sr"))[1], -0.25);
}

TEST_F(TemperatureDrawing, StirrupLegsAreDrawnOnlyForTheVerificationWithStirrups) {
    drawtest::PutSmallProject();
    const BraccioStaffa vertical{1, 0.008, 0.2, -0.1, 0.25, 0.0};
    // The leading 0 marks a leg that isn't there. It stands between two real ones to show that the
    // drawing skips it and goes on instead of stopping.
    const BraccioStaffa absent{0, 0.008, 0.2, 0.0, 0.25, 0.0};
    const BraccioStaffa inclined{1, 0.008, 0.2, 0.1, 0.25, 0.7853981633974483};
    PutStirrups(1, {vertical, absent, inclined});
    std::vector<Block> lines = OfKind(Draw(kSectionStirrups), "LINE");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(Value(lines[0], "HC"), "9");
    const std::vector<double> start = drawtest::Reals(Value(lines[0], "sr"));
    EXPECT_NEAR(start[0], 0.1, 1e-12); // x = -0.1 turned
    // The leg starts 0.03 above the base of the section, which is written as -0.03.
    EXPECT_NEAR(start[1], -0.03, 1e-12);
    const std::vector<double> inclinedStart = drawtest::Reals(Value(lines[1], "sr"));
    // At 45 degrees, going down 0.22 from the leg's point at y = 0.25 moves x by the same 0.22, to
    // 0.32. That is beyond the section's side at 0.15, so the start isn't cut back to the outline.
    EXPECT_NEAR(inclinedStart[0], -(0.1 + 0.22), 1e-9); // x(0.03) = 0.1 - (0.03 - 0.25)

    // The legs are present again and only the kind differs, so it is the kind that keeps them out
    // of the drawing.
    PutStirrups(2, {vertical, inclined});
    EXPECT_TRUE(OfKind(Draw(kSectionStirrups), "LINE").empty());
}

// The three drawings of these steps load in the CAD program with every object.
TEST_F(TemperatureDrawing, TemperatureAndShearDrawingsLoadInTheCadProgram) {
    drawtest::PutSmallProject();
    DOC().meshSize[0] = DOC().meshSize[1] = 0.05;
    PutVoidTemperature(2, 0.0, 0.25, 600.15);
    PutStirrups(1, {BraccioStaffa{1, 0.008, 0.2, -0.1, 0.25, 0.1}});
    for (int32_t code : {kDrawingTemperatureColours, kDrawingTemperatureNumbers, kDrawingShear}) {
        // The code is part of the name, so each drawing gets a file of its own.
        const std::string name = "PXR_001_T" + std::to_string(code) + "__Trave";
        // Stops here when the writing fails, because the steps below read the file.
        ASSERT_TRUE(Write(code, name)) << code;
        const std::string file = pxrtest::ReadBytes(DrawingPath(name));
        const drawtest::Imported imported = drawtest::ImportIntoCad(DrawingPath(name));
        EXPECT_EQ(imported.result, 0) << code << ": " << imported.message;
        // The objects the import reports must equal the object blocks counted in the file itself,
        // so a block dropped on loading is noticed even when the import reports success.
        EXPECT_EQ(imported.objects, drawtest::TotalObjects(drawtest::ObjectKeywords(file))) << code;
        // Numbers in place of the colour map's 100 cells in the drawing of code 104.
        EXPECT_GT(imported.objects, code == kDrawingTemperatureNumbers ? 5 : 100) << code;
    }
}

} // namespace

} // namespace drawing_temperature_test
