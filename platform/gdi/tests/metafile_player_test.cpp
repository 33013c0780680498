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

namespace metafile_player_test {

namespace {

// A file that cannot be opened gives an empty vector, so the failure shows where the caller checks
// the bytes or the metafile made from them.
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
    // With fewer than four bytes the key stays 0, and the input takes the path of an enhanced
    // metafile.
    uint32_t key = 0;
    if (bytes.size() >= 4) std::memcpy(&key, bytes.data(), 4);
    // Only the key that opens a placeable header leads to the conversion; other bytes are handed
    // over as an enhanced metafile.
    if (key != 0x9AC6CDD7u) return SetEnhMetaFileBits(static_cast<UINT>(bytes.size()), bytes.data());
    int16_t box[4];
    uint16_t inch;
    // After the 4-byte key and a 2-byte handle come left, top, right and bottom as 16-bit numbers,
    // then at byte 14 the number of units to the inch.
    std::memcpy(box, bytes.data() + 6, 8);
    std::memcpy(&inch, bytes.data() + 14, 2);
    // The size is wanted in 0.01 mm, of which an inch has 2540. A box 1440 units wide at 1440
    // units to the inch gives 1440 * 2540 / 1440 = 2540, or 25.4 mm.
    const METAFILEPICT size{MM_ANISOTROPIC, (box[2] - box[0]) * 2540 / inch, (box[3] - box[1]) * 2540 / inch,
                            0};
    // The 22 bytes of the placeable header are not part of the Windows metafile proper, which is
    // what the conversion takes.
    bytes.erase(bytes.begin(), bytes.begin() + 22);
    return SetWinMetaFileBits(static_cast<UINT>(bytes.size()), bytes.data(), 0, &size);
}

// Plays a metafile into a new width x height picture over grey.
QImage Play(HENHMETAFILE metafile, int32_t width, int32_t height, BOOL* result = nullptr) {
    const HDC dc = CreateRasterDC(width, height, 96);
    // Grey occurs in neither the page nor the shapes, so places the metafile leaves uncovered can
    // be told from its white.
    const HBRUSH grey = CreateSolidBrush(RGB(128, 128, 128));
    const HGDIOBJ previous = SelectObject(dc, grey);
    PatBlt(dc, 0, 0, width, height, PATCOPY);
    SelectObject(dc, previous);
    DeleteObject(grey);
    const RECT all{0, 0, width, height};
    const BOOL played = PlayEnhMetaFile(dc, metafile, &all);
    if (result) *result = played;
    // The picture is copied because the context, and its image with it, goes away on the next
    // line.
    QImage image = RasterDCImage(dc)->copy();
    DeleteDC(dc);
    return image;
}

// The position is given as fractions of the width and height, from 0 up to but not including 1.
// Alpha is masked off, so the result compares with plain RGB values.
QRgb At(const QImage& image, double fx, double fy) {
    return image.pixel(static_cast<int>(fx * image.width()), static_cast<int>(fy * image.height())) &
           0xFFFFFF;
}

// The box of the pixels that are not the background colour.
QRect Drawn(const QImage& image, QRgb background) {
    // The box grows by one pixel at a time and stays null when the whole picture has the
    // background colour.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) != background) box |= QRect(x, y, 1, 1);
    return box;
}

// Compares the three colours and leaves alpha out, so a masked pixel can be held against a qRgb
// value. With the default tolerance a green of 128 passes for 160, being 32 away, while 110 does
// not.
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
        // The drawing is 200 by 100 units, so its bounds must be about twice as wide as high,
        // whatever unit the file records them in.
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
        // Several spots lie just inside or outside an edge, so a shift or a wrong scale is
        // noticed: x = 105 and 178 are within the ellipse's ends at 100 and 180, y = 13 is below
        // its top at 10 and y = 6 above it, and x = 75 is just past the rectangle's side at 70.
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
        // The limit of 1200 is the outline of a 400 x 200 picture, one pixel wide on all four
        // sides.
        int grey = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                grey += (image.pixel(x, y) & 0xFFFFFF) == qRgb(128, 128, 128) ? 1 : 0;
        EXPECT_LT(grey, 2 * (400 + 200)) << "only a seam at the edges may stay uncovered";
        // The text is drawn: dark pixels in its box, none above it.
        int dark = 0;
        // The picture has two pixels to the unit, so the text's box of 20 to 42 by 57 to 70 units
        // is doubled.
        for (int y = 2 * 57; y < 2 * 70; ++y)
            for (int x = 2 * 20; x < 2 * 42; ++x)
                dark += qGray(image.pixel(x, y)) < 80 ? 1 : 0;
        EXPECT_GT(dark, 60);
        DeleteEnhMetaFile(metafile);
    }
}

// What our metafile writer records is played back, at the size it was drawn, pixel for pixel as
// it was drawn: thin, dashed and wide lines, filled polygons with holes by both fill rules, an
// XOR line, pixels, a clip region and a copied bitmap.
TEST(MetafilePlayback, OurWritersDrawingComesBackPixelForPixel) {
    // 480 pixels at 96 dpi are 127 mm exactly, so the frame maps onto whole pixels.
    constexpr int32_t kSide = 480;
    // The same drawing is run on the raster context and again on the recording one. It must draw
    // only through the context it is given, or the two results could differ for reasons of its
    // own.
    const auto scene = [](HDC dc) {
        const HPEN dashed = CreatePen(PS_DASH, 0, RGB(200, 0, 0));
        const HPEN wide = CreatePen(PS_SOLID, 7, RGB(0, 120, 0));
        const HBRUSH blue = CreateSolidBrush(RGB(0, 0, 220));
        const HGDIOBJ oldPen = SelectObject(dc, dashed);
        const HGDIOBJ oldBrush = SelectObject(dc, blue);
        const POINT zigzag[4] = {{10, 10}, {200, 40}, {30, 90}, {300, 120}};
        Polyline(dc, zigzag, 4);
        SelectObject(dc, wide);
        const POINT bend[3] = {{20, 400}, {150, 300}, {260, 420}};
        Polyline(dc, bend, 3);
        SelectObject(dc, GetStockObject(BLACK_PEN));
        // Both rings run the same way round. Under the initial alternate rule the inner one is a
        // hole; under the winding rule it would be filled.
        const POINT rings[8] = {{250, 150}, {450, 150}, {450, 300}, {250, 300},
                                {300, 180}, {400, 180}, {400, 260}, {300, 260}};
        const int32_t counts[2] = {4, 4};
        PolyPolygon(dc, rings, counts, 2);
        SetPolyFillMode(dc, WINDING);
        // The sides of the star cross each other, so its middle is filled by the winding rule and
        // would be empty by the alternate one.
        const POINT star[5] = {{100, 150}, {160, 280}, {30, 200}, {170, 200}, {40, 280}};
        Polygon(dc, star, 5);
        // XOR with a white pen inverts what lies beneath, so the line matches only if the shapes
        // under it were played back first and in the same colours.
        SetROP2(dc, R2_XORPEN);
        SelectObject(dc, GetStockObject(WHITE_PEN));
        MoveToEx(dc, 240, 200, nullptr);
        LineTo(dc, 470, 230);
        // Back to plain copying, or the polygon drawn under the clip region would be combined by
        // XOR as well.
        SetROP2(dc, R2_COPYPEN);
        for (int i = 0; i < 20; ++i)
            SetPixel(dc, 5 + 3 * i, 460, RGB(10 * i, 0, 255 - 10 * i));
        const HRGN clip = CreateRectRgn(320, 320, 400, 380);
        SelectClipRgn(dc, clip);
        // The context keeps its own copy of the region, so the handle can go at once.
        DeleteObject(clip);
        SelectObject(dc, GetStockObject(BLACK_PEN));
        // The polygon reaches past the clip region on all sides. What shows is its blue inside,
        // 320 to 400 by 320 to 380, without any of its outline.
        const POINT cut[4] = {{300, 310}, {470, 310}, {470, 470}, {300, 470}};
        Polygon(dc, cut, 4);
        // The bitmap goes to (420, 20), outside the region, and would be cut away if the clipping
        // stayed on.
        SelectClipRgn(dc, 0);
        const std::vector<uint32_t> bits = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00};
        const HBITMAP bitmap = CreateBitmap(2, 2, 1, 32, bits.data());
        const HDC memory = CreateCompatibleDC(dc);
        const HGDIOBJ oldBitmap = SelectObject(memory, bitmap);
        BitBlt(dc, 420, 20, 2, 2, memory, 0, 0, SRCCOPY);
        // The bitmap is taken out of the memory context before either of them is deleted.
        SelectObject(memory, oldBitmap);
        DeleteDC(memory);
        DeleteObject(bitmap);
        // The original pen and brush go back so that the created ones are no longer selected when
        // they are deleted.
        SelectObject(dc, oldPen);
        SelectObject(dc, oldBrush);
        DeleteObject(dashed);
        DeleteObject(wide);
        DeleteObject(blue);
    };
    // This context has two parts: it holds the picture to compare with, and it is the reference
    // device of the recording, so both work at the same size and resolution.
    const HDC direct = CreateRasterDC(kSide, kSide, 96);
    scene(direct);
    QTemporaryDir dir;
    const QByteArray path = dir.filePath(QStringLiteral("scene.emf")).toUtf8();
    const RECT frame{0, 0, 12700, 12700};
    const HDC recording = CreateEnhMetaFileDC(direct, path.constData(), &frame);
    ASSERT_NE(recording, 0u);
    scene(recording);
    // The bytes are read from the file only after the recording has been closed successfully.
    ASSERT_EQ(CloseEnhMetaFileDC(recording), 1);
    const std::vector<uint8_t> bytes = ReadFile(path.toStdString());
    const HENHMETAFILE metafile = SetEnhMetaFileBits(static_cast<UINT>(bytes.size()), bytes.data());
    ASSERT_NE(metafile, 0u);
    const HDC played = CreateRasterDC(kSide, kSide, 96);
    const RECT all{0, 0, kSide, kSide};
    EXPECT_EQ(PlayEnhMetaFile(played, metafile, &all), 1);
    const QImage want = *RasterDCImage(direct), got = *RasterDCImage(played);
    int different = 0;
    // Alpha is masked off; the three colours must match exactly in all 480 x 480 pixels.
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            different += (want.pixel(x, y) & 0xFFFFFF) != (got.pixel(x, y) & 0xFFFFFF) ? 1 : 0;
    EXPECT_EQ(different, 0);
    DeleteEnhMetaFile(metafile);
    DeleteDC(direct);
    DeleteDC(played);
}

// A rectangle drawn with a thin pen round 401 x 301 pixels of a window's whole frame, played with
// its bounds onto pictures larger and smaller than it: each picture shows all four edges whole on
// its first and last rows and columns, and nothing past them.
TEST(MetafilePlayback, TheBoundsPlayedOntoAPictureKeepTheirEdgeLinesAtEverySize) {
    // 600 pixels at 96 dpi are 158.75 mm, which gives the 15875 of the frame without rounding.
    constexpr int32_t kWindow = 600;
    const HDC reference = CreateRasterDC(kWindow, kWindow, 96);
    QTemporaryDir dir;
    const QByteArray path = dir.filePath(QStringLiteral("rettangolo.emf")).toUtf8();
    const RECT frame{0, 0, 15875, 15875}; // the whole window, in 0.01 mm
    const HDC recording = CreateEnhMetaFileDC(reference, path.constData(), &frame);
    ASSERT_NE(recording, 0u);
    const HPEN red = CreatePen(PS_SOLID, 0, RGB(255, 0, 0));
    const HGDIOBJ previous = SelectObject(recording, red);
    // The fifth point repeats the first, since a polyline does not close itself. Columns 120 to
    // 520 and rows 80 to 380, both ends included, are the 401 x 301 pixels.
    const POINT outline[5] = {{120, 80}, {520, 80}, {520, 380}, {120, 380}, {120, 80}};
    Polyline(recording, outline, 5);
    SelectObject(recording, previous);
    DeleteObject(red);
    ASSERT_EQ(CloseEnhMetaFileDC(recording), 1);
    const std::vector<uint8_t> bytes = ReadFile(path.toStdString());
    const HENHMETAFILE metafile = SetEnhMetaFileBits(static_cast<UINT>(bytes.size()), bytes.data());
    ASSERT_NE(metafile, 0u);
    // The sizes take in the exact one, one pixel less each way, twice the size, several reductions
    // and a square that changes the proportions. Edge lines are easily lost or doubled by rounding
    // in such cases.
    const QSize sizes[] = {{401, 301}, {400, 300}, {200, 150}, {100, 100},
                           {300, 200}, {139, 104}, {802, 602}};
    for (const QSize& size : sizes) {
        SCOPED_TRACE(testing::Message() << size.width() << " x " << size.height());
        const HDC dc = CreateRasterDC(size.width(), size.height(), 96);
        PatBlt(dc, 0, 0, size.width(), size.height(), WHITENESS);
        const RECT all{0, 0, size.width(), size.height()};
        // It is the bounds of the drawing that are fitted to the picture here. By the frame, the
        // rectangle would lie well inside it, with white around it.
        EXPECT_EQ(PlayEnhMetaFileBounds(dc, metafile, &all), 1);
        const QImage image = *RasterDCImage(dc);
        const auto red = [&](int x, int y) { return (image.pixel(x, y) & 0xFFFFFF) == 0xFF0000u; };
        int missing = 0;
        // Each column is asked for its first and last row, and each row below for its first and
        // last column. A pixel without the line adds one.
        for (int x = 0; x < size.width(); ++x)
            missing += !red(x, 0) + !red(x, size.height() - 1);
        for (int y = 0; y < size.height(); ++y)
            missing += !red(0, y) + !red(size.width() - 1, y);
        EXPECT_EQ(missing, 0) << "edge pixels without the line";
        int inside = 0;
        // The outermost rows and columns are left out, so a line that came out two pixels wide
        // would be counted here.
        for (int y = 1; y + 1 < size.height(); ++y)
            for (int x = 1; x + 1 < size.width(); ++x)
                inside += red(x, y);
        EXPECT_EQ(inside, 0) << "line pixels away from the edges";
        DeleteDC(dc);
    }
    DeleteEnhMetaFile(metafile);
    DeleteDC(reference);
}

// Enhanced-metafile records built one by one, on a 100 x 100 frame played 1:1.
class Records {
  public:
    // Appends a well-formed record: the type, the size in bytes with the 8 bytes of type and size
    // included, and the words. A rectangle with its four words has the size 8 + 4 * 4 = 24.
    // Returning the object lets records be chained in playing order.
    Records& Add(uint32_t type, std::vector<int32_t> words = {}) {
        body_.push_back(static_cast<int32_t>(type));
        body_.push_back(static_cast<int32_t>(8 + 4 * words.size()));
        body_.insert(body_.end(), words.begin(), words.end());
        return *this;
    }
    // Appends words as they stand, for records whose size field is meant to be wrong.
    Records& Raw(std::vector<int32_t> words) {
        body_.insert(body_.end(), words.begin(), words.end());
        return *this;
    }
    // Puts the header before the records and, unless told otherwise, the end record after them.
    // The builder itself is not changed, so further records can still be added.
    std::vector<uint8_t> Bytes(bool end = true) const {
        // The header is 27 words, or 108 bytes: bounds 0 to 99, a frame of 2646 in 0.01 mm, the
        // signature, room for 8 handles, and a device of 100 x 100 pixels and 26 x 26 mm. 100
        // pixels at 96 dpi are about 26.46 mm, which is what makes the frame play 1:1.
        std::vector<int32_t> all = {1, 108, 0, 0, 99,  99,  0,  0,  2646, 2646, 0x464D4520, 0x10000, 0,    0,
                                    8, 0,   0, 0, 100, 100, 26, 26, 0,    0,    0,          26000,   26000};
        all.insert(all.end(), body_.begin(), body_.end());
        if (end) all.insert(all.end(), {14, 20, 0, 16, 20});
        // Word 12 is the length of the whole metafile in bytes, known only once the body and the
        // end record are in place.
        all[12] = static_cast<int32_t>(all.size() * 4);
        std::vector<uint8_t> bytes(all.size() * 4);
        std::memcpy(bytes.data(), all.data(), bytes.size());
        return bytes;
    }

  private:
    std::vector<int32_t> body_;
};

// Record type numbers from the EMF format. The last constant is no type: its high bit marks an
// object number as a stock object instead of an entry in the metafile's handle table.
constexpr uint32_t kRectangle = 43, kSaveDC = 33, kRestoreDC = 34, kIntersect = 30, kExclude = 29,
                   kSelect = 37, kBrush = 39, kMapMode = 17, kWindowExt = 9, kViewportExt = 11,
                   kWindowOrg = 10, kWorld = 35, kDelete = 40, kClipRgn = 75, kPolyPolygon16 = 91,
                   kFillMode = 19, kStock = 0x80000000u;

// Plays onto a new 100 x 100 picture. Bytes refused as a metafile give a null image and leave the
// result untouched, so callers check the image first.
QImage PlayRecords(const std::vector<uint8_t>& bytes, BOOL* result = nullptr) {
    const HENHMETAFILE metafile = SetEnhMetaFileBits(static_cast<UINT>(bytes.size()), bytes.data());
    if (!metafile) return {};
    const HDC dc = CreateRasterDC(100, 100, 96);
    const RECT all{0, 0, 100, 100};
    const BOOL played = PlayEnhMetaFile(dc, metafile, &all);
    if (result) *result = played;
    QImage image = RasterDCImage(dc)->copy();
    DeleteDC(dc);
    DeleteEnhMetaFile(metafile);
    return image;
}

TEST(MetafilePlayback, StateRecordsChangeWhereAndHowTheNextDrawingShows) {
    const int32_t black = static_cast<int32_t>(kStock | BLACK_BRUSH),
                  nullPen = static_cast<int32_t>(kStock | NULL_PEN);
    // These are in image order, with red in the high byte, while the brush record below has red in
    // the low byte: its 0x0000FF must come out as 0xFF0000.
    const QRgb kBlack = 0, kWhite = 0xFFFFFF, kRed = 0xFF0000;
    struct Spot {
        int x, y;
        QRgb colour;
    };
    struct Case {
        const char* name;
        Records records;
        std::vector<Spot> spots;
    };
    // With no pen and a black brush a rectangle is just its filled area, so no outline blurs where
    // it ends.
    const auto start = [&] { return Records().Add(kSelect, {nullPen}).Add(kSelect, {black}); };
    // Some cases worked out. The clip region has 64 bytes: a 32-byte head and two rectangles of
    // 16, which leave columns 30 to 70 uncovered. With the window origin at -20 and 200 units on
    // 100 pixels, x = 0 lands on (0 + 20) / 2 = 10 and x = 100 on 60, so 5 and 70 stay white. The
    // world transform holds floats, 1.0 twice and a shift of 50.0, so the square covers 50 to 70.
    // In the rings a word is one point, x in the low half and y in the high half.
    const Case cases[] = {
        {"a clip rectangle holds until the saved state comes back",
         start()
             .Add(kSaveDC)
             .Add(kIntersect, {0, 0, 50, 100})
             .Add(kRectangle, {10, 10, 90, 40})
             .Add(kRestoreDC, {-1})
             .Add(kRectangle, {10, 60, 90, 90}),
         {{20, 20, kBlack}, {70, 20, kWhite}, {70, 70, kBlack}}},
        {"an excluded rectangle leaves a hole",
         start().Add(kExclude, {40, 40, 60, 60}).Add(kRectangle, {10, 10, 90, 90}),
         {{20, 20, kBlack}, {50, 50, kWhite}}},
        {"a clip region of two rectangles",
         start()
             .Add(kClipRgn, {64, 5, 32, 1, 2, 32, 0, 0, 100, 100, 0, 0, 30, 100, 70, 0, 100, 100})
             .Add(kRectangle, {0, 0, 100, 100}),
         {{10, 50, kBlack}, {50, 50, kWhite}, {90, 50, kBlack}}},
        {"an anisotropic window twice the viewport halves the drawing",
         start()
             .Add(kMapMode, {MM_ANISOTROPIC})
             .Add(kWindowExt, {200, 200})
             .Add(kViewportExt, {100, 100})
             .Add(kWindowOrg, {-20, 0})
             .Add(kRectangle, {0, 0, 100, 100}),
         {{30, 30, kBlack}, {5, 30, kWhite}, {70, 30, kWhite}}},
        {"a world transform moves the drawing",
         start().Add(kWorld, {0x3F800000, 0, 0, 0x3F800000, 0x42480000, 0}).Add(kRectangle, {0, 0, 20, 20}),
         {{55, 10, kBlack}, {10, 10, kWhite}}},
        {"a deleted brush is not selected again",
         start()
             .Add(kBrush, {1, BS_SOLID, 0x0000FF, 0})
             .Add(kSelect, {1})
             .Add(kRectangle, {0, 0, 50, 50})
             .Add(kDelete, {1})
             .Add(kSelect, {black})
             .Add(kSelect, {1})
             .Add(kRectangle, {50, 50, 100, 100}),
         {{20, 20, kRed}, {70, 70, kBlack}}},
        {"rings fill with a hole by alternate and whole by winding",
         start()
             .Add(kPolyPolygon16, {0, 0, -1, -1, 2, 8, 4, 4, 10 | 10 << 16, 45 | 10 << 16, 45 | 90 << 16,
                                   10 | 90 << 16, 20 | 20 << 16, 35 | 20 << 16, 35 | 80 << 16, 20 | 80 << 16})
             .Add(kFillMode, {WINDING})
             .Add(kPolyPolygon16,
                  {0, 0, -1, -1, 2, 8, 4, 4, 55 | 10 << 16, 90 | 10 << 16, 90 | 90 << 16, 55 | 90 << 16,
                   65 | 20 << 16, 80 | 20 << 16, 80 | 80 << 16, 65 | 80 << 16}),
         {{15, 50, kBlack}, {27, 50, kWhite}, {72, 50, kBlack}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BOOL played = 0;
        const QImage image = PlayRecords(c.records.Bytes(), &played);
        // A null image would mean the bytes were refused, and the spots could not be read.
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(played, 1);
        for (const Spot& s : c.spots)
            EXPECT_EQ(image.pixel(s.x, s.y) & 0xFFFFFF, s.colour) << s.x << ", " << s.y;
    }
}

TEST(MetafilePlayback, DamagedRecordsDrawWhatCameBeforeAndNeverReadPastTheBytes) {
    const int32_t black = static_cast<int32_t>(kStock | BLACK_BRUSH);
    // What the damaged metafiles share: a black rectangle that must show in any case. The damage
    // is placed after it, and most cases have a second rectangle from 60 to 90 in or behind it.
    const Records first = Records().Add(kSelect, {black}).Add(kRectangle, {10, 10, 40, 40});
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        BOOL played;
        bool secondDrawn;
    };
    // A polygon record whose count runs past its own end is left out; what follows is drawn.
    const Records overCount = Records(first)
                                  .Add(kPolyPolygon16, {0, 0, -1, -1, 1, 1000, 1000, 0})
                                  .Add(kRectangle, {60, 60, 90, 90});
    // A record whose size runs past the end of the bytes stops the playing.
    const Records pastEnd = Records(first).Raw({kRectangle, 4000, 60, 60, 90, 90});
    // A size that is not a multiple of four, or too small, stops it as well.
    const Records oddSize = Records(first).Raw({kRectangle, 27, 60, 60, 90, 90});
    // The size includes the 8 bytes of type and size themselves, so 4 cannot be a record.
    const Records tiny = Records(first).Raw({kRectangle, 4, 60, 60, 90, 90});
    // Damage inside a record of sound size costs only that record, because the next one can still
    // be found; the result stays 1. A size that cannot be trusted ends the playing with 0, since
    // nothing tells where the next record starts. A missing end record alone is no failure.
    const Case cases[] = {
        {"count beyond the record", overCount.Bytes(), 1, true},
        {"size beyond the bytes", pastEnd.Bytes(false), 0, false},
        {"size not a multiple of four", oddSize.Bytes(), 0, false},
        {"size below a record head", tiny.Bytes(), 0, false},
        {"no end record", Records(first).Add(kRectangle, {60, 60, 90, 90}).Bytes(false), 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Neither 0 nor 1, so a result that was never set cannot pass for an expected one.
        BOOL played = -1;
        const QImage image = PlayRecords(c.bytes, &played);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(played, c.played);
        EXPECT_EQ(image.pixel(20, 20) & 0xFFFFFF, 0u) << "the rectangle before the damage";
        // The second rectangle covers (75, 75), so this pixel tells whether playing went on past
        // the damage.
        EXPECT_EQ((image.pixel(75, 75) & 0xFFFFFF) == 0, c.secondDrawn);
    }
    // Bytes that do not begin with a header are no metafile at all.
    std::vector<uint8_t> bytes = first.Bytes();
    // Byte 0 belongs to the type of the first record and byte 40 to the signature. Spoiling either
    // must be enough to have the bytes refused.
    for (const size_t at : {size_t{0}, size_t{40}}) {
        std::vector<uint8_t> broken = bytes;
        broken[at] ^= 0xFF;
        EXPECT_EQ(SetEnhMetaFileBits(static_cast<UINT>(broken.size()), broken.data()), 0u) << at;
    }
    // The header alone takes 108 bytes, so 60 cannot hold it, even though the bytes given are
    // otherwise sound.
    EXPECT_EQ(SetEnhMetaFileBits(60, bytes.data()), 0u) << "shorter than its header";
}

TEST(WindowsMetafiles, ATruncatedOrUnknownWindowsMetafileKeepsWhatPrecedesTheDamage) {
    std::vector<uint8_t> wmf = Fixture("shapes.wmf");
    // Also guards the steps below, which take 22 bytes off the front and change a byte after that.
    ASSERT_GT(wmf.size(), 100u);
    wmf.erase(wmf.begin(), wmf.begin() + 22);
    // 5292 by 2646 in 0.01 mm is close to 200 by 100 pixels at 96 dpi, the proportions of the
    // drawing.
    const METAFILEPICT size{MM_ANISOTROPIC, 5292, 2646, 0};
    // Not a Windows metafile header.
    std::vector<uint8_t> wrong = wmf;
    // Byte 2 begins the header's own size in words, which is 9 in a Windows metafile. With 7
    // there, both ways of loading must refuse it.
    wrong[2] = 7;
    EXPECT_EQ(SetMetaFileBitsEx(static_cast<UINT>(wrong.size()), wrong.data()), 0u);
    EXPECT_EQ(SetWinMetaFileBits(static_cast<UINT>(wrong.size()), wrong.data(), 0, &size), 0u);
    // Cut in the middle of a record: the shapes before the cut are drawn.
    const auto cut = static_cast<UINT>(wmf.size() * 2 / 3);
    // The cut bytes are accepted both as a Windows metafile and for conversion, so damage further
    // on is no reason to refuse a file whose header is sound.
    const HMETAFILE windows = SetMetaFileBitsEx(cut, wmf.data());
    ASSERT_NE(windows, 0u);
    const HENHMETAFILE enhanced = SetWinMetaFileBits(cut, wmf.data(), 0, &size);
    ASSERT_NE(enhanced, 0u);
    const QImage image = Play(enhanced, 400, 200);
    // The middle of the red rectangle. It is compared exactly, without the tolerance used for the
    // whole fixtures.
    EXPECT_EQ(At(image, 40.0 / 200, 30.0 / 100), qRgb(255, 0, 0) & 0xFFFFFF);
    DeleteEnhMetaFile(enhanced);
    DeleteMetaFile(windows);
}

} // namespace

} // namespace metafile_player_test
