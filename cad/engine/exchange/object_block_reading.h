// The shared reading loop of object blocks and the per-type readers and writers that the
// dispatch in object_blocks.cpp calls (internal to the exchange library).
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "cad/engine/exchange/gif_context.h"

struct OggettoEspanso;

// What one block type adds to the shared loop. chiave: 0 done, 1 refused, 2 unknown key.
// sottoblocco (after "<<" and a kind row that is no inline style of the type): 0 read, 1 refused,
// 2 not a kind of this block (passed over).
struct GestoreRigheGIF {
    std::function<int32_t(std::string_view key, std::string_view value)> chiave;
    std::function<int32_t(std::string_view kind)> sottoblocco;
    // The row after "<<" must be a key row (texts).
    bool nonChiaveDopoApertura = false;
};

// Takes the rows of the block until its end: head rows, style reference rows and inline style
// sub-blocks of the type's slots are handled here, the rest by the type. 0 at the block's end, 1
// refused.
int32_t LeggiRigheOggetto(ContestoGIF& ctx, OggettoEspanso& o, const GestoreRigheGIF& gestore);

// A zero-filled fixed part of the type with the identity frame; a width list of reals (all 0).
void AllocaFissa(OggettoEspanso& o, int32_t tipo);
void ImpostaLarghezze(OggettoEspanso& o, int32_t reals);
// The style rows of each slot of the type, with the writer's numbers.
// Element rows of an element list (all headers, then all bodies) of the given bytes.
void ScriviElementiPL(ContestoGIF& ctx, const uint8_t* lista, int32_t count, int32_t bytes);
void ScriviStiliOggetto(ContestoGIF& ctx, const OggettoEspanso& o);
// Reflected frames of fill boundary records.
bool FrameRiflesso(const uint8_t* frame);
void RaddrizzaRecordCurva(int32_t tipo, uint8_t* record, int32_t size);

int32_t ImportaGIF_Polilinea(ContestoGIF& ctx, OggettoEspanso& o);
int32_t ImportaGIF_Quota(ContestoGIF& ctx, OggettoEspanso& o);
int32_t ImportaGIF_Scritta(ContestoGIF& ctx, OggettoEspanso& o);
int32_t ImportaGIF_Testo(ContestoGIF& ctx, OggettoEspanso& o);
int32_t ImportaGIF_OModulo(ContestoGIF& ctx, OggettoEspanso& o);
int32_t ImportaGIF_Superficie(ContestoGIF& ctx, OggettoEspanso& o);
int32_t ImportaGIF_Solido(ContestoGIF& ctx, int32_t tipo, OggettoEspanso& o);
int32_t ImportaGIF_Riempimento(ContestoGIF& ctx, OggettoEspanso& o);

void EsportaGIF_Polilinea(ContestoGIF& ctx, const OggettoEspanso& o);
void EsportaGIF_Quota(ContestoGIF& ctx, const OggettoEspanso& o);
bool EsportaGIF_Scritta(ContestoGIF& ctx, const OggettoEspanso& o);
bool EsportaGIF_Testo(ContestoGIF& ctx, const OggettoEspanso& o);
void EsportaGIF_OModulo(ContestoGIF& ctx, const OggettoEspanso& o, int32_t moduleNumber);
void EsportaGIF_Superficie(ContestoGIF& ctx, const OggettoEspanso& o);
void EsportaGIF_Solido(ContestoGIF& ctx, const OggettoEspanso& o);
void EsportaGIF_Riempimento(ContestoGIF& ctx, const OggettoEspanso& o, int32_t moduleNumber);
