// Telling the user that a one-line field is full, instead of dropping a key or cutting a paste
// without a word.
#pragma once

#include <cstdint>
#include <functional>

class QLineEdit;

namespace platform {

// Watches field: a key or a paste refused because the field holds its limit of the moment
// (maxLength, which the owner may change, as a grid's editor does from cell to cell) calls say
// with that limit. Said once for a field that fills up (a paste or a key held down is refused many
// times), and again once the text has been shortened and fills up anew, or the field has been
// hidden and shown again. A key a validator refuses is not said. A field watched again keeps its
// first watch. The field keeps whole characters (below).
void WatchFieldLimit(QLineEdit* field, std::function<void(int32_t maximum)> say);

// The cut field makes at its limit (maxLength, in UTF-16 units) of a paste, a key or a text set
// into it never keeps half of a character of two units: a character whose second unit does not
// fit is left out whole. Kept once however often asked.
void KeepWholeCharacters(QLineEdit* field);

} // namespace platform
