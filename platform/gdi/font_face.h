// A logical font made real (internal to platform/gdi): the font file fontconfig chose for it,
// its FreeType face, the scale from font units to pixels and the metrics; and the conversion of a
// glyph into native outline records.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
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
};

// The font file and scale of a logical font; nullptr when fontconfig or FreeType find none.
std::shared_ptr<RealizedFont> RealizeFont(const LOGFONTA& logFont);

// The glyph of a Unicode character: metrics always, the native outline records into outline
// when it is not null. False when the glyph cannot be loaded.
bool BuildGlyph(const RealizedFont& font, char32_t ch, const MAT2* matrix, GLYPHMETRICS& metrics,
                std::vector<uint8_t>* outline);

} // namespace gdi
