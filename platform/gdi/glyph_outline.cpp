// A glyph's FreeType outline turned into native outline records: each contour a TTPOLYGONHEADER
// with its first on-curve point, then TT_PRIM_LINE records for runs of straight segments and
// TT_PRIM_QSPLINE records for runs of quadratic control points ending on an on-curve point, all in
// 16.16 pixels with y up. Quadratic points are kept as the font has them; cubic segments (fonts
// with PostScript outlines) are approximated by two quadratic pieces each.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/gdi/font_face.h"

namespace gdi {
namespace {

struct Vec {
    double x;
    double y;
};

Vec Mid(Vec a, Vec b) {
    return Vec{(a.x + b.x) / 2, (a.y + b.y) / 2};
}

struct Record {
    WORD type;
    std::vector<Vec> points;
};

struct Contour {
    Vec start;
    std::vector<Record> records;
};

// Font units to pixels: slant and scale of the font, then the caller's matrix.
class Mapping {
  public:
    Mapping(const RealizedFont& font, const MAT2* matrix) : font_(font) {
        if (matrix) {
            m11_ = FixedToDouble(matrix->eM11);
            m12_ = FixedToDouble(matrix->eM12);
            m21_ = FixedToDouble(matrix->eM21);
            m22_ = FixedToDouble(matrix->eM22);
        }
    }
    Vec operator()(double x, double y) const {
        const double px = (x + font_.slant * y) * font_.scaleX;
        const double py = y * font_.scaleY;
        return Vec{m11_ * px + m21_ * py, m12_ * px + m22_ * py};
    }
    Vec Advance(double advance) const {
        const double px = advance * font_.scaleX;
        return Vec{m11_ * px, m12_ * px};
    }

  private:
    const RealizedFont& font_;
    double m11_ = 1, m12_ = 0, m21_ = 0, m22_ = 1;
};

// Records of one contour of points with FreeType tags.
Contour ConvertContour(const FT_Vector* points, const char* tags, int32_t n, const Mapping& map) {
    auto point = [&](int32_t i) { return map(points[i].x, points[i].y); };
    auto tag = [&](int32_t i) { return FT_CURVE_TAG(tags[i]); };
    Contour contour;
    int32_t firstOn = -1;
    for (int32_t i = 0; i < n; ++i)
        if (tag(i) == FT_CURVE_TAG_ON) {
            firstOn = i;
            break;
        }
    // The walk starts after the first on-curve point and ends back at it; a contour of control
    // points only starts on the midpoint of its last and first points.
    std::vector<int32_t> order;
    if (firstOn >= 0) {
        contour.start = point(firstOn);
        for (int32_t k = 1; k < n; ++k)
            order.push_back((firstOn + k) % n);
    } else {
        contour.start = Mid(point(n - 1), point(0));
        for (int32_t k = 0; k < n; ++k)
            order.push_back(k);
    }
    std::vector<Vec> controls; // pending quadratic control points
    std::vector<Vec> cubic;    // pending cubic control points
    Vec current = contour.start;
    auto endOn = [&](Vec on) {
        if (cubic.size() == 2) {
            // Split at the middle; each half becomes one quadratic whose control point is the
            // usual blend of the half's two cubic control points.
            const Vec a = current, b = cubic[0], c = cubic[1], d = on;
            const Vec ab = Mid(a, b), bc = Mid(b, c), cd = Mid(c, d);
            const Vec abc = Mid(ab, bc), bcd = Mid(bc, cd), m = Mid(abc, bcd);
            const Vec q1{(3 * (ab.x + abc.x) - (a.x + m.x)) / 4, (3 * (ab.y + abc.y) - (a.y + m.y)) / 4};
            const Vec q2{(3 * (bcd.x + cd.x) - (m.x + d.x)) / 4, (3 * (bcd.y + cd.y) - (m.y + d.y)) / 4};
            contour.records.push_back(Record{TT_PRIM_QSPLINE, {q1, m}});
            contour.records.push_back(Record{TT_PRIM_QSPLINE, {q2, on}});
        } else if (!controls.empty()) {
            controls.push_back(on);
            contour.records.push_back(Record{TT_PRIM_QSPLINE, controls});
        } else if (!contour.records.empty() && contour.records.back().type == TT_PRIM_LINE) {
            contour.records.back().points.push_back(on);
        } else {
            contour.records.push_back(Record{TT_PRIM_LINE, {on}});
        }
        controls.clear();
        cubic.clear();
        current = on;
    };
    for (int32_t i : order) {
        switch (tag(i)) {
        case FT_CURVE_TAG_ON:
            endOn(point(i));
            break;
        case FT_CURVE_TAG_CUBIC:
            cubic.push_back(point(i));
            if (cubic.size() > 2) cubic.erase(cubic.begin()); // malformed: keep the last two
            break;
        default:
            controls.push_back(point(i));
            break;
        }
    }
    // The closing segment: implicit when straight, a record ending on the start point otherwise.
    if (!controls.empty() || !cubic.empty()) {
        if (cubic.size() == 1) cubic.clear();
        endOn(contour.start);
    }
    return contour;
}

// Bounds of the curve (not of the control points).
struct Bounds {
    double xMin = std::numeric_limits<double>::max();
    double yMin = std::numeric_limits<double>::max();
    double xMax = std::numeric_limits<double>::lowest();
    double yMax = std::numeric_limits<double>::lowest();
    void Add(Vec p) {
        xMin = std::min(xMin, p.x);
        xMax = std::max(xMax, p.x);
        yMin = std::min(yMin, p.y);
        yMax = std::max(yMax, p.y);
    }
    void AddQuadratic(Vec a, Vec b, Vec c) {
        Add(c);
        auto extreme = [](double p0, double p1, double p2, double& t) {
            const double d = p0 - 2 * p1 + p2;
            if (d == 0) return false;
            t = (p0 - p1) / d;
            return t > 0 && t < 1;
        };
        double t;
        auto at = [&](double s) {
            const double u = 1 - s;
            return Vec{u * u * a.x + 2 * s * u * b.x + s * s * c.x,
                       u * u * a.y + 2 * s * u * b.y + s * s * c.y};
        };
        if (extreme(a.x, b.x, c.x, t)) Add(at(t));
        if (extreme(a.y, b.y, c.y, t)) Add(at(t));
    }
    bool Empty() const { return xMin > xMax; }
};

POINTFX ToPointFx(Vec v) {
    return POINTFX{ToFixed(v.x), ToFixed(v.y)};
}

void Append(std::vector<uint8_t>& out, const void* data, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    out.insert(out.end(), bytes, bytes + size);
}

} // namespace

bool BuildGlyph(const RealizedFont& font, char32_t ch, const MAT2* matrix, GLYPHMETRICS& metrics,
                std::vector<uint8_t>* outline) {
    FT_Face face = font.face;
    if (!face) return false;
    FT_UInt index = FT_Get_Char_Index(face, ch);
    if (index == 0 && face->charmap && face->charmap->encoding == FT_ENCODING_MS_SYMBOL)
        index = FT_Get_Char_Index(face, 0xF000 + ch); // symbol fonts keep their glyphs at U+F0xx
    // A character the font lacks is drawn from a font that has it, not as the missing-glyph box.
    if (index == 0 && ch > 0x20)
        if (const RealizedFont* fallback = FallbackFont(font, ch))
            return BuildGlyph(*fallback, ch, matrix, metrics, outline);
    if (FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING) != 0)
        return false;
    FT_GlyphSlot slot = face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return false;
    double advance = static_cast<double>(slot->metrics.horiAdvance);
    if (font.embolden > 0 && slot->outline.n_points > 0) {
        FT_Outline_Embolden(&slot->outline, font.embolden);
        advance += font.embolden;
    }
    const Mapping map(font, matrix);
    std::vector<Contour> contours;
    const FT_Outline& o = slot->outline;
    int32_t begin = 0;
    for (int32_t c = 0; c < o.n_contours; ++c) {
        const int32_t end = o.contours[c];
        if (end < begin || end >= o.n_points) break;
        if (end - begin + 1 >= 2)
            contours.push_back(ConvertContour(o.points + begin, o.tags + begin, end - begin + 1, map));
        begin = end + 1;
    }

    Bounds bounds;
    for (const Contour& contour : contours) {
        Vec last = contour.start;
        bounds.Add(last);
        for (const Record& record : contour.records) {
            if (record.type == TT_PRIM_LINE) {
                for (const Vec& p : record.points)
                    bounds.Add(p);
                last = record.points.back();
                continue;
            }
            const size_t k = record.points.size();
            for (size_t j = 0; j + 1 < k; ++j) {
                const Vec b = record.points[j];
                const Vec c = j + 2 == k ? record.points[j + 1] : Mid(record.points[j], record.points[j + 1]);
                bounds.AddQuadratic(last, b, c);
                last = c;
            }
        }
    }
    const Vec step = map.Advance(advance);
    metrics = GLYPHMETRICS{};
    metrics.gmCellIncX = static_cast<int16_t>(std::lround(step.x));
    metrics.gmCellIncY = static_cast<int16_t>(std::lround(step.y));
    if (bounds.Empty()) {
        // A blank: a one-pixel box at the origin.
        metrics.gmBlackBoxX = 1;
        metrics.gmBlackBoxY = 1;
        metrics.gmptGlyphOrigin = POINT{0, 0};
    } else {
        const auto left = static_cast<int32_t>(std::floor(bounds.xMin));
        const auto right = static_cast<int32_t>(std::ceil(bounds.xMax));
        const auto bottom = static_cast<int32_t>(std::floor(bounds.yMin));
        const auto top = static_cast<int32_t>(std::ceil(bounds.yMax));
        metrics.gmBlackBoxX = static_cast<UINT>(std::max(1, right - left));
        metrics.gmBlackBoxY = static_cast<UINT>(std::max(1, top - bottom));
        metrics.gmptGlyphOrigin = POINT{left, top};
    }

    if (outline) {
        outline->clear();
        for (const Contour& contour : contours) {
            const size_t headerAt = outline->size();
            TTPOLYGONHEADER header{0, TT_POLYGON_TYPE, ToPointFx(contour.start)};
            Append(*outline, &header, sizeof header);
            for (const Record& record : contour.records) {
                // A record holds at most 65535 points (far more than a glyph contour has).
                size_t done = 0;
                while (done < record.points.size()) {
                    const size_t count = std::min<size_t>(record.points.size() - done, 0xFFFF);
                    const WORD head[2] = {record.type, static_cast<WORD>(count)};
                    Append(*outline, head, sizeof head);
                    for (size_t i = 0; i < count; ++i) {
                        const POINTFX p = ToPointFx(record.points[done + i]);
                        Append(*outline, &p, sizeof p);
                    }
                    done += count;
                }
            }
            const auto cb = static_cast<DWORD>(outline->size() - headerAt);
            std::memcpy(outline->data() + headerAt, &cb, sizeof cb);
        }
    }
    return true;
}

} // namespace gdi
