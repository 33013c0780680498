// Writing and replaying tree edit blocks. A replay first runs the whole block on a copy of the
// tree: only when every record fits (its parent is found, its index lies among the children, its
// operation is known and its data reads back whole) is the block applied to the live tree, so a
// damaged or stale block never leaves the tree half changed.
#include "cad/engine/procedure/tree/tree_edits.h"

#include <array>
#include <cstring>
#include <utility>

#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/undo.h"
#include "cad/engine/procedure/tree/blocks.h"
#include "cad/engine/procedure/tree/execution.h"

// Both headers give a block's kind in the word at offset 4, so the two constants must agree for an
// edit block to be recognised among undo records.
static_assert(kTreeEditKind == kUndoAlberoProc);

namespace {

// Stream modes of the edit form.
constexpr int32_t kModeFull = 1;
// Saved data for an insertion is written in this mode, by Remove and by WriteInsert; Insert reads
// it back with kModeFull.
constexpr int32_t kModeFullSaved = 2;
// The document form copies are made through.
constexpr int32_t kCopyStreamVersion = 8;

// Points into the caller's block without copying, so that block must stay alive and unchanged
// during the replay.
struct RecordSpan {
    const uint8_t* data;
    size_t length;
};

int32_t Word(const uint8_t* bytes) {
    int32_t value = 0;
    NodeInStream(bytes, 4).ReadInt(value);
    return value;
}

// The records of a block, each within the block; false when the header or a length is damaged.
bool SplitRecords(const uint8_t* block, size_t size, std::vector<RecordSpan>& records) {
    // The size is checked before any Word call, as the header's 12 bytes must be present to be
    // read.
    if (!block || size < kTreeEditHeaderSize) return false;
    const int32_t total = Word(block);
    const int32_t count = Word(block + 8);
    // The declared total may be smaller than size, but not larger. Each record needs at least its
    // 4-byte length, so a 28-byte block can hold no more than (28 - 12) / 4 = 4 records; a huge
    // count is refused before the loop.
    if (Word(block + 4) != kTreeEditKind || total < kTreeEditHeaderSize ||
        static_cast<size_t>(total) > size || count < 0 || count > (total - kTreeEditHeaderSize) / 4)
        return false;
    size_t at = kTreeEditHeaderSize;
    const auto end = static_cast<size_t>(total);
    for (int32_t k = 0; k < count; ++k) {
        // At stays at or below end, so these subtractions cannot wrap round. The negative test on
        // length must come before its conversion to size_t, which would turn it into a huge value.
        if (end - at < 4) return false;
        const int32_t length = Word(block + at);
        at += 4;
        if (length < 0 || static_cast<size_t>(length) > end - at) return false;
        records.push_back({block + at, static_cast<size_t>(length)});
        at += static_cast<size_t>(length);
    }
    return true;
}

int32_t Depth(const CCADPNode& node) {
    // The root has depth 0, its children 1, and a block inside a loop at the top level 2.
    int32_t depth = 0;
    for (const CCADPNode* p = node.parent; p; p = p->parent)
        ++depth;
    return depth;
}

CCADPNode* FindNode(CCADPProcesso& root, int32_t number) {
    CCADPNode* found = nullptr;
    // Blocks are named by number because pointers do not survive a deletion and its undo.
    return root.FindByNumber(number, found) == 1 ? found : nullptr;
}

bool IndexIn(const CCADPNode& parent, int32_t index, bool oneBeyond) {
    const auto count = static_cast<int32_t>(parent.children.size());
    // With oneBeyond the index may equal the count, which means appending; without it the index
    // must name an existing child.
    return index >= 0 && (oneBeyond ? index <= count : index < count);
}

CCADPNode* ChildAt(CCADPProcesso& root, int32_t parentNumber, int32_t index) {
    CCADPNode* parent = FindNode(root, parentNumber);
    return parent && IndexIn(*parent, index, false) ? parent->children[static_cast<size_t>(index)] : nullptr;
}

bool ReadInts(NodeInStream& in, std::initializer_list<int32_t*> values) {
    for (int32_t* value : values)
        if (!in.ReadInt(*value)) return false;
    return true;
}

void WriteInts(NodeOutStream& out, std::initializer_list<int32_t> values) {
    for (int32_t value : values)
        out.WriteInt(value);
}

class Replayer {
  public:
    // Without a host there is no module either, so the replay neither changes counters nor
    // announces anything. The trial run depends on this.
    Replayer(CCADPProcesso& root, NodeOutStream& out, TreeEditHost* host)
        : root_(root), out_(out), module_(host ? host->Module() : nullptr), host_(host) {}

    // Applies one record and writes its inverse; false when the record does not fit the tree.
    bool Apply(const RecordSpan& record) {
        NodeInStream in(record.data, record.length);
        int32_t op = 0;
        // The operation is the first word of the body; the handler reads the rest. A refusal may
        // leave part of an inverse in out, which the caller then has to discard.
        if (!in.ReadInt(op)) return false;
        switch (op) {
        case kTreeEditRemove:
            return Remove(in);
        case kTreeEditInsert:
            return Insert(in);
        case kTreeEditMove:
            return Move(in);
        case kTreeEditReplaceData:
        case kTreeEditReplaceDisabled:
            return Replace(in, op);
        default:
            return false;
        }
    }

  private:
    void Counters(CCADPNode& node, bool add) {
        if (module_) node.UpdateVarCounters(*module_, add);
    }

    bool Remove(NodeInStream& in) {
        int32_t parentNumber = 0, index = 0;
        // Leftover bytes refuse the record before anything is changed.
        if (!ReadInts(in, {&parentNumber, &index}) || in.Remaining() != 0) return false;
        CCADPNode* child = ChildAt(root_, parentNumber, index);
        if (!child) return false;
        // The inverse is written while the block still exists, because it needs the block's kind
        // and its whole data.
        WriteInts(out_, {kTreeEditInsert, parentNumber, index, child->GetKind()});
        child->SaveForEdit(out_, kModeFullSaved);
        // The uses are taken off and the host is told while the block is still linked in the tree,
        // so both can work on the complete subtree before it is deleted.
        Counters(*child, false);
        if (host_) host_->NodeLeaving(*child);
        child->RemoveFromParent();
        delete child;
        return true;
    }

    bool Insert(NodeInStream& in) {
        int32_t parentNumber = 0, index = 0, kind = 0;
        if (!ReadInts(in, {&parentNumber, &index, &kind})) return false;
        CCADPNode* parent = FindNode(root_, parentNumber);
        if (!parent || !IndexIn(*parent, index, true)) return false;
        std::unique_ptr<CCADPNode> node = CreateNode(kind, false);
        // The block is loaded before it is placed, so data that is too short, too long or of an
        // unknown kind leaves the tree as it was; the unique_ptr frees the partial block. Its
        // depth is one more than its parent's.
        if (!node || !node->LoadForEdit(in, kModeFull, Depth(*parent) + 1) || in.Remaining() != 0)
            return false;
        CCADPNode* placed = node.release();
        // InsertChild takes over ownership. The index it returns goes into the inverse, so the
        // later removal names the place the block really got.
        const int32_t at = parent->InsertChild(index, placed);
        Counters(*placed, true);
        placed->RefreshItem(true);
        WriteInts(out_, {kTreeEditRemove, parentNumber, at});
        return true;
    }

    bool Move(NodeInStream& in) {
        int32_t toParent = 0, toIndex = 0, fromParent = 0, fromIndex = 0;
        if (!ReadInts(in, {&toParent, &toIndex, &fromParent, &fromIndex}) || in.Remaining() != 0)
            return false;
        CCADPNode* child = ChildAt(root_, fromParent, fromIndex);
        if (!child) return false;
        // The destination index counts the children without the moved block, so the block is taken
        // out first. With children [a, b, c], moving a to index 2 gives [b, c, a].
        child->RemoveFromParent();
        // Owned here until it has a place again: a destination inside the moved subtree is no
        // longer found in the tree.
        std::unique_ptr<CCADPNode> moving(child);
        CCADPNode* parent = FindNode(root_, toParent);
        if (!parent || !IndexIn(*parent, toIndex, true)) return false;
        // Neither counters nor host are involved: the same block stays in the tree with the same
        // data.
        parent->InsertChild(toIndex, moving.release());
        // The old index was measured with the block in place, which is also the index to insert at
        // once it is out again.
        WriteInts(out_, {kTreeEditMove, fromParent, fromIndex, toParent, toIndex});
        return true;
    }

    bool Replace(NodeInStream& in, int32_t op) {
        int32_t parentNumber = 0, index = 0;
        if (!ReadInts(in, {&parentNumber, &index})) return false;
        CCADPNode* child = ChildAt(root_, parentNumber, index);
        if (!child) return false;
        WriteInts(out_, {op, parentNumber, index});
        // New data may use other variables, so the old uses are subtracted before loading and the
        // new ones added after it.
        Counters(*child, false);
        // The operation code serves as the stream mode too. The old state must be saved before
        // LoadForEdit overwrites it.
        child->SaveForEdit(out_, op);
        // This check comes after the block has been changed, so a damaged record is caught on the
        // trial copy, which is then thrown away.
        if (!child->LoadForEdit(in, op, Depth(*child)) || in.Remaining() != 0) return false;
        Counters(*child, true);
        child->RefreshItem(op == kTreeEditReplaceDisabled);
        return true;
    }

    CCADPProcesso& root_;
    NodeOutStream& out_;
    RecordModulo* module_;
    TreeEditHost* host_;
};

// Applies the records from the last to the first; the inverse block goes to out.
bool ApplyAll(CCADPProcesso& root, const uint8_t* block, const std::vector<RecordSpan>& records,
              NodeOutStream& out, TreeEditHost* host) {
    // The header is taken over whole: the kind is the same, and the count stays right because each
    // record writes exactly one inverse record. Only the size is patched at the end.
    out.WriteBytes(block, kTreeEditHeaderSize);
    Replayer replayer(root, out, host);
    // Records A, B are applied as B, A and leave the inverse B', A'. Replayed from its end, that
    // runs A' and then B', which retraces the steps.
    for (auto it = records.rbegin(); it != records.rend(); ++it) {
        // Reserves the length of the inverse record; its destructor fills it in at the end of each
        // pass, before the next record begins.
        CNodeUndoSize frame(&out);
        if (!replayer.Apply(*it)) return false;
    }
    out.PatchInt(0, static_cast<int32_t>(out.Size()));
    return true;
}

// A copy of the tree with the same kinds, numbers, data and shape, linked to no window or module.
std::unique_ptr<CCADPProcesso> CopyTree(const CCADPProcesso& root) {
    auto copy = std::make_unique<CCADPProcesso>(false);
    // Records name the root as parent by its number, so the copy needs the same one. Its other
    // data is not copied, because a record can only act on children.
    copy->number = root.number;
    for (const CCADPNode* child : root.children) {
        NodeOutStream saved;
        // The edit form keeps the numbers of the blocks, which the records refer to. The document
        // form used by CopyNodesBefore would give new ones.
        child->SaveForEdit(saved, kModeFull);
        std::unique_ptr<CCADPNode> node = CreateNode(child->GetKind(), false);
        NodeInStream in(saved.Bytes().data(), saved.Size());
        if (!node || !node->LoadForEdit(in, kModeFull, 1)) return nullptr;
        // Appended in order, so the end block of the root is copied like any other child and
        // indexes match the live tree.
        copy->InsertChild(static_cast<int32_t>(copy->children.size()), node.release());
    }
    return copy;
}

bool InSubtree(const CCADPNode* node, const CCADPNode& top) {
    // A block counts as part of its own subtree, and a null node lies in none.
    for (const CCADPNode* p = node; p; p = p->parent)
        if (p == &top) return true;
    return false;
}

} // namespace

// The table is indexed by command minus 34000: 34000 gives entry 0, 3037, and 34016 entry 16,
// 3075. Entry 7 is 0, the same answer as for commands outside the table.
int32_t InsertCommandTag(int32_t command) {
    static constexpr std::array<int32_t, 17> kTags = {3037, 3038, 3076, 3077, 3039, 3057, 3040, 0,   3041,
                                                      3042, 3063, 3064, 3065, 3066, 3067, 3068, 3075};
    const int32_t i = command - 34000;
    return i >= 0 && i < static_cast<int32_t>(kTags.size()) ? kTags[static_cast<size_t>(i)] : 0;
}

// Reserves the length word at the current end of the stream. A null stream makes the whole object
// do nothing.
CNodeUndoSize::CNodeUndoSize(NodeOutStream* stream) : file(stream), lengthPos(stream ? stream->Size() : 0) {
    if (file) file->WriteInt(0);
}

CNodeUndoSize::~CNodeUndoSize() {
    // The length leaves out its own four bytes. A first removal record starts at 12 and ends at
    // 28, so 28 - 12 - 4 = 12 is stored.
    if (file) file->PatchInt(lengthPos, static_cast<int32_t>(file->Size() - lengthPos - 4));
}

CNodePosition PositionOf(const CCADPNode& node) {
    // A block without a parent gets parent number 0.
    return CNodePosition(node.parent ? node.parent->number : 0, node.GetIndexInParent());
}

TreeEditWriter::TreeEditWriter() {
    // Size and count are written as 0 and filled in by Finish; only the kind is final here.
    WriteInts(stream_, {0, kTreeEditKind, 0});
}

// Undoes an insertion, so call it once the block is in place. Records are replayed from last to
// first, and each position must fit the tree as it stands when its turn comes.
void TreeEditWriter::WriteRemove(const CCADPNode& node) {
    CNodeUndoSize frame(&stream_);
    const CNodePosition at = PositionOf(node);
    WriteInts(stream_, {kTreeEditRemove, at.parentNumber, at.index});
    ++count_;
}

// Undoes a deletion, so call it while the block is still in the tree with its position and data
// intact.
void TreeEditWriter::WriteInsert(const CCADPNode& node) {
    CNodeUndoSize frame(&stream_);
    const CNodePosition at = PositionOf(node);
    WriteInts(stream_, {kTreeEditInsert, at.parentNumber, at.index, node.GetKind()});
    node.SaveForEdit(stream_, kModeFullSaved);
    ++count_;
}

void TreeEditWriter::WriteReplaceData(const CCADPNode& node) {
    CNodeUndoSize frame(&stream_);
    const CNodePosition at = PositionOf(node);
    WriteInts(stream_, {kTreeEditReplaceData, at.parentNumber, at.index});
    node.SaveForEdit(stream_, kTreeEditReplaceData);
    ++count_;
}

// Here to is where the replay puts the block and from is where it then finds it. To undo a move,
// pass the old position as to and the current one as from.
void TreeEditWriter::WriteMove(const CNodePosition& to, const CNodePosition& from) {
    CNodeUndoSize frame(&stream_);
    WriteInts(stream_, {kTreeEditMove, to.parentNumber, to.index, from.parentNumber, from.index});
    ++count_;
}

void TreeEditWriter::WriteReplaceDisabled(const CCADPNode& node) {
    CNodeUndoSize frame(&stream_);
    const CNodePosition at = PositionOf(node);
    WriteInts(stream_, {kTreeEditReplaceDisabled, at.parentNumber, at.index});
    node.SaveForEdit(stream_, kTreeEditReplaceDisabled);
    ++count_;
}

std::vector<uint8_t> TreeEditWriter::Finish() {
    // The size is taken from the whole stream, so a record whose CNodeUndoSize is still open must
    // not exist at this point.
    stream_.PatchInt(8, count_);
    stream_.PatchInt(0, static_cast<int32_t>(stream_.Size()));
    return stream_.Bytes();
}

void MoveNodesBefore(const CCADPNodeArray& nodes, CCADPNode*& target, TreeEditWriter& writer) {
    // The target must lie outside every moved subtree, since it has to keep its place while the
    // nodes are taken out. A target without a parent, such as the root, has no place before it,
    // and nothing is moved.
    if (!target || !target->parent) return;
    // Each node goes directly before the one placed last, so walking backwards keeps the given
    // order: a, b before t places b, then a before b, giving a, b, t.
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
        CCADPNode* node = *it;
        // Measured before the removal, and after the moves of the later nodes, which is the state
        // the undo will have reached when it replays this record.
        const CNodePosition from = PositionOf(*node);
        node->RemoveFromParent();
        // The target's place is taken after the removal, which may have shifted it.
        target->parent->InsertChild(target->GetIndexInParent(), node);
        writer.WriteMove(from, PositionOf(*node));
        target = node;
    }
}

CCADPNodeArray CopyNodesBefore(const CCADPNodeArray& nodes, CCADPNode*& target, TreeEditWriter& writer,
                               RecordModulo* module) {
    CCADPNodeArray copies;
    if (!target || !target->parent) return copies;
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
        std::unique_ptr<CCADPNode> copy = CreateNode((*it)->GetKind(), true);
        // A node that cannot be created or loaded is left out. The target stays where it was, and
        // the other nodes are still copied.
        if (!copy) continue;
        // Through the document form, which gives every block of the copy a new number.
        NodeOutStream saved;
        (*it)->Save(saved);
        NodeInStream in(saved.Bytes().data(), saved.Size());
        // A copy becomes a sibling of the target and therefore has the target's depth.
        if (!copy->Load(in, kCopyStreamVersion, Depth(*target))) continue;
        CCADPNode* placed = copy.release();
        target->parent->InsertChild(target->GetIndexInParent(), placed);
        if (module) placed->UpdateVarCounters(*module, true);
        CCADPNodeArray drawings;
        placed->CollectDrawingNodes(drawings);
        for (CCADPNode* node : drawings) {
            auto* drawing = static_cast<CCADPDisegno*>(node);
            // The comment is built while the copied object code is still in place; the code is
            // cleared afterwards, so the copy does not refer to the object of the source drawing.
            drawing->comment = "(" + drawing->GetCodeText() + ")";
            drawing->objectCode = 0;
            drawing->RefreshItem(false);
        }
        // Positions are those after this insertion. Two copies placed before index 2 both record
        // index 2: the undo removes the later one first, and the earlier one slides back from 3 to
        // 2.
        writer.WriteRemove(*placed);
        // Put in front because the walk runs backwards, so copies ends up in the order of nodes.
        copies.insert(copies.begin(), placed);
        target = placed;
    }
    return copies;
}

void ForgetRemovedNode(ProcessFrameLink& frame, const CCADPNode& node) {
    // Must run before the subtree is deleted, since the walk follows parent pointers starting from
    // the frame's own blocks.
    if (InSubtree(frame.lastNode, node)) frame.lastNode = nullptr;
    if (InSubtree(frame.stopNode, node)) frame.stopNode = nullptr;
}

TreeReplayResult ReplayTreeEdits(CCADPProcesso& root, const uint8_t* block, size_t size,
                                 std::vector<uint8_t>& inverse, TreeEditHost* host) {
    // Cleared before any check, so a refusal hands back an empty inverse.
    inverse.clear();
    std::vector<RecordSpan> records;
    if (!SplitRecords(block, size, records)) return TreeReplayResult::kRefused;
    // The trial run on a copy decides; the live run then cannot meet a record it cannot apply.
    std::unique_ptr<CCADPProcesso> trial = CopyTree(root);
    NodeOutStream trialOut;
    // No host is passed, so the trial touches no counters and announces no block. Its inverse is
    // discarded with the copy.
    if (!trial || !ApplyAll(*trial, block, records, trialOut, nullptr)) return TreeReplayResult::kRefused;
    NodeOutStream out;
    ApplyAll(root, block, records, out, host);
    inverse = out.Bytes();
    return TreeReplayResult::kApplied;
}

int32_t ReplayTreeUndoRecord(CCADPProcesso& root, const uint8_t* record, void*& result, TreeEditHost* host) {
    if (!record) return 0;
    // The record states its own length, so the caller must really hold that many bytes; only null
    // and sizes below the header are caught here.
    const int32_t size = Word(record);
    if (size < kTreeEditHeaderSize) return 0;
    std::vector<uint8_t> inverse;
    if (ReplayTreeEdits(root, record, static_cast<size_t>(size), inverse, host) != TreeReplayResult::kApplied)
        return 0;
    void* block = nullptr;
    if (Allocate(block, static_cast<int32_t>(inverse.size())) == 0 || !block) return 0;
    std::memcpy(block, inverse.data(), inverse.size());
    // The earlier block is freed only once the new one is filled, and a refused replay returns
    // before this with result untouched.
    if (result) Deallocate(result);
    result = block;
    return 1;
}

std::vector<uint8_t> DeletionUndoBlock(const std::vector<uint8_t>& treeBlock, const void* objects) {
    const auto* objectBytes = static_cast<const uint8_t*>(objects);
    // The objects block begins with its own size, which tells how many bytes to copy. Null or a
    // size of zero or less counts as no block.
    const int32_t objectSize = objects ? Word(objectBytes) : 0;
    std::vector<uint8_t> objectBlock;
    if (objectSize > 0) objectBlock.assign(objectBytes, objectBytes + objectSize);
    // A block that stands alone is returned without a group header; with neither present the
    // result is empty.
    if (treeBlock.empty()) return objectBlock;
    if (objectBlock.empty()) return treeBlock;
    NodeOutStream group;
    // The size is patched last and covers the 8-byte group header as well as both blocks.
    WriteInts(group, {0, kUndoGruppo});
    group.WriteBytes(treeBlock.data(), treeBlock.size());
    group.WriteBytes(objectBlock.data(), objectBlock.size());
    group.PatchInt(0, static_cast<int32_t>(group.Size()));
    return group.Bytes();
}
