// Bounded byte-stream helpers shared by the style record readers and writers.
#pragma once

#include <cstdint>

#include "cad/engine/database/style_record.h"

namespace style_stream {

// Copies bytes from stream into target and advances stream, unless fewer than bytes remain
// before end (or bytes is negative): then nothing is copied and the result is false.
bool Leggi(const uint8_t*& stream, const uint8_t* end, void* target, int32_t bytes);

// Moves bytes from source to stream (the two may overlap) and advances stream.
void Scrivi(uint8_t*& stream, const void* source, int32_t bytes);

// A scratch record of any kind, for rebuilding a record in place.
union ScratchStile {
    RecordStileColore colore;
    RecordStileLinea linea;
    RecordStileTesto testo;
    RecordStileQuota quota;
    RecordStileTratteggio tratteggio;
    RecordStilePunto punto;
    uint8_t byte[kDimStileMassima];
};

} // namespace style_stream
