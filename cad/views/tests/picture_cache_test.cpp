/*
 * Checks that a view keeps decoded pictures and decodes one again when its object has changed. A
 * small bitmap is built in memory, wrapped in a picture object and inserted in the drawing;
 * repaints are then judged by the decode counter, the pixel colour and the number of cache
 * entries. The cache is also driven directly and by window message, where an entry is identified
 * by module kind, module code and object code, and a lookup answers through the entry's block
 * field.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "cad/engine/geometry/curve_eval.h"
#include "cad/engine/render/picture_drawing.h"
#include "cad/views/tests/view_fixture.h"

namespace picture_cache_test {

namespace {

using viewtest::ViewTest;

// A packed 24-bit DIB of 2 x 2 pixels of one colour (R, G, B).
std::vector<uint8_t> Dib(uint8_t r, uint8_t g, uint8_t b) {
    // Rows of a DIB are padded to a multiple of 4 bytes: two pixels of 3 bytes make 6, padded to
    // 8. With the 40-byte header the total is 56. Header fields left at zero include the
    // compression, meaning plain pixels.
    std::vector<uint8_t> bytes(40 + 2 * 8, 0);
    const int32_t header[3] = {40, 2, 2};
    std::memcpy(bytes.data(), header, sizeof header);
    const uint16_t planes = 1, bits = 24;
    std::memcpy(bytes.data() + 12, &planes, 2);
    std::memcpy(bytes.data() + 14, &bits, 2);
    for (size_t row = 0; row < 2; ++row)
        for (size_t x = 0; x < 2; ++x) {
            uint8_t* p = bytes.data() + 40 + row * 8 + x * 3;
            // A 24-bit DIB stores blue first, then green, then red.
            p[0] = b, p[1] = g, p[2] = r;
        }
    return bytes;
}

// A picture object of a x b metres at (x, y) holding the DIB.
struct Picture {
    Picture(double x, double y, double a, double b, const std::vector<uint8_t>& dib) : object(kTipoImmagine) {
        OggettoEspanso& o = object.o;
        accesstest::SetFrame(o, x, y, 0);
        ScriviRealeFissa(o.fissa, 96, a);
        ScriviRealeFissa(o.fissa, 104, b);
        // The variable part is a 4-byte format mark followed by the DIB, and the size counts both:
        // 56 + 4 = 60. The same number goes into the fixed part, so the two have to be changed
        // together.
        const int32_t size = static_cast<int32_t>(dib.size() + 4);
        Reallocate(o.variabile, size);
        std::memcpy(o.variabile, &kImmagineDIB, 4);
        std::memcpy(o.variabile + 4, dib.data(), dib.size());
        o.dimVariabile = size;
        std::memcpy(o.fissa + kOffImmagineDimDati, &size, 4);
    }
    accesstest::Oggetto object;
};

TEST(PictureCache, FindsKeepsAndForgetsByItsThreeKeys) {
    CPictureCache cache;
    // Starts with block 99 so that the 0 afterwards must come from the lookup. A miss still
    // returns 1, as does removing an absent entry; the block tells found from not found.
    VoceCacheDIB missing{10101, 1, 7, 99};
    EXPECT_EQ(cache.Handle(kCacheDIBCerca, &missing), 1);
    EXPECT_EQ(missing.block, 0u);
    EXPECT_EQ(cache.Handle(kCacheDIBRimuovi, &missing), 1);
    VoceCacheDIB kept{10101, 1, 7, 0};
    EXPECT_EQ(cache.Handle(kCacheDIBMemorizza, &kept), 1);
    // Differs from the kept entry in the module kind alone. The lookup must not add an entry
    // either, so the count stays at 1.
    VoceCacheDIB otherModule{10201, 1, 7, 0};
    cache.Handle(kCacheDIBCerca, &otherModule);
    EXPECT_EQ(otherModule.block, 0u);
    EXPECT_EQ(cache.Count(), 1);
    EXPECT_EQ(cache.Handle(kCacheDIBRimuovi, &kept), 1);
    EXPECT_EQ(cache.Count(), 0);
    // A command other than find, keep and remove is answered with 0.
    EXPECT_EQ(cache.Handle(4, &kept), 0);
}

class PictureCacheOfTheView : public ViewTest {
  protected:
    // The counter keeps running across tests, so a test compares it with the value read before its
    // first repaint.
    int64_t Decodes() const { return ContatoreDecodificheImmagine(); }
    VoceCacheDIB Key(int32_t code) const { return VoceCacheDIB{d.drawing->tipo, d.drawing->codice, code, 0}; }
};

TEST_F(PictureCacheOfTheView, APictureIsDecodedOnceAndAgainOnlyWhenItsObjectChanges) {
    Picture red(0.01, 0.01, 0.04, 0.04, Dib(200, 0, 0));
    const int32_t code = d.Insert(*d.drawing, red.object.o);
    const QPoint inside = PixelOf(0.03, 0.03);
    const int64_t before = Decodes();
    Repaint();
    EXPECT_EQ(Decodes(), before + 1);
    EXPECT_EQ(At(inside), qRgb(200, 0, 0) & 0xFFFFFF);
    EXPECT_EQ(view->PictureCache().Count(), 1);
    Repaint();
    Repaint();
    EXPECT_EQ(Decodes(), before + 1);
    EXPECT_EQ(At(inside), qRgb(200, 0, 0) & 0xFFFFFF);

    // The object gets another picture under the same code: the kept one is not shown again.
    Picture green(0.01, 0.01, 0.04, 0.04, Dib(0, 200, 0));
    // The replacement goes to the object with this code, so the new picture has to carry the old
    // one's code.
    green.object.o.codice = code;
    AccessMDOgg(d.doc, *d.drawing, green.object.o, 1, kAccessoSostituisci, 0, 0);
    Repaint();
    // One more decode, with the count still at 1 below: the new picture takes the old entry's
    // place instead of being added beside it.
    EXPECT_EQ(Decodes(), before + 2);
    EXPECT_EQ(At(inside), qRgb(0, 200, 0) & 0xFFFFFF);
    EXPECT_EQ(view->PictureCache().Count(), 1);

    // The frame tells the view when the object goes away.
    VoceCacheDIB key = Key(code);
    EXPECT_EQ(SendMessage(view, WM_CAD_DIBCACHE, kCacheDIBRimuovi, reinterpret_cast<LPARAM>(&key)), 1);
    EXPECT_EQ(view->PictureCache().Count(), 0);
}

TEST_F(PictureCacheOfTheView, ALookUpFindsTheKeptBlockOnlyUnderAllThreeKeys) {
    Picture red(0.01, 0.01, 0.04, 0.04, Dib(200, 0, 0));
    const int32_t code = d.Insert(*d.drawing, red.object.o);
    Repaint();
    VoceCacheDIB same = Key(code);
    EXPECT_EQ(SendMessage(view, WM_CAD_DIBCACHE, kCacheDIBCerca, reinterpret_cast<LPARAM>(&same)), 1);
    EXPECT_NE(same.block, 0u);
    // Each entry differs from the kept one in exactly one key. Block 5 is set beforehand, so
    // reading 0 shows that the lookup cleared it.
    for (VoceCacheDIB other :
         {VoceCacheDIB{10201, d.drawing->codice, code, 5}, VoceCacheDIB{d.drawing->tipo, 99, code, 5},
          VoceCacheDIB{d.drawing->tipo, d.drawing->codice, code + 1, 5}}) {
        EXPECT_EQ(SendMessage(view, WM_CAD_DIBCACHE, kCacheDIBCerca, reinterpret_cast<LPARAM>(&other)), 1);
        EXPECT_EQ(other.block, 0u);
    }
}

} // namespace

} // namespace picture_cache_test
