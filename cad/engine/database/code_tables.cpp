/*
 * Owns the blocks behind a merge's code tables and looks codes up in them. A record must go
 * through CreateTabelleCodici first, since replacing or freeing a table tests its block pointer.
 * NuovaTabellaCodici then sizes a table for its entries, and the lookups scan a table linearly
 * from the start, so their cost grows with its count.
 */
#include "cad/engine/database/code_tables.h"

#include "cad/services/engine_services.h"
#include "cad/engine/database/engine_primitives.h"

namespace {
constexpr int32_t kMinBlock = 64;
}

// An index outside 0 to 4 and 11 gets the style size, with no range check here.
int32_t DimVoceTabellaCodici(int32_t index) {
    if (index >= kTabModuliProcedura && index <= kTabModuliVariabili) return sizeof(VoceCodiceModulo);
    if (index == kTabOggetti) return sizeof(VoceCodiceOggetto);
    return sizeof(VoceCodiceStile);
}

int32_t IndiceTabellaModuli(int32_t kind) {
    switch (kind) {
    case 10401: return kTabModuliProcedura;
    case 10301: return kTabModuliProcesso;
    case 10101: return kTabModuliDisegno;
    case 10201: return kTabModuliBlocco;
    case 10501: return kTabModuliVariabili;
    default: return -1;
    }
}

void CreateTabelleCodici(TabelleCodici& record) {
    // All pointers are nulled before the first allocation, so a partly built record can still be
    // terminated.
    for (TabellaCodici& t : record.tabelle) {
        t.blocco = nullptr;
        t.numero = 0;
    }
    for (TabellaCodici& t : record.tabelle) Allocate(t.blocco, kMinBlock);
}

void TerminateTabelleCodici(TabelleCodici& record) {
    for (TabellaCodici& t : record.tabelle) {
        if (t.blocco) Deallocate(t.blocco);
        t.blocco = nullptr;
        t.numero = 0;
    }
}

void NuovaTabellaCodici(TabelleCodici& record, int32_t index, int32_t count) {
    if (index < 0 || index >= kNumTabelleCodici || count < 0) {
        CADFatalError("NuovaTabellaCodici");
        return;
    }
    TabellaCodici& t = record.tabelle[index];
    const int64_t bytes = static_cast<int64_t>(count) * DimVoceTabellaCodici(index);
    // Checked before the old block is freed, so a refused call leaves the table intact: 4098251
    // module entries fit, 4098252 do not.
    if (bytes > INT32_MAX) {
        CADFatalError("Allocate");
        return;
    }
    if (t.blocco) Deallocate(t.blocco);
    t.numero = 0;
    // Five object entries need 60 bytes and get 64; the count stays 0 if no block comes back.
    Allocate(t.blocco, bytes < kMinBlock ? kMinBlock : static_cast<int32_t>(bytes));
    if (t.blocco) t.numero = count;
}

// Translates in place, so a second call would look up the already new code; a null table counts as
// empty.
void IncorporaDocumentoNewCodeGEM(const VoceCodiceModulo* table, int32_t count, int32_t& code) {
    for (int32_t i = 0; table && i < count; ++i) {
        if (table[i].vecchioCodice == code) {
            code = table[i].nuovoCodice;
            return;
        }
    }
    CADFatalError("IncorporaDocumentoNewCodeGEM");
}

int32_t IncorporaDocumento_NewCodeGES(const VoceCodiceStile* table, int32_t count, int32_t code) {
    if (code == 0) return 0;
    for (int32_t i = 0; table && i < count; ++i)
        if (table[i].vecchioCodice == code) return table[i].nuovoCodice;
    CADFatalError("IncorporaDocumento_NewCodeGES");
    return 0;
}

int32_t IncorporaDocumento_NewCodeGEO(const VoceCodiceOggetto* table, int32_t count, int32_t code) {
    if (code == 0) return 0;
    for (int32_t i = 0; table && i < count; ++i)
        if (table[i].vecchioCodice == code) return table[i].nuovoCodice;
    CADFatalError("IncorporaDocumento_NewCodeGEO");
    return 0;
}
