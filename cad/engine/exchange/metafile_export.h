// The metafile export of a selection: the selected objects of a module drawn, through the
// renderer, into a view record whose output device is an enhanced metafile, exactly as the
// module's own view shows them (same window, scale, clip and style switches; objects in their
// own colours; nothing culled by the view box).
#pragma once

#include <cstdint>

struct OggettoEspanso;
struct RecordDocumento;
struct RecordModulo;

// Runs the procedure of a process or procedure module in its metafile mode; the procedure's
// drawing node hands each object it draws to EsportaMetafile_Oggetto. Installed by the shell;
// while none is installed such a module gives no objects.
using MetafileProcessoFn = void (*)(RecordDocumento& document, RecordModulo& module);
void SetMetafileProcesso(MetafileProcessoFn run);

// Draws the objects with the given codes of module (codes naming no object are passed over)
// into metafileGrc, a view record whose devices are the metafile and its reference. The
// module's own view record is unchanged afterwards.
void EsportaMetafile(RecordDocumento& document, RecordModulo& module, const int32_t* codes, int32_t count,
                     uint8_t* metafileGrc);
// Draws the object at the 1-based position of the module being exported when it is selected;
// outside a metafile export of that module every object counts as selected.
void EsportaMetafile_Oggetto(RecordDocumento& document, RecordModulo& module, int32_t position);
// Draws every object of the module an instance shows, with the instance's frame composed into
// the view record of module (the metafile view).
void EsportaMetafile_MOD_Modulo(RecordDocumento& document, RecordModulo& module, OggettoEspanso& instance);
