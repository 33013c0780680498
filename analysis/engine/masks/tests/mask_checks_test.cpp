#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "analysis/engine/masks/mask_checks.h"
#include "analysis/engine/masks/mask_descriptor.h"
#include "analysis/engine/store/error_list.h"
#include "analysis/engine/store/project_record.h"
#include "analysis/engine/store/tests/engine_fixture.h"
#include "platform/core/codepage.h"
#include "testsupport/fatal_recorder.h"

namespace mask_checks_test {

namespace {

// One column of a mask: the type decides how Set writes a value, the size where the next cell
// starts, and the check code which rule applies.
struct Column {
    int32_t type;
    int32_t size;
    int32_t check;
};

// A descriptor with its columns and rows, and its value buffer.
class Mask {
  public:
    // With rowSize 0 a row is just the sum of its columns. A larger value leaves room behind them
    // for row data that no column covers.
    Mask(int32_t maskId, std::vector<Column> columns, int32_t rows, int32_t rowSize = 0) {
        std::memset(&d, 0, sizeof d);
        d.maskId = maskId;
        d.columns = static_cast<int32_t>(columns.size());
        int32_t size = 0;
        for (size_t i = 0; i < columns.size(); ++i) {
            d.dataTypes[i] = columns[i].type;
            d.byteSizes[i] = columns[i].size;
            d.checkCodes[i] = columns[i].check;
            size += columns[i].size;
        }
        d.rows = rows;
        d.rowSize = rowSize > 0 ? rowSize : size;
        // Needs rows and rowSize, so it comes last.
        AllocateMaskValues(d, d.rows * d.rowSize);
    }
    // A copied descriptor reaches the same buffer, so only one owner may free it; do not copy a
    // Mask.
    ~Mask() { FreeMaskValues(d); }
    // Row and column count from 1 and must exist, because MaskCellAddress gives null outside the
    // grid. Returns the mask so that calls can be chained.
    Mask& Set(int32_t row, int32_t column, double value) {
        uint8_t* cell = MaskCellAddress(d, row, column);
        const int32_t type = d.dataTypes[column - 1];
        if (type == kMaskDouble) {
            std::memcpy(cell, &value, 8);
        } else {
            const int32_t integer = static_cast<int32_t>(value);
            // Copies the low bytes of the integer, as many as the column holds, so a column that
            // is not a double may have at most 4 bytes.
            std::memcpy(cell, &integer, static_cast<size_t>(d.byteSizes[column - 1]));
        }
        return *this;
    }
    MaskDescriptor d;
};

using MaskChecks = pxrtest::EngineTest;

TEST(MaskDescriptorLayout, CellsFollowTheColumnSizesWithoutGaps) {
    MaskDescriptor d{};
    d.columns = 3;
    d.rows = 2;
    // The sum of the column sizes: 4 + 0 + 8.
    d.rowSize = 12;
    d.byteSizes[0] = 4;
    d.byteSizes[1] = 0; // a caption: no value, no bytes
    d.byteSizes[2] = 8;
    uint8_t* values = AllocateMaskValues(d, 24);
    ASSERT_NE(values, nullptr);
    EXPECT_EQ(MaskValues(d), values);
    EXPECT_EQ(MaskCellAddress(d, 1, 1), values);
    EXPECT_EQ(MaskCellAddress(d, 1, 2), values + 4);
    // The caption takes no bytes, so columns 2 and 3 share an address.
    EXPECT_EQ(MaskCellAddress(d, 1, 3), values + 4);
    // Row 2 starts at byte 12, and column 3 lies 4 bytes into it.
    EXPECT_EQ(MaskCellAddress(d, 2, 3), values + 16);
    EXPECT_EQ(MaskCellAddress(d, 3, 1), nullptr);
    EXPECT_EQ(MaskCellAddress(d, 1, 4), nullptr);
    // A copy of the record reaches the same buffer.
    const MaskDescriptor copy = d;
    EXPECT_EQ(MaskValues(copy), values);
    FreeMaskValues(d);
    EXPECT_EQ(d.valueBuffer, 0u);
}

TEST_F(MaskChecks, FieldsAreCheckedByTheirCheckCode) {
    struct Case {
        const char* what;
        std::vector<Column> columns;
        std::vector<std::vector<double>> rows;
        // Only this cell is checked, but the other rows still matter where a rule adds up a whole
        // column.
        int32_t row; // the cell checked: row, column
        int32_t column;
        int32_t result;
        std::string message; // "" when none is shown
    };
    // The comparison with zero is exact: 0.0 is refused and 1e-9 accepted.
    const Column real102{kMaskDouble, 8, 102};
    // Kind and count work as a pair. For kind 2 the count must be a multiple of 4, so 6 is refused
    // and 8 accepted.
    const Column barKind{kMaskInt32, 4, 112};
    // The limit is on the total of all rows: 40 + 40 + 30 = 110 is refused, 40 + 40 + 20 = 100
    // just passes. A count of -2 is refused for its sign even though -2 + 10 = 8 would be a valid
    // total.
    const Column barCount{kMaskInt32, 4, 113};
    const Column tendonKind{kMaskInt32, 4, 114};
    // Same rule with a limit of 80: 41 + 40 = 81 is one too many.
    const Column tendonCount{kMaskInt32, 4, 115};
    const Case cases[] = {
        {"zero under 102", {real102}, {{0.0}}, 1, 1, 1, "Assegnare un valore maggiore di zero"},
        {"tiny under 102", {real102}, {{1e-9}}, 1, 1, 0, ""},
        {"int32 under 100", {{kMaskInt32, 4, 100}}, {{0}}, 1, 1, 1, "Assegnare un valore diverso da zero"},
        {"byte under 100", {{kMaskInt8, 1, 100}}, {{0}}, 1, 1, 0, ""},
        {"negative under 101",
         {{kMaskDouble, 8, 101}},
         {{-1}},
         1,
         1,
         1,
         "Assegnare un valore maggiore o uguale a zero"},
        {"positive under 103",
         {{kMaskDouble, 8, 103}},
         {{1}},
         1,
         1,
         1,
         "Assegnare un valore minore uguale a zero"},
        {"zero under 104", {{kMaskInt32, 4, 104}}, {{0}}, 1, 1, 1, "Assegnare un valore minore di zero"},
        {"unknown code", {{kMaskDouble, 8, 150}}, {{5}}, 1, 1, 1, "Errore (sconosciuto)"},
        {"engine-filled code", {{kMaskDouble, 8, 250}}, {{-5}}, 1, 1, 0, ""},
        {"vertices 2", {{kMaskInt32, 4, 111}}, {{2}}, 1, 1, 1, "Assegnare un valore compreso tra 3 e 80"},
        {"vertices 80", {{kMaskInt32, 4, 111}}, {{80}}, 1, 1, 0, ""},
        {"bar kind 5",
         {barKind, barCount},
         {{5, 1}},
         1,
         1,
         1,
         "Scegliere un codice di campo armatura tra 1 e 4"},
        {"bars 110",
         {barKind, barCount},
         {{1, 40}, {1, 40}, {1, 30}},
         3,
         2,
         1,
         "Il numero totale massimo di armature ammesso è 100 con minimo 1"},
        {"bars 100", {barKind, barCount}, {{1, 40}, {1, 40}, {1, 20}}, 3, 2, 0, ""},
        {"no bars",
         {barKind, barCount},
         {{1, 0}},
         1,
         2,
         1,
         "Il numero totale massimo di armature ammesso è 100 con minimo 1"},
        {"negative bars",
         {barKind, barCount},
         {{1, -2}, {1, 10}},
         1,
         2,
         1,
         "Assegnare un valore maggiore o uguale a zero"},
        {"kind 2 with 6",
         {barKind, barCount},
         {{2, 6}},
         1,
         2,
         1,
         "Per campo  tipo 2 assegnare un numero armature multiplo di 4"},
        {"kind 2 with 8", {barKind, barCount}, {{2, 8}}, 1, 2, 0, ""},
        {"tendon kind 2",
         {tendonKind, tendonCount},
         {{2, 1}},
         1,
         1,
         1,
         "Scegliere un codice di campo cavi tra 1 e 1"},
        {"tendons 81",
         {tendonKind, tendonCount},
         {{1, 41}, {1, 40}},
         2,
         2,
         1,
         "Il numero totale massimo di cavi ammesso è 80 con minimo 1"},
        {"inclination -0.8", {{kMaskDouble, 8, 117}}, {{-0.8}}, 1, 1, 0, ""},
        {"inclination -0.81",
         {{kMaskDouble, 8, 117}},
         {{-0.81}},
         1,
         1,
         1,
         "Valore dell'inclinazione del cavo oltre il limite ammesso"},
    };
    for (const Case& c : cases) {
        // Id 10099 is no known mask, so only the check codes decide the result.
        Mask mask(10099, c.columns, static_cast<int32_t>(c.rows.size()));
        for (size_t r = 0; r < c.rows.size(); ++r)
            for (size_t k = 0; k < c.rows[r].size(); ++k)
                mask.Set(static_cast<int32_t>(r + 1), static_cast<int32_t>(k + 1), c.rows[r][k]);
        boxes.clear();
        // Neither outcome is -1, so a result left unwritten is noticed.
        int32_t result = -1;
        InputControlField(mask.d, c.row, c.column, result);
        EXPECT_EQ(result, c.result) << c.what;
        if (c.message.empty()) {
            EXPECT_TRUE(boxes.empty()) << c.what;
        } else {
            ASSERT_EQ(boxes.size(), 1u) << c.what;
            // Boxes hold ANSI text, so the UTF-8 literal is converted before comparing; it matters
            // for letters such as è.
            EXPECT_EQ(boxes[0].text, platform::Utf16ToAnsi(platform::Utf8ToUtf16(c.message))) << c.what;
            EXPECT_EQ(boxes[0].caption, "Errore") << c.what;
        }
    }
}

TEST_F(MaskChecks, BoundaryKindWritesItsNameIntoTheRow) {
    // The one column takes 4 bytes of a 100-byte row; the rest is room for the name that the check
    // writes.
    Mask mask(10034, {{kMaskInt32, 4, 121}}, 2, 100);
    mask.Set(2, 1, 4);
    int32_t result = -1;
    InputControlField(mask.d, 2, 1, result);
    EXPECT_EQ(result, 0);
    // Row 2 starts at byte 100 and the name 36 bytes into the row. Reading it as a string relies
    // on the terminator written with it.
    const char16_t* name = reinterpret_cast<const char16_t*>(MaskValues(mask.d) + 100 + 36);
    EXPECT_EQ(std::u16string(name), u" 2° fronte caldo");
}

// Stand-ins for a table's routines.
std::vector<std::string> g_log;
int32_t g_errors = 0;
// Logs only the direction. The engine passes 2 before a check or rebuild and 1 after a rebuild.
void Exchange(MaskDescriptor&, const int32_t& direction) {
    g_log.push_back("exchange " + std::to_string(direction));
}
void Build(MaskDescriptor& descriptor, const int32_t&) {
    g_log.push_back("build");
    // One more column is enough for the caller to see a different layout.
    if (g_errors > 0) descriptor.columns += 1; // the layout changes
}
void Check(ErrorList& list, MaskDescriptor& descriptor) {
    // Logs the id as well, to show which mask the check was given.
    g_log.push_back("check " + std::to_string(descriptor.maskId));
    for (int32_t i = 0; i < g_errors; ++i)
        ErrorListAdd(list, 18473, kEntryError);
}

class MaskConfirm : public pxrtest::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        g_log.clear();
        g_errors = 0;
    }
    void TearDown() override {
        SetMaskRoutines(10020, {});
        SetMaskRoutines(17025, {});
        SetMaskRoutines(10171, {});
        SetMaskRoutines(10159, {});
        // Material masks have a table of their own, keyed by the material page and not by the mask
        // id.
        SetMaterialMaskRoutines(10083, {});
        EngineTest::TearDown();
    }
};

TEST_F(MaskConfirm, ExchangesThenChecksAndRefusesOnErrors) {
    SetMaskRoutines(10020, {Exchange, Build, Check});
    Mask mask(10020, {{kMaskDouble, 8, 0}}, 1);
    int32_t refused = -1;
    InputControl(mask.d, refused);
    EXPECT_EQ(refused, 0);
    // The values are exchanged before the check, so that it sees what was typed. Build is not
    // called on confirmation.
    EXPECT_EQ(g_log, (std::vector<std::string>{"exchange 2", "check 10020"}));
    EXPECT_TRUE(boxes.empty());

    g_errors = 1;
    InputControl(mask.d, refused);
    EXPECT_EQ(refused, 1);
    // A single error appears as a plain message box with its text.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Assegnare un valore maggiore di zero");
}

TEST_F(MaskConfirm, MasksWithoutChecksAndAutomaticDataPassUntouched) {
    // Installed under 10171 and 10159, while the cases use 10175 and 10160: neighbouring masks
    // share one entry.
    SetMaskRoutines(10171, {Exchange, Build, Check});
    SetMaskRoutines(10159, {Exchange, Build, Check});
    struct Case {
        int32_t maskId;
        int32_t key;
        int32_t finishCaption;
        int32_t pressed;
        bool runs;
    };
    const Case cases[] = {
        {10241, 0, 0, 0, false},     // display options: nothing to check
        {17511, 0, 0, 0, false},     // document name
        {10175, 0, 10901, 5, false}, // automatic data chosen
        {10175, 0, 10901, 1, true},  //   but OK pressed
        {10175, 0, 0, 5, true},      //   the finish button is not "AutoSetDati"
        {10160, 11311, 0, 0, false}, // shear results are only shown
        {10160, 11300, 0, 0, true},
    };
    for (const Case& c : cases) {
        Mask mask(c.maskId, {{kMaskDouble, 8, 0}}, 1);
        mask.d.key = c.key;
        // Caption of button 5. Checks are skipped only when this caption is 10901 and button 5 was
        // the one pressed; either alone is not enough.
        mask.d.buttonCaptions[4] = c.finishCaption;
        mask.d.pressedButton = c.pressed;
        g_log.clear();
        int32_t refused = -1;
        InputControl(mask.d, refused);
        EXPECT_EQ(refused, 0) << c.maskId;
        // An empty log means that no routine ran, which tells a skipped check from one that found
        // nothing, since both give 0.
        EXPECT_EQ(!g_log.empty(), c.runs) << c.maskId << " " << c.pressed;
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(MaskConfirm, EmptyEntriesAnswerFunctionDisabledAndUnknownMasksAreFatal) {
    // A mask whose entry has no routines, whatever the program installs for it elsewhere.
    const MaskRoutines installed = SetMaskRoutines(10025, {});
    Mask mask(10025, {{kMaskDouble, 8, 0}}, 1);
    int32_t refused = -1;
    InputControl(mask.d, refused);
    // Put back before the assertions, because a failing ASSERT would leave the test with the entry
    // still empty.
    SetMaskRoutines(10025, installed);
    EXPECT_EQ(refused, 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Funzione non abilitata");

    // Keeps the names of fatal errors in order, so three failing calls can be compared at once.
    testsupport::FatalErrorRecorder recorder;
    mask.d.maskId = 10099;
    InputControl(mask.d, refused);
    mask.d.maskId = 10105;
    // Mask 10105 serves the materials, and its first header line says which one. 10088 is not
    // among them, so the error comes from the material branch.
    mask.d.headerLines[0] = 10088;
    InputControl(mask.d, refused);
    int32_t result = 0;
    InputControlField(mask.d, 1, 1, result);
    EXPECT_EQ(recorder.names(),
              (std::vector<std::string>{"InputControl", "InputControl_Mat", "InputControlField"}));
}

TEST_F(MaskConfirm, AFieldThatChangesTheLayoutAsksForTheMaskAgain) {
    SetMaterialMaskRoutines(10083, {Exchange, Build, Check});
    Mask mask(10105, {{kMaskDouble, 8, 0}}, 1);
    mask.d.headerLines[0] = 10083;
    int32_t result = -1;
    InputControlField(mask.d, 1, 1, result);
    EXPECT_EQ(result, 0);
    // Values are taken out, the layout is rebuilt and the values are put back. The column count
    // stayed the same, so the result is 0.
    EXPECT_EQ(g_log, (std::vector<std::string>{"exchange 2", "build", "exchange 1"}));

    // Build now adds a column; result 2 asks the caller to show the mask again.
    g_errors = 1;
    InputControlField(mask.d, 1, 1, result);
    EXPECT_EQ(result, 2);

    // The generic material needs no refresh.
    g_log.clear();
    // Another material page on the same mask, for which no routine may run.
    mask.d.headerLines[0] = 10085;
    InputControlField(mask.d, 1, 1, result);
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(g_log.empty());
}

TEST_F(MaskConfirm, AcceptedFieldsRefreshWhatDependsOnThem) {
    SetMaskRoutines(17025, {Exchange, Build, Check});
    SetMaskRoutines(10159, {Exchange, Build, Check});
    SetMaskRoutines(10020, {Exchange, Build, Check});
    struct Case {
        int32_t maskId;
        int32_t key;
        int32_t layoutChanges; // the stand-in rebuild adds a column when set
        int32_t result;
        std::vector<std::string> log;
    };
    // The full refresh: values out, rebuild, values back.
    const std::vector<std::string> rebuilt = {"exchange 2", "build", "exchange 1"};
    const Case cases[] = {
        {17025, 0, 0, 0, {"exchange 2", "exchange 1"}}, // the header page regenerates its rows
        {17025, 1002, 0, 0, {}},                        // a geometry page does not
        {10020, 10020, 1, 2, rebuilt},
        {10159, 11300, 1, 2, rebuilt},
        {10159, 11303, 1, 0, {}},
        {10160, 11311, 1, 0, rebuilt}, // shown results: rebuilt, never reported as changed
        {10241, 0, 1, 0, {}},
    };
    for (const Case& c : cases) {
        // A new mask for each case, because Build may have added a column to the last one.
        Mask mask(c.maskId, {{kMaskDouble, 8, 0}}, 1);
        mask.d.key = c.key;
        g_log.clear();
        // Here the error count serves as the switch for a layout change; Check is never called in
        // this test.
        g_errors = c.layoutChanges;
        int32_t result = -1;
        InputControlField(mask.d, 1, 1, result);
        EXPECT_EQ(result, c.result) << c.maskId << " " << c.key;
        EXPECT_EQ(g_log, c.log) << c.maskId << " " << c.key;
    }
}

TEST_F(MaskConfirm, CellColoursFollowTheEngineFilledValuesAndTheRowData) {
    // Options are zero here, so even the engine-filled code 250 gets black on white.
    Mask plain(10034, {{kMaskInt32, 4, 250}}, 1);
    int32_t colours[2] = {-1, -1};
    InputCellColor(plain.d, 1, 1, colours);
    EXPECT_EQ(colours[0], kColourBlack);
    EXPECT_EQ(colours[1], kColourWhite);

    // Column 1 holds the kind, column 6 the engine-filled value. With 4 bytes and four doubles
    // before it, column 6 starts at byte 36, where the name of the kind is written.
    Mask boundary(10034,
                  {{kMaskInt32, 4, 121},
                   {kMaskDouble, 8, 0},
                   {kMaskDouble, 8, 0},
                   {kMaskDouble, 8, 0},
                   {kMaskDouble, 8, 0},
                   {kMaskInt32, 4, 250}},
                  4, 100);
    boundary.d.options = kMaskEngineColours;
    const int32_t expected[] = {kColourRed, kColourBlue, kColourOrange, kColourMagenta};
    for (int32_t kind = 1; kind <= 4; ++kind) {
        boundary.Set(kind, 1, kind);
        // The colour of column 6 depends on the kind in column 1 of the same row, while column 1
        // itself stays black.
        InputCellColor(boundary.d, kind, 6, colours);
        EXPECT_EQ(colours[0], expected[kind - 1]) << kind;
        InputCellColor(boundary.d, kind, 1, colours);
        EXPECT_EQ(colours[0], kColourBlack) << kind;
    }

    // Shear results: shear 100 against a resistance of 90 fails, against 100 passes by the margin.
    Mask shear(10160,
               {{kMaskDouble, 8, 0},
                {kMaskDouble, 8, 0},
                {kMaskDouble, 8, 0},
                {kMaskDouble, 8, 0},
                {kMaskDouble, 8, 0},
                {kMaskDouble, 8, 0}},
               2);
    shear.d.options = kMaskEngineColours;
    // The key of the shear results page; the colours below come from comparing values, since these
    // columns have check code 0.
    shear.d.key = 11311;
    DOC().shearKind = 1;
    // Column 3 is the shear. Column 4 is red because 90 < 100, column 5 black because 200 is
    // enough, and column 6 red because 0.5 is below 1.
    shear.Set(1, 3, 100).Set(1, 4, 90).Set(1, 5, 200).Set(1, 6, 0.5);
    // Exact equality still passes: 100 against 100 and a ratio of 1.0 stay black.
    shear.Set(2, 3, 100).Set(2, 4, 100).Set(2, 5, 200).Set(2, 6, 1.0);
    const int32_t row1[] = {kColourRed, kColourBlack, kColourRed};
    const int32_t row2[] = {kColourBlack, kColourBlack, kColourBlack};
    for (int32_t column = 4; column <= 6; ++column) {
        InputCellColor(shear.d, 1, column, colours);
        EXPECT_EQ(colours[0], row1[column - 4]) << column;
        InputCellColor(shear.d, 2, column, colours);
        EXPECT_EQ(colours[0], row2[column - 4]) << column;
    }
}

TEST_F(MaskConfirm, NewRowsTakeTheDefaultsOfTheirColumns) {
    // Code 201 gives 1, code 202 gives 2 in the column's own type, and code 200 gives zero. The
    // columns start at bytes 0, 1, 3, 7 and 15 of a 23-byte row.
    Mask mask(10099,
              {{kMaskInt8, 1, 201},
               {kMaskInt16, 2, 202},
               {kMaskInt32, 4, 0},
               {kMaskDouble, 8, 202},
               {kMaskUtf16Text, 8, 200}},
              2);
    // A filler that no default produces, so untouched bytes can be told from cleared ones.
    std::memset(MaskValues(mask.d), 0x55, static_cast<size_t>(2 * mask.d.rowSize));
    InputInitialize(mask.d, 2, 2);
    const uint8_t* row = MaskValues(mask.d) + mask.d.rowSize;
    double real = 0;
    // Byte 7 is not aligned for a double, so the value is copied out.
    std::memcpy(&real, row + 7, 8);
    EXPECT_EQ(row[0], 1);
    // Puts the 16-bit value together from its two bytes, low byte first.
    EXPECT_EQ(row[1] | row[2] << 8, 2);
    EXPECT_EQ(row[3], 0); // cleared, no default
    EXPECT_EQ(real, 2.0);
    for (int i = 15; i < 23; ++i)
        EXPECT_EQ(row[i], 0);
    // The first row was not touched; mode 1 keeps the bytes of columns without defaults.
    EXPECT_EQ(MaskValues(mask.d)[0], 0x55);
    InputInitialize(mask.d, 1, 1);
    EXPECT_EQ(MaskValues(mask.d)[0], 1);
    // Byte 3 belongs to the column with code 0, which has no default and therefore keeps the
    // filler.
    EXPECT_EQ(MaskValues(mask.d)[3], 0x55);

    testsupport::FatalErrorRecorder recorder;
    // A default code on a float column cannot be filled in and raises the fatal error instead.
    mask.d.dataTypes[0] = kMaskFloat;
    mask.d.checkCodes[0] = 200;
    InputInitialize(mask.d, 1, 1);
    EXPECT_EQ(recorder.last(), "InputInitialize");
}

} // namespace

} // namespace mask_checks_test
