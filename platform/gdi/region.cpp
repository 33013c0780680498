// Regions of device pixels and the clip region of device contexts.
#include "platform/gdi/device_backend.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/handle_table.h"
#include "platform/gdi/region_search.h"
#include "platform/gdi/scan_fill.h"

namespace {

// Makes regions of device pixels, combines them and keeps the clip of a device context. Calls
// given handles look the objects up first and answer RGN_ERROR or 0 when one is not found; KindOf
// then tells whether a result is empty, one rectangle or several. A context holds its own copy of
// the clip, which may reach past the surface, so GetClipBox and PtVisible also apply SurfaceRect
// and convert between logical and device coordinates.
int32_t KindOf(const QRegion& region) {
    if (region.isEmpty()) return NULLREGION;
    return region.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

HRGN AddRegion(QRegion region) {
    auto object = std::make_shared<gdi::RegionObject>();
    object->region = std::move(region);
    return gdi::AddObject(std::move(object));
}

std::shared_ptr<gdi::RegionObject> RegionOf(HRGN handle) {
    return gdi::Find<gdi::RegionObject>(handle, OBJ_REGION);
}

// A memory context without a bitmap has an empty surface, so nothing in it is visible; other
// contexts take their size from the backend.
QRect SurfaceRect(const gdi::DcObject& dc) {
    if (dc.memory) return dc.state.bitmap ? dc.state.bitmap->image.rect() : QRect();
    return QRect(0, 0, dc.backend->DeviceCaps(HORZRES), dc.backend->DeviceCaps(VERTRES));
}

} // namespace

HRGN CreateRectRgn(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    // Right and bottom lie outside the region but QRect's corner points lie inside, hence the -1:
    // 20 to 120 covers pixels 20..119. Equal sides give an empty region, still with a handle.
    return AddRegion(QRegion(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1))));
}

HRGN CreatePolyPolygonRgn(const POINT* points, const int32_t* counts, int32_t rings, int32_t mode) {
    if (!points || !counts || rings < 1 || (mode != ALTERNATE && mode != WINDING)) return 0;
    std::vector<gdi::Ring> list;
    const POINT* p = points;
    for (int32_t r = 0; r < rings; ++r) {
        if (counts[r] < 0) return 0;
        gdi::Ring ring;
        for (int32_t i = 0; i < counts[r]; ++i)
            ring.emplace_back(p[i].x, p[i].y);
        list.push_back(std::move(ring));
        // A ring of fewer than two points adds nothing to the region, but its points must still be
        // stepped over to reach the next ring.
        p += counts[r];
    }
    return AddRegion(gdi::RegionOfRings(list, mode == WINDING));
}

HRGN CreatePolygonRgn(const POINT* points, int32_t n, int32_t mode) {
    if (n < 2) return 0;
    return CreatePolyPolygonRgn(points, &n, 1, mode);
}

int32_t CombineRgn(HRGN destination, HRGN a, HRGN b, int32_t mode) {
    auto target = RegionOf(destination);
    auto first = RegionOf(a);
    if (!target || !first) return RGN_ERROR;
    if (mode == RGN_COPY) {
        target->region = first->region;
        return KindOf(target->region);
    }
    auto second = RegionOf(b);
    if (!second) return RGN_ERROR;
    switch (mode) {
    case RGN_AND:
        // The operation builds a new region before the assignment, so destination may be the same
        // handle as a or b.
        target->region = first->region.intersected(second->region);
        break;
    case RGN_OR:
        target->region = first->region.united(second->region);
        break;
    case RGN_XOR:
        target->region = first->region.xored(second->region);
        break;
    case RGN_DIFF:
        target->region = first->region.subtracted(second->region);
        break;
    default:
        return RGN_ERROR;
    }
    return KindOf(target->region);
}

BOOL PtInRegion(HRGN region, int32_t x, int32_t y) {
    auto object = RegionOf(region);
    return object && gdi::RegionContains(object->region, x, y) ? 1 : 0;
}

int32_t GetRgnBox(HRGN region, RECT* box) {
    auto object = RegionOf(region);
    if (!object || !box) return RGN_ERROR;
    const QRect r = object->region.boundingRect();
    *box = r.isEmpty() ? RECT{0, 0, 0, 0} : RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
    return KindOf(object->region);
}

int32_t SelectClipRgn(HDC dc, HRGN region) {
    return ExtSelectClipRgn(dc, region, RGN_COPY);
}

int32_t ExtSelectClipRgn(HDC dc, HRGN region, int32_t mode) {
    auto object = gdi::FindDc(dc);
    if (!object) return RGN_ERROR;
    gdi::DcState& s = object->state;
    // Handle 0 with RGN_COPY removes the clip, which is not the same as an empty clip: that one
    // hides everything.
    if (region == 0) {
        if (mode != RGN_COPY) return RGN_ERROR;
        s.clip.reset();
        return SIMPLEREGION;
    }
    auto source = RegionOf(region);
    if (!source) return RGN_ERROR;
    const QRegion whole(SurfaceRect(*object));
    // With no clip set, combining starts from the whole surface: RGN_DIFF with pixels 20..119 by
    // 20..99 on a 200 by 150 surface leaves a frame of four rectangles, a COMPLEXREGION.
    const QRegion current = s.clip ? *s.clip : whole;
    switch (mode) {
    case RGN_COPY:
        s.clip = source->region;
        break;
    case RGN_AND:
        s.clip = current.intersected(source->region);
        break;
    case RGN_OR:
        s.clip = current.united(source->region);
        break;
    case RGN_XOR:
        s.clip = current.xored(source->region);
        break;
    case RGN_DIFF:
        s.clip = current.subtracted(source->region);
        break;
    default:
        return RGN_ERROR;
    }
    return KindOf(*s.clip);
}

int32_t GetClipBox(HDC dc, RECT* box) {
    auto object = gdi::FindDc(dc);
    if (!object || !box) return RGN_ERROR;
    const gdi::DcState& s = object->state;
    const QRegion visible =
        s.clip ? s.clip->intersected(SurfaceRect(*object)) : QRegion(SurfaceRect(*object));
    const QRect r = visible.boundingRect();
    // The +1 is added in device pixels, before the conversion, so that box gets its right and
    // bottom edges outside.
    POINT corners[2] = {{r.left(), r.top()}, {r.right() + 1, r.bottom() + 1}};
    if (visible.isEmpty()) corners[0] = corners[1] = POINT{0, 0};
    DPtoLP(dc, corners, 2);
    *box = RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
    return KindOf(visible);
}

BOOL PtVisible(HDC dc, int32_t x, int32_t y) {
    auto object = gdi::FindDc(dc);
    if (!object) return 0;
    const POINT d = gdi::ToDevice(object->state, POINT{x, y});
    // Tested apart from the clip, which may hold pixels beyond the surface.
    if (!SurfaceRect(*object).contains(d.x, d.y)) return 0;
    return !object->state.clip || gdi::RegionContains(*object->state.clip, d.x, d.y) ? 1 : 0;
}
