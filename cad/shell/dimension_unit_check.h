// The unit records of dimension styles as a module brings them from a file (a document, a module
// template, a style file): checked with the rules of the unit dialogs before anything is shown or
// computed with them. A record the dialogs could not have made (IsLinearUnitSound, or
// IsDimensionAngleUnitSound for the angle record) gives way to the one a new dimension style takes
// (InitStileQuota); the rest of the style stays as it was. The callers tell the user with the
// notice of what was left out (kImpostazioneUnitaStiliQuota).
#pragma once

struct RecordModulo;
struct RecordStileQuota;
struct StiliModulo;

// One expanded dimension style. True when its linear or angle record (or both) was reset.
bool ResetDamagedDimensionUnits(RecordStileQuota& style);
// Every entry of a dimension style table (a module's, or the table of a style file). True when
// any entry was reset.
bool ResetDamagedDimensionUnits(StiliModulo& table);
// A module's dimension style table, and the style record of every object that carries a style of
// its own (a dimension that names no style of the table: it is drawn and measured with that
// record). True when any record was reset.
bool ResetDamagedDimensionUnits(RecordModulo& module);
