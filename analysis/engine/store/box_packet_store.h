// The box-packet store: every variable-length part of a project (sections, bar groups, tendons,
// boundary, actions, shear data and analysis results) as packets of bytes keyed by BoxCode, each
// with its size and two attributes. One global store per open document.
#pragma once

#include <cstddef>
#include <cstdint>

// A packet entry: its block (owned by the store), size in bytes, code and two attributes.
struct BoxPacketEntry {
    uint8_t* data;
    int32_t size;
    int32_t code;
    int32_t attributeA; // rows of a table code, else 0
    int32_t attributeB; // present flag of a section component, else 0
};

struct BoxPacketStore {
    BoxPacketEntry* entries; // insertion order
    int32_t capacity;
    int32_t count;
};

// Store operations on a given store (1-based positions).
void BoxPacketCreate(BoxPacketStore& store);
void BoxPacketFree(BoxPacketStore& store);
int32_t BoxPacketFind(const BoxPacketStore& store, const int32_t& code);
// Mode 4 appends at position count + 1 a copy of entry.size bytes of data; mode 5 deletes position.
void BoxPacketAccess(BoxPacketStore& store, const int32_t& position, BoxPacketEntry& entry, const void* data,
                     const int32_t& mode);

// The global store of the open document.
BoxPacketStore& DocumentStore();

// Code-level operations on the document store.
void BoxPacketDelete(const int32_t& code);
// saved = 1 when packets of code are saved with the document; fatal for an unknown code.
void BoxPacketControl(const int32_t& code, int32_t& saved);
// True when code is a BoxCode (no report); for readers of outside files.
bool IsBoxCode(int32_t code);
uint8_t* GetBoxPacket(int32_t& size, int32_t& attributeA, const int32_t& code, int32_t& attributeB);
void PutBoxPacket(const void* data, const int32_t& size, const int32_t& attributeA, const int32_t& code,
                  const int32_t& attributeB);
uint8_t* NewBoxPacket(const int32_t& size, const int32_t& attributeA, const int32_t& code,
                      const int32_t& attributeB);
// Mode 1 copies the entry of code (all zero when absent); mode 2 writes entry over it (nothing when
// absent).
void GetBoxPacketEntry(BoxPacketEntry& entry, const int32_t& code, const int32_t& mode);
void GetBoxAttrA(int32_t& value, const int32_t& code);
void GetBoxAttrB(int32_t& value, const int32_t& code);

// Section components.
struct SezComponentInfo {
    int32_t present;
    int32_t materialKind;
    int32_t elementType;
};
static_assert(sizeof(SezComponentInfo) == 12);
inline constexpr int32_t kSezComponentCount = 13;

void GetCodeGGEO(const int32_t& index, int32_t& code);
void GetCodeGARM(const int32_t& index, int32_t& code);
void GetCodeGCAV(const int32_t& index, int32_t& code);
void GetNumSez(int32_t& component, const int32_t& maskId);
void GetSezComponents(SezComponentInfo* components);
