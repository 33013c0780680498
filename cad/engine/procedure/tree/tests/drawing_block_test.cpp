// The drawing block: a circle whose radius is bound to the loop variable of a DO around the block
// is drawn, exported and left out by the run modes, once per pass with the pass's value.
#include <gtest/gtest.h>

#include <string>

#include "cad/engine/database/object_packing.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/object_types.h"
#include "cad/engine/database/style_record.h"
#include "cad/engine/database/view_record.h"
#include "cad/engine/exchange/selection_export.h"
#include "cad/engine/exchange/tests/mem_file.h"
#include "cad/engine/geometry/rotation.h"
#include "cad/engine/render/draw_mode.h"
#include "cad/engine/render/pen_state.h"
#include "cad/engine/render/repaint.h"
#include "cad/engine/render/tests/render_fixture.h"
#include "cad/engine/procedure/tree/tests/tree_fixture.h"
#include "cad/services/procedure_tree.h"

namespace drawing_block_test {

namespace {

using rendertest::kPixel;
using rendertest::kSide;

// Colour of a fresh raster; a pixel of another colour counts as drawn on.
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr int32_t kCentre = 100;
// Lies well outside the loop's values 1 to 10, so ink at this distance from the centre would mean
// that the binding was ignored.
constexpr int32_t kRaggioSalvato = 50;
constexpr int32_t kParametroRaggio = 7; // the first field after the frame: the circle's radius

// Copies the bytes because a field's offset in the record need not be aligned for T. The caller
// answers for the offset and for the size of T matching the field.
template <typename T> void PutAt(uint8_t* fissa, int32_t at, const T& v) {
    std::memcpy(fissa + at, &v, sizeof v);
}

// Sets up a DO from 1 to 10 around a single drawing block, with a raster on which the result can
// be read pixel by pixel.
class DrawingBlock : public treetest::ProcedureTree {
  protected:
    void SetUp() override {
        ProcedureTree::SetUp();
        dc = CreateRasterDC(kSide, kSide);
        SetDeviceGRC(module->grc, dc, 0);
        rendertest::SetWindow(module->grc, kSide, kSide);
        const double origin[3] = {0.0, 0.0, kPixel};
        SetVistaGRC(module->grc, origin, 11);
        // The variable has to exist before AddCircle, which writes its code into the circle's
        // parameter table.
        i = IntVariable(u"I");
        circle = AddCircle();
        CCADPBloccoDO* loop = Do(*root, i, "1", "10");
        block = Make<CCADPDisegno>(*loop, kNodoDisegno);
        block->objectCode = circle;
    }
    void TearDown() override {
        DeleteDC(dc);
        ProcedureTree::TearDown();
    }

    // A solid black circle at the centre of the buffer, its radius bound to I.
    int32_t AddCircle() {
        OggettoEspanso o;
        CreateOggettoTipo(o, kTipoCerchio);
        // The code equals the position at which the object is appended below, one past the current
        // count.
        o.codice = module->oggetti.count + 1;
        PutAt(o.fissa, kOffOrigine, Vettore3{kCentre, kCentre, 0});
        PutAt(o.fissa, kOffMatrice, MatriceRotazione{{1, 0, 0, 0, 1, 0, 0, 0, 1}});
        PutAt(o.fissa, kDimRiferimento, double{kRaggioSalvato});
        const LayoutOggetto* layout = LayoutTipoOggetto(kTipoCerchio);
        PutAt(o.fissa, layout->slot[kIndiceColore], RecordStileColore{0, 0});
        RecordStileLinea style;
        InitStileLinea(style);
        style.TY = 1;
        style.sp = 0;
        PutAt(o.fissa, layout->slot[kIndiceLinea], style);
        // The table has to reach up to the entry for the radius, with 64 bytes as the minimum.
        // Zeroing it leaves the six entries before that one without a variable.
        const int32_t size = std::max(64, kParametroRaggio * kDimParametro);
        Reallocate(o.parametri, size);
        std::memset(o.parametri, 0, static_cast<size_t>(size));
        o.dimParametri = size;
        o.numParametri = kParametroRaggio;
        // An entry takes three elements and fields count from 1, so field 7 starts at element 3 *
        // 6 = 18.
        o.parametri[3 * (kParametroRaggio - 1)] = i;
        DescrittoreOggetto d{};
        uint8_t* bytes = nullptr;
        Allocate(bytes, 64);
        ComprimiOggetto(o, d, bytes);
        BoxElementIns(module->oggetti, module->oggetti.count + 1, &d, bytes);
        Deallocate(bytes);
        // The code is copied out because o is terminated before the return.
        const int32_t code = o.codice;
        TerminateOggetto(o);
        return code;
    }

    // Brackets the run with the start and end calls of a repaint and passes on the result of the
    // run itself. Some tests call DrawProcesso directly instead.
    int32_t Draw() {
        const RecordRidisegno request = {0, 0, 0, 0, 0, 0, 0, 0};
        OnDrawMD(*document, *module, request);
        const int32_t result = DrawProcesso(*document, *module);
        OnDrawMDEnd(*document, *module, request);
        return result;
    }
    // World y grows upwards and raster rows grow downwards, hence the flipped row.
    bool Inked(int32_t x, int32_t y) const { return GetPixel(dc, x, kSide - 1 - y) != kWhite; }
    int32_t InkedCount() const {
        int32_t count = 0;
        for (int32_t y = 0; y < kSide; ++y)
            for (int32_t x = 0; x < kSide; ++x)
                count += GetPixel(dc, x, y) != kWhite;
        return count;
    }

    HDC dc = 0;
    int32_t i = 0;
    int32_t circle = 0;
    // Belongs to the tree, not to the fixture; tests that move it must keep it out of any parent
    // they delete.
    CCADPDisegno* block = nullptr;
};

// Pass r leaves a circle that crosses (100 + r, 100) and (100, 100 - r). All ten have to be there
// at the end, so no pass erases the one before.
TEST_F(DrawingBlock, ALoopDrawsTheObjectOncePerPassWithThePassesValue) {
    EXPECT_EQ(Draw(), 0);
    for (int32_t r = 1; r <= 10; ++r) {
        SCOPED_TRACE(r);
        EXPECT_TRUE(Inked(kCentre + r, kCentre));
        EXPECT_TRUE(Inked(kCentre, kCentre - r));
    }
    // Three pixels beyond the largest radius there must be no ink, and none at the saved radius of
    // 50 either.
    EXPECT_FALSE(Inked(kCentre + 13, kCentre));
    EXPECT_FALSE(Inked(kCentre + kRaggioSalvato, kCentre));
}

TEST_F(DrawingBlock, ModesOfInputAndPrintCollectionDrawNothingAndTheMarkedModeOnlySelectedBlocks) {
    for (int32_t mode : {kRunInputDati, kRunStampe, kRunDisegnaMarcati}) {
        SCOPED_TRACE(mode);
        EXPECT_EQ(Run(mode), 0);
        EXPECT_EQ(InkedCount(), 0);
        EXPECT_EQ(Int(i), 10); // the other blocks still run
    }
    block->flags |= kFlagNodoSelezionato;
    // The record is filled in by hand because this mode also needs flagMask, which names the flag
    // a block must carry to be drawn.
    RunRecord run;
    run.mode = kRunDisegnaMarcati;
    run.flagMask = kFlagNodoSelezionato;
    run.drawContext = document;
    run.module = module;
    EXPECT_EQ(root->Execute(run), 0);
    EXPECT_TRUE(Inked(kCentre + 10, kCentre));
}

TEST_F(DrawingBlock, ADisabledBlockOrAMissingObjectDrawsNothing) {
    block->flags |= kFlagNodoDisabilitato;
    EXPECT_EQ(Draw(), 0);
    EXPECT_EQ(InkedCount(), 0);
    // The flag is cleared so that the missing object is the only reason for the second blank
    // drawing. The circle was appended last, so no object has a code 5 higher.
    block->flags = 0;
    block->objectCode = circle + 5;
    EXPECT_EQ(Draw(), 0);
    EXPECT_EQ(InkedCount(), 0);
}

TEST_F(DrawingBlock, SteppingOntoTheBlockShowsItsObjectInvertedWhilePaused) {
    // The DO is left out: the block draws once with I = 60 (long enough sides that an inverting
    // pen leaves most of the outline inverted).
    CCADPNode* loop = root->children[0];
    // The block leaves the loop before the loop is deleted, since a deleted parent would take its
    // children along. The loop in turn leaves the root, so that no pointer to it stays behind.
    block->RemoveFromParent();
    loop->RemoveFromParent();
    delete loop;
    root->InsertChild(0, block);
    SetInt(i, 60);
    EXPECT_EQ(Draw(), 0);
    // The count of a normal drawing is the measure for the paused and the finished drawing below.
    const int32_t plain = InkedCount();
    ASSERT_GT(plain, 0);
    // A new white raster is needed, as the ink of the first drawing would otherwise be counted
    // again. The old one is detached before it is deleted.
    SetDeviceGRC(module->grc, 0, 0);
    DeleteDC(dc);
    dc = CreateRasterDC(kSide, kSide);
    SetDeviceGRC(module->grc, dc, 0);

    treetest::ScriptedFrame frame(*module);
    treetest::ShowIn(*root, &frame);
    // A single answer is enough: the run pauses at the block and then goes on to the end.
    frame.script = {kDebugGo};
    int32_t inkedWhilePaused = 0;
    frame.onPause = [&] {
        // The raster has to be counted during the pause, because the inverted display is gone once
        // the run is over.
        if (frame.pausedNode == block) inkedWhilePaused = InkedCount();
    };
    frame.debugState = kDebugStep;
    EXPECT_EQ(Draw(), 0);
    // Half is the limit because pixels inverted twice turn white again where strokes overlap.
    EXPECT_GT(inkedWhilePaused, plain / 2);
    // The same count as in the normal drawing shows that the highlight left no marks behind.
    EXPECT_EQ(InkedCount(), plain);
}

TEST_F(DrawingBlock, OnlyAScreenDrawingStopsAtTheInterruptionFlag) {
    CCADPNode* loop = root->children[0];
    block->RemoveFromParent();
    loop->RemoveFromParent();
    delete loop;
    root->InsertChild(0, block);
    struct Row {
        int32_t purpose;
        int32_t result;
    };
    // The flag is raised in all three rows, but only the screen purpose turns it into
    // kRunInterrotto; the other two finish with 0.
    for (const Row& row :
         {Row{kScopoVisualizza, kRunInterrotto}, Row{kScopoMetafile, 0}, Row{kScopoEsplodi, 0}}) {
        SCOPED_TRACE(row.purpose);
        rendertest::SetField<int32_t>(module->grc, kGRCScopo, row.purpose);
        // Raised again for each row, so that no row depends on what the previous run did to the
        // flag.
        int32_t stop = 1;
        StoreValueGRC(*module, &stop, kGRCValoreStop);
        EXPECT_EQ(DrawProcesso(*document, *module), row.result);
    }
}

TEST_F(DrawingBlock, ADrawRunErrorIsLeftInTheViewRecord) {
    Assign(*root, i, "1 / 0");
    // The division by zero is not in the return value, which is 0. A caller has to look at the
    // stop and error values of the view.
    EXPECT_EQ(DrawProcesso(*document, *module), 0);
    int32_t stop = 0, error = 0;
    LoadValueGRC(*module, &stop, kGRCValoreStop);
    LoadValueGRC(*module, &error, kGRCValoreErrore);
    EXPECT_EQ(stop, 1);
    EXPECT_EQ(error, kRunDivisioneZero);
}

TEST_F(DrawingBlock, AnExportWritesOneCirclePerPass) {
    gif_test::MemFile file;
    const double base[3] = {0, 0, 0};
    // The selection holds one object code, yet ten circles are expected, because the export runs
    // the loop around the block.
    EsportaGIFKE(*document, *module, &circle, 1, file.fd(), base, 0.1, 0.1);
    const std::string text = file.Contents();
    int32_t circles = 0;
    // CIRCLEARC also begins with CIRCLE, so a match counts only if the nine characters there are
    // not CIRCLEARC.
    for (size_t at = text.find("CIRCLE"); at != std::string::npos; at = text.find("CIRCLE", at + 1))
        circles += text.compare(at, 9, "CIRCLEARC") != 0;
    EXPECT_EQ(circles, 10);
}

TEST_F(DrawingBlock, TheTreeBlockSavesAndReloadsByteIdentical) {
    // Hides the fixture's node pointer of the same name; here it is the buffer of saved bytes.
    void* block = nullptr;
    int32_t size = 0;
    SaveProcessoTree(*module, block, size);
    // The bytes are copied because the buffer is freed, and the variable reused, before the
    // comparison.
    const std::vector<uint8_t> first(static_cast<uint8_t*>(block), static_cast<uint8_t*>(block) + size);
    LoadProcessoTree(*module, block, size);
    // The buffer is the caller's to free, and only after the load that reads from it.
    Deallocate(block);
    SaveProcessoTree(*module, block, size);
    const std::vector<uint8_t> second(static_cast<uint8_t*>(block), static_cast<uint8_t*>(block) + size);
    Deallocate(block);
    EXPECT_EQ(first, second);
    // Equal bytes alone would not show that the reloaded tree works, so it is also drawn, and the
    // circle of the last pass has to appear.
    EXPECT_EQ(Draw(), 0);
    EXPECT_TRUE(Inked(kCentre + 10, kCentre));
}

} // namespace

} // namespace drawing_block_test
