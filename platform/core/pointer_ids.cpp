/*
 * Maps addresses to small integer ids and back through one table guarded by a mutex. A vector
 * finds the address by id, a hash map finds the id by address, and both must change together under
 * the lock.
 */
#include "platform/core/pointer_ids.h"

#include <mutex>
#include <unordered_map>
#include <vector>

namespace platform {
namespace {

struct Table {
    std::mutex lock;
    std::vector<void*> slots; // id - 1 -> address, nullptr when free
    std::vector<uint32_t> free;
    std::unordered_map<void*, uint32_t> ids;
};

Table& Ids() {
    static Table table;
    return table;
}

} // namespace

uint32_t PointerId(void* address) {
    if (!address) return 0;
    Table& t = Ids();
    std::lock_guard<std::mutex> guard(t.lock);
    if (auto it = t.ids.find(address); it != t.ids.end()) return it->second;
    uint32_t id;
    // Reuses the most recently released id first, so a stale copy of an id may later resolve to a
    // different address.
    if (!t.free.empty()) {
        id = t.free.back();
        t.free.pop_back();
        t.slots[id - 1] = address;
    } else {
        t.slots.push_back(address);
        id = static_cast<uint32_t>(t.slots.size());
    }
    t.ids.emplace(address, id);
    return id;
}

void* PointerFromId(uint32_t id) {
    Table& t = Ids();
    std::lock_guard<std::mutex> guard(t.lock);
    if (id == 0 || id > t.slots.size()) return nullptr;
    return t.slots[id - 1];
}

void ReleasePointerId(uint32_t id) {
    Table& t = Ids();
    std::lock_guard<std::mutex> guard(t.lock);
    // The empty-slot test makes a second release harmless; otherwise the id would enter the free
    // list twice and serve two addresses.
    if (id == 0 || id > t.slots.size() || !t.slots[id - 1]) return;
    t.ids.erase(t.slots[id - 1]);
    t.slots[id - 1] = nullptr;
    t.free.push_back(id);
}

} // namespace platform
