/*
 * Checks how a label's text border becomes a closed polyline, and how that polyline serves as a
 * fill boundary. Hooks replace the text layout and the attribute setup: the layout returns a
 * simple box and records its arguments in gSeen, so the tests know both what was asked and which
 * corners must come back. The fixture installs the hooks, creates a module with a text state and
 * restores everything afterwards. The tests then follow the border through RTestoBordo,
 * FillAddObject and FillAssGetObject.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "cad/engine/database/element_list.h"
#include "cad/engine/database/module_store.h"
#include "cad/engine/database/view_record.h"
#include "cad/engine/geometry/element_list_geometry.h"
#include "cad/engine/geometry/label_border.h"
#include "cad/engine/geometry/polyline_element.h"
#include "cad/engine/geometry/tests/text_objects.h"
#include "testsupport/fatal_recorder.h"

namespace label_border_test {

namespace {

using namespace texttest;

// What the stand-in layout saw, and the border it gives: a box n cells of the text state's cell
// width long and one height high, from (-0.5, -0.25), moved left by half its length for anchor 5.
struct Seen {
    int32_t calls = 0;
    int32_t attributes = 0;
    int32_t anchor = 0;
    int32_t n = 0;
    double height = 0;
    std::u16string text;
};
// Shared by the hooks and the tests, since the hooks get no argument that could carry it. SetUp
// resets it, so counts do not run on from one test to the next.
Seen gSeen;

// Copies the bytes instead of casting the pointer, so the offset need not be aligned for a double.
double Real(const uint8_t* grc, int32_t at) {
    double v;
    std::memcpy(&v, grc + at, 8);
    return v;
}

std::vector<Vettore3> StandInBorder(const uint8_t* grc, int32_t n, int32_t anchor) {
    const double w = n * Real(grc, kGRCTestoLarghezzaCella), h = Real(grc, kGRCTestoAltezza);
    // Anchor 5 centres the cells: with w = 6 the shift is -3 and the box runs from -3.5 to 3. The
    // extra 0.5 on the left makes the box lopsided, so a mirrored or wrongly shifted border shows
    // up.
    const double shift = anchor == 5 ? -w / 2 : 0;
    return {{shift - 0.5, -0.25, 0}, {shift + w, -0.25, 0}, {shift + w, h, 0}, {shift - 0.5, h, 0}};
}

void StandInLayout(uint8_t* grc, Vettore3* corners, const char16_t* text, int32_t n, int32_t anchor,
                   int32_t& count) {
    ++gSeen.calls;
    gSeen.anchor = anchor;
    gSeen.n = n;
    gSeen.height = Real(grc, kGRCTestoAltezza);
    gSeen.text.assign(text, text + n);
    const std::vector<Vettore3> border = StandInBorder(grc, n, anchor);
    // The caller's array must have room for four corners. They run round the box from the lower
    // left, which fixes the order of the polyline's segments.
    std::copy(border.begin(), border.end(), corners);
    count = 4;
}

void StandInAttributes(uint8_t*, OggettoEspanso&, int32_t code) {
    gSeen.attributes = code;
}

class LabelBorder : public ::testing::Test {
  protected:
    void SetUp() override {
        gSeen = Seen{};
        // The previous hooks are kept for TearDown, because they outlive the fixture and would
        // otherwise stay replaced for later tests.
        previousLayout = SetBordoTestoHook(StandInLayout);
        previousAttributes = SetAttributiOggettoHook(StandInAttributes);
        Allocate(doc, static_cast<int32_t>(sizeof(RecordDocumento)));
        CreateDocumento(*doc);
        InsertNewModulo(*doc, module, kModuloDisegno, u"Pianta");
        // Asserted, not merely expected: the lines below write through this pointer, so SetUp has
        // to stop here if the module is missing.
        ASSERT_NE(module, nullptr);
        ASSERT_NE(module->grc, nullptr);
        // Text heights stay drawing sizes: the style's zoom bit with the view's size switch on.
        const int32_t on = 1;
        std::memcpy(module->grc + kGRCAttributoDimensioni, &on, 4);
    }
    void TearDown() override {
        SetBordoTestoHook(previousLayout);
        SetAttributiOggettoHook(previousAttributes);
        TerminateDocumento(*doc);
        Deallocate(doc);
    }
    RecordDocumento* doc = nullptr;
    RecordModulo* module = nullptr;
    BordoTestoHook previousLayout = nullptr;
    AttributiOggettoHook previousAttributes = nullptr;
};

void ExpectNear(const Vettore3& a, const Vettore3& b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-12) << what;
    EXPECT_NEAR(a.y, b.y, 1e-12) << what;
    EXPECT_NEAR(a.z, b.z, 1e-12) << what;
}

TEST_F(LabelBorder, BorderBecomesAClosedPolylineThroughTheCornersInTheModule) {
    // A frame turned a quarter turn about z: the label's x axis runs along the module's y.
    const MatriceRotazione quarter{{0, 1, 0, -1, 0, 0, 0, 0, 1}};
    const Vettore3 origin{10, 20, 3};
    OggettoEspanso label, polyline;
    MakeLabel(label, u"ABC", 5, 2.0, origin, quarter);
    // Created without a type on purpose: RTestoBordo has to turn it into a polyline itself, as
    // checked below.
    CreateOggetto(polyline);
    RTestoBordo(*module, label, polyline);

    EXPECT_EQ(gSeen.calls, 1);
    EXPECT_EQ(gSeen.attributes, 2) << "switches from the view and the label's mode byte";
    EXPECT_EQ(gSeen.anchor, 5);
    EXPECT_EQ(gSeen.text, u"ABC");
    EXPECT_DOUBLE_EQ(gSeen.height, 2.0) << "the style's height times the size factor";

    ASSERT_EQ(polyline.tipo, kTipoPolilinea);
    EXPECT_EQ(polyline.fissa[kOffPolilineaChiusa], 1);
    const std::vector<Vettore3> points = SegmentPoints(polyline);
    // Four segments give five points, the start and the end of each segment. The last must fall on
    // the first, because the closing side is stored as a real segment.
    ASSERT_EQ(points.size(), 5u);
    ExpectNear(points.front(), points.back(), "closed: the segments add up to zero");
    // Computed from the text state after the call, so it relies on the state still holding the
    // cell width and height that the layout used.
    const std::vector<Vettore3> border = StandInBorder(module->grc, 3, 5);
    for (size_t i = 0; i < 4; ++i) {
        const Vettore3& c = border[i];
        // A quarter turn sends (x, y) to (-y, x), and then the origin is added. A corner at (-0.5,
        // -0.25) would land on (10.25, 19.5, 3).
        ExpectNear(points[i], {origin.x - c.y, origin.y + c.x, origin.z + c.z}, "corner in the module");
    }
    TerminateOggetto(label);
    TerminateOggetto(polyline);
}

TEST_F(LabelBorder, StyleOfTheTableIsTakenWhenTheLabelNamesOne) {
    const int32_t code = AddTextStyle(*module, Style(4.0), u"Grande");
    ASSERT_GT(code, 0);
    OggettoEspanso label, polyline;
    MakeLabel(label, u"X", 1, 0.5, {0, 0, 0}, Identity(), Style(1.0), code);
    CreateOggetto(polyline);
    RTestoBordo(*module, label, polyline);
    // The table style's height 4 times the size factor 0.5 gives 2. The label's own style of
    // height 1 would give 0.5, so the two sources cannot be confused.
    EXPECT_DOUBLE_EQ(gSeen.height, 2.0);
    // The border does not rewrite the label's own style.
    EXPECT_DOUBLE_EQ(GetAt<RecordStileTesto>(label.fissa + 128).hc, 1.0);

    // A reference the table lacks (a damaged file) is no fatal error: the label's own style serves.
    testsupport::FatalErrorRecorder recorder;
    // Overwrites the label's style reference with a code that is not in the table; the label's own
    // style further on in the fixed part is untouched.
    PutAt(label.fissa + 116, code + 7);
    RecordStileTesto style{};
    // The false result tells the caller that the table had no such style, yet the style passed in
    // is still filled from the label and usable.
    EXPECT_FALSE(StileTestoOggetto(*module, label, style, false));
    EXPECT_DOUBLE_EQ(style.hc, 1.0);
    RTestoBordo(*module, label, polyline);
    EXPECT_TRUE(recorder.empty()) << recorder.last();
    EXPECT_DOUBLE_EQ(gSeen.height, 0.5);
    TerminateOggetto(label);
    TerminateOggetto(polyline);
}

TEST_F(LabelBorder, WithoutALayoutRoutineTheBorderIsReportedAndEmpty) {
    SetBordoTestoHook(nullptr);
    OggettoEspanso label, polyline;
    MakeLabel(label, u"AB", 1);
    CreateOggetto(polyline);
    testsupport::FatalErrorRecorder recorder;
    RTestoBordo(*module, label, polyline);
    // Compares the whole list, so a second report from the same call would fail as well.
    EXPECT_EQ(recorder.names(), std::vector<std::string>{"RTestoBordo"});
    EXPECT_EQ(polyline.tipo, kTipoPolilinea);
    // The target is still a valid polyline, with no elements, so callers can go on to read or
    // release it.
    EXPECT_EQ(GetAt<int32_t>(polyline.fissa + kOffPolilineaNumElementi), 0);

    // A fill gets no boundary from it.
    OggettoEspanso fill;
    CreateOggettoTipo(fill, kTipoRiempimento);
    FillAddObject(*module, fill, label);
    // The number of boundaries stays 0: an empty border must not be stored as a boundary without
    // segments.
    EXPECT_EQ(GetAt<int32_t>(fill.fissa + 104), 0);
    TerminateOggetto(fill);
    TerminateOggetto(label);
    TerminateOggetto(polyline);
}

TEST_F(LabelBorder, LabelEntersAFillAsThePolylineOfItsBorder) {
    OggettoEspanso label, fill;
    MakeLabel(label, u"Nord", 1, 1.0, {1, 2, 0});
    CreateOggettoTipo(fill, kTipoRiempimento);
    FillAddObject(*module, fill, label);
    ASSERT_EQ(GetAt<int32_t>(fill.fissa + 104), 1);

    uint8_t header[8] = {};
    // Room for exactly 240 bytes: the fixed part of 112 and four segments with 8 bytes of header
    // and 24 of body each.
    std::vector<uint8_t> body(112 + 4 * 32);
    int32_t position = 1;
    AccessElemFI(fill, position, header, body.data(), 11);
    EXPECT_EQ(GetAt<int32_t>(header), kTipoPolilinea);
    EXPECT_EQ(GetAt<int32_t>(header + 4), 112 + 4 * 8 + 4 * 24);
    EXPECT_EQ(GetAt<int32_t>(body.data() + 96), 4) << "four segments";
    const Vettore3 first = StandInBorder(module->grc, 4, 1)[0];
    // Anchor 1 leaves the box unshifted, so its first corner (-0.5, -0.25) lands on (0.5, 1.75)
    // after adding the label's origin (1, 2).
    ExpectNear(GetAt<Vettore3>(body.data()), {1 + first.x, 2 + first.y, 0}, "starts on the first corner");
    TerminateOggetto(label);
    TerminateOggetto(fill);
}

TEST_F(LabelBorder, AssociativeFillReadsALabelBackAsItsBorderPolyline) {
    OggettoEspanso label;
    MakeLabel(label, u"Sud", 1, 1.0, {5, 5, 0});
    const int32_t code = Store(*module, label);

    OggettoEspanso record;
    CreateOggetto(record);
    int32_t type = 0;
    FillAssGetObject(*module, record, code, type);
    // The type names the stored object, a label, while the record already holds the polyline made
    // from it. Callers must not take one for the other.
    EXPECT_EQ(type, kTipoScritta);
    ASSERT_EQ(record.tipo, kTipoPolilinea);
    const std::vector<Vettore3> points = SegmentPoints(record);
    const std::vector<Vettore3> border = StandInBorder(module->grc, 3, 1);
    ASSERT_EQ(points.size(), 5u);
    for (size_t i = 0; i < 4; ++i)
        ExpectNear(points[i], {5 + border[i].x, 5 + border[i].y, 0}, "border corner");

    // The record goes on serving: a curve read into it afterwards comes back as it is.
    OggettoEspanso circle;
    CreateOggettoTipo(circle, kTipoCerchio);
    PutAt(circle.fissa + kOffMatrice, Identity());
    PutAt(circle.fissa + 96, 1.5);
    const int32_t circleCode = Store(*module, circle);
    // The record is passed in again without being cleared, so the call has to replace the polyline
    // left from the label.
    FillAssGetObject(*module, record, circleCode, type);
    EXPECT_EQ(type, kTipoCerchio);
    // Offset 96 held the number of segments while the record was a polyline. Reading 1.5 there
    // shows that the circle's own data has taken its place.
    EXPECT_DOUBLE_EQ(GetAt<double>(record.fissa + 96), 1.5);
    TerminateOggetto(record);
}

} // namespace

} // namespace label_border_test
