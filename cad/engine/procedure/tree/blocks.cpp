// The computing and choosing blocks: their runs, their stored own data and their variable uses;
// and the node factory.
#include "cad/engine/procedure/tree/blocks.h"

#include <algorithm>
#include <cstring>

#include "cad/engine/database/box.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/variables.h"
#include "cad/engine/procedure/expression/evaluation.h"
#include "cad/engine/procedure/expression/function_table.h"
#include "cad/engine/procedure/expression/tree_stream.h"
#include "cad/engine/procedure/tree/code_text.h"
#include "cad/engine/procedure/tree/execution.h"
#include "cad/engine/procedure/tree/io_blocks.h"
#include "cad/engine/procedure/tree/node_stream.h"
#include "cad/engine/procedure/tree/variable_uses.h"
#include "cad/services/message_peek.h"
#include "platform/core/whole_chars.h"

namespace {

constexpr uint32_t kWmKeyDown = 0x0100;
constexpr uint32_t kPmNoRemove = 0;
// Access modes for PointerValoreVariabile: the runs below ask for reading when they look a
// variable up and for writing just before they store into it.
constexpr int32_t kAccessoLettura = 1;
constexpr int32_t kAccessoScrittura = 2;

// The module variable of code with its entry and current value; false when the module no longer
// has it.
bool FindVariable(RecordModulo& module, int32_t code, VoceVariabile*& entry, uint8_t*& value,
                  int32_t access) {
    // Cleared first, so that a false return on an unknown code leaves null pointers and not those
    // of an earlier lookup.
    entry = nullptr;
    value = nullptr;
    if (code <= 0 || BoxElementFind(module.variabili, code) == 0) return false;
    PointerValoreVariabile(module, entry, value, code, access);
    return entry && value;
}

// The value of a tree taken as an int32: integers and logicals as they are, reals truncated
// toward zero, texts error 2.
int32_t EvaluateInt(const CCADBinaryNode* tree, RecordModulo& module, int32_t& out) {
    // On an error out keeps its old value, so callers must test the result before using it. A real
    // 2.9 gives 2 and -2.9 gives -2.
    int32_t type = 0;
    EvalFnParam value;
    if (const int32_t error = EvaluateExpression(tree, module, type, value)) return error;
    // Tested before the conversion, so that a text gives this error whatever its characters are.
    if (type == kTipoStringa) return kRunTipiIncompatibili;
    if (const int32_t error = ConvertValue(value, type, kTipoIntero)) return error;
    out = value.intValue;
    return kRunOk;
}

// An expression that was left empty may have no tree; it then counts for nothing.
void UpdateTree(const ExpressionTree& tree, RecordModulo& module, bool add) {
    if (tree) tree->UpdateVarCounters(module, add);
}

void CountTree(const ExpressionTree& tree, VoceVariabile* entries, int32_t count) {
    if (tree) tree->CountVarUses(entries, count);
}

// The size, write and read helpers below come in threes that must agree byte for byte: a field
// added to one has to be added to the other two, in the same order.
int32_t TextAndTreeSize(const std::string& text, const ExpressionTree& tree) {
    return ShortTextSize(text) + TreeStoreSize(tree.get());
}

void WriteTextAndTree(NodeOutStream& stream, const std::string& text, const ExpressionTree& tree) {
    WriteShortText(stream, text);
    WriteTree(stream, tree.get());
}

bool ReadTextAndTree(NodeInStream& stream, int32_t version, std::string& text, ExpressionTree& tree) {
    return ReadShortText(stream, text) && ReadTree(stream, version, tree);
}

// An index: its text, and its tree only when the text is not empty.
int32_t IndexSize(const std::string& text, const ExpressionTree& tree) {
    return ShortTextSize(text) + (text.empty() ? 0 : TreeStoreSize(tree.get()));
}

void WriteIndex(NodeOutStream& stream, const std::string& text, const ExpressionTree& tree) {
    WriteShortText(stream, text);
    if (!text.empty()) WriteTree(stream, tree.get());
}

bool ReadIndex(NodeInStream& stream, int32_t version, std::string& text, ExpressionTree& tree) {
    // An empty text has no tree in the stream, so a tree left from before must go here or it would
    // stay beside the empty text.
    tree.reset();
    return ReadShortText(stream, text) && (text.empty() || ReadTree(stream, version, tree));
}

// The stored form shared by IF, ELSE IF and the selector: flags, expression text and tree,
// comment.
int32_t ConditionSize(const std::string& text, const ExpressionTree& tree, const std::string& comment) {
    // The 4 bytes are the flags word.
    return 4 + TextAndTreeSize(text, tree) + ShortTextSize(comment);
}

void WriteCondition(NodeOutStream& stream, int32_t flags, const std::string& text, const ExpressionTree& tree,
                    const std::string& comment) {
    stream.WriteInt(flags);
    WriteTextAndTree(stream, text, tree);
    WriteShortText(stream, comment);
}

bool ReadCondition(NodeInStream& stream, int32_t version, int32_t& flags, std::string& text,
                   ExpressionTree& tree, std::string& comment) {
    tree.reset();
    return ReadNodeFlags(stream, version, flags) && ReadTextAndTree(stream, version, text, tree) &&
           ReadShortText(stream, comment);
}

// Stores a value converted to the variable's type into element e.
void StoreElement(const VoceVariabile& entry, uint8_t* value, int32_t e, const EvalFnParam& v) {
    switch (entry.tipo) {
    case kVariabileReale:
        std::memcpy(value + 8 * static_cast<size_t>(e), &v.realValue, 8);
        return;
    case kVariabileTesto: {
        // A text element takes a fixed number of 16-bit units. The cell starts as zeros, so a
        // shorter text also wipes what the element held before, and a longer one is cut to fit.
        // With 4 units per element, element 2 starts at byte 2 * 4 * 2 = 16.
        const size_t units = entry.lunghezzaTesto;
        std::u16string cell(units, u'\0');
        std::copy_n(v.text.begin(), platform::WholeCharsPrefix(v.text, units), cell.begin());
        std::memcpy(value + 2 * units * static_cast<size_t>(e), cell.data(), 2 * units);
        return;
    }
    // Integers and logicals both take 4 bytes, so element 3 starts at byte 12.
    default:
        std::memcpy(value + 4 * static_cast<size_t>(e), &v.intValue, 4);
        return;
    }
}

// The element a DO counts in: the scalar itself, or in an array the element whose indexes are
// 0; a dimension whose bounds leave 0 out takes its lower bound instead, so that the loop never
// counts outside the variable.
int32_t LoopElement(const VoceVariabile& entry) {
    if (entry.dimensioni == 0) return 0;
    // Bounds -2 to 3 contain 0, which is element 0 - (-2) = 2; bounds 1 to 5 do not, so index 1 is
    // taken, which is element 0.
    auto at = [](int32_t low, int32_t high) { return low <= 0 && 0 <= high ? 0 : low; };
    const int32_t i1 = at(entry.inferiore1, entry.superiore1) - entry.inferiore1;
    if (entry.dimensioni == 1) return i1;
    const int32_t i2 = at(entry.inferiore2, entry.superiore2) - entry.inferiore2;
    // The first index runs fastest. With bounds -1 to 2 and -2 to 2, i1 is 1 and i2 is 2, a row
    // has 4 elements, and the result is 2 * 4 + 1 = 9.
    return i2 * (entry.superiore1 - entry.inferiore1 + 1) + i1;
}

// Esc waiting in the queue; runs without a window have no key test in their prologues.
bool EscapeWaiting() {
    // Only a buffer for the peek to fill; its content is not used. The message stays in the queue,
    // so looking does not consume the key press.
    alignas(8) uint8_t message[64] = {};
    return CADPeekMessage(message, 0, kWmKeyDown, kWmKeyDown, kPmNoRemove) != 0;
}

// Only a block of one kind may be dropped before a case, an ELSE IF or an ELSE.
int32_t DropOfKind(const CCADPNode* target, const CCADPNodeArray& dragged, int32_t kind) {
    // Besides the kind of the first dragged node, this refuses an empty drag and a target that is
    // being dragged itself or lies inside a dragged node, which would put a branch of the tree
    // into itself.
    return !dragged.empty() && !dragged.ContainsNodeOrAncestor(target) && dragged.front()->GetKind() == kind
               ? 1
               : 0;
}

} // namespace

// --- assignment ---

int32_t CCADPAssegnazione::Execute(RunRecord& run) {
    int32_t result = 0;
    // A true answer means that the block is done, and result, which may be 0, is what it returns.
    if (Prologue(run, true, true, result)) return result;
    if (!run.module) return kRunSimboloNonTrovato;
    RecordModulo& module = *run.module;
    VoceVariabile* entry = nullptr;
    uint8_t* value = nullptr;
    if (!FindVariable(module, varCode, entry, value, kAccessoLettura)) return kRunSimboloNonTrovato;
    // A copy, because evaluating the expressions may move the variable table and leave entry
    // pointing at old storage.
    const VoceVariabile target = *entry;
    int32_t i1 = 0, i2 = 0;
    if (const int32_t error = EvaluateIndex(index1Tree.get(), module, target, 1, i1)) return error;
    if (const int32_t error = EvaluateIndex(index2Tree.get(), module, target, 2, i2)) return error;
    int32_t type = 0;
    EvalFnParam v;
    if (const int32_t error = EvaluateExpression(valueTree.get(), module, type, v)) return error;
    // Converted before the write lookup, so that a value of an unsuitable type leaves the variable
    // as it was.
    if (const int32_t error = ConvertValue(v, type, target.tipo)) return error;
    // Stays 0 for a scalar. With bounds 1 to 3 and 1 to 2, the indexes 2 and 2 give (2 - 1) * 3 +
    // (2 - 1) = 4; the layout is the one LoopElement uses.
    int32_t e = 0;
    if (target.dimensioni == 1) e = i1 - target.inferiore1;
    if (target.dimensioni == 2)
        e = (i2 - target.inferiore2) * (target.superiore1 - target.inferiore1 + 1) + (i1 - target.inferiore1);
    // The pointers from the first lookup may be stale by now, and this access is for writing.
    if (!FindVariable(module, varCode, entry, value, kAccessoScrittura)) return kRunSimboloNonTrovato;
    StoreElement(*entry, value, e, v);
    return kRunOk;
}

// Visits the same four sources as CountVarUses: the target variable and three trees. An expression
// added to the block must go into both, or the use counts will disagree.
void CCADPAssegnazione::UpdateVarCounters(RecordModulo& module, bool add) {
    UpdateVariableUse(module, varCode, add);
    UpdateTree(valueTree, module, add);
    UpdateTree(index1Tree, module, add);
    UpdateTree(index2Tree, module, add);
}

void CCADPAssegnazione::CountVarUses(VoceVariabile* entries, int32_t count) const {
    CountVariableUse(entries, count, varCode);
    CountTree(valueTree, entries, count);
    CountTree(index1Tree, entries, count);
    CountTree(index2Tree, entries, count);
}

int32_t CCADPAssegnazione::GetStoreSize() const {
    // The 8 bytes are the flags and the variable code; the remaining terms follow the order of
    // SaveData.
    return 8 + TextAndTreeSize(valueText, valueTree) + IndexSize(index1Text, index1Tree) +
           IndexSize(index2Text, index2Tree) + ShortTextSize(comment);
}

void CCADPAssegnazione::SaveData(NodeOutStream& stream) const {
    stream.WriteInt(flags);
    stream.WriteInt(varCode);
    WriteTextAndTree(stream, valueText, valueTree);
    WriteIndex(stream, index1Text, index1Tree);
    WriteIndex(stream, index2Text, index2Tree);
    WriteShortText(stream, comment);
}

bool CCADPAssegnazione::LoadData(NodeInStream& stream, int32_t version) {
    // The index trees need no reset here, as ReadIndex clears its own.
    valueTree.reset();
    // The order of the && chain is the order of the stored fields. The first failed read ends it,
    // and the fields read before then keep their new values.
    return ReadNodeFlags(stream, version, flags) && stream.ReadInt(varCode) &&
           ReadTextAndTree(stream, version, valueText, valueTree) &&
           ReadIndex(stream, version, index1Text, index1Tree) &&
           ReadIndex(stream, version, index2Text, index2Tree) && ReadShortText(stream, comment);
}

// --- DO loop ---

int32_t CCADPBloccoDO::Execute(RunRecord& run) {
    int32_t result = 0;
    if (Prologue(run, true, true, result)) return result;
    if (!run.module) return kRunSimboloNonTrovato;
    RecordModulo& module = *run.module;
    VoceVariabile* entry = nullptr;
    uint8_t* value = nullptr;
    if (!FindVariable(module, varCode, entry, value, kAccessoLettura)) return kRunSimboloNonTrovato;
    // The counter is an int32 element: a variable of another type cannot hold it.
    if (entry->tipo != kVariabileIntera && entry->tipo != kVariabileLogica) return kRunTipiIncompatibili;
    // Fixed for the whole loop, while the address of the variable is looked up afresh at each
    // access.
    const int32_t element = LoopElement(*entry);
    int32_t start = 0, end = 0, step = 0;
    if (const int32_t error = EvaluateInt(startTree.get(), module, start)) return error;
    if (const int32_t error = EvaluateInt(endTree.get(), module, end)) return error;
    if (const int32_t error = EvaluateInt(stepTree.get(), module, step)) return error;
    // A loop that counts up by nothing or downward would never reach its end.
    if (step <= 0 && start <= end) return kRunOverflowIntero;

    // The body may change the variable table's stores: every access looks the variable up again.
    auto store = [&](int64_t v) {
        if (!FindVariable(module, varCode, entry, value, kAccessoScrittura)) return false;
        const auto word = static_cast<int32_t>(v);
        std::memcpy(value + 4 * static_cast<size_t>(element), &word, 4);
        return true;
    };
    // Counted in 64 bits, so that a loop ending at the largest int32 ends.
    int64_t v = start;
    // The counter value of the last pass whose body ended with 0; the final store puts it back
    // into the variable.
    int64_t last = 0;
    if (!store(v)) return kRunSimboloNonTrovato;
    while (v <= end) {
        if (!store(v)) return kRunSimboloNonTrovato;
        // Looked at before each pass, so that a loop with an empty body can be interrupted too.
        if (!frame && EscapeWaiting()) return kRunInterrotto;
        // The codes of CYCLE and EXIT are used up here, so they act on the innermost loop. Any
        // other nonzero code goes up to the caller at once, without the final store.
        const int32_t body = ExecuteChildren(run);
        if (body == kRunCycle) {
            // Goes on from v and not from the variable, so a value the body gave the counter
            // before CYCLE is overwritten by the next store.
            v += step;
            continue;
        }
        if (body == kRunExit) break;
        if (body != 0) return body;
        // Read back because the body may have assigned the counter: if a pass sets it to 8 and
        // step is 2, the next value is 10.
        if (!FindVariable(module, varCode, entry, value, kAccessoLettura)) return kRunSimboloNonTrovato;
        int32_t current = 0;
        std::memcpy(&current, value + 4 * static_cast<size_t>(element), 4);
        if (RunViewValue(module, kGRCValoreStop) != 0) return kRunInterrotto;
        last = current;
        // From 2147483647 with step 1 this gives 2147483648, which is above any end. The loop test
        // comes before the store, so that value is not cut down to 32 bits.
        v = static_cast<int64_t>(current) + step;
    }
    return store(last) ? kRunOk : kRunSimboloNonTrovato;
}

// The base class call adds the uses in the blocks of the body; CountVarUses has to cover the same
// ground.
void CCADPBloccoDO::UpdateVarCounters(RecordModulo& module, bool add) {
    UpdateVariableUse(module, varCode, add);
    UpdateTree(startTree, module, add);
    UpdateTree(endTree, module, add);
    UpdateTree(stepTree, module, add);
    CCADPNode::UpdateVarCounters(module, add);
}

void CCADPBloccoDO::CountVarUses(VoceVariabile* entries, int32_t count) const {
    CountVariableUse(entries, count, varCode);
    CountTree(startTree, entries, count);
    CountTree(endTree, entries, count);
    CountTree(stepTree, entries, count);
    CCADPNode::CountVarUses(entries, count);
}

int32_t CCADPBloccoDO::GetStoreSize() const {
    // The children are part of this size, although SaveData below writes just the loop's own
    // fields. The 8 bytes are the flags and the variable code.
    return ChildrenStoreSize() + 8 + TextAndTreeSize(startText, startTree) +
           TextAndTreeSize(endText, endTree) + TextAndTreeSize(stepText, stepTree) + ShortTextSize(comment);
}

void CCADPBloccoDO::SaveData(NodeOutStream& stream) const {
    stream.WriteInt(flags);
    stream.WriteInt(varCode);
    WriteTextAndTree(stream, startText, startTree);
    WriteTextAndTree(stream, endText, endTree);
    WriteTextAndTree(stream, stepText, stepTree);
    WriteShortText(stream, comment);
}

bool CCADPBloccoDO::LoadData(NodeInStream& stream, int32_t version) {
    // Cleared before any read, so that a load that fails early does not leave old trees beside new
    // texts.
    startTree.reset();
    endTree.reset();
    stepTree.reset();
    return ReadNodeFlags(stream, version, flags) && stream.ReadInt(varCode) &&
           ReadTextAndTree(stream, version, startText, startTree) &&
           ReadTextAndTree(stream, version, endText, endTree) &&
           ReadTextAndTree(stream, version, stepText, stepTree) && ReadShortText(stream, comment);
}

// --- EXIT and CYCLE ---

int32_t CCADPBreakDO::Execute(RunRecord& run) {
    int32_t result = 0;
    if (Prologue(run, true, false, result)) return result;
    return kRunExit;
}

// Travels up in the same way as the code of EXIT, but makes the loop go on with its next value.
int32_t CCADPCycleDO::Execute(RunRecord& run) {
    int32_t result = 0;
    if (Prologue(run, true, false, result)) return result;
    return kRunCycle;
}

// --- IF, ELSE IF, ELSE ---

int32_t CCADPIfThen::EvaluateCondition(RunRecord& run, bool& holds) const {
    holds = false;
    if (!run.module) return kRunSimboloNonTrovato;
    int32_t type = 0;
    EvalFnParam value;
    if (const int32_t error = EvaluateExpression(exprTree.get(), *run.module, type, value)) return error;
    // Stricter than EvaluateInt: a real is refused here and not truncated, so 0.5 is an error and
    // does not count as false.
    if (type != kTipoIntero && type != kTipoLogico) return kRunTipiIncompatibili;
    holds = value.intValue != 0;
    return kRunOk;
}

// Counts the condition and, through the base class, the blocks inside the branch.
void CCADPIfThen::UpdateVarCounters(RecordModulo& module, bool add) {
    UpdateTree(exprTree, module, add);
    CCADPNode::UpdateVarCounters(module, add);
}

void CCADPIfThen::CountVarUses(VoceVariabile* entries, int32_t count) const {
    CountTree(exprTree, entries, count);
    CCADPNode::CountVarUses(entries, count);
}

int32_t CCADPIfThen::GetStoreSize() const {
    return ChildrenStoreSize() + ConditionSize(exprText, exprTree, comment);
}

void CCADPIfThen::SaveData(NodeOutStream& stream) const {
    WriteCondition(stream, flags, exprText, exprTree, comment);
}

bool CCADPIfThen::LoadData(NodeInStream& stream, int32_t version) {
    return ReadCondition(stream, version, flags, exprText, exprTree, comment);
}

// Returns 1 to allow the deletion and 0 to refuse it. With an ELSE IF between the IF and the ELSE
// the list has at least 4 entries, and the IF may go.
int32_t CCADPIfThen::CanDelete() const {
    // An IF whose list holds only it, an ELSE and the end block would leave the ELSE alone.
    if (parent && parent->children.size() == 3 && parent->children[1]->GetKind() == kNodoElse) return 0;
    return 1;
}

int32_t CCADPElseIfThen::CanDropBefore(const CCADPNodeArray& dragged) const {
    return DropOfKind(this, dragged, kNodoElseIf);
}

// An ELSE IF is accepted, so a new condition can be put in front of the closing ELSE.
int32_t CCADPElse::CanDropBefore(const CCADPNodeArray& dragged) const {
    return DropOfKind(this, dragged, kNodoElseIf);
}

// --- selector and case ---

int32_t CCADPSelettore::Execute(RunRecord& run) {
    int32_t result = 0;
    if (Prologue(run, true, true, result)) return result;
    if (!run.module) return kRunSimboloNonTrovato;
    int32_t chosen = 0;
    if (const int32_t error = EvaluateInt(exprTree.get(), *run.module, chosen)) return error;
    CCADPCase* fallback = nullptr;
    // The last child is left out, as it is the block's end. Writing k + 1 < size also keeps an
    // empty list out of the loop, where size - 1 would wrap round to a huge number.
    for (size_t k = 0; k + 1 < children.size(); ++k) {
        if (children[k]->GetKind() != kNodoCase) continue;
        auto* option = static_cast<CCADPCase*>(children[k]);
        if (std::find(option->values.begin(), option->values.end(), chosen) != option->values.end())
            return option->Execute(run);
        // Only remembered, because a case further down may still match. If several cases have no
        // values, the last of them is used.
        if (option->values.empty()) fallback = option;
    }
    return fallback ? fallback->Execute(run) : kRunOk;
}

// Uses the same test as Execute: a case with an empty value list is the default, and the closing
// child is not looked at.
int32_t CCADPSelettore::HasDefaultCase() const {
    for (size_t k = 0; k + 1 < children.size(); ++k)
        if (children[k]->GetKind() == kNodoCase && static_cast<const CCADPCase*>(children[k])->values.empty())
            return 1;
    return 0;
}

void CCADPSelettore::UpdateVarCounters(RecordModulo& module, bool add) {
    UpdateTree(exprTree, module, add);
    CCADPNode::UpdateVarCounters(module, add);
}

void CCADPSelettore::CountVarUses(VoceVariabile* entries, int32_t count) const {
    CountTree(exprTree, entries, count);
    CCADPNode::CountVarUses(entries, count);
}

int32_t CCADPSelettore::GetStoreSize() const {
    return ChildrenStoreSize() + ConditionSize(exprText, exprTree, comment);
}

void CCADPSelettore::SaveData(NodeOutStream& stream) const {
    WriteCondition(stream, flags, exprText, exprTree, comment);
}

bool CCADPSelettore::LoadData(NodeInStream& stream, int32_t version) {
    return ReadCondition(stream, version, flags, exprText, exprTree, comment);
}

// Does not test its values, since the selector has already chosen it. The result of the children
// is returned as it is, which lets EXIT, CYCLE and errors pass through.
int32_t CCADPCase::Execute(RunRecord& run) {
    int32_t result = 0;
    if (Prologue(run, true, false, result)) return result;
    return ExecuteChildren(run);
}

int32_t CCADPCase::GetStoreSize() const {
    // The 8 bytes are the flags and the number of values, so three values take 8 + 12 = 20 bytes
    // before the comment.
    return ChildrenStoreSize() + 8 + 4 * static_cast<int32_t>(values.size()) + ShortTextSize(comment);
}

void CCADPCase::SaveData(NodeOutStream& stream) const {
    stream.WriteInt(flags);
    stream.WriteInt(static_cast<int32_t>(values.size()));
    for (int32_t value : values)
        stream.WriteInt(value);
    WriteShortText(stream, comment);
}

bool CCADPCase::LoadData(NodeInStream& stream, int32_t version) {
    int32_t count = 0;
    if (!ReadNodeFlags(stream, version, flags) || !stream.ReadInt(count)) return false;
    // Tested before the allocation, so a damaged count cannot ask for a huge list: with 400 bytes
    // left, more than 100 values are refused. The negative test must come first, because the cast
    // would turn -1 into a very large number.
    if (count < 0 || static_cast<size_t>(count) > stream.Remaining() / 4) return false;
    values.assign(static_cast<size_t>(count), 0);
    for (int32_t& value : values)
        if (!stream.ReadInt(value)) return false;
    return ReadShortText(stream, comment);
}

int32_t CCADPCase::CanDropBefore(const CCADPNodeArray& dragged) const {
    return DropOfKind(this, dragged, kNodoCase);
}

// --- factory ---

// ---- Code texts -------------------------------------------------------------------------------

namespace {

// Asked anew for each text, so the texts follow the language in force at that moment.
bool Fortran() {
    return ProcedureLanguage() == kLinguaggioFortran;
}

} // namespace

std::string CCADPAssegnazione::GetCodeText() const {
    std::string text = CodeVariableName(FrameModule(), varCode);
    if (!index1Text.empty()) {
        text += '[' + DisplayText(index1Text);
        if (!index2Text.empty()) text += ',' + DisplayText(index2Text);
        text += ']';
    }
    text += " = " + DisplayText(valueText);
    return WithCommentSuffix(std::move(text), comment);
}

std::string CCADPBloccoDO::GetCodeText() const {
    const std::string name = CodeVariableName(FrameModule(), varCode);
    const std::string start = DisplayText(startText);
    const std::string end = DisplayText(endText);
    const std::string step = DisplayText(stepText);
    std::string text = Fortran() ? "DO " + name + '=' + start + ',' + end + ',' + step
                                 : "for (" + name + '=' + start + "; " + name + "<=" + end + "; " + name + '=' +
                                       name + '+' + step + ") {";
    return WithCommentSuffix(std::move(text), comment);
}

std::string CCADPBreakDO::GetCodeText() const {
    return Fortran() ? "EXIT" : "break";
}

std::string CCADPCycleDO::GetCodeText() const {
    return Fortran() ? "CYCLE" : "continue";
}

std::string CCADPIfThen::GetCodeText() const {
    const std::string condition = DisplayText(exprText);
    // The kind is asked at run time, so this one method serves both the IF and the ELSE IF.
    const bool elseIf = GetKind() == kNodoElseIf;
    std::string text = Fortran() ? (elseIf ? "ELSE IF (" : "IF (") + condition + ')'
                                 : (elseIf ? "else if (" : "if (") + condition + ") {";
    return WithCommentSuffix(std::move(text), comment);
}

std::string CCADPElse::GetCodeText() const {
    return Fortran() ? "ELSE" : "else";
}

std::string CCADPSelettore::GetCodeText() const {
    const std::string expression = DisplayText(exprText);
    std::string text = Fortran() ? "SELECT CASE (" + expression + ')' : "switch (" + expression + ") {";
    return WithCommentSuffix(std::move(text), comment);
}

std::string CCADPCase::GetCodeText() const {
    std::string text;
    // An empty list is the default case here as well, in step with CCADPSelettore::Execute.
    if (values.empty()) {
        text = Fortran() ? "CASE DEFAULT" : "default: {";
    } else {
        std::string list;
        // The separator goes before every value but the first, so 1 and 2 become "CASE (1, 2)" or
        // "case 1, 2: {".
        for (size_t k = 0; k < values.size(); ++k)
            list += (k ? ", " : "") + std::to_string(values[k]);
        text = Fortran() ? "CASE (" + list + ')' : "case " + list + ": {";
    }
    return WithCommentSuffix(std::move(text), comment);
}

std::string CCADPFineBlocco::GetCodeText() const {
    // The wording depends on the block being closed, so the parent's kind is passed, or -1 for a
    // node that has no parent.
    return EndBlockCodeText(parent ? parent->GetKind() : -1);
}

// Makes an empty node of the given kind, owned by the caller; its fields are filled in later, for
// example by LoadData. newNumber is handed on to the constructor unchanged.
std::unique_ptr<CCADPNode> CreateNode(int32_t kind, bool newNumber) {
    switch (kind) {
    case kNodoAssegnazione:
        return std::make_unique<CCADPAssegnazione>(newNumber);
    case kNodoDO:
        return std::make_unique<CCADPBloccoDO>(newNumber);
    case kNodoElseIf:
        return std::make_unique<CCADPElseIfThen>(newNumber);
    case kNodoIf:
        return std::make_unique<CCADPIfThen>(newNumber);
    case kNodoElse:
        return std::make_unique<CCADPElse>(newNumber);
    case kNodoSelettore:
        return std::make_unique<CCADPSelettore>(newNumber);
    case kNodoCase:
        return std::make_unique<CCADPCase>(newNumber);
    case kNodoDisegno:
        return std::make_unique<CCADPDisegno>(newNumber);
    case kNodoBreakDO:
        return std::make_unique<CCADPBreakDO>(newNumber);
    case kNodoCycleDO:
        return std::make_unique<CCADPCycleDO>(newNumber);
    case kNodoFineBlocco:
        return std::make_unique<CCADPFineBlocco>(newNumber);
    default:
        // Every kind not listed above goes to the factory of the input and output blocks, so a new
        // computing block needs its own case here.
        return CreateIONode(kind, newNumber);
    }
}
