// The merge of one module's objects into another: the styles and layers the objects need come
// along, matched with the target's equal styles or added under names the target does not use,
// and every style reference and tie of the incoming objects is rewritten to the target's codes
// through the translation tables (code_tables.h).
#pragma once

#include <cstdint>

struct RecordModulo;
struct TabelleCodici;

// result 0 when the source may be placed into a module of the target kind, 1 otherwise. A drawing
// goes into a block only when its objects place no modules other than blocks.
void TestIncorporaModulo(const RecordModulo& source, int32_t targetKind, int32_t& result);
// Table 11: one entry (type, code, 0) per object of the source, in table order.
void MappaOggettiModulo(const RecordModulo& source, TabelleCodici& tables);
// Tables 5-10: one entry per style of each of the source's six tables, state 2, its own name.
void MappaStiliModulo(const RecordModulo& source, TabelleCodici& tables);
// Marks state 1 the incoming styles that the target holds under the same name (case ignored)
// with a byte-for-byte equal stored record.
void AbbinaStiliMappe(const RecordModulo& target, const RecordModulo& source, TabelleCodici& tables);
// Gives the styles that will be added names that neither the target nor the other incoming
// styles use; each renamed entry becomes state 3.
void AggiungiStiliMappe(const RecordModulo& target, TabelleCodici& tables);
// Copies the source's objects, with the styles and layers they need, into the target. Insert
// position 0 appends; a position p puts the i-th object at p + i.
void IncorporaModulo(RecordModulo& target, const RecordModulo& source, TabelleCodici& tables,
                     int32_t insertPosition, int32_t placeObject);
