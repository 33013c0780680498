// Metrics of a TrueType font measured as a font of cell height 16384 logical units: the text
// metrics, the typographic ascent and the A and C widths of characters, taken from the font file
// that fontconfig resolves for the face name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The cell height of the measuring font, in its logical units.
inline constexpr double kMeasureCellHeight = 16384.0;

struct FontMeasure {
    double height = 0.0;     // cell height (ascent + descent)
    double ascent = 0.0;     // cell ascent above the base line
    double descent = 0.0;    // cell descent below the base line
    double typoAscent = 0.0; // typographic ascent
    double firstA = 0.0;     // A width (left bearing) of the first character
    double lastC = 0.0;      // C width (right bearing) of the last character
};

// Measures face (Windows-1252, may be empty) in the given weight and slant; text gives the first
// and last character (Windows-1252), may be null. A face that is not installed is replaced by
// the font fontconfig chooses for it; without any usable font the metrics of a common sans-serif
// face are returned. Always fills out.
void MeasureFont(const char* face, bool bold, bool italic, const char* text, FontMeasure& out);

// The advance widths of the characters of text (Windows-1252) summed, in the units of the cell of
// kMeasureCellHeight that MeasureFont measures in: how far the text runs in that font.
double MeasureAdvance(const char* face, bool bold, bool italic, const char* text);

// The family names (UTF-8) of the installed TrueType fonts, each once, in the order fontconfig
// lists them.
std::vector<std::string> InstalledOutlineFamilies();

// The face (Windows-1252) of a TrueType font file that a style names without naming its face
// ("arial.ttf", "C:\\Fonts\\TIMESBD.TTF"): the family of the installed font of that file name
// (compared without case), else the face of a font file that comes with every system of the kind
// the files are written on ("Arial" for arial.ttf, arialbd.ttf and the rest of its files), else
// the file's name without its extension.
std::string FaceOfFontFile(const char* file);
