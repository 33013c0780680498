/*
 * Checks that ModifyObject_Store reorders selected objects, or sets and clears their display bits,
 * and that undo and redo lead back and forth. The fixture fills a module with eight lines; a test
 * selects some through Groups, takes a byte snapshot, runs the command through Store and compares
 * the table order or the mode bits. The last two tests stand apart: one replaces the repaint
 * callback to record the area, the other asks the type test directly.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "cad/engine/commands/display_order.h"
#include "cad/engine/commands/modify_script.h"
#include "cad/engine/commands/store_modified.h"
#include "cad/engine/commands/tests/modify_fixture.h"

namespace display_order_test {

namespace {

// Eight lines; line[p] is the one stored at position p (1-based).
class DisplayOrderFixture : public modifytest::ModifyFixture {
  protected:
    void SetUp() override {
        ModifyFixture::SetUp();
        // The zero is a filler at index 0, so that an index into line equals the 1-based position.
        line.push_back(0);
        for (int32_t p = 1; p <= 8; ++p)
            line.push_back(AddLine({0, double(p), 0}, {1, double(p), 0}));
        EmptyUndo();
    }
    // The selection: the first group's positions, then the second group's.
    void Groups(const std::vector<int32_t>& first, const std::vector<int32_t>& second) {
        std::vector<int32_t> codes;
        for (int32_t p : first)
            codes.push_back(line[p]);
        for (int32_t p : second)
            codes.push_back(line[p]);
        Select(codes);
        // Relies on selList keeping the order given to Select: for Groups({7, 2}, {3, 6}) the
        // entries 2 and 3 are marked as the second group.
        for (size_t i = first.size(); i < codes.size(); ++i)
            record().selList[i].stato = kSelInsieme2;
    }
    void Store(int32_t command, int32_t sub, int32_t mask = 0) {
        record().command = command;
        record().subCommand = sub;
        record().targetCode = mask;
        record().result = 0;
        ModifyObject_Store(document, *module, record());
    }
    // The table order as the original positions of the lines.
    std::vector<int32_t> Order() {
        // Codes outside line are dropped, so an added object would not show here, while a missing
        // one shortens the list.
        std::vector<int32_t> order;
        for (int32_t code : Codes())
            for (int32_t p = 1; p <= 8; ++p)
                if (line[p] == code) order.push_back(p);
        return order;
    }
    int32_t Flags(int32_t p) {
        OggettoEspanso o = Expand(line[p]);
        int32_t v = 0;
        ModoOggetto(o, v, 1);
        TerminateOggetto(o);
        return v;
    }
    std::vector<int32_t> line;
};

struct Ordine {
    const char* name;
    int32_t sub;
    std::vector<int32_t> first, second, expected;
};
void PrintTo(const Ordine& k, std::ostream* os) { *os << k.name; }

// With 7 and 2 selected against the references 3 and 6, position 7 already lies after both and
// stays, while 2 moves to just after 6. Behind them it is the mirror: 2 stays and 7 goes just
// before 3.
const std::vector<Ordine> kOrdini = {
    {"behind all, in selection order", kSubDietroATutti, {5, 8}, {}, {5, 8, 1, 2, 3, 4, 6, 7}},
    {"in front of all, in selection order", kSubDavantiATutti, {4, 2}, {}, {1, 3, 5, 6, 7, 8, 4, 2}},
    {"in front of the references: one already in front stays", kSubDavantiA, {7, 2}, {3, 6},
     {1, 3, 4, 5, 6, 2, 7, 8}},
    {"behind the references: one already behind stays", kSubDietroA, {2, 7}, {3, 6}, {1, 2, 7, 3, 4, 5, 6, 8}},
    {"behind without references goes no further than the last place", kSubDietroA, {2}, {},
     {1, 2, 3, 4, 5, 6, 7, 8}},
    {"sort by layer keeps the order", kSubOrdinaLayer, {3}, {}, {1, 2, 3, 4, 5, 6, 7, 8}},
    {"an unknown sub-code changes nothing", 111106, {3}, {}, {1, 2, 3, 4, 5, 6, 7, 8}},
};

class DisplayOrder : public DisplayOrderFixture, public testing::WithParamInterface<Ordine> {};

TEST_P(DisplayOrder, MovesTheChosenObjectsAndUndoRestoresTheOrder) {
    const Ordine& k = GetParam();
    SCOPED_TRACE(k.name);
    Groups(k.first, k.second);
    const std::vector<uint8_t> before = Snapshot();
    Store(kModOrdine, k.sub);
    EXPECT_EQ(record().result, 0);
    EXPECT_EQ(Order(), k.expected);
    // An unchanged order must also mean unchanged bytes, and there is then nothing for undo to
    // take back.
    if (k.expected == std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8}) {
        EXPECT_EQ(Snapshot(), before);
        return;
    }
    ExpectUndoRedo(before);
}

INSTANTIATE_TEST_SUITE_P(Moves, DisplayOrder, testing::ValuesIn(kOrdini), modifytest::NomeCaso<DisplayOrder::ParamType>);

struct Attributo {
    const char* name;
    int32_t sub, mask;
    // the display bits of the lines at positions 1 and 2 afterwards (1 starts with colour, 2 bare)
    int32_t first, second;
};
void PrintTo(const Attributo& k, std::ostream* os) { *os << k.name; }

const std::vector<Attributo> kAttributi = {
    {"adding colour rewrites only the object without it", kSubAggiungiAttributo, 1, 0x10, 0x10},
    {"adding line width and zoom", kSubAggiungiAttributo, 6, 0x70, 0x60},
    {"removing colour", kSubTogliAttributo, 1, 0, 0},
    {"removing what neither has changes nothing", kSubTogliAttributo, 4, 0x10, 0},
    {"a mask of 0 adds nothing", kSubAggiungiAttributo, 0, 0x10, 0},
    {"a mask of 0 removes nothing", kSubTogliAttributo, 0, 0x10, 0},
};

class DisplayAttributes : public DisplayOrderFixture, public testing::WithParamInterface<Attributo> {};

TEST_P(DisplayAttributes, SetOrClearTheMaskBitsAndUndoRestoresThem) {
    const Attributo& k = GetParam();
    SCOPED_TRACE(k.name);
    OggettoEspanso o = Expand(line[1]);
    int32_t v = 0x10;
    // Mode 2 writes v into the object, where Flags uses 1 to read it. Undo is emptied after the
    // object is stored, so that this preparation is not taken for the command's own step.
    ModoOggetto(o, v, 2);
    AccessMDOgg(document, *module, o, 1, kAccessoSostituisci, 0, 0);
    TerminateOggetto(o);
    EmptyUndo();
    const int32_t others = Flags(2) & ~0x70;
    Groups({1, 2}, {});
    const std::vector<uint8_t> before = Snapshot();
    Store(kModTestSelezione, k.sub, k.mask);
    EXPECT_EQ(record().result, 0);
    EXPECT_EQ(Flags(1) & 0x70, k.first);
    EXPECT_EQ(Flags(2) & 0x70, k.second);
    EXPECT_EQ(Flags(2) & ~0x70, others) << "other mode bits are kept";
    // Without an undo step the bytes must equal the snapshot; with one, undo and redo are checked
    // instead.
    if (TestUndoVuoto(module->undo) != 0) {
        EXPECT_EQ(Snapshot(), before) << "no undo step, no change";
        return;
    }
    ExpectUndoRedo(before);
}

INSTANTIATE_TEST_SUITE_P(Masks, DisplayAttributes, testing::ValuesIn(kAttributi), modifytest::NomeCaso<DisplayAttributes::ParamType>);

std::vector<std::vector<int32_t>> g_invalidated;

TEST_F(DisplayOrderFixture, SortByLayerRepaintsTheWholeView) {
    g_invalidated.clear();
    const InvalidaAreaFn previous = SetInvalidaArea(
        [](uint8_t*, const int32_t (&rect)[4]) { g_invalidated.push_back({rect[0], rect[1], rect[2], rect[3]}); });
    // Even with nothing selected, the sort is expected to ask for exactly one repaint.
    Groups({}, {});
    Store(kModOrdine, kSubOrdinaLayer);
    // Restored before the check, so that later tests do not reach the recording lambda.
    SetInvalidaArea(previous);
    EXPECT_EQ(g_invalidated, (std::vector<std::vector<int32_t>>{{0, 0, jobtest::kWidth, jobtest::kHeight}}));
}

TEST(DisplayAttributesTest, ModuleInstancesHaveNone) {
    EXPECT_EQ(ModificaOggettoCSZtest(kTipoModulo), 0);
    EXPECT_EQ(ModificaOggettoCSZtest(kTipoRetta), 1);
}

} // namespace

} // namespace display_order_test
