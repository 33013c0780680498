// Packing and expanding component elements.
#include "analysis/engine/store/packed_elements.h"

#include <algorithm>
#include <cstring>

#include "analysis/engine/store/file_primitives.h"
#include "analysis/services/engine_callbacks.h"

namespace {

// Packs a component element of fixed size into a short run of bytes and expands it again, guided
// by a table of sizes and offsets for each kind. ComprimiElem and EspandiElem must keep the same
// order: two texts with their byte lengths, three counts, parameters, points. Both check the
// counts with PayloadBytes and replace the caller's block through NewBlock. Bad input to the
// packing is reported as fatal, whereas bad packed data only makes the expansion return false.
void Fatal(const char* name) {
    DOCFatalError(name, static_cast<int32_t>(std::strlen(name)));
}

struct ElementKind {
    int32_t blockSize;     // allocated by the routines: the element and 8 bytes more
    int32_t parameterSize; // one parameter (the whole fixed block for a material)
    int32_t maxParameters;
    int32_t pointSize;
    int32_t maxPoints;
    int32_t pointsAt;
};

// The sizes follow from each other: parameters start at 268, so points start at 268 + 20 * 8 = 428
// and the element ends at 428 + 162 * 16 = 3020. The 8 extra bytes hold the two text lengths, so a
// full element packs into exactly 3028 bytes. Bars and tendons add up the same way.
constexpr ElementKind kOutline{3028, 8, 20, 16, 162, 428};
constexpr ElementKind kBars{29076, 48, 100, 24, 1000, 5068};
constexpr ElementKind kTendons{6100, 64, 16, 40, 120, 1292};
// A material has no points, and the 56 bytes of its element from 396 on are not packed.
constexpr ElementKind kMaterial{460, 128, 1, 0, 0, 396};

constexpr int32_t kTextBytes = 128;     // a name or description: 64 UTF-16 units
constexpr int32_t kTextKeptBytes = 126; // 63 units, so an expanded text keeps its terminator
constexpr int32_t kCountsAt = 256;      // type, points, parameters
constexpr int32_t kParametersAt = 268;

const ElementKind* FindKind(int32_t kind) {
    switch (kind) {
    case kElementOutline:
        return &kOutline;
    case kElementBars:
        return &kBars;
    case kElementTendons:
        return &kTendons;
    default:
        return kind >= kElementMaterialFirst && kind <= kElementMaterialLast ? &kMaterial : nullptr;
    }
}

bool IsMaterial(const ElementKind* kind) {
    return kind == &kMaterial;
}

// Units of a text before its first zero, at most 64 (a full field packs whole).
int32_t TextUnits(const uint8_t* text) {
    int32_t units = 0;
    while (units < kTextBytes / 2) {
        char16_t c = 0;
        std::memcpy(&c, text + 2 * units, 2);
        if (c == u'\0') break;
        ++units;
    }
    return units;
}

// block must be null or hold an earlier block, because anything else would be passed to
// Deallocate.
void NewBlock(void*& block, int32_t size) {
    if (block) Deallocate(block);
    Allocate(block, size);
}

// Bytes of parameters and points the counts at counts[1] (points) and counts[2] (parameters) ask
// for; -1 when they are negative or exceed the element's room.
int64_t PayloadBytes(const ElementKind& kind, const int32_t counts[3]) {
    // The counts of a material are carried along but not checked: its payload is always the fixed
    // 128 bytes.
    if (IsMaterial(&kind)) return kind.parameterSize;
    const int32_t points = counts[1];
    const int32_t parameters = counts[2];
    // With both counts limited first, the sum below is at most 28800 bytes, for full bars.
    if (points < 0 || points > kind.maxPoints || parameters < 0 || parameters > kind.maxParameters) return -1;
    return int64_t{parameters} * kind.parameterSize + int64_t{points} * kind.pointSize;
}

} // namespace

int32_t ElementBlockSize(int32_t kind) {
    const ElementKind* k = FindKind(kind);
    return k ? k->blockSize : 0;
}

int32_t ElementSize(int32_t kind) {
    const ElementKind* k = FindKind(kind);
    return k ? k->blockSize - 8 : 0;
}

void ComprimiElem(const void* element, void*& packed, int32_t& length, const int32_t& kind) {
    const ElementKind* k = FindKind(kind);
    length = 0;
    if (!k || !element) {
        Fatal("ComprimiElem");
        return;
    }
    const auto* in = static_cast<const uint8_t*>(element);
    int32_t counts[3] = {};
    std::memcpy(counts, in + kCountsAt, 12);
    const int64_t payload = PayloadBytes(*k, counts);
    if (payload < 0) {
        Fatal("ComprimiElem");
        return;
    }
    // The counts are checked before the old block is released, so a refusal leaves packed as it
    // was. element must not lie in that block, because it is read afterwards.
    NewBlock(packed, k->blockSize);
    if (!packed) return;
    auto* out = static_cast<uint8_t*>(packed);
    int32_t at = 0;
    for (int32_t text = 0; text < 2; ++text) {
        // The length is stored in bytes: a name of 5 units writes 10, then its 10 bytes, and moves
        // on by 14.
        const int32_t bytes = 2 * TextUnits(in + text * kTextBytes);
        std::memcpy(out + at, &bytes, 4);
        std::memcpy(out + at + 4, in + text * kTextBytes, static_cast<size_t>(bytes));
        at += 4 + bytes;
    }
    std::memcpy(out + at, in + kCountsAt, 12);
    at += 12;
    const int64_t parameterBytes = IsMaterial(k) ? k->parameterSize : int64_t{counts[2]} * k->parameterSize;
    std::memcpy(out + at, in + kParametersAt, static_cast<size_t>(parameterBytes));
    at += static_cast<int32_t>(parameterBytes);
    const int64_t pointBytes = payload - parameterBytes;
    std::memcpy(out + at, in + k->pointsAt, static_cast<size_t>(pointBytes));
    length = at + static_cast<int32_t>(pointBytes);
}

bool EspandiElem(void*& element, const void* packed, int32_t& consumed, const int32_t& kind,
                 int32_t available) {
    const ElementKind* k = FindKind(kind);
    consumed = 0;
    if (!k) {
        Fatal("EspandiElem");
        return false;
    }
    // Here the old block goes before the data are checked, so packed must not point into it.
    NewBlock(element, k->blockSize);
    if (!element) return false;
    if (!packed) return true;
    auto* out = static_cast<uint8_t*>(element);
    const auto* in = static_cast<const uint8_t*>(packed);
    const int64_t limit = std::max(available, 0);
    // Positions are 64-bit, so adding a length read from the data cannot overflow before it is
    // compared with limit.
    int64_t at = 0;
    const auto refuse = [&] {
        // Texts may already have been copied when a later field is refused, so the whole block is
        // cleared again; consumed is still 0 because it is set only at the end.
        std::memset(out, 0, static_cast<size_t>(k->blockSize));
        return false;
    };
    for (int32_t text = 0; text < 2; ++text) {
        int32_t bytes = 0;
        if (at + 4 > limit) return refuse();
        std::memcpy(&bytes, in + at, 4);
        at += 4;
        if (bytes < 0 || at + bytes > limit) return refuse();
        // A full field of 128 bytes loses its last unit here, but the position still moves by all
        // 128.
        std::memcpy(out + text * kTextBytes, in + at, static_cast<size_t>(std::min(bytes, kTextKeptBytes)));
        at += bytes;
    }
    if (at + 12 > limit) return refuse();
    int32_t counts[3] = {};
    std::memcpy(counts, in + at, 12);
    at += 12;
    const int64_t payload = PayloadBytes(*k, counts);
    if (payload < 0 || at + payload > limit) return refuse();
    std::memcpy(out + kCountsAt, counts, 12);
    const int64_t parameterBytes = IsMaterial(k) ? k->parameterSize : int64_t{counts[2]} * k->parameterSize;
    std::memcpy(out + kParametersAt, in + at, static_cast<size_t>(parameterBytes));
    at += parameterBytes;
    std::memcpy(out + k->pointsAt, in + at, static_cast<size_t>(payload - parameterBytes));
    at += payload - parameterBytes;
    consumed = static_cast<int32_t>(at);
    return true;
}
