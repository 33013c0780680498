// A document with one procedure module holding a few variables of every type and shape, for the
// tests and fuzzers of the expression engine, and a compact text of a tree for assertions.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/module_store.h"
#include "cad/engine/database/tests/variable_entry.h"
#include "cad/engine/database/variable_values.h"
#include "cad/engine/database/variables.h"
#include "cad/engine/procedure/expression/binary_node.h"
#include "cad/engine/procedure/expression/function_table.h"
#include "platform/core/codepage.h"

namespace expression_test {

using database_test::VariableEntry;

// The module's variables: i = 7 (integer), x = 2.5 (real), b = true (logical), s = "Ab" (text of
// 20 units), v[1..5] = 10, 20, 30, 40, 50, a[1..3, 1..4] = element number (first index fastest),
// t[0..1] texts "uno", "due", n = -7.
class ExpressionModule {
  public:
    // Builds from the outside in: the document record must exist before CreateDocumento works on
    // it, and InsertNewModulo must set module before Add can pass it to AccessEditVar.
    ExpressionModule() {
        Allocate(document, static_cast<int32_t>(sizeof(RecordDocumento)));
        CreateDocumento(*document);
        InsertNewModulo(*document, module, kModuloProcedura, u"Procedura");
        i = Add(VariableEntry(kVariabileIntera), u"i", Ints({7}));
        x = Add(VariableEntry(kVariabileReale), u"x", Reals({2.5}));
        b = Add(VariableEntry(kVariabileLogica), u"b", Ints({1}));
        s = Add(VariableEntry(kVariabileTesto, 0, 0, 0, 0, 0, 20), u"s", Text(u"Ab", 20));
        v = Add(VariableEntry(kVariabileIntera, 1, 1, 5), u"v", Ints({10, 20, 30, 40, 50}));
        // With the first index fastest, a[2,3] is cell (2-1) + (3-1)*3 = 7 and so holds 7.
        std::vector<int32_t> cells(12);
        for (int32_t k = 0; k < 12; ++k)
            cells[static_cast<size_t>(k)] = k;
        a = Add(VariableEntry(kVariabileIntera, 2, 1, 3, 1, 4), u"a", Ints(cells));
        // The two texts of t lie end to end, 8 units or 16 bytes apiece. Padding the first to its
        // full width is what puts t[1] at byte 16.
        std::vector<uint8_t> texts = Text(u"uno", 8);
        const std::vector<uint8_t> second = Text(u"due", 8);
        texts.insert(texts.end(), second.begin(), second.end());
        t = Add(VariableEntry(kVariabileTesto, 1, 0, 1, 0, 0, 8), u"t", texts);
        n = Add(VariableEntry(kVariabileIntera), u"n", Ints({-7}));
        // Called after the last Add, so that it works on the module with all eight variables in
        // it.
        RicostruisciValoriCorrenti(*module);
    }
    // TerminateDocumento needs the record itself, so it must run before Deallocate takes the
    // memory away.
    ~ExpressionModule() {
        TerminateDocumento(*document);
        Deallocate(document);
    }
    // The destructor deallocates document, so a copy holding the same pointer would free it a
    // second time.
    ExpressionModule(const ExpressionModule&) = delete;
    ExpressionModule& operator=(const ExpressionModule&) = delete;

    // Returns the variable's code, read from the local entry after AccessEditVar has worked on it.
    // The value is cut or padded with zeros to entry.lunghezza, so the buffer handed over has
    // exactly the length the entry states. The name's length is given in bytes, 2 for u"i".
    int32_t Add(VoceVariabile entry, const std::u16string& name, std::vector<uint8_t> value) {
        value.resize(static_cast<size_t>(entry.lunghezza), 0);
        ElementoNomeVariabile element{0, static_cast<int32_t>(name.size() * 2)};
        AccessEditVar(*document, *module, entry, value.data(), element, name.data(), kAccessoAggiungi);
        return entry.codice;
    }

    // An empty vector may have a null data pointer, which memcpy must not get even for zero bytes;
    // hence the test before the copy.
    static std::vector<uint8_t> Ints(const std::vector<int32_t>& values) {
        std::vector<uint8_t> bytes(values.size() * 4);
        if (!bytes.empty()) std::memcpy(bytes.data(), values.data(), bytes.size());
        return bytes;
    }
    static std::vector<uint8_t> Reals(const std::vector<double>& values) {
        std::vector<uint8_t> bytes(values.size() * 8);
        if (!bytes.empty()) std::memcpy(bytes.data(), values.data(), bytes.size());
        return bytes;
    }
    // Makes a fixed field of units * 2 bytes: a shorter text is followed by zeros, a longer one is
    // cut and gets no terminator. Text(u"uno", 8) is 6 bytes of letters and 10 zeros.
    static std::vector<uint8_t> Text(const std::u16string& text, size_t units) {
        std::vector<uint8_t> bytes(units * 2, 0);
        std::memcpy(bytes.data(), text.data(), std::min(units, text.size()) * 2);
        return bytes;
    }

    RecordDocumento* document = nullptr;
    RecordModulo* module = nullptr;
    // Codes returned by Add, not the variables' values. Trees hold the same codes in varCode,
    // which is what the tests compare.
    int32_t i = 0, x = 0, b = 0, s = 0, v = 0, a = 0, t = 0, n = 0;
};

// The tree as text: operators by name with their operands, integers as digits, reals with a
// trailing "r", texts in quotes, variables as "@code[indexes]", calls by function name.
inline std::string TreeText(const CCADBinaryNode* node) {
    if (!node) return "_";
    // Indexed by node->op, so the order must follow the operator numbers: 1 is plus, 7 is add, 16
    // is or.
    static const char* const kOps[] = {"?",      "plus", "minus",    "not", "power", "multiply",
                                       "divide", "add",  "subtract", "lt",  "gt",    "le",
                                       "ge",     "eq",   "ne",       "and", "or"};
    auto list = [](const CCADArgumentList& args) {
        std::string out;
        for (size_t k = 0; k < args.size(); ++k)
            out += (k ? "," : "") + TreeText(args[k].get());
        return out;
    };
    switch (node->kind) {
    case kNodoOperatore:
        // An operator number outside 1 to 16 prints "?" instead of reading past the table. A
        // missing right operand prints nothing, as for a prefix operator, while a missing left one
        // shows as "_".
        return std::string(node->op >= 1 && node->op <= 16 ? kOps[node->op] : "?") + "(" +
               TreeText(node->left.get()) + (node->right ? "," + TreeText(node->right.get()) : "") + ")";
    case kNodoCostante:
        if (node->type == kTipoReale) {
            // to_string writes six decimals. 2.500000 becomes 2.5, and 1000.000000 becomes "1000."
            // and then 1000, the point keeping the zeros before it from being erased. Infinity
            // ends in no zero and comes out as "infr".
            std::string r = std::to_string(node->realValue);
            r.erase(r.find_last_not_of('0') + 1);
            if (!r.empty() && r.back() == '.') r.pop_back();
            return r + "r";
        }
        // No escaping is added here, so a backslash in the output was in the node's text.
        if (node->type == kTipoStringa) return "\"" + platform::Utf16ToAnsi(node->text) + "\"";
        return std::to_string(node->intValue);
    case kNodoVariabile:
        return "@" + std::to_string(node->varCode) + (node->args.empty() ? "" : "[" + list(node->args) + "]");
    case kNodoFunzione:
        return FunctionName(node->fnIndex) + "(" + list(node->args) + ")";
    default:
        return "?";
    }
}

} // namespace expression_test
