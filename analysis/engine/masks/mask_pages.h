// Helpers of the mask routines: a descriptor's columns from a table, a value buffer for its rows,
// and a mask shown in the dialog its options ask for.
#pragma once

#include <cstdint>
#include <span>

#include "analysis/engine/masks/mask_descriptor.h"

// One column of a mask.
struct MaskColumn {
    int32_t label;
    int32_t help;
    int32_t width;
    int32_t type;
    int32_t bytes;
    int32_t unit;
    int32_t check;
};

// Dialog option values of the masks.
inline constexpr int32_t kDialogPlain = 3;       // OK and "Annulla"
inline constexpr int32_t kDialogFirstPage = 10;  // "&Avanti >" enabled
inline constexpr int32_t kDialogLastPage = 22;   // "< &Indietro" and "&Fine" enabled
inline constexpr int32_t kDialogBack = 0x04;
inline constexpr int32_t kDialogNext = 0x08;
inline constexpr int32_t kDialogFinish = 0x10;

// Captions the wizards give to their buttons.
inline constexpr int32_t kCaptionAutoSetDati = 10901;
inline constexpr int32_t kCaptionFine = 10902;

// Writes the columns (at most 20) and sets the descriptor's column count and row size.
void SetMaskColumns(MaskDescriptor& descriptor, std::span<const MaskColumn> columns);
// A zero-filled buffer for the descriptor's rows.
void AllocateMaskRows(MaskDescriptor& descriptor);
// Shows the mask in the grid editor when its option bit 4 is set, else in the record form, and
// returns the button that closed it.
int32_t ShowMaskDialog(MaskDescriptor& descriptor, int32_t flags);
// Ends the program through the fatal-error path with the routine's name.
void MaskFatal(const char* routine);
