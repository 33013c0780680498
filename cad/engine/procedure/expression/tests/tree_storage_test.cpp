/*
 * Checks how expression trees are turned into bytes and back, and what the reader refuses. Parse
 * makes trees from text against the module of ExpressionModule, Written and ReadAll take them
 * through the streams, and the results are compared as bytes, as tree text or by evaluation.
 * Hand-made word lists from Words stand for blocks that are old or malformed. The last tests cover
 * short texts, the use counters kept in the module's variables, and the test for constant trees.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "cad/engine/procedure/expression/evaluation.h"
#include "cad/engine/procedure/expression/parser.h"
#include "cad/engine/procedure/expression/tests/expression_module.h"
#include "cad/engine/procedure/expression/tree_stream.h"

namespace tree_storage_test {

namespace {

using expression_test::ExpressionModule;
using expression_test::TreeText;

// The words are copied in the machine's own byte order, 4 bytes each.
std::vector<uint8_t> Words(std::initializer_list<int32_t> words) {
    std::vector<uint8_t> bytes(words.size() * 4);
    std::memcpy(bytes.data(), words.begin(), bytes.size());
    return bytes;
}

std::vector<uint8_t> Written(const CCADBinaryNode& node) {
    NodeOutStream out;
    node.Write(out);
    return out.Bytes();
}

// The tree read from bytes, or null when the reader refuses them or leaves bytes unread.
std::unique_ptr<CCADBinaryNode> ReadAll(const std::vector<uint8_t>& bytes,
                                        int32_t version = kNodeStreamVersion) {
    NodeInStream in(bytes.data(), bytes.size());
    auto node = std::make_unique<CCADBinaryNode>();
    // Bytes left over count as a refusal too, so a tree that ends too early is not taken for a
    // good one.
    if (!node->Read(in, version) || in.Remaining() != 0) return nullptr;
    return node;
}

class TreeStorage : public ::testing::Test {
  protected:
    // Uses EXPECT because ASSERT can only stand in a function returning void. The tree outlives
    // the local parser.
    std::unique_ptr<CCADBinaryNode> Parse(const std::string& text) {
        std::unique_ptr<CCADBinaryNode> root;
        ExprParser parser;
        EXPECT_EQ(parser.Parse(text, root, *m.module), 0) << text;
        return root;
    }
    ExpressionModule m;
};

TEST_F(TreeStorage, WritesTheDocumentedWords) {
    // A node starts with its kind: 0 operator, 1 constant, 2 variable, 3 function. In 1+2, the
    // words 0, 7 are operator add, 1, 13, 1 the left integer, the next 1 says that a right operand
    // follows, and 1, 13, 2 is that operand; a prefix operator ends with 0 there. A variable
    // states how many indexes follow, but a function does not store its argument count: PI() is
    // just 3, 15.
    const struct {
        std::string text;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"1+2", Words({0, 7, 1, 13, 1, 1, 1, 13, 2})},
        {"PI()", Words({3, 15})},
        {"SQRT(x)", Words({3, 0, 2, m.x, 0})},
        {"-i", Words({0, 2, 2, m.i, 0, 0})},
        {"a[1,2]", Words({2, m.a, 2, 1, 13, 1, 1, 13, 2})},
    };
    for (const auto& c : cases) {
        const auto tree = Parse(c.text);
        EXPECT_EQ(Written(*tree), c.bytes) << c.text;
        EXPECT_EQ(tree->GetStoreSize(), static_cast<int32_t>(c.bytes.size())) << c.text;
    }
    // Sizes are in bytes: nine words make 36. A text has kind, type and length, then 2 bytes per
    // unit, so "abc" takes 12 + 6 = 18. A real takes two words and 8 bytes, 16 in all.
    EXPECT_EQ(Parse("1+2")->GetStoreSize(), 36);
    EXPECT_EQ(Parse("PI()")->GetStoreSize(), 8);
    EXPECT_EQ(Parse("SQRT(x)")->GetStoreSize(), 20);
    EXPECT_EQ(Parse("\"abc\"")->GetStoreSize(), 18);
    EXPECT_EQ(Parse("1.5")->GetStoreSize(), 16);
}

TEST_F(TreeStorage, TreeReadBackWritesTheSameBytesAndEvaluatesAlike) {
    const char* texts[] = {
        "2+3*4 - -i",
        "x ^ 2 ** 0.5",
        "a[2, i - 5] * v[1]",
        "s + \"q\\\"\" + t[1]",
        ".NOT. b .OR. i >= 3",
        "StringReal(x, 1, 3, 1)",
        "FindString(StringUpc(s), \"B\")",
        "MIN(i, 2) + ABS(n)",
    };
    for (const char* text : texts) {
        const auto tree = Parse(text);
        const std::vector<uint8_t> bytes = Written(*tree);
        const auto back = ReadAll(bytes);
        ASSERT_NE(back, nullptr) << text;
        // Equal bytes show that nothing written was lost in reading; the evaluation below shows
        // that the tree read back also works.
        EXPECT_EQ(Written(*back), bytes) << text;
        int32_t t1 = 0, t2 = 0;
        EvalFnParam v1, v2;
        ASSERT_EQ(EvaluateExpression(tree.get(), *m.module, t1, v1), 0) << text;
        ASSERT_EQ(EvaluateExpression(back.get(), *m.module, t2, v2), 0) << text;
        EXPECT_EQ(t1, t2) << text;
        // All three value fields are compared whatever the type, which spares a choice by type.
        EXPECT_EQ(v1.intValue, v2.intValue) << text;
        EXPECT_EQ(v1.realValue, v2.realValue) << text;
        EXPECT_EQ(v1.text, v2.text) << text;
    }
}

TEST_F(TreeStorage, SearchStoredWithOneArgumentLoadsAndFindsNothing) {
    // FindString(s) as trees stored before the search took its second text.
    const std::vector<uint8_t> old = Words({3, kFunzioneFindString, 2, m.s, 0});
    // The current reader expects two arguments for this function, and the bytes end after the
    // first.
    EXPECT_EQ(ReadAll(old, kNodeStreamVersion), nullptr);
    // One below the version that brought the second argument, so the reader must supply an
    // argument the bytes do not hold.
    const auto tree = ReadAll(old, kFindStringTwoArgumentsVersion - 1);
    ASSERT_NE(tree, nullptr);
    ASSERT_EQ(tree->args.size(), 2u);
    int32_t type = 0;
    EvalFnParam value;
    // Set to something other than 0, so that the 0 expected below has to come from the evaluation.
    value.intValue = 99;
    EXPECT_EQ(EvaluateExpression(tree.get(), *m.module, type, value), 0);
    EXPECT_EQ(type, kTipoIntero);
    EXPECT_EQ(value.intValue, 0);
    // Written again it is a search for an empty text, read back by today's reader.
    const auto again = ReadAll(Written(*tree));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(TreeText(again.get()), "FindString(@" + std::to_string(m.s) + ",\"\")");
}

TEST(TreeReader, RefusesWhatNoWriterProduces) {
    // Where it can, a case keeps the rest of the block well formed, so that one thing alone is
    // wrong: "three indexes" does hold three complete constants. The text running past the block
    // announces 3 units, 6 bytes, but only 4 follow, and the short real has 4 of its 8 bytes.
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"unknown kind", Words({4})},
        {"negative kind", Words({-1})},
        {"operator 0", Words({0, 0, 1, 13, 1, 0})},
        {"operator 17", Words({0, 17, 1, 13, 1, 1, 1, 13, 2})},
        {"prefix with a right operand", Words({0, 2, 1, 13, 1, 1, 1, 13, 2})},
        {"binary without a right operand", Words({0, 7, 1, 13, 1, 0})},
        {"constant of type 0", Words({1, 0})},
        {"constant of type 14", Words({1, 14, 5})},
        {"text longer than 255 units", Words({1, 42, 256})},
        {"text of negative length", Words({1, 42, -1})},
        {"text running past the block", Words({1, 42, 3, 0x00610061})},
        {"three indexes", Words({2, 5, 3, 1, 13, 1, 1, 13, 1, 1, 13, 1})},
        {"negative index count", Words({2, 5, -1})},
        {"function 45", Words({3, 45})},
        {"function -1", Words({3, -1})},
        {"missing argument", Words({3, 0})},
        {"short word", {0, 0}},
        {"empty block", {}},
        {"short real", Words({1, 34, 0})},
    };
    for (const auto& c : cases) {
        NodeInStream in(c.bytes.data(), c.bytes.size());
        CCADBinaryNode node;
        EXPECT_FALSE(node.Read(in, kNodeStreamVersion)) << c.what;
    }
}

TEST(TreeReader, RefusesTreesDeeperThanTheEvaluatorTakes) {
    // A chain of prefix minus signs over the integer 1, n operators deep.
    const auto chain = [](int32_t n) {
        // The opening words come first, then the constant, then one 0 per operator for its absent
        // right operand. With n = 2 that is 0, kOpMeno, 0, kOpMeno, 1, 13, 1, 0, 0.
        std::vector<int32_t> words;
        for (int32_t k = 0; k < n; ++k)
            words.insert(words.end(), {0, kOpMeno});
        words.insert(words.end(), {1, 13, 1});
        for (int32_t k = 0; k < n; ++k)
            words.push_back(0);
        std::vector<uint8_t> bytes(words.size() * 4);
        std::memcpy(bytes.data(), words.data(), bytes.size());
        return bytes;
    };
    // The constant is a level too, so kMaxExpressionDepth - 1 operators reach the limit exactly
    // and one more passes it.
    EXPECT_NE(ReadAll(chain(kMaxExpressionDepth - 1)), nullptr);
    EXPECT_EQ(ReadAll(chain(kMaxExpressionDepth)), nullptr);
    // At this length a reader that measured depth only after building the tree would first go
    // 100000 levels down.
    EXPECT_EQ(ReadAll(chain(100000)), nullptr);
}

// A short text is one count byte and then 2 bytes per unit, which is why 255 is the most it can
// hold. The clef needs two units: after 253 letters it fits exactly and the y is dropped, after
// 254 it would reach 256 and goes.
TEST(ShortText, KeepsAtMost255CharactersAsUtf16) {
    // A character beyond the basic plane takes two units; one whose second unit would be the
    // 256th is left out whole.
    const std::string clef = "\xF0\x9D\x84\x9E";
    const struct {
        std::string text;
        size_t units;
        std::string back;
    } cases[] = {
        {"", 0, ""},
        {"abc\xC3\xA8", 4, "abc\xC3\xA8"},
        {"\xCE\xA9\xCE\xBC \xD0\x96 \xE6\x9D\xB1\xE4\xBA\xAC", 7,
         "\xCE\xA9\xCE\xBC \xD0\x96 \xE6\x9D\xB1\xE4\xBA\xAC"},
        {std::string(300, 'x'), 255, std::string(255, 'x')},
        {std::string(253, 'x') + clef + "y", 255, std::string(253, 'x') + clef},
        {std::string(254, 'x') + clef, 254, std::string(254, 'x')},
    };
    for (const auto& c : cases) {
        NodeOutStream out;
        WriteShortText(out, c.text);
        // Must stop the test on failure, since the count byte is read from the buffer below.
        ASSERT_EQ(out.Bytes().size(), 1 + 2 * c.units) << c.text;
        EXPECT_EQ(ShortTextSize(c.text), static_cast<int32_t>(out.Bytes().size()));
        EXPECT_EQ(out.Bytes()[0], c.units);
        NodeInStream in(out.Bytes().data(), out.Bytes().size());
        std::string back;
        ASSERT_TRUE(ReadShortText(in, back));
        EXPECT_EQ(back, c.back);
    }
    // The count announces 3 units, 6 bytes, but only one unit follows.
    const uint8_t cut[] = {3, 'a', 0};
    NodeInStream in(cut, sizeof cut);
    std::string back;
    EXPECT_FALSE(ReadShortText(in, back));
}

TEST_F(TreeStorage, UseCountersFollowTheTreesThatNameAVariable) {
    const auto tree = Parse("i + v[i] + x");
    tree->UpdateVarCounters(*m.module, true);
    std::vector<VoceVariabile> entries(static_cast<size_t>(m.module->variabili.count));
    // Box positions start at 1 and the vector at 0. The entries are copied out as raw bytes, so
    // they keep the counters as they are at this moment.
    for (int32_t k = 1; k <= m.module->variabili.count; ++k)
        std::memcpy(&entries[static_cast<size_t>(k - 1)], BoxElementAt(m.module->variabili, k),
                    sizeof(VoceVariabile));
    const auto counter = [&](int32_t code) {
        for (const auto& e : entries)
            if (e.codice == code) return e.contatore;
        // A value no counter here is expected to have, so an unknown code cannot pass for a real
        // count.
        return -99;
    };
    // i counts twice, once by itself and once as the index of v.
    EXPECT_EQ(counter(m.i), 2);
    EXPECT_EQ(counter(m.v), 1);
    EXPECT_EQ(counter(m.x), 1);
    tree->UpdateVarCounters(*m.module, false);
    VoceVariabile after{};
    // The copies in entries do not follow the module, so x is fetched again: BoxElementFind turns
    // its code into a position for BoxElementAt.
    std::memcpy(&after, BoxElementAt(m.module->variabili, BoxElementFind(m.module->variabili, m.x)),
                sizeof after);
    // Taking away the one use of x leaves its counter at -1, not 0.
    EXPECT_EQ(after.contatore, -1);
    // Counting the uses into a copy of the entries.
    for (auto& e : entries)
        e.contatore = 0;
    // The copies held the counts from the first update, 2 for i, and were set to 0 so that the
    // result shows this count alone.
    tree->CountVarUses(entries.data(), static_cast<int32_t>(entries.size()));
    EXPECT_EQ(counter(m.i), 2);
    EXPECT_EQ(counter(m.s), 0);
}

// Function calls count as constant as long as their arguments do, PI() with none included. A
// single variable, even inside an argument as in SQRT(x), makes the whole tree not constant.
TEST_F(TreeStorage, ConstantTestStopsAtVariables) {
    EXPECT_EQ(Parse("1 + SQRT(4.0) * PI()")->IsConstant(), 1);
    EXPECT_EQ(Parse("1 + SQRT(x)")->IsConstant(), 0);
    EXPECT_EQ(Parse("-i")->IsConstant(), 0);
}

} // namespace

} // namespace tree_storage_test
