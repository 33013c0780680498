// The row-level services of object blocks on top of the exchange context.
#include "cad/engine/exchange/object_block_values.h"

#include "cad/engine/database/style_record.h"
#include "cad/engine/exchange/gif_styles.h"

// SaveGIFRow has separate array arguments for integers and reals, so the two helpers differ in the
// row kind and in which pointer stays null. The key is empty because a member row is identified by
// its kind, and n is the number of values.
void SaveGIFMembriInteri(ContestoGIF& ctx, const int32_t* values, int32_t n) {
    SaveGIFRow(ctx, kRigaMembriInteri, "", 0, values, 0, nullptr, nullptr, nullptr, n);
}

void SaveGIFMembriReali(ContestoGIF& ctx, const double* values, int32_t n) {
    SaveGIFRow(ctx, kRigaMembriReali, "", 0, nullptr, 0, values, nullptr, nullptr, n);
}

// The slot alone decides which record type the bytes are read as, with no check, so record must
// point at the style of that same slot. The slot numbers are those that SlotDaChiaveStile and
// SlotDaSottoblocco return; a slot outside 0 to 5 writes nothing.
void StileOggettoGIF(ContestoGIF& ctx, int32_t slot, const uint8_t* record) {
    switch (slot) {
    case 0:
        EsportaGIF_StileColoreOggetto(ctx, *reinterpret_cast<const RecordStileColore*>(record));
        break;
    case 1:
        EsportaGIF_StileLineaOggetto(ctx, *reinterpret_cast<const RecordStileLinea*>(record));
        break;
    case 2:
        EsportaGIF_StileTestoOggetto(ctx, *reinterpret_cast<const RecordStileTesto*>(record));
        break;
    case 5:
        EsportaGIF_StilePuntoOggetto(ctx, *reinterpret_cast<const RecordStilePunto*>(record));
        break;
    case 3:
        EsportaGIF_StileQuotaOggetto(ctx, *reinterpret_cast<const RecordStileQuota*>(record));
        break;
    case 4:
        EsportaGIF_StileRiempimentoOggetto(ctx, *reinterpret_cast<const RecordStileTratteggio*>(record));
        break;
    default:
        break;
    }
}

int32_t SubStileGIF(ContestoGIF& ctx, int32_t slot, uint8_t* record) {
    // Starts as refused, so a slot outside 0 to 5 returns 1. For a known slot the reader takes it
    // by reference to report its outcome.
    int32_t result = 1;
    switch (slot) {
    case 0:
        ImportaGIF_SubStileColore(ctx, *reinterpret_cast<RecordStileColore*>(record), nullptr, result, 1);
        break;
    case 1:
        ImportaGIF_SubStileLinea(ctx, *reinterpret_cast<RecordStileLinea*>(record), nullptr, result, 1);
        break;
    case 2:
        ImportaGIF_SubStileTesto(ctx, *reinterpret_cast<RecordStileTesto*>(record), nullptr, result, 1);
        break;
    case 5:
        ImportaGIF_SubStilePunto(ctx, *reinterpret_cast<RecordStilePunto*>(record), nullptr, result, 1);
        break;
    case 3:
        ImportaGIF_StileQuota(ctx, *reinterpret_cast<RecordStileQuota*>(record), nullptr, result, 1);
        break;
    case 4:
        ImportaGIF_StileRiempimento(ctx, *reinterpret_cast<RecordStileTratteggio*>(record), nullptr, result,
                                    1);
        break;
    default:
        break;
    }
    return result;
}

bool ModuloDaNumeroGIF(const ContestoGIF& ctx, int32_t n, int32_t& tipoModulo, int32_t& codiceModulo) {
    const VoceMappaGIF* e = ModuloMappaGIF(ctx, n);
    // Without an entry the two outputs keep the caller's values, so they mean something only after
    // true.
    if (!e) return false;
    tipoModulo = e->chiave1;
    codiceModulo = e->chiave2;
    return true;
}

bool OggettoDaNumeroGIF(const ContestoGIF& ctx, int32_t tipoModulo, int32_t codiceModulo, int32_t n,
                        int32_t& tipo, int32_t& codice) {
    // Object numbers are looked up negated, n 5 as -5. The index counts from 1 and 0 means no
    // entry, so 3 stands for mappa[2].
    const int32_t at = ImportaGIF_Index(ctx, tipoModulo, codiceModulo, -n, kIndiceOggetto);
    if (at == 0) return false;
    const VoceMappaGIF& e = ctx.mappa[static_cast<size_t>(at - 1)];
    tipo = e.valore1;
    codice = e.valore2;
    return true;
}
