// Picture files read for the picture insertion, by the filter the user chose.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <cstring>
#include <tiffio.h>
#include <vector>

#include "cad/views/edit_services.h"
#include "testsupport/fatal_recorder.h"

namespace edit_services_test {

namespace {

// Stores a value at a byte offset in the machine's byte order, which is the files' own order on a
// little-endian machine. A buffer that is too short grows to offset + 4 bytes and the gap is
// filled with zeros, so headers can be written field by field.
void Put32(std::vector<uint8_t>& b, size_t at, int32_t v) {
    if (b.size() < at + 4) b.resize(at + 4);
    std::memcpy(b.data() + at, &v, 4);
}

class PictureFiles : public ::testing::Test {
  protected:
    // Puts the bytes in the test's temporary folder and returns the path. The file is closed when
    // f goes out of scope, so its content is complete by the time the caller reads it.
    QString Write(const char* name, const std::vector<uint8_t>& bytes) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
        return path;
    }
    // A bitmap file of 40 x 20 pixels, 24 bits, with the given compression.
    std::vector<uint8_t> Bitmap(int32_t compression, bool signature = true) {
        // 14 bytes of file header, 40 of picture header and the pixels: a row takes 40 x 3 = 120
        // bytes, already a multiple of 4, so it needs no padding. With 20 rows that makes 2454
        // bytes.
        std::vector<uint8_t> b(14 + 40 + 40 * 20 * 3, 0);
        b[0] = signature ? 'B' : 'X';
        b[1] = 'M';
        Put32(b, 2, static_cast<int32_t>(b.size()));
        // The pixels start at 54 = 14 + 40. The size of the picture header follows at offset 14,
        // then the width and the height, whose 40 / 20 gives the ratio 2.0 expected below.
        Put32(b, 10, 54);
        Put32(b, 14, 40);
        Put32(b, 18, 40);
        Put32(b, 22, 20);
        b[26] = 1;
        b[28] = 24;
        // 0 stands for plain pixels and 1 for run-length coding, which the reader refuses with a
        // message of its own.
        Put32(b, 30, compression);
        return b;
    }
    // An enhanced metafile header with bounds 0..300 by 0..100.
    std::vector<uint8_t> Emf() {
        std::vector<uint8_t> b(108, 0);
        Put32(b, 0, 1);
        Put32(b, 4, 108);
        // Left and top of the bounds stay 0 from the zeroed buffer; right 300 and bottom 100 give
        // the ratio 3.0.
        Put32(b, 16, 300);
        Put32(b, 20, 100);
        Put32(b, 40, 0x464D4520);
        return b;
    }
    // Writes a grey picture of 30 x 10 pixels with different resolutions across and down. Its
    // ratio is that of the printed size and not of the pixels: 30 / 100 = 0.3 by 10 / 50 = 0.2
    // gives 1.5, where the pixels alone would give 3.
    QString Tiff(bool photometric) {
        const QString path = dir.filePath(photometric ? QStringLiteral("p.tif") : QStringLiteral("n.tif"));
        TIFF* t = TIFFOpen(QFile::encodeName(path).constData(), "w");
        EXPECT_NE(t, nullptr);
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, 30u);
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, 10u);
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(t, TIFFTAG_XRESOLUTION, 100.0f);
        TIFFSetField(t, TIFFTAG_YRESOLUTION, 50.0f);
        if (photometric) TIFFSetField(t, TIFFTAG_PHOTOMETRIC, 1);
        // One row is 30 bytes: 30 pixels of one 8-bit sample.
        std::vector<uint8_t> row(30, 0);
        for (uint32_t y = 0; y < 10; ++y)
            TIFFWriteScanline(t, row.data(), y, 0);
        // Closing writes the directory with the tags, so the file can be read only after this
        // call.
        TIFFClose(t);
        return path;
    }
    QTemporaryDir dir;
};

// A file is read as what its bytes are, whichever filter the dialog showed.
TEST_F(PictureFiles, EachKindIsReadByItsContentWithItsRatioOrRefusedWithItsMessage) {
    QImage image(64, 16, QImage::Format_RGB32);
    image.fill(Qt::white);
    const QString jpeg = dir.filePath(QStringLiteral("a.jpg"));
    ASSERT_TRUE(image.save(jpeg, "JPG"));
    // Only the key of a placeable header is set and the rest is zeros. The file is recognised by
    // its start but holds no metafile to convert, so it is refused.
    std::vector<uint8_t> placeable(64, 0);
    Put32(placeable, 0, static_cast<int32_t>(0x9AC6CDD7));
    // kind and ratio are compared only for files that are read; a refused file is judged by its
    // message alone.
    struct Case {
        const char* name;
        QString path;
        int32_t filter;
        bool read;
        int32_t kind, message;
        double ratio;
    };
    // Where filter and content disagree, the row expects the kind and ratio of the content. A
    // missing file is refused with message 0, while a file with unusable bytes gives a message.
    const Case cases[] = {
        {"enhanced metafile", Write("a.emf", Emf()), 1, true, kImmagineMetafile, 0, 3.0},
        {"placeable Windows metafile", Write("a.wmf", placeable), 1, false, 0, kMsgFileNonValido, 0},
        {"bitmap", Write("a.bmp", Bitmap(0)), 2, true, kImmagineDIB, 0, 2.0},
        {"run-length bitmap", Write("r.bmp", Bitmap(1)), 2, false, 0, kMsgBmpCompresso, 0},
        {"bitmap without its signature", Write("x.bmp", Bitmap(0, false)), 2, false, 0, kMsgFileNonValido, 0},
        {"TIFF", Tiff(true), 3, true, kImmagineTIFF, 0, 1.5},
        {"TIFF without a photometric tag", Tiff(false), 3, true, kImmagineTIFF, 0, 1.5},
        {"JPEG", jpeg, 4, true, kImmagineJPEG, 0, 4.0},
        {"bitmap under the JPEG filter", Write("b.jpg", Bitmap(0)), 4, true, kImmagineDIB, 0, 2.0},
        {"JPEG under the bitmap filter", jpeg, 2, true, kImmagineJPEG, 0, 4.0},
        {"bitmap under the metafile filter", Write("m.bmp", Bitmap(0)), 1, true, kImmagineDIB, 0, 2.0},
        {"TIFF under the bitmap filter", Tiff(true), 2, true, kImmagineTIFF, 0, 1.5},
        {"enhanced metafile under the TIFF filter", Write("t.emf", Emf()), 3, true, kImmagineMetafile, 0,
         3.0},
        {"text under the bitmap filter", Write("n.bmp", std::vector<uint8_t>(64, 'x')), 2, false, 0,
         kMsgFileNonValido, 0},
        {"missing file", dir.filePath(QStringLiteral("none.bmp")), 2, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        PictureFile picture;
        // It starts at -1 so that an expected 0 shows that the reader has set it.
        int32_t message = -1;
        EXPECT_EQ(ReadPictureFile(c.path, c.filter, picture, message), c.read) << c.name;
        EXPECT_EQ(message, c.message) << c.name;
        if (!c.read) continue;
        int32_t kind = 0;
        // The block begins with the kind in four bytes, and the picture data follows.
        std::memcpy(&kind, picture.block.data(), 4);
        EXPECT_EQ(kind, c.kind) << c.name;
        EXPECT_DOUBLE_EQ(picture.ratio, c.ratio) << c.name;
        // The four bytes of the kind are added to the file's size. For a bitmap the 14 bytes of
        // the file header go, so the difference is 4 - 14 = -10: the 2454 bytes of Bitmap become
        // 2444.
        const qint64 size = QFileInfo(c.path).size();
        // A bitmap drops its 14-byte file header; the others keep the whole file.
        EXPECT_EQ(static_cast<qint64>(picture.block.size()), c.kind == kImmagineDIB ? size - 10 : size + 4)
            << c.name;
    }
}

// Windows metafiles, placeable or not, are converted into enhanced metafiles of the picture's
// proportions; one whose records are not a Windows metafile is refused.
TEST_F(PictureFiles, WindowsMetafilesAreStoredAsEnhancedMetafilesOfTheirProportions) {
    QFile fixture(QString::fromStdString(testsupport::TestDataPath("render/metafiles/shapes.wmf")));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    const QByteArray placeable = fixture.readAll();
    const std::vector<uint8_t> withHeader(placeable.begin(), placeable.end());
    // The placeable header takes the first 22 bytes; what follows is a complete Windows metafile.
    const std::vector<uint8_t> plain(placeable.begin() + 22, placeable.end());
    std::vector<uint8_t> broken = withHeader;
    // The placeable header stays intact and only the metafile behind it is spoiled, so the refusal
    // must come from a check of the inner header.
    broken[22 + 2] = 7; // the Windows metafile's header size
    struct Case {
        const char* name;
        QString path;
        bool read;
    };
    const Case cases[] = {
        {"placeable", Write("p.wmf", withHeader), true},
        {"without the placeable header", Write("n.wmf", plain), true},
        {"placeable over bytes of another kind", Write("b.wmf", broken), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PictureFile picture;
        int32_t message = -1;
        ASSERT_EQ(ReadPictureFile(c.path, 1, picture, message), c.read);
        if (!c.read) {
            EXPECT_EQ(message, kMsgFileNonValido);
            continue;
        }
        EXPECT_EQ(message, 0);
        // The kind and the smallest enhanced metafile header must be there before the signature is
        // copied out of the block.
        ASSERT_GE(picture.block.size(), 4u + 108u);
        int32_t kind = 0, signature = 0;
        std::memcpy(&kind, picture.block.data(), 4);
        // The signature is at offset 40 of the metafile, as in Emf, behind the four bytes of the
        // kind.
        std::memcpy(&signature, picture.block.data() + 4 + 40, 4);
        EXPECT_EQ(kind, kImmagineMetafile);
        EXPECT_EQ(signature, 0x464D4520);
        // The drawing is 200 x 100 units.
        EXPECT_NEAR(picture.ratio, 2.0, 0.03);
    }
}

} // namespace

} // namespace edit_services_test
