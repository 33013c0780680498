// The box-packet store of the open document.
#include "analysis/engine/store/box_packet_store.h"

#include <cstring>

#include "analysis/services/engine_callbacks.h"
#include "analysis/engine/store/file_primitives.h"

namespace {

// Keeps packets of bytes in a growing array of entries, one heap block per packet, with a table of
// code ranges deciding which codes exist and which are saved. Additions go through Append and
// deletions through RemoveAt, whether they come by position on a given store or by code on the
// document's store. Positions count from 1, and 0 means not found. Growing the array or deleting
// an entry moves entries, so a reference to one does not outlast such a call, while the data
// blocks themselves stay where they are.
void Fatal(const char* name) {
    DOCFatalError(name, static_cast<int32_t>(std::strlen(name)));
}

BoxPacketStore g_store{};

// Codes, and whether their packets are saved with the document.
struct CodeRange {
    int32_t first;
    int32_t last;
    int32_t saved;
};
// Both ends of a range are included: 4011 falls in 4010 to 4012 and is saved, while 4002 lies in
// no range and is unknown. The ranges do not overlap, so their order has no effect.
constexpr CodeRange kCodes[] = {{1001, 1010, 1}, {2001, 2002, 1}, {3001, 3001, 1}, {4001, 4001, 1},
                                {4004, 4004, 1}, {4010, 4012, 1}, {4021, 4021, 0}, {4101, 4101, 1},
                                {4102, 4102, 0}, {6003, 6006, 0}, {6101, 6104, 0}, {6201, 6202, 0},
                                {6301, 6301, 0}, {7001, 7001, 0}};

const CodeRange* FindCode(int32_t code) {
    for (const CodeRange& range : kCodes)
        if (code >= range.first && code <= range.last) return &range;
    return nullptr;
}

// Room for one more entry: a new array of count + 11 entries when full.
bool MakeRoom(BoxPacketStore& store) {
    if (store.entries && store.count < store.capacity) return true;
    // A store created with room for 3 grows to 14 when the fourth entry comes. A zeroed store gets
    // 11, so the document store works without BoxPacketCreate.
    const int32_t capacity = store.count + 11;
    void* block = nullptr;
    Allocate(block, capacity * static_cast<int32_t>(sizeof(BoxPacketEntry)));
    if (!block) return false;
    if (store.entries) {
        // Copies the data pointers along with the entries, so only the old array is released and
        // not the packets' blocks.
        std::memcpy(block, store.entries, sizeof(BoxPacketEntry) * static_cast<size_t>(store.count));
        void* old = store.entries;
        Deallocate(old);
    }
    store.entries = static_cast<BoxPacketEntry*>(block);
    store.capacity = capacity;
    return true;
}

void RemoveAt(BoxPacketStore& store, int32_t position) {
    BoxPacketEntry& entry = store.entries[position - 1];
    void* block = entry.data;
    if (block) Deallocate(block);
    // Closes the gap and keeps the order: deleting position 2 of 5 moves three entries down.
    // Deleting the last one moves nothing.
    std::memmove(&store.entries[position - 1], &store.entries[position],
                 sizeof(BoxPacketEntry) * static_cast<size_t>(store.count - position));
    --store.count;
    store.entries[store.count] = {};
}

// Appends an entry with a new block of size bytes (a copy of data when given); the block or null.
uint8_t* Append(BoxPacketStore& store, const void* data, int32_t size, int32_t code, int32_t a, int32_t b) {
    if (size < 0) {
        Fatal("Allocate");
        return nullptr;
    }
    void* block = nullptr;
    Allocate(block, size);
    if (!block) return nullptr;
    // The store changes only once both the block and the room are there; a failure leaves the
    // entries as they were.
    if (!MakeRoom(store)) {
        Deallocate(block);
        return nullptr;
    }
    if (data && size > 0) std::memcpy(block, data, static_cast<size_t>(size));
    store.entries[store.count++] = {static_cast<uint8_t*>(block), size, code, a, b};
    return static_cast<uint8_t*>(block);
}

bool Validate(int32_t code) {
    int32_t saved = 0;
    // Called for its fatal report on an unknown code; the saved flag is not used here.
    BoxPacketControl(code, saved);
    return FindCode(code) != nullptr;
}

} // namespace

void BoxPacketCreate(BoxPacketStore& store) {
    // Overwrites the store without releasing anything, so it must be new or already freed.
    store = {};
    void* block = nullptr;
    Allocate(block, 3 * static_cast<int32_t>(sizeof(BoxPacketEntry)));
    store.entries = static_cast<BoxPacketEntry*>(block);
    store.capacity = block ? 3 : 0;
}

void BoxPacketFree(BoxPacketStore& store) {
    for (int32_t i = 0; store.entries && i < store.count; ++i) {
        void* block = store.entries[i].data;
        if (block) Deallocate(block);
    }
    if (store.entries) {
        void* block = store.entries;
        Deallocate(block);
    }
    store = {};
}

int32_t BoxPacketFind(const BoxPacketStore& store, const int32_t& code) {
    for (int32_t i = 0; store.entries && i < store.count; ++i)
        if (store.entries[i].code == code) return i + 1;
    return 0;
}

void BoxPacketAccess(BoxPacketStore& store, const int32_t& position, BoxPacketEntry& entry, const void* data,
                     const int32_t& mode) {
    if (mode == 4) {
        if (position != store.count + 1) {
            Fatal("BoxPacketAccess");
            return;
        }
        uint8_t* block = Append(store, data, entry.size, entry.code, entry.attributeA, entry.attributeB);
        // On failure entry.data keeps its old value, so a caller detects it by passing null, as
        // ReadBoxPackets does.
        if (block) entry.data = block;
        return;
    }
    if (mode == 5) {
        if (position < 1 || position > store.count) {
            Fatal("BoxPacketAccess");
            return;
        }
        RemoveAt(store, position);
    }
}

BoxPacketStore& DocumentStore() {
    return g_store;
}

void BoxPacketDelete(const int32_t& code) {
    const int32_t position = BoxPacketFind(g_store, code);
    if (position > 0) RemoveAt(g_store, position);
}

void BoxPacketControl(const int32_t& code, int32_t& saved) {
    const CodeRange* range = FindCode(code);
    if (!range) {
        saved = 0;
        Fatal("BoxPacketControl");
        return;
    }
    saved = range->saved;
}

bool IsBoxCode(int32_t code) {
    return FindCode(code) != nullptr;
}

uint8_t* GetBoxPacket(int32_t& size, int32_t& attributeA, const int32_t& code, int32_t& attributeB) {
    // Cleared first, so an unknown or absent code yields zeros along with the null result.
    size = attributeA = attributeB = 0;
    if (!Validate(code)) return nullptr;
    const int32_t position = BoxPacketFind(g_store, code);
    if (position == 0) return nullptr;
    const BoxPacketEntry& entry = g_store.entries[position - 1];
    size = entry.size;
    attributeA = entry.attributeA;
    attributeB = entry.attributeB;
    // The block still belongs to the store and is gone once the packet is deleted or replaced.
    return entry.data;
}

void PutBoxPacket(const void* data, const int32_t& size, const int32_t& attributeA, const int32_t& code,
                  const int32_t& attributeB) {
    if (!Validate(code)) return;
    const int32_t old = BoxPacketFind(g_store, code);
    // The copy is made before the old packet goes, so a caller may store a packet's own data.
    if (!Append(g_store, data, size, code, attributeA, attributeB)) return;
    // Appending leaves earlier positions alone, so old is still right. The replaced packet moves
    // to the end: codes 1001, 2001 become 2001, 1001 after storing 1001 again.
    if (old > 0) RemoveAt(g_store, old);
}

uint8_t* NewBoxPacket(const int32_t& size, const int32_t& attributeA, const int32_t& code,
                      const int32_t& attributeB) {
    if (!Validate(code)) return nullptr;
    // Unlike PutBoxPacket, this drops the old packet first, so its data cannot be used afterwards
    // and is lost even if the allocation fails.
    BoxPacketDelete(code);
    return Append(g_store, nullptr, size, code, attributeA, attributeB);
}

void GetBoxPacketEntry(BoxPacketEntry& entry, const int32_t& code, const int32_t& mode) {
    const int32_t position = BoxPacketFind(g_store, code);
    if (mode == 1) {
        // The copy shares its data pointer with the store, so the caller must not release it.
        entry = position > 0 ? g_store.entries[position - 1] : BoxPacketEntry{};
        return;
    }
    // Mode 2 of an absent code changes nothing: no caller writes an entry that is not there.
    if (mode == 2 && position > 0) g_store.entries[position - 1] = entry;
}

void GetBoxAttrA(int32_t& value, const int32_t& code) {
    int32_t size = 0;
    int32_t b = 0;
    // An absent packet gives 0, the same as a stored attribute of 0.
    GetBoxPacket(size, value, code, b);
}

void GetBoxAttrB(int32_t& value, const int32_t& code) {
    int32_t size = 0;
    int32_t a = 0;
    GetBoxPacket(size, a, code, value);
}
