// The record of one read or one write of an exchange file (ContestoGIF) and the entries of its
// map of imported elements (VoceMappaGIF). Every routine of the exchange subsystem that touches
// the file receives the record by reference.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/core/file.h"

struct RecordDocumento;
struct RecordModulo;

// File kinds kept in a writing record: native records, and records reduced to primitives.
inline constexpr int32_t kFileGIFNativo = 115200;
inline constexpr int32_t kFileGIFRidotto = 115201;

// Style slots of the per-block part, in the order colour, line, text, dimension, fill, point
// (style kind 20101 + slot).
inline constexpr int32_t kSlotStiliGIF = 6;

// One entry of the map of imported elements: a module {kind, code, 0, 0, HM, root mark}, a style
// {0, 0, style kind, style code, HS, 0} or an object {module kind, module code, type, code, -HO, 0}.
struct VoceMappaGIF {
    int32_t chiave1;
    int32_t chiave2;
    int32_t valore1;
    int32_t valore2;
    int32_t numero;
    int32_t flag;
};

// Lookup modes of ImportaGIF_Index: by number alone (modules, styles), or by both keys and the
// number (objects).
inline constexpr int32_t kIndiceModulo = 1;
inline constexpr int32_t kIndiceStile = 2;
inline constexpr int32_t kIndiceOggetto = 4;

// A block is never allowed to grow beyond this, so a damaged file cannot exhaust memory.
inline constexpr int32_t kMaxBloccoGIF = 256 * 1024 * 1024;

struct ChiaveMappaGIF {
    int32_t chiave1;
    int32_t chiave2;
    int32_t numero;
    bool operator==(const ChiaveMappaGIF&) const = default;
};
struct HashChiaveMappaGIF {
    size_t operator()(const ChiaveMappaGIF& k) const {
        const uint64_t a = static_cast<uint32_t>(k.chiave1) * 0x9E3779B97F4A7C15ull;
        const uint64_t b = (static_cast<uint64_t>(static_cast<uint32_t>(k.chiave2)) << 32) |
                           static_cast<uint32_t>(k.numero);
        return static_cast<size_t>(a ^ (b * 0xC2B2AE3D27D4EB4Full));
    }
};

struct HashNumeroGIF {
    size_t operator()(int32_t number) const {
        return static_cast<size_t>(static_cast<uint32_t>(number) * 0x9E3779B97F4A7C15ull);
    }
};

// The 1-based position of the first entry of each key, in one array probed from the key's hash:
// a map of 200,000 objects costs no allocation per entry and is freed at once.
template <typename Key, typename Hash> class IndiceMappaGIF {
  public:
    // The position entered for key, 0 when none.
    int32_t Trova(const Key& key) const {
        if (slots_.empty()) return 0;
        for (size_t i = Slot(key);; i = (i + 1) & (slots_.size() - 1)) {
            const Voce& v = slots_[i];
            if (v.posizione == 0) return 0;
            if (v.chiave == key) return v.posizione;
        }
    }
    // Makes room for more entries, so that entering them rehashes nothing.
    void Riserva(size_t more) {
        size_t size = slots_.empty() ? 64 : slots_.size();
        while (8 * (count_ + more) > 5 * size)
            size *= 2;
        if (size != slots_.size()) Grow(size);
    }
    // The position entered for key; when none, enters position for key and gives 0. One probe
    // where Trova and Entra would take two.
    int32_t TrovaOEntra(const Key& key, int32_t position) {
        if (8 * (count_ + 1) > 5 * slots_.size()) Grow(slots_.empty() ? 64 : 2 * slots_.size());
        for (size_t i = Slot(key);; i = (i + 1) & (slots_.size() - 1)) {
            Voce& v = slots_[i];
            if (v.posizione == 0) {
                v = {key, position};
                ++count_;
                return 0;
            }
            if (v.chiave == key) return v.posizione;
        }
    }
    // Enters position for key unless key has one already.
    void Entra(const Key& key, int32_t position) { TrovaOEntra(key, position); }

  private:
    struct Voce {
        Key chiave;
        int32_t posizione; // 0: a free slot
    };
    size_t Slot(const Key& key) const {
        // The high bits of the hash, which mix every bit of the key.
        return static_cast<size_t>((static_cast<uint64_t>(Hash{}(key)) * 0xFF51AFD7ED558CCDull) >> shift_);
    }
    void Grow(size_t size) {
        std::vector<Voce> old;
        old.swap(slots_);
        slots_.assign(size, Voce{});
        shift_ = 64;
        for (size_t s = size; s > 1; s >>= 1)
            --shift_;
        count_ = 0;
        for (const Voce& v : old)
            if (v.posizione != 0) Entra(v.chiave, v.posizione);
    }

    std::vector<Voce> slots_;
    size_t count_ = 0;
    int shift_ = 64;
};

struct ContestoGIF {
    platform::FileHandle file = platform::kInvalidFile;

    // Reader: map of imported elements. Writer: the written-once table. Both keep the first entry
    // of every key in an index, so a lookup costs the same for the 1st and the 200,000th entry.
    std::vector<VoceMappaGIF> mappa;
    // Reader: the names of the document's modules (the kind, then the name with its letters
    // folded as names compare), filled at the first MODULE block, so that a file of thousands of
    // modules checks each new name once instead of against every module before it.
    std::unordered_set<std::u16string> nomiModuli;
    bool nomiModuliRaccolti = false;
    // Reader: the modules the import made, by kind and code (ChiaveModuloGIF), so that the blocks
    // that follow find their module without a walk over the document's table.
    std::unordered_map<int64_t, RecordModulo*> moduli;
    // Reader: the address space the import may still take (the process's limit less what it
    // holds, measured when the import starts). Every module and the objects of the file take
    // their share before they are made, so that a file too large is refused with its message
    // instead of failing an allocation deep inside the engine.
    int64_t memoriaLibera = INT64_MAX;
    // Takes bytes from memoriaLibera; false when they are not there.
    bool PrendiMemoria(int64_t bytes) {
        if (bytes > memoriaLibera) return false;
        memoriaLibera -= bytes;
        return true;
    }
    IndiceMappaGIF<int32_t, HashNumeroGIF> indiceNumeri;             // number -> position (no objects)
    IndiceMappaGIF<ChiaveMappaGIF, HashChiaveMappaGIF> indiceChiavi; // keys -> position

    // Reader: a window of the file and the reading position (-1 until the first read takes the
    // file's own), so the few-byte steps around block markers cost no system call each.
    std::vector<char> finestra;
    int64_t inizioFinestra = 0;
    int64_t posizioneLettura = -1;

    // Reader: the current block, cleaned, and the position in it.
    std::vector<char> buffer;
    std::vector<int32_t> fineRighe; // where each row of the cleaned block ends (its CR)
    int32_t prossimaRiga = 0;       // the entry of fineRighe of the row after the current one
    int32_t lunghezzaBlocco = 0;
    int32_t riga = 0;        // 0-based offset of the current row in buffer
    int32_t avanzamento = 0; // from the current row's start to the next row's start
    int32_t numeroRiga = 0;  // last row passed, 1-based over the whole file
    int32_t nuovoRecord = 0; // 1 when the current row is not a key row, or the block ended
    int32_t secondaLettura = 0;

    // Writer: set by the first failed write; every later row is dropped, and the export driver
    // removes the file and tells the user.
    bool scritturaFallita = false;
    // Writer: rows gathered here and written in large pieces while an export runs (set by the
    // export driver, which flushes at the trailer); otherwise each row is written at once.
    bool raccogli = false;
    std::string uscita;
    int32_t testiModificati = 0; // texts whose "<>" or "!!!" had to be broken to stay readable, or
                                 // cut at the row's length
    int32_t tipoFile = kFileGIFNativo;
    int32_t datiSaltati = 0; // reduced kind: pieces of stored data no record could carry

    // Per-block part: zeroed by TakeBlockGIF.
    int32_t HM = 0;
    int32_t HO = 0;
    int32_t HS = 0;
    int32_t stile[kSlotStiliGIF] = {};   // reference numbers (reader) or numbers to write (writer)
    int32_t inlinea[kSlotStiliGIF] = {}; // reader: 1 when the block carried that inline sub-block

    // Reader: shift from ORIGIN_TRANSLATE. Writer: origin point of the export.
    double origine[3] = {};

    // The current row and its length (valid after TakeRowGIF returned a length above 0).
    const char* Riga() const { return buffer.data() + riga; }
};

// Appends the map entry {key1, key2, value1, value2, number, 0}.
void ImportaGIF_MOD_Table(ContestoGIF& context, int32_t key1, int32_t key2, int32_t value1, int32_t value2,
                          int32_t number);
// The 1-based position of the first matching entry, 0 when none (how: kIndice...).
int32_t ImportaGIF_Index(const ContestoGIF& context, int32_t key1, int32_t key2, int32_t number, int32_t how);
// The entry that number names when it is a module entry, else nullptr: modules and styles share
// one series of numbers, so a number written where a module is meant ("HM", "HH") may name a
// style, which must then be refused rather than looked up as a module.
const VoceMappaGIF* ModuloMappaGIF(const ContestoGIF& context, int32_t number);
// The same for a style entry.
const VoceMappaGIF* StileMappaGIF(const ContestoGIF& context, int32_t number);
// The key of a module in ContestoGIF::moduli.
inline int64_t ChiaveModuloGIF(int32_t kind, int32_t code) {
    return (static_cast<int64_t>(kind) << 32) | static_cast<uint32_t>(code);
}
// The module of a module entry of the map: one the import made, else the document's module of
// the entry's kind and code (GetPointerModulo).
RecordModulo* ModuloGIF(ContestoGIF& context, RecordDocumento& document, const VoceMappaGIF& entry);
