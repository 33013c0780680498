/*
 * Carries a window placement between a widget, the settings cache and a binary archive. A table of
 * key names and byte offsets drives both loading and saving, so the two cannot disagree about a
 * field. Restoring starts from a record the caller has filled, lays the stored values over it,
 * checks and moves the rectangle against the primary screen, and only then touches the window.
 * Saving ends in the cache; reaching the file takes a separate flush.
 */
#include "uilib/window_placement.h"

#include <QRect>
#include <algorithm>
#include <cstddef>
#include <cstring>

#include "platform/ui/archive.h"
#include "uilib/profile_cache.h"

namespace {

// The keys in the order they are read and written, with the byte offset of the 32-bit field
// each holds.
struct PlacementKey {
    const char* name;
    size_t offset;
};

constexpr size_t kMin = offsetof(WINDOWPLACEMENT, ptMinPosition);
constexpr size_t kMax = offsetof(WINDOWPLACEMENT, ptMaxPosition);
constexpr size_t kNormal = offsetof(WINDOWPLACEMENT, rcNormalPosition);

// The length field has no key, so Load leaves it alone. The order differs from the record's (right
// comes before top), which is harmless because each row carries its own offset. Renaming a key
// would make values already stored under it unreachable.
const PlacementKey kKeys[] = {
    {"wp.showCmd", offsetof(WINDOWPLACEMENT, showCmd)}, {"wp.flags", offsetof(WINDOWPLACEMENT, flags)},
    {"wp.ptMinPosition.x", kMin + offsetof(POINT, x)},  {"wp.ptMinPosition.y", kMin + offsetof(POINT, y)},
    {"wp.ptMaxPosition.x", kMax + offsetof(POINT, x)},  {"wp.ptMaxPosition.y", kMax + offsetof(POINT, y)},
    {"wp.left", kNormal + offsetof(RECT, left)},        {"wp.right", kNormal + offsetof(RECT, right)},
    {"wp.top", kNormal + offsetof(RECT, top)},          {"wp.bottom", kNormal + offsetof(RECT, bottom)},
};

// Copies the raw 32 bits, so the unsigned fields (flags, showCmd) and the signed coordinates share
// one path and come back unchanged. The offset must be that of a 32-bit field.
int32_t Field(const WINDOWPLACEMENT& placement, size_t offset) {
    int32_t value;
    std::memcpy(&value, reinterpret_cast<const char*>(&placement) + offset, sizeof value);
    return value;
}

void SetField(WINDOWPLACEMENT& placement, size_t offset, int32_t value) {
    std::memcpy(reinterpret_cast<char*>(&placement) + offset, &value, sizeof value);
}

// Whether two rectangles (right and bottom exclusive) share at least one pixel.
bool MeetsScreen(const RECT& r) {
    const QRect screen = platform::PrimaryScreenRect();
    const int32_t left = std::max(r.left, screen.left());
    const int32_t top = std::max(r.top, screen.top());
    // Adds the width because QRect::right() is one less than the exclusive edge. With a screen
    // from 0 to 1920, a rectangle starting at 1919 meets it and one starting at 1920 does not.
    const int32_t right = std::min(r.right, screen.left() + screen.width());
    const int32_t bottom = std::min(r.bottom, screen.top() + screen.height());
    // An empty or inverted rectangle fails here too, since clipping never widens it.
    return left < right && top < bottom;
}

} // namespace

LVWindowPlacement::LVWindowPlacement() : WINDOWPLACEMENT{} {
    length = sizeof(WINDOWPLACEMENT);
}

void LVWindowPlacement::Load(const QString& section) {
    for (const PlacementKey& key : kKeys)
        SetField(*this, key.offset,
                 LVGetProfileInt(section, QString::fromLatin1(key.name), Field(*this, key.offset)));
}

void LVWindowPlacement::Save(const QString& section) const {
    for (const PlacementKey& key : kKeys)
        LVWriteProfileInt(section, QString::fromLatin1(key.name), Field(*this, key.offset));
}

void LVSaveWindowPlacement(LVWindowPlacement& placement, const QString& section, const QWidget* window) {
    GetWindowPlacement(window, &placement);
    // Set again after the call has filled the record, so the length is right whatever the call
    // left there.
    placement.length = sizeof(WINDOWPLACEMENT);
    placement.Save(section);
}

void LVSaveWindowPlacement(const QString& section, const QWidget* window) {
    LVWindowPlacement placement;
    LVSaveWindowPlacement(placement, section, window);
}

void LVLoadWindowPlacement(LVWindowPlacement& placement, const QString& section, BOOL hide) {
    // Load overwrites the record in place, so the caller's values are copied first.
    const LVWindowPlacement kept = placement;
    placement.Load(section);
    if (!MeetsScreen(placement.rcNormalPosition)) {
        placement.flags = kept.flags;
        placement.showCmd = kept.showCmd;
        placement.ptMinPosition = kept.ptMinPosition;
        placement.ptMaxPosition = kept.ptMaxPosition;
        placement.rcNormalPosition = kept.rcNormalPosition;
    }
    // A place partly off the screen (a screen that has shrunk, a value edited by hand) is moved
    // inside it, as far as the window fits.
    RECT& r = placement.rcNormalPosition;
    // The kept rectangle passes through here as well; an empty one, as in a new record, is left as
    // it is.
    if (r.right > r.left && r.bottom > r.top) {
        const QRect screen = platform::PrimaryScreenRect();
        const int32_t width = r.right - r.left;
        const int32_t height = r.bottom - r.top;
        // The inner min pulls the right edge in and the outer max then has the last word, so a
        // window wider than the screen starts at its left edge. On a screen from 0 to 1920, a
        // width of 2500 gives min(0, -580) = -580, then 0.
        const int32_t left = std::max<int32_t>(
            screen.left(), std::min<int32_t>(r.left, screen.left() + screen.width() - width));
        const int32_t top = std::max<int32_t>(
            screen.top(), std::min<int32_t>(r.top, screen.top() + screen.height() - height));
        r = {left, top, left + width, top + height};
    }
    // Comes last so that it overrides both a stored show command and a kept one.
    if (hide) placement.showCmd = SW_HIDE;
}

void LVRestoreDialogPlacement(LVWindowPlacement& placement, const QString& section, QWidget* dialog,
                              BOOL hide) {
    LVLoadWindowPlacement(placement, section, hide);
    SetWindowPlacement(dialog, &placement);
}

void LVRestoreWindowPosition(LVWindowPlacement& placement, const QString& section, QWidget* window,
                             BOOL hide) {
    LVLoadWindowPlacement(placement, section, hide);
    // Moved before it is shown, so that it does not appear at its old place first.
    MoveWindowTo(window, placement.rcNormalPosition.left, placement.rcNormalPosition.top);
    ShowWindow(window, static_cast<int32_t>(placement.showCmd));
}

// The order must match LVReadWindowPlacement, as the bytes carry no names. Unlike the keys, this
// form includes the length.
void LVWriteWindowPlacement(CArchive& archive, const LVWindowPlacement& p) {
    archive << p.length << p.flags << p.showCmd << p.ptMinPosition.x << p.ptMinPosition.y << p.ptMaxPosition.x
            << p.ptMaxPosition.y << p.rcNormalPosition.left << p.rcNormalPosition.top
            << p.rcNormalPosition.right << p.rcNormalPosition.bottom;
}

// Fields are filled one by one, so after an end-of-file error p holds new values up to the break
// and old ones after it.
void LVReadWindowPlacement(CArchive& archive, LVWindowPlacement& p) {
    archive >> p.length >> p.flags >> p.showCmd >> p.ptMinPosition.x >> p.ptMinPosition.y >>
        p.ptMaxPosition.x >> p.ptMaxPosition.y >> p.rcNormalPosition.left >> p.rcNormalPosition.top >>
        p.rcNormalPosition.right >> p.rcNormalPosition.bottom;
}
