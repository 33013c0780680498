/*
 * Checks how language files are loaded, how texts are looked up by id, and how the texts used in
 * reports are collected into a new file. LanguageFile builds a file's bytes, Install writes them
 * to the System folder, LoadLanguage reads them by language code and Text asks GetUCString for the
 * result. The loaded texts show once the document's textLanguageMode is 2; an id that the file
 * lacks, or a file that was refused, gives the program's own Italian text. Dialogs are watched
 * through the fixture's boxes list, which must stay empty or hold exactly one message.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "analysis/engine/store/file_header.h"
#include "analysis/engine/store/language.h"
#include "analysis/engine/store/texts.h"
#include "engine_fixture.h"
#include "platform/core/file.h"

namespace language_test {

namespace {

// One text of a language file. skip is the number of filler characters written before the text,
// which a reader has to pass over.
struct LanguageText {
    int32_t skip;
    int32_t id;
    std::u16string text;
};

std::string Int(int32_t v) {
    return std::string(reinterpret_cast<const char*>(&v), 4);
}
// Two bytes for each character and no terminator; the length is held in the index.
std::string Wide(const std::u16string& s) {
    return std::string(reinterpret_cast<const char*>(s.data()), 2 * s.size());
}

// The bytes of a language file: header, count, index, then for each text its skipped characters
// ("#") and its characters.
std::string LanguageFile(const std::vector<LanguageText>& texts, int32_t version = 100) {
    // Starts from the regular header and replaces only the version, so that a test can ask for one
    // that is refused, such as 99 or 101.
    FileHeader24 header{};
    LanguageFileHeader(header);
    header.version = version;
    std::string bytes(reinterpret_cast<const char*>(&header), 24);
    // The count stands at byte 24 and the index at 28, with 12 bytes per text: skip, length, id.
    // Skip and length count characters, not bytes. With two texts the characters begin at 28 + 2 *
    // 12 = 52.
    bytes += Int(static_cast<int32_t>(texts.size()));
    for (const auto& t : texts)
        bytes += Int(t.skip) + Int(static_cast<int32_t>(t.text.size())) + Int(t.id);
    for (const auto& t : texts)
        bytes += Wide(std::u16string(static_cast<size_t>(t.skip), u'#')) + Wide(t.text);
    return bytes;
}

class Language : public pxrtest::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        GV().languageMode = 1;
    }
    // The suffix must match the code loaded later: Inglese goes with 16572, Spagnolo with 16574
    // and Tedesco with 16575.
    void Install(const std::string& suffix, const std::string& bytes) {
        pxrtest::WriteBytes(program_ / "System" / ("PXR-" + suffix + ".LNG"), bytes);
    }
    std::u16string Text(int32_t id, int32_t capacity = 300) {
        std::vector<char16_t> text(static_cast<size_t>(capacity), u'\0');
        GetUCString(id, text.data(), capacity);
        return text.data();
    }
};

TEST_F(Language, ReportsUseThePrintLanguageAndFallBackToTheProgramsTexts) {
    // The second text has three filler characters before it, so a reader that ignored skip would
    // return them in front of Warning.
    Install("Inglese", LanguageFile({{0, 18400, u"Error"}, {3, 18402, u"Warning"}}));
    LoadLanguage(16572);
    EXPECT_EQ(Text(18402), u"Attenzione"); // outside reports
    DOC().textLanguageMode = 2;
    EXPECT_EQ(Text(18402), u"Warning");
    EXPECT_EQ(Text(18400), u"Error");
    EXPECT_EQ(Text(18431), u"Riscontrati [§I] errori nei dati"); // not in the file
    EXPECT_TRUE(boxes.empty());
}

// Every running copy reads the installed language files: one that another copy is reading loads,
// one that a writer holds does not (and the program's own texts stay).
TEST_F(Language, AFileAnotherCopyReadsLoadsAndOneBeingWrittenDoesNot) {
    Install("Inglese", LanguageFile({{0, 18400, u"Error"}}));
    const std::string path = (program_ / "System" / "PXR-Inglese.LNG").string();
    DOC().textLanguageMode = 2;
    struct Case {
        platform::OpenMode mode;
        platform::FileLock lock;
        std::u16string text;
    };
    // The second case also shows that a failed load drops the table of the first; otherwise the
    // text would still be Error.
    const Case cases[] = {{platform::OpenMode::Read, platform::FileLock::Shared, u"Error"},
                          {platform::OpenMode::ReadWrite, platform::FileLock::Exclusive, u"Errore"}};
    for (const Case& c : cases) {
        platform::OpenError error = platform::OpenError::None;
        const platform::FileHandle other = platform::OpenFile(path, c.mode, c.lock, error);
        ASSERT_NE(other, platform::kInvalidFile);
        LoadLanguage(16572);
        EXPECT_EQ(Text(18400), c.text);
        // Must come before the next round, as the exclusive lock could not be had while this
        // handle is open.
        platform::CloseFile(other);
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(Language, LongTextsAreCutToTheCapacity) {
    Install("Tedesco", LanguageFile({{0, 18400, std::u16string(300, u'x')}}));
    LoadLanguage(16575);
    DOC().textLanguageMode = 2;
    char16_t text[256];
    // The capacity includes the terminator, the returned length does not: 300 characters into 256
    // places give 255.
    EXPECT_EQ(GetUCString(18400, text, 256), 255);
    EXPECT_EQ(std::u16string(text), std::u16string(255, u'x'));
}

TEST_F(Language, NoTableOutsideLanguageModeOrWithoutAFile) {
    Install("Inglese", LanguageFile({{0, 18400, u"Error"}}));
    GV().languageMode = 0;
    LoadLanguage(16572);
    // A first table entry of 0 means that no table is loaded.
    EXPECT_EQ(GV().languageTable[0], 0);
    GV().languageMode = 1;
    LoadLanguage(16573); // no French file
    EXPECT_EQ(GV().languageTable[0], 0);
    EXPECT_TRUE(boxes.empty());
    testsupport::FatalErrorRecorder recorder;
    EngineFile handle = 0;
    // A missing file is passed over in silence, but a code that is not accepted is a fatal error.
    // 16570 lies just below 16571, the first code GetNextLanguage gives.
    LanguageOpen(16570, handle);
    EXPECT_EQ(recorder.last(), "LanguageOpen");
}

TEST_F(Language, MalformedFilesGiveAMessageAndTheProgramsTexts) {
    // The patches below rely on the layout of LanguageFile: byte 24 is the count, 28 the first
    // skip and 32 the first length.
    const std::string good = LanguageFile({{1, 18400, u"Error"}, {0, 18402, u"Warning"}});
    std::string hugeCount = good;
    std::memcpy(hugeCount.data() + 24, "\xff\xff\xff\x7f", 4);
    std::string negativeCount = good;
    std::memcpy(negativeCount.data() + 24, "\xfe\xff\xff\xff", 4);
    std::string negativeLength = good;
    std::memcpy(negativeLength.data() + 32, "\xff\xff\xff\xff", 4);
    std::string hugeSkip = good;
    // The skip becomes 1073741823 characters, or 2147483646 bytes. That just fits a signed 32-bit
    // number, but adding the 52 bytes before the texts no longer does.
    std::memcpy(hugeSkip.data() + 28, "\xff\xff\xff\x3f", 4);
    // The cuts fall inside the last character of the last text, inside the first index entry
    // (bytes 28 to 39) and inside the count (bytes 24 to 27).
    const std::string cases[] = {good.substr(0, good.size() - 2),
                                 good.substr(0, 30),
                                 good.substr(0, 26),
                                 hugeCount,
                                 negativeCount,
                                 negativeLength,
                                 hugeSkip};
    for (const std::string& bytes : cases) {
        Install("Inglese", bytes);
        boxes.clear();
        LoadLanguage(16572);
        EXPECT_EQ(GV().languageTable[0], 0);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].text.find("PXR-Inglese.LNG\nFile incompatibile."), std::string::npos);
    }
    DOC().textLanguageMode = 2;
    EXPECT_EQ(Text(18400), u"Errore");
}

TEST_F(Language, HeaderFaultsAreRefusedWithTheirMessages) {
    struct Case {
        std::string bytes;
        const char* message;
    } cases[] = {{"short", "File incompatibile."},
                 {LanguageFile({}, 101), "versione successiva"},
                 {LanguageFile({}, 99), "versione precedente non compatibile"}};
    for (const Case& c : cases) {
        Install("Spagnolo", c.bytes);
        boxes.clear();
        // Starts at a value other than 0, so the check proves that LanguageOpen cleared it.
        EngineFile handle = 7;
        LanguageOpen(16574, handle);
        EXPECT_EQ(handle, 0);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].text.find(c.message), std::string::npos) << c.message;
    }
}

TEST_F(Language, NextLanguageSkipsThoseWithoutAFile) {
    Install("Tedesco", LanguageFile({}));
    int32_t code = 0;
    // 16571 is given although this test installs no file for it. Then 16572 to 16574 are passed
    // over, 16575 has its file, and 0 ends the round.
    GetNextLanguage(code);
    EXPECT_EQ(code, 16571);
    GetNextLanguage(code);
    EXPECT_EQ(code, 16575);
    GetNextLanguage(code);
    EXPECT_EQ(code, 0);
    // In mode 0 the code is left as it was.
    GV().languageMode = 0;
    code = 16571;
    GetNextLanguage(code);
    EXPECT_EQ(code, 16571);
}

TEST_F(Language, CollectedReportTextsAreWrittenOnceInOrderOfFirstUse) {
    const std::string target = Path("testi.WQN");
    auto previous =
        pxr::shell::SetFileDialogHook([&](const pxr::shell::FileDialogRequest&, std::string& path) {
            path = target;
            return true;
        });
    // In mode -1 the texts asked for while textLanguageMode is 1 are noted. The last argument of
    // LanguageResource selects the step: 1 before the first text, 3 to write the file.
    GV().languageMode = -1;
    LanguageResource(0, nullptr, 0, 1);
    DOC().textLanguageMode = 1;
    Text(18402);
    Text(18400);
    // A second use of the same id must add no second entry.
    Text(18402);
    Text(4); // empty: not collected
    DOC().textLanguageMode = 0;
    Text(18431); // outside a report
    LanguageResource(0, nullptr, 0, 3);
    pxr::shell::SetFileDialogHook(previous);

    FileHeader24 header{};
    LanguageFileHeader(header);
    // An index entry is skip, length, id. A collected text is therefore written as skipped
    // characters with a length of 0: Attenzione gives 10, 0, 18402, and Errore gives 6, 0, 18400.
    const std::string expected = std::string(reinterpret_cast<const char*>(&header), 24) + Int(2) + Int(10) +
                                 Int(0) + Int(18402) + Int(6) + Int(0) + Int(18400) + Wide(u"Attenzione") +
                                 Wide(u"Errore");
    EXPECT_EQ(pxrtest::ReadBytes(target), expected);
    testsupport::FatalErrorRecorder recorder;
    LanguageResource(0, nullptr, 0, 4);
    EXPECT_EQ(recorder.last(), "LanguageResource");
}

} // namespace

} // namespace language_test
