/*
 * Checks the borders, line positions and cached boxes of labels and multi-line texts against
 * measurements taken from the same view. The measuring helpers take no style: they use the text
 * state that LimitiLabel or LimitiTesto last left in the view, so an object has to be measured
 * first and its strings afterwards. Corners and line origins are in the object's own frame, and
 * the tests on stored objects add the frame's origin to reach module coordinates. Expected
 * positions come from splitting the anchor code into a horizontal and a vertical fraction.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "cad/engine/database/module_store.h"
#include "cad/engine/database/view_record.h"
#include "cad/engine/geometry/element_list_geometry.h"
#include "cad/engine/geometry/label_border.h"
#include "cad/engine/geometry/polyline_element.h"
#include "cad/engine/geometry/tests/text_objects.h"
#include "cad/engine/database/box.h"
#include "cad/engine/database/extents.h"
#include "cad/engine/render/extents_compute.h"
#include "cad/engine/render/pen_state.h"
#include "cad/engine/render/render_init.h"
#include "cad/engine/render/tests/render_fixture.h"
#include "cad/engine/render/text_extents.h"
#include "cad/engine/render/text_layout.h"
#include "testsupport/fatal_recorder.h"

namespace text_extents_test {

namespace {

using namespace texttest;
using rendertest::Field;
using rendertest::SetField;

struct Box2 {
    double x0, y0, x1, y1;
};

// Seeds the box from p[0], so n must be at least 1; z is ignored.
Box2 BoxOf(const Vettore3* p, int32_t n) {
    Box2 b{p[0].x, p[0].y, p[0].x, p[0].y};
    for (int32_t i = 1; i < n; ++i) {
        b.x0 = std::min(b.x0, p[i].x), b.y0 = std::min(b.y0, p[i].y);
        b.x1 = std::max(b.x1, p[i].x), b.y1 = std::max(b.y1, p[i].y);
    }
    return b;
}

// A drawing module whose view record draws into a raster context at one world unit per pixel,
// keeping text heights as drawing sizes.
class TextExtents : public ::testing::Test {
  protected:
    void SetUp() override {
        CreateDocumento(document);
        InsertNewModulo(document, module, kModuloDisegno, u"Testi");
        // The lines below reach through module, so a failed insertion has to leave SetUp here.
        // TearDown still runs in that case.
        ASSERT_NE(module, nullptr);
        grc = module->grc;
        dc = CreateRasterDC(rendertest::kSide, rendertest::kSide);
        SetDeviceGRC(grc, dc, 0);
        rendertest::SetWindow(grc, rendertest::kSide, rendertest::kSide);
        const double origin[3] = {0.0, 0.0, rendertest::kPixel};
        SetVistaGRC(grc, origin, 11);
        SetField<int32_t>(grc, kGRCAttributoDimensioni, 1);
    }
    void TearDown() override {
        // The view was given dc in SetUp, so the document holding that view goes first and the
        // context is deleted after it.
        TerminateDocumento(document);
        DeleteDC(dc);
    }

    // With the text state LimitiLabel or LimitiTesto left and its font selected: the box of a
    // string, and the text margin (what widening adds on each side).
    Box2 StringBox(const std::u16string& s) {
        // The font is selected only between CreatePenText and DeletePenText, so both measurements
        // have to lie inside that pair.
        PennaTesto pen;
        CreatePenText(grc, pen);
        Vettore3 box[2], wide[2];
        StringToBox(grc, box, s.data(), static_cast<int32_t>(s.size()), 0);
        StringToBox(grc, wide, s.data(), static_cast<int32_t>(s.size()), 1);
        DeletePenText(grc, pen);
        // Side effect the callers rely on: margin belongs to the string state of the latest
        // StringBox call. A box starting at 0 whose widened form starts at -0.2 gives 0.2.
        margin = box[0].x - wide[0].x;
        return {box[0].x, box[0].y, box[1].x, box[1].y};
    }
    // The vector has kMaxAngoliBordo slots whatever the string; only the first count of them are
    // filled.
    std::vector<Vettore3> Bordo(const std::u16string& s, int32_t anchor, int32_t& count) {
        std::vector<Vettore3> corners(kMaxAngoliBordo);
        PennaTesto pen;
        CreatePenText(grc, pen);
        StringToBordo(grc, corners.data(), s.data(), static_cast<int32_t>(s.size()), anchor, count);
        DeletePenText(grc, pen);
        return corners;
    }
    std::vector<Vettore3> Origins(OggettoEspanso& text) {
        // The text's style and font, as the drawing of its lines has them.
        Vettore3 scratch[3 * kMaxAngoliBordo];
        // Called for the text state it leaves behind; the corners are thrown away. The scratch
        // array has room for three lines, so a text passed here must not have more.
        int32_t count = 0;
        LimitiTesto(*module, text, scratch, count);
        // TestoPosizioniCaratteri gets no length, so the vector is sized from the text's own line
        // count beforehand.
        std::vector<Vettore3> origins(static_cast<size_t>(TestoNumeroRighe(text)));
        PennaTesto pen;
        CreatePenText(grc, pen);
        TestoPosizioniCaratteri(grc, text, origins.data());
        DeletePenText(grc, pen);
        return origins;
    }

    RecordDocumento document{};
    RecordModulo* module = nullptr;
    uint8_t* grc = nullptr;
    HDC dc = 0;
    // Written by StringBox and stale until it has run for the style under test.
    double margin = 0;
};

TEST_F(TextExtents, LabelBorderIsTheBorderOfItsStringAtItsAnchor) {
    for (const int8_t anchor : {1, 5, 9}) {
        SCOPED_TRACE(anchor);
        OggettoEspanso label;
        // The origin {7, 8, 0} must not show up in the corners: they are laid out around the
        // label's own zero point, as the comparison with a bare string's border below requires.
        MakeLabel(label, u"Quota", anchor, 2.0, {7, 8, 0});
        Vettore3 corners[kMaxAngoliBordo];
        int32_t count = 0;
        LimitiLabel(*module, label, corners, count);
        ASSERT_EQ(count, 4);
        EXPECT_DOUBLE_EQ(Field<double>(grc, kGRCTestoAltezza), 2.0) << "height 1 times the size factor 2";
        int32_t expectedCount = 0;
        // Works only after LimitiLabel, which has left the label's height of 2 and its font in the
        // view.
        const std::vector<Vettore3> expected = Bordo(u"Quota", anchor, expectedCount);
        EXPECT_EQ(expectedCount, 4);
        for (int32_t i = 0; i < 4; ++i) {
            EXPECT_NEAR(corners[i].x, expected[i].x, 1e-12);
            EXPECT_NEAR(corners[i].y, expected[i].y, 1e-12);
            EXPECT_EQ(corners[i].z, 0.0);
        }
        // The border lies around the string's box with the margin, placed by the anchor.
        const Box2 box = StringBox(u"Quota");
        const Box2 border = BoxOf(corners, count);
        // Integer division is intended. Codes run up each column and then to the next column on
        // the right: 1 gives (0, 0), lower left; 5 gives 4 / 3 = 1 and 7 % 3 = 1, so (0.5, 0.5),
        // the centre; 9 gives (1, 1), upper right.
        const double hf = 0.5 * ((anchor - 1) / 3), vf = 0.5 * ((anchor + 2) % 3);
        EXPECT_GT(box.x1 - box.x0, 0.0);
        EXPECT_NEAR(border.x1 - border.x0, box.x1 - box.x0 + 2 * margin, 1e-9);
        EXPECT_NEAR(border.y1 - border.y0, 2.0, 1e-9);
        // The anchor is taken on the unwidened box, so the margin is added back before the
        // fraction of the width. With code 9 the string's right edge is at 0 and the border's at
        // +margin.
        EXPECT_NEAR(border.x0 + margin + hf * (box.x1 - box.x0), 0.0, 1e-9);
        EXPECT_NEAR(border.y0 + vf * 2.0, 0.0, 1e-9);
        TerminateOggetto(label);
    }
}

TEST_F(TextExtents, LabelTakesItsTableStyleIntoItsOwnRecord) {
    RecordStileTesto diagonal = Style(3.0);
    diagonal.PH = 50; // characters rise half a height each: a six-corner border
    const int32_t code = AddTextStyle(*module, diagonal, u"Diagonale");
    OggettoEspanso label;
    // The label is built with a style of height 1 but refers to the table style of height 3, so a
    // height of 3 in its record can only have come from the table.
    MakeLabel(label, u"abc", 1, 1.0, {0, 0, 0}, Identity(), Style(1.0), code);
    Vettore3 corners[kMaxAngoliBordo];
    int32_t count = 0;
    LimitiLabel(*module, label, corners, count);
    EXPECT_EQ(count, 6);
    // Read after LimitiLabel, because that call is what writes the table's style into the object's
    // fixed part.
    const RecordStileTesto own = GetAt<RecordStileTesto>(label.fissa + 128);
    EXPECT_DOUBLE_EQ(own.hc, 3.0);
    EXPECT_EQ(own.PH, 50);
    // Three characters rising by half of 3 each: the border spans two steps plus one height.
    const Box2 border = BoxOf(corners, count);
    EXPECT_NEAR(border.y1 - border.y0, 2 * 1.5 + 3.0, 1e-9);
    TerminateOggetto(label);
}

TEST_F(TextExtents, LinesAreAlignedAndTheBlockAnchoredForEveryAnchorCode) {
    const std::vector<std::u16string> lines{u"AB", u"ABCDEFG", u"i"};
    for (int8_t anchor = 1; anchor <= 9; ++anchor) {
        SCOPED_TRACE(anchor);
        OggettoEspanso text;
        // The line step of 1.5 exceeds the text height of 1, so the block of three lines is 1 + 2
        // * 1.5 = 4 high. Code 5 then puts it between -2 and 2.
        MakeText(text, lines, anchor, 0.0, 1.5);
        const std::vector<Vettore3> origins = Origins(text);
        ASSERT_EQ(origins.size(), 3u);
        const double hf = 0.5 * ((anchor - 1) / 3), vf = 0.5 * ((anchor + 2) % 3);
        // Inverted limits, so that the first line replaces all four values.
        Box2 block{1e300, 1e300, -1e300, -1e300};
        for (size_t i = 0; i < lines.size(); ++i) {
            // Origins has just left the text's state in the view, which is what StringBox measures
            // with.
            const Box2 b = StringBox(lines[i]);
            const double x0 = origins[i].x + b.x0, x1 = origins[i].x + b.x1;
            // Each line's anchor point lies on the same vertical: left, centre or right aligned.
            EXPECT_NEAR(x0 + hf * (x1 - x0), 0.0, 1e-9) << "line " << i;
            if (i > 0) {
                EXPECT_NEAR(origins[i - 1].y - origins[i].y, 1.5, 1e-9) << "lines go down by the step";
            }
            block = {std::min(block.x0, x0), std::min(block.y0, origins[i].y + b.y0), std::max(block.x1, x1),
                     std::max(block.y1, origins[i].y + b.y1)};
            EXPECT_EQ(origins[i].z, 0.0);
        }
        // The lines share one alignment, so the block's horizontal anchor follows from the checks
        // above. The vertical one is independent: it fails if the first line alone were anchored
        // instead of the whole block.
        EXPECT_NEAR(block.x0 + hf * (block.x1 - block.x0), 0.0, 1e-9);
        EXPECT_NEAR(block.y0 + vf * (block.y1 - block.y0), 0.0, 1e-9);
        TerminateOggetto(text);
    }
}

TEST_F(TextExtents, TwoCentredLinesSitAboutTheOrigin) {
    OggettoEspanso text;
    MakeText(text, {u"Sezione", u"A-A"}, 5, 0.0, 2.0);
    const std::vector<Vettore3> origins = Origins(text);
    ASSERT_EQ(origins.size(), 2u);
    const Box2 a = StringBox(u"Sezione"), b = StringBox(u"A-A");
    // Half the sum of the box edges is the string's middle, so each line is centred by its own
    // width and not by that of the wider one.
    EXPECT_NEAR(origins[0].x + (a.x0 + a.x1) / 2, 0.0, 1e-9);
    EXPECT_NEAR(origins[1].x + (b.x0 + b.x1) / 2, 0.0, 1e-9);
    // Height 1, step 2: the block runs from one line's bottom to the other's top, centred on 0.
    EXPECT_NEAR(origins[0].y + a.y1, 1.5, 1e-9);
    EXPECT_NEAR(origins[1].y + b.y0, -1.5, 1e-9);
    TerminateOggetto(text);
}

TEST_F(TextExtents, TextBorderHasTheCornersOfEachLineInLineOrder) {
    struct Case {
        const char* name;
        uint8_t modeBits; // added to the style's mode byte
    };
    // Negative steps put the characters left of the line's origin: the corners must follow.
    const Case cases[] = {{"plain", 0}, {"characters stepping leftwards", 0x40}};
    const std::vector<std::u16string> lines{u"Uno", u"Due due", u"Tre"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordStileTesto style = Style(1.0);
        style.MD |= c.modeBits;
        OggettoEspanso text;
        MakeText(text, lines, 7, 0.5, 2.5, 1.0, style);
        Vettore3 corners[3 * kMaxAngoliBordo];
        int32_t count = 0;
        LimitiTesto(*module, text, corners, count);
        ASSERT_EQ(count, 12);
        // Has to be read before Origins, which runs LimitiTesto again. Laying out the lines must
        // not leave another anchor code in the view.
        EXPECT_EQ(Field<int32_t>(grc, kGRCTestoAncora), 7) << "the anchor code is given back";
        const std::vector<Vettore3> origins = Origins(text);
        for (size_t i = 0; i < lines.size(); ++i) {
            const Box2 b = StringBox(lines[i]);
            const Box2 border = BoxOf(corners + 4 * i, 4);
            // The margin widens a border along x only, so the y comparisons below have none.
            // StringBox has refreshed margin for this line just above.
            EXPECT_NEAR(border.x0, origins[i].x + b.x0 - margin, 1e-9) << "line " << i;
            EXPECT_NEAR(border.x1, origins[i].x + b.x1 + margin, 1e-9) << "line " << i;
            EXPECT_NEAR(border.y0, origins[i].y + b.y0, 1e-9) << "line " << i;
            EXPECT_NEAR(border.y1, origins[i].y + b.y1, 1e-9) << "line " << i;
        }
        TerminateOggetto(text);
    }
}

TEST_F(TextExtents, EmptyLinesKeepTheirCornersAndATextWithoutTableHasNone) {
    OggettoEspanso text;
    MakeText(text, {u"A", u"", u"B"}, 1, 0.0, 1.5);
    Vettore3 corners[3 * kMaxAngoliBordo];
    int32_t count = 0;
    LimitiTesto(*module, text, corners, count);
    // The empty middle line still gives four corners, 3 * 4 = 12. If it were dropped, the corners
    // of later lines would no longer start at 4 * i.
    EXPECT_EQ(count, 12);
    TerminateOggetto(text);

    OggettoEspanso bare;
    CreateOggettoTipo(bare, kTipoTesto);
    PutAt(bare.fissa + kOffMatrice, Identity());
    PutAt(bare.fissa + 152, Style());
    // Preset to -1 so that the 0 below shows that LimitiTesto wrote the count itself.
    count = -1;
    LimitiTesto(*module, bare, corners, count);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(TestoNumeroRighe(bare), 0);
    TerminateOggetto(bare);
}

TEST_F(TextExtents, DamagedLineTablesAreReadOnlyWithinTheText) {
    struct Case {
        const char* name;
        int32_t characters, table, lines, recordSize;
        int32_t expectedLines;
    };
    // Two lines "AB" and "CD": 8 character bytes, then a 4 + 8 + 4 byte table.
    const Case cases[] = {
        {"sound", 8, 16, 2, 2, 2},
        {"table beyond the variable part", 8, 4000, 2, 2, 0},
        {"negative character bytes", -8, 16, 2, 2, 0},
        {"line count beyond the table", 8, 16, 1000000, 2, 0},
        {"record size leaping out of the table", 8, 16, 2, 4000, 1},
        {"no lines", 8, 4, 0, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OggettoEspanso text;
        MakeText(text, {u"AB", u"CD"}, 1, 0.0, 1.5);
        // Overwrites the stored sizes while the buffer stays as MakeText left it. The characters
        // "ABCD" take 4 * 2 = 8 bytes, so the table begins at variabile + 8 with the line count,
        // followed at + 12 by the record size.
        PutAt(text.fissa + kOffTestoCaratteri, c.characters);
        PutAt(text.fissa + kOffTestoTabella, c.table);
        PutAt(text.variabile + 8, c.lines);
        PutAt(text.variabile + 12, c.recordSize);
        // Callers size their buffers from this number, so it must drop to the lines that can
        // really be read. With the oversized record the first line is still inside the table and
        // the second is not, hence 1.
        EXPECT_EQ(TestoNumeroRighe(text), c.expectedLines);
        // At least one line's room, so that LimitiTesto gets a real buffer even when no line is
        // readable.
        std::vector<Vettore3> corners(static_cast<size_t>(kMaxAngoliBordo * std::max(1, c.expectedLines)));
        int32_t count = 0;
        LimitiTesto(*module, text, corners.data(), count);
        EXPECT_EQ(count, 4 * c.expectedLines);
        TerminateOggetto(text);
    }
}

TEST_F(TextExtents, LabelBorderPolylineFollowsTheLaidOutBorderOnceTheRendererIsStarted) {
    // InitRenderer changes process-wide services and hooks. The previous ones are kept here and
    // put back at the end of the test, for the tests that follow.
    const ServiziVistaGRC services = GetServiziVistaGRC();
    const BordoTestoHook layout = SetBordoTestoHook(nullptr);
    const AttributiOggettoHook attributes = SetAttributiOggettoHook(nullptr);
    InitRenderer();

    const Vettore3 origin{30, 40, 0};
    OggettoEspanso label, polyline;
    MakeLabel(label, u"Pilastro P1", 5, 1.5, origin);
    CreateOggetto(polyline);
    testsupport::FatalErrorRecorder recorder;
    RTestoBordo(*module, label, polyline);
    EXPECT_TRUE(recorder.empty()) << recorder.last();

    ASSERT_EQ(GetAt<int32_t>(polyline.fissa + kOffPolilineaNumElementi), 4);
    // Equal first and last points mean that the four segments close into a ring.
    const std::vector<Vettore3> points = SegmentPoints(polyline);
    EXPECT_NEAR(points.front().x, points.back().x, 1e-9);
    EXPECT_NEAR(points.front().y, points.back().y, 1e-9);
    // The corners of the border laid out with the text state the border left in the view.
    Vettore3 corners[kMaxAngoliBordo];
    int32_t count = 0;
    // Uses the text state that RTestoBordo left in the view, so nothing may lay out other text in
    // between. 11 is the string's length and 5 the label's anchor code.
    BordoTestoVista(grc, corners, u"Pilastro P1", 11, 5, count);
    ASSERT_EQ(count, 4);
    for (int32_t i = 0; i < 4; ++i) {
        // Adding the origin is enough because the label's frame only translates.
        EXPECT_NEAR(points[static_cast<size_t>(i)].x, origin.x + corners[i].x, 1e-9);
        EXPECT_NEAR(points[static_cast<size_t>(i)].y, origin.y + corners[i].y, 1e-9);
    }
    // Keeps the comparison from passing on a border collapsed to a point.
    EXPECT_GT(corners[1].x - corners[0].x, 0.0);

    // A label entered into a fill gives that border as its boundary.
    OggettoEspanso fill;
    CreateOggettoTipo(fill, kTipoRiempimento);
    FillAddObject(*module, fill, label);
    EXPECT_EQ(GetAt<int32_t>(fill.fissa + 104), 1);
    TerminateOggetto(fill);
    TerminateOggetto(label);
    TerminateOggetto(polyline);

    SetBordoTestoHook(layout);
    SetAttributiOggettoHook(attributes);
    SetServiziVistaGRC(services);
}

} // namespace

// The cached box of a stored label or text is the box of its border corners placed by its
// frame; a module whose view has no device context yet cannot measure them, so their box stays
// invalid (the small cube around the origin) until the view has one.
class TextObjectExtents : public TextExtents {
  protected:
    Limiti BoxAt(int32_t position) {
        // Brings the stored box up to date first; the copy below then stays as it is when the
        // module changes later.
        LimitiOggetto(document, *module, position);
        Limiti head;
        std::memcpy(&head, BoxElementData(module->oggetti, position), sizeof head);
        return head;
    }
    // Only shifts the box, so it fits frames without rotation or scale.
    static Box2 Placed(const Vettore3* corners, int32_t n, const Vettore3& origin) {
        const Box2 b = BoxOf(corners, n);
        return {b.x0 + origin.x, b.y0 + origin.y, b.x1 + origin.x, b.y1 + origin.y};
    }
    static void ExpectBox(const Limiti& box, const Box2& expected) {
        EXPECT_NEAR(box.minimo[0], expected.x0, 1e-9);
        EXPECT_NEAR(box.minimo[1], expected.y0, 1e-9);
        EXPECT_NEAR(box.massimo[0], expected.x1, 1e-9);
        EXPECT_NEAR(box.massimo[1], expected.y1, 1e-9);
    }
};

TEST_F(TextObjectExtents, LabelAndTextBoxesAreTheirBordersInTheModule) {
    const Vettore3 at{40, -5, 0};
    OggettoEspanso label;
    MakeLabel(label, u"Sezione A", 5, 2.0, at);
    Vettore3 labelCorners[kMaxAngoliBordo];
    int32_t labelCount = 0;
    // Measured before Store; from then on the test reaches the label only through its position in
    // the module.
    LimitiLabel(*module, label, labelCorners, labelCount);
    Store(*module, label);
    // The object stored last is at position count.
    ExpectBox(BoxAt(module->oggetti.count), Placed(labelCorners, labelCount, at));

    OggettoEspanso text;
    MakeText(text, {u"Trave", u"IPE 300", u"L = 6 m"}, 1, 0, 1.5);
    Vettore3 textCorners[3 * kMaxAngoliBordo];
    int32_t textCount = 0;
    LimitiTesto(*module, text, textCorners, textCount);
    ASSERT_EQ(textCount, 12);
    Store(*module, text);
    const Limiti box = BoxAt(module->oggetti.count);
    ExpectBox(box, Placed(textCorners, textCount, {0, 0, 0}));
    EXPECT_NEAR(box.massimo[1] - box.minimo[1], 4.0, 1e-9) << "three lines of height 1, each 1.5 below the last";
}

TEST_F(TextObjectExtents, WithoutADeviceContextTheBoxWaitsForOne) {
    // Takes the context away before the label is stored, so the first box is requested from a view
    // that cannot measure.
    SetDeviceGRC(grc, 0, 0);
    testsupport::FatalErrorRecorder fatal;
    OggettoEspanso label;
    MakeLabel(label, u"Pilastro", 1, 1.0, {3, 4, 0});
    Store(*module, label);
    const int32_t position = module->oggetti.count;
    const Limiti before = BoxAt(position);
    EXPECT_TRUE(fatal.empty());
    EXPECT_EQ(before.tick, 0) << "left invalid";
    EXPECT_LT(before.massimo[0] - before.minimo[0], 1.0) << "only the small cube at the origin";

    SetDeviceGRC(grc, dc, 0);
    // The same stored object is asked again without being changed: an invalid box must be computed
    // anew once a context is there, not kept.
    const Limiti after = BoxAt(position);
    EXPECT_NE(after.tick, 0);
    OggettoEspanso again;
    MakeLabel(again, u"Pilastro", 1, 1.0, {3, 4, 0});
    Vettore3 corners[kMaxAngoliBordo];
    int32_t count = 0;
    LimitiLabel(*module, again, corners, count);
    TerminateOggetto(again);
    ExpectBox(after, Placed(corners, count, {3, 4, 0}));
    // Code 1 puts the border's bottom at 0 in the label's frame, and the frame's origin is at y =
    // 4.
    EXPECT_NEAR(after.minimo[1], 4.0, 1e-9) << "anchored at the bottom on the origin";
}

// A label at size factor 0 is a legal (null) object and a damaged style may hold any height:
// such texts have no border, no box beyond their origin and never reach the layout's fatal
// error.
TEST_F(TextObjectExtents, TextsWithoutASizeHaveNoBorder) {
    InitRenderer();
    testsupport::FatalErrorRecorder fatal;
    const double nan = std::nan("");
    struct Case {
        double factor, height;
    };
    // The heights come to 0, -2, 0 and twice NaN. NaN fails every ordered comparison, so a guard
    // written as height <= 0 would let it through, while one asking for height > 0 rejects it.
    for (const Case c : {Case{0.0, 1.0}, Case{-2.0, 1.0}, Case{1.0, 0.0}, Case{1.0, nan}, Case{nan, 1.0}}) {
        SCOPED_TRACE(testing::Message() << c.factor << " x " << c.height);
        OggettoEspanso label;
        MakeLabel(label, u"Trave", 5, c.factor, {2, 3, 0}, Identity(), Style(c.height));
        Vettore3 corners[kMaxAngoliBordo];
        int32_t count = -1;
        LimitiLabel(*module, label, corners, count);
        EXPECT_EQ(count, 0);

        OggettoEspanso border;
        CreateOggetto(border);
        RTestoBordo(*module, label, border);
        EXPECT_EQ(GetAt<int32_t>(border.fissa + 96), 0) << "no border segments";
        TerminateOggetto(border);

        OggettoEspanso text;
        MakeText(text, {u"Trave", u"IPE"}, 1, 0, 1.5, c.factor, Style(c.height));
        Vettore3 textCorners[2 * kMaxAngoliBordo];
        LimitiTesto(*module, text, textCorners, count);
        EXPECT_EQ(count, 0);
        TerminateOggetto(text);

        // Stored last, since the label is still needed above as the source of the border.
        Store(*module, label);
        const Limiti box = BoxAt(module->oggetti.count);
        EXPECT_LT(box.massimo[0] - box.minimo[0], 1.0) << "only the small box at the origin";
    }
    // One recorder spans the whole loop, so a fatal error in any of the cases shows up here.
    EXPECT_TRUE(fatal.empty()) << fatal.last();
}

} // namespace text_extents_test
