// The module record (RecordModulo): one drawing, block, process, procedure or variables module
// with its objects, style tables, variables, layers, view record and print settings. The module
// owns every block and table it holds except the procedure tree, which the application shell
// creates and deletes on request.
#pragma once

#include <cstddef>
#include <cstdint>

#include "cad/engine/database/box.h"
#include "cad/engine/database/extents.h"
#include "cad/engine/database/layer_entry.h"
#include "cad/engine/database/style_table.h"

// Module kinds, also the order of a document's module tables.
inline constexpr int32_t kModuloDisegno = 10101;
inline constexpr int32_t kModuloBlocco = 10201;
inline constexpr int32_t kModuloProcesso = 10301;
inline constexpr int32_t kModuloProcedura = 10401;
inline constexpr int32_t kModuloVariabili = 10501;
inline constexpr int32_t kModuloTemplate = 10601; // module template files only
inline constexpr int32_t kNumTipiModulo = 5;

inline constexpr int32_t kLenNomeModulo = 128;
inline constexpr int32_t kNumValoriAutomatici = 11;
inline constexpr int32_t kSizePrintState = 192;
inline constexpr int32_t kSizePrintSettings = 92;

// Automatic values of the editing commands, in record order.
enum IndiceValoreAutomatico : int32_t {
    kAutoSpostX,
    kAutoSpostY,
    kAutoSpostZ,
    kAutoRotazione,
    kAutoSpecchio,
    kAutoScala,
    kAutoOffset,
    kAutoRaccordoLineare,
    kAutoRaccordoCircolare,
    kAutoRaccordoQSpline,
    kAutoRaccordoCSpline,
};

struct IndiceOggetti;

struct RecordModulo {
    Limiti limiti;                   // extents of the module
    uint8_t ultimaModifica[8];       // FILETIME (UTC) of the last change
    int32_t variabiliModificate;     // 1 after any change of a variable
    int32_t tickModifica;            // tick of the last change of objects, variables, styles
    int32_t tickVariabili;           // tick of the last change of variables
    int32_t inizializzazioneGlobali; // 0 own presets, 1 global presets
    int32_t flags;                   // bit 0: the procedure view repaints itself
    char16_t nome[kLenNomeModulo];   // NUL-terminated when shorter
    double valoriAutomatici[kNumValoriAutomatici];
    int32_t tipo;   // module kind
    int32_t codice; // code in the document table
    int32_t aperto; // 1 while a window shows the module
    void* icona;    // icon block
    int32_t dimIcona;
    void* descrizione; // description block
    int32_t dimDescrizione;
    void* alberoProcedura;               // owned by the application shell
    uint8_t* grc;                        // view record, kSizeGRC bytes
    void* valoriCorrenti;                // current values of the variables
    void* undo;                          // undo record
    void* bufferProfondita;              // renderer's depth buffer
    IndiceOggetti* indiceOggetti;        // spatial index of the objects' boxes, never stored
    int32_t layerCorrente;               // -127..127
    VoceLayer layer[kLayerTableEntries]; // spare entry, then layers -127..127
    StiliModulo stili[kNumTipiStile];    // kinds 20101..20106 in order
    Box oggetti;                         // kind 2, drawing order
    Box variabili;                       // kind 4
    Box nomiVariabili;                   // kind 5, parallel to variabili
    uint8_t stampa[kSizePrintState];     // print settings block, printing flag, working state
    int32_t dimValoriCorrenti;           // real byte size of the current-values block
    // The selection the last modify command kept (selection entries), never stored or copied.
    void* selezioneRicordata;
    int32_t dimSelezioneRicordata; // bytes of the block
    int32_t numSelezioneRicordata; // entries in use
};

// The print state: the 92-byte settings block, the printing flag word, then working state.
inline constexpr int32_t kPrintFlagOffset = 92;
