// Handles, records and constants of the device-context layer, with the names and numbers the
// drawing code uses. Every device context and drawing object is a 32-bit id in one handle table
// (handle_table.h), so records that are byte-copied or stored hold it in a 32-bit slot; 0 is the
// null handle. No Qt here: engine code includes this header.
#pragma once

#include <cstdint>

#include "platform/gdi/colorref.h"
#include "platform/gdi/point_rect.h"

using BOOL = int32_t;
using UINT = uint32_t;
using WORD = uint16_t;
using DWORD = uint32_t;

using HGDIOBJ = uint32_t;
using HDC = uint32_t;
using HPEN = uint32_t;
using HBRUSH = uint32_t;
using HFONT = uint32_t;
using HRGN = uint32_t;
using HBITMAP = uint32_t;

// Object kinds (GetObjectType).
inline constexpr DWORD OBJ_PEN = 1;
inline constexpr DWORD OBJ_BRUSH = 2;
inline constexpr DWORD OBJ_DC = 3;
inline constexpr DWORD OBJ_FONT = 6;
inline constexpr DWORD OBJ_BITMAP = 7;
inline constexpr DWORD OBJ_REGION = 8;
inline constexpr DWORD OBJ_MEMDC = 10;
inline constexpr DWORD OBJ_EXTPEN = 11;

// Pen styles: the dash style in the low four bits, end cap and join for geometric pens.
inline constexpr int32_t PS_SOLID = 0;
inline constexpr int32_t PS_DASH = 1;
inline constexpr int32_t PS_DOT = 2;
inline constexpr int32_t PS_DASHDOT = 3;
inline constexpr int32_t PS_DASHDOTDOT = 4;
inline constexpr int32_t PS_NULL = 5;
inline constexpr int32_t PS_INSIDEFRAME = 6;
inline constexpr int32_t PS_STYLE_MASK = 0x0000000F;
inline constexpr int32_t PS_ENDCAP_ROUND = 0x00000000;
inline constexpr int32_t PS_ENDCAP_SQUARE = 0x00000100;
inline constexpr int32_t PS_ENDCAP_FLAT = 0x00000200;
inline constexpr int32_t PS_ENDCAP_MASK = 0x00000F00;
inline constexpr int32_t PS_JOIN_ROUND = 0x00000000;
inline constexpr int32_t PS_JOIN_BEVEL = 0x00001000;
inline constexpr int32_t PS_JOIN_MITER = 0x00002000;
inline constexpr int32_t PS_JOIN_MASK = 0x0000F000;
inline constexpr int32_t PS_COSMETIC = 0x00000000;
inline constexpr int32_t PS_GEOMETRIC = 0x00010000;

// Brush styles.
inline constexpr UINT BS_SOLID = 0;
inline constexpr UINT BS_NULL = 1;
inline constexpr UINT BS_HOLLOW = BS_NULL;
inline constexpr UINT BS_PATTERN = 3;

// Binary raster operations (SetROP2): the result from pen colour P and destination D.
inline constexpr int32_t R2_BLACK = 1;        // 0
inline constexpr int32_t R2_NOTMERGEPEN = 2;  // ~(P | D)
inline constexpr int32_t R2_MASKNOTPEN = 3;   // ~P & D
inline constexpr int32_t R2_NOTCOPYPEN = 4;   // ~P
inline constexpr int32_t R2_MASKPENNOT = 5;   // P & ~D
inline constexpr int32_t R2_NOT = 6;          // ~D
inline constexpr int32_t R2_XORPEN = 7;       // P ^ D
inline constexpr int32_t R2_NOTMASKPEN = 8;   // ~(P & D)
inline constexpr int32_t R2_MASKPEN = 9;      // P & D
inline constexpr int32_t R2_NOTXORPEN = 10;   // ~(P ^ D)
inline constexpr int32_t R2_NOP = 11;         // D
inline constexpr int32_t R2_MERGENOTPEN = 12; // ~P | D
inline constexpr int32_t R2_COPYPEN = 13;     // P
inline constexpr int32_t R2_MERGEPENNOT = 14; // P | ~D
inline constexpr int32_t R2_MERGEPEN = 15;    // P | D
inline constexpr int32_t R2_WHITE = 16;       // 1

// Background modes, polygon fill modes, clip combinations and region kinds.
inline constexpr int32_t TRANSPARENT = 1;
inline constexpr int32_t OPAQUE = 2;
inline constexpr int32_t ALTERNATE = 1;
inline constexpr int32_t WINDING = 2;
inline constexpr int32_t RGN_AND = 1;
inline constexpr int32_t RGN_OR = 2;
inline constexpr int32_t RGN_XOR = 3;
inline constexpr int32_t RGN_DIFF = 4;
inline constexpr int32_t RGN_COPY = 5;
inline constexpr int32_t RGN_ERROR = 0; // the platform's ERROR result of region calls
inline constexpr int32_t NULLREGION = 1;
inline constexpr int32_t SIMPLEREGION = 2;
inline constexpr int32_t COMPLEXREGION = 3;

// Ternary raster operations of BitBlt and PatBlt that this layer carries out.
inline constexpr DWORD SRCCOPY = 0x00CC0020;
inline constexpr DWORD SRCPAINT = 0x00EE0086;
inline constexpr DWORD SRCAND = 0x008800C6;
inline constexpr DWORD SRCINVERT = 0x00660046;
inline constexpr DWORD PATCOPY = 0x00F00021;
inline constexpr DWORD PATINVERT = 0x005A0049;
inline constexpr DWORD DSTINVERT = 0x00550009;
inline constexpr DWORD BLACKNESS = 0x00000042;
inline constexpr DWORD WHITENESS = 0x00FF0062;

// Stock objects (GetStockObject).
inline constexpr int32_t WHITE_BRUSH = 0;
inline constexpr int32_t LTGRAY_BRUSH = 1;
inline constexpr int32_t GRAY_BRUSH = 2;
inline constexpr int32_t DKGRAY_BRUSH = 3;
inline constexpr int32_t BLACK_BRUSH = 4;
inline constexpr int32_t NULL_BRUSH = 5;
inline constexpr int32_t WHITE_PEN = 6;
inline constexpr int32_t BLACK_PEN = 7;
inline constexpr int32_t NULL_PEN = 8;
inline constexpr int32_t SYSTEM_FONT = 13;
inline constexpr int32_t DEFAULT_GUI_FONT = 17;

// GetDeviceCaps indices and device technologies.
inline constexpr int32_t TECHNOLOGY = 2;
inline constexpr int32_t HORZSIZE = 4;
inline constexpr int32_t VERTSIZE = 6;
inline constexpr int32_t HORZRES = 8;
inline constexpr int32_t VERTRES = 10;
inline constexpr int32_t BITSPIXEL = 12;
inline constexpr int32_t LOGPIXELSX = 88;
inline constexpr int32_t LOGPIXELSY = 90;
inline constexpr int32_t DT_PLOTTER = 0;
inline constexpr int32_t DT_RASDISPLAY = 1;
inline constexpr int32_t DT_RASPRINTER = 2;
inline constexpr int32_t DT_METAFILE = 5;

#pragma pack(push, 1)
// A pen as CreatePenIndirect takes it; only lopnWidth.x counts.
struct LOGPEN {
    UINT lopnStyle;
    POINT lopnWidth;
    COLORREF lopnColor;
};
// A brush: style BS_SOLID, BS_NULL or BS_PATTERN (lbHatch then holds the bitmap handle).
struct LOGBRUSH {
    UINT lbStyle;
    COLORREF lbColor;
    uintptr_t lbHatch;
};
#pragma pack(pop)
static_assert(sizeof(LOGPEN) == 16);
