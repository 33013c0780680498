// A module's print settings (the record's print state, module value 31): the 92 bytes that are
// stored with the module and saved and restored as a whole by the print command, the printing
// flag word, then the values derived from them for the current printer and view. Read and written
// by copy, since the state is a byte block inside the module record.
#pragma once

#include <cstddef>
#include <cstdint>

#include "cad/engine/database/module_record.h"

struct PrintSettingsBlock {
    int32_t windowMode;    // 1 the view's window, 2 printRect, 0 not set yet
    int32_t scaleMode;     // 1 fit to the paper, 2 fixed scale 1:fixedScale, 0 not set yet
    double fixedScale;     // world length per paper length
    double printRect[4];   // picked window x1, y1, x2, y2 (view plane)
    double paperOrigin[2]; // lower-left corner of the sheet in the drawing
    uint8_t reserved[8];
    int32_t backgroundColour; // 0x00BBGGRR
    int32_t switchC;          // colour, thickness and size rules, 0..2
    int32_t switchS;
    int32_t switchZ;
    int32_t switchOM;
    int32_t printFrameOff; // printing flag: not 0 = no print window or sheet in the view
    double fitRatio;       // world per paper length that fits the window on the paper
    double printScale;     // paper per world length used for printing
    double effectiveWindow[4];
    double paperWidth; // printable sheet in metres
    double paperHeight;
    double margins[4]; // left, right, bottom, top, metres
};
static_assert(sizeof(PrintSettingsBlock) == kSizePrintState);
static_assert(offsetof(PrintSettingsBlock, backgroundColour) == 72);
static_assert(offsetof(PrintSettingsBlock, printFrameOff) == kPrintFlagOffset);
static_assert(offsetof(PrintSettingsBlock, fitRatio) == 96);
static_assert(offsetof(PrintSettingsBlock, effectiveWindow) == 112);
static_assert(offsetof(PrintSettingsBlock, paperWidth) == 144);
static_assert(offsetof(PrintSettingsBlock, margins) == 160);

// The print settings of a new module: no area or scale mode chosen yet, a fixed scale of 1, a
// white background, the C, S and Z switches on.
PrintSettingsBlock NewPrintSettings();
PrintSettingsBlock LoadPrintSettings(const RecordModulo& module);
void StorePrintSettings(RecordModulo& module, const PrintSettingsBlock& settings);
