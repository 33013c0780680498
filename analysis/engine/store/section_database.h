// The section data bases: libraries of named component elements on disk, geometric sections
// (*.SEZ, kind 200101), bar layouts (*.ARM, 200102) and tendon layouts (*.CAV, 200103). A file is
// the 24-byte header of its kind followed by one store image: the index bytes, the data bytes, the
// index entries {offset, size, key, attribute} and the packed elements. While one command runs, the
// file's elements sit in a DBStore in memory.
//
// Data-base files come from outside, so a store image is checked whole before it is used: counts,
// sizes and offsets that leave the image, or elements whose name runs past their entry, refuse the
// file with its name. A store is written into a new file that then replaces the old one, so a
// failed write leaves the library as it was.
#pragma once

#include <cstdint>
#include <vector>

#include "analysis/engine/store/file_header.h"
#include "analysis/engine/store/file_primitives.h"

struct DBIndexEntry {
    int32_t offset; // 1-based position in the data area
    int32_t size;
    int32_t key; // positive, unique in the store
    int32_t attribute;
};
static_assert(sizeof(DBIndexEntry) == 16);

struct DBStore {
    DBIndexEntry* index;
    int32_t indexCapacity; // bytes
    int32_t count;
    int32_t reserved;
    uint8_t* data;
    int32_t dataCapacity; // bytes
    int32_t used;         // bytes of the live entries
    int32_t next;         // 1-based position of the next element in the data area
};

inline constexpr int32_t kDataBaseSections = 200101;
inline constexpr int32_t kDataBaseBars = 200102;
inline constexpr int32_t kDataBaseTendons = 200103;
inline constexpr int32_t kDataBaseNameUnits = 64; // a name slot; at most 63 characters are used

// One kind of data base: its texts, command and the component record it takes elements from.
struct DataBaseKind {
    int32_t kind;
    int32_t filterTextId;
    int32_t patternId;
    int32_t commandId; // command, mask and list title
    int32_t elementBytes;
    int32_t sourceCode;   // the box packet the management command takes its element from
    int32_t sourceOffset; // where the element lies in that packet's record
    int32_t missingSourceId;
};
// The kind of a code (200101-200103) or of a command (10091-10093); null for any other.
const DataBaseKind* FindDataBaseKind(int32_t kindOrCommand);

void DBStoreInit(DBStore& store);
void DBStoreFree(DBStore& store);
// Reads the store image of an open data-base file (the image at position 25): false, with the
// message 18511 naming the file, when the image does not fit the file or is not sound.
bool DBStoreRead(DBStore& store, const EngineFile& file, const char* path);
// Replaces the file at path by the header and the store image (compacted); false, with the message
// of a failed write, when the new file could not be made (the old one is then left as it was).
bool DBStoreWrite(const FileHeader24& header, const DBStore& store, const char* path);
// Copies a checked image into the store; false when the image is not sound (store left empty).
bool DBStoreLoadImage(DBStore& store, const uint8_t* image, int32_t size);
// The compacted image: index bytes, data bytes, the entries with consecutive offsets, the data.
std::vector<uint8_t> DBStoreImage(const DBStore& store);
const uint8_t* DBStoreFind(const DBStore& store, int32_t& attribute, const int32_t& key);
int32_t DBStoreIndexOf(const DBStore& store, const int32_t& key);
void DBStorePut(DBStore& store, const void* data, const int32_t& size, const int32_t& attribute,
                const int32_t& key);
// Mode 4 inserts entry with data at position; mode 5 deletes the entry at position.
void DBStoreEdit(DBStore& store, const int32_t& position, const DBIndexEntry& entry, const void* data,
                 const int32_t& mode);
void DBStoreNewKey(const DBStore& store, int32_t& key);

// The names of the elements in index order, 64 units each with a terminator.
std::vector<char16_t> DBElemNames(const DBStore& store);
// Sorts count names of 64 units, letters a-z taken as A-Z.
void DBSortNames(char16_t* names, const int32_t& count);
// Equal up to maximum units, letters a-z taken as A-Z; both must end within maximum.
void DBNameEqual(const char16_t* a, const char16_t* b, const int32_t& maximum, int32_t& equal);
// 1-based index position of the element named name, 0 when none.
int32_t DBFindName(const DBStore& store, const char16_t* name);

// Asks for a data-base file of the kind and checks its header; refused = 1 when none can be used.
// path receives the UTF-8 path (kPathBytes). With create = 1 a name that does not exist yet is
// made into a new empty data base.
void DBFileOpenCheck(const FileHeader24& expected, char* path, const int32_t& filterTextId,
                     const int32_t& patternId, int32_t& refused, const int32_t& create = 0);

// Lets the user choose an element of a data base of the kind; packed receives a new block with
// its packed bytes and size their count, or size 0 when nothing was chosen.
void DBElemSelect(void*& packed, const int32_t& kind, const int32_t& titleId, int32_t& size);
// Loads a chosen element of the kind into destination (its element bytes); nothing chosen leaves
// it unchanged. True when an element was loaded.
bool DBElemLoad(void* destination, const int32_t& kind);
bool DBElemLoadGeo(void* destination);
bool DBElemLoadArm(void* destination);
bool DBElemLoadCav(void* destination);
