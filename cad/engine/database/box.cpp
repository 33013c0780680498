#include "cad/engine/database/box.h"

#include <algorithm>
#include <cstring>

#include "cad/services/engine_services.h"
#include "cad/engine/database/byte_fields.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/module_store.h"

namespace {

struct KindSteps {
    int32_t elementSize;
    int32_t spareElements; // E: spare elements added when the array is reallocated
    int32_t spareHeap;     // K: spare heap bytes added when the heap is rebuilt
};

// Objects grow in large steps because drawings hold many of them; the other tables are small.
constexpr KindSteps kSteps[6] = {
    {0, 0, 0}, {16, 10, 0}, {32, 10000, 1000000}, {16, 10, 1000}, {60, 10, 1000}, {8, 10, 1000},
};

constexpr int32_t kInitialBlock = 1024;

uint32_t g_generazione = 0;
void NewGeneration(Box& box) {
    box.generazione = ++g_generazione;
}
constexpr int64_t kMaxBlock = INT32_MAX;

bool ValidKind(int32_t kind) {
    return kind >= 1 && kind <= 5;
}

// The element size, or 0 after reporting "GetSCodeBox" for a Box of no kind.
int32_t ElementSize(const Box& box) {
    int32_t size = 0;
    GetSCodeBox(box, size);
    return size;
}

using byte_fields::ReadWord;
using byte_fields::WriteWord;

// Replaces block by one of `wanted` bytes, keeping its first `keep` bytes. Bytes beyond `keep`
// are zero in a new block; in a kept block the caller keeps them zero.
bool ResizeBlock(uint8_t*& block, int64_t& blockSize, int64_t keep, int64_t wanted) {
    void* grown = nullptr;
    const int32_t real = Allocate(grown, static_cast<int32_t>(wanted));
    if (!grown) return false;
    if (block) {
        if (keep > 0) std::memcpy(grown, block, static_cast<size_t>(keep));
        Deallocate(block);
    }
    block = static_cast<uint8_t*>(grown);
    blockSize = real;
    return true;
}

// Makes block hold at least `requested` bytes, keeping its first `keep` bytes. A block that must
// grow at least doubles, so that fixed requested steps still copy O(total) bytes.
bool ReserveBlock(uint8_t*& block, int64_t& blockSize, int64_t keep, int64_t requested) {
    if (block && blockSize >= requested) return true;
    if (requested > kMaxBlock) {
        CADFatalError("Allocate");
        return false;
    }
    return ResizeBlock(block, blockSize, keep, std::min(kMaxBlock, std::max(requested, 2 * blockSize)));
}

// Makes block hold at least `needed` bytes of the `requested` the Box's sizes give it (needed is
// never more): a block that holds less than its Box requests grows as it fills, doubling up to
// the requested size, so that the many Boxes that stay small or empty (the style tables and
// variables of a module) take a few bytes rather than their whole requested sizes.
bool FillBlock(uint8_t*& block, int64_t& blockSize, int64_t keep, int64_t needed, int64_t requested) {
    if (block && blockSize >= needed) return true;
    return ResizeBlock(block, blockSize, keep, std::max(needed, std::min(requested, 2 * blockSize)));
}

// Replaces a block that has become far larger than what is requested of it by an exact one.
void TrimBlock(uint8_t*& block, int64_t& blockSize, int64_t keep, int64_t requested) {
    constexpr int64_t kSlack = 1 << 16;
    if (!block || blockSize <= 2 * requested + kSlack) return;
    void* trimmed = nullptr;
    const int32_t real = Allocate(trimmed, static_cast<int32_t>(std::max<int64_t>(requested, keep)));
    if (!trimmed) return;
    if (keep > 0) std::memcpy(trimmed, block, static_cast<size_t>(keep));
    Deallocate(block);
    block = static_cast<uint8_t*>(trimmed);
    blockSize = real;
}

// Rebuilds the heap of a kind 2-5 Box into one of `newSize` requested bytes: the data of the
// elements in element order, each element's position word rewritten. Returns the bytes copied.
int64_t RebuildHeap(Box& box, int64_t newSize) {
    const int32_t s = kSteps[box.kind].elementSize;
    if (newSize > kMaxBlock) {
        CADFatalError("Allocate");
        return -1;
    }
    if (box.heapInOrder) {
        // Data already in element order without gaps: the rebuild moves nothing.
        const int64_t live = box.nextFree - 1;
        if (newSize >= box.heapSize) {
            if (!ReserveBlock(box.heap, box.heapBlockSize, live, newSize)) return -1;
        } else {
            TrimBlock(box.heap, box.heapBlockSize, live, newSize);
        }
        box.heapSize = static_cast<int32_t>(newSize);
        return live;
    }
    int64_t copied = 0;
    for (int32_t i = 1; i <= box.count; ++i)
        copied += std::max(0, ReadWord(BoxElement(box, i, s) + 4));
    // A growing heap keeps spare room underneath, so that later rebuilds in order move nothing.
    int64_t real = std::max(newSize, copied);
    if (newSize > box.heapSize) real = std::max(real, 2 * box.heapBlockSize);
    real = std::min(real, kMaxBlock);
    if (real < copied) {
        CADFatalError("Allocate");
        return -1;
    }
    void* fresh = nullptr;
    const int32_t got = Allocate(fresh, static_cast<int32_t>(real));
    if (!fresh) return -1;
    auto* target = static_cast<uint8_t*>(fresh);
    int64_t at = 0;
    for (int32_t i = 1; i <= box.count; ++i) {
        uint8_t* head = BoxElement(box, i, s);
        const int32_t size = std::max(0, ReadWord(head + 4));
        const int32_t from = ReadWord(head);
        if (size > 0 && from >= 1 && static_cast<int64_t>(from) - 1 + size <= box.heapBlockSize)
            std::memcpy(target + at, box.heap + from - 1, static_cast<size_t>(size));
        WriteWord(head, static_cast<int32_t>(at + 1));
        at += size;
    }
    if (box.heap) Deallocate(box.heap);
    box.heap = target;
    box.heapBlockSize = got;
    box.heapSize = static_cast<int32_t>(newSize);
    box.heapInOrder = 1;
    return at;
}

void ReleaseModule(ElementModulo& element) {
    if (!element.modulo) return;
    TerminateModulo(*element.modulo);
    Deallocate(element.modulo);
}

} // namespace

void GetSCodeBox(const Box& box, int32_t& size) {
    if (!ValidKind(box.kind)) {
        CADFatalError("GetSCodeBox");
        return;
    }
    size = kSteps[box.kind].elementSize;
}

void CreateBox(Box& box, int32_t kind) {
    box = Box{};
    if (!ValidKind(kind)) {
        CADFatalError("CreateBox");
        return;
    }
    box.kind = kind;
    NewGeneration(box);
    // The sizes requested are a kilobyte each; the blocks start at the smallest and grow to
    // them as elements arrive (FillBlock).
    box.capacity = kInitialBlock;
    box.elementsBlockSize = Allocate(box.elements, 0);
    box.heapInOrder = 1;
    if (kind != kBoxModuli) {
        box.heapSize = kInitialBlock;
        box.heapBlockSize = Allocate(box.heap, 0);
        box.nextFree = 1;
    }
}

void TerminateBox(Box& box) {
    if (!ValidKind(box.kind)) {
        CADFatalError("TerminateBox");
        box.kind = 0;
        return;
    }
    if (box.kind == kBoxModuli) {
        for (; box.count > 0; --box.count) {
            auto* element =
                reinterpret_cast<ElementModulo*>(BoxElement(box, box.count, sizeof(ElementModulo)));
            ReleaseModule(*element);
            std::memset(element, 0, sizeof *element);
        }
    }
    if (box.elements) Deallocate(box.elements);
    if (box.heap) Deallocate(box.heap);
    box = Box{};
}

uint8_t* BoxElementAt(const Box& box, int32_t pos) {
    return BoxElement(box, pos, kSteps[box.kind].elementSize);
}

uint8_t* BoxElementData(const Box& box, int32_t pos) {
    return box.heap + ReadWord(BoxElement(box, pos, kSteps[box.kind].elementSize)) - 1;
}

void BoxElementIns(Box& box, int32_t pos, void* element, const void* data) {
    const int32_t s = ElementSize(box);
    if (s == 0) return;
    const int32_t n = box.count;
    if (pos < 1 || pos > n + 1 || !element) {
        CADFatalError("BoxElementIns");
        return;
    }
    NewGeneration(box);
    uint8_t slot[64];
    std::memcpy(slot, element, static_cast<size_t>(s));
    const KindSteps& steps = kSteps[box.kind];

    if (box.kind != kBoxModuli) {
        const int32_t f = ReadWord(slot + 4);
        if (f < 0 || (f > 0 && !data)) {
            CADFatalError("BoxElementIns");
            return;
        }
        // Data taken from this Box's own heap must survive a rebuild of that heap.
        void* held = nullptr;
        const auto* bytes = static_cast<const uint8_t*>(data);
        if (f > 0 && box.heap && bytes >= box.heap && bytes < box.heap + box.heapBlockSize) {
            Allocate(held, f);
            if (!held) return;
            std::memcpy(held, bytes, static_cast<size_t>(f));
            bytes = static_cast<const uint8_t*>(held);
        }
        if (static_cast<int64_t>(box.nextFree) + f - 1 > box.heapSize) {
            const int64_t copied = RebuildHeap(box, static_cast<int64_t>(f) + steps.spareHeap + box.used);
            if (copied < 0) {
                if (held) Deallocate(held);
                return;
            }
            box.used = static_cast<int32_t>(copied);
            box.nextFree = box.used + 1;
        }
        const int64_t filled = static_cast<int64_t>(box.nextFree) - 1;
        if (!FillBlock(box.heap, box.heapBlockSize, filled, filled + f, box.heapSize)) {
            if (held) Deallocate(held);
            return;
        }
        WriteWord(slot, box.nextFree);
        // An element passed straight from this Box's own array stays as it is: writing into it
        // would move the data of the element it is a copy of.
        auto* callers = static_cast<uint8_t*>(element);
        if (!(box.elements && callers >= box.elements && callers < box.elements + box.elementsBlockSize))
            WriteWord(callers, box.nextFree);
        if (f > 0) std::memcpy(box.heap + box.nextFree - 1, bytes, static_cast<size_t>(f));
        box.used += f;
        box.nextFree += f;
        // Data of an element put between others lies out of element order in the heap.
        if (pos <= n) box.heapInOrder = 0;
        if (held) Deallocate(held);
    }

    const int64_t needed = static_cast<int64_t>(s) * (n + 1);
    if (needed > box.capacity) {
        const int64_t grown = static_cast<int64_t>(steps.spareElements + n) * s;
        if (!ReserveBlock(box.elements, box.elementsBlockSize, static_cast<int64_t>(n) * s, grown)) return;
        box.capacity = static_cast<int32_t>(grown);
    } else if (!FillBlock(box.elements, box.elementsBlockSize, static_cast<int64_t>(n) * s, needed,
                          box.capacity)) {
        return;
    }
    uint8_t* at = BoxElement(box, pos, s);
    std::memmove(at + s, at, static_cast<size_t>(n - pos + 1) * s);
    std::memcpy(at, slot, static_cast<size_t>(s));
    box.count = n + 1;
}

void RiservaBox(Box& box, int32_t elements, int64_t heapBytes) {
    const int32_t s = ElementSize(box);
    if (s == 0 || elements < 0 || heapBytes < 0) return;
    // With the spare room the growth rules ask for at the last append.
    const KindSteps& steps = kSteps[box.kind];
    if (!ReserveBlock(box.elements, box.elementsBlockSize, static_cast<int64_t>(box.count) * s,
                      (static_cast<int64_t>(elements) + steps.spareElements) * s))
        return;
    if (box.kind != kBoxModuli)
        ReserveBlock(box.heap, box.heapBlockSize, box.nextFree - 1, heapBytes + steps.spareHeap);
}

bool AccodaElementiBox(Box& box, int32_t count) {
    const int32_t s = ElementSize(box);
    if (s == 0) return false;
    if (box.kind == kBoxModuli || box.count != 0 || box.nextFree != 1 || count < 0 ||
        static_cast<int64_t>(count) * s > box.elementsBlockSize) {
        CADFatalError("AccodaElementiBox");
        return false;
    }
    // The requested sizes that as many appends one at a time would leave, worked out before any
    // data moves: a heap in element order without gaps is rebuilt without moving anything.
    const KindSteps& steps = kSteps[box.kind];
    int64_t capacity = box.capacity, heapSize = box.heapSize, used = 0;
    for (int32_t n = 0; n < count; ++n) {
        uint8_t* head = BoxElement(box, n + 1, s);
        const int32_t f = ReadWord(head + 4);
        if (f < 0) {
            CADFatalError("AccodaElementiBox");
            return false;
        }
        if (used + f > heapSize) heapSize = f + steps.spareHeap + used;
        WriteWord(head, static_cast<int32_t>(used + 1));
        used += f;
        if (static_cast<int64_t>(s) * (n + 1) > capacity) capacity = static_cast<int64_t>(steps.spareElements + n) * s;
    }
    if (heapSize > kMaxBlock) {
        CADFatalError("Allocate");
        return false;
    }
    if (!ReserveBlock(box.elements, box.elementsBlockSize, static_cast<int64_t>(count) * s, capacity) ||
        !ReserveBlock(box.heap, box.heapBlockSize, 0, std::max(heapSize, used)))
        return false;
    NewGeneration(box);
    box.capacity = static_cast<int32_t>(capacity);
    box.heapSize = static_cast<int32_t>(heapSize);
    box.used = static_cast<int32_t>(used);
    box.nextFree = box.used + 1;
    box.heapInOrder = 1;
    box.count = count;
    return true;
}

void BoxElementDel(Box& box, int32_t pos) {
    const int32_t s = ElementSize(box);
    if (s == 0) return;
    const int32_t n = box.count;
    if (pos < 1 || pos > n) {
        CADFatalError("BoxElementDel");
        return;
    }
    NewGeneration(box);
    const KindSteps& steps = kSteps[box.kind];
    if (box.kind == kBoxModuli) {
        ReleaseModule(*reinterpret_cast<ElementModulo*>(BoxElement(box, pos, s)));
    } else {
        if (static_cast<int64_t>(steps.spareHeap) + 2 * static_cast<int64_t>(box.used) < box.heapSize) {
            const int64_t copied = RebuildHeap(box, static_cast<int64_t>(steps.spareHeap) + box.used);
            if (copied < 0) return;
            box.used = static_cast<int32_t>(copied);
            box.nextFree = box.used + 1;
        }
        const int32_t size = ReadWord(BoxElement(box, pos, s) + 4);
        box.used -= size;
        if (size > 0) box.heapInOrder = 0;
    }
    uint8_t* at = BoxElement(box, pos, s);
    std::memmove(at, at + s, static_cast<size_t>(n - pos) * s);
    std::memset(BoxElement(box, n, s), 0, static_cast<size_t>(s));
    const int64_t shrunk = static_cast<int64_t>(steps.spareElements + n) * s;
    if (static_cast<int64_t>(steps.spareElements + 2 * n) * s <= box.capacity) {
        box.capacity = static_cast<int32_t>(shrunk);
        TrimBlock(box.elements, box.elementsBlockSize, static_cast<int64_t>(n - 1) * s, shrunk);
    }
    box.count = n - 1;
}

int32_t BoxElementFind(const Box& box, int32_t code) {
    if (!ValidKind(box.kind) || box.kind == kBoxDati) return 0;
    const int32_t s = kSteps[box.kind].elementSize;
    // A module table holds each code once (codes come from NewCodeBox, and a file whose table
    // repeats one is refused), and one filled in code order without deletions holds code c at
    // position c: that element, when it has the code, is the one a walk would find.
    if (box.kind == kBoxModuli && code >= 1 && code <= box.count &&
        ReadWord(BoxElement(box, code, s) + 8) == code)
        return code;
    for (int32_t i = 1; i <= box.count; ++i) {
        if (ReadWord(BoxElement(box, i, s) + 8) == code) return i;
    }
    return 0;
}

int32_t KEBox(const Box& box, int32_t key) {
    int32_t pos = 0;
    if (key < 0)
        pos = key == INT32_MIN ? 0 : -key;
    else if (key > 0)
        pos = BoxElementFind(box, key);
    if (pos >= 1 && pos <= box.count) return pos;
    CADFatalError("KEBox");
    return pos;
}

void NewCodeBox(Box& box, int32_t& code, int32_t& pos) {
    const int32_t s = ElementSize(box);
    if (s == 0) return;
    if (box.highestCode == 0 && box.count > 0 && box.kind != kBoxDati) {
        for (int32_t i = 1; i <= box.count; ++i)
            box.highestCode = std::max(box.highestCode, ReadWord(BoxElement(box, i, s) + 8));
    }
    pos = box.count + 1;
    const int64_t h = box.highestCode;
    const int64_t q = (h * 10) / (box.count + 1);
    int64_t chosen = h + 1;
    if (q > 11) {
        // Codes are sparse: take the lowest free one. count elements leave one of 1..count + 1
        // free, so flags for the codes up to there find it, however large the highest code is.
        const int64_t limit = std::min<int64_t>(h, static_cast<int64_t>(box.count) + 1);
        void* flags = nullptr;
        Allocate(flags, static_cast<int32_t>(limit + 1));
        if (!flags) return;
        auto* taken = static_cast<uint8_t*>(flags);
        for (int32_t i = 1; i <= box.count; ++i) {
            const int32_t c = ReadWord(BoxElement(box, i, s) + 8);
            if (c >= 1 && c <= limit) taken[c] = 1;
        }
        chosen = 1;
        while (chosen <= limit && taken[chosen])
            ++chosen;
        Deallocate(flags);
    }
    if (chosen > INT32_MAX) {
        CADFatalError("NewCodeBox");
        return;
    }
    code = static_cast<int32_t>(chosen);
    box.highestCode = static_cast<int32_t>(std::max(h, chosen));
}

void CompattaBox(Box& box) {
    if (box.kind < 2 || box.kind > 5) {
        CADFatalError("CompattaBox");
        return;
    }
    const int32_t wanted = box.used;
    const int64_t copied = RebuildHeap(box, wanted);
    if (copied < 0) return;
    if (copied != wanted) CADFatalError("CompattaBox");
    box.used = static_cast<int32_t>(copied);
    box.nextFree = box.used + 1;
}

void CopyBox(Box& target, const Box& source) {
    const int32_t s = ElementSize(source);
    if (s == 0) return;
    if (target.kind != source.kind) {
        CADFatalError("CopyBox");
        return;
    }
    if (target.kind == kBoxModuli) {
        // A target that still owns modules releases them before it takes the copies.
        for (int32_t i = target.count; i >= 1; --i)
            ReleaseModule(*reinterpret_cast<ElementModulo*>(BoxElement(target, i, s)));
    }
    NewGeneration(target);
    const int64_t bytes = static_cast<int64_t>(source.count) * s;
    if (target.elements) Deallocate(target.elements);
    target.elementsBlockSize = Allocate(target.elements, static_cast<int32_t>(bytes));
    if (!target.elements) return;
    if (bytes > 0) std::memcpy(target.elements, source.elements, static_cast<size_t>(bytes));
    target.highestCode = source.highestCode;
    target.capacity = static_cast<int32_t>(bytes);
    target.heapSize = source.heapSize;
    target.used = source.used;
    target.count = source.count;
    target.nextFree = source.nextFree;
    target.heapInOrder = source.heapInOrder;
    if (source.kind == kBoxModuli) {
        for (int32_t i = 1; i <= target.count; ++i) {
            auto* element = reinterpret_cast<ElementModulo*>(BoxElement(target, i, s));
            const RecordModulo* from = element->modulo;
            element->modulo = nullptr;
            if (!from) continue;
            RecordModulo* copy = nullptr;
            Allocate(copy, static_cast<int32_t>(sizeof(RecordModulo)));
            if (!copy) return;
            CreateModulo(*copy, from->tipo);
            CopyModulo(*copy, *from);
            element->modulo = copy;
        }
        return;
    }
    // The copy's heap block is as large as the source's, up to the requested size: a block that
    // has not grown to that size yet holds everything written so far.
    const int64_t heapBytes = std::min<int64_t>(source.heapSize, source.heapBlockSize);
    if (target.heap) Deallocate(target.heap);
    target.heapBlockSize = Allocate(target.heap, static_cast<int32_t>(heapBytes));
    if (target.heap && source.heap && heapBytes > 0)
        std::memcpy(target.heap, source.heap, static_cast<size_t>(heapBytes));
}

void PassaBox(Box& target, Box& source) {
    const int32_t kind = source.kind;
    if (!ValidKind(kind) || kind == kBoxModuli || target.kind != kind) {
        CADFatalError("PassaBox");
        return;
    }
    TerminateBox(target);
    target = source;
    NewGeneration(target);
    source = Box{};
    CreateBox(source, kind);
}
