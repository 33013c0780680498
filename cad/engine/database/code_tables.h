// The translation tables of a merge: for every incoming module, style and object, its code in the
// source, its code in the target and, for modules and styles, its name before and after the merge
// with the decision taken on it (matched, added under its own name, added under a changed name).
// The mapping steps fill the tables, the shell's name wizard may adjust states and names, the
// merges read them and write the new codes back. Nothing of it is ever saved.
#pragma once

#include <cstddef>
#include <cstdint>

// Table indices, in the record's order.
enum : int32_t {
    kTabModuliProcedura = 0,  // modules of kind 10401
    kTabModuliProcesso = 1,   // 10301
    kTabModuliDisegno = 2,    // 10101
    kTabModuliBlocco = 3,     // 10201
    kTabModuliVariabili = 4,  // 10501
    kTabStiliColore = 5,      // styles 20101 .. 20106 at 5 .. 10
    kTabStiliPunto = 10,
    kTabOggetti = 11,
    kTabRiservata = 12,       // allocated and freed with the others, filled by no step
    kNumTabelleCodici = 13,
};

// Entry states of module and style entries.
enum : int32_t {
    kStatoAbbinato = 1,   // not added: the target has it under the new name
    kStatoAggiunto = 2,   // added under its own name
    kStatoRinominato = 3, // added under a changed name
};

constexpr int32_t kLenNomeModuloCodici = 128;
constexpr int32_t kLenNomeStileCodici = 32;

#pragma pack(push, 1)
struct VoceCodiceModulo {
    int32_t stato;
    int32_t vecchioCodice;
    int32_t nuovoCodice;
    char16_t vecchioNome[kLenNomeModuloCodici];
    char16_t nuovoNome[kLenNomeModuloCodici];
};
struct VoceCodiceStile {
    int32_t stato;
    int32_t vecchioCodice;
    int32_t nuovoCodice;
    char16_t vecchioNome[kLenNomeStileCodici];
    char16_t nuovoNome[kLenNomeStileCodici];
};
struct VoceCodiceOggetto {
    int32_t tipo;
    int32_t vecchioCodice;
    int32_t nuovoCodice;
};
#pragma pack(pop)
static_assert(sizeof(VoceCodiceModulo) == 524 && offsetof(VoceCodiceModulo, nuovoNome) == 268);
static_assert(sizeof(VoceCodiceStile) == 140 && offsetof(VoceCodiceStile, nuovoNome) == 76);
static_assert(sizeof(VoceCodiceOggetto) == 12);

struct TabellaCodici {
    void* blocco;
    int32_t numero;
};

struct TabelleCodici {
    TabellaCodici tabelle[kNumTabelleCodici];
};

void CreateTabelleCodici(TabelleCodici& record);
void TerminateTabelleCodici(TabelleCodici& record);

// Replaces table index's block by a fresh zero-filled one of count entries of its kind (at least
// the minimum block size; the old contents are dropped) and sets its count.
void NuovaTabellaCodici(TabelleCodici& record, int32_t index, int32_t count);
// Bytes of one entry of table index (module 524, style 140, object 12; table 12 holds style entries).
int32_t DimVoceTabellaCodici(int32_t index);

inline VoceCodiceModulo* VociModuli(const TabelleCodici& r, int32_t index) {
    return static_cast<VoceCodiceModulo*>(r.tabelle[index].blocco);
}
inline VoceCodiceStile* VociStili(const TabelleCodici& r, int32_t index) {
    return static_cast<VoceCodiceStile*>(r.tabelle[index].blocco);
}
inline VoceCodiceOggetto* VociOggetti(const TabelleCodici& r) {
    return static_cast<VoceCodiceOggetto*>(r.tabelle[kTabOggetti].blocco);
}

// Module table index of a module kind (0 procedure .. 4 variables), -1 for another kind.
int32_t IndiceTabellaModuli(int32_t kind);

// Replaces code by the new code of the first module entry whose old code equals it (0 included).
// None is the fatal error "IncorporaDocumentoNewCodeGEM"; code is then left as it was.
void IncorporaDocumentoNewCodeGEM(const VoceCodiceModulo* table, int32_t count, int32_t& code);
// The new code of the first style entry whose old code equals code; 0 for code 0. None is the
// fatal error "IncorporaDocumento_NewCodeGES" and gives 0.
int32_t IncorporaDocumento_NewCodeGES(const VoceCodiceStile* table, int32_t count, int32_t code);
// The same for object entries; none is the fatal error "IncorporaDocumento_NewCodeGEO".
int32_t IncorporaDocumento_NewCodeGEO(const VoceCodiceOggetto* table, int32_t count, int32_t code);
