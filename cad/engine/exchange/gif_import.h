// Import of an exchange file into the open document: four passes into a temporary document, the
// checks of the result, and the merge under new codes and names.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/core/file.h"

struct ContestoGIF;
struct RecordDocumento;
struct OggettoEspanso;

// Codes of the import (string-table texts shown after the line number).
inline constexpr int32_t kGIFPrimoParagrafo = 15003;
inline constexpr int32_t kGIFUltimoParagrafo = 15004;
inline constexpr int32_t kGIFModuloNonTrovato = 15005;
inline constexpr int32_t kGIFCapostipite = 15006;
inline constexpr int32_t kGIFBloccoConDisegno = 15008;
inline constexpr int32_t kGIFRicorsione = 15009;
inline constexpr int32_t kGIFDuplicato = 15010;
inline constexpr int32_t kGIFDaSostituire = 15011;
inline constexpr int32_t kGIFLayerOltre = 15012;
inline constexpr int32_t kGIFLayerNonDefinito = 15013;
inline constexpr int32_t kGIFStileNonDefinito = 15014;
inline constexpr int32_t kGIFStileAssente = 15015;
inline constexpr int32_t kGIFStileDoppio = 15016;
inline constexpr int32_t kGIFVersione = 15021;
// The file needs more memory than the process may still take ("memoria esaurita").
inline constexpr int32_t kGIFMemoria = 305;
// What the import sets aside for every module of the file: the module's record, view record and
// tables in the temporary document, and again in the document it is merged into.
inline constexpr int64_t kGIFMemoriaModulo = 256 * 1024;
// Texts of the two boxes: the error with its line, and the count of unknown blocks.
inline constexpr int32_t kGIFTestoErrore = 15001;
inline constexpr int32_t kGIFTestoSconosciuti = 15000;

// An object-block reader: reads the block whose keyword row was taken into the created work
// record (its type set when it read an object), sets context.HM, HO and the style slots, and
// sets code (0, 1 or a message code). Readers run in the third pass, FILL again in the fourth
// with context.secondaLettura set.
using LettoreOggettoGIF = void (*)(ContestoGIF& context, RecordDocumento& document, OggettoEspanso& object,
                                   int32_t& code);
struct LettoreBloccoGIF {
    std::string_view parola; // keyword row of the block
    LettoreOggettoGIF lettore;
    int32_t riempimento; // 1 for FILL: read again in the fourth pass, its ties kept from there
};
// The object-block readers of the import (gif_object_table.cpp); count receives their number.
const LettoreBloccoGIF* LettoriOggettiGIF(int32_t& count);

// Reads the file at handle in its four passes into document (an empty temporary document);
// result 0, 1 or a code. context holds the handle and an empty map.
void ImportaGrInFile(ContestoGIF& context, int32_t& result, RecordDocumento& document);

// The whole import: read, check, merge into document. result 0, or 1 after the user was told.
// A failed import leaves document as it was.
void ImportaGrInFile_CtrlCapStip(RecordDocumento& document, platform::FileHandle file, int32_t targetKind,
                                 int32_t& rootKind, int32_t& rootCode, int32_t& result);
