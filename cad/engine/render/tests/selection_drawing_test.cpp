/*
 * Checks the drawing of a selection list by rendering small modules into a raster and reading back
 * pixels, node states and recorded failures. Each test starts from a fresh document with three
 * lines, and Select then points the zeroed input record at a list of entries. The test sets the
 * command, flags, points or pick box it needs, and Draw runs one pass with a mask. Node work keeps
 * its state in the input record between passes, so an object's nodes must be registered before, or
 * in the same pass as, picking. The last test follows the other route, where a process module is
 * drawn through a callback that asks for objects by position.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "cad/engine/database/box.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/module_store.h"
#include "cad/engine/database/object_packing.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/style_record.h"
#include "cad/engine/geometry/polyline_element.h"
#include "cad/engine/geometry/rotation.h"
#include "cad/engine/geometry/transform.h"
#include "cad/engine/render/draw_mode.h"
#include "cad/engine/render/selection_drawing.h"
#include "cad/engine/render/selection_input.h"
#include "cad/engine/render/tests/render_fixture.h"
#include "testsupport/fatal_recorder.h"

namespace selection_drawing_test {

namespace {

using rendertest::Field;
using rendertest::kPixel;
using rendertest::kSide;
using rendertest::MakeBox;
using rendertest::SetField;

// The raster starts out white, so any pixel that differs from this exact value counts as ink.
constexpr COLORREF kWhite = RGB(255, 255, 255);

// Copies bytes instead of casting the pointer, so the offset need not be aligned for T. The type
// of v decides how many bytes are written, so callers must pass exactly the type stored at that
// offset.
template <typename T> void PutAt(uint8_t* fissa, int32_t at, const T& v) {
    std::memcpy(fissa + at, &v, sizeof v);
}

// Appends o as the last object of the module. Its code is set to count + 1 before packing, so it
// equals the position where it is inserted; the selection entries rely on this when they name
// objects 1, 2, 3. The packing block belongs to this helper and is released after the insert.
void Insert(RecordModulo& module, OggettoEspanso& o) {
    o.codice = module.oggetti.count + 1;
    DescrittoreOggetto d{};
    uint8_t* block = nullptr;
    Allocate(block, 64);
    ComprimiOggetto(o, d, block);
    BoxElementIns(module.oggetti, module.oggetti.count + 1, &d, block);
    Deallocate(block);
}

// The identity matrix keeps the object's own axes parallel to the world's, so lengths and corners
// stored relative to the origin can be read directly as world offsets.
void Frame(OggettoEspanso& o, const Vettore3& origin) {
    PutAt(o.fissa, kOffOrigine, origin);
    PutAt(o.fissa, kOffMatrice, MatriceRotazione{{1, 0, 0, 0, 1, 0, 0, 0, 1}});
}

// The slots depend on the layout of the object type, so type must be the one o was created with;
// another type's layout would put the styles at the wrong offsets.
void Styles(OggettoEspanso& o, int32_t type) {
    const LayoutOggetto* layout = LayoutTipoOggetto(type);
    PutAt(o.fissa, layout->slot[kIndiceColore], RecordStileColore{0, 0});
    RecordStileLinea style;
    InitStileLinea(style);
    style.TY = 1;
    style.sp = 0;
    PutAt(o.fissa, layout->slot[kIndiceLinea], style);
}

// A thin black line; its code is its position.
void AddLine(RecordModulo& module, double x1, double y1, double x2, double y2) {
    OggettoEspanso o;
    CreateOggettoTipo(o, kTipoRetta);
    Frame(o, {x1, y1, 0});
    // The end is stored as an offset from the origin: a line from (10, 20) to (60, 20) keeps
    // origin (10, 20) and vector (50, 0, 0).
    PutAt(o.fissa, kDimRiferimento, Vettore3{x2 - x1, y2 - y1, 0});
    Styles(o, kTipoRetta);
    Insert(module, o);
    TerminateOggetto(o);
}

// A closed square polyline with its lower-left corner at (x, y).
void AddSquare(RecordModulo& module, double x, double y, double side) {
    OggettoEspanso o;
    CreateOggettoTipo(o, kTipoPolilinea);
    Frame(o, {x, y, 0});
    Styles(o, kTipoPolilinea);
    const Vettore3 corners[4] = {{0, 0, 0}, {side, 0, 0}, {side, side, 0}, {0, side, 0}};
    PolilineaDaPunti(o, corners, 4, 4);
    o.fissa[kOffPolilineaChiusa] = 1;
    Insert(module, o);
    TerminateOggetto(o);
}

// Fixture that owns the document, the raster and the input record. At the starting view one world
// unit covers one pixel and y grows upwards, so world height 20 lands on pixel row 199 - 20 = 179.
class Selection : public ::testing::Test {
  protected:
    void SetUp() override {
        CreateDocumento(document);
        InsertNewModulo(document, drawing, kModuloDisegno, u"Disegno");
        ASSERT_NE(drawing, nullptr);
        grc = drawing->grc;
        dc = CreateRasterDC(kSide, kSide);
        SetDeviceGRC(grc, dc, 0);
        rendertest::SetWindow(grc, kSide, kSide);
        const double origin[3] = {0.0, 0.0, kPixel};
        SetVistaGRC(grc, origin, 11);
        SetModeDraw(grc, kModoOggetti);
        SetField<int32_t>(grc, kGRCColorePenna, 0);
        // Codes 1, 2, 3: three horizontal lines at heights 20, 100 and 160.
        AddLine(*drawing, 10, 20, 60, 20);
        AddLine(*drawing, 10, 100, 60, 100);
        AddLine(*drawing, 10, 160, 60, 160);
        input = std::make_unique<RecordInput>();
        // Zeroing leaves the command, the flags and the node arrays empty, so a test sets just the
        // fields it needs and TearDown can tell by null whether a pass allocated the arrays.
        std::memset(static_cast<void*>(input.get()), 0, sizeof(RecordInput));
    }
    void TearDown() override {
        if (input->stretchList) Deallocate(input->stretchList);
        if (input->stretchFlags) Deallocate(input->stretchFlags);
        DeleteDC(dc);
        TerminateDocumento(document);
    }
    // The entries are kept in the fixture because the input record holds only a raw pointer to
    // them; they must outlive every Draw. In an entry the first number holds the flags and the
    // second the object's code. Count and byte size are both set here, so a test that wants them
    // to disagree must change one afterwards.
    void Select(std::vector<ElementoSelezione> entries) {
        selection = std::move(entries);
        input->selList = selection.data();
        input->selCount = static_cast<int32_t>(selection.size());
        input->selListBytes = static_cast<int32_t>(selection.size() * sizeof(ElementoSelezione));
    }
    // The move of the transform commands: from (0, 0) to (dx, dy), both picked.
    void Move(double dx, double dy) {
        // The displacement is the second point minus the first, so Move(0, 50) carries the line at
        // height 20 to height 70.
        points[0] = VocePuntoInput{0, 1, {0, 0, 0}, {0, 0, 0}};
        points[1] = VocePuntoInput{0, 1, {dx, dy, 0}, {dx, dy, 0}};
        input->pointBuffer = points;
        input->pointBufferBytes = sizeof points;
        input->pointCount = 2;
    }
    void Draw(int32_t mask) {
        DisegnaOggettoSKE(document, *drawing, reinterpret_cast<uint8_t*>(input.get()), mask);
    }
    // True when the row of world height y has ink along the middle of the lines.
    bool LineAt(double y) const { return GetPixel(dc, 35, static_cast<int32_t>(199 - y)) != kWhite; }
    // Counts non-white pixels in a rectangle of pixel coordinates, both ends included. Rows run
    // downwards: (4, 173)-(16, 185) is the 13 by 13 square centred on world point (10, 20).
    int32_t Inked(int32_t x0, int32_t y0, int32_t x1, int32_t y1) const {
        int32_t n = 0;
        for (int32_t y = y0; y <= y1; ++y)
            for (int32_t x = x0; x <= x1; ++x)
                n += GetPixel(dc, x, y) != kWhite ? 1 : 0;
        return n;
    }
    int32_t Inked() const { return Inked(0, 0, kSide - 1, kSide - 1); }
    void PickBox(double x1, double y1, double x2, double y2) {
        const BoxQuattroAngoli box = MakeBox(x1, y1, x2, y2);
        std::memcpy(grc + kGRCBoxSelezione, &box, sizeof box);
    }
    // The states of all registered objects lie end to end in stretchFlags, in the order of
    // stretchList. With two lines of two nodes each, {1, 0, 0, 0} means that the first node of the
    // first line is picked.
    std::vector<uint8_t> States() const {
        int32_t total = 0;
        for (int32_t i = 0; i < input->stretchCount; ++i)
            total += input->stretchList[i].numNodi;
        return std::vector<uint8_t>(input->stretchFlags, input->stretchFlags + total);
    }

    RecordDocumento document{};
    RecordModulo* drawing = nullptr;
    uint8_t* grc = nullptr;
    HDC dc = 0;
    std::unique_ptr<RecordInput> input;
    std::vector<ElementoSelezione> selection;
    VocePuntoInput points[2]{};
};

// An entry is drawn when its flags share a bit with the mask. With mask 2, flags 2 and 3 pass and
// 4 does not.
TEST_F(Selection, DrawsTheEntriesThatMeetTheMask) {
    Select({{2, 1, {}}, {4, 2, {}}, {3, 3, {}}});
    Draw(2);
    EXPECT_TRUE(LineAt(20));
    EXPECT_FALSE(LineAt(100));
    EXPECT_TRUE(LineAt(160));
}

TEST_F(Selection, AnEmptyListDrawsNothing) {
    Select({});
    Draw(-1);
    EXPECT_EQ(Inked(), 0);
}

// With the filter on, sharing a bit is not enough: the entry flagged 3 meets mask 2 but appears
// neither at its own height 100 nor at the moved height 150.
TEST_F(Selection, TransformedWithTheFilterDrawsOnlyEntriesFlaggedExactlyTwoMoved) {
    Select({{2, 1, {}}, {3, 2, {}}});
    input->command = 101001;
    input->transformedDrawing = 1;
    SetFiltroSelezioneSK(*input, 1);
    Move(0, 50);
    Draw(2);
    EXPECT_FALSE(LineAt(20));
    EXPECT_TRUE(LineAt(70));
    EXPECT_FALSE(LineAt(100));
    EXPECT_FALSE(LineAt(150));
    // Without the filter, the mask chooses: flagged 3 is drawn too, untransformed (only entries
    // flagged 2 take the command's transform).
    PatBlt(dc, 0, 0, kSide, kSide, WHITENESS);
    SetFiltroSelezioneSK(*input, 0);
    Draw(2);
    EXPECT_TRUE(LineAt(70));
    EXPECT_TRUE(LineAt(100));
}

TEST_F(Selection, StretchWithTheDrawSwitchOffShowsNodesButNotObjects) {
    Select({{2, 1, {}}});
    input->command = 108000;
    input->transformedDrawing = 1;
    SetInterruttoreDisegnoSK(*input, kSKNonDisegnare);
    input->drawFlags = kNodiRegistra | kNodiDisegnaLiberi;
    Move(0, 50);
    Draw(2);
    EXPECT_FALSE(LineAt(20));
    EXPECT_FALSE(LineAt(70));
    // Grips at both ends of the line: (10, 20) and (60, 20), pixel row 179.
    EXPECT_GT(Inked(4, 173, 16, 185), 0);
    EXPECT_GT(Inked(54, 173, 66, 185), 0);
    // Columns 20 to 50 lie between the two grips, so over the full height they would show the
    // line's body whether it was drawn in place or moved.
    EXPECT_EQ(Inked(20, 0, 50, 199), 0);
}

// The second pass still carries the register flag, yet it must find both objects already listed;
// registering again would make the count 4.
TEST_F(Selection, NodesAreRegisteredOncePerObject) {
    Select({{2, 1, {}}, {2, 2, {}}});
    input->command = 108000;
    input->drawFlags = kNodiRegistra;
    Draw(2);
    Draw(2);
    ASSERT_EQ(input->stretchCount, 2);
    EXPECT_EQ(input->stretchList[0].codice, 1);
    EXPECT_EQ(input->stretchList[0].numNodi, 2);
    EXPECT_EQ(input->stretchList[1].codice, 2);
    EXPECT_EQ(States(), (std::vector<uint8_t>{0, 0, 0, 0}));
    // Objects are drawn in the same pass.
    EXPECT_TRUE(LineAt(20));
}

TEST_F(Selection, ANodeOnTheBorderOfThePickBoxIsPicked) {
    Select({{2, 1, {}}, {2, 2, {}}});
    input->command = 108000;
    input->drawFlags = kNodiRegistra | kNodiSenzaOggetti;
    Draw(2);
    input->drawFlags = kNodiScegli | kNodiSenzaOggetti;
    // The box's lower-left corner falls exactly on the node (10, 20), so both of its coordinates
    // are on a border. The other three nodes are well outside.
    PickBox(10, 20, 15, 25);
    Draw(2);
    EXPECT_EQ(States(), (std::vector<uint8_t>{1, 0, 0, 0}));
    // The drawing pass reports back through the same drawFlags field that carried the request.
    EXPECT_TRUE(input->drawFlags & kNodiSceltoAlmenoUno);
    // Nodes only: no object was drawn.
    EXPECT_EQ(Inked(), 0);
}

// The box covers the whole window, so all four nodes qualify. Only the first is marked, and the
// stop field of the graphic context is raised to end the pass.
TEST_F(Selection, SinglePickTakesTheFirstNodeAndEndsThePass) {
    Select({{2, 1, {}}, {2, 2, {}}});
    input->command = 108000;
    input->drawFlags = kNodiRegistra | kNodiSenzaOggetti;
    Draw(2);
    input->drawFlags = kNodiScegli | kNodiSenzaOggetti;
    SetSceltaSingolaSK(*input, 1);
    PickBox(0, 0, 199, 199);
    Draw(2);
    EXPECT_EQ(States(), (std::vector<uint8_t>{1, 0, 0, 0}));
    EXPECT_EQ(Field<int32_t>(grc, kGRCStop), 1);
}

// The picked node's state is step - 1, so step 4 gives 3 rather than the plain 1 of the stretch
// command. The box holds just the line's second end, (60, 20).
TEST_F(Selection, AttachMarksPickedNodesWithTheStepBeforeTheCurrentOne) {
    Select({{2, 1, {}}});
    input->command = 117000;
    input->step = 4;
    input->drawFlags = kNodiRegistra | kNodiScegli | kNodiSenzaOggetti;
    PickBox(55, 15, 65, 25);
    Draw(2);
    EXPECT_EQ(States(), (std::vector<uint8_t>{0, 3}));
}

// Single pick is on and the box holds only the corner (100, 40), yet two states change: the first
// and last nodes of a closed outline must move together or it would come apart.
TEST_F(Selection, PickingTheFirstNodeOfAClosedPolylinePicksItsLastToo) {
    AddSquare(*drawing, 100, 40, 50); // code 4
    Select({{2, 4, {}}});
    input->command = 108000;
    input->drawFlags = kNodiRegistra | kNodiScegli | kNodiSenzaOggetti;
    SetSceltaSingolaSK(*input, 1);
    PickBox(95, 35, 105, 45);
    Draw(2);
    const std::vector<uint8_t> states = States();
    // Guards the indexing below and makes sure that the first, second and last nodes are three
    // different ones.
    ASSERT_GE(states.size(), 3u);
    EXPECT_EQ(states.front(), 1);
    EXPECT_EQ(states.back(), 1);
    EXPECT_EQ(states[1], 0);
}

TEST_F(Selection, PickedAndFreeNodesAreDrawnBySeparateFlags) {
    Select({{2, 1, {}}});
    input->command = 108000;
    input->drawFlags = kNodiRegistra | kNodiScegli | kNodiSenzaOggetti;
    PickBox(5, 15, 15, 25); // the node at (10, 20)
    Draw(2);
    input->drawFlags = kNodiDisegnaScelti | kNodiSenzaOggetti;
    Draw(2);
    EXPECT_GT(Inked(4, 173, 16, 185), 0);
    EXPECT_EQ(Inked(54, 173, 66, 185), 0);
    PatBlt(dc, 0, 0, kSide, kSide, WHITENESS);
    // The object is already registered, so this pass keeps the state set by the earlier pick: the
    // node at (10, 20) is still picked and stays undrawn, and only the one at (60, 20) shows.
    input->drawFlags = kNodiRegistra | kNodiDisegnaLiberi | kNodiSenzaOggetti;
    Draw(2);
    EXPECT_EQ(Inked(4, 173, 16, 185), 0);
    EXPECT_GT(Inked(54, 173, 66, 185), 0);
}

TEST_F(Selection, NodeMarkersKeepTheirPaperSizeAtEveryZoom) {
    Select({{2, 1, {}}});
    input->command = 108000;
    input->drawFlags = kNodiRegistra | kNodiDisegnaLiberi | kNodiSenzaOggetti;
    std::vector<int32_t> widths;
    for (double zoom : {1.0, 2.0, 0.5}) {
        PatBlt(dc, 0, 0, kSide, kSide, WHITENESS);
        const double origin[3] = {0.0, 0.0, kPixel * zoom};
        SetVistaGRC(grc, origin, 11);
        Draw(2);
        // The marker about the node (10, 20): its ink on the node's pixel row.
        const int32_t cx = static_cast<int32_t>(10 * zoom), cy = static_cast<int32_t>(199 - 20 * zoom);
        // Walks outwards from the node's column until the next pixel is ink or the window ends.
        // Both stops are blank pixels, so right - left is one less than the blank run: a width of
        // 6 means 7 pixels, such as columns 7 to 13 around column 10.
        int32_t left = cx, right = cx;
        while (left > 0 && GetPixel(dc, left - 1, cy) == kWhite)
            --left;
        while (right < kSide - 1 && GetPixel(dc, right + 1, cy) == kWhite)
            ++right;
        widths.push_back(right - left);
    }
    // 2 mm of paper is about 7.6 pixels at 96 dpi whatever the zoom: the blank inside the
    // marker's row spans the same pixels at each zoom.
    EXPECT_EQ(widths, (std::vector<int32_t>{6, 6, 6}));
}

// The failure is recorded and control returns to the test, which can then check that the line was
// not drawn at its original place either.
TEST_F(Selection, ACommandWithoutTransformIsFatalWhenDrawingTransformed) {
    testsupport::FatalErrorRecorder fatal;
    Select({{2, 1, {}}});
    input->command = 102000;
    input->transformedDrawing = 1;
    Draw(2);
    EXPECT_EQ(fatal.last(), "DisegnaOggettoSKE");
    EXPECT_EQ(Inked(), 0);
}

// The pick flag is set without the register flag, and no earlier pass has listed the object, so
// there are no node states to mark.
TEST_F(Selection, PickingAnUnregisteredObjectIsFatal) {
    testsupport::FatalErrorRecorder fatal;
    Select({{2, 1, {}}});
    input->command = 108000;
    input->drawFlags = kNodiScegli | kNodiSenzaOggetti;
    PickBox(0, 0, 199, 199);
    Draw(2);
    EXPECT_EQ(fatal.last(), "DisegnaOggettiSKNodi");
}

TEST_F(Selection, AnEntryForAMissingObjectIsTheLookupsFailureAndTheOthersAreDrawn) {
    testsupport::FatalErrorRecorder fatal;
    // The module holds codes 1 to 3, so 99 lies past the end and -2 before the start. Each gives
    // one recorded failure, and the loop still reaches the valid third entry.
    Select({{2, 99, {}}, {2, -2, {}}, {2, 2, {}}});
    Draw(2);
    EXPECT_EQ(fatal.names(), (std::vector<std::string>{"KEBox", "KEBox"}));
    EXPECT_TRUE(LineAt(100));
}

TEST_F(Selection, ACountBeyondTheListsBlockReadsOnlyTheBlock) {
    Select({{2, 1, {}}});
    // selListBytes still describes a single entry, and that size limits the reading whatever the
    // count says.
    input->selCount = 1000000;
    Draw(2);
    EXPECT_TRUE(LineAt(20));
    EXPECT_FALSE(LineAt(100));
}

TEST_F(Selection, DrawingFreeNodesAloneAsksForNoNodeWork) {
    // The highlight pass adds "draw free nodes" to a registering or picking pass; on its own it
    // is not node work, so no grip appears.
    Select({{2, 1, {}}});
    input->command = 108000;
    input->drawFlags = kNodiDisegnaLiberi | kNodiSenzaOggetti;
    Draw(2);
    EXPECT_EQ(Inked(), 0);
}

// All three entries meet mask 2, so it is the extra bits 16 and 4 that keep objects 1 and 2 out of
// the node list.
TEST_F(Selection, NodesOfDependentsAndSecondSetEntriesAreLeftOut) {
    Select({{2 | 16, 1, {}}, {2 | 4, 2, {}}, {2, 3, {}}});
    input->command = 108000;
    input->drawFlags = kNodiRegistra | kNodiSenzaOggetti;
    Draw(2);
    ASSERT_EQ(input->stretchCount, 1);
    EXPECT_EQ(input->stretchList[0].codice, 3);
}

// The application's drawing of a process module's selected blocks.
std::vector<int32_t> g_asked;
// Asks for every position, selected or not, and leaves the choice to DisegnaOggettoSKEIndice,
// which draws only objects marked by the running pass.
int32_t DrawSelected(RecordDocumento& document, RecordModulo& module, uint8_t* input) {
    for (int32_t p = 1; p <= module.oggetti.count; ++p) {
        g_asked.push_back(p);
        DisegnaOggettoSKEIndice(document, module, input, p);
    }
    return 0;
}

TEST_F(Selection, ProcessModulesDrawTheirMarkedObjectsThroughTheApplication) {
    RecordModulo* process = nullptr;
    InsertNewModulo(document, process, kModuloProcesso, u"Processo");
    ASSERT_NE(process, nullptr);
    // The process module draws into the fixture's own raster, so LineAt and Inked see its output
    // too.
    SetDeviceGRC(process->grc, dc, 0);
    rendertest::SetWindow(process->grc, kSide, kSide);
    const double origin[3] = {0.0, 0.0, kPixel};
    SetVistaGRC(process->grc, origin, 11);
    SetModeDraw(process->grc, kModoOggetti);
    AddLine(*process, 10, 20, 60, 20);
    AddLine(*process, 10, 100, 60, 100);
    // Outside a running editing-mode pass there are no marks: nothing is drawn.
    DisegnaOggettoSKEIndice(document, *process, reinterpret_cast<uint8_t*>(input.get()), 1);
    EXPECT_EQ(Inked(), 0);

    ServiziSelezione services;
    services.drawSelectedProcesso = DrawSelected;
    SetServiziSelezione(services);
    g_asked.clear();
    Select({{2, 2, {}}});
    DisegnaOggettoSKE(document, *process, reinterpret_cast<uint8_t*>(input.get()), 2);
    // The services stay in force beyond this test's objects, so the defaults are put back before
    // other tests run.
    SetServiziSelezione(ServiziSelezione{});
    // The callback ran once and asked for both positions, but only object 2 was in the selection,
    // so only the line at height 100 appears.
    EXPECT_EQ(g_asked, (std::vector<int32_t>{1, 2}));
    EXPECT_FALSE(LineAt(20));
    EXPECT_TRUE(LineAt(100));
}

} // namespace

} // namespace selection_drawing_test
