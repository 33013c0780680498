/*
 * Feeds TIFF bytes held in memory through TIFFToDIB and compares the returned header fields,
 * colour table and pixels, or the text of DIBDecodeMessage, with values worked out beforehand. The
 * bytes come from WriteTiff, which goes through libtiff, or from a PlainImage builder where a test
 * needs an odd or broken layout. ImageRow and PixelRGB turn the bottom-up, blue-first storage back
 * into image order, so expected colours can be listed as they are seen. DIBDecodeMessage takes no
 * argument and speaks of the latest decode, so each test reads it before decoding again.
 */
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "cad/engine/raster/dib.h"
#include "cad/engine/raster/dib_message.h"
#include "cad/engine/raster/tests/tiff_fixture.h"
#include "cad/engine/raster/tiff_decode.h"
#include "platform/core/cfile.h"
#include "platform/core/memory.h"
#include "testsupport/fatal_recorder.h"

namespace tiff_decode_test {

namespace {

using tifftest::PlainImage;
using tifftest::TiffImage;
using tifftest::WriteTiff;

// The DIB is one memory block that goes back through ReleaseBlock, so a plain unique_ptr with
// delete would free it the wrong way.
struct BlockDeleter {
    void operator()(ImmagineDIB* dib) const { platform::ReleaseBlock(dib); }
};
using DIBPtr = std::unique_ptr<ImmagineDIB, BlockDeleter>;
using RGB = std::array<uint8_t, 3>;

// The file object dies when this returns, while the tests go on reading the DIB, so the result
// must not depend on the file. A refused file gives an empty pointer.
DIBPtr Decode(const std::vector<uint8_t>& bytes) {
    platform::CMemFile file(bytes.data(), static_cast<int64_t>(bytes.size()));
    return DIBPtr(TIFFToDIB(file));
}

// The stored row that shows image row y (the image's first row is stored last).
const uint8_t* ImageRow(const ImmagineDIB* dib, int32_t y) {
    // With height 5, image row 0 is stored row 4 and image row 4 is stored row 0.
    return DIBGetBits(dib) + (dib->height - 1 - y) * DIBRowSize(dib->width, dib->bitCount);
}

// Works for 24-bit DIBs only: pixel x takes bytes 3x to 3x + 2, stored blue, green, red, and they
// are returned in reverse order as red, green, blue.
RGB PixelRGB(const ImmagineDIB* dib, int32_t x, int32_t y) {
    const uint8_t* p = ImageRow(dib, y) + 3 * x;
    return {p[2], p[1], p[0]};
}

std::vector<uint16_t> Bytes16(std::initializer_list<uint16_t> values) { return values; }

// Copies the samples in host byte order, which is how libtiff's writer expects 16-bit data, so the
// expected colours hold on any machine.
std::vector<uint8_t> AsBytes(const std::vector<uint16_t>& samples) {
    std::vector<uint8_t> bytes(samples.size() * 2);
    std::memcpy(bytes.data(), samples.data(), bytes.size());
    return bytes;
}

// A palette of 2^bits entries: entry i = (scale(i), scale(255 - i), scale(i / 2)).
std::vector<uint16_t> Palette(int bits, uint16_t (*scale)(int)) {
    // For 4 bits n is 16 and the map has 48 values; entry 5 is scale(5), scale(250), scale(2). The
    // green part counts down from 255 at every depth, so swapped red and green arrays show up even
    // in a small palette.
    const int n = 1 << bits;
    std::vector<uint16_t> map(3 * n);
    for (int i = 0; i < n; ++i) {
        map[i] = scale(i);
        map[n + i] = scale(255 - i);
        map[2 * n + i] = scale(i / 2);
    }
    return map;
}

// expected needs exactly width * height colours, because the test indexes it with y * w + x
// without a bounds check.
struct ColourCase {
    const char* name;
    TiffImage image;
    std::vector<RGB> expected; // image order, top row first
};

std::vector<ColourCase> ColourCases() {
    std::vector<ColourCase> cases;
    // Fields not passed here keep the TiffImage defaults, so these cases are uncompressed and have
    // interleaved samples.
    auto add = [&](const char* name, uint32_t w, uint32_t h, uint16_t photometric, uint16_t bits,
                   uint16_t samples, std::vector<uint8_t> data, std::vector<RGB> expected) {
        TiffImage image;
        image.width = w;
        image.height = h;
        image.photometric = photometric;
        image.bits = bits;
        image.samples = samples;
        image.data = std::move(data);
        cases.push_back({name, image, std::move(expected)});
    };
    const uint16_t B = PHOTOMETRIC_MINISBLACK, W = PHOTOMETRIC_MINISWHITE;
    add("grey 8 black is zero", 3, 2, B, 8, 1, {0, 128, 255, 10, 20, 30},
        {{0, 0, 0}, {128, 128, 128}, {255, 255, 255}, {10, 10, 10}, {20, 20, 20}, {30, 30, 30}});
    // White is zero inverts each sample as 255 - v, so 128 becomes 127.
    add("grey 8 white is zero", 3, 2, W, 8, 1, {0, 128, 255, 10, 20, 30},
        {{255, 255, 255}, {127, 127, 127}, {0, 0, 0}, {245, 245, 245}, {235, 235, 235}, {225, 225, 225}});
    // Rows start on a byte boundary: 0x3C 0xF0 holds 3, 12, 15 and an unused nibble. Samples are
    // scaled by 16, not 17, so full white 15 comes out as 240.
    add("grey 4 black is zero", 3, 2, B, 4, 1, {0x3C, 0xF0, 0x01, 0x20},
        {{48, 48, 48}, {192, 192, 192}, {240, 240, 240}, {0, 0, 0}, {16, 16, 16}, {32, 32, 32}});
    // The inversion follows the scaling by 16: 3 gives 255 - 48 = 207, and 15 gives 15 rather than
    // 0.
    add("grey 4 white is zero", 3, 2, W, 4, 1, {0x3C, 0xF0, 0x01, 0x20},
        {{207, 207, 207}, {63, 63, 63}, {15, 15, 15}, {255, 255, 255}, {239, 239, 239}, {223, 223, 223}});
    // 0x1B holds the pairs 0, 1, 2, 3. Unlike the 4-bit case these are scaled by 85, so the top
    // value does reach 255.
    add("grey 2", 4, 1, B, 2, 1, {0x1B}, {{0, 0, 0}, {85, 85, 85}, {170, 170, 170}, {255, 255, 255}});
    // A 16-bit sample keeps its high byte: 0x1234 becomes 0x12.
    add("grey 16", 2, 1, B, 16, 1, AsBytes(Bytes16({0x1234, 0xFF00})), {{0x12, 0x12, 0x12}, {0xFF, 0xFF, 0xFF}});
    // The second sample is dropped, not blended in: grey 90 with alpha 0 stays 90.
    add("grey 8 with alpha", 2, 1, B, 8, 2, {40, 255, 90, 0}, {{40, 40, 40}, {90, 90, 90}});
    add("rgb 8", 3, 2, PHOTOMETRIC_RGB, 8, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18},
        {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}, {13, 14, 15}, {16, 17, 18}});
    add("rgba 8", 2, 1, PHOTOMETRIC_RGB, 8, 4, {1, 2, 3, 99, 4, 5, 6, 99}, {{1, 2, 3}, {4, 5, 6}});
    // 0x22FF must give 0x22, which shows that the low byte is cut off and not rounded.
    add("rgb 16", 2, 1, PHOTOMETRIC_RGB, 16, 3,
        AsBytes(Bytes16({0x1100, 0x22FF, 0x3380, 0xAA01, 0xBB02, 0xCC03})), {{0x11, 0x22, 0x33}, {0xAA, 0xBB, 0xCC}});
    add("rgba 16", 2, 1, PHOTOMETRIC_RGB, 16, 4,
        AsBytes(Bytes16({0x1100, 0x2200, 0x3300, 0xFFFF, 0xAA00, 0xBB00, 0xCC00, 0xFFFF})),
        {{0x11, 0x22, 0x33}, {0xAA, 0xBB, 0xCC}});
    // Each colour is (255 - ink) * (255 - black) / 255, cut to an integer. In the last pixel ink
    // 100 with black 128 gives 155 * 127 / 255 = 77, and ink 50 gives 205 * 127 / 255 = 102.
    add("cmyk 8", 2, 2, PHOTOMETRIC_SEPARATED, 8, 4, {255, 0, 0, 0, 0, 0, 0, 255, 0, 0, 0, 0, 100, 50, 0, 128},
        {{0, 255, 255}, {0, 0, 0}, {255, 255, 255}, {77, 102, 127}});

    const uint16_t P = PHOTOMETRIC_PALETTE;
    // The data bytes pack the listed indices, and the expected colours repeat Palette's formula
    // without the scale. Each case is one row high, since height keeps its default.
    auto paletteCase = [&](const char* name, uint32_t w, uint16_t bits, std::vector<uint8_t> data,
                           uint16_t (*scale)(int), std::vector<int> indices) {
        TiffImage image;
        image.width = w;
        image.photometric = P;
        image.bits = bits;
        image.data = std::move(data);
        image.colormap = Palette(bits, scale);
        std::vector<RGB> expected;
        for (int i : indices) expected.push_back({uint8_t(i), uint8_t(255 - i), uint8_t(i / 2)});
        cases.push_back({name, image, expected});
    };
    // Spreads 0..255 over the full 16-bit range: 200 becomes 51400, or 0xC8C8, whose high byte is
    // 200 again.
    auto full = [](int v) { return static_cast<uint16_t>(v * 257); };
    // Stores plain 8-bit values in the 16-bit map. Taking the high byte here would turn every
    // colour black, so the decoder has to use such a map unscaled.
    auto eightBit = [](int v) { return static_cast<uint16_t>(v); };
    // Tells taking the high byte from dividing by 257: 9 is stored as 2304, whose high byte is 9,
    // while 2304 / 257 would be cut to 8.
    auto shifted = [](int v) { return static_cast<uint16_t>(v << 8); };
    paletteCase("palette 8", 3, 8, {0, 200, 255}, full, {0, 200, 255});
    paletteCase("palette 8 with 8-bit map", 3, 8, {7, 100, 254}, eightBit, {7, 100, 254});
    paletteCase("palette 8 with map scaled by 256", 2, 8, {9, 250}, shifted, {9, 250});
    paletteCase("palette 4", 3, 4, {0x5A, 0xF0}, full, {5, 10, 15});
    // 0x6C holds the pairs 1, 2, 3 and an unused 0 after the third pixel.
    paletteCase("palette 2", 3, 2, {0x6C}, full, {1, 2, 3});
    // A 1-bit palette image is expected as 24-bit colour, while 1-bit grey images stay at 1 bit in
    // the bilevel test below.
    paletteCase("palette 1", 10, 1, {0xA5, 0x80}, full, {1, 0, 1, 0, 0, 1, 0, 1, 1, 0});
    return cases;
}

TEST(TIFFToDIB, DecodesEveryColourKindInto24BitRowsBottomUp) {
    for (const ColourCase& c : ColourCases()) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> bytes = WriteTiff(c.image);
        ASSERT_FALSE(bytes.empty());
        DIBPtr dib = Decode(bytes);
        ASSERT_NE(dib, nullptr) << DIBDecodeMessage();
        // Success has to leave an empty message, so no text from an earlier refusal may linger.
        EXPECT_STREQ(DIBDecodeMessage(), "");
        EXPECT_EQ(dib->headerSize, 40u);
        EXPECT_EQ(dib->width, static_cast<int32_t>(c.image.width));
        EXPECT_EQ(dib->height, static_cast<int32_t>(c.image.height));
        EXPECT_EQ(dib->bitCount, 24);
        EXPECT_EQ(dib->planes, 1);
        // A 24-bit DIB has no colour table, so the pixels start right behind the 40-byte header.
        EXPECT_EQ(DIBGetBits(dib.get()), reinterpret_cast<uint8_t*>(dib.get()) + 40);
        const int32_t w = dib->width;
        for (int32_t y = 0; y < dib->height; ++y) {
            for (int32_t x = 0; x < w; ++x) EXPECT_EQ(PixelRGB(dib.get(), x, y), c.expected[y * w + x]) << x << "," << y;
            // Stored rows are padded to a multiple of 4 bytes: width 3 uses 9 of 12 bytes, and the
            // 3 left over must be zero.
            for (int64_t pad = 3 * w; pad < DIBRowSize(w, 24); ++pad) EXPECT_EQ(ImageRow(dib.get(), y)[pad], 0);
        }
    }
}

// The packed bits are the same for both interpretations; only the order of the two table colours
// changes, so the decoder must not invert the pixels as well.
TEST(TIFFToDIB, KeepsBilevelRowsAndColoursByInterpretation) {
    for (uint16_t photometric : {PHOTOMETRIC_MINISBLACK, PHOTOMETRIC_MINISWHITE}) {
        TiffImage image;
        image.width = 10;
        image.height = 2;
        image.photometric = photometric;
        image.bits = 1;
        image.data = {0xB3, 0x40, 0x0F, 0xC0};
        DIBPtr dib = Decode(WriteTiff(image));
        ASSERT_NE(dib, nullptr) << DIBDecodeMessage();
        EXPECT_EQ(dib->bitCount, 1);
        const uint8_t* table = reinterpret_cast<const uint8_t*>(dib.get()) + 40;
        const uint8_t white[4] = {255, 255, 255, 0}, black[4] = {0, 0, 0, 0};
        const bool blackIsZero = photometric == PHOTOMETRIC_MINISBLACK;
        EXPECT_EQ(std::memcmp(table, blackIsZero ? black : white, 4), 0);
        EXPECT_EQ(std::memcmp(table + 4, blackIsZero ? white : black, 4), 0);
        // Two table entries of 4 bytes each stand between the header and the pixels.
        EXPECT_EQ(DIBGetBits(dib.get()), table + 8);
        const std::vector<uint8_t> bottom(DIBGetBits(dib.get()), DIBGetBits(dib.get()) + 8);
        // Ten pixels take 2 bytes, padded to 4, and the image's second row comes first.
        EXPECT_EQ(bottom, (std::vector<uint8_t>{0x0F, 0xC0, 0, 0, 0xB3, 0x40, 0, 0}));
    }
}

TEST(TIFFToDIB, ReadsEveryStripOfACompressedImage) {
    TiffImage image;
    image.width = 3;
    image.height = 5;
    image.photometric = PHOTOMETRIC_RGB;
    image.samples = 3;
    image.compression = COMPRESSION_LZW;
    image.rowsPerStrip = 2; // strips of 2, 2 and 1 rows
    for (int i = 0; i < 45; ++i) image.data.push_back(static_cast<uint8_t>(i * 5));
    DIBPtr dib = Decode(WriteTiff(image));
    ASSERT_NE(dib, nullptr) << DIBDecodeMessage();
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 3; ++x) {
            // The data counts up in steps of 5, so each byte names its own place: pixel (2, 4)
            // starts at 42 and must read 210, 215, 220. A strip that is skipped or put in the
            // wrong place shows at once.
            const int at = 3 * (3 * y + x);
            EXPECT_EQ(PixelRGB(dib.get(), x, y), (RGB{uint8_t(at * 5), uint8_t(at * 5 + 5), uint8_t(at * 5 + 10)}));
        }
}

// PlainImage sets no rows-per-strip tag, and then TIFF treats the whole image as one strip; a
// pixel of the last row proves that all rows were read.
TEST(TIFFToDIB, ReadsAnImageWithoutRowsPerStripAsOneStrip) {
    const std::vector<uint8_t> bytes = PlainImage(2, 3, 1, 8, 1).Build({10, 20, 30, 40, 50, 60});
    DIBPtr dib = Decode(bytes);
    ASSERT_NE(dib, nullptr) << DIBDecodeMessage();
    EXPECT_EQ(PixelRGB(dib.get(), 0, 0), (RGB{10, 10, 10}));
    EXPECT_EQ(PixelRGB(dib.get(), 1, 2), (RGB{60, 60, 60}));
}

TEST(TIFFToDIB, ConvertsTheResolutionToPixelsPerMetre) {
    struct Case {
        uint16_t unit;
        float x, y;
        int32_t xPels, yPels;
    };
    // Inches divide by 0.0254 and cut the fraction: 72 gives 2834.6, stored as 2834. Centimetres
    // multiply by 100. Unit none ignores the given values and yields 2835 on both axes.
    const Case cases[] = {{RESUNIT_NONE, 300, 150, 2835, 2835},
                          {RESUNIT_INCH, 300, 72, 11811, 2834},
                          {RESUNIT_CENTIMETER, 118.0f, 40.0f, 11800, 4000}};
    for (const Case& c : cases) {
        TiffImage image;
        image.data = {0};
        image.resolutionUnit = c.unit;
        image.xres = c.x;
        image.yres = c.y;
        DIBPtr dib = Decode(WriteTiff(image));
        ASSERT_NE(dib, nullptr);
        EXPECT_EQ(dib->xPelsPerMeter, c.xPels) << c.unit;
        EXPECT_EQ(dib->yPelsPerMeter, c.yPels) << c.unit;
    }
    // Without a unit the raw values are kept (truncated); without any resolution the fields stay 0.
    DIBPtr raw = Decode(PlainImage(1, 1, 1, 8, 1).Rational(282, 2479, 20).Rational(283, 50, 1).Build({0}));
    ASSERT_NE(raw, nullptr) << DIBDecodeMessage();
    // 2479 / 20 is 123.95, cut to 123.
    EXPECT_EQ(raw->xPelsPerMeter, 123);
    EXPECT_EQ(raw->yPelsPerMeter, 50);
    DIBPtr none = Decode(PlainImage(1, 1, 1, 8, 1).Build({0}));
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->xPelsPerMeter, 0);
    EXPECT_EQ(none->yPelsPerMeter, 0);
    // An absurd resolution does not overflow the 32-bit field.
    DIBPtr huge = Decode(PlainImage(1, 1, 1, 8, 1).Short(296, {2}).Rational(282, 4000000000u, 1).Build({0}));
    ASSERT_NE(huge, nullptr);
    // 4000000000 per inch would be about 1.6e11 per metre, far beyond 32 bits, so the field is
    // left at 0.
    EXPECT_EQ(huge->xPelsPerMeter, 0);
}

// A file whose reads fail, as a disk error would.
class FailingFile : public platform::CFile {
public:
    // Seek and GetLength look healthy, so the failure reaches the decoder through Read alone.
    int64_t Read(void*, int64_t) override { return -1; }
    int64_t Seek(int64_t offset, SeekPosition) override { return offset < 0 ? -1 : offset; }
    int64_t GetLength() const override { return 1000; }
};

TEST(TIFFToDIB, RefusesUnreadableAndUnhandledFilesWithTheLibraryMessageAndNoOutput) {
    std::vector<uint8_t> valid = WriteTiff(TiffImage{.width = 4, .height = 4, .data = std::vector<uint8_t>(16, 7)});
    std::vector<uint8_t> cutStrip = PlainImage(4, 4, 1, 8, 1).Build(std::vector<uint8_t>(16, 7));
    // The builder puts the pixels last, so the cut leaves the directory whole and 11 of the 16
    // strip bytes: the failure must come from reading the strip.
    cutStrip.resize(cutStrip.size() - 5);
    TiffImage planar{.width = 2, .height = 2, .photometric = PHOTOMETRIC_RGB, .samples = 3};
    planar.planar = PLANARCONFIG_SEPARATE;
    planar.data = std::vector<uint8_t>(12, 1);
    TiffImage tiled{.width = 32, .height = 32, .photometric = PHOTOMETRIC_RGB, .samples = 3};
    tiled.tileSize = 16;

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* message; // a part of the message
    };
    // An empty message part matches any text, because find returns 0 for it; those cases ask just
    // for some message. The last two cases declare about 30 GB and 900 MB against 3 bytes of data,
    // so the refusal has to come from the declared sizes.
    const Case cases[] = {
        {"empty file", {}, "header"},
        {"not a TIFF", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}, "magic"},
        {"header only", std::vector<uint8_t>(valid.begin(), valid.begin() + 8), ""},
        {"strip cut short", cutStrip, "Read error"},
        {"YCbCr", PlainImage(2, 2, 6, 8, 3).Build(std::vector<uint8_t>(12, 1)), "photometric"},
        {"Lab", PlainImage(2, 2, 8, 8, 3).Build(std::vector<uint8_t>(12, 1)), "photometric"},
        {"separate planes", WriteTiff(planar), "planes"},
        {"tiled", WriteTiff(tiled), ""},
        {"rgb 4-bit", PlainImage(2, 1, 2, 4, 3).Build(std::vector<uint8_t>(3, 1)), "bits"},
        {"rgb with two samples", PlainImage(2, 1, 2, 8, 2).Build(std::vector<uint8_t>(4, 1)), ""},
        {"cmyk 16-bit", PlainImage(1, 1, 5, 16, 4).Build(std::vector<uint8_t>(8, 1)), "bits"},
        {"grey 12-bit", PlainImage(2, 1, 1, 12, 1).Build(std::vector<uint8_t>(3, 1)), "bits"},
        {"palette 16-bit",
         PlainImage(1, 1, 3, 16, 1).Short(320, std::vector<uint16_t>(3 << 16, 0)).Build(std::vector<uint8_t>(2, 1)),
         "bits"},
        {"palette without map", PlainImage(2, 1, 3, 4, 1).Build({0x01}), "Colormap"},
        {"zero width", PlainImage(0, 4, 1, 8, 1).Build({1}), ""},
        {"width past 32 bits", PlainImage(0x80000000u, 1, 1, 8, 1).Build({1}), ""},
        {"huge picture", PlainImage(100000, 100000, 2, 8, 3).Build({1, 2, 3}), "too large"},
        {"huge strip", PlainImage(30000, 30000, 1, 8, 1).Long(278, {30000}).Build({1, 2, 3}), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // libtiff's default handlers print to stderr. The capture ends before the checks run,
        // since gtest allows one capture at a time and the next case starts its own.
        testing::internal::CaptureStderr();
        DIBPtr dib = Decode(c.bytes);
        const std::string printed = testing::internal::GetCapturedStderr();
        EXPECT_EQ(dib, nullptr);
        EXPECT_EQ(printed, "") << "the library must not print";
        EXPECT_STRNE(DIBDecodeMessage(), "");
        EXPECT_NE(std::string(DIBDecodeMessage()).find(c.message), std::string::npos) << DIBDecodeMessage();
    }
    FailingFile failing;
    EXPECT_EQ(TIFFToDIB(failing), nullptr);
    EXPECT_STRNE(DIBDecodeMessage(), "");
}

TEST(TIFFToDIB, SurvivesEveryTruncationOfAValidFile) {
    TiffImage image{.width = 5, .height = 3, .photometric = PHOTOMETRIC_PALETTE, .bits = 4};
    // Five 4-bit pixels take 3 bytes per row, hence 9 bytes for three rows.
    image.data = std::vector<uint8_t>(9, 0x12);
    image.colormap = Palette(4, [](int v) { return static_cast<uint16_t>(v * 257); });
    image.resolutionUnit = RESUNIT_INCH;
    image.xres = image.yres = 96;
    const std::vector<uint8_t> whole = WriteTiff(image);
    ASSERT_NE(Decode(whole), nullptr);
    testing::internal::CaptureStderr();
    for (size_t n = 0; n < whole.size(); ++n) {
        const std::vector<uint8_t> part(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n));
        DIBPtr dib = Decode(part);
        // A prefix may decode or be refused; the test asks for no crash, no printing, and a
        // message whenever there is no picture.
        if (!dib) {
            EXPECT_STRNE(DIBDecodeMessage(), "") << n;
        }
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// TIFF offsets count from the first byte whatever the file's position when it is handed over.
TEST(TIFFToDIB, ReadsFromTheStartOfAFileAlreadyRead) {
    const std::vector<uint8_t> bytes = PlainImage(2, 1, 1, 8, 1).Build({10, 20});
    platform::CMemFile file(bytes.data(), static_cast<int64_t>(bytes.size()));
    char skipped[5];
    // Leaves the position inside the 8-byte header, so a decoder that started from there would not
    // find the TIFF signature.
    ASSERT_EQ(file.Read(skipped, 5), 5);
    DIBPtr dib(TIFFToDIB(file));
    ASSERT_NE(dib, nullptr) << DIBDecodeMessage();
    EXPECT_EQ(PixelRGB(dib.get(), 1, 0), (RGB{20, 20, 20}));
}

// Does nothing; its address is what the next test recognises.
void RecordingHandler(const char*, const char*, va_list) {}

TEST(TIFFToDIB, PutsBackTheProcessWideHandlers) {
    const TIFFErrorHandler before = TIFFSetErrorHandler(RecordingHandler);
    const TIFFErrorHandler warningBefore = TIFFSetWarningHandler(RecordingHandler);
    // One byte is no TIFF, so the handlers must be restored on the failing path too.
    EXPECT_EQ(Decode({'x'}), nullptr);
    // The setter returns the handler it replaces, so this call checks what the decoder left in
    // place and puts the original back in one step.
    EXPECT_EQ(TIFFSetErrorHandler(before), &RecordingHandler);
    EXPECT_EQ(TIFFSetWarningHandler(warningBefore), &RecordingHandler);
}

// The fuzzer's seeds, one small file of every kind the decoder takes (scripts/make-image-seeds).
TEST(TIFFToDIB, DecodesEverySeedPictureOfTheFuzzer) {
    int32_t seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(testsupport::TestDataPath("raster/seeds/tiff"))) {
        const DIBPtr dib = Decode(tifftest::ReadWholeFile(entry.path().string()));
        ASSERT_NE(dib, nullptr) << entry.path();
        EXPECT_EQ(dib->width, 12) << entry.path();
        EXPECT_EQ(dib->height, 8) << entry.path();
        ++seeds;
    }
    // Without this check an empty seed folder would pass with nothing decoded.
    EXPECT_GT(seeds, 0);
}

} // namespace

} // namespace tiff_decode_test
