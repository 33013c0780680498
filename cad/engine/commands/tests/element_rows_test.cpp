/*
 * Checks ModificaElementiOggetto, which with mode 1 fills a property table with the rows of one
 * polyline element or dimension point, and with mode 2 writes the edited rows back into the
 * object. Most tests copy an object into the record, fill the table, change values or bindings,
 * write back, and read the object's elements, entries or reals again. The record holds one built
 * object and one element table, so a fill must come before its write, and an object is ended
 * before the next is taken. The last test runs the same calls between the two phases of
 * ModificaOggettoProprieta on a stored polyline.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "cad/engine/commands/element_rows.h"
#include "cad/engine/commands/property_edits.h"
#include "cad/engine/commands/property_rows.h"
#include "cad/engine/commands/tests/modify_fixture.h"
#include "cad/engine/database/element_list.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/variables.h"
#include "cad/engine/geometry/polyline_element.h"
#include "cad/engine/geometry/tests/intersection_test_objects.h"
#include "cad/engine/render/tests/dimension_test_object.h"
#include "testsupport/fatal_recorder.h"

namespace element_rows_test {

namespace {

constexpr double kTol = 1e-9;
constexpr double kPi = 3.141592653589793;

// An input record holding a copy of an object as the object being built, with a numbered
// parameter list (entry k holds the codes 1000k, 1000k + 1, 1000k + 2) so that moved entries show.
class ElementRows : public ::testing::Test {
  protected:
    // Several loops end the built object themselves, so it is ended here only while its fixed part
    // is still set.
    void TearDown() override {
        LiberaTabelleProprieta(*record);
        if (record->objectBuilt.fissa) TerminateOggetto(record->objectBuilt);
    }
    // A test that takes a second object must end the first one before, because CreateOggetto
    // starts the built object afresh. The entry count has to match the object: 6 for the placement
    // plus those of its elements or points.
    void Take(const OggettoEspanso& o, int32_t entries) {
        CreateOggetto(record->objectBuilt);
        CopyOggetto(record->objectBuilt, o);
        OggettoEspanso& b = record->objectBuilt;
        void* block = b.parametri;
        // One entry is three 32-bit codes, hence 12 bytes. The block goes through a void pointer
        // and is stored back, since growing it can move it.
        ExpandMemoryDouble(block, b.dimParametri, 12 * entries);
        b.parametri = static_cast<int32_t*>(block);
        b.numParametri = entries;
        // Integer division gives the entry and the remainder the code within it: k = 5 gives 1000
        // * 2 + 2 = 2002, the third code of entry 2.
        for (int32_t k = 0; k < 3 * entries; ++k)
            b.parametri[k] = 1000 * (k / 3 + 1) + k % 3;
    }
    // The list is flat: entry n, counted from 1, starts at index 3 * (n - 1).
    std::vector<int32_t> Entries() const {
        const OggettoEspanso& b = record->objectBuilt;
        return std::vector<int32_t>(b.parametri, b.parametri + 3 * b.numParametri);
    }
    TabellaProprieta& Table() { return record->properties.element; }
    std::vector<int32_t> Labels() {
        std::vector<int32_t> labels;
        for (int32_t i = 0; i < Table().rowCount; ++i)
            labels.push_back(Table().rows[i].labelId);
        return labels;
    }
    std::vector<int32_t> Flags() {
        std::vector<int32_t> flags;
        for (int32_t i = 0; i < Table().rowCount; ++i)
            flags.push_back(Table().rows[i].flags);
        return flags;
    }
    std::vector<double> Reals() {
        std::vector<double> values;
        // ValoreRealeRiga counts rows from 1 while the rows array counts from 0. Rows that hold no
        // real give 0.0 instead of being left out, so that an index in the result still names its
        // row.
        for (int32_t k = 1; k <= Table().rowCount; ++k)
            values.push_back(Table().rows[k - 1].valueKind == kVariabileReale ? ValoreRealeRiga(Table(), k)
                                                                              : 0.0);
        return values;
    }

    std::unique_ptr<RecordInput> record = std::make_unique<RecordInput>();
};

// ---- polylines -------------------------------------------------------------------------------------

// A segment, a quadratic spline, a cubic spline and a circle arc through three points, end to end.
std::vector<geotest::Elemento> FourKinds() {
    // Points are relative to the start of their element, and the last triple is its end, where the
    // next element starts. The starts are therefore (0, 0, 0), (0.01, 0, 0), (0.03, 0, 0) and
    // (0.04, 0, 0.002).
    return {{kElementoSegmento, {0.01, 0.0, 0.0}},
            {kElementoQSpline, {0.01, 0.01, 0.0, 0.02, 0.0, 0.0}},
            {kElementoCSpline, {0.0, 0.01, 0.0, 0.01, 0.01, 0.0, 0.01, 0.0, 0.002}},
            {kElementoArco, {0.01, 0.01, 0.0, 0.02, 0.0, 0.0}}};
}
// One entry for each relative coordinate after the 6 of the placement: 3 for the segment, 6 for
// the quadratic spline, 9 for the cubic one and 6 for the arc, 30 in all.
constexpr int32_t kFourKindsEntries = 6 + 3 + 6 + 9 + 6;

TEST_F(ElementRows, EachPolylineElementShowsItsStartItsRelativePointsAndItsThickness) {
    struct Case {
        int32_t element;
        int32_t caption;
        std::vector<int32_t> pointLabels;
        Vettore3 start;
    };
    const Case cases[] = {
        {1, 11951, {12031, 12032, 12033}, {0, 0, 0}},
        {2, 11952, {12041, 12042, 12043, 12044, 12045, 12046}, {0.01, 0, 0}},
        {3, 11953, {12061, 12062, 12063, 12064, 12065, 12066, 12067, 12068, 12069}, {0.03, 0, 0}},
        {4, 11954, {12147, 12148, 12149, 12150, 12151, 12152}, {0.04, 0, 0.002}},
    };
    geotest::Polilinea polyline(FourKinds());
    Take(polyline.o, kFourKindsEntries);
    const std::vector<geotest::Elemento> elements = FourKinds();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        // The table is filled again for the next element without being freed in between, so rows
        // left from a longer or shorter element would show up in the labels.
        ModificaElementiOggetto(*record, c.element, 1);
        EXPECT_EQ(Table().captionId, c.caption);
        std::vector<int32_t> labels = {12016, 12017, 12018};
        labels.insert(labels.end(), c.pointLabels.begin(), c.pointLabels.end());
        labels.insert(labels.end(), {11985, 11986});
        EXPECT_EQ(Labels(), labels);
        const std::vector<double> values = Reals();
        EXPECT_NEAR(values[0], c.start.x, kTol);
        EXPECT_NEAR(values[1], c.start.y, kTol);
        EXPECT_NEAR(values[2], c.start.z, kTol);
        const std::vector<double>& body = elements[c.element - 1].corpo;
        // The three start rows come first, so body value i is at index 3 + i: value 4 of the
        // quadratic spline is at index 7, which is row 8.
        for (size_t i = 0; i < body.size(); ++i)
            EXPECT_NEAR(values[3 + i], body[i], kTol) << i;
        std::vector<int32_t> flags(labels.size(), 0);
        flags[0] = flags[1] = flags[2] = kRigaSolaLettura;
        // The last two rows are the thickness pair, which can take no binding and no negative
        // value, whatever the kind of element.
        flags[flags.size() - 2] = flags.back() = kRigaNonLegabile | kRigaNonNegativa;
        EXPECT_EQ(Flags(), flags);
    }
}

TEST_F(ElementRows, ChangedRelativePointIsWrittenIntoItsElementOnly) {
    geotest::Polilinea polyline(FourKinds());
    Take(polyline.o, kFourKindsEntries);
    ModificaElementiOggetto(*record, 2, 1);
    ImpostaValoreRealeRiga(Table(), 4 + 4, 0.0123456789012); // Y3-Y1 of the quadratic spline
    ModificaElementiOggetto(*record, 2, 2);
    // The edit moves the end of element 2 and with it the starts of the elements after it. Their
    // bodies are relative and must stay as they were, so all four are read again.
    for (int32_t n = 1; n <= 4; ++n) {
        Vettore3 start{};
        TestaElementoPL head{};
        double body[kMaxRealiElemento] = {};
        PolilineaGetElemKE(record->objectBuilt, n, start, head, body);
        std::vector<double> expected = FourKinds()[n - 1].corpo;
        // Row 8 less the three start rows is the fifth body value, at index 4.
        if (n == 2) expected[4] = 0.0123456789012;
        EXPECT_EQ(head.tipo, FourKinds()[n - 1].tipo);
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_NEAR(body[i], expected[i], kTol) << n << " " << i;
    }
}

TEST_F(ElementRows, UntouchedElementIsWrittenBackByteForByte) {
    geotest::Polilinea polyline(FourKinds());
    Take(polyline.o, kFourKindsEntries);
    // The element list's bytes in use (the block may grow beyond them).
    auto used = [this] {
        const OggettoEspanso& b = record->objectBuilt;
        int32_t size = 0;
        // The length in use is kept in the fixed part; it is copied out by memcpy because that
        // part is a plain byte buffer.
        std::memcpy(&size, b.fissa + kOffPolilineaDimVariabile, 4);
        return std::vector<uint8_t>(b.variabile, b.variabile + size);
    };
    const std::vector<uint8_t> before = used();
    const std::vector<int32_t> entries = Entries();
    // No value is edited between fill and write, so any difference comes from the round trip
    // itself. The bytes and entries were copied beforehand and stay valid even if a block moves.
    for (int32_t n = 1; n <= 4; ++n) {
        ModificaElementiOggetto(*record, n, 1);
        ModificaElementiOggetto(*record, n, 2);
    }
    EXPECT_EQ(used(), before);
    EXPECT_EQ(Entries(), entries);
}

TEST_F(ElementRows, LastElementOfAClosedPolylineShowsItsEndReadOnly) {
    for (const bool closed : {false, true}) {
        SCOPED_TRACE(closed);
        geotest::Polilinea polyline({{kElementoSegmento, {0.01, 0, 0}},
                                     {kElementoSegmento, {0, 0.01, 0}},
                                     {kElementoSegmento, {-0.01, -0.01, 0}}});
        // The three segments return to the origin in both passes, so the flag alone decides
        // whether the end is editable, not the fact that the points meet.
        polyline.o.fissa[kOffPolilineaChiusa] = closed ? 1 : 0;
        Take(polyline.o, 6 + 9);
        ModificaElementiOggetto(*record, 3, 1);
        const int32_t end = closed ? kRigaSolaLettura : 0;
        // Here 1 is kRigaSolaLettura and 34 is kRigaNonLegabile with kRigaNonNegativa, the same
        // flags the test of the four kinds expects by name.
        EXPECT_EQ(Flags(), (std::vector<int32_t>{1, 1, 1, end, end, end, 34, 34}));
        ModificaElementiOggetto(*record, 2, 1);
        EXPECT_EQ(Flags(), (std::vector<int32_t>{1, 1, 1, 0, 0, 0, 34, 34})) << "an element before the last";
        LiberaTabelleProprieta(*record);
        TerminateOggetto(record->objectBuilt);
    }
}

TEST_F(ElementRows, BindingsOfAnElementStayWithItsEntries) {
    geotest::Polilinea polyline(FourKinds());
    Take(polyline.o, kFourKindsEntries);
    std::vector<int32_t> expected = Entries();
    ModificaElementiOggetto(*record, 3, 1);
    // The cubic spline's entries follow the placement (6), the segment's (3) and the spline's (6).
    const int32_t first = 6 + 3 + 6;
    EXPECT_EQ(Table().bindings[3].variabile, expected[3 * first]) << "the first relative row shows entry 16";
    EXPECT_EQ(Table().bindings[0].variabile, 0) << "the start point has no binding";
    // This is the second relative row, so its three numbers must land in entry 17, at indices 48
    // to 50 of the flat list. The neighbouring entries must keep their own codes.
    Table().bindings[4] = LegameRiga{77, 1, 2};
    ModificaElementiOggetto(*record, 3, 2);
    expected[3 * (first + 1)] = 77;
    expected[3 * (first + 1) + 1] = 1;
    expected[3 * (first + 1) + 2] = 2;
    EXPECT_EQ(Entries(), expected);
}

TEST_F(ElementRows, ThicknessPairBelongsToTheElement) {
    geotest::Polilinea polyline(FourKinds());
    Take(polyline.o, kFourKindsEntries);
    OggettoEspanso& b = record->objectBuilt;
    // The reals hold one thickness pair per element, eight values for four elements. Numbering
    // them from 1 to 8 makes a pair taken from the wrong element visible.
    void* block = b.reali;
    ExpandMemoryDouble(block, b.dimReali, 8 * 8);
    b.reali = static_cast<double*>(block);
    b.numReali = 8;
    std::iota(b.reali, b.reali + 8, 1.0);
    ModificaElementiOggetto(*record, 3, 1);
    // Element 3 has 3 start rows and 9 relative ones, so its pair is on rows 13 and 14. Two pairs
    // come before it, which leaves the values 5 and 6.
    EXPECT_DOUBLE_EQ(ValoreRealeRiga(Table(), 13), 5.0);
    EXPECT_DOUBLE_EQ(ValoreRealeRiga(Table(), 14), 6.0);
    ImpostaValoreRealeRiga(Table(), 14, 0.0005);
    ModificaElementiOggetto(*record, 3, 2);
    EXPECT_EQ(std::vector<double>(b.reali, b.reali + 8), (std::vector<double>{1, 2, 3, 4, 5, 0.0005, 7, 8}));
}

TEST_F(ElementRows, ElementOutsideTheObjectIsFatal) {
    geotest::Polilinea polyline(FourKinds());
    Take(polyline.o, kFourKindsEntries);
    dimtest::Dimensione dimension(10, {{0, 0}, {0.01, 0}});
    // The two numbers lie just outside the valid range of 1 to 4.
    for (const int32_t n : {0, 5}) {
        // A new recorder for each call, so that last() cannot return the message of the call
        // before.
        testsupport::FatalErrorRecorder fatal;
        ModificaElementiOggetto(*record, n, 1);
        EXPECT_EQ(fatal.last(), "ModificaOggettoDim_MOD_EPL") << n;
    }
    TerminateOggetto(record->objectBuilt);
    Take(dimension.o, 6 + 6);
    testsupport::FatalErrorRecorder fatal;
    // The dimension has two points, so 3 is the first number past its end. The expected message
    // differs from the polyline's, which shows that the object's type selects the check.
    ModificaElementiOggetto(*record, 3, 1);
    EXPECT_EQ(fatal.last(), "ModificaOggettoDim_MOD_EQU");
}

// ---- dimensions ------------------------------------------------------------------------------------

constexpr int32_t kTextRows[] = {12171, 12172, 12173, 12174};

std::vector<int32_t> WithText(std::vector<int32_t> labels, int32_t last = 12174) {
    // Takes the first three text labels and puts the given one last: WithText({12169, 12170},
    // 12191) yields 12169, 12170, 12171, 12172, 12173, 12191.
    labels.insert(labels.end(), std::begin(kTextRows), std::end(kTextRows) - 1);
    labels.push_back(last);
    return labels;
}

TEST_F(ElementRows, RowsOfADimensionPointDependOnItsKindAndPlace) {
    struct Case {
        int32_t kind;
        int32_t point;
        int32_t caption;
        std::vector<int32_t> labels;
    };
    // The row 12165 leads where a dimension value is shown: on points after the first for kinds 10
    // and 20, and even on point 1 for 30, 70 and 80. Kinds 40, 50 and 60 have no such row and
    // carry the text rows on their last point. Kinds 20 and 80 use their own labels for the two
    // coordinates.
    const Case cases[] = {
        {10, 1, 11961, {12169, 12170}},
        {10, 2, 11962, WithText({12165, 12169, 12170})},
        {20, 1, 11961, {12183, 12184}},
        {20, 3, 11962, WithText({12165, 12185, 12186})},
        {30, 1, 11962, WithText({12165, 12169, 12170})},
        {70, 2, 11962, WithText({12165, 12169, 12170})},
        {80, 1, 11962, WithText({12165, 12185, 12186})},
        {40, 1, 11962, {12169, 12170}},
        {40, 3, 11962, WithText({12169, 12170})},
        {50, 2, 11962, {12169, 12170}},
        {60, 3, 11962, WithText({12169, 12170}, 12191)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " point " << c.point);
        dimtest::Dimensione dimension(c.kind, {{0.0, 0.0}, {0.01, 0.5}, {0.03, 1.0}});
        Take(dimension.o, 6 + 9);
        ModificaElementiOggetto(*record, c.point, 1);
        EXPECT_EQ(Table().captionId, c.caption);
        EXPECT_EQ(Labels(), c.labels);
        LiberaTabelleProprieta(*record);
        TerminateOggetto(record->objectBuilt);
    }
}

// Point 3 is (0.03, 1.0) and point 2 is (0.01, 0.5). Kind 10 shows 0.03 - 0.01 = 0.02 and kind 20
// shows 1.0 - 0.5 = 0.5, whereas 30 and 70 show the x of the point itself and 80 its angle.
TEST_F(ElementRows, QuotaRowIsTheStepFromThePointBeforeOrThePointsOwnCoordinate) {
    struct Case {
        int32_t kind;
        double quota;
    };
    // Points (0.01, 0.5) then (0.03, 1.0): linear steps in x, angular ones in the angle.
    const Case cases[] = {{10, 0.02}, {20, 0.5}, {30, 0.03}, {70, 0.03}, {80, 1.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        dimtest::Dimensione dimension(c.kind, {{0.0, 0.0}, {0.01, 0.5}, {0.03, 1.0}});
        Take(dimension.o, 6 + 9);
        ModificaElementiOggetto(*record, 3, 1);
        EXPECT_NEAR(ValoreRealeRiga(Table(), 1), c.quota, kTol);
        EXPECT_EQ(Table().rows[0].flags, kRigaSolaLettura);
        LiberaTabelleProprieta(*record);
        TerminateOggetto(record->objectBuilt);
    }
}

// Reads point t of the record's dimension: its five reals and its text.
struct DimensionPoint {
    // The two coordinates (x and y, or radius and angle), then the two text shifts and the text
    // rotation.
    double values[5];
    int32_t characters;
    std::u16string text;
};
DimensionPoint ReadPoint(OggettoEspanso& o, int32_t t) {
    uint8_t head[kDimTestaElementoQuota] = {};
    uint8_t body[kDimCorpoElementoQuota] = {};
    // A copy of the point number, so that the caller's value is kept apart from the one handed to
    // the access call.
    int32_t position = t;
    AccessElemQU(o, position, head, body, 11);
    DimensionPoint point{};
    std::memcpy(point.values, body, sizeof point.values);
    // The text length is a single byte of the head. The text follows the five reals in the body,
    // at byte 40, as 16-bit characters.
    point.characters = head[9];
    point.text.assign(reinterpret_cast<const char16_t*>(body + 40), static_cast<size_t>(head[9]));
    return point;
}

TEST_F(ElementRows, LinearDimensionPointIsWrittenBackWithTextShiftsAndReplacementText) {
    dimtest::Dimensione dimension(10, {{0.0, 0.0}, {0.01, 0.002}, {0.03, 0.002}});
    Take(dimension.o, 6 + 9);
    // Row 1 is the computed value, 2 and 3 are x and y, 4 and 5 the text shifts, 6 the rotation
    // and 7 the text. Row 3 is left alone, so y must come back as 0.002.
    ModificaElementiOggetto(*record, 2, 1);
    ImpostaValoreRealeRiga(Table(), 1, 99.0); // the computed "Quota" is not written
    ImpostaValoreRealeRiga(Table(), 2, 0.015);
    ImpostaValoreRealeRiga(Table(), 4, 0.001);
    ImpostaValoreRealeRiga(Table(), 5, -0.002);
    ImpostaValoreRealeRiga(Table(), 6, 2 * kPi + 0.25);
    ImpostaValoreTestoRiga(Table(), 7, u"L = 15");
    ModificaElementiOggetto(*record, 2, 2);
    const DimensionPoint point = ReadPoint(record->objectBuilt, 2);
    EXPECT_NEAR(point.values[0], 0.015, kTol);
    EXPECT_NEAR(point.values[1], 0.002, kTol);
    EXPECT_NEAR(point.values[2], 0.001, kTol);
    EXPECT_NEAR(point.values[3], -0.002, kTol);
    EXPECT_NEAR(point.values[4], 0.25, kTol) << "the rotation is reduced to one turn";
    EXPECT_EQ(point.text, u"L = 15");
    EXPECT_EQ(point.characters, 6);
    // Filling the table again reads the text from the object rather than from the row that was
    // edited.
    ModificaElementiOggetto(*record, 2, 1);
    EXPECT_EQ(ValoreTestoRiga(Table(), 7), u"L = 15") << "the text comes back";
}

TEST_F(ElementRows, AngularPointKeepsItsRadiusUnlessTheNewOneIsPositive) {
    // The radii -0.5 and 0 are refused and leave 0.4 in place, while 0.7 is taken. The angle in
    // row 3 is written in each case, so a refused radius does not cancel the rest of the edit.
    for (const double radius : {-0.5, 0.0, 0.7}) {
        SCOPED_TRACE(radius);
        dimtest::Dimensione dimension(20, {{0.0, 0.0}, {0.4, 0.5}});
        Take(dimension.o, 6 + 6);
        ModificaElementiOggetto(*record, 2, 1);
        ImpostaValoreRealeRiga(Table(), 2, radius);
        ImpostaValoreRealeRiga(Table(), 3, -0.5);
        ModificaElementiOggetto(*record, 2, 2);
        const DimensionPoint point = ReadPoint(record->objectBuilt, 2);
        EXPECT_NEAR(point.values[0], radius > 0 ? radius : 0.4, kTol);
        EXPECT_NEAR(point.values[1], 2 * kPi - 0.5, kTol) << "the angle is brought into one turn";
        LiberaTabelleProprieta(*record);
        TerminateOggetto(record->objectBuilt);
    }
}

TEST_F(ElementRows, DimensionPointBindingsAreTheThreeEntriesAfterThePlacement) {
    dimtest::Dimensione dimension(10, {{0.0, 0.0}, {0.01, 0.0}, {0.03, 0.0}});
    Take(dimension.o, 6 + 9);
    std::vector<int32_t> expected = Entries();
    ModificaElementiOggetto(*record, 3, 1);
    // Point 3 owns entries 13 to 15: its x, its y and its text.
    EXPECT_EQ(Table().bindings[1].variabile, 13000);
    EXPECT_EQ(Table().bindings[2].variabile, 14000);
    EXPECT_EQ(Table().bindings[6].variabile, 15000);
    EXPECT_EQ(Table().bindings[3].variabile, 0) << "text shifts are not bound";
    // Row 7 is the text, which owns entry 15. That entry starts at index 3 * 14 = 42 of the flat
    // list, and the bindings of x and y before it must not move.
    Table().bindings[6] = LegameRiga{5, 0, 0};
    ModificaElementiOggetto(*record, 3, 2);
    expected[3 * 14] = 5;
    expected[3 * 14 + 1] = 0;
    expected[3 * 14 + 2] = 0;
    EXPECT_EQ(Entries(), expected);
}

// The first point of a radius or diameter dimension is the knee of its leader, drawn on the x
// axis: its y is shown read-only and kept, and its entry stays its own, so that the entries after
// it stay theirs. A leader draws its first point where it is: its y is taken.
TEST_F(ElementRows, TheKneeOfARadiusDimensionShowsItsYReadOnlyAndKeepsItsEntry) {
    struct Case {
        int32_t kind;
        bool taken;
    };
    for (const Case c : {Case{40, false}, Case{50, false}, Case{60, true}}) {
        SCOPED_TRACE(c.kind);
        dimtest::Dimensione dimension(c.kind, {{0.02, 0.003}, {0.03, 0.01}});
        Take(dimension.o, 6 + 6);
        const std::vector<int32_t> before = Entries();
        ModificaElementiOggetto(*record, 1, 1);
        ASSERT_EQ(Labels(), (std::vector<int32_t>{12169, 12170}));
        EXPECT_EQ((Flags()[1] & kRigaSolaLettura) != 0, !c.taken);
        EXPECT_NEAR(ValoreRealeRiga(Table(), 2), 0.003, kTol);
        // Point 1 owns entries 7 to 9: x and y (its text row is on the last point).
        EXPECT_EQ(Table().bindings[0].variabile, 7000);
        EXPECT_EQ(Table().bindings[1].variabile, 8000);
        // There is no computed row on this point, so x is row 1 and y is row 2. The new x is taken
        // for all three kinds, the new y only for kind 60.
        ImpostaValoreRealeRiga(Table(), 1, 0.025);
        ImpostaValoreRealeRiga(Table(), 2, 0.5);
        ModificaElementiOggetto(*record, 1, 2);
        const DimensionPoint point = ReadPoint(record->objectBuilt, 1);
        EXPECT_NEAR(point.values[0], 0.025, kTol);
        EXPECT_NEAR(point.values[1], c.taken ? 0.5 : 0.003, kTol);
        // Refusing the y must not drop its entry, or the codes of point 2 would slide forward by
        // one.
        EXPECT_EQ(Entries(), before);
        // The last point's text row still owns its own entry, the third of point 2.
        LiberaTabelleProprieta(*record);
        ModificaElementiOggetto(*record, 2, 1);
        ASSERT_EQ(Labels().back(), c.kind == 60 ? 12191 : 12174);
        // The text is on the last row. Its entry is 6 for the placement, 3 for point 1 and 3 for
        // point 2, which makes number 12 with the first code 12000.
        EXPECT_EQ(Table().bindings[static_cast<size_t>(Table().rowCount - 1)].variabile, 12000);
        LiberaTabelleProprieta(*record);
        TerminateOggetto(record->objectBuilt);
    }
}

} // namespace

namespace {

// The Properties command on a stored polyline: the dialog's element edits reach the module as one
// undo step, which undo takes back byte for byte.
class ElementRowsCommand : public modifytest::ModifyFixture {
  protected:
    void TearDown() override {
        // Frees the table while the record, which belongs to the base fixture, is still there.
        LiberaTabelleProprieta(record());
        ModifyFixture::TearDown();
    }
};

TEST_F(ElementRowsCommand, EditedElementIsStoredAsOneUndoStep) {
    geotest::Polilinea polyline(
        {{kElementoSegmento, {0.01, 0.0, 0.0}}, {kElementoArco, {0.01, 0.01, 0.0, 0.02, 0.0, 0.0}}},
        {0.1, 0.2, 0.0});
    const int32_t code = Add(polyline.o);
    // Drops the step of adding the polyline, so that the undo check at the end concerns the
    // command alone.
    EmptyUndo();
    const std::vector<uint8_t> before = Snapshot();
    Select({code});
    record().command = 110000;
    // Phase 1 prepares the properties of the selected object, including the element count. Phase 2
    // stores the result, so the element edits have to fall between the two.
    ModificaOggettoProprieta(document, *module, record(), 1);
    ASSERT_EQ(record().properties.elementCount, 2);
    ModificaElementiOggetto(record(), 2, 1);
    ImpostaValoreRealeRiga(record().properties.element, 5, 0.0125); // y2-y1 of the arc
    ModificaElementiOggetto(record(), 2, 2);
    // The table holds one element at a time, so element 2 is written back before element 1 fills
    // it. Element 1 is written without an edit to show that merely viewing it changes nothing.
    ModificaElementiOggetto(record(), 1, 1);
    ModificaElementiOggetto(record(), 1, 2);
    ModificaOggettoProprieta(document, *module, record(), 2);

    OggettoEspanso stored = Expand(code);
    Vettore3 start{};
    TestaElementoPL head{};
    double body[kMaxRealiElemento] = {};
    PolilineaGetElemKE(stored, 2, start, head, body);
    // Row 5 is the second body value, after three start rows, so the 0.01 at index 1 becomes
    // 0.0125 and the other five values stay.
    const std::vector<double> expected = {0.01, 0.0125, 0.0, 0.02, 0.0, 0.0};
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(body[i], expected[i], modifytest::kTol) << i;
    PolilineaGetElemKE(stored, 1, start, head, body);
    EXPECT_NEAR(body[0], 0.01, modifytest::kTol) << "the element only shown is unchanged";
    TerminateOggetto(stored);
    ExpectUndoRedo(before);
}

} // namespace

} // namespace element_rows_test
