// A logical font made real (internal to platform/gdi): the font file fontconfig chose for it,
// its FreeType face, the scale from font units to pixels and the metrics; and the conversion of a
// glyph into native outline records.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/gdi/font_records.h"

struct FT_FaceRec_;

namespace gdi {

struct RealizedFont {
    FT_FaceRec_* face = nullptr; // shared by every font of the same file, never freed
    std::string file;
    std::string family;
    double scaleY = 1.0; // pixels per font unit
    double scaleX = 1.0;
    double slant = 0.0;   // shear added when an italic face is missing
    int32_t embolden = 0; // font units added when a bold face is missing
    TEXTMETRICA metrics{};

    // The untransformed glyphs built so far, by character (and whether they were asked with the
    // identity matrix or none): the text drawing asks for each character's outline twice, its
    // size and then its bytes, and for the same characters label after label.
    struct Glyph {
        bool built = false;
        GLYPHMETRICS metrics{};
        std::vector<uint8_t> outline;
    };
    std::unordered_map<uint64_t, Glyph> glyphs;

    // The weight and slant asked for, which the fonts standing in for missing glyphs follow.
    int32_t weight = 400;
    bool italic = false;
    // Fonts that draw the characters this one lacks, by file and index, scaled to this font's em;
    // made on first need.
    mutable std::map<std::pair<std::string, int>, std::shared_ptr<RealizedFont>> fallbacks;
};

// The font file and scale of a logical font; nullptr when fontconfig or FreeType find none.
std::shared_ptr<RealizedFont> RealizeFont(const LOGFONTA& logFont);

// The font that stands in for font where it has no glyph for ch: an installed font that has one,
// chosen by fontconfig as alike as it can (family, weight, slant), at the same em size and
// slant. nullptr when no installed font has the character.
const RealizedFont* FallbackFont(const RealizedFont& font, char32_t ch);

// The glyph of a Unicode character, from the fallback font where the font itself lacks it: metrics always,
// the native outline records into outline when it is not null. False when the glyph cannot be loaded.
bool BuildGlyph(const RealizedFont& font, char32_t ch, const MAT2* matrix, GLYPHMETRICS& metrics,
                std::vector<uint8_t>* outline);

} // namespace gdi
