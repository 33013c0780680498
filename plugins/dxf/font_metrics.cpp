// Font metrics through fontconfig and FreeType, in the units of a 16384-unit cell.
#include "plugins/dxf/font_metrics.h"

#include <cctype>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include "platform/core/codepage.h"
#include "plugins/dxf/text_escapes.h"

namespace {

constexpr double kCellHeight = kMeasureCellHeight;

// Metrics of a common sans-serif face in font units (em 2048), used when no font can be loaded.
constexpr double kFallbackWinAscent = 1854.0;
constexpr double kFallbackWinDescent = 434.0;
constexpr double kFallbackTypoAscent = 1491.0;

void CharacterBearings(FT_Face face, unsigned char ch, double& a, double& c, double& advance);
void CodeBearings(FT_Face face, uint32_t code, double& a, double& c, double& advance);

// What one face, weight and slant measures, kept for the life of the library: a conversion
// measures the same few fonts for every text it places, and the bearings of a character once.
struct FaceMetrics {
    FT_Face face = nullptr;
    double winAscent = kFallbackWinAscent;
    double winDescent = kFallbackWinDescent;
    double typoAscent = kFallbackTypoAscent;
    bool measured[256] = {};
    double a[256] = {};
    double c[256] = {};
    double advance[256] = {};

    void Measure(unsigned char ch) {
        if (!measured[ch]) {
            CharacterBearings(face, ch, a[ch], c[ch], advance[ch]);
            measured[ch] = true;
        }
    }
    void Bearings(unsigned char ch, double& left, double& right) {
        Measure(ch);
        left = a[ch];
        right = c[ch];
    }
    double Advance(unsigned char ch) {
        Measure(ch);
        return advance[ch];
    }
    // The character at text[at], an escape (text_escapes.h) taken for the character it stands for.
    void Bearings(const std::string& text, size_t at, double& left, double& right) {
        if (CharacterBytes(text, at) == 1) return Bearings(static_cast<unsigned char>(text[at]), left, right);
        double width = 0.0;
        CodeBearings(face, CharacterCode(text, at), left, right, width);
    }
    double Advance(const std::string& text, size_t at) {
        if (CharacterBytes(text, at) == 1) return Advance(static_cast<unsigned char>(text[at]));
        double left = 0.0, right = 0.0, width = 0.0;
        CodeBearings(face, CharacterCode(text, at), left, right, width);
        return width;
    }
};

// FreeType and fontconfig for the life of the library. Faces stay open: a conversion measures
// the same few fonts for every text it places. Everything is released at unload, so leak checkers
// see no memory held by the font libraries.
class FontLibraries {
  public:
    static FontLibraries& Get() {
        static FontLibraries libraries;
        return libraries;
    }
    FT_Library Library() const { return library_; }
    std::map<std::string, FT_Face>& Faces() { return faces_; }
    // By face name (Windows-1252), weight and slant.
    std::map<std::string, std::unique_ptr<FaceMetrics>>& Metrics() { return metrics_; }

  private:
    FontLibraries() {
        fontconfig_ = FcInit() != FcFalse;
        if (FT_Init_FreeType(&library_) != 0) library_ = nullptr;
    }
    ~FontLibraries() {
        for (auto& entry : faces_)
            if (entry.second != nullptr) FT_Done_Face(entry.second);
        if (library_ != nullptr) FT_Done_FreeType(library_);
        if (fontconfig_) FcFini();
    }
    FT_Library library_ = nullptr;
    bool fontconfig_ = false;
    std::map<std::string, FT_Face> faces_;
    std::map<std::string, std::unique_ptr<FaceMetrics>> metrics_;
};

// The font file and face index fontconfig chooses for a face, weight and slant.
bool ResolveFont(const std::string& family, bool bold, bool italic, std::string& file, int& index) {
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr) return false;
    if (!family.empty())
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // Only TrueType outlines are measured, as the text placement expects.
    FcPatternAddString(pattern, FC_FONTFORMAT, reinterpret_cast<const FcChar8*>("TrueType"));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (match == nullptr) return false;
    FcChar8* path = nullptr;
    bool found = FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path != nullptr;
    if (found) {
        file = reinterpret_cast<const char*>(path);
        if (FcPatternGetInteger(match, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
    }
    FcPatternDestroy(match);
    return found;
}

FT_Face OpenFace(const std::string& family, bool bold, bool italic) {
    FontLibraries& libraries = FontLibraries::Get();
    std::map<std::string, FT_Face>& faces = libraries.Faces();
    std::string key = family + (bold ? "|b" : "|") + (italic ? "i" : "");
    auto found = faces.find(key);
    if (found != faces.end()) return found->second;
    FT_Face face = nullptr;
    std::string file;
    int index = 0;
    if (libraries.Library() != nullptr && ResolveFont(family, bold, italic, file, index)) {
        if (FT_New_Face(libraries.Library(), file.c_str(), index, &face) != 0) face = nullptr;
    }
    faces.emplace(key, face);
    return face;
}

// A and C widths and the advance of one Windows-1252 character in font units.
void CharacterBearings(FT_Face face, unsigned char ch, double& a, double& c, double& advance) {
    CodeBearings(face, platform::AnsiToUnicode(ch), a, c, advance);
}

// The same of a Unicode character.
void CodeBearings(FT_Face face, uint32_t code, double& a, double& c, double& advance) {
    a = 0.0;
    c = 0.0;
    advance = 0.0;
    FT_UInt glyph = FT_Get_Char_Index(face, code);
    if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0) return;
    const FT_Glyph_Metrics& metrics = face->glyph->metrics;
    a = static_cast<double>(metrics.horiBearingX);
    c = static_cast<double>(metrics.horiAdvance - metrics.horiBearingX - metrics.width);
    advance = static_cast<double>(metrics.horiAdvance);
}

} // namespace

namespace {

FaceMetrics& MetricsOf(const char* face, bool bold, bool italic) {
    auto& known = FontLibraries::Get().Metrics();
    std::string key = face != nullptr ? face : "";
    key += bold ? "|b" : "|";
    key += italic ? "i" : "";
    auto found = known.find(key);
    if (found != known.end()) return *found->second;
    auto metrics = std::make_unique<FaceMetrics>();
    std::string family = platform::Utf16ToUtf8(platform::AnsiToUtf16(face != nullptr ? face : ""));
    FT_Face ftFace = OpenFace(family, bold, italic);
    metrics->face = ftFace;
    if (ftFace != nullptr) {
        auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(ftFace, FT_SFNT_OS2));
        if (os2 != nullptr && os2->usWinAscent + os2->usWinDescent > 0) {
            metrics->winAscent = os2->usWinAscent;
            metrics->winDescent = os2->usWinDescent;
            metrics->typoAscent = os2->sTypoAscender;
        } else if (ftFace->ascender - ftFace->descender > 0) {
            metrics->winAscent = ftFace->ascender;
            metrics->winDescent = -ftFace->descender;
            metrics->typoAscent = ftFace->ascender;
        }
    }
    return *known.emplace(std::move(key), std::move(metrics)).first->second;
}

} // namespace

void MeasureFont(const char* face, bool bold, bool italic, const char* text, FontMeasure& out) {
    FaceMetrics& metrics = MetricsOf(face, bold, italic);
    const double winAscent = metrics.winAscent;
    const double winDescent = metrics.winDescent;
    const double typoAscent = metrics.typoAscent;
    // A font asked for by a positive height fills the cell (ascent + descent) with it.
    double scale = kCellHeight / (winAscent + winDescent);
    out.height = kCellHeight;
    out.ascent = winAscent * scale;
    out.descent = winDescent * scale;
    out.typoAscent = typoAscent > 0.0 ? typoAscent * scale : out.ascent;
    out.firstA = 0.0;
    out.lastC = 0.0;
    if (metrics.face != nullptr && text != nullptr && text[0] != '\0') {
        double a = 0.0;
        double c = 0.0;
        const std::string characters = text;
        metrics.Bearings(characters, 0, a, c);
        out.firstA = a * scale;
        size_t last = 0;
        for (size_t at = 0; at < characters.size(); at += CharacterBytes(characters, at))
            last = at;
        metrics.Bearings(characters, last, a, c);
        out.lastC = c * scale;
    }
}

double MeasureAdvance(const char* face, bool bold, bool italic, const char* text) {
    FaceMetrics& metrics = MetricsOf(face, bold, italic);
    const double scale = kCellHeight / (metrics.winAscent + metrics.winDescent);
    double sum = 0.0;
    if (text == nullptr) return sum;
    const std::string characters = text;
    if (metrics.face == nullptr) {
        // Without a font every character is taken as wide as the common face's capital letters.
        return static_cast<double>(CharacterCount(characters)) * kFallbackTypoAscent * scale;
    }
    for (size_t at = 0; at < characters.size(); at += CharacterBytes(characters, at))
        sum += metrics.Advance(characters, at);
    return sum * scale;
}

std::vector<std::string> InstalledOutlineFamilies() {
    FontLibraries::Get();
    std::vector<std::string> families;
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FONTFORMAT, nullptr);
    FcFontSet* set =
        pattern != nullptr && objects != nullptr ? FcFontList(nullptr, pattern, objects) : nullptr;
    for (int i = 0; set != nullptr && i < set->nfont; ++i) {
        FcChar8* format = nullptr;
        FcChar8* family = nullptr;
        if (FcPatternGetString(set->fonts[i], FC_FONTFORMAT, 0, &format) != FcResultMatch ||
            std::strcmp(reinterpret_cast<const char*>(format), "TrueType") != 0 ||
            FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family) != FcResultMatch)
            continue;
        std::string name = reinterpret_cast<const char*>(family);
        bool known = false;
        for (const std::string& other : families)
            known = known || other == name;
        if (!known) families.push_back(std::move(name));
    }
    if (set != nullptr) FcFontSetDestroy(set);
    if (objects != nullptr) FcObjectSetDestroy(objects);
    if (pattern != nullptr) FcPatternDestroy(pattern);
    return families;
}

namespace {

// The faces of the font files that come with the systems DXF files are mostly written on, by the
// file's name without its extension, in lower case: the files of a face's bold and italic forms
// add a suffix (TrueTypeStyleSuffixes) to these.
constexpr std::pair<const char*, const char*> kSystemFontFiles[] = {
    {"arial", "Arial"},
    {"ariblk", "Arial Black"},
    {"arialn", "Arial Narrow"},
    {"times", "Times New Roman"},
    {"cour", "Courier New"},
    {"verdana", "Verdana"},
    {"tahoma", "Tahoma"},
    {"georgia", "Georgia"},
    {"trebuc", "Trebuchet MS"},
    {"comic", "Comic Sans MS"},
    {"calibri", "Calibri"},
    {"cambria", "Cambria"},
    {"candara", "Candara"},
    {"consola", "Consolas"},
    {"constan", "Constantia"},
    {"corbel", "Corbel"},
    {"segoeui", "Segoe UI"},
    {"lucon", "Lucida Console"},
    {"l_10646", "Lucida Sans Unicode"},
    {"micross", "Microsoft Sans Serif"},
    {"pala", "Palatino Linotype"},
    {"impact", "Impact"},
    {"gothic", "Century Gothic"},
    {"bookos", "Bookman Old Style"},
    {"gara", "Garamond"},
    {"framd", "Franklin Gothic Medium"},
    {"symbol", "Symbol"},
    {"wingding", "Wingdings"},
    {"webdings", "Webdings"},
};
constexpr const char* kTrueTypeStyleSuffixes[] = {"bi", "bd", "it", "z", "b", "i"};

std::string Lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

} // namespace

std::string FaceOfFontFile(const char* file) {
    std::string name = file != nullptr ? file : "";
    const size_t slash = name.find_last_of("/\\");
    if (slash != std::string::npos) name.erase(0, slash + 1);
    if (name.empty()) return name;
    const std::string lower = Lower(name);
    // An installed font of that file name.
    FontLibraries::Get();
    std::string found;
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FILE, nullptr);
    FcFontSet* set =
        pattern != nullptr && objects != nullptr ? FcFontList(nullptr, pattern, objects) : nullptr;
    for (int i = 0; set != nullptr && i < set->nfont && found.empty(); ++i) {
        FcChar8* path = nullptr;
        FcChar8* family = nullptr;
        if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &path) != FcResultMatch ||
            FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family) != FcResultMatch)
            continue;
        std::string base = reinterpret_cast<const char*>(path);
        const size_t at = base.find_last_of('/');
        if (at != std::string::npos) base.erase(0, at + 1);
        if (Lower(base) == lower)
            found = platform::Utf16ToAnsi(platform::Utf8ToUtf16(reinterpret_cast<const char*>(family)));
    }
    if (set != nullptr) FcFontSetDestroy(set);
    if (objects != nullptr) FcObjectSetDestroy(objects);
    if (pattern != nullptr) FcPatternDestroy(pattern);
    if (!found.empty()) return found;
    // A system's own font file, in any of its styles.
    const size_t dot = name.find_last_of('.');
    const std::string stem = Lower(dot != std::string::npos ? name.substr(0, dot) : name);
    auto known = [](const std::string& key) -> const char* {
        for (const auto& [file, face] : kSystemFontFiles)
            if (key == file) return face;
        return nullptr;
    };
    if (const char* face = known(stem)) return face;
    for (const char* suffix : kTrueTypeStyleSuffixes) {
        const size_t n = std::strlen(suffix);
        if (stem.size() > n && stem.compare(stem.size() - n, n, suffix) == 0)
            if (const char* face = known(stem.substr(0, stem.size() - n))) return face;
    }
    return dot != std::string::npos ? name.substr(0, dot) : name;
}
