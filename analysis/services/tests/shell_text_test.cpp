/*
 * Checks the string table, the conversions between UTF-16 and ANSI, text replacement and temporary
 * file names. Expected texts with characters outside ASCII are first converted to ANSI, because
 * the functions under test work on those bytes. Tests that load strings set the project record
 * fields the text depends on before they ask for it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "analysis/services/shell_text.h"
#include "analysis/services/string_table.h"
#include "analysis/engine/store/project_record.h"
#include "platform/core/codepage.h"

namespace shell_text_test {

namespace {

// Turns a UTF-8 literal into the ANSI bytes the shell uses: "°" is two bytes in UTF-8 but one in
// Windows-1252.
std::string Ansi(const char* utf8) {
    return platform::Utf16ToAnsi(platform::Utf8ToUtf16(utf8));
}

TEST(StringTable, FindsTheProgramsOwnTexts) {
    EXPECT_STREQ(pxr::FindString(18402), "Attenzione");
    EXPECT_STREQ(pxr::FindString(18431), "Riscontrati [§I] errori nei dati");
    EXPECT_EQ(pxr::FindString(1), nullptr);
}

TEST(LoadString, GivesTheAnsiTextOfAnId) {
    DOC().textLanguageMode = 0;
    EXPECT_EQ(DOCLoadString(18400), "Errore");
    EXPECT_EQ(DOCLoadString(20319), Ansi("°C"));
    EXPECT_EQ(DOCLoadString(18100), ""); // a blank, trimmed
    // An id without a text gives an empty string, just as a blank text does.
    EXPECT_EQ(DOCLoadString(5), "");
}

// The same id gives different texts as domainType changes, so a loaded title must not be kept
// across such a change.
TEST(LoadString, TitleOfTheDomainFollowsTheDomainType) {
    DOC().domainType = 5;
    EXPECT_EQ(DOCLoadString(10051), "DOMINIO RESISTENTE N-My");
    DOC().domainType = 0;
    EXPECT_EQ(DOCLoadString(10051), "DOMINIO");
}

TEST(WideToAnsi, CutsAtNulAndDropsTrailingBlanks) {
    EXPECT_EQ(DOCWideToAnsi(u"Sezione   ", 10), "Sezione");
    // The count of 5 includes the NUL and the two characters behind it, which must not appear in
    // the result.
    EXPECT_EQ(DOCWideToAnsi(u"ab\0cd", 5), "ab");
    EXPECT_EQ(DOCWideToAnsi(u"m²  \t", 5), Ansi("m²"));
    EXPECT_EQ(DOCWideToAnsi(nullptr, 3), "");
}

// Each zeroed field is one larger than the maximum passed, which leaves the NUL that the
// comparisons as u16string rely on.
TEST(AnsiToWide, WritesAtMostTheMaximum) {
    char16_t field[8] = {};
    EXPECT_EQ(DOCAnsiToWide(Ansi("°C"), field, 7), 2);
    EXPECT_EQ(std::u16string(field), u"°C");
    char16_t small[4] = {};
    EXPECT_EQ(DOCAnsiToWide("abcdef", small, 3), 3);
    EXPECT_EQ(std::u16string(small), u"abc");
    char16_t label[16] = {};
    EXPECT_EQ(DOCAnsiToWideCounted("kN/m2", label, 3), 3);
    EXPECT_EQ(std::u16string(label), u"kN/");
}

TEST(ReplaceText, IgnoresCaseAndReplacesFirstOrAll) {
    const std::string udm = Ansi("[§UDM]");
    std::string text = Ansi("Tensione [§UdM] e [§udm]");
    EXPECT_EQ(DOCReplaceText(text, udm, "MPa", false), 1);
    EXPECT_EQ(text, Ansi("Tensione MPa e [§udm]"));
    text = Ansi("[§UdM][§UdM] x [§UdM]");
    EXPECT_EQ(DOCReplaceText(text, udm, Ansi("[§UdM]"), true), 3); // a replacement holding the search text
    EXPECT_EQ(text, Ansi("[§UdM][§UdM] x [§UdM]"));
    EXPECT_EQ(DOCReplaceText(text, "ZZ", "y", true), 0);
}

TEST(TempFileName, TakesTheNextTickWhenTheNameExists) {
    const std::string folder = pxr::shell::TempFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '/');
    EXPECT_EQ(std::filesystem::status(folder).permissions() & std::filesystem::perms::group_all,
              std::filesystem::perms::none);
    EXPECT_EQ(pxr::shell::MakeTempFileName("/t/", 0x12ABCDEF, ".TMP"), "/t/~$ABCDEF.TMP");

    const std::string name = DOCMakeTempFileName(".TMP");
    // Position 0 means that the name begins with the temporary folder.
    ASSERT_EQ(name.rfind(folder, 0), 0u);
    EXPECT_FALSE(DOCFileExists(name));
    std::ofstream(name) << "x";
    EXPECT_TRUE(DOCFileExists(name));
    // While this name exists, the same tick gives the name of tick + 1.
    const std::string stem = name.substr(folder.size() + 2, 6);
    // The stem skips "~$" and holds six hex digits, so the tick's top byte is lost. The name does
    // not show that byte, so the rebuilt name still matches.
    const uint32_t tick = static_cast<uint32_t>(std::stoul(stem, nullptr, 16));
    std::string next = pxr::shell::MakeTempFileName(folder, tick, ".TMP");
    EXPECT_EQ(next, name);
    next = pxr::shell::MakeTempFileName(folder, tick + 1, ".TMP");
    EXPECT_NE(next, name);
    std::filesystem::remove(name);
}

} // namespace

} // namespace shell_text_test
