/*
 * Checks how a module answers a request for a point size, line scale, text shape or fill: it hands
 * out a style that already fits, adapts the template, or adds another style to the list of that
 * kind. Requests return a serial or the style itself, and useCount records how often one was
 * handed out. The fixture puts one template first in each list, so index 0 is the template and
 * later indexes are the styles a test caused. Direct tests of style methods for metrics, colour
 * and row lookup complete the set.
 */
#include <gtest/gtest.h>

#include <memory>

#include "plugins/dxf/exchange_model.h"
#include "plugins/dxf/run_state.h"

namespace style_catalogue_tests {

namespace {

// A module with one template style of each kind the catalogue needs, numbered 1 to 4.
class StyleCatalogue : public ::testing::Test {
  protected:
    void SetUp() override {
        // The serial counter is global and would run on from the previous test, so it starts again
        // before each one.
        runState.styleSerial = 0;
        module_.number = 1;
        point_ = Add(kStylePoint, "Punto");
        point_->AddKey("dm", "0.004");
        line_ = Add(kStyleLine, "Continua");
        line_->AddKey("sp", "1");
        text_ = Add(kStyleText, "Standard");
        text_->AddKey("NF", "Liberation Sans");
        text_->AddKey("BC", "100");
        fill_ = Add(kStyleFill, "Retino");
    }
    // Takes the serial from the same counter for each kind, so serials are unique across kinds,
    // and stores the name under "NS", where the tests read the names of new styles too.
    CCIF_Style* Add(int32_t kind, const char* name) {
        auto* style = new CCIF_Style(kind);
        style->moduleNumber = 1;
        style->serial = ++runState.styleSerial;
        style->AddKey("NS", name);
        module_.AddStyle(style);
        return style;
    }
    CCIF_Module module_;
    CCIF_Style* point_ = nullptr;
    CCIF_Style* line_ = nullptr;
    CCIF_Style* text_ = nullptr;
    CCIF_Style* fill_ = nullptr;
};

TEST_F(StyleCatalogue, PointStyleCodesComeFromTheTemplateSize) {
    // The code isn't proportional to the size: the template's own size gives 250, and a sixteenth
    // of it gives 125 rather than about 16.
    int32_t full = module_.PointStyleFor(0.004);
    int32_t sixteenth = module_.PointStyleFor(0.004 / 16.0);
    auto& points = module_.styles[kStylePoint];
    // The template plus one new style for each of the two sizes.
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[1]->mode, 250);
    EXPECT_EQ(points[1]->serial, full);
    EXPECT_STREQ(points[1]->GetText("NS", 0).Text(), "P1");
    EXPECT_STREQ(points[1]->GetText("FS", 0).Text(), "250");
    EXPECT_EQ(points[2]->mode, 125);
    EXPECT_STREQ(points[2]->GetText("NS", 0).Text(), "P2");
    // A repeated size must find the existing style again: the list doesn't grow and its useCount
    // rises to 2.
    EXPECT_EQ(module_.PointStyleFor(0.004 / 16.0), sixteenth);
    EXPECT_EQ(points[2]->useCount, 2);
    EXPECT_EQ(module_.PointStyleFor(-1.0), point_->serial); // code 0 is the template's own
}

TEST_F(StyleCatalogue, LineStyleReusesEqualScaleAndCopiesForANewOne) {
    CCADString name("Continua");
    // The template already has "sp" 1, so the first and third requests return it and bring its
    // useCount to 2; only scale 2.0 needs a copy.
    int32_t first = module_.LineStyleFor(name, 1.0);
    int32_t second = module_.LineStyleFor(name, 2.0);
    int32_t third = module_.LineStyleFor(name, 1.0);
    EXPECT_EQ(first, line_->serial);
    EXPECT_NE(second, first);
    EXPECT_EQ(third, first);
    auto& lines = module_.styles[kStyleLine];
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_STREQ(lines[1]->GetText("NS", 0).Text(), "Continua1");
    EXPECT_EQ(lines[1]->GetReal("sp"), 2.0);
    EXPECT_EQ(line_->useCount, 2);
    // The copy's name fits the requested name, so a later request finds it.
    EXPECT_EQ(module_.LineStyleFor(CCADString("continua"), 2.0), second);
}

TEST_F(StyleCatalogue, LineStyleWithoutScaleTakesTheRequestedOne) {
    // A scale of 0 counts as not set. The first request therefore writes 0.5 into the template
    // itself instead of copying it, and the second finds an equal scale, so the list still holds
    // one style.
    line_->SetKey("sp", "0");
    int32_t serial = module_.LineStyleFor(CCADString("Continua"), 0.5);
    EXPECT_EQ(serial, line_->serial);
    EXPECT_EQ(line_->GetReal("sp"), 0.5);
    EXPECT_EQ(module_.LineStyleFor(CCADString("Continua"), 0.5), serial);
    EXPECT_EQ(module_.styles[kStyleLine].size(), 1u);
}

TEST_F(StyleCatalogue, TextStyleChangesATemplateWithoutWidthFactor) {
    // These five are filled by the call; the test looks only at factor and descent.
    double gap = 0, descent = 0, factor = 0, left = 0, right = 0;
    CCIF_Style* style = module_.TextStyleFor(CCADString("Standard"), CCADString("Ab"), gap, descent, factor,
                                             left, right, 8, 2.5, 0.8);
    EXPECT_EQ(style, text_);
    EXPECT_EQ(module_.styles[kStyleText].size(), 1u);
    EXPECT_EQ(style->widthFactor, 0.8);
    EXPECT_EQ(style->height, 2.5);
    // The width factor is kept in "BC" as a percentage: 0.8 turns the template's 100 into 80.
    EXPECT_STREQ(style->GetText("BC", 0).Text(), "80");
    EXPECT_STREQ(style->GetText("MD", 0).Text(), "8");
    EXPECT_EQ(style->useCount, 1);
    // "hc" holds the requested height times the returned factor, hence the tolerance for a value
    // that went through text.
    EXPECT_NEAR(style->GetReal("hc"), 2.5 * factor, 1e-9);
    // Metrics of a sans-serif face: a cell somewhat taller than the typographic ascent.
    EXPECT_GT(factor, 1.0);
    EXPECT_LT(factor, 2.0);
    EXPECT_GT(descent, 0.0);
    EXPECT_LT(descent, 2.5);

    // The same request finds it; another height copies it under a free numbered name.
    EXPECT_EQ(module_.TextStyleFor(CCADString("Standard"), CCADString(), gap, descent, factor, left, right, 8,
                                   2.5, 0.8),
              text_);
    // Both the mode (16 instead of 8) and the height (5.0 instead of 2.5) differ from what the
    // template now holds, so it can't be reused; changing it again would alter texts already using
    // it.
    CCIF_Style* other = module_.TextStyleFor(CCADString("Standard"), CCADString("x"), gap, descent, factor,
                                             left, right, 16, 5.0, 0.8);
    EXPECT_NE(other, text_);
    EXPECT_STREQ(other->GetText("NS", 0).Text(), "Standard1");
    EXPECT_EQ(other->mode, 16);
    EXPECT_STREQ(other->GetText("MD", 0).Text(), "16");
}

TEST_F(StyleCatalogue, TextMetricsOfAnEmptyTextHaveNoBearings) {
    // Starting from 1 proves that the zeros below were written by the call and not left over.
    double gap = 1, descent = 1, factor = 1, left = 1, right = 1;
    text_->TextMetrics(CCADString(), gap, descent, factor, left, right);
    EXPECT_EQ(left, 0.0);
    EXPECT_EQ(right, 0.0);
    text_->TextMetrics(CCADString("W"), gap, descent, factor, left, right);
    EXPECT_GT(descent, 0.0);
    EXPECT_LT(descent, 1.0);
    // A face that is not installed is measured with the face the system chooses instead.
    CCIF_Style missing(kStyleText);
    missing.AddKey("NF", "No Such Face At All");
    missing.TextMetrics(CCADString("W"), gap, descent, factor, left, right);
    EXPECT_GT(factor, 1.0);
}

TEST_F(StyleCatalogue, MergeFillStyleMergesEqualStylesOnly) {
    // Builds fills that agree in name and "dm" and differ only in the number of line families, so
    // a merge that compared names alone would fail here.
    auto makeFill = [](int parts) {
        auto* style = new CCIF_Style(kStyleFill);
        style->AddKey("NS", "ANSI31");
        style->AddKey("dm", "1");
        for (int i = 0; i < parts; ++i) {
            auto* family = new CCIF_SubParagraph(kSubLF);
            family->AddKeyInt("HK", i + 1);
            family->AddKey("xy", "0.785398163397");
            style->parts.emplace_back(family);
        }
        return style;
    };
    // Only the returned serial is used afterwards, not the pointer that was passed in, since an
    // equal style may already stand in the list.
    int32_t first = module_.MergeFillStyle(makeFill(2));
    EXPECT_EQ(module_.MergeFillStyle(makeFill(2)), first);
    int32_t third = module_.MergeFillStyle(makeFill(1));
    EXPECT_NE(third, first);
    auto& fills = module_.styles[kStyleFill];
    // The template, the two-family fill used twice and the one-family fill used once. The module
    // number is set by the merge, as makeFill leaves it alone.
    ASSERT_EQ(fills.size(), 3u);
    EXPECT_EQ(fills[1]->useCount, 2);
    EXPECT_EQ(fills[2]->useCount, 1);
    EXPECT_EQ(fills[2]->moduleNumber, 1);
}

TEST_F(StyleCatalogue, NearestAciOfTheFirstColour) {
    CCIF_Style colour(kStyleColor);
    // Without a colour key the answer is 7. The value 255 has only its low byte set, which is red,
    // and gives index 1.
    EXPECT_EQ(colour.NearestACI(), 7);
    colour.AddKey("C1", "255");
    EXPECT_EQ(colour.NearestACI(), 1);
}

TEST_F(StyleCatalogue, FindSPReturnsTheRestOfTheMatchingRow) {
    CCIF_Style polyline(kStyleLine);
    // Rows added under the same key stay side by side; a row is chosen by its first number, and
    // the text after the first comma is returned. A row with nothing after the number and a
    // missing row both give an empty text, so a caller can't tell them apart.
    polyline.AddKey("SP", "1,0.1,0.2");
    polyline.AddKey("SP", "2,0.3,0.4");
    polyline.AddKey("SP", "3");
    EXPECT_STREQ(polyline.FindSP(2).Text(), "0.3,0.4");
    EXPECT_TRUE(polyline.FindSP(3).IsEmpty());
    EXPECT_TRUE(polyline.FindSP(4).IsEmpty());
}

} // namespace

} // namespace style_catalogue_tests
