// The painter backend: every call sets the painter from the context state (pen, brush, clip,
// raster operation), draws, and puts the painter back as it was.
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <memory>
#include <vector>

#include "platform/gdi/device_backend.h"
#include "platform/gdi/painter_dc.h"
#include "platform/gdi/raster_dc.h"

namespace gdi {
namespace {

constexpr COLORREF kInvalidColour = 0xFFFFFFFF;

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
        const bool rasterOps =
            painter_.paintEngine() && painter_.paintEngine()->hasFeature(QPaintEngine::RasterOpModes);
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
    }
    ~PainterScope() { painter_.restore(); }
    PainterScope(const PainterScope&) = delete;
    PainterScope& operator=(const PainterScope&) = delete;

    bool Skip() const { return skip_; }
    // The colour drawn for a pen or brush colour (black and white operations ignore it).
    QColor Colour(COLORREF c) const { return ColourOf(forced_ == kInvalidColour ? c : forced_); }

  private:
    QPainter& painter_;
    bool skip_ = false;
    COLORREF forced_ = kInvalidColour;
};

class PainterBackend : public DeviceBackend {
  public:
    PainterBackend(QPainter* painter, int32_t technology) : painter_(painter), technology_(technology) {}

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
        PainterScope scope(*painter_, state, state.rop2);
        if (!scope.Skip()) painter_->fillRect(QRect(x, y, 1, 1), scope.Colour(colour));
        return colour & 0xFFFFFF;
    }

    COLORREF GetPixel(const DcState&, int32_t, int32_t) const override { return kInvalidColour; }

    bool PatBlt(const DcState& state, int32_t x, int32_t y, int32_t w, int32_t h, DWORD rop) override {
        int32_t rop2 = 0;
        if (!PatternRopToRop2(rop, rop2)) return false;
        const QRect rect = QRect(x, y, w, h).normalized();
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
        PainterScope scope(*painter_, state, rop2);
        painter_->drawImage(QPoint(x, y), source, QRect(sx, sy, w, h));
        return true;
    }

    const QImage* Surface(const DcState&) const override { return nullptr; }

  private:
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
};

} // namespace
} // namespace gdi

HDC CreatePainterDC(QPainter* painter, int32_t technology) {
    if (!painter || !painter->isActive()) return 0;
    return gdi::CreateDcOverBackend(std::make_unique<gdi::PainterBackend>(painter, technology), false);
}
