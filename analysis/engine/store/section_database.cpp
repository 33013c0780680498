// The section data bases: the keyed store of packed elements, its file image, the lists of names
// and the choice of an element.
#include "analysis/engine/store/section_database.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "analysis/engine/store/document_file.h"
#include "analysis/engine/store/packed_elements.h"
#include "analysis/engine/store/project_record.h"
#include "analysis/services/engine_callbacks.h"
#include "platform/core/codepage.h"

namespace {

// FindDataBaseKind searches these rows by kind or by command id and takes the first match, so the
// two sets of numbers must not overlap.
constexpr DataBaseKind kKinds[] = {
    {kDataBaseSections, 17061, 17062, 10091, 3020, 1001, 4, 14091},
    {kDataBaseBars, 16974, 16975, 10092, 29068, 2001, 0, 14092},
    {kDataBaseTendons, 16976, 16977, 10093, 6092, 3001, 0, 14093},
};
// File positions are 1-based: the header is read at 1, so the image starts one past its size.
constexpr int32_t kImageStart = kFileHeaderSize + 1;
constexpr int32_t kTitleOpenSource = 16978; // "APRI FILE ORIGINE"

// Folds only a to z; accented letters are compared as they stand.
char16_t Upper(char16_t c) {
    return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
}

// Grows a block to at least bytes, keeping its contents.
bool Grow(void*& block, int32_t& capacity, int64_t bytes) {
    if (bytes <= capacity) return true;
    // The limit keeps the doubled capacity within int32_t. Doubling makes repeated insertions
    // cheap: a block of 64 bytes asked for 80 becomes 128. When growth fails, block and capacity
    // stay as they were.
    if (bytes > INT32_MAX / 2) return false;
    const auto size = static_cast<int32_t>(std::max<int64_t>(bytes, int64_t{capacity} * 2));
    void* grown = nullptr;
    Allocate(grown, size);
    if (!grown) return false;
    if (block) {
        std::memcpy(grown, block, static_cast<size_t>(capacity));
        Deallocate(block);
    }
    block = grown;
    capacity = size;
    return true;
}

bool GrowIndex(DBStore& store, int64_t bytes) {
    // Grow works on an untyped pointer, so the typed one passes through a local and is written
    // back, unchanged if the growth failed.
    void* block = store.index;
    const bool grown = Grow(block, store.indexCapacity, bytes);
    store.index = static_cast<DBIndexEntry*>(block);
    return grown;
}

bool GrowData(DBStore& store, int64_t bytes) {
    void* block = store.data;
    const bool grown = Grow(block, store.dataCapacity, bytes);
    store.data = static_cast<uint8_t*>(block);
    return grown;
}

// Inserts entry (its offset set to next) and its data at position.
void InsertAt(DBStore& store, int32_t position, DBIndexEntry entry, const void* data) {
    // Positions are 1-based, and count + 1 appends. Both blocks are grown before an entry moves,
    // so a failed allocation leaves the stored elements as they were.
    if (position < 1 || position > store.count + 1 || entry.size < 0) return;
    if (!GrowIndex(store, int64_t{store.count} * 16 + 16) ||
        !GrowData(store, int64_t{store.next} - 1 + entry.size))
        return;
    // The ranges overlap, hence memmove. Inserting at 2 among 3 entries shifts the last two up by
    // one.
    std::memmove(store.index + position, store.index + position - 1,
                 static_cast<size_t>(store.count - position + 1) * sizeof(DBIndexEntry));
    // The data goes to the end of the data area whatever the index position, so only the index
    // carries the order of the elements.
    entry.offset = store.next;
    store.index[position - 1] = entry;
    if (entry.size > 0) std::memcpy(store.data + store.next - 1, data, static_cast<size_t>(entry.size));
    store.count += 1;
    // used counts the bytes of the indexed elements, while next also lies beyond bytes that
    // removed elements left behind. The two must be kept apart.
    store.used += entry.size;
    store.next += entry.size;
}

// Only the index entry goes. The element's bytes stay in the data block and next does not move
// back; DBStoreImage leaves such gaps out when the store is saved.
void RemoveAt(DBStore& store, int32_t position) {
    if (position < 1 || position > store.count) return;
    store.used -= store.index[position - 1].size;
    std::memmove(store.index + position - 1, store.index + position,
                 static_cast<size_t>(store.count - position) * sizeof(DBIndexEntry));
    store.count -= 1;
}

// The name of a packed element: its byte length, then its units (at most 63 kept).
void PackedName(const uint8_t* element, char16_t* slot) {
    std::memset(slot, 0, kDataBaseNameUnits * 2);
    int32_t length = 0;
    std::memcpy(&length, element, 4);
    // The length is in bytes, so 10 gives 5 units, and a negative length gives an empty name.
    // Since the slot was cleared first, the name always ends with a NUL.
    const int32_t units = std::clamp(length / 2, 0, kDataBaseNameUnits - 1);
    std::memcpy(slot, element + 4, static_cast<size_t>(units) * 2);
}

// Orders names without regard to the case of a to z, and a name that is the beginning of b comes
// first. Units are compared as signed 16-bit values.
int32_t CompareNames(const char16_t* a, const char16_t* b) {
    for (int32_t i = 0; i < kDataBaseNameUnits; ++i) {
        if (a[i] == u'\0') return b[i] == u'\0' ? 0 : -1;
        const auto x = static_cast<int16_t>(Upper(a[i]));
        const auto y = static_cast<int16_t>(Upper(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

// The choice of an element from the sorted list: its name, or false when none was chosen.
bool ChooseName(const DBStore& store, int32_t titleId, char16_t* chosen) {
    std::vector<char16_t> names = DBElemNames(store);
    int32_t count = store.count;
    DBSortNames(names.data(), count);
    int32_t stride = kDataBaseNameUnits * 2;
    int32_t title = titleId;
    int32_t selection = 0;
    DOCSelectList(names.data(), count, stride, title, selection);
    std::memset(chosen, 0, kDataBaseNameUnits * 2);
    if (selection < 1 || selection > count) return false;
    std::memcpy(chosen, names.data() + int64_t{selection - 1} * kDataBaseNameUnits, kDataBaseNameUnits * 2);
    return true;
}

} // namespace

const DataBaseKind* FindDataBaseKind(int32_t kindOrCommand) {
    for (const DataBaseKind& kind : kKinds)
        if (kind.kind == kindOrCommand || kind.commandId == kindOrCommand) return &kind;
    return nullptr;
}

// Overwrites the store without releasing its blocks, so it belongs on a new store or after
// DBStoreFree. next starts at 1 because offsets are 1-based.
void DBStoreInit(DBStore& store) {
    store = DBStore{};
    void* index = nullptr;
    void* data = nullptr;
    Allocate(index, 64);
    Allocate(data, 64);
    store.index = static_cast<DBIndexEntry*>(index);
    store.data = static_cast<uint8_t*>(data);
    store.indexCapacity = 64;
    store.dataCapacity = 64;
    store.next = 1;
}

// The store is reset after its blocks are released, so a second call finds null pointers and
// releases nothing.
void DBStoreFree(DBStore& store) {
    void* index = store.index;
    void* data = store.data;
    if (index) Deallocate(index);
    if (data) Deallocate(data);
    store = DBStore{};
}

// The image is the index size, the data size, the 16-byte entries, then the data. The former
// contents are dropped at once, and the new ones are taken over only after every check, so a
// refused image leaves an empty store.
bool DBStoreLoadImage(DBStore& store, const uint8_t* image, int32_t size) {
    DBStoreFree(store);
    DBStoreInit(store);
    if (!image || size < 8) return false;
    int32_t indexBytes = 0, dataBytes = 0;
    std::memcpy(&indexBytes, image, 4);
    std::memcpy(&dataBytes, image + 4, 4);
    // The sum is formed in 64 bits, so two large sizes cannot wrap round and pass as a small
    // total.
    if (indexBytes < 0 || indexBytes % 16 != 0 || dataBytes < 0 || int64_t{indexBytes} + dataBytes + 8 > size)
        return false;
    const int32_t count = indexBytes / 16;
    const uint8_t* entries = image + 8;
    const uint8_t* data = entries + indexBytes;
    int64_t used = 0;
    for (int32_t i = 0; i < count; ++i) {
        DBIndexEntry entry{};
        std::memcpy(&entry, entries + int64_t{i} * 16, 16);
        // Every element lies inside the data area and holds at least its name.
        int32_t nameBytes = -1;
        // An entry at offset 101 with size 40 needs at least 140 data bytes. The name length is
        // read only once this holds, as the read would otherwise leave the data area.
        const bool inside = entry.offset >= 1 && entry.size >= 4 && entry.key > 0 &&
                            int64_t{entry.offset} - 1 + entry.size <= dataBytes;
        if (inside) std::memcpy(&nameBytes, data + entry.offset - 1, 4);
        if (!inside || nameBytes < 0 || int64_t{nameBytes} + 4 > entry.size) return false;
        // Keys must be unique, because DBStoreIndexOf stops at the first match and a second
        // element with the same key could not be reached.
        for (int32_t j = 0; j < i; ++j) {
            int32_t key = 0;
            std::memcpy(&key, entries + int64_t{j} * 16 + 8, 4);
            if (key == entry.key) return false;
        }
        used += entry.size;
    }
    // Elements that together claim more than the data area must share bytes, so the image is
    // refused. The bound also makes the later conversion of used to int32_t exact.
    if (used > dataBytes) return false;
    if (!GrowIndex(store, indexBytes) || !GrowData(store, dataBytes)) return false;
    if (indexBytes > 0) std::memcpy(store.index, entries, static_cast<size_t>(indexBytes));
    if (dataBytes > 0) std::memcpy(store.data, data, static_cast<size_t>(dataBytes));
    store.count = count;
    store.used = static_cast<int32_t>(used);
    // New data goes behind the whole area, including gaps the image may contain.
    store.next = dataBytes + 1;
    return true;
}

bool DBStoreRead(DBStore& store, const EngineFile& file, const char* path) {
    int32_t fileSize = 0;
    GetFileSize(file, fileSize);
    int32_t sizes[2] = {};
    // The two sizes are read alone and held against the file size before memory is reserved, so a
    // damaged size cannot ask for more than the file holds. Bytes after the image are tolerated.
    const int64_t available = int64_t{fileSize} - kFileHeaderSize;
    bool read = available >= 8 && TryReadFile(file, kImageStart, sizes, 8) && sizes[0] >= 0 &&
                sizes[1] >= 0 && 8 + int64_t{sizes[0]} + sizes[1] <= available;
    if (read) {
        std::vector<uint8_t> image(static_cast<size_t>(8 + int64_t{sizes[0]} + sizes[1]));
        read = TryReadFile(file, kImageStart, image.data(), static_cast<int32_t>(image.size())) &&
               DBStoreLoadImage(store, image.data(), static_cast<int32_t>(image.size()));
    }
    if (!read) {
        // The size check can fail before DBStoreLoadImage has run, so the store is emptied here
        // too and never keeps earlier elements after a failed read.
        DBStoreFree(store);
        DBStoreInit(store);
        MessageBoxFileName(path, 18511);
    }
    return read;
}

// Packs the elements back to back in index order and renumbers their offsets: sizes 40 and 60 get
// offsets 1 and 41. The entries are changed in copies, so the store itself keeps its offsets and
// gaps.
std::vector<uint8_t> DBStoreImage(const DBStore& store) {
    std::vector<uint8_t> image(static_cast<size_t>(8 + int64_t{store.count} * 16 + store.used));
    const int32_t indexBytes = store.count * 16;
    std::memcpy(image.data(), &indexBytes, 4);
    std::memcpy(image.data() + 4, &store.used, 4);
    uint8_t* data = image.data() + 8 + indexBytes;
    int32_t offset = 1;
    for (int32_t i = 0; i < store.count; ++i) {
        DBIndexEntry entry = store.index[i];
        std::memcpy(data + offset - 1, store.data + entry.offset - 1, static_cast<size_t>(entry.size));
        entry.offset = offset;
        offset += entry.size;
        std::memcpy(image.data() + 8 + int64_t{i} * 16, &entry, 16);
    }
    return image;
}

// Writes a temporary file and renames it over the target, so a failure on the way leaves the
// former file whole.
bool DBStoreWrite(const FileHeader24& header, const DBStore& store, const char* path) {
    const std::string target(path);
    // The temporary file lies beside the target because rename works only within one file system.
    // mkostemp replaces the X characters in this string, which later serves rename and unlink.
    std::string temporary = target + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    bool written = fd >= 0;
    if (written) {
        struct stat st {};
        // mkostemp creates the file for its owner alone, so the permissions of an existing target
        // are carried over to its replacement.
        if (::stat(target.c_str(), &st) == 0) ::fchmod(fd, st.st_mode & 07777);
        const std::vector<uint8_t> image = DBStoreImage(store);
        std::vector<uint8_t> bytes(sizeof header);
        std::memcpy(bytes.data(), &header, sizeof header);
        bytes.insert(bytes.end(), image.begin(), image.end());
        size_t done = 0;
        // write may accept only part of the bytes, so the loop continues from done. A result of 0
        // counts as failure, which keeps the loop from running for ever.
        while (written && done < bytes.size()) {
            const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
            written = n > 0;
            if (written) done += static_cast<size_t>(n);
        }
        // The data is flushed before the rename, so that the final name does not come to stand for
        // contents still missing on disk.
        written = written && ::fsync(fd) == 0;
        // close stands first in the condition so that the descriptor is closed even when an
        // earlier step failed.
        written = ::close(fd) == 0 && written;
        written = written && ::rename(temporary.c_str(), target.c_str()) == 0;
        if (!written) ::unlink(temporary.c_str());
    }
    if (!written) MessageBoxFileName(path, kTextWriteFailed);
    return written;
}

// The result points into the store's own data block, so it is valid only until the store grows or
// is freed. An unknown key gives null and attribute 0.
const uint8_t* DBStoreFind(const DBStore& store, int32_t& attribute, const int32_t& key) {
    const int32_t position = DBStoreIndexOf(store, key);
    attribute = 0;
    if (position == 0) return nullptr;
    attribute = store.index[position - 1].attribute;
    return store.data + store.index[position - 1].offset - 1;
}

int32_t DBStoreIndexOf(const DBStore& store, const int32_t& key) {
    for (int32_t i = 0; i < store.count; ++i)
        if (store.index[i].key == key) return i + 1;
    return 0;
}

// An existing key keeps its place in the index; a new one is appended. data must not point into
// this store, as growing releases the old block before the bytes are copied.
void DBStorePut(DBStore& store, const void* data, const int32_t& size, const int32_t& attribute,
                const int32_t& key) {
    int32_t position = DBStoreIndexOf(store, key);
    if (position > 0)
        RemoveAt(store, position);
    else
        position = store.count + 1;
    InsertAt(store, position, DBIndexEntry{0, size, key, attribute}, data);
}

// Mode 4 inserts at position, mode 5 removes, and others do nothing. Unlike DBStorePut, an
// insertion does not look for the key, so the caller must bring an unused one, as from
// DBStoreNewKey.
void DBStoreEdit(DBStore& store, const int32_t& position, const DBIndexEntry& entry, const void* data,
                 const int32_t& mode) {
    if (mode == 4) InsertAt(store, position, entry, data);
    if (mode == 5) RemoveAt(store, position);
}

// Takes the smallest free key: with 1, 2 and 4 in use it gives 3. The key of a removed element can
// therefore come back for another.
void DBStoreNewKey(const DBStore& store, int32_t& key) {
    for (key = 1;; ++key)
        if (DBStoreIndexOf(store, key) == 0) return;
}

std::vector<char16_t> DBElemNames(const DBStore& store) {
    // At least one slot is reserved, so an empty store still yields a valid pointer. Slot i
    // belongs to index entry i.
    std::vector<char16_t> names(static_cast<size_t>(std::max(store.count, 1)) * kDataBaseNameUnits, u'\0');
    for (int32_t i = 0; i < store.count; ++i)
        PackedName(store.data + store.index[i].offset - 1, names.data() + int64_t{i} * kDataBaseNameUnits);
    return names;
}

// After each pass of the outer loop, slot i holds the least of the names from i on. The time grows
// with the square of count.
void DBSortNames(char16_t* names, const int32_t& count) {
    char16_t swap[kDataBaseNameUnits];
    for (int32_t i = 0; i < count; ++i) {
        char16_t* a = names + int64_t{i} * kDataBaseNameUnits;
        for (int32_t j = i + 1; j < count; ++j) {
            char16_t* b = names + int64_t{j} * kDataBaseNameUnits;
            if (CompareNames(a, b) <= 0) continue;
            std::memcpy(swap, a, sizeof swap);
            std::memcpy(a, b, sizeof swap);
            std::memcpy(b, swap, sizeof swap);
        }
    }
}

// Names are equal only if the NUL is reached within maximum units; two that agree over all of them
// without a NUL count as different.
void DBNameEqual(const char16_t* a, const char16_t* b, const int32_t& maximum, int32_t& equal) {
    equal = 0;
    for (int32_t i = 0; i < maximum; ++i) {
        if (Upper(a[i]) != Upper(b[i])) return;
        if (a[i] == u'\0') {
            equal = 1;
            return;
        }
    }
}

// Returns the 1-based position of the first match in store order, or 0. Of names differing only in
// the case of a to z, the earlier element wins.
int32_t DBFindName(const DBStore& store, const char16_t* name) {
    const std::vector<char16_t> names = DBElemNames(store);
    for (int32_t i = 0; i < store.count; ++i) {
        int32_t equal = 0;
        DBNameEqual(names.data() + int64_t{i} * kDataBaseNameUnits, name, kDataBaseNameUnits, equal);
        if (equal) return i + 1;
    }
    return 0;
}

void DBFileOpenCheck(const FileHeader24& expected, char* path, const int32_t& filterTextId,
                     const int32_t& patternId, int32_t& refused, const int32_t& create) {
    // Set to refused from the start, so a cancelled dialog or a file that cannot be opened counts
    // as refusal; only the header checks can clear it.
    refused = 1;
    const int32_t owner = static_cast<int32_t>(GV().mainWindow);
    // The management command may name a new library: it is made as an empty data base.
    const int32_t chosen =
        create == 1
            ? SaveFileDialog(owner, nullptr, filterTextId, patternId, kTitleOpenSource, path, kPathBytes, 0)
            : OpenFileDialog(owner, nullptr, filterTextId, patternId, kTitleOpenSource, path, kPathBytes);
    if (chosen == 0 || path[0] == '\0') return;
    struct stat st {};
    // Only a path that stat cannot find gets an empty data base, so choosing an existing library
    // does not overwrite it.
    if (create == 1 && ::stat(path, &st) != 0) {
        DBStore empty{};
        DBStoreInit(empty);
        const bool made = DBStoreWrite(expected, empty, path);
        DBStoreFree(empty);
        if (!made) return;
    }
    EngineFile file = 0;
    OpenFile(file, path, kOpenExisting, kAccessRead, kShareRead);
    if (file == 0) return;
    int32_t size = 0;
    GetFileSize(file, size);
    FileHeader24 read{};
    // A file shorter than the header, or a failed read, hands an all-zero header to the check
    // instead of partly read bytes.
    if (size >= kFileHeaderSize && !TryReadFile(file, 1, &read, kFileHeaderSize)) read = {};
    CloseFile(file, path, 0);
    CheckFileHeader(read, expected, path, size, 1, refused);
    if (refused == 0) CheckDBEVersion(read, expected, path, 1, refused);
}

// size tells the outcome: 0 means no usable element, even if packed holds a block. The caller
// releases packed with Deallocate.
void DBElemSelect(void*& packed, const int32_t& kind, const int32_t& titleId, int32_t& size) {
    size = 0;
    const DataBaseKind* info = FindDataBaseKind(kind);
    if (!info) {
        DOCFatalError("DBElemSelect", 12);
        return;
    }
    FileHeader24 expected{};
    GetCodesDBE(expected, kind);
    char path[kPathBytes] = {};
    int32_t refused = 1;
    DBFileOpenCheck(expected, path, info->filterTextId, info->patternId, refused);
    if (refused) return;
    EngineFile file = 0;
    // DBFileOpenCheck has closed its own handle and passes on only the path, so the file is opened
    // again for its contents.
    OpenFile(file, path, kOpenExisting, kAccessRead, kShareRead);
    if (file == 0) return;
    DBStore store{};
    DBStoreInit(store);
    char16_t name[kDataBaseNameUnits] = {};
    if (DBStoreRead(store, file, path) && ChooseName(store, titleId, name)) {
        const int32_t position = DBFindName(store, name);
        if (position > 0) {
            const DBIndexEntry& entry = store.index[position - 1];
            if (packed) Deallocate(packed);
            Allocate(packed, entry.size);
            if (packed) {
                std::memcpy(packed, store.data + entry.offset - 1, static_cast<size_t>(entry.size));
                size = entry.size;
            }
            // An element that does not expand whole is refused with its file.
            void* element = nullptr;
            int32_t consumed = 0;
            // This expansion is a trial: its result is released below, and the caller expands the
            // packed bytes again.
            if (size > 0 && !EspandiElem(element, packed, consumed, kind, size)) {
                MessageBoxFileName(path, 18511);
                size = 0;
            }
            if (element) Deallocate(element);
        }
    }
    DBStoreFree(store);
    CloseFile(file, path, 0);
}

// destination needs room for the kind's elementBytes and is written only when the element was
// chosen and expanded whole.
bool DBElemLoad(void* destination, const int32_t& kind) {
    const DataBaseKind* info = FindDataBaseKind(kind);
    // FindDataBaseKind also accepts command ids, but the calls below need the kind itself, so a
    // command id is refused here.
    if (!info || info->kind != kind) {
        DOCFatalError("DBElemLoad", 10);
        return false;
    }
    void* packed = nullptr;
    void* element = nullptr;
    int32_t size = 0;
    // The command id serves as the title text of the selection list as well.
    DBElemSelect(packed, kind, info->commandId, size);
    bool loaded = false;
    if (size > 0) {
        int32_t consumed = 0;
        loaded = EspandiElem(element, packed, consumed, kind, size);
        if (loaded) std::memcpy(destination, element, static_cast<size_t>(info->elementBytes));
    }
    // Reached with or without a chosen element, so both blocks are tested before release.
    if (packed) Deallocate(packed);
    if (element) Deallocate(element);
    return loaded;
}

bool DBElemLoadGeo(void* destination) {
    return DBElemLoad(destination, kDataBaseSections);
}
bool DBElemLoadArm(void* destination) {
    return DBElemLoad(destination, kDataBaseBars);
}
bool DBElemLoadCav(void* destination) {
    return DBElemLoad(destination, kDataBaseTendons);
}
