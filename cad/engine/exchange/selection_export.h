// Native export of a selection: the selected objects of one module written to an exchange file
// with the modules, layers and styles they use, each numbered and written once.
#pragma once

#include <cstdint>

#include "cad/engine/exchange/gif_context.h"

struct OggettoEspanso;
struct RecordDocumento;
struct RecordModulo;

// Classes of the written-once table: modules (match on kind and code), styles and layers (match
// on all four keys).
inline constexpr int32_t kClasseModulo = 1;
inline constexpr int32_t kClasseStile = 2;
inline constexpr int32_t kClasseLayer = 3;

// Adds the row {kind, code, third, fourth} unless one matches; its number is its 1-based
// position for modules and styles, 0 for layers.
void EsportaGIF_MOD_Table(ContestoGIF& context, int32_t kind, int32_t code, int32_t third, int32_t fourth,
                          int32_t cls);
// The number, or the written flag before the call (which then sets it), of the matching row.
int32_t EsportaGIF_Numero(const ContestoGIF& context, int32_t kind, int32_t code, int32_t third,
                          int32_t fourth, int32_t cls);
int32_t EsportaGIF_Scritto(ContestoGIF& context, int32_t kind, int32_t code, int32_t third, int32_t fourth,
                           int32_t cls);

// Runs the procedure of a process or procedure module in its export mode; the procedure's
// drawing node hands each object it draws to EsportaGIFKE_Oggetto. Installed by the application
// shell, which owns the procedure trees; while none is installed such a module exports no objects.
using ExportProcessoFn = void (*)(RecordDocumento& document, RecordModulo& module);
void SetExportProcesso(ExportProcessoFn run);

// What an export reports to its caller.
struct EsitoEsportaGIF {
    int32_t scritturaFallita = 0; // 1: a write failed; the caller deletes the file and tells the user
    int32_t immaginiSaltate = 0;  // pictures, which exchange files cannot carry
    int32_t testiModificati = 0;  // texts whose "<>" or "!!!" had to be broken, or cut at the row's length
    int32_t datiSaltati = 0;      // reduced kind: pieces of stored data no record could carry
};

// Writes the objects with the given codes of module (the first module of the file) to the open
// file: header, DATAFILE, MODULE, ORIGIN_TRANSLATE of the base point, the objects with their
// layers and styles, every module they use with all its objects, trailer. fileKind 0 or 115200
// writes the native records; 115201 writes every object reduced to primitive records in absolute
// coordinates, the first module's moved by minus the base point instead of an ORIGIN_TRANSLATE.
EsitoEsportaGIF EsportaGIFKE(RecordDocumento& document, RecordModulo& module, const int32_t* codes,
                             int32_t count, platform::FileHandle file, const double (&base)[3], double pixelX,
                             double pixelY, int32_t fileKind = 0);

// Writes the object at the 1-based position of the module being exported when it is selected;
// does nothing outside an export of that module.
void EsportaGIFKE_Oggetto(RecordModulo& module, int32_t position);

// Writes one prepared working object of module with its layer and styles (the object may change).
void EsportaGIF(ContestoGIF& context, RecordModulo& module, OggettoEspanso& object);
