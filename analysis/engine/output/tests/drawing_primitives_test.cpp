// The drawing primitives: the object blocks they write from the current attributes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "analysis/engine/output/drawing_primitives.h"
#include "analysis/engine/output/drawing_styles.h"
#include "analysis/engine/output/drawing_writer.h"
#include "analysis/engine/output/tests/drawing_test_support.h"

namespace drawing_primitives_test {

namespace {

using drawtest::Capture;

// The primitives take colour, styles, text anchor and symbol scale from one global state, so the
// fixture sets known values before a test and puts its saved copy back afterwards. The rows
// expected below hold only for these values: changing one here changes the expected text of nearly
// every case.
class DrawingPrimitives : public ::testing::Test {
  protected:
    void SetUp() override {
        saved_ = CadDrawState();
        CadDrawAttributes& d = CadDrawState();
        d.Colore = d.StileLinea = d.StileTesto = d.StileQuota = d.StileFill = d.StilePunto = 1;
        d.AllineaTesto = 5;
        d.ScalaSimboli = 1.0;
    }
    void TearDown() override { CadDrawState() = saved_; }
    CadDrawAttributes saved_{};
};

TEST_F(DrawingPrimitives, EachPrimitiveWritesOneObjectBlock) {
    const double x3[3] = {0, 1, 1}, y3[3] = {0, 0, 2};
    const double lengths[2] = {0.5, 0.25};
    struct Case {
        const char* what;
        std::function<void()> draw;
        const char* rows;
    } cases[] = {
        {"line", [] { LineGIF(1, 2, 1, 5); },
         "\r\n<>\r\nLINE\r\nHM 1\r\nsr 1.00000000,2.00000000,,,,\r\nPT\r\n,3.00000000,\r\nHC 2\r\nHL 22\r\n"},
        {"3-D line",
         [] {
             const double a[3] = {0, 0, 1}, b[3] = {1, 0, 1};
             Line3DGIF(a, b);
         },
         "\r\n<>\r\nLINE\r\nHM 1\r\nsr ,,1.00000000,,,\r\nPT\r\n1.00000000,,\r\nHC 2\r\nHL 22\r\n"},
        {"open polyline", [&] { PolylineGIF(x3, y3, 3, 0); },
         "\r\n<>\r\nPOLYLINE\r\nHM 1\r\nRE\r\n1.00000000,,\r\nRE\r\n,2.00000000,\r\nHC 2\r\nHL 22\r\n"},
        {"closed polyline", [&] { PolylineGIF(x3, y3, 3, 1); },
         "\r\n<>\r\nPOLYLINE\r\nHM "
         "1\r\nRE\r\n1.00000000,,\r\nRE\r\n,2.00000000,\r\nRE\r\n-1.00000000,-2.00000000,\r\n"
         "HC 2\r\nHL 22\r\n"},
        {"text", [] { RTextGIF(1, 1, 1.5708, u"X", 1); },
         "\r\n<>\r\nRTEXT\r\nHM 1\r\nsr 1.00000000,1.00000000,,,,1.57080000\r\nms 1.00000000\r\nLG 5\r\nTX "
         "X\r\n"
         "HC 2\r\nHT 42\r\n"},
        {"empty text", [] { RTextGIF(1, 1, 0, u"", 0); }, ""},
        {"integer text", [] { RTextIntGIF(0, 0, 0, -120); },
         "\r\n<>\r\nRTEXT\r\nHM 1\r\nms 1.00000000\r\nLG 5\r\nTX -120\r\nHC 2\r\nHT 42\r\n"},
        {"real text", [] { RTextRealGIF(0, 0, 0, 19.96, 1, 1); },
         "\r\n<>\r\nRTEXT\r\nHM 1\r\nms 1.00000000\r\nLG 5\r\nTX 20.0\r\nHC 2\r\nHT 42\r\n"},
        {"point", [] { PointGIF(-0.1, 0, 0); },
         "\r\n<>\r\nPOINT\r\nHM 1\r\nsr -1.00000000E-01,,,,,\r\nms 1.00000000\r\nHC 2\r\nHP 102\r\n"},
        {"dimension chain", [&] { DimensionGIF(0, 0, 0, lengths, 2); },
         "\r\n<>\r\nDIMENSION\r\nHM 1\r\nds 1.25000000E-01\r\nms 1.00000000\r\nTQ 10\r\n"
         "<<\r\nPT\r\n>>\r\n<<\r\nPT\r\nxp 5.00000000E-01\r\n>>\r\n<<\r\nPT\r\nxp 7.50000000E-01\r\n>>\r\nHQ "
         "62\r\n"},
        {"empty dimension chain", [&] { DimensionGIF(0, 0, 0, lengths, 0); }, ""},
        {"hatched fill", [&] { FillGIF(x3, y3, 3); },
         "\r\n<>\r\nFILL  !!! Lines\r\nHM 1\r\nms 1.00000000\r\nFT "
         "2\r\n<<\r\nPolyline\r\nRE\r\n1.00000000,,\r\n"
         "RE\r\n,2.00000000,\r\nRE\r\n-1.00000000,-2.00000000,\r\n>>\r\nHC 2\r\nHF 82\r\n"},
        {"solid fill in an inline colour",
         [&] {
             // Negative numbers give the colour inline instead of naming a style: 255 lands in the
             // C1 and C2 rows, the fill turns solid, and no HC or HF row is written.
             CadDrawState().Colore = -255;
             CadDrawState().StileFill = -255;
             FillGIF(x3, y3, 3);
         },
         "\r\n<>\r\nFILL  !!! Solid\r\nHM 1\r\nms 1.00000000\r\nFT "
         "1\r\n<<\r\nPolyline\r\nRE\r\n1.00000000,,\r\n"
         "RE\r\n,2.00000000,\r\nRE\r\n-1.00000000,-2.00000000,\r\n>>\r\n<<\r\nSC\r\nC1 255\r\nC2 "
         "255\r\n>>\r\n"},
    };
    for (const Case& c : cases) {
        // A case may change the global attributes inside its draw function, as the inline colour
        // does, so they are set again before each one and the cases do not depend on their order.
        SetUp();
        EXPECT_EQ(Capture(c.draw), c.rows) << c.what;
    }
}

// An anchor of 0 drops the LG row and a scale of 0 drops the ms row; neither is written as a zero.
TEST_F(DrawingPrimitives, TextWithoutAnchorOrScaleLeavesThoseRowsOut) {
    CadDrawState().AllineaTesto = 0;
    CadDrawState().ScalaSimboli = 0.0;
    EXPECT_EQ(Capture([] { RTextGIF(0, 0, 0, u"T", 1); }),
              "\r\n<>\r\nRTEXT\r\nHM 1\r\nTX T\r\nHC 2\r\nHT 42\r\n");
}

TEST_F(DrawingPrimitives, ATextIsCutToWhatTheCadProgramHolds) {
    const std::u16string text(300, u'a');
    const std::string out = Capture([&] { RTextGIF(0, 0, 0, text.data(), 300); });
    // The TX prefix and the line end pin both sides of the run, so a text of 254 or 256 letters
    // would fail as well.
    EXPECT_NE(out.find("\r\nTX " + std::string(255, 'a') + "\r\n"), std::string::npos);
}

// Style numbers above a kind's range fall back to its first style, which is the one marked used.
TEST_F(DrawingPrimitives, StyleReferencesAreNumberedByKindAndMarkedUsed) {
    // The number in a row is the style number plus a base for its kind: 1 for colours, 21 for
    // lines, 41 for texts, 61 for dimensions, 81 for fills, 101 for points. Colour 12 gives HC 13;
    // colour 15 is out of range, so it becomes style 1 and gives HC 2. Zero and negative numbers
    // write no row and mark nothing.
    struct Case {
        int32_t n, kind;
        const char* row;
        int32_t marked; // style marked, 0 none
    } cases[] = {
        {15, kStyleColour, "HC 2\r\n", 1},
        {12, kStyleColour, "HC 13\r\n", 12},
        {10, kStyleLine, "HL 31\r\n", 10},
        {3, kStyleText, "HT 44\r\n", 3},
        {2, kStyleDimension, "HQ 62\r\n", 1},
        {1, kStyleFill, "HF 82\r\n", 1},
        {5, kStylePoint, "HP 106\r\n", 5},
        {0, kStyleColour, "", 0},
        {-3, kStyleLine, "", 0},
    };
    for (const Case& c : cases) {
        int32_t marked[kStyleSlots] = {};
        const std::string out = Capture([&] {
            StyleRefGIF(c.n, c.kind);
            // The marks are copied inside the captured call, right after the reference is written,
            // so the check does not rest on the module's state once Capture has returned. Kinds
            // count from 1, hence the index less one.
            std::memcpy(marked, GifModulo().StileUsato[c.kind - 1], sizeof marked);
        });
        EXPECT_EQ(out, c.row) << c.n << " of kind " << c.kind;
        for (int32_t n = 1; n <= kStyleSlots; ++n)
            EXPECT_EQ(marked[n - 1], n == c.marked ? 1 : 0) << c.n << " of kind " << c.kind << " slot " << n;
    }
}

// Two triangles facing (1, 1, 1) and one facing away: the horizontal edges of the visible ones.
TEST_F(DrawingPrimitives, SurfaceAndItsLevelLines) {
    std::vector<uint8_t> block;
    // Appends the raw bytes of a value, so its type fixes its width in the block: counts and
    // corner numbers must be int32_t, coordinates double.
    auto put = [&block](const auto& v) {
        const auto* p = reinterpret_cast<const uint8_t*>(&v);
        block.insert(block.end(), p, p + sizeof v);
    };
    // The block holds the point count, the face count, the coordinates, the corner count of each
    // face, then all corner numbers, which start from 1. Here that is 8 + 120 + 8 + 24 = 160
    // bytes. Points 4 and 5 belong to no face, yet they are still listed in the PT rows.
    const double points[5][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}};
    put(int32_t{5});
    put(int32_t{2});
    for (const auto& p : points)
        for (double c : p)
            put(c);
    put(int32_t{3});
    put(int32_t{3});
    // Both faces use the same three points; the reversed order turns the normal of the second from
    // +z to -z.
    for (int32_t c : {1, 2, 3, 1, 3, 2})
        put(c);
    const auto size = static_cast<int32_t>(block.size());
    const std::string surface = Capture([&] { SurfaceGIF(block.data(), size, 1); });
    EXPECT_EQ(
        surface,
        "\r\n<>\r\nSURFACE\r\nHM 1\r\nFT "
        "1\r\nPT\r\n5\r\n,,\r\n1.00000000,,\r\n,1.00000000,\r\n,,1.00000000\r\n"
        "1.00000000,1.00000000,1.00000000\r\nFC\r\n2\r\nfn 3\r\n1,2,3\r\nfn 3\r\n1,3,2\r\nHC 2\r\nHL 22\r\n");
    // The first triangle faces the viewer: its three edges lie at z = 0. The second faces away.
    const std::string edges = Capture([&] { SurfaceEdgesGIF(block.data(), size); });
    EXPECT_EQ(drawtest::CountRows(edges, "LINE"), 3);
    // A block whose counts do not fit it writes nothing.
    EXPECT_EQ(Capture([&] { SurfaceGIF(block.data(), size - 4, 1); }), "");
    // Twelve bytes hold the two counts and only half of the first coordinate.
    EXPECT_EQ(Capture([&] { SurfaceEdgesGIF(block.data(), 12); }), "");
}

// Every primitive in every style, on layer 0 and on a layer of its own, with the STYLE records of
// the file: the CAD program's import takes all of it.
class DrawingPrimitivesInCad : public drawtest::DrawingTest {};

TEST_F(DrawingPrimitivesInCad, EveryPrimitiveAndStyleLoads) {
    const double x[4] = {0, 1, 1, 0}, y[4] = {0, 0, 1, 1};
    const double lengths[3] = {0.3, 0.2, 0.1};
    std::vector<uint8_t> surface;
    auto put = [&surface](const auto& v) {
        const auto* p = reinterpret_cast<const uint8_t*>(&v);
        surface.insert(surface.end(), p, p + sizeof v);
    };
    put(int32_t{4});
    put(int32_t{4});
    for (const double c : {0., 0., 0., 1., 0., 0., 0., 1., 0., 0., 0., 1.})
        put(c);
    for (int32_t i = 0; i < 4; ++i)
        put(int32_t{3});
    // The four faces of a tetrahedron, with corners ordered so that every normal points outwards.
    for (const int32_t c : {1, 3, 2, 1, 2, 4, 2, 3, 4, 3, 1, 4})
        put(c);
    const std::string body = Capture([&] {
        CadDrawAttributes& d = CadDrawState();
        d.AllineaTesto = 5;
        d.ScalaSimboli = 1.0;
        // Twelve turns use each colour once, while the remainders cycle through 10 line, 3 text
        // and 5 point styles; colour 11 is back at line style 1. The STYLE count at the end relies
        // on these ranges.
        for (int32_t colour = 1; colour <= 12; ++colour) {
            d.Colore = colour;
            d.StileLinea = 1 + (colour - 1) % 10;
            d.StileTesto = 1 + (colour - 1) % 3;
            d.StilePunto = 1 + (colour - 1) % 5;
            LineGIF(0, colour, 1, colour);
            PolylineGIF(x, y, 4, colour % 2);
            RTextRealGIF(0, colour, 0, colour * 1.5, 1, 2);
            PointGIF(colour, 0, 0);
        }
        DimensionGIF(0, -1, 0, lengths, 3);
        d.StileFill = 1;
        FillGIF(x, y, 4);
        d.StileFill = 0;
        FillGIF(x, y, 4);
        d.Colore = -0x0000FF;
        d.StileFill = -0x0000FF;
        FillGIF(x, y, 4);
        // Back to a colour style already used above, so the surface adds no new colour to the
        // STYLE count.
        d.Colore = 3;
        GifModulo().Layer = 2;
        Layer_LIB_FS("Superficie", 10);
        SurfaceGIF(surface.data(), static_cast<int32_t>(surface.size()), 1);
        SurfaceEdgesGIF(surface.data(), static_cast<int32_t>(surface.size()));
        GifModulo().Layer = 0;
        // Comes after the last primitive, because styles are marked as used while drawing.
        WriteStiliGIF(GifFile());
    });
    const std::string file = "\r\n<>\r\nTorvelimax\r\nSTART_GRAPHIC_INTERMEDIATE_FILE\r\n"
                             "\r\n<>\r\nMODULE\r\nDISEGNO\r\nNM Tutto\r\nHM 1\r\nLM 1\r\n"
                             "\r\n<>\r\nLAYER\r\nHM 1\r\nLN Layer 0\r\n" +
                             body + "\r\n<>\r\nTorvelimax\r\nEND_GRAPHIC_INTERMEDIATE_FILE\r\n";
    pxrtest::WriteBytes(DrawingPath("Tutto"), file);
    const drawtest::Imported imported = drawtest::ImportIntoCad(DrawingPath("Tutto"));
    EXPECT_EQ(imported.result, 0) << imported.message;
    // The expected number is counted from the object blocks in the same text, so adding a
    // primitive above needs no change here.
    EXPECT_EQ(imported.objects, drawtest::TotalObjects(drawtest::ObjectKeywords(file)));
    EXPECT_EQ(imported.layers, 1);
    // Every style kind was used: 12 colours, 10 lines, 3 texts, the dimension, the fill, 5 points.
    EXPECT_EQ(drawtest::CountRows(file, "STYLE"), 12 + 10 + 3 + 1 + 1 + 5);
}

TEST_F(DrawingPrimitives, NothingReachesTheFileInTheMeasuringPass) {
    std::vector<uint8_t> bytes(64);
    GifOutputBuffer& b = GifBuffer();
    // The output buffer is global and is about to point into a local vector, so the old one must
    // be put back before the test returns. The check in between is an EXPECT, which does not leave
    // the function on failure.
    const GifOutputBuffer saved = b;
    b = GifOutputBuffer{bytes.data(), 64, 0, kGifDiscard, false};
    LineGIF(0, 0, 1, 1);
    PointGIF(0, 0, 0);
    EXPECT_EQ(b.Usati, 0);
    b = saved;
}

} // namespace

} // namespace drawing_primitives_test
