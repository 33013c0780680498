// Objects hung on three nodes of another object, and surfaces joined into one, through the
// modification store: the ties and frames written, the merged mesh, one undo step that restores
// the drawing, and refusals that leave the module as it was.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "cad/engine/commands/attach_join.h"
#include "cad/engine/commands/modify_script.h"
#include "cad/engine/commands/store_modified.h"
#include "cad/engine/commands/tests/modify_fixture.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/geometry/rotation.h"
#include "cad/engine/geometry/surface_cleanup.h"

// Tie entries compared and printed where the tie lists are checked (found by argument lookup).
static bool operator==(const VoceLegame& a, const VoceLegame& b) {
    // Global scope matters: VoceLegame is declared there, so std::vector's comparison finds this
    // operator by its argument even though the tests sit in nested namespaces.
    return a.tipo == b.tipo && a.codice == b.codice && a.nodo1 == b.nodo1 && a.nodo2 == b.nodo2 &&
           a.nodo3 == b.nodo3;
}
static void PrintTo(const VoceLegame& t, std::ostream* os) {
    *os << "{" << t.tipo << ", " << t.codice << ", " << t.nodo1 << ", " << t.nodo2 << ", " << t.nodo3 << "}";
}

namespace attach_join_test {

namespace {

using modifytest::ExpectNear;
using Facce = std::vector<std::vector<int32_t>>;

// Unit square with its corners in counterclockwise order. Faces name vertices from 1, so {1, 2, 3,
// 4} is the whole square, and a copy shifted by one in x shares the edge between corners 2 and 3.
const std::vector<Vettore3> kQuadrato = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};

// Runs the attach and join commands on objects made by the base fixture. A test builds its
// objects, empties the undo buffer, takes a snapshot, selects with the receiving object first,
// stores, and reads the result back from the module. The node marks live in buffers allocated
// here, outside the selection.
class AttachJoin : public modifytest::ModifyFixture {
  protected:
    void TearDown() override {
        ClearMarks();
        ModifyFixture::TearDown();
    }
    // Runs after each refused case and again at teardown, so the pointer tests count on Deallocate
    // leaving the pointers null; the count goes to zero with the list it describes.
    void ClearMarks() {
        if (record().stretchList) Deallocate(record().stretchList);
        if (record().stretchFlags) Deallocate(record().stretchFlags);
        record().stretchCount = 0;
    }

    // A line that already hangs on another object.
    int32_t AddHungLine(Vettore3 from, Vettore3 to, const VoceLegame& tie) {
        geotest::Curva c(kTipoRetta, from);
        geotest::Retta(c, {to.x - from.x, to.y - from.y, to.z - from.z});
        VoceLegame entry = tie;
        AccessTie(c.o, 0, entry, kAccessoAggiungi);
        return Add(c.o);
    }
    // The node marks of the node steps on the object with the code.
    void Marks(int32_t code, const std::vector<uint8_t>& marks) {
        // One byte for each node, in node order: 1 marks the origin, 2 and 3 the nodes for the
        // axes, 0 an unmarked node. The list gets a single entry, whose count must equal the
        // number of flags. ClearMarks has to run before a second call.
        RecordInput& r = record();
        Allocate(r.stretchList, static_cast<int32_t>(sizeof(VoceStiraOggetto)));
        Allocate(r.stretchFlags, static_cast<int32_t>(marks.size()));
        r.stretchList[0] = {code, static_cast<int32_t>(marks.size())};
        std::copy(marks.begin(), marks.end(), r.stretchFlags);
        r.stretchCount = 1;
    }
    void Store(int32_t command) {
        record().command = command;
        record().subCommand = 0;
        record().result = 0;
        ModifyObject_Store(document, *module, record());
    }
    std::vector<VoceLegame> Ties(int32_t code) {
        OggettoEspanso o = Expand(code);
        std::vector<VoceLegame> ties;
        // Ties are numbered from 1. They are read out before the expanded object is released.
        for (int32_t t = 1; t <= o.numLegami; ++t)
            ties.push_back(LegameOggetto(o, t));
        TerminateOggetto(o);
        return ties;
    }
    void Frame(int32_t code, Vettore3& origin, MatriceRotazione& M) {
        OggettoEspanso o = Expand(code);
        RiferimentoFissa(o.fissa, origin, M);
        TerminateOggetto(o);
    }
    MeshSuperficie Mesh(int32_t code) {
        OggettoEspanso o = Expand(code);
        MeshSuperficie mesh;
        // A failed read is only recorded: a fatal ASSERT cannot be used in a function that returns
        // a value, and the object must still be released.
        EXPECT_TRUE(LeggiMeshSuperficie(o, mesh));
        TerminateOggetto(o);
        return mesh;
    }
    // A refused store shows the message (none when empty) and leaves module, undo buffer and
    // selection as they were.
    void ExpectRefused(const std::vector<uint8_t>& before, const std::vector<int32_t>& selection,
                       const std::string& message) {
        EXPECT_EQ(record().result, kRisultatoStoreRifiutato);
        EXPECT_EQ(Snapshot(), before) << "the module is unchanged";
        EXPECT_NE(TestUndoVuoto(module->undo), 0) << "nothing is left in the undo buffer";
        EXPECT_EQ(Selected(), selection);
        EXPECT_EQ(messaggi.testi,
                  message.empty() ? std::vector<std::string>{} : std::vector<std::string>{message});
    }

    struct Rifiuto {
        const char* name;
        std::vector<int32_t> selection;
        std::string message;
    };
    // Each selection is refused by the command; node marks are given on its first object.
    void ExpectEachRefused(int32_t command, const std::vector<Rifiuto>& cases) {
        for (const Rifiuto& c : cases) {
            SCOPED_TRACE(c.name);
            messaggi.testi.clear();
            const auto before = Snapshot();
            Select(c.selection);
            // Nodes 1, 2 and 3 serve as origin and axes, so no attachment here lacks an origin.
            // The marks also go on a code that is gone when that comes first in the selection.
            Marks(c.selection[0], {1, 2, 3, 0});
            Store(command);
            ExpectRefused(before, c.selection, c.message);
            ClearMarks();
        }
    }

    modifytest::MessaggiTenuti messaggi;
};

TEST_F(AttachJoin, AttachingForTheFirstTimeResetsTheFrameAndTiesToTheLastMarkedNodes) {
    const int32_t target = AddSurface(kQuadrato, {{1, 2, 3, 4}});
    const int32_t line = AddLine({1, 2, 0}, {2, 2, 0});
    const int32_t point = AddLine({3, 3, 0}, {4, 3, 0});
    EmptyUndo();
    const auto before = Snapshot();
    Select({target, line, point});
    // Two nodes marked as origin: the later one in node order counts.
    Marks(target, {1, 2, 1, 3});
    Store(kModAttacca);
    ASSERT_EQ(record().result, 0);
    for (int32_t code : {line, point}) {
        // Marks {1, 2, 1, 3}: the origin is node 3, since it overrides node 1; mark 2 gives node 2
        // and mark 3 node 4, hence 3, 2, 4 in the tie.
        EXPECT_EQ(Ties(code), (std::vector<VoceLegame>{{kLegameAppeso, 0, target, 3, 2, 4}})) << code;
        Vettore3 origin;
        MatriceRotazione M;
        Frame(code, origin, M);
        ExpectNear(origin, {0, 0, 0}, "origin");
        MatriceRotazione I;
        MatRotazN(I, 1);
        for (int32_t k = 0; k < 9; ++k)
            EXPECT_EQ(M.m[k], I.m[k]) << k;
    }
    EXPECT_EQ(TieCodes(target), (std::vector<int32_t>{line, point}));
    ExpectUndoRedo(before);
}

TEST_F(AttachJoin, AttachingAnAttachedObjectReplacesItsTieAndKeepsItsFrame) {
    const int32_t first = AddSurface(kQuadrato, {{1, 2, 3, 4}});
    const int32_t second = AddSurface(kQuadrato, {{1, 2, 3, 4}}, {5, 0, 0});
    const int32_t line = AddHungLine({1, 2, 0}, {2, 2, 0}, {kLegameAppeso, 0, first, 1, 2, 4});
    EmptyUndo();
    ASSERT_EQ(TieCodes(first), (std::vector<int32_t>{line}));
    const auto before = Snapshot();
    Select({second, line});
    // Only the origin is marked: the axes name no node.
    Marks(second, {0, 1, 0, 0});
    Store(kModAttacca);
    ASSERT_EQ(record().result, 0);
    // Only node 2 is marked, as origin; the two axis places hold 0. The single entry shows that
    // the former tie was replaced and not joined by a second.
    EXPECT_EQ(Ties(line), (std::vector<VoceLegame>{{kLegameAppeso, 0, second, 2, 0, 0}}));
    Vettore3 origin;
    MatriceRotazione M;
    // Being attached already, the line keeps its own origin (1, 2, 0), where a first attachment
    // would set it to zero.
    Frame(line, origin, M);
    ExpectNear(origin, {1, 2, 0}, "the frame is kept");
    EXPECT_TRUE(TieCodes(first).empty());
    EXPECT_EQ(TieCodes(second), (std::vector<int32_t>{line}));
    ExpectUndoRedo(before);
}

TEST_F(AttachJoin, BadAttachmentsAreRefusedWithoutChange) {
    const int32_t target = AddSurface(kQuadrato, {{1, 2, 3, 4}});
    const int32_t line = AddLine({1, 2, 0}, {2, 2, 0});
    // A surface that hangs on a line: attaching the line to it would close a loop.
    const int32_t hanging = AddSurface(kQuadrato, {{1, 2, 3, 4}});
    const int32_t carrier = AddLine({0, 0, 0}, {1, 0, 0});
    OggettoEspanso o = Expand(hanging);
    VoceLegame tie{kLegameAppeso, 0, carrier, 1, 2, 0};
    AccessTie(o, 0, tie, kAccessoAggiungi);
    // The tie is written to the expanded copy, so the object must be stored back in its place
    // before the module knows of it.
    AccessMDOgg(document, *module, o, BoxElementFind(module->oggetti, hanging), kAccessoSostituisci, 0, 0);
    TerminateOggetto(o);
    EmptyUndo();
    // No object has the code 9999. In the third case the line can be attached before the missing
    // object is met, so the snapshot also checks that this earlier change is taken back.
    ExpectEachRefused(kModAttacca,
                      {
                          {"nothing to attach", {target}, ""},
                          {"the object hung on is gone", {9999, line}, ""},
                          {"an object to attach is gone after one that was stored", {target, line, 9999}, ""},
                          {"a loop of ties", {hanging, carrier}, "L'oggetto introduce ricorsività"},
                      });
}

TEST_F(AttachJoin, JoiningSurfacesSharingAnEdgeMergesTheSharedVerticesAndDeletesTheSecond) {
    const int32_t a = AddSurface(kQuadrato, {{1, 2, 3, 4}});
    const int32_t b = AddSurface(kQuadrato, {{1, 2, 3, 4}}, {1, 0, 0});
    const int32_t other = AddLine({5, 5, 0}, {6, 5, 0});
    EmptyUndo();
    const auto before = Snapshot();
    Select({a, b});
    record().selList[1].stato = kSelInsieme2;
    Store(kModCambia);
    ASSERT_EQ(record().result, 0);
    EXPECT_EQ(Codes(), (std::vector<int32_t>{a, other}));
    EXPECT_EQ(Selected(), (std::vector<int32_t>{a}));
    const MeshSuperficie mesh = Mesh(a);
    // b's corners 1 and 4 fall on a's corners 2 and 3 and are not added again; its corners 2 and 3
    // follow a's as 5 and 6. b's face {1, 2, 3, 4} so becomes {2, 5, 6, 3}, and 4 + 4 vertices
    // become 6.
    const std::vector<Vettore3> expected = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}, {2, 1, 0}};
    ASSERT_EQ(mesh.vertici.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        ExpectNear(mesh.vertici[i], expected[i], "vertex");
    EXPECT_EQ(mesh.facce, (Facce{{1, 2, 3, 4}, {2, 5, 6, 3}}));
    ExpectUndoRedo(before);
}

TEST_F(AttachJoin, JoinedVerticesKeepTheirPlaceWhateverTheTwoFrames) {
    // The receiving surface stands in the xz plane away from the origin; the other lies flat,
    // and a third hangs on the second node of a line, which gives its origin.
    const int32_t a = AddSurface(kQuadrato, {{1, 2, 3, 4}}, {2, 1, 3}, 2);
    const int32_t b = AddSurface({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{1, 2, 3}}, {-1, 4, 0.5});
    const int32_t base = AddLine({7, 1, 0}, {7, 2, 0});
    geotest::Curva hung(kTipoSuperficie);
    MatriceRotazione I;
    MatRotazN(I, 1);
    // The frame is the identity, so the surface's displacement comes from its tie alone.
    hung.Matrice(I);
    ASSERT_TRUE(ScriviMeshSuperficie(hung.o, {{{1, 0, 0}, {2, 0, 0}}, {{1, 2}}}));
    VoceLegame tie{kLegameAppeso, 0, base, 2, 0, 0};
    AccessTie(hung.o, 0, tie, kAccessoAggiungi);
    const int32_t c = Add(hung.o);
    EmptyUndo();
    // World places: a's own, b's shifted, c's moved to the line's end (7, 2).
    std::vector<Vettore3> world = {{2, 1, 3},   {3, 1, 3},    {},        {},       {-1, 4, 0.5},
                                   {0, 4, 0.5}, {-1, 5, 0.5}, {8, 2, 0}, {9, 2, 0}};
    Select({a, b, c});
    Store(kModCambia);
    ASSERT_EQ(record().result, 0);
    EXPECT_EQ(Codes(), (std::vector<int32_t>{a, base}));
    const MeshSuperficie mesh = Mesh(a);
    // No vertices coincide, so 4 + 3 + 2 remain. Faces are renumbered by the vertices before them:
    // b's by 4, c's by 7.
    ASSERT_EQ(mesh.vertici.size(), 9u);
    EXPECT_EQ(mesh.facce, (Facce{{1, 2, 3, 4}, {5, 6, 7}, {8, 9}}));
    Vettore3 oA;
    MatriceRotazione MA;
    Frame(a, oA, MA);
    // Vertices 3 and 4 have no expected place in the table and are skipped.
    for (size_t i : {0u, 1u, 4u, 5u, 6u, 7u, 8u}) {
        const Vettore3& v = mesh.vertici[i];
        // Vertices are stored in a's frame; the matrix is held by columns, m[0] to m[2] being the
        // first axis, so this is the origin plus the axes times the coordinates.
        const Vettore3 w{oA.x + MA.m[0] * v.x + MA.m[3] * v.y + MA.m[6] * v.z,
                         oA.y + MA.m[1] * v.x + MA.m[4] * v.y + MA.m[7] * v.z,
                         oA.z + MA.m[2] * v.x + MA.m[5] * v.y + MA.m[8] * v.z};
        ExpectNear(w, world[i], ("vertex " + std::to_string(i + 1)).c_str());
    }
}

TEST_F(AttachJoin, JoiningAnythingButSurfacesIsRefusedWithoutChange) {
    const int32_t a = AddSurface(kQuadrato, {{1, 2, 3, 4}});
    const int32_t b = AddSurface(kQuadrato, {{1, 2, 3, 4}}, {1, 0, 0});
    const int32_t line = AddLine({5, 5, 0}, {6, 5, 0});
    EmptyUndo();
    // In the first case b could be merged before the line is reached, so the unchanged snapshot
    // means nothing of that half is kept. The last two cases end without a message.
    ExpectEachRefused(kModCambia,
                      {
                          {"a line merged in after a surface",
                           {a, b, line},
                           "Oggetto incompatibile con l'operazione corrente"},
                          {"a line receiving", {line, a}, "Oggetto incompatibile con l'operazione corrente"},
                          {"nothing to merge", {a}, ""},
                          {"a surface that is gone", {a, 9999}, ""},
                      });
}

} // namespace

} // namespace attach_join_test
