// The font records of the device-context layer: the logical font, text metrics, ABC widths and
// the native TrueType outline format (16.16 fixed point, polygon headers and curve records) in
// which glyph outlines are handed to the drawing code. Byte-exact: the drawing code walks outline
// buffers by the byte counts these records give.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/gdi/gdi_types.h"

inline constexpr int32_t LF_FACESIZE = 32;

// Font weights, character sets and precisions of CreateFont.
inline constexpr int32_t FW_DONTCARE = 0;
inline constexpr int32_t FW_NORMAL = 400;
inline constexpr int32_t FW_BOLD = 700;
inline constexpr uint32_t ANSI_CHARSET = 0;
inline constexpr uint32_t DEFAULT_CHARSET = 1;
inline constexpr uint32_t OUT_DEFAULT_PRECIS = 0;
inline constexpr uint32_t OUT_TT_ONLY_PRECIS = 7;

// GetGlyphOutline formats, its failure value and the outline record types.
inline constexpr UINT GGO_METRICS = 0;
inline constexpr UINT GGO_NATIVE = 2;
inline constexpr DWORD GDI_ERROR = 0xFFFFFFFF;
inline constexpr DWORD TT_POLYGON_TYPE = 24;
inline constexpr WORD TT_PRIM_LINE = 1;
inline constexpr WORD TT_PRIM_QSPLINE = 2;

// tmPitchAndFamily bits (TMPF_FIXED_PITCH set means a variable-pitch font).
inline constexpr uint8_t TMPF_FIXED_PITCH = 0x01;
inline constexpr uint8_t TMPF_VECTOR = 0x02;
inline constexpr uint8_t TMPF_TRUETYPE = 0x04;

#pragma pack(push, 1)
struct LOGFONTA {
    int32_t lfHeight; // > 0: cell height (ascent + descent); < 0: em height; 0: 16 pixels
    int32_t lfWidth;  // average width, 0 = the face's own proportions
    int32_t lfEscapement;
    int32_t lfOrientation;
    int32_t lfWeight;
    uint8_t lfItalic;
    uint8_t lfUnderline;
    uint8_t lfStrikeOut;
    uint8_t lfCharSet;
    uint8_t lfOutPrecision;
    uint8_t lfClipPrecision;
    uint8_t lfQuality;
    uint8_t lfPitchAndFamily;
    char lfFaceName[LF_FACESIZE]; // Windows-1252, NUL-terminated
};

struct TEXTMETRICA {
    int32_t tmHeight; // tmAscent + tmDescent
    int32_t tmAscent;
    int32_t tmDescent;
    int32_t tmInternalLeading; // tmHeight - em height
    int32_t tmExternalLeading;
    int32_t tmAveCharWidth;
    int32_t tmMaxCharWidth;
    int32_t tmWeight;
    int32_t tmOverhang;
    int32_t tmDigitizedAspectX;
    int32_t tmDigitizedAspectY;
    uint8_t tmFirstChar;
    uint8_t tmLastChar;
    uint8_t tmDefaultChar;
    uint8_t tmBreakChar;
    uint8_t tmItalic;
    uint8_t tmUnderlined;
    uint8_t tmStruckOut;
    uint8_t tmPitchAndFamily;
    uint8_t tmCharSet;
};

// Left bearing, black-box width and right bearing of a character; A + B + C is its advance.
struct ABC {
    int32_t abcA;
    int32_t abcB;
    int32_t abcC;
};

struct GLYPHMETRICS {
    UINT gmBlackBoxX;      // width of the smallest box holding the outline, whole pixels
    UINT gmBlackBoxY;      // its height
    POINT gmptGlyphOrigin; // upper-left corner of that box, relative to the origin, y up
    int16_t gmCellIncX;    // advance to the next character's origin
    int16_t gmCellIncY;
};

// 16.16 fixed point: value + fract / 65536.
struct FIXED {
    uint16_t fract;
    int16_t value;
};

// Transformation applied to the outline: (x, y) -> (eM11 x + eM21 y, eM12 x + eM22 y).
struct MAT2 {
    FIXED eM11;
    FIXED eM12;
    FIXED eM21;
    FIXED eM22;
};

struct POINTFX {
    FIXED x;
    FIXED y;
};

// One contour: cb bytes including this header, then TTPOLYCURVE records up to cb. The contour
// closes from its last point back to pfxStart.
struct TTPOLYGONHEADER {
    DWORD cb;
    DWORD dwType; // TT_POLYGON_TYPE
    POINTFX pfxStart;
};

// TT_PRIM_LINE: cpfx points joined by straight lines. TT_PRIM_QSPLINE: cpfx points of a
// quadratic B-spline: all but the last are control points, the on-curve points between two
// control points are their midpoints, the last point lies on the curve.
struct TTPOLYCURVE {
    WORD wType;
    WORD cpfx;
    POINTFX apfx[1];
};
#pragma pack(pop)

static_assert(sizeof(LOGFONTA) == 60);
static_assert(sizeof(TEXTMETRICA) == 53);
static_assert(sizeof(ABC) == 12);
static_assert(sizeof(GLYPHMETRICS) == 20);
static_assert(sizeof(MAT2) == 16);
static_assert(sizeof(POINTFX) == 8);
static_assert(sizeof(TTPOLYGONHEADER) == 16);
static_assert(sizeof(TTPOLYCURVE) == 12);
static_assert(offsetof(TTPOLYCURVE, apfx) == 4);

// The fixed-point value of a double, rounded to the nearest 1/65536 and kept within the format's
// range (-32768 ... 32767.99998); and back.
inline FIXED ToFixed(double value) {
    const double scaled = value * 65536.0 + (value >= 0 ? 0.5 : -0.5);
    const double limited = scaled != scaled         ? 0.0
                           : scaled < -2147483648.0 ? -2147483648.0
                           : scaled > 2147483647.0  ? 2147483647.0
                                                    : scaled;
    const auto raw = static_cast<int32_t>(limited);
    return FIXED{static_cast<uint16_t>(raw & 0xFFFF), static_cast<int16_t>(raw >> 16)};
}
inline double FixedToDouble(FIXED f) {
    return f.value + f.fract / 65536.0;
}
