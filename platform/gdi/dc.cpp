// Device contexts: creation over a backend, selected objects, saved states, the state setters and
// the logical-to-device mapping.
#include <algorithm>
#include <utility>

#include "platform/gdi/dc_lookup.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/handle_table.h"
#include "platform/gdi/raster_backend.h"
#include "platform/gdi/raster_dc.h"

namespace gdi {

DcObject::DcObject(std::unique_ptr<DeviceBackend> backend, bool memory)
    : GdiObject(memory ? OBJ_MEMDC : OBJ_DC), backend(std::move(backend)), memory(memory) {
    // Each selection is kept twice: the handle is what callers get back as the previous object,
    // the shared pointer keeps the object itself alive while selected. Both must change together.
    state.penHandle = StockObject(BLACK_PEN);
    state.pen = Find<PenObject>(state.penHandle, OBJ_PEN);
    state.brushHandle = StockObject(WHITE_BRUSH);
    state.brush = Find<BrushObject>(state.brushHandle, OBJ_BRUSH);
    state.fontHandle = StockObject(SYSTEM_FONT);
    state.font = Find<FontObject>(state.fontHandle, OBJ_FONT);
    // Only a memory context draws into a selected bitmap, so only it starts with one; for the
    // others the bitmap pointer stays null.
    if (memory) {
        state.bitmapHandle = StockObject(kDefaultBitmap);
        state.bitmap = Find<BitmapObject>(state.bitmapHandle, OBJ_BITMAP);
    }
}

DcObject::~DcObject() = default;

KeptDc g_keptDc;

// The slow look-up, which remembers its result for the next call on the same context. A failed one
// leaves the remembered pair as it was.
DcObject* FindDcAndKeep(uint32_t handle) {
    DcObject* found = FindDc(handle);
    if (found) g_keptDc = KeptDc{handle, found};
    return found;
}

// The remembered pair holds a plain pointer that does not keep the context alive, so it must be
// cleared before the object is destroyed.
void ForgetDcKept(const DcObject* object) {
    if (g_keptDc.object == object) g_keptDc = KeptDc{};
}

HDC CreateDcOverBackend(std::unique_ptr<DeviceBackend> backend, bool memory) {
    if (!backend) return 0;
    return AddObject(std::make_shared<DcObject>(std::move(backend), memory));
}

} // namespace gdi

using gdi::FindDcKept;

namespace {

// The pen and brush a context last gave up. Drawing code selects its own pen and brush around
// each object and then the ones before back: those are swapped in from here, without a new share
// of them (nor the old one's release) each time. Drawing calls are made on the user-interface
// thread only, so this is a plain static, read without a thread-local look-up.
struct Deselezionati {
    // Compared as an identity and not followed; it tells whose pen and brush are parked here.
    const gdi::DcObject* dc = nullptr;
    std::shared_ptr<gdi::PenObject> pen;
    std::shared_ptr<gdi::BrushObject> brush;
};
Deselezionati g_deselezionati;

// Takes the object of a live handle into the slot, giving the slot's object up to given: the
// slower part of Seleziona, kept out of line so that the usual swap needs few registers.
template <typename T>
[[gnu::noinline]] void Prendi(std::shared_ptr<T>& slot, std::shared_ptr<T>& given, HGDIOBJ handle) {
    // The slot's object must be parked before the slot is overwritten. Whatever was parked until
    // now loses this share, and is destroyed if that was the last one. The cast is unchecked, so
    // the caller must have compared the handle's kind with T.
    given = std::move(slot);
    slot = std::static_pointer_cast<T>(gdi::FindObject(handle));
}

// Selects the object of a live handle into the slot, giving the slot's object up to given.
template <typename T>
inline void Seleziona(std::shared_ptr<T>& slot, std::shared_ptr<T>& given, const gdi::GdiObject* object,
                      HGDIOBJ handle) {
    // Selecting pen B over A parks A; selecting A again finds it parked and swaps, which leaves B
    // parked for the next round. Only a third pen takes the slower way.
    if (given.get() == object)
        std::swap(slot, given);
    else
        Prendi(slot, given, handle);
}

// Parks nothing yet for the new context and releases the shares held for the one before, so the
// swap in Seleziona cannot hand one context's leftovers to another.
[[gnu::noinline]] void CambiaDeselezionati(const gdi::DcObject* dc) {
    g_deselezionati = Deselezionati{dc, nullptr, nullptr};
}

// A pen or brush of a live handle into the context's state; returns the one before.
template <typename T>
inline HGDIOBJ SelezionaPennaOPennello(const gdi::DcObject* dc, HGDIOBJ& selected, std::shared_ptr<T>& slot,
                                       std::shared_ptr<T> Deselezionati::*given, const gdi::GdiObject* object,
                                       HGDIOBJ handle) {
    const HGDIOBJ previous = selected;
    // The one already selected: nothing changes. The object is compared too, so that a handle
    // made again for another object can never pass for the one selected.
    if (handle == previous && object == slot.get()) return previous;
    if (g_deselezionati.dc != dc) CambiaDeselezionati(dc);
    selected = handle;
    Seleziona(slot, g_deselezionati.*given, object, handle);
    return previous;
}

// Fonts, bitmaps and regions.
[[gnu::noinline]] HGDIOBJ SelezionaAltro(HDC dc, gdi::DcObject* object, HGDIOBJ handle) {
    gdi::DcState& s = object->state;
    HGDIOBJ previous = 0;
    // SelectObject has already found the handle live, so the result is used without a null test.
    // This share is then moved into the state.
    auto selected = gdi::FindObject(handle);
    switch (selected->kind) {
    case OBJ_FONT:
        previous = s.fontHandle;
        s.fontHandle = handle;
        s.font = std::static_pointer_cast<gdi::FontObject>(std::move(selected));
        return previous;
    case OBJ_BITMAP:
        // Bitmaps go into memory contexts only; elsewhere the selection is refused and the state
        // stays as it was.
        if (!object->memory) return 0;
        previous = s.bitmapHandle;
        s.bitmapHandle = handle;
        s.bitmap = std::static_pointer_cast<gdi::BitmapObject>(std::move(selected));
        return previous;
    case OBJ_REGION:
        // A region is not kept as a selected handle: the answer is the result of SelectClipRgn,
        // not the object selected before.
        return static_cast<HGDIOBJ>(SelectClipRgn(dc, handle));
    default:
        return 0;
    }
}

} // namespace

HDC CreateRasterDC(int32_t width, int32_t height, int32_t dpi) {
    if (width <= 0 || height <= 0) return 0;
    return gdi::CreateDcOverBackend(std::make_unique<gdi::RasterBackend>(width, height, dpi), false);
}

// For a memory context the pixels are those of the selected bitmap, otherwise the backend's own
// back buffer. The pointer is borrowed, so fetch it again after another bitmap is selected or the
// context is resized or deleted.
QImage* RasterDCImage(HDC dc) {
    auto object = FindDcKept(dc);
    if (!object) return nullptr;
    auto* raster = dynamic_cast<gdi::RasterBackend*>(object->backend.get());
    if (!raster) return nullptr;
    if (object->memory) return object->state.bitmap ? &object->state.bitmap->image : nullptr;
    return raster->BackBuffer();
}

// Memory contexts and other backends answer an empty rectangle, the same as when nothing has
// changed.
QRect TakeRasterDCDirtyRect(HDC dc) {
    auto object = FindDcKept(dc);
    if (!object || object->memory) return QRect();
    auto* raster = dynamic_cast<gdi::RasterBackend*>(object->backend.get());
    return raster ? raster->TakeDirty() : QRect();
}

BOOL ResizeRasterDC(HDC dc, int32_t width, int32_t height) {
    auto object = FindDcKept(dc);
    if (!object || object->memory) return 0;
    auto* raster = dynamic_cast<gdi::RasterBackend*>(object->backend.get());
    return raster && raster->Resize(width, height) ? 1 : 0;
}

HDC CreateCompatibleDC(HDC dc) {
    // Resolution used when no reference context is given; with one, its horizontal value is taken
    // over.
    int32_t dpi = 96;
    if (dc != 0) {
        auto object = FindDcKept(dc);
        if (!object) return 0;
        dpi = object->backend->DeviceCaps(LOGPIXELSX);
    }
    // The backend has no surface of its own, because the picture comes from the selected bitmap.
    // CreateRasterDC would refuse this zero size.
    return gdi::CreateDcOverBackend(std::make_unique<gdi::RasterBackend>(0, 0, dpi), true);
}

BOOL DeleteDC(HDC dc) {
    const gdi::DcObject* object = FindDcKept(dc);
    if (!object) return 0;
    // Both caches refer to the context by plain address, so they are emptied before the object
    // goes. Otherwise a new context at the same address could be taken for this one, and the
    // parked pen and brush would stay alive.
    if (g_deselezionati.dc == object) g_deselezionati = Deselezionati{};
    gdi::ForgetDcKept(object);
    return gdi::RemoveObject(dc) ? 1 : 0;
}

int32_t GetDeviceCaps(HDC dc, int32_t index) {
    auto object = FindDcKept(dc);
    if (!object) return 0;
    // The backend of a memory context was made with size 0 by 0, so its width and height come from
    // the selected bitmap instead.
    if (object->memory && object->state.bitmap && (index == HORZRES || index == VERTRES)) {
        return index == HORZRES ? object->state.bitmap->image.width() : object->state.bitmap->image.height();
    }
    return object->backend->DeviceCaps(index);
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ handle) {
    gdi::DcObject* object = FindDcKept(dc);
    // Looks without taking a share, which keeps the frequent pen and brush changes cheap; a share
    // is taken only where the object is really stored.
    const gdi::GdiObject* peeked = gdi::PeekObject(handle);
    if (!object || !peeked) return 0;
    gdi::DcState& s = object->state;
    if (peeked->kind == OBJ_PEN)
        return SelezionaPennaOPennello(object, s.penHandle, s.pen, &Deselezionati::pen, peeked, handle);
    if (peeked->kind == OBJ_BRUSH)
        return SelezionaPennaOPennello(object, s.brushHandle, s.brush, &Deselezionati::brush, peeked, handle);
    return SelezionaAltro(dc, object, handle);
}

BOOL SelectPenAndBrush(HDC dc, HGDIOBJ pen, HGDIOBJ brush, HGDIOBJ* previousPen, HGDIOBJ* previousBrush) {
    // Both handles are checked before anything is selected, so a bad brush cannot leave the pen
    // changed. A brush of 0 means the pen alone, and previousBrush is then not written.
    const gdi::GdiObject* penObject = gdi::PeekObject(pen);
    const gdi::GdiObject* brushObject = brush ? gdi::PeekObject(brush) : nullptr;
    if (!penObject || penObject->kind != OBJ_PEN ||
        (brush && (!brushObject || brushObject->kind != OBJ_BRUSH)))
        return 0;
    gdi::DcObject* object = FindDcKept(dc);
    // An unknown context still counts as success, with 0 as the previous objects; a return of 0 is
    // kept for bad pen or brush handles.
    if (!object) {
        *previousPen = 0;
        if (brush) *previousBrush = 0;
        return 1;
    }
    gdi::DcState& s = object->state;
    *previousPen = SelezionaPennaOPennello(object, s.penHandle, s.pen, &Deselezionati::pen, penObject, pen);
    if (brush)
        *previousBrush = SelezionaPennaOPennello(object, s.brushHandle, s.brush, &Deselezionati::brush,
                                                 brushObject, brush);
    return 1;
}

HGDIOBJ GetCurrentObject(HDC dc, UINT kind) {
    auto object = FindDcKept(dc);
    if (!object) return 0;
    switch (kind) {
    case OBJ_PEN:
    // One slot serves both kinds of pen, so either question gets the same handle.
    case OBJ_EXTPEN:
        return object->state.penHandle;
    case OBJ_BRUSH:
        return object->state.brushHandle;
    case OBJ_FONT:
        return object->state.fontHandle;
    case OBJ_BITMAP:
        return object->state.bitmapHandle;
    default:
        return 0;
    }
}

int32_t SaveDC(HDC dc) {
    auto object = FindDcKept(dc);
    if (!object) return 0;
    // The copy shares the selected objects too, so they live on while a saved state names them.
    // The returned depth is the number RestoreDC accepts.
    object->saved.push_back(object->state);
    return static_cast<int32_t>(object->saved.size());
}

BOOL RestoreDC(HDC dc, int32_t n) {
    auto object = FindDcKept(dc);
    if (!object || n == 0) return 0;
    const auto count = static_cast<int32_t>(object->saved.size());
    // Positive numbers count from the oldest state, negative ones from the newest: with three
    // saved, -1 gives 3 and -3 gives 1, while -4 gives 0 and is refused below.
    const int32_t index = n > 0 ? n : count + n + 1; // 1-based state number
    if (index < 1 || index > count) return 0;
    object->state = object->saved[index - 1];
    // Drops the restored state and all saved after it: restoring number 2 of 3 leaves only number
    // 1.
    object->saved.resize(index - 1);
    return 1;
}

namespace {

// Shared by the setters below: field is a pointer to a member of DcState, and failure is what an
// unknown context answers. The value is stored unchecked, so each setter tests or masks it first.
template <typename T, typename Field> T Exchange(HDC dc, T value, Field field, T failure) {
    auto object = FindDcKept(dc);
    if (!object) return failure;
    T previous = object->state.*field;
    object->state.*field = value;
    return previous;
}

template <typename T, typename Field> T Read(HDC dc, Field field, T failure) {
    auto object = FindDcKept(dc);
    return object ? object->state.*field : failure;
}

// The setters keep only the low 24 bits, so no colour they store can equal this failure value.
constexpr COLORREF kInvalidColour = 0xFFFFFFFF;

} // namespace

int32_t SetROP2(HDC dc, int32_t rop) {
    // A value out of range is refused before the context is touched, and 0 lies outside the
    // accepted modes, so it can report the failure.
    if (rop < R2_BLACK || rop > R2_WHITE) return 0;
    return Exchange(dc, rop, &gdi::DcState::rop2, 0);
}
int32_t GetROP2(HDC dc) {
    return Read(dc, &gdi::DcState::rop2, 0);
}
int32_t SetBkMode(HDC dc, int32_t mode) {
    if (mode != TRANSPARENT && mode != OPAQUE) return 0;
    return Exchange(dc, mode, &gdi::DcState::bkMode, 0);
}
int32_t GetBkMode(HDC dc) {
    return Read(dc, &gdi::DcState::bkMode, 0);
}
COLORREF SetBkColor(HDC dc, COLORREF colour) {
    // The top byte is cleared, so reading the colour back may give less than was passed:
    // 0x02112233 is kept as 0x00112233.
    return Exchange(dc, colour & 0xFFFFFF, &gdi::DcState::bkColour, kInvalidColour);
}
COLORREF GetBkColor(HDC dc) {
    return Read(dc, &gdi::DcState::bkColour, kInvalidColour);
}
COLORREF SetTextColor(HDC dc, COLORREF colour) {
    return Exchange(dc, colour & 0xFFFFFF, &gdi::DcState::textColour, kInvalidColour);
}
COLORREF GetTextColor(HDC dc) {
    return Read(dc, &gdi::DcState::textColour, kInvalidColour);
}
int32_t SetPolyFillMode(HDC dc, int32_t mode) {
    if (mode != ALTERNATE && mode != WINDING) return 0;
    return Exchange(dc, mode, &gdi::DcState::polyFillMode, 0);
}
int32_t GetPolyFillMode(HDC dc) {
    return Read(dc, &gdi::DcState::polyFillMode, 0);
}

BOOL SetViewportOrgEx(HDC dc, int32_t x, int32_t y, POINT* previous) {
    auto object = FindDcKept(dc);
    if (!object) return 0;
    // The old origin is written out before it is replaced; previous may be null.
    if (previous) *previous = object->state.viewportOrigin;
    object->state.viewportOrigin = POINT{x, y};
    return 1;
}

BOOL SetWindowOrgEx(HDC dc, int32_t x, int32_t y, POINT* previous) {
    auto object = FindDcKept(dc);
    if (!object) return 0;
    if (previous) *previous = object->state.windowOrigin;
    object->state.windowOrigin = POINT{x, y};
    return 1;
}

BOOL LPtoDP(HDC dc, POINT* points, int32_t n) {
    auto object = FindDcKept(dc);
    // A count of zero or less succeeds without touching the array, which may then be null.
    if (!object || (n > 0 && !points)) return 0;
    for (int32_t i = 0; i < n; ++i)
        points[i] = gdi::ToDevice(object->state, points[i]);
    return 1;
}

BOOL DPtoLP(HDC dc, POINT* points, int32_t n) {
    auto object = FindDcKept(dc);
    if (!object || (n > 0 && !points)) return 0;
    const gdi::DcState& s = object->state;
    for (int32_t i = 0; i < n; ++i) {
        // Takes the viewport origin off and puts the window origin back: with origins 100 and 20,
        // device 130 becomes logical 50. The points are changed in place.
        points[i].x = points[i].x - s.viewportOrigin.x + s.windowOrigin.x;
        points[i].y = points[i].y - s.viewportOrigin.y + s.windowOrigin.y;
    }
    return 1;
}
