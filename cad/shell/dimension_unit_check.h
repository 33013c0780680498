// The unit records of dimension styles as a module brings them from a file (a document, a module
// template, a style file): checked with the rules of the unit dialogs before anything is shown or
// computed with them. A record the dialogs could not have made (IsLinearUnitSound, or
// IsDimensionAngleUnitSound for the angle record) gives way to the one a new dimension style takes
// (InitStileQuota); the rest of the style stays as it was. The callers tell the user with the
// notice of what was left out (kImpostazioneUnitaStiliQuota).
#pragma once

#include <cstdint>

#include "cad/services/module_read_check.h"

struct RecordDocumento;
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
// Every module of a document read (its dimension styles and its dimensions' own styles). True
// when any record was reset.
bool ResetDamagedDimensionUnits(RecordDocumento& document);

// While it lives, every module the engine reads from a file of its own before merging it (a module
// template, an exchange file: ControllaModuloLetto) has its dimension styles checked as above;
// reset() gives the settings reset so far (kImpostazioneUnitaStiliQuota or 0), for the caller's
// notice. Checks do not nest: the check installed before is restored at the end.
class DimensionUnitReadCheck {
  public:
    DimensionUnitReadCheck();
    ~DimensionUnitReadCheck();
    DimensionUnitReadCheck(const DimensionUnitReadCheck&) = delete;
    DimensionUnitReadCheck& operator=(const DimensionUnitReadCheck&) = delete;
    int32_t reset() const;

  private:
    ModuleReadCheckHandler previous_;
};
