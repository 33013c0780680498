// The entity record: reading, writing and the lists of entities.
#include "plugins/dxf/dxf_entity.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "plugins/dxf/run_state.h"
#include "plugins/dxf/text_file.h"

// Turns the entity part of a drawing's rows into memory and back. One path makes a record with its
// own group code objects for each entity, and the record can be written out again. The other packs
// the entities as bytes into shared blocks, which a cursor later walks and unpacks into a single
// reused record. Both readers start with an entity's opening code-0 pair already current in
// runState and leave the next code-0 pair there, so their loops chain through that shared pair.
CDXF_ENTITY::~CDXF_ENTITY() {
    DeleteGroupCodes(groups);
    FreeArrayBuffer(reactors);
    FreeArrayBuffer(boundaryObjects);
    FreeArrayBuffer(boundarySlots);
}

const char* SingularLabel(const char* label) {
    if (std::strcmp(label, kUnfilledRecordLabel) == 0) return "oggetto non esportato";
    if (std::strcmp(label, kUnexportedElementLabel) == 0) return "elemento di polilinea non esportato";
    if (std::strcmp(label, kInvisibleLabel) == 0) return "elemento invisibile";
    if (std::strcmp(label, kZeroHeightTextLabel) == 0) return "testo di altezza nulla";
    if (std::strcmp(label, kPaperSpaceLabel) == 0) return "elemento dello spazio carta";
    return label;
}

bool SubRecord(const char* name) {
    return std::strcmp(name, "ATTRIB") == 0 || std::strcmp(name, "VERTEX") == 0 ||
           std::strcmp(name, "SEQEND") == 0;
}

// "1F" gives 31. A handle above 7FFFFFFF comes out negative, and Write casts back to unsigned, so
// the same digits return.
int32_t ParseHandle(const char* text) {
    unsigned value = 0;
    if (text == nullptr || std::sscanf(text, "%X", &value) != 1) return 0;
    return static_cast<int32_t>(value);
}

int32_t CDXF_ENTITY::Read(CCIF_TextFile& reader) {
    const CurrentGroupPair& pair = runState.currentPair;
    // The name must be taken first, because the next ReadGroupPair overwrites the shared pair.
    name.Assign(pair.value);
    // The pairs are gathered first so that the group list is allocated once at its size.
    static thread_local std::vector<CDXF_GroupCode*> gathered;
    gathered.clear();
    // Hands the gathered group codes over to the record. Both endings go through it, so an entity
    // cut short by the end of the input still keeps the groups read before it.
    auto keep = [&](int32_t result) {
        ReserveArray(groups, groups.count + static_cast<int32_t>(gathered.size()));
        for (CDXF_GroupCode* item : gathered)
            PointerArrayAdd(groups, item);
        gathered.clear();
        return result;
    };
    try {
        for (;;) {
            if (ReadGroupPair(reader) == 0) return keep(0);
            if (pair.code == 0) return keep(1);
            if (pair.code == 5) handle = ParseHandle(pair.value.Text());
            // The slot is made before the object: if the vector cannot grow, no group code exists
            // yet to leak, and if the constructor throws, the handler deletes a null pointer,
            // which does nothing.
            gathered.push_back(nullptr);
            gathered.back() = new CDXF_GroupCode(pair.code, pair.value.Text(), pair.sourceRow);
        }
    } catch (...) {
        for (CDXF_GroupCode* item : gathered)
            delete item;
        gathered.clear();
        throw;
    }
}

void CDXF_ENTITY::Write(CCIF_TextFile& writer) const {
    WritePair(writer, 0, name.Text());
    for (const CDXF_GroupCode* item : groups) {
        item->Write(writer);
        // The reactor block goes out directly behind the handle group, and a record without
        // reactors gets no empty braces.
        if (item->code != 5 || reactors.count == 0) continue;
        WritePair(writer, 102, "{ACAD_REACTORS");
        char text[16];
        for (int32_t reactor : reactors) {
            std::snprintf(text, sizeof text, "%X", static_cast<unsigned>(reactor));
            WritePair(writer, 330, text);
        }
        WritePair(writer, 102, "}");
    }
}

void DeleteEntities(EntityList& entities) {
    for (CDXF_ENTITY* entity : entities)
        delete entity;
    GrowPointerArray(entities, 0);
}

int32_t ReadEntities(EntityList& entities, CCIF_TextFile& reader, const char* stop, void* progress) {
    const CurrentGroupPair& pair = runState.currentPair;
    while (!(pair.code == 0 && pair.value == stop)) {
        // Capacity goes 64, 128, 256 and so on, so a long list is moved only a few times.
        if (entities.count == entities.capacity)
            ReserveArray(entities, entities.capacity < 64 ? 64 : 2 * entities.capacity);
        // The list owns the entity before it is read, so a failed or throwing Read leaves a partly
        // filled record that DeleteEntities still frees.
        auto* entity = new CDXF_ENTITY();
        try {
            PointerArrayAdd(entities, entity);
        } catch (...) {
            delete entity;
            throw;
        }
        if (entity->Read(reader) == 0) return 0;
        SendProgress(progress, 1, static_cast<int32_t>(reader.Position()));
    }
    return 1;
}

void WriteEntities(const EntityList& entities, CCIF_TextFile& writer, void* progress, int32_t* step) {
    for (const CDXF_ENTITY* entity : entities) {
        if (entity->IsFilled())
            entity->Write(writer);
        else
            CountUnsupported(kUnfilledRecordLabel);
        if (step != nullptr) SendProgress(progress, 1, (*step)++);
    }
}

int32_t PackedEntityList::Read(CCIF_TextFile& reader, const char* stop, void* progress) {
    CurrentGroupPair& pair = runState.currentPair;
    // entity_ only grows: the bytes of the entity being packed are its first used ones.
    size_t used = 0;
    // Appends bytes to the entity being packed. The subtraction is unsigned, so used must not
    // exceed the buffer's size; the resize to 256 before the first call ensures that.
    auto put = [&](const void* bytes, size_t length) {
        if (entity_.size() - used < length) entity_.resize(std::max(2 * entity_.size(), used + length + 256));
        std::memcpy(entity_.data() + used, bytes, length);
        used += length;
    };
    while (!(pair.code == 0 && pair.value == stop)) {
        // [length of the rest][name NUL] then [code][value length][value NUL] for each group.
        // The rows are packed straight from the reader; only the code-0 pair after the entity
        // becomes current.
        used = sizeof(uint32_t);
        if (entity_.size() < used) entity_.resize(256);
        put(pair.value.Text(), static_cast<size_t>(pair.value.Length()) + 1);
        const bool insert = std::strcmp(pair.value.Text(), "INSERT") == 0;
        // Taken before the loop because ReadGroupRows moves sourceRow on. It counts the rows
        // before the pair, so a sourceRow of 10 means the entity opens on row 11.
        const int32_t entityRow = pair.sourceRow + 1;
        bool paperSpace = false, embedded = false;
        const char* insertedBlock = nullptr;
        size_t insertedAt = 0;
        int32_t result = 1;
        for (;;) {
            int32_t code = 0;
            const char* value = nullptr;
            int32_t length = 0;
            if (ReadGroupRows(reader, code, value, length) == 0) {
                pair.code = code;
                result = 0;
                break;
            }
            // The value still lies in the reader's row, so it is copied into the pair, where the
            // loop condition and the next entity's name look for it.
            if (code == 0) {
                pair.code = 0;
                pair.value.AssignBytes(value, length);
                break;
            }
            // From a 101 group on, a 67 group no longer decides whether the entity lies in the
            // paper space.
            if (code == 101) embedded = true;
            if (code == 67 && !embedded) paperSpace = std::atoi(value) == 1;
            // Only the first code-2 group of an INSERT counts. Its offset is kept, not its
            // address, since a later resize may move the buffer.
            if (code == 2 && insert && insertedBlock == nullptr) insertedBlock = value, insertedAt = used;
            // One check of the room for the whole group. A short value is copied as 16 bytes
            // at once, which the reader allows (kTextFileRowSlack).
            static_assert(kTextFileRowSlack >= 16);
            // Code, length, text and NUL: the value "0.5" takes 4 + 4 + 3 + 1 = 12 bytes. A short
            // copy may write past that, but the next group overwrites the excess.
            const size_t size = sizeof code + sizeof length + static_cast<size_t>(length) + 1;
            if (entity_.size() - used < size + 16)
                entity_.resize(std::max(2 * entity_.size(), used + size + 256));
            char* out = entity_.data() + used;
            std::memcpy(out, &code, sizeof code);
            std::memcpy(out + sizeof code, &length, sizeof length);
            if (length < 16)
                std::memcpy(out + sizeof code + sizeof length, value, 16);
            else
                std::memcpy(out + sizeof code + sizeof length, value, static_cast<size_t>(length) + 1);
            used += size;
        }
        // The length is known only now, so it goes into the four bytes left free at the front. A
        // LINE with the single group 8 "0" has 5 bytes of name and 10 of group, so rest is 15 and
        // the entity takes 19.
        const auto rest = static_cast<uint32_t>(used - sizeof(uint32_t));
        std::memcpy(entity_.data(), &rest, sizeof rest);
        // Paper-space entities are still packed and counted below; they just add no kind and no
        // block name.
        if (!paperSpace) {
            const char* kind = entity_.data() + sizeof rest;
            if (std::find(kinds_.begin(), kinds_.end(), kind) == kinds_.end()) kinds_.emplace_back(kind);
            if (insertedBlock != nullptr) {
                // The value as packed (the reader's row may be gone by now).
                const char* packed = entity_.data() + insertedAt + sizeof(int32_t) * 2;
                // emplace leaves an existing key alone, so the row of the first INSERT stays.
                insertedBlocks_.emplace(packed, entityRow);
            }
        }
        if (SubRecord(entity_.data() + sizeof rest)) ++subRecords_;
        if (std::strcmp(entity_.data() + sizeof rest, "HATCH") == 0) {
            hatchBytes_.Append(entity_.data(), used);
            ++hatchCount_;
        } else {
            bytes_.Append(entity_.data(), used);
            ++count_;
        }
        // Checked after the append, so the entity in which the input ended is stored too.
        if (result == 0) return 0;
        SendProgress(progress, 1, static_cast<int32_t>(reader.Position()));
    }
    return 1;
}

PackedEntityCursor::~PackedEntityCursor() {
    for (CDXF_GroupCode* item : spare_)
        delete item;
}

bool PackedEntityCursor::Next() {
    size_t used = 0;
    while (block_ < bytes_.BlockCount()) {
        const char* bytes = bytes_.BlockBytes(block_, used);
        if (offset_ < used) {
            uint32_t rest = 0;
            std::memcpy(&rest, bytes + offset_, sizeof rest);
            name_ = bytes + offset_ + sizeof rest;
            groups_ = name_ + std::strlen(name_) + 1;
            end_ = bytes + offset_ + sizeof rest + rest;
            // Moves past the entity at once but leaves its block in place. The block is passed on
            // by a later call, so the name and group pointers hold until then.
            offset_ += sizeof rest + rest;
            return true;
        }
        // Every entity of the block has been converted.
        bytes_.PassBlock(block_, reuse_);
        ++block_;
        offset_ = 0;
    }
    name_ = groups_ = end_ = nullptr;
    return false;
}

// Requires that Next has returned true. Group codes are overwritten by position instead of being
// made anew for each entity.
CDXF_ENTITY& PackedEntityCursor::Unpack() {
    record_.name.AssignBytes(name_, static_cast<int32_t>(std::strlen(name_)));
    GroupCodeList& groups = record_.groups;
    int32_t n = 0;
    for (const char* p = groups_; p < end_; ++n) {
        int32_t code = 0;
        int32_t length = 0;
        std::memcpy(&code, p, sizeof code);
        p += sizeof code;
        std::memcpy(&length, p, sizeof length);
        p += sizeof length;
        if (n == groups.count) {
            // One more group than any entity before: a spare group code, or a new one.
            CDXF_GroupCode* item = nullptr;
            if (spare_.empty()) {
                item = new CDXF_GroupCode(code, p);
            } else {
                item = spare_.back();
                spare_.pop_back();
            }
            // The item has left the spare list and is not yet in the record, so a failed add must
            // delete it here.
            try {
                PointerArrayAdd(groups, item);
            } catch (...) {
                delete item;
                throw;
            }
        }
        CDXF_GroupCode* item = groups[n];
        item->code = code;
        item->value.AssignBytes(p, length);
        p += length + 1;
    }
    // Group codes beyond this entity's wait for a longer one.
    while (groups.count > n) {
        // After an entity of 12 groups, one of 5 moves 7 to the spares, and a following one of 9
        // takes 4 of them back.
        spare_.push_back(groups[groups.count - 1]);
        GrowPointerArray(groups, groups.count - 1);
    }
    return record_;
}
