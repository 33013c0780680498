// The packed form of objects: the 32-byte descriptor that is an element of a module's object
// table (a kind-2 Box) and the packed data in the table's heap, with the two conversions between
// the packed data and the working record (OggettoEspanso).
//
// Packed data, in order and without gaps: a 56-byte extents head (written as zeros), the type's
// stored prefix of the fixed part, the own style records (compressed, colour .. point) of the
// references that are 0, a label's characters, the variable part (a dimension's elements by
// their non-zero pieces), the ties, the parameters (code bytes, then the used words), the reals,
// and for fills of mode 3 and 4 their mode data; the length is rounded up to a multiple of 4.
//
// Packed data comes from module heaps, undo records and files, so expansion reads it as outside
// input: every section is checked against the length before it is copied, and data that does
// not fit its length, an unknown type or impossible counts go to the fatal-error path without a
// read or write outside the data or the record's blocks.
#pragma once

#include <cstddef>
#include <cstdint>

struct OggettoEspanso;

#pragma pack(push, 1)
struct DescrittoreOggetto {
    int32_t posizione; // 1-based heap position of the packed data (set by the Box)
    int32_t lunghezza; // bytes of packed data including the 56-byte head; a multiple of 4
    int32_t codice;
    int32_t tipo;
    int32_t layer;
    int32_t numLegami;
    int32_t numParametri;
    int32_t numReali;
};
#pragma pack(pop)
static_assert(sizeof(DescrittoreOggetto) == 32);
static_assert(offsetof(DescrittoreOggetto, lunghezza) == 4 && offsetof(DescrittoreOggetto, codice) == 8);
static_assert(offsetof(DescrittoreOggetto, tipo) == 12 && offsetof(DescrittoreOggetto, layer) == 16);
static_assert(offsetof(DescrittoreOggetto, numLegami) == 20 && offsetof(DescrittoreOggetto, numReali) == 28);

inline constexpr int32_t kDimTestaOggetto = 56;
inline constexpr int32_t kDirezioneEspandi = 1;
inline constexpr int32_t kDirezioneComprimi = -1;

// Fills the working record from the descriptor (code, type, layer, counts) and the packed data
// it describes (descriptor.lunghezza bytes at data).
void EspandiOggetto(OggettoEspanso& oggetto, const uint8_t* data, const DescrittoreOggetto& descrittore);

// Packs the record into a new block that replaces (and releases) the block in data, and fills
// the descriptor's words from lunghezza on; posizione is not touched. The record's parameter and
// real counts drop to 0 when their lists hold nothing but zeros.
void ComprimiOggetto(OggettoEspanso& oggetto, DescrittoreOggetto& descrittore, uint8_t*& data);

// The same packing into a caller's buffer that is reused from call to call: it is re-obtained
// only when too small (capacity holds its size), so a loop over many objects allocates nothing
// once the buffer has grown to the largest object.
void ComprimiOggettoBuffer(OggettoEspanso& oggetto, DescrittoreOggetto& descrittore, uint8_t*& buffer,
                           int32_t& capacity);

// Direction 1 expands the length bytes at data into the record (code, type, layer and counts
// already set); direction −1 packs into a new block that replaces the one in data and writes
// the length. An unknown type is the fatal error "EspandiComprimiOggetto".
void EspandiComprimiOggetto(OggettoEspanso& oggetto, uint8_t*& data, int32_t& length, int32_t direction);
