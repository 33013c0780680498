#include "cad/engine/render/line_widths.h"

#include <gtest/gtest.h>

#include <vector>

#include "cad/engine/database/view_record.h"
#include "cad/engine/render/draw_mode.h"
#include "cad/engine/render/tests/render_fixture.h"
#include "testsupport/fatal_recorder.h"

namespace line_widths_test {

namespace {

TEST(LineWidths, WidthCodesFollowTheirTwoModes) {
    struct Case {
        int32_t code, mode;
        double size, width;
    };
    const Case cases[] = {
        {0, 1, 1.0, 0.0},     {40, 1, 1.0, 0.02},   {100, 1, 1.0, 0.05},  {101, 1, 1.0, 0.051},
        {250, 1, 1.0, 0.2},   {251, 1, 1.0, 0.0},   {40, 1, 2.5, 0.05},   {40, 2, 1.0, 0.01},
        {255, 2, 2.0, 0.1275}, {40, 3, 1.0, 0.0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(SpessoreDaCodice(c.size, c.code, c.mode), c.width, 1e-12) << c.code << " mode " << c.mode;
}

// A view at one world unit per pixel: a width is below a pixel when it is below one unit, under
// the drawing purposes only.
class WidthBelowPixel : public rendertest::Canvas {};

TEST_F(WidthBelowPixel, OnlyDrawingPurposesDropWidthsBelowOnePixel) {
    for (int32_t scopo = kScopoVisualizza; scopo <= kScopoEsplodi; ++scopo) {
        SetScopo(scopo);
        const bool drawing = scopo <= kScopoMetafile;
        EXPECT_EQ(SpessoreCtrl(grc, 0.5), drawing) << scopo;
        EXPECT_FALSE(SpessoreCtrl(grc, 2.0)) << scopo;
    }
    testsupport::FatalErrorRecorder fatal;
    SetScopo(9);
    EXPECT_FALSE(SpessoreCtrl(grc, 0.5));
    EXPECT_EQ(fatal.last(), "SpessoreCtrl");
}

} // namespace

} // namespace line_widths_test
