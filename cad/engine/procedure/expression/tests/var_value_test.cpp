/*
 * Checks variable values from end to end: the wording and enforcement of validation rules, the
 * texts shown for each type and shape, typed text turned into stored values, and redefinition to
 * another type or shape. Each test builds an entry with VariableEntry, gives it to a CCADVarValue
 * through SetOwnValue, then writes the value either as raw bytes or through SetValueFromText.
 * Results are read back as formatted text or copied out of the value buffer. Tests that depend on
 * units run in a fixture that swaps the global unit hooks and puts the earlier ones back
 * afterwards.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "cad/engine/procedure/expression/tests/expression_module.h"
#include "cad/engine/procedure/expression/unit_texts.h"
#include "cad/engine/procedure/expression/var_value.h"
#include "testsupport/fatal_recorder.h"

namespace var_value_test {

namespace {

using expression_test::VariableEntry;

// Takes the entry by value, so one base entry can serve several cases. The bounds are stored as
// reals or integers according to the entry's type, which must therefore be set before the call.
VoceVariabile WithRule(VoceVariabile e, int32_t c1, double b1, int32_t c2, double b2) {
    // The first check goes in the low byte and the second in the next one. With c2 = 0 the word
    // equals c1, which is why other tests can pass a single check constant as a whole rule word.
    const int32_t rule = c2 * 256 + c1;
    std::memcpy(e.controllo, &rule, 4);
    if (e.tipo == kVariabileReale) {
        SetLimiteReale(e.limite1, b1);
        SetLimiteReale(e.limite2, b2);
    } else {
        SetLimiteIntero(e.limite1, static_cast<int32_t>(b1));
        SetLimiteIntero(e.limite2, static_cast<int32_t>(b2));
    }
    return e;
}

// Lengths in centimetres and angles in degrees, as a shell would install them.
class UnitsInCentimetres : public ::testing::Test {
  protected:
    void SetUp() override {
        // The lambdas capture nothing, because the hooks are plain function pointers and cannot
        // carry state.
        UnitTextHooks hooks;
        hooks.formatLength = [](double m, bool withUnit) {
            return FormatGeneral(m * 100) + (withUnit ? " cm" : "");
        };
        hooks.formatAngle = [](double r, bool withUnit) {
            // Byte B0 is the degree sign in the ANSI code page, the encoding these texts use.
            return FormatGeneral(r * 180 / 3.141592653589793) + (withUnit ? "\xB0" : "");
        };
        hooks.parseAngle = [](std::string_view text, double& r) {
            // Accepts exactly "90", which is enough to show that typed angles go through the hook:
            // anything else, such as "9O" with a letter O, must come back as a syntax error.
            if (text != "90") return false;
            r = 3.141592653589793 / 2;
            return true;
        };
        hooks.linearFactor = [] { return 0.01; };
        // The hooks are shared by the whole process, so the previous set is kept for TearDown;
        // without that, later tests would inherit centimetres and degrees.
        previous = SetUnitTextHooks(hooks);
    }
    void TearDown() override { SetUnitTextHooks(previous); }
    UnitTextHooks previous;
};

// Two checks are merged according to how their ranges meet. Overlapping opposite bounds give one
// interval, disjoint ones give an OR, and two bounds in the same direction shrink to the stricter
// one: n < 10 with n <= 5 reads "n <= 5". The pass and fail values sit on or next to the bounds,
// so a mix-up of strict and inclusive checks shows.
TEST(ValidationRule, TextAndCheckOfEachShapeOfRule) {
    const struct {
        int32_t c1, b1, c2, b2;
        const char* text;
        std::vector<int32_t> pass, fail;
    } cases[] = {
        {kCheckMaggioreUguale, 1, kCheckMinoreUguale, 10, "10 >= n >= 1", {1, 10}, {0, 11}},
        {kCheckMinore, 10, kCheckMaggiore, 5, "5 < n < 10", {6, 9}, {5, 10}},
        {kCheckMinore, 0, kCheckMaggiore, 10, "(n < 0) OR (n > 10)", {-1, 11}, {5, 0, 10}},
        {kCheckMaggiore, 10, kCheckMinore, 10, "(n > 10) OR (n < 10)", {9, 11}, {10}},
        {kCheckDiverso, 3, kCheckMinore, 10, "(n != 3) AND (n < 10)", {4}, {3, 12}},
        {kCheckMaggiore, 0, kCheckDiverso, 3, "(n > 0) AND (n != 3)", {1}, {0, 3}},
        {kCheckDiverso, 1, kCheckDiverso, 2, "n != 1 AND n != 2", {0, 3}, {1, 2}},
        {kCheckMinore, 10, kCheckMinoreUguale, 5, "n <= 5", {5}, {6}},
        {kCheckMaggioreUguale, 5, kCheckMaggiore, 5, "n > 5", {6}, {5}},
        {kCheckMaggiore, 2, kCheckMaggiore, 8, "n > 8", {9}, {8}},
        {kCheckNessuno, 0, kCheckMinore, 3, "n < 3", {2}, {3}},
        {kCheckMaggiore, 3, kCheckNessuno, 0, "n > 3", {4}, {3}},
        {kCheckNessuno, 0, kCheckNessuno, 0, "Nessun controllo", {INT32_MIN, INT32_MAX}, {}},
    };
    for (const auto& c : cases) {
        CCADVarValue var;
        var.SetOwnValue(WithRule(VariableEntry(kVariabileIntera), c.c1, c.b1, c.c2, c.b2), u"n");
        // The text is built from the word read back from the variable, so this also checks that
        // the packed rule survives SetOwnValue.
        EXPECT_EQ(ValidationRuleText(var.RuleWord(), c.b1, c.b2, false, kUnitaNumero, "n"), c.text);
        std::string message;
        for (int32_t x : c.pass)
            EXPECT_EQ(var.ValidateInt(x, message), 1) << c.text << " " << x;
        for (int32_t x : c.fail) {
            // Cleared so that the comparison sees only what this failing call wrote, not the text
            // of the value before it.
            message.clear();
            EXPECT_EQ(var.ValidateInt(x, message), 0) << c.text << " " << x;
            EXPECT_EQ(
                message,
                "ATTENZIONE! Validazione di n fallita.\n\nDeve verificarsi la seguente condizione:\n\n" +
                    std::string(c.text));
        }
    }
}

TEST_F(UnitsInCentimetres, RealBoundsAreShownInTheirUnit) {
    // The bound is stored in metres and shown through the length hook: 0.5 * 100 gives "50 cm".
    // The plain number on the next line keeps its stored figure.
    EXPECT_EQ(ValidationRuleText(kCheckMaggiore, 0.5, 0, true, kUnitaLunghezza, "l"), "l > 50 cm");
    EXPECT_EQ(ValidationRuleText(kCheckMaggiore, 0.25, 0, true, kUnitaNumero, "l"), "l > 0.25");
    CCADVarValue var;
    var.SetOwnValue(WithRule(VariableEntry(kVariabileReale), kCheckMinore, 2.5, 0, 0), u"r");
    std::string message;
    // The bound 2.5 is strict, so 2.4999 passes and 2.5 itself fails.
    EXPECT_EQ(var.ValidateReal(2.4999, message), 1);
    EXPECT_EQ(var.ValidateReal(2.5, message), 0);
    EXPECT_EQ(var.GetShortRuleText(), "x < 2.5");
}

// With no check the short text is empty, where the full text says "Nessun controllo". A check held
// only in the second slot reads the same as one held in the first.
TEST(ValidationRule, ShortTextNamesTheValueX) {
    const struct {
        int32_t c1, b1, c2, b2;
        const char* text;
    } cases[] = {
        {kCheckNessuno, 0, kCheckNessuno, 0, ""},
        {kCheckMinore, 4, 0, 0, "x < 4"},
        {kCheckMinoreUguale, 4, 0, 0, "x <= 4"},
        {kCheckMaggiore, -4, 0, 0, "x > -4"},
        {kCheckMaggioreUguale, 4, 0, 0, "x >= 4"},
        {kCheckDiverso, 4, 0, 0, "x != 4"},
        {kCheckMaggioreUguale, 1, kCheckMinoreUguale, 10, "10 >= x >= 1"},
        {kCheckNessuno, 0, kCheckMinore, 3, "x < 3"},
    };
    for (const auto& c : cases) {
        CCADVarValue var;
        var.SetOwnValue(WithRule(VariableEntry(kVariabileIntera), c.c1, c.b1, c.c2, c.b2), u"n");
        EXPECT_EQ(var.GetShortRuleText(), c.text);
    }
}

TEST_F(UnitsInCentimetres, ValueTextsOfEachTypeAndShape) {
    const auto make = [](VoceVariabile e, const std::vector<uint8_t>& bytes) {
        auto var = std::make_unique<CCADVarValue>();
        var->SetOwnValue(e, u"v");
        // Copies the smaller of the two sizes, so it neither reads past the supplied bytes nor
        // writes past the length in the entry.
        std::memcpy(var->value, bytes.data(),
                    std::min<size_t>(bytes.size(), static_cast<size_t>(e.lunghezza)));
        return var;
    };
    using M = expression_test::ExpressionModule;
    VoceVariabile length = VariableEntry(kVariabileReale);
    length.attributi = kUnitaLunghezza;
    VoceVariabile angle = VariableEntry(kVariabileReale);
    // The unit kind sits in the low three bits of attributi, the mask Redefine uses. The extra 8
    // lies outside them and must not change the angle text.
    angle.attributi = kUnitaAngolo | 8;
    EXPECT_EQ(make(VariableEntry(kVariabileIntera), M::Ints({-7}))->FormatValue(true, false), "-7");
    // Any nonzero logical reads as TRUE, here a stored 2.
    EXPECT_EQ(make(VariableEntry(kVariabileLogica), M::Ints({2}))->FormatValue(true, false), "TRUE");
    EXPECT_EQ(make(VariableEntry(kVariabileLogica), M::Ints({0}))->FormatValue(true, false), "FALSE");
    EXPECT_EQ(make(VariableEntry(kVariabileReale), M::Reals({0.1}))->FormatValue(true, false), "0.1");
    // With the first flag set, a length shows its stored metres and then the same value in the
    // current unit, 2.5 * 100 = 250. Without the flag only the converted number is left, with no
    // unit name.
    EXPECT_EQ(make(length, M::Reals({2.5}))->FormatValue(true, false), "2.5 (250 cm)");
    EXPECT_EQ(make(length, M::Reals({2.5}))->FormatValue(false, false), "250");
    // Six significant digits turn pi into 3.14159, while the hook converts the full stored value
    // and so gives exactly 180.
    EXPECT_EQ(make(angle, M::Reals({3.141592653589793}))->FormatValue(true, false), "3.14159 (180\xB0)");
    EXPECT_EQ(make(VariableEntry(kVariabileTesto, 0, 0, 0, 0, 0, 6), M::Text(u"caff\u00E8", 6))
                  ->FormatValue(true, false),
              "caff\xE8");

    auto six = make(VariableEntry(kVariabileIntera, 1, 1, 6), M::Ints({1, 2, 3, 4, 5, 6}));
    std::string text = six->FormatValue(false, false);
    // Must stop the test here if it fails, since substr(10) throws on a text shorter than ten
    // characters.
    ASSERT_GE(text.size(), 11u);
    // An array text opens with "0x" and eight more characters that the test does not compare; the
    // list of elements starts at offset 10.
    EXPECT_EQ(text.substr(0, 2), "0x");
    EXPECT_EQ(text.substr(10), " (1, 2, 3, 4, 5, ...)");
    // Exactly five elements fit the short list, so the dots appear only from the sixth on.
    auto five = make(VariableEntry(kVariabileIntera, 1, 1, 5), M::Ints({1, 2, 3, 4, 5}));
    EXPECT_EQ(five->FormatValue(false, false).substr(10), " (1, 2, 3, 4, 5)");
    // The second flag drops the prefix and brackets and puts a separator after each element, the
    // last one included.
    EXPECT_EQ(five->FormatValue(false, true), "1, 2, 3, 4, 5, ");

    // Each cell holds its own position in storage, so the printed numbers reveal the order in
    // which elements are visited.
    std::vector<int32_t> cells(144);
    for (int32_t k = 0; k < 144; ++k)
        cells[static_cast<size_t>(k)] = k;
    auto square = make(VariableEntry(kVariabileIntera, 2, 1, 12, 1, 12), M::Ints(cells));
    text = square->FormatValue(false, true);
    size_t lines = 0;
    // Stepping by 2 moves past the line end just found; otherwise the search would find the same
    // one again.
    for (size_t at = 0; (at = text.find("\r\n", at)) != std::string::npos; at += 2)
        ++lines;
    // Twelve rows and columns are cut to ten each. Neighbours on a line are 12 apart in storage,
    // so the first line runs from 0 to 9 * 12 = 108.
    EXPECT_EQ(lines, 10u);
    EXPECT_EQ(text.substr(0, text.find("\r\n")), "0, 12, 24, 36, 48, 60, 72, 84, 96, 108, ");

    // A variable that never received a value gives this text even with both flags set.
    CCADVarValue none;
    EXPECT_EQ(none.FormatValue(true, true), "Non assegnato");
}

TEST(VarValue, TypeNamesInBothCodeLanguages) {
    const struct {
        VoceVariabile entry;
        const char* c;
        const char* fortran;
    } cases[] = {
        {VariableEntry(kVariabileIntera), "int", "INTEGER(4)"},
        {VariableEntry(kVariabileLogica), "BOOL", "LOGICAL(4)"},
        {VariableEntry(kVariabileReale), "double", "REAL(8)"},
        {VariableEntry(kVariabileTesto, 0, 0, 0, 0, 0, 32), "char[32]", "CHARACTER(32)"},
    };
    for (const auto& c : cases) {
        CCADVarValue var;
        var.SetOwnValue(c.entry, u"v");
        EXPECT_EQ(var.GetTypeName(kLinguaggioC), c.c);
        EXPECT_EQ(var.GetTypeName(kLinguaggioFortran), c.fortran);
    }
}

// On success errorPos is where reading stopped, counted after leading blanks are dropped: " -12 "
// gives 3. Words and hook-parsed angles give 0, and blank text gives -1. "11" under the rule 1 to
// 10 is read whole, to position 2, before the rule refuses it.
TEST_F(UnitsInCentimetres, TypedCellTextsAreCheckedAndStored) {
    VoceVariabile length = VariableEntry(kVariabileReale);
    length.attributi = kUnitaLunghezza;
    VoceVariabile angle = VariableEntry(kVariabileReale);
    angle.attributi = kUnitaAngolo;
    const VoceVariabile ruled =
        WithRule(VariableEntry(kVariabileIntera), kCheckMaggioreUguale, 1, kCheckMinoreUguale, 10);
    const struct {
        VoceVariabile entry;
        const char* text;
        bool stored;
        int32_t errorPos;
        int32_t integer;
        double real;
    } cases[] = {
        {VariableEntry(kVariabileLogica), "true", true, 0, 1, 0},
        {VariableEntry(kVariabileLogica), " False ", true, 0, 0, 0},
        {VariableEntry(kVariabileLogica), "2", true, 1, 2, 0},
        {VariableEntry(kVariabileLogica), "yes", false, 0, 0, 0},
        {VariableEntry(kVariabileIntera), " -12 ", true, 3, -12, 0},
        {VariableEntry(kVariabileIntera), "+12", true, 3, 12, 0},
        {VariableEntry(kVariabileIntera), "12x", false, 2, 0, 0},
        {VariableEntry(kVariabileIntera), "99999999999", false, 0, 0, 0},
        {VariableEntry(kVariabileIntera), "  ", false, -1, 0, 0},
        {ruled, "10", true, 2, 10, 0},
        {ruled, "11", false, 2, 0, 0},
        {VariableEntry(kVariabileReale), "1.5e3", true, 5, 0, 1500},
        {VariableEntry(kVariabileReale), "1,5", false, 1, 0, 0},
        {VariableEntry(kVariabileReale), "1e999", false, 0, 0, 0},
        {VariableEntry(kVariabileReale), "nan", false, 0, 0, 0},
        {length, "12.5", true, 4, 0, 0.125},
        {angle, "90", true, 0, 0, 3.141592653589793 / 2},
        {angle, "9O", false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        CCADVarValue var;
        var.SetOwnValue(c.entry, u"v");
        // No case expects 99, so a call that left the position unset would be caught.
        int32_t errorPos = 99;
        EXPECT_EQ(SetValueFromText(c.text, errorPos, var, 0, 0), c.stored) << c.text;
        EXPECT_EQ(errorPos, c.errorPos) << c.text;
        // Only the variable matching the type is filled and the other stays 0, as the table
        // expects. Refused texts also expect 0, which shows that a refusal leaves the fresh value
        // untouched.
        int32_t i = 0;
        double r = 0;
        if (c.entry.tipo == kVariabileReale)
            std::memcpy(&r, var.value, 8);
        else
            std::memcpy(&i, var.value, 4);
        EXPECT_EQ(i, c.integer) << c.text;
        EXPECT_DOUBLE_EQ(r, c.real) << c.text;
    }
}

TEST(VarValue, TypedTextKeepsRoomForTheTerminatingZeroOfItsElement) {
    CCADVarValue var;
    var.SetOwnValue(VariableEntry(kVariabileTesto, 1, 1, 2, 0, 0, 4), u"t");
    int32_t errorPos = 0;
    // Four units per element leave room for three characters and the ending zero, so "abcdef" is
    // stored as "abc" and still counts as success. Index 3 is outside 1 to 2 and is refused.
    ASSERT_TRUE(SetValueFromText("abcdef", errorPos, var, 2, 0));
    EXPECT_EQ(var.FormatValue(false, true), ", abc, ");
    EXPECT_FALSE(SetValueFromText("x", errorPos, var, 3, 0));
}

// A text element keeps its UTF-16 units whatever their script, shown back whole in UTF-16 (the
// ANSI texts show what the code page has of them); a character of two units is never cut in
// half; an integer turned into text becomes its digits.
TEST(VarValue, TextValuesKeepAnyScriptInUtf16) {
    CCADVarValue var;
    var.SetOwnValue(VariableEntry(kVariabileTesto, 1, 1, 2, 0, 0, 10), u"t");
    int32_t errorPos = 0;
    ASSERT_TRUE(SetValueFromText(std::u16string_view(u"ЖΩ東àé"), errorPos, var, 1, 0));
    // Ten units leave nine for text. The eight letters take eight, and the last character needs
    // two, so it is dropped whole.
    ASSERT_TRUE(SetValueFromText(std::u16string_view(u"abcdefgh😀"), errorPos, var, 2, 0));
    EXPECT_EQ(var.FormatElementText(var.ElementAt(1, 0), false), u"ЖΩ東àé");
    EXPECT_EQ(var.FormatValueText(false, true), u"ЖΩ東àé, abcdefgh, ");
    // The first three characters are not in the code page and become one question mark each, while
    // the two accented letters keep their single bytes.
    EXPECT_EQ(var.FormatValue(false, true), "???\xE0\xE9, abcdefgh, ");

    CCADVarValue number;
    number.SetOwnValue(VariableEntry(kVariabileIntera), u"n");
    ASSERT_TRUE(SetValueFromText(std::u16string_view(u" 42 "), errorPos, number, 0, 0));
    // The refused text must leave the earlier 42 in place, which the next check and the conversion
    // to text both rely on.
    EXPECT_FALSE(SetValueFromText(std::u16string_view(u"4Ж"), errorPos, number, 0, 0));
    EXPECT_EQ(errorPos, 1);
    EXPECT_EQ(number.FormatValueText(false, false), u"42");
    number.Redefine(kVariabileTesto, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, kRidefinisciConverti);
    EXPECT_EQ(number.FormatValueText(false, false), u"42");
}

TEST(VarValue, RedefineCarriesValuesOver) {
    using M = expression_test::ExpressionModule;
    CCADVarValue texts;
    texts.SetOwnValue(VariableEntry(kVariabileTesto, 1, 1, 2, 0, 0, 10), u"t");
    // Each text fills a slot of 10 units, 20 bytes, so joining the two byte arrays gives the
    // layout of the two-element variable.
    std::vector<uint8_t> bytes = M::Text(u"abcdefghi", 10), second = M::Text(u"xyz", 10);
    bytes.insert(bytes.end(), second.begin(), second.end());
    std::memcpy(texts.value, bytes.data(), bytes.size());
    // The new length of 5 units keeps four characters and the zero, so "abcdefghi" becomes "abcd".
    // The total is 2 elements * 5 units * 2 bytes = 20.
    texts.Redefine(kVariabileTesto, 0, 5, 1, 1, 2, 0, 0, 0, 0, 0, kRidefinisciTesti);
    EXPECT_EQ(texts.entry.lunghezza, 20);
    EXPECT_EQ(texts.FormatValue(false, true), "abcd, xyz, ");

    CCADVarValue numbers;
    numbers.SetOwnValue(VariableEntry(kVariabileIntera, 1, 1, 3), u"n");
    std::memcpy(numbers.value, M::Ints({4, -5, 6}).data(), 12);
    // The index range moves from 1..3 to 0..2 and values stay with their index: 0 has no source
    // and reads 0.0, 1 and 2 keep 4 and -5, and the 6 at index 3 is lost.
    numbers.Redefine(kVariabileReale, kUnitaLunghezza, 0, 1, 0, 2, 0, 0, 3, 9, kCheckMinore,
                     kRidefinisciConverti);
    EXPECT_EQ(numbers.entry.tipo, kVariabileReale);
    EXPECT_EQ(numbers.UnitKind(), kUnitaLunghezza);
    EXPECT_EQ(numbers.entry.moduloGlobale, 3);
    EXPECT_EQ(numbers.RuleWord(), kCheckMinore);
    double r[3];
    std::memcpy(r, numbers.value, sizeof r);
    EXPECT_EQ(r[0], 0.0);
    EXPECT_EQ(r[1], 4.0);
    EXPECT_EQ(r[2], -5.0);

    // Mode 0 carries nothing over, so the new 2 by 2 integers are all zero.
    numbers.Redefine(kVariabileIntera, 0, 0, 2, 0, 1, 0, 1, 0, 0, 0, 0);
    EXPECT_EQ(numbers.GetElementCount(), 4);
    EXPECT_EQ(numbers.FormatValue(false, true), "0, 0, \r\n0, 0, \r\n");
}

TEST(VarValue, RedefineKeepsLogicalElementsAtTheirIndexes) {
    using M = expression_test::ExpressionModule;
    CCADVarValue flags;
    flags.SetOwnValue(VariableEntry(kVariabileLogica, 1, 1, 3), u"f");
    std::memcpy(flags.value, M::Ints({1, 0, 1}).data(), 12);
    testsupport::FatalErrorRecorder recorder;
    // The range moves from 1..3 to 2..4, so index 2 keeps FALSE, 3 keeps TRUE and the new 4 is
    // FALSE. The recorder proves that the array copy accepted logicals without raising a fatal
    // error.
    flags.Redefine(kVariabileLogica, 0, 0, 1, 2, 4, 0, 0, 0, 0, 0, kRidefinisciConverti);
    EXPECT_EQ(recorder.last(), "");
    EXPECT_EQ(flags.FormatValue(false, true), "FALSE, TRUE, FALSE, ");
}

} // namespace

} // namespace var_value_test
