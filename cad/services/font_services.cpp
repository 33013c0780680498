#include "cad/services/font_services.h"

#include <string>

#include "platform/core/codepage.h"
#include "platform/gdi/gdi_font.h"

HFONT CADCreateFont(int32_t height, int32_t width, int32_t escapement, int32_t orientation, int32_t weight,
                    DWORD italic, DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                    DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, const char16_t* faceName) {
    std::u16string face;
    if (faceName) {
        for (int32_t i = 0; i < kCADFaceNameMax && faceName[i] != 0; ++i)
            face.push_back(faceName[i]);
    }
    const std::string ansi = platform::Utf16ToAnsi(face);
    return CreateFontA(height, width, escapement, orientation, weight, italic, underline, strikeOut, charSet,
                       outPrecision, clipPrecision, quality, pitchAndFamily, ansi.c_str());
}

namespace {

// A character the ANSI code page has no code for: asked by its code, it would be drawn as "?".
bool OutsideCodePage(char16_t ch) {
    return ch != u'?' && platform::UnicodeToAnsi(ch) == '?';
}

} // namespace

BOOL CADGetCharABCWidths(HDC dc, char16_t first, char16_t last, ABC* widths) {
    // The texts keep every character typed; those the code page lacks are measured as themselves.
    if (first == last && OutsideCodePage(first)) return GetCharABCWidthsW(dc, first, last, widths);
    return GetCharABCWidthsA(dc, platform::UnicodeToAnsi(first), platform::UnicodeToAnsi(last), widths);
}

DWORD CADGetGlyphOutline(HDC dc, char16_t ch, UINT format, GLYPHMETRICS* metrics, DWORD size, void* buffer,
                         const MAT2* matrix) {
    if (OutsideCodePage(ch)) return GetGlyphOutlineW(dc, ch, format, metrics, size, buffer, matrix);
    return GetGlyphOutlineA(dc, platform::UnicodeToAnsi(ch), format, metrics, size, buffer, matrix);
}
