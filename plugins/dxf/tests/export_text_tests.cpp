// Export of exchange texts to TEXT and MTEXT records.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "plugins/dxf/dxf_entity.h"
#include "plugins/dxf/tests/export_fixture.h"

namespace export_text_tests {

using namespace dxftest;

namespace {

// The gap G between the font's cell top and its outline ascent, and the height factor k, for
// the standard text style (the text itself does not change them).
struct Measures {
    double gap;
    double factor;
};
Measures StandardMeasures(const ExportRun& run) {
    const CCIF_Style& style = *run.model->modules[0]->styles[kStyleText][0];
    double ascentGap = 0, descent = 0, factor = 0, left = 0, right = 0;
    style.TextMetrics(CCADString("x"), ascentGap, descent, factor, left, right);
    return {style.GetReal("hc") * ascentGap, factor};
}

std::string RText(std::initializer_list<std::string> rows, const std::string& style = "HT 4") {
    std::string text = Object("RTEXT", 1, {style, "xo 10", "yo 20"});
    for (const std::string& row : rows)
        text += row + "\r\n";
    return text;
}

const CDXF_ENTITY& Only(const ExportRun& run) {
    EXPECT_EQ(run.document->entities.count, 1);
    return *run.document->entities[0];
}

TEST(ExportText, RTextPlacesTheSecondAlignmentPointByAlignmentCode) {
    struct Case {
        const char* what;
        std::initializer_list<std::string> rows;
        const char* h;
        const char* v;
        double shiftInGaps; // y2 - yo in units of G
    } cases[] = {
        {"bottom left", {"LG 1", "ms 1", "TX A"}, "0", "1", 0},
        {"top right, scale 2", {"LG 9", "ms 2", "TX A"}, "2", "3", -2},
        {"middle centre", {"LG 5", "ms 1", "TX A"}, "1", "2", 0},
        {"no code: left on the base line", {"ms 1", "TX A"}, "0", "0", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExportRun run(ExchangeFile({RText(c.rows)}));
        const CDXF_ENTITY& text = Only(run);
        EXPECT_EQ(text.name, "TEXT");
        EXPECT_EQ(Value(text, 72), c.h);
        EXPECT_EQ(Value(text, 73), c.v);
        EXPECT_NEAR(Number(text, 11), 10.0, 1e-12);
        EXPECT_NEAR(Number(text, 21) - 20.0, c.shiftInGaps * StandardMeasures(run).gap, 1e-9);
    }
}

TEST(ExportText, RTextHeadHeightAndStyleGroups) {
    ExportRun run(ExchangeFile({RText({"LG 1", "ms 2", "xy 0", "TX Hello"})}));
    const CDXF_ENTITY& text = Only(run);
    const Measures m = StandardMeasures(run);
    EXPECT_THAT(Groups(text),
                testing::StartsWith("5=h|100=AcDbEntity|8=2|62=1|100=AcDbText|10=10|20=20|40="));
    EXPECT_NEAR(Number(text, 40), 2.5 * 2 / m.factor, 1e-9);
    EXPECT_EQ(Value(text, 1), "Hello");
    EXPECT_EQ(Value(text, 41), "1");
    EXPECT_EQ(Value(text, 51), "0");
    EXPECT_THAT(Value(text, 7), testing::StartsWith("ST"));
    EXPECT_EQ(Value(text, 6), "<none>");
    EXPECT_EQ(Value(text, 370), "<none>");
    // The STYLE entry exists under that name.
    const CDXF_TABLE& styles = *run.document->tables[FindOrAddTable(run.document->tables, kTableStyle)];
    bool found = false;
    for (const CDXF_TableEntry* entry : styles.entries)
        found = found || entry->name == Value(text, 7).c_str();
    EXPECT_TRUE(found);
}

TEST(ExportText, RTextModesMirrorReverseAndTurnTheText) {
    auto inlineStyle = [](const std::string& md, const std::string& dc) {
        return "HT 0\r\n" +
               Sub("ST", {"TY 0", "MD " + md, "NF Liberation Sans", "hc 2.5", "BC 80", "DC " + dc});
    };
    {
        ExportRun run(ExchangeFile({RText({"LG 1", "ms 1", "TX ABC"}, inlineStyle("16", "0"))}));
        const CDXF_ENTITY& backward = Only(run);
        EXPECT_EQ(Value(backward, 1), "CBA");
        EXPECT_EQ(Value(backward, 71), "2");
        EXPECT_EQ(Value(backward, 72), "2");
        EXPECT_EQ(Value(backward, 41), "0.8");
    }
    {
        ExportRun run(ExchangeFile({RText({"LG 1", "ms 1", "VS 1", "TX ABC"}, inlineStyle("16", "0"))}));
        const CDXF_ENTITY& twice = Only(run);
        EXPECT_EQ(Value(twice, 71), "0");
        EXPECT_EQ(Value(twice, 50), "180");
    }
    {
        ExportRun run(ExchangeFile({RText({"LG 1", "ms 1", "TX A"}, inlineStyle("32", "20"))}));
        EXPECT_NEAR(Number(Only(run), 51), -11.309932474020213, 1e-9);
    }
    {
        // Upside down: bottom becomes top with the gap as shift, top becomes bottom.
        ExportRun bottom(ExchangeFile({RText({"LG 1", "ms 1", "TX A"}, inlineStyle("8", "0"))}));
        EXPECT_EQ(Value(Only(bottom), 73), "3");
        EXPECT_EQ(Value(Only(bottom), 71), "4");
        EXPECT_GT(Number(Only(bottom), 21), 20.0);
        ExportRun top(ExchangeFile({RText({"LG 3", "ms 1", "TX A"}, inlineStyle("8", "0"))}));
        EXPECT_EQ(Value(Only(top), 73), "1");
        EXPECT_NEAR(Number(Only(top), 21), 20.0, 1e-12);
    }
}

TEST(ExportText, TTextJoinsLinesWithParagraphCodesAndCutsLongTexts) {
    {
        ExportRun run(
            ExchangeFile({Object("TTEXT", 1, {"HT 4", "xo 1", "yo 2", "ms 1", "LG 5", "TX A", "TX B\\P"})}));
        const CDXF_ENTITY& text = Only(run);
        EXPECT_EQ(text.name, "MTEXT");
        EXPECT_EQ(Value(text, 1), "A\\PB\\\\P");
        EXPECT_EQ(Value(text, 3), "<none>");
        EXPECT_EQ(Value(text, 71), "5");
        EXPECT_EQ(Value(text, 72), "1");
        // The middle of the cells stands half the gap above the middle of capitals and descent.
        EXPECT_EQ(Value(text, 10), "1");
        EXPECT_NEAR(Number(text, 20), 2.0 - StandardMeasures(run).gap / 2, 1e-12);
        EXPECT_EQ(Value(text, 230), "1");
        EXPECT_EQ(Value(text, 11), "1");
        EXPECT_EQ(Value(text, 21), "0");
    }
    {
        const std::string line(299, 'x');
        ExportRun run(ExchangeFile({Object("TTEXT", 1, {"HT 4", "ms 1", "TX " + line, "TX " + line})}));
        const CDXF_ENTITY& text = Only(run);
        // 299 + 2 ("\P") + 299 = 600 characters: 250, 250, then 100.
        EXPECT_EQ(Value(text, 3, 0).size(), 250u);
        EXPECT_EQ(Value(text, 3, 1).size(), 250u);
        EXPECT_EQ(Value(text, 3, 2), "<none>");
        EXPECT_EQ(Value(text, 1).size(), 100u);
        EXPECT_EQ(Value(text, 71), "0"); // no alignment code
    }
}

TEST(ExportText, TTextAttachmentAndShiftFollowTheAlignmentCode) {
    {
        // Bottom right: the descent edge is the bottom the attachment names; along the base line
        // the glyphs end the last character's right bearing before the cells.
        ExportRun run(
            ExchangeFile({Object("TTEXT", 1, {"HT 4", "xo 1", "yo 2", "ms 2", "LG 7", "VS 1", "TX A"})}));
        const CDXF_ENTITY& text = Only(run);
        const Measures m = StandardMeasures(run);
        EXPECT_EQ(Value(text, 71), "9");
        EXPECT_NEAR(Number(text, 20), 2.0, 1e-12);
        EXPECT_LE(Number(text, 10), 1.0);
        EXPECT_NEAR(Number(text, 10), 1.0, 0.05);
        EXPECT_NEAR(Number(text, 40), 2 * 2.5 / m.factor, 1e-9);
        EXPECT_EQ(Value(text, 230), "-1");
    }
    {
        // Top left: the capitals' top, the cell's ascent gap below its top.
        ExportRun run(ExchangeFile({Object("TTEXT", 1, {"HT 4", "xo 1", "yo 2", "ms 2", "LG 3", "TX H"})}));
        const CDXF_ENTITY& text = Only(run);
        EXPECT_EQ(Value(text, 71), "1");
        EXPECT_NEAR(Number(text, 20), 2.0 - 2 * StandardMeasures(run).gap, 1e-9);
        EXPECT_GE(Number(text, 10), 1.0);
    }
    {
        // A line step other than 5/3 of the text height goes out as an exact line spacing.
        ExportRun run(ExchangeFile(
            {Object("TTEXT", 1, {"HT 4", "xo 1", "yo 2", "ms 1", "yi 3", "LG 1", "TX A", "TX B"})}));
        const CDXF_ENTITY& text = Only(run);
        const double height = Number(text, 40);
        EXPECT_EQ(Value(text, 73), "2");
        EXPECT_NEAR(Number(text, 44), 3 / (5.0 / 3.0 * height), 1e-12);
    }
}

} // namespace

} // namespace export_text_tests
