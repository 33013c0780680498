/*
 * Checks the round trip of the custom colours between the dialog and the profile. SetCustomColors
 * hands the dialog its sixteen slots, accepting the dialog stores them as decimal "red,green,blue"
 * text, and LoadCustomColor parses that text back into a value with red in the lowest byte,
 * falling back on the caller's default for a slot not stored yet.
 */
#include "cad/shell/color_dialog.h"

#include <gtest/gtest.h>

#include "cad/app/tests/document_test_support.h"
#include "uilib/profile_cache.h"

namespace color_dialog_test {

namespace {

class ColorDialog : public ::testing::Test {
  protected:
    docfiletest::Sandbox sandbox;
};

TEST_F(ColorDialog, CustomColoursStartAsTheCallersDefaultsAndThenAsTheyWereLeft) {
    uint32_t defaults[16];
    // Slot i starts as (i + 1) times 0x00010203, so every slot differs; slot 15 gives 16 *
    // 0x00010203 = 0x00102030.
    for (int32_t i = 0; i < 16; ++i)
        defaults[i] = CLVColorDialog::LoadCustomColor(i, 0x00010203u * static_cast<uint32_t>(i + 1));
    EXPECT_EQ(defaults[0], 0x00010203u);
    EXPECT_EQ(defaults[15], 0x00102030u);
    CLVColorDialog::SetCustomColors(defaults);

    CLVColorDialog dialog;
    QColorDialog::setCustomColor(3, QColor(250, 128, 7));
    dialog.accept();

    EXPECT_EQ(LVGetProfileString("CustomColor", "Color3", ""), "250,128,7");
    EXPECT_EQ(CLVColorDialog::LoadCustomColor(3, 0), 0x000780FAu);
    EXPECT_EQ(CLVColorDialog::LoadCustomColor(15, 0), 0x00102030u);
}

TEST_F(ColorDialog, MalformedStoredColoursAreReadAsFarAsTheyGo) {
    struct Case {
        const char* stored;
        uint32_t colour;
    };
    const Case cases[] = {
        {"10,20,30", 0x001E140Au},
        {"10,20", 0x0000140Au},       // blue missing
        {"10,x,30", 0x0000000Au},     // stops at the first part that is no number
        {"", 0u},                     // present but empty: not the default
        {"300,256,511", 0x00FF002Cu}, // low byte of each
    };
    for (const Case& c : cases) {
        LVWriteProfileString("CustomColor", "Color0", c.stored);
        // The default is white, so a part that fails to parse, read as zero, can't be confused
        // with it.
        EXPECT_EQ(CLVColorDialog::LoadCustomColor(0, 0x00FFFFFFu), c.colour) << c.stored;
    }
}

} // namespace

} // namespace color_dialog_test
