// Picks into a command's selection list over a drawing module with a real view record: window
// against crossing, overlapping objects and the chooser, removal with Ctrl, hidden and locked
// layers, module instances, tied objects, and reselection by criterion.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "cad/engine/commands/selection_accept.h"
#include "cad/engine/commands/selection_list.h"
#include "cad/engine/commands/tests/job_fixture.h"
#include "cad/engine/database/engine_values.h"
#include "cad/engine/database/layer_entry.h"
#include "cad/engine/database/module_merge_references.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/object_access.h"
#include "cad/engine/database/object_packing.h"
#include "cad/engine/database/object_types.h"
#include "cad/engine/database/ties.h"
#include "cad/engine/geometry/tests/intersection_test_objects.h"
#include "platform/core/message_box.h"

namespace selection_list_test {

namespace {

using geotest::Curva;

// Texts shown through the message box handler since SetUp or the last clear. They are kept at
// namespace scope because the handler is a plain function without access to the fixture.
std::vector<std::string> g_messages;
// Replaces the message box while a test runs: it stores the text and answers OK at once, so a pick
// that warns the user returns without waiting.
int32_t RecordMessage(const platform::MessageBoxRequest& r) {
    g_messages.emplace_back(r.text);
    return platform::kMessageOk;
}

// The answer Choose gives: 0 cancels, otherwise the 1-based position among the offered candidates,
// so 2 takes the second one.
int32_t g_choice = 0;
std::vector<int32_t> g_offered;
// Stands in for the chooser. The offered types are copied because a test compares them after the
// pick has returned; a test that finds g_offered empty after clearing it knows that the chooser
// was not called.
void Choose(const int32_t* types, int32_t count, int32_t& choice) {
    g_offered.assign(types, types + count);
    choice = g_choice;
}

constexpr int32_t kTrasla = 101001;
constexpr int32_t kCancella = 102000;

// Fixture for the picks: objects are stored straight into the module, a command is set in the
// input record, SelectList runs, and the list is read back through Codes and Flags. A test starts
// with the Move command, Ctrl up and the chooser set to cancel.
class SelectionList : public jobtest::JobFixture {
  protected:
    void SetUp() override {
        JobFixture::SetUp();
        // The pick aperture is in drawing units. The tests keep unrelated objects much further
        // apart than 0.002, so a point meets just the objects drawn through it.
        ValoriPRO().aperturaPick = 0.002;
        g_messages.clear();
        g_offered.clear();
        g_choice = 0;
        previous = platform::SetMessageBoxHandler(RecordMessage);
        SetServiziSelezioneLista({Choose, nullptr});
        Command(kTrasla);
    }
    // Undoes SetUp before the base fixture is torn down. The list is freed while the record still
    // exists, and Ctrl is reset because some tests end with it held and its state is not part of
    // the record.
    void TearDown() override {
        SelectListLibera(record());
        SetCtrl(0);
        SetServiziSelezioneLista({});
        platform::SetMessageBoxHandler(previous);
        JobFixture::TearDown();
    }
    // Sets the four fields that put the record into the first selection step of a command. It
    // leaves the list, copyMode and reselect as they are, so a test that changes command midway
    // frees the list itself when it wants an empty one.
    void Command(int32_t command, int32_t sub = 0) {
        record().command = command;
        record().subCommand = sub;
        record().selectionStep = 1;
        record().selectionSet = 1;
    }
    static void SetCtrl(int32_t on) { StoreValuePRO(&on, 71); }
    // Stores an object with the module's first styles on a layer; returns its code.
    int32_t Store(RecordModulo& m, OggettoEspanso& o, int32_t layer = 0) {
        // The layout of the object's type gives the offsets at which its style references lie in
        // the fixed part.
        const LayoutOggetto* layout = LayoutTipoOggetto(o.tipo);
        const int32_t first = 1;
        // Colour and line style both get index 1. A negative offset means that the type has no
        // such reference, and writing there would land before the fixed part.
        for (int32_t k : {kIndiceColore, kIndiceLinea})
            if (layout->riferimento[k] >= 0) std::memcpy(o.fissa + layout->riferimento[k], &first, 4);
        o.layer = layer;
        AccessMDOgg(document, m, o, 0, 13, 3, 0);
        // The new object is the last element of the box. Positions count from 1, so the count
        // itself is the position to read the code from.
        return reinterpret_cast<const DescrittoreOggetto*>(BoxElementAt(m.oggetti, m.oggetti.count))->codice;
    }
    int32_t Line(Vettore3 a, Vettore3 b, int32_t layer = 0) { return LineIn(*module, a, b, layer); }
    int32_t LineIn(RecordModulo& m, Vettore3 a, Vettore3 b, int32_t layer = 0) {
        Curva c(kTipoRetta, a);
        // Retta takes the vector from the start, not the end point: a line from (0.02, 0.02) to
        // (0.04, 0.02) is stored with origin a and vector (0.02, 0, 0).
        geotest::Retta(c, {b.x - a.x, b.y - a.y, b.z - a.z});
        return Store(m, c.o, layer);
    }
    // Moves a stored object to a layer.
    void SetLayer(int32_t code, int32_t layer) {
        // The layer is changed in the descriptor inside the box, without unpacking the object. The
        // code has to belong to a stored object, since the position found is used unchecked.
        auto* d = reinterpret_cast<DescrittoreOggetto*>(
            BoxElementAt(module->oggetti, BoxElementFind(module->oggetti, code)));
        d->layer = layer;
    }
    // Ties two stored objects to each other.
    void Tie(int32_t a, int32_t b) {
        // A tie is held on both sides: the first turn writes b into a, the second writes a into b.
        // With one side missing the pair would not be tied to each other.
        for (const auto [from, to] : {std::pair{a, b}, std::pair{b, a}}) {
            const int32_t position = BoxElementFind(module->oggetti, from);
            // The packed object is expanded, given one more tie and packed back at the same
            // position, so its code and its place in the box stay the same. The expanded copy is
            // released at the end of each turn.
            OggettoEspanso o{};
            CreateOggetto(o);
            EspandiOggettoModulo(*module, position, o);
            VoceLegame e{kLegameSemplice, 0, to, 0, 0, 0};
            AccessTie(o, 0, e, 12);
            SostituisciOggettoBox(module->oggetti, position, o);
            TerminateOggetto(o);
        }
    }
    // An instance at origin of a block holding a line from (0, 0) to (0.01, 0) on layer 0, whose
    // flags are blockLayerFlags.
    int32_t Instance(Vettore3 origin, int32_t blockLayerFlags = 0) {
        // Each call inserts a block of its own, so two instances in one test can have different
        // layer flags inside.
        RecordModulo* block = nullptr;
        InsertNewModulo(document, block, kModuloBlocco, u"Blocco");
        LineIn(*block, {0, 0, 0}, {0.01, 0, 0});
        block->layer[IndiceLayer(0)].flags = blockLayerFlags;
        Curva c(kTipoModulo, origin);
        // Scale 1 on the three axes, so the block's line keeps its length: with origin (0.05,
        // 0.02) it runs from (0.05, 0.02) to (0.06, 0.02).
        for (int32_t k = 0; k < 3; ++k)
            c.Reale(kOffModuloScala + 8 * k, 1.0);
        // The instance refers to its block by type and code together; these two fields lead from
        // the instance to its content.
        std::memcpy(c.o.fissa + kOffModuloTipo, &block->tipo, 4);
        std::memcpy(c.o.fissa + kOffModuloCodice, &block->codice, 4);
        return Store(*module, c.o);
    }
    // Simulates a click. The point goes into the record, from which SelectList reads it, and the
    // outcome is left in record().result and the list.
    void PickAt(double x, double y, int32_t mode = kSelectPuntoModifica) {
        record().point = {x, y, 0};
        SelectList(document, *module, record(), mode);
    }
    // Simulates a dragged window. Its mode and two corners travel through the graphic context
    // instead of the record: mode 6 is crossing, mode 2 is the plain window. The corners may come
    // in either order.
    void WindowPick(double x0, double y0, double x1, double y1, bool crossing) {
        grc::SetInt(grc, kGRCModoFinestraSelezione, crossing ? 6 : 2);
        grc::Put(grc, kGRCPrimoVerticeSelezione, Vettore3{x0, y0, 0});
        grc::Put(grc, kGRCSecondoVerticeSelezione, Vettore3{x1, y1, 0});
        SelectList(document, *module, record(), kSelectFinestra);
    }
    // The codes in list order, so a comparison with the result also checks the order in which the
    // entries were added.
    std::vector<int32_t> Codes() const {
        std::vector<int32_t> out;
        // record() is not const, hence the cast; the list is only read here.
        const RecordInput& r = const_cast<SelectionList*>(this)->record();
        for (int32_t i = 0; i < r.selCount; ++i)
            out.push_back(r.selList[i].codice);
        return out;
    }
    // The raw state of each entry in list order. Tests compare whole values, so a mark left behind
    // by a pass would show up as a difference.
    std::vector<int32_t> Flags() {
        std::vector<int32_t> out;
        for (int32_t i = 0; i < record().selCount; ++i)
            out.push_back(record().selList[i].stato);
        return out;
    }
    platform::MessageBoxHandler previous = nullptr;
};

// Window (inside) against crossing (touching) with objects on and across the window's edges.
TEST_F(SelectionList, WindowTakesWhatLiesInsideCrossingWhatTouches) {
    // A line from a to b, with whether a window and a crossing are expected to take it.
    struct Case {
        const char* name;
        Vettore3 a, b;
        bool window, crossing;
    };
    // The window spans x 0.02 to 0.06 and y 0.02 to 0.05, and its edges count as inside. The line
    // from (0.01, 0.01) to (0.07, 0.06) has both ends outside but passes through (0.04, 0.035), so
    // crossing takes it and the window does not.
    const Case cases[] = {
        {"inside", {0.03, 0.03, 0}, {0.05, 0.04, 0}, true, true},
        {"ends on the edges", {0.02, 0.03, 0}, {0.06, 0.03, 0}, true, true},
        {"across an edge", {0.05, 0.03, 0}, {0.08, 0.03, 0}, false, true},
        {"touches an edge from outside", {0.06, 0.03, 0}, {0.08, 0.03, 0}, false, true},
        {"across the window without an end inside", {0.01, 0.01, 0}, {0.07, 0.06, 0}, false, true},
        {"outside", {0.07, 0.01, 0}, {0.09, 0.01, 0}, false, false},
    };
    // Runs parallel to cases: codes[i] is the object made from cases[i].
    std::vector<int32_t> codes;
    for (const Case& c : cases)
        codes.push_back(Line(c.a, c.b));
    for (const bool crossing : {false, true}) {
        // Picks add to the list, so it is emptied first; otherwise the objects of the window pass
        // would still be there in the crossing pass.
        SelectListLibera(record());
        WindowPick(0.02, 0.02, 0.06, 0.05, crossing);
        const std::vector<int32_t> got = Codes();
        for (size_t i = 0; i < std::size(cases); ++i) {
            const bool want = crossing ? cases[i].crossing : cases[i].window;
            // Looks for each object separately, so a failure names the case that went wrong
            // instead of showing two lists of codes.
            const bool has = std::find(got.begin(), got.end(), codes[i]) != got.end();
            EXPECT_EQ(has, want) << cases[i].name << (crossing ? " (crossing)" : " (window)");
        }
        EXPECT_EQ(record().result, 0);
    }
    // Corners given the other way round make the same window.
    SelectListLibera(record());
    WindowPick(0.06, 0.05, 0.02, 0.02, false);
    // The first two cases are the ones a plain window holds: the line inside and the one that ends
    // on the edges.
    EXPECT_EQ(Codes(), (std::vector<int32_t>{codes[0], codes[1]}));
    EXPECT_TRUE(g_messages.empty());
}

TEST_F(SelectionList, APickOfNothingLeavesTheListWithResultOne) {
    Line({0.01, 0.01, 0}, {0.03, 0.01, 0});
    // The nearest point of the line is its end (0.03, 0.01), about 0.045 away and far outside the
    // aperture of 0.002.
    PickAt(0.05, 0.05);
    EXPECT_EQ(record().result, kSelNiente);
    EXPECT_TRUE(Codes().empty());
    // A window request without a dragged window selects nothing either.
    grc::SetInt(grc, kGRCModoFinestraSelezione, 0);
    SelectList(document, *module, record(), kSelectFinestra);
    EXPECT_EQ(record().result, kSelNiente);
}

// The diagonal a and the block line of b, which runs from (0.03, 0.04) to (0.04, 0.04), meet at
// (0.04, 0.04), so a pick there finds two candidates.
TEST_F(SelectionList, APointOnTwoObjectsLetsTheUserChooseOrCancel) {
    const int32_t a = Line({0.02, 0.02, 0}, {0.06, 0.06, 0});
    const int32_t b = Instance({0.03, 0.04, 0});
    // Cancelled: nothing is added and the user is told.
    g_choice = 0;
    PickAt(0.04, 0.04);
    // The instance is offered under the type of the module it places, kModuloBlocco, and not as
    // kTipoModulo, the type of the instance object itself.
    EXPECT_EQ(g_offered, (std::vector<int32_t>{kTipoRetta, kModuloBlocco}));
    EXPECT_TRUE(Codes().empty());
    EXPECT_EQ(record().result, kSelRifiutato);
    ASSERT_EQ(g_messages.size(), 1u);
    EXPECT_EQ(g_messages[0], "Oggetto non selezionato");
    // The second candidate chosen: only it is added, with the pick point, as a set-1 entry.
    g_choice = 2;
    PickAt(0.04, 0.04);
    ASSERT_EQ(Codes(), std::vector<int32_t>{b});
    EXPECT_EQ(record().selList[0].stato, kSelInsieme1);
    EXPECT_DOUBLE_EQ(record().selList[0].puntoPick.x, 0.04);
    EXPECT_EQ(record().result, kSelFatto);
    // A point on the first only adds it without asking.
    g_offered.clear();
    // This point lies on the diagonal and about 0.016 from the block line, so there is one
    // candidate and no question to ask.
    PickAt(0.025, 0.025);
    EXPECT_TRUE(g_offered.empty());
    // The order is that of picking, not that of creation: b was chosen first although a is the
    // older object.
    EXPECT_EQ(Codes(), (std::vector<int32_t>{b, a}));
}

TEST_F(SelectionList, PickingAgainWarnsCtrlRemovesUnlessTiedAndRefusesTheUnselected) {
    const int32_t a = Line({0.02, 0.02, 0}, {0.04, 0.02, 0});
    const int32_t b = Line({0.02, 0.04, 0}, {0.04, 0.04, 0});
    PickAt(0.03, 0.02);
    PickAt(0.03, 0.04);
    ASSERT_EQ(Codes(), (std::vector<int32_t>{a, b}));
    g_messages.clear();
    // Without Ctrl a second pick on a selected object warns and changes nothing; it does not
    // toggle the entry.
    PickAt(0.03, 0.02);
    EXPECT_EQ(g_messages, std::vector<std::string>{"Oggetto duplicato"});
    EXPECT_EQ(Codes(), (std::vector<int32_t>{a, b}));

    SetCtrl(1);
    g_messages.clear();
    PickAt(0.03, 0.02);
    EXPECT_EQ(Codes(), std::vector<int32_t>{b});
    EXPECT_EQ(record().result, kSelFatto);
    EXPECT_TRUE(g_messages.empty());
    EXPECT_EQ(Flags(), std::vector<int32_t>{kSelInsieme1}) << "marks and pass flags cleared";
    // An unselected object picked with Ctrl is not valid.
    PickAt(0.03, 0.02);
    EXPECT_EQ(g_messages, std::vector<std::string>{"Oggetto non valido"});
    EXPECT_EQ(Codes(), std::vector<int32_t>{b});
    // Outside a selection step Ctrl does not remove.
    record().selectionStep = 0;
    g_messages.clear();
    // Ctrl is still held here and b is in the list, so the step number alone makes this pick a
    // duplicate instead of a removal.
    PickAt(0.03, 0.04);
    EXPECT_EQ(g_messages, std::vector<std::string>{"Oggetto duplicato"});
    EXPECT_EQ(Codes(), std::vector<int32_t>{b});
}

// Delete brings in b because its one tie leads to a, which is being deleted. Taking a out again
// with Ctrl is refused, and both entries stay.
TEST_F(SelectionList, ATiedObjectStaysWhenCtrlWouldRemoveIt) {
    const int32_t a = Line({0.02, 0.02, 0}, {0.04, 0.02, 0});
    const int32_t b = Line({0.02, 0.04, 0}, {0.04, 0.04, 0});
    Tie(a, b);
    Command(kCancella);
    PickAt(0.03, 0.02);
    ASSERT_EQ(Codes(), (std::vector<int32_t>{a, b})) << "the object tied only to a deleted one goes too";
    SetCtrl(1);
    PickAt(0.03, 0.02);
    EXPECT_EQ(Codes(), (std::vector<int32_t>{a, b}));
    EXPECT_EQ(record().result, kSelRifiutato);
    // Looks at the last message only, the one the refused removal left.
    EXPECT_EQ(g_messages.back(), "Oggetto incompatibile con l'operazione corrente");
}

TEST_F(SelectionList, HiddenAndLockedLayersAreNotPicked) {
    struct Case {
        int32_t layerFlags;
        bool picked;
    };
    // Bits 1 and 2 of the layer flags each keep an object from being picked, alone or together as
    // 3. Bit 8 does not, which shows that the flags are tested bit by bit and not against zero.
    const Case cases[] = {{0, true}, {1, false}, {2, false}, {3, false}, {8, true}};
    for (const Case& c : cases) {
        SelectListLibera(record());
        // Deletes from position 1 until the box is empty, so each case starts with just its own
        // line and instance.
        while (module->oggetti.count > 0)
            BoxElementDel(module->oggetti, 1);
        module->layer[IndiceLayer(4)].flags = c.layerFlags;
        const int32_t line = Line({0.02, 0.02, 0}, {0.04, 0.02, 0}, 4);
        const int32_t instance = Instance({0.05, 0.02, 0});
        // Instance stores on layer 0, so the object is moved afterwards. The line inside the block
        // stays on the block's own layer 0, whose flags are 0: what is tested is the layer of the
        // instance itself.
        SetLayer(instance, 4);
        // 0.03 falls on the line, 0.055 on the content of the instance, which runs from 0.05 to
        // 0.06.
        for (const double x : {0.03, 0.055}) {
            PickAt(x, 0.02);
            EXPECT_EQ(record().result, c.picked ? kSelFatto : kSelNiente) << c.layerFlags << " at " << x;
        }
        // The point picks may have filled the list; it is emptied so that the window's own result
        // is compared.
        SelectListLibera(record());
        WindowPick(0.01, 0.01, 0.09, 0.06, true);
        EXPECT_EQ(Codes(), c.picked ? (std::vector<int32_t>{line, instance}) : std::vector<int32_t>{})
            << c.layerFlags;
    }
}

// The flags are set on the layer inside each block, while both instances lie on the module's layer
// 0. With its content hidden (1) an instance offers nothing to hit; with its content locked (2) it
// can still be picked.
TEST_F(SelectionList, AnInstanceWhoseContentIsHiddenIsNotPickedByAPoint) {
    Instance({0.05, 0.02, 0}, 1);
    const int32_t locked = Instance({0.05, 0.04, 0}, 2);
    PickAt(0.055, 0.02);
    EXPECT_EQ(record().result, kSelNiente);
    // The lock of a layer inside the placed module does not lock the instance itself.
    PickAt(0.055, 0.04);
    EXPECT_EQ(Codes(), std::vector<int32_t>{locked});
}

TEST_F(SelectionList, APickOnTheContentOfAnInstanceSelectsTheInstance) {
    const int32_t instance = Instance({0.03, 0.03, 0});
    PickAt(0.035, 0.03);
    EXPECT_EQ(Codes(), std::vector<int32_t>{instance});
    // A window around only part of the content does not hold the instance; crossing it does.
    SelectListLibera(record());
    // The content runs from x 0.03 to 0.04. The window starts at 0.032, so it holds the right end
    // and leaves out the left one.
    WindowPick(0.032, 0.025, 0.05, 0.035, false);
    EXPECT_TRUE(Codes().empty());
    WindowPick(0.032, 0.025, 0.05, 0.035, true);
    EXPECT_EQ(Codes(), std::vector<int32_t>{instance});
}

// A window reports its refusals with a general message, whereas a point pick on the same instance
// gives the specific one. In both cases the list stays empty.
TEST_F(SelectionList, RefusedObjectsOfAWindowReportTheLastRefusal) {
    Command(101003); // Offset takes curves only
    Instance({0.03, 0.03, 0});
    WindowPick(0.01, 0.01, 0.09, 0.06, true);
    EXPECT_TRUE(Codes().empty());
    EXPECT_EQ(record().result, kSelRifiutato);
    EXPECT_EQ(g_messages, std::vector<std::string>{"Oggetto duplicato, incompatibile o ricorsivo"});
    g_messages.clear();
    PickAt(0.035, 0.03);
    EXPECT_EQ(g_messages, std::vector<std::string>{"Oggetto incompatibile con l'operazione corrente"});
}

TEST_F(SelectionList, TiedObjectsFollowByTheCommandsRule) {
    // 1 - 2 - 3: a chain of ties.
    const int32_t a = Line({0.02, 0.02, 0}, {0.04, 0.02, 0});
    // The codes of these two lines are not kept. The test relies on a fresh module numbering its
    // objects from 1, so the three lines are 1, 2 and 3, and a is 1.
    Line({0.02, 0.04, 0}, {0.04, 0.04, 0});
    Line({0.02, 0.05, 0}, {0.04, 0.05, 0});
    Tie(1, 2);
    Tie(2, 3);
    // One pick on object 1 under a given command, with the codes and states the list should then
    // hold.
    struct Case {
        int32_t command, copyMode;
        std::vector<int32_t> codes, flags;
    };
    // States are sums of bits: 2 is a plain set-1 entry, 18 = 2 + 16 marks a dependent, and 50 = 2
    // + 16 + 32 a dependent reached through another one.
    const Case cases[] = {
        // Move takes every level; a dependent reached through a dependent is second-level.
        {kTrasla, 0, {1, 2, 3}, {2, 18, 50}},
        // In copy mode the dependents are listed but not highlighted (same flags once settled).
        {kTrasla, 1, {1, 2, 3}, {2, 18, 50}},
        // Properties follows one level.
        {110000, 0, {1, 2}, {2, 18}},
        // Delete drops a dependent still tied to an object that stays.
        {kCancella, 0, {1}, {2}},
        // Explode takes no dependents.
        {111000, 0, {}, {}},
    };
    for (const Case& c : cases) {
        SelectListLibera(record());
        Command(c.command);
        // Set for each case because Command does not touch it. The last case leaves it at 0, and
        // the Move after the loop relies on that.
        record().copyMode = c.copyMode;
        PickAt(0.03, 0.02);
        EXPECT_EQ(Codes(), c.codes) << c.command;
        EXPECT_EQ(Flags(), c.flags) << c.command;
    }
    // Picking a dependent makes it a user entry with its pick point.
    SelectListLibera(record());
    Command(kTrasla);
    PickAt(0.03, 0.02);
    // Object 2 is already listed as a dependent, yet picking it is no duplicate: its state drops
    // from 18 to 2 in the same place in the list. Object 3 is now one tie away from a pick and
    // goes from 50 to 18.
    PickAt(0.03, 0.04);
    EXPECT_EQ(Codes(), (std::vector<int32_t>{a, 2, 3}));
    EXPECT_EQ(Flags(), (std::vector<int32_t>{2, 2, 18})) << "now tied directly to a user pick";
    EXPECT_DOUBLE_EQ(record().selList[1].puntoPick.y, 0.04);
}

TEST_F(SelectionList, ReselectionByCriterionChecksTheCommandAndHiddenLayers) {
    // Bit 1 hides layer 3. The line stored on it below has the same styles as the others, so its
    // layer is what keeps it out of the results.
    module->layer[IndiceLayer(3)].flags = 1;
    const int32_t l1 = Line({0.02, 0.02, 0}, {0.04, 0.02, 0}, 5);
    const int32_t l2 = Line({0.02, 0.03, 0}, {0.04, 0.03, 0}, 5);
    const int32_t other = Line({0.02, 0.04, 0}, {0.04, 0.04, 0}, 6);
    const int32_t instance = Instance({0.05, 0.02, 0});
    Line({0.02, 0.05, 0}, {0.04, 0.05, 0}, 3);

    // Not a reselection step: nothing.
    SelectListCriterio(document, *module, record(), kCriterioLayer, 5, 0, kCriterioCheckModifica);
    EXPECT_TRUE(Codes().empty());
    record().reselect = 1;
    // Layer 5 holds two of the five objects. They come in as plain set-1 entries, in the order of
    // the module.
    SelectListCriterio(document, *module, record(), kCriterioLayer, 5, 0, kCriterioCheckModifica);
    EXPECT_EQ(Codes(), (std::vector<int32_t>{l1, l2}));
    EXPECT_EQ(Flags(), (std::vector<int32_t>{2, 2}));
    SelectListCriterio(document, *module, record(), kCriterioLayer, 9, 0, kCriterioCheckModifica);
    EXPECT_EQ(Codes().size(), 2u) << "a layer without objects adds nothing";
    // A hidden layer's objects never stay.
    SelectListCriterio(document, *module, record(), kCriterioLayer, 3, 0, kCriterioCheckModifica);
    EXPECT_EQ(Codes().size(), 2u);
    // By style: every line has line style 1; the colour filter 0 takes any colour.
    SelectListLibera(record());
    Command(103000); // Cima refuses the instance
    record().reselect = 1;
    SelectListCriterio(document, *module, record(), kStileLinea, 1, 0, kCriterioCheckModifica);
    // Two objects are left out: the instance, refused by the command, and the line on hidden layer
    // 3, although that line has line style 1 as well.
    EXPECT_EQ(Codes(), (std::vector<int32_t>{l1, l2, other}));
    SelectListLibera(record());
    // Store gave the objects colour 1, so a colour filter of 7 matches none of them even though
    // the line style does.
    SelectListCriterio(document, *module, record(), kStileLinea, 1, 7, kCriterioCheckModifica);
    EXPECT_TRUE(Codes().empty()) << "no object has colour 7";
    // Objects that a criterion passes over are dropped silently, unlike those refused in a pick.
    EXPECT_TRUE(g_messages.empty());

    // The remembered selection: set-1 entries whose objects still exist.
    RecordInput kept{};
    // The four entries differ in what should become of them: other and instance are set-1 and
    // exist, l1 belongs to set 2, and 999 is the code of no object.
    SelectListAggiungi(kept, {kSelInsieme1, other, 0, 0, {}});
    SelectListAggiungi(kept, {kSelInsieme2, l1, 0, 0, {}});
    SelectListAggiungi(kept, {kSelInsieme1, 999, 0, 0, {}});
    SelectListAggiungi(kept, {kSelInsieme1, instance, 0, 0, {}});
    SelectListRicorda(*module, kept);
    // The source list is freed before the selection is recalled, so what was remembered has to
    // stand on its own.
    SelectListLibera(kept);
    // Back to Move, because the command set above would refuse the instance.
    Command(kTrasla);
    record().reselect = 1;
    SelectListCriterio(document, *module, record(), kCriterioUltimaSelezione, 0, 0, kCriterioCheckModifica);
    EXPECT_EQ(Codes(), (std::vector<int32_t>{other, instance}));
}

TEST_F(SelectionList, TheObjectOfAPropertiesCommandIsTakenByCode) {
    const int32_t a = Line({0.02, 0.02, 0}, {0.04, 0.02, 0});
    Tie(a, Line({0.02, 0.04, 0}, {0.04, 0.04, 0}));
    // The subcommand is set as well, and the object comes from targetCode instead of a point or a
    // window.
    Command(110000, 110002);
    record().targetCode = a;
    SelectList(document, *module, record(), kSelectCodice);
    EXPECT_EQ(record().result, kSelFatto);
    // Selection by code follows ties as a pick does: under Properties the tied line, code 2, comes
    // in as a first-level dependent with state 18.
    EXPECT_EQ(Codes(), (std::vector<int32_t>{a, 2}));
    EXPECT_EQ(Flags(), (std::vector<int32_t>{2, 18}));
    SelectListLibera(record());
    record().targetCode = 77;
    SelectList(document, *module, record(), kSelectCodice);
    EXPECT_EQ(record().result, kSelCodiceNo);
    EXPECT_TRUE(Codes().empty());
    // The single message comes from the failed second call; the successful first one showed none.
    EXPECT_EQ(g_messages, std::vector<std::string>{"Oggetto incompatibile con l'operazione corrente"});
}

// Works on a record of its own, without a module: adding and finding entries needs just the list,
// so the codes 1 to 20 need not belong to objects.
TEST_F(SelectionList, TheListGrowsByDoublingAndKeepsItsOrder) {
    RecordInput r{};
    for (int32_t i = 1; i <= 20; ++i)
        SelectListAggiungi(r, {kSelInsieme1, i, 0, 0, {}});
    EXPECT_EQ(r.selCount, 20);
    // selListBytes is the allocated size, which may exceed what is in use; 20 entries need at
    // least 20 * 40 = 800 bytes.
    EXPECT_GE(r.selListBytes, 20 * 40);
    // The result is a 1-based position, so 0 is free to mean not found. Code 13 was added
    // thirteenth and must still be there after the list has grown.
    EXPECT_EQ(SelectListTrova(r, 13), 13);
    EXPECT_EQ(SelectListTrova(r, 21), 0);
    SelectListLibera(r);
    EXPECT_EQ(r.selList, nullptr);
}

} // namespace

} // namespace selection_list_test
