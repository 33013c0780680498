// The cursor point of a point step (object snap, grid, ortho, the Ctrl-key options of fills and
// polylines) and the point entry around it: the readers of the three-level input states, the
// key tables, and how moves, clicks and typed values reach the point list.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "cad/engine/commands/cursor_point.h"
#include "cad/engine/commands/job_feedback.h"
#include "cad/engine/commands/point_entry.h"
#include "cad/engine/commands/snap.h"
#include "cad/engine/commands/tests/job_fixture.h"
#include "cad/engine/database/document_record.h"
#include "cad/engine/database/engine_values.h"
#include "cad/engine/database/object_access.h"
#include "cad/engine/database/object_types.h"
#include "cad/engine/geometry/tests/intersection_test_objects.h"
#include "cad/engine/render/grid_cursor.h"
#include "testsupport/fatal_recorder.h"

namespace point_entry_test {

namespace {

// Positions of the four overrides, consecutive integers in the view's block. The snap slot holds a
// mask; in the other three 0 means no override, 1 off and 2 on.
constexpr int32_t kOverrideSnap = 0, kOverrideOrto = 1, kOverrideGriglia = 2, kOverrideCopia = 3;

class PointEntry : public jobtest::JobFixture {
  protected:
    void SetUp() override {
        JobFixture::SetUp();
        // Fixed apertures, so that whether a line end is caught does not depend on what the engine
        // values held before.
        ValoriPRO().aperturaPick = 0.002;
        ValoriPRO().aperturaSnap = 0.004;
        ValoriPRO().ctrlPremuto = 0;
        record().jobKind = kJobZoom;
    }
    void TearDown() override {
        ValoriPRO().ctrlPremuto = 0;
        JobFixture::TearDown();
    }
    void Override(int32_t slot, int32_t value) { grc::SetInt(grc, kGRCSnapTemp + 4 * slot, value); }
    int32_t OverrideValue(int32_t slot) const { return grc::Int(grc, kGRCSnapTemp + 4 * slot); }
    // Writes the view's own setting, the lowest level: an override or, with Ctrl held, an option
    // of the key table comes before it.
    void Stored(int32_t offset, int32_t value) { grc::SetInt(grc, grc::Stored(offset), value); }
    // Sets all three axes alike, the steps as 8-byte reals and the divisions as 4-byte integers.
    // The pitch that points are rounded to is step / divisions, so 0.01 and 4 give 0.0025.
    void Grid(double step, int32_t divisions) {
        for (int32_t a = 0; a < 3; ++a) {
            grc::SetReal(grc, grc::Stored(kGRCPassoGriglia) + 8 * a, step);
            grc::SetInt(grc, grc::Stored(kGRCDivisioniGriglia) + 4 * a, divisions);
        }
    }
    // A key table of (code, state) entries, as the document keeps them.
    void KeyTable(std::initializer_list<std::pair<int32_t, int32_t>> entries) {
        table.clear();
        // The code fills the low 16 bits, the constant 2 the next byte and the state the top byte.
        // Masking the code and narrowing the state keep a negative value from spilling into its
        // neighbours.
        for (auto [code, state] : entries)
            table.push_back((code & 0xFFFF) | (2 << 16) |
                            (static_cast<int32_t>(static_cast<uint8_t>(state)) << 24));
        // The record borrows the vector's storage, so pointer and count are set again after each
        // rebuild, and table is a member in order to outlive the call.
        record().inputModes = table.data();
        record().inputModeCount = static_cast<int32_t>(table.size());
    }
    void Line(Vettore3 a, Vettore3 b) {
        geotest::Curva c(kTipoRetta, a);
        // Retta takes the direction from the first point, not the second point itself.
        geotest::Retta(c, {b.x - a.x, b.y - a.y, 0});
        // Colour and line are references inside the fixed part of the object, at offsets that the
        // layout of the type gives; both are set to entry 1.
        const LayoutOggetto* layout = LayoutTipoOggetto(kTipoRetta);
        const int32_t first = 1;
        for (int32_t k : {kIndiceColore, kIndiceLinea})
            std::memcpy(c.o.fissa + layout->riferimento[k], &first, 4);
        AccessMDOgg(document, *module, c.o, 0, 13, 3, 0);
    }
    // The cursor point at the pixel nearest to a world point; x and y are where the pixel lies.
    RecordSnapCursore At(double wx, double wy, double* x = nullptr, double* y = nullptr) {
        // Rounding to a pixel shifts the point a little. Exact comparisons must therefore use x
        // and y, computed back from the pixel, and not the wx and wy asked for.
        PixelOf(wx, wy, record().pixelX, record().pixelY);
        double world[3];
        TrasPixelMondo(grc, world, {record().pixelX, record().pixelY});
        if (x) *x = world[0];
        if (y) *y = world[1];
        RecordSnapCursore s{};
        CursorPointSK(document, *module, record(), s);
        return s;
    }
    std::vector<int32_t> table;
};

// With no snap, grid or ortho set, the type and the label stay 0, and model and view point both
// equal the pixel's world point.
TEST_F(PointEntry, FreePointIsTheWorldPointOfThePixel) {
    double x, y;
    const RecordSnapCursore s = At(0.031, 0.022, &x, &y);
    EXPECT_EQ(s.tipo, 0);
    EXPECT_EQ(s.etichetta, 0);
    EXPECT_DOUBLE_EQ(s.puntoModello.x, x);
    EXPECT_DOUBLE_EQ(s.puntoModello.y, y);
    EXPECT_DOUBLE_EQ(s.puntoVista.x, x);
}

TEST_F(PointEntry, GridRoundsToTheNearestPitchHalvesAwayFromZero) {
    Stored(kGRCGrigliaPredefinita, 1);
    // 0.0312 is about 12.48 pitches, so close to the half that the shift to a pixel could decide
    // between 12 and 13. The expected values are therefore rounded from x and y.
    Grid(0.01, 4); // pitch 0.0025
    double x, y;
    const RecordSnapCursore s = At(0.0312, 0.0219, &x, &y);
    EXPECT_EQ(s.tipo, 1);
    EXPECT_EQ(s.etichetta, kCodiceSnapGriglia);
    EXPECT_NEAR(s.puntoModello.x, std::round(x / 0.0025) * 0.0025, 1e-12);
    EXPECT_NEAR(s.puntoModello.y, std::round(y / 0.0025) * 0.0025, 1e-12);
    EXPECT_DOUBLE_EQ(s.puntoVista.x, s.puntoModello.x);
    EXPECT_EQ(s.puntoVista.z, 0.0);
}

// Once the snap mask is set the grid is not consulted, even on a miss: the second cursor lies far
// above the line and comes back as a free point of type 0, not rounded to 0.0025.
TEST_F(PointEntry, ObjectSnapWinsOverTheGridEvenWhenItFindsNothing) {
    Stored(kGRCGrigliaPredefinita, 1);
    Grid(0.01, 4);
    Stored(kGRCMascheraSnap, kSnapFinale);
    Line({0.02, 0.02, 0}, {0.06, 0.02, 0});
    RecordSnapCursore s = At(0.0595, 0.0201);
    EXPECT_EQ(s.tipo, 1);
    EXPECT_EQ(s.etichetta, 10002);
    EXPECT_DOUBLE_EQ(s.puntoModello.x, 0.06);
    EXPECT_DOUBLE_EQ(s.puntoModello.y, 0.02);
    double x, y;
    s = At(0.0312, 0.0719, &x, &y);
    EXPECT_EQ(s.tipo, 0);
    EXPECT_DOUBLE_EQ(s.puntoModello.x, x); // not on the grid
}

// The reference is the last final point, (0.02, 0.02). At (0.05, 0.023) the offsets are 0.03 and
// 0.003, so y takes the reference's 0.02; at (0.024, 0.06) they are 0.004 and 0.04, so x does.
TEST_F(PointEntry, OrthoTakesTheReferenceCoordinateOfTheSmallerOffset) {
    Stored(kGRCOrtoPredefinito, 1);
    AddPoint({0.02, 0.02, 0});
    AddPoint({0, 0, 0}, false); // the tentative point of this move
    double x, y;
    RecordSnapCursore s = At(0.05, 0.023, &x, &y);
    EXPECT_DOUBLE_EQ(s.puntoModello.y, 0.02);
    EXPECT_DOUBLE_EQ(s.puntoModello.x, x);
    s = At(0.024, 0.06, &x, &y);
    EXPECT_DOUBLE_EQ(s.puntoModello.x, 0.02);
    EXPECT_DOUBLE_EQ(s.puntoModello.y, y);
    // With a base of -100 the ortho setting is still on, but the same cursor as in the first case
    // now keeps its own y.
    SetOrthoBase(record(), -100);
    s = At(0.05, 0.023, &x, &y);
    EXPECT_DOUBLE_EQ(s.puntoModello.y, y);
}

TEST_F(PointEntry, PreviousPointsAreHandedToTheSnap) {
    AddPoint({0.01, 0.02, 0});
    AddPoint({0.03, 0.04, 0});
    AddPoint({0, 0, 0}, false);
    const RecordSnapCursore s = At(0.05, 0.05);
    // The tentative third entry does not count: the previous point is number 2, counted from 1,
    // and its coordinates land in ultimi[0]. The first point is not handed on, as ultimi[1] has x
    // 0 and not 0.01.
    EXPECT_EQ(s.puntoPrecedente, 2);
    EXPECT_DOUBLE_EQ(s.ultimi[0].x, 0.03);
    EXPECT_DOUBLE_EQ(s.ultimi[1].x, 0.0);
}

// One row for the order of the three levels: an override of 1 or 2 decides alone; otherwise, with
// Ctrl held, the option's state if the table has it; otherwise the view's default.
struct CasoStato {
    const char* name;
    int32_t override;
    bool ctrl;
    int32_t optionState; // -1: the option is not in the table
    int32_t byDefault;
    int32_t expected;
};

// Where a row has lower levels to beat or ignore, they hold the opposite of the expected result,
// so reading the wrong level fails the test.
const CasoStato kCasiStato[] = {
    {"OverrideOnBeatsEverything", 2, true, 0, 0, 1},
    {"OverrideOffBeatsEverything", 1, true, 1, 1, 0},
    {"CtrlOptionOn", 0, true, 1, 0, 1},
    {"CtrlOptionOff", 0, true, 0, 1, 0},
    {"CtrlHeldWithoutTheOptionTakesTheDefault", 0, true, -1, 1, 1},
    {"CtrlUpIgnoresTheOption", 0, false, 1, 0, 0},
    {"DefaultOn", 0, false, -1, 1, 1},
};

class ThreeLevelStates : public PointEntry, public ::testing::WithParamInterface<CasoStato> {};

TEST_P(ThreeLevelStates, OrthoGridAndCopyReadTheirSources) {
    const CasoStato& c = GetParam();
    // The three readers share one signature and one rule and differ only in slot, option and
    // default, so each row runs against all of them.
    struct Reader {
        int32_t slot, option, defaultOffset;
        void (*read)(const uint8_t*, const RecordInput&, int32_t&);
    };
    const Reader readers[] = {
        {kOverrideOrto, kOpzioneOrto, kGRCOrtoPredefinito, ControlKeyGetSnapOrto},
        {kOverrideGriglia, kOpzioneGriglia, kGRCGrigliaPredefinita, ControlKeyGetSnapGrid},
        {kOverrideCopia, kOpzioneCopia, kGRCCopiaPredefinita, ControlKeyGetCopyMode}};
    for (const Reader& r : readers) {
        // The readers run one after another on the same view block, so the override of the
        // previous one has to be cleared.
        for (int32_t slot = 0; slot < 4; ++slot)
            Override(slot, 0);
        Override(r.slot, c.override);
        Stored(r.defaultOffset, c.byDefault);
        // The snap option always comes first in the table. The wanted option must be found by its
        // code, and a missing one is looked for in a table that is not empty.
        if (c.optionState >= 0)
            KeyTable({{kOpzioneSnap, 1}, {r.option, c.optionState}});
        else
            KeyTable({{kOpzioneSnap, 1}});
        ValoriPRO().ctrlPremuto = c.ctrl ? 1 : 0;
        // -7 is no valid state, so a reader that leaves its output unwritten is noticed.
        int32_t on = -7;
        r.read(grc, record(), on);
        EXPECT_EQ(on, c.expected) << "option " << r.option;
    }
}

// GoogleTest builds the test names from the row names, which must therefore be unique and free of
// spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Table, ThreeLevelStates, ::testing::ValuesIn(kCasiStato),
                         [](const ::testing::TestParamInfo<CasoStato>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(PointEntry, AnOverrideOutsideTheThreeValuesIsFatal) {
    testsupport::FatalErrorRecorder fatal;
    Override(kOverrideGriglia, 5);
    // Starts at 1 so that the 0 below must come from the reader: after reporting the bad value it
    // still answers "off".
    int32_t on = 1;
    ControlKeyGetSnapGrid(grc, record(), on);
    EXPECT_EQ(on, 0);
    EXPECT_EQ(fatal.last(), "ControlKeyGetSnapGrid");
}

// The mask follows the same three levels, but its override is the mask itself. As 0 there means no
// override, turning every snap off needs a value of its own, -1, which reads as mask 0.
TEST_F(PointEntry, SnapMaskComesFromOverrideCtrlOptionOrView) {
    Stored(kGRCMascheraSnap, kSnapFinale | kSnapCentro);
    int32_t mask = -1;
    ControlKeyGetSnap(grc, record(), mask);
    EXPECT_EQ(mask, kSnapFinale | kSnapCentro);
    KeyTable({{kOpzioneSnap, 0}});
    ValoriPRO().ctrlPremuto = 1;
    ControlKeyGetSnap(grc, record(), mask);
    EXPECT_EQ(mask, 0);
    Override(kOverrideSnap, kSnapMedio);
    ControlKeyGetSnap(grc, record(), mask);
    EXPECT_EQ(mask, kSnapMedio);
    Override(kOverrideSnap, -1);
    ControlKeyGetSnap(grc, record(), mask);
    EXPECT_EQ(mask, 0);
}

// The two options add up to 2 + 4 = 6. They are worked out anew for each cursor point, so
// releasing Ctrl clears them on the next move without a click.
TEST_F(PointEntry, FillOptionsFollowTheCtrlKeyOnEveryMove) {
    record().command = 205100;
    KeyTable({{kOpzioneFill1, 1}, {kOpzioneFill2, 1}});
    ValoriPRO().ctrlPremuto = 1;
    At(0.03, 0.03);
    EXPECT_EQ(FillOptions(record()), 6);
    ValoriPRO().ctrlPremuto = 0;
    At(0.03, 0.03);
    EXPECT_EQ(FillOptions(record()), 0);
}

TEST_F(PointEntry, PolylineCloseOptionTakesTheStartPoint) {
    // The closing option is tried for this command at a step past the first, with an object under
    // construction that has a start to return to.
    record().command = 203100;
    record().step = 2;
    CreateOggettoTipo(record().objectBuilt, kTipoPolilinea);
    const Vettore3 start{0.015, 0.025, 0};
    // The fixed part begins with the start point, three doubles or 24 bytes, and the rotation
    // follows at byte 24. With the identity the start has the same coordinates in the world.
    std::memcpy(record().objectBuilt.fissa, &start, sizeof start);
    const MatriceRotazione identity{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
    std::memcpy(record().objectBuilt.fissa + 24, &identity, sizeof identity);
    // Snap and grid are both on to show that closing comes before them: with a pitch of 0.01 the
    // grid could never give 0.015.
    Stored(kGRCMascheraSnap, kSnapFinale);
    Stored(kGRCGrigliaPredefinita, 1);
    Grid(0.01, 1);
    KeyTable({{kOpzioneChiudiPolilinea, 1}});
    ValoriPRO().ctrlPremuto = 1;
    RecordSnapCursore s = At(0.06, 0.07);
    EXPECT_EQ(FillOptions(record()), 1);
    EXPECT_DOUBLE_EQ(s.puntoModello.x, 0.015);
    EXPECT_DOUBLE_EQ(s.puntoModello.y, 0.025);
    ValoriPRO().ctrlPremuto = 0;
    At(0.06, 0.07);
    EXPECT_EQ(FillOptions(record()), 0);
    // The object was created by this test inside the record, so the test releases it.
    TerminateOggetto(record().objectBuilt);
}

// Tables 405 and 417 share the document's fifth list, and 404 has none, which gives a count of 0.
// The record points into the document and copies nothing, so the list must outlive its use.
TEST_F(PointEntry, SelectKeyTablePointsAtTheDocumentsList) {
    SelectKeyTable(document, record(), 405);
    ASSERT_EQ(record().inputModes, document.liste[4].codici);
    EXPECT_EQ(record().inputModeCount, 5);
    EXPECT_EQ(CodiceOpzione(record().inputModes[3]), kOpzioneFill1);
    SelectKeyTable(document, record(), 417);
    EXPECT_EQ(record().inputModes, document.liste[4].codici);
    SelectKeyTable(document, record(), 404);
    EXPECT_EQ(record().inputModeCount, 0);
}

TEST_F(PointEntry, MovesReplaceTheTentativePointAndClicksMakeItFinal) {
    int32_t event = kJobEventMouse, sub = kMouseMove, changed = 0;
    auto step = [&](double x, double y, int32_t code) {
        PixelOf(x, y, record().pixelX, record().pixelY);
        event = kJobEventMouse;
        sub = code;
        // The order counts: ControlPoint_TracciaOff first puts the new point into the record, and
        // AddPointSK then enters it in the list.
        ControlPoint_TracciaOff(document, *module, record(), event, sub, changed);
        AddPointSK(record(), event, sub);
    };
    // The second move replaces the entry of the first, and the click makes that same entry final,
    // so the count stays 1. Only the next move opens entry 2, whose param of 0 marks it as
    // tentative.
    step(0.02, 0.02, kMouseMove);
    EXPECT_EQ(changed, 1);
    step(0.03, 0.02, kMouseMove);
    EXPECT_EQ(record().pointCount, 1);
    step(0.03, 0.02, kMouseLeft);
    EXPECT_EQ(record().pointCount, 1);
    step(0.04, 0.02, kMouseMove);
    step(0.05, 0.02, kMouseMove);
    EXPECT_EQ(record().pointCount, 2);
    EXPECT_EQ(record().pointBuffer[1].param, 0);
    // The tolerance covers the rounding of the position to a pixel.
    EXPECT_NEAR(record().pointBuffer[1].puntoModello.x, 0.05, 1e-3);
}

// The snap, ortho and grid overrides last for one point and a click uses them up; the copy
// override stays until something else changes it.
TEST_F(PointEntry, ButtonsClearTheOneShotOverridesButNotCopy) {
    for (int32_t slot = 0; slot < 4; ++slot)
        Override(slot, 2);
    int32_t event = kJobEventMouse, sub = kMouseLeft, changed = 0;
    ControlPoint_TracciaOff(document, *module, record(), event, sub, changed);
    EXPECT_EQ(OverrideValue(kOverrideSnap), 0);
    EXPECT_EQ(OverrideValue(kOverrideOrto), 0);
    EXPECT_EQ(OverrideValue(kOverrideGriglia), 0);
    EXPECT_EQ(OverrideValue(kOverrideCopia), 2);
}

TEST_F(PointEntry, TypedValuesMoveThePointWithoutConfirmingIt) {
    // Typed numbers arrive as a model point. The control step derives the view point and the pixel
    // from it, the reverse of a mouse move. The one-shot override survives the commit, as the
    // point may still change, and is cleared by the confirmation.
    record().modelPoint = {0.035, 0.045, 0.0};
    int32_t event = kJobEventNumbers, sub = kNumbersCommitted, changed = 0;
    Override(kOverrideOrto, 2);
    ControlPoint_TracciaOff(document, *module, record(), event, sub, changed);
    EXPECT_EQ(changed, 1);
    EXPECT_DOUBLE_EQ(record().point.x, 0.035);
    EXPECT_DOUBLE_EQ(record().point.y, 0.045);
    int32_t px, py;
    PixelOf(0.035, 0.045, px, py);
    EXPECT_EQ(record().pixelX, px);
    EXPECT_EQ(record().pixelY, py);
    EXPECT_EQ(OverrideValue(kOverrideOrto), 2);
    sub = kNumbersConfirmed;
    ControlPoint_TracciaOff(document, *module, record(), event, sub, changed);
    EXPECT_EQ(OverrideValue(kOverrideOrto), 0);
}

TEST_F(PointEntry, MovingOnTheSameSnappedPointKeepsTheFeedback) {
    Stored(kGRCMascheraSnap, kSnapFinale);
    Line({0.02, 0.02, 0}, {0.06, 0.02, 0});
    int32_t event = kJobEventMouse, sub = kMouseMove, changed = 0;
    PixelOf(0.0595, 0.0201, record().pixelX, record().pixelY);
    ControlPoint_TracciaOff(document, *module, record(), event, sub, changed);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(record().markerOn, 1);
    EXPECT_EQ(record().lastSnapCode, 10002);
    // The pointer moves, but both places snap to the line's end at (0.06, 0.02). changed stays 0,
    // which tells the caller that the feedback already drawn still holds.
    PixelOf(0.0597, 0.0202, record().pixelX, record().pixelY);
    ControlPoint_TracciaOff(document, *module, record(), event, sub, changed);
    EXPECT_EQ(changed, 0);
    EXPECT_DOUBLE_EQ(record().modelPoint.x, 0.06);
}

TEST_F(PointEntry, TheCrossHairTellsTheStatesOfTheStep) {
    // The shape is a sum of marks: a cross, or a sight with ortho; around it a square for object
    // snap or else a circle for the grid; and a plus when copying. A step with a shape of its own
    // shows that one instead, and only the removal mark is added to it.
    struct Case {
        const char* name;
        int32_t step, snap, grid, ortho, copy, ctrlRemoves;
        int32_t shape;
    };
    const Case cases[] = {
        {"nothing on", 0, 0, 0, 0, 0, 0, kCursoreCroce},
        {"ortho", 0, 0, 0, 1, 0, 0, kCursoreMirino},
        {"grid", 0, 0, 1, 0, 0, 0, kCursoreCerchio | kCursoreCroce},
        {"grid and ortho", 0, 0, 1, 1, 0, 0, kCursoreCerchio | kCursoreMirino},
        {"object snap wins over the grid", 0, kSnapFinale, 1, 0, 0, 0, kCursoreQuadratoSnap | kCursoreCroce},
        {"object snap and ortho", 0, kSnapFinale, 0, 1, 0, 0, kCursoreQuadratoSnap | kCursoreMirino},
        {"copying", 0, 0, 0, 0, 1, 0, kCursoreCroce | kCursoreAggiungi},
        {"the step's own shape", kCursoreQuadratoPick, kSnapFinale, 1, 1, 1, 0, kCursoreQuadratoPick},
        {"Ctrl removes from the selection", kCursoreQuadratoPick, 0, 0, 0, 0, 1,
         kCursoreQuadratoPick | kCursoreTogli},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        record().cursorKind = c.step;
        Stored(kGRCMascheraSnap, c.snap);
        Stored(kGRCGrigliaPredefinita, c.grid);
        Stored(kGRCOrtoPredefinito, c.ortho);
        record().copyMode = c.copy;
        // The removal mark needs both a selection step and Ctrl held, so one column of the table
        // sets the two together.
        record().selectionStep = c.ctrlRemoves;
        ValoriPRO().ctrlPremuto = c.ctrlRemoves;
        EXPECT_EQ(FormaCursore(grc, record()), c.shape);
    }
    // With Ctrl up the same step shows no removal mark.
    ValoriPRO().ctrlPremuto = 0;
    // selectionStep is still 1 from the last row, so the missing mark is due to Ctrl alone.
    EXPECT_EQ(FormaCursore(grc, record()), kCursoreQuadratoPick);
}

} // namespace

} // namespace point_entry_test
