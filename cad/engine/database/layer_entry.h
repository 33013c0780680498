// An entry of a module's layer table (layers -127..127). Stored with modules and templates, so
// its byte layout is fixed.
#pragma once

#include <cstddef>
#include <cstdint>

struct VoceLayer {
    int32_t flags;      // bit 0 hidden, 1 not selectable, 2 no snap, 3 not printed, 11 no colour,
                        // 12 no line width, 13 no fill, 31 passed on by a module template
    int32_t colore;     // red + 256 * green + 65536 * blue
    char16_t nome[64];  // NUL-terminated when shorter
    int32_t numOggetti; // objects on the layer
};
static_assert(sizeof(VoceLayer) == 140);
static_assert(offsetof(VoceLayer, nome) == 8 && offsetof(VoceLayer, numOggetti) == 136);

// The characters a layer name keeps: the stored length is the count before the array's first NUL,
// so a name that filled all 64 units would be kept as no name at all.
inline constexpr int32_t kMaxNomeLayer = 63;

inline constexpr int32_t kLayerMin = -127;
inline constexpr int32_t kLayerMax = 127;
// The table holds one spare entry ahead of layer -127.
inline constexpr int32_t kLayerTableEntries = 256;

// The 0-based index of a layer's entry in the table (layer -127 at 1, layer 0 at 128).
constexpr int32_t IndiceLayer(int32_t layer) {
    return layer - kLayerMin + 1;
}
