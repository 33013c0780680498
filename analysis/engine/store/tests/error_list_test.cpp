/*
 * Checks how collected messages are reported. ErrorListShow does nothing for an empty list, raises
 * a message box for a single entry, and for several writes them to the session file and calls the
 * hook that shows it. It returns 1 when the list holds an error and 0 otherwise, and a last
 * argument of 1 adds a line with the error count to the listing. The tests read the result from
 * the recorded boxes, the hook's captured values and the bytes of the session file.
 */
#include <gtest/gtest.h>

#include <string>

#include "analysis/engine/store/error_list.h"
#include "analysis/engine/store/file_primitives.h"
#include "analysis/engine/store/texts.h"
#include "engine_fixture.h"

namespace error_list_test {

namespace {

// The base SetUp runs first because the session file lives in its temporary folder; TearDown
// closes the file before the base deletes that folder.
class Errors : public pxrtest::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        ErrorListInit(list);
        OpenFile(session, Path("session.txt").c_str(), kCreateAlways, kAccessReadWrite);
        // ErrorListShow is given no file, so the listing reaches this one through the global
        // record.
        GV().sessionFile = session;
        previousShow = pxr::shell::SetShowErrorFileHook([this](int32_t file, int32_t title) {
            shownFile = file;
            shownTitle = title;
            // The position is taken during the call, as it may move afterwards. Positions start at
            // 1, so an expected 1 means the file is shown from its beginning.
            shownAt = FilePosition(file);
        });
    }
    void TearDown() override {
        pxr::shell::SetShowErrorFileHook(previousShow);
        ErrorListFree(list);
        CloseFile(session, "", 0);
        EngineTest::TearDown();
    }
    std::string Session() { return pxrtest::ReadBytes(root_ / "session.txt"); }

    ErrorList list{};
    EngineFile session = 0;
    // A value still at 0 means the show hook was not called.
    int32_t shownFile = 0;
    int32_t shownTitle = 0;
    int32_t shownAt = 0;
    pxr::shell::ShowErrorFileHook previousShow;
};

TEST_F(Errors, EmptyListShowsNothing) {
    EXPECT_EQ(ErrorListShow(list, 18111, 1), 0);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(shownFile, 0);
}

TEST_F(Errors, SingleEntryIsOneMessageBox) {
    ErrorListAdd(list, 18531, kEntryWarning);
    EXPECT_EQ(ErrorListShow(list, 18111, 1), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Attenzione");
    EXPECT_EQ(boxes[0].type, kMbIconExclamation);
    // Emptying the list keeps the second entry alone; two entries would go to the session file
    // instead of a box. The recorded boxes are not cleared, so the new one is at index 1.
    ErrorListFree(list);
    ErrorListInit(list);
    ErrorListAdd(list, 18531, kEntryError);
    EXPECT_EQ(ErrorListShow(list, 18111, 1), 1);
    EXPECT_EQ(boxes[1].caption, "Errore");
    EXPECT_EQ(boxes[1].type, kMbIconHand);
    EXPECT_EQ(shownFile, 0);
}

TEST_F(Errors, SeveralEntriesAreListedInTheSessionFile) {
    ErrorListAdd(list, 18111, kEntryPlain);
    ErrorListAdd(list, 18400, kEntryError);
    EXPECT_EQ(ErrorListShow(list, 18111, 0), 1);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(Session(), "CONTROLLO DATI\r\nErrore\r\n");
    EXPECT_EQ(shownFile, session);
    EXPECT_EQ(shownTitle, 18111);
    EXPECT_EQ(shownAt, 1);
}

TEST_F(Errors, SummaryCountsTheErrorsAndCutsOlderText) {
    // The new listing is only 69 bytes, so any of the 2000 older bytes left behind it would break
    // the exact comparison. The warning is listed but not counted: four entries, 3 errors.
    WriteFile(session, 1, std::string(2000, 'z').data(), 2000);
    for (int i = 0; i < 3; ++i)
        ErrorListAdd(list, 18400, kEntryError);
    ErrorListAdd(list, 18402, kEntryWarning);
    EXPECT_EQ(ErrorListShow(list, 11800, 1), 1);
    EXPECT_EQ(Session(), "Errore\r\nErrore\r\nErrore\r\nAttenzione\r\n\r\nRiscontrati 3 errori nei dati\r\n");
}

TEST_F(Errors, WarningsOnlyDoNotRefuse) {
    // Two entries are needed to reach the listing, since one alone would become a message box.
    ErrorListAdd(list, 18402, kEntryWarning);
    ErrorListAdd(list, 18402, kEntryWarning);
    EXPECT_EQ(ErrorListShow(list, 18111, 1), 0);
    EXPECT_NE(Session().find("Riscontrati 0 errori"), std::string::npos);
}

TEST_F(Errors, ValuesFillTheTwoPlaceholders) {
    ErrorListAddValues(list, 18531, 3, 80, kEntryError);
    ErrorListAddValues(list, 18431, 4, 9, kEntryWarning); // a single "[§I]" takes the first value
    EXPECT_EQ(list.errorCount, 1);
    ErrorListShow(list, 18111, 0);
    // The second line is the text of entry 18431 with 4 filled in, not the summary: the last
    // argument is 0 and the list holds only 1 error.
    EXPECT_EQ(Session(), "Assegnare un valore compreso tra 3 e 80\r\nRiscontrati 4 errori nei dati\r\n");
}

TEST_F(Errors, LongEntriesAreCutWhenShownButKeptInTheList) {
    const std::u16string text(300, u'e');
    ErrorListAddText(list, text.data(), 300, kEntryError);
    // The second entry forces the file listing, where the first is cut to 254 characters. The list
    // still holds all 300, which is 600 bytes at two bytes each.
    ErrorListAddText(list, u"x", 1, kEntryError);
    EXPECT_EQ(list.entries[0].textBytes, 600);
    ErrorListShow(list, 18111, 0);
    EXPECT_EQ(Session(), std::string(254, 'e') + "\r\nx\r\n");
}

TEST_F(Errors, ManyMessagesGrowBothBuffersWithoutLosingAny) {
    // Numbering the texts makes a lost or repeated entry visible. Even numbers are errors and odd
    // ones warnings, so 200 entries give 100 errors.
    for (int32_t i = 1; i <= 200; ++i) {
        char16_t text[32] = u"Errore [§I]";
        const int32_t n = InsertValuesToUCString(text, 32, &i, 1);
        ErrorListAddText(list, text, n, i % 2 == 0 ? kEntryError : kEntryWarning);
    }
    EXPECT_EQ(list.count, 200);
    EXPECT_EQ(list.errorCount, 100);
    // Text positions count from 1, so the next free one is always one past the stored length.
    EXPECT_EQ(list.nextPosition, list.textLength + 1);
    EXPECT_EQ(ErrorListShow(list, 18111, 1), 1);
    const std::string listing = Session();
    // Searching backwards from position 0 can match only at the start, so this checks how the
    // listing begins.
    EXPECT_EQ(listing.rfind("Errore 1\r\nErrore 2\r\n", 0), 0u);
    EXPECT_NE(listing.find("Errore 200\r\n\r\nRiscontrati 100 errori nei dati\r\n"), std::string::npos);
}

} // namespace

} // namespace error_list_test
