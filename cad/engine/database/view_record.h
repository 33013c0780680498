// The module's view record (GRC): a 2652-byte zero-filled block. Its device handles are 32-bit
// ids, so the block is byte-copied whole between modules; its stored part is a file format.
#pragma once

#include <cstdint>

inline constexpr int32_t kSizeGRC = 2652;
// The stored part (1116 bytes) begins after the device, shell and renderer words.
inline constexpr int32_t kGRCStoredOffset = 1408;
inline constexpr int32_t kGRCStoredSize = 1116;
// Offsets inside the stored part.
inline constexpr int32_t kGRCOriginX = 20;
inline constexpr int32_t kGRCOriginY = 28;
inline constexpr int32_t kGRCScale = 60;

inline constexpr double kGRCMinScale = 1e-9;
inline constexpr double kGRCMaxScale = 1e9;

// Sets the view defaults of a freshly obtained view record.
void SetDefaultGRC(uint8_t* record);
// Places the view's lower-left world origin at (x, y) with the given scale (clamped to
// 1e-9..1e9): the part of the renderer's view change that the module store needs.
void SetViewOriginScaleGRC(uint8_t* record, double x, double y, double scale);
double ViewRecordReal(const uint8_t* record, int32_t storedOffset);
