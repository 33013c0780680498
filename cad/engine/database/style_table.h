// A module's style table: one per style kind, with its entries (kind-3 Box, the compressed
// style records in its heap) and their names (a parallel kind-5 Box). Entries are edited only
// through AccessStiEdit; the table's own values are read and written by code (LoadStoreValueSM).
#pragma once

#include <cstddef>
#include <cstdint>

#include "cad/engine/database/box.h"

struct RecordModulo;

inline constexpr int32_t kStileColore = 20101;
inline constexpr int32_t kStileLinea = 20102;
inline constexpr int32_t kStileTesto = 20103;
inline constexpr int32_t kStileQuota = 20104;
inline constexpr int32_t kStileCampitura = 20105;
inline constexpr int32_t kStilePunto = 20106;
inline constexpr int32_t kNumTipiStile = 6;

// Access codes of the editing routines.
inline constexpr int32_t kAccessoLeggi = 11;
inline constexpr int32_t kAccessoAggiungi = 12;
inline constexpr int32_t kAccessoInserisci = 13;
inline constexpr int32_t kAccessoSostituisci = 14;
inline constexpr int32_t kAccessoElimina = 15;

// Style names are handled in fixed slots of 32 UTF-16 units, of which at most 31 are kept.
inline constexpr int32_t kSlotNomeStile = 32;
inline constexpr int32_t kMaxNomeStile = 31;

// The head is copied as one block and stored in style files beside the two Boxes.
struct TestaStiliModulo {
    int32_t tipo;           // style kind 20101..20106
    int32_t codiceCorrente; // code of the entry last chosen in the style dialog
    double scala;           // preview scale 1 : N
    double scala2;          // second scale
};
static_assert(sizeof(TestaStiliModulo) == 24);
static_assert(offsetof(TestaStiliModulo, scala) == 8 && offsetof(TestaStiliModulo, scala2) == 16);

struct StiliModulo {
    TestaStiliModulo testa;
    Box voci; // kind 3: heap offset, length, code, use counter; data = compressed record
    Box nomi; // kind 5: heap offset, length; data = UTF-16 name without terminator
};

// The name descriptor of AccessStiEdit: the kind-5 element of the name Box.
struct DescrittoreNomeStile {
    int32_t dataPos;  // 1-based heap position
    int32_t dataSize; // byte length of the name
};
static_assert(sizeof(DescrittoreNomeStile) == 8);

void CreateStiliModuloSetScala(StiliModulo& table, int32_t kind);
void InitTestaStiliModulo(StiliModulo& table, int32_t kind);
void TerminateStiliModulo(StiliModulo& table);
void CopyStiliModulo(StiliModulo& target, const StiliModulo& source);
// The module's table of that kind, or nullptr after the fatal report "PointerStiliModulo".
StiliModulo* PointerStiliModulo(RecordModulo& module, int32_t kind);

// Values by code: -2 / -3 the address of the entry / name Box (value is an address cell), -4 the
// number of entries (int32), ±5 the preview scale, ±6 the second scale (double), ±7 the current
// entry code (int32). A negative code reads, a positive one writes; any other code is the fatal
// error "LoadStoreValueSM". LoadValueSM always reads (-|code|), StoreValueSM always writes (|code|).
void LoadStoreValueSM(StiliModulo& table, void* value, int32_t code);
void LoadValueSM(StiliModulo& table, void* value, int32_t code);
void StoreValueSM(StiliModulo& table, void* value, int32_t code);

// Edits one entry of the table (operation 11 get, 12 append, 13 insert at position, 14 replace,
// 15 delete); every operation but 11 stamps the module's change tick first. The entry is named by
// entry.code (12 hands out a new code and writes it back). record must hold the kind's largest
// expanded record (kDimStileMassima serves every kind); after 12, 13 and 14 it holds the
// compressed form. name holds the name's units, at least kSlotNomeStile of them for a get. Get,
// replace and delete of a code that the table lacks change nothing. Another operation is the
// fatal error "AccessStiEdit".
void AccessStiEdit(RecordModulo& module, StiliModulo& table, BoxElementHead& entry, uint8_t* record,
                   DescrittoreNomeStile& nameEntry, char16_t* name, int32_t position, int32_t operation);

// The compressed record of the entry with that code in an entry Box; nullptr after the fatal
// error "PointerStile" when the code is absent.
uint8_t* PointerStile(const Box& entries, int32_t code);
// The code of the entry at a 1-based position; 0 after the fatal error "ElementTSCodGfromCodS"
// when the position is out of range.
int32_t ElementTSCodGfromCodS(const StiliModulo& table, int32_t position);
// Removes every entry whose use counter is 0 or below (a negative counter is first reported as
// the fatal error "RiduceStili").
void RiduceStili(StiliModulo& table);
