// Expression trees: one node per operator, constant, variable reference or function call, with
// the walks the blocks need over a tree (constant test, use counters of the module's variables,
// identifiers and variable codes named by the tree) and its stored stream form.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct RecordModulo;
struct VoceVariabile;
class NodeInStream;
class NodeOutStream;

// Deepest tree (nodes on one path from the root) that is parsed, read, evaluated or written;
// the walks are recursive and this bound keeps any input from exhausting the stack.
inline constexpr int32_t kMaxExpressionDepth = 256;

struct CCADBinaryNode;
// The argument or index expressions of a node; the list owns its nodes.
using CCADArgumentList = std::vector<std::unique_ptr<CCADBinaryNode>>;

struct CCADBinaryNode {
    std::unique_ptr<CCADBinaryNode> left;  // operand of a prefix operator, left of a binary one
    std::unique_ptr<CCADBinaryNode> right; // right operand of a binary operator
    int32_t kind = 0;                      // 0 operator, 1 constant, 2 variable, 3 function
    int32_t type = 0;                      // value type of constants, variables and calls
    int32_t op = 0;                        // operator id
    double realValue = 0;                  // real constants
    int32_t intValue = 0;                  // integer and logical constants; text offset of an identifier
    std::u16string text;                   // text constants, escape backslashes still in place
    int32_t varCode = 0;                   // variable references
    int32_t fnIndex = 0;                   // function calls: position in the function table
    CCADArgumentList args;                 // indexes of a variable reference, arguments of a call

    // The static type: that of a constant, variable or call; logical for not, the comparisons,
    // and, or; otherwise the larger type of the operands.
    int32_t GetType() const;
    // Makes the node a call of function pos found at text offset, taking over the arguments
    // (the list is left empty). ABS, MIN, MAX, CEIL and FLOOR with no real argument are integer.
    void InitFunction(int32_t pos, int32_t offset, CCADArgumentList& list);

    // 1 when the tree names no variable.
    int32_t IsConstant() const;
    // Raises (true) or lowers the use counter of every variable the tree names.
    void UpdateVarCounters(RecordModulo& module, bool raise) const;
    // Adds 1 to the counter of the first entry whose code each variable reference names.
    void CountVarUses(VoceVariabile* entries, int32_t count) const;
    // The text offset and code (minus position minus 2 for a function) of every identifier, in
    // the order they stand in the text.
    void CollectIdentifiers(std::vector<int32_t>& offsets, std::vector<int32_t>& identifiers) const;
    // The code of every variable reference (indexes first, arguments from the last).
    void CollectVarCodes(std::vector<int32_t>& codes) const;

    // Stream form. Write appends the tree; GetStoreSize is the number of bytes it writes.
    void Write(NodeOutStream& stream) const;
    int32_t GetStoreSize() const;
    // Fills this empty node from the stream as stored by a writer of the given version; false
    // (the node holds a partial tree for the caller to drop) on a short or malformed stream.
    bool Read(NodeInStream& stream, int32_t version);

    // Frees node and its whole tree.
    static void Free(CCADBinaryNode* node) { delete node; }
};

// The number of nodes on the longest path of the tree, counted no further than limit + 1.
int32_t TreeDepth(const CCADBinaryNode* node, int32_t limit = kMaxExpressionDepth);
