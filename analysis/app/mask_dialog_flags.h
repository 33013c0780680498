// The flag word the engine opens a mask dialog with, the same for the record form and the grid.
#pragma once

#include <cstdint>

inline constexpr int32_t kMaskWizardClear = 0x01; // clear: the wizard row
inline constexpr int32_t kMaskBackEnabled = 0x04;
inline constexpr int32_t kMaskNextEnabled = 0x08;
inline constexpr int32_t kMaskFinishEnabled = 0x10;
inline constexpr int32_t kMaskPrintRow = 0x20;
inline constexpr int32_t kMaskUpdateRow = 0x40;
