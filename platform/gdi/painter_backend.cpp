// The painter backend: every call sets the painter from the context state (pen, brush, clip,
// raster operation), draws, and puts the painter back as it was.
//
// Printers and PDF writers cannot read their pixels back, so raster operations that combine with
// what is already on the page (invert, XOR, the mask and paint transfers of pictures) cannot be
// drawn as vectors there. On such devices the backend keeps every call it drew; a call whose
// operation needs the page below replays the calls that touch its area through the raster
// backend into a picture of that area, applies itself there, and puts that picture on the page
// over the vector output. What lies outside such areas stays vector output.
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "platform/gdi/device_backend.h"
#include "platform/gdi/painter_dc.h"
#include "platform/gdi/raster_backend.h"
#include "platform/gdi/raster_dc.h"

namespace gdi {
namespace {

constexpr COLORREF kInvalidColour = 0xFFFFFFFF;
// The largest page area redrawn as a picture for one raster operation (64 M pixels, 256 MB); a
// larger one is drawn as a plain copy.
constexpr int64_t kMaxPatchPixels = int64_t(1) << 26;

// Whether the painter draws on pixels it can combine with (pictures, pixmaps, windows through the
// raster engine). Printer and PDF engines announce raster operations but cannot carry them out.
bool RasterDevice(const QPainter& painter) {
    const QPaintDevice* device = painter.device();
    if (!device) return false;
    const int type = device->devType();
    return type == QInternal::Image || type == QInternal::Pixmap || type == QInternal::Widget;
}

// Whether a binary raster operation reads the destination.
bool ReadsDestination(int32_t rop2) {
    switch (rop2) {
    case R2_COPYPEN:
    case R2_NOTCOPYPEN:
    case R2_NOP:
    case R2_BLACK:
    case R2_WHITE:
        return false;
    default:
        return true;
    }
}

// The device rectangle a call may change: the bounds of its points grown by the pen.
QRect BoundsOf(const DcState& state, const POINT* points, int32_t n) {
    if (n < 1) return QRect();
    int32_t left = points[0].x, right = points[0].x, top = points[0].y, bottom = points[0].y;
    for (int32_t i = 1; i < n; ++i) {
        left = std::min(left, points[i].x), right = std::max(right, points[i].x);
        top = std::min(top, points[i].y), bottom = std::max(bottom, points[i].y);
    }
    const int32_t grow = (state.pen ? std::max(1, state.pen->width) : 1) + 1;
    return QRect(QPoint(left, top), QPoint(right, bottom)).adjusted(-grow, -grow, grow, grow);
}

// A state whose clip is moved by offset, for replaying into a picture of part of the page.
DcState Shifted(const DcState& state, const QPoint& offset) {
    DcState shifted = state;
    if (shifted.clip) shifted.clip = shifted.clip->translated(offset);
    return shifted;
}

std::vector<POINT> Shifted(const POINT* points, int32_t n, const QPoint& offset) {
    std::vector<POINT> moved(points, points + n);
    for (POINT& p : moved)
        p.x += offset.x(), p.y += offset.y();
    return moved;
}

QColor ColourOf(COLORREF c) {
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

// The dash runs of one-pixel pens, in pixels (the raster backend's table).
QList<qreal> DashesOf(int32_t dashStyle) {
    QList<qreal> runs;
    if (const DashPattern* pattern = PatternOf(dashStyle))
        for (int32_t i = 0; i < pattern->count; ++i)
            runs.append(pattern->runs[i]);
    return runs;
}

// Saves the painter, applies the clip and a raster operation, and restores it when done.
class PainterScope {
  public:
    PainterScope(QPainter& painter, const DcState& state, int32_t rop) : painter_(painter) {
        painter_.save();
        painter_.setRenderHint(QPainter::Antialiasing, false);
        if (state.clip) painter_.setClipRegion(*state.clip, Qt::IntersectClip);
        skip_ = rop == R2_NOP;
        const bool rasterOps = RasterDevice(painter_) && painter_.paintEngine() &&
                               painter_.paintEngine()->hasFeature(QPaintEngine::RasterOpModes);
        QPainter::CompositionMode mode = QPainter::CompositionMode_Source;
        if (rasterOps) {
            switch (rop) {
            case R2_NOTMERGEPEN:
                mode = QPainter::RasterOp_NotSourceAndNotDestination;
                break;
            case R2_MASKNOTPEN:
                mode = QPainter::RasterOp_NotSourceAndDestination;
                break;
            case R2_NOTCOPYPEN:
                mode = QPainter::RasterOp_NotSource;
                break;
            case R2_MASKPENNOT:
                mode = QPainter::RasterOp_SourceAndNotDestination;
                break;
            case R2_NOT:
                mode = QPainter::RasterOp_NotDestination;
                break;
            case R2_XORPEN:
                mode = QPainter::RasterOp_SourceXorDestination;
                break;
            case R2_NOTMASKPEN:
                mode = QPainter::RasterOp_NotSourceOrNotDestination;
                break;
            case R2_MASKPEN:
                mode = QPainter::RasterOp_SourceAndDestination;
                break;
            case R2_NOTXORPEN:
                mode = QPainter::RasterOp_NotSourceXorDestination;
                break;
            case R2_MERGENOTPEN:
                mode = QPainter::RasterOp_NotSourceOrDestination;
                break;
            case R2_MERGEPENNOT:
                mode = QPainter::RasterOp_SourceOrNotDestination;
                break;
            case R2_MERGEPEN:
                mode = QPainter::RasterOp_SourceOrDestination;
                break;
            default:
                break;
            }
        }
        painter_.setCompositionMode(mode);
        if (rop == R2_BLACK || rop == R2_WHITE) forced_ = rop == R2_BLACK ? RGB(0, 0, 0) : RGB(255, 255, 255);
        // The inverted pen colour needs no destination: drawn as such where the device cannot.
        inverted_ = rop == R2_NOTCOPYPEN && !rasterOps;
    }
    ~PainterScope() { painter_.restore(); }
    PainterScope(const PainterScope&) = delete;
    PainterScope& operator=(const PainterScope&) = delete;

    bool Skip() const { return skip_; }
    // The colour drawn for a pen or brush colour (black and white operations ignore it).
    QColor Colour(COLORREF c) const {
        if (forced_ != kInvalidColour) return ColourOf(forced_);
        return ColourOf(inverted_ ? (~c & 0xFFFFFF) : c);
    }

  private:
    QPainter& painter_;
    bool skip_ = false;
    bool inverted_ = false;
    COLORREF forced_ = kInvalidColour;
};

class PainterBackend : public DeviceBackend {
  public:
    PainterBackend(QPainter* painter, int32_t technology)
        : painter_(painter), technology_(technology),
          record_(!RasterDevice(*painter)) {}

    int32_t DeviceCaps(int32_t index) const override {
        const QPaintDevice* device = painter_->device();
        switch (index) {
        case TECHNOLOGY:
            return technology_;
        case HORZRES:
            return device->width();
        case VERTRES:
            return device->height();
        case HORZSIZE:
            return device->widthMM();
        case VERTSIZE:
            return device->heightMM();
        case LOGPIXELSX:
            return device->logicalDpiX() > 0 ? device->logicalDpiX() : 96;
        case LOGPIXELSY:
            return device->logicalDpiY() > 0 ? device->logicalDpiY() : 96;
        case BITSPIXEL:
            return device->depth();
        default:
            return 0;
        }
    }

    void Polyline(const DcState& state, const POINT* points, int32_t n) override {
        if (n < 2) return;
        if (record_) {
            std::vector<POINT> kept(points, points + n);
            if (Keep(state, state.rop2, BoundsOf(state, points, n),
                     [kept](DeviceBackend& target, const DcState& s, const QPoint& offset) {
                         const std::vector<POINT> moved = Shifted(kept.data(), int32_t(kept.size()), offset);
                         target.Polyline(s, moved.data(), int32_t(moved.size()));
                     }))
                return;
        }
        PainterScope scope(*painter_, state, state.rop2);
        if (scope.Skip()) return;
        QPainterPath path;
        path.moveTo(points[0].x, points[0].y);
        for (int32_t i = 1; i < n; ++i)
            path.lineTo(points[i].x, points[i].y);
        StrokePath(state, scope, path);
    }

    void PolyPolygon(const DcState& state, const POINT* points, const int32_t* counts,
                     int32_t rings) override {
        if (record_) {
            int32_t total = 0;
            for (int32_t r = 0; r < rings; ++r)
                total += std::max(0, counts[r]);
            std::vector<POINT> kept(points, points + total);
            std::vector<int32_t> rings_(counts, counts + rings);
            if (Keep(state, state.rop2, BoundsOf(state, points, total),
                     [kept, rings_](DeviceBackend& target, const DcState& s, const QPoint& offset) {
                         const std::vector<POINT> moved = Shifted(kept.data(), int32_t(kept.size()), offset);
                         target.PolyPolygon(s, moved.data(), rings_.data(), int32_t(rings_.size()));
                     }))
                return;
        }
        PainterScope scope(*painter_, state, state.rop2);
        if (scope.Skip()) return;
        QPainterPath path;
        path.setFillRule(state.polyFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
        const POINT* p = points;
        for (int32_t r = 0; r < rings; ++r) {
            if (counts[r] >= 1) {
                path.moveTo(p[0].x, p[0].y);
                for (int32_t i = 1; i < counts[r]; ++i)
                    path.lineTo(p[i].x, p[i].y);
                path.closeSubpath();
            }
            p += counts[r];
        }
        if (state.brush && state.brush->style != BS_NULL) painter_->fillPath(path, BrushOf(state, scope));
        StrokePath(state, scope, path);
    }

    COLORREF SetPixel(const DcState& state, int32_t x, int32_t y, COLORREF colour) override {
        if (record_ && Keep(state, state.rop2, QRect(x, y, 1, 1),
                            [x, y, colour](DeviceBackend& target, const DcState& s, const QPoint& offset) {
                                target.SetPixel(s, x + offset.x(), y + offset.y(), colour);
                            }))
            return colour & 0xFFFFFF;
        PainterScope scope(*painter_, state, state.rop2);
        if (!scope.Skip()) painter_->fillRect(QRect(x, y, 1, 1), scope.Colour(colour));
        return colour & 0xFFFFFF;
    }

    COLORREF GetPixel(const DcState&, int32_t, int32_t) const override { return kInvalidColour; }

    bool PatBlt(const DcState& state, int32_t x, int32_t y, int32_t w, int32_t h, DWORD rop) override {
        int32_t rop2 = 0;
        if (!PatternRopToRop2(rop, rop2)) return false;
        const QRect rect = QRect(x, y, w, h).normalized();
        if (record_ && Keep(state, rop2, rect,
                            [x, y, w, h, rop](DeviceBackend& target, const DcState& s, const QPoint& offset) {
                                target.PatBlt(s, x + offset.x(), y + offset.y(), w, h, rop);
                            }))
            return true;
        PainterScope scope(*painter_, state, rop2);
        if (rop2 == R2_BLACK || rop2 == R2_WHITE || rop2 == R2_NOT) {
            painter_->fillRect(rect, scope.Colour(RGB(255, 255, 255)));
        } else if (state.brush && state.brush->style != BS_NULL) {
            painter_->fillRect(rect, BrushOf(state, scope));
        }
        return true;
    }

    bool BitBlt(const DcState& state, int32_t x, int32_t y, int32_t w, int32_t h, const QImage& source,
                int32_t sx, int32_t sy, DWORD rop) override {
        int32_t rop2 = 0;
        if (!SourceRopToRop2(rop, rop2)) return PatBlt(state, x, y, w, h, rop);
        if (record_ &&
            Keep(state, rop2, QRect(x, y, w, h).normalized(),
                 [x, y, w, h, source, sx, sy, rop](DeviceBackend& target, const DcState& s, const QPoint& offset) {
                     target.BitBlt(s, x + offset.x(), y + offset.y(), w, h, source, sx, sy, rop);
                 }))
            return true;
        PainterScope scope(*painter_, state, rop2);
        painter_->drawImage(QPoint(x, y), source, QRect(sx, sy, w, h));
        return true;
    }

    const QImage* Surface(const DcState&) const override { return nullptr; }

  private:
    using Replay = std::function<void(DeviceBackend&, const DcState&, const QPoint&)>;
    struct Kept {
        DcState state;
        QRect bounds;
        Replay replay;
    };

    // Keeps a call for later replays. A call whose operation reads the page is drawn here as the
    // picture of its area (true); any other is left to the vector path (false).
    bool Keep(const DcState& state, int32_t rop2, const QRect& bounds, Replay replay) {
        if (rop2 == R2_NOP) return true;
        QRect area = bounds.intersected(QRect(0, 0, painter_->device()->width(), painter_->device()->height()));
        if (state.clip) area = area.intersected(state.clip->boundingRect());
        DcState kept = state;
        kept.position = POINT{0, 0};
        kept_.push_back(Kept{std::move(kept), bounds, std::move(replay)});
        if (!ReadsDestination(rop2)) return false;
        if (area.isEmpty()) return true;
        if (int64_t(area.width()) * area.height() > kMaxPatchPixels) {
            kept_.pop_back(); // drawn as a copy, as well as this device can
            return false;
        }
        DrawPatch(area);
        return true;
    }

    // Replays the kept calls that touch area into a picture of it (white paper first) and puts it
    // on the page.
    void DrawPatch(const QRect& area) {
        const int32_t dpi = DeviceCaps(LOGPIXELSX);
        RasterBackend patch(area.width(), area.height(), dpi);
        const QPoint offset = -area.topLeft();
        for (const Kept& call : kept_)
            if (call.bounds.intersects(area)) call.replay(patch, Shifted(call.state, offset), offset);
        const QImage* picture = patch.BackBuffer();
        if (!picture) return;
        painter_->save();
        painter_->setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter_->setRenderHint(QPainter::SmoothPixmapTransform, false);
        // Exact colours: a PDF would otherwise keep the picture as a lossy JPEG.
        painter_->setRenderHint(QPainter::LosslessImageRendering, true);
        painter_->drawImage(area.topLeft(), *picture);
        painter_->restore();
    }

    void StrokePath(const DcState& state, const PainterScope& scope, const QPainterPath& path) {
        if (!state.pen || state.pen->DashStyle() == PS_NULL) return;
        const PenObject& pen = *state.pen;
        QPen qpen(scope.Colour(pen.colour));
        if (pen.Thin()) {
            qpen.setWidth(0); // one device pixel: a hairline on printers as on screen
            qpen.setCapStyle(Qt::FlatCap);
            const QList<qreal> dashes = DashesOf(pen.DashStyle());
            if (!dashes.isEmpty()) {
                if (state.bkMode == OPAQUE) {
                    QPen gaps(scope.Colour(state.bkColour));
                    gaps.setWidth(0);
                    gaps.setCapStyle(Qt::FlatCap);
                    painter_->strokePath(path, gaps);
                }
                qpen.setDashPattern(dashes);
            }
        } else {
            qpen.setWidth(pen.width);
            const bool geometric = (pen.style & PS_GEOMETRIC) != 0;
            Qt::PenCapStyle cap = Qt::RoundCap;
            Qt::PenJoinStyle join = Qt::RoundJoin;
            if (geometric) {
                if ((pen.style & PS_ENDCAP_MASK) == PS_ENDCAP_SQUARE) cap = Qt::SquareCap;
                if ((pen.style & PS_ENDCAP_MASK) == PS_ENDCAP_FLAT) cap = Qt::FlatCap;
                if ((pen.style & PS_JOIN_MASK) == PS_JOIN_BEVEL) join = Qt::BevelJoin;
                if ((pen.style & PS_JOIN_MASK) == PS_JOIN_MITER) join = Qt::MiterJoin;
            }
            qpen.setCapStyle(cap);
            qpen.setJoinStyle(join);
            qpen.setMiterLimit(5.0);
        }
        painter_->strokePath(path, qpen);
    }

    QBrush BrushOf(const DcState& state, const PainterScope& scope) const {
        const BrushObject& brush = *state.brush;
        if (brush.style != BS_PATTERN || brush.pattern.isNull()) return QBrush(scope.Colour(brush.colour));
        QImage tile = brush.pattern.copy();
        if (brush.monochrome) {
            const QRgb text = scope.Colour(state.textColour).rgb();
            const QRgb background = scope.Colour(state.bkColour).rgb();
            for (int y = 0; y < tile.height(); ++y) {
                auto* row = reinterpret_cast<QRgb*>(tile.scanLine(y));
                for (int x = 0; x < tile.width(); ++x)
                    row[x] = (row[x] & 0xFFFFFFu) == 0 ? text : background;
            }
        }
        return QBrush(tile);
    }

    QPainter* painter_;
    int32_t technology_;
    bool record_;              // the device cannot read its pixels back
    std::vector<Kept> kept_;   // every call drawn so far, in order, when record_
};

} // namespace
} // namespace gdi

HDC CreatePainterDC(QPainter* painter, int32_t technology) {
    if (!painter || !painter->isActive()) return 0;
    return gdi::CreateDcOverBackend(std::make_unique<gdi::PainterBackend>(painter, technology), false);
}
