// The enhanced-metafile player: the records are read with their sizes checked against the bytes,
// points go through the world transform, the page mapping (window and viewport) and the play
// transform (the picture frame onto the target rectangle) into device pixels, and every drawing
// is handed to the target context's backend with a state made for it (pen, brush, clip). Curves
// and text become polygons in device pixels, so every backend draws them alike.
#include <QPainterPath>
#include <QPolygonF>
#include <QRegion>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/codepage.h"
#include "platform/gdi/device_backend.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/gdi_font.h"
#include "platform/gdi/gdi_metafile.h"
#include "platform/gdi/handle_table.h"

namespace gdi {

struct EnhMetaFileObject : GdiObject {
    EnhMetaFileObject() : GdiObject(OBJ_ENHMETAFILE) {}
    std::vector<uint8_t> bytes;
};

} // namespace gdi

namespace {

enum : uint32_t {
    kHeader = 1,
    kPolyBezier = 2,
    kPolygon = 3,
    kPolyline = 4,
    kPolyBezierTo = 5,
    kPolylineTo = 6,
    kPolyPolyline = 7,
    kPolyPolygon = 8,
    kSetWindowExtEx = 9,
    kSetWindowOrgEx = 10,
    kSetViewportExtEx = 11,
    kSetViewportOrgEx = 12,
    kEof = 14,
    kSetPixelV = 15,
    kSetMapMode = 17,
    kSetBkMode = 18,
    kSetPolyFillMode = 19,
    kSetRop2 = 20,
    kSetTextAlign = 22,
    kSetTextColor = 24,
    kSetBkColor = 25,
    kOffsetClipRgn = 26,
    kMoveToEx = 27,
    kExcludeClipRect = 29,
    kIntersectClipRect = 30,
    kScaleViewportExtEx = 31,
    kScaleWindowExtEx = 32,
    kSaveDC = 33,
    kRestoreDC = 34,
    kSetWorldTransform = 35,
    kModifyWorldTransform = 36,
    kSelectObject = 37,
    kCreatePen = 38,
    kCreateBrushIndirect = 39,
    kDeleteObject = 40,
    kEllipse = 42,
    kRectangle = 43,
    kRoundRect = 44,
    kArc = 45,
    kChord = 46,
    kPie = 47,
    kLineTo = 54,
    kArcTo = 55,
    kSetArcDirection = 57,
    kBeginPath = 59,
    kEndPath = 60,
    kCloseFigure = 61,
    kFillPath = 62,
    kStrokeAndFillPath = 63,
    kStrokePath = 64,
    kSelectClipPath = 67,
    kAbortPath = 68,
    kExtSelectClipRgn = 75,
    kBitBlt = 76,
    kStretchBlt = 77,
    kStretchDIBits = 81,
    kExtCreateFontIndirectW = 82,
    kExtTextOutA = 83,
    kExtTextOutW = 84,
    kPolyBezier16 = 85,
    kPolygon16 = 86,
    kPolyline16 = 87,
    kPolyBezierTo16 = 88,
    kPolylineTo16 = 89,
    kPolyPolyline16 = 90,
    kPolyPolygon16 = 91,
    kCreateMonoBrush = 93,
    kCreateDibPatternBrushPt = 94,
    kExtCreatePen = 95,
};

constexpr uint32_t kStock = 0x80000000u;
constexpr int32_t kMaxHandles = 65535;
// A DIB in a record larger than this is not drawn.
constexpr int64_t kMaxDibPixels = int64_t{1} << 26;
constexpr int32_t TA_UPDATECP = 1;
constexpr int32_t TA_RIGHT = 2;
constexpr int32_t TA_CENTER = 6;
constexpr int32_t TA_BOTTOM = 8;
constexpr int32_t TA_BASELINE = 24;
constexpr uint32_t ETO_OPAQUE = 2;
constexpr uint32_t ETO_CLIPPED = 4;
constexpr int32_t AD_CLOCKWISE = 2;

// One record: its bytes, read with bounds checks (a read outside gives false and zero).
struct Rec {
    const uint8_t* p;
    uint32_t size;
    bool Has(uint64_t offset, uint64_t bytes) const { return offset + bytes <= size; }
    int32_t I32(uint32_t at) const {
        int32_t v = 0;
        if (Has(at, 4)) std::memcpy(&v, p + at, 4);
        return v;
    }
    uint32_t U32(uint32_t at) const { return static_cast<uint32_t>(I32(at)); }
    int16_t I16(uint32_t at) const {
        int16_t v = 0;
        if (Has(at, 2)) std::memcpy(&v, p + at, 2);
        return v;
    }
    float F32(uint32_t at) const {
        float v = 0;
        if (Has(at, 4)) std::memcpy(&v, p + at, 4);
        return std::isfinite(v) ? v : 0.0f;
    }
};

struct Pen {
    int32_t style = PS_SOLID;
    double width = 0; // logical units
    COLORREF colour = 0;
};
struct Brush {
    UINT style = BS_SOLID;
    COLORREF colour = RGB(255, 255, 255);
};
struct Font {
    int32_t height = 0, width = 0, escapement = 0, weight = FW_NORMAL;
    uint8_t italic = 0, underline = 0, strikeOut = 0, charSet = 0;
    std::string face;
};
struct Object {
    enum Kind { None, PenKind, BrushKind, FontKind } kind = None;
    Pen pen;
    Brush brush;
    Font font;
};

// Everything SaveDC keeps.
struct PlayState {
    int32_t mapMode = MM_TEXT;
    QPointF windowOrg{0, 0}, windowExt{1, 1}, viewportOrg{0, 0}, viewportExt{1, 1};
    QTransform world;
    Pen pen;
    Brush brush;
    Font font;
    int32_t bkMode = OPAQUE, textAlign = 0, polyFill = ALTERNATE, rop2 = R2_COPYPEN, arcDirection = 1;
    COLORREF textColour = 0, bkColour = RGB(255, 255, 255);
    std::optional<QRegion> clip; // device pixels of the target
    QPointF position{0, 0};      // logical
};

std::optional<Object> StockObject(uint32_t index) {
    Object o;
    switch (index) {
    case WHITE_BRUSH:
        o.kind = Object::BrushKind, o.brush = {BS_SOLID, RGB(255, 255, 255)};
        break;
    case LTGRAY_BRUSH:
        o.kind = Object::BrushKind, o.brush = {BS_SOLID, RGB(192, 192, 192)};
        break;
    case GRAY_BRUSH:
        o.kind = Object::BrushKind, o.brush = {BS_SOLID, RGB(128, 128, 128)};
        break;
    case DKGRAY_BRUSH:
        o.kind = Object::BrushKind, o.brush = {BS_SOLID, RGB(64, 64, 64)};
        break;
    case BLACK_BRUSH:
        o.kind = Object::BrushKind, o.brush = {BS_SOLID, 0};
        break;
    case NULL_BRUSH:
        o.kind = Object::BrushKind, o.brush = {BS_NULL, 0};
        break;
    case WHITE_PEN:
        o.kind = Object::PenKind, o.pen = {PS_SOLID, 0, RGB(255, 255, 255)};
        break;
    case BLACK_PEN:
        o.kind = Object::PenKind, o.pen = {PS_SOLID, 0, 0};
        break;
    case NULL_PEN:
        o.kind = Object::PenKind, o.pen = {PS_NULL, 0, 0};
        break;
    case 18:
        o.kind = Object::BrushKind, o.brush = {BS_SOLID, RGB(255, 255, 255)};
        break; // DC_BRUSH
    case 19:
        o.kind = Object::PenKind, o.pen = {PS_SOLID, 0, 0};
        break; // DC_PEN
    default:
        if (index >= 10 && index <= 17) {
            o.kind = Object::FontKind;
            o.font.height = -12;
            o.font.face = index == 10 || index == 11 ? "Courier New" : "Arial";
            break;
        }
        return std::nullopt;
    }
    return o;
}

// Pixels of a DIB (info header, colour table, rows) as a top-down 32-bit image; null on anything
// the bytes do not hold.
QImage DecodeDib(const Rec& r, uint32_t offBmi, uint32_t cbBmi, uint32_t offBits, uint32_t cbBits) {
    if (cbBmi < 40 || !r.Has(offBmi, cbBmi) || !r.Has(offBits, cbBits)) return {};
    const uint8_t* h = r.p + offBmi;
    int32_t headerSize, width, height, compression, used;
    int16_t bits;
    std::memcpy(&headerSize, h, 4);
    std::memcpy(&width, h + 4, 4);
    std::memcpy(&height, h + 8, 4);
    std::memcpy(&bits, h + 14, 2);
    std::memcpy(&compression, h + 16, 4);
    std::memcpy(&used, h + 32, 4);
    const bool topDown = height < 0;
    const int64_t w = width, hgt = topDown ? -int64_t{height} : height;
    if (headerSize < 40 || static_cast<uint32_t>(headerSize) > cbBmi || w <= 0 || hgt <= 0 ||
        w * hgt > kMaxDibPixels)
        return {};
    if (compression != 0 && !(compression == 3 && (bits == 16 || bits == 32))) return {};
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return {};
    int64_t colours = 0;
    if (bits <= 8) colours = used > 0 ? std::min<int64_t>(used, int64_t{1} << bits) : int64_t{1} << bits;
    const uint8_t* table = h + headerSize;
    const int64_t tableBytes = std::min<int64_t>(colours * 4, cbBmi - headerSize);
    const int64_t tableCount = tableBytes / 4;
    const int64_t stride = ((w * bits + 31) / 32) * 4;
    if (stride * hgt > cbBits) return {};
    const uint8_t* rows = r.p + offBits;
    QImage image(static_cast<int>(w), static_cast<int>(hgt), QImage::Format_RGB32);
    if (image.isNull()) return {};
    for (int64_t y = 0; y < hgt; ++y) {
        const uint8_t* row = rows + (topDown ? y : hgt - 1 - y) * stride;
        auto* out = reinterpret_cast<uint32_t*>(image.scanLine(static_cast<int>(y)));
        for (int64_t x = 0; x < w; ++x) {
            uint32_t rgb = 0;
            if (bits >= 24) {
                const uint8_t* px = row + x * (bits / 8);
                rgb = uint32_t{px[2]} << 16 | uint32_t{px[1]} << 8 | px[0];
            } else if (bits == 16) {
                const uint16_t v = static_cast<uint16_t>(row[x * 2] | row[x * 2 + 1] << 8);
                rgb = uint32_t((v >> 10 & 31) * 255 / 31) << 16 | uint32_t((v >> 5 & 31) * 255 / 31) << 8 |
                      uint32_t((v & 31) * 255 / 31);
            } else {
                const int64_t bit = x * bits;
                const int64_t index = (row[bit / 8] >> (8 - bits - bit % 8)) & ((1 << bits) - 1);
                if (index < tableCount) {
                    const uint8_t* e = table + index * 4;
                    rgb = uint32_t{e[2]} << 16 | uint32_t{e[1]} << 8 | e[0];
                }
            }
            out[x] = 0xFF000000u | rgb;
        }
    }
    return image;
}

// A device coordinate as a whole pixel, kept to a range every backend takes (damaged mappings
// give any value, even no number at all).
int32_t Px(double v) {
    if (!(v == v)) return 0;
    return static_cast<int32_t>(std::lround(std::clamp(v, -1.0e7, 1.0e7)));
}

// The pixels a device rectangle covers, right and bottom edges outside.
QRect PxRect(const QRectF& r) {
    const QRectF n = r.normalized();
    return QRect(QPoint(Px(n.left()), Px(n.top())), QPoint(Px(n.right()) - 1, Px(n.bottom()) - 1));
}

// The source rectangle of a bitmap record from its corner and size words. Their sum may lie past
// the integer range in a damaged record: it is taken in 64 bits and kept to a range far beyond any
// bitmap, which the rectangle is cut to anyway.
QRect SourceRect(int32_t x, int32_t y, int32_t width, int32_t height) {
    static constexpr int64_t kFar = int64_t{1} << 28;
    const auto keep = [](int64_t v) { return static_cast<int>(std::clamp(v, -kFar, kFar)); };
    return QRect(QPoint(keep(x), keep(y)),
                 QPoint(keep(int64_t{x} + width - 1), keep(int64_t{y} + height - 1)));
}

class Player {
  public:
    Player(gdi::DcObject& target, const std::vector<uint8_t>& bytes) : target_(target), bytes_(bytes) {}

    // The frame stretched over the rectangle (logical units of the target), or with boundsOnly
    // the pixels of the bounds over the rectangle's pixels.
    bool Play(const RECT& rectangle, bool boundsOnly);

  private:
    bool Record(const Rec& r);

    // --- geometry ---
    QTransform Page() const;
    QTransform Full() const { return state_.world * Page() * play_; }
    QPointF Map(QPointF p) const { return Full().map(p); }
    // The device size of a logical length, averaged over the two axes.
    double Scale() const {
        const QTransform t = Full();
        return std::sqrt(std::abs(t.m11() * t.m22() - t.m12() * t.m21()));
    }
    bool Points(const Rec& r, uint32_t countAt, uint32_t pointsAt, bool small,
                std::vector<QPointF>& out) const;

    // --- drawing ---
    gdi::DcState MakeState(bool withPen, bool withBrush) const;
    void Fill(const std::vector<QPolygonF>& rings, bool withPen, bool withBrush);
    void Stroke(const std::vector<QPolygonF>& lines);
    // A closed shape in logical units: into the path when one is open, else filled and outlined.
    void Shape(const QPainterPath& logical);
    // Open lines in logical units; joined: they go on from the current position (in a path, the
    // figure goes on; otherwise a new figure starts).
    void Lines(const QPainterPath& logical, bool joined = true);
    void DrawPath(bool fill, bool stroke);
    void Text(const Rec& r, bool wide);
    void Dib(const Rec& r, QRectF logical, QRect source, DWORD rop, uint32_t offBmi, uint32_t cbBmi,
             uint32_t offBits, uint32_t cbBits);
    void Clip(const QRegion& region, int32_t mode);
    QRegion RegionOf(const QPainterPath& device) const;
    QPainterPath ArcPath(const Rec& r, int kind) const;

    gdi::DcObject& target_;
    const std::vector<uint8_t>& bytes_;
    QTransform play_;
    double pixelsPerMm_ = 96 / 25.4;
    PlayState state_;
    std::vector<PlayState> saved_;
    std::vector<Object> objects_;
    bool inPath_ = false;
    QPainterPath path_; // device pixels
    gdi::DcState base_;
};

QTransform Player::Page() const {
    const PlayState& s = state_;
    double sx = 1, sy = 1;
    switch (s.mapMode) {
    case MM_LOMETRIC:
        sx = 0.1 * pixelsPerMm_, sy = -sx;
        break;
    case MM_HIMETRIC:
        sx = 0.01 * pixelsPerMm_, sy = -sx;
        break;
    case MM_LOENGLISH:
        sx = 0.254 * pixelsPerMm_, sy = -sx;
        break;
    case MM_HIENGLISH:
        sx = 0.0254 * pixelsPerMm_, sy = -sx;
        break;
    case MM_TWIPS:
        sx = 25.4 / 1440 * pixelsPerMm_, sy = -sx;
        break;
    case MM_ISOTROPIC:
    case MM_ANISOTROPIC:
        sx = s.windowExt.x() != 0 ? s.viewportExt.x() / s.windowExt.x() : 1;
        sy = s.windowExt.y() != 0 ? s.viewportExt.y() / s.windowExt.y() : 1;
        if (s.mapMode == MM_ISOTROPIC) {
            const double m = std::min(std::abs(sx), std::abs(sy));
            sx = std::copysign(m, sx), sy = std::copysign(m, sy);
        }
        break;
    default:
        break;
    }
    return QTransform::fromTranslate(-s.windowOrg.x(), -s.windowOrg.y()) * QTransform::fromScale(sx, sy) *
           QTransform::fromTranslate(s.viewportOrg.x(), s.viewportOrg.y());
}

bool Player::Points(const Rec& r, uint32_t countAt, uint32_t pointsAt, bool small,
                    std::vector<QPointF>& out) const {
    const uint32_t n = r.U32(countAt);
    const uint64_t step = small ? 4 : 8;
    if (!r.Has(countAt, 4) || !r.Has(pointsAt, n * step)) return false;
    out.resize(n);
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t at = pointsAt + static_cast<uint32_t>(i * step);
        out[i] = small ? QPointF(r.I16(at), r.I16(at + 2)) : QPointF(r.I32(at), r.I32(at + 4));
    }
    return true;
}

gdi::DcState Player::MakeState(bool withPen, bool withBrush) const {
    gdi::DcState s = base_;
    auto pen = std::make_shared<gdi::PenObject>();
    const Pen& p = state_.pen;
    const int32_t dash = p.style & PS_STYLE_MASK;
    const bool geometric = (p.style & PS_GEOMETRIC) != 0;
    const double width = p.width * Scale();
    if (!withPen || dash == PS_NULL) {
        pen->style = PS_NULL;
    } else if (geometric && width > 1.5) {
        pen->style = PS_GEOMETRIC | (p.style & (PS_ENDCAP_MASK | PS_JOIN_MASK));
        pen->width = Px(std::min(width, 4096.0));
    } else {
        pen->style = dash == PS_INSIDEFRAME ? PS_SOLID : (dash > PS_DASHDOTDOT ? PS_SOLID : dash);
        pen->width = 0;
    }
    pen->colour = p.colour & 0xFFFFFF;
    s.pen = pen;
    auto brush = std::make_shared<gdi::BrushObject>();
    brush->style = withBrush ? state_.brush.style : BS_NULL;
    brush->colour = state_.brush.colour & 0xFFFFFF;
    s.brush = brush;
    s.rop2 = state_.rop2 >= R2_BLACK && state_.rop2 <= R2_WHITE ? state_.rop2 : R2_COPYPEN;
    s.polyFillMode = state_.polyFill == WINDING ? WINDING : ALTERNATE;
    s.bkMode = state_.bkMode == TRANSPARENT ? TRANSPARENT : OPAQUE;
    s.bkColour = state_.bkColour & 0xFFFFFF;
    s.textColour = state_.textColour & 0xFFFFFF;
    if (state_.clip) s.clip = base_.clip ? base_.clip->intersected(*state_.clip) : *state_.clip;
    return s;
}

std::vector<POINT> Rounded(const QPolygonF& polygon) {
    std::vector<POINT> out;
    out.reserve(static_cast<size_t>(polygon.size()));
    for (const QPointF& p : polygon)
        out.push_back(POINT{Px(p.x()), Px(p.y())});
    return out;
}

void Player::Fill(const std::vector<QPolygonF>& rings, bool withPen, bool withBrush) {
    std::vector<POINT> points;
    std::vector<int32_t> counts;
    for (const QPolygonF& ring : rings) {
        QPolygonF open = ring;
        if (open.size() > 2 && open.isClosed()) open.removeLast();
        if (open.size() < 2) continue;
        const std::vector<POINT> p = Rounded(open);
        points.insert(points.end(), p.begin(), p.end());
        counts.push_back(static_cast<int32_t>(p.size()));
    }
    if (counts.empty()) return;
    const gdi::DcState s = MakeState(withPen, withBrush);
    if (s.pen->DashStyle() == PS_NULL && s.brush->style == BS_NULL) return;
    target_.backend->PolyPolygon(s, points.data(), counts.data(), static_cast<int32_t>(counts.size()));
}

void Player::Stroke(const std::vector<QPolygonF>& lines) {
    const gdi::DcState s = MakeState(true, false);
    if (s.pen->DashStyle() == PS_NULL) return;
    for (const QPolygonF& line : lines) {
        if (line.size() < 2) continue;
        const std::vector<POINT> p = Rounded(line);
        target_.backend->Polyline(s, p.data(), static_cast<int32_t>(p.size()));
    }
}

void Player::Shape(const QPainterPath& logical) {
    const QPainterPath device = Full().map(logical);
    if (inPath_) {
        path_.addPath(device);
        return;
    }
    const QList<QPolygonF> rings = device.toSubpathPolygons();
    Fill(std::vector<QPolygonF>(rings.begin(), rings.end()), true, true);
}

void Player::Lines(const QPainterPath& logical, bool joined) {
    const QPainterPath device = Full().map(logical);
    if (inPath_) {
        if (joined)
            path_.connectPath(device);
        else
            path_.addPath(device);
        return;
    }
    const QList<QPolygonF> lines = device.toSubpathPolygons();
    Stroke(std::vector<QPolygonF>(lines.begin(), lines.end()));
}

void Player::DrawPath(bool fill, bool stroke) {
    inPath_ = false;
    const QList<QPolygonF> polygons = path_.toSubpathPolygons();
    const std::vector<QPolygonF> rings(polygons.begin(), polygons.end());
    if (fill) Fill(rings, false, true);
    if (stroke) Stroke(rings);
    path_ = QPainterPath();
}

QRegion Player::RegionOf(const QPainterPath& device) const {
    std::vector<POINT> points;
    std::vector<int32_t> counts;
    for (const QPolygonF& ring : device.toSubpathPolygons()) {
        if (ring.size() < 3) continue;
        const std::vector<POINT> p = Rounded(ring);
        points.insert(points.end(), p.begin(), p.end());
        counts.push_back(static_cast<int32_t>(p.size()));
    }
    if (counts.empty()) return QRegion();
    const HRGN handle =
        CreatePolyPolygonRgn(points.data(), counts.data(), static_cast<int32_t>(counts.size()),
                             state_.polyFill == WINDING ? WINDING : ALTERNATE);
    QRegion region;
    if (auto object = gdi::Find<gdi::RegionObject>(handle, OBJ_REGION)) region = object->region;
    if (handle) DeleteObject(handle);
    return region;
}

void Player::Clip(const QRegion& region, int32_t mode) {
    static const QRegion kEverything(QRect(-(1 << 24), -(1 << 24), 1 << 25, 1 << 25));
    const QRegion current = state_.clip ? *state_.clip : kEverything;
    switch (mode) {
    case RGN_AND:
        state_.clip = current.intersected(region);
        break;
    case RGN_OR:
        state_.clip = current.united(region);
        break;
    case RGN_XOR:
        state_.clip = current.xored(region);
        break;
    case RGN_DIFF:
        state_.clip = current.subtracted(region);
        break;
    case RGN_COPY:
        state_.clip = region;
        break;
    default:
        break;
    }
}

QPainterPath Player::ArcPath(const Rec& r, int kind) const {
    const QRectF box = QRectF(QPointF(r.I32(8), r.I32(12)), QPointF(r.I32(16), r.I32(20))).normalized();
    const QPointF centre = box.center();
    const double rx = std::max(box.width() / 2, 1e-9), ry = std::max(box.height() / 2, 1e-9);
    const auto angle = [&](QPointF p) {
        return std::atan2(-(p.y() - centre.y()) / ry, (p.x() - centre.x()) / rx) * 180 / M_PI;
    };
    const double start = angle(QPointF(r.I32(24), r.I32(28))), end = angle(QPointF(r.I32(32), r.I32(36)));
    double sweep = end - start;
    if (state_.arcDirection == AD_CLOCKWISE) {
        while (sweep >= 0)
            sweep -= 360;
    } else {
        while (sweep <= 0)
            sweep += 360;
    }
    QPainterPath path;
    if (kind == kPie)
        path.moveTo(centre);
    else
        path.arcMoveTo(box, start);
    path.arcTo(box, start, sweep);
    if (kind == kPie || kind == kChord) path.closeSubpath();
    return path;
}

bool Player::Play(const RECT& rectangle, bool boundsOnly) {
    const auto* head = bytes_.data();
    ENHMETAHEADER header;
    std::memcpy(&header, head, sizeof header);
    // Frame in device pixels of the reference device, then onto the target rectangle.
    const double mmX = header.szlMillimeters.cx > 0 && header.szlDevice.cx > 0
                           ? double(header.szlDevice.cx) / header.szlMillimeters.cx
                           : 96 / 25.4;
    const double mmY = header.szlMillimeters.cy > 0 && header.szlDevice.cy > 0
                           ? double(header.szlDevice.cy) / header.szlMillimeters.cy
                           : 96 / 25.4;
    pixelsPerMm_ = mmX;
    QRectF frame(QPointF(header.rclFrame.left * mmX / 100, header.rclFrame.top * mmY / 100),
                 QPointF(header.rclFrame.right * mmX / 100, header.rclFrame.bottom * mmY / 100));
    if (frame.width() <= 0 || frame.height() <= 0)
        frame = QRectF(QPointF(header.rclBounds.left, header.rclBounds.top),
                       QPointF(header.rclBounds.right + 1, header.rclBounds.bottom + 1));
    if (frame.width() <= 0 || frame.height() <= 0) return 0;
    // The target rectangle in device pixels.
    POINT corners[2] = {{rectangle.left, rectangle.top}, {rectangle.right, rectangle.bottom}};
    for (POINT& c : corners)
        c = gdi::ToDevice(target_.state, c);
    const QRectF to(QPointF(corners[0].x, corners[0].y), QPointF(corners[1].x, corners[1].y));
    if (boundsOnly) {
        // A whole coordinate is a pixel here, lit by a thin line at it: the first and last pixel
        // of the bounds go to the first and last pixel of the rectangle, so that the lines along
        // the drawing's edges stay inside it however much it is shrunk or stretched (mapping the
        // bounds' outer edges instead would put its last pixels just past the rectangle).
        const int64_t width = int64_t{header.rclBounds.right} - header.rclBounds.left + 1;
        const int64_t height = int64_t{header.rclBounds.bottom} - header.rclBounds.top + 1;
        if (width < 1 || height < 1 || to.width() < 1 || to.height() < 1) return 0;
        const auto scale = [](int64_t from, double onto) {
            return from > 1 ? (onto - 1) / double(from - 1) : 1.0;
        };
        const auto start = [](int64_t from, double at, double onto) {
            return from > 1 ? at : at + (onto - 1) / 2;
        };
        play_ = QTransform::fromTranslate(-double(header.rclBounds.left), -double(header.rclBounds.top)) *
                QTransform::fromScale(scale(width, to.width()), scale(height, to.height())) *
                QTransform::fromTranslate(start(width, to.left(), to.width()),
                                          start(height, to.top(), to.height()));
    } else {
        play_ = QTransform::fromTranslate(-frame.left(), -frame.top()) *
                QTransform::fromScale(to.width() / frame.width(), to.height() / frame.height()) *
                QTransform::fromTranslate(to.left(), to.top());
    }
    base_ = target_.state;
    objects_.assign(std::clamp<int32_t>(header.nHandles, 1, kMaxHandles), Object{});

    size_t at = 0;
    const size_t total = bytes_.size();
    while (at + 8 <= total) {
        uint32_t type, size;
        std::memcpy(&type, head + at, 4);
        std::memcpy(&size, head + at + 4, 4);
        if (size < 8 || size % 4 != 0 || size > total - at) return 0;
        if (type == kEof) return 1;
        if (!Record(Rec{head + at, size})) return 0;
        at += size;
    }
    return 1;
}

bool Player::Record(const Rec& r) {
    PlayState& s = state_;
    std::vector<QPointF> points;
    switch (r.U32(0)) {
    case kHeader:
        return true;
    case kSetMapMode: {
        const int32_t mode = r.I32(8);
        if (mode >= MM_TEXT && mode <= MM_ANISOTROPIC) s.mapMode = mode;
        return true;
    }
    case kSetWindowExtEx:
        if (r.I32(8) != 0 && r.I32(12) != 0) s.windowExt = QPointF(r.I32(8), r.I32(12));
        return true;
    case kSetViewportExtEx:
        if (r.I32(8) != 0 && r.I32(12) != 0) s.viewportExt = QPointF(r.I32(8), r.I32(12));
        return true;
    case kSetWindowOrgEx:
        s.windowOrg = QPointF(r.I32(8), r.I32(12));
        return true;
    case kSetViewportOrgEx:
        s.viewportOrg = QPointF(r.I32(8), r.I32(12));
        return true;
    case kScaleViewportExtEx:
    case kScaleWindowExtEx: {
        if (r.I32(12) == 0 || r.I32(20) == 0) return true;
        QPointF& ext = r.U32(0) == kScaleViewportExtEx ? s.viewportExt : s.windowExt;
        const QPointF scaled(ext.x() * r.I32(8) / r.I32(12), ext.y() * r.I32(16) / r.I32(20));
        if (scaled.x() != 0 && scaled.y() != 0) ext = scaled;
        return true;
    }
    case kSetWorldTransform:
    case kModifyWorldTransform: {
        const QTransform x(r.F32(8), r.F32(12), r.F32(16), r.F32(20), r.F32(24), r.F32(28));
        const uint32_t mode = r.U32(0) == kSetWorldTransform ? 4 : r.U32(32);
        if (mode == 1)
            s.world = QTransform();
        else if (mode == 2)
            s.world = x * s.world;
        else if (mode == 3)
            s.world = s.world * x;
        else if (mode == 4)
            s.world = x;
        return true;
    }
    case kSaveDC:
        if (saved_.size() < 4096) saved_.push_back(s);
        return true;
    case kRestoreDC: {
        const int32_t n = r.I32(8);
        size_t keep = saved_.size();
        if (n < 0 && static_cast<size_t>(-int64_t{n}) <= saved_.size())
            keep = saved_.size() + n;
        else if (n > 0 && static_cast<size_t>(n) <= saved_.size())
            keep = static_cast<size_t>(n) - 1;
        else
            return true;
        s = saved_[keep];
        saved_.resize(keep);
        return true;
    }
    case kSetBkMode:
        s.bkMode = r.I32(8);
        return true;
    case kSetPolyFillMode:
        s.polyFill = r.I32(8);
        return true;
    case kSetRop2:
        s.rop2 = r.I32(8);
        return true;
    case kSetTextAlign:
        s.textAlign = r.I32(8);
        return true;
    case kSetTextColor:
        s.textColour = r.U32(8) & 0xFFFFFF;
        return true;
    case kSetBkColor:
        s.bkColour = r.U32(8) & 0xFFFFFF;
        return true;
    case kSetArcDirection:
        s.arcDirection = r.I32(8);
        return true;

    case kCreatePen:
    case kExtCreatePen:
    case kCreateBrushIndirect:
    case kCreateMonoBrush:
    case kCreateDibPatternBrushPt:
    case kExtCreateFontIndirectW: {
        const uint32_t slot = r.U32(8);
        if (slot == 0 || slot >= static_cast<uint32_t>(kMaxHandles)) return true;
        // Some writers count fewer handles in the header than they use.
        if (slot >= objects_.size()) objects_.resize(slot + 1);
        Object o;
        switch (r.U32(0)) {
        case kCreatePen:
            if (!r.Has(12, 16)) return true;
            o.kind = Object::PenKind, o.pen = {r.I32(12), double(r.I32(16)), r.U32(24) & 0xFFFFFF};
            // A width of 0 is one pixel at any scale; any other is in logical units.
            if (o.pen.width > 0) o.pen.style |= PS_GEOMETRIC;
            break;
        case kExtCreatePen:
            if (!r.Has(28, 20)) return true;
            o.kind = Object::PenKind;
            o.pen = {r.I32(28), double(r.U32(32)), r.U32(36) == BS_NULL ? 0 : r.U32(40) & 0xFFFFFF};
            if (r.U32(36) == BS_NULL) o.pen.style = PS_NULL;
            break;
        case kCreateBrushIndirect: {
            if (!r.Has(12, 8)) return true;
            const UINT style = r.U32(12);
            // Hatched brushes fill with their colour; the pattern is not drawn.
            o.kind = Object::BrushKind,
            o.brush = {style == BS_NULL ? BS_NULL : BS_SOLID, r.U32(16) & 0xFFFFFF};
            break;
        }
        case kCreateMonoBrush:
            o.kind = Object::BrushKind, o.brush = {BS_SOLID, s.textColour};
            break;
        case kCreateDibPatternBrushPt:
            // A picture brush fills with the grey of an average pattern.
            o.kind = Object::BrushKind, o.brush = {BS_SOLID, RGB(128, 128, 128)};
            break;
        default: {
            if (!r.Has(12, 92)) return true;
            o.kind = Object::FontKind;
            o.font.height = r.I32(12), o.font.width = r.I32(16), o.font.escapement = r.I32(20);
            o.font.weight = r.I32(28);
            o.font.italic = r.p[32], o.font.underline = r.p[33], o.font.strikeOut = r.p[34];
            o.font.charSet = r.p[35];
            for (uint32_t i = 0; i < 32; ++i) {
                const auto c = static_cast<uint16_t>(r.I16(40 + 2 * i));
                if (c == 0) break;
                o.font.face.push_back(static_cast<char>(platform::UnicodeToAnsi(c)));
            }
            break;
        }
        }
        objects_[slot] = o;
        return true;
    }
    case kSelectObject: {
        const uint32_t index = r.U32(8);
        std::optional<Object> o;
        if (index & kStock)
            o = StockObject(index & ~kStock);
        else if (index < objects_.size())
            o = objects_[index];
        if (!o) return true;
        if (o->kind == Object::PenKind)
            s.pen = o->pen;
        else if (o->kind == Object::BrushKind)
            s.brush = o->brush;
        else if (o->kind == Object::FontKind)
            s.font = o->font;
        return true;
    }
    case kDeleteObject:
        if (r.U32(8) < objects_.size()) objects_[r.U32(8)] = Object{};
        return true;

    case kMoveToEx:
        s.position = QPointF(r.I32(8), r.I32(12));
        if (inPath_) path_.moveTo(Map(s.position));
        return true;
    case kLineTo: {
        QPainterPath p(s.position);
        s.position = QPointF(r.I32(8), r.I32(12));
        p.lineTo(s.position);
        Lines(p);
        return true;
    }
    case kSetPixelV: {
        const QPointF d = Map(QPointF(r.I32(8), r.I32(12)));
        gdi::DcState state = MakeState(false, false);
        target_.backend->SetPixel(state, Px(std::floor(d.x())), Px(std::floor(d.y())), r.U32(16) & 0xFFFFFF);
        return true;
    }
    case kPolyline:
    case kPolyline16:
    case kPolygon:
    case kPolygon16:
    case kPolyBezier:
    case kPolyBezier16:
    case kPolylineTo:
    case kPolylineTo16:
    case kPolyBezierTo:
    case kPolyBezierTo16: {
        const uint32_t type = r.U32(0);
        const bool small = type >= kPolyBezier16;
        if (!Points(r, 24, 28, small, points)) return true;
        const bool to =
            type == kPolylineTo || type == kPolylineTo16 || type == kPolyBezierTo || type == kPolyBezierTo16;
        const bool bezier =
            type == kPolyBezier || type == kPolyBezier16 || type == kPolyBezierTo || type == kPolyBezierTo16;
        if (points.empty()) return true;
        QPainterPath p;
        size_t i = 0;
        if (to)
            p.moveTo(s.position);
        else
            p.moveTo(points[i++]);
        if (bezier) {
            for (; i + 3 <= points.size(); i += 3)
                p.cubicTo(points[i], points[i + 1], points[i + 2]);
        } else {
            for (; i < points.size(); ++i)
                p.lineTo(points[i]);
        }
        if (to) s.position = p.currentPosition();
        if (type == kPolygon || type == kPolygon16) {
            p.closeSubpath();
            Shape(p);
        } else {
            Lines(p, to);
        }
        return true;
    }
    case kPolyPolyline:
    case kPolyPolyline16:
    case kPolyPolygon:
    case kPolyPolygon16: {
        const uint32_t type = r.U32(0);
        const bool small = type == kPolyPolyline16 || type == kPolyPolygon16;
        const uint32_t polys = r.U32(24), count = r.U32(28);
        if (!r.Has(32, uint64_t{polys} * 4)) return true;
        const uint32_t pointsAt = 32 + polys * 4;
        const uint64_t step = small ? 4 : 8;
        if (!r.Has(pointsAt, count * step)) return true;
        QPainterPath p;
        uint64_t used = 0;
        for (uint32_t k = 0; k < polys; ++k) {
            const uint32_t n = r.U32(32 + 4 * k);
            if (used + n > count) return true;
            for (uint32_t i = 0; i < n; ++i) {
                const uint32_t a = pointsAt + static_cast<uint32_t>((used + i) * step);
                const QPointF q = small ? QPointF(r.I16(a), r.I16(a + 2)) : QPointF(r.I32(a), r.I32(a + 4));
                if (i == 0)
                    p.moveTo(q);
                else
                    p.lineTo(q);
            }
            if (type == kPolyPolygon || type == kPolyPolygon16) p.closeSubpath();
            used += n;
        }
        if (type == kPolyPolygon || type == kPolyPolygon16)
            Shape(p);
        else
            Lines(p, false);
        return true;
    }
    case kRectangle:
    case kEllipse:
    case kRoundRect: {
        if (!r.Has(8, 16)) return true;
        const QRectF box = QRectF(QPointF(r.I32(8), r.I32(12)), QPointF(r.I32(16), r.I32(20))).normalized();
        QPainterPath p;
        if (r.U32(0) == kRectangle)
            p.addPolygon(QPolygonF(box)), p.closeSubpath();
        else if (r.U32(0) == kEllipse)
            p.addEllipse(box);
        else
            p.addRoundedRect(box, std::abs(r.I32(24)) / 2.0, std::abs(r.I32(28)) / 2.0);
        Shape(p);
        return true;
    }
    case kArc:
    case kArcTo:
    case kChord:
    case kPie: {
        if (!r.Has(8, 32)) return true;
        QPainterPath p = ArcPath(r, static_cast<int>(r.U32(0)));
        if (r.U32(0) == kArcTo) {
            QPainterPath joined(s.position);
            joined.connectPath(p);
            p = joined;
            s.position = p.currentPosition();
        }
        if (r.U32(0) == kArc || r.U32(0) == kArcTo)
            Lines(p, r.U32(0) == kArcTo);
        else
            Shape(p);
        return true;
    }

    case kBeginPath:
        inPath_ = true;
        path_ = QPainterPath();
        path_.moveTo(Map(s.position));
        return true;
    case kEndPath:
        inPath_ = false;
        return true;
    case kAbortPath:
        inPath_ = false, path_ = QPainterPath();
        return true;
    case kCloseFigure:
        if (inPath_) path_.closeSubpath();
        return true;
    case kFillPath:
        DrawPath(true, false);
        return true;
    case kStrokePath:
        DrawPath(false, true);
        return true;
    case kStrokeAndFillPath:
        DrawPath(true, true);
        return true;
    case kSelectClipPath:
        inPath_ = false;
        Clip(RegionOf(path_), r.I32(8));
        path_ = QPainterPath();
        return true;

    case kIntersectClipRect:
    case kExcludeClipRect: {
        QPainterPath p;
        p.addRect(QRectF(QPointF(r.I32(8), r.I32(12)), QPointF(r.I32(16), r.I32(20))).normalized());
        const QPainterPath device = Full().map(p);
        // An axis-aligned rectangle clips exactly its pixels; a turned one by its polygon.
        const QRegion region =
            Full().isRotating() ? RegionOf(device) : QRegion(PxRect(device.boundingRect()));
        Clip(region, r.U32(0) == kIntersectClipRect ? RGN_AND : RGN_DIFF);
        return true;
    }
    case kOffsetClipRgn:
        if (s.clip) {
            const QPointF d = Full().map(QPointF(r.I32(8), r.I32(12))) - Full().map(QPointF(0, 0));
            s.clip->translate(Px(d.x()), Px(d.y()));
        }
        return true;
    case kExtSelectClipRgn: {
        const uint32_t bytes = r.U32(8);
        const int32_t mode = r.I32(12);
        if (bytes == 0) {
            if (mode == RGN_COPY) s.clip.reset();
            return true;
        }
        if (!r.Has(16, bytes) || bytes < 32) return true;
        const uint32_t count = r.U32(24);
        if (uint64_t{count} * 16 > bytes - 32) return true;
        // Region rectangles are device pixels of the reference device: only the play transform.
        QRegion region;
        for (uint32_t i = 0; i < count; ++i) {
            const uint32_t a = 48 + 16 * i;
            const QRectF box =
                play_.mapRect(QRectF(QPointF(r.I32(a), r.I32(a + 4)), QPointF(r.I32(a + 8), r.I32(a + 12))));
            region += PxRect(box);
        }
        Clip(region, mode);
        return true;
    }

    case kExtTextOutA:
    case kExtTextOutW:
        Text(r, r.U32(0) == kExtTextOutW);
        return true;

    case kBitBlt:
        if (!r.Has(0, 100)) return true;
        Dib(r, QRectF(r.I32(24), r.I32(28), r.I32(32), r.I32(36)),
            SourceRect(r.I32(44), r.I32(48), r.I32(32), r.I32(36)), r.U32(40), r.U32(84), r.U32(88),
            r.U32(92), r.U32(96));
        return true;
    case kStretchBlt:
        if (!r.Has(0, 108)) return true;
        Dib(r, QRectF(r.I32(24), r.I32(28), r.I32(32), r.I32(36)),
            SourceRect(r.I32(44), r.I32(48), r.I32(100), r.I32(104)), r.U32(40), r.U32(84), r.U32(88),
            r.U32(92), r.U32(96));
        return true;
    case kStretchDIBits:
        if (!r.Has(0, 80)) return true;
        Dib(r, QRectF(r.I32(24), r.I32(28), r.I32(72), r.I32(76)),
            SourceRect(r.I32(32), r.I32(36), r.I32(40), r.I32(44)), r.U32(68), r.U32(48), r.U32(52),
            r.U32(56), r.U32(60));
        return true;
    default:
        return true; // records without a drawing here are left out
    }
}

void Player::Dib(const Rec& r, QRectF logical, QRect source, DWORD rop, uint32_t offBmi, uint32_t cbBmi,
                 uint32_t offBits, uint32_t cbBits) {
    QPainterPath p;
    p.addRect(logical);
    const QRect device = PxRect(Full().map(p).boundingRect());
    if (device.isEmpty()) return;
    int32_t rop2 = 0;
    gdi::DcState state = MakeState(false, true);
    if (!gdi::SourceRopToRop2(rop, rop2) || cbBmi == 0) {
        if (gdi::PatternRopToRop2(rop, rop2))
            target_.backend->PatBlt(state, device.x(), device.y(), device.width(), device.height(), rop);
        return;
    }
    const QImage picture = DecodeDib(r, offBmi, cbBmi, offBits, cbBits);
    if (picture.isNull()) return;
    // Only the part of the target surface the destination covers is made, sampled from the
    // source by the nearest pixel.
    const QImage* surface = target_.backend->Surface(state);
    QRect visible =
        surface ? surface->rect()
                : QRect(0, 0, target_.backend->DeviceCaps(HORZRES), target_.backend->DeviceCaps(VERTRES));
    if (state.clip) visible &= state.clip->boundingRect();
    visible &= device;
    if (visible.isEmpty()) return;
    const QRect from = source.normalized().intersected(picture.rect());
    if (from.isEmpty()) return;
    const bool flipX = logical.width() * Full().m11() < 0, flipY = logical.height() * Full().m22() < 0;
    QImage part(visible.size(), QImage::Format_RGB32);
    if (part.isNull()) return;
    for (int y = 0; y < visible.height(); ++y) {
        const double fy = (visible.top() + y - device.top() + 0.5) / device.height();
        int sy = static_cast<int>((flipY ? 1 - fy : fy) * from.height());
        sy = std::clamp(sy, 0, from.height() - 1) + from.top();
        const auto* in = reinterpret_cast<const uint32_t*>(picture.constScanLine(sy));
        auto* out = reinterpret_cast<uint32_t*>(part.scanLine(y));
        for (int x = 0; x < visible.width(); ++x) {
            const double fx = (visible.left() + x - device.left() + 0.5) / device.width();
            int sx = static_cast<int>((flipX ? 1 - fx : fx) * from.width());
            sx = std::clamp(sx, 0, from.width() - 1) + from.left();
            out[x] = in[sx];
        }
    }
    target_.backend->BitBlt(state, visible.x(), visible.y(), visible.width(), visible.height(), part, 0, 0,
                            rop);
}

// The outline of a glyph in native format as a path, y down from the baseline.
void AddGlyph(QPainterPath& path, const std::vector<uint8_t>& buffer, QPointF origin) {
    size_t at = 0;
    const auto point = [&](const POINTFX& p) {
        return origin + QPointF(FixedToDouble(p.x), -FixedToDouble(p.y));
    };
    while (at + sizeof(TTPOLYGONHEADER) <= buffer.size()) {
        TTPOLYGONHEADER head;
        std::memcpy(&head, buffer.data() + at, sizeof head);
        if (head.cb < sizeof head || at + head.cb > buffer.size()) return;
        const size_t end = at + head.cb;
        QPointF current = point(head.pfxStart);
        path.moveTo(current);
        size_t c = at + sizeof head;
        while (c + 4 <= end) {
            WORD type, count;
            std::memcpy(&type, buffer.data() + c, 2);
            std::memcpy(&count, buffer.data() + c + 2, 2);
            if (c + 4 + size_t{count} * sizeof(POINTFX) > end) break;
            std::vector<QPointF> q(count);
            for (WORD i = 0; i < count; ++i) {
                POINTFX f;
                std::memcpy(&f, buffer.data() + c + 4 + i * sizeof(POINTFX), sizeof f);
                q[i] = point(f);
            }
            if (type == TT_PRIM_LINE) {
                for (const QPointF& p : q)
                    path.lineTo(p);
            } else {
                for (WORD i = 0; i + 1 < count; ++i) {
                    const QPointF to = i + 2 < count ? (q[i] + q[i + 1]) / 2 : q[i + 1];
                    path.quadTo(q[i], to);
                }
            }
            c += 4 + size_t{count} * sizeof(POINTFX);
        }
        path.closeSubpath();
        at = end;
    }
}

void Player::Text(const Rec& r, bool wide) {
    if (!r.Has(0, 76)) return;
    const uint32_t count = r.U32(44), offString = r.U32(48), options = r.U32(52), offDx = r.U32(72);
    if (count > 8192 || !r.Has(offString, uint64_t{count} * (wide ? 2 : 1))) return;
    std::u16string text;
    for (uint32_t i = 0; i < count; ++i)
        text.push_back(wide ? static_cast<char16_t>(static_cast<uint16_t>(r.I16(offString + 2 * i)))
                            : platform::AnsiToUnicode(r.p[offString + i]));
    const bool hasDx = offDx != 0 && r.Has(offDx, uint64_t{count} * 4);
    PlayState& s = state_;
    const QTransform full = Full();
    const QRectF rect = QRectF(QPointF(r.I32(56), r.I32(60)), QPointF(r.I32(64), r.I32(68))).normalized();
    if ((options & ETO_OPAQUE) && !rect.isEmpty()) {
        QPainterPath box;
        box.addRect(rect);
        const Brush brush = s.brush;
        const Pen pen = s.pen;
        s.brush = {BS_SOLID, s.bkColour}, s.pen.style = PS_NULL;
        const QList<QPolygonF> rings = full.map(box).toSubpathPolygons();
        Fill(std::vector<QPolygonF>(rings.begin(), rings.end()), false, true);
        s.brush = brush, s.pen = pen;
    }
    if (text.empty()) return;

    // The font at its device size; the glyphs are laid out in device pixels along the escapement.
    const double yScale = std::hypot(full.m21(), full.m22()), xScale = std::hypot(full.m11(), full.m12());
    LOGFONTA font{};
    const double height = s.font.height == 0 ? 12 : s.font.height;
    font.lfHeight = Px(std::clamp(height * yScale, -2000.0, 2000.0));
    if (font.lfHeight == 0) return;
    font.lfWidth = Px(std::clamp(s.font.width * xScale, 0.0, 2000.0));
    font.lfWeight = s.font.weight;
    font.lfItalic = s.font.italic;
    font.lfCharSet = s.font.charSet;
    std::strncpy(font.lfFaceName, s.font.face.empty() ? "Arial" : s.font.face.c_str(), LF_FACESIZE - 1);
    const HFONT handle = CreateFontIndirectA(&font);
    const HDC measure = CreateCompatibleDC(0);
    if (!handle || !measure) {
        if (handle) DeleteObject(handle);
        if (measure) DeleteDC(measure);
        return;
    }
    SelectObject(measure, handle);
    TEXTMETRICA metrics{};
    GetTextMetricsA(measure, &metrics);
    QPainterPath glyphs;
    double x = 0;
    std::vector<uint8_t> buffer;
    for (uint32_t i = 0; i < count; ++i) {
        GLYPHMETRICS gm{};
        const DWORD need = GetGlyphOutlineW(measure, text[i], GGO_NATIVE, &gm, 0, nullptr, nullptr);
        if (need != GDI_ERROR && need > 0 && need < (1u << 22)) {
            buffer.assign(need, 0);
            if (GetGlyphOutlineW(measure, text[i], GGO_NATIVE, &gm, need, buffer.data(), nullptr) !=
                GDI_ERROR)
                AddGlyph(glyphs, buffer, QPointF(x, 0));
        }
        x += hasDx ? r.I32(offDx + 4 * i) * xScale : gm.gmCellIncX;
    }
    SelectObject(measure, GetStockObject(SYSTEM_FONT));
    DeleteDC(measure);
    DeleteObject(handle);

    double dx = 0, dy = 0;
    const int32_t horizontal = s.textAlign & TA_CENTER, vertical = s.textAlign & TA_BASELINE;
    if (horizontal == TA_CENTER)
        dx = -x / 2;
    else if (horizontal == TA_RIGHT)
        dx = -x;
    if (vertical == 0)
        dy = metrics.tmAscent; // TA_TOP
    else if (vertical == TA_BOTTOM)
        dy = -metrics.tmDescent;
    const QPointF reference = (s.textAlign & TA_UPDATECP) ? s.position : QPointF(r.I32(36), r.I32(40));
    const QPointF origin = full.map(reference);
    // The escapement turns the line counter-clockwise as it shows; a mapping that turns y up
    // shows it the other way round.
    double turn = -s.font.escapement / 10.0;
    if (full.m22() < 0) turn = -turn;
    const QTransform place = QTransform::fromTranslate(dx, dy) * QTransform().rotate(turn) *
                             QTransform::fromTranslate(origin.x(), origin.y());
    const QPainterPath device = place.map(glyphs);
    if (s.textAlign & TA_UPDATECP) s.position = full.inverted().map(place.map(QPointF(x - dx, -dy)));

    const Brush brush = s.brush;
    const Pen pen = s.pen;
    const int32_t fill = s.polyFill;
    const std::optional<QRegion> clip = s.clip;
    if ((options & ETO_CLIPPED) && !rect.isEmpty()) {
        QPainterPath box;
        box.addRect(rect);
        Clip(RegionOf(full.map(box)), RGN_AND);
    }
    if (s.bkMode == OPAQUE && !(options & ETO_OPAQUE)) {
        QPainterPath box;
        box.addRect(QRectF(0, -metrics.tmAscent, x, metrics.tmHeight));
        s.brush = {BS_SOLID, s.bkColour};
        const QList<QPolygonF> rings = place.map(box).toSubpathPolygons();
        Fill(std::vector<QPolygonF>(rings.begin(), rings.end()), false, true);
    }
    s.brush = {BS_SOLID, s.textColour}, s.polyFill = WINDING;
    const QList<QPolygonF> rings = device.toSubpathPolygons();
    Fill(std::vector<QPolygonF>(rings.begin(), rings.end()), false, true);
    s.brush = brush, s.pen = pen, s.polyFill = fill, s.clip = clip;
}

std::shared_ptr<gdi::EnhMetaFileObject> FindMetafile(HENHMETAFILE handle) {
    return gdi::Find<gdi::EnhMetaFileObject>(handle, OBJ_ENHMETAFILE);
}

} // namespace

HENHMETAFILE SetEnhMetaFileBits(UINT size, const uint8_t* bits) {
    if (!bits || size < 88) return 0;
    ENHMETAHEADER header{};
    std::memcpy(&header, bits, std::min<size_t>(size, sizeof header));
    if (header.iType != 1 || header.dSignature != ENHMETA_SIGNATURE || header.nSize < 88 ||
        header.nSize > size || header.nSize % 4 != 0)
        return 0;
    auto object = std::make_shared<gdi::EnhMetaFileObject>();
    // The file's own byte count ends it when it is shorter than what was given.
    const UINT used = header.nBytes >= header.nSize && header.nBytes < size ? header.nBytes : size;
    object->bytes.assign(bits, bits + used);
    // A header shorter than the full record reads its missing fields as zero.
    if (object->bytes.size() < sizeof header) object->bytes.resize(sizeof header, 0);
    return gdi::AddObject(std::move(object));
}

UINT GetEnhMetaFileHeader(HENHMETAFILE metafile, UINT size, ENHMETAHEADER* header) {
    const auto object = FindMetafile(metafile);
    if (!object) return 0;
    if (!header) return sizeof(ENHMETAHEADER);
    ENHMETAHEADER copy;
    std::memcpy(&copy, object->bytes.data(), sizeof copy);
    if (copy.nSize < sizeof copy)
        std::memset(reinterpret_cast<uint8_t*>(&copy) + copy.nSize, 0, sizeof copy - copy.nSize);
    const UINT n = std::min<UINT>(size, sizeof copy);
    std::memcpy(header, &copy, n);
    return n;
}

UINT GetEnhMetaFileBits(HENHMETAFILE metafile, UINT size, uint8_t* buffer) {
    const auto object = FindMetafile(metafile);
    if (!object) return 0;
    const auto total = static_cast<UINT>(object->bytes.size());
    if (!buffer) return total;
    const UINT n = std::min(size, total);
    std::memcpy(buffer, object->bytes.data(), n);
    return n;
}

BOOL PlayEnhMetaFile(HDC dc, HENHMETAFILE metafile, const RECT* rectangle) {
    gdi::DcObject* target = gdi::FindDc(dc);
    const auto object = FindMetafile(metafile);
    if (!target || !object || !rectangle) return 0;
    Player player(*target, object->bytes);
    return player.Play(*rectangle, false) ? 1 : 0;
}

BOOL PlayEnhMetaFileBounds(HDC dc, HENHMETAFILE metafile, const RECT* rectangle) {
    gdi::DcObject* target = gdi::FindDc(dc);
    const auto object = FindMetafile(metafile);
    if (!target || !object || !rectangle) return 0;
    Player player(*target, object->bytes);
    return player.Play(*rectangle, true) ? 1 : 0;
}

BOOL DeleteEnhMetaFile(HENHMETAFILE metafile) {
    if (!FindMetafile(metafile)) return 0;
    return gdi::RemoveObject(metafile) ? 1 : 0;
}

int32_t GetBitmapBits(HBITMAP bitmap, int32_t size, void* bits) {
    const auto object = gdi::Find<gdi::BitmapObject>(bitmap, OBJ_BITMAP);
    if (!object || !bits || size <= 0) return 0;
    const QImage image = object->image.convertToFormat(QImage::Format_RGB32);
    const int64_t row = int64_t{image.width()} * 4;
    int64_t copied = 0;
    for (int y = 0; y < image.height() && copied + row <= size; ++y, copied += row)
        std::memcpy(static_cast<uint8_t*>(bits) + copied, image.constScanLine(y), static_cast<size_t>(row));
    return static_cast<int32_t>(copied);
}
