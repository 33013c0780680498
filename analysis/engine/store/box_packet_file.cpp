// Reading and writing the packet list of a document file.
#include "analysis/engine/store/box_packet_file.h"

#include <cstring>

#include "analysis/engine/store/box_packet_store.h"
#include "analysis/engine/store/file_header.h"

// Moves the document's box packets to and from an open file. Writing goes over the store twice,
// because the number of saved packets has to stand before the packets themselves. Reading checks
// each head before using it, fills a separate store and swaps that in at the end.
void WriteBoxPackets(const EngineFile& file) {
    const BoxPacketStore& store = DocumentStore();
    int32_t count = 0;
    for (int32_t i = 0; i < store.count; ++i) {
        int32_t saved = 0;
        BoxPacketControl(store.entries[i].code, saved);
        if (saved == 1) ++count;
    }
    WriteFile(file, 0, &count, 4);
    for (int32_t i = 0; i < store.count; ++i) {
        const BoxPacketEntry& entry = store.entries[i];
        int32_t saved = 0;
        BoxPacketControl(entry.code, saved);
        if (saved != 1) continue;
        const int32_t head[4] = {entry.size, entry.code, entry.attributeA, entry.attributeB};
        WriteFile(file, 0, head, 16);
        WriteFile(file, 0, entry.data, entry.size);
    }
}

bool ReadBoxPackets(const EngineFile& file, const char* fileName) {
    int32_t size = 0;
    GetFileSize(file, size);
    int32_t at = FilePosition(file);
    int32_t count = 0;
    // The packets are read into a store of their own, which replaces the document's only when the
    // whole list has been read.
    BoxPacketStore read{};
    BoxPacketCreate(read);
    bool fits = at >= 1 && TryReadFile(file, at, &count, 4) && count >= 0;
    at += 4;
    for (int32_t i = 0; fits && i < count; ++i) {
        int32_t head[4] = {};
        // Positions count from 1, so a block may end at size + 1 at most: with size 100, a head at
        // 85 gives 101 and just fits.
        fits = int64_t{at} + 16 <= int64_t{size} + 1 && TryReadFile(file, at, head, 16);
        if (!fits) break;
        at += 16;
        BoxPacketEntry entry{nullptr, head[0], head[1], head[2], head[3]};
        // IsBoxCode has to pass before BoxPacketControl is called below, since that is fatal for
        // an unknown code. The 64-bit sum keeps a huge size from overflowing the check.
        fits = entry.size >= 0 && entry.attributeA >= 0 && entry.attributeB >= 0 && IsBoxCode(entry.code) &&
               BoxPacketFind(read, entry.code) == 0 && int64_t{at} + entry.size <= int64_t{size} + 1;
        if (!fits) break;
        int32_t saved = 0;
        BoxPacketControl(entry.code, saved);
        if (saved == 1) {
            const int32_t position = read.count + 1;
            BoxPacketAccess(read, position, entry, nullptr, 4);
            fits = entry.data != nullptr && TryReadFile(file, at, entry.data, entry.size);
        }
        // Advances past dropped packets too, so the next head is found.
        at += entry.size;
    }
    if (!fits) {
        BoxPacketFree(read);
        MessageBoxFileName(fileName, 18511);
        return false;
    }
    BoxPacketFree(DocumentStore());
    // Hands over the array and its blocks, so read must not be freed afterwards.
    DocumentStore() = read;
    SetFilePosition(file, at);
    return true;
}
