#include "uilib/window_placement.h"

#include <QRect>
#include <algorithm>

#include "platform/ui/archive.h"
#include "uilib/profile_cache.h"

namespace {

// The keys in the order they are read and written, with the field each holds.
struct PlacementKey {
    const char* name;
    int32_t* (*field)(WINDOWPLACEMENT&);
};

int32_t* ShowCmd(WINDOWPLACEMENT& p) { return reinterpret_cast<int32_t*>(&p.showCmd); }
int32_t* Flags(WINDOWPLACEMENT& p) { return reinterpret_cast<int32_t*>(&p.flags); }
int32_t* MinX(WINDOWPLACEMENT& p) { return &p.ptMinPosition.x; }
int32_t* MinY(WINDOWPLACEMENT& p) { return &p.ptMinPosition.y; }
int32_t* MaxX(WINDOWPLACEMENT& p) { return &p.ptMaxPosition.x; }
int32_t* MaxY(WINDOWPLACEMENT& p) { return &p.ptMaxPosition.y; }
int32_t* Left(WINDOWPLACEMENT& p) { return &p.rcNormalPosition.left; }
int32_t* Right(WINDOWPLACEMENT& p) { return &p.rcNormalPosition.right; }
int32_t* Top(WINDOWPLACEMENT& p) { return &p.rcNormalPosition.top; }
int32_t* Bottom(WINDOWPLACEMENT& p) { return &p.rcNormalPosition.bottom; }

const PlacementKey kKeys[] = {
    {"wp.showCmd", ShowCmd},          {"wp.flags", Flags},
    {"wp.ptMinPosition.x", MinX},     {"wp.ptMinPosition.y", MinY},
    {"wp.ptMaxPosition.x", MaxX},     {"wp.ptMaxPosition.y", MaxY},
    {"wp.left", Left},                {"wp.right", Right},
    {"wp.top", Top},                  {"wp.bottom", Bottom},
};

// Whether two rectangles (right and bottom exclusive) share at least one pixel.
bool MeetsScreen(const RECT& r) {
    const QRect screen = platform::PrimaryScreenRect();
    const int32_t left = std::max(r.left, screen.left());
    const int32_t top = std::max(r.top, screen.top());
    const int32_t right = std::min(r.right, screen.left() + screen.width());
    const int32_t bottom = std::min(r.bottom, screen.top() + screen.height());
    return left < right && top < bottom;
}

} // namespace

LVWindowPlacement::LVWindowPlacement() : WINDOWPLACEMENT{} { length = sizeof(WINDOWPLACEMENT); }

void LVWindowPlacement::Load(const QString& section) {
    for (const PlacementKey& key : kKeys) {
        int32_t* field = key.field(*this);
        *field = LVGetProfileInt(section, QString::fromLatin1(key.name), *field);
    }
}

void LVWindowPlacement::Save(const QString& section) const {
    auto& self = const_cast<LVWindowPlacement&>(*this);
    for (const PlacementKey& key : kKeys)
        LVWriteProfileInt(section, QString::fromLatin1(key.name), *key.field(self));
}

void LVSaveWindowPlacement(LVWindowPlacement& placement, const QString& section, const QWidget* window) {
    GetWindowPlacement(window, &placement);
    placement.length = sizeof(WINDOWPLACEMENT);
    placement.Save(section);
}

void LVSaveWindowPlacement(const QString& section, const QWidget* window) {
    LVWindowPlacement placement;
    LVSaveWindowPlacement(placement, section, window);
}

void LVLoadWindowPlacement(LVWindowPlacement& placement, const QString& section, BOOL hide) {
    const LVWindowPlacement kept = placement;
    placement.Load(section);
    if (!MeetsScreen(placement.rcNormalPosition)) {
        placement.flags = kept.flags;
        placement.showCmd = kept.showCmd;
        placement.ptMinPosition = kept.ptMinPosition;
        placement.ptMaxPosition = kept.ptMaxPosition;
        placement.rcNormalPosition = kept.rcNormalPosition;
    }
    if (hide)
        placement.showCmd = SW_HIDE;
}

void LVRestoreDialogPlacement(LVWindowPlacement& placement, const QString& section, QWidget* dialog,
                              BOOL hide) {
    LVLoadWindowPlacement(placement, section, hide);
    SetWindowPlacement(dialog, &placement);
}

void LVRestoreWindowPosition(LVWindowPlacement& placement, const QString& section, QWidget* window, BOOL hide) {
    LVLoadWindowPlacement(placement, section, hide);
    MoveWindowTo(window, placement.rcNormalPosition.left, placement.rcNormalPosition.top);
    ShowWindow(window, static_cast<int32_t>(placement.showCmd));
}

void LVWriteWindowPlacement(CArchive& archive, const LVWindowPlacement& p) {
    archive << p.length << p.flags << p.showCmd << p.ptMinPosition.x << p.ptMinPosition.y << p.ptMaxPosition.x
            << p.ptMaxPosition.y << p.rcNormalPosition.left << p.rcNormalPosition.top << p.rcNormalPosition.right
            << p.rcNormalPosition.bottom;
}

void LVReadWindowPlacement(CArchive& archive, LVWindowPlacement& p) {
    archive >> p.length >> p.flags >> p.showCmd >> p.ptMinPosition.x >> p.ptMinPosition.y >> p.ptMaxPosition.x >>
        p.ptMaxPosition.y >> p.rcNormalPosition.left >> p.rcNormalPosition.top >> p.rcNormalPosition.right >>
        p.rcNormalPosition.bottom;
}
