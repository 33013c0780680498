// Evaluation of operators, constants and variable references. Integer arithmetic is done in
// unsigned 32 bits so that it wraps as two's complement without undefined behaviour.
#include "cad/engine/procedure/expression/evaluation.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "cad/engine/database/box.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/variables.h"
#include "cad/engine/procedure/expression/binary_node.h"
#include "cad/engine/procedure/expression/builtin_functions.h"
#include "cad/engine/procedure/expression/function_table.h"
#include "platform/core/whole_chars.h"

namespace {

// A tree deeper than the parser and the reader let through can only be built by hand; it is
// refused before the recursion could exhaust the stack.
constexpr int32_t kRunTroppoProfondo = kRunMemoriaEsaurita;

// Walks an expression tree recursively and produces a type code together with a value, stopping at
// the first run-time error. EvaluateExpression and EvaluateIndex enter at depth 1; Evaluate guards
// each node, EvaluateNode picks the handler for its kind, and the handlers call Evaluate again for
// operands, arguments and indexes. Operands are computed in their own types first and brought to a
// common one by ConvertValue afterwards. The type code says which member of EvalFnParam counts,
// and both are meaningful only when the returned error is 0.
bool IsValueType(int32_t t) {
    return t == kTipoIntero || t == kTipoLogico || t == kTipoReale || t == kTipoStringa;
}

// Truncates a real toward zero into an int32; false when it is no number or out of range.
bool TruncateToInt(double x, int32_t& out) {
    // Written as a negated test so that NaN, which fails each comparison, is refused too. The open
    // bounds let through what truncates into range: 2147483647.9 becomes 2147483647. The check
    // must precede the cast, which is undefined out of range.
    if (!(x > -2147483649.0 && x < 2147483648.0)) return false;
    out = static_cast<int32_t>(x);
    return true;
}

// Declared ahead because the handlers below and this function call one another; each handler
// passes depth + 1 for its children.
int32_t Evaluate(const CCADBinaryNode* node, RecordModulo& module, int32_t& type, EvalFnParam& value,
                 int32_t depth);

// Resolves the stored escapes: backslash-quote becomes a quote, then backslash-backslash one
// backslash.
std::u16string Unescape(const std::u16string& stored) {
    std::u16string quotes;
    for (size_t i = 0; i < stored.size(); ++i) {
        // Skips only the backslash; the quote itself is copied on the next pass of the loop. A
        // backslash at the very end has no successor and is kept.
        if (stored[i] == u'\\' && i + 1 < stored.size() && stored[i + 1] == u'"') continue;
        quotes.push_back(stored[i]);
    }
    std::u16string out;
    for (size_t i = 0; i < quotes.size(); ++i) {
        out.push_back(quotes[i]);
        // The first backslash of a pair has just been copied, so the second is stepped over. Two
        // backslashes become one, and four become two.
        if (quotes[i] == u'\\' && i + 1 < quotes.size() && quotes[i + 1] == u'\\') ++i;
    }
    return out;
}

// Returns 1 or 0, the integer form of a logical value. Both operands must already be in class cls,
// since only that class's member is read.
int32_t CompareValues(int32_t op, const EvalFnParam& a, const EvalFnParam& b, int32_t cls) {
    int c = 0;
    if (cls == kTipoReale) {
        const double x = a.realValue, y = b.realValue;
        switch (op) {
        case kOpMinore:
            return x < y;
        case kOpMaggiore:
            return x > y;
        case kOpMinoreUguale:
            return x <= y;
        case kOpMaggioreUguale:
            return x >= y;
        case kOpUguale:
            return x == y;
        default:
            return x != y;
        }
    }
    if (cls == kTipoStringa) {
        // Texts are ordered by the numeric value of their units, so case matters and Z comes
        // before a.
        c = a.text.compare(b.text) < 0 ? -1 : (a.text == b.text ? 0 : 1);
    } else {
        c = a.intValue < b.intValue ? -1 : (a.intValue == b.intValue ? 0 : 1);
    }
    switch (op) {
    case kOpMinore:
        return c < 0;
    case kOpMaggiore:
        return c > 0;
    case kOpMinoreUguale:
        return c <= 0;
    case kOpMaggioreUguale:
        return c >= 0;
    case kOpUguale:
        return c == 0;
    default:
        return c != 0;
    }
}

// Leaves the result in a, which is also the left or only operand; a sign uses a alone. Both
// operands must already have type t.
int32_t Arithmetic(int32_t op, int32_t t, EvalFnParam& a, const EvalFnParam& b, bool hasRight) {
    if (t == kTipoIntero || t == kTipoLogico) {
        const uint32_t x = static_cast<uint32_t>(a.intValue), y = static_cast<uint32_t>(b.intValue);
        uint32_t r = x;
        switch (op) {
        case kOpPiu:
            break;
        case kOpMeno:
            // Negating in unsigned arithmetic lets the lowest int32 map to itself without
            // overflow.
            r = 0u - x;
            break;
        case kOpPer:
            r = x * y;
            break;
        case kOpSomma:
            // 2147483647 + 1 wraps to -2147483648 once cast back; no error is raised for integer
            // sums, differences and products.
            r = x + y;
            break;
        case kOpDifferenza:
            r = x - y;
            break;
        default: // divide
            if (b.intValue == 0) return kRunDivisioneZero;
            // The one quotient that does not fit: 2147483648 is past the largest int32. Other
            // quotients truncate toward zero, so -7 / 2 is -3.
            if (a.intValue == INT32_MIN && b.intValue == -1) return kRunOverflowIntero;
            r = static_cast<uint32_t>(a.intValue / b.intValue);
            break;
        }
        a.intValue = static_cast<int32_t>(r);
        return kRunOk;
    }
    if (t == kTipoReale) {
        const double x = a.realValue, y = b.realValue;
        switch (op) {
        case kOpPiu:
            break;
        case kOpMeno:
            a.realValue = -x;
            break;
        case kOpPer:
            a.realValue = x * y;
            break;
        case kOpSomma:
            a.realValue = x + y;
            break;
        case kOpDifferenza:
            a.realValue = x - y;
            break;
        default:
            // Matches negative zero as well. A quotient too large for a double becomes infinity
            // here and is turned into an error by Evaluate.
            if (y == 0.0) return kRunDivisioneZero;
            a.realValue = x / y;
            break;
        }
        return kRunOk;
    }
    if (t == kTipoStringa && op == kOpSomma && hasRight) {
        a.text += b.text;
        // The joined text is cut back to the longest text value at a character boundary; no error
        // tells that something was lost.
        a.text.resize(platform::WholeCharsPrefix(a.text, kMaxTextValue));
        return kRunOk;
    }
    // A sign or a product of texts (only a damaged stored tree holds one).
    return kRunTipiIncompatibili;
}

int32_t EvaluateOperator(const CCADBinaryNode& node, RecordModulo& module, int32_t& type, EvalFnParam& value,
                         int32_t depth) {
    // The operand of a prefix operator hangs on the left, so a node without a left child is
    // refused whatever its operator.
    if (!node.left) return kRunTipiIncompatibili;
    int32_t lt = 0, rt = 0;
    EvalFnParam right;
    int32_t error = Evaluate(node.left.get(), module, lt, value, depth + 1);
    if (error) return error;
    const bool hasRight = node.right != nullptr;
    if (hasRight) {
        // The right side is evaluated before the operator is looked at, so AND and OR do not
        // short-circuit: an error on the right ends the evaluation even if the left side decides
        // the result.
        error = Evaluate(node.right.get(), module, rt, right, depth + 1);
        if (error) return error;
    } else if (!IsPrefixOperator(node.op)) {
        return kRunTipiIncompatibili;
    }
    switch (node.op) {
    case kOpPotenza: {
        type = kTipoReale;
        if ((error = ConvertValue(value, lt, kTipoReale)) || (error = ConvertValue(right, rt, kTipoReale)))
            return error;
        const double base = value.realValue, exponent = right.realValue;
        double whole = 0;
        const double fraction = std::modf(exponent, &whole);
        // A negative base is allowed only with a whole exponent: -2 to the power 3 gives -8, while
        // -8 to the power 0.5 has no real result.
        if (base < 0 && fraction != 0) return kRunPotenzaDominio;
        // Zero to the power zero is refused too, though std::pow would return 1 for it.
        if (base == 0 && exponent <= 0) return kRunPotenzaSingolare;
        value.realValue = std::pow(base, exponent);
        return kRunOk;
    }
    case kOpNot:
    case kOpAnd:
    case kOpOr: {
        type = kTipoLogico;
        // Integers pass as logical values unchanged, so the tests below look for nonzero rather
        // than 1. Reals and texts are refused.
        if ((error = ConvertValue(value, lt, kTipoLogico))) return error;
        if (node.op == kOpNot) {
            value.intValue = value.intValue == 0 ? 1 : 0;
            return kRunOk;
        }
        if ((error = ConvertValue(right, rt, kTipoLogico))) return error;
        if (node.op == kOpAnd)
            value.intValue = value.intValue != 0 && right.intValue != 0 ? 1 : 0;
        else
            value.intValue = value.intValue == 0 && right.intValue == 0 ? 0 : 1;
        return kRunOk;
    }
    case kOpMinore:
    case kOpMaggiore:
    case kOpMinoreUguale:
    case kOpMaggioreUguale:
    case kOpUguale:
    case kOpDiverso: {
        type = kTipoLogico;
        // Logical is ranked 0, below integer, so that type codes can be compared as ranks; two
        // logical operands are then compared as integers through the lower limit in cls.
        const int32_t lc = lt == kTipoLogico ? 0 : lt, rc = rt == kTipoLogico ? 0 : rt;
        const int32_t cls = std::max({lc, rc, static_cast<int32_t>(kTipoIntero)});
        int32_t conversion = 0;
        // Only the lower-ranked side is converted. For 3 < 3.5 the left becomes 3.0 and the result
        // is 1; a number against a text fails in ConvertValue.
        if (lc < rc)
            conversion = ConvertValue(value, lt, rt);
        else if (rc < lc)
            conversion = ConvertValue(right, rt, lt);
        const int32_t result = CompareValues(node.op, value, right, cls);
        // The operands are cleared out of value before the logical result goes in. After a failed
        // conversion the result means nothing, and the returned error says so.
        value = EvalFnParam{};
        value.intValue = result;
        return conversion;
    }
    default: {
        // The larger type code wins, as integer 13 lies below real 34 and text 42: 2 + 0.5 is
        // computed in reals, while adding a number to a text fails in the conversion.
        type = std::max(lt, hasRight ? rt : 0);
        if ((error = ConvertValue(value, lt, type))) return error;
        if (hasRight && (error = ConvertValue(right, rt, type))) return error;
        return Arithmetic(node.op, type, value, right, hasRight);
    }
    }
}

int32_t IndexValue(const CCADBinaryNode* index, RecordModulo& module, const VoceVariabile& entry, int32_t n,
                   int32_t& out, int32_t depth) {
    out = 0;
    // An index must be present exactly when the variable has that dimension. For a one-dimensional
    // array n = 1 needs one and n = 2 must have none; a plain variable accepts neither.
    if ((index != nullptr) != (n <= entry.dimensioni)) return kRunDichiarazioneArray;
    if (!index) return kRunOk;
    int32_t type = 0;
    EvalFnParam value;
    const int32_t error = Evaluate(index, module, type, value, depth);
    if (error) return error;
    int32_t i = value.intValue;
    if (type == kTipoStringa) return kRunTipiIncompatibili;
    // A real index is truncated toward zero, so 2.9 selects 2. One that does not fit an int32 is
    // reported as out of bounds rather than as an overflow.
    if (type == kTipoReale && !TruncateToInt(value.realValue, i)) return kRunIndiceFuoriLimiti;
    const int32_t low = n == 1 ? entry.inferiore1 : entry.inferiore2;
    const int32_t high = n == 1 ? entry.superiore1 : entry.superiore2;
    // Both bounds belong to the array.
    if (i < low || i > high) return kRunIndiceFuoriLimiti;
    out = i;
    return kRunOk;
}

int32_t EvaluateVariable(const CCADBinaryNode& node, RecordModulo& module, int32_t& type, EvalFnParam& value,
                         int32_t depth) {
    const int32_t pos = node.varCode > 0 ? BoxElementFind(module.variabili, node.varCode) : 0;
    if (pos == 0) return kRunSimboloNonTrovato;
    // The entry is copied, so no pointer into the variables' box is held while the index
    // expressions are evaluated.
    const VoceVariabile entry = *reinterpret_cast<const VoceVariabile*>(BoxElementAt(module.variabili, pos));
    type = entry.tipo;
    int32_t index[2] = {0, 0};
    // Both index places are checked even for a plain variable, which is how a superfluous index is
    // noticed; more than two are refused after the loop.
    for (int32_t n = 1; n <= 2; ++n) {
        const CCADBinaryNode* at =
            static_cast<size_t>(n) <= node.args.size() ? node.args[n - 1].get() : nullptr;
        const int32_t error = IndexValue(at, module, entry, n, index[n - 1], depth + 1);
        if (error) return error;
    }
    if (node.args.size() > 2) return kRunDichiarazioneArray;
    int64_t element = 0;
    // The first index runs fastest. With bounds 1 to 3 and 1 to 4, element (2, 3) is 1 + 2 * 3 =
    // 7. The 64-bit arithmetic keeps differences of extreme bounds from overflowing.
    if (entry.dimensioni >= 1) element = static_cast<int64_t>(index[0]) - entry.inferiore1;
    if (entry.dimensioni >= 2)
        element += (static_cast<int64_t>(index[1]) - entry.inferiore2) *
                   (static_cast<int64_t>(entry.superiore1) - entry.inferiore1 + 1);
    const int64_t size = DimElementoVariabile(entry);
    if (!IsValueType(entry.tipo) || size <= 0) return kRunTipiIncompatibili;
    // The whole element must lie within the stored length: element 7 of 8 bytes needs 64 bytes.
    if (element < 0 || (element + 1) * size > entry.lunghezza) return kRunIndiceFuoriLimiti;
    // Without a current value there is nothing to read, and the variable counts as not
    // initialised.
    const uint8_t* current = ValoreCorrenteVariabile(module, pos);
    if (!current) return kRunNonInizializzata;
    const uint8_t* at = current + element * size;
    value = EvalFnParam{};
    if (entry.tipo == kTipoReale) {
        // Copied bytewise because the position in the value area need not be aligned for a double.
        std::memcpy(&value.realValue, at, 8);
    } else if (entry.tipo == kTipoStringa) {
        for (int64_t i = 0; i < entry.lunghezzaTesto; ++i) {
            char16_t unit;
            std::memcpy(&unit, at + 2 * i, 2);
            // A zero unit ends a shorter text; a text that fills its whole declared length has no
            // terminator and ends with the loop.
            if (unit == 0) break;
            value.text.push_back(unit);
        }
    } else {
        std::memcpy(&value.intValue, at, 4);
    }
    return kRunOk;
}

// Evaluates the arguments in their own types, settles the function's form from them, converts them
// and only then computes.
int32_t EvaluateFunction(const CCADBinaryNode& node, RecordModulo& module, int32_t& type, EvalFnParam& value,
                         int32_t depth) {
    const int32_t pos = node.fnIndex;
    if (pos < 0 || pos >= kNumFunzioni) return kRunSimboloNonTrovato;
    std::vector<int32_t> declared = FunctionArgumentTypes(pos);
    type = kFunctionTable[pos].resultType;
    // The count must match exactly; this is what lets ComputeFunction index its arguments without
    // checking.
    if (node.args.size() != declared.size()) {
        // A search built with its one text finds nothing.
        if (pos == kFunzioneFindString && node.args.size() < declared.size()) {
            // The cleared value holds 0, the same answer FindString gives for an empty search
            // text.
            value = EvalFnParam{};
            return kRunOk;
        }
        return kRunTipiIncompatibili;
    }
    std::vector<EvalFnParam> values(declared.size());
    std::vector<int32_t> actual(declared.size(), 0);
    for (size_t i = 0; i < declared.size(); ++i) {
        const int32_t error = Evaluate(node.args[i].get(), module, actual[i], values[i], depth + 1);
        if (error) return error;
    }
    if (IsIntegerFunction(pos)) {
        const int32_t largest = actual.empty() ? 0 : *std::max_element(actual.begin(), actual.end());
        // With no real or text argument the actual types replace the declared reals, so the
        // conversions below change nothing: MIN(2, 3) stays integer. In MIN(2, 3.5) the declared
        // reals stand and 2 becomes 2.0.
        if (largest < kTipoReale) {
            declared = actual;
            type = kTipoIntero;
        }
    }
    for (size_t i = 0; i < declared.size(); ++i) {
        const int32_t error = ConvertValue(values[i], actual[i], declared[i]);
        if (error) return error;
    }
    return ComputeFunction(pos, type, values, module, value);
}

// Relies on Evaluate having checked that node is not null, so it should be reached only through
// there.
int32_t EvaluateNode(const CCADBinaryNode* node, RecordModulo& module, int32_t& type, EvalFnParam& value,
                     int32_t depth) {
    switch (node->kind) {
    case kNodoCostante:
        type = node->type;
        value = EvalFnParam{};
        if (node->type == kTipoReale)
            value.realValue = node->realValue;
        else if (node->type == kTipoStringa)
            value.text = Unescape(node->text);
        else
            value.intValue = node->intValue;
        return kRunOk;
    case kNodoOperatore:
        return EvaluateOperator(*node, module, type, value, depth);
    case kNodoVariabile:
        return EvaluateVariable(*node, module, type, value, depth);
    case kNodoFunzione:
        return EvaluateFunction(*node, module, type, value, depth);
    default:
        return kRunTipiIncompatibili;
    }
}

// The gate that operands, arguments and indexes pass through, so a missing child or excessive
// depth is caught at each level. The root counts as depth 1.
int32_t Evaluate(const CCADBinaryNode* node, RecordModulo& module, int32_t& type, EvalFnParam& value,
                 int32_t depth) {
    if (!node) return kRunTipiIncompatibili;
    if (depth > kMaxExpressionDepth) return kRunTroppoProfondo;
    const int32_t error = EvaluateNode(node, module, type, value, depth);
    // A real past the range of a double (a constant such as 1e400, an overflowing sum, product,
    // quotient or power, a function's result) stops the run where it arises: carried on as
    // infinity or NaN it would reach variables, objects bound to them and the saved document.
    if (error == kRunOk && type == kTipoReale && !std::isfinite(value.realValue)) return kRunOverflowReale;
    return error;
}

} // namespace

int32_t ConvertValue(EvalFnParam& value, int32_t from, int32_t to) {
    // A type code that is not one of the four value types is accepted without touching the value.
    if (!IsValueType(from) || from == to) return kRunOk;
    switch (from) {
    case kTipoIntero:
    case kTipoLogico:
        // Both types live in intValue and the number is not normalised: an integer 5 taken as
        // logical stays 5.
        if (to == kTipoIntero || to == kTipoLogico) return kRunOk;
        if (to == kTipoReale) {
            // A logical value becomes exactly 1.0 or 0.0 whatever nonzero number it holds, while
            // an integer keeps its amount.
            value.realValue = from == kTipoLogico ? (value.intValue != 0 ? 1.0 : 0.0) : value.intValue;
            return kRunOk;
        }
        return kRunTipiIncompatibili;
    case kTipoReale:
        // 2.9 becomes 2 and -2.9 becomes -2. If the number does not fit, intValue keeps its former
        // content.
        if (to == kTipoIntero)
            return TruncateToInt(value.realValue, value.intValue) ? kRunOk : kRunOverflowIntero;
        return kRunTipiIncompatibili;
    // Only text is left here; it converts to no other type.
    default:
        return kRunTipiIncompatibili;
    }
}

// For callers that already hold the variable's entry. The index expression starts a depth count of
// its own at 1.
int32_t EvaluateIndex(const CCADBinaryNode* index, RecordModulo& module, const VoceVariabile& entry,
                      int32_t n, int32_t& out) {
    return IndexValue(index, module, entry, n, out, 1);
}

int32_t EvaluateExpression(const CCADBinaryNode* node, RecordModulo& module, int32_t& type,
                           EvalFnParam& value) {
    return Evaluate(node, module, type, value, 1);
}
