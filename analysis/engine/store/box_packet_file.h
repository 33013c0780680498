// The box packets as they lie in a document file: a count, then per packet its size, code, two
// attributes and its bytes. The reader accepts the list whole or refuses it and leaves the open
// project's packets as they were.
#pragma once

#include <cstdint>

#include "analysis/engine/store/file_primitives.h"

// Writes the count and every packet of the document store whose code is saved, in store order,
// at the file's current position.
void WriteBoxPackets(const EngineFile& file);

// Reads a packet list at the file's current position. Packets of codes that are not saved are
// dropped. A list that does not fit the file, or holds an unknown or repeated code or a negative
// size or attribute, is refused with a message naming fileName: the document store is left as it
// was and the result is false. On success the store holds exactly the packets read, in file order,
// and the file pointer stands after the list.
bool ReadBoxPackets(const EngineFile& file, const char* fileName);
