// Recursive descent over the eight precedence levels of the expression language, with the type
// checks of every operator, argument and index.
#include "cad/engine/procedure/expression/parser.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>

#include "cad/engine/database/module_record.h"
#include "cad/engine/database/variables.h"
#include "cad/engine/procedure/expression/evaluation.h"
#include "cad/engine/procedure/expression/function_table.h"
#include "platform/core/codepage.h"

namespace {

// Counted in UTF-16 units of the literal as typed between the quotes, so an escape such as \" uses
// two of the 255.
constexpr size_t kMaxTextUnits = 255;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
// Digits count as name characters, so ParsePrimary has to test for a number before it tests for a
// name.
bool IsNameChar(char c) {
    return IsDigit(c) || c == '_' || platform::IsAnsiLetter(static_cast<unsigned char>(c));
}
// Logicals count as numbers here, which lets a sum take a logical beside an integer or a real.
bool IsNumeric(int32_t t) {
    return t == kTipoIntero || t == kTipoLogico || t == kTipoReale;
}

// Whether an operator accepts operands of types l and r (r unused for prefix operators).
bool OperandsAccepted(int32_t op, int32_t l, int32_t r) {
    switch (op) {
    case kOpPiu:
    case kOpMeno:
        return l == kTipoIntero || l == kTipoReale;
    case kOpNot:
        return l == kTipoLogico;
    case kOpPotenza:
        return (l == kTipoIntero || l == kTipoReale) && (r == kTipoIntero || r == kTipoReale);
    case kOpPer:
    case kOpDiviso:
    case kOpDifferenza:
        if (l == kTipoStringa || r == kTipoStringa) return false;
        // A logical goes with an integer or another logical but not with a real: 2 * b is accepted
        // and 2.5 * b is not, for a logical b.
        return !((l == kTipoReale && r == kTipoLogico) || (l == kTipoLogico && r == kTipoReale));
    case kOpSomma:
        // Wider than the difference: real plus logical passes, and two texts pass through l == r,
        // which is how texts are joined. A text plus a number fails both tests.
        return (IsNumeric(l) && IsNumeric(r)) || l == r;
    case kOpAnd:
    case kOpOr:
        return l == kTipoLogico && r == kTipoLogico;
    default: // comparisons
        // Both sides need the very same type, so 1 == 1.0 is refused with kErroreTipo although
        // both are numbers.
        return l == r;
    }
}

} // namespace

int32_t SyntaxErrorStringId(int32_t error) {
    switch (error) {
    case kErroreTipo:
        return 770;
    case kErroreParentesiDestra:
        return 772;
    case kErroreQuadraSinistra:
        return 773;
    case kErroreQuadraDestra:
        return 774;
    case kErroreIdentificatore:
        return 775;
    case kErroreOperando:
        return 776;
    case kErroreSintassi:
        return 777;
    case kErroreStringaVuota:
        return 778;
    case kErroreIndice:
        return 779;
    case kErroreVirgola:
        return 780;
    case kErroreApici:
        return 781;
    case kErroreEscape:
        return 782;
    default:
        return 0;
    }
}

// Resets the state first, so one parser can serve several texts. The cursor indexes work_ and
// source_ alike, so upper-casing must keep one byte per byte. A text of blanks alone is not empty:
// it passes the first test and fails in ParseLevel with kErroreOperando.
int32_t ExprParser::Parse(std::string_view source, std::unique_ptr<CCADBinaryNode>& root,
                          RecordModulo& module) {
    work_ = AnsiUpperText(source);
    source_ = std::string(source);
    cursor_ = 0;
    error = 0;
    errorPos = 0;
    module_ = &module;
    depth_ = 0;
    nesting_ = 0;
    root.reset();
    if (source.empty()) {
        error = kErroreStringaVuota;
        return error;
    }
    SkipBlanks();
    ParseLevel(root, kLivelloMassimo);
    SkipBlanks();
    // The descent stops quietly at whatever is not an operator, so leftovers are caught here: "1
    // 2" reads the 1, skips the blank and gives kErroreSintassi with errorPos 2. After an earlier
    // error this call changes nothing.
    if (!AtEnd()) Fail(kErroreSintassi);
    // One byte is one character in the single-byte code page.
    errorPos = static_cast<int32_t>(cursor_);
    return error;
}

void ExprParser::Fail(int32_t code) {
    // The first error stays. Callers can therefore report a failure while they unwind without
    // hiding the cause found deeper down.
    if (error == 0) error = code;
}

void ExprParser::SetDepth(int32_t depth) {
    depth_ = depth;
    if (depth > kMaxExpressionDepth) Fail(kErroreSintassi);
}

void ExprParser::SkipBlanks() {
    while (!AtEnd() && IsBlank(work_[cursor_]))
        ++cursor_;
}

// Gives the first spelling in table order that matches at the position, so within a level a longer
// spelling must stand before one that is its beginning. The test on at keeps compare from throwing
// past the end; a spelling cut off by the end of the text compares unequal.
int32_t ExprParser::OperatorSpellingIndex(size_t at, int32_t level) const {
    const auto& spellings = LevelSpellings(level);
    for (size_t i = 0; i < spellings.size(); ++i) {
        const size_t n = std::strlen(spellings[i].text);
        if (at <= work_.size() && work_.compare(at, n, spellings[i].text) == 0)
            return static_cast<int32_t>(i);
    }
    return -1;
}

bool ExprParser::MatchOperatorLevel(size_t at, int32_t level) const {
    return OperatorSpellingIndex(at, level) >= 0;
}

// ParseNumber asks this to tell a decimal point from the point that opens a FORTRAN operator.
bool ExprParser::MatchAnyLevel(size_t at) const {
    for (int32_t level = 0; level <= kLivelloMassimo; ++level)
        if (MatchOperatorLevel(at, level)) return true;
    return false;
}

// A missing operand counts as type 0, which is what a prefix operator passes for its right side.
// Call it once the operands are in place, since their types come from the nodes below.
void ExprParser::CheckOperator(const CCADBinaryNode& node) {
    const int32_t l = node.left ? node.left->GetType() : 0;
    const int32_t r = node.right ? node.right->GetType() : 0;
    if (!OperandsAccepted(node.op, l, r)) Fail(kErroreTipo);
}

// Bounds the recursion itself. SetDepth sees a tree after it is built, too late for a long run of
// "(", which recurses without making a node. The count goes down again on both paths, so
// neighbouring arguments start from the same level.
void ExprParser::ParseNested(std::unique_ptr<CCADBinaryNode>& out) {
    if (++nesting_ > kMaxExpressionDepth) {
        Fail(kErroreSintassi);
    } else {
        ParseLevel(out, kLivelloMassimo);
    }
    --nesting_;
}

// Reads operands of the next tighter level joined by operators of this one, grouping to the left:
// 8-3-2 first gives (8-3), which then becomes the left operand of the second minus. On return the
// cursor stands behind the operand or at the first thing that is no operator of this level, and
// depth_ belongs to the tree in out.
void ExprParser::ParseLevel(std::unique_ptr<CCADBinaryNode>& out, int32_t level) {
    if (level == kLivelloPotenza) return ParsePower(out);
    if (level == kLivelloPrefisso) return ParsePrefix(out);
    SkipBlanks();
    if (AtEnd()) return Fail(kErroreOperando);
    ParseLevel(out, level - 1);
    // Kept aside because parsing the right operand overwrites depth_.
    int32_t depth = depth_;
    for (;;) {
        if (AtEnd() || error) return;
        SkipBlanks();
        const int32_t index = OperatorSpellingIndex(cursor_, level);
        if (index < 0) return;
        const OperatorSpelling& spelling = LevelSpellings(level)[static_cast<size_t>(index)];
        cursor_ += std::strlen(spelling.text);
        auto node = std::make_unique<CCADBinaryNode>();
        node->kind = kNodoOperatore;
        node->op = spelling.op;
        // The tree read so far moves under the new operator before the right operand is parsed, so
        // an error there leaves a partial tree in out.
        node->left = std::move(out);
        out = std::move(node);
        ParseLevel(out->right, level - 1);
        if (error) return;
        // For 1+2*3 the left side has depth 1 and the product 2, so the sum has depth 3.
        SetDepth(1 + std::max(depth, depth_));
        depth = depth_;
        if (error) return;
        // A type error does not return here; the test at the top of the loop ends the parse, with
        // the cursor just behind the right operand.
        CheckOperator(*out);
    }
}

// a^b^c is a^(b^c): every further power hangs below the previous one, in place of its right
// operand, and each operand is a primary.
void ExprParser::ParsePower(std::unique_ptr<CCADBinaryNode>& out) {
    SkipBlanks();
    if (AtEnd()) return Fail(kErroreOperando);
    ParsePrimary(out);
    // The depths of the operands from left to right. A new power at the bottom deepens all those
    // above it, so the depth is worked out again from this list after each one.
    std::vector<int32_t> operandDepths{depth_};
    CCADBinaryNode* last = nullptr;
    for (;;) {
        if (AtEnd() || error) return;
        SkipBlanks();
        const int32_t index = OperatorSpellingIndex(cursor_, kLivelloPotenza);
        if (index < 0) return;
        cursor_ += std::strlen(LevelSpellings(kLivelloPotenza)[static_cast<size_t>(index)].text);
        auto node = std::make_unique<CCADBinaryNode>();
        node->kind = kNodoOperatore;
        node->op = kOpPotenza;
        CCADBinaryNode* added = node.get();
        // The first power takes the operand in out and becomes the root. A later one takes the
        // right operand of last and hangs in its place, so the root stays put: for 2^3^4 the 3
        // moves from the first power to the left of the second.
        if (!last) {
            node->left = std::move(out);
            out = std::move(node);
        } else {
            node->left = std::move(last->right);
            last->right = std::move(node);
        }
        last = added;
        ParsePrimary(last->right);
        if (error) return;
        operandDepths.push_back(depth_);
        // Depth of the chain: the lowest power over its two operands, each one above over its
        // left operand and the power below it.
        int32_t depth = 1 + std::max(operandDepths[operandDepths.size() - 2], operandDepths.back());
        // For 2^3^4 the depths are 1, 1, 1: the lower power has 1 + 1 = 2, and the single pass of
        // this loop gives 1 + max(1, 2) = 3.
        for (size_t i = operandDepths.size() - 2; i-- > 0;)
            depth = 1 + std::max(operandDepths[i], depth);
        SetDepth(depth);
        if (error) return;
        CheckOperator(*last);
    }
}

// A sign read here covers the whole power behind it, so -2^2 is -(2^2). Without a prefix operator
// the call passes straight on to the tighter level.
void ExprParser::ParsePrefix(std::unique_ptr<CCADBinaryNode>& out) {
    SkipBlanks();
    if (AtEnd()) return Fail(kErroreOperando);
    const int32_t index = OperatorSpellingIndex(cursor_, kLivelloPrefisso);
    if (index < 0) return ParseLevel(out, kLivelloPrefisso - 1);
    const OperatorSpelling& spelling = LevelSpellings(kLivelloPrefisso)[static_cast<size_t>(index)];
    cursor_ += std::strlen(spelling.text);
    out = std::make_unique<CCADBinaryNode>();
    out->kind = kNodoOperatore;
    out->op = spelling.op;
    ParseLevel(out->left, kLivelloPrefisso - 1);
    if (error) return;
    SetDepth(depth_ + 1);
    if (error) return;
    CheckOperator(*out);
}

// Accepts a prefix operator of its own, so that an exponent can carry a sign, as in 0^-1. Such a
// sign binds tighter than the power: 2^-1^2 is 2^((-1)^2).
void ExprParser::ParsePrimary(std::unique_ptr<CCADBinaryNode>& out) {
    SkipBlanks();
    if (AtEnd()) return Fail(kErroreOperando);
    std::unique_ptr<CCADBinaryNode>* target = &out;
    const int32_t index = OperatorSpellingIndex(cursor_, kLivelloPrefisso);
    if (index >= 0) {
        const OperatorSpelling& spelling = LevelSpellings(kLivelloPrefisso)[static_cast<size_t>(index)];
        cursor_ += std::strlen(spelling.text);
        out = std::make_unique<CCADBinaryNode>();
        out->kind = kNodoOperatore;
        out->op = spelling.op;
        // The operand goes below the operator node, while out keeps pointing at the operator as
        // the root.
        target = &out->left;
    }
    SkipBlanks();
    const char c = Peek();
    if (c == '"') {
        ParseString(*target);
    } else if (c == '(') {
        ++cursor_;
        ParseNested(*target);
        if (error) return;
        SkipBlanks();
        // Peek gives a zero character at the end, so a text that stops before the bracket fails
        // here too.
        if (Peek() != ')') return Fail(kErroreParentesiDestra);
        ++cursor_;
    } else if (c == '.' || IsDigit(c)) {
        ParseNumber(*target);
    } else if (!AtEnd() && IsNameChar(c)) {
        ParseIdentifier(*target);
    } else {
        // Also reached when the text ends after a sign: "2^-" gives kErroreSintassi where "2^"
        // gives kErroreOperando. A third sign in a row, as in ---1, ends here as well, since
        // ParsePrefix takes one and this method one.
        return Fail(kErroreSintassi);
    }
    // Without a prefix operator depth_ is already right; brackets add no node and so no depth.
    if (error || index < 0) return;
    SetDepth(depth_ + 1);
    if (error) return;
    CheckOperator(*out);
}

void ExprParser::ParseNumber(std::unique_ptr<CCADBinaryNode>& out) {
    const size_t start = cursor_;
    size_t end = cursor_;
    while (end < work_.size() && IsDigit(work_[end]))
        ++end;
    const bool digits = end > start;
    // 1.EQ.2 is the integer 1 before the operator ".EQ.".
    const bool spelling = MatchAnyLevel(end);
    // A point without digits that opens an operator, as in ".EQ.2", means the operand is missing.
    if (!digits && spelling) return Fail(kErroreSintassi);
    const char next = end < work_.size() ? work_[end] : '\0';
    out = std::make_unique<CCADBinaryNode>();
    out->kind = kNodoCostante;
    const char* first = work_.data() + start;
    const char* last = work_.data() + work_.size();
    // An exponent makes a real even without a point. from_chars ignores the locale and stops where
    // the number ends: "2E" reads 2 and leaves the E, which Parse then refuses.
    if ((next == '.' && !spelling) || next == 'E') {
        double value = 0;
        const auto [ptr, ec] = std::from_chars(first, last, value, std::chars_format::general);
        if (ptr == first) return Fail(kErroreSintassi);
        if (ec == std::errc::result_out_of_range) {
            // Too large gives infinity and too small zero, as the standard conversion does.
            const std::string_view number(first, static_cast<size_t>(ptr - first));
            // from_chars leaves value untouched when the number is out of range, so the sign of
            // the exponent decides: 1E-400 becomes 0 and 1E400 infinity. The search is for a
            // capital E because work_ is upper-cased.
            const size_t e = number.find('E');
            const bool tiny = e != std::string_view::npos && e + 1 < number.size() && number[e + 1] == '-';
            value = tiny ? 0.0 : HUGE_VAL;
        }
        out->type = kTipoReale;
        out->realValue = value;
        cursor_ = static_cast<size_t>(ptr - work_.data());
    } else {
        int64_t value = 0;
        // Stops at INT32_MAX instead of wrapping: 2147483648 is read as 2147483647. The 64-bit
        // value has room for one more digit before it is cut back.
        for (size_t i = start; i < end; ++i)
            value = std::min<int64_t>(value * 10 + (work_[i] - '0'), INT32_MAX);
        out->type = kTipoIntero;
        out->intValue = static_cast<int32_t>(value);
        cursor_ = end;
    }
    SetDepth(1);
}

// Looks for the closing quote in work_ but cuts the contents from source_, which keeps the letter
// case. On failure the cursor goes to the opening quote, or to the backslash of a bad escape, so
// errorPos points there.
void ExprParser::ParseString(std::unique_ptr<CCADBinaryNode>& out) {
    const size_t open = cursor_;
    size_t at = cursor_ + 1;
    for (;;) {
        if (at >= work_.size()) {
            cursor_ = open;
            return Fail(kErroreApici);
        }
        const char c = work_[at];
        if (c == '\\') {
            const char next = at + 1 < work_.size() ? work_[at + 1] : '\0';
            if (next != '\\' && next != '"') {
                cursor_ = at;
                return Fail(kErroreEscape);
            }
            // Steps over both characters, so an escaped quote does not end the literal. The
            // backslash is not removed: it stays in the text of the node.
            at += 2;
            continue;
        }
        if (c == '"') break;
        ++at;
    }
    std::u16string text = platform::AnsiToUtf16(std::string_view(source_).substr(open + 1, at - open - 1));
    if (text.size() > kMaxTextUnits) {
        cursor_ = open;
        return Fail(kErroreTestoLungo);
    }
    out = std::make_unique<CCADBinaryNode>();
    out->kind = kNodoCostante;
    out->type = kTipoStringa;
    out->text = std::move(text);
    cursor_ = at + 1;
    SetDepth(1);
}

void ExprParser::ParseIdentifier(std::unique_ptr<CCADBinaryNode>& out) {
    const size_t start = cursor_;
    while (!AtEnd() && IsNameChar(work_[cursor_]))
        ++cursor_;
    const std::string name = work_.substr(start, cursor_ - start);
    SkipBlanks();
    // Taken before the blanks and brackets are read, so the node remembers where its name starts
    // in the source.
    const int32_t offset = static_cast<int32_t>(start);

    std::vector<int32_t> argTypes;
    int32_t resultType = 0;
    const int32_t pos = FindFunction(name, argTypes, resultType);
    // A function name without "(" falls through to the variables, so a variable may share its name
    // with a function.
    if (pos >= 0 && Peek() == '(') {
        ++cursor_;
        CCADArgumentList list;
        int32_t depth = 0;
        // The table fixes how many arguments are read. One too few gives kErroreVirgola, one too
        // many kErroreParentesiDestra, and a function without arguments, such as PI(), goes
        // straight to the closing bracket.
        for (size_t i = 0; i < argTypes.size(); ++i) {
            ParseNested(list.emplace_back());
            if (error) return;
            depth = std::max(depth, depth_);
            const int32_t t = list.back()->GetType();
            // Tells texts from all else and nothing finer, so a real may stand where an integer is
            // declared, as in StringInt(2.7, 0).
            if (argTypes[i] == kTipoStringa ? t != kTipoStringa : t == kTipoStringa) return Fail(kErroreTipo);
            if (i + 1 < argTypes.size()) {
                SkipBlanks();
                if (Peek() != ',') return Fail(kErroreVirgola);
                ++cursor_;
            }
        }
        SkipBlanks();
        if (Peek() != ')') return Fail(kErroreParentesiDestra);
        ++cursor_;
        out = std::make_unique<CCADBinaryNode>();
        out->InitFunction(pos, offset, list);
        SetDepth(1 + depth);
        return;
    }

    VoceVariabile entry{};
    bool found = false;
    // Positions are passed negated, starting from -1. The loop must stop at the match, because the
    // next call would overwrite entry, which is used below.
    for (int32_t k = 1; k <= module_->variabili.count && !found; ++k) {
        const uint8_t* value = nullptr;
        ElementoNomeVariabile nameElement{};
        const char16_t* chars = nullptr;
        GetVariabile(*module_, entry, value, nameElement, chars, -k);
        if (!chars) continue;
        // lunghezza counts bytes, two for a UTF-16 unit; a negative length is taken as an empty
        // name.
        const std::u16string_view wide(chars, static_cast<size_t>(std::max(nameElement.lunghezza, 0) / 2));
        found = AnsiEqualNoCase(platform::Utf16ToAnsi(wide), name);
    }
    if (!found) return Fail(kErroreIdentificatore);
    out = std::make_unique<CCADBinaryNode>();
    out->kind = kNodoVariabile;
    out->type = entry.tipo;
    out->varCode = entry.codice;
    out->intValue = offset;
    // An index after a scalar is not read here, so the "[" is left for the caller to refuse.
    if (entry.dimensioni == 0) return SetDepth(1);
    if (Peek() != '[') return Fail(kErroreQuadraSinistra);
    ParseIndexes(out, entry);
}

// Expects the cursor on "[". Reads one index, or two when the variable has two or more dimensions,
// and leaves the cursor behind the last "]".
void ExprParser::ParseIndexes(std::unique_ptr<CCADBinaryNode>& node, const VoceVariabile& entry) {
    ++cursor_;
    ParseNested(node->args.emplace_back());
    if (error) return;
    int32_t depth = depth_;
    if (entry.dimensioni >= 2) {
        // a[i,j] and a[i][j] name the same element.
        SkipBlanks();
        if (Peek() == ',') {
            ++cursor_;
        } else if (Peek() == ']') {
            ++cursor_;
            SkipBlanks();
            if (Peek() != '[') return Fail(kErroreQuadraSinistra);
            ++cursor_;
        } else {
            return Fail(kErroreQuadraDestra);
        }
        ParseNested(node->args.emplace_back());
        if (error) return;
        depth = std::max(depth, depth_);
    }
    SkipBlanks();
    if (Peek() != ']') return Fail(kErroreQuadraDestra);
    ++cursor_;
    for (size_t i = 0; i < node->args.size(); ++i) {
        const CCADBinaryNode& index = *node->args[i];
        // Constant indexes are checked against the bounds now; one such as i - 2 has to wait for
        // the evaluation.
        if (!index.IsConstant()) continue;
        int32_t value = 0;
        if (EvaluateIndex(&index, *module_, entry, static_cast<int32_t>(i) + 1, value) != 0)
            return Fail(kErroreIndice);
    }
    // Comes after the bounds, so a constant index that EvaluateIndex refuses gives kErroreIndice
    // even when its type is wrong too.
    for (const auto& index : node->args)
        if (index->GetType() != kTipoIntero) return Fail(kErroreTipo);
    SetDepth(1 + depth);
}
