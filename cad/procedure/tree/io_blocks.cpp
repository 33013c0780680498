// The input and output blocks as far as the tree holds them: their fields, their stored forms in
// every version and their variable uses. A run passes over them with the statement prologue alone:
// asking, showing, file transfers, programs and printing belong to the procedure window.
#include "cad/procedure/tree/io_blocks.h"

#include <string>
#include <vector>

#include "cad/procedure/expression/tree_stream.h"
#include "cad/procedure/tree/execution.h"
#include "cad/procedure/tree/node_stream.h"
#include "cad/procedure/tree/procedure_node.h"
#include "cad/procedure/tree/variable_uses.h"

namespace {

// Seven kinds of procedure statement are held here as plain data, made by CreateIONode from a kind
// number and then filled by LoadData. SaveData writes one fixed layout with no version test, while
// LoadData picks the layout from the stream's version. GetStoreSize has to add up to exactly what
// SaveData writes, so a field added to one of the three must go into the others, at the same place
// in the stream. Blocks that refer to variables also hand their codes to the two use-counting
// methods. Apart from the print block, they all run through the Execute they share in IOBlock.
constexpr int32_t kDimPageRecord = 192;

// Kept values: a slot count and a byte block.
struct KeptValues {
    // Stored beside the block but not checked against its length; Read only refuses a negative
    // count.
    int32_t count = 0;
    std::vector<uint8_t> bytes;

    // The 8 is the two integers, count and block length, that Write puts before the bytes. An
    // empty value therefore still takes 8 bytes, and one with 20 bytes takes 28.
    int32_t StoreSize() const { return 8 + static_cast<int32_t>(bytes.size()); }
    void Write(NodeOutStream& stream) const {
        stream.WriteInt(count);
        stream.WriteInt(static_cast<int32_t>(bytes.size()));
        if (!bytes.empty()) stream.WriteBytes(bytes.data(), bytes.size());
    }
    // Both integers are read before any byte of the block, in the order Write stores them. On
    // failure count may already hold the new number while bytes still has its old content.
    bool Read(NodeInStream& stream) {
        int32_t size = 0;
        if (!stream.ReadInt(count) || !stream.ReadInt(size) || count < 0) return false;
        return ReadBlock(stream, size, bytes);
    }
    // Static, and with the size as a parameter, because the print block also uses it for blocks
    // that have a length but no slot count.
    static bool ReadBlock(NodeInStream& stream, int32_t size, std::vector<uint8_t>& out) {
        // The size comes from the stream, so it is compared with what is left before memory is
        // reserved. A damaged length such as 2000000000 fails here instead of causing a huge
        // allocation.
        if (size < 0 || static_cast<size_t>(size) > stream.Remaining()) return false;
        out.assign(static_cast<size_t>(size), 0);
        // A block of size 0 is valid: the assign above has emptied out, and nothing is read
        // through the data pointer of an empty vector.
        return size == 0 || stream.ReadBytes(out.data(), out.size());
    }
};

// Writes the length and then the bytes, the form that a ReadInt followed by KeptValues::ReadBlock
// takes back. An empty block is stored as its zero length alone.
void WriteBlock(NodeOutStream& stream, const std::vector<uint8_t>& block) {
    stream.WriteInt(static_cast<int32_t>(block.size()));
    if (!block.empty()) stream.WriteBytes(block.data(), block.size());
}

// The common frame of these statements: a run that only runs the prologue, and the comment.
class IOBlock : public CCADPNodeSenzaDiscendenti {
  public:
    using CCADPNodeSenzaDiscendenti::CCADPNodeSenzaDiscendenti;
    std::string comment;

    // The value returned is whatever Prologue leaves in result, or 0 if it leaves it alone.
    // Prologue's own return value is not used, since there is no action after it to skip.
    int32_t Execute(RunRecord& run) override {
        int32_t result = 0;
        Prologue(run, true, true, result);
        return result;
    }
    std::string GetComment() const override { return comment; }
};

// Show values (50).
class CCADPOutput : public IOBlock {
  public:
    using IOBlock::IOBlock;
    int32_t varCode = 0;
    std::string text;

    // Must name the same variable as CountVarUses; if the two differed, the counters kept in the
    // module would no longer agree with a fresh count over the tree.
    void UpdateVarCounters(RecordModulo& module, bool add) override {
        UpdateVariableUse(module, varCode, add);
    }
    void CountVarUses(VoceVariabile* entries, int32_t count) const override {
        CountVariableUse(entries, count, varCode);
    }
    // The 8 is flags and varCode, four bytes each.
    int32_t GetStoreSize() const override { return 8 + ShortTextSize(text) + ShortTextSize(comment); }
    void SaveData(NodeOutStream& stream) const override {
        stream.WriteInt(flags);
        stream.WriteInt(varCode);
        WriteShortText(stream, text);
        WriteShortText(stream, comment);
    }
    // This layout is the same in every version, so version matters only to ReadNodeFlags. The
    // chain stops at the first read that fails, leaving the fields before it already changed.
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
        int32_t alignBits = 0;
        // Streams up to version 6 have no such part, and the value then stays empty with a count
        // of 0.
        KeptValues kept;
    };
    std::vector<Item> items;
    std::string title;

    // A variable that appears in two rows is passed twice, here and in CountVarUses alike, so uses
    // are counted per row and not per block.
    void UpdateVarCounters(RecordModulo& module, bool add) override {
        for (const Item& item : items)
            UpdateVariableUse(module, item.varCode, add);
    }
    void CountVarUses(VoceVariabile* entries, int32_t count) const override {
        for (const Item& item : items)
            CountVariableUse(entries, count, item.varCode);
    }
    // The first 8 is flags and the row count; the 8 inside the loop is varCode and alignBits of
    // one row. A block without rows takes 8 bytes plus its title and comment.
    int32_t GetStoreSize() const override {
        int32_t size = 8 + ShortTextSize(title) + ShortTextSize(comment);
        for (const Item& item : items)
            size += 8 + ShortTextSize(item.prefix) + ShortTextSize(item.suffix) + item.kept.StoreSize();
        return size;
    }
    // Matches what LoadData expects from version 7 on: each row with its alignment and kept value,
    // and no extra integer before the title.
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
    // Three row layouts exist. Up to version 4 a row is code, prefix and suffix; versions 5 and 6
    // add alignBits; from version 7 the kept value follows as well.
    bool LoadData(NodeInStream& stream, int32_t version) override {
        const int32_t v = StreamVersion(version);
        int32_t count = 0;
        if (!ReadNodeFlags(stream, version, flags) || !stream.ReadInt(count)) return false;
        // Every item takes at least its code and two text lengths.
        if (count < 0 || static_cast<size_t>(count) > stream.Remaining() / 6) return false;
        // Fresh items replace the old ones, so parts that an older stream lacks hold their
        // defaults and not values from an earlier load.
        items.assign(static_cast<size_t>(count), Item{});
        for (Item& item : items) {
            if (!stream.ReadInt(item.varCode) || !ReadShortText(stream, item.prefix) ||
                !ReadShortText(stream, item.suffix))
                return false;
            if (v > 4 && !stream.ReadInt(item.alignBits)) return false;
            if (v > 6 && !item.kept.Read(stream)) return false;
        }
        int32_t ignored = 0;
        // Streams up to version 4 have one integer between the last row and the title. Its value
        // is dropped, but it must be read or the title would start four bytes too early.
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
    // The 8 is flags and varCode; the kept value adds its own 8 byte header through StoreSize.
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
        // Cleared first because streams before version 8 do not carry it; without this a block
        // loaded a second time would keep the old value.
        kept = KeptValues{};
        if (!ReadNodeFlags(stream, version, flags) || !stream.ReadInt(varCode)) return false;
        // The limit is 8 here but 7 for the rows of CCADPDialog, so a version 7 stream has kept
        // values in that block and none in this one.
        if (StreamVersion(version) >= 8 && !kept.Read(stream)) return false;
        return ReadShortText(stream, title) && ReadShortText(stream, comment);
    }
    int32_t GetImageIndex() const override { return 9; }
    int32_t GetKind() const override { return kNodoDlgArray; }
};

// File (53).
class CCADPFile : public IOBlock {
  public:
    using IOBlock::IOBlock;
    struct Item {
        int32_t varCode = 0;
        // Streams up to version 5 store no width, and their items keep this 8.
        int32_t width = 8;
    };
    std::vector<Item> items;
    int32_t direction = 0;
    int32_t format = 0;
    int32_t pointerVar = 0;
    std::string fileName;
    int32_t options = 0;

    // The pointer variable counts as a use just like the items, and its code is passed on without
    // a test for 0. CountVarUses takes it first instead of last, but covers the same set.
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
    // The 24 is six integers: flags, direction, item count, format, pointerVar and options. Each
    // item adds 8 for its code and width, so three items give 48 bytes before the two texts.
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
        // Comes after the comment, unlike the other integers, because LoadData looks for it at the
        // very end of the block.
        stream.WriteInt(options);
    }
    // The versions change at two different points: options exist from version 5, widths from
    // version 6. A version 5 stream therefore has options, no widths, and still the extra integer
    // after pointerVar.
    bool LoadData(NodeInStream& stream, int32_t version) override {
        const int32_t v = StreamVersion(version);
        int32_t count = 0;
        if (!ReadNodeFlags(stream, version, flags) || !stream.ReadInt(direction) || !stream.ReadInt(count))
            return false;
        // An item takes at least the four bytes of its code. With 40 bytes left, a count of 10
        // passes and 11 is refused before the list is allocated.
        if (count < 0 || static_cast<size_t>(count) > stream.Remaining() / 4) return false;
        items.assign(static_cast<size_t>(count), Item{});
        for (Item& item : items) {
            if (!stream.ReadInt(item.varCode)) return false;
            if (v > 5 && !stream.ReadInt(item.width)) return false;
        }
        int32_t ignored = 0;
        if (!stream.ReadInt(format) || !stream.ReadInt(pointerVar)) return false;
        // Read only to step over it, so that fileName starts at the right byte.
        if (v <= 5 && !stream.ReadInt(ignored)) return false;
        if (!ReadShortText(stream, fileName) || !ReadShortText(stream, comment)) return false;
        // Set before the version test so that streams before version 5 give 0 even when the object
        // held another value.
        options = 0;
        return v < 5 || stream.ReadInt(options);
    }
    int32_t GetImageIndex() const override { return 10; }
    int32_t GetKind() const override { return kNodoFile; }
};

// Run program (54).
class CCADPExecute : public IOBlock {
  public:
    using IOBlock::IOBlock;
    int32_t runFlags = 0;
    std::string fileName;
    std::string commandLine;

    // The 8 is flags and runFlags. The block names no variables, so it does not override the
    // use-counting methods.
    int32_t GetStoreSize() const override {
        return 8 + ShortTextSize(fileName) + ShortTextSize(commandLine) + ShortTextSize(comment);
    }
    void SaveData(NodeOutStream& stream) const override {
        stream.WriteInt(flags);
        stream.WriteInt(runFlags);
        WriteShortText(stream, fileName);
        WriteShortText(stream, commandLine);
        WriteShortText(stream, comment);
    }
    bool LoadData(NodeInStream& stream, int32_t version) override {
        return ReadNodeFlags(stream, version, flags) && stream.ReadInt(runFlags) &&
               ReadShortText(stream, fileName) && ReadShortText(stream, commandLine) &&
               ReadShortText(stream, comment);
    }
    int32_t GetImageIndex() const override { return 11; }
    int32_t GetKind() const override { return kNodoExecute; }
};

// Draw control (55): kind 2 has a value, kind 3 a value and a rectangle.
class CCADPDrawControl : public IOBlock {
  public:
    using IOBlock::IOBlock;
    // Decides which of the fields below are stored, so it has to be set before GetStoreSize or
    // SaveData is called.
    int32_t controlKind = 0;
    int32_t controlValue = 0;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;

    // Kind 3 takes flags, kind and value at 4 bytes each plus four reals at 8, 12 + 32 = 44. Kind
    // 2 stops after the value at 12, and any other kind has flags and kind alone, 8.
    int32_t GetStoreSize() const override {
        const int32_t own = controlKind == 3 ? 44 : controlKind == 2 ? 12 : 8;
        return own + ShortTextSize(comment);
    }
    void SaveData(NodeOutStream& stream) const override {
        stream.WriteInt(flags);
        stream.WriteInt(controlKind);
        if (controlKind == 2 || controlKind == 3) stream.WriteInt(controlValue);
        if (controlKind == 3)
            for (double value : {x1, y1, x2, y2})
                stream.WriteReal(value);
        WriteShortText(stream, comment);
    }
    // The kind is read first because it tells how much follows. For kinds other than 2 and 3 the
    // value and the rectangle are not touched and keep what they held.
    bool LoadData(NodeInStream& stream, int32_t version) override {
        if (!ReadNodeFlags(stream, version, flags) || !stream.ReadInt(controlKind)) return false;
        if ((controlKind == 2 || controlKind == 3) && !stream.ReadInt(controlValue)) return false;
        if (controlKind == 3)
            for (double* value : {&x1, &y1, &x2, &y2})
                if (!stream.ReadReal(*value)) return false;
        return ReadShortText(stream, comment);
    }
    int32_t GetImageIndex() const override { return 12; }
    int32_t GetKind() const override { return kNodoDrawControl; }
};

// Print (56): the page layout and the printer blocks of a page printed from the procedure.
class CCADPStampa : public IOBlock {
  public:
    using IOBlock::IOBlock;
    // Stored without a length, so it must keep kDimPageRecord bytes: GetStoreSize adds that
    // constant, while SaveData and LoadData use the vector's own size.
    std::vector<uint8_t> pageRecord = std::vector<uint8_t>(kDimPageRecord, 0);
    std::vector<uint8_t> devNames;
    std::vector<uint8_t> devMode;

    // The print block has no prologue; it acts only in the print commands of the procedure frame.
    int32_t Execute(RunRecord&) override { return 0; }
    // The parts are 4 for flags, 192 for the page record and 8 for the two block lengths, so 204
    // bytes remain even when both printer blocks are empty.
    int32_t GetStoreSize() const override {
        return 4 + kDimPageRecord + 8 + static_cast<int32_t>(devNames.size() + devMode.size()) +
               ShortTextSize(comment);
    }
    void SaveData(NodeOutStream& stream) const override {
        stream.WriteInt(flags);
        stream.WriteBytes(pageRecord.data(), pageRecord.size());
        WriteBlock(stream, devNames);
        WriteBlock(stream, devMode);
        WriteShortText(stream, comment);
    }
    // The page record is read straight into the existing vector, then each printer block as a
    // length and its bytes. A zero length leaves that block empty.
    bool LoadData(NodeInStream& stream, int32_t version) override {
        int32_t size = 0;
        if (!ReadNodeFlags(stream, version, flags) || !stream.ReadBytes(pageRecord.data(), pageRecord.size()))
            return false;
        if (!stream.ReadInt(size) || !KeptValues::ReadBlock(stream, size, devNames)) return false;
        if (!stream.ReadInt(size) || !KeptValues::ReadBlock(stream, size, devMode)) return false;
        return ReadShortText(stream, comment);
    }
    int32_t GetImageIndex() const override { return 13; }
    int32_t GetKind() const override { return kNodoStampa; }
};

} // namespace

// Each class returns from GetKind the same constant that selects it here, so a kind read from a
// saved tree leads back to the same class. The new node belongs to the caller and newNumber goes
// unchanged to the node's constructor.
std::unique_ptr<CCADPNode> CreateIONode(int32_t kind, bool newNumber) {
    switch (kind) {
    case kNodoOutput:
        return std::make_unique<CCADPOutput>(newNumber);
    case kNodoDialog:
        return std::make_unique<CCADPDialog>(newNumber);
    case kNodoDlgArray:
        return std::make_unique<CCADPDlgArray>(newNumber);
    case kNodoFile:
        return std::make_unique<CCADPFile>(newNumber);
    case kNodoExecute:
        return std::make_unique<CCADPExecute>(newNumber);
    case kNodoDrawControl:
        return std::make_unique<CCADPDrawControl>(newNumber);
    case kNodoStampa:
        return std::make_unique<CCADPStampa>(newNumber);
    default:
        // A kind that is not one of these seven gives a null pointer, not an error, so callers
        // have to test the result.
        return nullptr;
    }
}
