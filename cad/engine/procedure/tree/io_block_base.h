// What the input and output blocks share: kept-value slots, byte blocks in the stream, and the
// statement frame with its comment.
#pragma once

#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "cad/engine/procedure/expression/tree_stream.h"
#include "cad/engine/procedure/tree/execution.h"
#include "cad/engine/procedure/tree/node_stream.h"
#include "cad/engine/procedure/tree/procedure_node.h"
#include "cad/engine/procedure/tree/variable_uses.h"

inline constexpr int32_t kDimPageRecord = 192;

// Kept values: a slot count and a byte block.
struct KeptValues {
    int32_t count = 0;
    std::vector<uint8_t> bytes;

    int32_t StoreSize() const { return 8 + static_cast<int32_t>(bytes.size()); }
    void Write(NodeOutStream& stream) const {
        stream.WriteInt(count);
        stream.WriteInt(static_cast<int32_t>(bytes.size()));
        if (!bytes.empty()) stream.WriteBytes(bytes.data(), bytes.size());
    }
    bool Read(NodeInStream& stream) {
        int32_t size = 0;
        if (!stream.ReadInt(count) || !stream.ReadInt(size) || count < 0) return false;
        return ReadBlock(stream, size, bytes);
    }
    // Drops the kept values when they were kept at another value size than size (the variable's
    // bounds or text length changed since, or a stored count disagrees with the bytes): a slot is
    // never read or written beyond the block.
    void FitTo(int32_t size) {
        if (count > 0 && (size <= 0 || bytes.size() != static_cast<size_t>(count) * static_cast<size_t>(size))) {
            count = 0;
            bytes.clear();
        }
    }
    // Slot index of values of size bytes; missing slots up to it are made holding value. Null when
    // the block cannot grow.
    uint8_t* Slot(int32_t index, const uint8_t* value, int32_t size) {
        FitTo(size);
        if (index < 0 || size <= 0) return nullptr;
        const auto at = [size](int32_t k) { return static_cast<size_t>(k) * static_cast<size_t>(size); };
        if (index >= count) {
            try {
                bytes.resize(at(index + 1));
            } catch (const std::bad_alloc&) {
                return nullptr;
            }
            for (int32_t k = count; k <= index; ++k)
                std::memcpy(bytes.data() + at(k), value, static_cast<size_t>(size));
            count = index + 1;
        }
        return bytes.data() + at(index);
    }
    // Copies slot index into value (size bytes) when there is such a slot; false otherwise.
    bool Restore(int32_t index, uint8_t* value, int32_t size) {
        FitTo(size);
        if (index < 0 || index >= count) return false;
        std::memcpy(value, bytes.data() + static_cast<size_t>(index) * static_cast<size_t>(size),
                    static_cast<size_t>(size));
        return true;
    }
    static bool ReadBlock(NodeInStream& stream, int32_t size, std::vector<uint8_t>& out) {
        if (size < 0 || static_cast<size_t>(size) > stream.Remaining()) return false;
        out.assign(static_cast<size_t>(size), 0);
        return size == 0 || stream.ReadBytes(out.data(), out.size());
    }
};

inline void WriteBlock(NodeOutStream& stream, const std::vector<uint8_t>& block) {
    stream.WriteInt(static_cast<int32_t>(block.size()));
    if (!block.empty()) stream.WriteBytes(block.data(), block.size());
}

// The common frame of these statements: a run that only runs the prologue, and the comment.
class IOBlock : public CCADPNodeSenzaDiscendenti {
  public:
    using CCADPNodeSenzaDiscendenti::CCADPNodeSenzaDiscendenti;
    std::string comment;

    int32_t Execute(RunRecord& run) override {
        int32_t result = 0;
        Prologue(run, true, true, result);
        return result;
    }
    std::string GetComment() const override { return comment; }
};
