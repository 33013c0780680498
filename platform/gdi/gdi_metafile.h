// Metafiles as pictures: enhanced metafiles loaded from their bytes and played into a device
// context, and Windows (16-bit) metafiles converted into enhanced ones. The player carries out the
// records drawing programs write (mapping modes and world transforms, saved states, pens, brushes,
// fonts, lines, polygons, curves, paths, text, clipping and device-independent bitmaps) and skips
// the others. A damaged metafile is played up to its first damaged record; nothing in it can make
// the player read outside the bytes it was given.
#pragma once

#include "platform/gdi/gdi_types.h"

using HENHMETAFILE = uint32_t;
using HMETAFILE = uint32_t;

inline constexpr DWORD OBJ_METAFILE = 9;
inline constexpr DWORD OBJ_ENHMETAFILE = 13;

// Mapping modes.
inline constexpr int32_t MM_TEXT = 1;
inline constexpr int32_t MM_LOMETRIC = 2;
inline constexpr int32_t MM_HIMETRIC = 3;
inline constexpr int32_t MM_LOENGLISH = 4;
inline constexpr int32_t MM_HIENGLISH = 5;
inline constexpr int32_t MM_TWIPS = 6;
inline constexpr int32_t MM_ISOTROPIC = 7;
inline constexpr int32_t MM_ANISOTROPIC = 8;

#pragma pack(push, 1)
struct SIZEL {
    int32_t cx;
    int32_t cy;
};
// The first record of an enhanced metafile: bounds in device pixels of the reference device
// (edges inside), frame in 0.01 mm.
struct ENHMETAHEADER {
    DWORD iType;
    DWORD nSize;
    RECT rclBounds;
    RECT rclFrame;
    DWORD dSignature;
    DWORD nVersion;
    DWORD nBytes;
    DWORD nRecords;
    WORD nHandles;
    WORD sReserved;
    DWORD nDescription;
    DWORD offDescription;
    DWORD nPalEntries;
    SIZEL szlDevice;
    SIZEL szlMillimeters;
    DWORD cbPixelFormat;
    DWORD offPixelFormat;
    DWORD bOpenGL;
    SIZEL szlMicrometers;
};
// The picture size a Windows metafile is converted with: mapping mode and, for MM_ISOTROPIC and
// MM_ANISOTROPIC, the extent in 0.01 mm.
struct METAFILEPICT {
    int32_t mm;
    int32_t xExt;
    int32_t yExt;
    uint32_t hMF;
};
#pragma pack(pop)
static_assert(sizeof(ENHMETAHEADER) == 108);

inline constexpr DWORD ENHMETA_SIGNATURE = 0x464D4520; // " EMF"

// An enhanced metafile from a copy of its bytes; 0 when they do not begin with a valid header.
HENHMETAFILE SetEnhMetaFileBits(UINT size, const uint8_t* bits);
// Copies up to size bytes of the header; with header null returns the header's size. 0 for an
// unknown handle.
UINT GetEnhMetaFileHeader(HENHMETAFILE metafile, UINT size, ENHMETAHEADER* header);
// Copies up to size bytes of the metafile; with buffer null returns its size.
UINT GetEnhMetaFileBits(HENHMETAFILE metafile, UINT size, uint8_t* buffer);
// Plays the metafile into the logical rectangle of dc, its frame stretched over the rectangle,
// inside the clip of dc. The state of dc is left as it was. Nonzero when every record was
// understood or skipped; 0 when the records stop at damage (what came before stays drawn).
BOOL PlayEnhMetaFile(HDC dc, HENHMETAFILE metafile, const RECT* rectangle);
// Plays the metafile so that the pixels of its bounds (the drawing's own, right and bottom ones
// included) fill the pixels of the rectangle (right and bottom edges outside): the first and last
// pixel of the bounds land on the first and last of the rectangle at any size, so that lines along
// the drawing's edges stay whole inside it. Otherwise as PlayEnhMetaFile.
BOOL PlayEnhMetaFileBounds(HDC dc, HENHMETAFILE metafile, const RECT* rectangle);
BOOL DeleteEnhMetaFile(HENHMETAFILE metafile);

// A Windows metafile (without a placeable header) from a copy of its bytes; 0 when they do not
// begin with a valid header.
HMETAFILE SetMetaFileBitsEx(UINT size, const uint8_t* bits);
// The enhanced metafile of the Windows metafile in bits (as SetMetaFileBitsEx takes them). picture
// gives its size (MM_ISOTROPIC or MM_ANISOTROPIC with the extent in 0.01 mm); without it the size
// is the window extent the metafile sets, in pixels of a 96-dpi screen. The reference context is
// not used (a 96-dpi screen is assumed). 0 when the bytes are not a Windows metafile.
HENHMETAFILE SetWinMetaFileBits(UINT size, const uint8_t* bits, HDC reference, const METAFILEPICT* picture);
BOOL DeleteMetaFile(HMETAFILE metafile);

// The pixels of a 32-bit bitmap, rows from the top, 0x00RRGGBB each (the layout CreateBitmap
// takes): up to size bytes; returns the bytes copied, 0 for another handle.
int32_t GetBitmapBits(HBITMAP bitmap, int32_t size, void* bits);
