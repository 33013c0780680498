// The show-values, assign-variables and assign-array blocks (kinds 50-52).
#pragma once

#include "cad/procedure/tree/io_block_base.h"

// Show values (50).
class CCADPOutput : public IOBlock {
  public:
    using IOBlock::IOBlock;
    // The code goes to the use counters as it is, with no test here for an unset variable.
    int32_t varCode = 0;
    std::string text;

    void UpdateVarCounters(RecordModulo& module, bool add) override {
        UpdateVariableUse(module, varCode, add);
    }
    void CountVarUses(VoceVariabile* entries, int32_t count) const override {
        CountVariableUse(entries, count, varCode);
    }
    // Two integers, flags and varCode, make the 8; it has to change along with SaveData.
    int32_t GetStoreSize() const override { return 8 + ShortTextSize(text) + ShortTextSize(comment); }
    void SaveData(NodeOutStream& stream) const override {
        stream.WriteInt(flags);
        stream.WriteInt(varCode);
        WriteShortText(stream, text);
        WriteShortText(stream, comment);
    }
    // Fields are read in the order SaveData writes them. A failed read ends the chain and returns
    // false with the earlier fields already replaced.
    bool LoadData(NodeInStream& stream, int32_t version) override {
        return ReadNodeFlags(stream, version, flags) && stream.ReadInt(varCode) &&
               ReadShortText(stream, text) && ReadShortText(stream, comment);
    }
    int32_t GetImageIndex() const override { return 7; }
    int32_t GetKind() const override { return kNodoOutput; }
};

// Assign variables (51): one row per item.
class CCADPDialog : public IOBlock {
  public:
    using IOBlock::IOBlock;
    struct Item {
        int32_t varCode = 0;
        std::string prefix;
        std::string suffix;
        // Present in streams from version 5 on; rows from older ones keep 0.
        int32_t alignBits = 0;
        KeptValues kept;
    };
    std::vector<Item> items;
    std::string title;

    // Goes through the rows exactly as CountVarUses does. A variable used in two rows is reported
    // twice by both, which keeps their totals equal.
    void UpdateVarCounters(RecordModulo& module, bool add) override {
        for (const Item& item : items)
            UpdateVariableUse(module, item.varCode, add);
    }
    void CountVarUses(VoceVariabile* entries, int32_t count) const override {
        for (const Item& item : items)
            CountVariableUse(entries, count, item.varCode);
    }
    // Outside the loop the 8 stands for flags and the row count, inside it for a row's varCode and
    // alignBits. Two rows thus give 8 + 2 * 8 = 24 bytes before texts and kept values.
    int32_t GetStoreSize() const override {
        int32_t size = 8 + ShortTextSize(title) + ShortTextSize(comment);
        for (const Item& item : items)
            size += 8 + ShortTextSize(item.prefix) + ShortTextSize(item.suffix) + item.kept.StoreSize();
        return size;
    }
    // No version is tested: the rows are written in the full form that LoadData reads from version
    // 7 on.
    void SaveData(NodeOutStream& stream) const override {
        stream.WriteInt(flags);
        stream.WriteInt(static_cast<int32_t>(items.size()));
        for (const Item& item : items) {
            stream.WriteInt(item.varCode);
            WriteShortText(stream, item.prefix);
            WriteShortText(stream, item.suffix);
            stream.WriteInt(item.alignBits);
            item.kept.Write(stream);
        }
        WriteShortText(stream, title);
        WriteShortText(stream, comment);
    }
    // Version 4 and older rows end after the suffix, versions 5 and 6 add alignBits, and later
    // ones add the kept value too. The title and comment close every form.
    bool LoadData(NodeInStream& stream, int32_t version) override {
        const int32_t v = StreamVersion(version);
        int32_t count = 0;
        if (!ReadNodeFlags(stream, version, flags) || !stream.ReadInt(count)) return false;
        // Every item takes at least its code and two text lengths.
        if (count < 0 || static_cast<size_t>(count) > stream.Remaining() / 6) return false;
        // Starting from new items matters for older streams, whose missing parts must come out as
        // defaults.
        items.assign(static_cast<size_t>(count), Item{});
        for (Item& item : items) {
            if (!stream.ReadInt(item.varCode) || !ReadShortText(stream, item.prefix) ||
                !ReadShortText(stream, item.suffix))
                return false;
            if (v > 4 && !stream.ReadInt(item.alignBits)) return false;
            if (v > 6 && !item.kept.Read(stream)) return false;
        }
        int32_t ignored = 0;
        // Skips an integer that only the old layout has between the rows and the title; the texts
        // after it would be misread otherwise.
        if (v <= 4 && !stream.ReadInt(ignored)) return false;
        return ReadShortText(stream, title) && ReadShortText(stream, comment);
    }
    int32_t GetImageIndex() const override { return 8; }
    int32_t GetKind() const override { return kNodoDialog; }
};

// Assign array (52).
class CCADPDlgArray : public IOBlock {
  public:
    using IOBlock::IOBlock;
    int32_t varCode = 0;
    std::string title;
    KeptValues kept;

    void UpdateVarCounters(RecordModulo& module, bool add) override {
        UpdateVariableUse(module, varCode, add);
    }
    void CountVarUses(VoceVariabile* entries, int32_t count) const override {
        CountVariableUse(entries, count, varCode);
    }
    // Counts flags and varCode as 8, then the kept value and both texts.
    int32_t GetStoreSize() const override {
        return 8 + kept.StoreSize() + ShortTextSize(title) + ShortTextSize(comment);
    }
    void SaveData(NodeOutStream& stream) const override {
        stream.WriteInt(flags);
        stream.WriteInt(varCode);
        kept.Write(stream);
        WriteShortText(stream, title);
        WriteShortText(stream, comment);
    }
    bool LoadData(NodeInStream& stream, int32_t version) override {
        // Older streams skip the read below, so the value has to be emptied here or one from an
        // earlier load would survive.
        kept = KeptValues{};
        if (!ReadNodeFlags(stream, version, flags) || !stream.ReadInt(varCode)) return false;
        // Arrays carry the kept value from version 8, one version later than the rows of
        // CCADPDialog.
        if (StreamVersion(version) >= 8 && !kept.Read(stream)) return false;
        return ReadShortText(stream, title) && ReadShortText(stream, comment);
    }
    int32_t GetImageIndex() const override { return 9; }
    int32_t GetKind() const override { return kNodoDlgArray; }
};
