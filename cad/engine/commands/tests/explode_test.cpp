/*
 * Runs the explode command on single objects and checks the simpler objects that replace them. A
 * test builds an object and calls ExplodeObject, which selects it, runs the command's store and
 * works out from the code lists before and after which objects took its place. The pieces are then
 * expanded and compared, mostly in world coordinates, with values worked out by hand or taken from
 * the object while it was whole. Undo is emptied after the setup, so what it holds later comes
 * from the explode alone. ExplodeInstance adds a second module, the block, whose objects reach the
 * drawing through instances.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "cad/engine/commands/explode.h"
#include "cad/engine/commands/store_modified.h"
#include "cad/engine/commands/tests/modify_fixture.h"
#include "cad/engine/database/element_list.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/module_store.h"
#include "cad/engine/geometry/label_border.h"
#include "cad/engine/geometry/tests/text_objects.h"
#include "cad/engine/render/data_report.h"
#include "cad/engine/render/pen_state.h"
#include "cad/engine/render/render_init.h"
#include "cad/engine/render/text_extents.h"
#include "cad/engine/render/text_layout.h"

namespace explode_test {

namespace {

using modifytest::ExpectNear;
using modifytest::kTol;

// Helpers that take a code expand the object, copy out what is wanted and end the expansion
// themselves, so a test gets plain values. A test that calls Expand itself must also call
// TerminateOggetto.
class Explode : public modifytest::ModifyFixture {
  protected:
    void SetUp() override {
        // The base SetUp comes first because it provides the document and the module. The renderer
        // is needed by the label and text tests, which lay out characters through grc, and
        // clearing the counts of unusable data lets a test read only its own.
        ModifyFixture::SetUp();
        InitRenderer();
        AzzeraDatiInutilizzabili();
    }
    // Explodes the object with the code through the store of the explode command; the codes of
    // the objects that took its place.
    std::vector<int32_t> ExplodeObject(int32_t code) {
        const std::vector<int32_t> before = Codes();
        // The object's position in the drawing order, which is where its pieces are expected. The
        // code must be in the module, since the number of objects behind it is worked out from
        // this position.
        const size_t at = static_cast<size_t>(std::find(before.begin(), before.end(), code) - before.begin());
        Select({code});
        record().command = kModEsplodi;
        ModifyObject_Store(document, *module, record());
        EXPECT_EQ(record().selCount, 0) << "the entry is removed";
        const std::vector<int32_t> after = Codes();
        std::vector<int32_t> pieces;
        // A code that is still present means the object was left alone, so the list comes back
        // empty. This relies on the pieces having codes other than that of the exploded object.
        if (std::find(after.begin(), after.end(), code) != after.end()) return pieces;
        // The pieces fill the gap between the objects in front and the unchanged number behind.
        // With three objects before, the middle one exploded (at is 1, one object behind) and six
        // after, i runs from 1 to 4 and gives four pieces.
        for (size_t i = at; i + (before.size() - at - 1) < after.size(); ++i)
            pieces.push_back(after[i]);
        return pieces;
    }
    std::vector<double> Reals(int32_t code) {
        OggettoEspanso o = Expand(code);
        std::vector<double> reals(o.reali, o.reali + o.numReali);
        TerminateOggetto(o);
        return reals;
    }
    int32_t Type(int32_t code) {
        OggettoEspanso o = Expand(code);
        const int32_t type = o.tipo;
        TerminateOggetto(o);
        return type;
    }
    std::u16string LabelText(int32_t code) {
        OggettoEspanso o = Expand(code);
        // The string is built from the returned count, not from a terminator in the buffer.
        char16_t text[kMaxCaratteriScritta] = {};
        const int32_t n = CaratteriScritta(o, text);
        TerminateOggetto(o);
        return std::u16string(text, static_cast<size_t>(n));
    }
    // Where the glyph of cell i of a label lands in the world, laid out as the renderer does.
    Vettore3 GlyphOrigin(OggettoEspanso& label, int32_t i) {
        // The style is loaded and the pen created before the layout, which works through grc, and
        // the pen goes only when the cells are filled. The result is the cell's place plus its
        // baseline offset, so labels with different anchors can be compared by where the glyph
        // itself stands.
        EXPECT_EQ(CaricaStileTesto(*module, label), 1);
        PennaTesto pen;
        CreatePenText(grc, pen);
        char16_t text[kMaxCaratteriScritta] = {};
        const int32_t n = CaratteriScritta(label, text);
        std::vector<CELL> cells(static_cast<size_t>(n) + 1);
        StringToCELLAncora(grc, text, n, cells.data(), n + 1);
        DeletePenText(grc, pen);
        const CELL& c = cells[static_cast<size_t>(i)];
        return World(label, {c.x + c.baselineDx, c.y + c.baselineDy, 0});
    }
    Vettore3 World(const OggettoEspanso& o, const Vettore3& p) {
        Vettore3 origin;
        MatriceRotazione M;
        RiferimentoFissa(o.fissa, origin, M);
        // The matrix is kept by columns: m[0..2] is the object's x axis in the world, m[3..5] its
        // y axis and m[6..8] its z axis. With a quarter turn about z (m[1] = 1, m[3] = -1) and
        // origin (10, 0, 0), the point (2, 0, 0) lands on (10, 2, 0).
        return {origin.x + M.m[0] * p.x + M.m[3] * p.y + M.m[6] * p.z,
                origin.y + M.m[1] * p.x + M.m[4] * p.y + M.m[7] * p.z,
                origin.z + M.m[2] * p.x + M.m[5] * p.y + M.m[8] * p.z};
    }
    // Replaces the object's list of reals, where the thickness is kept. dimReali counts bytes and
    // numReali counts values, so two thicknesses give 16 and 2; both have to agree with the
    // buffer.
    void SetThickness(OggettoEspanso& o, const std::vector<double>& values) {
        Reallocate(o.reali, static_cast<int32_t>(values.size() * 8));
        o.dimReali = static_cast<int32_t>(values.size() * 8);
        std::memcpy(o.reali, values.data(), values.size() * 8);
        o.numReali = static_cast<int32_t>(values.size());
    }
};

TEST_F(Explode, RectangleGivesFourSidesInItsPlaceWithThicknessSpreadByLength) {
    // The lines stored before and after the rectangle must still be first and last afterwards,
    // which shows that the sides take its place in the order and are not added at the end.
    const int32_t first = AddLine({0, 0, 0}, {1, 0, 0});
    geotest::Curva rectangle(kTipoRettangolo, {5, 5, 0});
    rectangle.Reale(96, 3);
    rectangle.Reale(104, 1);
    accesstest::SetStyle(rectangle.o, kIndiceColore, 1);
    SetThickness(rectangle.o, {1, 2});
    const int32_t code = Add(rectangle.o);
    const int32_t last = AddLine({0, 1, 0}, {1, 1, 0});
    EmptyUndo();
    const auto before = Snapshot();
    const auto pieces = ExplodeObject(code);
    ASSERT_EQ(pieces.size(), 4u);
    EXPECT_EQ(Codes().front(), first);
    EXPECT_EQ(Codes().back(), last);
    const Vettore3 corners[5] = {{5, 5, 0}, {8, 5, 0}, {8, 6, 0}, {5, 6, 0}, {5, 5, 0}};
    // Thickness runs from 1 to 2 along the perimeter of 3 + 1 + 3 + 1 = 8. After the first side it
    // is 1 + 3/8 = 1.375, after the second 1 + 4/8 = 1.5, after the third 1 + 7/8 = 1.875. Side i
    // takes entries i and i + 1, so neighbours agree at their common corner.
    const double thickness[5] = {1, 1.375, 1.5, 1.875, 2};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Type(pieces[i]), kTipoRetta);
        const auto ends = WorldPoints(pieces[i]);
        ExpectNear(ends[0], corners[i], "side start");
        ExpectNear(ends[1], corners[i + 1], "side end");
        const auto reals = Reals(pieces[i]);
        ASSERT_EQ(reals.size(), 2u);
        EXPECT_NEAR(reals[0], thickness[i], kTol);
        EXPECT_NEAR(reals[1], thickness[i + 1], kTol);
        OggettoEspanso side = Expand(pieces[i]);
        // The place of the colour reference depends on the type, so it is looked up in the layout
        // of a line and not in that of the rectangle.
        EXPECT_EQ(accesstest::GetInt(side.fissa, LayoutTipoOggetto(kTipoRetta)->riferimento[kIndiceColore]),
                  1)
            << "the side keeps the rectangle's colour";
        TerminateOggetto(side);
    }
    ExpectUndoRedo(before);
}

TEST_F(Explode, HexagonGivesSixSidesTheLastBackToTheFirstVertex) {
    geotest::Curva hexagon(kTipoPoligono, {1, 2, 0});
    hexagon.Reale(96, 2);
    accesstest::PutInt(hexagon.o.fissa + kOffPoligonoLati, 6);
    Vettore3 vertices[6];
    // The vertices are relative to the polygon's origin, so the expected ends below add (1, 2).
    // They are worked out before the object is stored and owe nothing to the explode.
    PoligonoToRP(hexagon.o.fissa, vertices);
    const int32_t code = Add(hexagon.o);
    EmptyUndo();
    const auto pieces = ExplodeObject(code);
    ASSERT_EQ(pieces.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        const auto ends = WorldPoints(pieces[i]);
        const Vettore3& a = vertices[i];
        // The modulo closes the figure: side 5 runs from vertex 5 back to vertex 0.
        const Vettore3& b = vertices[(i + 1) % 6];
        ExpectNear(ends[0], {a.x + 1, a.y + 2, 0}, "side start");
        ExpectNear(ends[1], {b.x + 1, b.y + 2, 0}, "side end");
    }
}

TEST_F(Explode, PolylineGivesALineAnArcThroughItsPointsAndACubicWithTheirThickness) {
    // An element's points are relative to the end of the element before it, and the last of them
    // is its own end. The segment ends at (1, 0), so the arc's points mean (2, 1) and (3, 0), and
    // the cubic's, counted from (3, 0), mean (4, 1), (5, 1) and (6, 0).
    geotest::Polilinea polyline({{kElementoSegmento, {1, 0, 0}},
                                 {kElementoArco, {1, 1, 0, 2, 0, 0}},
                                 {kElementoCSpline, {1, 1, 0, 2, 1, 0, 3, 0, 0}}},
                                {0, 0, 0});
    // Two thicknesses for each element, at its start and at its end: piece i must carry 2i + 1 and
    // 2i + 2, so the arc gets 3 and 4.
    SetThickness(polyline.o, {1, 2, 3, 4, 5, 6});
    const int32_t code = Add(polyline.o);
    EmptyUndo();
    const auto before = Snapshot();
    const auto pieces = ExplodeObject(code);
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(Type(pieces[0]), kTipoRetta);
    EXPECT_EQ(Type(pieces[1]), kTipoArcoCerchio);
    EXPECT_EQ(Type(pieces[2]), kTipoCSpline);
    const std::vector<std::vector<Vettore3>> expected = {{{0, 0, 0}, {1, 0, 0}},
                                                         {{1, 0, 0}, {2, 1, 0}, {3, 0, 0}},
                                                         {{3, 0, 0}, {4, 1, 0}, {5, 1, 0}, {6, 0, 0}}};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const auto got = WorldPoints(pieces[i]);
        ASSERT_EQ(got.size(), expected[i].size());
        for (size_t k = 0; k < got.size(); ++k)
            ExpectNear(got[k], expected[i][k], "node");
        EXPECT_EQ(Reals(pieces[i]), (std::vector<double>{2.0 * i + 1, 2.0 * i + 2}));
    }
    ExpectUndoRedo(before);
}

TEST_F(Explode, LabelGivesOneLabelPerCharacterWhereItWasLaidOut) {
    OggettoEspanso label{};
    // The label is turned by 0.3 radians so that pieces spaced along the world's x axis, instead
    // of the label's own, would miss their places.
    MatriceRotazione frame = texttest::Identity();
    frame.m[0] = frame.m[4] = std::cos(0.3);
    frame.m[1] = std::sin(0.3);
    frame.m[3] = -std::sin(0.3);
    texttest::MakeLabel(label, u"A B", 5, 2.0, {10, 20, 0}, frame);
    const int32_t code = Add(label);
    EmptyUndo();
    // Cells 0 and 2 are A and B, and cell 1 is the blank. Their places are taken from the whole
    // label before it is ended.
    const Vettore3 a = GlyphOrigin(label, 0), b = GlyphOrigin(label, 2);
    TerminateOggetto(label);
    const auto pieces = ExplodeObject(code);
    ASSERT_EQ(pieces.size(), 2u) << "the blank gives nothing";
    EXPECT_EQ(LabelText(pieces[0]), u"A");
    EXPECT_EQ(LabelText(pieces[1]), u"B");
    const Vettore3 expected[2] = {a, b};
    for (size_t i = 0; i < 2; ++i) {
        OggettoEspanso piece = Expand(pieces[i]);
        // GlyphOrigin lays a piece out by the piece's own anchor, here 1, so the comparison below
        // holds only if the piece's origin was chosen to suit that anchor.
        EXPECT_EQ(static_cast<int8_t>(piece.fissa[kOffScrittaAncora]), 1);
        ExpectNear(GlyphOrigin(piece, 0), expected[i], "the character lands where it was drawn");
        TerminateOggetto(piece);
    }
}

TEST_F(Explode, TextGivesOneLabelPerLineWithCharactersOtherThanBlanks) {
    OggettoEspanso text{};
    // Only the first of the three lines has something to draw; the empty one and the one of blanks
    // must leave no label.
    texttest::MakeText(text, {u"Word", u"", u"   "}, 5, 0, 1.5);
    ScriviVettoreFissa(text.fissa, kOffOrigine, {3, 4, 0});
    const int32_t code = Add(text);
    EmptyUndo();
    // Where the text's first line starts when drawn: its origin, cells laid out unanchored.
    ASSERT_EQ(CaricaStileTesto(*module, text), 1);
    PennaTesto pen;
    CreatePenText(grc, pen);
    Vettore3 origins[3];
    TestoPosizioniCaratteri(grc, text, origins);
    CELL cells[5];
    StringToCELL(grc, u"Word", 4, cells, 5);
    DeletePenText(grc, pen);
    // Two offsets add up in the text's own frame, the origin of the line and the baseline origin
    // of its first cell; World then turns and moves the sum.
    const Vettore3 first = World(text, {origins[0].x + cells[0].x + cells[0].baselineDx,
                                        origins[0].y + cells[0].y + cells[0].baselineDy, 0});
    TerminateOggetto(text);
    const auto before = Snapshot();
    const auto pieces = ExplodeObject(code);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(LabelText(pieces[0]), u"Word");
    OggettoEspanso piece = Expand(pieces[0]);
    ExpectNear(GlyphOrigin(piece, 0), first, "the line lands where it was drawn");
    TerminateOggetto(piece);
    ExpectUndoRedo(before);
}

TEST_F(Explode, ObjectsWithoutPiecesStayAndTheirEntryIsRemoved) {
    // Two ways of having nothing to give: a label made of blanks and a polyline without elements.
    // Both must leave the module as it was and the undo empty, so that no step without effect is
    // recorded.
    OggettoEspanso blanks{};
    texttest::MakeLabel(blanks, u"   ", 1);
    const int32_t label = Add(blanks);
    TerminateOggetto(blanks);
    geotest::Polilinea empty({});
    const int32_t polyline = Add(empty.o);
    for (int32_t code : {label, polyline}) {
        EmptyUndo();
        const auto before = Snapshot();
        EXPECT_TRUE(ExplodeObject(code).empty());
        EXPECT_EQ(Snapshot(), before);
        EXPECT_EQ(TestUndoVuoto(module->undo), 1);
    }
}

// Module instances: a block holding objects, placed in the drawing module.
class ExplodeInstance : public Explode {
  protected:
    void SetUp() override {
        Explode::SetUp();
        InsertNewModulo(document, block, kModuloBlocco, u"Blocco");
        ASSERT_NE(block, nullptr);
    }
    int32_t AddToBlock(Vettore3 from, Vettore3 to) {
        geotest::Curva c(kTipoRetta, from);
        // A line keeps its first point as origin and its second as a vector from there: (0, 1) to
        // (1, 1) is stored as origin (0, 1) and vector (1, 0).
        geotest::Retta(c, {to.x - from.x, to.y - from.y, to.z - from.z});
        AccessMDOgg(document, *block, c.o, 0, kAccessoInserisci, kInserisciInFondo, 0);
        return c.o.codice;
    }
    // An instance of the placed module at origin turned by angle about z, scaled by scale.
    int32_t AddInstance(RecordModulo& into, const RecordModulo& placed, Vettore3 origin, double angle,
                        double scale, bool mirrored = false) {
        geotest::Curva instance(kTipoModulo, origin);
        // The module stored into and the module placed may be the same, which is how the direct
        // self-placing case is built.
        accesstest::SetInstance(instance.o, placed.tipo, placed.codice);
        MatriceRotazione M{
            {std::cos(angle), std::sin(angle), 0, -std::sin(angle), std::cos(angle), 0, 0, 0, 1}};
        instance.Matrice(M);
        for (int k = 0; k < 3; ++k)
            instance.Reale(kOffModuloScala + 8 * k, scale);
        if (mirrored) {
            // ModoOggetto writes the mode when its last argument is 2 and reads it into the
            // variable when it is 1, as in ModeByte.
            int32_t mode = kModoSpecchiato;
            ModoOggetto(instance.o, mode, 2);
        }
        AccessMDOgg(document, into, instance.o, 0, kAccessoInserisci, kInserisciInFondo, 0);
        return instance.o.codice;
    }
    int32_t ModeByte(int32_t code) {
        OggettoEspanso o = Expand(code);
        int32_t mode = 0;
        ModoOggetto(o, mode, 1);
        TerminateOggetto(o);
        return mode;
    }
    RecordModulo* block = nullptr;
};

TEST_F(ExplodeInstance, CopiesArePlacedRotatedAndScaledAsTheInstancePlacesThem) {
    // The block's end point (1, 0) is scaled to (2, 0), turned a quarter to (0, 2) and moved to
    // (10, 2). Moving before turning would put it elsewhere.
    AddToBlock({0, 0, 0}, {1, 0, 0});
    const int32_t instance = AddInstance(*module, *block, {10, 0, 0}, std::acos(-1.0) / 2, 2);
    EmptyUndo();
    const auto before = Snapshot();
    const auto pieces = ExplodeObject(instance);
    ASSERT_EQ(pieces.size(), 1u);
    const auto ends = WorldPoints(pieces[0]);
    ExpectNear(ends[0], {10, 0, 0}, "start");
    ExpectNear(ends[1], {10, 2, 0}, "end");
    ExpectUndoRedo(before);
}

TEST_F(ExplodeInstance, MirroredInstanceFlipsTheCopiesMirrorBit) {
    const int32_t line = AddToBlock({0, 0, 0}, {1, 0, 0});
    const int32_t instance = AddInstance(*module, *block, {0, 0, 0}, 0, 1, true);
    // The mode of the block's own line is read, not assumed. The copy must differ from it in the
    // mirror bit alone, whichever way that bit stood.
    const int32_t original = [&] {
        OggettoEspanso o{};
        CreateOggetto(o);
        EspandiOggettoModulo(*block, BoxElementFind(block->oggetti, line), o);
        int32_t mode = 0;
        ModoOggetto(o, mode, 1);
        TerminateOggetto(o);
        return mode;
    }();
    EmptyUndo();
    const auto pieces = ExplodeObject(instance);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(ModeByte(pieces[0]), original ^ kModoSpecchiato);
}

TEST_F(ExplodeInstance, TiedObjectsGiveCopiesTiedToEachOther) {
    const int32_t a = AddToBlock({0, 0, 0}, {1, 0, 0});
    const int32_t b = AddToBlock({0, 1, 0}, {1, 1, 0});
    // A tie names the other object by its code, so it is set on both sides. The copies have codes
    // of their own, and their ties must name those and not the codes used in the block.
    accesstest::SetTies(*block, a, {b});
    accesstest::SetTies(*block, b, {a});
    AddLine({5, 5, 0}, {6, 6, 0}); // takes the code the first copy would have kept
    const int32_t instance = AddInstance(*module, *block, {0, 0, 0}, 0, 1);
    EmptyUndo();
    const auto pieces = ExplodeObject(instance);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(TieCodes(pieces[0]), (std::vector<int32_t>{pieces[1]}));
    EXPECT_EQ(TieCodes(pieces[1]), (std::vector<int32_t>{pieces[0]}));
}

// An instance whose module places the module being exploded into, directly or through another
// module, would make the module place itself: it stays, and the refusal is reported once.
TEST_F(ExplodeInstance, SelfPlacingInstanceStaysWithOneReport) {
    struct Case {
        const char* name;
        bool direct;
    };
    for (const Case c : {Case{"directly", true}, Case{"through another module", false}}) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so that the count of 2 at the end belongs to the two attempts of
        // this case.
        AzzeraDatiInutilizzabili();
        int32_t instance = 0;
        if (c.direct) {
            instance = AddInstance(*module, *module, {0, 0, 0}, 0, 1);
        } else {
            // The block places the drawing module and the drawing module places the block, so the
            // loop closes only at the second level. Comparing the instance's own module with the
            // drawing module would not find it.
            AddInstance(*block, *module, {0, 0, 0}, 0, 1);
            instance = AddInstance(*module, *block, {0, 0, 0}, 0, 1);
        }
        EmptyUndo();
        const auto before = Snapshot();
        EXPECT_TRUE(ExplodeObject(instance).empty());
        EXPECT_TRUE(ExplodeObject(instance).empty());
        EXPECT_EQ(Snapshot(), before);
        EXPECT_EQ(TestUndoVuoto(module->undo), 1);
        EXPECT_EQ(ContaDatoInutilizzabile("EsplodiOggetto_Modulo_Ricorsione"), 2)
            << "both attempts are counted; the report itself is shown once";
    }
}

} // namespace

} // namespace explode_test
