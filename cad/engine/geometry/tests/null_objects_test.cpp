/*
 * The tests settle when an object draws nothing and what the clean-up of a module does with such
 * objects. NullObjectTest is first run over small objects of many types, then over texts and over
 * fills, whose answer depends on a line table or on their boundaries. CancellaOggettiNulli is then
 * run on a module of four lines in its different modes, checking counts, surviving objects and the
 * undo record. The result variable starts at -1 before the test calls, so that an answer never
 * written differs from both 0 and 1.
 */
#include "cad/engine/geometry/null_objects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "cad/engine/database/element_list.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/tests/object_access_test_support.h"
#include "cad/engine/geometry/element_list_geometry.h"
#include "cad/engine/geometry/tests/text_objects.h"
#include "cad/engine/geometry/transform.h"
#include "testsupport/fatal_recorder.h"

namespace null_objects_test {

using namespace accesstest;

namespace {

void Label(OggettoEspanso& o, const std::u16string& text, double scale) {
    // The count occupies a single byte, so a label built here can hold at most 255 characters. The
    // text itself takes two bytes per character and has no terminator, so the count alone tells
    // where it ends.
    o.fissa[kOffScrittaNumCaratteri] = static_cast<uint8_t>(text.size());
    std::memcpy(o.fissa + kOffScrittaTesto, text.data(), 2 * text.size());
    PutReal(o.fissa + 96, scale);
}

// One table row: set changes a freshly created object, and null is the answer expected for it
// afterwards.
struct Caso {
    const char* name;
    int32_t type;
    std::function<void(OggettoEspanso&)> set;
    int32_t null;
};

TEST(NullObjectTest, EachTypeIsNullOnlyWhenItDrawsNothing) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The limits are exact and have no tolerance: a line of 1e-300 still draws. A radius of −1 is
    // null but NaN is not, as a test for "not above zero" behaves, since every ordered comparison
    // with NaN is false. Shapes with several sizes are null only when all of them are zero, so an
    // ellipse 0 by 5 or a prism with one side stays. Instances work the other way round: one zero
    // scale is enough.
    const Caso cases[] = {
        {"point of scale 0", kTipoPunto, [](OggettoEspanso& o) { PutReal(o.fissa + 96, 0); }, 1},
        {"point of scale 1", kTipoPunto, [](OggettoEspanso& o) { PutReal(o.fissa + 96, 1); }, 0},
        {"line to its origin", kTipoRetta, [](OggettoEspanso&) {}, 1},
        {"line of 1e-300", kTipoRetta, [](OggettoEspanso& o) { PutReal(o.fissa + 104, 1e-300); }, 0},
        {"line ending at NaN", kTipoRetta, [&](OggettoEspanso& o) { PutReal(o.fissa + 96, nan); }, 0},
        {"cubic spline with one control arm", kTipoCSpline, [](OggettoEspanso& o) { PutReal(o.fissa + 120, 2); }, 0},
        {"circle arc of sweep 0", kTipoArcoCerchio, [](OggettoEspanso& o) { PutReal(o.fissa + 96, 3); }, 1},
        {"circle of radius -1", kTipoCerchio, [](OggettoEspanso& o) { PutReal(o.fissa + 96, -1); }, 1},
        {"circle of radius NaN", kTipoCerchio, [&](OggettoEspanso& o) { PutReal(o.fissa + 96, nan); }, 0},
        {"ellipse 0 by 5", kTipoEllisse, [](OggettoEspanso& o) { PutReal(o.fissa + 104, 5); }, 0},
        {"ellipse 0 by 0", kTipoEllisse, [](OggettoEspanso&) {}, 1},
        {"rectangle 2 by 0", kTipoRettangolo, [](OggettoEspanso& o) { PutReal(o.fissa + 96, 2); }, 0},
        {"label of three spaces", kTipoScritta, [](OggettoEspanso& o) { Label(o, u"   ", 1); }, 1},
        {"label A of scale 0", kTipoScritta, [](OggettoEspanso& o) { Label(o, u"A", 0); }, 1},
        {"label A of scale 1", kTipoScritta, [](OggettoEspanso& o) { Label(o, u"A", 1); }, 0},
        {"label with no character", kTipoScritta, [](OggettoEspanso& o) { Label(o, u"", 1); }, 1},
        {"label of 200 with the last not blank", kTipoScritta,
         [](OggettoEspanso& o) { Label(o, std::u16string(199, u' ') + u"x", 1); }, 0},
        {"label whose blanks end at its count", kTipoScritta,
         [](OggettoEspanso& o) {
             // 201 characters are written and the count is then set back to 200, so the x stays in
             // the record just behind the label. It must not be read.
             Label(o, std::u16string(200, u' ') + u"x", 1);
             o.fissa[kOffScrittaNumCaratteri] = 200;
         },
         1},
        {"module instance with a scale 0", kTipoModulo,
         [](OggettoEspanso& o) {
             SetInstance(o, kModuloBlocco, 1);
             PutReal(o.fissa + kOffModuloScala + 16, 0);
         },
         1},
        {"module instance of unit scales", kTipoModulo, [](OggettoEspanso& o) { SetInstance(o, kModuloBlocco, 1); }, 0},
        {"prism with one side", kTipoPrisma, [](OggettoEspanso& o) { PutReal(o.fissa + 112, 1); }, 0},
        {"flat prism of no side", kTipoPrisma, [](OggettoEspanso&) {}, 1},
        {"cylinder of height only", kTipoCilindro, [](OggettoEspanso& o) { PutReal(o.fissa + 104, 1); }, 0},
        {"picture of no size", kTipoImmagine, [](OggettoEspanso&) {}, 1},
    };
    // One recorder watches the whole table: none of the types in it may end in the report for a
    // type without a test.
    testsupport::FatalErrorRecorder fatal;
    for (const Caso& c : cases) {
        Oggetto o(c.type);
        SetFrame(o.o, 0, 0, 0);
        c.set(o.o);
        int32_t null = -1;
        NullObjectTest(o.o, null);
        EXPECT_EQ(null, c.null) << c.name;
    }
    EXPECT_TRUE(fatal.empty()) << fatal.last();
}

TEST(NullObjectTest, ATypeWithoutTestIsFatalAndNotNull) {
    testsupport::FatalErrorRecorder fatal;
    Oggetto o(kTipoCilindro);
    // The object is created with a valid type, so that its memory is sound, and only then gets a
    // code the test does not know. The answer must be 0, since an object that cannot be judged
    // must not pass for one that draws nothing.
    o.o.tipo = 303100;
    int32_t null = -1;
    NullObjectTest(o.o, null);
    EXPECT_EQ(null, 0);
    EXPECT_EQ(fatal.last(), "NullObjectTest");
}

// A text of one line: its characters first, then the line table (line count, record size, one
// record beginning with the line's byte length).
void Text(OggettoEspanso& o, const std::u16string& line, double scale) {
    // For the line "  A" this gives 6 bytes of characters and a table of 12 behind them, 18 in
    // all. The table is a line count, a record size of 4 and one record, whose first two bytes
    // hold the length 6.
    const int32_t chars = static_cast<int32_t>(2 * line.size());
    const int32_t size = chars + 12;
    // The old content is not needed, so a block that is too small is released and allocated anew
    // instead of being resized, and dimVariabile has to follow.
    if (o.dimVariabile < size) {
        Deallocate(o.variabile);
        Allocate(o.variabile, size);
        o.dimVariabile = size;
    }
    std::memcpy(o.variabile, line.data(), static_cast<size_t>(chars));
    PutInt(o.variabile + chars, 1);
    PutInt(o.variabile + chars + 4, 4);
    const uint16_t bytes = static_cast<uint16_t>(chars);
    std::memcpy(o.variabile + chars + 8, &bytes, 2);
    // The byte length of the characters is also the position where the line table begins; the
    // table's own size follows it.
    PutInt(o.fissa + 120, chars);
    PutInt(o.fissa + 124, 12);
    PutReal(o.fissa + 96, scale);
}

TEST(NullObjectTest, ATextIsNullWhenItsLinesHoldOnlyBlanksOrItHasNoLineTable) {
    struct Case {
        std::u16string line;
        double scale;
        int32_t null;
    };
    // A tab counts as a blank like a space does, and scale 0 makes even a visible character null.
    const Case cases[] = {{u" \t ", 1, 1}, {u"  A", 1, 0}, {u"A", 0, 1}};
    for (const Case& c : cases) {
        Oggetto o(kTipoTesto);
        Text(o.o, c.line, c.scale);
        int32_t null = -1;
        NullObjectTest(o.o, null);
        EXPECT_EQ(null, c.null);
    }
    // This text never receives characters or a table. Its scale is set to 1 so that the missing
    // table, and not the scale, is what makes it null.
    Oggetto empty(kTipoTesto);
    PutReal(empty.o.fissa + 96, 1);
    int32_t null = -1;
    NullObjectTest(empty.o, null);
    EXPECT_EQ(null, 1);
}

// Every line is read through the line table (count, one record size per line, the records), so
// a character on a later line counts.
TEST(NullObjectTest, ATextOfSeveralLinesIsTestedOnEveryLine) {
    struct Case {
        std::vector<std::u16string> lines;
        int32_t null;
    };
    // In the second row the letter is the last character of the last line, and in the third it
    // follows an empty line, so neither a blank nor an empty line may end the search.
    const Case cases[] = {{{u"  ", u" ", u"   "}, 1}, {{u"  ", u" ", u"  B"}, 0}, {{u"", u"A"}, 0}};
    for (const Case& c : cases) {
        OggettoEspanso o;
        texttest::MakeText(o, c.lines, 1, 0, 1);
        int32_t null = -1;
        NullObjectTest(o, null);
        EXPECT_EQ(null, c.null);
        // This object is a plain record without an owning wrapper, so it has to be released by
        // hand in every round.
        TerminateOggetto(o);
    }
}

struct NullFill : ::testing::Test {
    // The rectangle lives only for the duration of this call, while the fill is tested later, so
    // the fill has to keep its boundary by itself.
    void AddRectangle(double width, double height) {
        Oggetto r(kTipoRettangolo);
        SetFrame(r.o, 5, 5, 0);
        PutReal(r.o.fissa + 96, width);
        PutReal(r.o.fissa + 104, height);
        FillAddObject(*d.drawing, fill.o, r.o);
    }
    int32_t Test() {
        int32_t null = -1;
        NullObjectTest(fill.o, null);
        return null;
    }
    Documento d;
    Oggetto fill{kTipoRiempimento};
};

TEST_F(NullFill, NullOnlyWhenEveryBoundaryCollapsesToAPoint) {
    testsupport::FatalErrorRecorder fatal;
    EXPECT_EQ(Test(), 1); // no boundary
    // A boundary that exists but has shrunk to a point must count like no boundary at all; one
    // real boundary beside it is then enough to make the fill visible.
    AddRectangle(0, 0);
    EXPECT_EQ(Test(), 1);
    AddRectangle(3, 4);
    EXPECT_EQ(Test(), 0);
    EXPECT_TRUE(fatal.empty()) << fatal.last();
}

TEST_F(NullFill, ARectangleOfHeight0IsAPathOfLength4) {
    // The outline runs 2 out and 2 back. It encloses no area, but its path has a length, and the
    // length is what decides.
    AddRectangle(2, 0);
    EXPECT_EQ(Test(), 0);
}

TEST_F(NullFill, AnAssociativeFillIsNullWithoutTiesWhateverItsBoundaries) {
    AddRectangle(3, 4);
    // This byte makes the fill take its border from its ties. It has none, so the 3 by 4 rectangle
    // that made the fill visible above no longer counts.
    fill.o.fissa[kOffRiempimentoBordo] = kRiempimentoBordoDaLegami;
    EXPECT_EQ(Test(), 1);
}

// --- the module clean-up ------------------------------------------------------------------------

struct NullCleanup : ::testing::Test {
    // The module gets lines of length 0, 7, 0 and 0, the third one tied to a variable. That makes
    // three null objects, one of them with parameters, which is where the expected counts come
    // from.
    NullCleanup() {
        RecordModulo& m = *d.drawing;
        variable = d.AddVariable(m, u"L");
        Line(m, 0, false); // null, no parameters
        Line(m, 7, false);
        Line(m, 0, true); // null, with parameters
        Line(m, 0, false);
        TakeUndo(m);
        Allocate(block, 12);
    }
    // The block starts at 12 bytes and the clean-up may replace it by a larger one, so the pointer
    // released here is whatever the last call left in the member.
    ~NullCleanup() override { Deallocate(block); }
    void Line(RecordModulo& m, double length, bool parameters) {
        Oggetto l(kTipoRetta);
        SetFrame(l.o, 1, 1, 0);
        PutReal(l.o.fissa + 96, length);
        if (parameters) SetParameters(l.o, {variable, 0, 0});
        d.Insert(m, l.o);
    }
    Documento d;
    int32_t variable = 0;
    void* block = nullptr;
};

TEST_F(NullCleanup, ModeZeroResetsAndCountsWithoutDeleting) {
    RecordModulo& m = *d.drawing;
    const void* own = m.undo;
    // The counts start at odd values to prove that mode 0 resets them: adding to them would give
    // 53 and 61 instead of 3 and 1.
    int32_t null = 50, withParameters = 60, mode = 0;
    CancellaOggettiNulli(d.doc, m, block, null, withParameters, mode);
    EXPECT_EQ(null, 3);
    EXPECT_EQ(withParameters, 1);
    EXPECT_EQ(m.oggetti.count, 4);
    // The module must be left with its own undo buffer, whatever buffer was in use during the
    // call. The first word of the caller's block is its used length, and 0 means that nothing was
    // recorded.
    EXPECT_EQ(m.undo, own);
    EXPECT_EQ(GetInt(block, 0), 0);
}

TEST_F(NullCleanup, ModeOneDeletesOnlyNullObjectsWithoutParameters) {
    RecordModulo& m = *d.drawing;
    const std::vector<int32_t> codes = Codes(m);
    int32_t null = 9, withParameters = 8, mode = kNulliSenzaParametri;
    CancellaOggettiNulli(d.doc, m, block, null, withParameters, mode);
    EXPECT_EQ(null, 9); // counts are left as they were
    EXPECT_EQ(withParameters, 8);
    // The first and fourth lines go. The second has a length, and the third is null but carries
    // parameters, which this mode spares.
    EXPECT_EQ(Codes(m), (std::vector<int32_t>{codes[1], codes[2]}));
}

TEST_F(NullCleanup, ModeThreeDeletesAllAndTheCallersBlockUndoesThem) {
    RecordModulo& m = *d.drawing;
    const auto before = Snapshot(m);
    const void* own = m.undo;
    // The two modes are flags and combine: together they remove null objects with and without
    // parameters.
    int32_t null = 0, withParameters = 0, mode = kNulliSenzaParametri | kNulliConParametri;
    CancellaOggettiNulli(d.doc, m, block, null, withParameters, mode);
    ASSERT_EQ(m.oggetti.count, 1);
    EXPECT_EQ(m.undo, own);
    // A buffer with fewer than 12 used bytes has no step count at offset 8, so it counts as empty
    // without that word being read.
    EXPECT_EQ(GetInt(m.undo, 0) < 12 ? 0 : GetInt(m.undo, 8), 0); // the module's buffer got nothing
    ASSERT_EQ(GetInt(block, 4), kUndoOggetti);
    EXPECT_EQ(GetInt(block, 8), 3); // one removed-object step per deletion
    EXPECT_LT(GetInt(block, 12), 0);

    // Only the used part, as given by the first word, is taken as the record. Applying it must
    // bring back the three deleted lines so that the module equals the snapshot made before.
    const std::vector<uint8_t> record(static_cast<uint8_t*>(block),
                                      static_cast<uint8_t*>(block) + GetInt(block, 0));
    Apply(d.doc, m, record);
    EXPECT_EQ(Snapshot(m), before);
}

} // namespace

} // namespace null_objects_test
