// Windows (16-bit) metafiles into enhanced metafiles: each record the player knows becomes the
// enhanced record that does the same, with coordinates widened to 32 bits and the objects of the
// 16-bit object table (placed in the lowest free slot) given handles of their own. The picture
// is mapped from the window the metafile sets onto a viewport of its size in 96-dpi pixels.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/codepage.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/gdi_metafile.h"
#include "platform/gdi/handle_table.h"

namespace gdi {

// Keeps a 16-bit metafile as its raw bytes. Only the header has been checked by then, not the
// records.
struct MetaFileObject : GdiObject {
    MetaFileObject() : GdiObject(OBJ_METAFILE) {}
    std::vector<uint8_t> bytes;
};

} // namespace gdi

namespace {

enum : uint16_t {
    kMetaEof = 0x0000,
    kMetaSaveDC = 0x001E,
    kMetaSetBkMode = 0x0102,
    kMetaSetMapMode = 0x0103,
    kMetaSetRop2 = 0x0104,
    kMetaSetPolyFillMode = 0x0106,
    kMetaRestoreDC = 0x0127,
    kMetaSelectObject = 0x012D,
    kMetaSetTextAlign = 0x012E,
    kMetaDibCreatePatternBrush = 0x0142,
    kMetaDeleteObject = 0x01F0,
    kMetaCreatePatternBrush = 0x01F9,
    kMetaCreatePalette = 0x00F7,
    kMetaSetBkColor = 0x0201,
    kMetaSetTextColor = 0x0209,
    kMetaSetWindowOrg = 0x020B,
    kMetaSetWindowExt = 0x020C,
    kMetaLineTo = 0x0213,
    kMetaMoveTo = 0x0214,
    kMetaCreatePenIndirect = 0x02FA,
    kMetaCreateFontIndirect = 0x02FB,
    kMetaCreateBrushIndirect = 0x02FC,
    kMetaPolygon = 0x0324,
    kMetaPolyline = 0x0325,
    kMetaExcludeClipRect = 0x0415,
    kMetaIntersectClipRect = 0x0416,
    kMetaEllipse = 0x0418,
    kMetaRectangle = 0x041B,
    kMetaSetPixel = 0x041F,
    kMetaTextOut = 0x0521,
    kMetaPolyPolygon = 0x0538,
    kMetaRoundRect = 0x061C,
    kMetaCreateRegion = 0x06FF,
    kMetaArc = 0x0817,
    kMetaPie = 0x081A,
    kMetaChord = 0x0830,
    kMetaDibBitBlt = 0x0940,
    kMetaExtTextOut = 0x0A32,
    kMetaDibStretchBlt = 0x0B41,
    kMetaStretchDib = 0x0F43,
};

// The polygon types are the forms with 16-bit points, so those points are copied without widening.
enum : uint32_t {
    kEmrHeader = 1,
    kEmrPolygon16 = 86,
    kEmrPolyline16 = 87,
    kEmrPolyPolygon16 = 91,
    kEmrSetWindowExtEx = 9,
    kEmrSetWindowOrgEx = 10,
    kEmrSetViewportExtEx = 11,
    kEmrSetViewportOrgEx = 12,
    kEmrEof = 14,
    kEmrSetPixelV = 15,
    kEmrSetMapMode = 17,
    kEmrSetBkMode = 18,
    kEmrSetPolyFillMode = 19,
    kEmrSetRop2 = 20,
    kEmrSetTextAlign = 22,
    kEmrSetTextColor = 24,
    kEmrSetBkColor = 25,
    kEmrMoveToEx = 27,
    kEmrExcludeClipRect = 29,
    kEmrIntersectClipRect = 30,
    kEmrSaveDC = 33,
    kEmrRestoreDC = 34,
    kEmrSelectObject = 37,
    kEmrCreatePen = 38,
    kEmrCreateBrushIndirect = 39,
    kEmrDeleteObject = 40,
    kEmrEllipse = 42,
    kEmrRectangle = 43,
    kEmrRoundRect = 44,
    kEmrArc = 45,
    kEmrChord = 46,
    kEmrPie = 47,
    kEmrLineTo = 54,
    kEmrStretchDIBits = 81,
    kEmrExtCreateFontIndirectW = 82,
    kEmrExtTextOutW = 84,
};

// The highest slot is then 65534 and its enhanced handle 65535, which still fits in 16 bits.
constexpr int32_t kMaxSlots = 65535;

// Little-endian record building.
class Out {
  public:
    // The zero holds the place of the record's size at byte 4, which Finish fills in.
    explicit Out(uint32_t type) { U32(type).U32(0); }
    Out& U32(uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes_.push_back(static_cast<uint8_t>(v >> (8 * i)));
        return *this;
    }
    Out& I32(int32_t v) { return U32(static_cast<uint32_t>(v)); }
    // Keeps the low 16 bits, so it serves signed coordinates and UTF-16 units alike: -2 is written
    // as FE FF.
    Out& I16(int32_t v) {
        const auto u = static_cast<uint16_t>(static_cast<int16_t>(v));
        bytes_.push_back(static_cast<uint8_t>(u & 0xFF));
        bytes_.push_back(static_cast<uint8_t>(u >> 8));
        return *this;
    }
    Out& Bytes(const uint8_t* data, size_t n) {
        bytes_.insert(bytes_.end(), data, data + n);
        return *this;
    }
    size_t Size() const { return bytes_.size(); }
    // Pads to a multiple of four before taking the size, so the stored size includes the padding:
    // 82 bytes of content become a record of 84.
    std::vector<uint8_t> Finish() {
        while (bytes_.size() % 4)
            bytes_.push_back(0);
        const auto size = static_cast<uint32_t>(bytes_.size());
        std::memcpy(bytes_.data() + 4, &size, 4);
        return bytes_;
    }

  private:
    std::vector<uint8_t> bytes_;
};

// One 16-bit record's parameter words, read with bounds checks.
struct Params {
    const uint8_t* p;
    size_t words;
    // A word past the end reads as 0, so a short record gives zeros instead of a read outside the
    // data. The copy through memcpy allows any alignment.
    int32_t I16(size_t i) const {
        if (i >= words) return 0;
        int16_t v;
        std::memcpy(&v, p + 2 * i, 2);
        return v;
    }
    uint32_t U16(size_t i) const { return static_cast<uint16_t>(I16(i)); }
    // The low word comes first: 0x0020 followed by 0x00CC gives 0x00CC0020.
    uint32_t U32(size_t i) const { return U16(i) | U16(i + 1) << 16; }
};

// Convert relies on this check: 18 bytes are the nine header words, so the header size can be read
// and the first record starts at byte 18. A metafile behind a placeable header is refused, as its
// first word is neither 1 nor 2.
bool ValidHeader(const uint8_t* bits, UINT size) {
    if (!bits || size < 18) return false;
    uint16_t type, headerWords;
    std::memcpy(&type, bits, 2);
    std::memcpy(&headerWords, bits + 2, 2);
    return (type == 1 || type == 2) && headerWords == 9;
}

// Walks the 16-bit records and gathers finished enhanced records in body_, while slots_ mirrors
// which entries of the 16-bit object table are in use. It points into the caller's bytes, which
// must outlive it, and Convert appends to body_, so one converter serves one conversion.
class Converter {
  public:
    Converter(const uint8_t* bits, size_t size) : bits_(bits), size_(size) {}

    std::vector<uint8_t> Convert(const METAFILEPICT* picture);

  private:
    void Add(Out out) {
        const std::vector<uint8_t> bytes = out.Finish();
        body_.insert(body_.end(), bytes.begin(), bytes.end());
        ++records_;
    }
    // Places an object in the lowest free slot; false when the table is full.
    int32_t NewSlot() {
        // Records name objects by slot number, so reuse has to follow the 16-bit player: with
        // slots 0, 1 and 2 taken and 1 deleted, the next object becomes 1 again. A full table
        // gives -1.
        for (size_t i = 0; i < slots_.size(); ++i)
            if (!slots_[i]) return slots_[i] = true, static_cast<int32_t>(i);
        if (slots_.size() >= kMaxSlots) return -1;
        slots_.push_back(true);
        return static_cast<int32_t>(slots_.size() - 1);
    }
    void Record(uint16_t function, const Params& w);
    void Rect(uint32_t type, const Params& w, size_t first) {
        // The 16-bit order is bottom, right, top, left.
        Add(std::move(
            Out(type).I32(w.I16(first + 3)).I32(w.I16(first + 2)).I32(w.I16(first + 1)).I32(w.I16(first))));
    }
    void Text(const Params& w, int32_t x, int32_t y, uint32_t options, const int32_t rect[4], size_t stringAt,
              uint32_t count, size_t dxAt);
    void Dib(const Params& w, int32_t xDst, int32_t yDst, int32_t wDst, int32_t hDst, int32_t xSrc,
             int32_t ySrc, int32_t wSrc, int32_t hSrc, uint32_t rop, size_t dibAt);

    const uint8_t* bits_;
    size_t size_;
    std::vector<uint8_t> body_;
    uint32_t records_ = 0;
    std::vector<bool> slots_;
};

// Writes one Unicode text record from an 8-bit string. stringAt and dxAt are word positions in the
// record, and a dxAt of 0 means there are no advances.
void Converter::Text(const Params& w, int32_t x, int32_t y, uint32_t options, const int32_t rect[4],
                     size_t stringAt, uint32_t count, size_t dxAt) {
    // count is in bytes and the positions are in words, so both sides are compared in bytes. A
    // string that runs past the record drops the whole text.
    if (stringAt * 2 + count > w.words * 2) return;
    const uint8_t* chars = w.p + stringAt * 2;
    const bool hasDx = dxAt != 0 && dxAt + count <= w.words;
    // Header 76 bytes, then the UTF-16 string, then the advances.
    const uint32_t offString = 76;
    // The advances start on a four-byte boundary: three characters take 6 bytes, rounded up to 8,
    // so the advances begin at 84.
    const uint32_t offDx = hasDx ? offString + ((count * 2 + 3) / 4) * 4 : 0;
    Out out(kEmrExtTextOutW);
    out.I32(0).I32(0).I32(-1).I32(-1).U32(1).U32(0).U32(0); // bounds, graphics mode, scales
    out.I32(x).I32(y).U32(count).U32(offString).U32(options);
    out.I32(rect[0]).I32(rect[1]).I32(rect[2]).I32(rect[3]).U32(offDx);
    // Each byte becomes one UTF-16 unit, so count also holds for the converted string and its
    // advances.
    for (uint32_t i = 0; i < count; ++i)
        out.I16(platform::AnsiToUnicode(chars[i]));
    if (hasDx) {
        // An odd count leaves the string two bytes short of offDx; one zero unit closes the gap.
        while (out.Size() < offDx)
            out.I16(0);
        for (uint32_t i = 0; i < count; ++i)
            out.I32(w.I16(dxAt + i));
    }
    Add(std::move(out));
}

// Turns the three bitmap transfers into one stretch record. dibAt is the word where the packed
// bitmap starts; what lies from there to the end of the record is taken as header, colour table
// and pixels.
void Converter::Dib(const Params& w, int32_t xDst, int32_t yDst, int32_t wDst, int32_t hDst, int32_t xSrc,
                    int32_t ySrc, int32_t wSrc, int32_t hSrc, uint32_t rop, size_t dibAt) {
    const size_t bytes = dibAt <= w.words ? (w.words - dibAt) * 2 : 0;
    const uint8_t* dib = w.p + dibAt * 2;
    // These stay 0 when there is no room for a 40-byte header, which sends the record down the
    // path without a bitmap.
    uint32_t headerSize = 0, colours = 0;
    int16_t bitCount = 0;
    if (bytes >= 40) {
        std::memcpy(&headerSize, dib, 4);
        std::memcpy(&bitCount, dib + 14, 2);
        std::memcpy(&colours, dib + 32, 4);
    }
    if (headerSize < 40 || headerSize > bytes) {
        // Without a bitmap the transfer paints with the brush.
        Out out(kEmrStretchDIBits);
        out.I32(0).I32(0).I32(-1).I32(-1).I32(xDst).I32(yDst).I32(xSrc).I32(ySrc).I32(wSrc).I32(hSrc);
        out.U32(0).U32(0).U32(0).U32(0).U32(0).U32(rop).I32(wDst).I32(hDst);
        Add(std::move(out));
        return;
    }
    // A colour count of 0 means the full table for the depth: 4 bits give 16 entries of four
    // bytes, 64 in all. With a 40-byte header info is then 104 and the pixels start at 184.
    uint64_t table = bitCount <= 8 && bitCount > 0 ? (colours ? colours : 1u << bitCount) * 4 : 0;
    // The limit keeps the pixel size, bytes - info, from going below zero when the table claims
    // more than the record holds.
    const uint64_t info = std::min<uint64_t>(headerSize + table, bytes);
    const uint32_t offBmi = 80, offBits = static_cast<uint32_t>(offBmi + info);
    Out out(kEmrStretchDIBits);
    out.I32(0).I32(0).I32(-1).I32(-1).I32(xDst).I32(yDst).I32(xSrc).I32(ySrc).I32(wSrc).I32(hSrc);
    out.U32(offBmi).U32(static_cast<uint32_t>(info)).U32(offBits).U32(static_cast<uint32_t>(bytes - info));
    out.U32(0).U32(rop).I32(wDst).I32(hDst);
    // The bitmap is copied in one piece, so the pixels follow the table directly, where offBits
    // points.
    out.Bytes(dib, bytes);
    Add(std::move(out));
}

// Turns one 16-bit record into at most one enhanced record; a function it does not know adds
// nothing. Most parameters are stored last argument first, so y comes before x: a line-to with
// words 50, 180 goes to x = 180, y = 50.
void Converter::Record(uint16_t function, const Params& w) {
    switch (function) {
    case kMetaSaveDC:
        Add(Out(kEmrSaveDC));
        return;
    case kMetaRestoreDC: {
        // A positive number names a saved state; a metafile keeps only the relative form.
        const int32_t n = w.I16(0);
        // So -3 stays -3, while 2 or 0 goes back one level.
        Add(std::move(Out(kEmrRestoreDC).I32(n < 0 ? n : -1)));
        return;
    }
    case kMetaSetBkMode:
        Add(std::move(Out(kEmrSetBkMode).U32(w.U16(0))));
        return;
    case kMetaSetRop2:
        Add(std::move(Out(kEmrSetRop2).U32(w.U16(0))));
        return;
    case kMetaSetPolyFillMode:
        Add(std::move(Out(kEmrSetPolyFillMode).U32(w.U16(0))));
        return;
    case kMetaSetTextAlign:
        Add(std::move(Out(kEmrSetTextAlign).U32(w.U16(0))));
        return;
    case kMetaSetBkColor:
        // The mask keeps red, green and blue and drops the flag byte of the colour.
        Add(std::move(Out(kEmrSetBkColor).U32(w.U32(0) & 0xFFFFFF)));
        return;
    case kMetaSetTextColor:
        Add(std::move(Out(kEmrSetTextColor).U32(w.U32(0) & 0xFFFFFF)));
        return;
    // Other modes are dropped so that the anisotropic mapping Convert sets up stays in force; a
    // fixed mode such as MM_TEXT would cut the window loose from the viewport.
    case kMetaSetMapMode:
        // The picture is always mapped from its window; an isotropic one keeps its proportions.
        if (w.I16(0) == MM_ISOTROPIC) Add(std::move(Out(kEmrSetMapMode).U32(MM_ISOTROPIC)));
        return;
    case kMetaSetWindowOrg:
        Add(std::move(Out(kEmrSetWindowOrgEx).I32(w.I16(1)).I32(w.I16(0))));
        return;
    case kMetaSetWindowExt:
        // A zero extent cannot be mapped, as the mapping divides by it, so the extent before it
        // stays.
        if (w.I16(0) != 0 && w.I16(1) != 0)
            Add(std::move(Out(kEmrSetWindowExtEx).I32(w.I16(1)).I32(w.I16(0))));
        return;
    case kMetaMoveTo:
        Add(std::move(Out(kEmrMoveToEx).I32(w.I16(1)).I32(w.I16(0))));
        return;
    case kMetaLineTo:
        Add(std::move(Out(kEmrLineTo).I32(w.I16(1)).I32(w.I16(0))));
        return;
    case kMetaSetPixel:
        Add(std::move(Out(kEmrSetPixelV).I32(w.I16(3)).I32(w.I16(2)).U32(w.U32(0) & 0xFFFFFF)));
        return;
    case kMetaRectangle:
        Rect(kEmrRectangle, w, 0);
        return;
    case kMetaEllipse:
        Rect(kEmrEllipse, w, 0);
        return;
    case kMetaIntersectClipRect:
        Rect(kEmrIntersectClipRect, w, 0);
        return;
    case kMetaExcludeClipRect:
        Rect(kEmrExcludeClipRect, w, 0);
        return;
    case kMetaRoundRect:
        // The words run backwards from the corner ellipse's height and width to bottom, right, top
        // and left.
        Add(std::move(Out(kEmrRoundRect)
                          .I32(w.I16(5))
                          .I32(w.I16(4))
                          .I32(w.I16(3))
                          .I32(w.I16(2))
                          .I32(w.I16(1))
                          .I32(w.I16(0))));
        return;
    case kMetaArc:
    case kMetaPie:
    case kMetaChord: {
        const uint32_t type = function == kMetaArc ? kEmrArc : function == kMetaPie ? kEmrPie : kEmrChord;
        // Reversing the eight words gives the box first, then the start point and the end point.
        Add(std::move(Out(type)
                          .I32(w.I16(7))
                          .I32(w.I16(6))
                          .I32(w.I16(5))
                          .I32(w.I16(4))
                          .I32(w.I16(3))
                          .I32(w.I16(2))
                          .I32(w.I16(1))
                          .I32(w.I16(0))));
        return;
    }
    case kMetaPolygon:
    case kMetaPolyline: {
        const uint32_t n = w.U16(0);
        // Five points need 11 words. A record with fewer is dropped whole, since the missing
        // points would read as 0, 0 and pull the figure to the origin.
        if (1 + size_t{n} * 2 > w.words) return;
        Out out(function == kMetaPolygon ? kEmrPolygon16 : kEmrPolyline16);
        out.I32(0).I32(0).I32(-1).I32(-1).U32(n);
        // Points are stored x first, unlike the other parameters, so their order is kept.
        for (uint32_t i = 0; i < n; ++i)
            out.I16(w.I16(1 + 2 * i)).I16(w.I16(2 + 2 * i));
        Add(std::move(out));
        return;
    }
    case kMetaPolyPolygon: {
        const uint32_t polys = w.U16(0);
        // The counts themselves must lie inside the record before they are added up.
        if (1 + size_t{polys} > w.words) return;
        uint64_t total = 0;
        for (uint32_t i = 0; i < polys; ++i)
            total += w.U16(1 + i);
        // Counts of 3 and 4 need 1 + 2 + 14 = 17 words. The sum is 64 bits wide because 65535
        // rings of 65535 points would overflow 32 bits once doubled.
        if (1 + polys + total * 2 > w.words) return;
        Out out(kEmrPolyPolygon16);
        out.I32(0).I32(0).I32(-1).I32(-1).U32(polys).U32(static_cast<uint32_t>(total));
        for (uint32_t i = 0; i < polys; ++i)
            out.U32(w.U16(1 + i));
        for (uint64_t i = 0; i < total * 2; ++i)
            out.I16(w.I16(1 + polys + i));
        Add(std::move(out));
        return;
    }
    case kMetaTextOut: {
        const uint32_t count = w.U16(0);
        // The string is padded to whole words and the position follows it: with 5 characters in
        // words 1 to 3, y is word 4 and x is word 5.
        const size_t after = 1 + (size_t{count} + 1) / 2;
        const int32_t none[4] = {0, 0, 0, 0};
        Text(w, w.I16(after + 1), w.I16(after), 0, none, 1, count, 0);
        return;
    }
    case kMetaExtTextOut: {
        const int32_t y = w.I16(0), x = w.I16(1);
        const uint32_t count = w.U16(2), options = w.U16(3);
        int32_t rect[4] = {0, 0, 0, 0};
        size_t at = 4;
        // The rectangle is present only with the opaque (2) or clipped (4) option. It then takes
        // words 4 to 7, left first, and moves the string to word 8.
        if (options & 6) {
            for (int i = 0; i < 4; ++i)
                rect[i] = w.I16(4 + i);
            at = 8;
        }
        // Advances are optional and follow the padded string. If the record is too short for one
        // per character, 0 is passed and the text goes out without them.
        const size_t dxAt = at + (size_t{count} + 1) / 2;
        Text(w, x, y, options & 6, rect, at, count, dxAt + count <= w.words ? dxAt : 0);
        return;
    }
    case kMetaStretchDib:
        // rop, usage, source height, width, y, x, destination height, width, y, x, bitmap.
        Dib(w, w.I16(10), w.I16(9), w.I16(8), w.I16(7), w.I16(6), w.I16(5), w.I16(4), w.I16(3), w.U32(0), 11);
        return;
    case kMetaDibStretchBlt:
        // There is no usage word here, so everything after the raster operation sits one word
        // earlier than in the record above.
        Dib(w, w.I16(9), w.I16(8), w.I16(7), w.I16(6), w.I16(5), w.I16(4), w.I16(3), w.I16(2), w.U32(0), 10);
        return;
    case kMetaDibBitBlt:
        // Nothing is stretched, so the one stored width and height serve as both source and
        // destination size.
        Dib(w, w.I16(7), w.I16(6), w.I16(5), w.I16(4), w.I16(3), w.I16(2), w.I16(5), w.I16(4), w.U32(0), 8);
        return;

    case kMetaCreatePenIndirect: {
        const int32_t slot = NewSlot();
        if (slot < 0) return;
        // Handle 0 of an enhanced metafile is the metafile itself, so slot n becomes handle n + 1
        // throughout. The pen's width is the x of a stored point; its y is not used.
        Add(std::move(
            Out(kEmrCreatePen).U32(slot + 1).U32(w.U16(0)).I32(w.I16(1)).I32(0).U32(w.U32(3) & 0xFFFFFF)));
        return;
    }
    case kMetaCreateBrushIndirect: {
        const int32_t slot = NewSlot();
        if (slot < 0) return;
        Add(std::move(
            Out(kEmrCreateBrushIndirect).U32(slot + 1).U32(w.U16(0)).U32(w.U32(1) & 0xFFFFFF).U32(0)));
        return;
    }
    case kMetaCreatePatternBrush:
    case kMetaDibCreatePatternBrush: {
        // Pattern brushes fill grey; the slot is taken as the metafile expects.
        const int32_t slot = NewSlot();
        if (slot < 0) return;
        Add(std::move(Out(kEmrCreateBrushIndirect).U32(slot + 1).U32(BS_SOLID).U32(0x808080).U32(0)));
        return;
    }
    // If the slot were not taken, the next object created would land in it and later selects would
    // pick the wrong objects.
    case kMetaCreatePalette:
    case kMetaCreateRegion:
        // Objects the picture does not draw with: only their slot is taken.
        NewSlot();
        return;
    case kMetaCreateFontIndirect: {
        const int32_t slot = NewSlot();
        if (slot < 0) return;
        Out out(kEmrExtCreateFontIndirectW);
        out.U32(slot + 1);
        for (size_t i = 0; i < 5; ++i)
            out.I32(w.I16(i));
        // Words 5 to 8 hold eight one-byte font fields, copied unchanged; words missing from a
        // short record become zeros.
        for (size_t i = 5; i < 9; ++i) {
            out.Bytes(reinterpret_cast<const uint8_t*>(w.p) + 2 * i, i < w.words ? 1 : 0);
            out.Bytes(reinterpret_cast<const uint8_t*>(w.p) + 2 * i + 1, i < w.words ? 1 : 0);
            if (i >= w.words) out.I16(0);
        }
        // The face name starts at byte 18, after nine words. The enhanced record needs 32 units
        // whatever the name's length, so after the first zero the rest is filled with zeros.
        for (size_t i = 0; i < 32; ++i) {
            const size_t byte = 18 + i;
            const uint8_t c = byte < w.words * 2 ? w.p[byte] : 0;
            out.I16(platform::AnsiToUnicode(c));
            if (c == 0) {
                for (size_t k = i + 1; k < 32; ++k)
                    out.I16(0);
                break;
            }
        }
        Add(std::move(out));
        return;
    }
    case kMetaSelectObject: {
        const uint32_t slot = w.U16(0);
        // A slot that is empty or was never used is passed over, so no select is written for an
        // object already deleted.
        if (slot < slots_.size() && slots_[slot]) Add(std::move(Out(kEmrSelectObject).U32(slot + 1)));
        return;
    }
    case kMetaDeleteObject: {
        const uint32_t slot = w.U16(0);
        if (slot < slots_.size() && slots_[slot]) {
            // Frees the slot for the next object created, in step with the handle deleted in the
            // output.
            slots_[slot] = false;
            Add(std::move(Out(kEmrDeleteObject).U32(slot + 1)));
        }
        return;
    }
    default:
        return;
    }
}

// Reads the records twice: first only to find the window's size, because the mapping has to
// precede the drawing, then to convert them. The enhanced header is built last, since it holds the
// total size and the counts. The bits must have passed ValidHeader.
std::vector<uint8_t> Converter::Convert(const METAFILEPICT* picture) {
    uint16_t headerWords;
    std::memcpy(&headerWords, bits_ + 2, 2);
    const size_t first = size_t{headerWords} * 2;
    // The window the metafile sets first gives the logical size when no picture size is given.
    int32_t windowW = 0, windowH = 0;
    for (size_t at = first; at + 6 <= size_;) {
        uint32_t words;
        uint16_t function;
        std::memcpy(&words, bits_ + at, 4);
        std::memcpy(&function, bits_ + at + 4, 2);
        // The length counts words and includes the three of the record header. Less than 3 would
        // make words - 3 wrap, and 0 would never advance; dividing the bytes left avoids an
        // overflow from doubling words.
        if (words < 3 || words > (size_ - at) / 2) break;
        if (function == kMetaSetWindowExt && words >= 5) {
            const Params w{bits_ + at + 6, words - 3};
            windowW = w.I16(1), windowH = w.I16(0);
            break;
        }
        if (function == kMetaEof) break;
        at += size_t{words} * 2;
    }
    // The picture in 96-dpi pixels.
    int32_t width = std::abs(windowW), height = std::abs(windowH);
    // In these two modes the extents are in hundredths of a millimetre, 2540 to the inch: 5080
    // gives 192 pixels. Values of zero or less give no size, so the window's own is kept.
    if (picture && (picture->mm == MM_ISOTROPIC || picture->mm == MM_ANISOTROPIC) && picture->xExt > 0 &&
        picture->yExt > 0) {
        width = static_cast<int32_t>(int64_t{picture->xExt} * 96 / 2540);
        height = static_cast<int32_t>(int64_t{picture->yExt} * 96 / 2540);
    }
    // With no size from either source the picture is 1 x 1, so the viewport is never empty.
    width = std::clamp(width, 1, 1 << 20), height = std::clamp(height, 1, 1 << 20);

    // The mode comes first because the extents only take effect in a mode that allows them to be
    // set.
    Add(std::move(Out(kEmrSetMapMode).U32(MM_ANISOTROPIC)));
    // Without a window extent the window equals the viewport, and one logical unit is one pixel.
    Add(std::move(
        Out(kEmrSetWindowExtEx).I32(windowW != 0 ? windowW : width).I32(windowH != 0 ? windowH : height)));
    Add(std::move(Out(kEmrSetViewportOrgEx).I32(0).I32(0)));
    Add(std::move(Out(kEmrSetViewportExtEx).I32(width).I32(height)));
    for (size_t at = first; at + 6 <= size_;) {
        uint32_t words;
        uint16_t function;
        std::memcpy(&words, bits_ + at, 4);
        std::memcpy(&function, bits_ + at + 4, 2);
        // A record that does not fit ends the picture: what came before it is kept.
        if (words < 3 || words > (size_ - at) / 2 || function == kMetaEof) break;
        // The parameters start after the six header bytes; a record of just three words has none,
        // and its reads give 0.
        Record(function, Params{bits_ + at + 6, words - 3});
        at += size_t{words} * 2;
    }
    // Every object still in the table is freed before the end.
    for (size_t i = 0; i < slots_.size(); ++i)
        if (slots_[i]) Add(std::move(Out(kEmrDeleteObject).U32(static_cast<uint32_t>(i + 1))));
    // The end record has no palette entries, and its last field repeats its own size of 20 bytes.
    Add(std::move(Out(kEmrEof).U32(0).U32(16).U32(20)));

    Out header(kEmrHeader);
    // Back from pixels to hundredths of a millimetre: 192 pixels give 5080.
    const int32_t frameW = static_cast<int32_t>(int64_t{width} * 2540 / 96),
                  frameH = static_cast<int32_t>(int64_t{height} * 2540 / 96);
    // The bounds include their last pixel, hence the - 1.
    header.I32(0).I32(0).I32(width - 1).I32(height - 1);
    header.I32(0).I32(0).I32(frameW).I32(frameH);
    header.U32(ENHMETA_SIGNATURE).U32(0x10000);
    // 108 is the size of this header once its fields are written; the header also counts as a
    // record.
    header.U32(static_cast<uint32_t>(108 + body_.size())).U32(records_ + 1);
    // slots_ never shrinks, so its size is the most slots ever in use at once; one more is for
    // handle 0.
    header.I16(static_cast<int32_t>(std::min<size_t>(slots_.size() + 1, 0xFFFF))).I16(0).U32(0).U32(0).U32(0);
    // The reference device has 1920 x 1080 pixels on 508 x 286 mm, which is 96 dpi across; the
    // last two fields below repeat that size in micrometres.
    header.I32(1920).I32(1080).I32(508).I32(286);
    header.U32(0).U32(0).U32(0).I32(508000).I32(286000);
    std::vector<uint8_t> out = header.Finish();
    out.insert(out.end(), body_.begin(), body_.end());
    return out;
}

} // namespace

// Copies the bits, so the caller may free its buffer afterwards. Returns 0 when the header is not
// valid.
HMETAFILE SetMetaFileBitsEx(UINT size, const uint8_t* bits) {
    if (!ValidHeader(bits, size)) return 0;
    auto object = std::make_shared<gdi::MetaFileObject>();
    object->bytes.assign(bits, bits + size);
    return gdi::AddObject(std::move(object));
}

BOOL DeleteMetaFile(HMETAFILE metafile) {
    // The lookup by type keeps a handle of another kind from being removed here.
    if (!gdi::Find<gdi::MetaFileObject>(metafile, OBJ_METAFILE)) return 0;
    return gdi::RemoveObject(metafile) ? 1 : 0;
}

// The device context is ignored, as sizes are worked out at 96 dpi. picture may be null, and the
// window in the metafile then gives the size. The result is a new enhanced metafile, and the bits
// are not needed after the call.
HENHMETAFILE SetWinMetaFileBits(UINT size, const uint8_t* bits, HDC, const METAFILEPICT* picture) {
    if (!ValidHeader(bits, size)) return 0;
    Converter converter(bits, size);
    const std::vector<uint8_t> emf = converter.Convert(picture);
    return SetEnhMetaFileBits(static_cast<UINT>(emf.size()), emf.data());
}
