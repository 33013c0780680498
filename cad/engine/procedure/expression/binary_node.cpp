// Expression tree nodes: static types, function call set-up and the walks over a tree.
#include "cad/engine/procedure/expression/binary_node.h"

#include <algorithm>

#include "cad/engine/database/box.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/variables.h"
#include "cad/engine/procedure/expression/function_table.h"

namespace {

// The positions of ABS, MIN, MAX, CEIL and FLOOR, which compute in integers when no argument is
// real.
bool IsIntegerCapable(int32_t pos) {
    // Tied to the row order of kFunctionTable: when rows are inserted or moved ahead of these
    // functions, the range has to follow.
    return pos >= 20 && pos <= 24;
}

} // namespace

int32_t CCADBinaryNode::GetType() const {
    if (kind != kNodoOperatore) return type;
    // Relies on the numbering of the operators: every id from kOpMinore upwards yields a logical
    // value.
    if (op == kOpNot || op >= kOpMinore) return kTipoLogico;
    // Type codes are ordered so that the wider type has the larger number: an integer plus a real
    // is real. A missing operand counts as 0.
    int32_t t = left ? left->GetType() : 0;
    if (right) t = std::max(t, right->GetType());
    return t;
}

void CCADBinaryNode::InitFunction(int32_t pos, int32_t offset, CCADArgumentList& list) {
    kind = kNodoFunzione;
    fnIndex = pos;
    intValue = offset;
    type = pos >= 0 && pos < kNumFunzioni ? kFunctionTable[pos].resultType : 0;
    // The argument types are read before the list is moved away. ABS(2) becomes integer, while
    // MIN(1, 2.5) keeps the type from the table.
    if (IsIntegerCapable(pos)) {
        int32_t largest = 0;
        for (const auto& arg : list)
            largest = std::max(largest, arg ? arg->GetType() : 0);
        if (largest < kTipoReale) type = kTipoIntero;
    }
    args = std::move(list);
    // A moved-from vector has no guaranteed content, so the promised empty list is made explicit.
    list.clear();
}

int32_t CCADBinaryNode::IsConstant() const {
    switch (kind) {
    case kNodoCostante:
        return 1;
    case kNodoVariabile:
        return 0;
    case kNodoFunzione:
        // A call without arguments counts as constant; an empty argument slot does not.
        for (const auto& arg : args)
            if (!arg || !arg->IsConstant()) return 0;
        return 1;
    case kNodoOperatore: {
        // A missing left operand counts as constant, so the right one then decides.
        const int32_t l = left ? left->IsConstant() : 1;
        if (l == 1 && right) return right->IsConstant();
        return l;
    }
    default:
        return 0;
    }
}

void CCADBinaryNode::UpdateVarCounters(RecordModulo& module, bool raise) const {
    if (kind == kNodoCostante) return;
    if (kind == kNodoVariabile) {
        // A code the module no longer holds, or a counter with no use left to lower, is passed
        // over: a tree read from a damaged document must not end the program here.
        const int32_t pos = varCode > 0 ? BoxElementFind(module.variabili, varCode) : 0;
        if (pos > 0) {
            const auto* entry = reinterpret_cast<const VoceVariabile*>(BoxElementAt(module.variabili, pos));
            if (raise || entry->contatore >= 1) UpdateCounterVar(module, varCode, raise ? 1 : -1);
        }
    }
    // The walk also goes on below a variable, because its index expressions in args may name
    // further variables. A variable named twice is counted twice.
    if (left) left->UpdateVarCounters(module, raise);
    if (right) right->UpdateVarCounters(module, raise);
    for (const auto& arg : args)
        if (arg) arg->UpdateVarCounters(module, raise);
}

void CCADBinaryNode::CountVarUses(VoceVariabile* entries, int32_t count) const {
    if (kind == kNodoCostante) return;
    if (kind == kNodoVariabile) {
        for (int32_t i = 0; i < count; ++i) {
            if (entries[i].codice == varCode) {
                ++entries[i].contatore;
                // Stops at the first match, so a duplicate code further on gets no count; a code
                // without an entry is passed over.
                break;
            }
        }
    }
    if (left) left->CountVarUses(entries, count);
    if (right) right->CountVarUses(entries, count);
    for (const auto& arg : args)
        if (arg) arg->CountVarUses(entries, count);
}

void CCADBinaryNode::CollectIdentifiers(std::vector<int32_t>& offsets,
                                        std::vector<int32_t>& identifiers) const {
    if (kind == kNodoCostante) return;
    if (kind == kNodoVariabile || kind == kNodoFunzione) {
        offsets.push_back(intValue);
        // Functions map to −2 and below, clear of positive variable codes: position 0 gives −2 and
        // position 20 gives −22. The two vectors grow in step, so equal indexes belong together.
        identifiers.push_back(kind == kNodoVariabile ? varCode : -fnIndex - 2);
    }
    if (left) left->CollectIdentifiers(offsets, identifiers);
    if (right) right->CollectIdentifiers(offsets, identifiers);
    for (const auto& arg : args)
        if (arg) arg->CollectIdentifiers(offsets, identifiers);
}

void CCADBinaryNode::CollectVarCodes(std::vector<int32_t>& codes) const {
    if (kind == kNodoCostante) return;
    if (left) left->CollectVarCodes(codes);
    if (right) right->CollectVarCodes(codes);
    for (auto it = args.rbegin(); it != args.rend(); ++it)
        if (*it) (*it)->CollectVarCodes(codes);
    if (kind == kNodoVariabile) codes.push_back(varCode);
}

int32_t TreeDepth(const CCADBinaryNode* node, int32_t limit) {
    if (!node) return 0;
    // Cuts the recursion off, so even a huge tree costs at most limit + 1 levels. A chain of 1000
    // nodes with limit 256 returns 257; a result above the limit therefore means too deep, not the
    // true depth.
    if (limit <= 0) return 1;
    int32_t deepest =
        std::max(TreeDepth(node->left.get(), limit - 1), TreeDepth(node->right.get(), limit - 1));
    for (const auto& arg : node->args)
        deepest = std::max(deepest, TreeDepth(arg.get(), limit - 1));
    return 1 + deepest;
}
