// Tree edit blocks: what the editing commands record, undone and redone against the stored form of
// the tree, and damaged or stale blocks that are refused with the tree unchanged.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "cad/engine/procedure/tree/node_stream.h"
#include "cad/engine/procedure/tree/tests/tree_fixture.h"
#include "cad/engine/procedure/tree/tree_edits.h"

namespace tree_edits_test {

namespace {

using treetest::ProcedureTree;

// Stands in for the host of a replay. It keeps the numbers of the leaving blocks rather than
// pointers, because Remove deletes the block right after NodeLeaving returns.
class RecordingHost : public TreeEditHost {
  public:
    explicit RecordingHost(RecordModulo* module) : module_(module) {}
    RecordModulo* Module() override { return module_; }
    void NodeLeaving(CCADPNode& node) override { leaving.push_back(node.number); }
    std::vector<int32_t> leaving;

  private:
    RecordModulo* module_;
};

// The array holds plain pointers and owns nothing; the blocks still belong to their parents.
CCADPNodeArray Nodes(std::initializer_list<CCADPNode*> nodes) {
    CCADPNodeArray array;
    array.assign(nodes.begin(), nodes.end());
    return array;
}

// The tree each test starts from is root [first, loop [inner, end], last, end], so root has four
// children and loop two. The index values in the tests below count the end blocks too.
class TreeEdits : public ProcedureTree {
  protected:
    // The base SetUp has to run first, since the variable needs the module and the blocks need
    // root.
    void SetUp() override {
        ProcedureTree::SetUp();
        x = IntVariable(u"X");
        first = Assign(*root, x, "1");
        loop = Do(*root, x, "1", "3");
        inner = Assign(*loop, x, "x + 1");
        last = Assign(*root, x, "5");
    }

    std::vector<uint8_t> Stored() const { return SaveTreeBlock(*root); }

    // Replays block on the live tree and returns its inverse. The check is an EXPECT because
    // gtest's ASSERT macros can only be used in functions that return void. The host carries the
    // module, so variable counters are updated as well.
    std::vector<uint8_t> Replay(const std::vector<uint8_t>& block) {
        RecordingHost host(module);
        std::vector<uint8_t> inverse;
        EXPECT_EQ(ReplayTreeEdits(*root, block.data(), block.size(), inverse, &host),
                  TreeReplayResult::kApplied);
        return inverse;
    }

    // Undoes block, checks the tree's stored form against before, redoes, checks against after,
    // and undoes the redo's inverse once more.
    void UndoRedo(const std::vector<uint8_t>& block, const std::vector<uint8_t>& before,
                  const std::vector<uint8_t>& after) {
        // Each replay yields the block that reverts it, so three replays in a row prove that the
        // inverse of an inverse still works. The tree is left in its undone state, which the
        // checks after a call rely on.
        const std::vector<uint8_t> redo = Replay(block);
        EXPECT_EQ(Stored(), before) << "undo";
        const std::vector<uint8_t> undoAgain = Replay(redo);
        EXPECT_EQ(Stored(), after) << "redo";
        Replay(undoAgain);
        EXPECT_EQ(Stored(), before) << "second undo";
    }

    int32_t x = 0;
    CCADPAssegnazione* first = nullptr;
    CCADPBloccoDO* loop = nullptr;
    CCADPAssegnazione* inner = nullptr;
    CCADPAssegnazione* last = nullptr;
};

TEST_F(TreeEdits, UndoOfAnInsertRemovesTheBlockAndRedoBringsItBackWithItsNumber) {
    const std::vector<uint8_t> before = Stored();
    CCADPAssegnazione* added = Assign(*loop, x, "x * 2");
    const int32_t number = added->number;
    TreeEditWriter writer;
    // The record takes the position of the block as it stands now, so it is written after the
    // insertion. For an insertion the undo record is a removal.
    writer.WriteRemove(*added);
    const std::vector<uint8_t> after = Stored();

    UndoRedo(writer.Finish(), before, after);
    CCADPNode* found = nullptr;
    // UndoRedo ends on an undo, so the number must be gone from the tree again.
    EXPECT_EQ(root->FindByNumber(number, found), 0);
}

TEST_F(TreeEdits, UndoOfADeletionRestoresTheBlocksInTheirOldOrder) {
    const std::vector<uint8_t> before = Stored();
    // A selection in tree order, recorded from the last to the first before anything goes.
    const CCADPNodeArray selection = Nodes({first, loop});
    TreeEditWriter writer;
    // Replay runs from the last record to the first, so first goes back to index 0 and then loop
    // to index 1. In the opposite order loop would be put at index 1 of [last, end] and first
    // before them, giving first, last, loop, end.
    for (auto it = selection.rbegin(); it != selection.rend(); ++it)
        writer.WriteInsert(**it);
    const std::vector<uint8_t> block = writer.Finish();
    // Taken now because inner is deleted along with loop. The undo builds new objects, so
    // afterwards the block can be looked up only by its number.
    const int32_t innerNumber = inner->number;
    for (CCADPNode* node : selection) {
        node->RemoveFromParent();
        delete node;
    }
    const std::vector<uint8_t> after = Stored();

    UndoRedo(block, before, after);
    CCADPNode* found = nullptr;
    EXPECT_EQ(root->FindByNumber(innerNumber, found), 1);
}

// The root holds first, loop, last, second, end when the move starts. The records are last from
// index 2, second from index 2 (last has already gone) and first from index 0. Undone in reverse,
// first returns to 0, second to 2, and last to 2, which pushes second to 3.
TEST_F(TreeEdits, UndoOfAMoveIntoAnotherParentPutsEachBlockBackAtItsOldIndex) {
    CCADPAssegnazione* second = Assign(*root, x, "2");
    const std::vector<uint8_t> before = Stored();
    CCADPNode* target = inner;
    TreeEditWriter writer;
    MoveNodesBefore(Nodes({first, second, last}), target, writer);
    // Three moved blocks, inner and the end block of loop.
    ASSERT_EQ(loop->children.size(), 5u);
    EXPECT_EQ(loop->children[0], first);
    EXPECT_EQ(loop->children[2], last);
    EXPECT_EQ(loop->children[3], inner);
    // The target follows the block placed most recently, which is the first of the given nodes.
    EXPECT_EQ(target, first);
    const std::vector<uint8_t> after = Stored();

    UndoRedo(writer.Finish(), before, after);
}

TEST_F(TreeEdits, UndoOfACopyRemovesTheCopiesAndRedoBringsThemBackWithTheirNumbers) {
    // The drawing lands between inner and the end block of loop, hence children[1] of the copied
    // loop further down.
    auto* drawing = Make<CCADPDisegno>(*loop, kNodoDisegno);
    drawing->objectCode = 4321;
    const std::vector<uint8_t> before = Stored();
    CCADPNode* target = last;
    TreeEditWriter writer;
    const CCADPNodeArray copies = CopyNodesBefore(Nodes({first, loop}), target, writer, module);
    ASSERT_EQ(copies.size(), 2u);
    ASSERT_EQ(root->children.size(), 6u);
    EXPECT_EQ(root->children[2], copies[0]);
    EXPECT_EQ(root->children[3], copies[1]);
    EXPECT_EQ(root->children[4], last);
    EXPECT_EQ(target, copies[0]);
    // The drawing was the newest block before the copy, so a greater number shows that the copy
    // was numbered afresh and did not inherit the number of its source.
    EXPECT_GT(copies[1]->number, drawing->number);
    auto* copiedDrawing = static_cast<CCADPDisegno*>(copies[1]->children[1]);
    // The copy gives up the object code and gets a comment in parentheses instead, while the
    // source drawing keeps its code.
    EXPECT_EQ(copiedDrawing->objectCode, 0);
    EXPECT_EQ(copiedDrawing->comment.front(), '(');
    EXPECT_EQ(drawing->objectCode, 4321);
    // Collected before the undo, which deletes the copies; from then on the pointers in copies and
    // copiedDrawing must not be followed.
    const std::vector<int32_t> numbers{copies[0]->number, copies[1]->number, copiedDrawing->number};
    const std::vector<uint8_t> after = Stored();

    // The steps of UndoRedo are written out here because the numbers have to be checked after the
    // undo and again after the redo.
    const std::vector<uint8_t> redo = Replay(writer.Finish());
    EXPECT_EQ(Stored(), before);
    CCADPNode* found = nullptr;
    EXPECT_EQ(root->FindByNumber(numbers[0], found), 0);
    Replay(redo);
    EXPECT_EQ(Stored(), after);
    for (int32_t number : numbers)
        EXPECT_EQ(root->FindByNumber(number, found), 1) << number;
}

TEST_F(TreeEdits, UndoOfDisablingRestoresTheFlagsOfTheWholeSubtrees) {
    // Inner starts disabled inside an enabled loop, so the undo has to restore a mixed subtree and
    // not one flag for all of it.
    inner->flags |= kFlagNodoDisabilitato;
    const std::vector<uint8_t> before = Stored();
    const CCADPNodeArray selection = Nodes({loop, last});
    TreeEditWriter writer;
    // Written before the flags change, since the record stores the flags as they are at this
    // moment. The record of loop also covers its children.
    for (auto it = selection.rbegin(); it != selection.rend(); ++it)
        writer.WriteReplaceDisabled(**it);
    loop->flags |= kFlagNodoDisabilitato;
    // Inner moves the opposite way to loop, so a replay that only set or only cleared flags would
    // fail the comparison.
    inner->flags &= ~kFlagNodoDisabilitato;
    last->flags |= kFlagNodoDisabilitato;
    const std::vector<uint8_t> after = Stored();

    UndoRedo(writer.Finish(), before, after);
    EXPECT_TRUE(inner->Disabled());
}

TEST_F(TreeEdits, UndoOfAPropertyChangeRestoresTheBlocksOwnData) {
    const std::vector<uint8_t> before = Stored();
    TreeEditWriter writer;
    // The record saves the current data, so it must be written before the edit below.
    writer.WriteReplaceData(*inner);
    // Text and parsed tree are changed together so that the block stays consistent when it is
    // stored.
    inner->valueText = "x + 7";
    inner->valueTree = Parse("x + 7");
    const std::vector<uint8_t> after = Stored();

    UndoRedo(writer.Finish(), before, after);
}

TEST_F(TreeEdits, ARemovedBlockIsAnnouncedToTheHostAndItsVariableUsesFollowIt) {
    // Looks the entry up anew on each call instead of keeping a pointer to it across replays.
    const auto uses = [&] {
        VoceVariabile* entry = nullptr;
        uint8_t* value = nullptr;
        PointerValoreVariabile(*module, entry, value, x, 1);
        return entry->contatore;
    };
    // The fixture builders set variable codes without counting them, so the uses of the whole tree
    // are counted once before anything is compared.
    root->UpdateVarCounters(*module, true);
    const int32_t usesBefore = uses();
    TreeEditWriter writer;
    writer.WriteRemove(*loop);
    // Read before the replay, which deletes loop.
    const int32_t number = loop->number;
    RecordingHost host(module);
    std::vector<uint8_t> inverse;
    const std::vector<uint8_t> block = writer.Finish();
    ASSERT_EQ(ReplayTreeEdits(*root, block.data(), block.size(), inverse, &host), TreeReplayResult::kApplied);
    EXPECT_EQ(host.leaving, std::vector<int32_t>{number});
    EXPECT_LT(uses(), usesBefore);
    // Replay passes the module too, so putting the loop back adds its uses again and the count
    // returns to usesBefore.
    Replay(inverse);
    EXPECT_EQ(uses(), usesBefore);
}

TEST_F(TreeEdits, TheEngineReplayHandsTheInverseBackInItsOwnMemoryBlock) {
    TreeEditWriter writer;
    writer.WriteRemove(*first);
    const std::vector<uint8_t> before = Stored();
    std::vector<uint8_t> block = writer.Finish();
    void* result = nullptr;
    // A result block from an earlier replay, used to see that a refusal leaves it in place and
    // that a success replaces it.
    Allocate(result, 100);
    void* const untouched = result;

    // Byte 16 is the first byte of the operation: 12 bytes of header and 4 of record length come
    // before it.
    block[16] = 9; // an unknown operation
    EXPECT_EQ(ReplayTreeUndoRecord(*root, block.data(), result, nullptr), 0);
    EXPECT_EQ(result, untouched);
    EXPECT_EQ(Stored(), before);

    block[16] = kTreeEditRemove;
    ASSERT_EQ(ReplayTreeUndoRecord(*root, block.data(), result, nullptr), 1);
    int32_t size = 0;
    // A block carries its total size in its first four bytes, which is the only way to learn the
    // length of the memory handed back.
    std::memcpy(&size, result, 4);
    const std::vector<uint8_t> inverse(static_cast<uint8_t*>(result), static_cast<uint8_t*>(result) + size);
    Deallocate(result);
    Replay(inverse);
    EXPECT_EQ(Stored(), before);
}

TEST(DeletionUndo, GroupsTheTreeBlockWithTheObjectsBlockOnlyWhenBothExist) {
    // A writer without records still gives a 12-byte block, so this counts as a tree block that
    // exists.
    const std::vector<uint8_t> tree = TreeEditWriter().Finish();
    // The first word is the block's own size in bytes, three words of four.
    const std::vector<int32_t> objects{12, 50001, 0};
    EXPECT_EQ(DeletionUndoBlock(tree, nullptr), tree);
    const std::vector<uint8_t> objectsOnly = DeletionUndoBlock({}, objects.data());
    EXPECT_EQ(objectsOnly.size(), 12u);
    EXPECT_EQ(std::memcmp(objectsOnly.data(), objects.data(), 12), 0);

    const std::vector<uint8_t> group = DeletionUndoBlock(tree, objects.data());
    // Size and kind of the group take 8 bytes, then the two blocks follow unchanged, tree first: 8
    // + 12 + 12 = 32.
    ASSERT_EQ(group.size(), 8 + tree.size() + 12);
    int32_t head[2];
    std::memcpy(head, group.data(), 8);
    EXPECT_EQ(head[0], static_cast<int32_t>(group.size()));
    EXPECT_EQ(head[1], 50002);
    EXPECT_TRUE(std::equal(tree.begin(), tree.end(), group.begin() + 8));
    EXPECT_EQ(std::memcmp(group.data() + 8 + tree.size(), objects.data(), 12), 0);
}

TEST(TreeEditFrame, AFrameForgetsTheLastAndStopBlocksInsideARemovedSubtree) {
    struct Frame : ProcessFrameLink {
        RecordModulo* Module() const override { return nullptr; }
        void NotifyDebugger(int32_t) override {}
        bool EscapePressed() override { return false; }
        void PumpWhilePaused() override {}
    } frame;
    std::unique_ptr<CCADPNode> loop = CreateNode(kNodoDO, true);
    std::unique_ptr<CCADPNode> other = CreateNode(kNodoAssegnazione, true);
    // The last block lies inside the loop and the stop block outside it, so only the former may be
    // cleared.
    frame.lastNode = loop->children.front();
    frame.stopNode = other.get();
    ForgetRemovedNode(frame, *loop);
    EXPECT_EQ(frame.lastNode, nullptr);
    EXPECT_EQ(frame.stopNode, other.get());
}

TEST(TreeEditTags, InsertCommandsHaveTheirTagsAndTheUnusedCommandNone) {
    EXPECT_EQ(InsertCommandTag(34000), 3037);
    EXPECT_EQ(InsertCommandTag(34007), 0);
    EXPECT_EQ(InsertCommandTag(34016), 3075);
    EXPECT_EQ(InsertCommandTag(34017), 0);
}

// Damaged and stale blocks. Each holds, last (so replayed first), a valid removal of the last
// block, then the damaged record: nothing may change.
std::vector<uint8_t> Ints(std::initializer_list<int32_t> words) {
    // The words are copied in the machine's byte order.
    std::vector<uint8_t> bytes(words.size() * 4);
    std::memcpy(bytes.data(), std::data(words), bytes.size());
    return bytes;
}

std::vector<uint8_t> BlockOf(const std::vector<std::vector<uint8_t>>& bodies) {
    // Builds the frame as TreeEditWriter does, but around arbitrary bodies. Size, count and record
    // lengths are right, so a refusal comes from the record itself and not from the frame.
    std::vector<uint8_t> block = Ints({0, kTreeEditKind, static_cast<int32_t>(bodies.size())});
    for (const auto& body : bodies) {
        const std::vector<uint8_t> length = Ints({static_cast<int32_t>(body.size())});
        block.insert(block.end(), length.begin(), length.end());
        block.insert(block.end(), body.begin(), body.end());
    }
    const auto size = static_cast<int32_t>(block.size());
    std::memcpy(block.data(), &size, 4);
    return block;
}

// The body of the only record of a writer's block.
std::vector<uint8_t> BodyOf(const std::vector<uint8_t>& block) {
    // Skips the 12-byte header and the 4-byte length. With more than one record the result would
    // also contain the later records and their lengths.
    return {block.begin() + kTreeEditHeaderSize + 4, block.end()};
}

// The record is built by a function, because the numbers and child counts it uses are known only
// once SetUp has made the tree.
struct DamagedCase {
    const char* name;
    std::function<std::vector<uint8_t>(const CCADPProcesso& root, const CCADPNode& loop)> record;
};

// WithParamInterface is added to the fixture because TreeEdits already derives from
// ::testing::Test; TestWithParam would bring in a second Test base.
class DamagedBlocks : public TreeEdits, public ::testing::WithParamInterface<DamagedCase> {};

TEST_P(DamagedBlocks, AreRefusedWithTheTreeUnchanged) {
    TreeEditWriter valid;
    valid.WriteRemove(*last);
    const std::vector<uint8_t> block = BlockOf({GetParam().record(*root, *loop), BodyOf(valid.Finish())});
    const std::vector<uint8_t> before = Stored();
    RecordingHost host(module);
    // Filled beforehand to show that a refusal empties the inverse rather than leaving old bytes
    // in it.
    std::vector<uint8_t> inverse{1, 2, 3};
    EXPECT_EQ(ReplayTreeEdits(*root, block.data(), block.size(), inverse, &host), TreeReplayResult::kRefused);
    EXPECT_EQ(Stored(), before);
    EXPECT_TRUE(inverse.empty());
    // The valid removal does run, but only on the trial copy, which has no host, so nothing may
    // have been announced.
    EXPECT_TRUE(host.leaving.empty());
}

std::vector<uint8_t> InsertBodyOf(const CCADPNode& node) {
    // The body holds operation, parent number, index and kind at offsets 0, 4, 8 and 12, with the
    // saved data from 16 on. The cases below overwrite fields at these offsets.
    TreeEditWriter writer;
    writer.WriteInsert(node);
    return BodyOf(writer.Finish());
}

INSTANTIATE_TEST_SUITE_P(
    TreeEdits, DamagedBlocks,
    ::testing::Values(
        DamagedCase{"UnknownParent",
                    [](const CCADPProcesso&, const CCADPNode&) {
                        return Ints({kTreeEditRemove, 0x7FFFFFF0, 0});
                    }},
        DamagedCase{
            "IndexPastTheChildren",
            [](const CCADPProcesso&, const CCADPNode& loop) {
                // The loop has two children, so index 2 is one past the last and names no block to
                // remove.
                return Ints({kTreeEditRemove, loop.number, static_cast<int32_t>(loop.children.size())});
            }},
        DamagedCase{"NegativeIndex",
                    [](const CCADPProcesso& root, const CCADPNode&) {
                        return Ints({kTreeEditReplaceDisabled, root.number, -1, 0});
                    }},
        DamagedCase{"InsertIndexBeyondTheEnd",
                    [](const CCADPProcesso&, const CCADPNode& loop) {
                        std::vector<uint8_t> body = InsertBodyOf(*loop.children.front());
                        // An insertion may name the index just past the end, here 2, so the first
                        // one refused is 3.
                        const auto beyond = static_cast<int32_t>(loop.children.size()) + 1;
                        std::memcpy(body.data() + 8, &beyond, 4);
                        return body;
                    }},
        DamagedCase{"UnknownOperation",
                    [](const CCADPProcesso& root, const CCADPNode&) {
                        // Parent and index are valid, which leaves the operation as the only
                        // reason for the refusal.
                        return Ints({7, root.number, 0});
                    }},
        DamagedCase{"UnknownKind",
                    [](const CCADPProcesso&, const CCADPNode& loop) {
                        std::vector<uint8_t> body = InsertBodyOf(*loop.children.front());
                        const int32_t kind = 77;
                        std::memcpy(body.data() + 12, &kind, 4);
                        return body;
                    }},
        DamagedCase{"TruncatedInsertData",
                    [](const CCADPProcesso&, const CCADPNode& loop) {
                        std::vector<uint8_t> body = InsertBodyOf(loop);
                        // BlockOf measures the shortened body, so the record length is right and
                        // the shortage shows only when the block's data is read.
                        body.resize(body.size() - 6);
                        return body;
                    }},
        DamagedCase{"TruncatedFlags",
                    [](const CCADPProcesso& root, const CCADPNode& loop) {
                        // The loop holds two blocks: three flags are needed, two are given.
                        return Ints({kTreeEditReplaceDisabled, root.number, loop.GetIndexInParent(), 0, 0});
                    }},
        DamagedCase{"DataLongerThanTheBlockReads",
                    [](const CCADPProcesso& root, const CCADPNode&) {
                        // A removal reads three words; the fourth stays unread, and leftover bytes
                        // refuse the record.
                        return Ints({kTreeEditRemove, root.number, 0, 0});
                    }},
        DamagedCase{"MoveIntoItsOwnBody",
                    [](const CCADPProcesso& root, const CCADPNode& loop) {
                        // Once the loop is taken out, its own number can no longer be found from
                        // root, so the destination is missing.
                        return Ints({kTreeEditMove, loop.number, 0, root.number, loop.GetIndexInParent()});
                    }}),
    [](const ::testing::TestParamInfo<DamagedCase>& info) { return std::string(info.param.name); });

TEST_F(TreeEdits, BlocksWithADamagedFrameAreRefused) {
    TreeEditWriter writer;
    writer.WriteRemove(*first);
    const std::vector<uint8_t> good = writer.Finish();
    const std::vector<uint8_t> before = Stored();
    // Size is passed apart from the vector so that a case can claim fewer bytes than the block
    // declares. The block is taken by value because replay needs only a private copy of it.
    const auto refused = [&](std::vector<uint8_t> block, size_t size) {
        std::vector<uint8_t> inverse;
        return ReplayTreeEdits(*root, block.data(), size, inverse) == TreeReplayResult::kRefused;
    };
    // The block is 28 bytes: 12 of header, 4 of length and 12 of body. It declares 28 but is
    // offered as 27.
    EXPECT_TRUE(refused(good, good.size() - 1)) << "size beyond what is held";
    std::vector<uint8_t> kind = good;
    kind[4] ^= 1;
    EXPECT_TRUE(refused(kind, kind.size())) << "another kind";
    std::vector<uint8_t> count = good;
    // Two records pass the first bound, as (28 - 12) / 4 = 4, but after the only record no bytes
    // are left for a second length.
    count[8] = 2;
    EXPECT_TRUE(refused(count, count.size())) << "more records than written";
    std::vector<uint8_t> length = good;
    // The length claims 40 bytes where only 12 follow it.
    length[12] = 40;
    EXPECT_TRUE(refused(length, length.size())) << "record past the block";
    EXPECT_TRUE(refused(good, 8)) << "shorter than the header";
    EXPECT_EQ(Stored(), before);
}

} // namespace

} // namespace tree_edits_test
