/*
 * Draws small pictures through DisegnaImmagine on a bitmap canvas and reads pixels back to check
 * placement, colour, clipping, pick answers and the handling of damaged data. Dib24 builds the
 * picture bytes, Immagine wraps them in an object record, and the fixture supplies the module, a
 * pen and a painter hook that counts calls before passing them on. A test can thus see both
 * whether the painter was reached and what landed on the canvas. Canvas and counter keep their
 * state between draws, so results that must be told apart need a Clear or a counter reset in
 * between. Two last tests replay kept fuzz inputs without the fixture.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/geometry/curve_eval.h"
#include "cad/engine/raster/tests/jpeg_fixture.h"
#include "cad/engine/render/data_report.h"
#include "cad/engine/render/draw_mode.h"
#include "cad/engine/render/fuzz/dib_picture_fuzz.h"
#include "cad/engine/render/fuzz/metafile_picture_fuzz.h"
#include "cad/engine/render/pen_state.h"
#include "cad/engine/render/picture_drawing.h"
#include "cad/engine/render/picture_painter.h"
#include "cad/engine/render/tests/render_fixture.h"
#include "testsupport/fatal_recorder.h"
#include "testsupport/fuzz_inputs.h"

namespace picture_drawing_test {

namespace {

using rendertest::Canvas;
using rendertest::Field;
using rendertest::MakeBox;
using rendertest::SetField;

constexpr COLORREF kWhite = RGB(255, 255, 255);
// Four different colours make a turn or a mirroring show up in four samples, one per quadrant.
constexpr COLORREF kA = RGB(200, 0, 0);   // bottom-left pixel of the picture
constexpr COLORREF kB = RGB(0, 200, 0);   // bottom-right
constexpr COLORREF kC = RGB(0, 0, 200);   // top-left
constexpr COLORREF kD = RGB(200, 200, 0); // top-right

// COLORREF keeps red in its low byte while a DIB stores blue first, so the bytes go out in
// reverse: kA, RGB(200, 0, 0), becomes 0, 0, 200. Three bytes must be free from the given offset
// on.
void PutColour(std::vector<uint8_t>& bytes, size_t at, COLORREF c) {
    bytes[at] = static_cast<uint8_t>(c >> 16); // blue
    bytes[at + 1] = static_cast<uint8_t>(c >> 8);
    bytes[at + 2] = static_cast<uint8_t>(c);
}

// A packed 24-bit DIB of width x height pixels, rows bottom first, each pixel by colour(x, y)
// with y counted from the bottom row.
template <typename Colour> std::vector<uint8_t> Dib24(int32_t width, int32_t height, Colour colour) {
    // DIB rows are padded to a multiple of four bytes. A width of 2 needs 6 bytes of colour and
    // takes (6 + 3) / 4 * 4 = 8; a width of 1 takes 4.
    const int32_t row = (width * 3 + 3) / 4 * 4;
    // Zero filling also settles the header fields not written below, such as compression and the
    // colour count. A 2 x 2 picture takes 40 + 8 * 2 = 56 bytes.
    std::vector<uint8_t> bytes(40 + static_cast<size_t>(row) * height, 0);
    // A positive height marks the rows as stored from the bottom up, which is why y = 0 can
    // directly follow the header.
    const int32_t header[3] = {40, width, height};
    std::memcpy(bytes.data(), header, sizeof header);
    const uint16_t planes = 1, bits = 24;
    std::memcpy(bytes.data() + 12, &planes, 2);
    std::memcpy(bytes.data() + 14, &bits, 2);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            PutColour(bytes, 40 + static_cast<size_t>(y) * row + 3 * x, colour(x, y));
    return bytes;
}

std::vector<uint8_t> Quadrants() {
    return Dib24(2, 2, [](int32_t x, int32_t y) { return y == 0 ? (x == 0 ? kA : kB) : (x == 0 ? kC : kD); });
}

// A picture object: frame a x b at origin, turned by the frame matrix, with data of a kind.
struct Immagine {
    OggettoEspanso o{};
    Immagine(double a, double b, const Vettore3& origin, const MatriceRotazione& frame, int32_t kind,
             const std::vector<uint8_t>& bytes) {
        CreateOggettoTipo(o, kTipoImmagine);
        ScriviVettoreFissa(o.fissa, kOffOrigine, origin);
        std::memcpy(o.fissa + kOffMatrice, &frame, sizeof frame);
        ScriviRealeFissa(o.fissa, 96, a);
        ScriviRealeFissa(o.fissa, 104, b);
        // The stored size includes the four bytes of the kind in front of the data, so the 56
        // bytes of Quadrants give 60. The same number must go into dimVariabile and into the fixed
        // part for the record to be consistent.
        const int32_t size = static_cast<int32_t>(bytes.size() + 4);
        Reallocate(o.variabile, size);
        std::memcpy(o.variabile, &kind, 4);
        // An empty vector may return a null data pointer, which memcpy must not be given even for
        // zero bytes.
        if (!bytes.empty()) std::memcpy(o.variabile + 4, bytes.data(), bytes.size());
        o.dimVariabile = size;
        std::memcpy(o.fissa + kOffImmagineDimDati, &size, 4);
    }
    ~Immagine() { TerminateOggetto(o); }
    // The record holds a raw pointer to its variable part; with a copy, two destructors would
    // terminate the same block.
    Immagine(const Immagine&) = delete;
    Immagine& operator=(const Immagine&) = delete;
};

constexpr MatriceRotazione kIdentity{{1, 0, 0, 0, 1, 0, 0, 0, 1}};

// The painter is a plain function without a context argument, so the counter and the painter to
// forward to have to be globals.
int g_calls = 0;
PittoreImmagine g_real = nullptr;
void CountingPainter(RecordModulo& module, POINT (&corners)[4], POINT* clip, int32_t& count, const uint8_t*& data,
                     int32_t& size, OggettoEspanso& picture) {
    ++g_calls;
    g_real(module, corners, clip, count, data, size, picture);
}

class PictureDrawing : public Canvas {
  protected:
    void SetUp() override {
        Canvas::SetUp();
        SetModeDraw(grc, kModoOggetti);
        SetField<int32_t>(grc, kGRCAttributoColori, 1);
        SetField<int32_t>(grc, kGRCColorePenna, 0);
        SetField<int32_t>(grc, kGRCTipoLinea, kLineaContinuaSottile);
        // Line type and colour have to be in the record by now, since the pen is created from
        // them.
        CreatePenLine(grc, pen);
        module.grc = grc;
        g_calls = 0;
        // Installing a painter returns the one it replaces. CountingPainter calls that one through
        // g_real, so it must be kept before the first draw.
        g_real = SetPittoreImmagine(CountingPainter);
    }
    void TearDown() override {
        SetPittoreImmagine(nullptr);
        // The pen is deleted through grc, so this has to come before the base class takes the
        // canvas down.
        DeletePenLine(grc, pen);
        Canvas::TearDown();
    }
    // World y grows upwards, bitmap rows grow downwards. With a side of 200, At(75, 75) reads
    // pixel (75, 124).
    COLORREF At(int32_t x, int32_t y) const { return Pixel(x, rendertest::kSide - 1 - y); }
    void Clear() { PatBlt(dc, 0, 0, rendertest::kSide, rendertest::kSide, WHITENESS); }

    RecordModulo module{};
    PennaLinea pen;
};

TEST_F(PictureDrawing, PictureFillsItsFrameUprightTurnedAndMirrored) {
    struct Case {
        const char* what;
        MatriceRotazione frame;
        Vettore3 origin;
        COLORREF lowerLeft, lowerRight, upperLeft, upperRight; // world quadrants of (50,50)-(150,150)
    };
    // Each group of three matrix values is the world direction of one picture axis. In the turned
    // case x runs along (0, 1, 0) and y along (-1, 0, 0) from (150, 50), so the bottom-left colour
    // kA falls in the lower right quadrant and kB, further along x, in the upper right.
    const Case cases[] = {
        {"upright", kIdentity, {50, 50, 0}, kA, kB, kC, kD},
        {"turned by 90 degrees", {{0, 1, 0, -1, 0, 0, 0, 0, 1}}, {150, 50, 0}, kC, kA, kD, kB},
        {"mirrored", {{-1, 0, 0, 0, 1, 0, 0, 0, 1}}, {150, 50, 0}, kB, kA, kD, kC},
    };
    const std::vector<uint8_t> dib = Quadrants();
    for (const Case& c : cases) {
        Clear();
        g_calls = 0;
        Immagine picture(100, 100, c.origin, c.frame, kImmagineDIB, dib);
        DisegnaImmagine(module, picture.o);
        EXPECT_EQ(g_calls, 1) << c.what;
        // The samples sit in the middle of the 50 x 50 quadrants, away from the seams, where
        // stretching might shift a pixel.
        EXPECT_EQ(At(75, 75), c.lowerLeft) << c.what;
        EXPECT_EQ(At(125, 75), c.lowerRight) << c.what;
        EXPECT_EQ(At(75, 125), c.upperLeft) << c.what;
        EXPECT_EQ(At(125, 125), c.upperRight) << c.what;
        // Nothing outside the frame.
        EXPECT_EQ(At(45, 100), kWhite) << c.what;
        EXPECT_EQ(At(100, 155), kWhite) << c.what;
    }
}

TEST_F(PictureDrawing, CornerDisplacementsStretchThePictureOntoTheQuadrilateral) {
    const std::vector<uint8_t> dib = Quadrants();
    Immagine picture(100, 100, {50, 50, 0}, kIdentity, kImmagineDIB, dib);
    // The upper-right corner pulled out by 40 along x.
    ScriviRealeFissa(picture.o.fissa, 144, 40.0);
    DisegnaImmagine(module, picture.o);
    // The right edge now runs from (150, 50) to (190, 150). At y = 145 it is at x = 188, so 180
    // lies inside; at y = 60 it is at x = 154, so the same column lies outside.
    EXPECT_EQ(At(75, 75), kA);
    EXPECT_EQ(At(180, 145), kD);
    EXPECT_EQ(At(180, 60), kWhite);
}

TEST_F(PictureDrawing, GreyWhenTheObjectDrawsWithoutItsColours) {
    SetField<int32_t>(grc, kGRCAttributoColori, 0);
    Immagine picture(100, 100, {50, 50, 0}, kIdentity, kImmagineDIB, Quadrants());
    DisegnaImmagine(module, picture.o);
    // (1225 blue + 2404 green + 467 red) >> 12 of kA (red 200).
    const uint8_t grey = static_cast<uint8_t>((467 * 200) >> 12);
    // 467 * 200 is 93400, and the shift by 12 leaves 22 for each of the three channels.
    EXPECT_EQ(At(75, 75), RGB(grey, grey, grey));
}

TEST_F(PictureDrawing, ColourModesDecideBetweenPictureFrameAndNothing) {
    const std::vector<uint8_t> dib = Quadrants();
    Immagine picture(100, 100, {50, 50, 0}, kIdentity, kImmagineDIB, dib);
    // Fixed colour (mode 3): the frame outline only.
    SetModeDraw(grc, kModoFisso);
    DisegnaImmagine(module, picture.o);
    EXPECT_EQ(g_calls, 0);
    // Samples on the bottom and left edges show the outline, the one in the centre shows that
    // nothing was filled.
    EXPECT_NE(At(100, 50), kWhite);
    EXPECT_NE(At(50, 100), kWhite);
    EXPECT_EQ(At(100, 100), kWhite);
    // Erasing (mode 2): nothing at all.
    Clear();
    SetModeDraw(grc, kModoCancella);
    DisegnaImmagine(module, picture.o);
    EXPECT_EQ(g_calls, 0);
    EXPECT_EQ(Inked(), 0);
}

TEST_F(PictureDrawing, NoPainterForFramesOutsideTheViewOrOfOnePixelOrForOtherPurposes) {
    const std::vector<uint8_t> dib = Quadrants();
    // The first frame starts at 500, far beyond the canvas of 200. The second has sides of 0.3,
    // less than a pixel at one pixel per world unit.
    Immagine outside(50, 50, {500, 500, 0}, kIdentity, kImmagineDIB, dib);
    DisegnaImmagine(module, outside.o);
    Immagine tiny(0.3, 0.3, {100, 100, 0}, kIdentity, kImmagineDIB, dib);
    DisegnaImmagine(module, tiny.o);
    Immagine normal(100, 100, {50, 50, 0}, kIdentity, kImmagineDIB, dib);
    // This picture is in view and of normal size, so the purpose alone can keep the painter from
    // being called.
    for (int32_t scopo : {kScopoScambio, kScopoAppunti, kScopoEsplodi}) {
        SetScopo(scopo);
        DisegnaImmagine(module, normal.o);
    }
    EXPECT_EQ(g_calls, 0);
    EXPECT_EQ(Inked(), 0);
}

TEST_F(PictureDrawing, PartlyVisiblePictureIsPaintedInsideTheWindowOnly) {
    // The frame reaches from 150 to 250 while the canvas ends at 199. (175, 175) is in the lower
    // left quarter of the whole frame, hence kA: the visible part must not be rescaled to the
    // window.
    Immagine picture(100, 100, {150, 150, 0}, kIdentity, kImmagineDIB, Quadrants());
    DisegnaImmagine(module, picture.o);
    EXPECT_EQ(g_calls, 1);
    EXPECT_EQ(At(175, 175), kA);
    EXPECT_EQ(At(140, 175), kWhite);
}

TEST_F(PictureDrawing, PickTestsUseTheFrameOnly) {
    Immagine picture(100, 100, {50, 50, 0}, kIdentity, kImmagineDIB, Quadrants());
    struct Case {
        int32_t scopo;
        BoxQuattroAngoli box;
        int32_t colpito, stop;
    };
    // For kScopoInterno the box has to hold the whole frame, so a box starting at x = 60, right of
    // the frame's edge at 50, gives no hit and a stop. For kScopoTocca a box lying entirely within
    // the frame is already a hit, even though it meets no edge.
    const Case cases[] = {
        {kScopoInterno, MakeBox(40, 40, 160, 160), 1, 0},
        {kScopoInterno, MakeBox(60, 40, 160, 160), 0, 1},
        {kScopoTocca, MakeBox(90, 90, 110, 110), 1, 1},
        {kScopoTocca, MakeBox(160, 160, 170, 170), 0, 0},
    };
    for (const Case& c : cases) {
        // Both answers live in the record and outlast the call, so each case starts by clearing
        // them.
        SetField<int32_t>(grc, kGRCColpito, 0);
        SetField<int32_t>(grc, kGRCStop, 0);
        SetScopo(c.scopo);
        SetBox(kGRCBoxSelezione, c.box);
        DisegnaImmagine(module, picture.o);
        EXPECT_EQ(Field<int32_t>(grc, kGRCColpito), c.colpito) << c.scopo;
        EXPECT_EQ(Field<int32_t>(grc, kGRCStop), c.stop) << c.scopo;
    }
    EXPECT_EQ(g_calls, 0);
    EXPECT_EQ(Inked(), 0);
}

TEST_F(PictureDrawing, DamagedPicturesDrawNothingAndNeverCrash) {
    // Has to exist before the first draw, because the last line of the test expects no fatal
    // report from any of the draws.
    testsupport::FatalErrorRecorder fatal;
    std::vector<uint8_t> wide = Quadrants();
    // The four bytes at offset 4 are the width. 1 << 20 pixels of 24 bits need 3145728 bytes a
    // row, while the block has 16 bytes of pixels.
    const int32_t huge = 1 << 20;
    std::memcpy(wide.data() + 4, &huge, 4); // rows far beyond the block
    std::vector<uint8_t> badBits = Quadrants();
    badBits[14] = 7;
    std::vector<uint8_t> compressed = Quadrants();
    compressed[16] = 1;
    std::vector<uint8_t> hugeHeader = Quadrants();
    // Taken as signed this size would be -256, and added to an offset in 32 bits it could wrap
    // round, so a plain comparison after such a sum would not catch it.
    const uint32_t headerSize = 0xFFFFFF00u;
    std::memcpy(hugeHeader.data(), &headerSize, 4);
    // The first field announces a header of 40 bytes but 20 are present, so fields such as the
    // colour count at offset 32 are not there to be read.
    std::vector<uint8_t> truncatedHeader(20, 0);
    truncatedHeader[0] = 40;
    const std::vector<uint8_t> noise = {'I', 'I', 42, 0, 8, 0, 0, 0, 0xFF, 0xFF, 1, 2, 3};
    const std::vector<uint8_t> jpegHead = {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F'};
    struct Case {
        const char* what;
        int32_t kind;
        const std::vector<uint8_t>* bytes;
    };
    const Case cases[] = {
        {"DIB larger than its block", kImmagineDIB, &wide},
        {"DIB of 7 bits", kImmagineDIB, &badBits},
        {"compressed DIB", kImmagineDIB, &compressed},
        {"DIB header cut short", kImmagineDIB, &truncatedHeader},
        {"DIB header larger than the data", kImmagineDIB, &hugeHeader},
        {"TIFF of noise", kImmagineTIFF, &noise},
        {"JPEG cut after its first marker", kImmagineJPEG, &jpegHead},
        {"metafile", kImmagineMetafile, &noise},
        {"unknown kind", 9, &noise},
    };
    for (const Case& c : cases) {
        Clear();
        Immagine picture(100, 100, {50, 50, 0}, kIdentity, c.kind, *c.bytes);
        DisegnaImmagine(module, picture.o);
        EXPECT_EQ(Inked(), 0) << c.what;
    }
    // A stored size larger than the data block: reported, the painter never sees it.
    AzzeraDatiInutilizzabili();
    g_calls = 0;
    Immagine lying(100, 100, {50, 50, 0}, kIdentity, kImmagineDIB, Quadrants());
    // dimVariabile is 60 here, so the fixed part now claims 1060 bytes.
    const int32_t size = lying.o.dimVariabile + 1000;
    std::memcpy(lying.o.fissa + kOffImmagineDimDati, &size, 4);
    DisegnaImmagine(module, lying.o);
    EXPECT_EQ(g_calls, 0);
    EXPECT_EQ(ContaDatoInutilizzabile("DisegnaImmagine"), 1);
    // A fixed part too short for a picture.
    lying.o.dimFissa = 120;
    // 120 bytes still cover the side lengths at 96 and 104 but end before the corner displacement
    // at 144. The report uses the same name as the one before, which brings the count to 2.
    DisegnaImmagine(module, lying.o);
    EXPECT_EQ(ContaDatoInutilizzabile("DisegnaImmagine"), 2);
    EXPECT_EQ(Inked(), 0);
    EXPECT_TRUE(fatal.empty()) << fatal.last();
}

TEST_F(PictureDrawing, PictureTooNarrowToWarpShowsItsPlaceInverted) {
    const std::vector<uint8_t> line = Dib24(1, 4, [](int32_t, int32_t) { return kA; });
    Immagine picture(100, 100, {50, 50, 0}, kIdentity, kImmagineDIB, line);
    DisegnaImmagine(module, picture.o);
    // Black is the white canvas inverted, not the picture's own kA; the white sample at x = 45
    // shows that the inversion stays inside the frame.
    EXPECT_EQ(At(100, 100), RGB(0, 0, 0));
    EXPECT_EQ(At(45, 100), kWhite);
}

TEST_F(PictureDrawing, PaletteDIBsAndJPEGsAreDecodedAndDrawn) {
    // A 2 x 2 picture of 8 bits with a two-colour table: index 1 on the bottom row.
    std::vector<uint8_t> palette(40 + 8 + 2 * 4, 0);
    const int32_t header[3] = {40, 2, 2};
    std::memcpy(palette.data(), header, sizeof header);
    // The fields are little-endian and the block is zeroed, so setting the low bytes of the planes
    // and of the bits per pixel is enough.
    palette[12] = 1, palette[14] = 8;
    // With a count of zero an 8-bit DIB has a full table of 256 colours, and the pixels would be
    // expected 1024 bytes after the header instead of 8.
    palette[32] = 2; // colours used
    PutColour(palette, 40, kB);
    PutColour(palette, 44, kC);
    // The pixels start at 40 + 8 = 48. The upper row at 52 stays zero and so shows entry 0, kB.
    palette[48] = 1, palette[49] = 1; // bottom row: index 1
    Immagine indexed(100, 100, {50, 50, 0}, kIdentity, kImmagineDIB, palette);
    DisegnaImmagine(module, indexed.o);
    EXPECT_EQ(At(75, 75), kC);
    EXPECT_EQ(At(75, 125), kB);

    Clear();
    const jpegtest::JpegImage bands = jpegtest::TwoBands(16, 16, JCS_RGB, {250, 0, 0}, {0, 0, 250});
    Immagine jpeg(100, 100, {50, 50, 0}, kIdentity, kImmagineJPEG, jpegtest::WriteJpeg(bands));
    DisegnaImmagine(module, jpeg.o);
    // JPEG is lossy, so thresholds on one channel replace exact colours, and the samples at 140
    // and 60 keep clear of the seam between the bands at 100.
    const COLORREF top = At(100, 140), bottom = At(100, 60);
    EXPECT_GT(int(top & 0xFF), 200);        // red above
    EXPECT_GT(int((bottom >> 16) & 0xFF), 200); // blue below
}

// The fuzzer's seeds (every header and depth the painter takes) and finds, painted in colour
// and in grey.
TEST(PictureDrawingFuzz, KeptDIBInputsArePaintedOrLeftOutWithoutTheFatalPath) {
    // Using the function from the fuzz header, not a copy of its steps, keeps the replay and the
    // fuzz code on one path.
    testsupport::ReplayFuzzInputs("render/dib-pictures", &dibfuzz::PaintAnyDIB);
}

// The metafile fuzzer's seeds (a drawing program's EMF and WMF, our writer's EMF, records the player
// carries out) and the damaged metafiles kept from it, played as enhanced and as Windows metafiles.
TEST(PictureDrawingFuzz, KeptMetafileInputsArePlayedOrLeftOutWithoutTheFatalPath) {
    testsupport::ReplayFuzzInputs("render/metafile-pictures", &metafilefuzz::PaintAnyMetafile);
}

} // namespace

} // namespace picture_drawing_test
