/*
 * Checks the calls the engine makes into the shell: fatal errors, message boxes, document titles,
 * selection lists and error files. Each test puts a recording or answering hook in place, makes
 * the engine-side call, and compares what the hook saw with what came back. The hooks are
 * process-wide, so tests running in this process put the previous one back at the end. Tests that
 * really end the program run in a child process, where their hooks and exit handler cannot affect
 * the others.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "analysis/services/engine_callbacks.h"
#include "testsupport/fatal_recorder.h"

namespace engine_callbacks_test {

namespace {

// The length argument limits the name, and a NUL inside it ends it sooner: 4 characters of
// "LoadStoreValueGV" give "Load", while the 10 characters of "Input\0junk" give "Input".
TEST(FatalError, ReportsExactlyTheGivenCharactersOfTheName) {
    testsupport::FatalErrorRecorder recorder;
    DOCFatalError("SaveDOC", 7);
    DOCFatalError("LoadStoreValueGV", 4);
    DOCFatalError("Input\0junk", 10);
    EXPECT_EQ(recorder.names(), (std::vector<std::string>{"SaveDOC", "Load", "Input"}));
}

// The box text goes to stderr because that is the output EXPECT_EXIT compares. Only 7 characters
// of "SaveDOCument" are reported, and 48 is the decimal value of the box type that ShowOnceAndEnd
// passes.
TEST(FatalErrorDeathTest, ShowsTheNameAndEndsWithExitCodeOne) {
    EXPECT_EXIT(
        {
            pxr::shell::SetMessageBoxHook([](const pxr::shell::MessageBoxRequest& r) {
                std::fprintf(stderr, "[%s|%s|%u]", r.caption.c_str(), r.text.c_str(), r.type);
                return kIdOk;
            });
            pxr::shell::InstallFatalErrorExit();
            DOCFatalError("SaveDOCument", 7);
        },
        ::testing::ExitedWithCode(1), "\\[PXR\\|SaveDOC\\|48\\]");
}

// A report made while the box is open (a repaint that re-enters the engine) or by the cleanup
// ends the program at once: no second box, no second cleanup, no return into the engine.
TEST(FatalErrorDeathTest, ARepeatedReportEndsAtOnceAndTheCleanupRunsOnceAfterTheBox) {
    struct Case {
        bool reportFromBox;
        const char* output;
    };
    // The patterns are anchored at both ends, so a second box or the line after DOCFatalError
    // would make the match fail.
    for (const Case& c : {Case{true, "^\\[box Input\\]$"}, Case{false, "^\\[box Input\\]\\[cleanup\\]$"}}) {
        EXPECT_EXIT(
            {
                pxr::shell::SetMessageBoxHook([&](const pxr::shell::MessageBoxRequest& r) {
                    std::fprintf(stderr, "[box %s]", r.text.c_str());
                    // This report arrives while g_reporting is already true, so it skips the box
                    // and goes straight to _Exit.
                    if (c.reportFromBox) DOCFatalError("Repaint", 7);
                    return kIdOk;
                });
                pxr::shell::SetFatalExitCleanup([] {
                    std::fprintf(stderr, "[cleanup]");
                    DOCFatalError("Cleanup", 7);
                });
                pxr::shell::InstallFatalErrorExit();
                DOCFatalError("Input", 5);
                std::fprintf(stderr, "returned into the engine");
            },
            ::testing::ExitedWithCode(1), c.output);
    }
}

// Buffered output is flushed, but no exit handler runs: the program ends at once.
TEST(FatalErrorDeathTest, FlushesBufferedOutputAndRunsNoExitHandler) {
    // Full buffering holds "[kept]" in memory until ShowOnceAndEnd calls fflush. The anchored
    // pattern therefore proves two things: the held text was written, and the atexit text was not.
    EXPECT_EXIT(
        {
            static char buffer[256];
            std::setvbuf(stderr, buffer, _IOFBF, sizeof buffer);
            std::atexit([] { std::fprintf(stderr, "[exit handler]"); });
            std::fprintf(stderr, "[kept]");
            pxr::shell::SetMessageBoxHook([](const pxr::shell::MessageBoxRequest& r) {
                std::fprintf(stderr, "[%s]", r.text.c_str());
                DOCFatalError("Again", 5); // a report while the box is open ends at once
                return kIdOk;
            });
            pxr::shell::InstallFatalErrorExit();
            DOCFatalError("SaveDOC", 7);
        },
        ::testing::ExitedWithCode(1), "^\\[kept\\]\\[SaveDOC\\]$");
}

TEST(MessageBox, GoesToTheHookAndReturnsItsAnswer) {
    pxr::shell::MessageBoxRequest seen;
    // The hook captures the local seen by reference, so it must be replaced before this test
    // returns.
    auto previous = pxr::shell::SetMessageBoxHook([&](const pxr::shell::MessageBoxRequest& r) {
        seen = r;
        return kIdYes;
    });
    EXPECT_EQ(DOCMessageBox(7, "Testo", "Attenzione", kMbYesNo | kMbIconQuestion), kIdYes);
    EXPECT_EQ(seen.owner, 7);
    EXPECT_EQ(seen.text, "Testo");
    EXPECT_EQ(seen.caption, "Attenzione");
    EXPECT_EQ(seen.type, kMbYesNo | kMbIconQuestion);
    pxr::shell::SetMessageBoxHook(previous);
}

// With an empty hook nobody can answer, so a yes/no box yields No and a plain OK box yields OK.
TEST(MessageBox, WithoutADisplayAQuestionIsAnsweredNo) {
    auto previous = pxr::shell::SetMessageBoxHook({});
    EXPECT_EQ(DOCMessageBox(0, "x", "y", kMbYesNo), kIdNo);
    EXPECT_EQ(DOCMessageBox(0, "x", "y", kMbOk), kIdOk);
    pxr::shell::SetMessageBoxHook(previous);
}

TEST(DocumentTitle, IsCopiedWithItsNulAndCutToTheBuffer) {
    auto previous = pxr::shell::SetDocumentTitleHook([](DOCWindow) { return std::string(400, 'a'); });
    char buffer[kDocumentTitleBuffer];
    // Filling with 'x' leaves no NUL behind by chance, so strlen gives the expected length only if
    // the call wrote one itself.
    std::memset(buffer, 'x', sizeof buffer);
    DOCGetDocumentTitle(1, buffer);
    EXPECT_EQ(std::strlen(buffer), static_cast<size_t>(kDocumentTitleBuffer - 1));
    pxr::shell::SetDocumentTitleHook([](DOCWindow) { return std::string("Sezione.pxr"); });
    // The buffer still holds the long title, so this also shows that the NUL is copied behind a
    // shorter one.
    DOCGetDocumentTitle(1, buffer);
    EXPECT_STREQ(buffer, "Sezione.pxr");
    pxr::shell::SetDocumentTitleHook(previous);
}

// Lays out a list the way the engine passes it, as fixed-width UTF-16 rows in one block, and
// routes the hook to an answer that each test chooses.
class SelectList : public ::testing::Test {
  protected:
    // Four items of up to 127 characters, 256 bytes apart, padded with blanks.
    void SetUp() override {
        std::memset(items, 0, sizeof items);
        const char16_t* texts[] = {u"Primo   ", u"Secondo", u"Terzo  ", u"Quarto"};
        // Only the characters are copied; the NUL behind each text comes from the memset above.
        for (int i = 0; i < 4; ++i)
            std::char_traits<char16_t>::copy(items[i], texts[i],
                                             std::char_traits<char16_t>::length(texts[i]));
        // The hook captures this, so TearDown must remove it before the fixture is destroyed.
        previous = pxr::shell::SetSelectListHook([this](const pxr::shell::SelectListRequest& r) {
            seen = r;
            return answer(r);
        });
    }
    void TearDown() override { pxr::shell::SetSelectListHook(previous); }

    // DOCSelectList changes selection in place, and the by-value parameter carries the result back
    // to the test.
    int32_t Run(int32_t selection) {
        int32_t count = 4;
        // The stride is in bytes: one row of items is 128 char16_t of 2 bytes each, which makes
        // 256.
        int32_t stride = 256;
        int32_t title = 18111;
        DOCSelectList(&items[0][0], count, stride, title, selection);
        return selection;
    }

    char16_t items[4][128];
    pxr::shell::SelectListRequest seen;
    // Looked up at each call, so a test can change it between runs. It must be set before Run
    // while the fixture's hook is installed, since calling an empty std::function throws.
    std::function<int32_t(const pxr::shell::SelectListRequest&)> answer;
    pxr::shell::SelectListHook previous;
};

// The engine counts items from 1 and the hook from 0: selection 3 arrives as 2, and the answer 2
// returns as 3.
TEST_F(SelectList, OpensOnTheGivenItemAndOkKeepsIt) {
    answer = [](const pxr::shell::SelectListRequest& r) { return r.selected; };
    EXPECT_EQ(Run(3), 3);
    EXPECT_EQ(seen.selected, 2);
    EXPECT_EQ(seen.title, "CONTROLLO DATI");
    EXPECT_EQ(seen.items, (std::vector<std::string>{"Primo", "Secondo", "Terzo", "Quarto"}));
}

// Zero means no choice. It results from -1, from an index outside 0 to 3, and from having no hook
// at all, whatever the selection was before.
TEST_F(SelectList, CancelOrNoChoiceGivesZero) {
    answer = [](const pxr::shell::SelectListRequest&) { return -1; };
    EXPECT_EQ(Run(3), 0);
    answer = [](const pxr::shell::SelectListRequest&) { return 9; }; // not an item
    EXPECT_EQ(Run(1), 0);
    pxr::shell::SetSelectListHook({});
    EXPECT_EQ(Run(2), 0);
}

TEST(ErrorFile, GoesToTheHookWithFileAndTitle) {
    int32_t seenFile = 0;
    int32_t seenTitle = 0;
    auto previous = pxr::shell::SetShowErrorFileHook([&](int32_t f, int32_t t) {
        seenFile = f;
        seenTitle = t;
    });
    int32_t file = 5;
    int32_t title = 18111;
    DOCShowErrorFile(file, title);
    EXPECT_EQ(seenFile, 5);
    EXPECT_EQ(seenTitle, 18111);
    pxr::shell::SetShowErrorFileHook(previous);
}

} // namespace

} // namespace engine_callbacks_test
