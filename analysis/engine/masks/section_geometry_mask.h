// The engine side of the section geometry masks (mask 17025): the working copy of the section's
// outline, the exchange of the header and geometry pages between the working copy and a mask
// buffer, and the checks of either page.
#pragma once

#include <cstdint>

struct ErrorList;
struct MaskDescriptor;
struct SezGeoElement;

inline constexpr int32_t kMaskSezGeo = 17025;
// Bytes of the header page's record.
inline constexpr int32_t kSezGeoHeaderBytes = 214;

// The outline the geometry masks edit; the section record changes only when the user finishes.
SezGeoElement& ElemSezGeo();
// "AUTO LOAD DATI" of the header page.
int32_t& CaricaDatiDB();

// Direction 1 memory to mask, 2 mask to memory; the descriptor's key chooses the page (0 header,
// otherwise the geometry page of the outline's type).
void InputSezGeo_Memory(MaskDescriptor& descriptor, const int32_t& direction);
void InputSezGeo_MemoryToMask(MaskDescriptor& descriptor);
void InputSezGeo_MaskToMemory(MaskDescriptor& descriptor);
// The checks of the header (key 0) or of the geometry page (key not 0); every finding is an error.
void ControlSezGeo(ErrorList& list, const SezGeoElement& element, const int32_t& key);

// Plugs the exchange and the check of the geometry masks into the mask checks.
void InstallSezGeoMaskRoutines();
