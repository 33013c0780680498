/*
 * Checks how ModifyObject_Store replaces colour and line references in the selected objects, by
 * reading the styles back and by comparing snapshots of the module. The cases run one after
 * another on the same four objects, so each change has to be undone before the next case starts.
 * Applying a step returns its opposite, which lets a case go through undo, redo and undo again.
 */
#include <gtest/gtest.h>

#include <vector>

#include "cad/engine/commands/modify_script.h"
#include "cad/engine/commands/store_modified.h"
#include "cad/engine/commands/tests/modify_fixture.h"

namespace restyle_test {

namespace {

// Three lines and a point: line a colour 2 line 1, line b colour 2 line 2, line c colour 3
// line 2, point p colour 2.
class Restyle : public modifytest::ModifyFixture {
  protected:
    void SetUp() override {
        ModifyFixture::SetUp();
        a = Line(2, 1);
        b = Line(2, 2);
        c = Line(3, 2);
        geotest::Curva point(kTipoPunto, {1, 1, 0});
        accesstest::SetStyle(point.o, kIndiceColore, 2);
        p = Add(point.o);
        // Drops the steps left by adding the objects, so that the undo block later holds the
        // restyle alone.
        EmptyUndo();
        Select({a, b, c, p});
    }
    int32_t Line(int32_t colour, int32_t line) {
        geotest::Curva l(kTipoRetta, {0, 0, 0});
        geotest::Retta(l, {1, 0, 0});
        accesstest::SetStyle(l.o, kIndiceColore, colour);
        accesstest::SetStyle(l.o, kIndiceLinea, line);
        return Add(l.o);
    }
    // The offset of the reference depends on the object's type, so it comes from the layout table.
    // The value is copied out before the expanded object is terminated.
    int32_t Style(int32_t code, int32_t k) {
        OggettoEspanso o = Expand(code);
        const int32_t v = accesstest::GetInt(o.fissa, LayoutTipoOggetto(o.tipo)->riferimento[k]);
        TerminateOggetto(o);
        return v;
    }
    int32_t a = 0, b = 0, c = 0, p = 0;
};

struct Caso {
    const char* name;
    int32_t pair, find, put;
    // colour and line of a, b, c, then the point's colour, afterwards
    std::vector<int32_t> expected;
};

TEST_F(Restyle, PairsRewriteTheChosenReferenceOfTheMatchingObjects) {
    const std::vector<Caso> casi = {
        {"colour for colour", 11, 2, 3, {3, 1, 3, 2, 3, 2, 3}},
        {"colour of the objects with a line style", 21, 2, 3, {2, 1, 3, 2, 3, 2, 2}},
        {"line style of the objects with a colour; a point has none", 12, 2, 3, {2, 3, 2, 3, 3, 2, 2}},
        {"line for line", 22, 2, 1, {2, 1, 2, 1, 3, 1, 2}},
        {"a pair of two kinds without colour changes nothing", 23, 2, 1, {2, 1, 2, 2, 3, 2, 2}},
        {"no object matches the code to find", 11, 9, 3, {2, 1, 2, 2, 3, 2, 2}},
    };
    for (const Caso& k : casi) {
        SCOPED_TRACE(k.name);
        // Taking an undo step away leaves the module an empty block: it gets a fresh one.
        Deallocate(module->undo);
        Allocate(module->undo, kDimTestaUndo);
        EmptyUndo();
        const std::vector<uint8_t> before = Snapshot();
        record().command = kModRiassegnaStili;
        record().restyleResult = k.pair;
        record().restyleFind = k.find;
        record().restyleReplace = k.put;
        record().result = 0;
        ModifyObject_Store(document, *module, record());
        EXPECT_EQ(record().result, 0);
        const std::vector<int32_t> got = {Style(a, kIndiceColore), Style(a, kIndiceLinea), Style(b, kIndiceColore),
                                          Style(b, kIndiceLinea),  Style(c, kIndiceColore), Style(c, kIndiceLinea),
                                          Style(p, kIndiceColore)};
        EXPECT_EQ(got, k.expected);
        const std::vector<uint8_t> after = Snapshot();
        const std::vector<uint8_t> undo = accesstest::TakeUndo(*module);
        // Nonzero means that the command left no step, so there is nothing to apply and the module
        // must equal its earlier snapshot.
        if (TestUndoVuoto(undo.data()) != 0) {
            EXPECT_EQ(after, before) << "no undo step, no change";
            continue;
        }
        const std::vector<uint8_t> redo = accesstest::Apply(document, *module, undo);
        EXPECT_EQ(Snapshot(), before) << "undo restores the module";
        const std::vector<uint8_t> again = accesstest::Apply(document, *module, redo);
        EXPECT_EQ(Snapshot(), after) << "redo gives the change again";
        accesstest::Apply(document, *module, again);
        // An assertion, since a leftover change would falsify the expected styles of the following
        // cases.
        ASSERT_EQ(Snapshot(), before);
    }
}

} // namespace

} // namespace restyle_test
