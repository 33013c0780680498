#include "cad/engine/database/object_packing.h"

#include <cstring>

#include "cad/services/engine_services.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/style_record.h"
#include "cad/engine/database/style_table.h"

namespace {

constexpr const char* kErrore = "EspandiComprimiOggetto";

int32_t LeggiI32(const uint8_t* p) {
    int32_t v = 0;
    std::memcpy(&v, p, 4);
    return v;
}
void ScriviI32(uint8_t* p, int32_t v) {
    std::memcpy(p, &v, 4);
}
double LeggiR8(const uint8_t* p) {
    double v = 0;
    std::memcpy(&v, p, 8);
    return v;
}

// A block of the record that must hold at least size bytes; its old contents are not kept.
template <class T> void Capienza(T*& block, int32_t& dim, int64_t size) {
    if (size <= dim) return;
    Reallocate(block, static_cast<int32_t>(size));
    dim = static_cast<int32_t>(size);
}

// Reads sections of packed data; every take is checked against what is left.
struct Lettore {
    const uint8_t* p;
    const uint8_t* end;
    const uint8_t* Take(int64_t n) {
        if (n < 0 || n > end - p) return nullptr;
        const uint8_t* at = p;
        p += n;
        return at;
    }
};

int32_t CodiceParametro(const int32_t* entry) {
    if (entry[0] == 0) return 0;
    if (entry[1] == 0) return 1;
    if (entry[2] == 0) return 2;
    return 3;
}

// The own style record of kind index k at slot, read from the stream.
bool LeggiStile(Lettore& in, int32_t k, uint8_t* slot) {
    int32_t result = kStileNonValido;
    switch (k + kStileColore) {
    case kStileColore:
        result = EspandiStileColore(in.p, in.end, *reinterpret_cast<RecordStileColore*>(slot));
        break;
    case kStileLinea:
        result = EspandiStileLinea(in.p, in.end, *reinterpret_cast<RecordStileLinea*>(slot));
        break;
    case kStileTesto:
        result = EspandiStileTesto(in.p, in.end, *reinterpret_cast<RecordStileTesto*>(slot));
        break;
    case kStileQuota:
        result = EspandiStileQuota(in.p, in.end, *reinterpret_cast<RecordStileQuota*>(slot));
        break;
    case kStileCampitura:
        result = EspandiStileTratteggio(in.p, in.end, *reinterpret_cast<RecordStileTratteggio*>(slot));
        break;
    case kStilePunto:
        result = EspandiStilePunto(in.p, in.end, *reinterpret_cast<RecordStilePunto*>(slot));
        break;
    default:
        break;
    }
    return result == kStileLetto;
}

// The stored size of a style kind whose packed form is its record as it stands, 0 for the kinds
// packed in a form of their own.
int32_t DimensioneStileFisso(int32_t k) {
    switch (k + kStileColore) {
    case kStileColore:
        return kDimStileColore;
    case kStileLinea:
        return kDimStileLinea;
    case kStilePunto:
        return kDimStilePunto;
    default:
        return 0;
    }
}

// Copies a style of kind index k stored as its record (DimensioneStileFisso(k) > 0): with each
// size known here, the copy is a few moves rather than a call.
void CopiaStileFisso(uint8_t* slot, const uint8_t* bytes, int32_t k) {
    switch (k + kStileColore) {
    case kStileColore:
        std::memcpy(slot, bytes, kDimStileColore);
        break;
    case kStileLinea:
        std::memcpy(slot, bytes, kDimStileLinea);
        break;
    case kStilePunto:
        std::memcpy(slot, bytes, kDimStilePunto);
        break;
    default:
        break;
    }
}

void ScriviStile(uint8_t*& out, int32_t k, const uint8_t* slot) {
    switch (k + kStileColore) {
    case kStileColore:
        ComprimiStileColore(out, *reinterpret_cast<const RecordStileColore*>(slot));
        break;
    case kStileLinea:
        ComprimiStileLinea(out, *reinterpret_cast<const RecordStileLinea*>(slot));
        break;
    case kStileTesto:
        ComprimiStileTesto(out, *reinterpret_cast<const RecordStileTesto*>(slot));
        break;
    case kStileQuota:
        ComprimiStileQuota(out, *reinterpret_cast<const RecordStileQuota*>(slot));
        break;
    case kStileCampitura:
        ComprimiStileTratteggio(out, *reinterpret_cast<const RecordStileTratteggio*>(slot));
        break;
    case kStilePunto:
        ComprimiStilePunto(out, *reinterpret_cast<const RecordStilePunto*>(slot));
        break;
    default:
        break;
    }
}

// Byte size of a fill's mode data for the fill mode byte, and its place.
int32_t DatiModoRiempimento(const uint8_t* fissa, int32_t& offset) {
    const int32_t modo = fissa[kOffRiempimentoModo];
    if (modo == 3) {
        offset = kOffRiempimentoModulo;
        return kDimRiempimentoModulo;
    }
    if (modo == 4) {
        offset = kOffRiempimentoSfumatura;
        return kDimRiempimentoSfumatura;
    }
    return 0;
}

// Size of the variable section of a non-dimension type, −1 when the size fields are negative.
int64_t DimensioneVariabile(const LayoutOggetto& layout, const uint8_t* fissa) {
    if (layout.dimVariabile < 0) return 0;
    const int64_t d1 = LeggiI32(fissa + layout.dimVariabile);
    const int64_t d2 = layout.dimVariabile2 >= 0 ? LeggiI32(fissa + layout.dimVariabile2) : 0;
    if (d1 < 0 || d2 < 0) return -1;
    return d1 + d2;
}

// On a failed expansion the lists are left empty, so the record keeps its invariant (a count
// never exceeds its block) and later packing reads nothing stale.
void Fallito(OggettoEspanso& o, const char* name) {
    o.numLegami = o.numParametri = o.numReali = 0;
    CADFatalError(name);
}

void Espandi(OggettoEspanso& o, const uint8_t* data, int32_t length) {
    const LayoutOggetto* layout = LayoutTipoOggetto(o.tipo);
    if (!layout || !data || length < kDimTestaOggetto + layout->prefisso || o.numLegami < 0 ||
        o.numParametri < 0 || o.numReali < 0) {
        Fallito(o, kErrore);
        return;
    }
    Lettore in{data + kDimTestaOggetto, data + length};
    // The fixed part only grows and keeps what it held beyond the stored prefix.
    if (o.dimFissa < layout->dimFissa) {
        void* cell = o.fissa;
        ExpandMemoryDouble(cell, o.dimFissa, layout->dimFissa);
        o.fissa = static_cast<uint8_t*>(cell);
        if (o.dimFissa < layout->dimFissa) {
            Fallito(o, kErrore);
            return;
        }
    }
    uint8_t* fissa = o.fissa;
    const uint8_t* prefisso = in.Take(layout->prefisso);
    std::memcpy(fissa, prefisso, static_cast<size_t>(layout->prefisso));

    // The references lie in the prefix: read where they came from rather than from the bytes just
    // written, so that the reads need not wait for the copy.
    for (int32_t k = 0; k < 6; ++k) {
        if (layout->riferimento[k] < 0 || LeggiI32(prefisso + layout->riferimento[k]) != 0) continue;
        // Colour, line and point styles are stored as their records: copied straight when
        // the data holds them, read through their reader (which leaves the defaults) when not.
        const int32_t size = DimensioneStileFisso(k);
        if (const uint8_t* bytes = size > 0 ? in.Take(size) : nullptr) {
            CopiaStileFisso(fissa + layout->slot[k], bytes, k);
            continue;
        }
        if (!LeggiStile(in, k, fissa + layout->slot[k])) {
            Fallito(o, kErrore);
            return;
        }
    }
    if (o.tipo == kTipoScritta) {
        const int32_t n = fissa[kOffScrittaNumCaratteri];
        const uint8_t* text = in.Take(2 * n);
        if (!text) {
            Fallito(o, kErrore);
            return;
        }
        std::memcpy(fissa + kOffScrittaTesto, text, static_cast<size_t>(2 * n));
    }

    if (o.tipo == kTipoQuota) {
        const int32_t n = LeggiI32(fissa + kOffQuotaNumElementi);
        // A zero size word means no points follow (packing leaves it zero only for a list without
        // points), so a count beside it is damaged data: the drawing and editing of the points
        // trust the count and would ask for points the list does not hold.
        if (LeggiI32(fissa + kOffQuotaDimVariabile) == 0 && n != 0) {
            Fallito(o, kErrore);
            return;
        }
        if (LeggiI32(fissa + kOffQuotaDimVariabile) != 0) {
            const uint8_t* heads = n >= 0 ? in.Take(int64_t{kDimTestaElementoQuota} * n) : nullptr;
            if (!heads) {
                Fallito(o, kErrore);
                return;
            }
            const int64_t size = int64_t{kDimElementoQuota} * n;
            Capienza(o.variabile, o.dimVariabile, size);
            // Pieces a flag leaves out read back as 0, as in a fresh block.
            std::memset(o.variabile, 0, static_cast<size_t>(size));
            std::memcpy(o.variabile, heads, static_cast<size_t>(kDimTestaElementoQuota) * n);
            for (int32_t i = 0; i < n; ++i) {
                uint8_t* head = o.variabile + kDimTestaElementoQuota * i;
                uint8_t* body =
                    o.variabile + int64_t{kDimTestaElementoQuota} * n + int64_t{kDimCorpoElementoQuota} * i;
                const int32_t flags = head[8];
                const int32_t chars = head[9];
                const uint8_t* piece = in.Take(16);
                if (piece) std::memcpy(body, piece, 16);
                if (piece && (flags & 1) && (piece = in.Take(16))) std::memcpy(body + 16, piece, 16);
                if (piece && (flags & 2) && (piece = in.Take(8))) std::memcpy(body + 32, piece, 8);
                if (piece && (flags & 4)) {
                    piece = chars <= kMaxCaratteriElementoQuota ? in.Take(2 * chars) : nullptr;
                    if (piece) std::memcpy(body + 40, piece, static_cast<size_t>(2 * chars));
                }
                if (!piece) {
                    Fallito(o, kErrore);
                    return;
                }
                ScriviI32(head, 0);
                ScriviI32(head + 4, kDimCorpoElementoQuota);
            }
            ScriviI32(fissa + kOffQuotaDimVariabile, static_cast<int32_t>(size));
        }
    } else {
        const int64_t d = DimensioneVariabile(*layout, fissa);
        if (d != 0) {
            const uint8_t* bytes = d > 0 ? in.Take(d) : nullptr;
            if (!bytes) {
                Fallito(o, kErrore);
                return;
            }
            Capienza(o.variabile, o.dimVariabile, d);
            std::memcpy(o.variabile, bytes, static_cast<size_t>(d));
        }
    }

    const int32_t t = o.numLegami, p = o.numParametri, r = o.numReali;
    const uint8_t* ties = in.Take(int64_t{kDimLegame} * t);
    if (!ties) {
        Fallito(o, kErrore);
        return;
    }
    if (t > 0) {
        Capienza(o.legami, o.dimLegami, int64_t{kDimLegame} * t);
        std::memcpy(o.legami, ties, static_cast<size_t>(kDimLegame) * t);
    }
    if (p > 0) {
        if (o.tipo == kTipoQuota && int64_t{p} != 3 * int64_t{LeggiI32(fissa + kOffQuotaNumElementi)} + 6) {
            Fallito(o, "*");
            return;
        }
        const uint8_t* codes = in.Take((int64_t{p} + 3) / 4 * 4);
        if (!codes) {
            Fallito(o, kErrore);
            return;
        }
        Capienza(o.parametri, o.dimParametri, int64_t{kDimParametro} * p);
        for (int32_t i = 0; i < p; ++i) {
            int32_t* entry = o.parametri + 3 * i;
            entry[0] = entry[1] = entry[2] = 0;
            const int32_t code = codes[i];
            const int32_t words = code >= 1 && code <= 3 ? code : 0;
            const uint8_t* w = in.Take(4 * words);
            if (!w) {
                Fallito(o, kErrore);
                return;
            }
            std::memcpy(entry, w, static_cast<size_t>(4 * words));
        }
    }
    if (r > 0) {
        const uint8_t* reals = in.Take(int64_t{kDimReale} * r);
        if (!reals) {
            Fallito(o, kErrore);
            return;
        }
        Capienza(o.reali, o.dimReali, int64_t{kDimReale} * r);
        std::memcpy(o.reali, reals, static_cast<size_t>(kDimReale) * r);
    }
    // A fill's mode data follows when present; data packed without it ends here (its rounding
    // never reaches the 8 bytes of the shortest mode section).
    if (o.tipo == kTipoRiempimento) {
        int32_t offset = 0;
        const int32_t n = DatiModoRiempimento(fissa, offset);
        if (n > 0 && in.end - in.p >= n) std::memcpy(fissa + offset, in.Take(n), static_cast<size_t>(n));
    }
}

// Upper bound of the packed size of a checked record; −1 (after the fatal report) when the
// record contradicts itself.
int64_t Limite(OggettoEspanso& o, const LayoutOggetto& layout, int64_t& variabile) {
    const uint8_t* fissa = o.fissa;
    if (!fissa || o.dimFissa < layout.dimFissa || o.numLegami < 0 || o.numParametri < 0 || o.numReali < 0 ||
        int64_t{kDimLegame} * o.numLegami > o.dimLegami ||
        int64_t{kDimParametro} * o.numParametri > o.dimParametri ||
        int64_t{kDimReale} * o.numReali > o.dimReali) {
        CADFatalError(kErrore);
        return -1;
    }
    if (o.tipo == kTipoQuota) {
        const int32_t n = LeggiI32(fissa + kOffQuotaNumElementi);
        variabile = 0;
        if (LeggiI32(fissa + kOffQuotaDimVariabile) != 0) {
            if (n < 0 || int64_t{kDimElementoQuota} * n > o.dimVariabile) {
                CADFatalError(kErrore);
                return -1;
            }
            for (int32_t i = 0; i < n; ++i)
                if (o.variabile[kDimTestaElementoQuota * i + 9] > kMaxCaratteriElementoQuota) {
                    CADFatalError(kErrore);
                    return -1;
                }
            variabile = int64_t{kDimElementoQuota} * n;
        }
    } else {
        variabile = DimensioneVariabile(layout, fissa);
        if (variabile < 0 || variabile > o.dimVariabile) {
            CADFatalError(kErrore);
            return -1;
        }
    }
    const int64_t p = o.numParametri;
    return kDimTestaOggetto + int64_t{layout.dimFissa} + variabile + int64_t{kDimLegame} * o.numLegami +
           (p + 3) / 4 * 4 + int64_t{kDimParametro} * p + int64_t{kDimReale} * o.numReali +
           kDimRiempimentoSfumatura + 12;
}

// Drops a parameter list without a used entry and a real list of zeros.
void Sfoltisci(OggettoEspanso& o) {
    bool usati = false;
    for (int32_t i = 0; i < o.numParametri && !usati; ++i)
        usati = o.parametri[3 * i] != 0;
    if (!usati) o.numParametri = 0;
    bool reali = false;
    for (int32_t i = 0; i < o.numReali && !reali; ++i)
        reali = !(o.reali[i] == 0.0);
    if (!reali) o.numReali = 0;
}

// Writes the packed data into out, which holds at least the bound; returns the length.
int32_t Scrivi(OggettoEspanso& o, const LayoutOggetto& layout, uint8_t* out) {
    uint8_t* fissa = o.fissa;
    uint8_t* w = out;
    std::memset(w, 0, kDimTestaOggetto);
    w += kDimTestaOggetto;
    std::memcpy(w, fissa, static_cast<size_t>(layout.prefisso));
    w += layout.prefisso;
    for (int32_t k = 0; k < 6; ++k)
        if (layout.riferimento[k] >= 0 && LeggiI32(fissa + layout.riferimento[k]) == 0)
            ScriviStile(w, k, fissa + layout.slot[k]);
    if (o.tipo == kTipoScritta) {
        const int32_t n = fissa[kOffScrittaNumCaratteri];
        std::memcpy(w, fissa + kOffScrittaTesto, static_cast<size_t>(2 * n));
        w += 2 * n;
    }
    if (o.tipo == kTipoQuota) {
        const int32_t n = LeggiI32(fissa + kOffQuotaNumElementi);
        if (LeggiI32(fissa + kOffQuotaDimVariabile) != 0) {
            uint8_t* heads = w;
            std::memcpy(heads, o.variabile, static_cast<size_t>(kDimTestaElementoQuota) * n);
            w += kDimTestaElementoQuota * n;
            int64_t total = 0;
            for (int32_t i = 0; i < n; ++i) {
                uint8_t* head = heads + kDimTestaElementoQuota * i;
                const uint8_t* body =
                    o.variabile + int64_t{kDimTestaElementoQuota} * n + int64_t{kDimCorpoElementoQuota} * i;
                uint8_t* start = w;
                uint8_t flags = 0;
                std::memcpy(w, body, 16);
                w += 16;
                if (LeggiR8(body + 16) != 0.0 || LeggiR8(body + 24) != 0.0) {
                    std::memcpy(w, body + 16, 16);
                    w += 16;
                    flags |= 1;
                }
                if (LeggiR8(body + 32) != 0.0) {
                    std::memcpy(w, body + 32, 8);
                    w += 8;
                    flags |= 2;
                }
                const int32_t chars = head[9];
                if (chars != 0) {
                    std::memcpy(w, body + 40, static_cast<size_t>(2 * chars));
                    w += 2 * chars;
                    flags |= 4;
                }
                head[8] = flags;
                ScriviI32(head + 4, static_cast<int32_t>(w - start));
                total += w - start;
            }
            ScriviI32(fissa + kOffQuotaDimVariabile,
                      static_cast<int32_t>(kDimTestaElementoQuota * n + total));
        }
    } else {
        const int64_t d = DimensioneVariabile(layout, fissa);
        std::memcpy(w, o.variabile, static_cast<size_t>(d));
        w += d;
    }
    std::memcpy(w, o.legami, static_cast<size_t>(kDimLegame) * o.numLegami);
    w += kDimLegame * o.numLegami;
    const int32_t p = o.numParametri;
    if (p > 0) {
        const int32_t padded = (p + 3) / 4 * 4;
        for (int32_t i = 0; i < padded; ++i)
            w[i] = i < p ? static_cast<uint8_t>(CodiceParametro(o.parametri + 3 * i)) : 0;
        uint8_t* words = w + padded;
        for (int32_t i = 0; i < p; ++i) {
            const int32_t code = w[i];
            std::memcpy(words, o.parametri + 3 * i, static_cast<size_t>(4 * code));
            words += 4 * code;
        }
        w = words;
    }
    std::memcpy(w, o.reali, static_cast<size_t>(kDimReale) * o.numReali);
    w += kDimReale * o.numReali;
    if (o.tipo == kTipoRiempimento) {
        int32_t offset = 0;
        const int32_t n = DatiModoRiempimento(fissa, offset);
        std::memcpy(w, fissa + offset, static_cast<size_t>(n));
        w += n;
    }
    while ((w - out) % 4 != 0)
        *w++ = 0;
    return static_cast<int32_t>(w - out);
}

// Checks, trims and sizes the record for packing; false after a fatal report.
bool Prepara(OggettoEspanso& o, const LayoutOggetto*& layout, int64_t& bound) {
    layout = LayoutTipoOggetto(o.tipo);
    if (!layout) {
        CADFatalError(kErrore);
        return false;
    }
    int64_t variabile = 0;
    bound = Limite(o, *layout, variabile);
    if (bound < 0) return false;
    Sfoltisci(o);
    if (o.tipo == kTipoQuota && o.numParametri > 0 &&
        int64_t{o.numParametri} != 3 * int64_t{LeggiI32(o.fissa + kOffQuotaNumElementi)} + 6) {
        CADFatalError("ComprimiOggetto_Parametri");
        return false;
    }
    bound = Limite(o, *layout, variabile);
    if (bound > INT32_MAX) {
        CADFatalError("Allocate");
        return false;
    }
    return bound >= 0;
}

void RiempiDescrittore(const OggettoEspanso& o, DescrittoreOggetto& d, int32_t length) {
    d.lunghezza = length;
    d.codice = o.codice;
    d.tipo = o.tipo;
    d.layer = o.layer;
    d.numLegami = o.numLegami;
    d.numParametri = o.numParametri;
    d.numReali = o.numReali;
}

// Packs into a new block that replaces the caller's; false after a fatal report.
bool ComprimiNuovo(OggettoEspanso& o, uint8_t*& data, int32_t& length) {
    const LayoutOggetto* layout = nullptr;
    int64_t bound = 0;
    if (!Prepara(o, layout, bound)) return false;
    uint8_t* block = nullptr;
    Allocate(block, static_cast<int32_t>(bound));
    if (!block) return false;
    const int32_t written = Scrivi(o, *layout, block);
    if (data) Deallocate(data);
    data = block;
    length = written;
    return true;
}

} // namespace

void EspandiOggetto(OggettoEspanso& oggetto, const uint8_t* data, const DescrittoreOggetto& descrittore) {
    oggetto.codice = descrittore.codice;
    oggetto.tipo = descrittore.tipo;
    oggetto.layer = descrittore.layer;
    oggetto.numLegami = descrittore.numLegami;
    oggetto.numParametri = descrittore.numParametri;
    oggetto.numReali = descrittore.numReali;
    Espandi(oggetto, data, descrittore.lunghezza);
}

void ComprimiOggetto(OggettoEspanso& oggetto, DescrittoreOggetto& descrittore, uint8_t*& data) {
    int32_t length = 0;
    if (ComprimiNuovo(oggetto, data, length)) RiempiDescrittore(oggetto, descrittore, length);
}

void ComprimiOggettoBuffer(OggettoEspanso& oggetto, DescrittoreOggetto& descrittore, uint8_t*& buffer,
                           int32_t& capacity) {
    const LayoutOggetto* layout = nullptr;
    int64_t bound = 0;
    if (!Prepara(oggetto, layout, bound)) return;
    if (!buffer || capacity < bound) {
        // Doubling keeps the number of growths logarithmic in the largest object.
        const int64_t size = bound > capacity * int64_t{2} ? bound : capacity * int64_t{2};
        if (buffer) Deallocate(buffer);
        Allocate(buffer, static_cast<int32_t>(size > INT32_MAX ? bound : size));
        if (!buffer) {
            capacity = 0;
            return;
        }
        capacity = static_cast<int32_t>(size > INT32_MAX ? bound : size);
    }
    RiempiDescrittore(oggetto, descrittore, Scrivi(oggetto, *layout, buffer));
}

void EspandiComprimiOggetto(OggettoEspanso& oggetto, uint8_t*& data, int32_t& length, int32_t direction) {
    if (!LayoutTipoOggetto(oggetto.tipo)) {
        CADFatalError(kErrore);
        return;
    }
    if (direction == kDirezioneEspandi)
        Espandi(oggetto, data, length);
    else if (direction == kDirezioneComprimi)
        ComprimiNuovo(oggetto, data, length);
}
