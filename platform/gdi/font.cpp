// Fonts: logical fonts, their resolution by fontconfig to a font file opened with FreeType, text
// metrics, ABC widths and the glyph-outline calls.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <tuple>

#include "platform/core/codepage.h"
#include "platform/gdi/font_face.h"
#include "platform/gdi/gdi_font.h"
#include "platform/gdi/handle_table.h"

// fontconfig keeps blocks of its parsed configuration for the life of the process; under the
// leak checker of sanitizer builds they are not faults of ours. Weak, so that another library
// of the programs may bring the same list.
#if defined(__SANITIZE_ADDRESS__)
#define SUITE_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SUITE_LEAK_CHECKED 1
#endif
#endif
#ifdef SUITE_LEAK_CHECKED
extern "C" __attribute__((weak)) const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
#endif

namespace gdi {
namespace {

// Shear of a synthesised italic, as the usual oblique slant of 12 degrees.
constexpr double kObliqueSlant = 0.2126;

FT_Library Library() {
    static FT_Library library = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) l = nullptr;
        return l;
    }();
    return library;
}

// Faces by file and index, opened once for the life of the program.
FT_Face OpenFace(const std::string& file, int index) {
    static std::map<std::pair<std::string, int>, FT_Face> faces;
    const auto key = std::make_pair(file, index);
    const auto found = faces.find(key);
    if (found != faces.end()) return found->second;
    FT_Face face = nullptr;
    if (!Library() || FT_New_Face(Library(), file.c_str(), index, &face) != 0) face = nullptr;
    if (face && FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0)
        FT_Select_Charmap(face, FT_ENCODING_MS_SYMBOL);
    if (face && !FT_IS_SCALABLE(face)) {
        FT_Done_Face(face);
        face = nullptr;
    }
    faces[key] = face;
    return face;
}

struct Match {
    std::string file;
    int index = 0;
    std::string family;
    int weight = FC_WEIGHT_REGULAR;
    int slant = FC_SLANT_ROMAN;
};

// The installed scalable font fontconfig chooses for a family, weight and slant, and when ch is
// not 0 one that has that character: the character set then weighs more than the family in the
// match, the best font that has the character wins and the family decides among those.
Match FindMatch(const std::string& family, int32_t weight, bool italic, char32_t ch) {
    Match match;
    if (!FcInit()) return match;
    FcPattern* pattern = FcPatternCreate();
    FcCharSet* wanted = nullptr;
    if (ch != 0) {
        wanted = FcCharSetCreate();
        FcCharSetAddChar(wanted, ch);
        FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
    }
    const char* name = family.empty() ? (ch != 0 ? nullptr : "sans-serif") : family.c_str();
    if (name) FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name));
    FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight <= 0 ? FW_NORMAL : weight));
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    if (FcPattern* best = FcFontMatch(nullptr, pattern, &result)) {
        FcCharSet* has = nullptr;
        FcChar8* file = nullptr;
        FcChar8* found = nullptr;
        // The best match may still lack the character when no installed font has it.
        const bool hasChar = ch == 0 || (FcPatternGetCharSet(best, FC_CHARSET, 0, &has) == FcResultMatch &&
                                         FcCharSetHasChar(has, ch));
        if (hasChar && FcPatternGetString(best, FC_FILE, 0, &file) == FcResultMatch) {
            match.file = reinterpret_cast<const char*>(file);
            FcPatternGetInteger(best, FC_INDEX, 0, &match.index);
            if (FcPatternGetString(best, FC_FAMILY, 0, &found) == FcResultMatch)
                match.family = reinterpret_cast<const char*>(found);
            FcPatternGetInteger(best, FC_WEIGHT, 0, &match.weight);
            FcPatternGetInteger(best, FC_SLANT, 0, &match.slant);
        }
        FcPatternDestroy(best);
    }
    if (wanted) FcCharSetDestroy(wanted);
    FcPatternDestroy(pattern);
    return match;
}

// The installed scalable font fontconfig chooses for a character that a family lacks, as like
// the family, weight and slant as the fonts that have the character allow; ch 0 asks for the
// family's own font (cached).
const Match* MatchFallback(const std::string& family, int32_t weight, bool italic, char32_t ch) {
    static std::map<std::tuple<std::string, int32_t, bool, char32_t>, Match> matches;
    const auto key = std::make_tuple(family, weight, italic, ch);
    auto found = matches.find(key);
    if (found == matches.end()) found = matches.emplace(key, FindMatch(family, weight, italic, ch)).first;
    return found->second.file.empty() ? nullptr : &found->second;
}

// The installed scalable font for a family, weight and slant (cached).
const Match* MatchFont(const std::string& family, int32_t weight, bool italic) {
    return MatchFallback(family, weight, italic, 0);
}

int32_t Round(double v) {
    return static_cast<int32_t>(std::lround(v));
}

void FillMetrics(RealizedFont& font, const LOGFONTA& lf) {
    FT_Face face = font.face;
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
    double ascent = face->ascender;
    double descent = -static_cast<double>(face->descender);
    if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
        ascent = os2->usWinAscent;
        descent = os2->usWinDescent;
    }
    if (ascent + descent <= 0) {
        ascent = face->units_per_EM * 0.8;
        descent = face->units_per_EM * 0.2;
    }
    // A positive height is the cell (ascent + descent), a negative one the em; 0 a cell of 16.
    const int32_t height = lf.lfHeight == 0 ? 16 : lf.lfHeight;
    font.scaleY =
        height > 0 ? height / (ascent + descent) : -static_cast<double>(height) / face->units_per_EM;
    const double average = os2 && os2->version != 0xFFFF && os2->xAvgCharWidth > 0
                               ? os2->xAvgCharWidth
                               : face->max_advance_width / 2.0;
    // A width stretches the glyphs so that the average character is that wide.
    font.scaleX = lf.lfWidth > 0 && average > 0 ? lf.lfWidth / average : font.scaleY;

    TEXTMETRICA& tm = font.metrics;
    tm = TEXTMETRICA{};
    tm.tmAscent = Round(ascent * font.scaleY);
    tm.tmDescent = Round(descent * font.scaleY);
    tm.tmHeight = tm.tmAscent + tm.tmDescent;
    tm.tmInternalLeading = std::max(0, tm.tmHeight - Round(face->units_per_EM * font.scaleY));
    if (hhea) {
        const double gap = hhea->Line_Gap - ((ascent + descent) - (hhea->Ascender - hhea->Descender));
        tm.tmExternalLeading = std::max(0, Round(gap * font.scaleY));
    }
    tm.tmAveCharWidth = Round(average * font.scaleX);
    tm.tmMaxCharWidth = Round(face->max_advance_width * font.scaleX);
    tm.tmWeight = lf.lfWeight <= 0 ? FW_NORMAL : lf.lfWeight;
    tm.tmDigitizedAspectX = 96;
    tm.tmDigitizedAspectY = 96;
    tm.tmFirstChar = 0x20;
    tm.tmLastChar = 0xFF;
    tm.tmDefaultChar = 0x1F;
    tm.tmBreakChar = 0x20;
    tm.tmItalic = lf.lfItalic ? 1 : 0;
    tm.tmUnderlined = lf.lfUnderline ? 1 : 0;
    tm.tmStruckOut = lf.lfStrikeOut ? 1 : 0;
    tm.tmPitchAndFamily = TMPF_VECTOR | TMPF_TRUETYPE | (FT_IS_FIXED_WIDTH(face) ? 0 : TMPF_FIXED_PITCH);
    tm.tmCharSet = static_cast<uint8_t>(ANSI_CHARSET);
}

// Realized fonts kept, and glyphs kept per font (at most some tens of megabytes in all): beyond
// them the kept ones are let go and keeping starts again.
constexpr size_t kMaxFontiTenuti = 32;
constexpr size_t kMaxGlifiTenuti = 1024;

// The realized font of a logical font, shared by every font object made from the same record:
// a drawing's labels each make a font of their own, mostly the same one, and a realized font
// keeps the glyphs it has built. The face name counts up to its end, not the bytes after it.
std::shared_ptr<RealizedFont> SharedRealizedFont(const LOGFONTA& logFont) {
    static std::map<std::string, std::shared_ptr<RealizedFont>> fonts;
    LOGFONTA normal = logFont;
    const size_t length = strnlen(normal.lfFaceName, LF_FACESIZE);
    std::memset(normal.lfFaceName + length, 0, LF_FACESIZE - length);
    std::string key(reinterpret_cast<const char*>(&normal), sizeof normal);
    if (const auto found = fonts.find(key); found != fonts.end()) return found->second;
    auto font = RealizeFont(logFont);
    if (!font) return nullptr;
    if (fonts.size() >= kMaxFontiTenuti) fonts.clear();
    fonts.emplace(std::move(key), font);
    return font;
}

// The realized font of the context's selected font, made on first use.
std::shared_ptr<RealizedFont> SelectedFont(HDC dc) {
    auto object = FindDc(dc);
    if (!object || !object->state.font) return nullptr;
    FontObject& font = *object->state.font;
    if (!font.realized) font.realized = SharedRealizedFont(font.logFont);
    return font.realized;
}

// The glyph's metrics, and its outline records when outline is not null. The untransformed
// glyphs (no matrix or the identity) are built once per font and kept; others are built anew.
bool GlyphOf(RealizedFont& font, char32_t ch, const MAT2* matrix, GLYPHMETRICS& metrics,
             const std::vector<uint8_t>** outline) {
    static const MAT2 kIdentity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
    if (matrix && std::memcmp(matrix, &kIdentity, sizeof kIdentity) != 0) {
        thread_local std::vector<uint8_t> built;
        if (!BuildGlyph(font, ch, matrix, metrics, outline ? &built : nullptr)) return false;
        if (outline) *outline = &built;
        return true;
    }
    const uint64_t key = (uint64_t{ch} << 1) | (matrix ? 1u : 0u);
    auto found = font.glyphs.find(key);
    if (found == font.glyphs.end()) {
        if (font.glyphs.size() >= kMaxGlifiTenuti) font.glyphs.clear();
        RealizedFont::Glyph glyph;
        glyph.built = BuildGlyph(font, ch, matrix, glyph.metrics, &glyph.outline);
        found = font.glyphs.emplace(key, std::move(glyph)).first;
    }
    if (!found->second.built) return false;
    metrics = found->second.metrics;
    if (outline) *outline = &found->second.outline;
    return true;
}

char32_t AnsiCode(UINT code) {
    return code <= 0xFF ? platform::AnsiToUnicode(static_cast<unsigned char>(code)) : code;
}

BOOL AbcWidths(HDC dc, UINT first, UINT last, ABC* widths, bool ansi) {
    if (!widths || last < first || (ansi && last > 0xFF) || last - first > 0xFFFF) return 0;
    auto font = SelectedFont(dc);
    if (!font) return 0;
    for (UINT code = first; code <= last; ++code) {
        GLYPHMETRICS gm{};
        if (!GlyphOf(*font, ansi ? AnsiCode(code) : code, nullptr, gm, nullptr)) return 0;
        ABC& abc = widths[code - first];
        abc.abcA = gm.gmptGlyphOrigin.x;
        abc.abcB = static_cast<int32_t>(gm.gmBlackBoxX);
        abc.abcC = gm.gmCellIncX - abc.abcA - abc.abcB;
    }
    return 1;
}

DWORD GlyphOutline(HDC dc, char32_t ch, UINT format, GLYPHMETRICS* metrics, DWORD size, void* buffer,
                   const MAT2* matrix) {
    if (format != GGO_METRICS && format != GGO_NATIVE) return GDI_ERROR;
    auto font = SelectedFont(dc);
    if (!font) return GDI_ERROR;
    GLYPHMETRICS gm{};
    const std::vector<uint8_t>* outline = nullptr;
    if (!GlyphOf(*font, ch, matrix, gm, format == GGO_NATIVE ? &outline : nullptr)) return GDI_ERROR;
    if (metrics) *metrics = gm;
    if (format == GGO_METRICS) return 0;
    const auto needed = static_cast<DWORD>(outline->size());
    if (size == 0 || buffer == nullptr) return needed;
    if (size < needed) return GDI_ERROR;
    if (needed > 0) std::memcpy(buffer, outline->data(), needed); // a blank has no outline bytes
    return needed;
}

} // namespace

const RealizedFont* FallbackFont(const RealizedFont& font, char32_t ch) {
    if (!font.face || font.face->units_per_EM == 0) return nullptr;
    const Match* match = MatchFallback(font.family, font.weight, font.italic, ch);
    if (!match || match->file == font.file) return nullptr;
    const auto key = std::make_pair(match->file, match->index);
    if (const auto found = font.fallbacks.find(key); found != font.fallbacks.end())
        return found->second.get();
    FT_Face ftFace = OpenFace(match->file, match->index);
    if (!ftFace || ftFace->units_per_EM == 0) {
        font.fallbacks[key] = nullptr;
        return nullptr;
    }
    // The same em in pixels as the font it stands in for, so that its characters sit in the line
    // at the size of their neighbours.
    const double units = static_cast<double>(font.face->units_per_EM) / ftFace->units_per_EM;
    auto fallback = std::make_shared<RealizedFont>();
    fallback->face = ftFace;
    fallback->file = match->file;
    fallback->family = match->family;
    fallback->scaleX = font.scaleX * units;
    fallback->scaleY = font.scaleY * units;
    fallback->slant = font.italic && match->slant == FC_SLANT_ROMAN ? kObliqueSlant : 0.0;
    fallback->embolden =
        font.weight >= 600 && match->weight < FC_WEIGHT_DEMIBOLD ? ftFace->units_per_EM / 32 : 0;
    fallback->metrics = font.metrics;
    fallback->weight = font.weight;
    fallback->italic = font.italic;
    const RealizedFont* made = fallback.get();
    font.fallbacks[key] = std::move(fallback);
    return made;
}

std::shared_ptr<RealizedFont> RealizeFont(const LOGFONTA& logFont) {
    char face[LF_FACESIZE] = {};
    std::memcpy(face, logFont.lfFaceName, LF_FACESIZE - 1);
    const std::string family = platform::Utf16ToUtf8(platform::AnsiToUtf16(face));
    const bool italic = logFont.lfItalic != 0;
    const int32_t weight = logFont.lfWeight <= 0 ? FW_NORMAL : std::min(logFont.lfWeight, 1000);
    const Match* match = MatchFont(family, weight, italic);
    if (!match) return nullptr;
    FT_Face ftFace = OpenFace(match->file, match->index);
    if (!ftFace) return nullptr;
    auto font = std::make_shared<RealizedFont>();
    font->face = ftFace;
    font->file = match->file;
    font->family = match->family;
    if (italic && match->slant == FC_SLANT_ROMAN) font->slant = kObliqueSlant;
    if (weight >= 600 && match->weight < FC_WEIGHT_DEMIBOLD) font->embolden = ftFace->units_per_EM / 32;
    font->weight = weight;
    font->italic = italic;
    FillMetrics(*font, logFont);
    return font;
}

} // namespace gdi

HFONT CreateFontIndirectA(const LOGFONTA* font) {
    if (!font) return 0;
    auto object = std::make_shared<gdi::FontObject>();
    object->logFont = *font;
    object->logFont.lfFaceName[LF_FACESIZE - 1] = 0;
    return gdi::AddObject(std::move(object));
}

HFONT CreateFontA(int32_t height, int32_t width, int32_t escapement, int32_t orientation, int32_t weight,
                  DWORD italic, DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                  DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, const char* faceName) {
    LOGFONTA lf{};
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    lf.lfItalic = static_cast<uint8_t>(italic != 0);
    lf.lfUnderline = static_cast<uint8_t>(underline != 0);
    lf.lfStrikeOut = static_cast<uint8_t>(strikeOut != 0);
    lf.lfCharSet = static_cast<uint8_t>(charSet);
    lf.lfOutPrecision = static_cast<uint8_t>(outPrecision);
    lf.lfClipPrecision = static_cast<uint8_t>(clipPrecision);
    lf.lfQuality = static_cast<uint8_t>(quality);
    lf.lfPitchAndFamily = static_cast<uint8_t>(pitchAndFamily);
    if (faceName) {
        for (int32_t i = 0; i < LF_FACESIZE - 1 && faceName[i] != 0; ++i)
            lf.lfFaceName[i] = faceName[i];
    }
    return CreateFontIndirectA(&lf);
}

BOOL GetTextMetricsA(HDC dc, TEXTMETRICA* metrics) {
    if (!metrics) return 0;
    auto font = gdi::SelectedFont(dc);
    if (!font) return 0;
    *metrics = font->metrics;
    return 1;
}

BOOL GetCharABCWidthsA(HDC dc, UINT first, UINT last, ABC* widths) {
    return gdi::AbcWidths(dc, first, last, widths, true);
}

BOOL GetCharABCWidthsW(HDC dc, UINT first, UINT last, ABC* widths) {
    return gdi::AbcWidths(dc, first, last, widths, false);
}

DWORD GetGlyphOutlineA(HDC dc, UINT ch, UINT format, GLYPHMETRICS* metrics, DWORD size, void* buffer,
                       const MAT2* matrix) {
    if (ch > 0xFF) return GDI_ERROR;
    return gdi::GlyphOutline(dc, gdi::AnsiCode(ch), format, metrics, size, buffer, matrix);
}

DWORD GetGlyphOutlineW(HDC dc, UINT ch, UINT format, GLYPHMETRICS* metrics, DWORD size, void* buffer,
                       const MAT2* matrix) {
    return gdi::GlyphOutline(dc, ch, format, metrics, size, buffer, matrix);
}
