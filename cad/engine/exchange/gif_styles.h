// Style blocks of the exchange file: STYLE blocks, reference rows and inline sub-blocks of the
// colour, line, text and point kinds, and the registration of an imported style in its module.
#pragma once

#include <cstdint>

struct ContestoGIF;
struct RecordDocumento;
struct RecordStileColore;
struct RecordStileLinea;
struct RecordStileTesto;
struct RecordStilePunto;
struct RecordStileQuota;
struct RecordStileTratteggio;

// Writer modes: the STYLE block, or (mode 1) a reference row when number is not 0, else the
// inline sub-block.
inline constexpr int32_t kModoBloccoStile = 0;
inline constexpr int32_t kModoOggettoStile = 1;

// Reads the STYLE block whose keyword row was taken and registers the style; result 0 or 1.
void ImportaGIF_Stile(ContestoGIF& context, RecordDocumento& document, int32_t& result);
// Inline sub-blocks, called after "<<" and the kind row; they read up to and including ">>".
void ImportaGIF_SubStileColore(ContestoGIF& context, RecordStileColore& record, char16_t* name, int32_t& result,
                               int32_t depth);
void ImportaGIF_SubStileLinea(ContestoGIF& context, RecordStileLinea& record, char16_t* name, int32_t& result,
                              int32_t depth);
void ImportaGIF_SubStileTesto(ContestoGIF& context, RecordStileTesto& record, char16_t* name, int32_t& result,
                              int32_t depth);
void ImportaGIF_SubStilePunto(ContestoGIF& context, RecordStilePunto& record, char16_t* name, int32_t& result,
                              int32_t depth);

// Dimension and fill styles: the key loop of a STYLE block (depth 0, name from "NS") or of an
// inline "SQ" / "SF" sub-block (depth 1, after its "<<" and kind rows, up to its ">>").
void ImportaGIF_StileQuota(ContestoGIF& context, RecordStileQuota& record, char16_t* name, int32_t& result,
                           int32_t depth);
void ImportaGIF_StileRiempimento(ContestoGIF& context, RecordStileTratteggio& record, char16_t* name,
                                 int32_t& result, int32_t depth);

// Registers an expanded record of kind (20101..20106) read from a STYLE block in the module that
// context.HM names, under context.HS; result 0 or 1.
void RegistraStileGIF(ContestoGIF& context, RecordDocumento& document, int32_t kind, uint8_t* record,
                      const char16_t* name, int32_t& result);

void EsportaGIF_StileColore(ContestoGIF& context, int32_t number, const RecordStileColore& record,
                            const char16_t* name, int32_t mode);
void EsportaGIF_StileLinea(ContestoGIF& context, int32_t number, const RecordStileLinea& record,
                           const char16_t* name, int32_t mode);
void EsportaGIF_StileTesto(ContestoGIF& context, int32_t number, const RecordStileTesto& record,
                           const char16_t* name, int32_t mode);
void EsportaGIF_StilePunto(ContestoGIF& context, int32_t number, const RecordStilePunto& record,
                           const char16_t* name, int32_t mode);
void EsportaGIF_StileQuota(ContestoGIF& context, int32_t number, const RecordStileQuota& record,
                           const char16_t* name, int32_t mode);
void EsportaGIF_StileRiempimento(ContestoGIF& context, int32_t number, const RecordStileTratteggio& record,
                                 const char16_t* name, int32_t mode);

// Per-object wrappers: mode 1 with the context's number of the slot.
void EsportaGIF_StileColoreOggetto(ContestoGIF& context, const RecordStileColore& record);
void EsportaGIF_StileLineaOggetto(ContestoGIF& context, const RecordStileLinea& record);
void EsportaGIF_StileTestoOggetto(ContestoGIF& context, const RecordStileTesto& record);
void EsportaGIF_StilePuntoOggetto(ContestoGIF& context, const RecordStilePunto& record);
void EsportaGIF_StileQuotaOggetto(ContestoGIF& context, const RecordStileQuota& record);
void EsportaGIF_StileRiempimentoOggetto(ContestoGIF& context, const RecordStileTratteggio& record);

// Shared by the style writers of every kind: the opening of a style (false when nothing more is
// written: a reference row was written instead, or the mode is unknown) and the close of an
// inline sub-block.
bool InizioStileGIF(ContestoGIF& context, const char* kindRow, const char* subKey, const char* refKey,
                    int32_t number, const char16_t* name, int32_t mode);
void FineStileGIF(ContestoGIF& context, int32_t mode);
// The common keys of a STYLE block (HM, HS, NS into the context and the name) on the current row:
// 1 read, 0 not one of them, -1 a bad value.
int32_t ChiaviComuniStileGIF(ContestoGIF& context, int32_t length, char16_t* name);

// Shared by the style writers: the STYLE frame (marker, "STYLE", kind row, HM, HS, NS) or the
// inline sub-block opening; and the row that closes a sub-block.
void ApriStileGIF(ContestoGIF& context, const char* kindRow, const char* subKey, int32_t number,
                  const char16_t* name, int32_t mode);
