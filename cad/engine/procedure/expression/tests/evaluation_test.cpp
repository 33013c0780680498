/*
 * Checks the evaluator's results, types and error codes against a small module of variables. Most
 * cases are texts in tables, which the fixture parses and then evaluates against that module.
 * Trees that the parser would refuse are built by hand from nodes and go to the evaluator
 * directly. The last test calls the value conversion alone, without a tree or module.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>

#include "cad/engine/procedure/expression/evaluation.h"
#include "cad/engine/procedure/expression/parser.h"
#include "cad/engine/procedure/expression/tests/expression_module.h"

namespace evaluation_test {

namespace {

using expression_test::ExpressionModule;

// The value means something when error is 0; the tests of failing expressions look at the error
// alone.
struct Result {
    int32_t error = 0;
    int32_t type = 0;
    EvalFnParam value;
};

class Evaluation : public ::testing::Test {
  protected:
    // Uses EXPECT because ASSERT needs a function returning void. After a failed parse it
    // therefore goes on with whatever root holds, and the message gives the text and the position.
    Result Eval(const std::string& text) {
        std::unique_ptr<CCADBinaryNode> root;
        ExprParser parser;
        EXPECT_EQ(parser.Parse(text, root, *m.module), 0) << text << " at " << parser.errorPos;
        return Eval(root.get());
    }
    Result Eval(const CCADBinaryNode* root) {
        Result r;
        r.error = EvaluateExpression(root, *m.module, r.type, r.value);
        return r;
    }

    // googletest makes a new fixture for each test, so a test may delete variables without
    // disturbing the others. The cases rely on its contents: i is 7, n is -7, x is 2.5 and s is
    // "Ab".
    ExpressionModule m;
};

// Makes a constant without any check, so it can hold what no literal can, such as a NaN or a
// logical of 5. The field that matches type is the one that counts.
std::unique_ptr<CCADBinaryNode> Constant(int32_t type, int32_t i = 0, double r = 0, std::u16string t = {}) {
    auto node = std::make_unique<CCADBinaryNode>();
    node->kind = kNodoCostante;
    node->type = type;
    node->intValue = i;
    node->realValue = r;
    node->text = std::move(t);
    return node;
}

// Joins operands without the parser's type check. Leave r out for a prefix operator.
std::unique_ptr<CCADBinaryNode> Operator(int32_t op, std::unique_ptr<CCADBinaryNode> l,
                                         std::unique_ptr<CCADBinaryNode> r = nullptr) {
    auto node = std::make_unique<CCADBinaryNode>();
    node->kind = kNodoOperatore;
    node->op = op;
    node->left = std::move(l);
    node->right = std::move(r);
    return node;
}

// Integer sums and products wrap at 32 bits: 2147483647 * 2 is 4294967294, which becomes -2.
// Division cuts toward zero, so -7/2 is -3. The elements of a follow 3 * (column - 1) + (row - 1),
// giving 7 for a[2,3]. FindString counts from 1 and gives 0 for no match or an empty search. Text
// comparison minds letter case.
TEST_F(Evaluation, IntegerAndLogicalResults) {
    const struct {
        const char* text;
        int32_t type;
        int32_t value;
    } cases[] = {
        {"7/2", kTipoIntero, 3},
        {"-7/2", kTipoIntero, -3},
        {"2147483647 + 1", kTipoIntero, INT32_MIN},
        {"2147483647 * 2", kTipoIntero, -2},
        {"-2147483647 - 1 - 1", kTipoIntero, INT32_MAX},
        {"ABS(-2147483647 - 1)", kTipoIntero, INT32_MIN},
        {"ABS(-3)", kTipoIntero, 3},
        {"MIN(2, 3)", kTipoIntero, 2},
        {"MAX(n, i)", kTipoIntero, 7},
        {"CEIL(n)", kTipoIntero, -7},
        {"a[2,3]", kTipoIntero, 7},
        {"a[2][4]", kTipoIntero, 10},
        {"a[3, 4]", kTipoIntero, 11},
        {"v[i - 2]", kTipoIntero, 50},
        {"LenString(s)", kTipoIntero, 2},
        {"FindString(s, \"b\")", kTipoIntero, 2},
        {"FindString(\"abcabc\", \"ca\")", kTipoIntero, 3},
        {"FindString(s, \"z\")", kTipoIntero, 0},
        {"FindString(s, \"\")", kTipoIntero, 0},
        {"i > 3 .AND. b", kTipoLogico, 1},
        {"!(i < 3) && !b", kTipoLogico, 0},
        {"s < \"Abc\"", kTipoLogico, 1},
        {"s == \"ab\"", kTipoLogico, 0},
        {"x != x", kTipoLogico, 0},
        {"x >= 2.5 || i == 0", kTipoLogico, 1},
    };
    for (const auto& c : cases) {
        const Result r = Eval(c.text);
        // ASSERT ends the test at the first case with an error, since type and value would then
        // tell nothing.
        ASSERT_EQ(r.error, 0) << c.text;
        EXPECT_EQ(r.type, c.type) << c.text;
        EXPECT_EQ(r.value.intValue, c.value) << c.text;
    }
}

// A power of two integers is real. In (-8)^(1/3) the exponent is an integer division giving 0,
// hence 1. The MAG case with two ones expects the root of 2 rounded to float precision, not the
// full double.
TEST_F(Evaluation, RealResults) {
    const double pi = 3.141592653589793;
    const struct {
        const char* text;
        double value;
        // Zero asks for exact equality; RAD, DEG and LOG10 are given room for rounding in the last
        // digits.
        double tolerance;
    } cases[] = {
        {"7.0/2", 3.5, 0},
        {"i + x", 9.5, 0},
        {"2^10", 1024, 0},
        {"(-8)^(1/3)", 1, 0},
        {"0^2", 0, 0},
        {"EXP(709.0)", std::exp(709.0), 0},
        {"ABS(-3.5)", 3.5, 0},
        {"MIN(2, 3.0)", 2, 0},
        {"MAX(x, 1)", 2.5, 0},
        {"FLOOR(-2.5)", -3, 0},
        {"CEIL(2.1)", 3, 0},
        {"MAG(3.0, 4.0)", 5, 0},
        {"MAG(0.0, 0.0)", 0, 0},
        {"MAG(1.0, 1.0)", static_cast<double>(static_cast<float>(std::sqrt(2.0))), 0},
        {"PHASE(0.0, 2.0)", pi / 2, 0},
        {"REAL(2.0, 0.0)", 2, 0},
        {"RAD(180.0)", pi, 1e-15},
        {"DEG(PI())", 180, 1e-12},
        {"ATAN2(1.0, 0.0)", pi / 2, 0},
        {"SQRT(16)", 4, 0},
        {"LOG10(1000.0)", 3, 1e-15},
    };
    for (const auto& c : cases) {
        const Result r = Eval(c.text);
        ASSERT_EQ(r.error, 0) << c.text;
        EXPECT_EQ(r.type, kTipoReale) << c.text;
        EXPECT_NEAR(r.value.realValue, c.value, c.tolerance) << c.text;
    }
}

// Results are cut at 255 units: 200 + 200 characters give 255. Positions in StringMid count from
// 1, and a start of 0 or below is taken as the first character. StringReal with 12 decimals writes
// 8, and with -1 writes none, so -2.5 becomes -2. The plus flag leaves zero bare. StringReplace
// does not search its own replacement, so "aaa" ends at six letters.
TEST_F(Evaluation, TextResults) {
    const std::u16string x200(200, u'x');
    const struct {
        // A std::string, because two of the cases join long runs of letters when the table is
        // built.
        std::string text;
        std::u16string value;
    } cases[] = {
        {"\"A\" + \"B\"", u"AB"},
        {"\"" + std::string(200, 'x') + "\" + \"" + std::string(200, 'x') + "\"", std::u16string(255, u'x')},
        {"\"a\\\"b\"", u"a\"b"},
        {"\"a\\\\b\\\\\\\"\"", u"a\\b\\\""},
        {"StringInt(5, 1)", u"+5"},
        {"StringInt(0, 1)", u"0"},
        {"StringInt(-5, 1)", u"-5"},
        {"StringInt(2.7, 0)", u"2"},
        {"StringReal(2.5, 1, 2, 0)", u"2.50"},
        {"StringReal(2.5, 1, 12, 1)", u"+2.50000000"},
        {"StringReal(2.5, 2, 1, 0)", u"2.5e+00"},
        {"StringReal(2.5, 3, 3, 0)", u"2.5"},
        {"StringReal(-2.5, 1, -1, 1)", u"-2"},
        {"StringUpc(s)", u"AB"},
        {"StringLwc(\"\xC0"
         "B\xDE\")",
         u"\u00E0b\u00FE"},
        {"StringUpc(\"\xE0\xFF\x9C\")", u"\u00C0\u0178\u0152"},
        {"StringLeft(s, 300)", u"Ab"},
        {"StringLeft(s, -1)", u""},
        {"StringRight(\"abcde\", 2)", u"de"},
        {"StringMid(\"abcde\", 6, 2)", u""},
        {"StringMid(\"abcde\", 0, 2)", u"ab"},
        {"StringMid(\"abcde\", -2147483647 - 1, 2)", u"ab"},
        {"StringReplace(\"aXbX\", \"X\", \"--\")", u"a--b--"},
        {"StringReplace(\"aaa\", \"a\", \"aa\")", u"aaaaaa"},
        {"StringReplace(\"abc\", \"\", \"Z\")", u"abc"},
        {"StringReplace(\"abc\", \"\", \"\")", u"abc"},
        {"StringReplace(\"" + std::string(200, 'a') + "\", \"a\", \"bb\")", std::u16string(255, u'b')},
        {"StringReverse(\"abc\")", u"cba"},
        {"StringTrimLeft(\" \t a b \")", u"a b "},
        {"StringTrimRight(\"   \")", u""},
        {"StringTrimAll(\" a b \r\n\")", u"ab"},
        {"t[1] + t[0]", u"dueuno"},
    };
    for (const auto& c : cases) {
        const Result r = Eval(c.text);
        ASSERT_EQ(r.error, 0) << c.text;
        EXPECT_EQ(r.type, kTipoStringa) << c.text;
        EXPECT_EQ(r.value.text, c.value) << c.text;
    }
}

// The first error met in evaluation order is the one reported: 1 + 1/0 + SQRT(-1.0) gives the
// division. A sum past the range stops at once, even if a later subtraction would bring it back.
// Integer division reports an overflow where sums wrap, because 2147483648 has no 32-bit form. The
// index cases use i, so the parser cannot refuse them beforehand.
TEST_F(Evaluation, RunTimeErrors) {
    const struct {
        const char* text;
        int32_t error;
    } cases[] = {
        {"1/0", kRunDivisioneZero},
        {"1.0/0.0", kRunDivisioneZero},
        {"(-2147483647 - 1) / -1", kRunOverflowIntero},
        {"(-8)^0.5", kRunPotenzaDominio},
        {"0^0", kRunPotenzaSingolare},
        {"0^-1", kRunPotenzaSingolare},
        {"SQRT(-1.0)", kRunSqrtNegativo},
        {"EXP(709.5)", kRunOverflowReale},
        {"LOG(0.0)", kRunLogaritmo},
        {"LOG10(-1)", kRunLogaritmo},
        {"StringInt(1e10, 0)", kRunOverflowIntero},
        {"StringInt(-2147483649.0, 0)", kRunOverflowIntero},
        {"StringInt(1e999 - 1e999, 0)", kRunOverflowReale},
        // A real past the range stops the evaluation wherever it arises.
        {"1e400", kRunOverflowReale},
        {"1e400 > 0.0", kRunOverflowReale},
        {"1e300 * 1e300", kRunOverflowReale},
        {"1.7e308 + 1.7e308 - 1.7e308", kRunOverflowReale},
        {"1.0 / 1e-320", kRunOverflowReale},
        {"10.0 ^ 400", kRunOverflowReale},
        {"COSH(1000.0)", kRunOverflowReale},
        {"ABS(1e200 * 1e200) / 0", kRunOverflowReale},
        {"a[2, i - 2]", kRunIndiceFuoriLimiti},
        {"v[i]", kRunIndiceFuoriLimiti},
        {"Area(999)", kRunOggettoInesistente},
        {"1 + 1/0 + SQRT(-1.0)", kRunDivisioneZero},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Eval(c.text).error, c.error) << c.text;
}

// The Italian locale writes a decimal comma, so a formatter that followed it would give "2,50".
// The expected text is "2.50" joined to "0.5".
TEST_F(Evaluation, NumbersBecomeTextInTheCLocaleWhateverTheUserLocale) {
    // Copied into a string because the pointer from setlocale may not survive the next call.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    // Fails here on a machine where this locale is not installed.
    ASSERT_NE(std::setlocale(LC_ALL, "it_IT.utf8"), nullptr);
    const Result real = Eval("StringReal(2.5, 1, 2, 0) + StringReal(0.5, 3, 3, 0)");
    const Result i = Eval("StringUpc(\"i\") + StringLwc(\"I\")");
    // The locale belongs to the whole process, so it is put back before the checks and before any
    // other test runs.
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_EQ(real.value.text, u"2.500.5");
    EXPECT_EQ(i.value.text, u"Ii");
}

// The tree holds the variable's code, not its value, so a deletion after parsing shows up at
// evaluation. The test counts on n being the last variable of the module, since it deletes by the
// last position.
TEST_F(Evaluation, VariableTheModuleNoLongerHoldsIsSymbolNotFound) {
    std::unique_ptr<CCADBinaryNode> root;
    ExprParser parser;
    ASSERT_EQ(parser.Parse("n + 1", root, *m.module), 0);
    EliminaVariabile(*m.document, *m.module, m.module->variabili.count);
    RicostruisciValoriCorrenti(*m.module);
    EXPECT_EQ(Eval(root.get()).error, kRunSimboloNonTrovato);
}

// a needs two indexes, so a reference with none or with one is refused. A real index is cut to an
// integer: 2.9 reads v[2], which is 20.
TEST_F(Evaluation, ReferenceWhoseIndexesNoLongerMatchTheVariableIsBadDeclaration) {
    auto scalar = std::make_unique<CCADBinaryNode>();
    scalar->kind = kNodoVariabile;
    scalar->varCode = m.a;
    EXPECT_EQ(Eval(scalar.get()).error, kRunDichiarazioneArray);
    auto oneIndex = std::make_unique<CCADBinaryNode>();
    oneIndex->kind = kNodoVariabile;
    oneIndex->varCode = m.a;
    oneIndex->args.push_back(Constant(kTipoIntero, 1));
    EXPECT_EQ(Eval(oneIndex.get()).error, kRunDichiarazioneArray);
    auto realIndex = std::make_unique<CCADBinaryNode>();
    realIndex->kind = kNodoVariabile;
    realIndex->varCode = m.v;
    realIndex->args.push_back(Constant(kTipoReale, 0, 2.9));
    Result r = Eval(realIndex.get());
    EXPECT_EQ(r.error, 0);
    EXPECT_EQ(r.value.intValue, 20);
    // A real that is no number (only a stored tree can hold one) stops the evaluation at once.
    realIndex->args[0]->realValue = std::nan("");
    EXPECT_EQ(Eval(realIndex.get()).error, kRunOverflowReale);
    // Far beyond 32 bits, yet reported as an index out of bounds and not as an integer overflow.
    realIndex->args[0]->realValue = 1e12;
    EXPECT_EQ(Eval(realIndex.get()).error, kRunIndiceFuoriLimiti);
}

// Built by hand because the parser stops these earlier: CheckOperator refuses the type pairs, no
// literal gives a NaN, and a function call must have all its arguments.
TEST_F(Evaluation, TreesOnlyAStoredTreeCanHoldAreRefused) {
    // A sign on a text, and a comparison whose conversion fails after comparing.
    EXPECT_EQ(Eval(Operator(kOpMeno, Constant(kTipoStringa, 0, 0, u"ab")).get()).error,
              kRunTipiIncompatibili);
    EXPECT_EQ(Eval(Operator(kOpPiu, Constant(kTipoStringa, 0, 0, u"ab")).get()).error, kRunTipiIncompatibili);
    EXPECT_EQ(Eval(Operator(kOpPer, Constant(kTipoStringa), Constant(kTipoStringa)).get()).error,
              kRunTipiIncompatibili);
    EXPECT_EQ(Eval(Operator(kOpUguale, Constant(kTipoIntero, 1), Constant(kTipoStringa)).get()).error,
              kRunTipiIncompatibili);
    // A logical compared with a real counts as 1.0 or 0.0; with an integer as an integer.
    Result r = Eval(Operator(kOpUguale, Constant(kTipoLogico, 5), Constant(kTipoReale, 0, 1.0)).get());
    EXPECT_EQ(r.error, 0);
    EXPECT_EQ(r.value.intValue, 1);
    // With an integer the logical keeps its stored 5 and equals 5; against the real above, the
    // same 5 counted as 1.0.
    r = Eval(Operator(kOpUguale, Constant(kTipoLogico, 5), Constant(kTipoIntero, 5)).get());
    EXPECT_EQ(r.value.intValue, 1);
    // A real NaN is compared with nothing: it stops the evaluation as an overflow does.
    r = Eval(
        Operator(kOpDiverso, Constant(kTipoReale, 0, std::nan("")), Constant(kTipoReale, 0, std::nan("")))
            .get());
    EXPECT_EQ(r.error, kRunOverflowReale);
    // A search built with one text finds nothing.
    auto search = std::make_unique<CCADBinaryNode>();
    search->kind = kNodoFunzione;
    search->fnIndex = kFunzioneFindString;
    search->args.push_back(Constant(kTipoStringa, 0, 0, u"abc"));
    r = Eval(search.get());
    EXPECT_EQ(r.error, 0);
    EXPECT_EQ(r.type, kTipoIntero);
    EXPECT_EQ(r.value.intValue, 0);
}

// Each row gives the two types, the value before, the expected error and the value after. A real
// is cut before the range is checked, so 2147483647.5 still fits and 2147483648.0 does not. A
// logical 7 becomes 1.0 as a real but stays 7 as an integer. The unknown type 99 passes to text
// with no error and no change.
TEST(ConvertValue, FollowsTheConversionTable) {
    const struct {
        int32_t from, to;
        int32_t i;
        double r;
        int32_t error;
        int32_t wantI;
        double wantR;
    } cases[] = {
        {kTipoIntero, kTipoReale, -3, 0, 0, -3, -3.0},
        {kTipoLogico, kTipoReale, 7, 0, 0, 7, 1.0},
        {kTipoLogico, kTipoIntero, 7, 0, 0, 7, 0},
        {kTipoReale, kTipoIntero, 0, -2.9, 0, -2, -2.9},
        {kTipoReale, kTipoIntero, 0, 2147483647.5, 0, INT32_MAX, 2147483647.5},
        {kTipoReale, kTipoIntero, 0, 2147483648.0, kRunOverflowIntero, 0, 2147483648.0},
        {kTipoReale, kTipoIntero, 0, -HUGE_VAL, kRunOverflowIntero, 0, -HUGE_VAL},
        {kTipoReale, kTipoLogico, 0, 1.0, kRunTipiIncompatibili, 0, 1.0},
        {kTipoIntero, kTipoStringa, 1, 0, kRunTipiIncompatibili, 1, 0},
        {kTipoStringa, kTipoIntero, 0, 0, kRunTipiIncompatibili, 0, 0},
        {99, kTipoStringa, 4, 0, 0, 4, 0},
    };
    for (const auto& c : cases) {
        EvalFnParam v;
        v.intValue = c.i;
        v.realValue = c.r;
        EXPECT_EQ(ConvertValue(v, c.from, c.to), c.error) << c.from << "->" << c.to;
        // After an error the value is not compared. Otherwise both fields are, which also shows
        // that the source field keeps its content, as -2.9 does beside the new -2.
        if (c.error == 0) {
            EXPECT_EQ(v.intValue, c.wantI) << c.from << "->" << c.to;
            EXPECT_EQ(v.realValue, c.wantR) << c.from << "->" << c.to;
        }
    }
}

} // namespace

} // namespace evaluation_test
