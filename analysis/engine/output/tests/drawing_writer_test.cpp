// The drawing file writer: number forms, rows, the output buffer, the module block and refused
// writes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <string>
#include <vector>

#include "analysis/engine/output/drawing_export.h"
#include "analysis/engine/output/drawing_primitives.h"
#include "analysis/engine/output/drawing_writer.h"
#include "analysis/engine/output/tests/drawing_test_support.h"
#include "analysis/engine/store/file_primitives.h"
#include "testsupport/fatal_recorder.h"

namespace drawing_writer_test {

namespace {

using drawtest::Capture;
using drawtest::Rows;

// Formats with the settings the expected file rows show: twenty columns, mode 3, eight decimals,
// and flag 2 for no padding. The field is not read as a terminated string; the returned count
// gives its length.
std::string Real(double value) {
    char field[20];
    const int32_t n = Real8ToString(value, field, 20, 3, 8, 2);
    return std::string(field, static_cast<size_t>(n));
}

// Magnitudes below one take the exponent form, but 0.999999999 rounds to 1.00000000 at eight
// decimals and is expected fixed. At the upper end the width decides: 1e11 would need 12 digits, a
// point and 8 decimals, 21 columns in all. The fixed results carry ten significant digits and then
// zeros, which is why 12345678901 ends in 00.
TEST(DrawingNumbers, RealsOfTheFileTakeFixedOrExponentFormByMagnitude) {
    struct Case {
        double value;
        const char* text;
    } cases[] = {
        {1.2, "1.20000000"},
        {12.5, "12.50000000"},
        {123.456789012, "123.45678900"},
        {-1, "-1.00000000"},
        {0.999999999, "1.00000000"},
        {1 / std::sqrt(3.0), "5.77350269E-01"},
        {0.5, "5.00000000E-01"},
        {-0.25, "-2.50000000E-01"},
        {-0.004, "-4.00000000E-03"},
        {1e11, "1.00000000E+11"},
        // Eleven digits before the point fit the twenty columns only without a sign.
        {12345678901.0, "12345678900.00000000"},
        {-12345678901.0, "-1.23456789E+10"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Real(c.value), c.text) << c.value;
}

// The flags are two bits: 1 puts a plus before a positive number, 2 leaves out the padding and
// returns the shorter length, and 3 does both. With neither, the number is right-aligned and the
// full width is returned.
TEST(DrawingNumbers, FlagsAlignSignAndMarkWhatDoesNotFit) {
    char field[12];
    EXPECT_EQ(Real8ToString(2.5, field, 12, 1, 2, 0), 12);
    EXPECT_EQ(std::string(field, 12), "        2.50");
    EXPECT_EQ(Real8ToString(2.5, field, 12, 1, 2, 3), 5);
    EXPECT_EQ(std::string(field, 5), "+2.50");
    // 123456.00 needs nine columns and has six. The whole field is marked instead of being cut,
    // since a cut number would read as a different value.
    EXPECT_EQ(Real8ToString(123456.0, field, 6, 1, 2, 2), 6);
    EXPECT_EQ(std::string(field, 6), "??????");

    EXPECT_EQ(Int4ToString(-42, field, 6, 0), 6);
    EXPECT_EQ(std::string(field, 6), "   -42");
    EXPECT_EQ(Int4ToString(7, field, 6, 3), 2);
    EXPECT_EQ(std::string(field, 2), "+7");
    // The smallest int32_t has no positive counterpart in its type, so an implementation that
    // simply negates the value would fail here. Its text takes 11 of the 12 columns.
    EXPECT_EQ(Int4ToString(INT32_MIN, field, 12, 2), 11);
    EXPECT_EQ(std::string(field, 11), "-2147483648");
    // The digits fill the width and the sign is still due: the whole field is marked.
    EXPECT_EQ(Int4ToString(123, field, 3, 1), 3);
    EXPECT_EQ(std::string(field, 3), "???");
}

// Each call breaks one argument: a width of 0, then mode 4, then a width of 0 for the integer
// form. The recorder is cleared between the two calls to Real8ToString because both report the
// same name.
TEST(DrawingNumbers, BadWidthModeOrDecimalsAreFatal) {
    testsupport::FatalErrorRecorder fatal;
    char field[4];
    Real8ToString(1.0, field, 0, 3, 8, 0);
    EXPECT_EQ(fatal.last(), "Real8ToString");
    fatal.clear();
    Real8ToString(1.0, field, 4, 4, 8, 0);
    EXPECT_EQ(fatal.last(), "Real8ToString");
    fatal.clear();
    Int4ToString(1, field, 0, 0);
    EXPECT_EQ(fatal.last(), "Int4ToString");
}

// A single zero number drops its whole row, whereas a zero inside a list only leaves its place
// empty, so that the commas still give each value its position: 3, 0, 7 becomes "3,,7". Empty
// texts differ by kind: the byte text writes nothing, the UTF-16 text still writes its key and a
// blank. The bare kinds leave out the key they are given.
TEST(DrawingRows, EachKindWritesItsRowOrNothing) {
    const int32_t three[3] = {3, 0, 7};
    const int32_t zero = 0, five = 5;
    const double mixed[3] = {0.5, 1.5, 0};
    const double middle[3] = {0, 2, 0};
    const double none = 0.0, half = 0.5;
    struct Case {
        // Held as a function because the row has to be written while Capture is collecting the
        // output, not while the table is built. The lambdas refer to the locals above, which
        // outlive the loop.
        std::function<void()> write;
        const char* row; // nullptr: nothing at all
    } cases[] = {
        {[] { WriteKeyGIF("PT"); }, "PT"},
        {[&] { WriteRowGIF(kRowInt, "HM", &five, nullptr, nullptr, nullptr, 1); }, "HM 5"},
        {[&] { WriteRowGIF(kRowInt, "LY", &zero, nullptr, nullptr, nullptr, 1); }, nullptr},
        {[&] { WriteRowGIF(kRowReal, "ms", nullptr, &half, nullptr, nullptr, 1); }, "ms 5.00000000E-01"},
        {[&] { WriteRowGIF(kRowReal, "ms", nullptr, &none, nullptr, nullptr, 1); }, nullptr},
        {[] { WriteRowGIF(kRowText, "NM", nullptr, nullptr, "Trave", nullptr, 5); }, "NM Trave"},
        {[] { WriteRowGIF(kRowText, "NM", nullptr, nullptr, "Trave", nullptr, 0); }, nullptr},
        {[] { WriteRowGIF(kRowUText, "TX", nullptr, nullptr, nullptr, u"T(\u00B0C)", 5); }, "TX T(\xB0"
                                                                                            "C)"},
        {[] { WriteRowGIF(kRowUText, "TX", nullptr, nullptr, nullptr, u"", 0); }, "TX "},
        {[&] { WriteRowGIF(kRowIntList, "IL", three, nullptr, nullptr, nullptr, 3); }, "IL 3,,7"},
        {[&] { WriteRowGIF(kRowIntList, "IL", three, nullptr, nullptr, nullptr, 0); }, "IL"},
        {[&] { WriteRowGIF(kRowRealList, "RL", nullptr, mixed, nullptr, nullptr, 3); },
         "RL 5.00000000E-01,1.50000000,"},
        {[&] { WriteRowGIF(kRowBareReals, "  ", nullptr, middle, nullptr, nullptr, 3); }, ",2.00000000,"},
        {[&] { WriteRowGIF(kRowBareInts, "  ", three, nullptr, nullptr, nullptr, 3); }, "3,,7"},
        {[] { WriteRawGIF("FILL  !!! Solid"); }, "FILL  !!! Solid"},
    };
    for (const Case& c : cases) {
        const std::string out = Capture(c.write);
        // No output and an empty row are different results: a row that is written always ends in
        // CR LF, so nullptr demands that not even the line end appears.
        if (c.row == nullptr)
            EXPECT_EQ(out, "") << out;
        else
            EXPECT_EQ(out, std::string(c.row) + "\r\n");
    }
}

// Kind 5 must be refused before any byte goes out; a key without its value would otherwise stay in
// the file.
TEST(DrawingRows, UnknownKindIsFatal) {
    testsupport::FatalErrorRecorder fatal;
    const std::string out = Capture([] { WriteRowGIF(5, "XX", nullptr, nullptr, nullptr, nullptr, 0); });
    EXPECT_EQ(fatal.last(), "WriteRowGIF");
    EXPECT_EQ(out, "");
}

// One nonzero entry is enough to write the frame, and then all six places appear: 2.5 and five
// zeros become "2.50000000,,,,,". The layer is not an argument but is taken from the shared module
// record, which the second call sets to 2.
TEST(DrawingRows, ObjectHeadLeavesOutLayerZeroAndAZeroFrame) {
    const double frame[6] = {2.5, 0, 0, 0, 0, 0};
    const double zero[6] = {};
    EXPECT_EQ(Capture([&] { WriteObjHeadGIF(frame, "LINE", 4); }), "LINE\r\nHM 1\r\nsr 2.50000000,,,,,\r\n");
    EXPECT_EQ(Capture([&] {
                  GifModulo().Layer = 2;
                  WriteObjHeadGIF(zero, "POINT", 5);
              }),
              "POINT\r\nHM 1\r\nLY 2\r\n");
}

TEST(DrawingRows, TemplateTextsTurnDotPairsIntoRowsAndCutTrailingBlanks) {
    // The buffer is padded with blanks and has no terminator, so the length argument alone bounds
    // it. The 13 characters copied in leave 27 blanks, which must not produce a row of their own.
    char text[40];
    std::memset(text, ' ', sizeof text);
    std::memcpy(text, "A..B 1.5..C..", 13);
    // The sign of the length is a switch: a positive length first writes the "<>" separator, a
    // negative one leaves it out, and the magnitude is the text length in both cases. The single
    // dot in "1.5" is kept, as only a pair ends a row.
    EXPECT_EQ(Capture([&] { WriteTextGIF(GifFile(), text, 40); }), "\r\n<>\r\nA\r\nB 1.5\r\nC\r\n");
    EXPECT_EQ(Capture([&] { WriteTextGIF(GifFile(), text, -40); }), "A\r\nB 1.5\r\nC\r\n");
}

TEST(DrawingRows, LayerRecordAndOverlongLayerName) {
    EXPECT_EQ(Capture([] { Layer_LIB_FS("Layer 0", 7); }), "\r\n<>\r\nLAYER\r\nHM 1\r\nLN Layer 0\r\n");
    testsupport::FatalErrorRecorder fatal;
    // A name of 81 bytes is refused whole: the capture stays empty, so the check comes before the
    // separator and the LAYER key are written.
    const std::string name(81, 'x');
    EXPECT_EQ(Capture([&] { Layer_LIB_FS(name.c_str(), 81); }), "");
    EXPECT_EQ(fatal.last(), "Layer_LIB_FS");
}

// A piece that would fill the buffer exactly is written after a flush: the file receives the same
// bytes whatever the size of the buffer.
TEST(DrawingBuffer, FlushesBeforeAPieceThatWouldFillItExactly) {
    // Must be a writable array: mkstemp replaces the X characters in place, and the same array is
    // later the path for reading and removing the file.
    char pattern[] = "/tmp/pxr-buffer-XXXXXX";
    const int fd = ::mkstemp(pattern);
    ASSERT_GE(fd, 0);
    std::vector<uint8_t> bytes(16);
    // A reference to the writer's shared buffer, so the assignments below change the state that
    // WriteRawGIF uses. The descriptor is checked before this point, so a failed mkstemp leaves
    // that state as it was.
    GifOutputBuffer& b = GifBuffer();
    b = GifOutputBuffer{bytes.data(), 16, 0, kGifBuffered, false};
    // Engine file handles are the descriptor plus one, which leaves 0 free to mean that no file is
    // open.
    GifFile() = fd + 1;
    WriteRawGIF("ABCDEF"); // 8 bytes
    WriteRawGIF("GHIJKL"); // 8 more would make 16: flushed first
    // Only the second row is held in memory now; the first eight bytes have gone to the file and
    // the second row starts again at offset 0.
    EXPECT_EQ(b.Usati, 8);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes.data()), 8), "GHIJKL\r\n");
    b.Modo = kGifWriteThrough;
    // Switching to write-through with eight bytes pending must not lose or reorder them: they
    // reach the file ahead of "M", and nothing stays in the buffer.
    WriteRawGIF("M");
    EXPECT_EQ(b.Usati, 0);
    // The shared buffer points into the local vector, so it has to be detached before the test
    // returns. Discard mode with no data and no file is also the state in which CadFileWriteGIF is
    // expected to leave the writer.
    b = GifOutputBuffer{nullptr, kGifBufferBytes, 0, kGifDiscard, false};
    GifFile() = 0;
    EXPECT_EQ(pxrtest::ReadBytes(pattern), "ABCDEF\r\nGHIJKL\r\nM\r\n");
    ::close(fd);
    ::unlink(pattern);
}

class DrawingFile : public drawtest::DrawingTest {};

// For an extent of 1.5 the module block carries the view of a drawing of that size.
TEST_F(DrawingFile, ModuleBlockOfASectionOfSizeOnePointFive) {
    // The corners span -1.0 to 0.5 and -1.5 to 0.0, so both sides measure 1.5 and the extent does
    // not depend on which one is taken.
    drawtest::PutSection(1, drawtest::Rectangle(-1.0, -1.5, 0.5, 0.0));
    ASSERT_TRUE(Write(kDrawingSection, "PXR_001_SEZIONE__Trave"));
    const std::vector<std::string> rows = Rows(pxrtest::ReadBytes(DrawingPath("PXR_001_SEZIONE__Trave")));
    // The file opens with a line end, hence the empty first row. The empty fifth place in the PP
    // row is a zero, left out as in any list of reals, and the DI values are 1/√3 each, a
    // direction of length one.
    const std::vector<std::string> expected = {"",
                                               "<>",
                                               "Torvelimax",
                                               "START_GRAPHIC_INTERMEDIATE_FILE",
                                               "",
                                               "<>",
                                               "MODULE",
                                               "DISEGNO",
                                               "NM PXR_001_SEZIONE__Trave",
                                               "HM 1",
                                               "LM 1",
                                               "DM 2",
                                               "VM 11",
                                               "PM 1",
                                               "IM 2",
                                               "PP 3.00000000,3.00000000,3.00000000,1.20000000,,2.35000000",
                                               "DF 1.00000000",
                                               "DT 1.00000000",
                                               "PI 4.50000000,4.50000000,4.50000000",
                                               "DI 5.77350269E-01,5.77350269E-01,5.77350269E-01",
                                               "",
                                               "<>",
                                               "LAYER",
                                               "HM 1",
                                               "LN Layer 0"};
    // Has to stop the test when it fails: the range built next would run past the end of a shorter
    // vector, and the indices counted from the back rely on it too.
    ASSERT_GE(rows.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(rows.begin(), rows.begin() + static_cast<long>(expected.size())),
              expected);
    // The closing rows are counted from the end because the object rows in between are not
    // compared here and their number may change.
    EXPECT_EQ(rows[rows.size() - 3], "<>");
    EXPECT_EQ(rows[rows.size() - 2], "Torvelimax");
    EXPECT_EQ(rows.back(), "END_GRAPHIC_INTERMEDIATE_FILE");
}

// The frame drawing has no objects and an empty extent: no PI row and a view of three empty fields.
// The file is the same whatever drawing was written before it.
TEST_F(DrawingFile, FrameDrawingHoldsFramingModuleAndLayerOnly) {
    drawtest::PutSection(1, drawtest::Rectangle(-1.0, -1.5, 0.5, 0.0));
    // Written only to leave the shared module state filled with a real extent, which the frame
    // drawing after it must not pick up.
    ASSERT_TRUE(Write(kDrawingSection, "A"));
    ASSERT_TRUE(Write(kDrawingFrame, "PXR_001_SEZIONE__Vuoto"));
    // The comparison covers every byte, and the module name is one of the rows, so the drawing
    // name here has to match the one in the stored file.
    EXPECT_EQ(pxrtest::ReadBytes(DrawingPath("PXR_001_SEZIONE__Vuoto")),
              pxrtest::ReadBytes(testsupport::TestDataPath("analysis/drawings/frame.TXT")));
    // Equal bytes show only that the output has not changed; the import by the CAD program shows
    // that such a file, with its empty fields and no objects, can be read.
    const drawtest::Imported imported = drawtest::ImportIntoCad(DrawingPath("PXR_001_SEZIONE__Vuoto"));
    EXPECT_EQ(imported.result, 0) << imported.message;
    EXPECT_EQ(imported.name, "PXR_001_SEZIONE__Vuoto");
    EXPECT_EQ(imported.objects, 0);
}

TEST_F(DrawingFile, AModuleNameIsCutToSeventyNineBytes) {
    const std::string name(100, 'n');
    ASSERT_TRUE(Write(kDrawingFrame, name));
    const std::string file = pxrtest::ReadBytes(DrawingPath(name));
    // The line ends on both sides make the match exact: a name of 80 or more bytes would not be
    // followed by CR LF at this place. The file itself is still found under the full name of 100
    // bytes.
    EXPECT_NE(file.find("\r\nNM " + std::string(79, 'n') + "\r\n"), std::string::npos);
}

// A write the system refuses is reported to the caller, never through the fatal path.
TEST_F(DrawingFile, ARefusedWriteIsReportedNotFatal) {
    const std::string path = (folder_ / "readonly.TXT").string();
    // The file has to exist beforehand, since it is opened with kOpenExisting. Read access then
    // gives a valid handle on which each write is refused, so the failure arises in the writing
    // and not in the opening.
    pxrtest::WriteBytes(path, "old");
    EngineFile file = 0;
    OpenFile(file, path.c_str(), kOpenExisting, kAccessRead);
    ASSERT_NE(file, 0);
    testsupport::FatalErrorRecorder fatal;
    // The result is the only sign of the failure, so a caller has to check it; the recorder must
    // stay empty.
    EXPECT_FALSE(CadFileWriteGIF(file, kDrawingFrame, "X", 1));
    EXPECT_TRUE(fatal.empty()) << fatal.last();
    CloseFile(file, path.c_str(), 0);
    // The writer is ready for the next file.
    EXPECT_EQ(GifBuffer().Modo, kGifDiscard);
    EXPECT_EQ(GifBuffer().Dati, nullptr);
}

} // namespace

} // namespace drawing_writer_test
