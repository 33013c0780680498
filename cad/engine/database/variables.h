// Module variables: the 60-byte variable entry, the editing of a module's variable and name
// tables, the use counters of the global variables that module variables are linked to, and the
// lookups of entries, stored values and current values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "cad/engine/database/style_table.h" // the access codes

struct RecordDocumento;
struct RecordModulo;

// TipoVariabile.
inline constexpr uint8_t kVariabileIntera = 13;
inline constexpr uint8_t kVariabileLogica = 23;
inline constexpr uint8_t kVariabileReale = 34;
inline constexpr uint8_t kVariabileTesto = 42;

// Longest variable name the dialogs accept, in characters.
inline constexpr int32_t kMaxCaratteriNomeVariabile = 63;

// Operators of the input check.
inline constexpr uint8_t kCheckNessuno = 0;
inline constexpr uint8_t kCheckMinore = 1;
inline constexpr uint8_t kCheckMinoreUguale = 2;
inline constexpr uint8_t kCheckMaggiore = 3;
inline constexpr uint8_t kCheckMaggioreUguale = 4;
inline constexpr uint8_t kCheckDiverso = 5;

// Geometric quantities of an object read like variables.
inline constexpr int32_t kGrandezzaNodoX = 112101;
inline constexpr int32_t kGrandezzaNodoY = 112102;
inline constexpr int32_t kGrandezzaLunghezza = 112103;
inline constexpr int32_t kGrandezzaPerimetro = 112104;
inline constexpr int32_t kGrandezzaArea = 112105;

// Operations of UpdateCounterGlobalVar.
inline constexpr int32_t kContatoreAumenta = 4;
inline constexpr int32_t kContatoreDiminuisci = 5;

// VoceVariabile: an element of a module's variable table (Box kind 4). The limits are kept as
// bytes because a real at offset 44 is not on an 8-byte boundary; read them with the accessors.
struct VoceVariabile {
    int32_t posizione;      // 1-based heap position of the stored value (or, inside
                            // CopyVariabiliArray's callers, the low word of an address)
    int32_t lunghezza;      // byte length of the stored value
    int32_t codice;         // > 0, unique within the module
    int32_t contatore;      // use counter (NewCodeC)
    int32_t moduloGlobale;  // code of the linked variables module, 0 when not linked
    int32_t codiceGlobale;  // code of the linked variable in that module, 0 when not linked
    uint8_t tipo;           // TipoVariabile
    uint8_t dimensioni;     // 0 scalar, 1 vector, 2 matrix
    uint8_t attributi;      // bits 0-2 kind of quantity, bit 3 offered in the input dialog
    uint8_t lunghezzaTesto; // characters of each text element including its NUL
    int32_t tick;           // tick of the last change
    int16_t inferiore1;
    int16_t superiore1;
    int16_t inferiore2;
    int16_t superiore2;
    uint8_t controllo[4]; // operators of the first and second condition
    uint8_t limite1[8];
    uint8_t limite2[8];
};
static_assert(sizeof(VoceVariabile) == 60);
static_assert(offsetof(VoceVariabile, codice) == 8 && offsetof(VoceVariabile, contatore) == 12);
static_assert(offsetof(VoceVariabile, moduloGlobale) == 16 && offsetof(VoceVariabile, tipo) == 24);
static_assert(offsetof(VoceVariabile, tick) == 28 && offsetof(VoceVariabile, inferiore1) == 32);
static_assert(offsetof(VoceVariabile, controllo) == 40 && offsetof(VoceVariabile, limite1) == 44);
static_assert(offsetof(VoceVariabile, limite2) == 52);

// Element of a module's name table (Box kind 5), parallel to the variable table.
struct ElementoNomeVariabile {
    int32_t posizione; // 1-based heap position of the characters
    int32_t lunghezza; // byte length (2 x characters, no terminator)
};
static_assert(sizeof(ElementoNomeVariabile) == 8);

inline int32_t LimiteIntero(const uint8_t (&limit)[8]) {
    int32_t v;
    std::memcpy(&v, limit, 4);
    return v;
}
inline double LimiteReale(const uint8_t (&limit)[8]) {
    double v;
    std::memcpy(&v, limit, 8);
    return v;
}
inline void SetLimiteIntero(uint8_t (&limit)[8], int32_t v) {
    std::memset(limit, 0, 8);
    std::memcpy(limit, &v, 4);
}
inline void SetLimiteReale(uint8_t (&limit)[8], double v) {
    std::memcpy(limit, &v, 8);
}

// Byte size of one element of the entry's type (integer and logical 4, real 8, text 2 x text
// length); 0 for any other type.
int32_t DimElementoVariabile(const VoceVariabile& entry);

// Edits a variable: 12 creates it (the new code goes into entry), 14 replaces the variable with
// the entry's code, 15 deletes it. value holds entry.lunghezza bytes; name holds nameElement's
// byte length of characters. A name that clashes with another variable's name of the module
// (letter case ignored) is stored made unique, and nameElement's length is set to what was stored.
void AccessEditVar(RecordDocumento& document, RecordModulo& module, VoceVariabile& entry, const void* value,
                   ElementoNomeVariabile& nameElement, const char16_t* name, int32_t access);
// operation 4 raises, 5 lowers the counter of the global variable the entry is linked to.
void UpdateCounterGlobalVar(RecordDocumento& document, const VoceVariabile& entry, int32_t operation);
void EliminaVariabile(RecordDocumento& document, RecordModulo& module, int32_t position);
// key: a code (> 0) or minus a position. The addresses stay valid until the tables change.
void GetVariabile(const RecordModulo& module, VoceVariabile& entry, const uint8_t*& value,
                  ElementoNomeVariabile& nameElement, const char16_t*& name, int32_t key);
// Address of the entry in the table and of its current value; access 2 announces a write and
// stamps the entry and the module with now. The current value is null (after a fatal report
// "PointerValoreVariabile") when the module's store does not match its variables.
void PointerValoreVariabile(RecordModulo& module, VoceVariabile*& entry, uint8_t*& current, int32_t key,
                            int32_t access);
void UpdateCounterVar(RecordModulo& module, int32_t code, int32_t operation);

// Stamps the module's variables with tick t: variables tick := max(variables tick, t), then
// module tick := max(module tick, variables tick).
void StampVariabiliModulo(RecordModulo& module, int32_t tick);

// The address of variable k's current value (1-based table position) in the module's store, or
// null when the store does not hold a value of that variable's length at that place.
uint8_t* ValoreCorrenteVariabile(const RecordModulo& module, int32_t k);
