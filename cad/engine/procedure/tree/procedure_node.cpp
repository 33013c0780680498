// The node family's structure: construction and destruction, insert and remove, searches, the
// tree-control link, the placement predicates of the tree view and the display of stored texts.
#include "cad/engine/procedure/tree/procedure_node.h"

#include <algorithm>
#include <charconv>

#include "cad/engine/database/module_record.h"
#include "cad/engine/procedure/expression/function_table.h"
#include "cad/engine/procedure/tree/block_editors.h"
#include "cad/engine/procedure/tree/code_text.h"
#include "cad/engine/procedure/tree/execution.h"

namespace {

// The counter is raised before it is returned, so the first number is 1 and 0 stays free to mean a
// node without a number.
int32_t g_nodeCounter = 0;

// The list is made at first use, so a watcher may register at any time, even during static
// initialisation. It holds plain pointers and owns no watcher.
std::vector<ProcessoTreeWatcher*>& TreeWatchers() {
    static std::vector<ProcessoTreeWatcher*> watchers;
    return watchers;
}

bool IsIfOrElseIf(const CCADPNode* node) {
    const int32_t kind = node->GetKind();
    return kind == kNodoIf || kind == kNodoElseIf;
}

// The common part of every drop rule: something is dragged and the target is not in it.
bool DropAllowed(const CCADPNode* target, const CCADPNodeArray& dragged) {
    // Without the second test a block could be dropped into its own body, which would make it its
    // own ancestor and leave the recursive walks without an end.
    return !dragged.empty() && !dragged.ContainsNodeOrAncestor(target);
}

} // namespace

int32_t NextNodeNumber() {
    return ++g_nodeCounter;
}

// The search goes down from every element through its whole subtree, so it does not depend on
// parent pointers, which stay set on a node that has been unlinked.
bool CCADPNodeArray::ContainsNodeOrAncestor(const CCADPNode* node) const {
    for (const CCADPNode* element : *this) {
        if (element == node) return true;
        if (element->children.ContainsNodeOrAncestor(node)) return true;
    }
    return false;
}

CCADPNode::CCADPNode(bool newNumber) : number(newNumber ? NextNodeNumber() : 0) {}

CCADPNode::~CCADPNode() {
    DeleteChildren();
}

// A node owns its children, and each child's destructor deletes its own in turn. A child does not
// take itself off its parent's list, so whoever deletes a single node must call RemoveFromParent
// first, or the parent would delete it again.
void CCADPNode::DeleteChildren() {
    for (CCADPNode* child : children)
        delete child;
    children.clear();
}

void CCADPNode::RefreshItem(bool recurse) {
    if (treeCtrl && treeItem) {
        treeCtrl->SetItemText(treeItem, GetCodeText());
        treeCtrl->SetItemBold(treeItem, Disabled());
    }
    if (recurse)
        for (CCADPNode* child : children)
            child->RefreshItem(true);
}

// The node must not be in another list, since nothing is unlinked here, and the use counters of
// its variables are left alone. With three children an index of 9 becomes 3 and -1 becomes 0.
// Index 3 lies behind the end block of a body, so to append a statement the caller passes the end
// block's own index.
int32_t CCADPNode::InsertChild(int32_t index, CCADPNode* node) {
    const int32_t count = static_cast<int32_t>(children.size());
    index = std::clamp(index, 0, count);
    children.insert(children.begin() + index, node);
    node->parent = this;
    if (treeCtrl && treeItem) {
        // AttachToView gathers the selected nodes it meets; an insertion has no use for them, so
        // they go into a list that is thrown away.
        CCADPNodeArray scratch;
        const uintptr_t after = index == 0 ? 0 : children[static_cast<size_t>(index - 1)]->treeItem;
        node->AttachToView(frame, treeCtrl, treeItem, scratch, after);
    }
    return index;
}

// The result is -1 for a node without a parent and also for one already unlinked, whose parent
// pointer still names the old parent.
int32_t CCADPNode::GetIndexInParent() const {
    if (!parent) return -1;
    const auto& siblings = parent->children;
    const auto it = std::find(siblings.begin(), siblings.end(), this);
    return it == siblings.end() ? -1 : static_cast<int32_t>(it - siblings.begin());
}

void CCADPNode::UpdateVarCounters(RecordModulo& module, bool add) {
    for (CCADPNode* child : children)
        child->UpdateVarCounters(module, add);
}

void CCADPNode::CountVarUses(VoceVariabile* entries, int32_t count) const {
    for (const CCADPNode* child : children)
        child->CountVarUses(entries, count);
}

void CCADPNode::RemoveFromParent() {
    const int32_t index = GetIndexInParent();
    // Deleting the item takes the items of the whole subtree with it, so the children need no
    // calls of their own.
    if (treeCtrl && treeItem) treeCtrl->DeleteItem(treeItem);
    if (parent && index >= 0) parent->children.erase(parent->children.begin() + index);
}

void CCADPNode::ResetRun() {
    for (CCADPNode* child : children)
        child->ResetRun();
}

void CCADPNode::DrawMarked(RunRecord&, int32_t) {}

// A block that does not override this just passes the search to its children. The first hit ends
// it, and node is left untouched when the result is 0.
int32_t CCADPNode::FindDrawingNode(int32_t code, CCADPNode*& node) {
    for (CCADPNode* child : children)
        if (child->FindDrawingNode(code, node) == 1) return 1;
    return 0;
}

void CCADPNode::CollectObjectCodes(std::vector<int32_t>& codes) const {
    for (const CCADPNode* child : children)
        child->CollectObjectCodes(codes);
}

bool CCADPNode::HasDOAncestor() const {
    for (const CCADPNode* p = parent; p; p = p->parent)
        if (p->GetKind() == kNodoDO) return true;
    return false;
}

// Only the first dragged node's kind is looked at. CASE, ELSE IF and ELSE are refused here because
// they have a meaning only at certain places; a block that can take them has to override this.
int32_t CCADPNode::CanDropBefore(const CCADPNodeArray& dragged) const {
    if (!DropAllowed(this, dragged)) return 0;
    const int32_t first = dragged.front()->GetKind();
    return first == kNodoCase || first == kNodoElseIf || first == kNodoElse ? 0 : 1;
}

int32_t CCADPNode::GetInsertMask() const {
    return HasDOAncestor() ? kMaskDentroDO : kMaskGenerale;
}

std::string CCADPNode::GetCodeText() const {
    return GetComment();
}

// The parameter parent hides the member of that name: for a block not yet inserted the member is
// still null, and the editor needs the parent to be.
int32_t CCADPNode::Edit(ProcedureDrawView* view, CCADPNode* root, CCADPNode* parent) {
    const BlockEditor editor = GetBlockEditor(GetKind());
    return editor ? editor(*this, view, root, parent) : 1;
}

int32_t CCADPNode::SetPassCount(int32_t n) {
    const int32_t old = passCount;
    passCount = n;
    return old;
}

// The node itself is tested before its children, in order, so the first match from the top wins.
// Numbers are unique only once given: a search for 0 finds the first node that has none.
int32_t CCADPNode::FindByNumber(int32_t wanted, CCADPNode*& node) {
    if (number == wanted) {
        node = this;
        return 1;
    }
    for (CCADPNode* child : children)
        if (child->FindByNumber(wanted, node) == 1) return 1;
    return 0;
}

void CCADPNode::CollectDrawingNodes(CCADPNodeArray& nodes) {
    if (GetKind() == kNodoDisegno) nodes.push_back(this);
    for (CCADPNode* child : children)
        child->CollectDrawingNodes(nodes);
}

void CCADPNode::AttachToView(ProcessFrameLink* owner, ProcedureTreeControl* control, uintptr_t parentItem,
                             CCADPNodeArray& selection, uintptr_t after) {
    // The frame must be set before the text is asked for, because GetCodeText finds the variables'
    // names through the frame's module.
    frame = owner;
    treeCtrl = control;
    treeItem = control ? control->InsertItem(parentItem, after, GetImageIndex()) : 0;
    // Without an item there is nothing to hang the children under, so the subtree is not linked
    // any further.
    if (!treeItem) return;
    control->SetItemText(treeItem, GetCodeText());
    control->SetItemData(treeItem, this);
    const bool selected = (flags & kFlagNodoSelezionato) != 0;
    control->SetItemState(treeItem, selected, Disabled(), (flags & kFlagNodoEspanso) != 0);
    if (selected) selection.push_back(this);
    uintptr_t last = 0;
    for (CCADPNode* child : children) {
        child->AttachToView(owner, control, treeItem, selection, last);
        // Each child is inserted after the item of the one before it, and the first after 0, which
        // keeps the items in the order of the children.
        last = child->treeItem;
    }
}

// The item handle keeps its old value; that does no harm as long as each use tests treeCtrl first,
// as the functions here do. Once detached, the node has no module to take names from, and
// ReplaceExpression moves no counters.
void CCADPNode::DetachFromView() {
    frame = nullptr;
    treeCtrl = nullptr;
    for (CCADPNode* child : children)
        child->DetachFromView();
}

// The control is asked only while the node is linked to it, so this has to be called before
// DetachFromView; afterwards the flags just keep their last state. AttachToView reads the flag to
// open the same items again.
void CCADPNode::SaveExpandState() {
    if (treeCtrl && treeItem) {
        if (treeCtrl->IsItemExpanded(treeItem))
            flags |= kFlagNodoEspanso;
        else
            flags &= ~kFlagNodoEspanso;
    }
    for (CCADPNode* child : children)
        child->SaveExpandState();
}

RecordModulo* CCADPNode::FrameModule() const {
    return frame ? frame->Module() : nullptr;
}

// A stored reference is a number between two backslashes. A positive number names a variable: 5
// gives variable 5. From -2 downwards it names a function: -2 gives function 0 and -5 gives
// function 3. Numbers 0 and -1, a function index out of range and text that is not a number add
// nothing to the output.
std::string CCADPNode::DisplayText(const std::string& stored) const {
    std::string out;
    size_t at = 0;
    while (at < stored.size()) {
        const size_t backslash = stored.find('\\', at);
        if (backslash == std::string::npos) {
            out.append(stored, at, std::string::npos);
            break;
        }
        // A quote before the next backslash opens a literal, whose backslashes are escapes;
        // without this test they would be read as the start of a reference.
        const size_t quote = stored.find('"', at);
        if (quote != std::string::npos && quote < backslash) {
            // A literal is copied as it is through its closing quote, escaped pairs included.
            size_t k = quote + 1;
            while (k < stored.size() && stored[k] != '"')
                k += stored[k] == '\\' && k + 1 < stored.size() ? 2 : 1;
            // A literal that is never closed leaves k at the end of the text, so the limit keeps
            // the copy from running past it.
            const size_t end = std::min(k + 1, stored.size());
            out.append(stored, at, end - at);
            at = end;
            continue;
        }
        out.append(stored, at, backslash - at);
        const size_t close = stored.find('\\', backslash + 1);
        const std::string digits = stored.substr(
            backslash + 1, close == std::string::npos ? std::string::npos : close - backslash - 1);
        // When no number can be read, n keeps this 0 and the reference is left out.
        int32_t n = 0;
        std::from_chars(digits.data(), digits.data() + digits.size(), n);
        if (n >= 1) {
            out += CodeVariableName(FrameModule(), n);
        } else if (-n - 2 >= 0 && -n - 2 < kNumFunzioni) {
            out += CodeTextFromAnsi(FunctionName(-n - 2));
        }
        // A reference without its closing backslash takes in the rest of the text, so nothing is
        // left to copy.
        if (close == std::string::npos) break;
        at = close + 1;
    }
    return out;
}

void CCADPNode::ReplaceExpression(std::unique_ptr<CCADBinaryNode>& field,
                                  std::unique_ptr<CCADBinaryNode> tree) {
    RecordModulo* module = FrameModule();
    // The old tree has to be counted off before the assignment below, which deletes it. Without a
    // frame there is no module to count in, and the expression is replaced all the same.
    if (field && module) field->UpdateVarCounters(*module, false);
    field = std::move(tree);
    if (field && module) field->UpdateVarCounters(*module, true);
}

// The end block is made together with its container, so a body is never without one. With
// newNumber the container takes its number first, for instance 7, and the end block takes 8.
CCADPNodeConDiscendenti::CCADPNodeConDiscendenti(bool newNumber) : CCADPNode(newNumber) {
    auto* end = new CCADPFineBlocco(newNumber);
    end->parent = this;
    children.push_back(end);
}

CCADPProcesso::CCADPProcesso(bool newNumber) : CCADPNode(newNumber) {}

// This body runs before the base destructor deletes the children, so the watchers still find the
// whole tree.
CCADPProcesso::~CCADPProcesso() {
    // A watcher may stop watching while it lets go of the tree: walk a copy.
    const std::vector<ProcessoTreeWatcher*> watchers = TreeWatchers();
    // Each watcher from the copy is looked up in the live list again, since an earlier one may
    // have destroyed it in the meantime and its pointer would then be dead.
    for (ProcessoTreeWatcher* watcher : watchers)
        if (std::find(TreeWatchers().begin(), TreeWatchers().end(), watcher) != TreeWatchers().end())
            watcher->TreeGoing(*this);
}

ProcessoTreeWatcher::ProcessoTreeWatcher() {
    TreeWatchers().push_back(this);
}

ProcessoTreeWatcher::~ProcessoTreeWatcher() {
    auto& watchers = TreeWatchers();
    watchers.erase(std::remove(watchers.begin(), watchers.end(), this), watchers.end());
}

int32_t CCADPFineBlocco::GetImageIndex() const {
    // An end block without a parent is shown like the one of the root.
    switch (parent ? parent->GetKind() : kNodoProcesso) {
    case kNodoDO:
        return 3;
    case kNodoIf:
    case kNodoElseIf:
    case kNodoElse:
        return 4;
    case kNodoSelettore:
    case kNodoCase:
        return 5;
    default:
        return 0;
    }
}

// The body of a kNodoSelettore takes nothing at its end by dragging, whatever the kind; its insert
// mask likewise offers CASE alone.
int32_t CCADPFineBlocco::CanDropBefore(const CCADPNodeArray& dragged) const {
    if (parent && parent->GetKind() == kNodoSelettore) return 0;
    return CCADPNode::CanDropBefore(dragged);
}

int32_t CCADPFineBlocco::GetInsertMask() const {
    if (!parent) return kMaskGenerale;
    int32_t mask = kMaskGenerale;
    switch (parent->GetKind()) {
    case kNodoIf:
    case kNodoElseIf: {
        // Past the chain the block belongs to: an ELSE there allows only ELSE IF to be added.
        mask = kMaskFineIfSenzaElse;
        if (const CCADPNode* list = parent->parent) {
            // The parent may be unlinked, in which case its index is -1 and the walk starts at 0.
            size_t k = static_cast<size_t>(std::max(0, parent->GetIndexInParent()));
            while (k < list->children.size() && IsIfOrElseIf(list->children[k]))
                ++k;
            if (k < list->children.size() && list->children[k]->GetKind() == kNodoElse)
                mask = kMaskFineIfConElse;
        }
        break;
    }
    case kNodoSelettore:
        // This returns before the search for a DO, so EXIT and CYCLE are not offered here even
        // inside a loop.
        return kMaskSoloCase;
    default:
        break;
    }
    // The search starts at the parent itself, so the end block of a DO counts as inside the loop.
    // For that block 0x1FD93 with 0xC added gives 0x1FD9F, the same as kMaskDentroDO for other
    // nodes in a loop.
    for (const CCADPNode* p = parent; p; p = p->parent)
        if (p->GetKind() == kNodoDO) return mask | kMaskEsciCicla;
    return mask;
}
