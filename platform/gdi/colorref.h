// Colours as 32-bit values 0x00BBGGRR, the form in which owners, style tables and stored records
// pass them.
#pragma once

#include <cstdint>

using COLORREF = uint32_t;

constexpr COLORREF RGB(uint8_t red, uint8_t green, uint8_t blue) {
    return static_cast<COLORREF>(red) | (static_cast<COLORREF>(green) << 8) |
           (static_cast<COLORREF>(blue) << 16);
}
constexpr uint8_t GetRValue(COLORREF colour) {
    return static_cast<uint8_t>(colour & 0xFF);
}
constexpr uint8_t GetGValue(COLORREF colour) {
    return static_cast<uint8_t>((colour >> 8) & 0xFF);
}
constexpr uint8_t GetBValue(COLORREF colour) {
    return static_cast<uint8_t>((colour >> 16) & 0xFF);
}
