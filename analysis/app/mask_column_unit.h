// The unit of a mask column as the mask dialogs show it: the factor between stored and shown
// values, the unit label and the printf format of a shown real. The units menu of the shell
// installs the resolver of the user's units; without it only the plain codes are known (0 and the
// negative codes that give a format to a number without dimension), every other code shows the
// stored value unchanged.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace pxr::shell {

inline constexpr int32_t kTemperatureUnit = 1500; // the factor is an offset: shown = stored - factor

struct MaskColumnUnit {
    double factor = 1.0;
    std::string label;         // ANSI
    std::string format = "%f"; // one double conversion
};

using ColumnUnitResolver = std::function<MaskColumnUnit(int32_t unitCode)>;
// Installs a resolver (an empty one restores the default) and returns the previous one.
ColumnUnitResolver SetColumnUnitResolver(ColumnUnitResolver resolver);
MaskColumnUnit ResolveColumnUnit(int32_t unitCode);

// A stored real as shown in a column of that unit and format ("%f" when empty); a value other
// than 0 that the format would show as 0, or one whose fixed form has more integer digits than a
// double holds, is shown with the fewest significant digits that give it back instead.
std::string FormatShownReal(double stored, int32_t unitCode, const MaskColumnUnit& unit);
// A non-zero value that a column's format would show as 0, with the fewest significant digits that
// give it back to single precision ("1.84e-07"): the masks and the rows of printed tables show it
// so, and a small value is never taken for none.
std::string SmallRealText(double value);
// A stored real in the column's shown unit (unchanged when the unit has no factor).
double ToShownReal(double stored, int32_t unitCode, const MaskColumnUnit& unit);
// A shown real back to the stored unit.
double ToStoredReal(double shown, int32_t unitCode, const MaskColumnUnit& unit);
// The largest magnitude of a real shown in a column of that unit whose stored value the project
// keeps: a float column holds at most the largest float, a double column what the exchange text
// carries (1E+300 in the stored unit).
double LargestShownReal(bool singlePrecision, int32_t unitCode, const MaskColumnUnit& unit);

// Why a mask refuses a text, as its box says it: a real column asks for a number (between the
// column's limits when the text was a number beyond them), an integer column for a whole number of
// its type's range. The limits are written with the point, as the fields read them.
// typed is the refused text: a number written with a decimal comma ("1,5") is told that the
// decimal separator is the point.
std::string RealRefusalText(bool beyondLimits, double largest, const std::string& typed = std::string());
std::string IntegerRefusalText(int32_t lowest, int32_t highest);

// Reads a number typed into a mask field: leading blanks and tabs skipped, the rest consumed whole.
// Returns true and the value; else false and the error position (characters of text read before
// the fault, -1 for an empty text). Reals that are not finite ("nan", "inf") are refused at the
// first character of the number. outOfRange, when given, tells a number beyond the type's range
// (or a real beyond the double's) from a text that is no number.
bool ParseMaskInteger(const std::string& text, int32_t& value, int32_t& errorPosition,
                      bool* outOfRange = nullptr);
bool ParseMaskReal(const std::string& text, double& value, int32_t& errorPosition,
                   bool* outOfRange = nullptr);

} // namespace pxr::shell
