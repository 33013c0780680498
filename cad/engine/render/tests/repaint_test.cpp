/*
 * Runs repaints of a small document into a 200 x 200 buffer and checks pixels, hit flags, stop
 * flags and damaged-data counters. AddLine and AddInstance build objects and pass them to Insert,
 * which packs them into a module; Draw brackets one DisegnaOggettoCDM call per position between
 * OnDrawMD and OnDrawMDEnd. Picking uses the same drawing call with another purpose and a pick box
 * in the view record, so that record carries both the settings and the results. Tests of damaged
 * data clear the counters first and record fatal errors, because such data must be counted and not
 * end the program.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "cad/services/message_peek.h"
#include "cad/engine/database/box.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/module_store.h"
#include "cad/engine/database/object_packing.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/object_types.h"
#include "cad/engine/database/standard_styles.h"
#include "cad/engine/database/style_record.h"
#include "cad/engine/geometry/element_list_geometry.h"
#include "cad/engine/geometry/rotation.h"
#include "cad/engine/render/curve_drawers.h"
#include "cad/engine/render/data_report.h"
#include "cad/engine/render/dispatch.h"
#include "cad/engine/render/draw_mode.h"
#include "cad/engine/render/repaint.h"
#include "cad/engine/render/tests/dimension_objects.h"
#include "cad/engine/render/tests/render_fixture.h"
#include "testsupport/fatal_recorder.h"

namespace repaint_test {

namespace {

using rendertest::Field;
using rendertest::kPixel;
using rendertest::kSide;
using rendertest::MakeBox;
using rendertest::SetField;
using rendertest::Stored;

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

template <typename T> void PutAt(uint8_t* fissa, int32_t at, const T& v) {
    std::memcpy(fissa + at, &v, sizeof v);
}

// Packs an object into the module's object table.
void Insert(RecordModulo& module, OggettoEspanso& o, const Limiti* extents = nullptr) {
    o.codice = module.oggetti.count + 1;
    DescrittoreOggetto d{};
    uint8_t* block = nullptr;
    Allocate(block, 64);
    ComprimiOggetto(o, d, block);
    // The cached extents sit at the very start of the packed block, so a test can plant false ones
    // that disagree with the geometry. This has to come after ComprimiOggetto, which fills the
    // block, and before the block goes into the table.
    if (extents) std::memcpy(block, extents, sizeof *extents);
    BoxElementIns(module.oggetti, module.oggetti.count + 1, &d, block);
    Deallocate(block);
}

void Frame(OggettoEspanso& o, const Vettore3& origin, const MatriceRotazione& M) {
    PutAt(o.fissa, kOffOrigine, origin);
    PutAt(o.fissa, kOffMatrice, M);
}

MatriceRotazione Identity() {
    return MatriceRotazione{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
}

void AddLine(RecordModulo& module, double x1, double y1, double x2, double y2, int32_t layer = 0,
             uint8_t ty = 1, const Limiti* extents = nullptr, int32_t lineStyleCode = 0) {
    OggettoEspanso o;
    CreateOggettoTipo(o, kTipoRetta);
    o.layer = layer;
    Frame(o, {x1, y1, 0}, Identity());
    PutAt(o.fissa, kDimRiferimento, Vettore3{x2 - x1, y2 - y1, 0});
    const LayoutOggetto* layout = LayoutTipoOggetto(kTipoRetta);
    PutAt(o.fissa, layout->slot[kIndiceColore], RecordStileColore{0, 0});
    RecordStileLinea style;
    InitStileLinea(style);
    style.TY = ty;
    style.sp = 0;
    PutAt(o.fissa, layout->slot[kIndiceLinea], style);
    // The reference picks the style: 0 uses the one written above, a code found in the module's
    // table uses that entry, and a code that is missing there falls back to the object's own
    // style.
    PutAt(o.fissa, layout->riferimento[kIndiceLinea], lineStyleCode);
    Insert(module, o, extents);
    TerminateOggetto(o);
}

void AddInstance(RecordModulo& module, const RecordModulo& shown, const Vettore3& origin, double angle,
                 double scale) {
    OggettoEspanso o;
    CreateOggettoTipo(o, kTipoModulo);
    MatriceRotazione M;
    MatRotazLA(M, angle, 1);
    Frame(o, origin, M);
    PutAt(o.fissa, kOffModuloScala, Vettore3{scale, scale, scale});
    // The shown module is named by its type and code, not by a pointer, so an object can refer to
    // the very module that holds it.
    PutAt(o.fissa, kOffModuloTipo, shown.tipo);
    PutAt(o.fissa, kOffModuloCodice, shown.codice);
    Insert(module, o);
    TerminateOggetto(o);
}

class Repaint : public ::testing::Test {
  protected:
    void SetUp() override {
        CreateDocumento(document);
        InsertNewModulo(document, drawing, kModuloDisegno, u"Disegno");
        ASSERT_NE(drawing, nullptr);
        InsertNewModulo(document, block, kModuloBlocco, u"Blocco");
        ASSERT_NE(block, nullptr);
        dc = CreateRasterDC(kSide, kSide);
        // Only the drawing's view record gets a device. The block reaches the buffer through an
        // instance, drawn with the drawing's record.
        SetDeviceGRC(drawing->grc, dc, 0);
        rendertest::SetWindow(drawing->grc, kSide, kSide);
        const double origin[3] = {0.0, 0.0, kPixel};
        SetVistaGRC(drawing->grc, origin, 11);
    }
    void TearDown() override {
        DeleteDC(dc);
        TerminateDocumento(document);
    }
    void Draw(RecordModulo& module, int32_t kind = 0, int32_t interrupt = 0) {
        const RecordRidisegno request = {kind, interrupt, 0, 0, 0, 0, 0, 0};
        OnDrawMD(document, module, request);
        for (int32_t p = 1; p <= module.oggetti.count; ++p) {
            DisegnaOggettoCDM(document, module, p);
            if (Field<int32_t>(module.grc, kGRCStop) == 1) break;
        }
        // Runs after a stop as well, since the end of the pass clears the stop flag and releases
        // the depth buffer.
        OnDrawMDEnd(document, module, request);
    }
    int32_t Inked() const {
        int32_t count = 0;
        for (int32_t y = 0; y < kSide; ++y)
            for (int32_t x = 0; x < kSide; ++x)
                if (GetPixel(dc, x, y) != kWhite) ++count;
        return count;
    }
    RecordDocumento document{};
    RecordModulo* drawing = nullptr;
    RecordModulo* block = nullptr;
    HDC dc = 0;
};

TEST_F(Repaint, LinesOfAModuleLandOnTheirRows) {
    AddLine(*drawing, 10, 50, 150, 50);
    AddLine(*drawing, 100, 10, 100, 190);
    Draw(*drawing);
    // World y = 50 is row 199 - 50 = 149. Row 148 staying white shows that a line of width 0 does
    // not spread to that side.
    EXPECT_EQ(GetPixel(dc, 20, 149), kBlack);
    EXPECT_EQ(GetPixel(dc, 20, 148), kWhite);
    EXPECT_EQ(GetPixel(dc, 100, 30), kBlack);
    EXPECT_EQ(Field<int32_t>(drawing->grc, kGRCStop), 0);
}

TEST_F(Repaint, HiddenLayerIsNeitherDrawnNorHit) {
    // Bit 0 of the layer flags hides the layer. The pick box below lies across the line, so the
    // missing hit can only come from the layer.
    drawing->layer[IndiceLayer(5)].flags |= 1;
    AddLine(*drawing, 10, 50, 150, 50, 5);
    Draw(*drawing);
    EXPECT_EQ(Inked(), 0);
    SetField<int32_t>(drawing->grc, kGRCScopo, kScopoTocca);
    const BoxQuattroAngoli pick = MakeBox(40, 40, 60, 60);
    std::memcpy(drawing->grc + kGRCBoxSelezione, &pick, sizeof pick);
    DisegnaOggettoCDM(document, *drawing, 1);
    EXPECT_EQ(Field<int32_t>(drawing->grc, kGRCColpito), 0);
}

TEST_F(Repaint, TouchingPickTestHitsALineThroughThePickBox) {
    AddLine(*drawing, 10, 50, 150, 50);
    AddLine(*drawing, 10, 90, 150, 90);
    uint8_t* grc = drawing->grc;
    const BoxQuattroAngoli pick = MakeBox(40, 45, 60, 55);
    std::memcpy(grc + kGRCBoxSelezione, &pick, sizeof pick);
    SetField<int32_t>(grc, kGRCScopo, kScopoTocca);
    for (const auto& [position, hit] : {std::pair{1, 1}, std::pair{2, 0}}) {
        SetField<int32_t>(grc, kGRCColpito, 0);
        SetField<int32_t>(grc, kGRCStop, 0);
        DisegnaOggettoCDM(document, *drawing, position);
        EXPECT_EQ(Field<int32_t>(grc, kGRCColpito), hit) << position;
    }
    EXPECT_EQ(Inked(), 0);
}

TEST_F(Repaint, CachedExtentsCullAndDecideWhollyInsidePicks) {
    const Limiti far{1, 0, {500, 500, 0}, {600, 500, 0}};
    AddLine(*drawing, 10, 50, 150, 50, 0, 1, &far); // extents say it lies far away: culled
    Draw(*drawing);
    EXPECT_EQ(Inked(), 0);
    // The line itself runs from x = 10 to 150 and sticks out of the pick box, 40 to 60. A hit
    // under kScopoInterno therefore proves that the decision was taken on the cached extents, 45
    // to 55, and not on the geometry.
    const Limiti inside{1, 0, {45, 45, 0}, {55, 55, 0}};
    AddLine(*drawing, 10, 50, 150, 50, 0, 1, &inside);
    uint8_t* grc = drawing->grc;
    const BoxQuattroAngoli pick = MakeBox(40, 40, 60, 60);
    std::memcpy(grc + kGRCBoxSelezione, &pick, sizeof pick);
    SetField<int32_t>(grc, kGRCScopo, kScopoInterno);
    SetField<int32_t>(grc, kGRCColpito, 0);
    DisegnaOggettoCDM(document, *drawing, 2);
    EXPECT_EQ(Field<int32_t>(grc, kGRCColpito), 1);
}

TEST_F(Repaint, WaitingMouseMoveInterruptsAnInterruptibleRepaint) {
    AddLine(*drawing, 10, 50, 150, 50);
    // This hook reports a waiting message at each call, so an interruptible repaint must stop at
    // its first check. The hook is not tied to this document, which is why the former one is put
    // back before the end.
    const CADPeekMessageHook before =
        SetCADPeekMessageHook([](void*, uintptr_t, uint32_t, uint32_t, uint32_t) { return int32_t{1}; });
    const RecordRidisegno request = {0, 1, 0, 0, 0, 0, 0, 0};
    OnDrawMD(document, *drawing, request);
    DisegnaOggettoCDM(document, *drawing, 1);
    EXPECT_EQ(Field<int32_t>(drawing->grc, kGRCStop), 1);
    OnDrawMDEnd(document, *drawing, request);
    EXPECT_EQ(Field<int32_t>(drawing->grc, kGRCStop), 0);
    EXPECT_EQ(Field<int32_t>(drawing->grc, kGRCInterruzione), 0);
    SetCADPeekMessageHook(before);
    EXPECT_EQ(Inked(), 0);
}

TEST_F(Repaint, NestedInstanceDrawsRotatedAndScaledAndUnwinds) {
    AddLine(*block, 0, 0, 20, 0); // along x in the block
    AddInstance(*drawing, *block, {100, 50, 0}, std::numbers::pi / 2, 2);
    Draw(*drawing);
    // Rotated a quarter turn and doubled: from (100, 50) up to (100, 90).
    EXPECT_EQ(GetPixel(dc, 100, 199 - 60), kBlack);
    EXPECT_EQ(GetPixel(dc, 100, 199 - 89), kBlack);
    // World y = 95 lies past the doubled end, 50 + 2 * 20 = 90, and (110, 50) is where the line
    // would run without the rotation.
    EXPECT_EQ(GetPixel(dc, 100, 199 - 95), kWhite);
    EXPECT_EQ(GetPixel(dc, 110, 199 - 50), kWhite);
    EXPECT_EQ(Field<int32_t>(drawing->grc, kGRCLivelloIstanza), 0);
    EXPECT_EQ(block->grc != drawing->grc, true);
}

// A block holding instances of itself (only a damaged file can hold one) is drawn once; its
// instances of itself are skipped and reported, so two of them are not followed 2^64 times.
TEST_F(Repaint, ModuleContainingItselfIsDrawnOnceAndReported) {
    testsupport::FatalErrorRecorder fatal;
    AddLine(*block, 0, 0, 20, 0);
    AddInstance(*block, *block, {1, 0, 0}, 0, 1);
    AddInstance(*block, *block, {2, 0, 0}, 0, 1);
    AddInstance(*drawing, *block, {10, 10, 0}, 0, 1);
    AzzeraDatiInutilizzabili();
    Draw(*drawing);
    EXPECT_TRUE(fatal.empty()) << fatal.last();
    EXPECT_GT(ContaDatoInutilizzabile("DisegnaOggetto_Modulo_Ricorsione"), 0);
    EXPECT_EQ(Field<int32_t>(drawing->grc, kGRCLivelloIstanza), 0);
    EXPECT_EQ(GetPixel(dc, 15, 189), kBlack);
}

// The depth buffer of a shaded 3-D view lives for the whole repaint, through nested instances
// and whatever the first object is, and goes at its end.
TEST_F(Repaint, DepthBufferLivesFromStartToEndOfTheOutermostPass) {
    uint8_t* grc = drawing->grc;
    SetField<int32_t>(grc, Stored(kGRCModoVista), 3);
    SetField<int32_t>(grc, Stored(kGRCModoResa), 21);
    drawing->layer[IndiceLayer(3)].flags |= 1;
    AddLine(*drawing, 0, 0, 1, 1, 3); // hidden first object
    AddLine(*block, 0, 0, 20, 0);
    AddInstance(*drawing, *block, {0, 0, 0}, 0, 1);
    const RecordRidisegno request = {0, 0, 0, 0, 0, 0, 0, 0};
    OnDrawMD(document, *drawing, request);
    int32_t count = 0;
    double* depth = BufferProfondita(grc, count);
    ASSERT_NE(depth, nullptr);
    EXPECT_EQ(count, kSide * kSide);
    EXPECT_EQ(depth[count - 1], 1e100);
    for (int32_t p = 1; p <= drawing->oggetti.count; ++p) {
        DisegnaOggettoCDM(document, *drawing, p);
        // The same pointer has to come back after each object: a buffer made anew for a nested
        // instance would forget the depths drawn so far.
        EXPECT_EQ(BufferProfondita(grc, count), depth) << p;
    }
    OnDrawMDEnd(document, *drawing, request);
    EXPECT_EQ(BufferProfondita(grc, count), nullptr);
    EXPECT_EQ(drawing->bufferProfondita, nullptr);
    // A buffer made for another window size is not handed out.
    OnDrawMD(document, *drawing, request);
    // The buffer holds 40000 depths while the new window has 100 * 100 = 10000 pixels, so indexing
    // it by the new width would mix up rows; a null result is expected instead.
    rendertest::SetWindow(grc, 100, 100);
    EXPECT_EQ(BufferProfondita(grc, count), nullptr);
    OnDrawMDEnd(document, *drawing, request);
}

TEST_F(Repaint, UnusableLineTypeSkipsTheObjectAndIsReportedOnce) {
    testsupport::FatalErrorRecorder fatal;
    AzzeraDatiInutilizzabili();
    AddLine(*drawing, 10, 50, 150, 50, 0, 0); // line type 0 from a document
    AddLine(*drawing, 10, 80, 150, 80);
    for (int i = 0; i < 3; ++i)
        Draw(*drawing);
    EXPECT_TRUE(fatal.empty());
    // The counter adds one for each repaint, 3 in all, while the good line on row 199 - 80 = 119
    // is still drawn, so one bad object does not end the pass.
    EXPECT_EQ(ContaDatoInutilizzabile("StileLinea"), 3);
    EXPECT_EQ(GetPixel(dc, 20, 149), kWhite);
    EXPECT_EQ(GetPixel(dc, 20, 119), kBlack);
}

TEST_F(Repaint, NegativeStyleNumberReadsAClearedOwnStyleAfterAnotherObject) {
    testsupport::FatalErrorRecorder fatal;
    AzzeraDatiInutilizzabili();
    AddLine(*drawing, 10, 50, 150, 50);
    // Its own style is not stored: the working record it is drawn from must not keep the style
    // of the line before, so its line type reads 0 and it is skipped.
    AddLine(*drawing, 10, 80, 150, 80, 0, 1, nullptr, -1);
    // The order of the two lines matters: the good one comes first and fills the working record,
    // so a style left over would show as ink on row 119.
    Draw(*drawing);
    EXPECT_TRUE(fatal.empty()) << fatal.last();
    EXPECT_EQ(GetPixel(dc, 20, 149), kBlack);
    EXPECT_EQ(GetPixel(dc, 20, 119), kWhite);
    EXPECT_EQ(ContaDatoInutilizzabile("StileLinea"), 1);
}

TEST_F(Repaint, MissingStyleEntryIsReportedOnceAndTheOwnStyleDraws) {
    testsupport::FatalErrorRecorder fatal;
    AzzeraDatiInutilizzabili();
    // Unlike an unusable line type, a missing table entry does not cost the object: its own style
    // has type 1 and still draws. Two repaints give a count of 2.
    AddLine(*drawing, 10, 50, 150, 50, 0, 1, nullptr, 9999);
    Draw(*drawing);
    Draw(*drawing);
    EXPECT_TRUE(fatal.empty()) << fatal.last();
    EXPECT_EQ(ContaDatoInutilizzabile("PointerStile"), 2);
    EXPECT_EQ(GetPixel(dc, 20, 149), kBlack);
}

TEST_F(Repaint, StyleNumbersLoadTheEntriesOfTheModuleTables) {
    AddStandardStiliModulo(*drawing);
    const Box& lines = drawing->stili[kIndiceLinea].voci;
    ASSERT_GT(lines.count, 0);
    // The first line entry of a new module, used by code: it must not be reported missing.
    const int32_t code = reinterpret_cast<const BoxElementHead*>(BoxElementAt(lines, 1))->code;
    AzzeraDatiInutilizzabili();
    AddLine(*drawing, 10, 50, 150, 50, 0, 1, nullptr, code);
    Draw(*drawing);
    EXPECT_EQ(ContaDatoInutilizzabile("PointerStile"), 0);
}

TEST_F(Repaint, NotPrintedLayerIsSkippedOnlyWhilePrinting) {
    // Bit 3 keeps the layer out of prints only. The first repaint runs with the print flag set and
    // must stay blank; the second, with the flag cleared, must draw the same object.
    drawing->layer[IndiceLayer(2)].flags |= 1 << 3;
    AddLine(*drawing, 10, 50, 150, 50, 2);
    const int32_t printing = 1;
    std::memcpy(drawing->stampa + kPrintFlagOffset, &printing, sizeof printing);
    Draw(*drawing);
    EXPECT_EQ(Inked(), 0);
    std::memset(drawing->stampa + kPrintFlagOffset, 0, sizeof(int32_t));
    Draw(*drawing);
    EXPECT_EQ(GetPixel(dc, 20, 149), kBlack);
}

TEST_F(Repaint, DataChangeRepaintInvalidatesCachedExtentsBeforeCulling) {
    const Limiti stale{1, 0, {500, 500, 0}, {600, 500, 0}};
    AddLine(*drawing, 10, 50, 150, 50, 0, 1, &stale);
    // Kind 0 trusts the planted extents, x from 500 to 600, and culls the line. Kind 1 has to drop
    // them before the culling test; in the reverse order the line would be culled by the stale box
    // and stay invisible.
    Draw(*drawing, 0);
    EXPECT_EQ(Inked(), 0);
    Draw(*drawing, 1);
    EXPECT_EQ(GetPixel(dc, 20, 149), kBlack);
}

TEST_F(Repaint, RubberBandModeKeepsItsXorColourAndLayerColourIsImposedInInstances) {
    AddLine(*drawing, 10, 50, 150, 50);
    uint8_t* grc = drawing->grc;
    SetModeDraw(grc, kModoElasticoXor);
    OggettoEspanso o;
    CreateOggetto(o);
    const auto* d = reinterpret_cast<const DescrittoreOggetto*>(BoxElementAt(drawing->oggetti, 1));
    EspandiOggetto(o, BoxElementData(drawing->oggetti, 1), *d);
    // Called without OnDrawMD, because a repaint request chooses its own drawing mode and would
    // replace the one set above.
    DisegnaOggetto(document, *drawing, o);
    // White background XOR (background XOR rubber-band blue) leaves the rubber-band colour.
    EXPECT_EQ(GetPixel(dc, 20, 149), COLORREF{0xFF0000});
    // COLORREF holds blue in its third byte. The pen is 0xFFFFFF XOR 0xFF0000 = 0x00FFFF; a second
    // pass over 0xFF0000 gives 0xFFFFFF, so drawing twice erases the line.
    DisegnaOggetto(document, *drawing, o);
    EXPECT_EQ(Inked(), 0);
    TerminateOggetto(o);

    // An instance on a layer that imposes its colour: the block's line takes that colour.
    drawing->layer[IndiceLayer(4)].flags |= 1 << 11;
    drawing->layer[IndiceLayer(4)].colore = RGB(0, 128, 0);
    AddLine(*block, 0, 0, 20, 0);
    OggettoEspanso instance;
    CreateOggettoTipo(instance, kTipoModulo);
    instance.layer = 4;
    Frame(instance, {100, 100, 0}, Identity());
    PutAt(instance.fissa, kOffModuloScala, Vettore3{1, 1, 1});
    PutAt(instance.fissa, kOffModuloTipo, block->tipo);
    PutAt(instance.fissa, kOffModuloCodice, block->codice);
    Insert(*drawing, instance);
    TerminateOggetto(instance);
    // The layer's bit 11 is paired here with the view's colour rule 1. The block's line is stored
    // black on layer 0, so green at (105, 99), row 199 - 100, has to come from the instance's
    // layer.
    SetField<int32_t>(grc, Stored(kGRCRegolaColori), 1);
    Draw(*drawing);
    EXPECT_EQ(GetPixel(dc, 105, 99), RGB(0, 128, 0));
}

// A solid fill drawn through the repaint covers its boundary; a fill whose type byte is not
// one of the four kinds is damaged data, skipped without ending the program.
TEST_F(Repaint, SolidFillsCoverTheirBoundaryAndUntypedFillsAreSkipped) {
    testsupport::FatalErrorRecorder fatal;
    for (const uint8_t kind : {uint8_t{1}, uint8_t{9}}) {
        OggettoEspanso fill;
        CreateOggettoTipo(fill, kTipoRiempimento);
        Frame(fill, {0, 0, 0}, Identity());
        fill.fissa[kOffRiempimentoModo] = kind;
        OggettoEspanso r;
        CreateOggettoTipo(r, kTipoRettangolo);
        // The solid rectangle has its origin at x = 20 and the one of type 9 at 120, so the probes
        // at (40, 40) and (140, 40) lie 20 units in from each origin.
        Frame(r, {20 + 100.0 * (kind == 9), 20, 0}, Identity());
        PutAt(r.fissa, 96, 40.0);
        PutAt(r.fissa, 104, 40.0);
        FillAddObject(*drawing, fill, r);
        TerminateOggetto(r);
        Insert(*drawing, fill);
        TerminateOggetto(fill);
    }
    Draw(*drawing);
    EXPECT_TRUE(fatal.empty()) << fatal.last();
    EXPECT_NE(GetPixel(dc, 40, kSide - 1 - 40), kWhite) << "inside the solid fill";
    EXPECT_EQ(GetPixel(dc, 10, kSide - 1 - 10), kWhite) << "outside it";
    EXPECT_EQ(GetPixel(dc, 140, kSide - 1 - 40), kWhite) << "the untyped fill draws nothing";
}

// A linear dimension drawn through the repaint puts ink along its dimension line, with the
// style from the module's table scaled to the view.
TEST_F(Repaint, LinearDimensionsDrawThroughTheRepaint) {
    testsupport::FatalErrorRecorder fatal;
    dimtest::QuotaProva q(10, 0, dimtest::StileProva(), {20, 100, 0});
    q.Punto(0, 0).Punto(120, 0);
    Insert(*drawing, q.o);
    Draw(*drawing);
    EXPECT_TRUE(fatal.empty()) << fatal.last();
    // The two points are 120 units apart and a unit is a pixel, so a dimension line drawn in full
    // should pass 100 inked pixels by itself; the loose bound leaves the exact look of the rest
    // open.
    EXPECT_GT(Inked(), 100);
}

TEST_F(Repaint, EmptyLabelsAndBareDimensionsDrawNothingAndFailNothing) {
    testsupport::FatalErrorRecorder fatal;
    for (const int32_t tipo : {kTipoScritta, kTipoQuota}) {
        OggettoEspanso o;
        CreateOggettoTipo(o, tipo);
        Frame(o, {100, 100, 0}, Identity());
        Insert(*drawing, o);
        TerminateOggetto(o);
    }
    Draw(*drawing);
    EXPECT_TRUE(fatal.empty()) << fatal.last();
    EXPECT_EQ(Inked(), 0);
}

TEST_F(Repaint, RequestKindsChooseTheModeAndUnknownKindIsFatal) {
    const RecordRidisegno inverted = {2, 0, 0, 0, 0, 0, 0, 0};
    OnDrawMD(document, *drawing, inverted);
    EXPECT_EQ(GetROP2(dc), R2_NOT);
    // Kind 2 turns the interruption on although the request's second field is 0.
    EXPECT_EQ(Field<int32_t>(drawing->grc, kGRCInterruzione), 1);
    OnDrawMDEnd(document, *drawing, inverted);
    testsupport::FatalErrorRecorder fatal;
    // The recorder must be in place before this request, since kind 9 raises a fatal error by name
    // instead of being counted like damaged data.
    const RecordRidisegno unknown = {9, 0, 0, 0, 0, 0, 0, 0};
    OnDrawMD(document, *drawing, unknown);
    EXPECT_EQ(fatal.last(), "OnDrawMD_1");
}

TEST_F(Repaint, SwitchesFollowTheViewRulesAndThePurpose) {
    OggettoEspanso o;
    CreateOggettoTipo(o, kTipoRetta);
    uint8_t* grc = drawing->grc;
    SetField<int32_t>(grc, kGRCFlagsLayer, 1 << 11);
    SetAttributiOggetto(grc, o, 2);
    EXPECT_EQ(Field<int32_t>(grc, kGRCAttributoColori), 2);
    EXPECT_EQ(Field<int32_t>(grc, kGRCAttributoSpessori), 1);
    SetField<int32_t>(grc, Stored(kGRCRegolaSpessori), 2);
    int32_t mode = 1 << 5;
    ModoOggetto(o, mode, 2);
    SetAttributiOggetto(grc, o, 2);
    EXPECT_EQ(Field<int32_t>(grc, kGRCAttributoSpessori), 1);
    SetField<int32_t>(grc, Stored(kGRCRegolaColori), 0);
    SetField<int32_t>(grc, kGRCScopo, kScopoAppunti);
    SetAttributiOggetto(grc, o, 2);
    // With rule 0 and kScopoAppunti the colour switch falls from 2 to 1 although layer bit 11 is
    // still set.
    EXPECT_EQ(Field<int32_t>(grc, kGRCAttributoColori), 1);
    SetAttributiOggetto(grc, o, 0);
    EXPECT_EQ(Field<int32_t>(grc, kGRCAttributoDimensioni), 0);
    TerminateOggetto(o);
}

// A zoomed repaint of a module large enough for its object index visits, in module order, exactly
// the objects whose cached boxes meet the repaint box, whether the loop asks for every position
// or only for the next one to draw; an object added in view afterwards is drawn at once.
TEST_F(Repaint, ZoomedRepaintDrawsExactlyTheObjectsInView) {
    // The 64 * 64 = 4096 lines, 3 units apart and 2 long, reach x = 191 at most, so the unzoomed
    // view holds them all and the first repaint can work out each box.
    constexpr int32_t kGrid = 64;
    for (int32_t j = 0; j < kGrid; ++j)
        for (int32_t i = 0; i < kGrid; ++i)
            AddLine(*drawing, 3.0 * i, 3.0 * j, 3.0 * i + 2, 3.0 * j + 0.5);
    Draw(*drawing); // works out every cached box
    const double zoom[3] = {60.0, 60.0, 10 * kPixel};
    SetVistaGRC(drawing->grc, zoom, 11);

    struct Seen {
        std::vector<Vettore3> starts;
    } seen;
    OsservatoreCurve observer;
    observer.linea = [](void* c, const Vettore3* p, int32_t, int32_t) {
        static_cast<Seen*>(c)->starts.push_back(p[0]);
    };
    observer.context = &seen;
    const OsservatoreCurve before = SetOsservatoreCurve(observer);
    // The loop hands every position, asks for the next one, or draws the list of the repaint.
    enum Loop { kEvery, kNext, kList };
    auto drawn = [&](Loop loop) {
        seen.starts.clear();
        const RecordRidisegno request = {0, 0, 0, 0, 0, 0, 0, 0};
        OnDrawMD(document, *drawing, request);
        const int32_t n = drawing->oggetti.count;
        std::vector<int32_t> list;
        // If no list is to be had, kList falls through to the loop over ProssimoOggettoCDM, so the
        // result alone would not show it; the separate check of the list further down does.
        if (loop == kList && OggettiDaDisegnareCDM(*drawing, list)) {
            for (const int32_t p : list)
                DisegnaOggettoCDM(document, *drawing, p);
        } else {
            const bool every = loop == kEvery;
            for (int32_t p = every ? 1 : ProssimoOggettoCDM(*drawing, 0); p <= n;
                 p = every ? p + 1 : ProssimoOggettoCDM(*drawing, p))
                DisegnaOggettoCDM(document, *drawing, p);
        }
        OnDrawMDEnd(document, *drawing, request);
        return seen.starts;
    };
    // The reference answer, found by testing every cached box against the repaint box without the
    // index. The comparisons are strict, so boxes that only touch count as in view: one ending at
    // x = 60 meets one starting at 60. It relies on the boxes being worked out already.
    auto expected = [&] {
        const auto box = Field<BoxQuattroAngoli>(drawing->grc, kGRCBoxRidisegno);
        std::vector<Vettore3> starts;
        for (int32_t p = 1; p <= drawing->oggetti.count; ++p) {
            const auto head = Field<Limiti>(BoxElementData(drawing->oggetti, p), 0);
            if (head.minimo[0] > box.angolo[2].x || head.minimo[1] > box.angolo[2].y ||
                box.angolo[0].x > head.massimo[0] || box.angolo[0].y > head.massimo[1])
                continue;
            OggettoEspanso o;
            CreateOggetto(o);
            const auto& d = *reinterpret_cast<const DescrittoreOggetto*>(BoxElementAt(drawing->oggetti, p));
            EspandiOggetto(o, BoxElementData(drawing->oggetti, p), d);
            starts.push_back(Field<Vettore3>(o.fissa, kOffOrigine));
            TerminateOggetto(o);
        }
        return starts;
    };
    auto same = [](const std::vector<Vettore3>& a, const std::vector<Vettore3>& b) {
        // Order counts, not only membership, because objects drawn later cover earlier ones.
        if (a.size() != b.size()) return false;
        for (size_t k = 0; k < a.size(); ++k)
            if (std::fabs(a[k].x - b[k].x) > 1e-9 || std::fabs(a[k].y - b[k].y) > 1e-9) return false;
        return true;
    };
    const std::vector<Vettore3> inView = expected();
    // These bounds keep the comparison from being empty: 200 pixels at ten times the scale show 20
    // units, about 7 * 7 = 49 lines, well between 10 and 204. Zero lines or all 4096 would say
    // nothing about culling.
    ASSERT_GT(inView.size(), 10u);
    ASSERT_LT(inView.size(), static_cast<size_t>(kGrid * kGrid / 20));
    EXPECT_TRUE(same(drawn(kEvery), inView));
    EXPECT_TRUE(same(drawn(kNext), inView));
    std::vector<int32_t> list;
    EXPECT_TRUE(OggettiDaDisegnareCDM(*drawing, list));
    EXPECT_TRUE(same(drawn(kList), inView));

    // The new object's box is worked out as it is drawn.
    AddLine(*drawing, 70, 70, 71, 72);
    const std::vector<Vettore3> afterAdding = drawn(kList);
    // The reference has to follow the drawing here: until then the new line has no cached box to
    // test.
    const std::vector<Vettore3> withNew = expected();
    ASSERT_EQ(withNew.size(), inView.size() + 1);
    EXPECT_TRUE(same(afterAdding, withNew));
    EXPECT_TRUE(same(drawn(kList), withNew));
    EXPECT_TRUE(same(drawn(kNext), withNew));
    EXPECT_TRUE(same(drawn(kEvery), withNew));
    SetOsservatoreCurve(before);
}

} // namespace

} // namespace repaint_test
