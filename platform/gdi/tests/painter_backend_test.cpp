/*
 * Draws with GDI calls on a context that wraps a QPainter and checks the pixels that come out,
 * first over a picture in memory, then over PDF pages. The in-memory tests end the painter before
 * they read the picture and begin it again for the teardown. The page tests draw in device pixels,
 * then close the context, the painter and the writer in that order and look at the page rasterised
 * at the same resolution. Pens, brushes and bitmaps passed through Keep are deleted only after the
 * context that used them.
 */
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "platform/gdi/gdi.h"
#include "platform/gdi/painter_dc.h"
#include "testsupport/pdf_reader.h"

namespace painter_backend_test {

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);

// Drops alpha and reorders the channels so the result compares with RGB(): opaque red is
// 0xFFFF0000 as a QRgb but 0x000000FF as a COLORREF.
COLORREF At(const QImage& image, int x, int y) {
    const QRgb p = image.pixel(x, y);
    return RGB(qRed(p), qGreen(p), qBlue(p));
}

// A painter context over a white 200 x 200 picture, as a printer context would be used.
class PainterCanvas : public ::testing::Test {
  protected:
    void SetUp() override {
        image.fill(Qt::white);
        painter.begin(&image);
        dc = CreatePainterDC(&painter, DT_RASPRINTER);
        ASSERT_NE(dc, 0u);
    }
    // The context goes while its painter is still active, and the kept objects go last because the
    // context may still have them selected.
    void TearDown() override {
        DeleteDC(dc);
        painter.end();
        for (HGDIOBJ object : made)
            DeleteObject(object);
    }
    HGDIOBJ Keep(HGDIOBJ object) {
        made.push_back(object);
        return object;
    }

    QImage image{200, 200, QImage::Format_RGB32};
    QPainter painter;
    HDC dc = 0;
    std::vector<HGDIOBJ> made;
};

TEST_F(PainterCanvas, DrawsLinesAndFillsInDevicePixels) {
    EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASPRINTER);
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 200);
    SelectObject(dc, Keep(CreatePen(PS_SOLID, 0, kRed)));
    MoveToEx(dc, 20, 100, nullptr);
    LineTo(dc, 180, 100);
    // The outline crosses itself, so a ray from the centre meets two edges: an even count, which
    // the alternate rule leaves unfilled.
    const POINT star[5] = {{100, 10}, {153, 180}, {15, 75}, {185, 75}, {47, 180}};
    SelectObject(dc, GetStockObject(NULL_PEN));
    SelectObject(dc, Keep(CreateSolidBrush(RGB(0, 0, 255))));
    SetPolyFillMode(dc, ALTERNATE);
    Polygon(dc, star, 5);
    painter.end(); // flush before reading the picture
    EXPECT_EQ(At(image, 30, 100), kRed);
    // Column 30 is clear of the star, whose left edge crosses row 100 near x = 48, so only the
    // one-pixel line could colour this place.
    EXPECT_EQ(At(image, 30, 98), RGB(255, 255, 255));
    EXPECT_EQ(At(image, 100, 30), RGB(0, 0, 255));
    EXPECT_EQ(At(image, 100, 105), RGB(255, 255, 255)); // the star's centre by the alternate rule
    EXPECT_FALSE(GetPixel(dc, 30, 100) != 0xFFFFFFFFu); // a printer is not read back
    // TearDown expects an active painter again.
    painter.begin(&image);
}

TEST_F(PainterCanvas, ClipAndXorWorkWhereTheDeviceSupportsThem) {
    const HRGN clip = CreateRectRgn(0, 0, 100, 200);
    SelectClipRgn(dc, clip);
    // The clip has to hold after its region is deleted, since SelectClipRgn works from a copy.
    DeleteObject(clip);
    SelectObject(dc, Keep(CreatePen(PS_SOLID, 3, kRed)));
    MoveToEx(dc, 20, 50, nullptr);
    LineTo(dc, 180, 50);
    SetROP2(dc, R2_XORPEN);
    SelectClipRgn(dc, 0);
    // The first pass turns white into white xor red, which is cyan; the same line again gives
    // white back.
    for (int pass = 0; pass < 2; ++pass) {
        MoveToEx(dc, 10, 150, nullptr);
        LineTo(dc, 190, 160);
    }
    painter.end();
    EXPECT_EQ(At(image, 50, 50), kRed);
    EXPECT_EQ(At(image, 150, 50), RGB(255, 255, 255));
    for (int x = 0; x < 200; ++x)
        for (int y = 140; y < 170; ++y)
            ASSERT_EQ(At(image, x, y), RGB(255, 255, 255)) << x << "," << y;
    painter.begin(&image);
}

TEST(PainterDC, WritesAPdfThroughTheSameCalls) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("page.pdf");
    {
        // Declared before the painter so that it is destroyed after it; the file is complete only
        // once this scope has closed.
        QPdfWriter writer(path);
        QPainter painter(&writer);
        const HDC dc = CreatePainterDC(&painter, DT_RASPRINTER);
        ASSERT_NE(dc, 0u);
        EXPECT_GT(GetDeviceCaps(dc, LOGPIXELSX), 0);
        const POINT triangle[3] = {{100, 100}, {2000, 100}, {1000, 2000}};
        Polygon(dc, triangle, 3);
        DeleteDC(dc);
    }
    std::ifstream file(path.toStdString(), std::ios::binary);
    std::string head(4, '\0');
    file.read(head.data(), 4);
    EXPECT_EQ(head, "%PDF");
    EXPECT_EQ(CreatePainterDC(nullptr, DT_RASPRINTER), 0u);
}

// A 300 dpi PDF page that the test draws on through a painter context, read back by pdftoppm at
// the same resolution, so that a device pixel is a pixel of the read-back picture.
class PdfPage : public ::testing::Test {
  protected:
    // The 60 mm page is about 708 pixels wide at this resolution, so coordinates up to 600 stay on
    // it.
    static constexpr int kDpi = 300;
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath("page.pdf");
        writer = std::make_unique<QPdfWriter>(path);
        writer->setResolution(kDpi);
        writer->setPageSize(QPageSize(QSizeF(60, 60), QPageSize::Millimeter));
        // Any margin would shift the painter's origin away from the corner of the rasterised page.
        writer->setPageMargins(QMarginsF(0, 0, 0, 0));
        painter.begin(writer.get());
        dc = CreatePainterDC(&painter, DT_RASPRINTER);
        ASSERT_NE(dc, 0u);
    }
    // Call it once, after the last drawing: it ends the context and the painter, and destroying
    // the writer completes the file before it is rasterised.
    QImage Finish() {
        DeleteDC(dc);
        painter.end();
        writer.reset();
        for (HGDIOBJ object : made)
            DeleteObject(object);
        return testsupport::RasterisePdfPage(path, 1, kDpi);
    }
    HGDIOBJ Keep(HGDIOBJ object) {
        made.push_back(object);
        return object;
    }
    void FillRect(int l, int t, int r, int b, COLORREF colour) {
        SelectObject(dc, GetStockObject(NULL_PEN));
        SelectObject(dc, Keep(CreateSolidBrush(colour)));
        const POINT box[4] = {{l, t}, {r, t}, {r, b}, {l, b}};
        Polygon(dc, box, 4);
    }

    QTemporaryDir dir;
    QString path;
    std::unique_ptr<QPdfWriter> writer;
    QPainter painter;
    HDC dc = 0;
    std::vector<HGDIOBJ> made;
};

TEST_F(PdfPage, InvertTurnsWhatIsOnThePageOverAndKeepsTheRestVector) {
    FillRect(100, 100, 400, 400, RGB(0, 0, 0));
    FillRect(450, 100, 600, 250, RGB(0, 0, 255));
    // The invert mark over the black square's right half and the paper beside it.
    SelectObject(dc, GetStockObject(NULL_PEN));
    SelectObject(dc, GetStockObject(BLACK_BRUSH));
    // R2_NOT inverts what is there whatever the brush colour. The mark covers x 250 to 420 and the
    // square ends at 400, so a 20-pixel strip of paper is inverted too.
    SetROP2(dc, R2_NOT);
    const POINT mark[4] = {{250, 150}, {420, 150}, {420, 350}, {250, 350}};
    Polygon(dc, mark, 4);
    SetROP2(dc, R2_COPYPEN);
    // Drawn afterwards over the inverted area: stays on top.
    FillRect(300, 280, 320, 300, RGB(255, 0, 0));
    const QImage page = Finish();
    ASSERT_FALSE(page.isNull()) << "pdftoppm (poppler-utils) must read the printed page";
    EXPECT_EQ(At(page, 150, 200), RGB(0, 0, 0));       // black, not inverted
    EXPECT_EQ(At(page, 300, 200), RGB(255, 255, 255)); // black inverted
    EXPECT_EQ(At(page, 410, 200), RGB(0, 0, 0));       // paper inverted
    EXPECT_EQ(At(page, 430, 200), RGB(255, 255, 255)); // paper outside the mark
    EXPECT_EQ(At(page, 500, 200), RGB(0, 0, 255));     // untouched fill
    EXPECT_EQ(At(page, 310, 290), RGB(255, 0, 0));     // later drawing over the patch
}

TEST_F(PdfPage, MaskAndPaintTransfersPutAPictureWithoutItsBackground) {
    FillRect(100, 100, 500, 500, RGB(0, 128, 0));
    // A picture of 100 x 100 pixels whose left half is its own (red) and right half is not.
    std::vector<uint32_t> mask(100 * 100, 0x00FFFFFF), image(100 * 100, 0);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 50; ++x) {
            // Where the mask is 0 the AND clears the green to black and the OR then puts in red;
            // where it is all ones the green stays and the image's 0 adds nothing.
            mask[size_t(y * 100 + x)] = 0;
            image[size_t(y * 100 + x)] = 0x00FF0000;
        }
    const HBITMAP maskBitmap = HBITMAP(Keep(CreateBitmap(100, 100, 1, 32, mask.data())));
    const HBITMAP imageBitmap = HBITMAP(Keep(CreateBitmap(100, 100, 1, 32, image.data())));
    const HDC memory = CreateCompatibleDC(dc);
    ASSERT_NE(memory, 0u);
    const HGDIOBJ previous = SelectObject(memory, maskBitmap);
    BitBlt(dc, 200, 200, 100, 100, memory, 0, 0, SRCAND);
    SelectObject(memory, imageBitmap);
    BitBlt(dc, 200, 200, 100, 100, memory, 0, 0, SRCPAINT);
    // Puts the first bitmap back so that neither kept bitmap is selected when the memory context
    // goes.
    SelectObject(memory, previous);
    DeleteDC(memory);
    const QImage page = Finish();
    ASSERT_FALSE(page.isNull()) << "pdftoppm (poppler-utils) must read the printed page";
    EXPECT_EQ(At(page, 220, 250), RGB(255, 0, 0)); // the picture
    EXPECT_EQ(At(page, 280, 250), RGB(0, 128, 0)); // the fill shows through the rest
    EXPECT_EQ(At(page, 150, 150), RGB(0, 128, 0));
}

} // namespace

} // namespace painter_backend_test
