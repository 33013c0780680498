// The STYLE records of the drawing files: which are written, in which order, and how.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "analysis/engine/output/drawing_styles.h"
#include "analysis/engine/output/drawing_writer.h"
#include "analysis/engine/output/tests/drawing_test_support.h"
#include "testsupport/fatal_recorder.h"

namespace drawing_styles_test {

namespace {

using drawtest::Capture;
using drawtest::Rows;

// The numbers of the HS rows of a text, in order.
std::vector<std::string> StyleNumbers(const std::string& text) {
    // Only the "HS " prefix is cut off, so the padding stays: the row "HS   2" gives "  2".
    // Expected numbers must be written three characters wide.
    std::vector<std::string> numbers;
    for (const std::string& row : Rows(text))
        if (row.rfind("HS ", 0) == 0) numbers.push_back(row.substr(3));
    return numbers;
}

TEST(DrawingStyles, UsedStylesAreWrittenKindByKindInAscendingOrder) {
    const std::string out = Capture([] {
        StyleRefGIF(3, kStyleText);
        StyleRefGIF(10, kStyleColour);
        StyleRefGIF(1, kStyleLine);
        StyleRefGIF(1, kStyleColour);
        WriteStiliGIF(GifFile());
    });
    // The captured text may begin with rows from the references themselves, so the check starts at
    // the first block mark.
    const std::string styles = out.substr(out.find("\r\n<>"));
    EXPECT_EQ(StyleNumbers(styles), (std::vector<std::string>{"  2", " 11", " 22", " 44"}));
    EXPECT_EQ(drawtest::CountRows(styles, "STYLE"), 4);
}

TEST(DrawingStyles, FirstColourRecordRowByRow) {
    const std::string out = Capture([] {
        // The flag is set directly, without StyleRefGIF, so that the output holds the style record
        // alone and can be compared as a whole. The first index is the kind, the second the style
        // number less one.
        GifModulo().StileUsato[0][0] = 1;
        WriteStiliGIF(GifFile());
    });
    EXPECT_EQ(out, "\r\n<>\r\nSTYLE\r\nCOLOR\r\nHM 1\r\nHS   2\r\nNS Rosso\r\nC1 255\r\nC2 255\r\n");
}

// The dimension style is one block: its record, then its eight parts inside the same block.
TEST(DrawingStyles, DimensionStyleCarriesItsPartsInOneBlock) {
    const std::string out = Capture([] {
        // Kind 3 is the dimension style; its first style carries the number 62 in the file.
        GifModulo().StileUsato[3][0] = 1;
        WriteStiliGIF(GifFile());
    });
    EXPECT_EQ(drawtest::CountRows(out, "<>"), 1);
    EXPECT_EQ(StyleNumbers(out), std::vector<std::string>{" 62"});
    EXPECT_EQ(drawtest::CountRows(out, "<<"), 8);
    EXPECT_EQ(drawtest::CountRows(out, ">>"), 8);
    EXPECT_NE(out.find("\r\nSG\r\nHK 3\r\n"), std::string::npos);
    // The record ends with the last row of its last part.
    EXPECT_EQ(out.substr(out.size() - 12), "NA deg\r\n>>\r\n");
}

TEST(DrawingStyles, TemplatesKeepTheirTextsAsTheyStand) {
    char field[kStyleTemplateBytes];
    StiliGifTes(field, 2);
    EXPECT_EQ(std::string(field, 25), "STYLE..TEXT..HM 1..HS ???");
    EXPECT_NE(std::string(field, kStyleTemplateBytes).find("BC  90..PB  90"), std::string::npos);
    EXPECT_EQ(field[kStyleTemplateBytes - 1], ' ');
    StiliGifPun(field, 3);
    EXPECT_NE(std::string(field, kStyleTemplateBytes).find("TY  9"), std::string::npos);
    StiliGifLin(field, 10);
    EXPECT_NE(std::string(field, kStyleTemplateBytes).find("sp +0.0005..lc +0.003..P1 120..P2 80.."),
              std::string::npos);
}

// Numbers start at 1, so 0 is refused as well as one that is too high. The recorder notes the
// fatal error and lets the test go on, which is how one loop can run every case.
TEST(DrawingStyles, AStyleNumberATemplateDoesNotHaveIsFatalWithItsName) {
    testsupport::FatalErrorRecorder fatal;
    char field[kStyleTemplateBytes];
    char subs[8][kStyleTemplateBytes];
    struct Case {
        std::function<void()> fetch;
        const char* name;
    } cases[] = {
        {[&] { StiliGifCol(field, 13); }, "StiliGifCol"},
        {[&] { StiliGifLin(field, 0); }, "StiliGifLin"},
        {[&] { StiliGifTes(field, 4); }, "StiliGifTes"},
        {[&] { StiliGifPun(field, 6); }, "StiliGifPun"},
        {[&] { StiliGifFil(field, 2, subs[0]); }, "StiliGifFil"},
        {[&] {
             StiliGifQuo(field, 2, subs[0], subs[1], subs[2], subs[3], subs[4], subs[5], subs[6], subs[7]);
         },
         "StiliGifQuo"},
    };
    for (const Case& c : cases) {
        // Emptied before each call, so that last() can only give the name reported by this case.
        fatal.clear();
        c.fetch();
        EXPECT_EQ(fatal.last(), c.name);
    }
}

} // namespace

} // namespace drawing_styles_test
