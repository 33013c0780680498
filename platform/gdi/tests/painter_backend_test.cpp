#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/gdi/gdi.h"
#include "platform/gdi/painter_dc.h"

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);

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
    const POINT star[5] = {{100, 10}, {153, 180}, {15, 75}, {185, 75}, {47, 180}};
    SelectObject(dc, GetStockObject(NULL_PEN));
    SelectObject(dc, Keep(CreateSolidBrush(RGB(0, 0, 255))));
    SetPolyFillMode(dc, ALTERNATE);
    Polygon(dc, star, 5);
    painter.end(); // flush before reading the picture
    EXPECT_EQ(At(image, 30, 100), kRed);
    EXPECT_EQ(At(image, 30, 98), RGB(255, 255, 255));
    EXPECT_EQ(At(image, 100, 30), RGB(0, 0, 255));
    EXPECT_EQ(At(image, 100, 105), RGB(255, 255, 255)); // the star's centre by the alternate rule
    EXPECT_FALSE(GetPixel(dc, 30, 100) != 0xFFFFFFFFu); // a printer is not read back
    painter.begin(&image);
}

TEST_F(PainterCanvas, ClipAndXorWorkWhereTheDeviceSupportsThem) {
    const HRGN clip = CreateRectRgn(0, 0, 100, 200);
    SelectClipRgn(dc, clip);
    DeleteObject(clip);
    SelectObject(dc, Keep(CreatePen(PS_SOLID, 3, kRed)));
    MoveToEx(dc, 20, 50, nullptr);
    LineTo(dc, 180, 50);
    SetROP2(dc, R2_XORPEN);
    SelectClipRgn(dc, 0);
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

} // namespace
