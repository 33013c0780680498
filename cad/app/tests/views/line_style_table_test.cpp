// The line style table: the pattern percentage rules on their own, and the panel driven offscreen.
#include "cad/views/line_style_table.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QTest>

#include "cad/app/tests/views/style_table_fixture.h"
#include "cad/shell/unit_records.h"

namespace line_style_table_test {

using namespace styletest;
using dialogtest::MessageRecorder;
using dialogtest::TypeInto;

namespace {

constexpr int kName = 1043;
constexpr int kApply = 1038;
constexpr int kAttributes = 1044;
constexpr int kType = 1051;
constexpr int kWidth = 1041;
constexpr int kWidthSpin = 1050;
constexpr int kPattern = 1042;
// The ids of the five pattern fields do not follow the order of the fields, so use these names
// instead of counting on from the first id.
constexpr int kF1 = 1045, kF2 = 1002, kF3 = 1005, kF4 = 1049, kF5 = 1003;
constexpr int kF1Spin = 1046, kF2Spin = 1021;
constexpr int kOK = 101;

// ---- pattern rules ------------------------------------------------------------------------------

TEST(DashFields, ChoosingATypePresetsFieldsThatAddUpToTheWholePattern) {
    struct Case {
        // This is the row in the type list, which is one less than the type code in the record:
        // row 2 stands for type 3.
        int32_t index;
        double f[4];
        // Worked out from the expected fields themselves, so it guards the numbers of this table:
        // a preset entered wrongly here would miss 100.
        double weighted; // the type's sum rule
    } cases[] = {
        {1, {60, 40, 0, 0}, 60 + 40},
        {2, {50, 15, 20, 0}, 50 + 2 * 15 + 20},
        {3, {50, 10, 10, 0}, 50 + 3 * 10 + 2 * 10},
        {4, {40, 20, 20, 20}, 40 + 20 + 20 + 20},
    };
    for (const Case& c : cases) {
        DashFields f{};
        PresetDashFields(c.index, f);
        for (int i = 0; i < 4; ++i)
            EXPECT_DOUBLE_EQ(f[i], c.f[i]) << c.index << " f" << i + 1;
        EXPECT_DOUBLE_EQ(c.weighted, 100) << c.index;
    }
    DashFields kept = {12, 34, 0, 0, 0};
    // Row 0 is the continuous line. It has no pattern to preset, so the fields are left as they
    // were.
    PresetDashFields(0, kept);
    EXPECT_DOUBLE_EQ(kept[0], 12);
}

TEST(DashFields, RebalancingKeepsTheChangedFieldAndLetsTheLastOneAbsorbTheRest) {
    struct Case {
        // The type here is the record's code, not the list row. The weighted sums that must reach
        // 100 are f1 + f2 for type 2, f1 + 2 f2 + f3 for type 3, f1 + 3 f2 + 2 f3 for type 4, and
        // f1 + f2 + f3 + f4 for type 5.
        int32_t type, changed;
        DashFields in;
        // When the last field is the changed one, the field before it gives way. For type 3 with
        // f1 at 50 and f3 raised to 25, f2 becomes (100 - 50 - 25) / 2 = 12.5.
        double out[4];
    } cases[] = {
        {2, 1, {60.5, 40, 0, 0, 0}, {60.5, 39.5, 0, 0}},
        {2, 2, {60, 30, 0, 0, 0}, {70, 30, 0, 0}},
        {3, 1, {52, 15, 20, 0, 0}, {52, 15, 18, 0}},
        {3, 3, {50, 15, 25, 0, 0}, {50, 12.5, 25, 0}},
        // 3/6 with f2 stepped up from 10 to 11: F2 22, P 17, G 22, D 100.
        {4, 2, {50, 11, 10, 0, 0}, {50, 11, 8.5, 0}},
        {5, 1, {45, 20, 20, 20, 0}, {45, 20, 20, 15}},
        {5, 4, {40, 20, 20, 25, 0}, {40, 20, 15, 25}},
        // A field pushed past the whole pattern leaves nothing for the others.
        {2, 1, {100, 0, 0, 0, 0}, {100, 0, 0, 0}},
        {7, 1, {10, 10, 10, 10, 10}, {100, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        DashFields f;
        std::copy(std::begin(c.in), std::end(c.in), f);
        RebalanceDashFields(c.type, c.changed, f);
        for (int i = 0; i < 4; ++i)
            EXPECT_DOUBLE_EQ(f[i], c.out[i]) << "type " << c.type << " k " << c.changed << " f" << i + 1;
        // The fifth field ends at 0 in all these cases, even in the one that starts with 10 in it.
        EXPECT_DOUBLE_EQ(f[4], 0);
    }
}

TEST(DashFields, RecordsHoldHalfPercentsAndTheLastFieldIsDerived) {
    RecordStileLinea line{};
    DashFields f = {33.3, 16.7, 0, 0, 0};
    // A percentage is doubled and rounded to a byte: 33.3 gives 66.6 and so 67, and 16.7 gives
    // 33.4 and so 33.
    DashFieldsToRecord(f, line);
    EXPECT_EQ(line.P[0], 67); // 33.5 %
    EXPECT_EQ(line.P[1], 33);
    line.TY = 3;
    line.P[1] = 30;
    DashFieldsFromRecord(line, f);
    EXPECT_DOUBLE_EQ(f[0], 33.5);
    EXPECT_DOUBLE_EQ(f[1], 15);
    // The third field is not read from its byte, which is still 0 here. It follows from the sum
    // rule of type 3, 100 - 33.5 - 2 * 15 = 36.5, so the shown fields always fill the pattern.
    EXPECT_DOUBLE_EQ(f[2], 100 - 33.5 - 30);
    line.TY = 1;
    DashFieldsFromRecord(line, f);
    // Type 1 has no pattern, so the 67 still held in the first byte is ignored.
    EXPECT_DOUBLE_EQ(f[0], 0);
}

// The arguments are the field and the row of the type list. The steps keep the field that absorbs
// the change on half percents, as the record needs: in row 3, f3 raised by 1.5 takes 3 from the
// sum, so f2 with its weight of 3 falls by exactly 1. Row 0 has no pattern and a step of 0.
TEST(DashFields, SpinStepsDependOnTheFieldAndTheType) {
    EXPECT_DOUBLE_EQ(DashSpinStep(1, 1), 0.5);
    EXPECT_DOUBLE_EQ(DashSpinStep(3, 2), 1.0);
    EXPECT_DOUBLE_EQ(DashSpinStep(2, 3), 1.0);
    EXPECT_DOUBLE_EQ(DashSpinStep(3, 3), 1.5);
    EXPECT_DOUBLE_EQ(DashSpinStep(4, 4), 0.5);
    EXPECT_DOUBLE_EQ(DashSpinStep(1, 0), 0);
}

// ---- the panel ----------------------------------------------------------------------------------

struct LineTable : ::testing::Test {
    // Placements and folders the dialogs remember go to a profile of the test's own.
    docfiletest::Sandbox sandbox;
    LineTable() {
        // The units are global and one of the tests changes them, so they are reset both here and
        // in the destructor.
        InitUnitSettings();
        module = d.drawing;
    }
    ~LineTable() override { InitUnitSettings(); }
    // A line style appended after the module's standard one: the list's second entry.
    int32_t Add(uint8_t type, double width, double pattern, std::initializer_list<uint8_t> parts) {
        StyleEntryBlock block{};
        // The record is filled in place through the block's raw bytes, because the block can hold
        // the record of other style kinds as well.
        auto& line = *reinterpret_cast<RecordStileLinea*>(block.record.byte);
        line.TY = type;
        line.sp = width;
        line.lc = pattern;
        // The parts are given in the record's half percents, so {120, 80} means 60 % and 40 %. The
        // list must not be longer than P, as the loop does not check.
        int i = 0;
        for (uint8_t p : parts)
            line.P[i++] = p;
        const std::u16string name = u"Prova";
        std::memcpy(block.name, name.data(), name.size() * 2);
        // The size is in bytes at two per character, so the five letters of the name give 10. The
        // terminator is neither copied nor counted.
        block.nameEntry.dataSize = static_cast<int32_t>(name.size() * 2);
        AccessStiEdit(*module, *PointerStiliModulo(*module, kStileLinea), block.entry, block.record.byte,
                      block.nameEntry, block.name, 0, kAccessoAggiungi);
        return block.entry.code;
    }
    RecordStileLinea Stored(size_t index) {
        // Returns a copy, so the result stays valid after the entries are gone. An index past the
        // end throws from at() instead of reading beyond the list.
        return reinterpret_cast<const RecordStileLinea&>(Entries(*module, kStileLinea).at(index).record);
    }
    // Opens the table on its second entry with the attributes shown.
    void Run(const std::function<void(CTabellaLineeDlg&)>& act) {
        CTabellaLineeDlg dialog;
        // The module must be set before the dialog runs, as the dialog fills its list from it.
        dialog.m_pModule = module;
        RunDialog(dialog, [&] {
            ClickItem(dialog, 1);
            Click(dialog, kAttributes);
            act(dialog);
        });
    }

    accesstest::Documento d;
    RecordModulo* module = nullptr;
    MessageRecorder messages;
};

TEST_F(LineTable, ChoosingADashedTypeShowsItsPresetAndEnablesItsFields) {
    Add(1, 0, 0.01, {});
    Run([](CTabellaLineeDlg& dialog) {
        // A continuous line has neither dashes nor a pattern length, so both fields start out
        // closed.
        EXPECT_FALSE(Enabled(dialog, kF1));
        EXPECT_FALSE(Enabled(dialog, kPattern));
        auto* type = qobject_cast<QComboBox*>(dialog.GetDlgItem(kType));
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(type->currentText(), "Linea continua");
        type->setCurrentIndex(2);
        // Changing the index from code does not emit activated, so the signal is sent here to make
        // the panel load the preset.
        emit type->activated(2);
        EXPECT_EQ(Text(dialog, kF1), "50 %");
        EXPECT_EQ(Text(dialog, kF2), "15 %");
        EXPECT_EQ(Text(dialog, kF3), "20 %");
        EXPECT_TRUE(Enabled(dialog, kF3));
        EXPECT_FALSE(Enabled(dialog, kF4));
        EXPECT_FALSE(Enabled(dialog, kF5));
        Click(dialog, kApply);
        Click(dialog, kOK);
    });
    const RecordStileLinea line = Stored(1);
    // Row 2 is stored as type 3, and the shown 50, 15 and 20 % are stored doubled as 100, 30 and
    // 40.
    EXPECT_EQ(line.TY, 3);
    EXPECT_EQ(line.P[0], 100);
    EXPECT_EQ(line.P[1], 30);
    EXPECT_EQ(line.P[2], 40);
}

TEST_F(LineTable, PatternSpinsRebalanceTheOtherFields) {
    Add(2, 0, 0.01, {120, 80});
    Run([](CTabellaLineeDlg& dialog) {
        // One press adds 0.5 to F1, and F2 gives up the same amount, so the two still make 100.
        Spin(dialog, kF1Spin, true);
        EXPECT_EQ(Text(dialog, kF1), "60.5 %");
        EXPECT_EQ(Text(dialog, kF2), "39.5 %");
        Spin(dialog, kF2Spin, false);
        EXPECT_EQ(Text(dialog, kF1), "61 %");
        EXPECT_EQ(Text(dialog, kF2), "39 %");
        Click(dialog, kApply);
        Click(dialog, kOK);
    });
    // The first field was last changed through the spin of the second, and 61 % is stored as 122.
    EXPECT_EQ(Stored(1).P[0], 122);
}

TEST_F(LineTable, WidthSpinStepsInTheCurrentLinearUnit) {
    // Set before the dialog opens so that it works in this unit from the start. One unit is 0.01
    // in stored lengths, so the style's width of 0.01 shows as 1.
    ApplicationUnits().m_unitLinear.m_dFactor = 0.01;
    ApplicationUnits().m_unitLinear.m_nKind = 2;
    Add(1, 0.01, 0.01, {});
    Run([](CTabellaLineeDlg& dialog) {
        Spin(dialog, kWidthSpin, true);
        EXPECT_NEAR(dialog.m_dWidth, 0.02, 1e-12);
        TypeInto(dialog, kWidth, "1");
        // Going down from 1 the step is a tenth of a unit, which gives 0.9 units or 0.009. Going
        // up from 1 it was a whole unit, from 0.01 to 0.02.
        Spin(dialog, kWidthSpin, false);
        EXPECT_NEAR(dialog.m_dWidth, 0.009, 1e-12);
        Click(dialog, kOK);
    });
}

TEST_F(LineTable, APatternLengthNotAboveZeroIsRefusedAndTheOldOneComesBack) {
    Add(2, 0, 0.01, {120, 80});
    Run([](CTabellaLineeDlg& dialog) {
        TypeInto(dialog, kPattern, "0");
        // The value is checked when the focus leaves the field, so the typed 0 is not refused
        // before this step.
        LeaveEdit(dialog);
        ASSERT_EQ(MessageRecorder::Texts().size(), 1u);
        EXPECT_EQ(MessageRecorder::Texts()[0], "Attenzione! Inserire un valore maggiore di 0.");
        // The refused entry is replaced by the last valid length, and the focus returns to the
        // field for another try.
        EXPECT_DOUBLE_EQ(dialog.m_dPatternLength, 0.01);
        EXPECT_EQ(QApplication::focusWidget(), dialog.GetDlgItem(kPattern));
        Click(dialog, kOK);
    });
}

TEST_F(LineTable, AStyleWithoutPatternTypeCannotBeAppliedAgain) {
    Add(0, 0, 0.01, {});
    // Taken after the style has been added, so that the comparison at the end covers the dialog's
    // work alone.
    const auto before = Snapshot(*module, kStileLinea);
    Run([](CTabellaLineeDlg& dialog) {
        auto* type = qobject_cast<QComboBox*>(dialog.GetDlgItem(kType));
        // Type code 0 has no row in the list, so nothing is selected.
        EXPECT_EQ(type->currentIndex(), -1);
        // Gives the style a pending change. Its absence from the table afterwards shows that the
        // refused style was not stored in part.
        TypeInto(dialog, kName, "Senza tipo");
        Click(dialog, kApply);
        ASSERT_EQ(MessageRecorder::Texts().size(), 1u);
        EXPECT_EQ(MessageRecorder::Texts()[0], "Attenzione! Scegliere un tipo di linea.");
        EXPECT_EQ(QApplication::focusWidget(), type);
        // OK closes the dialog in spite of the refusal, but the style that could not be applied
        // does not reach the module.
        Click(dialog, kOK);
    });
    EXPECT_EQ(Snapshot(*module, kStileLinea), before);
}

} // namespace

} // namespace line_style_table_test
