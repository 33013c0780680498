// The engine block of a document file: the document record's module counts, head, code lists
// and two data blocks, then every module in a frame (a 64-byte header and a 16-byte slot ahead of
// the stored module). The block follows the 224-byte file header and the shell's own block.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cad/engine/database/use_counters.h"
#include "platform/core/file.h"

struct RecordDocumento;

inline constexpr int32_t kMaxLenListeCodici = 580;
inline constexpr int32_t kCodificaDecodifica = 1; // decode from the block into the document
inline constexpr int32_t kCodificaCodifica = 2;   // encode the document into the block

// The code-list codec over a block of at least 580 bytes. Encoding sets the document's number of
// lists to 16 and returns the bytes used in length. Decoding reads length bytes: the number of
// lists and the high byte of each stored item; the keys and counts in memory stay. Returns 0, or
// 14702 for a block that does not hold what it declares (more than 16 lists, more than 8 items,
// counts past its length); the document is then unchanged.
int32_t CodificaListeCodici(RecordDocumento& document, uint8_t* block, int32_t& length, int32_t direction);

// Writes the engine block behind the header and the shell's block, fills the header's format,
// block position and block length, and cuts the file behind the block; the position afterwards
// is the end of the file. CloseCodiciFile1 finishes the header afterwards.
void WriteDocumento(platform::FileHandle file, RecordDocumento& document);

// The modules a read left objects out of, in the order they were checked.
using OggettiTralasciati = std::vector<ModuloTralasciato>;

// Reads the engine block of a file whose header has passed ControlCodiciFile1 into document, a
// record just made by CreateDocumento. The file is outside input: the block is read into a fresh
// record that replaces document's content only when it was read whole. A block that does not fit
// the file or is malformed (header words, lengths, code lists, module tables) shows its message
// (14703 or 14702), leaves document as it was and gives result 1; a document read whole whose tie
// check fails gives result 1 after its message, and the caller drops it. An object the program
// cannot use (one that does not expand, does not hold what its kind stores, or places a module
// the document does not hold) costs only itself: it is left out of the document, and its module
// is listed in leftOut for the caller to tell. Result 0: the document is ready.
void ReadDocumento(platform::FileHandle file, RecordDocumento& document, int32_t& result,
                   OggettiTralasciati& leftOut);
// The same, telling the objects left out itself in a notice.
void ReadDocumento(platform::FileHandle file, RecordDocumento& document, int32_t& result);
// That notice: what was left out of document (nothing: no notice).
void SegnalaTralasciati(RecordDocumento& document, const OggettiTralasciati& leftOut);

// How many objects a read left out and of which modules of document, as two lines of text:
// "Oggetti tralasciati: 3" and "Moduli: Pianta (2), Bullone (1)"; links and module windows left out
// have a line of their own, and windows name no module; settings reset to their defaults have one
// line that names them ("Impostazioni ripristinate: unità di misura lineare, stampante e pagina";
// "unità di misura di stili quota" for the unit records of dimension styles).
std::u16string TestoOggettiTralasciati(RecordDocumento& document, const OggettiTralasciati& leftOut);
