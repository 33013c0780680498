/*
 * Checks how the boxes bounding objects, instances and modules are computed, cached and mapped
 * into a view, and that a repaint arrives at the same boxes. Objects are built in expanded form,
 * packed at the end of a module and measured there, and the box is read back from the head of the
 * packed data. The box's tick carries the state between calls: 0 means it has yet to be computed,
 * and kTickPermanente marks one that depends on nothing else. Instances lead from one module into
 * another, so measuring a drawing also measures the modules it shows. The repaint tests draw the
 * objects between OnDrawMD and OnDrawMDEnd.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "cad/engine/database/box.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/extents.h"
#include "cad/engine/database/module_store.h"
#include "cad/engine/database/object_packing.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/object_types.h"
#include "cad/engine/database/style_record.h"
#include "cad/engine/database/style_table.h"
#include "cad/engine/geometry/curve_eval.h"
#include "cad/engine/geometry/polyline_element.h"
#include "cad/engine/geometry/rotation.h"
#include "cad/engine/render/data_report.h"
#include "cad/engine/render/draw_mode.h"
#include "cad/engine/render/extents_compute.h"
#include "cad/engine/render/repaint.h"
#include "cad/engine/render/tests/render_fixture.h"
#include "cad/engine/render/transforms.h"
#include "testsupport/fatal_recorder.h"

namespace extents_compute_test {

namespace {

using rendertest::SetField;
using rendertest::Stored;

// Copies bytes, so the offset needs no alignment. The number of bytes written is the size of T, so
// the argument must have exactly the type of the stored field; nothing checks the offset against
// the buffer.
template <typename T> void PutAt(uint8_t* fissa, int32_t at, const T& v) {
    std::memcpy(fissa + at, &v, sizeof v);
}

MatriceRotazione Identity() {
    return MatriceRotazione{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
}

// A working object of the type placed at origin with the identity frame, no line width.
OggettoEspanso Make(int32_t tipo, const Vettore3& origin, double width = 0, int32_t lineCode = 0) {
    OggettoEspanso o;
    CreateOggettoTipo(o, tipo);
    PutAt(o.fissa, kOffOrigine, origin);
    PutAt(o.fissa, kOffMatrice, Identity());
    const LayoutOggetto* layout = LayoutTipoOggetto(tipo);
    // A negative slot means that the type has no line style, and writing through it would land
    // before the fixed part.
    if (layout->slot[kIndiceLinea] >= 0) {
        RecordStileLinea style;
        InitStileLinea(style);
        style.sp = width;
        PutAt(o.fissa, layout->slot[kIndiceLinea], style);
        // The code chooses where the style comes from: 0 uses the one written into the object, -1
        // gives no line style, and a positive code names an entry of the module's style table.
        PutAt(o.fissa, layout->riferimento[kIndiceLinea], lineCode);
    }
    return o;
}

// Appends the packed form of the object to the module and terminates the expanded one, so the
// caller must not use or terminate it afterwards.
void Insert(RecordModulo& module, OggettoEspanso& o) {
    // The code equals the position the object is about to take, so codes stay distinct while a
    // module grows through this helper alone.
    o.codice = module.oggetti.count + 1;
    DescrittoreOggetto d{};
    uint8_t* block = nullptr;
    Allocate(block, 64);
    ComprimiOggetto(o, d, block);
    BoxElementIns(module.oggetti, module.oggetti.count + 1, &d, block);
    Deallocate(block);
    TerminateOggetto(o);
}

// The box lies at the start of the object's packed data. This returns a copy, so it has to be
// called again after each measurement.
Limiti Head(const RecordModulo& module, int32_t position) {
    Limiti head;
    std::memcpy(&head, BoxElementData(module.oggetti, position), sizeof head);
    return head;
}

// Compares the corners and leaves the tick to the caller.
void ExpectBox(const Limiti& box, const Vettore3& lo, const Vettore3& hi, double tol = 1e-9) {
    EXPECT_NEAR(box.minimo[0], lo.x, tol);
    EXPECT_NEAR(box.minimo[1], lo.y, tol);
    EXPECT_NEAR(box.minimo[2], lo.z, tol);
    EXPECT_NEAR(box.massimo[0], hi.x, tol);
    EXPECT_NEAR(box.massimo[1], hi.y, tol);
    EXPECT_NEAR(box.massimo[2], hi.z, tol);
}

// Gives each test a new document with two empty modules: the drawing, which is measured, and the
// block, which instances in it can show.
class Extents : public ::testing::Test {
  protected:
    void SetUp() override {
        CreateDocumento(document);
        InsertNewModulo(document, drawing, kModuloDisegno, u"Disegno");
        ASSERT_NE(drawing, nullptr);
        InsertNewModulo(document, block, kModuloBlocco, u"Blocco");
        ASSERT_NE(block, nullptr);
    }
    void TearDown() override { TerminateDocumento(document); }
    // The box of one object computed alone in the drawing.
    Limiti BoxOf(OggettoEspanso o) {
        Insert(*drawing, o);
        // Insert appends, so the count is the new object's position even when earlier objects are
        // still in the drawing.
        const int32_t position = drawing->oggetti.count;
        LimitiOggetto(document, *drawing, position);
        return Head(*drawing, position);
    }
    RecordDocumento document{};
    RecordModulo* drawing = nullptr;
    RecordModulo* block = nullptr;
};

TEST_F(Extents, CurvesGetTheirClosedFormBoxesInModuleCoordinates) {
    struct Case {
        const char* name;
        std::function<OggettoEspanso()> make;
        Vettore3 lo, hi;
    };
    const double pi = std::numbers::pi;
    const Case cases[] = {
        {"line with width 2",
         [] {
             // Half of the width is added on each side and on each axis, z included: x runs from 0
             // - 1 to 10 + 1, y and z from -1 to 1.
             OggettoEspanso o = Make(kTipoRetta, {0, 0, 0}, 2);
             PutAt(o.fissa, kDimRiferimento, Vettore3{10, 0, 0});
             return o;
         },
         {-1, -1, -1},
         {11, 1, 1}},
        {"line without line style",
         [] {
             // The same width of 2 is stored, but code -1 switches the line style off, so the box
             // is that of the bare segment.
             OggettoEspanso o = Make(kTipoRetta, {0, 0, 0}, 2, -1);
             PutAt(o.fissa, kDimRiferimento, Vettore3{10, 0, 0});
             return o;
         },
         {0, 0, 0},
         {10, 0, 0}},
        {"quarter arc of radius 2 about (5,5)",
         [pi] {
             // The arc goes from (7,5) to (5,7), so the box is one quadrant and not the full
             // circle's 3 to 7.
             OggettoEspanso o = Make(kTipoArcoCerchio, {5, 5, 0});
             ScriviRealeFissa(o.fissa, 96, 2);
             ScriviRealeFissa(o.fissa, 104, 0);
             ScriviRealeFissa(o.fissa, 112, pi / 2);
             return o;
         },
         {5, 5, 0},
         {7, 7, 0}},
        {"unit circle at the origin",
         [] {
             OggettoEspanso o = Make(kTipoCerchio, {0, 0, 0});
             ScriviRealeFissa(o.fissa, 96, 1);
             return o;
         },
         {-1, -1, 0},
         {1, 1, 0}},
        {"ellipse 3 x 1 about (1,2)",
         [] {
             // The reals are half axes: x is 1 - 3 to 1 + 3 and y is 2 - 1 to 2 + 1.
             OggettoEspanso o = Make(kTipoEllisse, {1, 2, 0});
             ScriviRealeFissa(o.fissa, 96, 3);
             ScriviRealeFissa(o.fissa, 104, 1);
             return o;
         },
         {-2, 1, 0},
         {4, 3, 0}},
        {"rectangle 4 x 3 at (1,1)",
         [] {
             // The origin is a corner, not the centre: 1 + 4 = 5 and 1 + 3 = 4.
             OggettoEspanso o = Make(kTipoRettangolo, {1, 1, 0});
             ScriviRealeFissa(o.fissa, 96, 4);
             ScriviRealeFissa(o.fissa, 104, 3);
             return o;
         },
         {1, 1, 0},
         {5, 4, 0}},
        {"square polygon of radius 2",
         [] {
             OggettoEspanso o = Make(kTipoPoligono, {0, 0, 0});
             ScriviRealeFissa(o.fissa, 96, 2);
             // The number of sides is a 32-bit integer, unlike the real written at the same offset
             // for an ellipse or a rectangle.
             PutAt<int32_t>(o.fissa, 104, 4);
             return o;
         },
         {-2, -2, 0},
         {2, 2, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Limiti box = BoxOf(c.make());
        ExpectBox(box, c.lo, c.hi);
        EXPECT_EQ(box.tick, kTickPermanente); // no variables, no ties: valid until repacked
    }
}

// The end point is stored in the object's own frame. The quarter turn takes (3,0,0) to (0,3,0),
// and the origin (1,1,0) moves it to (1,4,0).
TEST_F(Extents, RotatedFrameMapsTheSamplesIntoTheWorld) {
    OggettoEspanso o = Make(kTipoRetta, {1, 1, 0});
    MatriceRotazione M;
    MatRotazLA(M, std::numbers::pi / 2, 1);
    PutAt(o.fissa, kOffMatrice, M);
    PutAt(o.fissa, kDimRiferimento, Vettore3{3, 0, 0});
    ExpectBox(BoxOf(o), {1, 1, 0}, {1, 4, 0});
}

TEST_F(Extents, PolylineBoxHoldsAllElementEnds) {
    OggettoEspanso o = Make(kTipoPolilinea, {1, 1, 0});
    const double bodies[2][3] = {{10, 0, 0}, {0, 5, 0}};
    const int32_t n = 2;
    // The variable part holds the 8-byte heads of the elements first and their bodies after them:
    // 8 * 2 + 48 = 64 bytes.
    const int32_t size = 8 * n + static_cast<int32_t>(sizeof bodies);
    Reallocate(o.variabile, size);
    // The size is kept twice, here and in the fixed part, and both must match the buffer.
    o.dimVariabile = size;
    PutAt(o.fissa, kOffPolilineaNumElementi, n);
    PutAt(o.fissa, kOffPolilineaDimVariabile, size);
    for (int32_t i = 0; i < n; ++i) {
        // 24 is the size in bytes of a segment's body, its three reals.
        const TestaElementoPL testa{kElementoSegmento, 24};
        std::memcpy(o.variabile + 8 * i, &testa, 8);
    }
    std::memcpy(o.variabile + 8 * n, bodies, sizeof bodies);
    ExpectBox(BoxOf(o), {1, 1, 0}, {11, 6, 0});
}

TEST_F(Extents, TextWithoutLayoutGetsTheCubeAroundItsOrigin) {
    // Text layout is not available to the extents yet: the box is the least box at the origin.
    const Limiti box = BoxOf(Make(kTipoTesto, {3e6, 4e6, 0}));
    // The half side of 5 is a millionth of the origin's distance from zero, which is 5e6. The
    // tolerance is wider because doubles near 4e6 are about 5e-10 apart, too close to the usual
    // 1e-9.
    ExpectBox(box, {3e6 - 5, 4e6 - 5, -5}, {3e6 + 5, 4e6 + 5, 5}, 1e-6);
}

TEST_F(Extents, TypeWithoutExtentsIsFatalAndLeavesNoBox) {
    testsupport::FatalErrorRecorder fatal;
    OggettoEspanso o = Make(kTipoRetta, {0, 0, 0});
    Insert(*drawing, o);
    // Retype the stored descriptor to a type the table lacks.
    auto* d = reinterpret_cast<DescrittoreOggetto*>(BoxElementAt(drawing->oggetti, 1));
    const int32_t saved = d->tipo;
    d->tipo = 200100;
    LimitiOggetto(document, *drawing, 1);
    // The real type is put back before anything else reads the object, teardown included.
    d->tipo = saved;
    // Looks through all the recorded names, as the report need not be the last one.
    EXPECT_NE(std::find(fatal.names().begin(), fatal.names().end(), "LimitiOggetto"), fatal.names().end());
    EXPECT_EQ(Head(*drawing, 1).tick, 0);
}

// The geometry gives the same box each time, so a recomputation could not be seen from its result.
// The planted 99 in place of 10 tells reuse from recomputation.
TEST_F(Extents, CachedBoxIsReusedUntilInvalidatedThenRecomputed) {
    OggettoEspanso o = Make(kTipoRetta, {0, 0, 0});
    PutAt(o.fissa, kDimRiferimento, Vettore3{10, 0, 0});
    Insert(*drawing, o);
    LimitiOggetto(document, *drawing, 1);
    ASSERT_EQ(Head(*drawing, 1).tick, kTickPermanente);

    // A fresh box is used as it stands: a planted value survives the next call.
    Limiti planted = Head(*drawing, 1);
    planted.massimo[0] = 99;
    std::memcpy(BoxElementData(drawing->oggetti, 1), &planted, sizeof planted);
    LimitiOggetto(document, *drawing, 1);
    EXPECT_EQ(Head(*drawing, 1).massimo[0], 99);

    // Invalidation makes it stale; the next call computes it from the geometry again.
    ResetLimitiOggetti(*drawing, 0);
    EXPECT_EQ(Head(*drawing, 1).tick, 0);
    LimitiOggetto(document, *drawing, 1);
    EXPECT_EQ(Head(*drawing, 1).massimo[0], 10);
    EXPECT_EQ(Head(*drawing, 1).tick, kTickPermanente);
}

// The line covers x 0 to 10 at y = 5, and the circle x -4 to -2 and y -1 to 1, so each object
// supplies some of the sides.
TEST_F(Extents, ModuleBoxIsTheUnionOfItsObjects) {
    OggettoEspanso a = Make(kTipoRetta, {0, 5, 0});
    PutAt(a.fissa, kDimRiferimento, Vettore3{10, 0, 0});
    Insert(*drawing, a);
    OggettoEspanso c = Make(kTipoCerchio, {-3, 0, 0});
    ScriviRealeFissa(c.fissa, 96, 1);
    Insert(*drawing, c);
    LimitiModulo(document, *drawing);
    // z is flat, so its maximum grows by 0.1 % of its value (0 stays 0).
    ExpectBox(drawing->limiti, {-4, -1, 0}, {10, 5, 0});
    EXPECT_NE(drawing->limiti.tick, 0);
}

// The y axis is flat at 5, so its maximum becomes 5 * 1.001 = 5.005 while the minimum stays. The x
// axis has an extent and is left alone, and z is flat at 0, where 0.1 % adds nothing.
TEST_F(Extents, ModuleBoxOfOneHorizontalLineGrowsOnlyItsFlatAxes) {
    OggettoEspanso a = Make(kTipoRetta, {0, 5, 0});
    PutAt(a.fissa, kDimRiferimento, Vettore3{10, 0, 0});
    Insert(*drawing, a);
    LimitiModulo(document, *drawing);
    ExpectBox(drawing->limiti, {0, 5, 0}, {10, 5.005, 0});
}

// A module without objects has nothing to join, so it gets a box from -1 to 1 on each axis. A
// module of variables is reported instead of measured.
TEST_F(Extents, EmptyModuleGetsTheUnitBoxAndOtherKindsAreFatal) {
    LimitiModulo(document, *drawing);
    ExpectBox(drawing->limiti, {-1, -1, -1}, {1, 1, 1});
    RecordModulo* variables = nullptr;
    InsertNewModulo(document, variables, kModuloVariabili, u"Variabili");
    ASSERT_NE(variables, nullptr);
    testsupport::FatalErrorRecorder fatal;
    LimitiModulo(document, *variables);
    ASSERT_FALSE(fatal.empty());
    EXPECT_EQ(fatal.last(), "LimitiModulo");
}

// An instance of the block at (100, 0) scaled 2 and turned a quarter turn.
OggettoEspanso MakeInstance(const RecordModulo& shown, const Vettore3& origin, double angle, double scale) {
    OggettoEspanso o;
    CreateOggettoTipo(o, kTipoModulo);
    MatriceRotazione M;
    MatRotazLA(M, angle, 1);
    PutAt(o.fissa, kOffOrigine, origin);
    PutAt(o.fissa, kOffMatrice, M);
    PutAt(o.fissa, kOffModuloScala, Vettore3{scale, scale, scale});
    // The instance names its module by kind and code, not by pointer, so the module must belong to
    // the document passed to the measuring call.
    PutAt(o.fissa, kOffModuloTipo, shown.tipo);
    PutAt(o.fissa, kOffModuloCodice, shown.codice);
    return o;
}

// Scaling takes the line's 5 to 10, the quarter turn lays it along y, and the origin moves it to x
// = 100. Measuring the drawing measures the block on the way, which its tick then shows.
TEST_F(Extents, InstanceTakesTheReferredBoxThroughItsPlacement) {
    OggettoEspanso line = Make(kTipoRetta, {0, 0, 0});
    PutAt(line.fissa, kDimRiferimento, Vettore3{5, 0, 0});
    Insert(*block, line);
    OggettoEspanso instance = MakeInstance(*block, {100, 0, 0}, std::numbers::pi / 2, 2);
    Insert(*drawing, instance);
    LimitiModulo(document, *drawing);
    ExpectBox(Head(*drawing, 1), {100, 0, 0}, {100, 10, 0});
    EXPECT_NE(block->limiti.tick, 0);

    // While no tick it depends on is newer, the instance keeps its box.
    OggettoEspanso longer = Make(kTipoRetta, {0, 0, 0});
    PutAt(longer.fissa, kDimRiferimento, Vettore3{8, 0, 0});
    Insert(*block, longer);
    LimitiOggetto(document, *drawing, 1);
    ExpectBox(Head(*drawing, 1), {100, 0, 0}, {100, 10, 0});
    // A newer change tick of the holding module makes it stale, and the block is measured again.
    drawing->tickModifica = kTickPermanente - 1;
    LimitiOggetto(document, *drawing, 1);
    ExpectBox(Head(*drawing, 1), {100, 0, 0}, {100, 16, 0});
}

TEST_F(Extents, ProcessAndProcedureModulesAreMeasuredOverTheirObjects) {
    for (const int32_t kind : {kModuloProcesso, kModuloProcedura}) {
        RecordModulo* process = nullptr;
        InsertNewModulo(document, process, kind, kind == kModuloProcesso ? u"Processo" : u"Procedura");
        ASSERT_NE(process, nullptr);
        OggettoEspanso line = Make(kTipoRetta, {0, 0, 0});
        PutAt(line.fissa, kDimRiferimento, Vettore3{4, 0, 0});
        Insert(*process, line);
        OggettoEspanso instance = MakeInstance(*process, {10, 0, 0}, 0, 1);
        Insert(*drawing, instance);
        testsupport::FatalErrorRecorder fatal;
        LimitiModulo(document, *drawing);
        EXPECT_TRUE(fatal.empty()) << kind;
        // The drawing keeps the instance of the earlier pass, so the last position is the one to
        // check. The line's 0 to 4 moves by 10.
        ExpectBox(Head(*drawing, drawing->oggetti.count), {10, 0, 0}, {14, 0, 0});
        // The module's own window fits its drawing the same way.
        LimitiModulo(document, *process);
        EXPECT_TRUE(fatal.empty()) << kind;
        EXPECT_NEAR(process->limiti.massimo[0], 4, 1e-9);
    }
}

// The box from -1 to 1 that an empty module gets for itself is not carried through the placement:
// the instance shrinks to its origin, here a single point.
TEST_F(Extents, InstanceOfAnEmptyModuleIsTheCubeAroundItsOrigin) {
    OggettoEspanso instance = MakeInstance(*block, {0, 0, 0}, 0, 1);
    Insert(*drawing, instance);
    LimitiOggetto(document, *drawing, 1);
    ExpectBox(Head(*drawing, 1), {0, 0, 0}, {0, 0, 0});
}

// Two instances of itself would take 2^64 steps under the nesting limit alone: the repeat is
// reported and not followed.
TEST_F(Extents, ModuleReferringToItselfStopsInsteadOfRecursingForever) {
    // Clears the counts of unusable data, so that the count read at the end comes from this test.
    AzzeraDatiInutilizzabili();
    OggettoEspanso instance = MakeInstance(*block, {1, 0, 0}, 0, 1);
    // The block now shows itself, and the second instance doubles the paths at each level.
    Insert(*block, instance);
    OggettoEspanso second = MakeInstance(*block, {2, 0, 0}, 0, 1);
    Insert(*block, second);
    OggettoEspanso outer = MakeInstance(*block, {0, 0, 0}, 0, 1);
    Insert(*drawing, outer);
    int32_t tick = 0;
    OggettoEspanso probe = MakeInstance(*block, {0, 0, 0}, 0, 1);
    TickDipendenzeOModulo(document, *drawing, probe, tick); // returns
    // The probe was never inserted, so nothing else terminates it.
    TerminateOggetto(probe);
    LimitiModulo(document, *drawing); // returns
    EXPECT_GT(ContaDatoInutilizzabile("LimitiOModulo_Ricorsione"), 0);
}

TEST_F(Extents, InstanceTickFollowsItsModuleAndNestedInstances) {
    drawing->tickModifica = 10;
    block->tickModifica = 50;
    OggettoEspanso inner = MakeInstance(*drawing, {0, 0, 0}, 0, 1);
    Insert(*block, inner);
    drawing->tickModifica = 10; // the insert stamped it
    block->tickModifica = 50;
    OggettoEspanso probe = MakeInstance(*block, {0, 0, 0}, 0, 1);
    // Starts below both modules' ticks, so the final value has to come from them: 5 rises to 10
    // and then to 50.
    int32_t tick = 5;
    TickDipendenzeOModulo(document, *drawing, probe, tick);
    EXPECT_EQ(tick, 50); // the holding drawing's 10, then the block's 50 through the nested instance
    TerminateOggetto(probe);
}

// Works on a graphic record of its own without a document, since mapping a box into a view needs
// nothing but the record and the box.
class ViewBox : public ::testing::Test {
  protected:
    void SetUp() override { CreateGRC(grc); }
    void TearDown() override { TerminateGRC(grc); }
    void View3D(int32_t kind) {
        SetField<int32_t>(grc, Stored(kGRCModoVista), 3);
        SetField<int32_t>(grc, Stored(kGRCTipoProiezione), kind);
        // Called after both fields are written, as it sets up the projection from them.
        ProiezioneSet(grc);
    }
    uint8_t* grc = nullptr;
};

Limiti MakeLimiti(const Vettore3& lo, const Vettore3& hi) {
    Limiti box{};
    // A tick unlike the result's own shows whether the mapping would overwrite it.
    box.tick = 77;
    box.minimo[0] = lo.x, box.minimo[1] = lo.y, box.minimo[2] = lo.z;
    box.massimo[0] = hi.x, box.massimo[1] = hi.y, box.massimo[2] = hi.z;
    return box;
}

TEST_F(ViewBox, TwoDimensionalViewKeepsXYAndZeroesZ) {
    Limiti result{};
    result.tick = 5;
    LimitiToView(grc, result, MakeLimiti({1, 2, 3}, {4, 5, 6}));
    ExpectBox(result, {1, 2, 0}, {4, 5, 0});
    // The result keeps its own tick; the source's 77 is not copied.
    EXPECT_EQ(result.tick, 5);
}

TEST_F(ViewBox, ProjectionTakesFourCornersWhenFlatElseEight) {
    const double c2 = std::sqrt(0.5);
    View3D(2);
    Limiti result{};
    LimitiToView(grc, result, MakeLimiti({0, 0, 0}, {1, 1, 0}));
    // The box fits unit axes landing on (1,0) and (-c2,-c2): the fourth corner, at their sum (1 -
    // c2, -c2), lies within it.
    ExpectBox(result, {-c2, -c2, 0}, {1, 0, 0});

    // Kind 4 maps (0,0,1) to (0,1): only the upper corners carry y = 1.
    View3D(4);
    LimitiToView(grc, result, MakeLimiti({0, 0, 0}, {0, 0, 1}));
    ExpectBox(result, {0, 0, 0}, {0, 1, 0});
}

} // namespace

namespace {

// The repaint of a drawing over a 200 x 200 buffer, one world unit per pixel.
class RepaintExtents : public Extents {
  protected:
    void SetUp() override {
        // The base creates the drawing whose graphic record is set up below, so it has to run
        // first.
        Extents::SetUp();
        dc = CreateRasterDC(rendertest::kSide, rendertest::kSide);
        SetDeviceGRC(drawing->grc, dc, 0);
        rendertest::SetWindow(drawing->grc, rendertest::kSide, rendertest::kSide);
        const double origin[3] = {0.0, 0.0, rendertest::kPixel};
        SetVistaGRC(drawing->grc, origin, 11);
    }
    void TearDown() override {
        DeleteDC(dc);
        Extents::TearDown();
    }
    HDC dc = 0;
};

TEST_F(RepaintExtents, StaleBoxesAreRecomputedBeforeCullingAndWidenTheModuleBox) {
    OggettoEspanso near = Make(kTipoRetta, {10, 50, 0});
    PutAt(near.fissa, kDimRiferimento, Vettore3{140, 0, 0});
    Insert(*drawing, near);
    OggettoEspanso far = Make(kTipoRetta, {5000, 5000, 0});
    PutAt(far.fissa, kDimRiferimento, Vettore3{10, 0, 0});
    Insert(*drawing, far);
    // Clears the module's box, so that what is checked after the repaint was built by the repaint.
    ResetLimiti(drawing->limiti, 1);
    ASSERT_EQ(Head(*drawing, 1).tick, 0);

    const RecordRidisegno request = {0, 0, 0, 0, 0, 0, 0, 0};
    OnDrawMD(document, *drawing, request);
    for (int32_t p = 1; p <= drawing->oggetti.count; ++p) DisegnaOggettoCDM(document, *drawing, p);
    OnDrawMDEnd(document, *drawing, request);

    // Rows run downwards: y = 50 falls on row 200 - 1 - 50 = 149.
    EXPECT_EQ(GetPixel(dc, 20, 149), RGB(0, 0, 0));
    ExpectBox(Head(*drawing, 1), {10, 50, 0}, {150, 50, 0});
    // The second line lies far outside the 200 x 200 window, yet it must get its box, and the
    // module's box must take it in.
    ExpectBox(Head(*drawing, 2), {5000, 5000, 0}, {5010, 5000, 0});
    ExpectBox(drawing->limiti, {10, 50, 0}, {5010, 5000, 0});

    // A freshly packed object wholly inside a pick box is decided by its recomputed box.
    uint8_t* grc = drawing->grc;
    // Makes the boxes stale again, so the pick has to recompute them before it can decide.
    ResetLimitiOggetti(*drawing, 0);
    const BoxQuattroAngoli pick = rendertest::MakeBox(0, 40, 160, 60);
    std::memcpy(grc + kGRCBoxSelezione, &pick, sizeof pick);
    SetField<int32_t>(grc, kGRCScopo, kScopoInterno);
    for (const auto& [position, hit] : {std::pair{1, 1}, std::pair{2, 0}}) {
        // Both fields are cleared for each object, or a hit or stop from the first would carry
        // over to the second.
        SetField<int32_t>(grc, kGRCColpito, 0);
        SetField<int32_t>(grc, kGRCStop, 0);
        DisegnaOggettoCDM(document, *drawing, position);
        EXPECT_EQ(rendertest::Field<int32_t>(grc, kGRCColpito), hit) << position;
    }
}

// The first repaint works out each curve's box from the record it then draws: the boxes are
// those LimitiOggetto gives on its own, and the pixels those of a repaint with the boxes known,
// for curves of every read-only kind, with their own line style, one from the module's table
// (whose width the box takes).
TEST_F(RepaintExtents, FirstRepaintGivesTheBoxesAndPixelsOfSeparateWork) {
    RecordStileLinea wide;
    InitStileLinea(wide);
    wide.TY = 1;
    wide.sp = 3;
    StileEspanso record{};
    std::memcpy(record.byte, &wide, sizeof wide);
    BoxElementHead entry{};
    std::u16string name = u"L";
    DescrittoreNomeStile nameEntry{0, 2};
    AccessStiEdit(*drawing, *PointerStiliModulo(*drawing, kStileLinea), entry, record.byte, nameEntry,
                  name.data(), 0, kAccessoAggiungi);
    // Adding the style fills in its code. It must be positive, since 0 would make the objects use
    // their own style instead.
    ASSERT_GE(entry.code, 1);
    // Solid, with the given reals from the geometric fields on.
    const auto reals = [](OggettoEspanso o, std::initializer_list<double> values) {
        const int32_t slot = LayoutTipoOggetto(o.tipo)->slot[kIndiceLinea];
        o.fissa[slot + offsetof(RecordStileLinea, TY)] = 1;
        int32_t at = kDimRiferimento;
        // The expression (at += 8) - 8 gives the offset before the step, so the first value goes
        // to kDimRiferimento and each later one 8 bytes on.
        for (const double v : values)
            ScriviRealeFissa(o.fissa, (at += 8) - 8, v);
        return o;
    };
    std::vector<OggettoEspanso> objects;
    objects.push_back(reals(Make(kTipoRetta, {10, 20, 0}, 0, entry.code), {150, 30, 0}));
    objects.push_back(reals(Make(kTipoRetta, {10, 180, 0}), {170, -20, 0}));
    objects.push_back(reals(Make(kTipoArcoCerchio, {60, 100, 0}, 0, entry.code), {40, 0.3, 4}));
    objects.push_back(reals(Make(kTipoCerchio, {140, 120, 0}), {25}));
    objects.push_back(reals(Make(kTipoEllisse, {100, 60, 0}), {50, 20}));
    objects.push_back(reals(Make(kTipoRettangolo, {20, 130, 0}), {30, 40}));
    objects.push_back(reals(Make(kTipoQSpline, {30, 30, 0}), {40, 80, 0, 90, 10, 0}));
    {
        OggettoEspanso o = reals(Make(kTipoPolilinea, {120, 20, 0}, 0, entry.code), {});
        const TestaElementoPL heads[2] = {{kElementoSegmento, 24}, {kElementoArco, 48}};
        // Three reals for the segment and six for the arc, matching the body sizes of 24 and 48 in
        // the heads. With 16 bytes of heads the variable part is 88 bytes.
        const double bodies[9] = {30, 0, 0, 10, 10, 0, 0, 20, 0};
        const int32_t size = static_cast<int32_t>(sizeof heads + sizeof bodies);
        Reallocate(o.variabile, size);
        o.dimVariabile = size;
        std::memcpy(o.variabile, heads, sizeof heads);
        std::memcpy(o.variabile + sizeof heads, bodies, sizeof bodies);
        PutAt(o.fissa, kOffPolilineaNumElementi, 2);
        PutAt(o.fissa, kOffPolilineaDimVariabile, size);
        objects.push_back(o);
    }
    for (OggettoEspanso& o : objects)
        Insert(*drawing, o);
    const int32_t n = drawing->oggetti.count;
    const auto repaint = [&] {
        // Wipes the buffer, so that the second repaint is compared by its own pixels and not by
        // those left from the first.
        PatBlt(dc, 0, 0, rendertest::kSide, rendertest::kSide, WHITENESS);
        const RecordRidisegno request = {0, 0, 0, 0, 0, 0, 0, 0};
        OnDrawMD(document, *drawing, request);
        for (int32_t p = 1; p <= n; ++p)
            DisegnaOggettoCDM(document, *drawing, p);
        OnDrawMDEnd(document, *drawing, request);
        std::vector<COLORREF> pixels;
        for (int32_t y = 0; y < rendertest::kSide; ++y)
            for (int32_t x = 0; x < rendertest::kSide; ++x)
                pixels.push_back(GetPixel(dc, x, y));
        return pixels;
    };
    // The first repaint must start with no box known, or it would not be the one doing the work.
    for (int32_t p = 1; p <= n; ++p)
        ASSERT_EQ(Head(*drawing, p).tick, 0) << p;
    ResetLimiti(drawing->limiti, 1);
    const std::vector<COLORREF> first = repaint();
    // The boxes and the module's box are copied out now, because the reset below discards them.
    std::vector<Limiti> worked(static_cast<size_t>(n));
    for (int32_t p = 1; p <= n; ++p)
        worked[static_cast<size_t>(p - 1)] = Head(*drawing, p);
    const Limiti module = drawing->limiti;

    // Without this, LimitiOggetto would hand back the boxes that the repaint stored, and the
    // comparison would prove nothing.
    ResetLimitiOggetti(*drawing, 0);
    ResetLimiti(drawing->limiti, 1);
    for (int32_t p = 1; p <= n; ++p) {
        SCOPED_TRACE(p);
        const Limiti alone = LimitiOggetto(document, *drawing, p);
        const Limiti& box = worked[static_cast<size_t>(p - 1)];
        EXPECT_EQ(box.tick, alone.tick);
        // Compares bit for bit and not within a tolerance, so both ways must do the same
        // arithmetic in the same order.
        EXPECT_EQ(std::memcmp(box.minimo, alone.minimo, sizeof box.minimo), 0);
        EXPECT_EQ(std::memcmp(box.massimo, alone.massimo, sizeof box.massimo), 0);
    }
    // LimitiModulo is not called here: measuring the objects one by one must by itself widen the
    // cleared module box to what the repaint gave.
    EXPECT_EQ(std::memcmp(module.minimo, drawing->limiti.minimo, sizeof module.minimo), 0);
    EXPECT_EQ(std::memcmp(module.massimo, drawing->limiti.massimo, sizeof module.massimo), 0);
    // The table style's width widens the line's box by half of it.
    EXPECT_NEAR(worked[0].minimo[0], 10 - 1.5, 1e-9);
    // This repaint finds the boxes already computed, and must still draw the same pixels.
    EXPECT_EQ(repaint(), first);
    // Two blank images would also be equal, so a fair number of black pixels is required.
    EXPECT_GT(std::count(first.begin(), first.end(), RGB(0, 0, 0)), 600);
}

} // namespace

} // namespace extents_compute_test
