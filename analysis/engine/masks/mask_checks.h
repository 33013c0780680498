// The engine's side of the mask dialogs: the checks of a whole mask (InputControl) and of one field
// (InputControlField), the engine's cell colours, the defaults of a new grid row and the selection
// hook. The dialogs find nothing of the tables themselves: each call finds the table's routines by
// the descriptor's mask id (or its key), through the table of mask routines below.
#pragma once

#include <cstdint>

#include "analysis/engine/masks/mask_descriptor.h"

struct ErrorList;

// Results of InputControlField.
inline constexpr int32_t kFieldAccepted = 0;
inline constexpr int32_t kFieldRefused = 1; // a message box has been shown
inline constexpr int32_t kFieldRebuilt = 2; // accepted; the descriptor was rebuilt: show it again

// Colours (0x00BBGGRR).
inline constexpr int32_t kColourBlack = 0x000000;
inline constexpr int32_t kColourWhite = 0xFFFFFF;
inline constexpr int32_t kColourBlue = 0xFF0000;
inline constexpr int32_t kColourRed = 0x0000FF;
inline constexpr int32_t kColourOrange = 0x00C8FF;
inline constexpr int32_t kColourMagenta = 0xFF00FF;

// refused = 1 when the table's check found an error; the dialog then stays open.
void InputControl(MaskDescriptor& descriptor, int32_t& refused);
// Checks the value just taken into cell (row, column), 1-based; result kFieldAccepted, kFieldRefused
// or kFieldRebuilt.
void InputControlField(MaskDescriptor& descriptor, const int32_t& row, const int32_t& column,
                       int32_t& result);
// colours[0] text, colours[1] background of a cell (1-based).
void InputCellColor(const MaskDescriptor& descriptor, const int32_t& row, const int32_t& column,
                    int32_t* colours);
// The defaults of a row (1-based); mode 2 clears the row first.
void InputInitialize(MaskDescriptor& descriptor, const int32_t& row, const int32_t& mode);
// Called by the grid editor when it closes with OK; nothing to do.
void InputSelectionHook(MaskDescriptor& descriptor, const int32_t& firstRow, const int32_t& lastRow,
                        const int32_t& firstColumn, const int32_t& lastColumn, const int32_t& mode);

// The routines of a table, as the mask subsystem provides them:
// exchange (descriptor, direction 1 memory to mask, 2 mask to memory);
// build (descriptor, 0) rebuilds the descriptor for the current data;
// check (list, descriptor) adds the table's messages (the check reads what it needs of the
// descriptor: its mask id, key or the table's work record).
using MaskExchangeRoutine = void (*)(MaskDescriptor& descriptor, const int32_t& direction);
using MaskBuildRoutine = void (*)(MaskDescriptor& descriptor, const int32_t& mode);
using MaskCheckRoutine = void (*)(ErrorList& list, MaskDescriptor& descriptor);

struct MaskRoutines {
    MaskExchangeRoutine exchange;
    MaskBuildRoutine build;
    MaskCheckRoutine check;
};

// Installs the routines of the table of maskId (every id of its entry) and returns the ones
// replaced; an id that InputControl does not know, or one whose table is neither exchanged nor
// checked, is fatal. The material pages 10101-10113 are found by their material type instead:
// SetMaterialMaskRoutines (10083-10087).
MaskRoutines SetMaskRoutines(int32_t maskId, const MaskRoutines& routines);
MaskRoutines SetMaterialMaskRoutines(int32_t materialType, const MaskRoutines& routines);
