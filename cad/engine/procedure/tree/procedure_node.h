// The procedure tree of process and procedure modules: the node family rooted in CCADPNode, the
// node kinds and their factory, the structural operations (insert, remove, search), the link of a
// subtree to the tree control that shows it, and the predicates with which the tree view decides
// what the user may insert, delete, disable, drag and drop.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cad/engine/procedure/expression/binary_node.h"

struct RecordModulo;
struct VoceVariabile;
class NodeInStream;
class NodeOutStream;
class CCADPNode;
class ProcessFrameLink;
class ProcedureDrawView;
struct RunRecord;

// NodeKind: the value of GetKind and the tag stored before every child.
inline constexpr int32_t kNodoProcesso = 0;
inline constexpr int32_t kNodoAssegnazione = 3;
inline constexpr int32_t kNodoDO = 4;
inline constexpr int32_t kNodoElseIf = 5;
inline constexpr int32_t kNodoIf = 6;
inline constexpr int32_t kNodoElse = 7;
inline constexpr int32_t kNodoSelettore = 8;
inline constexpr int32_t kNodoCase = 9;
inline constexpr int32_t kNodoDisegno = 10;
inline constexpr int32_t kNodoBreakDO = 12;
inline constexpr int32_t kNodoCycleDO = 13;
inline constexpr int32_t kNodoOutput = 50;
inline constexpr int32_t kNodoDialog = 51;
inline constexpr int32_t kNodoDlgArray = 52;
inline constexpr int32_t kNodoFile = 53;
inline constexpr int32_t kNodoExecute = 54;
inline constexpr int32_t kNodoDrawControl = 55;
inline constexpr int32_t kNodoStampa = 56;
inline constexpr int32_t kNodoFineBlocco = 99;

// Bits of a node's flags.
inline constexpr int32_t kFlagNodoSelezionato = 1;
inline constexpr int32_t kFlagNodoEspanso = 2;
inline constexpr int32_t kFlagNodoDisabilitato = 4;

// InsertMask: bit i enables insert command 34000 + i at the selected node.
inline constexpr int32_t kMaskGenerale = 0x1FD93;
inline constexpr int32_t kMaskDentroDO = 0x1FD9F;
inline constexpr int32_t kMaskEsciCicla = 0xC;
inline constexpr int32_t kMaskFineIfConElse = 0x1FDB3;
inline constexpr int32_t kMaskFineIfSenzaElse = 0x1FDF3;
inline constexpr int32_t kMaskSoloCase = 0x200;
inline constexpr int32_t kMaskSoloElseIf = 0x20;

// Deepest nesting of containers a stored tree may hold; deeper blocks are refused, so that the
// recursive readers and runs stay within the stack.
inline constexpr int32_t kMaxNodeDepth = 256;

// The node's children in order. The array owns nothing by itself; a node's destructor deletes its
// children.
class CCADPNodeArray : public std::vector<CCADPNode*> {
  public:
    // True when the array holds node or node lies in the subtree of one of its elements.
    bool ContainsNodeOrAncestor(const CCADPNode* node) const;
};

// The place of a node: its parent's number and its index there.
class CNodePosition {
  public:
    CNodePosition(int32_t parent = 0, int32_t at = 0) : parentNumber(parent), index(at) {}
    virtual ~CNodePosition() = default;
    int32_t parentNumber;
    int32_t index;
};

// The tree control of the procedure window as the nodes use it; the tree view implements it.
// Item handles are opaque non-zero values, 0 meaning none (or the control's root).
class ProcedureTreeControl {
  public:
    virtual ~ProcedureTreeControl() = default;
    // A new item under parent after the item after (0: first); 0 when the control refuses it.
    virtual uintptr_t InsertItem(uintptr_t parent, uintptr_t after, int32_t image) = 0;
    // text is UTF-8, as every text of the blocks.
    virtual void SetItemText(uintptr_t item, const std::string& text) = 0;
    virtual void SetItemData(uintptr_t item, CCADPNode* node) = 0;
    virtual void SetItemState(uintptr_t item, bool selected, bool bold, bool expanded) = 0;
    virtual void SetItemBold(uintptr_t item, bool bold) = 0;
    virtual bool IsItemExpanded(uintptr_t item) const = 0;
    // Deletes the item and the items under it.
    virtual void DeleteItem(uintptr_t item) = 0;
};

// The node counter of the program: numbers are unique while the program runs, never reused.
int32_t NextNodeNumber();

class CCADPNode {
  public:
    // With newNumber the node takes the next counter value; else its number is 0 until the
    // caller gives it one.
    explicit CCADPNode(bool newNumber);
    virtual ~CCADPNode();
    CCADPNode(const CCADPNode&) = delete;
    CCADPNode& operator=(const CCADPNode&) = delete;

    ProcedureTreeControl* treeCtrl = nullptr;
    uintptr_t treeItem = 0;
    int32_t flags = 0;
    int32_t number = 0;
    CCADPNode* parent = nullptr;
    CCADPNodeArray children;
    int32_t passCount = -1;
    ProcessFrameLink* frame = nullptr;

    // Sets the item's text and bold state (disabled); with recurse the whole subtree.
    virtual void RefreshItem(bool recurse);
    // Inserts node at index (clamped to 0..count) and returns the index used.
    virtual int32_t InsertChild(int32_t index, CCADPNode* node);
    virtual int32_t GetIndexInParent() const;
    // Raises (add) or lowers the use counters of every module variable the subtree names.
    virtual void UpdateVarCounters(RecordModulo& module, bool add);
    // Adds the subtree's references to the use counts of the entries.
    virtual void CountVarUses(VoceVariabile* entries, int32_t count) const;
    // Unlinks the node from its parent (and its items from the tree control); the node keeps its
    // parent pointer and is not deleted.
    virtual void RemoveFromParent();
    // Clears per-run state before a run.
    virtual void ResetRun();
    // Runs the block; 0, a run-time error, 15, -1 (stop block), -2 (CYCLE) or -3 (EXIT).
    virtual int32_t Execute(RunRecord& run);
    // Draws the block's object in a draw mode (drawing block only).
    virtual void DrawMarked(RunRecord& run, int32_t drawMode);

    // Document stream form: GetStoreSize bytes or fewer.
    virtual int32_t GetStoreSize() const;
    virtual void Save(NodeOutStream& stream) const;
    // False on a damaged record; depth is the node's nesting level.
    virtual bool Load(NodeInStream& stream, int32_t version, int32_t depth);
    // Edit stream form (modes 1, 2 full; 3 own data; 5 disabled bits).
    virtual void SaveForEdit(NodeOutStream& stream, int32_t mode) const;
    virtual bool LoadForEdit(NodeInStream& stream, int32_t mode, int32_t depth);
    // The kind's own data; version 0 is the current form.
    virtual void SaveData(NodeOutStream& stream) const;
    virtual bool LoadData(NodeInStream& stream, int32_t version);

    virtual int32_t FindDrawingNode(int32_t code, CCADPNode*& node);
    virtual void CollectObjectCodes(std::vector<int32_t>& codes) const;

    virtual int32_t CanDisable() const { return 1; }
    virtual int32_t CanDelete() const { return 1; }
    virtual int32_t CanDrag() const { return 1; }
    virtual int32_t CanDropBefore(const CCADPNodeArray& dragged) const;
    virtual int32_t IsContainer() const { return 0; }
    virtual int32_t GetInsertMask() const;
    virtual int32_t HasProperties() const { return 1; }
    virtual std::string GetComment() const { return {}; }
    // The line shown in the tree view, in UTF-8.
    virtual std::string GetCodeText() const;
    // Opens the block's edit dialog (the editor installed for its kind) with the drawing view for
    // object picks, the tree's root and, for a block not yet inserted, its parent to be. The
    // dialog's result: 1 for OK; 1 without a dialog when the kind has no editor.
    virtual int32_t Edit(ProcedureDrawView* view, CCADPNode* root, CCADPNode* parent);
    virtual int32_t GetImageIndex() const = 0;
    virtual int32_t GetKind() const = 0;

    int32_t SetPassCount(int32_t n);
    int32_t FindByNumber(int32_t wanted, CCADPNode*& node);
    void CollectDrawingNodes(CCADPNodeArray& nodes);
    void AttachToView(ProcessFrameLink* owner, ProcedureTreeControl* control, uintptr_t parentItem,
                      CCADPNodeArray& selection, uintptr_t after);
    void DetachFromView();
    void SaveExpandState();
    // A stored expression text with the names of the variables and functions in place of their
    // coded references (UTF-8, as the stored text).
    std::string DisplayText(const std::string& stored) const;
    // Gives the block a new expression tree, moving the use counters of the module shown by the
    // frame from the old tree to the new one.
    void ReplaceExpression(std::unique_ptr<CCADBinaryNode>& field, std::unique_ptr<CCADBinaryNode> tree);
    // The module of the frame that shows the tree, or none.
    RecordModulo* FrameModule() const;
    bool Disabled() const { return (flags & kFlagNodoDisabilitato) != 0; }
    bool HasDOAncestor() const;

  protected:
    // The statement prologue: debugger marks and pause, Esc, then (when asked) the disabled and
    // stop-block tests. True when Execute must end with result.
    bool Prologue(RunRecord& run, bool disabledTest, bool stopTest, int32_t& result);
    // Waits while the frame's debugger is paused at this block: 0 go on, 14 stopped.
    int32_t Pause();
    // The pause of the prologue; the drawing block marks its object around it.
    virtual int32_t PauseHere(RunRecord& run);
    // The children in order with the IF-chain rule.
    int32_t ExecuteChildren(RunRecord& run);
    // Children list: count, then kind and record of each child.
    int32_t ChildrenStoreSize() const;
    void SaveChildren(NodeOutStream& stream) const;
    bool LoadChildren(NodeInStream& stream, int32_t version, int32_t depth);
    void DeleteChildren();
};

// Statements: their record is their own data.
class CCADPNodeSenzaDiscendenti : public CCADPNode {
  public:
    using CCADPNode::CCADPNode;
    int32_t GetStoreSize() const override { return 4; }
    void Save(NodeOutStream& stream) const override { SaveData(stream); }
    bool Load(NodeInStream& stream, int32_t version, int32_t depth) override;
};

// Blocks with a body: own data, then the children; the body always ends with an end block.
class CCADPNodeConDiscendenti : public CCADPNode {
  public:
    explicit CCADPNodeConDiscendenti(bool newNumber);
    int32_t GetStoreSize() const override { return ChildrenStoreSize(); }
    void Save(NodeOutStream& stream) const override;
    bool Load(NodeInStream& stream, int32_t version, int32_t depth) override;
    int32_t IsContainer() const override { return 1; }
    int32_t Execute(RunRecord& run) override;
};

// The root of a procedure.
class CCADPProcesso : public CCADPNode {
  public:
    explicit CCADPProcesso(bool newNumber);
    // Tells the watchers first, while every node is still there.
    ~CCADPProcesso() override;
    std::string name;
    mutable int32_t storeSize = 0;

    int32_t GetStoreSize() const override;
    void Save(NodeOutStream& stream) const override { SaveChildren(stream); }
    bool Load(NodeInStream& stream, int32_t version, int32_t depth) override;
    void SaveForEdit(NodeOutStream& stream, int32_t mode) const override;
    int32_t Execute(RunRecord& run) override;
    // Leaves the root holding only a new end block.
    void ResetToEmpty();
    int32_t CanDisable() const override { return 0; }
    int32_t CanDelete() const override { return 0; }
    int32_t CanDrag() const override { return 0; }
    int32_t CanDropBefore(const CCADPNodeArray&) const override { return 0; }
    int32_t GetInsertMask() const override { return 0; }
    int32_t HasProperties() const override { return 0; }
    std::string GetCodeText() const override { return name; }
    int32_t GetImageIndex() const override { return 0; }
    int32_t GetKind() const override { return kNodoProcesso; }

  private:
    // Runs of this tree under way (one is paused when a second starts).
    int32_t activeRuns_ = 0;
};

// Whoever keeps a pointer to a procedure's root besides its module (the procedure window and its
// panes). The module owns the tree and may delete it while a window still shows it (a document
// that closes frees its modules before the windows are gone): each watcher hears of it before any
// node goes, and lets go of the tree then.
class ProcessoTreeWatcher {
  public:
    ProcessoTreeWatcher();
    virtual ~ProcessoTreeWatcher();
    ProcessoTreeWatcher(const ProcessoTreeWatcher&) = delete;
    ProcessoTreeWatcher& operator=(const ProcessoTreeWatcher&) = delete;
    // root is about to be deleted; its nodes are all still there.
    virtual void TreeGoing(CCADPProcesso& root) = 0;
};

// The end of a body.
class CCADPFineBlocco : public CCADPNodeSenzaDiscendenti {
  public:
    using CCADPNodeSenzaDiscendenti::CCADPNodeSenzaDiscendenti;
    void SaveData(NodeOutStream& stream) const override;
    bool LoadData(NodeInStream& stream, int32_t version) override;
    int32_t Execute(RunRecord& run) override;
    int32_t CanDisable() const override { return 0; }
    int32_t CanDelete() const override { return 0; }
    int32_t CanDrag() const override { return 0; }
    int32_t CanDropBefore(const CCADPNodeArray& dragged) const override;
    int32_t GetInsertMask() const override;
    int32_t HasProperties() const override { return 0; }
    int32_t GetImageIndex() const override;
    int32_t GetKind() const override { return kNodoFineBlocco; }
    std::string GetCodeText() const override;
};

// The node factory: a block of a kind with its fields empty (containers with their end block);
// none for the root's kind and for codes that are no kind.
std::unique_ptr<CCADPNode> CreateNode(int32_t kind, bool newNumber);
