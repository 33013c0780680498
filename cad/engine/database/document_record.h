// The document record (RecordDocumento): the head, two data blocks stored with the document, the
// sixteen code lists and one module table (kind-1 Box) per module kind.
#pragma once

#include <cstdint>

#include "cad/engine/database/box.h"

inline constexpr int32_t kNumListeCodici = 16;
inline constexpr int32_t kMaxCodiciLista = 8;

struct ListaCodici {
    int32_t numero;                  // codes in use
    int32_t codici[kMaxCodiciLista]; // key in the low 24 bits, setting in the high byte
};
static_assert(sizeof(ListaCodici) == 36);

struct RecordDocumento {
    int32_t testa[10]; // copied and stored as one block
    void* dati1;       // first data block stored with the document
    int32_t dimDati1;
    void* dati2; // second data block
    int32_t dimDati2;
    int32_t tickGlobali; // tick of the last change of a global variable's value
    int32_t numListe;    // 0 when created; 16 once written
    ListaCodici liste[kNumListeCodici];
    Box moduli[5]; // kinds 10101, 10201, 10301, 10401, 10501
};
