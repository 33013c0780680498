/*
 * Checks the table of rows that the properties dialog shows for a single object, and what an
 * edited row does to the stored object. A test builds an object, adds it to the module, opens it,
 * changes rows by their label id and applies, then expands the object again to look at its bytes.
 * The table and its bindings belong to the job record; they are freed before the same test opens
 * another object or the same one again. The large table kCasi holds one edit for each run of
 * RowEdit, while the later tests cover row layout, pictures, fills, texts, refused values and
 * bindings to variables.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "cad/engine/commands/tests/properties_fixture.h"
#include "cad/engine/database/element_list.h"
#include "cad/engine/database/tests/object_access_test_support.h"
#include "cad/engine/database/text_lines.h"
#include "cad/engine/database/variable_values.h"
#include "cad/engine/database/variables.h"
#include "cad/engine/geometry/angle.h"
#include "cad/engine/geometry/parametric_objects.h"
#include "cad/engine/render/dimension_extents.h"

namespace property_rows_test {

namespace {

using modifytest::kTol;

// Offsets count bytes from the start of the fixed part. Copying the bytes avoids reading a double
// through a pointer into a byte buffer, which need not be aligned for it.
double Real(const OggettoEspanso& o, int32_t at) {
    double v;
    std::memcpy(&v, o.fissa + at, 8);
    return v;
}
void SetReal(OggettoEspanso& o, int32_t at, double v) {
    std::memcpy(o.fissa + at, &v, 8);
}
void SetWord(OggettoEspanso& o, int32_t at, int32_t v) {
    std::memcpy(o.fissa + at, &v, 4);
}

class ObjectProperties : public modifytest::PropertiesFixture {
  protected:
    // The row with the label id, 0 (and a failure) when the table has none.
    int32_t Row(int32_t label) {
        const TabellaProprieta& t = Table();
        for (int32_t k = 1; k <= t.rowCount; ++k)
            if (t.rows[k - 1].labelId == label) return k;
        ADD_FAILURE() << "no row " << label;
        return 0;
    }
    int32_t Variable(double value) {
        VoceVariabile e{};
        e.tipo = kVariabileReale;
        e.lunghezza = 8;
        const std::u16string name = u"raggio";
        // The name's length is given in bytes: the six characters of the name take 12.
        ElementoNomeVariabile n{0, static_cast<int32_t>(name.size() * 2)};
        AccessEditVar(document, *module, e, &value, n, name.data(), kAccessoAggiungi);
        SetVariabiliCorrentiMod(document, *module, 0);
        // The code that AccessEditVar has filled in is what a binding refers to.
        return e.codice;
    }
};

// One row changed on a freshly built object of each type, and how the stored object must differ
// from the one before.
struct Caso {
    const char* name;
    int32_t tipo;
    void (*make)(OggettoEspanso&);
    int32_t label;
    double value; // integer rows take it rounded
    void (*expect)(OggettoEspanso&);
};

void Quadrilatero(OggettoEspanso& o) {
    // One square face; its corners refer to the points by numbers that start at 1.
    ASSERT_TRUE(ScriviMeshSuperficie(o, {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{1, 2, 3, 4}}}));
}

void DuePolilinea(OggettoEspanso& o) {
    // Two heads of 8 bytes, each a kind and the byte size of its body, come first; two bodies of
    // three reals, 24 bytes each, follow them.
    const int32_t n = 2, size = 16 + 48;
    // The block may move when it grows, so the new address has to be put back into the object.
    void* block = o.variabile;
    Reallocate(block, size);
    o.variabile = static_cast<uint8_t*>(block);
    o.dimVariabile = size;
    // The fixed part repeats the element count and the size of the variable part; both have to
    // agree with the block written below.
    SetWord(o, kOffPolilineaNumElementi, n);
    SetWord(o, kOffPolilineaDimVariabile, size);
    const int32_t heads[4] = {kElementoSegmento, 24, kElementoSegmento, 24};
    // The bodies are steps from one point to the next: (1, 0, 0) and then (0, 1, 0) lead to (1, 1,
    // 0).
    const double bodies[6] = {1, 0, 0, 0, 1, 0};
    std::memcpy(o.variabile, heads, 16);
    std::memcpy(o.variabile + 16, bodies, 48);
}

// Several values are stored otherwise than typed. A start angle of 7 loses a full turn and becomes
// about 0.717, a sweep of three half turns becomes one, a semi-axis of -3 becomes 3, and a text
// anchor of 12 is held at 9. A rectangle's base of -2 keeps its sign. Byte offsets are written as
// numbers where a type's own data is meant, most of it starting at 96.
const Caso kCasi[] = {
    {"point size factor", kTipoPunto, [](OggettoEspanso& o) { SetReal(o, 96, 1); }, 12026, 2.5,
     [](OggettoEspanso& o) { SetReal(o, 96, 2.5); }},
    {"point size factor of 0 becomes 1", kTipoPunto, [](OggettoEspanso& o) { SetReal(o, 96, 3); }, 12026, 0,
     [](OggettoEspanso& o) { SetReal(o, 96, 1); }},
    {"origin x of a circle", kTipoCerchio, [](OggettoEspanso& o) { SetReal(o, 96, 1); }, 12001, 1.5,
     [](OggettoEspanso& o) { SetReal(o, kOffOrigine, 1.5); }},
    {"turn about z of a circle", kTipoCerchio, [](OggettoEspanso& o) { SetReal(o, 96, 1); }, 12006, kPi / 2,
     [](OggettoEspanso& o) {
         // The object keeps its turn as a matrix, not as three angles, so the expected bytes are
         // built with the same rotation function.
         MatriceRotazione M;
         MatRotazZYX(M, 0, 0, kPi / 2);
         std::memcpy(o.fissa + kOffMatrice, M.m, sizeof M.m);
     }},
    {"line end x", kTipoRetta, [](OggettoEspanso& o) { SetReal(o, 96, 1); }, 12031, 0.7,
     [](OggettoEspanso& o) { SetReal(o, 96, 0.7); }},
    {"line start thickness", kTipoRetta, [](OggettoEspanso& o) { SetReal(o, 96, 1); }, 11985, 0.002,
     [](OggettoEspanso&) {}},
    {"quadratic spline third point z", kTipoQSpline, [](OggettoEspanso& o) { SetReal(o, 96, 1); }, 12046, 0.3,
     [](OggettoEspanso& o) { SetReal(o, 136, 0.3); }},
    {"cubic spline fourth point y", kTipoCSpline, [](OggettoEspanso& o) { SetReal(o, 96, 1); }, 12068, -0.4,
     [](OggettoEspanso& o) { SetReal(o, 152, -0.4); }},
    {"circle arc radius", kTipoArcoCerchio, [](OggettoEspanso& o) { SetReal(o, 96, 1), SetReal(o, 112, 1); },
     12083, 3, [](OggettoEspanso& o) { SetReal(o, 96, 3); }},
    {"circle arc start angle past a turn", kTipoArcoCerchio,
     [](OggettoEspanso& o) { SetReal(o, 96, 1), SetReal(o, 112, 1); }, 12024, 7,
     [](OggettoEspanso& o) { SetReal(o, 104, 7 - kDuePi); }},
    {"circle arc sweep of three half turns", kTipoArcoCerchio,
     [](OggettoEspanso& o) { SetReal(o, 96, 1), SetReal(o, 112, 1); }, 12084, 3 * kPi,
     [](OggettoEspanso& o) { SetReal(o, 112, kPi); }},
    {"ellipse arc negative semi-axis", kTipoArcoEllisse,
     [](OggettoEspanso& o) { SetReal(o, 96, 2), SetReal(o, 104, 1), SetReal(o, 120, 1); }, 12092, -0.5,
     [](OggettoEspanso& o) { SetReal(o, 104, 0.5); }},
    {"rectangle base stored as entered", kTipoRettangolo,
     [](OggettoEspanso& o) { SetReal(o, 96, 2), SetReal(o, 104, 1); }, 12101, -2,
     [](OggettoEspanso& o) { SetReal(o, 96, -2); }},
    {"circle radius", kTipoCerchio, [](OggettoEspanso& o) { SetReal(o, 96, 1); }, 12111, 4,
     [](OggettoEspanso& o) { SetReal(o, 96, 4); }},
    {"ellipse negative semi-axis", kTipoEllisse,
     [](OggettoEspanso& o) { SetReal(o, 96, 2), SetReal(o, 104, 1); }, 12121, -3,
     [](OggettoEspanso& o) { SetReal(o, 96, 3); }},
    {"polygon of 30 sides keeps 21", kTipoPoligono,
     [](OggettoEspanso& o) { SetReal(o, 96, 1), SetWord(o, kOffPoligonoLati, 6); }, 12132, 30,
     [](OggettoEspanso& o) { SetWord(o, kOffPoligonoLati, 21); }},
    {"polyline closed", kTipoPolilinea, DuePolilinea, 12143, 1,
     [](OggettoEspanso& o) {
         o.fissa[kOffPolilineaChiusa] = 1;
         // Closing replaces the last step by the one back to the start: (1, 0, 0) and (-1, 0, 0)
         // add up to nothing. It begins after the 16 bytes of heads and the first body.
         const double end[3] = {-1, 0, 0};
         std::memcpy(o.variabile + 16 + 24, end, 24);
     }},
    {"angular dimension distance of 0 becomes 1", kTipoQuota,
     [](OggettoEspanso& o) {
         // The real at 96 is the distance the row edits and the one at 104 the style scale, which
         // must stay 1.
         SetReal(o, 96, 2), SetReal(o, 104, 1), o.fissa[kOffQuotaTipo] = kQuotaAngolare;
     },
     12161, 0, [](OggettoEspanso& o) { SetReal(o, 96, 1); }},
    {"radius dimension distance", kTipoQuota,
     [](OggettoEspanso& o) { SetReal(o, 96, 2), SetReal(o, 104, 1), o.fissa[kOffQuotaTipo] = kQuotaRaggio; },
     12161, 0.5, [](OggettoEspanso& o) { SetReal(o, 96, 0.5); }},
    // A linear dimension measures its points alone: its distance, which is not drawn, is shown
    // and not taken.
    {"linear dimension distance is kept", kTipoQuota,
     [](OggettoEspanso& o) { SetReal(o, 96, 2), SetReal(o, 104, 1), o.fissa[kOffQuotaTipo] = kQuotaLineare; },
     12161, 4, [](OggettoEspanso&) {}},
    {"dimension style scale", kTipoQuota, [](OggettoEspanso& o) { SetReal(o, 96, 2), SetReal(o, 104, 1); },
     12162, 2.5, [](OggettoEspanso& o) { SetReal(o, 104, 2.5); }},
    {"hatch scale", kTipoRiempimento,
     [](OggettoEspanso& o) { SetReal(o, 96, 1), o.fissa[kOffRiempimentoModo] = 2; }, 12201, 3,
     [](OggettoEspanso& o) { SetReal(o, 96, 3); }},
    {"shaded fill with shading type 0 becomes solid", kTipoRiempimento,
     [](OggettoEspanso& o) {
         // Mode 4 is the shaded fill. Type 0 means no shading, so the mode has to change with it,
         // to 1, the solid fill.
         SetReal(o, 96, 1), o.fissa[kOffRiempimentoModo] = 4, SetWord(o, kOffRiempimentoSfumatura, 2);
     },
     12204, 0,
     [](OggettoEspanso& o) { o.fissa[kOffRiempimentoModo] = 1, SetWord(o, kOffRiempimentoSfumatura, 0); }},
    {"picture height as its absolute value", kTipoImmagine,
     [](OggettoEspanso& o) { SetReal(o, 96, 2), SetReal(o, 104, 1); }, 12252, -2,
     [](OggettoEspanso& o) { SetReal(o, 104, 2); }},
    {"picture corner 3 y shift", kTipoImmagine,
     [](OggettoEspanso& o) { SetReal(o, 96, 2), SetReal(o, 104, 1); }, 12258, 0.1,
     [](OggettoEspanso& o) { SetReal(o, 152, 0.1); }},
    {"text line anchor limited to 9", kTipoScritta,
     [](OggettoEspanso& o) { SetReal(o, 96, 1), o.fissa[105] = 1; }, 12223, 12,
     [](OggettoEspanso& o) { o.fissa[105] = 9; }},
    {"multi-line text line step", kTipoTesto, [](OggettoEspanso& o) { SetReal(o, kOffTestoFattore, 1); },
     12233, 0.5, [](OggettoEspanso& o) { SetReal(o, kOffTestoPassoY, 0.5); }},
    {"module instance y scale", kTipoModulo, [](OggettoEspanso& o) { accesstest::SetInstance(o, 10201, 1); },
     12303, 2, [](OggettoEspanso& o) { SetReal(o, 104, 2); }},
    {"surface normals reversed", kTipoSuperficie, Quadrilatero, 12244, 1,
     [](OggettoEspanso& o) {
         // The face is walked the other way round from the same first corner, 1, 4, 3, 2, which
         // turns its normal; the points keep their order.
         MeshSuperficie mesh{{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{1, 4, 3, 2}}};
         ASSERT_TRUE(ScriviMeshSuperficie(o, mesh));
     }},
    {"prism height", kTipoPrisma,
     [](OggettoEspanso& o) { SetReal(o, 96, 1), SetReal(o, 104, 1), SetReal(o, 112, 1); }, 13013, 5,
     [](OggettoEspanso& o) { SetReal(o, 112, 5); }},
    {"cylinder of 100 sides keeps 80", kTipoCilindro,
     [](OggettoEspanso& o) { SetReal(o, 96, 1), SetReal(o, 104, 1), SetWord(o, 112, 12); }, 13023, 100,
     [](OggettoEspanso& o) { SetWord(o, 112, 80); }},
};

// With a block module for the module instances to place.
class RowEdit : public ObjectProperties, public testing::WithParamInterface<Caso> {
  protected:
    void SetUp() override {
        ObjectProperties::SetUp();
        RecordModulo* block = nullptr;
        InsertNewModulo(document, block, kModuloBlocco, u"Blocco");
        // The module instance in kCasi names block 1 from a function that cannot see this fixture,
        // so the new block must get that code.
        ASSERT_EQ(block->codice, 1);
    }
};

// Equal byte blocks, except reals (at 8-byte places) that may differ by 1e-9.
void ExpectSameBytes(const uint8_t* got, const uint8_t* want, int32_t size, const char* what) {
    for (int32_t at = 0; at < size; at += 8) {
        const int32_t n = std::min(8, size - at);
        // Blocks that match bit for bit need no reading as reals.
        if (std::memcmp(got + at, want + at, static_cast<size_t>(n)) == 0) continue;
        // A remainder shorter than 8 bytes cannot hold a real and has to match exactly.
        ASSERT_EQ(n, 8) << what << " byte " << at;
        double a, b;
        std::memcpy(&a, got + at, 8);
        std::memcpy(&b, want + at, 8);
        EXPECT_NEAR(a, b, kTol) << what << " real at " << at;
    }
}

// Equal objects; the thickness reals compared with missing ones read as 0.
void ExpectSameObject(const OggettoEspanso& got, const OggettoEspanso& want) {
    EXPECT_EQ(got.tipo, want.tipo);
    EXPECT_EQ(got.layer, want.layer);
    // The sizes are asserted first, since the byte comparison reads both blocks over the same
    // length.
    ASSERT_EQ(got.dimFissa, want.dimFissa);
    ExpectSameBytes(got.fissa, want.fissa, got.dimFissa, "fixed part");
    // A negative size counts as an empty variable part.
    ASSERT_EQ(std::max(got.dimVariabile, 0), std::max(want.dimVariabile, 0));
    if (got.dimVariabile > 0)
        ExpectSameBytes(got.variabile, want.variabile, got.dimVariabile, "variable part");
    // Runs to the end of the longer list, so a value present on one side alone is compared with 0
    // instead of being skipped.
    for (int32_t k = 0; k < std::max(got.numReali, want.numReali); ++k)
        EXPECT_NEAR(k < got.numReali ? got.reali[k] : 0.0, k < want.numReali ? want.reali[k] : 0.0, kTol)
            << "thickness " << k;
    EXPECT_EQ(got.numParametri, want.numParametri);
}

// Takes the snapshot and the expected copy before the dialog is opened, edits one row, applies,
// and compares the stored object with the copy. Afterwards the module has to return to the
// snapshot on undo, which shows that the apply was recorded.
TEST_P(RowEdit, ChangesTheRowsFieldAndUndoRestoresTheModule) {
    const Caso& k = GetParam();
    geotest::Curva made(k.tipo, {0.5, 0.25, 0});
    k.make(made.o);
    const int32_t code = Add(made.o);
    const std::vector<uint8_t> before = Snapshot();
    OggettoEspanso want = Expand(code);
    k.expect(want);

    Open({code});
    const int32_t row = Row(k.label);
    // A missing label gives 0, which would index before the first row.
    ASSERT_NE(row, 0);
    // The table knows whether the row holds an integer or a real; the value has to be set through
    // the matching function.
    if (Table().rows[row - 1].valueKind == kVariabileIntera)
        ImpostaValoreInteroRiga(Table(), row, static_cast<int32_t>(std::lround(k.value)));
    else
        ImpostaValoreRealeRiga(Table(), row, k.value);
    ASSERT_EQ(Apply(), 0);

    OggettoEspanso got = Expand(code);
    // The copy made before the edit has no such thickness. The value is checked here and then
    // cleared, so that the general comparison below finds the rest equal.
    if (k.label == 11985) { // the thickness list of the line
        ASSERT_GE(got.numReali, 1);
        EXPECT_NEAR(got.reali[0], k.value, kTol);
        got.reali[0] = 0;
    }
    ExpectSameObject(got, want);
    TerminateOggetto(got);
    TerminateOggetto(want);
    ExpectUndoRedo(before);
}

INSTANTIATE_TEST_SUITE_P(EveryType, RowEdit, testing::ValuesIn(kCasi), modifytest::NomeCaso<Caso>);

TEST_F(ObjectProperties, EveryTypeShowsItsPlacementThenItsOwnRows) {
    struct Righe {
        int32_t tipo;
        int32_t rows;
        int32_t name;
    };
    // The row counts include the six placement rows: a point has 7, six and its size factor, and a
    // circle 11, six and five of its own.
    const Righe casi[] = {
        {kTipoPunto, 7, 11901},       {kTipoRetta, 12, 11902},       {kTipoQSpline, 16, 11903},
        {kTipoCSpline, 19, 11905},    {kTipoArcoCerchio, 13, 11907}, {kTipoArcoEllisse, 14, 11908},
        {kTipoRettangolo, 12, 11910}, {kTipoCerchio, 11, 11911},     {kTipoEllisse, 12, 11912},
        {kTipoPoligono, 12, 11914},   {kTipoImmagine, 17, 11923},    {kTipoScritta, 9, 11921},
        {kTipoTesto, 11, 11922},      {kTipoModulo, 10, 11924},      {kTipoSuperficie, 12, 11928},
        {kTipoPrisma, 11, 11930},     {kTipoCilindro, 11, 11931},    {kTipoQuota, 8, 11916},
    };
    for (const Righe& k : casi) {
        SCOPED_TRACE(k.tipo);
        geotest::Curva made(k.tipo, {1, 2, 3});
        const int32_t code = Add(made.o);
        Open({code});
        ASSERT_EQ(Table().rowCount, k.rows);
        EXPECT_EQ(Fields().typeNameId, k.name);
        EXPECT_EQ(Table().captionId, k.name);
        for (int32_t r = 1; r <= 6; ++r) {
            EXPECT_EQ(Table().rows[r - 1].labelId, 12000 + r);
            // The first three placement rows are the origin, in lengths, and the next three the
            // turns, in angles.
            EXPECT_EQ(Table().rows[r - 1].unit, r <= 3 ? kUnitaRigaLunghezza : kUnitaRigaAngolo);
        }
        // The object was placed at (1, 2, 3), so row 3 shows its z.
        EXPECT_DOUBLE_EQ(ValoreRealeRiga(Table(), 3), 3.0);
        // The values lie one after the other.
        for (int32_t r = 2; r <= Table().rowCount; ++r)
            EXPECT_EQ(Table().rows[r - 1].valuePosition,
                      Table().rows[r - 2].valuePosition + Table().rows[r - 2].valueBytes);
        // Frees this object's tables before the next Open fills the record; TearDown releases just
        // those the record holds at the end.
        LiberaTabelleProprieta(record());
    }
}

TEST_F(ObjectProperties, RowsShowTheObjectsValuesAndMeasures) {
    geotest::Curva circle(kTipoCerchio);
    SetReal(circle.o, 96, 2);
    Open({Add(circle.o)});
    EXPECT_DOUBLE_EQ(ValoreRealeRiga(Table(), Row(12111)), 2.0);
    // At radius 2 the circumference 2π · 2 and the area π · 2² are the same number, 4π; the unit
    // of row 11973 marks it as the area.
    EXPECT_NEAR(ValoreRealeRiga(Table(), Row(11975)), 4 * kPi, kTol);
    EXPECT_NEAR(ValoreRealeRiga(Table(), Row(11973)), 4 * kPi, kTol);
    EXPECT_EQ(Table().rows[Row(11973) - 1].flags, kRigaSolaLettura);
    EXPECT_EQ(Table().rows[Row(11973) - 1].unit, kUnitaRigaArea);
}

TEST_F(ObjectProperties, AModuleInstanceShowsTheNameOfTheModuleItPlaces) {
    RecordModulo* block = nullptr;
    InsertNewModulo(document, block, kModuloBlocco, u"Architrave");
    geotest::Curva instance(kTipoModulo);
    accesstest::SetInstance(instance.o, kModuloBlocco, block->codice);
    Open({Add(instance.o)});
    // An instance that places a block is named by 11925; the one without a module in the row count
    // test above has 11924.
    EXPECT_EQ(Fields().typeNameId, 11925);
    EXPECT_EQ(ValoreTestoRiga(Table(), Row(12301)), u"Architrave");
    EXPECT_EQ(Table().rows[Row(12301) - 1].flags, kRigaSolaLettura);
}

// The picture's data (the block beginning with the picture's kind) reaches the dialog, and
// "Def." relates the deformed proportion to the proportion stored beside the data's size, as a
// picture placed by the insert command holds them.
TEST_F(ObjectProperties, APictureHandsItsDataAndShowsItsDeformation) {
    struct Case {
        const char* what;
        int32_t kind;
        char data[8]; // what follows the kind word, as the picture file begins (zero-padded)
        double width, height, proportion, shiftX2;
        // The expected value is the mean width over the height, divided by the stored proportion.
        // A shift of 0.2 at one corner adds half of it to the width: (2 + 0.1) / 1 / 2 = 1.05. A
        // width of 4 with height 1 and proportion 2 gives 2. With a proportion of 0 there is
        // nothing to relate to, and the row shows 1.
        double def;
    };
    const Case cases[] = {
        {"a bitmap as it was placed", 2, "BM\x36\x10\0\0", 2, 1, 2, 0, 1},
        {"a JPEG as it was placed", 4, "\xFF\xD8\xFF\xE0", 3, 2, 1.5, 0, 1},
        {"a TIFF stretched at its second corner", 3, "II*\0\x08", 2, 1, 2, 0.2, (2 + 0.1) / (1 * 2)},
        {"a metafile placed twice as wide", 1, "\x01\0\0\0", 4, 1, 2, 0, 2},
        {"a picture without a proportion", 2, "BM", 2, 1, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        geotest::Curva picture(kTipoImmagine);
        SetReal(picture.o, 96, c.width), SetReal(picture.o, 104, c.height),
            SetReal(picture.o, 128, c.shiftX2);
        SetReal(picture.o, 176, c.proportion);
        // The kind word takes 4 bytes and the picture's first bytes 8.
        const int32_t size = 4 + 8;
        Reallocate(picture.o.variabile, size);
        picture.o.dimVariabile = size;
        std::memcpy(picture.o.variabile, &c.kind, 4);
        std::memcpy(picture.o.variabile + 4, c.data, 8);
        // The fixed part holds the size of the variable part at a place given by the type's
        // layout; it has to match the block just made.
        SetWord(picture.o, LayoutTipoOggetto(kTipoImmagine)->dimVariabile, size);
        Open({Add(picture.o)});
        ASSERT_NE(Fields().pictureData, nullptr);
        int32_t kind = 0;
        std::memcpy(&kind, Fields().pictureData, 4);
        // The dialog gets the block from its kind word on, not from the picture bytes after it.
        EXPECT_EQ(kind, c.kind);
        EXPECT_NEAR(ValoreRealeRiga(Table(), Row(12261)), c.def, kTol);
        EXPECT_EQ(Table().rows[Row(12261) - 1].flags, kRigaSolaLettura);
        LiberaTabelleProprieta(record());
    }
}

TEST_F(ObjectProperties, APolylineOfOneElementShowsItsClosedFlagReadOnly) {
    geotest::Polilinea one({{kElementoSegmento, {1, 0, 0}}});
    Open({Add(one.o)});
    // A single segment has nothing to close, so the row shows the flag without letting it be
    // edited or bound.
    EXPECT_EQ(Table().rows[Row(12143) - 1].flags, kRigaSolaLettura | kRigaNonLegabile);
    EXPECT_EQ(Fields().elementCount, 1);
}

TEST_F(ObjectProperties, AShadedFillSetToShadingTypeZeroIsNamedASolidFillWhenOpenedAgain) {
    geotest::Curva fill(kTipoRiempimento);
    SetReal(fill.o, 96, 1);
    fill.o.fissa[kOffRiempimentoModo] = 4;
    SetWord(fill.o, kOffRiempimentoSfumatura, 3);
    const int32_t code = Add(fill.o);
    Open({code});
    // 11920 names a shaded fill and 11917, expected at the end, a solid one.
    EXPECT_EQ(Fields().typeNameId, 11920);
    EXPECT_EQ(Table().rowCount, 15);
    ImpostaValoreInteroRiga(Table(), Row(12204), 0);
    ASSERT_EQ(Apply(), 0);
    // The name is worked out when the object is opened, so the tables are freed and the object
    // opened again to see the change.
    LiberaTabelleProprieta(record());
    Open({code});
    EXPECT_EQ(Fields().typeNameId, 11917);
}

// A solid fill is drawn in its boundaries' own frames and a solid or shaded one has no pattern to
// scale: those rows are shown read-only, a value put in them is not written, and each keeps its
// parameter entry, so that a binding the object holds stays on its row.
TEST_F(ObjectProperties, AFillShowsWhatItDoesNotDrawReadOnlyAndKeepsItsBindings) {
    struct Case {
        const char* name;
        uint8_t mode;
        std::vector<int32_t> readOnly; // rows, 1-based
    };
    const Case cases[] = {{"solid", 1, {1, 2, 3, 4, 5, 6, 7}}, {"shaded", 4, {7}}, {"hatched", 2, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        geotest::Curva fill(kTipoRiempimento);
        SetReal(fill.o, 96, 1);
        fill.o.fissa[kOffRiempimentoModo] = c.mode;
        // A shaded fill needs a shading type other than 0, the value that turns it into a solid
        // one.
        if (c.mode == 4) SetWord(fill.o, kOffRiempimentoSfumatura, 1);
        const int32_t code = Add(fill.o);
        const int32_t variable = Variable(2.0);
        Open({code});
        ASSERT_EQ(Row(12201), 7);
        for (int32_t k = 1; k <= 7; ++k) {
            const bool readOnly = std::find(c.readOnly.begin(), c.readOnly.end(), k) != c.readOnly.end();
            EXPECT_EQ((Table().rows[k - 1].flags & kRigaSolaLettura) != 0, readOnly) << "row " << k;
        }
        // A binding on the origin's x and on the scale, and values put in every one of the seven.
        Table().bindings[0] = {variable, 0, 0};
        Table().bindings[6] = {variable, 0, 0};
        // Read-only rows get a value too, to show that the apply passes over them.
        for (int32_t k = 1; k <= 7; ++k)
            ImpostaValoreRealeRiga(Table(), k, 0.25 * k);
        ASSERT_EQ(Apply(), 0);
        LiberaTabelleProprieta(record());
        OggettoEspanso o = Expand(code);
        // The count is 7 for the solid and shaded fills as well. If a read-only row dropped its
        // entry, those after it would move to other rows.
        ASSERT_EQ(o.numParametri, 7) << "six placement entries and the scale";
        // An entry takes three numbers in the object, the variable's code first, so the scale's
        // entry starts at 3 * 6 = 18.
        EXPECT_EQ(o.parametri[3 * 0], variable);
        EXPECT_EQ(o.parametri[3 * 6], variable);
        TerminateOggetto(o);
        Open({code});
        for (int32_t k = 1; k <= 7; ++k) {
            const bool readOnly = std::find(c.readOnly.begin(), c.readOnly.end(), k) != c.readOnly.end();
            // A bound row shows its variable's value; a read-only one what the object held (the
            // frame of a new object); a taken one the value put in it.
            const bool bound = k == 1 || k == 7;
            // For the hatched fill row 2 comes back as 0.5 and row 6 as 1.5. The turns pass
            // through a matrix and still return as typed, because the one about y, 1.25, stays
            // below a quarter turn.
            const double shown = bound ? 2.0 : readOnly ? 0.0 : 0.25 * k;
            EXPECT_NEAR(ValoreRealeRiga(Table(), k), shown, 1e-9) << "row " << k;
            EXPECT_EQ(Table().bindings[k - 1].variabile, bound ? variable : 0) << "row " << k;
        }
        LiberaTabelleProprieta(record());
    }
}

TEST_F(ObjectProperties, TheTextOfATextLineIsWrittenWithItsLength) {
    geotest::Curva label(kTipoScritta);
    SetReal(label.o, 96, 1);
    const int32_t code = Add(label.o);
    Open({code});
    const int32_t row = Row(12222);
    EXPECT_EQ(Table().rows[row - 1].flags, kRigaTestoVisibile);
    ImpostaValoreTestoRiga(Table(), row, u"Ciao");
    ASSERT_EQ(Apply(), 0);
    OggettoEspanso o = Expand(code);
    // The count is kept in one byte beside the text and leaves out the closing zero, which the
    // next check includes as a fifth character.
    EXPECT_EQ(o.fissa[kOffScrittaNumCaratteri], 4);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(o.fissa + kOffScrittaTesto), 5),
              std::u16string(u"Ciao\0", 5));
    TerminateOggetto(o);
}

TEST_F(ObjectProperties, AMultiLineTextTakesTheEditedTextAsItsLines) {
    geotest::Curva text(kTipoTesto);
    SetReal(text.o, 96, 1);
    const int32_t code = Add(text.o);
    Open({code});
    // The row itself shows a fixed prompt; the text is read and set through the record with the
    // two functions below.
    EXPECT_EQ(ValoreTestoRiga(Table(), Row(12235)), u"Fare clic per la modifica del testo");
    ImpostaTestoMultiriga(record(), u"prima\r\nseconda");
    EXPECT_EQ(TestoMultiriga(record()), u"prima\r\nseconda");
    ASSERT_EQ(Apply(), 0);
    OggettoEspanso o = Expand(code);
    const std::vector<RigaTesto> lines = RigheTesto(o);
    ASSERT_EQ(lines.size(), 2u);
    // The line break splits the text and is counted in neither line: 5 characters for the first, 7
    // for the second.
    EXPECT_EQ(lines[0].caratteri, 5);
    EXPECT_EQ(lines[1].caratteri, 7);
    TerminateOggetto(o);
    LiberaTabelleProprieta(record());
    Open({code});
    EXPECT_EQ(TestoMultiriga(record()), u"prima\r\nseconda");
}

// A line typed longer than its record keeps (the record's 16 bits hold 16,383 characters) kept all
// its characters after those the record counts: the editor of Proprietà gets every one of them,
// so that its OK cannot drop the rest.
TEST_F(ObjectProperties, AMultiLineTextGivesTheEditorTheCharactersBeyondItsLineRecords) {
    std::u16string line;
    // 17,000 characters are 617 more than the 16,383 a line record counts.
    for (int i = 0; i < 17000; ++i)
        line += static_cast<char16_t>(u'A' + i % 26);
    struct Case {
        const char* name;
        std::u16string typed;  // as the text was split into its blocks
        std::u16string edited; // what the editor gets
    };
    // In the second case the 617 characters left over lie in the block directly before the next
    // line's text. The editor therefore gets the first 16,383, a line break, and then the
    // remainder joined to "fine". A single line has no break put into it.
    const Case cases[] = {
        {"one long line", line, line},
        {"a long line, then a short one", line + u"\nfine",
         line.substr(0, kMaxCaratteriRigaTesto) + u"\r\n" + line.substr(kMaxCaratteriRigaTesto) + u"fine"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        geotest::Curva text(kTipoTesto);
        SetReal(text.o, 96, 1);
        accesstest::PutTextBlocks(text.o, c.typed.data(), static_cast<int32_t>(c.typed.size()));
        // Makes sure that the text really exceeds its record, without which the case would show
        // nothing.
        ASSERT_EQ(RigheTesto(text.o)[0].caratteri, kMaxCaratteriRigaTesto);
        const int32_t code = Add(text.o);
        Open({code});
        // Compared as a truth value, so a failure does not print thousands of characters; the
        // sizes below tell how far off it is.
        EXPECT_TRUE(TestoMultiriga(record()) == c.edited);
        EXPECT_EQ(TestoMultiriga(record()).size(), c.edited.size());
        LiberaTabelleProprieta(record());
    }
}

// A typed value that would leave the object degenerate is refused with a message; the module and
// its undo buffer stay as they were.
TEST_F(ObjectProperties, DegenerateValuesAreRefusedAndTheObjectStaysAsItWas) {
    struct Rifiuto {
        const char* name;
        int32_t tipo;
        int32_t label;
        double value;
        const char* message;
    };
    const Rifiuto casi[] = {
        {"circle radius 0", kTipoCerchio, 12111, 0, "ATTENZIONE! Inserire un valore maggiore di 0."},
        {"circle radius below 0", kTipoCerchio, 12111, -1, "ATTENZIONE! Inserire un valore maggiore di 0."},
        {"arc radius 0", kTipoArcoCerchio, 12083, 0, "ATTENZIONE! Inserire un valore maggiore di 0."},
        {"ellipse axis 0", kTipoEllisse, 12122, 0, "ATTENZIONE! Inserire un valore diverso da 0."},
        {"ellipse arc axis 0", kTipoArcoEllisse, 12091, 0, "ATTENZIONE! Inserire un valore diverso da 0."},
        {"polygon of 2 sides", kTipoPoligono, 12132, 2,
         "ATTENZIONE! Inserire un valore intero compreso tra 3 e 20."},
        {"cylinder of 2 sides", kTipoCilindro, 13023, 2,
         "ATTENZIONE! Inserire un valore intero compreso tra 3 e 20."},
        {"rectangle of height 0", kTipoRettangolo, 12102, 0, "ATTENZIONE! Inserire un valore diverso da 0."},
    };
    for (const Rifiuto& k : casi) {
        SCOPED_TRACE(k.name);
        geotest::Curva made(k.tipo);
        // Gives the first three reals of the type's data a valid size, so that the edited value
        // alone can make the object degenerate.
        for (int32_t at = 96; at <= 112; at += 8)
            SetReal(made.o, at, 1);
        if (k.tipo == kTipoPoligono) SetWord(made.o, kOffPoligonoLati, 5);
        // Has to follow the loop, which writes a real at byte 112, where the cylinder keeps its
        // number of sides.
        if (k.tipo == kTipoCilindro) SetWord(made.o, 112, 12);
        const int32_t code = Add(made.o);
        // Adding the object may have recorded a step; the buffer has to be empty for the check of
        // it at the end to mean something.
        EmptyUndo();
        const std::vector<uint8_t> before = Snapshot();
        Open({code});
        const int32_t row = Row(k.label);
        ASSERT_NE(row, 0);
        ImpostaValoreRealeRiga(Table(), Row(12001), 9.0); // a valid change made with it is dropped too
        if (Table().rows[row - 1].valueKind == kVariabileIntera)
            ImpostaValoreInteroRiga(Table(), row, static_cast<int32_t>(k.value));
        else
            ImpostaValoreRealeRiga(Table(), row, k.value);
        // The check can be asked for alone: it gives a result other than 0 for the record that the
        // store then refuses.
        EXPECT_NE(VerificaOggettoDim(record()), 0);
        // Has to exist before Apply, whose single message it collects.
        modifytest::MessaggiTenuti messages;
        EXPECT_EQ(Apply(), kRisultatoStoreRifiutato);
        ASSERT_EQ(messages.testi.size(), 1u);
        EXPECT_EQ(messages.testi[0], k.message);
        // The origin's x was set to 9 in the same edit. Equal bytes show that a refusal drops the
        // whole edit, not just the bad row.
        EXPECT_EQ(Snapshot(), before);
        EXPECT_NE(TestUndoVuoto(module->undo), 0);
        LiberaTabelleProprieta(record());
    }
}

TEST_F(ObjectProperties, ABindingIsStoredAndTheFieldFollowsTheVariable) {
    geotest::Curva circle(kTipoCerchio);
    SetReal(circle.o, 96, 1);
    const int32_t code = Add(circle.o);
    const int32_t variable = Variable(2.0);
    Open({code});
    const int32_t row = Row(12111);
    // A variable code of 0 means that the row is not bound.
    EXPECT_EQ(Table().bindings[row - 1].variabile, 0);
    Table().bindings[row - 1] = {variable, 0, 0};
    ASSERT_EQ(Apply(), 0);

    OggettoEspanso o = Expand(code);
    // Binding one row stores entries for all seven; the radius is the last of them, at 3 * 6.
    ASSERT_EQ(o.numParametri, 7) << "six placement entries and the radius";
    EXPECT_EQ(o.parametri[3 * 6], variable);
    // The variable changes: the drawn object takes its new value.
    const int32_t pos = BoxElementFind(module->variabili, variable);
    const double changed = 3.5;
    std::memcpy(ValoreCorrenteVariabile(*module, pos), &changed, 8);
    // Puts the variables' current values into this expanded copy; the radius at byte 96 goes from
    // the bound 2.0 to 3.5.
    ParametriOggetto(*module, o);
    EXPECT_DOUBLE_EQ(Real(o, 96), 3.5);
    TerminateOggetto(o);

    // Opened again, the row shows its binding.
    LiberaTabelleProprieta(record());
    Open({code});
    EXPECT_EQ(Table().bindings[row - 1].variabile, variable);
}

TEST_F(ObjectProperties, AnApplyWithoutBindingsLeavesTheObjectWithoutParameters) {
    geotest::Curva circle(kTipoCerchio);
    SetReal(circle.o, 96, 1);
    const int32_t code = Add(circle.o);
    Open({code});
    // The object built for the dialog has an entry for each of its seven rows that can be bound,
    // even though none is in use; the store has to drop them.
    ASSERT_EQ(record().objectBuilt.numParametri, 7) << "the table has room for bindings";
    ASSERT_EQ(Apply(), 0);
    OggettoEspanso o = Expand(code);
    EXPECT_EQ(o.numParametri, 0) << "an object that binds nothing is not parametric";
    TerminateOggetto(o);
}

TEST_F(ObjectProperties, AnUnchangedObjectIsStoredByteForByte) {
    geotest::Curva arc(kTipoArcoCerchio, {0.3, -0.2, 0.1});
    MatriceRotazione M;
    // A turn about all three axes makes the rows show angles worked out from the matrix. Building
    // the matrix again from them could alter its last digits, which the exact comparison at the
    // end would catch.
    MatRotazZYX(M, 0.3, -1.1, 2.9);
    arc.Matrice(M);
    // The negative sweep also has to come through with its sign.
    SetReal(arc.o, 96, 1.25), SetReal(arc.o, 104, 0.5), SetReal(arc.o, 112, -2.0);
    const int32_t code = Add(arc.o);
    const std::vector<uint8_t> before = Snapshot();
    Open({code});
    ASSERT_EQ(Apply(), 0);
    EXPECT_EQ(Snapshot(), before);
}

} // namespace

} // namespace property_rows_test
