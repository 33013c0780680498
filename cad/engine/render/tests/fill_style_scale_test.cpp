#include <gtest/gtest.h>

#include "cad/engine/database/style_record.h"
#include "cad/engine/database/view_record.h"
#include "cad/engine/render/draw_mode.h"
#include "cad/engine/render/fill_style_scale.h"
#include "cad/engine/render/tests/render_fixture.h"

namespace fill_style_scale_test {

namespace {

using rendertest::SetField;
using rendertest::Stored;

class FillStyleScale : public rendertest::Canvas {
  protected:
    void View(double scale, int32_t widths, int32_t paper) {
        SetField<double>(grc, Stored(kGRCScale), scale);
        SetField<int32_t>(grc, kGRCAttributoSpessori, widths);
        SetField<int32_t>(grc, kGRCAttributoDimensioni, paper);
        SetScopo(kScopoVisualizza);
    }
};

RecordStileTratteggio Style(double dm, uint8_t mode) {
    RecordStileTratteggio s;
    InitStileTratteggio(s);
    s.dm = dm;
    s.MD = mode;
    s.maschera = 0;
    return s;
}

void Family(RecordStileTratteggio& s, int32_t k, double fs, double fc, uint8_t mode) {
    s.maschera |= uint32_t{1} << (k - 1);
    s.LF[k - 1].fs = fs;
    s.LF[k - 1].fc = fc;
    s.LF[k - 1].MD = mode;
}

TEST_F(FillStyleScale, SizeAndWidthsFollowTheStyleAndFamilyUnits) {
    // The style size is 2 and every family width 0.5 (of the size); the view scale is 0.01.
    struct Case {
        const char* name;
        uint8_t styleMode, familyMode;
        int32_t paper;
        double factor;
        double dm, fs;
    };
    const Case cases[] = {
        // World units: the size is divided by the scale, the width factor kept.
        {"world style, world family", 0, 0, 1, 1, 200, 0.5},
        {"object scale 3", 0, 0, 1, 3, 600, 0.5},
        // A paper-unit style keeps its size; a world family's width is brought to drawing units.
        {"paper style, world family", 1, 0, 1, 1, 2, 0.5 / 0.01},
        {"paper style, paper family", 1, 1, 1, 1, 2, 0.5},
        {"world style, paper family", 0, 1, 1, 1, 200, 0.5 * 0.01},
        // The view does not honour paper units: everything is in world units.
        {"paper units not honoured", 1, 1, 0, 1, 200, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        View(0.01, 1, c.paper);
        RecordStileTratteggio s = Style(2, c.styleMode);
        Family(s, 3, 0.5, 0.25, c.familyMode);
        ScalaStileFill(grc, s, c.factor);
        EXPECT_DOUBLE_EQ(s.dm, c.dm);
        EXPECT_DOUBLE_EQ(s.LF[2].fs, c.fs);
        EXPECT_DOUBLE_EQ(s.LF[2].fc, 0.25);
    }
}

TEST_F(FillStyleScale, WidthsAreDroppedWhenNotShownOrBelowOnePixel) {
    struct Case {
        const char* name;
        int32_t widths;
        double fs;
        double expected;
    };
    // Size 2 at scale 0.01 becomes 200; a width factor w draws 200 w world units, 2 w metres on
    // paper; one pixel is 0.0254 / 96 m, about 0.000265 m.
    const Case cases[] = {
        {"wide enough", 1, 0.001, 0.001},
        {"below a pixel", 1, 0.0001, 0},
        {"widths not shown", 0, 0.5, 0},
        {"negative width (damaged)", 1, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        View(0.01, c.widths, 1);
        RecordStileTratteggio s = Style(2, 0);
        Family(s, 1, c.fs, 1, 0);
        ScalaStileFill(grc, s, 1);
        EXPECT_DOUBLE_EQ(s.LF[0].fs, c.expected);
    }
}

TEST_F(FillStyleScale, DashUnitNotAboveZeroBecomesOneOnlyInUsedFamilies) {
    View(1, 1, 1);
    RecordStileTratteggio s = Style(1, 0);
    Family(s, 1, 0, 0, 0);
    Family(s, 2, 0, -3, 0);
    Family(s, 32, 0, 0.75, 0);
    s.LF[4].fc = 0; // family 5 is not in use
    s.LF[4].fs = 7;
    ScalaStileFill(grc, s, 1);
    EXPECT_EQ(s.LF[0].fc, 1);
    EXPECT_EQ(s.LF[1].fc, 1);
    EXPECT_EQ(s.LF[31].fc, 0.75);
    EXPECT_EQ(s.LF[4].fc, 0);
    EXPECT_EQ(s.LF[4].fs, 7);
}

} // namespace

} // namespace fill_style_scale_test
