// The blocks of the procedure language that compute and choose: assignment, DO loop, EXIT and
// CYCLE; IF, ELSE IF, ELSE, selector and case; and the drawing block that stands for one object
// of the module's drawing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cad/engine/procedure/tree/procedure_node.h"

using ExpressionTree = std::unique_ptr<CCADBinaryNode>;

// An assignment to one variable, with up to two index expressions. The value and each index are
// kept twice, as the typed text and as a parsed tree. These are separate plain members, so a
// change to a text does not reach its tree by itself; whoever sets the one has to renew the other.
class CCADPAssegnazione : public CCADPNodeSenzaDiscendenti {
  public:
    using CCADPNodeSenzaDiscendenti::CCADPNodeSenzaDiscendenti;
    // Key of the variable that is assigned. 0 stands for no variable: CodeVariableName gives an
    // empty name for it.
    int32_t varCode = 0;
    std::string comment;
    std::string valueText;
    std::string index1Text;
    std::string index2Text;
    // The block owns its three trees, and they start null. Because they are unique_ptr members the
    // class cannot be copied, so duplicating a block needs an explicit copy of each tree.
    ExpressionTree valueTree;
    ExpressionTree index1Tree;
    ExpressionTree index2Tree;

    int32_t Execute(RunRecord& run) override;
    void UpdateVarCounters(RecordModulo& module, bool add) override;
    void CountVarUses(VoceVariabile* entries, int32_t count) const override;
    int32_t GetStoreSize() const override;
    void SaveData(NodeOutStream& stream) const override;
    bool LoadData(NodeInStream& stream, int32_t version) override;
    std::string GetComment() const override { return comment; }
    int32_t GetImageIndex() const override { return 2; }
    int32_t GetKind() const override { return kNodoAssegnazione; }
    std::string GetCodeText() const override;
};

// A counted loop: the three expressions give start, end and step, and the body is the block's list
// of descendants. An EXIT or CYCLE met in the body reaches the loop only as a negative result of
// that body, so those two codes must stay distinct from each other and from the ordinary run
// results.
class CCADPBloccoDO : public CCADPNodeConDiscendenti {
  public:
    using CCADPNodeConDiscendenti::CCADPNodeConDiscendenti;
    int32_t varCode = 0;
    std::string comment;
    std::string startText;
    std::string endText;
    std::string stepText;
    // Owned here and null until built, under the same text and tree pairing as in the assignment.
    ExpressionTree startTree;
    ExpressionTree endTree;
    ExpressionTree stepTree;

    int32_t Execute(RunRecord& run) override;
    void UpdateVarCounters(RecordModulo& module, bool add) override;
    void CountVarUses(VoceVariabile* entries, int32_t count) const override;
    int32_t GetStoreSize() const override;
    void SaveData(NodeOutStream& stream) const override;
    bool LoadData(NodeInStream& stream, int32_t version) override;
    std::string GetComment() const override { return comment; }
    int32_t GetImageIndex() const override { return 3; }
    int32_t GetKind() const override { return kNodoDO; }
    std::string GetCodeText() const override;
};

// EXIT (kind 12) and CYCLE (kind 13): no data; they end the body with -3 or -2.
class CCADPBreakDO : public CCADPNodeSenzaDiscendenti {
  public:
    using CCADPNodeSenzaDiscendenti::CCADPNodeSenzaDiscendenti;
    int32_t Execute(RunRecord& run) override;
    int32_t GetInsertMask() const override { return kMaskGenerale; }
    // There is nothing to edit, since the block holds no member of its own.
    int32_t HasProperties() const override { return 0; }
    int32_t GetImageIndex() const override { return 15; }
    int32_t GetKind() const override { return kNodoBreakDO; }
    std::string GetCodeText() const override;
};

// Neither this block nor EXIT stores data, so the result code of Execute is all that tells the
// enclosing loop which of the two ended the body.
class CCADPCycleDO : public CCADPNodeSenzaDiscendenti {
  public:
    using CCADPNodeSenzaDiscendenti::CCADPNodeSenzaDiscendenti;
    int32_t Execute(RunRecord& run) override;
    int32_t GetInsertMask() const override { return kMaskGenerale; }
    int32_t HasProperties() const override { return 0; }
    int32_t GetImageIndex() const override { return 14; }
    int32_t GetKind() const override { return kNodoCycleDO; }
    std::string GetCodeText() const override;
};

// IF (kind 6), and through its subclasses ELSE IF (kind 5) and the selector's expression holder.
class CCADPIfThen : public CCADPNodeConDiscendenti {
  public:
    using CCADPNodeConDiscendenti::CCADPNodeConDiscendenti;
    // The text and its tree are independent members; replacing the text leaves the old tree in
    // place until it is rebuilt.
    std::string exprText;
    ExpressionTree exprTree;
    std::string comment;

    // The condition's truth: 0, an evaluation error, or 2 for a real or text value.
    int32_t EvaluateCondition(RunRecord& run, bool& holds) const;
    void UpdateVarCounters(RecordModulo& module, bool add) override;
    void CountVarUses(VoceVariabile* entries, int32_t count) const override;
    int32_t GetStoreSize() const override;
    void SaveData(NodeOutStream& stream) const override;
    bool LoadData(NodeInStream& stream, int32_t version) override;
    int32_t CanDelete() const override;
    std::string GetComment() const override { return comment; }
    // ELSE IF inherits this index and ELSE returns 4 as well, so an image does not identify a
    // kind. Code that has to tell the blocks apart must ask GetKind.
    int32_t GetImageIndex() const override { return 4; }
    int32_t GetKind() const override { return kNodoIf; }
    std::string GetCodeText() const override;
};

// Takes its condition, comment, stored data and code text from CCADPIfThen, so a change to any of
// those, the stored layout included, affects both kinds. The separate kind is what lets
// EndBlockCodeText pick "end else if" instead of "end if" for the body.
class CCADPElseIfThen : public CCADPIfThen {
  public:
    using CCADPIfThen::CCADPIfThen;
    int32_t GetInsertMask() const override { return kMaskSoloElseIf; }
    // ELSE IF, ELSE and case are the blocks here whose place among their neighbours matters, and
    // they are the ones that override this check. The other blocks keep the inherited answer.
    int32_t CanDropBefore(const CCADPNodeArray& dragged) const override;
    int32_t GetKind() const override { return kNodoElseIf; }
};

// Has no condition and no data of its own. Like the IF and ELSE IF classes it does not override
// Execute, so a call on it runs the inherited one.
class CCADPElse : public CCADPNodeConDiscendenti {
  public:
    using CCADPNodeConDiscendenti::CCADPNodeConDiscendenti;
    // Same mask as ELSE IF, so both fall under one insertion rule.
    int32_t GetInsertMask() const override { return kMaskSoloElseIf; }
    int32_t CanDropBefore(const CCADPNodeArray& dragged) const override;
    int32_t HasProperties() const override { return 0; }
    int32_t GetImageIndex() const override { return 4; }
    int32_t GetKind() const override { return kNodoElse; }
    std::string GetCodeText() const override;
};

// A choice between cases by the value of one expression. It repeats the three members of
// CCADPIfThen without deriving from it, so a change to the expression handling or storage of one
// class does not carry over to the other.
class CCADPSelettore : public CCADPNodeConDiscendenti {
  public:
    using CCADPNodeConDiscendenti::CCADPNodeConDiscendenti;
    std::string exprText;
    ExpressionTree exprTree;
    std::string comment;

    int32_t Execute(RunRecord& run) override;
    // 1 when a case other than the end block is the default case.
    int32_t HasDefaultCase() const;
    void UpdateVarCounters(RecordModulo& module, bool add) override;
    void CountVarUses(VoceVariabile* entries, int32_t count) const override;
    int32_t GetStoreSize() const override;
    void SaveData(NodeOutStream& stream) const override;
    bool LoadData(NodeInStream& stream, int32_t version) override;
    std::string GetComment() const override { return comment; }
    int32_t GetImageIndex() const override { return 5; }
    int32_t GetKind() const override { return kNodoSelettore; }
    std::string GetCodeText() const override;
};

// One branch of a selector, able to answer to several integers at once: with values 1, 4 and 7 it
// covers three results. An empty list changes the meaning rather than matching nothing, so
// removing the last value turns the branch into the default case, which HasDefaultCase then
// reports.
class CCADPCase : public CCADPNodeConDiscendenti {
  public:
    using CCADPNodeConDiscendenti::CCADPNodeConDiscendenti;
    std::vector<int32_t> values; // empty: the default case
    std::string comment;

    int32_t Execute(RunRecord& run) override;
    int32_t GetStoreSize() const override;
    void SaveData(NodeOutStream& stream) const override;
    bool LoadData(NodeInStream& stream, int32_t version) override;
    int32_t GetInsertMask() const override { return kMaskSoloCase; }
    int32_t CanDropBefore(const CCADPNodeArray& dragged) const override;
    std::string GetComment() const override { return comment; }
    int32_t GetImageIndex() const override { return 5; }
    int32_t GetKind() const override { return kNodoCase; }
    std::string GetCodeText() const override;
};

// One object of the module's drawing, drawn, hit-tested, exported or exploded each time a run
// reaches the block.
class CCADPDisegno : public CCADPNodeSenzaDiscendenti {
  public:
    using CCADPNodeSenzaDiscendenti::CCADPNodeSenzaDiscendenti;
    // A code and not a position: the position is looked up again at each use, so the block keeps
    // no index that could go stale. 0 marks a null block, which runs without effect and is left
    // out of CollectObjectCodes.
    int32_t objectCode = 0;
    std::string comment; // never stored

    int32_t Execute(RunRecord& run) override;
    void DrawMarked(RunRecord& run, int32_t drawMode) override;
    int32_t FindDrawingNode(int32_t code, CCADPNode*& node) override;
    void CollectObjectCodes(std::vector<int32_t>& codes) const override;
    // Two integers of 4 bytes, flags and objectCode, give 4 + 4 = 8. A further stored field has to
    // be added here, in SaveData and in LoadData together.
    int32_t GetStoreSize() const override { return 8; }
    void SaveData(NodeOutStream& stream) const override;
    bool LoadData(NodeInStream& stream, int32_t version) override;
    std::string GetComment() const override { return comment; }
    int32_t GetImageIndex() const override { return 6; }
    int32_t GetKind() const override { return kNodoDisegno; }
    std::string GetCodeText() const override;

  protected:
    int32_t PauseHere(RunRecord& run) override;
};
