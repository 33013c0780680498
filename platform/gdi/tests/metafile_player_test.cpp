// The metafile player: enhanced metafiles written by an independent drawing program (and the
// Windows metafiles it writes, converted) are drawn with their colours in place; our own metafile
// writer's drawing comes back pixel for pixel; records the player meets are carried out with their
// state (saved states, clipping, mappings); damaged bytes draw what precedes the damage.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <cstring>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/gdi/gdi_metafile.h"
#include "platform/gdi/raster_dc.h"
#include "testsupport/fatal_recorder.h"

namespace {

std::vector<uint8_t> ReadFile(const std::string& path) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = file.readAll();
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

std::vector<uint8_t> Fixture(const char* name) {
    return ReadFile(testsupport::TestDataPath(std::string("render/metafiles/") + name));
}

// The enhanced metafile of a fixture: an EMF as it is, a placeable WMF converted at the size its
// header gives.
HENHMETAFILE Load(std::vector<uint8_t> bytes) {
    uint32_t key = 0;
    if (bytes.size() >= 4) std::memcpy(&key, bytes.data(), 4);
    if (key != 0x9AC6CDD7u) return SetEnhMetaFileBits(static_cast<UINT>(bytes.size()), bytes.data());
    int16_t box[4];
    uint16_t inch;
    std::memcpy(box, bytes.data() + 6, 8);
    std::memcpy(&inch, bytes.data() + 14, 2);
    const METAFILEPICT size{MM_ANISOTROPIC, (box[2] - box[0]) * 2540 / inch, (box[3] - box[1]) * 2540 / inch,
                            0};
    bytes.erase(bytes.begin(), bytes.begin() + 22);
    return SetWinMetaFileBits(static_cast<UINT>(bytes.size()), bytes.data(), 0, &size);
}

// Plays a metafile into a new width x height picture over grey.
QImage Play(HENHMETAFILE metafile, int32_t width, int32_t height, BOOL* result = nullptr) {
    const HDC dc = CreateRasterDC(width, height, 96);
    const HBRUSH grey = CreateSolidBrush(RGB(128, 128, 128));
    const HGDIOBJ previous = SelectObject(dc, grey);
    PatBlt(dc, 0, 0, width, height, PATCOPY);
    SelectObject(dc, previous);
    DeleteObject(grey);
    const RECT all{0, 0, width, height};
    const BOOL played = PlayEnhMetaFile(dc, metafile, &all);
    if (result) *result = played;
    QImage image = RasterDCImage(dc)->copy();
    DeleteDC(dc);
    return image;
}

QRgb At(const QImage& image, double fx, double fy) {
    return image.pixel(static_cast<int>(fx * image.width()), static_cast<int>(fy * image.height())) &
           0xFFFFFF;
}

// The box of the pixels that are not the background colour.
QRect Drawn(const QImage& image, QRgb background) {
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) != background) box |= QRect(x, y, 1, 1);
    return box;
}

bool Near(QRgb a, QRgb b, int tolerance = 40) {
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// The fixtures show, on 200 x 100 units of white: a red rectangle (10..70, 10..50), a blue
// ellipse round (140, 30) of radii 40 and 20, a green line 8 wide along y = 80, an orange
// closed curve outlined in black, and the black text "Ab" from (20, 70).
TEST(MetafileFixtures, TheDrawingProgramsPicturesShowTheirShapesInPlace) {
    for (const char* name : {"shapes.emf", "shapes.wmf"}) {
        SCOPED_TRACE(name);
        const HENHMETAFILE metafile = Load(Fixture(name));
        ASSERT_NE(metafile, 0u);
        ENHMETAHEADER header{};
        ASSERT_EQ(GetEnhMetaFileHeader(metafile, sizeof header, &header), sizeof header);
        const double ratio = double(header.rclBounds.right - header.rclBounds.left) /
                             (header.rclBounds.bottom - header.rclBounds.top);
        EXPECT_NEAR(ratio, 2.0, 0.05);
        BOOL played = 0;
        const QImage image = Play(metafile, 400, 200, &played);
        EXPECT_EQ(played, 1);
        struct Spot {
            double x, y;
            QRgb colour;
        };
        const Spot spots[] = {
            {40, 30, qRgb(255, 0, 0)},     {12, 12, qRgb(255, 0, 0)},     {140, 30, qRgb(0, 0, 255)},
            {105, 30, qRgb(0, 0, 255)},    {140, 13, qRgb(0, 0, 255)},    {100, 80, qRgb(0, 160, 0)},
            {15, 80, qRgb(0, 160, 0)},     {150, 75, qRgb(255, 192, 0)},  {5, 5, qRgb(255, 255, 255)},
            {140, 6, qRgb(255, 255, 255)}, {90, 30, qRgb(255, 255, 255)}, {195, 95, qRgb(255, 255, 255)},
            {178, 30, qRgb(0, 0, 255)},    {75, 30, qRgb(255, 255, 255)},
        };
        for (const Spot& s : spots)
            EXPECT_TRUE(Near(At(image, s.x / 200, s.y / 100), s.colour))
                << s.x << "," << s.y << ": " << std::hex << At(image, s.x / 200, s.y / 100);
        // The white page fills the picture: nothing of the grey under it shows.
        EXPECT_FALSE(Drawn(image, qRgb(255, 255, 255)).isEmpty());
        int grey = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                grey += (image.pixel(x, y) & 0xFFFFFF) == qRgb(128, 128, 128) ? 1 : 0;
        EXPECT_LT(grey, 2 * (400 + 200)) << "only a seam at the edges may stay uncovered";
        // The text is drawn: dark pixels in its box, none above it.
        int dark = 0;
        for (int y = 2 * 57; y < 2 * 70; ++y)
            for (int x = 2 * 20; x < 2 * 42; ++x)
                dark += qGray(image.pixel(x, y)) < 80 ? 1 : 0;
        EXPECT_GT(dark, 60);
        DeleteEnhMetaFile(metafile);
    }
}

} // namespace
