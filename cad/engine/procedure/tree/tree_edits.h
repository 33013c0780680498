// Tree edit blocks: the undo records of a procedure tree (kind 50004 on a module's undo stack),
// written by the tree view's editing commands and replayed by Undo and Redo. A block holds a
// count of records; each record names its blocks by parent number and index, never by address,
// and carries the blocks' edit stream form where it needs one.
//
// Block: size (whole block, this field included), kind 50004, count, the records.
// Record: length (rest of the record), op, the op's fields:
//   1 remove   parent number, index
//   2 insert   parent number, index, kind, the block's edit form (mode 2, number included)
//   3 data     parent number, index, the block's own data (edit mode 3)
//   4 move     destination parent number, destination index, source parent number, source index
//   5 flags    parent number, index, the disabled flags of the block's subtree (edit mode 5)
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "cad/engine/procedure/expression/tree_stream.h"
#include "cad/engine/procedure/tree/procedure_node.h"

class CCADPProcesso;
class ProcessFrameLink;
struct RecordModulo;

inline constexpr int32_t kTreeEditKind = 50004;
inline constexpr int32_t kTreeEditHeaderSize = 12;

// Operations of the records.
inline constexpr int32_t kTreeEditRemove = 1;
inline constexpr int32_t kTreeEditInsert = 2;
inline constexpr int32_t kTreeEditReplaceData = 3;
inline constexpr int32_t kTreeEditMove = 4;
inline constexpr int32_t kTreeEditReplaceDisabled = 5;

// Undo tags (string ids) of the tree commands.
inline constexpr int32_t kTagEliminaNodi = 3035;
inline constexpr int32_t kTagSpostamentoNodi = 3043;
inline constexpr int32_t kTagDuplicazioneNodi = 3044;
inline constexpr int32_t kTagProprieta = 3031;
inline constexpr int32_t kTagAbilitaDisabilita = 3078;
// The tag of the insert command 34000 + i (Drawing blocks have none: 0).
int32_t InsertCommandTag(int32_t command);

// Frames one record on an output stream: writes a length placeholder on creation and, when the
// stream is set, the length of what was written after it on destruction.
class CNodeUndoSize {
  public:
    explicit CNodeUndoSize(NodeOutStream* stream);
    virtual ~CNodeUndoSize();
    CNodeUndoSize(const CNodeUndoSize&) = delete;
    CNodeUndoSize& operator=(const CNodeUndoSize&) = delete;

    NodeOutStream* file;
    size_t lengthPos;
};

// The place of a node in its parent (number of the parent, index among its children).
CNodePosition PositionOf(const CCADPNode& node);

// Builds one tree edit block. Each Write call adds one framed record and counts it; Finish
// patches the count and the size and hands the block over.
class TreeEditWriter {
  public:
    TreeEditWriter();
    // Op 1: undoing removes the block now at node's place (written after an insert or a copy).
    void WriteRemove(const CCADPNode& node);
    // Op 2: undoing puts node back where it is now (written before a delete).
    void WriteInsert(const CCADPNode& node);
    // Op 3: undoing restores node's own data as it is now (written before the properties dialog).
    void WriteReplaceData(const CCADPNode& node);
    // Op 4: undoing takes the block at `from` back to `to`.
    void WriteMove(const CNodePosition& to, const CNodePosition& from);
    // Op 5: undoing restores the disabled flags of node's subtree as they are now.
    void WriteReplaceDisabled(const CCADPNode& node);

    int32_t Count() const { return count_; }
    std::vector<uint8_t> Finish();

  private:
    NodeOutStream stream_;
    int32_t count_ = 0;
};

// Moves nodes (in their order, none of them the target or above it) to just before target, each
// framed by one move record in writer; target ends as the first of the moved blocks.
void MoveNodesBefore(const CCADPNodeArray& nodes, CCADPNode*& target, TreeEditWriter& writer);

// Copies nodes (in their order) to just before target with new numbers, each copy framed by one
// removal record in writer, and gives back the copies in that order; target ends as the first
// copy. module, when given, counts the copies' variable uses. Copied drawing blocks draw nothing:
// their object code is 0 and their comment names the object they were copied from. The caller
// has asked the user about drawing blocks before (message 3231).
CCADPNodeArray CopyNodesBefore(const CCADPNodeArray& nodes, CCADPNode*& target, TreeEditWriter& writer,
                               RecordModulo* module);

// What a replay tells the window that shows the tree. Both are optional.
class TreeEditHost {
  public:
    virtual ~TreeEditHost() = default;
    // The module whose variable use counters follow the blocks that come and go; none skips them.
    virtual RecordModulo* Module() = 0;
    // Called before node (with its subtree) is taken out of the tree and deleted: the view drops
    // it from its selection and the frame forgets it (ForgetRemovedNode).
    virtual void NodeLeaving(CCADPNode& node) = 0;
};

// Clears the frame's last and stop blocks when they are node or lie in its subtree.
void ForgetRemovedNode(ProcessFrameLink& frame, const CCADPNode& node);

enum class TreeReplayResult {
    kApplied,
    kRefused, // the block is damaged or does not fit the tree: nothing was changed
};

// Applies a tree edit block to root, records from the last to the first, and gives back in
// inverse the block that undoes it (same count, records in reverse order). Every record is checked
// against the tree as the records before it leave it (parent found, index in range, known
// operation, data readable and whole) before the tree is touched; a block that fails any check is
// refused whole. size is what the caller holds of the block (at least the block's own size).
TreeReplayResult ReplayTreeEdits(CCADPProcesso& root, const uint8_t* block, size_t size,
                                 std::vector<uint8_t>& inverse, TreeEditHost* host = nullptr);

// The engine's side of a replay: record is a kind-50004 block as the undo stack hands it over
// (its first word its size). On success result (an engine memory block, replaced) receives the
// inverse block and 1 is returned; a refused block leaves result alone and returns 0.
int32_t ReplayTreeUndoRecord(CCADPProcesso& root, const uint8_t* record, void*& result, TreeEditHost* host);

// The undo block of a deletion: a group (kind 50002) of the tree edit block and the engine's
// block of deleted objects (its first word its size) when there are both, else whichever there is
// (an empty treeBlock or a null objects block is none).
std::vector<uint8_t> DeletionUndoBlock(const std::vector<uint8_t>& treeBlock, const void* objects);
