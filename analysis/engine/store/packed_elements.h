// Component elements (a section outline, a bar or tendon arrangement, a material) and their packed
// form: the name and description cut to their used length, the counts, then only the parameters and
// points in use. Documents and section data bases keep elements packed.
#pragma once

#include <cstdint>

inline constexpr int32_t kElementOutline = 200101;
inline constexpr int32_t kElementBars = 200102;
inline constexpr int32_t kElementTendons = 200103;
inline constexpr int32_t kElementMaterialFirst = 200201;
inline constexpr int32_t kElementMaterialLast = 200205;

// Size of the blocks the two routines allocate for a kind (the element and room for its packed
// form); 0 for an unknown kind.
int32_t ElementBlockSize(int32_t kind);
// Bytes of the element itself as it lies in a component record (3020, 29068, 6092, 452).
int32_t ElementSize(int32_t kind);

// Packs element into a new zero-filled block of the kind's size (any earlier block is released)
// and returns its length. An unknown kind, or counts beyond the element's room, are fatal
// ("ComprimiElem").
void ComprimiElem(const void* element, void*& packed, int32_t& length, const int32_t& kind);

// Expands packed data into a new zero-filled element block of the kind's size (any earlier block
// is released); consumed receives the packed bytes read. Without packed data the element stays zero
// and consumed is 0. An unknown kind is fatal ("EspandiElem").
//
// Packed data come from files, so they are checked: available is how many bytes of it may be read.
// Data whose lengths or counts are negative, whose counts exceed the element's room (20 parameters
// and 162 vertices, 100 layouts and 1000 bars, 16 layouts and 120 tendons) or that run past
// available are refused: false, the element all zero and consumed 0. Names and descriptions keep at
// most 63 characters and their terminator.
bool EspandiElem(void*& element, const void* packed, int32_t& consumed, const int32_t& kind,
                 int32_t available = INT32_MAX);
