// 32-bit ids for native addresses. Records that are byte-copied or stored keep 32-bit slots
// where they refer to memory (the view record's current input record, for one); the slot holds
// the id of the address, and the address is found again through this table. Used on the
// user-interface thread; guarded all the same, so a stray call from elsewhere cannot corrupt it.
#pragma once

#include <cstdint>

namespace platform {

// The id of an address: 0 for nullptr; an address already registered keeps its id.
uint32_t PointerId(void* address);

// The address of an id; nullptr for 0, an unknown or a released id.
void* PointerFromId(uint32_t id);

// Forgets an id (its owner freed the memory); the slot is reused for a later address.
void ReleasePointerId(uint32_t id);

} // namespace platform
