// What a style record may hold: the values the style dialogs take, checked the same where a dialog
// makes a record and where one is read from a file (a document, a module template, a style file,
// an exchange file, the clipboard). A value that fails would draw nothing, overflow a size or end
// the program; the reader gives it the value a new record takes, the dialog refuses it.
#pragma once

#include <cstdint>

struct RecordStileLinea;
struct RecordStilePunto;
struct RecordStileQuota;
struct RecordStileTesto;
struct RecordStileTratteggio;

// A size of a style in metres (a text height, a dimension size): above 0 and at most
// kMaxStyleSize. Sizes are multiplied by view scales and by the factors of the style's parts;
// the bound keeps every such product, and its square, a finite number.
inline constexpr double kMaxStyleSize = 1e100;
bool IsStyleSizeAccepted(double metres);

// The text style values the panel keeps, in the record's own steps: width factor 1-250 hundredths
// (0.01-2.5), deformation and spacing factors 0-250 hundredths each way (-2.5-2.5), stroke 0-250
// steps of 0.025 % of the height (0-6.25 %), a face name of 0-64 units.
inline constexpr int32_t kMaxTextFactorStep = 250;
inline constexpr int32_t kMaxTextStrokeStep = 250;
inline constexpr double kTextFactorStep = 0.01;
inline constexpr double kTextStrokeStep = 0.025;

// The values of a text style, in the order the checks take them.
enum class TextStyleValue : int32_t {
    None = 0,
    Height,
    WidthFactor,
    Deformation,
    SpacingB,
    SpacingH,
    Stroke,
    Face,
};
// The first value of record the panel would not keep; None when it keeps every one.
TextStyleValue DamagedTextValue(const RecordStileTesto& record);
// Gives every value of record that fails the one a new text style takes (InitStileTesto), the rest
// stays. True when any was reset.
bool ResetDamagedTextStyle(RecordStileTesto& record);

// What ResetDamagedDimensionStyle reset (bits).
inline constexpr int32_t kQuotaUnitaRipristinate = 1;  // its linear or angle unit record
inline constexpr int32_t kQuotaValoriRipristinati = 2; // any other value, its text style's too
// A dimension style whole: its size, kind and end symbols, its text style, the tolerance limits
// and its unit records (IsLinearUnitSound, IsDimensionAngleUnitSound). Every value that fails
// gives way to the one a new dimension style takes (InitStileQuota).
int32_t ResetDamagedDimensionStyle(RecordStileQuota& record);

// A line style: a pattern type 1 (continuous) to 5, a width of 0 or more and a dash cycle above 0
// (a continuous line keeps any cycle of 0 or more), both at most kMaxStyleSize.
inline constexpr int32_t kTipiLinea = 5;
bool IsLineWidthAccepted(double width);
bool IsLinePatternAccepted(int32_t type, double length);
// Gives every value of record that fails the one a new line style takes (InitStileLinea).
bool ResetDamagedLineStyle(RecordStileLinea& record);

// A point style: a size (IsStyleSizeAccepted), one of the kNumeroSimboliPunto symbols, a line
// width of 0-250 steps of 0.05 % of the size (0-12.5 %), proportions of 0-250.
inline constexpr int32_t kNumeroSimboliPunto = 15;
inline constexpr int32_t kMaxPointStep = 250;
bool ResetDamagedPointStyle(RecordStilePunto& record);

// A fill style: its pattern size (IsStyleSizeAccepted) and at least one hatch family; each family
// in use holds numbers, and its lines move on from one to the next (IsHatchStepAccepted). A family
// that fails gives way to the one a new style takes (InitFamigliaTratteggio).
inline constexpr double kMinPassoTratteggio = 0.000001;
// The step (x, y) of a family's lines drawn at an inclination in radians: how far one line lies
// from the next across them, which must not vanish (the hatch would draw the same line forever).
bool IsHatchStepAccepted(double x, double y, double radians);
bool ResetDamagedFillStyle(RecordStileTratteggio& record);
