// The built-in entries of a module's style tables: the twenty colours of the standard palette
// (codes 1..20) and one standard entry (code 1) in each of the other five tables. Files do not
// store them; they are added again whenever a module is created or opened.
#pragma once

#include <cstdint>

#include "cad/engine/database/style_record.h"

struct RecordModulo;
struct StiliModulo;

inline constexpr int32_t kNumColoriStandard = 20;

// The palette colour of index 1..20 and the string id of its name; both 0 for another index.
void ColoreStandard(int32_t& nameId, int32_t& colour, int32_t index);
// The colour style of standard colour index (both colours the palette colour) and its name id.
void StileColoreStandard(RecordStileColore& record, int32_t& nameId, int32_t index);

// Adds or restores the standard entries of the six tables of a drawing, block, process or
// procedure module; a variables module is left alone.
void AddStandardStiliModulo(RecordModulo& module);
// Colour table: codes 1..20 come back at their positions and get their standard names, names are
// then made unique (a user entry bearing a standard name gets a changed one). Other kinds: an
// empty table gets its standard entry. A bad kind is the fatal error "AddStandardStili".
void AddStandardStili(StiliModulo& table);
// Removes the standard entries that need not be stored: unused standard colours (used ones keep
// their colours under an empty name), and the untouched unused standard entry of another kind
// when it is the table's only entry. A bad kind or a negative counter of a standard colour is the
// fatal error "DelStandardStili".
void DelStandardStili(StiliModulo& table);
// Gives the standard colour entries (codes 1..20) their standard names again; colours stay.
void RipristinaColoriStandard(StiliModulo& table);
