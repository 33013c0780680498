// The files shared with the CAD program: registration in "GifApp", drawing file names, the
// request "GifShow" and the clean-up of the link folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <sys/stat.h>

#include "analysis/engine/store/exchange_folder.h"
#include "analysis/engine/store/tests/engine_fixture.h"
#include "platform/core/file.h"

namespace exchange_folder_test {

namespace {

using pxrtest::ReadBytes;
using pxrtest::WriteBytes;

// Path of the drawing written last, kept at file scope because the writer is passed as a plain
// function address and cannot reach a fixture. SetUp does not clear it, so it means something only
// after a drawing has been written in the same test.
std::string g_lastDrawing;

// Puts the drawing code into the file body, so a test can tell from the bytes which drawing was
// asked for: code 101 leaves "drawing 101" in the file.
bool WriteTestDrawing(const int32_t& code, const char* path) {
    g_lastDrawing = path;
    WriteBytes(path, "drawing " + std::to_string(code));
    return true;
}

// Refuses codes other than 101. The comparison comes first, so a refused drawing leaves neither a
// file nor a change in g_lastDrawing.
bool WriteOnlySections(const int32_t& code, const char* path) {
    return code == 101 && WriteTestDrawing(code, path);
}

// Gives each test a link folder of its own under root_. The title hook reads the member title at
// the moment of the call, so a test may change the title after SetUp and the next file name
// follows it.
class ExchangeFolderTest : public pxrtest::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        std::filesystem::create_directories(root_ / "runtime");
        ::chmod((root_ / "runtime").c_str(), 0700);
        // The text is copied before setenv, which may invalidate the pointer getenv returned. An
        // unset variable gives null, from which no std::string may be built, hence the empty text.
        const char* previous = std::getenv("XDG_RUNTIME_DIR");
        previousRuntime_ = previous ? previous : "";
        ::setenv("XDG_RUNTIME_DIR", (root_ / "runtime").c_str(), 1);
        const std::string base = root_.string();
        // The path is copied without its closing zero, so the fill with zeros is what ends the
        // text. The path has to be shorter than the array.
        std::memset(GV().cadBase, 0, sizeof GV().cadBase);
        std::memcpy(GV().cadBase, base.data(), base.size());
        previousTitle_ = pxr::shell::SetDocumentTitleHook([this](DOCWindow) { return title; });
        previousWriter_ = SetCadDrawingWriter(&WriteTestDrawing);
        // Asked for after the environment and cadBase are set, since both point into this test's
        // root. The tests append bare file names to it, so it has to end with a separator.
        folder = CadExchangeFolder();
        ASSERT_FALSE(folder.empty());
    }

    // The hooks are put back before the base fixture is taken down, because the title hook holds a
    // pointer to this object.
    void TearDown() override {
        SetCadDrawingWriter(previousWriter_);
        pxr::shell::SetDocumentTitleHook(previousTitle_);
        ::setenv("XDG_RUNTIME_DIR", previousRuntime_.c_str(), 1);
        EngineTest::TearDown();
    }

    // Starts from 0, so a registration that assigns no number shows as last == 0. Returns the
    // whole registration file, which lets a test compare the former lines together with the new
    // one.
    std::string Registered() {
        int32_t instance = 0;
        RegisterCadInstance(instance);
        last = instance;
        return ReadBytes(folder + "GifApp");
    }

    std::string folder;
    std::string title = "Trave";
    int32_t last = 0;

  private:
    std::string previousRuntime_;
    pxr::shell::DocumentTitleHook previousTitle_;
    CadDrawingWriter previousWriter_ = nullptr;
};

TEST_F(ExchangeFolderTest, RegistrationTakesTheNumberAfterTheLastLineOfThisProgram) {
    struct Case {
        const char* before;
        int32_t instance;
    };
    const Case cases[] = {
        {"", 1},
        {"PXR=  1\r\nPXR=  2\r\nPXR=  5\r\n", 6},
        {"PXR=  7\r\nPXR=  3\r\n", 4},             // the last line counts, not the largest
        {"ABC= 40\r\nPXR= 12\r\nABC= 41\r\n", 13}, // lines of other programs are ignored
    };
    for (const Case& c : cases) {
        WriteBytes(folder + "GifApp", c.before);
        // The number is right-aligned in three places, so 6 gives "PXR=  6" and 13 gives "PXR=
        // 13". The former text has to stand unchanged in front of the new line.
        EXPECT_EQ(Registered(), std::string(c.before) + "PXR=" + (c.instance < 10 ? "  " : " ") +
                                    std::to_string(c.instance) + "\r\n")
            << c.before;
        EXPECT_EQ(last, c.instance) << c.before;
    }
}

TEST_F(ExchangeFolderTest, AHeldRegistrationFileLeavesTheCopyUnregistered) {
    WriteBytes(folder + "GifApp", "PXR=  1\r\n");
    platform::OpenError error = platform::OpenError::None;
    // The handle stays open across the registration, which must then leave the file's bytes and
    // the caller's number as they were.
    const platform::FileHandle held =
        platform::OpenFile(folder + "GifApp", platform::OpenMode::ReadWrite, true, error);
    ASSERT_NE(held, platform::kInvalidFile);
    EXPECT_EQ(Registered(), "PXR=  1\r\n");
    EXPECT_EQ(last, 0);
    platform::CloseFile(held);
}

TEST_F(ExchangeFolderTest, ARestartedCadProgramGetsTheCopyRegisteredAgain) {
    GV().cadInstance = 3;
    WriteBytes(folder + "GifApp", "PXR=  3\r\n");
    // With its line "PXR=  3" still in the file, the copy keeps number 3. Once the file is gone
    // the check registers anew, and an empty list gives number 1.
    CheckCadInstance();
    EXPECT_EQ(GV().cadInstance, 3);
    std::filesystem::remove(folder + "GifApp"); // the CAD program deletes it when it starts
    CheckCadInstance();
    EXPECT_EQ(GV().cadInstance, 1);
    EXPECT_EQ(ReadBytes(folder + "GifApp"), "PXR=  1\r\n");
}

TEST_F(ExchangeFolderTest, DrawingFileNamesJoinProgramInstanceTitleAndDocument) {
    struct Case {
        int32_t instance;
        int32_t code;
        const char* document;
        const char* name;
    };
    const Case cases[] = {
        {7, 101, "Trave", "PXR_007_SEZIONE__Trave"},
        {42, 110, "Pilastro", "PXR_042_CURVE DI INCENDIO__Pilastro"},
        {1234, 102, "Trave", "PXR_???_MESH__Trave"},
        {5, 999, "", "PXR_005_SEZIONE__"}, // a code without a title of its own
    };
    for (const Case& c : cases) {
        GV().cadInstance = c.instance;
        title = c.document;
        int32_t titleId = 0;
        GetDrawingTitleId(c.code, titleId);
        char name[kCadNameBytes] = {};
        int32_t length = 0;
        GetCadFileName(titleId, name, length);
        EXPECT_STREQ(name, c.name);
        EXPECT_EQ(length, static_cast<int32_t>(std::strlen(c.name)));
    }
}

TEST_F(ExchangeFolderTest, ALongDocumentTitleLeavesRoomForTheExtension) {
    title = std::string(400, 'x');
    char name[kCadNameBytes] = {};
    int32_t length = 0;
    GetCadFileName(10140, name, length);
    // The five bytes kept free are the four of ".TXT" and the closing zero.
    EXPECT_EQ(length, kCadNameBytes - 5);
}

TEST_F(ExchangeFolderTest, ARequestForOneDrawingFillsTheFirstSlotOnly) {
    WriteBytes(folder + "GifApp", "PXR=  6\r\n");
    GV().cadInstance = 6;
    CommandResult result{};
    WriteCadDrawings(result, 101, 0);
    EXPECT_EQ(result.refresh, 1);
    // The request has two number lines and then eight numbered slots. Slots without a drawing are
    // written too, with nothing after the equals sign; the second drawing code, 0, asks for none.
    EXPECT_EQ(ReadBytes(folder + "GifShow"), "   0\r\n   1\r\n 1=PXR_006_SEZIONE__Trave.TXT\r\n 2=\r\n 3=\r\n"
                                             " 4=\r\n 5=\r\n 6=\r\n 7=\r\n 8=\r\n");
    EXPECT_EQ(g_lastDrawing, folder + "PXR_006_SEZIONE__Trave.TXT");
    EXPECT_EQ(ReadBytes(g_lastDrawing), "drawing 101");
}

TEST_F(ExchangeFolderTest, ADrawingThatCannotBeWrittenIsReportedAndLeftOutOfTheRequest) {
    SetCadDrawingWriter(&WriteOnlySections);
    GV().cadInstance = 1;
    WriteBytes(folder + "GifApp", "PXR=  1\r\n");
    CommandResult result{};
    // Drawing 101 is written and 102 refused: slot 2 stays empty, and the single box names the
    // refused file with the reason.
    WriteCadDrawings(result, 101, 102);
    EXPECT_EQ(result.refresh, 1);
    const std::string request = ReadBytes(folder + "GifShow");
    EXPECT_NE(request.find(" 1=PXR_001_SEZIONE__Trave.TXT\r\n"), std::string::npos);
    EXPECT_NE(request.find(" 2=\r\n"), std::string::npos) << request;
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("PXR_001_MESH__Trave.TXT"), std::string::npos) << boxes[0].text;
    EXPECT_NE(boxes[0].text.find("Errore di scrittura"), std::string::npos) << boxes[0].text;

    SetCadDrawingWriter(&WriteOnlySections);
    CommandResult none{};
    WriteCadDrawings(none, 102, 0);
    EXPECT_EQ(none.refresh, 1) << "nothing was written, yet the CAD program must drop the drawing it showed before";
}

TEST_F(ExchangeFolderTest, LineBreaksAndReservedCharactersOfTitlesBecomeDashes) {
    // Each character is replaced by one dash of its own, so CR LF gives two and the closing tab
    // leaves one before the extension. The request and the file on disk must agree on the
    // resulting name.
    title = "Trave\r\nA:B\\C/D|E\t";
    GV().cadInstance = 2;
    WriteBytes(folder + "GifApp", "PXR=  2\r\n");
    CommandResult result{};
    WriteCadDrawings(result, 101, 0);
    EXPECT_NE(ReadBytes(folder + "GifShow").find(" 1=PXR_002_SEZIONE__Trave--A-B-C-D-E-.TXT\r\n 2=\r\n"),
              std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(folder + "PXR_002_SEZIONE__Trave--A-B-C-D-E-.TXT"));
}

TEST_F(ExchangeFolderTest, WithoutADrawingWriterNothingIsWritten) {
    SetCadDrawingWriter(nullptr);
    CommandResult result{};
    WriteCadDrawings(result, 101, 102);
    // Without a writer no refresh is asked for, unlike the case of a writer that refuses its
    // drawing, where refresh is 1.
    EXPECT_EQ(result.refresh, 0);
    EXPECT_FALSE(std::filesystem::exists(folder + "GifShow"));
}

TEST_F(ExchangeFolderTest, TheCleanUpTakesOnlyTheRequestAndThisCopysOwnDrawings) {
    GV().cadInstance = 1;
    for (const char* name : {"GifShow", "PXR_001_SEZIONE__Trave.TXT", "PXR_001_MESH__Trave.TXT",
                             "PXR_002_SEZIONE__Trave.TXT", "notes.TXT", "PXR_001_keep.txt", "GifApp"})
        WriteBytes(folder + name, "x");
    platform::OpenError error = platform::OpenError::None;
    // This drawing belongs to instance 1 but is open during the clean-up, so it has to survive.
    // PXR_001_keep.txt also stays, although it begins with the prefix of this copy.
    const platform::FileHandle held =
        platform::OpenFile(folder + "PXR_001_MESH__Trave.TXT", platform::OpenMode::Read, true, error);
    ASSERT_NE(held, platform::kInvalidFile);
    CleanCadFiles();
    platform::CloseFile(held);
    std::set<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        left.insert(entry.path().filename().string());
    EXPECT_EQ(left, (std::set<std::string>{"PXR_001_MESH__Trave.TXT", "PXR_002_SEZIONE__Trave.TXT",
                                           "notes.TXT", "PXR_001_keep.txt", "GifApp"}));
}

TEST_F(ExchangeFolderTest, NoCadBaseMeansNoRegistrationAndNoFiles) {
    // An empty base path turns the exchange off silently: the instance stays 0, no refresh is
    // asked for and no box appears.
    std::memset(GV().cadBase, 0, sizeof GV().cadBase);
    GV().cadInstance = 0;
    CheckCadInstance();
    EXPECT_EQ(GV().cadInstance, 0);
    CommandResult result{};
    WriteCadDrawings(result, 101, 0);
    EXPECT_EQ(result.refresh, 0);
    EXPECT_TRUE(boxes.empty());
}

} // namespace

} // namespace exchange_folder_test
