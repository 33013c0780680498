// Fonts of device contexts: creation by face name and attributes, text metrics, ABC widths and
// glyph outlines in the native TrueType format. A face name is resolved by fontconfig to a real
// font file ("Arial" to Liberation Sans, "Times New Roman" to Liberation Serif, other names to the
// closest installed face), and metrics and outlines come from that file's own outlines through
// FreeType, unhinted, with their quadratic points kept. Sizes are device pixels (logical units
// equal device pixels up to a shift). Characters of the A forms are Windows-1252 codes.
#pragma once

#include "platform/gdi/font_records.h"

// A font by the attributes of a logical font; escapement and orientation are not carried out (the
// drawing code turns glyphs itself). The face name is read up to LF_FACESIZE - 1 characters.
HFONT CreateFontA(int32_t height, int32_t width, int32_t escapement, int32_t orientation, int32_t weight,
                  DWORD italic, DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                  DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, const char* faceName);
HFONT CreateFontIndirectA(const LOGFONTA* font);

// Metrics of the selected font: tmHeight = tmAscent + tmDescent; a positive font height is this
// cell height, a negative one the em height. 0 when no font file can be found for it.
BOOL GetTextMetricsA(HDC dc, TEXTMETRICA* metrics);

// A, B, C of each code first..last of the selected font: A = left bearing, B = black-box width,
// C = advance - A - B. 0 when last < first or no font file can be found.
BOOL GetCharABCWidthsA(HDC dc, UINT first, UINT last, ABC* widths);
// The same for UTF-16 characters.
BOOL GetCharABCWidthsW(HDC dc, UINT first, UINT last, ABC* widths);

// The glyph of a character of the selected font, transformed by matrix (null = identity).
// GGO_METRICS fills metrics and returns 0. GGO_NATIVE fills metrics and, with size 0 or a null
// buffer, returns the bytes the outline needs; otherwise writes the outline (TTPOLYGONHEADER
// contours of TTPOLYCURVE records, 16.16 pixels, y up from the baseline) and returns its size.
// A glyph without contours (a blank) needs 0 bytes. GDI_ERROR for another format, a buffer too
// small, or no font file.
DWORD GetGlyphOutlineA(HDC dc, UINT ch, UINT format, GLYPHMETRICS* metrics, DWORD size, void* buffer,
                       const MAT2* matrix);
DWORD GetGlyphOutlineW(HDC dc, UINT ch, UINT format, GLYPHMETRICS* metrics, DWORD size, void* buffer,
                       const MAT2* matrix);
