/*
 * Tests the section geometry page in both directions and the check that guards it.
 * InputSezGeo_Memory copies the mask buffer into the shared element from ElemSezGeo() when called
 * with 2, deriving the vertices of parametric shapes, and copies the element back into the buffer
 * when called with 1. ControlSezGeo reports the faults of one page, with key 0 for the header and
 * the shape type for the others. The exchange tests reset the shared element first, because it
 * outlives a single test.
 */
#include "analysis/engine/masks/section_geometry_mask.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "analysis/engine/masks/mask_checks.h"
#include "analysis/engine/masks/mask_descriptor.h"
#include "analysis/engine/store/component_records.h"
#include "analysis/engine/store/error_list.h"
#include "analysis/engine/masks/tests/error_texts.h"
#include "analysis/engine/store/tests/engine_fixture.h"
#include "testsupport/fatal_recorder.h"

namespace section_geometry_mask_test {

namespace {

std::vector<std::string> Check(const SezGeoElement& element, int32_t key) {
    return pxrtest::CheckTexts([&](ErrorList& list) { ControlSezGeo(list, element, key); });
}

// Fills the parameters from the front and sets their count to match; the list must fit the
// element's array.
void SetParameters(SezGeoElement& element, std::initializer_list<double> values) {
    std::memcpy(element.dimensions, std::data(values), values.size() * sizeof(double));
    element.dimensionCount = static_cast<int32_t>(values.size());
}

// Byte 24 follows three doubles, so the count is an int32 laid over the storage of the fourth
// parameter. Call it after SetParameters, which would otherwise overwrite it.
void SetPolygonCount(SezGeoElement& element, int32_t nv) {
    std::memcpy(reinterpret_cast<uint8_t*>(element.dimensions) + 24, &nv, 4);
}

const std::string kTooManyVertices = "Il numero dei vertici dichiarato è minore di 3 o maggiore di 80";

// The key selects the page to check and the type goes into the element, so the two can differ, as
// in the header cases. The fill function is a plain pointer, so its lambdas cannot capture.
struct CheckCase {
    const char* what;
    int32_t key;
    int32_t type;
    void (*fill)(SezGeoElement&);
    std::vector<std::string> messages;
};

class SectionGeometryCheck : public pxrtest::EngineTest {};

TEST_F(SectionGeometryCheck, ReportsEachFaultOfThePage) {
    // Row numbers in the messages are parameter positions counted from 1. In the T, 0.0 is row 4
    // and the not-a-number is row 6, so the test for a positive value must also fail on a NaN; the
    // zeros in rows 1 and 2 are allowed. In the elliptic ring, row 5 is judged against row 3 (1.2
    // against 1.0, refused) and row 6 against row 4: 0.2 against 0.5 passes, 0.6 does not.
    const CheckCase cases[] = {
        {"no type chosen", 0, 0, [](SezGeoElement&) {}, {"Tipo sezione geometrica non selezionato o errato"}},
        {"header of a polygon", 0, 1001, [](SezGeoElement&) {}, {}},
        {"unknown type on the geometry page", 1, 1015, [](SezGeoElement&) {}, {"Tipo sezione sconosciuto"}},
        {"polygon of two vertices", 1001, 1001,
         [](SezGeoElement& e) {
             // Two points enclose no area, so the area and both moments fail before the vertex
             // count is reported.
             e.vertexCount = 2;
             e.vertices[0][0] = 0.0, e.vertices[1][0] = 1.0;
         },
         {"Area sezione negativa o nulla", "Momento d'inerzia Jxx negativo o nullo",
          "Momento d'inerzia Jyy negativo o nullo", kTooManyVertices}},
        {"square", 1001, 1001,
         [](SezGeoElement& e) {
             e.vertexCount = 4;
             const double square[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
             std::memcpy(e.vertices, square, sizeof square);
         },
         {}},
        {"polygon count from a file beyond the outline", 1001, 1001, [](SezGeoElement& e) { e.vertexCount = 5000; },
         {"Area sezione negativa o nulla", "Momento d'inerzia Jxx negativo o nullo",
          "Momento d'inerzia Jyy negativo o nullo", kTooManyVertices}},
        {"inscribed polygon of 100 vertices", 1008, 1008,
         [](SezGeoElement& e) {
             SetParameters(e, {0, 0, 1.0, 0});
             SetPolygonCount(e, 100);
         },
         {kTooManyVertices}},
        {"T with a zero and a not-a-number size", 1004, 1004,
         [](SezGeoElement& e) { SetParameters(e, {0, 0, 0.4, 0.0, 0.2, std::nan("")}); },
         {"Riga 4: assegnare un valore maggiore di zero", "Riga 6: assegnare un valore maggiore di zero"}},
        {"ring thicker than itself", 1011, 1011, [](SezGeoElement& e) { SetParameters(e, {0, 0, 0.5, 0.5}); },
         {"Riga 4: Il diametro esterno deve essere maggiore del diametro interno"}},
        {"elliptic ring", 1012, 1012, [](SezGeoElement& e) { SetParameters(e, {0, 0, 1.0, 0.5, 1.2, 0.2}); },
         {"Riga 5: Il diametro esterno deve essere maggiore del diametro interno"}},
        {"elliptic ring too thick both ways", 1012, 1012,
         [](SezGeoElement& e) { SetParameters(e, {0, 0, 1.0, 0.5, 1.2, 0.6}); },
         {"Riga 5: Il diametro esterno deve essere maggiore del diametro interno",
          "Riga 6: Il diametro esterno deve essere maggiore del diametro interno"}},
        {"shape without parameters", 1002, 1002, [](SezGeoElement&) {}, {"Errore"}},
    };
    for (const auto& c : cases) {
        // A fresh zeroed element for each case, so a case that fills nothing has no parameters and
        // no vertices.
        SezGeoElement element{};
        element.shapeType = c.type;
        c.fill(element);
        EXPECT_EQ(Check(element, c.key), c.messages) << c.what;
    }
}

// Holds one mask descriptor and its value buffer for each test, next to the shared element that
// the exchange reads and writes.
class SectionGeometryExchange : public pxrtest::EngineTest {
  protected:
    void SetUp() override {
        pxrtest::EngineTest::SetUp();
        ElemSezGeo() = {};
    }
    void TearDown() override {
        // The descriptor owns the buffer allocated by Page, so it is released here once the test
        // is over.
        FreeMaskValues(descriptor);
        pxrtest::EngineTest::TearDown();
    }
    // Makes an empty page of rows * rowSize bytes and returns its buffer. The previous buffer is
    // freed first, so pointers from an earlier Page call must not be used afterwards.
    uint8_t* Page(int32_t key, int32_t rows, int32_t rowSize, int32_t columns) {
        FreeMaskValues(descriptor);
        descriptor = {};
        descriptor.maskId = kMaskSezGeo;
        descriptor.key = key;
        descriptor.rows = rows;
        descriptor.rowSize = rowSize;
        descriptor.columns = columns;
        return AllocateMaskValues(descriptor, rows * rowSize);
    }
    MaskDescriptor descriptor{};
};

TEST_F(SectionGeometryExchange, ATChosenAndSizedStoresItsParametersAndVertices) {
    uint8_t* header = Page(0, 1, kSezGeoHeaderBytes, 13);
    const char16_t name[] = u"  T1 ";
    // Copies the five characters without the terminator (12 - 2 = 10 bytes). The blanks around T1
    // are there to show that the name is trimmed when stored.
    std::memcpy(header + 4, name, sizeof name - 2);
    const int32_t chosen = 1;
    // The shape flags are int32 values starting at byte 174, in the order of the types from 1001.
    // Index 3, at byte 186, is therefore type 1004. Byte 174 is not a multiple of 4, so the flags
    // are copied with memcpy and not accessed through an int32 pointer.
    std::memcpy(header + 174 + 4 * 3, &chosen, 4); // "Sezione a T"
    InputSezGeo_Memory(descriptor, 2);
    EXPECT_EQ(ElemSezGeo().shapeType, 1004);
    EXPECT_EQ(std::u16string(ElemSezGeo().name), u"T1");

    // The second page relies on the type stored by the header; its single row is six doubles, 6 *
    // 8 = 48 bytes.
    uint8_t* row = Page(1004, 1, 48, 6);
    const double parameters[6] = {0, 0, 0.4, 0.6, 0.2, 0.1};
    std::memcpy(row, parameters, sizeof parameters);
    InputSezGeo_Memory(descriptor, 2);
    const SezGeoElement& element = ElemSezGeo();
    EXPECT_EQ(element.dimensionCount, 6);
    // Only the parameters were entered; the eight corners of the T are computed while they are
    // stored.
    EXPECT_EQ(element.vertexCount, 8);
    EXPECT_DOUBLE_EQ(element.dimensions[3], 0.6);
    EXPECT_DOUBLE_EQ(element.vertices[3][0], 0.1);
    EXPECT_DOUBLE_EQ(element.vertices[3][1], 0.6);
    EXPECT_TRUE(Check(element, 1004).empty());

    // Back to the mask: the header shows the name and the T chosen, and nothing else.
    header = Page(0, 1, kSezGeoHeaderBytes, 13);
    InputSezGeo_Memory(descriptor, 1);
    int32_t flags[10];
    std::memcpy(flags, header + 174, sizeof flags);
    EXPECT_EQ(std::vector<int32_t>(flags, flags + 10), (std::vector<int32_t>{0, 0, 0, 1, 0, 0, 0, 0, 0, 0}));
}

TEST_F(SectionGeometryExchange, InscribedPolygonOfTooManyVerticesKeepsTheOldVertices) {
    ElemSezGeo().shapeType = 1008;
    // A marker: had the vertices been computed for the refused count, this value would have been
    // replaced.
    ElemSezGeo().vertices[0][0] = 42.0;
    // The row is 28 bytes long: three doubles and then the vertex count as an int32 at byte 24.
    uint8_t* row = Page(1008, 1, 28, 4);
    const double parameters[3] = {0, 0, 1.0};
    std::memcpy(row, parameters, sizeof parameters);
    const int32_t nv = 100;
    std::memcpy(row + 24, &nv, 4);
    InputSezGeo_Memory(descriptor, 2);
    // The count of 100 is stored although it exceeds 80, so that the check can find and report it.
    EXPECT_EQ(ElemSezGeo().vertexCount, 100);
    EXPECT_EQ(double{ElemSezGeo().vertices[0][0]}, 42.0);
    EXPECT_EQ(Check(ElemSezGeo(), 1008), std::vector<std::string>{kTooManyVertices});
}

TEST_F(SectionGeometryExchange, PolygonRowsGoBothWays) {
    // For a polygon the number of rows gives the vertex count, with x and y as two doubles in each
    // row.
    uint8_t* rows = Page(1001, 3, 16, 2);
    ElemSezGeo().shapeType = 1001;
    const double triangle[3][2] = {{0, 0}, {1, 0}, {0, 1}};
    std::memcpy(rows, triangle, sizeof triangle);
    InputSezGeo_Memory(descriptor, 2);
    EXPECT_EQ(ElemSezGeo().vertexCount, 3);
    // Clears the buffer, so the comparison succeeds only if the call with 1 writes the triangle
    // back.
    std::memset(rows, 0, sizeof triangle);
    InputSezGeo_Memory(descriptor, 1);
    EXPECT_EQ(std::memcmp(rows, triangle, sizeof triangle), 0);
}

TEST_F(SectionGeometryExchange, ConfirmingAFaultyPageKeepsTheDialogOpen) {
    InstallSezGeoMaskRoutines();
    ElemSezGeo().shapeType = 1001;
    // Two rows make a polygon with fewer than the three vertices required, so InputControl must
    // set refused to 1.
    Page(1001, 2, 16, 2);
    int32_t refused = 0;
    InputControl(descriptor, refused);
    EXPECT_EQ(refused, 1);
    // Removes the routines registered above, so that they do not stay in place for later tests.
    SetMaskRoutines(kMaskSezGeo, {});
}

} // namespace

} // namespace section_geometry_mask_test
