// The map of imported elements (and the writer's written-once table), indexed so that the first
// matching entry is found without a walk over the entries before it.
#include "cad/engine/exchange/gif_context.h"

#include "cad/engine/database/module_store.h"

void ImportaGIF_MOD_Table(ContestoGIF& context, int32_t key1, int32_t key2, int32_t value1, int32_t value2,
                          int32_t number) {
    context.mappa.push_back({key1, key2, value1, value2, number, 0});
    const int32_t position = static_cast<int32_t>(context.mappa.size());
    // Numbers are looked up for modules and styles only, and the import enters all of them before
    // any object: an object entry is never the first of its number that such a lookup accepts, and
    // leaving objects out keeps this index small.
    const bool object = key1 != 0 && value1 != 0;
    if (!object) context.indiceNumeri.Entra(number, position);
    context.indiceChiavi.Entra(ChiaveMappaGIF{key1, key2, number}, position);
}

int32_t ImportaGIF_Index(const ContestoGIF& context, int32_t key1, int32_t key2, int32_t number, int32_t how) {
    if (how == kIndiceModulo || how == kIndiceStile) return context.indiceNumeri.Trova(number);
    if (how == kIndiceOggetto) return context.indiceChiavi.Trova(ChiaveMappaGIF{key1, key2, number});
    return 0;
}

const VoceMappaGIF* ModuloMappaGIF(const ContestoGIF& context, int32_t number) {
    const int32_t at = ImportaGIF_Index(context, 0, 0, number, kIndiceModulo);
    if (at == 0) return nullptr;
    const VoceMappaGIF& entry = context.mappa[static_cast<size_t>(at - 1)];
    return entry.chiave1 != 0 && entry.valore1 == 0 ? &entry : nullptr;
}

const VoceMappaGIF* StileMappaGIF(const ContestoGIF& context, int32_t number) {
    const int32_t at = ImportaGIF_Index(context, 0, 0, number, kIndiceStile);
    if (at == 0) return nullptr;
    const VoceMappaGIF& entry = context.mappa[static_cast<size_t>(at - 1)];
    return entry.chiave1 == 0 ? &entry : nullptr;
}

RecordModulo* ModuloGIF(ContestoGIF& context, RecordDocumento& document, const VoceMappaGIF& entry) {
    const auto made = context.moduli.find(ChiaveModuloGIF(entry.chiave1, entry.chiave2));
    if (made != context.moduli.end()) return made->second;
    RecordModulo* module = nullptr;
    GetPointerModulo(document, entry.chiave1, entry.chiave2, module);
    return module;
}
