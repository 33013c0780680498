// The print-file writers: fields, tables in both layouts and lines with placeholders, written into
// a real engine file in the program's default units. The texts of the test ids come from a print
// language table, as they do when a report is printed in a second language.
#include <QFile>
#include <cstring>
#include <string>
#include <vector>

#include "analysis/app/print_file.h"
#include "analysis/engine/masks/mask_descriptor.h"
#include "analysis/engine/store/file_primitives.h"
#include "analysis/engine/store/project_record.h"
#include "app_fixture.h"

namespace print_file_test {

namespace {

using pxr::app::FitPrintField;
using pxrtest::PxrAppTest;

TEST(FitPrintField, AlignsCutsAndBlanksAsAColumnAsks) {
    struct Case {
        const char* text;
        int32_t width;
        int32_t alignment;
        const char* field;
    };
    const Case cases[] = {
        {"abcdefghi", 8, 0, " *******"}, // too long: a blank and asterisks
        {"123456789", 8, 0, " 1.2e+08"}, // a number too long: in exponent form
        {"-1000000000000000000000.00", 12, 0, " -1.0000e+21"},
        {"123456789", 4, 0, " ***"}, // a number too long in any form
        {"123456789", 0, 0, ""},
        {"12", 4, 3, "    "}, // blanks only
        {"ab", 4, 1, "ab  "},
        {"ab", 4, 0, "  ab"},
        {"ab", 4, 7, "  ab"}, // any other code aligns right
        {"abcd", 4, 1, "abcd"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FitPrintField(c.text, c.width, c.alignment), c.field) << c.text << " " << c.width;
}

class PrintFileTest : public PxrAppTest {
  protected:
    void SetUp() override {
        PxrAppTest::SetUp();
        Start();
        // Texts of ids 90001.. in Windows-1252 characters: '\xA7' is the section sign.
        AddText(90001, "Azione[\xA7n]assiale[\xA7n]Nz ([\xA7UdM])");
        AddText(90002, "Nr");
        AddText(90003, "Nota");
        AddText(90004, "Nz [\xA7I] = [\xA7V] [\xA7UdM]");
        AddText(90005, "fck = [\xA7V] [\xA7udm], resistenza");
        AddText(90006, "TITOLO");
        BuildTable();
        // The engine's own table is put back afterwards, so that closing the document frees it.
        engineTable = GV().languageTable;
        GV().languageTable = table.data();
        DOC().textLanguageMode = 2;
        path = (root.path() + "/print.txt").toUtf8();
        OpenFile(file, path.constData(), kCreateAlways, kAccessReadWrite);
        ASSERT_NE(file, 0);
    }
    void TearDown() override {
        GV().languageTable = engineTable;
        DOC().textLanguageMode = 0;
        if (file != 0) CloseFile(file, path.constData(), 0);
        PxrAppTest::TearDown();
    }

    void AddText(int32_t id, const std::string& text) { texts.push_back({id, text}); }
    void BuildTable() {
        table = {static_cast<int32_t>(texts.size())};
        std::u16string all;
        for (const auto& [id, text] : texts) {
            table.push_back(id);
            table.push_back(static_cast<int32_t>(text.size()));
            for (const char c : text)
                all.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
        }
        const size_t first = table.size();
        table.resize(first + (all.size() * 2 + 3) / 4 + 1, 0);
        std::memcpy(table.data() + first, all.data(), all.size() * sizeof(char16_t));
    }

    // The lines written so far, without their CR LF.
    std::vector<std::string> Lines() {
        int32_t size = 0;
        GetFileSize(file, size);
        std::string bytes(static_cast<size_t>(size), '\0');
        if (size > 0) ReadFile(file, 1, bytes.data(), size);
        std::vector<std::string> lines;
        for (size_t start = 0, end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
            lines.push_back(bytes.substr(start, end - start));
        return lines;
    }

    std::vector<std::pair<int32_t, std::string>> texts;
    std::vector<int32_t> table;
    int32_t* engineTable = nullptr;
    QByteArray path;
    EngineFile file = 0;
};

#pragma pack(push, 1)
struct Row {
    int32_t number;
    double force;
    char note[8];
};
#pragma pack(pop)

TEST_F(PrintFileTest, ATableStacksItsHeadingsAndFitsEveryRowInItsColumns) {
    Row rows[2] = {{1, 25000.0, "a"}, {2, 1.0e12, "b"}};
    MaskDescriptor d{};
    d.maskId = 90006;
    d.headerLines[0] = 18100;
    d.headerLineCount = 1;
    d.options = 0x14;
    d.columns = 3;
    d.rows = 2;
    d.rowSize = sizeof(Row);
    SetMaskValues(d, rows);
    const int32_t labels[] = {90002, 90001, 90003}, widths[] = {4, 12, 6}, types[] = {kMaskInt32, kMaskDouble, kMaskAnsiText};
    const int32_t sizes[] = {4, 8, 8}, units[] = {0, 1401, 0}, codes[] = {0, 0, 3};
    for (int32_t c = 0; c < 3; ++c) {
        d.labels[c] = labels[c];
        d.widths[c] = widths[c];
        d.dataTypes[c] = types[c];
        d.byteSizes[c] = sizes[c];
        d.unitCodes[c] = units[c];
        d.checkCodes[c] = codes[c];
    }
    DOCPrintTable(d, file);
    const std::vector<std::string> expected = {
        "TITOLO", " ",
        "  Nr      Azione      ",
        "         assiale      ",
        "          Nz (N)      ",
        "",
        "   1    25000.00      ", // the note column has alignment 3: blanks only
        "   2 1.00000e+12      ", // too wide in its format: in exponent form
    };
    EXPECT_EQ(Lines(), expected);
}

TEST_F(PrintFileTest, AListTablePutsTheFirstRowsValueInItsLabel) {
    double fck = 2.5e7;
    MaskDescriptor d{};
    d.columns = 1;
    d.labels[0] = 90005;
    d.widths[0] = 12;
    d.dataTypes[0] = kMaskDouble;
    d.byteSizes[0] = 8;
    d.unitCodes[0] = 1410;
    SetMaskValues(d, &fck);
    DOCPrintTable(d, file);
    ASSERT_EQ(Lines().size(), 1u);
    EXPECT_EQ(Lines()[0], "fck =  25000000.00 N/m\xB2, resistenza") << "no title line for mask id 0";
}

TEST_F(PrintFileTest, ALineTakesItsValuesInTurnAndTheFirstUnitForItsUnitMark) {
#pragma pack(push, 1)
    struct {
        int32_t count;
        double force;
    } values{3, 1500.0};
#pragma pack(pop)
    const int32_t widths[] = {2, 12}, types[] = {kMaskInt32, kMaskDouble}, sizes[] = {4, 8};
    const int32_t units[] = {1401, 0}, codes[] = {0, 1};
    DOCPrintLine(file, 90004, &values, widths, types, sizes, units, codes, 2);
    ASSERT_EQ(Lines().size(), 1u);
    EXPECT_EQ(Lines()[0], "Nz  3 = 1500.000000  N");
}

} // namespace

} // namespace print_file_test
