/*
 * Encodes small pictures in memory with the fixture, passes them whole, cut or patched to the
 * decoder, and checks the resulting DIB or size together with the decode message. That message is
 * shared state which each decoding clears at its start, so a test has to read it before decoding
 * again. Several tests also capture stderr, where libjpeg prints by default, to prove that its
 * texts reach the message instead. Two byte searches find the places in an encoded file that the
 * tests cut or overwrite.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>
#include <memory>
#include <string>
#include <vector>

#include "cad/engine/raster/dib.h"
#include "cad/engine/raster/dib_message.h"
#include "cad/engine/raster/jpeg_decode.h"
#include "cad/engine/raster/tests/jpeg_fixture.h"
#include "platform/core/cfile.h"
#include "platform/core/memory.h"
#include "testsupport/fatal_recorder.h"

namespace jpeg_decode_test {

namespace {

using jpegtest::JpegImage;
using jpegtest::TwoBands;
using jpegtest::WriteJpeg;

struct BlockDeleter {
    void operator()(ImmagineDIB* dib) const { platform::ReleaseBlock(dib); }
};
using DIBPtr = std::unique_ptr<ImmagineDIB, BlockDeleter>;

// The memory file lives only for this call, while the returned block stands on its own. A refused
// picture gives a null pointer, and the message stays readable until the next decoding.
DIBPtr Decode(const std::vector<uint8_t>& bytes) {
    platform::CMemFile file(bytes.data(), static_cast<int64_t>(bytes.size()));
    return DIBPtr(JPEGToDIB(file));
}

// Lossy coding may move a flat colour by a level or two.
void ExpectNear(const uint8_t* got, const std::vector<uint8_t>& expected, const std::string& where) {
    // The length comes from expected, so got must point at that many samples or more; callers pass
    // one pixel.
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(got[i], expected[i], 2) << where << " sample " << i;
}

// Byte offset just past the first scan header (SOS marker and its segment).
size_t ScanDataAt(const std::vector<uint8_t>& bytes) {
    // The search starts after the two-byte start-of-image marker. The big-endian segment length
    // counts its own two bytes but not the marker, hence the extra 2: a three-component scan
    // header has length 12, so the data begin at i + 14.
    for (size_t i = 2; i + 3 < bytes.size(); ++i)
        if (bytes[i] == 0xFF && bytes[i + 1] == 0xDA) return i + 2 + (bytes[i + 2] << 8 | bytes[i + 3]);
    // Zero means not found, as a match lies further on.
    return 0;
}

// Byte offset of the frame header's height field (after a SOF0 or SOF2 marker).
size_t FrameSizeAt(const std::vector<uint8_t>& bytes) {
    // After the marker come the length (2 bytes) and the sample precision (1), so the height is at
    // i + 5 and the width at i + 7. The loop bound keeps these four bytes inside the file.
    for (size_t i = 2; i + 9 < bytes.size(); ++i)
        if (bytes[i] == 0xFF && (bytes[i + 1] == 0xC0 || bytes[i + 1] == 0xC2)) return i + 5;
    return 0;
}

// The stored pixels are written out by hand instead of being computed from image, so a wrong
// channel order in the decoder cannot be repeated here.
struct LayoutCase {
    const char* name;
    JpegImage image;
    uint16_t bits;
    std::vector<uint8_t> topStored, bottomStored; // one stored pixel of each band, DIB order
};

TEST(JPEGToDIB, StoresEachColourLayoutBottomUpWithPaddedRows) {
    // The bands meet at row 8, a block boundary, so no 8 x 8 block mixes two colours and each
    // decodes almost exactly. Widths 3 (grey) and 5 (RGB) leave one padding byte per row; CMYK
    // rows of 12 bytes need none. RGB is expected as blue, green, red, CMYK in file order.
    const LayoutCase cases[] = {
        {"grey", TwoBands(3, 16, JCS_GRAYSCALE, {40}, {220}), 8, {40}, {220}},
        {"rgb", TwoBands(5, 16, JCS_RGB, {200, 30, 60}, {10, 120, 250}), 24, {60, 30, 200}, {250, 120, 10}},
        {"rgb progressive", [] {
             // A progressive file must give the same pixels as the sequential one above.
             JpegImage i = TwoBands(5, 16, JCS_RGB, {200, 30, 60}, {10, 120, 250});
             i.progressive = true;
             return i;
         }(), 24, {60, 30, 200}, {250, 120, 10}},
        {"cmyk", TwoBands(3, 16, JCS_CMYK, {10, 20, 30, 40}, {200, 150, 100, 50}), 32, {10, 20, 30, 40},
         {200, 150, 100, 50}},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        DIBPtr dib = Decode(WriteJpeg(c.image));
        ASSERT_NE(dib, nullptr) << DIBDecodeMessage();
        EXPECT_STREQ(DIBDecodeMessage(), "");
        EXPECT_EQ(dib->headerSize, 40u);
        EXPECT_EQ(dib->width, c.image.width);
        EXPECT_EQ(dib->height, c.image.height);
        EXPECT_EQ(dib->bitCount, c.bits);
        const int64_t rowSize = DIBRowSize(dib->width, dib->bitCount);
        const int pixel = c.bits / 8;
        const uint8_t* rows = DIBGetBits(dib.get());
        for (int32_t stored = 0; stored < dib->height; ++stored) {
            const uint8_t* row = rows + stored * rowSize;
            // The first stored row is the image's last: the bottom band comes first.
            const auto& expected = stored < dib->height / 2 ? c.bottomStored : c.topStored;
            for (int32_t x = 0; x < dib->width; ++x)
                ExpectNear(row + x * pixel, expected, "row " + std::to_string(stored) + " x " + std::to_string(x));
            // The decoder copies only the pixel bytes of a scanline, so the padding keeps the
            // zeros DIBCreate put there.
            for (int64_t pad = int64_t{dib->width} * pixel; pad < rowSize; ++pad) EXPECT_EQ(row[pad], 0) << stored;
        }
        if (c.bits == 8) {
            const uint8_t* table = reinterpret_cast<const uint8_t*>(dib.get()) + 40;
            for (int i = 0; i < 256; ++i) {
                // The fourth byte is reserved: the decoder fills three and leaves it zero.
                const uint8_t entry[4] = {uint8_t(i), uint8_t(i), uint8_t(i), 0};
                ASSERT_EQ(std::memcmp(table + 4 * i, entry, 4), 0) << i;
            }
            EXPECT_EQ(rows, table + 1024);
        }
    }
}

TEST(JPEGToDIB, TakesTheResolutionFromTheJFIFDensity) {
    struct Case {
        uint8_t unit;
        uint16_t x, y;
        int32_t xPels, yPels;
    };
    // Dots per inch become dots per metre as x * 5000 / 127, rounded down: 72 gives 360000 / 127 =
    // 2834. Dots per centimetre are multiplied by 100. Unit 0 gives only an aspect ratio, so the
    // fields keep their zeros.
    const Case cases[] = {{1, 72, 300, 2834, 11811}, {2, 50, 118, 5000, 11800}, {0, 72, 72, 0, 0}};
    for (const Case& c : cases) {
        JpegImage image = TwoBands(8, 8, JCS_GRAYSCALE, {1}, {2});
        image.densityUnit = c.unit;
        image.xDensity = c.x;
        image.yDensity = c.y;
        DIBPtr dib = Decode(WriteJpeg(image));
        ASSERT_NE(dib, nullptr);
        EXPECT_EQ(dib->xPelsPerMeter, c.xPels) << int(c.unit);
        EXPECT_EQ(dib->yPelsPerMeter, c.yPels) << int(c.unit);
    }
}

TEST(JPEGToDIB, DecodesATruncatedFileAsFarAsItGoesWithOneWarning) {
    // A flat top band, then noise, so that most of the file is the bottom band's data.
    JpegImage image = TwoBands(16, 64, JCS_RGB, {200, 30, 60}, {0, 0, 0});
    // The second half of the samples starts exactly at row 32, the first of the bottom band. The
    // pattern is fixed, so each run encodes the same file.
    for (size_t i = image.samples.size() / 2; i < image.samples.size(); ++i)
        image.samples[i] = static_cast<uint8_t>((i * 7919u) >> 3);
    const std::vector<uint8_t> whole = WriteJpeg(image);
    // Three quarters of the bytes are kept. The flat band codes into very few of them, so the cut
    // falls in the noise.
    const std::vector<uint8_t> half(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(whole.size() * 3 / 4));
    testing::internal::CaptureStderr();
    DIBPtr dib = Decode(half);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_NE(dib, nullptr) << DIBDecodeMessage();
    // The decoder supplies an end-of-image marker when the data run out, which lets libjpeg
    // finish. By default libjpeg emits only the first data warning, so this text is not replaced
    // by later ones.
    EXPECT_STREQ(DIBDecodeMessage(), "Premature end of JPEG file");
    // The top of the picture (stored last) is there.
    const uint8_t* top = DIBGetBits(dib.get()) + 63 * DIBRowSize(16, 24);
    ExpectNear(top, {60, 30, 200}, "top row");
}

// A file whose reads fail, as a disk error would.
class FailingFile : public platform::CFile {
public:
    // A negative count is a read error; zero would mean end of file and lead to a different
    // message.
    int64_t Read(void*, int64_t) override { return -1; }
    int64_t Seek(int64_t, SeekPosition) override { return -1; }
    int64_t GetLength() const override { return -1; }
};

TEST(JPEGToDIB, RefusesDamagedFilesWithTheLibraryMessageAndNoOutput) {
    const std::vector<uint8_t> valid = WriteJpeg(TwoBands(8, 8, JCS_RGB, {1, 2, 3}, {4, 5, 6}));
    std::vector<uint8_t> huge = valid;
    const size_t at = FrameSizeAt(huge);
    ASSERT_NE(at, 0u);
    // 0xFDE8 is 65000, still below libjpeg's own limit of 65500, so the refusal has to come from
    // the decoder's block size check: 195000 bytes per row times 65000 rows is over 12 GB.
    huge[at] = huge[at + 2] = 0xFD; // 65000 x 65000
    huge[at + 1] = huge[at + 3] = 0xE8;
    std::vector<uint8_t> zeroWidth = valid;
    zeroWidth[at + 2] = zeroWidth[at + 3] = 0;

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* message;
    };
    // The 20 bytes of "markers only" are the start marker and the 18-byte JFIF segment. No frame
    // header follows, and jpeg_read_header, told to require an image, reports an error.
    const Case cases[] = {
        {"empty", {}, "Empty input file"},
        {"not a JPEG", {'G', 'I', 'F', '8', '9', 'a', 0, 0}, "Not a JPEG file: starts with 0x47 0x49"},
        {"markers only", std::vector<uint8_t>(valid.begin(), valid.begin() + 20), ""},
        {"huge picture", huge, "too large"},
        {"zero width", zeroWidth, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::internal::CaptureStderr();
        DIBPtr dib = Decode(c.bytes);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(dib, nullptr);
        EXPECT_STRNE(DIBDecodeMessage(), "");
        EXPECT_NE(std::string(DIBDecodeMessage()).find(c.message), std::string::npos) << DIBDecodeMessage();
    }
    FailingFile failing;
    EXPECT_EQ(JPEGToDIB(failing), nullptr);
    EXPECT_STREQ(DIBDecodeMessage(), "Input file read error");
}

TEST(JPEGToDIB, SurvivesEveryTruncationOfAValidFile) {
    JpegImage image = TwoBands(9, 9, JCS_RGB, {200, 30, 60}, {10, 120, 250});
    image.progressive = true;
    const std::vector<uint8_t> whole = WriteJpeg(image);
    testing::internal::CaptureStderr();
    // Each shorter length may give a partial picture or null, and both are accepted. What must
    // hold is that the decoder returns and leaves a message, since even the last cut loses part of
    // the end marker.
    for (size_t n = 0; n < whole.size(); ++n) {
        DIBPtr dib = Decode(std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n)));
        EXPECT_STRNE(DIBDecodeMessage(), "") << n;
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// Each progressive scan makes the library go over the whole picture again: a file that repeats
// a scan over and over is refused instead of keeping the program busy.
TEST(JPEGToDIB, RefusesAnEndlessProgression) {
    JpegImage image = TwoBands(8, 8, JCS_GRAYSCALE, {1}, {2});
    image.progressive = true;
    const std::vector<uint8_t> bytes = WriteJpeg(image);
    // The first scan runs from its SOS marker to the next marker that is not a stuffed byte or restart.
    size_t sos = 0;
    for (size_t i = 2; i + 1 < bytes.size() && !sos; ++i)
        if (bytes[i] == 0xFF && bytes[i + 1] == 0xDA) sos = i;
    ASSERT_NE(sos, 0u);
    size_t end = sos + 2;
    // Stuffed zeros and restart markers (0xD0 to 0xD7) belong to the scan data and are passed
    // over. The stop is a marker below 0xD0, such as the Huffman table (0xC4) ahead of the next
    // scan.
    while (end + 1 < bytes.size() && !(bytes[end] == 0xFF && bytes[end + 1] != 0 && bytes[end + 1] < 0xD0))
        ++end;
    std::vector<uint8_t> endless(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(end));
    // With the original this makes 1201 scans, above the decoder's limit of 1000. The copies come
    // from bytes, not from endless, whose iterators an insertion may invalidate.
    for (int i = 0; i < 1200; ++i) endless.insert(endless.end(), bytes.begin() + sos, bytes.begin() + end);
    // The end marker closes the stream properly, so running out of data cannot be the cause of the
    // refusal.
    endless.push_back(0xFF);
    endless.push_back(0xD9);
    EXPECT_EQ(Decode(endless), nullptr);
    EXPECT_STREQ(DIBDecodeMessage(), "JPEGToDIB: too many progressive scans");
}

TEST(JPEGGetSize, ReadsTheSizeFromTheHeaderOnly) {
    std::vector<uint8_t> bytes = WriteJpeg(TwoBands(5, 16, JCS_RGB, {1, 2, 3}, {4, 5, 6}));
    // Reading the header stops at the first scan header, so the file may end right there.
    bytes.resize(ScanDataAt(bytes)); // the picture's data are not needed
    platform::CMemFile file(bytes.data(), static_cast<int64_t>(bytes.size()));
    int32_t width = 0, height = 0;
    EXPECT_EQ(JPEGGetSize(file, width, height), 1) << DIBDecodeMessage();
    EXPECT_EQ(width, 5);
    EXPECT_EQ(height, 16);

    std::vector<uint8_t> huge = bytes;
    const size_t at = FrameSizeAt(huge);
    huge[at] = huge[at + 2] = 0xFD;
    huge[at + 1] = huge[at + 3] = 0xE8;
    platform::CMemFile hugeFile(huge.data(), static_cast<int64_t>(huge.size()));
    // A size that JPEGToDIB refuses is still reported here, because the size-only path returns
    // before the block size is checked.
    EXPECT_EQ(JPEGGetSize(hugeFile, width, height), 1);
    EXPECT_EQ(width, 65000);
    EXPECT_EQ(height, 65000);

    // The image-insert command reads the size from a file on disk.
    char path[] = "/tmp/suite-jpeg-XXXXXX";
    // mkstemp writes the chosen name into path, which therefore has to be a writable array.
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    close(fd);
    platform::CFile onDisk;
    ASSERT_TRUE(onDisk.Open(path));
    // Cleared so that the values checked below must come from this call.
    width = height = 0;
    EXPECT_EQ(JPEGGetSize(onDisk, width, height), 1) << DIBDecodeMessage();
    EXPECT_EQ(width, 5);
    EXPECT_EQ(height, 16);
    // On POSIX systems the name can go while onDisk is still open.
    std::remove(path);

    platform::CMemFile empty(nullptr, 0);
    // A value no picture can have shows whether a failed call touched the outputs.
    width = height = -7;
    testing::internal::CaptureStderr();
    EXPECT_EQ(JPEGGetSize(empty, width, height), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_STREQ(DIBDecodeMessage(), "Empty input file");
    EXPECT_EQ(width, -7) << "nothing is written on failure";
}

// The fuzzer's seeds, one small file of every kind the decoder takes (scripts/make-image-seeds).
TEST(JPEGToDIB, DecodesEverySeedPictureOfTheFuzzer) {
    // Counted so that an empty seed directory fails the test instead of passing without a single
    // decoding.
    int32_t seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(testsupport::TestDataPath("raster/seeds/jpeg"))) {
        std::ifstream in(entry.path(), std::ios::binary);
        const DIBPtr dib = Decode(std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}));
        ASSERT_NE(dib, nullptr) << entry.path();
        // The seeds share one size, 19 x 13, and a new one must keep to it. Neither side is a
        // multiple of 8, so partly filled edge blocks are covered too.
        EXPECT_EQ(dib->width, 19) << entry.path();
        EXPECT_EQ(dib->height, 13) << entry.path();
        ++seeds;
    }
    EXPECT_GT(seeds, 0);
}

} // namespace

} // namespace jpeg_decode_test
