/*
 * Runs the corner, break, trim, extend and fillet commands on small drawings and checks the
 * geometry they leave. A test adds objects, empties the undo buffer, picks objects with a set flag
 * and a pick point, enters points where the command wants them and stores; the module is then read
 * back by object code in drawing order. Snapshots of the module check that a command that succeeds
 * is undone and redone as one step and that a refused one changes nothing. Lines go through a
 * table of cases, while other curves, fillets and the search for adjacent intersections have their
 * own tests.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "cad/engine/commands/corner_trim.h"
#include "cad/engine/commands/modify_script.h"
#include "cad/engine/commands/store_modified.h"
#include "cad/engine/commands/tests/modify_fixture.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/geometry/nearest_point.h"

namespace corner_trim_test {

namespace {

using modifytest::ExpectNear;
using modifytest::kTol;

struct Linea {
    Vettore3 from, to;
    std::vector<double> thickness; // start and end, or none
};

// A picked object: its index among the fixture's lines, its flag word and where it was picked.
struct Scelta {
    int32_t line;
    int32_t flags;
    Vettore3 at;
};

// The steps must run in order: Pick rebuilds the selection from codes that AddLines returned, and
// Store reads the picks and the points from the record. The messages are held for the length of a
// test, so loops that count them clear them between cases.
class CornerTrim : public modifytest::ModifyFixture {
  protected:
    // Returns the codes in the order of the lines given, which the picks index. Emptying the undo
    // buffer at the end also drops the steps of anything added before, so the command's step will
    // be the only one.
    std::vector<int32_t> AddLines(const std::vector<Linea>& lines) {
        std::vector<int32_t> codes;
        for (const Linea& l : lines) {
            geotest::Curva c(kTipoRetta, l.from);
            geotest::Retta(c, {l.to.x - l.from.x, l.to.y - l.from.y, l.to.z - l.from.z});
            if (!l.thickness.empty()) {
                // Two doubles need 16 bytes: dimReali is the size in bytes, numReali the number of
                // values in use.
                Reallocate(c.o.reali, 16);
                c.o.dimReali = 16;
                c.o.numReali = 2;
                c.o.reali[0] = l.thickness[0];
                c.o.reali[1] = l.thickness[1];
            }
            codes.push_back(Add(c.o));
        }
        EmptyUndo();
        return codes;
    }
    void Pick(const std::vector<int32_t>& codes, const std::vector<Scelta>& picks) {
        std::vector<int32_t> chosen;
        for (const Scelta& s : picks)
            chosen.push_back(codes[static_cast<size_t>(s.line)]);
        Select(chosen);
        for (size_t i = 0; i < picks.size(); ++i) {
            record().selList[i].stato = picks[i].flags;
            record().selList[i].puntoPick = picks[i].at;
        }
    }
    void Points(const std::vector<Vettore3>& points) {
        // Points are appended to those the record already holds, so tests that loop set pointCount
        // to zero before entering the next ones.
        for (const Vettore3& p : points) {
            record().point = record().modelPoint = p;
            AddPointSK(record(), 50, 51);
        }
    }
    void Store(int32_t command, int32_t sub) {
        record().command = command;
        record().subCommand = sub;
        record().result = 0;
        ModifyObject_Store(document, *module, record());
    }
    std::vector<double> Thickness(int32_t code) {
        OggettoEspanso o = Expand(code);
        std::vector<double> w(o.reali, o.reali + o.numReali);
        TerminateOggetto(o);
        return w;
    }
    // A refused command shows its one message and leaves module, undo buffer and selection alone.
    void ExpectRefused(const std::vector<uint8_t>& before, int32_t selCount, const char* text) {
        EXPECT_NE(record().result, 0);
        EXPECT_EQ(Snapshot(), before) << "the module is unchanged";
        EXPECT_NE(TestUndoVuoto(module->undo), 0) << "nothing is left in the undo buffer";
        EXPECT_EQ(record().selCount, selCount);
        ASSERT_EQ(messaggi.testi.size(), 1u);
        EXPECT_EQ(messaggi.testi[0], text);
    }

    modifytest::MessaggiTenuti messaggi;
};

// One command on lines: the lines, the picks, the entered points, and the lines of the module
// afterwards in drawing order (with their thicknesses where given), or the refusal's text.
struct Caso {
    const char* name;
    int32_t command;
    int32_t sub;
    std::vector<Linea> lines;
    std::vector<Scelta> picks;
    std::vector<Vettore3> points;
    std::vector<Linea> expected;
    // Null when the command must succeed; otherwise the expected lines are not looked at.
    const char* refusal;
};

// The set flag gives each pick its role. Corner and fillet join a curve of the first set to one of
// the second; break takes its object from the first; trim and extend change the object of the
// second set and use those of the first as edges.
constexpr int32_t k1 = kSelInsieme1, k2 = kSelInsieme2;

// Corner cases: y = 0 and x = 3 meet at (3, 0), so the first line's end moves from x = 1 to 3 and
// the second's start from y = 1 to 0. Where the lines already cross at (2, 0), the picked side
// stays: a pick at x = 3.5 keeps 2 to 4, one at y = -2 keeps -3 to 0.
std::vector<Caso> Casi() {
    // Breaks and trims start from x = 0 to 4. With thicknesses 1 to 5 the value at x is 1 + x, so
    // cuts at 1 and 3 leave pieces tapering 1 to 2 and 4 to 5. Points entered as 3, then 1, still
    // remove the stretch from 1 to 3.
    const Linea cut{{0, 0, 0}, {4, 0, 0}, {}};
    // The edges cross that line at x = 1 and x = 3. A pick at 2 removes what lies between them; a
    // pick at 0.5 removes everything before 1, leaving a single piece from 1 to 4.
    const Linea edge1{{1, -1, 0}, {1, 1, 0}, {}}, edge3{{3, -1, 0}, {3, 1, 0}, {}};
    // Extend cases use a line from 0 to 1 with boundaries at 3 and -2. A pick at 0.8 moves the end
    // to 3; at 0.5, exactly the middle, the start moves to -2. With only the boundary at 3, a pick
    // at 0.2 finds nothing on its side and is refused.
    return {
        {"corner lengthens two lines to their crossing",
         kModCima, 0,
         {{{0, 0, 0}, {1, 0, 0}, {}}, {{3, 1, 0}, {3, 2, 0}, {}}},
         {{0, k1, {0.5, 0, 0}}, {1, k2, {3, 1.5, 0}}}, {},
         {{{0, 0, 0}, {3, 0, 0}, {}}, {{3, 0, 0}, {3, 2, 0}, {}}}, nullptr},
        {"corner shortens crossing lines on their picked side",
         kModCima, 0,
         {{{-1, 0, 0}, {4, 0, 0}, {}}, {{2, -3, 0}, {2, 1, 0}, {}}},
         {{0, k1, {3.5, 0, 0}}, {1, k2, {2, -2, 0}}}, {},
         {{{2, 0, 0}, {4, 0, 0}, {}}, {{2, -3, 0}, {2, 0, 0}, {}}}, nullptr},
        {"corner of parallel lines is refused",
         kModCima, 0,
         {{{0, 0, 0}, {1, 0, 0}, {}}, {{0, 1, 0}, {1, 1, 0}, {}}},
         {{0, k1, {0.5, 0, 0}}, {1, k2, {0.5, 1, 0}}}, {}, {}, "Cimatura non eseguita"},
        {"corner without a second curve is refused",
         kModCima, 0,
         {{{0, 0, 0}, {1, 0, 0}, {}}, {{3, 1, 0}, {3, 2, 0}, {}}},
         {{0, k1, {0.5, 0, 0}}, {1, k1, {3, 1.5, 0}}}, {}, {}, "Cimatura non eseguita"},
        {"break at one point gives two lines meeting there",
         kModSpezza, kSubSpezza1,
         {cut}, {{0, k1, {2, 0, 0}}}, {{1, 0, 0}},
         {{{0, 0, 0}, {1, 0, 0}, {}}, {{1, 0, 0}, {4, 0, 0}, {}}}, nullptr},
        {"break at two points given backwards removes the stretch between them",
         kModSpezza, kSubSpezza2,
         {cut}, {{0, k1, {2, 0, 0}}}, {{3, 0, 0}, {1, 0, 0}},
         {{{0, 0, 0}, {1, 0, 0}, {}}, {{3, 0, 0}, {4, 0, 0}, {}}}, nullptr},
        {"break interpolates the thickness at its points",
         kModSpezza, kSubSpezza2,
         {{{0, 0, 0}, {4, 0, 0}, {1, 5}}}, {{0, k1, {2, 0, 0}}}, {{1, 0, 0}, {3, 0, 0}},
         {{{0, 0, 0}, {1, 0, 0}, {1, 2}}, {{3, 0, 0}, {4, 0, 0}, {4, 5}}}, nullptr},
        {"break with an unknown sub-code is refused",
         kModSpezza, 105003,
         {cut}, {{0, k1, {2, 0, 0}}}, {{1, 0, 0}}, {}, "Errore interno al CAD. Operazione non eseguita."},
        {"trim between two edges keeps both outer pieces",
         kModTaglia, 0,
         {cut, edge1, edge3}, {{0, k2, {2, 0, 0}}, {1, k1, {}}, {2, k1, {}}}, {},
         {{{0, 0, 0}, {1, 0, 0}, {}}, {{3, 0, 0}, {4, 0, 0}, {}}, edge1, edge3}, nullptr},
        {"trim before the first edge keeps the piece after it",
         kModTaglia, 0,
         {cut, edge1, edge3}, {{0, k2, {0.5, 0, 0}}, {1, k1, {}}, {2, k1, {}}}, {},
         {{{1, 0, 0}, {4, 0, 0}, {}}, edge1, edge3}, nullptr},
        {"trim at an edge that touches the curve's end",
         kModTaglia, 0,
         {cut, {{4, 0, 0}, {4, 2, 0}, {}}, edge1}, {{0, k2, {3, 0, 0}}, {1, k1, {}}, {2, k1, {}}}, {},
         {{{0, 0, 0}, {1, 0, 0}, {}}, {{4, 0, 0}, {4, 2, 0}, {}}, edge1}, nullptr},
        {"trim of a tapered line interpolates the thickness at both cuts",
         kModTaglia, 0,
         {{{0, 0, 0}, {4, 0, 0}, {1, 5}}, edge1, edge3}, {{0, k2, {2, 0, 0}}, {1, k1, {}}, {2, k1, {}}}, {},
         {{{0, 0, 0}, {1, 0, 0}, {1, 2}}, {{3, 0, 0}, {4, 0, 0}, {4, 5}}, edge1, edge3}, nullptr},
        {"trim without a crossing edge is refused",
         kModTaglia, 0,
         {cut, {{1, 1, 0}, {1, 2, 0}, {}}}, {{0, k2, {2, 0, 0}}, {1, k1, {}}}, {}, {},
         "Comando Taglia non eseguito"},
        {"extend the end picked beyond the middle",
         kModEstendi, 0,
         {{{0, 0, 0}, {1, 0, 0}, {}}, {{3, -1, 0}, {3, 1, 0}, {}}, {{-2, -1, 0}, {-2, 1, 0}, {}}},
         {{0, k2, {0.8, 0, 0}}, {1, k1, {}}, {2, k1, {}}}, {},
         {{{0, 0, 0}, {3, 0, 0}, {}}, {{3, -1, 0}, {3, 1, 0}, {}}, {{-2, -1, 0}, {-2, 1, 0}, {}}}, nullptr},
        {"extend picked at the middle extends the start",
         kModEstendi, 0,
         {{{0, 0, 0}, {1, 0, 0}, {}}, {{3, -1, 0}, {3, 1, 0}, {}}, {{-2, 0, 0}, {-2, 1, 0}, {}}},
         {{0, k2, {0.5, 0, 0}}, {1, k1, {}}, {2, k1, {}}}, {},
         {{{-2, 0, 0}, {1, 0, 0}, {}}, {{3, -1, 0}, {3, 1, 0}, {}}, {{-2, 0, 0}, {-2, 1, 0}, {}}}, nullptr},
        {"extend with no boundary on the picked side is refused",
         kModEstendi, 0,
         {{{0, 0, 0}, {1, 0, 0}, {}}, {{3, -1, 0}, {3, 1, 0}, {}}},
         {{0, k2, {0.2, 0, 0}}, {1, k1, {}}}, {}, {}, "Comando Estendi non eseguito"},
        {"extend without an object to extend is refused",
         kModEstendi, 0,
         {{{0, 0, 0}, {1, 0, 0}, {}}, {{3, -1, 0}, {3, 1, 0}, {}}},
         {{0, k1, {0.8, 0, 0}}, {1, k1, {}}}, {}, {}, "Errore interno al CAD. Operazione non eseguita."},
    };
}

TEST_F(CornerTrim, LineCasesChangeTheModuleAsOneUndoStepOrNotAtAll) {
    for (const Caso& c : Casi()) {
        SCOPED_TRACE(c.name);
        // The previous case took its undo step away, leaving an empty block: a fresh one.
        Deallocate(module->undo);
        Allocate(module->undo, kDimTestaUndo);
        std::vector<int32_t> old = Codes();
        // Leftovers are deleted one by one over a copy of the codes, each position being looked up
        // afresh as the deletions change the box.
        for (int32_t code : old) {
            OggettoEspanso none{};
            AccessMDOgg(document, *module, none, BoxElementFind(module->oggetti, code), kAccessoElimina, 0, 0);
        }
        const std::vector<int32_t> codes = AddLines(c.lines);
        Pick(codes, c.picks);
        record().pointCount = 0;
        Points(c.points);
        messaggi.testi.clear();
        const std::vector<uint8_t> before = Snapshot();
        const int32_t selCount = record().selCount;
        Store(c.command, c.sub);
        if (c.refusal) {
            ExpectRefused(before, selCount, c.refusal);
            continue;
        }
        EXPECT_EQ(record().result, 0);
        EXPECT_TRUE(messaggi.testi.empty());
        const std::vector<int32_t> now = Codes();
        ASSERT_EQ(now.size(), c.expected.size());
        for (size_t i = 0; i < now.size(); ++i) {
            const std::vector<Vettore3> ends = WorldPoints(now[i]);
            ASSERT_EQ(ends.size(), 2u);
            ExpectNear(ends[0], c.expected[i].from, "start");
            ExpectNear(ends[1], c.expected[i].to, "end");
            if (!c.expected[i].thickness.empty()) {
                const std::vector<double> w = Thickness(now[i]);
                ASSERT_EQ(w.size(), 2u);
                EXPECT_NEAR(w[0], c.expected[i].thickness[0], kTol);
                EXPECT_NEAR(w[1], c.expected[i].thickness[1], kTol);
            }
        }
        ExpectUndoRedo(before);
    }
}

TEST_F(CornerTrim, BreakPiecesTakeTheSourcePlaceAndItsSelection) {
    const std::vector<int32_t> codes =
        AddLines({{{0, 5, 0}, {1, 5, 0}, {}}, {{0, 0, 0}, {4, 0, 0}, {}}, {{0, 6, 0}, {1, 6, 0}, {}}});
    Pick(codes, {{1, k1, {2, 0, 0}}});
    Points({{1, 0, 0}});
    Store(kModSpezza, kSubSpezza1);
    ASSERT_EQ(record().result, 0);
    const std::vector<int32_t> now = Codes();
    ASSERT_EQ(now.size(), 4u);
    EXPECT_EQ(now[0], codes[0]);
    EXPECT_EQ(now[3], codes[2]);
    EXPECT_EQ(BoxElementFind(module->oggetti, codes[1]), 0) << "the source is gone";
    // Both pieces take over the source's first-set flag, with the flag for created objects added,
    // under codes of their own.
    ASSERT_EQ(record().selCount, 2);
    for (int32_t i = 0; i < 2; ++i) {
        EXPECT_EQ(record().selList[i].stato, kSelCreato | kSelInsieme1);
        EXPECT_NE(record().selList[i].codice, codes[1]);
    }
    ExpectNear(WorldPoints(now[1])[1], {1, 0, 0}, "the first piece ends at the point");
    ExpectNear(WorldPoints(now[2])[0], {1, 0, 0}, "the second piece starts there");
}

// Fillets of the corner of y = 0 (x from -5 to 0) and x = 0 (y from 0 to 5), picked away from it.
class Fillet : public CornerTrim {
  protected:
    void SetUp() override {
        CornerTrim::SetUp();
        codes = AddLines({{{-5, 0, 0}, {0, 0, 0}, {}}, {{0, 0, 0}, {0, 5, 0}, {}}});
        Pick(codes, {{0, k1, {-2, 0, 0}}, {1, k2, {0, 2, 0}}});
    }
    // Stores the fillet of the kind with the module's size for it; the new object's code.
    int32_t Run(int32_t sub, double size) {
        // The size is read from the module's automatic values: the slot is found by the distance
        // of the sub-code from kSubRaccordoRetta, which needs both series of constants to run in
        // the same order.
        module->valoriAutomatici[kAutoRaccordoLineare + (sub - kSubRaccordoRetta)] = size;
        before = Snapshot();
        Store(kModRaccorda, sub);
        EXPECT_EQ(record().result, 0);
        EXPECT_TRUE(messaggi.testi.empty());
        const std::vector<int32_t> now = Codes();
        EXPECT_EQ(now.size(), 3u);
        if (now.size() != 3u) return 0;
        // The legs are changed in place and keep their codes; the fillet is a new object at the
        // end of both drawing and selection.
        EXPECT_EQ(now[0], codes[0]);
        EXPECT_EQ(now[1], codes[1]);
        // The legs end at the tangent points, one size from the corner.
        ExpectNear(WorldPoints(codes[0])[0], {-5, 0, 0}, "first leg start");
        ExpectNear(WorldPoints(codes[0])[1], {-std::fabs(size), 0, 0}, "first leg end");
        ExpectNear(WorldPoints(codes[1])[0], {0, std::fabs(size), 0}, "second leg start");
        ExpectNear(WorldPoints(codes[1])[1], {0, 5, 0}, "second leg end");
        EXPECT_EQ(record().selList[record().selCount - 1].codice, now[2]);
        EXPECT_EQ(record().selList[record().selCount - 1].stato, kSelCreato);
        return now[2];
    }
    // Reads three coordinates at a byte offset of the object's fixed part; offset 0 is its origin.
    Vettore3 Field(int32_t code, int32_t at) {
        OggettoEspanso o = Expand(code);
        const Vettore3 v = VettoreFissa(o.fissa, at);
        TerminateOggetto(o);
        return v;
    }
    std::vector<int32_t> codes;
    std::vector<uint8_t> before;
};

TEST_F(Fillet, LineJoinsTheTangentPointsWithTheSizesAbsoluteValue) {
    const int32_t line = Run(kSubRaccordoRetta, -1.5);
    const std::vector<Vettore3> ends = WorldPoints(line);
    ExpectNear(ends[0], {-1.5, 0, 0}, "fillet start");
    ExpectNear(ends[1], {0, 1.5, 0}, "fillet end");
    ExpectUndoRedo(before);
}

TEST_F(Fillet, CircleArcIsTheQuarterTurnInsideTheCornerInEitherPickOrder) {
    for (bool swapped : {false, true}) {
        SCOPED_TRACE(swapped ? "vertical leg picked first" : "horizontal leg picked first");
        if (swapped) {
            Deallocate(module->undo);
            Allocate(module->undo, kDimTestaUndo);
            for (int32_t code : Codes()) {
                OggettoEspanso none{};
                AccessMDOgg(document, *module, none, BoxElementFind(module->oggetti, code), kAccessoElimina, 0, 0);
            }
            codes = AddLines({{{0, 0, 0}, {0, 5, 0}, {}}, {{-5, 0, 0}, {0, 0, 0}, {}}});
            Pick(codes, {{0, k1, {0, 2, 0}}, {1, k2, {-2, 0, 0}}});
            // The vertical leg was added first this time; after the swap codes[0] is the
            // horizontal leg again and the checks below serve both rounds.
            std::swap(codes[0], codes[1]);
        }
        // Run is not used here, since it expects the legs in the drawing in the order of codes,
        // which the swapped round breaks.
        module->valoriAutomatici[kAutoRaccordoCircolare] = 1;
        before = Snapshot();
        Store(kModRaccorda, kSubRaccordoArco);
        ASSERT_EQ(record().result, 0);
        ExpectNear(WorldPoints(codes[0])[1], {-1, 0, 0}, "horizontal leg end");
        ExpectNear(WorldPoints(codes[1])[0], {0, 1, 0}, "vertical leg start");
        const std::vector<int32_t> now = Codes();
        ASSERT_EQ(now.size(), 3u);
        OggettoEspanso o = Expand(now[2]);
        EXPECT_EQ(o.tipo, kTipoArcoCerchio);
        // With size 1 the centre is one unit from both legs. The arc starts at -90°, at (-1, 1) +
        // (0, -1) = (-1, 0), and turns a quarter to 0°, at (0, 1); the pick order must not change
        // its start or its sign.
        ExpectNear(VettoreFissa(o.fissa, 0), {-1, 1, 0}, "centre");
        EXPECT_NEAR(RealeFissa(o.fissa, 96), 1.0, kTol);
        EXPECT_NEAR(RealeFissa(o.fissa, 104), -M_PI / 2, kTol);
        EXPECT_NEAR(RealeFissa(o.fissa, 112), M_PI / 2, kTol);
        TerminateOggetto(o);
        ExpectUndoRedo(before);
    }
}

TEST_F(Fillet, QuadraticSplineHasItsControlPointAtTheCorner) {
    const int32_t spline = Run(kSubRaccordoQSpline, 1);
    // Control and end are stored relative to the origin: (-1, 0) + (1, 0) is the corner (0, 0),
    // and (-1, 0) + (1, 1) is the tangent point (0, 1) on the second leg.
    ExpectNear(Field(spline, 0), {-1, 0, 0}, "origin");
    ExpectNear(Field(spline, 96), {1, 0, 0}, "control vector");
    ExpectNear(Field(spline, 120), {1, 1, 0}, "end vector");
    ExpectUndoRedo(before);
}

TEST_F(Fillet, RefusalsLeaveTheModuleAlone) {
    const std::vector<uint8_t> start = Snapshot();
    // One snapshot serves both refusals, because the first must leave the module unchanged. This
    // sub-code names no kind of fillet.
    Store(kModRaccorda, 104009);
    ExpectRefused(start, 2, "Errore interno al CAD. Operazione non eseguita.");
    messaggi.testi.clear();
    record().selList[1].stato = kSelInsieme1;
    Store(kModRaccorda, kSubRaccordoRetta);
    ExpectRefused(start, 2, "Raccordo non eseguito");
}

TEST_F(CornerTrim, SplineFilletOfParallelLinesIsRefused) {
    const std::vector<int32_t> codes = AddLines({{{0, 0, 0}, {4, 0, 0}, {}}, {{0, 1, 0}, {4, 1, 0}, {}}});
    Pick(codes, {{0, k1, {2, 0, 0}}, {1, k2, {2, 1, 0}}});
    module->valoriAutomatici[kAutoRaccordoQSpline] = 0.5;
    const std::vector<uint8_t> start = Snapshot();
    Store(kModRaccorda, kSubRaccordoQSpline);
    ExpectRefused(start, 2, "Raccordo non eseguito");
}

TEST(IntersezioniAdiacenti, FindsTheNearestNeighboursAcrossElements) {
    struct Caso {
        const char* name;
        PuntoSuCurva p;
        int32_t before, after; // indices in the sorted list
    };
    // Sorted, the list reads (1, 0.4), (2, 0.3), (2, 0.7), (3, 0.9) as element and parameter. (2,
    // 0.5) lies between indices 1 and 2; (2, 0.3) equals index 1, which is passed over for 0 and
    // 2. An index of -1 means there is no neighbour on that side.
    const std::vector<Caso> casi = {
        {"inside one element", {2, 0, 0.5, 0}, 1, 2},
        {"at an entry, which is neither", {2, 0, 0.3, 0}, 0, 2},
        {"before every entry", {1, 0, 0.1, 0}, -1, 0},
        {"after every entry", {4, 0, 0.0, 0}, 3, -1},
        {"on an element without entries", {3, 0, 0.5, 0}, 2, 3},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.name);
        // Built anew in unsorted order for each case, because the function sorts the list it is
        // given and its indices refer to the sorted one.
        std::vector<PuntoSuCurva> list = {{2, 0, 0.7, 0}, {1, 0, 0.4, 0}, {3, 0, 0.9, 0}, {2, 0, 0.3, 0}};
        int32_t before = 0, after = 0;
        IntersezioniAdiacenti(list.data(), 4, c.p, before, after);
        EXPECT_EQ(before, c.before);
        EXPECT_EQ(after, c.after);
        for (size_t i = 1; i < list.size(); ++i)
            EXPECT_FALSE(list[i].elemento < list[i - 1].elemento ||
                         (list[i].elemento == list[i - 1].elemento && list[i].t < list[i - 1].t));
    }
}

} // namespace

namespace {

// A circle of radius 2 about the origin, without thicknesses, broken or trimmed; the edges are
// the vertical lines x = 1 and x = -1, which cross it at 60°, 120°, 240° and 300°.
struct ArcoAtteso {
    double start, sweep;
};
struct CasoCerchio {
    const char* name;
    int32_t command, sub;
    Vettore3 pick;
    std::vector<Vettore3> points;
    ArcoAtteso expected;
};

TEST_F(CornerTrim, ClosedCircleKeepsOneArc) {
    const double pi = M_PI;
    // The breaks start at (0, 2), which is 90°; with (2, 0) as the other point the quarter from 0°
    // to 90° goes and 270° are left. A trim picked at 90° removes 60° to 120° and keeps 300° from
    // 120° on. One picked at -0.2 radians removes the part from 300° through 0° to 60°, and keeps
    // 240° from 60° on.
    const std::vector<CasoCerchio> casi = {
        {"break at one point: a full turn from the point", kModSpezza, kSubSpezza1, {0, 2, 0}, {{0, 2, 0}},
         {pi / 2, 2 * pi}},
        {"break at two points: from the second round to the first", kModSpezza, kSubSpezza2, {0, 2, 0},
         {{0, 2, 0}, {2, 0, 0}}, {pi / 2, 3 * pi / 2}},
        {"trim between two crossings keeps the rest", kModTaglia, 0, {0, 2, 0}, {}, {2 * pi / 3, 5 * pi / 3}},
        {"trim across the start keeps the first to the last crossing", kModTaglia, 0,
         {2 * std::cos(-0.2), 2 * std::sin(-0.2), 0}, {}, {pi / 3, 4 * pi / 3}},
    };
    for (const CasoCerchio& c : casi) {
        SCOPED_TRACE(c.name);
        Deallocate(module->undo);
        Allocate(module->undo, kDimTestaUndo);
        for (int32_t code : Codes()) {
            OggettoEspanso none{};
            AccessMDOgg(document, *module, none, BoxElementFind(module->oggetti, code), kAccessoElimina, 0, 0);
        }
        geotest::Curva circle(kTipoCerchio);
        circle.Reale(96, 2.0);
        const int32_t code = Add(circle.o);
        // The edges are added for the breaks as well, so each case ends with three objects, the
        // arc first.
        const std::vector<int32_t> edges = AddLines({{{1, -3, 0}, {1, 3, 0}, {}}, {{-1, -3, 0}, {-1, 3, 0}, {}}});
        if (c.command == kModSpezza) {
            Pick({code}, {{0, k1, c.pick}});
        } else {
            Pick({code, edges[0], edges[1]}, {{0, k2, c.pick}, {1, k1, {}}, {2, k1, {}}});
        }
        record().pointCount = 0;
        Points(c.points);
        const std::vector<uint8_t> before = Snapshot();
        Store(c.command, c.sub);
        EXPECT_EQ(record().result, 0);
        const std::vector<int32_t> now = Codes();
        ASSERT_EQ(now.size(), 3u);
        OggettoEspanso arc = Expand(now[0]);
        EXPECT_EQ(arc.tipo, kTipoArcoCerchio);
        EXPECT_NEAR(RealeFissa(arc.fissa, 96), 2.0, kTol);
        // The remainder brings the difference into -π to π, so starts a whole turn apart count as
        // equal.
        EXPECT_NEAR(std::remainder(RealeFissa(arc.fissa, 104) - c.expected.start, 2 * pi), 0.0, kTol);
        EXPECT_NEAR(RealeFissa(arc.fissa, 112), c.expected.sweep, kTol);
        TerminateOggetto(arc);
        ExpectUndoRedo(before);
    }
}

} // namespace

namespace {

// A tapered 4 x 2 rectangle broken on its right and top sides: one open polyline from the second
// point through the former first corner to the first point, whose thicknesses follow the
// perimeter from 0 to 12.
TEST_F(CornerTrim, BrokenRectangleBecomesOneOpenPolyline) {
    geotest::Curva rectangle(kTipoRettangolo);
    rectangle.Reale(96, 4.0);
    rectangle.Reale(104, 2.0);
    Reallocate(rectangle.o.reali, 16);
    rectangle.o.dimReali = 16;
    rectangle.o.numReali = 2;
    // The perimeter is 12, so the thickness at a point equals its distance along the perimeter
    // from the first corner: 5 at (4, 1), which is 4 + 1, and 8 at (2, 2), which is 4 + 2 + 2.
    rectangle.o.reali[0] = 0.0;
    rectangle.o.reali[1] = 12.0;
    const int32_t code = Add(rectangle.o);
    EmptyUndo();
    Pick({code}, {{0, k1, {4, 1, 0}}});
    Points({{4, 1, 0}, {2, 2, 0}});
    const std::vector<uint8_t> before = Snapshot();
    Store(kModSpezza, kSubSpezza2);
    ASSERT_EQ(record().result, 0);
    const std::vector<int32_t> now = Codes();
    ASSERT_EQ(now.size(), 1u);
    OggettoEspanso o = Expand(now[0]);
    ASSERT_EQ(o.tipo, kTipoPolilinea);
    EXPECT_EQ(o.fissa[kOffPolilineaChiusa], 0);
    int32_t n = 0;
    std::memcpy(&n, o.fissa + kOffPolilineaNumElementi, 4);
    ASSERT_EQ(n, 4);
    const Vettore3 corners[5] = {{2, 2, 0}, {0, 2, 0}, {0, 0, 0}, {4, 0, 0}, {4, 1, 0}};
    // Elements are numbered from 1, and parameter 0 is an element's start.
    for (int32_t e = 1; e <= n; ++e) {
        Vettore3 p{};
        GetPointOnCurve(o, p, 0.0, e, 0);
        ExpectNear(p, corners[e - 1], "element start");
    }
    Vettore3 end{};
    GetPointOnCurve(o, end, 1.0, n, 0);
    ExpectNear(end, corners[4], "end");
    const std::vector<double> w(o.reali, o.reali + o.numReali);
    // Two values for each element, start and end: 8 to 10 along the top, 10 to 12 down the left
    // side, then 0 to 4 and 4 to 5. At the former first corner the thickness jumps from 12 to 0,
    // because the taper began there.
    const std::vector<double> expected = {8, 10, 10, 12, 0, 4, 4, 5};
    ASSERT_EQ(w.size(), expected.size());
    for (size_t i = 0; i < w.size(); ++i)
        EXPECT_NEAR(w[i], expected[i], kTol) << i;
    TerminateOggetto(o);
    ExpectUndoRedo(before);
}

} // namespace

namespace {

// Polylines extended to the boundaries x = 3 and x = -2: the picked element decides the end (on a
// polyline of one element, the end nearer the pick), and a pick on a middle element lets the
// nearer boundary decide.
struct CasoPolilinea {
    const char* name;
    std::vector<geotest::Elemento> elements;
    Vettore3 pick;
    Vettore3 start, end;
};

TEST_F(CornerTrim, ExtendedPolylineGrowsAtTheEndItsPickChooses) {
    // A staircase through (0, 0), (1, 0), (1, 1) and (2, 1). For the middle pick the end is 1 from
    // x = 3 and the start 2 from x = -2, so the end grows to (3, 1); a pick on the first element
    // moves the start to (-2, 0).
    const std::vector<geotest::Elemento> three = {
        {kElementoSegmento, {1, 0, 0}}, {kElementoSegmento, {0, 1, 0}}, {kElementoSegmento, {1, 0, 0}}};
    const std::vector<CasoPolilinea> casi = {
        {"one element picked near its start grows at its start",
         {{kElementoSegmento, {1, 0, 0}}}, {0.2, 0, 0}, {-2, 0, 0}, {1, 0, 0}},
        {"one element picked near its end grows at its end",
         {{kElementoSegmento, {1, 0, 0}}}, {0.8, 0, 0}, {0, 0, 0}, {3, 0, 0}},
        {"picked on the first element", three, {0.5, 0, 0}, {-2, 0, 0}, {2, 1, 0}},
        {"picked on a middle element: the nearer boundary", three, {1, 0.5, 0}, {0, 0, 0}, {3, 1, 0}},
    };
    for (const CasoPolilinea& c : casi) {
        SCOPED_TRACE(c.name);
        Deallocate(module->undo);
        Allocate(module->undo, kDimTestaUndo);
        for (int32_t code : Codes()) {
            OggettoEspanso none{};
            AccessMDOgg(document, *module, none, BoxElementFind(module->oggetti, code), kAccessoElimina, 0, 0);
        }
        geotest::Polilinea polyline(c.elements);
        const int32_t code = Add(polyline.o);
        // The boundaries are long enough to cross both y = 0 and y = 1, the levels at which the
        // staircase begins and ends.
        const std::vector<int32_t> edges = AddLines({{{3, -5, 0}, {3, 5, 0}, {}}, {{-2, -5, 0}, {-2, 5, 0}, {}}});
        Pick({code, edges[0], edges[1]}, {{0, k2, c.pick}, {1, k1, {}}, {2, k1, {}}});
        const std::vector<uint8_t> before = Snapshot();
        Store(kModEstendi, 0);
        ASSERT_EQ(record().result, 0);
        OggettoEspanso o = Expand(code);
        int32_t n = 0;
        std::memcpy(&n, o.fissa + kOffPolilineaNumElementi, 4);
        // Extending lengthens the element at the chosen end and adds none.
        EXPECT_EQ(n, static_cast<int32_t>(c.elements.size()));
        Vettore3 start{}, end{};
        GetPointOnCurve(o, start, 0.0, 1, 0);
        GetPointOnCurve(o, end, 1.0, n, 0);
        ExpectNear(start, c.start, "start");
        ExpectNear(end, c.end, "end");
        TerminateOggetto(o);
        ExpectUndoRedo(before);
    }
}

} // namespace

} // namespace corner_trim_test
