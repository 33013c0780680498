// What the object and fill blocks of an exchange file need of the row level: taking the rows of
// the loaded block one at a time, writing typed rows, the inline style sub-blocks and the map of
// imported elements. The row framing, the style blocks and the import map belong to the reader
// and writer of the file; they hand the object blocks an implementation of these two interfaces,
// so the object blocks stay independent of how a file is framed.
#pragma once

#include <cstdint>
#include <string_view>

// Style slots in the order colour, line, text, dimension, fill, point (style kind − 20101).
inline constexpr int32_t kSlotStili = 6;

// The reading side of one block, with the per-block fields that object blocks fill.
class LettoreBloccoGIF {
public:
    virtual ~LettoreBloccoGIF() = default;
    // Takes the next non-empty row of the block: its length, 0 at the block's end.
    virtual int32_t TakeRowGIF() = 0;
    // The current row (without its line end).
    virtual std::string_view Riga() const = 0;
    // 1 when the current row is not a key row or the block has ended.
    virtual int32_t NuovoRecord() const = 0;
    // The line count shown in error messages; a reader may set it back to an earlier row.
    virtual int32_t& Righe() = 0;
    // Reads an inline style sub-block of the slot after its "<<" and kind rows, up to and
    // including its ">>", into the style record; 0 done, another value refused.
    virtual int32_t SubStile(int32_t slot, uint8_t* record) = 0;
    // Map of imported elements: the module entry whose file number is n (kind, code), and the
    // object entry with the module's kind and code and the file number −n (type, code).
    virtual bool ModuloDaNumero(int32_t n, int32_t& tipoModulo, int32_t& codiceModulo) = 0;
    virtual bool OggettoDaNumero(int32_t tipoModulo, int32_t codiceModulo, int32_t n, int32_t& tipo,
                                 int32_t& codice) = 0;

    // Per-block fields, zeroed when the block is loaded.
    int32_t hm = 0;
    int32_t ho = 0;
    int32_t riferimento[kSlotStili] = {};
    int32_t inlinea[kSlotStili] = {};
    // 1 while a FILL block is read the second time, when every object of the file is known.
    int32_t secondaLettura = 0;
    // The ORIGIN_TRANSLATE shift of the file.
    double origine[3] = {};
};

// The writing side: typed rows as the row writer forms them (zero single values left out, zero
// list members as empty fields in native files).
class ScrittoreBloccoGIF {
public:
    virtual ~ScrittoreBloccoGIF() = default;
    virtual void Chiave(std::string_view key) = 0;                                 // kind 0
    virtual void Intero(std::string_view key, int32_t value) = 0;                  // kind 1
    virtual void Reale(std::string_view key, double value) = 0;                   // kind 2
    virtual void Testo(std::string_view key, const char16_t* text, int32_t n) = 0; // kind 4
    virtual void ListaReali(std::string_view key, const double* values, int32_t n) = 0; // kind 12
    virtual void MembriInteri(const int32_t* values, int32_t n) = 0;              // kind 21
    virtual void MembriReali(const double* values, int32_t n) = 0;                // kind 22
    virtual void Grezza(std::string_view row) = 0;                                 // kind 23
    // The object's style of the slot: its reference row with the number when the number is not
    // 0, else the inline sub-block of the record.
    virtual void StileOggetto(int32_t slot, const uint8_t* record, int32_t number) = 0;

    // The numbers of the object being written: module, object (0: none), styles by slot.
    int32_t hm = 0;
    int32_t ho = 0;
    int32_t numeroStile[kSlotStili] = {};
};
