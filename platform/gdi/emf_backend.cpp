// The enhanced-metafile backend: every drawing call becomes records of the public EMF format, in
// device pixels of the reference device (mapping mode MM_TEXT). The state a call depends on (pen,
// brush, raster operation, fill mode, clip) is written only when it differs from what the file
// already holds. Pen and brush live in two fixed object slots, each deleted before it is made
// again and freed before the end record, so a reader never meets a handle left open.
#include <QFile>
#include <QImage>
#include <QRegion>
#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "platform/gdi/device_backend.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/handle_table.h"
#include "platform/gdi/raster_dc.h"

namespace gdi {
namespace {

// Record type numbers fixed by the file format. The two names ending in 16 are the compact forms
// with 16-bit coordinates.
enum : uint32_t {
    kEmrHeader = 1,
    kEmrPolyline = 4,
    kEmrPolyPolygon = 8,
    kEmrEof = 14,
    kEmrSetPixelV = 15,
    kEmrSetPolyFillMode = 19,
    kEmrSetRop2 = 20,
    kEmrSelectObject = 37,
    kEmrCreatePen = 38,
    kEmrCreateBrushIndirect = 39,
    kEmrDeleteObject = 40,
    kEmrExtSelectClipRgn = 75,
    kEmrBitBlt = 76,
    kEmrPolyline16 = 87,
    kEmrPolyPolygon16 = 91,
};
// The high bit tells a stock object from a slot number: BLACK_PEN, which is 7, is written as
// 0x80000007.
constexpr uint32_t kStockObject = 0x80000000u; // stock object indices in the file
// Slots start at 1 because the format reserves index 0 for the metafile itself.
constexpr uint32_t kPenSlot = 1;
constexpr uint32_t kBrushSlot = 2;
// Must equal the length of what Header() builds, since the file size written there is this plus
// the body.
constexpr uint32_t kHeaderSize = 108;

// Little-endian record building.
class Record {
  public:
    // Starts with the type and a zero in place of the size, which Finish fills in at bytes 4 to 7
    // once the length is known.
    explicit Record(uint32_t type) { U32(type), U32(0); }
    Record& U32(uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes_.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
        return *this;
    }
    Record& I32(int32_t v) { return U32(static_cast<uint32_t>(v)); }
    // Keeps the low 16 bits, so coordinates must have passed Fits16 first.
    Record& I16(int32_t v) {
        const auto u = static_cast<uint16_t>(static_cast<int16_t>(v));
        bytes_.push_back(static_cast<char>(u & 0xFF));
        bytes_.push_back(static_cast<char>(u >> 8));
        return *this;
    }
    Record& Rect(const QRect& r) { return I32(r.left()).I32(r.top()).I32(r.right()).I32(r.bottom()); }
    Record& Bytes(const void* data, size_t n) {
        bytes_.append(static_cast<const char*>(data), n);
        return *this;
    }
    // Padding comes before the size is taken, because the size counts it: 30 bytes become 32, and
    // 32 is stored.
    QByteArray Finish() {
        while (bytes_.size() % 4)
            bytes_.push_back('\0');
        const auto size = static_cast<uint32_t>(bytes_.size());
        for (int i = 0; i < 4; ++i)
            bytes_[4 + i] = static_cast<char>((size >> (8 * i)) & 0xFF);
        return bytes_;
    }

  private:
    QByteArray bytes_;
};

// Both edges are inside the result: points (2,9) and (7,3) give left 2, top 3, right 7, bottom 9.
// The limits start inverted so that the first point replaces them; no points give an empty
// rectangle.
QRect BoundsOf(const POINT* points, int32_t n) {
    int32_t l = std::numeric_limits<int32_t>::max(), t = l, r = std::numeric_limits<int32_t>::min(), b = r;
    for (int32_t i = 0; i < n; ++i) {
        l = std::min(l, points[i].x), r = std::max(r, points[i].x);
        t = std::min(t, points[i].y), b = std::max(b, points[i].y);
    }
    return n > 0 ? QRect(QPoint(l, t), QPoint(r, b)) : QRect();
}

// A record holds its points in one width, so a single coordinate of 32768 moves the whole record
// to the 32-bit form.
bool Fits16(const POINT* points, int32_t n) {
    return std::all_of(points, points + n, [](const POINT& p) {
        return p.x >= INT16_MIN && p.x <= INT16_MAX && p.y >= INT16_MIN && p.y <= INT16_MAX;
    });
}

// The pen as the file describes it. Comparing values instead of objects means that selecting
// another pen with the same look writes nothing.
struct PenKey {
    int32_t style;
    int32_t width;
    COLORREF colour;
    bool operator==(const PenKey&) const = default;
};
struct BrushKey {
    UINT style;
    COLORREF colour;
    bool operator==(const BrushKey&) const = default;
};

} // namespace

// Turns drawing calls into records gathered in body_ and writes nothing to the file before Close,
// because the header comes first but holds totals known only at the end. Each drawing call first
// lets the Sync methods bring the file's state up to date, then adds its own record. Open must
// succeed before the first call, and Close comes once, last.
class EmfBackend : public DeviceBackend {
  public:
    // caps holds, in this order, HORZRES, VERTRES, HORZSIZE, VERTSIZE, LOGPIXELSX and LOGPIXELSY;
    // DeviceCaps and Header read it by position.
    EmfBackend(QString path, const int32_t caps[6], std::optional<QRect> frame)
        : file_(path), frame_(frame) {
        std::copy(caps, caps + 6, caps_);
    }

    bool Open() { return file_.open(QIODevice::WriteOnly | QIODevice::Truncate); }

    int32_t DeviceCaps(int32_t index) const override {
        switch (index) {
        case TECHNOLOGY: return DT_METAFILE;
        case HORZRES: return caps_[0];
        case VERTRES: return caps_[1];
        case HORZSIZE: return caps_[2];
        case VERTSIZE: return caps_[3];
        case LOGPIXELSX: return caps_[4];
        case LOGPIXELSY: return caps_[5];
        case BITSPIXEL: return 32;
        default: return 0;
        }
    }

    void Polyline(const DcState& state, const POINT* points, int32_t n) override {
        if (n < 2 || !state.pen || state.pen->DashStyle() == PS_NULL) return;
        // State records must precede the drawing record, as a reader plays the file in sequence.
        SyncPen(state), SyncRop(state), SyncClip(state);
        const QRect bounds = BoundsOf(points, n);
        const bool small = Fits16(points, n);
        Record r(small ? kEmrPolyline16 : kEmrPolyline);
        r.Rect(bounds).I32(n);
        Points(r, points, n, small);
        Add(r, bounds);
    }

    void PolyPolygon(const DcState& state, const POINT* points, const int32_t* counts,
                     int32_t rings) override {
        int32_t total = 0;
        for (int32_t i = 0; i < rings; ++i)
            total += counts[i];
        if (rings <= 0 || total <= 0) return;
        // The pen is synchronised even when it is PS_NULL, unlike in Polyline: the record outlines
        // with whatever pen is selected, so an earlier visible pen would otherwise draw the edges.
        SyncPen(state), SyncBrush(state), SyncRop(state), SyncClip(state);
        if (state.polyFillMode != fillMode_) {
            fillMode_ = state.polyFillMode;
            Add(Record(kEmrSetPolyFillMode).I32(fillMode_));
        }
        const QRect bounds = BoundsOf(points, total);
        const bool small = Fits16(points, total);
        Record r(small ? kEmrPolyPolygon16 : kEmrPolyPolygon);
        r.Rect(bounds).I32(rings).I32(total);
        // The format wants the counts of the rings together, ahead of the points of the first
        // ring.
        for (int32_t i = 0; i < rings; ++i)
            r.I32(counts[i]);
        Points(r, points, total, small);
        Add(r, bounds);
    }

    COLORREF SetPixel(const DcState& state, int32_t x, int32_t y, COLORREF colour) override {
        // A pixel goes through the raster operation like a pen, so the file must hold it.
        SyncRop(state), SyncClip(state);
        Add(Record(kEmrSetPixelV).I32(x).I32(y).U32(colour & 0xFFFFFF), QRect(x, y, 1, 1));
        // There is no surface to test against, so the colour is reported as set even where the
        // clip will hide the pixel on playback.
        return colour & 0xFFFFFF;
    }

    COLORREF GetPixel(const DcState&, int32_t, int32_t) const override { return 0xFFFFFFFF; }

    bool PatBlt(const DcState& state, int32_t x, int32_t y, int32_t w, int32_t h, DWORD rop) override {
        int32_t rop2 = 0;
        // rop2 serves just as a check that the operation is supported. The record carries the
        // ternary rop itself, which is why SyncRop is not called.
        if (!PatternRopToRop2(rop, rop2)) return false;
        SyncBrush(state), SyncClip(state);
        // A negative width or height stays signed in the record; the bounds are normalized so that
        // they can be united.
        Add(Blt(QRect(x, y, w, h), rop, 0, 0, nullptr), QRect(x, y, w, h).normalized());
        return true;
    }

    bool BitBlt(const DcState& state, int32_t x, int32_t y, int32_t w, int32_t h, const QImage& source,
                int32_t sx, int32_t sy, DWORD rop) override {
        int32_t rop2 = 0;
        if (!SourceRopToRop2(rop, rop2)) return PatBlt(state, x, y, w, h, rop);
        if (w <= 0 || h <= 0) return false;
        SyncClip(state);
        // Copying the block keeps the file to the pixels used, and RGB32 gives the four bytes per
        // pixel that Blt declares.
        const QImage part = source.copy(sx, sy, w, h).convertToFormat(QImage::Format_RGB32);
        Add(Blt(QRect(x, y, w, h), rop, sx, sy, &part), QRect(x, y, w, h));
        return true;
    }

    const QImage* Surface(const DcState&) const override { return nullptr; }

    // Frees the objects, writes the header, the records and the end record; false when the file
    // could not be written.
    bool Close() {
        if (penMade_) Free(kPenSlot, BLACK_PEN);
        if (brushMade_) Free(kBrushSlot, WHITE_BRUSH);
        // No palette entries, their offset, and the record's own size again: 8 bytes of type and
        // size plus these 12 make 20.
        Add(Record(kEmrEof).U32(0).U32(16).U32(20));
        // Built after the end record is added, so that size, record count and bounds cover the
        // whole body.
        const QByteArray header = Header();
        const bool ok = file_.write(header) == header.size() && file_.write(body_) == body_.size();
        // Closing flushes buffered bytes, so the error is read afterwards; a disk that fills up at
        // this point still makes the result false.
        file_.close();
        return ok && file_.error() == QFileDevice::NoError;
    }

  private:
    // The one way into body_, which keeps the record count and bounds in step with it. Finish
    // changes a record, hence the copy. State records pass no rectangle and leave the bounds
    // alone; a horizontal line from (0,5) to (9,5) still counts, being 10 by 1 pixels.
    void Add(const Record& record, const QRect& drawn = QRect()) {
        body_ += Record(record).Finish();
        ++records_;
        if (!drawn.isEmpty()) bounds_ = bounds_.united(drawn);
    }

    static void Points(Record& r, const POINT* points, int32_t n, bool small) {
        for (int32_t i = 0; i < n; ++i) {
            if (small)
                r.I16(points[i].x).I16(points[i].y);
            else
                r.I32(points[i].x).I32(points[i].y);
        }
    }

    // Selects the stock object first, because an object must not be deleted while it is selected.
    void Free(uint32_t slot, int32_t stock) {
        Add(Record(kEmrSelectObject).U32(kStockObject | static_cast<uint32_t>(stock)));
        Add(Record(kEmrDeleteObject).U32(slot));
    }

    void SyncPen(const DcState& s) {
        const PenKey key{s.pen ? (s.pen->style & (PS_STYLE_MASK | PS_ENDCAP_MASK | PS_JOIN_MASK)) : PS_NULL,
                         s.pen ? std::max(s.pen->width, 0) : 0, s.pen ? (s.pen->colour & 0xFFFFFF) : 0};
        // pen_ is empty before the first call, so the first pen gets written whatever it is.
        if (pen_ && *pen_ == key) return;
        // Changing from a red to a blue pen therefore writes four records: select stock, delete,
        // create, select.
        if (penMade_) Free(kPenSlot, BLACK_PEN);
        // The format stores the width as a point whose y is unused, hence the zero after it.
        Add(Record(kEmrCreatePen).U32(kPenSlot).I32(key.style).I32(key.width).I32(0).U32(key.colour));
        Add(Record(kEmrSelectObject).U32(kPenSlot));
        pen_ = key, penMade_ = true;
    }

    void SyncBrush(const DcState& s) {
        // Pattern brushes go out as solid brushes of their colour.
        const BrushKey key{s.brush && s.brush->style == BS_NULL ? BS_NULL : BS_SOLID,
                           s.brush ? (s.brush->colour & 0xFFFFFF) : 0};
        if (brush_ && *brush_ == key) return;
        if (brushMade_) Free(kBrushSlot, WHITE_BRUSH);
        Add(Record(kEmrCreateBrushIndirect).U32(kBrushSlot).U32(key.style).U32(key.colour).U32(0));
        Add(Record(kEmrSelectObject).U32(kBrushSlot));
        brush_ = key, brushMade_ = true;
    }

    void SyncRop(const DcState& s) {
        // rop2_ starts as R2_COPYPEN, the default of a fresh device context, so a file that keeps
        // to it holds no such record.
        if (s.rop2 == rop2_) return;
        rop2_ = s.rop2;
        Add(Record(kEmrSetRop2).I32(rop2_));
    }

    void SyncClip(const DcState& s) {
        // No clip and an empty region compare as different: the first draws everywhere, the second
        // nowhere.
        if (s.clip == clip_) return;
        clip_ = s.clip;
        Record r(kEmrExtSelectClipRgn);
        if (!clip_) {
            r.U32(0).I32(RGN_COPY); // no region data: the whole surface again
        } else {
            const int32_t count = static_cast<int32_t>(clip_->rectCount());
            const QRect bound = clip_->boundingRect();
            // The region data is a 32-byte header and 16 bytes for each rectangle: three
            // rectangles make 80.
            r.U32(32 + 16 * count).I32(RGN_COPY);
            r.U32(32).U32(1).I32(count).U32(16 * count);
            // QRect includes its right and bottom edges while region data excludes them, so
            // columns 0 to 9 are written as 0 and 10.
            r.I32(bound.left()).I32(bound.top()).I32(bound.right() + 1).I32(bound.bottom() + 1);
            for (const QRect& rect : *clip_)
                r.I32(rect.left()).I32(rect.top()).I32(rect.right() + 1).I32(rect.bottom() + 1);
        }
        Add(r);
    }

    // A block transfer; picture nullptr for an operation without a source.
    static Record Blt(const QRect& to, DWORD rop, int32_t sx, int32_t sy, const QImage* picture) {
        Record r(kEmrBitBlt);
        r.Rect(to.normalized()).I32(to.x()).I32(to.y()).I32(to.width()).I32(to.height()).U32(rop);
        r.I32(sx).I32(sy);
        const float identity[6] = {1, 0, 0, 1, 0, 0};
        r.Bytes(identity, sizeof identity).U32(0xFFFFFF).U32(0); // background white, DIB_RGB_COLORS
        // Zero offsets and sizes tell a reader that no bitmap follows.
        if (!picture) return r.U32(0).U32(0).U32(0).U32(0), r;
        const uint32_t bits = static_cast<uint32_t>(picture->width() * picture->height() * 4);
        // Offsets count from the start of the record: 100 bytes of fixed fields, the 40-byte
        // bitmap header, then pixels at 140. A field added or removed above changes them. A 3 by 2
        // picture has 24 bytes of pixels, 164 in all.
        r.U32(100).U32(40).U32(140).U32(bits);
        // A bottom-up 32-bit device-independent bitmap.
        r.U32(40).I32(picture->width()).I32(picture->height()).I16(1).I16(32).U32(0).U32(bits);
        r.I32(0).I32(0).U32(0).U32(0);
        // A positive height in the bitmap header means the bottom row comes first; writing from
        // the top would turn the picture upside down.
        for (int32_t y = picture->height() - 1; y >= 0; --y)
            r.Bytes(picture->constScanLine(y), static_cast<size_t>(picture->width()) * 4);
        return r;
    }

    QByteArray Header() const {
        const QRect bounds = bounds_.isEmpty() ? QRect(QPoint(0, 0), QPoint(-1, -1)) : bounds_;
        // Without a frame of its own the picture's frame is its bounds in 0.01 mm.
        QRect frame;
        if (frame_) {
            frame = *frame_;
        } else {
            // Pixels to hundredths of a millimetre: with 1920 pixels over 508 mm, 192 becomes 192
            // * 508 * 100 / 1920 = 5080, or 50.8 mm. The product is 64-bit because it can pass the
            // 32-bit range before the division.
            const auto mm100 = [&](int32_t v, int32_t size, int32_t res) {
                return res > 0 ? static_cast<int32_t>(static_cast<int64_t>(v) * size * 100 / res) : 0;
            };
            frame = QRect(QPoint(mm100(bounds.left(), caps_[2], caps_[0]), mm100(bounds.top(), caps_[3], caps_[1])),
                          QPoint(mm100(bounds.right() + 1, caps_[2], caps_[0]),
                                 mm100(bounds.bottom() + 1, caps_[3], caps_[1])));
        }
        Record r(kEmrHeader);
        r.Rect(bounds).Rect(frame);
        r.U32(0x464D4520).U32(0x10000);
        // One is added for the header, which does not pass through Add.
        r.U32(static_cast<uint32_t>(kHeaderSize + body_.size())).U32(records_ + 1);
        // The number of handles counts the reserved index 0 as well as the two slots, so it is 3.
        r.I16(kBrushSlot + 1).I16(0).U32(0).U32(0).U32(0);
        r.I32(caps_[0]).I32(caps_[1]).I32(caps_[2]).I32(caps_[3]);
        r.U32(0).U32(0).U32(0); // no pixel format, no OpenGL
        // The device size once more, in micrometres: 508 mm becomes 508000.
        r.I32(caps_[2] * 1000).I32(caps_[3] * 1000);
        return r.Finish();
    }

    QFile file_;
    std::optional<QRect> frame_;
    int32_t caps_[6]{};
    QByteArray body_;
    uint32_t records_ = 0;
    QRect bounds_;
    std::optional<PenKey> pen_;
    std::optional<BrushKey> brush_;
    // Whether a slot holds an object that must be freed before reuse and at Close.
    bool penMade_ = false, brushMade_ = false;
    int32_t rop2_ = R2_COPYPEN;
    int32_t fillMode_ = ALTERNATE;
    std::optional<QRegion> clip_;
};

} // namespace gdi

HDC CreateEnhMetaFileDC(HDC reference, const char* path, const RECT* frame) {
    if (!path || !*path) return 0;
    // Used without a reference context, in the order of which below. The values agree: 508 mm is
    // 20 inches, and 1920 pixels over 20 inches is 96 per inch.
    int32_t caps[6] = {1920, 1080, 508, 286, 96, 96};
    if (reference != 0) {
        if (!gdi::FindDc(reference)) return 0;
        const int32_t which[6] = {HORZRES, VERTRES, HORZSIZE, VERTSIZE, LOGPIXELSX, LOGPIXELSY};
        for (int i = 0; i < 6; ++i)
            caps[i] = GetDeviceCaps(reference, which[i]);
    }
    std::optional<QRect> frameRect;
    // Built from two corners so that right and bottom reach the header unchanged; the values are
    // in 0.01 mm, like the computed frame.
    if (frame) frameRect = QRect(QPoint(frame->left, frame->top), QPoint(frame->right, frame->bottom));
    auto backend = std::make_unique<gdi::EmfBackend>(QString::fromUtf8(path), caps, frameRect);
    if (!backend->Open()) return 0;
    return gdi::CreateDcOverBackend(std::move(backend), false);
}

BOOL CloseEnhMetaFileDC(HDC dc) {
    auto object = gdi::FindDc(dc);
    if (!object) return 0;
    // A context with another kind of backend is refused and left as it was.
    auto* emf = dynamic_cast<gdi::EmfBackend*>(object->backend.get());
    if (!emf) return 0;
    const bool ok = emf->Close();
    // Comes after Close, which needs the backend, and runs even when writing failed, so the caller
    // must not use the handle again in either case.
    DeleteDC(dc);
    return ok ? 1 : 0;
}
