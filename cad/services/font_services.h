// The font and glyph functions the CAD engine calls in the program for its UTF-16 texts: each
// converts the characters to the ANSI code page (Windows-1252) and calls the platform's A form,
// passing its result and failures back unchanged; a character the code page lacks goes to the W
// form as itself, so that a text shows what it holds. Arguments by value, as the engine passes
// them.
#pragma once

#include <cstdint>

#include "platform/gdi/font_records.h"

// The longest face name the engine passes (its text state holds 64 UTF-16 characters).
inline constexpr int32_t kCADFaceNameMax = 64;

// CreateFontA with the first 13 arguments as given and the face name (NUL-terminated, or cut at
// kCADFaceNameMax characters) converted to Windows-1252; characters outside it become '?'.
HFONT CADCreateFont(int32_t height, int32_t width, int32_t escapement, int32_t orientation, int32_t weight,
                    DWORD italic, DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                    DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, const char16_t* faceName);

// GetCharABCWidthsA for the ANSI codes of first and last (one ABC per code from first to last);
// GetCharABCWidthsW for one character outside the code page.
BOOL CADGetCharABCWidths(HDC dc, char16_t first, char16_t last, ABC* widths);

// GetGlyphOutlineA for the ANSI code of ch; GetGlyphOutlineW for a character outside it.
DWORD CADGetGlyphOutline(HDC dc, char16_t ch, UINT format, GLYPHMETRICS* metrics, DWORD size, void* buffer,
                         const MAT2* matrix);
