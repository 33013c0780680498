// Module lists and references: the module summaries and name lists the shell fills its lists
// and dialogs from, the module that an object places, containment and recursion tests between
// modules, unlinking a module's references and reducing a document to what one module needs.
#pragma once

#include <cstddef>
#include <cstdint>

struct Box;
struct OggettoEspanso;
struct RecordDocumento;
struct RecordModulo;
struct StiliModulo;

inline constexpr int32_t kSlotNomeModulo = 128;

// DOC_ValueMD: the module summary the shell reads for its module lists.
#pragma pack(push, 1)
struct DOC_ValueMD {
    int32_t codice;
    int32_t contatore;
    int32_t riserva; // always 0
    char16_t nome[kSlotNomeModulo];
    int32_t numOggetti;
    int32_t numVariabili;
    int32_t inizializzazioneGlobali;
    int32_t variabiliModificate;
    uint8_t ultimaModifica[8]; // FILETIME
};
#pragma pack(pop)
static_assert(sizeof(DOC_ValueMD) == 292);
static_assert(offsetof(DOC_ValueMD, nome) == 12 && offsetof(DOC_ValueMD, numOggetti) == 268);
static_assert(offsetof(DOC_ValueMD, ultimaModifica) == 284);

// count = modules of the kind; returns the kind's module table (nullptr after a fatal report).
Box* GetNumModuli(RecordDocumento& document, int32_t& count, int32_t kind);
void ReadValueModulo(RecordDocumento& document, DOC_ValueMD& summary, int32_t position, int32_t kind);
void ReadValueOggettoModulo(RecordDocumento& document, RecordModulo& module, DOC_ValueMD& summary,
                            int32_t objectCode);

// The (kind, code) of the module that the object places; (0, 0) for objects that place none.
void GetModuloOggetto(const RecordModulo& module, int32_t position, int32_t& kind, int32_t& code);
void GetModuloRecordOggetto(const OggettoEspanso& object, int32_t& kind, int32_t& code);
void SetModuloOggetto(RecordModulo& module, int32_t position, int32_t code);

// found = 1 when module places (kind, code), directly or through the modules it places.
void ModuloContieneModulo(RecordDocumento& document, RecordModulo& module, int32_t kind, int32_t code,
                          int32_t& found);
// found = 1 when module B is module A or places it, directly or through others. Callers refuse
// to place B into A when it is set.
void TestRicorsioneModulo(RecordDocumento& document, int32_t kindA, int32_t codeA, int32_t kindB,
                          int32_t codeB, int32_t& found);

void ScollegaModulo(RecordDocumento& document, int32_t kind, int32_t position);
void RiduceDocumento(RecordDocumento& document, int32_t kind, int32_t code);
void EliminaVariabiliNonUsate(RecordModulo& module, int32_t& anyLeft);

// Name lists: list is the caller's block cell, replaced by a zeroed block of the names.
void GetListUCNomiModuli(RecordDocumento& document, void*& list, int32_t& count, int32_t kind);
void GetListUCNomiBox(const Box& modules, char16_t* names);
void GetListUCNomiStiliMD(RecordModulo& module, void*& list, int32_t& count, int32_t styleKind);
void GetListUCNomiStili(const StiliModulo& table, void*& list, int32_t& count);
void GetListUCNomiVariabiliMD(RecordModulo& module, void*& list, int32_t& count);
// Copies every name of a name Box into width-character slots: at most width - 1 and a NUL each.
void CopyUCNomiBox(const Box& names, char16_t* slots, int32_t width);
