/*
 * Checks what the expression parser gives back for a text: the tree, or an error code with the
 * position where scanning stopped. The fixture parses against the module of ExpressionModule, so
 * variable codes, types and index ranges come from there. Expected trees are written with variable
 * names, turned into codes by Expect and compared with the output of TreeText. The last tests look
 * up the function table directly, without a parser.
 */
#include <gtest/gtest.h>

#include "cad/engine/procedure/expression/parser.h"
#include "cad/engine/procedure/expression/tests/expression_module.h"

namespace parser_test {

namespace {

using expression_test::ExpressionModule;
using expression_test::TreeText;

// Googletest builds a new fixture for each test, so each one has its own document. Within a test
// the cases share parser and root.
class Parser : public ::testing::Test {
  protected:
    // The tree pattern with each "@" and one-letter variable name of the fixture replaced by
    // "@" and the variable's code.
    std::string Expect(const std::string& pattern) const {
        std::string out;
        for (size_t k = 0; k < pattern.size(); ++k) {
            out.push_back(pattern[k]);
            // A letter counts as a variable only right after "@", so the i in "minus" or "infr"
            // stays as it is. An "@" at the very end is copied alone.
            if (pattern[k] != '@' || k + 1 >= pattern.size()) continue;
            const char name = pattern[++k];
            // Letters not listed here, t among them, take the code of n.
            const int32_t code = name == 'i'   ? m.i
                                 : name == 'x' ? m.x
                                 : name == 'b' ? m.b
                                 : name == 's' ? m.s
                                 : name == 'v' ? m.v
                                 : name == 'a' ? m.a
                                               : m.n;
            out += std::to_string(code);
        }
        return out;
    }
    int32_t Parse(const std::string& text) {
        // Drops the previous tree first, so that no case can be judged by the tree of the one
        // before.
        root.reset();
        return parser.Parse(text, root, *m.module);
    }

    ExpressionModule m;
    ExprParser parser;
    std::unique_ptr<CCADBinaryNode> root;
};

// Power groups to the right and division to the left. A leading minus takes in the whole product,
// so -i*2 is minus(multiply(i,2)), while a minus after an operator holds only its operand: 3*-2^2
// is multiply(3,power(minus(2),2)).
TEST_F(Parser, BuildsTreesByPrecedenceAndAssociativity) {
    // Some cases concern the scanner. In 1.EQ.1 the point belongs to the operator and both
    // operands stay integers. An integer too large stops at 2147483647, and a real too large
    // becomes infinity. Escapes in a text stay in the node as typed, so the expected tree shows
    // the backslashes. a[2][3] gives the same tree as a[2,3].
    const struct {
        const char* text;
        const char* tree;
    } cases[] = {
        {"2+3*4", "add(2,multiply(3,4))"},
        {"2*3+4", "add(multiply(2,3),4)"},
        {"2^3^2", "power(2,power(3,2))"},
        {"2**3**2**2", "power(2,power(3,power(2,2)))"},
        {"8/4/2", "divide(divide(8,4),2)"},
        {"-2^2", "minus(power(2,2))"},
        {"3*-2^2", "multiply(3,power(minus(2),2))"},
        {"--i", "minus(minus(@i))"},
        {"-i*2", "minus(multiply(@i,2))"},
        {"i .LT. 10 .AND. i >= 2", "and(lt(@i,10),ge(@i,2))"},
        {"i < 10 && i .ge. 2", "and(lt(@i,10),ge(@i,2))"},
        {".not. b .or. b", "or(not(@b),@b)"},
        {"1.EQ.1", "eq(1,1)"},
        {"1.eq.1", "eq(1,1)"},
        {"(1 + 2) * 3", "multiply(add(1,2),3)"},
        {"1.5 + .5 + 1E3 + 1.e3 + 2. + 1.5e3", "add(add(add(add(add(1.5r,0.5r),1000r),1000r),2r),1500r)"},
        {"99999999999", "2147483647"},
        {"x <= 1e999", "le(@x,infr)"},
        {"a[2,3] + a[2][3]", "add(@a[2,3],@a[2,3])"},
        {"v[i]", "@v[@i]"},
        {"SQRT (4.0)", "SQRT(4r)"},
        {"pi()", "PI()"},
        {"min(i, 2)", "MIN(@i,2)"},
        {"\"a\\\"b\\\\\" + s", "add(\"a\\\"b\\\\\",@s)"},
        {"FindString(s, \"b\")", "FindString(@s,\"b\")"},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(Parse(c.text), 0) << c.text << " at " << parser.errorPos;
        EXPECT_EQ(TreeText(root.get()), Expect(c.tree)) << c.text;
    }
}

// Positions count from 0. A type or index error is found after the operand or bracket has been
// read, so a[1,5] stops at 6, past the "]", because the second index of a ends at 4. An unclosed
// text points back to its opening quote, and a bad escape to the backslash. Two minus signs may
// open an expression, but after an operator only one may stand: i*--i stops at the second,
// position 3.
TEST_F(Parser, ReportsTheFirstErrorWhereTheScannerStopped) {
    const struct {
        const char* text;
        int32_t error;
        int32_t position;
    } cases[] = {
        {"", kErroreStringaVuota, 0},
        {"   ", kErroreOperando, 3},
        {"---i", kErroreSintassi, 2},
        {"i*--i", kErroreSintassi, 3},
        {"i /= 2", kErroreSintassi, 3},
        {"1 2", kErroreSintassi, 2},
        {"(1+2", kErroreParentesiDestra, 4},
        {"1+", kErroreOperando, 2},
        {"TRUE", kErroreIdentificatore, 4},
        {"nome + 1", kErroreIdentificatore, 5},
        {"x < 2", kErroreTipo, 5},
        {"i < 2.5", kErroreTipo, 7},
        {"x * b", kErroreTipo, 5},
        {"s - s", kErroreTipo, 5},
        {"-s", kErroreTipo, 2},
        {"i && b", kErroreTipo, 6},
        {"SQRT(\"4\")", kErroreTipo, 8},
        {"StringUpc(4)", kErroreTipo, 11},
        {"MIN(1, 2", kErroreParentesiDestra, 8},
        {"MIN(1 2)", kErroreVirgola, 6},
        {"\"abc", kErroreApici, 0},
        {"1 + \"a\\b\"", kErroreEscape, 6},
        {"a[1] 2", kErroreQuadraSinistra, 5},
        {"a", kErroreQuadraSinistra, 1},
        {"v[1] 2", kErroreSintassi, 5},
        {"v[1,2]", kErroreQuadraDestra, 3},
        {"a[1;2]", kErroreQuadraDestra, 3},
        {"a[1,5]", kErroreIndice, 6},
        {"v[0]", kErroreIndice, 4},
        {"v[\"1\"]", kErroreIndice, 6},
        {"v[x]", kErroreTipo, 4},
        {"v[i*1.0]", kErroreTipo, 8},
        {".EQ.", kErroreSintassi, 0},
        {"#", kErroreSintassi, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Parse(c.text), c.error) << c.text;
        EXPECT_EQ(parser.errorPos, c.position) << c.text;
    }
}

// The limit counts the units between the quotes. The error position, 4, is the opening quote in 1
// + "xxx.
TEST_F(Parser, RefusesTextLiteralsLongerThan255Units) {
    EXPECT_EQ(Parse("\"" + std::string(255, 'x') + "\""), 0);
    EXPECT_EQ(Parse("1 + \"" + std::string(256, 'x') + "\""), kErroreTestoLungo);
    EXPECT_EQ(parser.errorPos, 4);
}

TEST_F(Parser, KeepsTextLiteralsAsTypedWhileNamesFoldCase) {
    // The literal is split after \xC0 because a hex escape takes in all the hex digits that
    // follow, and b is one. The bytes C0 and C7 are capital letters, which would show any folding
    // of the text, while the name S still finds s.
    ASSERT_EQ(Parse("StringLwc(\"\xC0"
                    "b\xC7\") + S"),
              0);
    EXPECT_EQ(root->left->args[0]->text, u"\u00C0b\u00C7");
    EXPECT_EQ(root->right->varCode, m.s);
}

// The result type can follow the arguments: ABS keeps integer or real, and one real argument makes
// MIN real. Comparisons give a logical whatever they compare.
TEST_F(Parser, TypesNodesForTheirOperatorsAndFunctions) {
    const struct {
        const char* text;
        int32_t type;
    } cases[] = {
        {"ABS(i)", kTipoIntero},     {"ABS(i*1.0)", kTipoReale},    {"MIN(i, 2)", kTipoIntero},
        {"MIN(i, x)", kTipoReale},   {"i + x", kTipoReale},         {"i < 3", kTipoLogico},
        {"s + \"z\"", kTipoStringa}, {"LenString(s)", kTipoIntero}, {"b + x", kTipoReale},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(Parse(c.text), 0) << c.text;
        EXPECT_EQ(root->GetType(), c.type) << c.text;
    }
}

TEST_F(Parser, ListsIdentifiersWithTheirTextOffsetsInTextOrder) {
    ASSERT_EQ(Parse("SQRT(x) + v[i] * LenString(s)"), 0);
    std::vector<int32_t> offsets, identifiers;
    root->CollectIdentifiers(offsets, identifiers);
    // Functions share the list with variables as negative numbers; SQRT, at index 0 of the table,
    // appears as -2.
    EXPECT_EQ(offsets, (std::vector<int32_t>{0, 5, 10, 12, 17, 27}));
    EXPECT_EQ(identifiers, (std::vector<int32_t>{-2, m.x, m.v, m.i, -32, m.s}));
    std::vector<int32_t> codes;
    root->CollectVarCodes(codes);
    // Here functions are left out and an index comes before the variable it belongs to, so i
    // precedes v although v stands first in the text.
    EXPECT_EQ(codes, (std::vector<int32_t>{m.x, m.i, m.v, m.s}));
}

// Three shapes reach the limit in different ways: brackets nest in the text but add no node, sums
// grow to the left and powers to the right. The 100 brackets at the end show that ordinary nesting
// still passes.
TEST_F(Parser, CapsNestingSoNoTextExhaustsTheStack) {
    const std::string deep = std::string(300, '(') + "1" + std::string(300, ')');
    EXPECT_EQ(Parse(deep), kErroreSintassi);
    std::string chain = "1";
    // The text has no nesting at all, but each "+1" puts the tree so far under a new add.
    for (int k = 0; k < 300; ++k)
        chain += "+1";
    EXPECT_EQ(Parse(chain), kErroreSintassi);
    std::string powers = "2";
    for (int k = 0; k < 300; ++k)
        powers += "^2";
    EXPECT_EQ(Parse(powers), kErroreSintassi);
    std::string shallow = std::string(100, '(') + "1" + std::string(100, ')');
    EXPECT_EQ(Parse(shallow), 0);
    EXPECT_LE(TreeDepth(root.get()), kMaxExpressionDepth);
}

TEST(FunctionTable, NamesComeFromTheStringTableAndFindIgnoresCase) {
    EXPECT_EQ(FunctionName(0), "SQRT");
    EXPECT_EQ(FunctionName(15), "PI");
    EXPECT_EQ(FunctionName(44), "StringTrimAll");
    std::vector<int32_t> types;
    int32_t result = 0;
    EXPECT_EQ(FindFunction("stringreal", types, result), 27);
    // Parameter types use 13 for integer, 34 for real and 42 for text. The later lookup finds just
    // two entries in the same vector, so FindFunction must replace its content and not append to
    // it.
    EXPECT_EQ(types, (std::vector<int32_t>{34, 13, 13, 13}));
    EXPECT_EQ(result, kTipoStringa);
    EXPECT_EQ(FindFunction("findstring", types, result), kFunzioneFindString);
    EXPECT_EQ(types, (std::vector<int32_t>{42, 42}));
    EXPECT_EQ(FindFunction("nessuna", types, result), -1);
    // The four counts add up to 45, which agrees with index 44 for the last name above; a new
    // function changes one of them.
    EXPECT_EQ(CountFunctionsInCategory(0), 16);
    EXPECT_EQ(CountFunctionsInCategory(1), 10);
    EXPECT_EQ(CountFunctionsInCategory(2), 14);
    EXPECT_EQ(CountFunctionsInCategory(3), 5);
}

// The caret is an offset and must stand just after the opening bracket: "1 + posizionex(" has 15
// characters, so 15 matches. One character further, a function of another kind, or a negative
// caret gives -1.
TEST(FunctionTable, FindsTheGeometricFunctionRightBeforeTheCaret) {
    EXPECT_EQ(GeometricFunctionBefore("1 + posizionex(", 15), 112101);
    EXPECT_EQ(GeometricFunctionBefore("Area(12)", 5), 112105);
    EXPECT_EQ(GeometricFunctionBefore("Area(12)", 6), -1);
    EXPECT_EQ(GeometricFunctionBefore("SQRT(", 5), -1);
    EXPECT_EQ(GeometricFunctionBefore("Area(", -3), -1);
}

} // namespace

} // namespace parser_test
