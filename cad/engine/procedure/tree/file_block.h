// The file block (kind 53): reads module variables from a file or writes them to it, in binary or
// as text (one value per line, separated values, fixed-width columns) in ANSI or UTF-16. The
// position in the file lives in an integer variable of the module, the pointer variable, so that
// successive executions go on where the last one stopped.
#pragma once

#include "cad/engine/procedure/tree/io_block_base.h"

// Directions, layouts and option bits.
inline constexpr int32_t kFileLettura = 0;
inline constexpr int32_t kFileScrittura = 1;
inline constexpr int32_t kFileBinario = 0;
inline constexpr int32_t kFileSequenziale = 1;
inline constexpr int32_t kFileCSV = 2;
inline constexpr int32_t kFileFormattato = 3;
inline constexpr int32_t kFileSoloInputDati = 1; // transfers only in data-input runs

// Text encodings (options bits 1-3).
inline constexpr int32_t kCodificaAnsi = 0;
inline constexpr int32_t kCodificaUnicode = 1;
inline constexpr int32_t kCodificaUnicodeBigEndian = 2;

// Longest text line in characters.
inline constexpr int32_t kMaxRigaFile = 4096;

// File (53).
class CCADPFile : public IOBlock {
  public:
    using IOBlock::IOBlock;
    struct Item {
        int32_t varCode = 0;
        int32_t width = 8;
        // The values read at each execution of a transferring run (memory only).
        KeptValues kept;
    };
    std::vector<Item> items;
    int32_t direction = 0;
    int32_t format = 0;
    int32_t pointerVar = 0;
    std::string fileName;
    int32_t options = 0;
    // Executions of the block in the current run.
    int32_t runCount = 0;

    int32_t Encoding() const { return (options >> 1) & 7; }
    int32_t FieldSeparatorChoice() const { return (options >> 4) & 7; }
    int32_t DecimalSeparatorChoice() const { return (options >> 7) & 7; }

    int32_t Execute(RunRecord& run) override;
    void ResetRun() override { runCount = 0; }
    std::string GetCodeText() const override;

    void UpdateVarCounters(RecordModulo& module, bool add) override {
        for (const Item& item : items)
            UpdateVariableUse(module, item.varCode, add);
        UpdateVariableUse(module, pointerVar, add);
    }
    void CountVarUses(VoceVariabile* entries, int32_t count) const override {
        CountVariableUse(entries, count, pointerVar);
        for (const Item& item : items)
            CountVariableUse(entries, count, item.varCode);
    }
    int32_t GetStoreSize() const override {
        return 24 + 8 * static_cast<int32_t>(items.size()) + ShortTextSize(fileName) + ShortTextSize(comment);
    }
    void SaveData(NodeOutStream& stream) const override {
        stream.WriteInt(flags);
        stream.WriteInt(direction);
        stream.WriteInt(static_cast<int32_t>(items.size()));
        for (const Item& item : items) {
            stream.WriteInt(item.varCode);
            stream.WriteInt(item.width);
        }
        stream.WriteInt(format);
        stream.WriteInt(pointerVar);
        WriteShortText(stream, fileName);
        WriteShortText(stream, comment);
        stream.WriteInt(options);
    }
    bool LoadData(NodeInStream& stream, int32_t version) override {
        const int32_t v = StreamVersion(version);
        int32_t count = 0;
        if (!ReadNodeFlags(stream, version, flags) || !stream.ReadInt(direction) || !stream.ReadInt(count))
            return false;
        if (count < 0 || static_cast<size_t>(count) > stream.Remaining() / 4) return false;
        items.assign(static_cast<size_t>(count), Item{});
        for (Item& item : items) {
            if (!stream.ReadInt(item.varCode)) return false;
            if (v > 5 && !stream.ReadInt(item.width)) return false;
        }
        int32_t ignored = 0;
        if (!stream.ReadInt(format) || !stream.ReadInt(pointerVar)) return false;
        if (v <= 5 && !stream.ReadInt(ignored)) return false;
        if (!ReadShortText(stream, fileName) || !ReadShortText(stream, comment)) return false;
        options = 0;
        return v < 5 || stream.ReadInt(options);
    }
    int32_t GetImageIndex() const override { return 10; }
    int32_t GetKind() const override { return kNodoFile; }
};
