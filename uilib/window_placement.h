// Remembered window placements: a window's show state and normal rectangle saved under ten
// integer keys of a settings-cache section on closing and applied again on opening, unless the
// remembered rectangle no longer meets the primary screen. Also the 44-byte archive form of the
// record (eleven little-endian 32-bit integers in field order).
#pragma once

#include <QString>

#include "platform/ui/window_messages.h"
#include "platform/ui/window_placement.h"

class CArchive;
class QWidget;

// The placement record with its length set; the other fields start at 0 and are filled by the
// caller (usually from the window's own placement) before a load.
struct LVWindowPlacement : WINDOWPLACEMENT {
    LVWindowPlacement();
    ~LVWindowPlacement() {}

    // Each field from the cache, the field's current value being the default; no screen check.
    void Load(const QString& section);
    // Each field into the cache.
    void Save(const QString& section) const;
};
static_assert(sizeof(LVWindowPlacement) == 44);

// The window's placement into the record and into the cache section.
void LVSaveWindowPlacement(LVWindowPlacement& placement, const QString& section, const QWidget* window);
void LVSaveWindowPlacement(const QString& section, const QWidget* window);
// Reads the section over the record's current values; a rectangle that does not meet the primary
// screen is dropped together with every other stored field. With hide set, the show command
// becomes SW_HIDE.
void LVLoadWindowPlacement(LVWindowPlacement& placement, const QString& section, BOOL hide = FALSE);
// Loads and applies the placement (rectangle and show state).
void LVRestoreDialogPlacement(LVWindowPlacement& placement, const QString& section, QWidget* dialog,
                              BOOL hide);
// Loads, moves the window to the stored top-left corner keeping its size, and shows it with the
// stored show command.
void LVRestoreWindowPosition(LVWindowPlacement& placement, const QString& section, QWidget* window,
                             BOOL hide);

// The archive form. Writing to a loading archive raises its read-only error; reading from a
// storing archive its write-only error, and a short read its end-of-file error.
void LVWriteWindowPlacement(CArchive& archive, const LVWindowPlacement& placement);
void LVReadWindowPlacement(CArchive& archive, LVWindowPlacement& placement);
