// The draw-control and print blocks in runs of their tree, and the code texts of the file,
// run-program, draw-control and print blocks.
#include <gtest/gtest.h>

#include "cad/engine/render/tests/render_fixture.h"
#include "cad/engine/procedure/tree/action_blocks.h"
#include "cad/engine/procedure/tree/action_host.h"
#include "cad/engine/procedure/tree/code_text.h"
#include "cad/engine/procedure/tree/file_block.h"
#include "cad/engine/procedure/tree/tests/tree_fixture.h"
#include "cad/services/message_peek.h"

namespace action_blocks_test {

namespace {

using treetest::ProcedureTree;
using treetest::ScriptedFrame;

// The hook is a plain function with no test object to keep state in, so the count lives here.
// Nothing resets it between tests: a test sets it to 0 before the run it measures.
int g_peeks = 0;

// Esc waits from the third look on.
int32_t EscapeOnThirdPeek(void*, uintptr_t, uint32_t, uint32_t, uint32_t) {
    // The count goes up before the comparison, so looks 1 and 2 answer 0 and look 3 answers 1. A
    // wait that ends at the first 1 therefore leaves g_peeks at exactly 3.
    return ++g_peeks >= 3 ? 1 : 0;
}

// Gives the module's grc a raster to draw on, so that a test can run the tree and then read back
// single pixels or the grc's own state.
class ActionBlocks : public ProcedureTree {
  protected:
    // The base class comes first because the module and its grc are used right after it.
    void SetUp() override {
        ProcedureTree::SetUp();
        ASSERT_NE(module->grc, nullptr);
        dc = CreateRasterDC(rendertest::kSide, rendertest::kSide);
        SetDeviceGRC(module->grc, dc, 0);
        rendertest::SetWindow(module->grc, rendertest::kSide, rendertest::kSide);
        const double origin[3] = {0.0, 0.0, rendertest::kPixel};
        SetVistaGRC(module->grc, origin, 11);
    }
    // The device is detached before the DC is deleted, so the grc never holds a deleted handle.
    // The base class goes last because the module is still needed here.
    void TearDown() override {
        SetDeviceGRC(module->grc, 0, 0);
        DeleteDC(dc);
        ProcedureTree::TearDown();
    }
    // The meaning of value depends on the kind: the length of the wait for kControlloPausa, the
    // clear-everything switch for kControlloRiquadro.
    CCADPDrawControl* Control(int32_t kind, int32_t value = 0) {
        auto* block = Make<CCADPDrawControl>(*root, kNodoDrawControl);
        block->controlKind = kind;
        block->controlValue = value;
        return block;
    }
    int32_t ColourMode() const { return rendertest::Field<int32_t>(module->grc, kGRCModoColore); }
    void SetRedrawFlag(int32_t on) { StoreValueGRC(*module, &on, 1); }

    HDC dc = 0;
};

// The colour mode outlives a run, so each step starts from what the previous one left.
TEST_F(ActionBlocks, DrawControlSwitchesEraseModeOnlyWhileDrawing) {
    Control(kControlloCancella);
    ASSERT_EQ(Run(kRunDisegna), 0);
    EXPECT_EQ(ColourMode(), 2); // background colour
    // The tree now holds both blocks. The run sets mode 2 and then 1, so the later block decides
    // the final mode.
    Control(kControlloDisegna);
    ASSERT_EQ(Run(kRunDisegnaSempre), 0);
    EXPECT_EQ(ColourMode(), 1); // objects' colours again
    // Emptying the tree leaves the grc at mode 1. The export run meets the erase block alone, and
    // a switch to 2 would show.
    root->ResetToEmpty();
    Control(kControlloCancella);
    ASSERT_EQ(Run(kRunEsporta), 0);
    EXPECT_EQ(ColourMode(), 1);
}

// The long pause is there to be cut short: the run has to end through the hook, at its third look,
// and not because the time ran out.
TEST_F(ActionBlocks, PauseWaitsOnlyAfterRedrawAndEscEndsIt) {
    Control(kControlloPausa, 60000);
    const CADPeekMessageHook previous = SetCADPeekMessageHook(EscapeOnThirdPeek);
    g_peeks = 0;
    EXPECT_EQ(Run(kRunDisegna), 0); // not the repaint of View > Redraw
    EXPECT_EQ(g_peeks, 0);
    SetRedrawFlag(1);
    EXPECT_EQ(Run(kRunDisegna), kRunInterrotto);
    EXPECT_EQ(g_peeks, 3);
    // The short pause runs without the Esc hook and has to end by itself. Its result is 0, because
    // a pause that runs its full length is no interruption.
    SetCADPeekMessageHook(previous);
    root->ResetToEmpty();
    Control(kControlloPausa, 30);
    EXPECT_EQ(Run(kRunDisegna), 0);
}

TEST_F(ActionBlocks, ClearRectangleFillsWithTheBackgroundColour) {
    // Blue differs from the white of the untouched raster, so a filled pixel can be told from an
    // unfilled one.
    int32_t background = static_cast<int32_t>(RGB(0, 0, 255));
    StoreValueGRC(*module, &background, 101);
    const COLORREF white = RGB(255, 255, 255);
    // World (x, y) lands on pixel (x, 199 - y).
    CCADPDrawControl* block = Control(kControlloRiquadro, 0);
    // The corners are given with x1 greater than x2, so the block has to put them in order. The
    // filled area is x 10 to 50 and pixel rows 119 to 179, both ends included: column 51 and row
    // 118 stay white.
    block->x1 = 50;
    block->y1 = 20;
    block->x2 = 10;
    block->y2 = 80;
    ASSERT_EQ(Run(kRunDisegna), 0);
    EXPECT_EQ(GetPixel(dc, 10, 199 - 80), static_cast<COLORREF>(background));
    EXPECT_EQ(GetPixel(dc, 50, 199 - 20), static_cast<COLORREF>(background));
    EXPECT_EQ(GetPixel(dc, 51, 199 - 20), white);
    EXPECT_EQ(GetPixel(dc, 30, 199 - 81), white);
    // With value 1 the corners no longer count. Opposite corners of the raster, both outside the
    // rectangle, take the background colour.
    block->controlValue = 1; // "Cancella tutto"
    ASSERT_EQ(Run(kRunDisegna), 0);
    EXPECT_EQ(GetPixel(dc, 0, 0), static_cast<COLORREF>(background));
    EXPECT_EQ(GetPixel(dc, rendertest::kSide - 1, rendertest::kSide - 1), static_cast<COLORREF>(background));
}

// The print block stands before the assignment in the loop body, so N tells how many passes got
// beyond it.
TEST_F(ActionBlocks, PrintBlocksAreListedPerExecutionAndStopTheirTurnOfThePrint) {
    ScriptedFrame frame(*module);
    const int32_t i = IntVariable(u"I");
    const int32_t n = IntVariable(u"N");
    CCADPBloccoDO* loop = Do(*root, i, "1", "3");
    auto* print = Make<CCADPStampa>(*loop, kNodoStampa);
    Assign(*loop, n, "I");
    treetest::ShowIn(*root, &frame);
    ASSERT_EQ(Run(kRunStampe), 0);
    EXPECT_EQ(frame.printBlocks.size(), 3u);
    // The second print stops the drawing at the block's second execution.
    frame.stopNode = print;
    // One execution is passed over. In pass 1 the print lets the run go on and N becomes 1; in
    // pass 2 it stops the run before the assignment, so N is still 1.
    print->skipCount = 1;
    EXPECT_EQ(Run(kRunDisegna), kRunStopBlocco);
    EXPECT_EQ(Int(n), 1);
    // The frame still names this block as the stop node, but a disabled block is not executed and
    // the loop runs to its end.
    print->flags |= kFlagNodoDisabilitato;
    EXPECT_EQ(Run(kRunDisegna), 0);
}

// The program's printer as the print blocks see it: a printer named "" is no usable printer.
class PrinterHost : public ProcedureActionHost {
  public:
    // The overrides from here to ReleaseProgram start nothing and refuse consent; the checks of
    // this test rest on the printer methods below them.
    std::string DocumentPath() override { return {}; }
    void Separators(char&, char&) override {}
    bool AskConsent(const ActionRequest&) override { return false; }
    void ConsentsPending() override {}
    int32_t StartProgram(const std::string&, const std::string&, const std::string&) override { return 0; }
    bool OpenWithDesktop(const std::string&) override { return false; }
    bool WaitProgram(int32_t, int32_t) override { return true; }
    void ReleaseProgram(int32_t) override {}
    void GetPrinterBlocks(std::vector<uint8_t>& n, std::vector<uint8_t>& m) override {
        n = names;
        m = mode;
    }
    bool SetPrinterBlocks(const std::vector<uint8_t>& n, const std::vector<uint8_t>& m) override {
        // An empty name block is refused before either member changes, so names and mode are
        // replaced together or not at all.
        if (n.empty()) return false;
        names = n;
        mode = m;
        return true;
    }
    void SetProcedurePrinting(bool on) override { printing = on; }

    // One byte is enough because the blocks are compared whole: 'A' is the printer before the
    // print, 'B' the block's own, 'C' the one chosen while printing.
    std::vector<uint8_t> names{'A'}, mode{1};
    bool printing = false;
};

TEST_F(ActionBlocks, PrintSettingsAreInstalledAndPutBack) {
    PrinterHost host;
    // The host is a local object, so the previous one has to be set again before this function
    // returns.
    ProcedureActionHost* previous = SetProcedureActionHost(&host);
    CCADPStampa print(true);
    print.pageRecord.assign(kDimPageRecord, 7);
    print.devNames = {'B'};
    print.devMode = {2};
    std::fill(std::begin(module->stampa), std::end(module->stampa), uint8_t{1});
    // The failed print has to come first. A successful one writes 9 and 'C' into the block, after
    // which the checks for 7 and 'B' following the installation would no longer hold.
    for (const int32_t result : {0, 1}) {
        SCOPED_TRACE(result);
        print.InstallPrintSettings(*module);
        EXPECT_EQ(module->stampa[0], 7);
        EXPECT_EQ(host.names, std::vector<uint8_t>{'B'});
        EXPECT_TRUE(host.printing);
        // What the user chooses while printing.
        module->stampa[0] = 9;
        host.names = {'C'};
        // The call receives only the module and the result, so the former page record (1) and
        // printer ('A') must have been kept since InstallPrintSettings. They come back whatever
        // the result.
        print.RestorePrintSettings(*module, result);
        EXPECT_EQ(module->stampa[0], 1);
        EXPECT_EQ(host.names, std::vector<uint8_t>{'A'});
        EXPECT_FALSE(host.printing);
        // Only a print that succeeded changes the block.
        EXPECT_EQ(print.pageRecord[0], result == 1 ? 9 : 7);
        EXPECT_EQ(print.devNames, std::vector<uint8_t>{static_cast<uint8_t>(result == 1 ? 'C' : 'B')});
    }
    SetProcedureActionHost(previous);
}

TEST_F(ActionBlocks, CodeTexts) {
    ScriptedFrame frame(*module);
    const int32_t codes[] = {IntVariable(u"A"), IntVariable(u"B"), IntVariable(u"C"), IntVariable(u"D")};
    auto* file = Make<CCADPFile>(*root, kNodoFile);
    file->fileName = "dati.txt";
    // Four variables are one more than the text lists: A, B and C appear, and D is replaced by the
    // dots.
    for (const int32_t code : codes)
        file->items.push_back(CCADPFile::Item{code, 8, {}});
    auto* program = Make<CCADPExecute>(*root, kNodoExecute);
    program->fileName = "eco.sh";
    program->commandLine = "a b";
    program->comment = "avvio";
    auto* pause = Control(kControlloPausa, 500);
    auto* clear = Control(kControlloRiquadro, 1);
    auto* print = Make<CCADPStampa>(*root, kNodoStampa);
    treetest::ShowIn(*root, &frame);
    EXPECT_EQ(file->GetCodeText(), "Lettura dati.txt(A,B,C...)");
    file->direction = kFileScrittura;
    // Only the item for A is left, so the list ends without dots.
    file->items.resize(1);
    EXPECT_EQ(file->GetCodeText(), "Scrittura dati.txt(A)");
    EXPECT_EQ(program->GetCodeText(), "eco.sh a b");
    EXPECT_EQ(pause->GetCodeText(), "Pausa(500)");
    EXPECT_EQ(clear->GetCodeText(), "Cancella riquadro");
    EXPECT_EQ(print->GetCodeText(), "Stampa");
    // The switch is global. It is turned off again at the end, so that other tests get their texts
    // without comments.
    SetProcedureShowComments(true);
    EXPECT_EQ(program->GetCodeText(), "eco.sh a b         // avvio");
    SetProcedureShowComments(false);
}

} // namespace

} // namespace action_blocks_test
