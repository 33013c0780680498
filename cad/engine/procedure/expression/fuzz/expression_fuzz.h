// The properties the expression fuzzers check, shared with the test that replays their finds:
// any text parses or fails with a syntax error, a parsed tree evaluates and survives a store and
// read unchanged; any bytes are read as a tree or refused, and a tree read writes itself back
// in as many bytes, then the same bytes at every further round.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cad/engine/procedure/expression/evaluation.h"
#include "cad/engine/procedure/expression/parser.h"
#include "cad/engine/procedure/expression/tests/expression_module.h"
#include "cad/engine/procedure/expression/tree_stream.h"

namespace expression_fuzz {

inline expression_test::ExpressionModule& Module() {
    static expression_test::ExpressionModule module;
    return module;
}

inline void Require(bool condition) {
    if (!condition) std::abort();
}

inline std::vector<uint8_t> Store(const CCADBinaryNode& node) {
    NodeOutStream out;
    node.Write(out);
    Require(node.GetStoreSize() == static_cast<int32_t>(out.Bytes().size()));
    return out.Bytes();
}

inline bool SameValue(int32_t type, const EvalFnParam& a, const EvalFnParam& b) {
    if (type == kTipoReale)
        return a.realValue == b.realValue || (std::isnan(a.realValue) && std::isnan(b.realValue));
    if (type == kTipoStringa) return a.text == b.text;
    return a.intValue == b.intValue;
}

// Stores the tree, reads it back with today's version and checks that it writes the same bytes
// and evaluates alike.
inline void CheckRoundTrip(const CCADBinaryNode& tree) {
    RecordModulo& module = *Module().module;
    const std::vector<uint8_t> bytes = Store(tree);
    NodeInStream in(bytes.data(), bytes.size());
    CCADBinaryNode back;
    Require(back.Read(in, kNodeStreamVersion) && in.Remaining() == 0);
    Require(Store(back) == bytes);
    int32_t t1 = 0, t2 = 0;
    EvalFnParam v1, v2;
    const int32_t e1 = EvaluateExpression(&tree, module, t1, v1);
    const int32_t e2 = EvaluateExpression(&back, module, t2, v2);
    Require(e1 == e2);
    if (e1 == 0) Require(t1 == t2 && SameValue(t1, v1, v2) && v1.text.size() <= kMaxTextValue);
}

inline void CheckParsedText(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::unique_ptr<CCADBinaryNode> root;
    ExprParser parser;
    const int32_t error = parser.Parse(text, root, *Module().module);
    Require(parser.errorPos >= 0 && static_cast<size_t>(parser.errorPos) <= size);
    if (error != 0) {
        Require(error <= -1 && error >= -14);
        return;
    }
    Require(root != nullptr && TreeDepth(root.get()) <= kMaxExpressionDepth);
    std::vector<int32_t> offsets, identifiers;
    root->CollectIdentifiers(offsets, identifiers);
    for (int32_t offset : offsets)
        Require(offset >= 0 && static_cast<size_t>(offset) < size);
    CheckRoundTrip(*root);
}

// The first byte chooses the stream version (before or since the two-text search).
inline void CheckStoredTree(const uint8_t* data, size_t size) {
    if (size < 1) return;
    const int32_t version = data[0] & 1 ? kNodeStreamVersion : kFindStringTwoArgumentsVersion - 1;
    NodeInStream in(data + 1, size - 1);
    CCADBinaryNode tree;
    if (!tree.Read(in, version)) return;
    Require(TreeDepth(&tree) <= kMaxExpressionDepth);
    // Written again the tree takes as many bytes as it was read from; only the presence words of
    // right operands, any non-zero value when read, become 1.
    if (version == kNodeStreamVersion) Require(Store(tree).size() == in.Position());
    CheckRoundTrip(tree);
}

} // namespace expression_fuzz
