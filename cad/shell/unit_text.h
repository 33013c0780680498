// Lengths and angles as text in the program's units, and back. Lengths use the current linear
// unit (ApplicationUnits().m_unitLinear); angles use a given angle record, or the record
// g_pCurrentAngleUnit points at. Numbers are always written and read with a decimal point,
// whatever the user's locale.
#pragma once

#include <QString>
#include <cstdint>

#include "cad/shell/unit_records.h"
#include "platform/ui/window_messages.h"

// What lengths shown and typed in dialogs are: 1 lengths, 2 areas, 3 volumes, anything else a
// plain number. Dialogs that edit areas or volumes set it around their data exchange and put it
// back to 1.
extern int32_t LengthPower;

// A length in metres (an area or volume for power 2 or 3) in the current linear unit, with its
// number format, decimals and plus sign. withUnit appends the abbreviation (with "²" or "³");
// power 0 prints a plain number with at least 2 decimals and no unit. withRemainder appends
// " [r]" when the printed number differs from the value by r: 1.2346 m with 3 decimals reads
// "1.235 m [-0.0004]".
QString FormatLength(int32_t power, bool withUnit, bool withRemainder, double value);

// TRUE when text, without leading and trailing blanks and tabs, is one finite number (an empty
// text is 0); value is then set.
BOOL ParseNumber(const QString& text, double& value);

// value rounded to the nearest multiple of step, halves away from zero.
double RoundTo(double value, double step);

// Reads an angle typed in unit: a number of the unit, or degrees, minutes and seconds
// ("12° 30' 15.5\"") for that unit. The result is in radians from East, anticlockwise; with
// relative the unit's zero direction is added. It is reduced to the unit's range. A minus sign
// before the degrees makes the whole angle negative.
BOOL ParseAngle(const AngleUnit& unit, const QString& text, double& radians, bool relative);

// The text of an angle in radians in unit, with the unit's abbreviation when withUnit; with
// relative it is measured from the unit's zero direction. ParseAngle reads the number back (in
// degrees, minutes and seconds the text with its abbreviation).
QString FormatAngleUnit(const AngleUnit& unit, bool withUnit, bool relative, double radians);
// FormatAngleUnit in the record g_pCurrentAngleUnit points at.
QString FormatAngle(bool withUnit, bool relative, double radians);
