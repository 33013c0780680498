// A metafile context writes what is drawn into it as EMF records that our record walker and the
// independent emf2svg-conv both read back.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "platform/gdi/gdi.h"
#include "testsupport/emf_reader.h"

namespace emf_backend_test {

namespace {

// Type numbers from the EMF format. The tests count records by them, so the order and size of the
// other records stay free.
constexpr uint32_t kPolyline16 = 87, kPolyline32 = 4, kPolyPolygon16 = 91, kCreatePen = 38,
                   kSelectObject = 37, kSetRop2 = 20, kSetPixel = 15, kClip = 75;

class EmfBackend : public ::testing::Test {
  protected:
    // The files go into the fixture's own temporary directory, which is removed together with the
    // fixture.
    QString Path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }
    QTemporaryDir dir_;
};

TEST_F(EmfBackend, LinesPolygonsAndPixelsBecomeRecordsAReaderDraws) {
    const HDC screen = CreateRasterDC(800, 600, 96);
    const QString path = Path("drawing.emf");
    // The frame is in 0.01 mm, so this one is 210 mm by 148.5 mm.
    const RECT frame{0, 0, 21000, 14850};
    const HDC dc = CreateEnhMetaFileDC(screen, path.toUtf8().constData(), &frame);
    ASSERT_NE(dc, 0u);
    EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_METAFILE);
    // The resolution is that of the 800-pixel reference context; the frame has no say in it.
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 800);

    const HPEN red = CreatePen(PS_SOLID, 0, RGB(255, 0, 0));
    const HGDIOBJ oldPen = SelectObject(dc, red);
    // The two short lines become one 16-bit polyline record apiece, which makes the count of two
    // below. The line to 40000 is the single 32-bit one.
    MoveToEx(dc, 10, 20, nullptr);
    LineTo(dc, 110, 20);
    LineTo(dc, 110, 220);
    SetROP2(dc, R2_XORPEN);
    const POINT square[4] = {{200, 200}, {300, 200}, {300, 300}, {200, 300}};
    const int32_t counts[1] = {4};
    PolyPolygon(dc, square, counts, 1);
    SetPixel(dc, 5, 6, RGB(0, 0, 255));
    // A line that leaves the 16-bit range needs 32-bit points.
    MoveToEx(dc, 0, 0, nullptr);
    LineTo(dc, 40000, 0);
    // The old pen goes back first, so that the red one is no longer selected when it is deleted.
    SelectObject(dc, oldPen);
    DeleteObject(red);
    ASSERT_EQ(CloseEnhMetaFileDC(dc), 1);
    DeleteDC(screen);

    const testsupport::EmfWalk walk = testsupport::WalkEmf(path);
    ASSERT_TRUE(walk.ok) << walk.fault.toStdString();
    EXPECT_EQ(walk.frame, QRect(QPoint(0, 0), QPoint(21000, 14850)));
    // The long line sets the right edge, 40000, and the square the bottom edge, 300.
    EXPECT_EQ(walk.bounds, QRect(QPoint(0, 0), QPoint(40000, 300)));
    EXPECT_EQ(walk.liveObjects, 0);
    // Handle 0 stands for the metafile itself in EMF, so a single pen already needs two.
    EXPECT_GE(walk.handles, 2);
    EXPECT_EQ(walk.Count(kPolyline16), 2);
    EXPECT_EQ(walk.Count(kPolyline32), 1);
    EXPECT_EQ(walk.Count(kPolyPolygon16), 1);
    EXPECT_EQ(walk.Count(kSetRop2), 1);
    EXPECT_EQ(walk.Count(kSetPixel), 1);
    ASSERT_GE(walk.Count(kCreatePen), 1);
    for (const auto& r : walk.records) {
        // The pen is red as the file stores colours (red in the low byte).
        if (r.type == kCreatePen) {
            // Byte 24 comes after the record head (8 bytes), the pen's index (4), its style (4)
            // and its width (8).
            EXPECT_EQ(static_cast<uint32_t>(r.I32(24)), 0x0000FFu);
        }
    }

    const testsupport::EmfSvg read = testsupport::ConvertEmfToSvg(path);
    ASSERT_TRUE(read.ran) << "emf2svg-conv (Debian package emf2svg) is missing or refused the file:\n"
                          << read.messages.toStdString();
    EXPECT_FALSE(read.messages.toLower().contains("corrupt")) << read.messages.toStdString();
    // The reader's paths end where the lines were drawn, in the reference device's pixels.
    EXPECT_TRUE(read.svg.contains("M 10.0000,20.0000 L 110.0000,20.0000")) << read.svg.toStdString();
    EXPECT_TRUE(read.svg.contains("M 110.0000,20.0000 L 110.0000,220.0000")) << read.svg.toStdString();
    EXPECT_TRUE(read.svg.contains("L 40000.0000,0.0000")) << read.svg.toStdString();
    // No brush was selected, so the white fill is the context's initial brush, while the outline
    // is the red pen.
    EXPECT_TRUE(read.svg.contains("fill=\"#FFFFFF\" stroke=\"#FF0000\"")) << read.svg.toStdString();
}

TEST_F(EmfBackend, ClipRegionsAreWrittenWhenTheyChange) {
    const QString path = Path("clip.emf");
    const HDC dc = CreateEnhMetaFileDC(0, path.toUtf8().constData(), nullptr);
    ASSERT_NE(dc, 0u);
    const HRGN region = CreateRectRgn(0, 0, 50, 50);
    SelectClipRgn(dc, region);
    MoveToEx(dc, 0, 0, nullptr);
    LineTo(dc, 10, 10);
    LineTo(dc, 20, 10);
    SelectClipRgn(dc, 0);
    LineTo(dc, 30, 10);
    DeleteObject(region);
    ASSERT_EQ(CloseEnhMetaFileDC(dc), 1);

    const testsupport::EmfWalk walk = testsupport::WalkEmf(path);
    ASSERT_TRUE(walk.ok) << walk.fault.toStdString();
    // One record sets the region and one takes it away again. The second line drawn under the same
    // region must not add a third.
    EXPECT_EQ(walk.Count(kClip), 2);
    // Without a frame of its own the frame is the bounds in 0.01 mm.
    EXPECT_GT(walk.frame.width(), 0);
    const testsupport::EmfSvg read = testsupport::ConvertEmfToSvg(path);
    ASSERT_TRUE(read.ran) << read.messages.toStdString();
}

TEST_F(EmfBackend, AFileThatCannotBeCreatedGivesNoContext) {
    const QString path = Path("missing-folder/x.emf");
    EXPECT_EQ(CreateEnhMetaFileDC(0, path.toUtf8().constData(), nullptr), 0u);
    EXPECT_EQ(CreateEnhMetaFileDC(0, "", nullptr), 0u);
    const HDC raster = CreateRasterDC(10, 10, 96);
    // A raster context is no recording: closing it as one reports 0 and leaves it to be deleted
    // the usual way.
    EXPECT_EQ(CloseEnhMetaFileDC(raster), 0);
    DeleteDC(raster);
}

} // namespace

} // namespace emf_backend_test
