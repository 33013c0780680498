/*
 * Checks how boundary objects are packed into a fill and how CopySpe carries pairs of start and
 * end widths from one curve to another. The tests build small objects in memory, run the routine
 * and then compare raw bytes or the reals array with values worked out by hand. Fills need a
 * module inside a document, which the fixture creates, while the width tests work on free objects.
 * Misuse is expected to reach the fatal recorder, which therefore has to exist before the call
 * under test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "cad/engine/database/element_list.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/module_store.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/object_types.h"
#include "cad/engine/geometry/element_list_geometry.h"
#include "testsupport/fatal_recorder.h"

namespace element_list_geometry_test {

namespace {

// Owns one object from construction to scope end, so a test can leave early on a failed assertion
// without releasing it by hand.
struct Working {
    explicit Working(int32_t type) { CreateOggettoTipo(o, type); }
    ~Working() { TerminateOggetto(o); }
    // Adds one element at the end. The kind fills the first four header bytes, the other four stay
    // zero, and pos starts at 0 on each call, so the call order gives the element order.
    void Element(int32_t kind, std::vector<double> body) {
        uint8_t header[8] = {};
        std::memcpy(header, &kind, 4);
        int32_t pos = 0;
        AccessElemPL(o, pos, header, body.data(), 12);
    }
    void Reals(const std::vector<double>& r) {
        // The capacity is in bytes and at least 64, while numReali counts doubles. Three reals
        // need 24 bytes but get 64; ten need 80 and get 80.
        Reallocate(o.reali, std::max<int32_t>(64, static_cast<int32_t>(r.size() * 8)));
        o.dimReali = std::max<int32_t>(64, static_cast<int32_t>(r.size() * 8));
        std::memcpy(o.reali, r.data(), r.size() * 8);
        o.numReali = static_cast<int32_t>(r.size());
    }
    std::vector<double> Reals() const { return std::vector<double>(o.reali, o.reali + o.numReali); }
    OggettoEspanso o{};
};

class FillBoundary : public ::testing::Test {
  protected:
    void SetUp() override {
        Allocate(doc, static_cast<int32_t>(sizeof(RecordDocumento)));
        CreateDocumento(*doc);
        InsertNewModulo(*doc, module, kModuloDisegno, u"Pianta");
    }
    // The document's contents go first, because TerminateDocumento still reads the block that
    // Deallocate gives back. The module pointer is not released separately here.
    void TearDown() override {
        TerminateDocumento(*doc);
        Deallocate(doc);
    }
    RecordDocumento* doc = nullptr;
    RecordModulo* module = nullptr;
};

TEST_F(FillBoundary, CurvesEnterWithTheirFixedPartsAndPolylinesWithTheirElements) {
    Working fill(kTipoRiempimento), polyline(kTipoPolilinea), circle(kTipoCerchio);
    for (int32_t i = 0; i < 4; ++i)
        polyline.Element(kElementoSegmento, {1.0 * i, 1, 0});
    FillAddObject(*module, fill.o, polyline.o);
    const double radius = 2.5;
    std::memcpy(circle.o.fissa + 96, &radius, 8);
    FillAddObject(*module, fill.o, circle.o);

    uint8_t header[8] = {};
    std::vector<uint8_t> body(400);
    // Positions count from one, so 1 is the polyline and 2 the circle, in the order they were
    // added.
    int32_t pos = 1;
    AccessElemFI(fill.o, pos, header, body.data(), 11);
    int32_t words[2];
    std::memcpy(words, header, 8);
    EXPECT_EQ(words[0], kTipoPolilinea);
    // The fixed part takes 112 bytes, then come four 8-byte headers and four 24-byte bodies: 112 +
    // 32 + 96 = 240. The last 128 bytes are compared with the polyline's variable part below.
    EXPECT_EQ(words[1], 112 + 4 * 8 + 4 * 24);
    EXPECT_EQ(std::memcmp(body.data() + 112, polyline.o.variabile, 4 * 32), 0);
    pos = 2;
    AccessElemFI(fill.o, pos, header, body.data(), 11);
    std::memcpy(words, header, 8);
    EXPECT_EQ(words[0], kTipoCerchio);
    // A circle contributes its 112 fixed bytes and nothing after them.
    EXPECT_EQ(words[1], 112);
    EXPECT_EQ(std::memcmp(body.data(), circle.o.fissa, 112), 0);

    testsupport::FatalErrorRecorder recorder;
    Working point(kTipoPunto);
    FillAddObject(*module, fill.o, point.o);
    EXPECT_EQ(recorder.last(), "FillAddObject");
    // A tie to no object (read from a file) gives type 0 without a fatal report.
    recorder.clear();
    // Starting from -1 shows that the 0 was written by the call and not left over.
    int32_t type = -1;
    FillAssGetObject(*module, point.o, 5, type);
    EXPECT_EQ(type, 0);
    EXPECT_TRUE(recorder.empty()) << recorder.last();
}

TEST(CopySpe, WidthsFollowTheSegmentsOfAConvertedPiece) {
    Working source(kTipoPolilinea), target(kTipoPolilinea);
    source.Element(kElementoQSpline, {1, 1, 0, 2, 0, 0});
    source.Element(kElementoSegmento, {0, 0, 0});
    source.Reals({1, 3, 5, 6});
    std::vector<double> lengths;
    // Fifty segments take the place of the spline. Their lengths grow from 0.01 to 0.50, 12.75 in
    // total, so a width shared out by segment count instead of by length would fail.
    for (int32_t j = 0; j < 50; ++j) {
        const double l = 0.01 * (j + 1);
        target.Element(kElementoSegmento, {l, 0, 0});
        lengths.push_back(l);
    }
    target.Element(kElementoSegmento, {0, 0, 0});
    CopySpe(target.o, source.o);
    const std::vector<double> w = target.Reals();
    // Two widths for each of 51 segments: fifty from the spline and one for the plain segment that
    // follows it.
    ASSERT_EQ(w.size(), 102u);
    double total = 0;
    for (double l : lengths)
        total += l;
    double expected = 1;
    for (int32_t j = 0; j < 50; ++j) {
        EXPECT_NEAR(w[2 * j], expected, 1e-12);
        // The spline widens from 1 to 3, so a segment takes its share of 2 by length. The first
        // ends at 1 + 0.01 * 2 / 12.75, about 1.00157, and the next starts there.
        expected += lengths[j] * 2 / total;
        EXPECT_NEAR(w[2 * j + 1], expected, 1e-12);
    }
    EXPECT_NEAR(w[99], 3, 1e-12);
    EXPECT_EQ(w[100], 5);
    EXPECT_EQ(w[101], 6);
}

TEST(CopySpe, ZeroLengthPieceKeepsItsStartWidthAndOtherTypesCopyTwoReals) {
    Working source(kTipoPolilinea), target(kTipoPolilinea);
    source.Element(kElementoCSpline, {0, 0, 0, 0, 0, 0, 0, 0, 0});
    source.Reals({2, 4});
    for (int32_t j = 0; j < 50; ++j)
        target.Element(kElementoSegmento, {0, 0, 0});
    // The total length is zero here, so a share of length would be 0 / 0. The expected result is
    // the start width 2 throughout, with the end width 4 unused.
    CopySpe(target.o, source.o);
    for (double v : target.Reals())
        EXPECT_EQ(v, 2);

    Working circle(kTipoCerchio), arc(kTipoArcoCerchio);
    circle.Reals({0.5, 0.7});
    CopySpe(arc.o, circle.o);
    EXPECT_EQ(arc.Reals(), (std::vector<double>{0.5, 0.7}));
    circle.Reals({1, 2, 3});
    testsupport::FatalErrorRecorder recorder;
    CopySpe(arc.o, circle.o);
    EXPECT_EQ(recorder.last(), "CopySpe1");
    Working none(kTipoCerchio);
    // A source without reals leaves the target's widths as they were, and so does the refused
    // source with three values: the check below covers both calls.
    CopySpe(arc.o, none.o);
    EXPECT_EQ(arc.Reals(), (std::vector<double>{0.5, 0.7}));
}

} // namespace

namespace {

TEST(CopySpe, CurveWidthsRunAlongTheLengthsOfThePolylineElements) {
    Working line(kTipoRetta), polyline(kTipoPolilinea);
    line.Reals({1, 3});
    polyline.Element(kElementoSegmento, {1, 0, 0});
    polyline.Element(kElementoSegmento, {0, 3, 0});
    CopySpe(polyline.o, line.o);
    const std::vector<double> w = polyline.Reals();
    ASSERT_EQ(w.size(), 4u);
    // The lengths are 1 and 3, so the first segment takes a quarter of the growth from 1 to 3 and
    // ends at 1.5. The second starts there and reaches 3.
    EXPECT_NEAR(w[0], 1, 1e-12);
    EXPECT_NEAR(w[1], 1.5, 1e-12);
    EXPECT_NEAR(w[2], 1.5, 1e-12);
    EXPECT_NEAR(w[3], 3, 1e-12);
}

} // namespace

} // namespace element_list_geometry_test
