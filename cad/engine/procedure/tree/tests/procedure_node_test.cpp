// The node tree's structure: the factory, insertion and removal, searches, what the tree view may
// insert, delete and drop where, the link to a tree control, the display of stored texts and the
// variable use counters.
#include <gtest/gtest.h>

#include <map>

#include "cad/engine/procedure/expression/function_table.h"

#include "cad/engine/procedure/tree/tests/tree_fixture.h"

namespace procedure_node_test {

namespace {

using treetest::ProcedureTree;

class Nodes : public ProcedureTree {
  protected:
    void SetUp() override {
        ProcedureTree::SetUp();
        i = IntVariable(u"I");
    }
    int32_t i = 0;
};

TEST_F(Nodes, TheFactoryMakesEveryKindAndNothingElse) {
    // Maps each valid kind to its tree image. Kinds left out, such as 11, must give no node, so a
    // new kind needs an entry here.
    const std::map<int32_t, int32_t> images = {{3, 2},  {4, 3},   {5, 4},   {6, 4},   {7, 4},   {8, 5},
                                               {9, 5},  {10, 6},  {12, 15}, {13, 14}, {50, 7},  {51, 8},
                                               {52, 9}, {53, 10}, {54, 11}, {55, 12}, {56, 13}, {99, 0}};
    // The range goes past both ends of the valid kinds, so that negative and too large values are
    // tried as well.
    for (int32_t kind = -1; kind <= 120; ++kind) {
        SCOPED_TRACE(kind);
        std::unique_ptr<CCADPNode> node = CreateNode(kind, true);
        const auto image = images.find(kind);
        if (image == images.end()) {
            EXPECT_EQ(node, nullptr);
            continue;
        }
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->GetKind(), kind);
        EXPECT_EQ(node->GetImageIndex(), image->second);
        EXPECT_EQ(node->passCount, -1);
        // Containers are never empty: the factory puts in the end block, which is why the other
        // tests find it at children.back() and new statements go before it.
        if (node->IsContainer()) {
            // A new body holds its end block, numbered right after the block.
            ASSERT_EQ(node->children.size(), 1u);
            EXPECT_EQ(node->children[0]->GetKind(), kNodoFineBlocco);
            EXPECT_EQ(node->children[0]->parent, node.get());
            EXPECT_EQ(node->children[0]->number, node->number + 1);
        }
    }
    // With false as the second argument the node is left with number 0.
    EXPECT_EQ(CreateNode(kNodoDO, false)->number, 0);
}

TEST_F(Nodes, InsertClampsTheIndexAndRemoveOnlyUnlinks) {
    CCADPBloccoDO* loop = Do(*root, i, "1", "2");
    auto first = CreateNode(kNodoAssegnazione, true);
    CCADPNode* raw = first.get();
    // An index below the range becomes 0. release() gives up the pointer because the node now
    // hangs in the tree, and raw is kept to reach it later.
    EXPECT_EQ(loop->InsertChild(-5, first.release()), 0);
    EXPECT_EQ(loop->children[0], raw);
    EXPECT_EQ(raw->parent, loop);
    // The body holds the assignment and its end block by now, so 99 is cut to 2, the position
    // after both.
    EXPECT_EQ(loop->InsertChild(99, CreateNode(kNodoBreakDO, true).release()), 2);
    EXPECT_EQ(raw->GetIndexInParent(), 0);
    // Unlinking takes the node out of the children but leaves its parent pointer set, so parent
    // alone does not tell whether a node is still in the tree; GetIndexInParent returning -1 does.
    // The test owns the node from here and deletes it.
    raw->RemoveFromParent();
    EXPECT_EQ(loop->children.size(), 2u);
    EXPECT_EQ(raw->parent, loop);
    EXPECT_EQ(raw->GetIndexInParent(), -1);
    delete raw;
}

TEST_F(Nodes, InsertMasksFollowTheNodesPlace) {
    CCADPIfThen* branch = If(*root, "1");
    CCADPBloccoDO* loop = Do(*branch, i, "1", "2");
    CCADPAssegnazione* inner = Assign(*loop, i, "1");
    CCADPNode* exit = Make<CCADPBreakDO>(*loop, kNodoBreakDO);
    CCADPSelettore* selector = Selector(*loop, "I");
    CCADPCase* option = Case(*selector, {1});
    struct Row {
        const char* where;
        const CCADPNode* node;
        int32_t mask;
    };
    // The DO counts even when it sits inside an IF, and also for the end of a case whose selector
    // is in the DO. An EXIT gives the general mask although it stands in the same body as the
    // assignment.
    const Row rows[] = {
        {"root", root, 0},
        {"statement at the top", branch, kMaskGenerale},
        {"statement in a DO in an IF", inner, kMaskDentroDO},
        {"end of a DO", loop->children.back(), kMaskDentroDO},
        {"EXIT inside a DO", exit, kMaskGenerale},
        {"end of a selector in a DO", selector->children.back(), kMaskSoloCase},
        {"at a case", option, kMaskSoloCase},
        {"end of a case in a DO", option->children.back(), kMaskDentroDO},
        {"end of an IF without ELSE", branch->children.back(), kMaskFineIfSenzaElse},
        {"end of the procedure", root->children.back(), kMaskGenerale},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.where);
        EXPECT_EQ(row.node->GetInsertMask(), row.mask);
    }
    // The ELSE IF and ELSE are siblings that follow the IF, not its children. The mask at the end
    // of the IF depends on them, so the same end block answers differently once they exist.
    ElseIf(*root, "0");
    CCADPElse* otherwise = Else(*root);
    EXPECT_EQ(branch->children.back()->GetInsertMask(), kMaskFineIfConElse);
    EXPECT_EQ(otherwise->GetInsertMask(), kMaskSoloElseIf);
}

TEST_F(Nodes, DropsAreRefusedOntoTheDraggedSubtreeAndOutOfPlace) {
    CCADPBloccoDO* loop = Do(*root, i, "1", "2");
    CCADPAssegnazione* inner = Assign(*loop, i, "1");
    CCADPAssegnazione* outer = Assign(*root, i, "2");
    CCADPSelettore* selector = Selector(*root, "I");
    CCADPCase* first = Case(*selector, {1});
    CCADPCase* second = Case(*selector, {2});
    CCADPIfThen* branch = If(*root, "1");
    CCADPElseIfThen* elseIf = ElseIf(*root, "0");
    CCADPElse* otherwise = Else(*root);
    // Builds the selection a drag would carry, in the given order.
    auto dragged = [](std::initializer_list<CCADPNode*> nodes) {
        CCADPNodeArray array;
        array.assign(nodes.begin(), nodes.end());
        return array;
    };
    EXPECT_EQ(loop->CanDropBefore(dragged({loop})), 0);
    // The target lies inside the dragged loop, so accepting the drop would put the loop into its
    // own body.
    EXPECT_EQ(inner->CanDropBefore(dragged({loop})), 0);
    EXPECT_EQ(outer->CanDropBefore(dragged({loop})), 1);
    // An empty selection has nothing to drop and is refused.
    EXPECT_EQ(outer->CanDropBefore(dragged({})), 0);
    // Cases and statements do not mix: a case may land before another case, but not before a
    // statement, nor a statement before a case.
    EXPECT_EQ(outer->CanDropBefore(dragged({first})), 0);
    EXPECT_EQ(second->CanDropBefore(dragged({first})), 1);
    EXPECT_EQ(second->CanDropBefore(dragged({outer})), 0);
    // The same case that may go before the second one is refused at the selector's end block,
    // while the end block of a DO accepts a statement.
    EXPECT_EQ(selector->children.back()->CanDropBefore(dragged({first})), 0);
    EXPECT_EQ(loop->children.back()->CanDropBefore(dragged({outer})), 1);
    // An ELSE IF may go before the ELSE, but a plain statement there would part the ELSE from its
    // IF.
    EXPECT_EQ(otherwise->CanDropBefore(dragged({elseIf})), 1);
    EXPECT_EQ(otherwise->CanDropBefore(dragged({outer})), 0);
    EXPECT_EQ(outer->CanDropBefore(dragged({otherwise})), 0);
    EXPECT_EQ(root->CanDropBefore(dragged({outer})), 0);
    // The IF can go because an ELSE IF stands between it and the ELSE;
    // AnIfAloneWithItsElseRefusesDeletion covers the chain without one.
    EXPECT_EQ(branch->CanDelete(), 1);
    EXPECT_EQ(root->children.back()->CanDelete(), 0);
    EXPECT_EQ(root->CanDisable(), 0);
}

TEST_F(Nodes, AnIfAloneWithItsElseRefusesDeletion) {
    CCADPIfThen* branch = If(*root, "1");
    Else(*root);
    // Deleting the IF would leave an ELSE with nothing before it to belong to.
    EXPECT_EQ(branch->CanDelete(), 0);
}

TEST_F(Nodes, SearchesFindNumbersAndDrawingBlocks) {
    CCADPBloccoDO* loop = Do(*root, i, "1", "2");
    auto* drawing = Make<CCADPDisegno>(*loop, kNodoDisegno);
    drawing->objectCode = 12;
    // Code 0 means no object for the code search but still a drawing block for the node search:
    // CollectObjectCodes gives only 12, while CollectDrawingNodes gives both nodes.
    Make<CCADPDisegno>(*root, kNodoDisegno)->objectCode = 0;
    CCADPNode* found = nullptr;
    EXPECT_EQ(root->FindByNumber(drawing->number, found), 1);
    EXPECT_EQ(found, drawing);
    EXPECT_EQ(root->FindByNumber(-4, found), 0);
    // The first search left drawing in found, so it is cleared; otherwise the next check could
    // pass on the old value.
    found = nullptr;
    EXPECT_EQ(root->FindDrawingNode(12, found), 1);
    EXPECT_EQ(found, drawing);
    std::vector<int32_t> codes;
    root->CollectObjectCodes(codes);
    EXPECT_EQ(codes, std::vector<int32_t>{12});
    CCADPNodeArray drawings;
    root->CollectDrawingNodes(drawings);
    EXPECT_EQ(drawings.size(), 2u);
    EXPECT_TRUE(drawings.ContainsNodeOrAncestor(drawing));
}

// A tree control that keeps its items in a map.
class FakeTreeControl : public ProcedureTreeControl {
  public:
    struct Item {
        uintptr_t parent = 0;
        std::string text;
        int32_t image = 0;
        bool selected = false, bold = false, expanded = false;
    };
    uintptr_t InsertItem(uintptr_t parent, uintptr_t, int32_t image) override {
        // Ids start at 1 and only rise, which leaves 0 free to mean no parent. The item to insert
        // after is ignored, so this fake cannot check sibling order.
        items[++last] = Item{parent, {}, image};
        return last;
    }
    void SetItemText(uintptr_t item, const std::string& text) override { items[item].text = text; }
    void SetItemData(uintptr_t, CCADPNode*) override {}
    void SetItemState(uintptr_t item, bool selected, bool bold, bool expanded) override {
        items[item].selected = selected;
        items[item].bold = bold;
        items[item].expanded = expanded;
    }
    void SetItemBold(uintptr_t item, bool bold) override { items[item].bold = bold; }
    // at() throws for an unknown item, so asking about a deleted one fails the test.
    bool IsItemExpanded(uintptr_t item) const override { return items.at(item).expanded; }
    void DeleteItem(uintptr_t item) override {
        items.erase(item);
        // Drops the items whose parent is gone. One pass in id order is enough as long as parents
        // are inserted before their children: with 2 deleted, 3 under 2 goes first, and then 4
        // under 3 finds its parent missing too.
        for (auto it = items.begin(); it != items.end();)
            it = items.count(it->second.parent) || it->second.parent == 0 ? std::next(it) : items.erase(it);
    }
    std::map<uintptr_t, Item> items;
    uintptr_t last = 0;
};

TEST_F(Nodes, AttachingToAControlMakesOneItemPerNodeWithItsState) {
    CCADPBloccoDO* loop = Do(*root, i, "1", "2");
    loop->flags = kFlagNodoSelezionato | kFlagNodoEspanso;
    Assign(*loop, i, "1")->flags = kFlagNodoDisabilitato;
    FakeTreeControl control;
    CCADPNodeArray selection;
    root->AttachToView(nullptr, &control, 0, selection, 0);
    // The five are the root, the loop, its assignment, the loop's end block and the root's end
    // block.
    EXPECT_EQ(control.items.size(), 5u);
    EXPECT_EQ(selection, CCADPNodeArray{{loop}});
    EXPECT_TRUE(control.items[loop->treeItem].expanded);
    // A disabled node is shown in bold.
    EXPECT_TRUE(control.items[loop->children[0]->treeItem].bold);
    // A block inserted into a shown body gets its items at once; removal takes them away.
    CCADPAssegnazione* added = Assign(*loop, i, "2");
    EXPECT_EQ(control.items[added->treeItem].parent, loop->treeItem);
    loop->RemoveFromParent();
    // The added assignment made six items; the loop takes four with it, namely itself, two
    // assignments and its end block. The root and its end block remain.
    EXPECT_EQ(control.items.size(), 2u);
    delete loop;

    control.items[root->treeItem].expanded = false;
    // Reads the open or closed state back from the control, so it has to come before
    // DetachFromView, which clears treeCtrl.
    root->SaveExpandState();
    root->DetachFromView();
    EXPECT_EQ(root->treeCtrl, nullptr);
}

TEST_F(Nodes, DisplayTextPutsNamesInPlaceOfReferences) {
    treetest::ScriptedFrame frame(*module);
    root->frame = &frame;
    const std::string reference = "\\" + std::to_string(i) + "\\";
    EXPECT_EQ(root->DisplayText(reference + "+1"), "I+1");
    // Negative numbers refer to functions: -2 shows the name of function 0. Only the first
    // character is compared.
    EXPECT_EQ(root->DisplayText("\\-2\\(" + reference + ")").substr(0, 1), FunctionName(0).substr(0, 1));
    // The escaped quote does not end the string, and the backslash before it starts no reference;
    // the real reference after the closing quote is still replaced.
    EXPECT_EQ(root->DisplayText("\"a\\\"b\"+" + reference), "\"a\\\"b\"+I");
    EXPECT_EQ(root->DisplayText("2*3"), "2*3");
}

TEST_F(Nodes, VariableUsesCountEveryReference) {
    const int32_t n = IntVariable(u"N");
    CCADPBloccoDO* loop = Do(*root, i, "N", "N + I");
    Assign(*loop, n, "I * 2");
    std::vector<VoceVariabile> entries(2);
    entries[0].codice = i;
    entries[1].codice = n;
    root->CountVarUses(entries.data(), 2);
    EXPECT_EQ(entries[0].contatore, 1 + 1 + 1);
    EXPECT_EQ(entries[1].contatore, 1 + 1 + 1);

    // Counters move from an old expression tree to the new one.
    treetest::ScriptedFrame frame(*module);
    treetest::ShowIn(*root, &frame);
    auto counter = [&](int32_t code) {
        VoceVariabile* entry = nullptr;
        uint8_t* value = nullptr;
        PointerValoreVariabile(*module, entry, value, code, 1);
        return entry->contatore;
    };
    // Enters the tree's uses in the module's counters first, so that the replacement below has a
    // use of N to take off.
    root->UpdateVarCounters(*module, true);
    const int32_t before = counter(n);
    // The end bound goes from "N + I" to "I", so N loses exactly one use.
    loop->ReplaceExpression(loop->endTree, Parse("I"));
    EXPECT_EQ(counter(n), before - 1);
}

} // namespace

} // namespace procedure_node_test
