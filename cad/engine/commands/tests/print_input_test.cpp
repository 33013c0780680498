/*
 * Drives the print command through the job fixture, then checks the page arithmetic by itself. The
 * PrintJob tests put a paper size into the module, start a command with Start, feed it pointer
 * events with At and read the outcome back from the settings stored in the module. Start zeroes
 * the job record and At carries on with it, so a command that asks for points needs Start first.
 * The remaining tests need no document: they call ColoreFoglio, or fill a PrintSettingsBlock by
 * hand and ask PagineStampa and PaginaStampa about it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "cad/engine/commands/print_input.h"
#include "cad/engine/commands/tests/job_fixture.h"
#include "cad/engine/database/engine_values.h"
#include "cad/engine/database/print_settings.h"
#include "testsupport/fatal_recorder.h"

namespace print_input_test {

namespace {

class PrintJob : public jobtest::JobFixture {
  protected:
    static void Routine(RecordDocumento& d, RecordModulo& m, RecordInput& r, EventoJob& e) { InputStampa(d, m, r, e); }
    int32_t Start(int32_t command, int32_t sub = 0) {
        // A zeroed record makes a command begin at its first step, whatever an earlier command of
        // the same test left in it.
        bytes.assign(sizeof(RecordInput), 0);
        return Send(Routine, kJobEventStart, command, 0, 0, sub);
    }
    // The pointer at a world point: a button goes down where the pointer has moved to, as in a view.
    int32_t At(int32_t param, double x, double y) {
        if (param != kMouseMove) SendAt(Routine, kJobEventMouse, kMouseMove, x, y);
        return SendAt(Routine, kJobEventMouse, param, x, y);
    }
    PrintSettingsBlock Settings() const { return LoadPrintSettings(*module); }
    void SetPaper(double width, double height) {
        // Settings returns a copy, so the change reaches the module through the store below;
        // loading the whole block first keeps the other fields.
        PrintSettingsBlock s = Settings();
        s.paperWidth = width;
        s.paperHeight = height;
        StorePrintSettings(*module, s);
    }
};

TEST_F(PrintJob, AModulePrintedForTheFirstTimeFitsTheViewWindowCentredOnTheSheet) {
    // The view shows about 0.1056 x 0.0788 world units; the sheet is 0.2 x 0.1 m.
    SetPaper(0.2, 0.1);
    EXPECT_EQ(Start(kStampaInizio), kJobAnswerFinished);
    const PrintSettingsBlock s = Settings();
    double x0, y0, x1, y1;
    Window(x0, y0, x1, y1);
    EXPECT_EQ(s.windowMode, 1);
    EXPECT_EQ(s.scaleMode, 1);
    EXPECT_DOUBLE_EQ(s.effectiveWindow[2], x1);
    // The height ratio is the larger: the window fits by its height.
    EXPECT_DOUBLE_EQ(s.fitRatio, (y1 - y0) / 0.1);
    // With a height of about 0.0788 the ratio is 0.788, against 0.1056 / 0.2 = 0.528 for the
    // width, which gives a scale of about 1.27 paper units per world unit.
    EXPECT_DOUBLE_EQ(s.printScale, 1 / s.fitRatio);
    // Half the sheet, 0.1 m, is about 0.0788 world units at that scale. The whole sheet is then
    // 0.158 wide against a window of 0.106, so its origin lies left of x0.
    EXPECT_NEAR(s.paperOrigin[0] + 0.1 / s.printScale, (x0 + x1) / 2, 1e-12);
    EXPECT_NEAR(s.paperOrigin[1], y0, 1e-12);
    EXPECT_EQ(PagineStampa(s), 1);
}

TEST_F(PrintJob, CancelRestoresTheSettingsSavedAtTheStart) {
    SetPaper(0.2, 0.1);
    uint8_t saved[kSizePrintSettings];
    // Taken before the start command, which itself changes the block: cancelling has to undo that
    // change as well as the later edits.
    std::memcpy(saved, module->stampa, sizeof saved);
    Start(kStampaInizio); // fills in the window and modes
    PrintSettingsBlock s = Settings();
    s.scaleMode = 2;
    s.fixedScale = 50;
    s.switchC = 2;
    s.backgroundColour = 0x123456;
    StorePrintSettings(*module, s);
    // Start has zeroed the record again, so the settings to go back to cannot come from it.
    EXPECT_EQ(Start(kStampaAnnulla), kJobAnswerFinished);
    EXPECT_EQ(std::memcmp(saved, module->stampa, sizeof saved), 0);
    EXPECT_EQ(ValoriPRO().stampaAccettata, 0);
    Start(kStampaAccetta);
    EXPECT_EQ(ValoriPRO().stampaAccettata, 1);
}

TEST_F(PrintJob, TwoCornersPickThePrintRectangleAndARightClickStoresNothing) {
    SetPaper(0.2, 0.1);
    EXPECT_EQ(Start(kStampaRiquadro), kJobAnswerGoOn);
    EXPECT_EQ(record().promptId, 11473);
    // Ctrl held in a corner step applies the document's common point options.
    EXPECT_EQ(record().inputModes, document.liste[0].codici);
    EXPECT_EQ(record().inputModeCount, document.liste[0].numero);
    At(kMouseLeft, 0.01, 0.02);
    EXPECT_EQ(record().promptId, 11474);
    EXPECT_EQ(record().inputModes, document.liste[0].codici);
    At(kMouseMove, 0.05, 0.05);
    EXPECT_EQ(record().previewShown, 1);
    EXPECT_EQ(At(kMouseLeft, 0.06, 0.05), kJobAnswerFinished);
    EXPECT_EQ(record().inputModes, nullptr);
    PrintSettingsBlock s = Settings();
    EXPECT_NEAR(s.printRect[0], 0.01, jobtest::kPixel);
    EXPECT_NEAR(s.printRect[1], 0.02, jobtest::kPixel);
    EXPECT_NEAR(s.printRect[2], 0.06, jobtest::kPixel);
    EXPECT_NEAR(s.printRect[3], 0.05, jobtest::kPixel);

    const auto before = Pixels();
    Start(kStampaRiquadro);
    At(kMouseLeft, 0.03, 0.03);
    At(kMouseMove, 0.07, 0.07);
    // The answer is the same as for an accepted rectangle; what tells the two apart is the stored
    // printRect.
    EXPECT_EQ(At(kMouseRight, 0.07, 0.07), kJobAnswerFinished);
    EXPECT_EQ(std::memcmp(Settings().printRect, s.printRect, sizeof s.printRect), 0);
    // The marker of the accepted corner stays (the next repaint removes it); the shading is gone.
    int changed = 0;
    const auto after = Pixels();
    for (size_t i = 0; i < after.size(); ++i)
        changed += after[i] != before[i];
    // Shading left between the two points would cover 0.04 x 0.04 world units, about a fifth of
    // the view; the limit leaves room for the small marker.
    EXPECT_LT(changed, 40);
}

TEST_F(PrintJob, APointMovesTheSheet) {
    SetPaper(0.2, 0.1);
    EXPECT_EQ(Start(kStampaFoglio, kStampaFoglioPunto), kJobAnswerGoOn);
    EXPECT_EQ(record().promptId, 11457);
    EXPECT_EQ(At(kMouseLeft, 0.04, 0.03), kJobAnswerFinished);
    EXPECT_NEAR(Settings().paperOrigin[0], 0.04, jobtest::kPixel);
    EXPECT_NEAR(Settings().paperOrigin[1], 0.03, jobtest::kPixel);
}

TEST_F(PrintJob, UnknownCommandsReachTheFatalPath) {
    testsupport::FatalErrorRecorder fatal;
    Start(100999);
    EXPECT_EQ(fatal.last(), "InputStampa");
    // A known command with a subcommand of 0 fails in the inner routine, so the recorder holds
    // another name.
    Start(kStampaFoglio, 0);
    EXPECT_EQ(fatal.last(), "InputStampa_Comandi");
}

TEST_F(PrintJob, TheFrameDrawnTwiceLeavesTheViewAsItWas) {
    SetPaper(0.05, 0.04);
    Start(kStampaInizio);
    const auto before = Pixels();
    DisegnaFinestraStampa(document, *module, kFrameWindow | kFrameSheet);
    // Without this check a function that draws nothing would pass the test.
    EXPECT_NE(Pixels(), before);
    DisegnaFinestraStampa(document, *module, kFrameWindow | kFrameSheet);
    EXPECT_EQ(Pixels(), before);
    PrintSettingsBlock s = Settings();
    s.printFrameOff = 1;
    StorePrintSettings(*module, s);
    DisegnaFinestraStampa(document, *module, kFrameWindow | kFrameSheet);
    EXPECT_EQ(Pixels(), before);
}

// Components adding up to 80 still turn grey, each becoming 0x64, while a sum of 100 leaves the
// colour alone. The top byte is carried over.
TEST(PrintSheet, TheFrameColourOfADarkBackgroundIsGrey) {
    EXPECT_EQ(ColoreFoglio(0x000000), 0x646464);
    EXPECT_EQ(ColoreFoglio(0x500000), 0x646464); // dark blue (0, 0, 80)
    EXPECT_EQ(ColoreFoglio(0x01000000), 0x01646464);
    EXPECT_EQ(ColoreFoglio(0x000064), 0x000064); // components adding up to 100
    EXPECT_EQ(ColoreFoglio(0xFFFFFF), 0xFFFFFF);
}

// Page breaks: the print window at a scale over sheets of a size.
TEST(PrintPages, TheWindowTakesTheSheetsOfTheGridItTouches) {
    struct Case {
        const char* name;
        double window[4];
        double paper[2];
        double scale; // paper per world
        double origin[2];
        int32_t pages;
        double firstPage[4]; // world rectangle printed on page 1 (top-left sheet)
        double lastPage[4];
    };
    // In the second case a sheet is 0.2 / 0.02 = 10 by 0.1 / 0.02 = 5 world units. From the origin
    // (-2, -2) its edges fall at x = 8 and y = 3 inside the window, giving two columns and two
    // rows. Page 1 is the top-left sheet and the last page the bottom-right one. A window ending
    // exactly on a sheet edge opens no further column: 20 / 10 gives two.
    const Case cases[] = {
        {"fits on one sheet", {0, 0, 10, 5}, {0.2, 0.1}, 0.02, {0, 0}, 1, {0, 0, 10, 5}, {0, 0, 10, 5}},
        {"sheet moved off the window", {0, 0, 10, 5}, {0.2, 0.1}, 0.02, {-2, -2}, 4, {0, 3, 8, 5}, {8, 0, 10, 3}},
        {"A4 landscape at 1:100", {0, 0, 40, 20}, {0.297, 0.21}, 0.01, {0, 0}, 2, {0, 0, 29.7, 20}, {29.7, 0, 40, 20}},
        {"A4 portrait at 1:100", {0, 0, 40, 30}, {0.21, 0.297}, 0.01, {0, 0}, 4, {0, 29.7, 21, 30}, {21, 0, 40, 29.7}},
        {"ends exactly on a sheet edge", {0, 0, 20, 10}, {0.1, 0.1}, 0.01, {0, 0}, 2, {0, 0, 10, 10}, {10, 0, 20, 10}},
        // Sheets of 21 x 14.85 from (-5, -5): two columns, three rows; the top-left sheet shows
        // the window's upper-left strip.
        {"A3 at 1:50 from a moved sheet", {-10, -10, 10, 10}, {0.42, 0.297}, 0.02, {-5, -5}, 6,
         {-10, 9.85, -5, 10}, {-5, -10, 10, -5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrintSettingsBlock s{};
        std::memcpy(s.effectiveWindow, c.window, sizeof c.window);
        s.paperWidth = c.paper[0];
        s.paperHeight = c.paper[1];
        s.printScale = c.scale;
        s.paperOrigin[0] = c.origin[0];
        s.paperOrigin[1] = c.origin[1];
        ASSERT_EQ(PagineStampa(s), c.pages);
        // The world rectangle of a page: its sheet cut to the window, as the view prints it.
        auto printed = [&](int32_t page, double (&box)[4]) {
            RecordStampa r{};
            ASSERT_TRUE(PaginaStampa(s, page, r));
            EXPECT_DOUBLE_EQ(r.scala, c.scale);
            const double w = r.carta[0] / r.scala, h = r.carta[1] / r.scala;
            // Cuts the sheet to the window: one that spans -2 to 8 across is printed from 0 to 8.
            box[0] = std::max(r.origine[0], c.window[0]);
            box[1] = std::max(r.origine[1], c.window[1]);
            box[2] = std::min(r.origine[0] + w, c.window[2]);
            box[3] = std::min(r.origine[1] + h, c.window[3]);
        };
        double first[4], last[4];
        printed(1, first);
        printed(c.pages, last);
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(first[i], c.firstPage[i], 1e-9) << i;
            EXPECT_NEAR(last[i], c.lastPage[i], 1e-9) << i;
        }
        RecordStampa none{};
        EXPECT_FALSE(PaginaStampa(s, c.pages + 1, none));
        EXPECT_FALSE(PaginaStampa(s, 0, none));
    }
}

TEST(PrintPages, ADegenerateSheetPrintsOnePage) {
    PrintSettingsBlock s{};
    s.effectiveWindow[2] = 100;
    s.effectiveWindow[3] = 100;
    // The paper size is still 0 here, so dividing by it gives no usable count; one page is the
    // answer.
    s.printScale = 1;
    EXPECT_EQ(PagineStampa(s), 1);
    s.paperWidth = 1e-12;
    s.paperHeight = 1e-12;
    // Sheets this small would need 1e14 columns, more than an int32_t holds, so the count has to
    // be limited.
    EXPECT_LE(PagineStampa(s), 9999);
}

} // namespace

} // namespace print_input_test
