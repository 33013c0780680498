// The working record of an object (OggettoEspanso): header, fixed part, variable part and the
// three lists (ties, parameters, reals), with the routines that create, copy and free it, the
// fixed-part sizes by type, the style references and mode byte by type, and the two routines of
// module instances (placement transform and attribute accumulation).
//
// The record lives only in memory and holds block addresses, so it has native pointers; its
// fixed part is a plain little-endian byte layout (object_types.h) whose stored prefix goes byte
// for byte into packed objects and files.
#pragma once

#include <cstdint>

#include "cad/engine/database/object_types.h"

struct Vettore3;
struct MatriceRotazione;
struct VoceLayer;

struct OggettoEspanso {
    int32_t codice;
    int32_t tipo;
    int32_t layer;
    uint8_t* fissa; // fixed part
    int32_t dimFissa;
    uint8_t* variabile; // variable part
    int32_t dimVariabile;
    int32_t numLegami;
    uint8_t* legami; // 24-byte tie entries
    int32_t dimLegami;
    int32_t numParametri;
    int32_t* parametri; // three words per entry
    int32_t dimParametri;
    int32_t numReali;
    double* reali;
    int32_t dimReali;
    int32_t utente;  // free for the caller; carried by CopyOggetto
    int32_t riserva; // cleared by CopyOggetto
};

// Sizes asked by CreateOggetto.
inline constexpr int32_t kDimFissaIniziale = 128;
inline constexpr int32_t kDimBloccoIniziale = 64;

void CreateOggetto(OggettoEspanso& oggetto);
// As CreateOggetto with the type set and the fixed part at SizeStOggetto(tipo) bytes; an unknown
// type is the fatal error "SizeStOggetto" and leaves the 128-byte fixed part.
void CreateOggettoTipo(OggettoEspanso& oggetto, int32_t tipo);
void TerminateOggetto(OggettoEspanso& oggetto);
// Deep copy into a created record; every block is re-obtained at the source's size.
void CopyOggetto(OggettoEspanso& target, const OggettoEspanso& source);

// Fixed-part size of the type; an unknown type is the fatal error "SizeStOggetto" (size kept).
void SizeStOggetto(int32_t& size, int32_t tipo);

// Word k + 1 of references (seven words, word 1 unused) for style kind 20100 + k. Mode 1: the
// address of the reference cell in the fixed part; mode 2: its value. Words are 64-bit here so
// that mode 1 can hold an address; a reference value fits in the low 32 bits.
inline constexpr int32_t kStiliLeggiIndirizzi = 1;
inline constexpr int32_t kStiliLeggiValori = 2;
void StiliOggetto(const OggettoEspanso& oggetto, intptr_t (&riferimenti)[7], int32_t mode);

// Mode 1 reads the mode byte into value, mode 2 writes the low byte of value.
void ModoOggetto(OggettoEspanso& oggetto, int32_t& value, int32_t mode);

// Module instance: the placement of the placed module's contents (frame columns scaled by the
// three scale factors, column 3 negated when mirrored).
void TrasformazioneOModulo(const uint8_t* fissa, Vettore3& origine, MatriceRotazione& matrice);

// One nesting level of module instances: accumulator = depth, inherited colour, inherited flags.
void AccumulaAttributiOModulo(const VoceLayer& voce, int32_t (&accumulatore)[3]);

// The mode-byte bit of a reversed arc and of a mirrored module instance.
inline constexpr int32_t kModoSpecchiato = 2;
// Point field: the size factor of its symbol.
inline constexpr int32_t kOffPuntoFattore = 96;
// Module instance fields.
inline constexpr int32_t kOffModuloScala = 96;
inline constexpr int32_t kOffModuloTipo = 120;
inline constexpr int32_t kOffModuloCodice = 124;
