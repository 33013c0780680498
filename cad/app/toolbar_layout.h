// The saved layout of the main window's toolbars: one record per toolbar (floating or docked,
// its rectangle and its dock side), kept in the profile section "CADToolbar". The main window's
// routines that load, show, capture and save the toolbars are in toolbar_layout.cpp.
#pragma once

#include <QString>
#include <QStringView>
#include <cstdint>

// Dock side identifiers of a docked toolbar's record.
inline constexpr int32_t kDockBarTop = 59419;
inline constexpr int32_t kDockBarLeft = 59420;
inline constexpr int32_t kDockBarRight = 59421;
inline constexpr int32_t kDockBarBottom = 59422;

// Where one toolbar was. Floating: the rectangle is in screen coordinates and dock is 1 for a
// horizontal bar, 0 for a vertical one. Docked: the rectangle is in the main window's client
// coordinates and dock is the side's identifier. A rectangle of zeros: the default place.
struct ToolbarLayoutRecord {
    int32_t floating = 0;
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    int32_t dock = 0;

    bool EmptyRect() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
};

// Reads the stored text "left,right,top,bottom" into the record's rectangle. Each number is
// a decimal integer with an optional sign, ending at the first other character; the text is cut
// after a comma before the next number, and without one the same text is read again. An empty
// text gives a zero rectangle and clears the floating flag.
void ParseToolbarRect(QStringView text, ToolbarLayoutRecord& record);
// The stored text of the record's rectangle: "left,right,top,bottom".
QString FormatToolbarRect(const ToolbarLayoutRecord& record);
