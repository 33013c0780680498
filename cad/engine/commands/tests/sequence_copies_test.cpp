/*
 * Runs the command that makes a series of copies of the selected lines and checks where the copies
 * land, their order in the module, their ties, the preview and the refusals. A series is described
 * by a SequenceData block, which travels as raw bytes in the record's auxiliary buffer, together
 * with three points. The fixture selects two of three lines and empties the undo, so a test can
 * tell whether the command itself recorded anything. Module snapshots taken before the command
 * serve to check undo and to show that a preview or a refused series changed nothing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ostream>
#include <vector>

#include "cad/engine/commands/modify_job.h"
#include "cad/engine/commands/modify_script.h"
#include "cad/engine/commands/sequence_copies.h"
#include "cad/engine/commands/store_modified.h"
#include "cad/engine/commands/tests/modify_fixture.h"

namespace sequence_copies_test {

namespace {

using modifytest::ExpectNear;
using Points = std::vector<Vettore3>;

// Line a (0,0)-(1,0) and line b (0,1)-(2,1) are selected; line c (5,5)-(6,5) is not.
class SequenceCopies : public modifytest::ModifyFixture {
  protected:
    // The undo is emptied after the lines are added; otherwise their creation would count as
    // something to undo, and the checks for an empty undo would fail.
    void SetUp() override {
        ModifyFixture::SetUp();
        a = AddLine({0, 0, 0}, {1, 0, 0});
        b = AddLine({0, 1, 0}, {2, 1, 0});
        c = AddLine({5, 5, 0}, {6, 5, 0});
        EmptyUndo();
        Select({a, b});
    }
    // Runs the command once: it replaces the auxiliary buffer with a copy of data, adds the points
    // and stores. The result is cleared first, so the value read afterwards comes from this call.
    void Store(const SequenceData& data, const Points& points) {
        RecordInput& r = record();
        if (r.auxBuffer) Deallocate(r.auxBuffer);
        Allocate(r.auxBuffer, static_cast<int32_t>(sizeof data));
        r.auxBufferBytes = static_cast<int32_t>(sizeof data);
        std::memcpy(r.auxBuffer, &data, sizeof data);
        for (const Vettore3& p : points)
            AddPoint(p);
        r.command = kModSequenza;
        r.result = 0;
        ModifyObject_Store(document, *module, r);
    }
    // The buffer is allocated by the tests, so it is released here, before the base fixture is
    // torn down.
    void TearDown() override {
        if (record().auxBuffer) Deallocate(record().auxBuffer);
        ModifyFixture::TearDown();
    }
    int32_t a = 0, b = 0, c = 0;
};

// Fills just the slot of the given kind and leaves the others zero. The kind is used as an index,
// kind - 1, so it must be one that has a slot; a test that needs an unknown kind changes the field
// afterwards.
SequenceData Serie(int32_t kind, int32_t count, int32_t flags, Vettore3 step, Vettore3 rotation = {0, 0, 0}) {
    SequenceData data{};
    data.kind = kind;
    ParametriSerie& s = data.serie[kind - 1];
    s.count = count;
    s.flags = flags;
    s.step[0] = step.x, s.step[1] = step.y, s.step[2] = step.z;
    s.rotazione[0] = rotation.x, s.rotazione[1] = rotation.y, s.rotazione[2] = rotation.z;
    return data;
}

// A series with the points it starts from, whether the selected objects stay (kept), and where the
// copies should lie.
struct Caso {
    const char* name;
    SequenceData data;
    Points points; // P1, P2, P3
    bool kept;
    // The ends of the copies, copy 1 first: those of a, then those of b.
    std::vector<Points> copiesA, copiesB;
};
// Lets GoogleTest print the name of a failing case instead of the bytes of the struct.
void PrintTo(const Caso& k, std::ostream* os) { *os << k.name; }

// A quarter turn in radians. It has to be defined before kSerie, which reads it while being
// initialised.
const double h = std::acos(-1.0) / 2;

// In the orthogonal cases copy i lies at the displacement from P2 to P3 plus i - 1 steps: with (5,
// 0, 0) and a step of (0, 2, 0), copy 3 is moved by (5, 4, 0). In the polar case copy 2 is copy 1
// turned about the origin, so the end (3, 1) goes to (-1, 3). In the spherical case the distance
// grows from 1 to 2 while the direction rises a quarter turn, which puts copy 2 at height 2
// without turning it.
const std::vector<Caso> kSerie = {
        {"orthogonal series kept: the first copy at the displacement, then one step each",
         Serie(1, 3, 1, {0, 2, 0}),
         {{0, 0, 0}, {0, 0, 0}, {5, 0, 0}},
         true,
         {{{5, 0, 0}, {6, 0, 0}}, {{5, 2, 0}, {6, 2, 0}}, {{5, 4, 0}, {6, 4, 0}}},
         {{{5, 1, 0}, {7, 1, 0}}, {{5, 3, 0}, {7, 3, 0}}, {{5, 5, 0}, {7, 5, 0}}}},
        {"orthogonal series that replaces the selected objects",
         Serie(1, 2, 0, {1, 0, 1}),
         {{0, 0, 0}, {1, 1, 0}, {1, 1, 0}},
         false,
         {{{0, 0, 0}, {1, 0, 0}}, {{1, 0, 1}, {2, 0, 1}}},
         {{{0, 1, 0}, {2, 1, 0}}, {{1, 1, 1}, {3, 1, 1}}}},
        {"polar series: each copy a quarter turn further round the own rotation point, turned with it",
         Serie(2, 2, 1, {0, h, 0}, {0, 0, h}),
         {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}},
         true,
         {{{1, 0, 0}, {2, 0, 0}}, {{0, 1, 0}, {0, 2, 0}}},
         {{{1, 1, 0}, {3, 1, 0}}, {{-1, 1, 0}, {-1, 3, 0}}}},
        {"spherical series: straight up from the own rotation point on the second copy",
         Serie(3, 2, 1, {1, 0, h}),
         {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}},
         true,
         {{{1, 0, 0}, {2, 0, 0}}, {{0, 0, 2}, {1, 0, 2}}},
         {{{1, 1, 0}, {3, 1, 0}}, {{0, 1, 2}, {2, 1, 2}}}},
};

// A class of its own for the parameters, so that SequenceCopies can still be used with plain
// TEST_F tests.
class SequenceCopiesPlaced : public SequenceCopies, public testing::WithParamInterface<Caso> {};

TEST_P(SequenceCopiesPlaced, CopiesFollowTheirSourceAtTheirPlacesAndUndoRestoresTheModule) {
    const Caso& k = GetParam();
    {
        const std::vector<uint8_t> before = Snapshot();
        Store(k.data, k.points);
        ASSERT_EQ(record().result, 0);
        // The created entries come grouped by source, first the n copies of a and then those of b,
        // so counting to n is enough to split them.
        std::vector<int32_t> createdA, createdB, expectedOrder;
        const size_t n = k.copiesA.size();
        for (int32_t i = 0; i < record().selCount; ++i)
            if (record().selList[i].stato == kSelCreato)
                (createdA.size() < n ? createdA : createdB).push_back(record().selList[i].codice);
        ASSERT_EQ(createdA.size(), n);
        ASSERT_EQ(createdB.size(), n);
        // The series was built from the last copy down: in the table the copies follow in order.
        std::reverse(createdA.begin(), createdA.end());
        std::reverse(createdB.begin(), createdB.end());
        // Copies stand directly after their source, or in its place when it is not kept. Three
        // kept copies give a, a1, a2, a3, b, b1, b2, b3, c; the unselected c stays last.
        if (k.kept) expectedOrder.push_back(a);
        expectedOrder.insert(expectedOrder.end(), createdA.begin(), createdA.end());
        if (k.kept) expectedOrder.push_back(b);
        expectedOrder.insert(expectedOrder.end(), createdB.begin(), createdB.end());
        expectedOrder.push_back(c);
        EXPECT_EQ(Codes(), expectedOrder);
        for (size_t i = 0; i < n; ++i) {
            const Points gotA = WorldPoints(createdA[i]), gotB = WorldPoints(createdB[i]);
            for (size_t e = 0; e < 2; ++e) {
                ExpectNear(gotA[e], k.copiesA[i][e], "copy of a");
                ExpectNear(gotB[e], k.copiesB[i][e], "copy of b");
            }
        }
        ExpectUndoRedo(before);
    }
}

INSTANTIATE_TEST_SUITE_P(Series, SequenceCopiesPlaced, testing::ValuesIn(kSerie), modifytest::NomeCaso<SequenceCopiesPlaced::ParamType>);

// Fills the record by hand instead of calling Store, which would carry the command out. The
// preview is switched on with 1 and off with 0, and one pixel is compared before, during and
// after.
TEST_F(SequenceCopies, ThePreviewDrawsEveryCopyAndTakesItAwayWithoutStoring) {
    RecordInput& r = record();
    SequenceData data = Serie(1, 2, 0, {0, 0.01, 0});
    Allocate(r.auxBuffer, static_cast<int32_t>(sizeof data));
    r.auxBufferBytes = static_cast<int32_t>(sizeof data);
    std::memcpy(r.auxBuffer, &data, sizeof data);
    AddPoint({0, 0, 0});
    AddPoint({0, 0, 0});
    AddPoint({0, 0.01, 0}, false);
    r.command = kModSequenza;
    r.objectPreview = 1;
    int32_t x = 0, y = 0;
    // The displacement and the step are both (0, 0.01, 0), so a itself lies at y 0, copy 1 at 0.01
    // and copy 2 at 0.02. A coloured pixel here proves that the series was drawn beyond its first
    // copy.
    PixelOf(0.03, 0.02, x, y); // on the second copy of a only
    // The pixel must fall inside the image: outside it GetPixel returns the same error value each
    // time, and the comparisons would say nothing.
    ASSERT_TRUE(x > 0 && x < jobtest::kWidth && y > 0 && y < jobtest::kHeight);
    const std::vector<uint8_t> before = Snapshot();
    const COLORREF blank = GetPixel(dc, x, y);
    ModifyObject_FeedbackOggetto(document, *module, r, 1);
    EXPECT_NE(GetPixel(dc, x, y), blank) << "the second copy is drawn";
    ModifyObject_FeedbackOggetto(document, *module, r, 0);
    EXPECT_EQ(GetPixel(dc, x, y), blank) << "and taken away again";
    EXPECT_EQ(Snapshot(), before);
    // A nonzero answer means that the undo is empty, so the preview recorded no step.
    EXPECT_NE(TestUndoVuoto(module->undo), 0);
}

// b is tied to a, which is copied with it, and to c, which is not selected. A copy of b is tied to
// the copy of a from the same step, and the tie to c is not carried over.
TEST_F(SequenceCopies, TiesBetweenSelectedObjectsStayWithinTheSameCopy) {
    accesstest::SetTies(*module, b, {a, c});
    EmptyUndo();
    Store(Serie(1, 2, 1, {1, 0, 0}), {{0, 0, 0}, {0, 0, 0}, {0, 3, 0}});
    ASSERT_EQ(record().result, 0);
    std::vector<int32_t> created;
    for (int32_t i = 0; i < record().selCount; ++i)
        if (record().selList[i].stato == kSelCreato) created.push_back(record().selList[i].codice);
    ASSERT_EQ(created.size(), 4u); // a2, a1, b2, b1
    // Copies are created from the last one down, so created[2] is b2 and created[0] is a2; b1 and
    // a1 follow at 3 and 1.
    EXPECT_EQ(TieCodes(created[2]), std::vector<int32_t>{created[0]});
    EXPECT_EQ(TieCodes(created[3]), std::vector<int32_t>{created[1]});
    EXPECT_TRUE(TieCodes(created[0]).empty());
}

// A series that must leave the module as it was, with the result expected for it.
struct Rifiuto {
    const char* name;
    SequenceData data;
    int32_t result;
};
void PrintTo(const Rifiuto& k, std::ostream* os) { *os << k.name; }

const std::vector<Rifiuto> kRifiuti = {
        {"no copies: the selected objects are not deleted", Serie(1, 0, 0, {1, 0, 0}), 0},
        {"unknown kind", [] { SequenceData d = Serie(1, 2, 0, {1, 0, 0}); d.kind = 4; return d; }(), 0},
        {"a negative count", Serie(1, -3, 0, {1, 0, 0}), kRisultatoStoreRifiutato},
        {"more objects than a series may make", Serie(2, 60000, 0, {0, 0.1, 0}), kRisultatoStoreRifiutato},
    {"a step that is not a number", Serie(1, 2, 0, {std::nan(""), 0, 0}), kRisultatoStoreRifiutato},
    {"steps that the last copy takes past the range of a number", Serie(1, 1000, 0, {1e306, 0, 0}),
     kRisultatoStoreRifiutato},
    {"a polar step past the range by the last copy", Serie(2, 3, 0, {1.5e308, 0, 0}),
     kRisultatoStoreRifiutato},
};

class SequenceCopiesRefused : public SequenceCopies, public testing::WithParamInterface<Rifiuto> {};

// Checks more than the result: the module is byte for byte the same, a and b are still selected,
// and the undo is still empty, so the user can correct the values and try again.
TEST_P(SequenceCopiesRefused, SeriesThatMakeNothingOrTooMuchLeaveTheModuleAndSelectionAlone) {
    const Rifiuto& k = GetParam();
    {
        const std::vector<uint8_t> before = Snapshot();
        Store(k.data, {{0, 0, 0}, {0, 0, 0}, {1, 1, 0}});
        EXPECT_EQ(record().result, k.result);
        EXPECT_EQ(Snapshot(), before);
        EXPECT_EQ(Selected(), (std::vector<int32_t>{a, b}));
        EXPECT_NE(TestUndoVuoto(module->undo), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Series, SequenceCopiesRefused, testing::ValuesIn(kRifiuti), modifytest::NomeCaso<SequenceCopiesRefused::ParamType>);

} // namespace

} // namespace sequence_copies_test
