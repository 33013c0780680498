// The style records a module brings from a file (a document, a module template, a style file, an
// exchange file, the clipboard): checked with the rules of the style dialogs (style_rules.h)
// before anything is shown or computed with them. A value the dialogs could not have made gives
// way to the one a new record of its kind takes; the rest of the record stays as it was. The
// checks give the settings they reset as bits kImpostazione... (use_counters.h), which the callers
// tell the user with the notice of what was left out.
#pragma once

#include <cstdint>

struct RecordDocumento;
struct RecordModulo;
struct StiliModulo;

// Every entry of a style table of lines, texts, dimensions, fills or points (a module's, or the
// table of a style file; colours hold no value to refuse). An entry whose stored record does not
// expand (a text style's face name longer than its slot or than the bytes stored) becomes its
// kind's default record.
int32_t ResetDamagedStyleRecords(StiliModulo& table);
// A module's style tables, and the text and dimension style record of every object that carries
// one of its own (it names no style of the table: it is drawn and measured with that record).
int32_t ResetDamagedStyleRecords(RecordModulo& module);
// Every module of a document read.
int32_t ResetDamagedStyleRecords(RecordDocumento& document);
