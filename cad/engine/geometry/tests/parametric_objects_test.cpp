/*
 * Checks how ParametriOggetto copies the values of a module's variables into the stored bytes of
 * an object. The fixture builds a document with one drawing module; its helpers add variables to
 * that module, make working objects and bind parameter entries to variable codes. A variable has
 * to be added before it is bound, because the entry holds the code handed out when it was added.
 * Each test then calls ParametriOggetto and reads the result from the object's fixed block or from
 * its element list. Bindings that cannot be used must leave the old value in place, while an
 * object of unknown type or a polyline element of unknown kind must be reported as a fatal error.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "cad/engine/database/element_list.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/module_store.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/object_types.h"
#include "cad/engine/database/variable_values.h"
#include "cad/engine/database/variables.h"
#include "cad/engine/geometry/angle.h"
#include "cad/engine/geometry/parametric_objects.h"
#include "testsupport/fatal_recorder.h"

namespace parametric_objects_test {

namespace {

// Copies the bytes instead of casting the pointer, so the read does not depend on the alignment or
// the declared type of the block.
double ReadReal(const uint8_t* at) {
    double v;
    std::memcpy(&v, at, 8);
    return v;
}
int32_t Word(const uint8_t* at) {
    int32_t v;
    std::memcpy(&v, at, 4);
    return v;
}
void SetReal(uint8_t* at, double v) {
    std::memcpy(at, &v, 8);
}

// Encodes a literal array index as a negative number shifted by the base. The tests pass a
// variable's code unencoded when the index is to be read from that variable, so the two forms have
// to stay distinct.
int32_t Literal(int32_t k) {
    return -(k + kBaseIndiceLetterale);
}

// A drawing module whose variables feed the objects' parameters.
class Parametric : public ::testing::Test {
  protected:
    // The record is raw memory until CreateDocumento has run on it, and the module can be inserted
    // only after that.
    void SetUp() override {
        Allocate(doc, static_cast<int32_t>(sizeof(RecordDocumento)));
        CreateDocumento(*doc);
        InsertNewModulo(*doc, module, kModuloDisegno, u"Pianta");
    }
    // Goes in the reverse order of SetUp: the objects first, then the contents of the document,
    // and the memory of the record itself last.
    void TearDown() override {
        for (OggettoEspanso& o : objects)
            TerminateOggetto(o);
        TerminateDocumento(*doc);
        Deallocate(doc);
    }

    // Adds a variable to the module and returns its code. The descriptor starts zeroed and
    // AccessEditVar fills in the code, so it is read only after the call. The value must be given
    // as raw bytes in the layout of the type, with all the elements of an array one after another.
    int32_t Variable(uint8_t type, const std::vector<uint8_t>& value, uint8_t dims = 0, int16_t l1 = 0,
                     int16_t u1 = 0, int16_t l2 = 0, int16_t u2 = 0, uint8_t textLength = 0) {
        VoceVariabile e{};
        e.tipo = type;
        e.dimensioni = dims;
        e.inferiore1 = l1;
        e.superiore1 = u1;
        e.inferiore2 = l2;
        e.superiore2 = u2;
        e.lunghezzaTesto = textLength;
        e.lunghezza = static_cast<int32_t>(value.size());
        // The letter follows the module's variable count, so names differ as the count grows: "va"
        // with no variables yet, "vb" with one.
        const std::u16string name = u"v" + std::u16string(1, char16_t(u'a' + module->variabili.count));
        // The length is in bytes, two for each character, so "va" gives 4.
        ElementoNomeVariabile n{0, static_cast<int32_t>(name.size() * 2)};
        AccessEditVar(*doc, *module, e, value.data(), n, name.data(), kAccessoAggiungi);
        SetVariabiliCorrentiMod(*doc, *module, 0);
        return e.codice;
    }
    int32_t RealVariable(double v) { return Variable(kVariabileReale, Bytes(std::vector<double>{v})); }
    int32_t Integer(int32_t v) { return Variable(kVariabileIntera, Bytes(std::vector<int32_t>{v})); }
    int32_t Text(const std::u16string& text, uint8_t textLength) {
        // The slot is zero-filled to its full length, so a shorter text is followed by zeros: 11
        // characters in a slot of 20 leave 9. The text must not be longer than textLength, or the
        // copy would run past the slot.
        std::vector<char16_t> slot(textLength, u'\0');
        std::copy(text.begin(), text.end(), slot.begin());
        return Variable(kVariabileTesto, Bytes(slot), 0, 0, 0, 0, 0, textLength);
    }
    template <class T> static std::vector<uint8_t> Bytes(const std::vector<T>& v) {
        std::vector<uint8_t> b(v.size() * sizeof(T));
        // An empty vector may hold no storage at all, and memcpy takes no null pointer.
        if (!b.empty()) std::memcpy(b.data(), v.data(), b.size());
        return b;
    }

    // A working object of the type with an identity frame and count zero parameter entries.
    OggettoEspanso& Object(int32_t type, int32_t count) {
        objects.emplace_back();
        OggettoEspanso& o = objects.back();
        CreateOggettoTipo(o, type);
        // Reals 0, 4 and 8 of the matrix are its diagonal, at bytes 0, 32 and 64 from kOffMatrice.
        for (int32_t i = 0; i < 3; ++i)
            SetReal(o.fissa + kOffMatrice + 8 * (4 * i), 1.0);
        // The block has at least 64 bytes, so an object with no entries still owns a buffer. Tests
        // bind few of the positions and rely on the others being zero, which stands for no
        // binding.
        Reallocate(o.parametri, std::max(64, count * kDimParametro));
        o.dimParametri = std::max(64, count * kDimParametro);
        o.numParametri = count;
        return o;
    }
    // Positions count from 1 and an entry takes three words: the variable's code and two array
    // indices. Position 7 therefore starts at word 18. The position must not exceed the count
    // passed to Object.
    static void Bind(OggettoEspanso& o, int32_t position, int32_t code, int32_t i = 0, int32_t j = 0) {
        int32_t* entry = o.parametri + 3 * (position - 1);
        entry[0] = code;
        entry[1] = i;
        entry[2] = j;
    }

    RecordDocumento* doc = nullptr;
    RecordModulo* module = nullptr;
    std::vector<OggettoEspanso> objects = std::vector<OggettoEspanso>();

  public:
    // Object returns references into this vector, and they stay valid only while it does not
    // reallocate. Up to 16 objects never move; the longer table of cases below goes past that, but
    // uses each reference only within its own iteration.
    Parametric() { objects.reserve(16); }
};

// The whole fixed block is compared, so a frame rebuilt without need, even with rounding
// differences only, would show up here too.
TEST_F(Parametric, AnObjectWithoutParametersIsLeftByteForByte) {
    OggettoEspanso& o = Object(kTipoCerchio, 0);
    SetReal(o.fissa + 96, 2.5);
    const std::vector<uint8_t> before(o.fissa, o.fissa + o.dimFissa);
    ParametriOggetto(*module, o);
    EXPECT_EQ(std::vector<uint8_t>(o.fissa, o.fissa + o.dimFissa), before);
}

// In these cases position p, from 7 on, belongs to the field at byte 96 + 8 * (p - 7): position 9
// is at 112 and position 16 at 168. Position 2 is the y of the origin, at byte 8. A value that
// breaks the field's condition leaves the initial one. Angles are reduced by whole turns without
// changing sign, so -7 becomes about -0.717 and not 5.566.
TEST_F(Parametric, FieldsTakeTheirValuesWithinTheirConditions) {
    struct Case {
        const char* label;
        int32_t type, position;
        bool integer;
        double value;
        int32_t offset;
        double initial, expected;
    };
    const Case cases[] = {
        {"circle radius takes abs", kTipoCerchio, 7, false, -3, 96, 1, 3},
        {"polygon sides above 21 ignored", kTipoPoligono, 8, true, 25, 104, 5, 5},
        {"polygon sides 21 taken", kTipoPoligono, 8, true, 21, 104, 5, 21},
        {"polygon sides below 3 ignored", kTipoPoligono, 8, true, 2, 104, 5, 5},
        {"polygon sides from a real rounded", kTipoPoligono, 8, false, 6.4, 104, 5, 6},
        {"arc start keeps the sign of the turn", kTipoArcoCerchio, 8, false, -7, 104, 1, -7 + kDuePi},
        {"arc sweep 0 stays 0", kTipoArcoCerchio, 9, false, 0, 112, 1, 0},
        {"arc sweep over a turn reduced", kTipoArcoCerchio, 9, false, 7, 112, 1, 7 - kDuePi},
        {"ellipse arc start", kTipoArcoEllisse, 9, false, 10, 112, 0, 10 - kDuePi},
        {"point size only when positive", kTipoPunto, 7, false, -1, 96, 4, 4},
        {"fill value when positive", kTipoRiempimento, 7, false, 2, 96, 4, 2},
        {"line end y", kTipoRetta, 8, false, -2.5, 104, 0, -2.5},
        {"cubic spline last real", kTipoCSpline, 15, false, 9, 160, 0, 9},
        {"picture corner 4 y", kTipoImmagine, 16, false, -1, 168, 0, -1},
        {"picture width only when positive", kTipoImmagine, 7, false, 0, 96, 3, 3},
        {"instance scale z", kTipoModulo, 9, false, 2, 112, 1, 2},
        {"prism edge from an integer", kTipoPrisma, 8, true, 4, 104, 1, 4},
        {"cylinder sides up to 80", kTipoCilindro, 9, true, 80, 112, 6, 80},
        {"cylinder sides above 80 ignored", kTipoCilindro, 9, true, 81, 112, 6, 6},
        {"origin y", kTipoCerchio, 2, false, -12.5, 8, 0, -12.5},
        {"position beyond the type's writes nothing", kTipoCerchio, 8, false, 5, 104, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        OggettoEspanso& o = Object(c.type, c.position);
        // Side counts are stored as 4-byte integers, unlike the other fields in the table, so they
        // have to be set and read back as such.
        const bool sides =
            (c.offset == 104 && c.type == kTipoPoligono) || (c.offset == 112 && c.type == kTipoCilindro);
        if (sides) {
            const int32_t v = static_cast<int32_t>(c.initial);
            std::memcpy(o.fissa + c.offset, &v, 4);
        } else {
            SetReal(o.fissa + c.offset, c.initial);
        }
        Bind(o, c.position, c.integer ? Integer(static_cast<int32_t>(c.value)) : RealVariable(c.value));
        ParametriOggetto(*module, o);
        if (sides)
            EXPECT_EQ(Word(o.fissa + c.offset), static_cast<int32_t>(c.expected));
        else
            EXPECT_NEAR(ReadReal(o.fissa + c.offset), c.expected, 1e-12);
    }
}

// An index outside the declared bounds, or one that names no variable, must leave the field as it
// was.
TEST_F(Parametric, ArrayElementsAreChosenByLiteralOrVariableIndices) {
    const int32_t vector = Variable(kVariabileReale, Bytes(std::vector<double>{10, 11, 12, 13, 14}), 1, 0, 4);
    // The bounds are 1 to 3 and 1 to 2, and the first index runs fastest. Element (2, 2) is at (2
    // - 1) + (2 - 1) * 3 = 4, and its value equals its position.
    const int32_t matrix =
        Variable(kVariabileReale, Bytes(std::vector<double>{0, 1, 2, 3, 4, 5}), 2, 1, 3, 1, 2);
    const int32_t two = Integer(2);
    struct Case {
        int32_t code, i, j;
        double expected;
    };
    const Case cases[] = {
        {vector, Literal(2), 0, 12},          {vector, Literal(5), 0, -1},
        {vector, Literal(-1), 0, -1},         {vector, two, 0, 12},
        {matrix, Literal(2), Literal(2), 4},  {matrix, two, Literal(1), 1},
        {matrix, Literal(2), Literal(3), -1}, {vector, 999, 0, -1},
    };
    for (const Case& c : cases) {
        OggettoEspanso& o = Object(kTipoCerchio, 7);
        // A circle radius is written as an absolute value, so a negative number left in the field
        // proves that nothing was written.
        SetReal(o.fissa + 96, -1);
        Bind(o, 7, c.code, c.i, c.j);
        ParametriOggetto(*module, o);
        EXPECT_EQ(ReadReal(o.fissa + 96), c.expected) << c.i << " " << c.j;
    }
}

TEST_F(Parametric, AngleAboutZRebuildsTheFrameKeepingTheOtherAngles) {
    OggettoEspanso& o = Object(kTipoCerchio, 6);
    Bind(o, 6, RealVariable(kPi / 2));
    ParametriOggetto(*module, o);
    // An anticlockwise quarter turn takes x to (0, 1, 0) and y to (-1, 0, 0), which are the first
    // two stored triples. The tolerance is needed because the cosine of kPi / 2 is not exactly
    // zero in doubles.
    const double expected[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
    for (int32_t i = 0; i < 9; ++i)
        EXPECT_NEAR(ReadReal(o.fissa + kOffMatrice + 8 * i), expected[i], 1e-12) << i;
}

TEST_F(Parametric, LabelAndDimensionTextsAreCutToTheirSlots) {
    OggettoEspanso& label = Object(kTipoScritta, 8);
    Bind(label, 8, Text(u"Sezione A-A", 20));
    ParametriOggetto(*module, label);
    EXPECT_EQ(label.fissa[kOffScrittaNumCaratteri], 11);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(label.fissa + kOffScrittaTesto)),
              u"Sezione A-A");

    OggettoEspanso& dimension = Object(kTipoQuota, 9);
    uint8_t header[16] = {}, body[168] = {};
    int32_t pos = 0;
    AccessElemQU(dimension, pos, header, body, 12);
    // The variable's own slot of 71 holds all 70 characters and a zero, so the cut to 63 can come
    // only from the room in the dimension element.
    Bind(dimension, 9, Text(std::u16string(70, u'q'), 71));
    Bind(dimension, 8, RealVariable(-4));
    ParametriOggetto(*module, dimension);
    uint8_t *h = nullptr, *b = nullptr;
    ASSERT_TRUE(ElementoLista(dimension, 1, h, b));
    EXPECT_EQ(h[9], 63);
    // The text starts at byte 40 of the body, and 63 characters with their closing zero take 128
    // bytes, which ends exactly at the body's 168.
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(b + 40)), std::u16string(63, u'q'));
    EXPECT_EQ(ReadReal(b + 8), -4);
}

TEST_F(Parametric, PolylineElementsTakeTheirRealsAndAClosedOneIsClosedAgain) {
    // Six common entries come first, then one for each real of an element: positions 7 to 9 for
    // the segment and 10 to 15 for the arc. The last segment has no entries, as closing the
    // polyline decides its value.
    OggettoEspanso& o = Object(kTipoPolilinea, 6 + 3 + 6);
    uint8_t header[8] = {};
    double segment[3] = {1, 0, 0}, arc[6] = {1, 1, 0, 0, 2, 0}, last[3] = {5, 5, 5};
    int32_t pos = 0;
    const int32_t kinds[3] = {kElementoSegmento, kElementoArco, kElementoSegmento};
    double* bodies[3] = {segment, arc, last};
    for (int32_t i = 0; i < 3; ++i) {
        std::memcpy(header, &kinds[i], 4);
        AccessElemPL(o, pos, header, bodies[i], 12);
    }
    o.fissa[kOffPolilineaChiusa] = 1;
    Bind(o, 7, RealVariable(3));  // element 1, x of V
    Bind(o, 13, RealVariable(4)); // element 2, x of E (its fourth real)
    ParametriOggetto(*module, o);
    uint8_t *h = nullptr, *b = nullptr;
    ASSERT_TRUE(ElementoLista(o, 1, h, b));
    EXPECT_EQ(ReadReal(b), 3);
    ASSERT_TRUE(ElementoLista(o, 2, h, b));
    EXPECT_EQ(ReadReal(b + 24), 4);
    ASSERT_TRUE(ElementoLista(o, 3, h, b));
    // The last segment must cancel the ends of the others. With the bound values these are (3, 0,
    // 0) and (4, 2, 0), so it becomes (-7, -2, 0) and its stored fives are lost.
    EXPECT_EQ(ReadReal(b), -7);
    EXPECT_EQ(ReadReal(b + 8), -2);
    EXPECT_EQ(ReadReal(b + 16), 0);

    // Closed again even with no element entry bound.
    OggettoEspanso& plain = Object(kTipoPolilinea, 6);
    for (int32_t i = 0; i < 3; ++i) {
        std::memcpy(header, &kinds[i], 4);
        AccessElemPL(plain, pos, header, bodies[i], 12);
    }
    plain.fissa[kOffPolilineaChiusa] = 1;
    ParametriOggetto(*module, plain);
    ASSERT_TRUE(ElementoLista(plain, 3, h, b));
    EXPECT_EQ(ReadReal(b), -1);
    EXPECT_EQ(ReadReal(b + 8), -2);
}

TEST_F(Parametric, BindingsToNoUsableVariableLeaveTheStoredValues) {
    const int32_t logical = Variable(kVariabileLogica, Bytes(std::vector<int32_t>{1}));
    const int32_t vector = Variable(kVariabileReale, Bytes(std::vector<double>{1, 2}), 1, 1, 2);
    const int32_t cube = Variable(kVariabileReale, Bytes(std::vector<double>{1}), 3, 1, 1, 1, 1);
    const int32_t text = Text(u"ab", 3);
    const int32_t empty = Text(u"", 0);
    const int32_t real = RealVariable(7);
    // A variable deleted or retyped after the object was bound: nothing is written and nothing is
    // reported, the other bindings still take their values.
    struct Case {
        const char* label;
        int32_t type, position, code, i;
        int32_t offset; // the field of the bad binding, which keeps its stored 0.5
    };
    const Case cases[] = {
        {"no such variable", kTipoCerchio, 7, 555, 0, 96},
        {"logical", kTipoCerchio, 7, logical, 0, 96},
        {"vector without index", kTipoCerchio, 7, vector, 0, 96},
        {"three dimensions", kTipoCerchio, 7, cube, Literal(1), 96},
        {"text without a character", kTipoScritta, 7, empty, 0, 96},
        {"text for a polyline element", kTipoPolilinea, 7, text, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        OggettoEspanso& o = Object(c.type, c.position);
        // Stays null except for the polyline case, whose 0.5 is in the element's body and not in
        // the fixed block; the offset of -1 is then never used.
        uint8_t* body = nullptr;
        if (c.type == kTipoPolilinea) {
            uint8_t header[8] = {};
            double reals[3] = {0.5, 2, 3};
            std::memcpy(header, &kElementoSegmento, 4);
            int32_t pos = 0;
            AccessElemPL(o, pos, header, reals, 12);
            uint8_t* h = nullptr;
            ASSERT_TRUE(ElementoLista(o, 1, h, body));
        } else {
            SetReal(o.fissa + c.offset, 0.5);
        }
        // This good binding to the x of the origin shows that a bad one further on does not stop
        // the rest.
        Bind(o, 1, real);
        Bind(o, c.position, c.code, c.i);
        testsupport::FatalErrorRecorder recorder;
        ParametriOggetto(*module, o);
        EXPECT_EQ(recorder.last(), "");
        EXPECT_EQ(ReadReal(o.fissa + kOffOrigine), 7);
        EXPECT_EQ(ReadReal(body ? body : o.fissa + c.offset), 0.5);
    }
}

TEST_F(Parametric, ReportsObjectsNoBindingCanBeWrittenInto) {
    const int32_t real = RealVariable(1);
    OggettoEspanso& unknown = Object(kTipoCerchio, 1);
    unknown.tipo = 123456;
    Bind(unknown, 1, real);
    {
        testsupport::FatalErrorRecorder recorder;
        ParametriOggetto(*module, unknown);
        EXPECT_EQ(recorder.last(), "ParametriOggetto");
    }
    // TearDown also calls TerminateOggetto on this object, so its real type is put back first.
    unknown.tipo = kTipoCerchio;

    // An element of a kind no polyline has.
    OggettoEspanso& o = Object(kTipoPolilinea, 7);
    uint8_t header[8] = {};
    double body[3] = {1, 2, 3};
    std::memcpy(header, &kElementoSegmento, 4);
    int32_t pos = 0;
    AccessElemPL(o, pos, header, body, 12);
    const int32_t strange = 203109;
    // The kind is the first word of the element's header, at the start of the variable block. No
    // entry is bound here, so the kind alone brings the report.
    std::memcpy(o.variabile, &strange, 4);
    testsupport::FatalErrorRecorder recorder;
    ParametriOggetto(*module, o);
    EXPECT_EQ(recorder.last(), "ParametriOggetto_EPL");
}

} // namespace

} // namespace parametric_objects_test
