/*
 * Checks the masks that edit temperature-dependent tables of sections and bars. InputPSMat_Mask
 * lays out the columns from the mask id and the component list, and InputPSMat_Memory carries the
 * rows from the stored records with direction 1 and back with direction 2. The exchange tests
 * store a record first, then describe the mask, fill it, edit cells, write back and free the
 * values. InputControl is the check that stands between an edited grid and its acceptance.
 */
#include "analysis/engine/masks/static_parameter_masks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "analysis/engine/masks/mask_checks.h"
#include "analysis/engine/masks/mask_descriptor.h"
#include "analysis/engine/store/box_packet_store.h"
#include "analysis/engine/store/component_records.h"
#include "analysis/engine/masks/tests/mask_exchange_fixture.h"
#include "testsupport/fatal_recorder.h"

namespace static_parameter_masks_test {

namespace {

// Copies the used part of a descriptor's fixed array into a vector, which gtest can compare and
// print whole. The count must not exceed the array.
std::vector<int32_t> Slots(const int32_t* slots, int32_t count) { return {slots, slots + count}; }

// Only the first three components are filled, with materials 1 to 3 for masks 10191 to 10193.
// Masks 10202 and 10203 get their columns although their components are left zero.
TEST(StaticParameterMasks, EachComponentShowsItsOwnTables) {
    SezComponentInfo components[kSezComponentCount] = {};
    components[0] = {1, 1, 0};
    components[1] = {1, 2, 0};
    components[2] = {1, 3, 0};
    struct Case {
        int32_t mask;
        std::vector<int32_t> headers;
        std::vector<int32_t> labels;
        std::vector<int32_t> checks;
    };
    const Case cases[] = {
        {10191, {11691, 11736, 11747, 11748, 11751}, {12160, 12433, 12440, 12441, 12447}, {0, 102, 104, 104, 101}},
        {10192, {11692, 11737, 11738, 11743, 11751}, {12160, 12434, 12435, 12444, 12447}, {0, 102, 102, 102, 101}},
        {10193, {11693, 11735, 11751}, {12160, 12431, 12447}, {0, 102, 101}},
        {10202, {10015, 11739, 11740, 11744, 11751}, {12160, 12436, 12437, 12445, 12447}, {0, 102, 102, 102, 101}},
        {10203,
         {10016, 11741, 11742, 11745, 11749, 11750, 11751},
         {12160, 12438, 12439, 12446, 12442, 12443, 12447},
         {0, 102, 102, 102, 102, 102, 101}},
    };
    for (const Case& c : cases) {
        MaskDescriptor d;
        InputPSMat_Mask(d, c.mask, components);
        EXPECT_EQ(Slots(d.headerLines, d.headerLineCount), c.headers) << c.mask;
        EXPECT_EQ(Slots(d.labels, d.columns), c.labels) << c.mask;
        EXPECT_EQ(Slots(d.checkCodes, d.columns), c.checks) << c.mask;
        // Every column is an 8-byte value, so the five columns of mask 10191 make a row of 40
        // bytes.
        EXPECT_EQ(d.rowSize, 8 * d.columns) << c.mask;
        EXPECT_EQ(d.options, 0x27) << c.mask;
    }
}

// Tells two cases apart: a section of material 5 quietly gets no columns, while a mask id outside
// this family is a fatal error, which the recorder catches by name.
TEST(StaticParameterMasks, SectionsWithoutStaticTablesAndForeignMasksGetNoDescriptor) {
    testsupport::FatalErrorRecorder fatal;
    SezComponentInfo components[kSezComponentCount] = {};
    components[3] = {1, 5, 0};
    MaskDescriptor d;
    InputPSMat_Mask(d, 10194, components);
    EXPECT_EQ(d.columns, 0);
    EXPECT_TRUE(fatal.empty());
    InputPSMat_Mask(d, 10171, components);
    EXPECT_EQ(fatal.names(), (std::vector<std::string>{"GetNumSez"}));
}

class StaticParameterExchange : public pxrtest::MaskExchangeTest {
  protected:
    // Fills the four tables so that each cell shows where it came from: the temperature grows by 1
    // and the value by 1 from table to table, and the value by 0.01 from row to row.
    static void StoreBars(int32_t present) {
        auto bars = std::make_unique<SezArmRecord>();
        *bars = {};
        for (int t = 0; t < 4; ++t)
            for (int k = 0; k < 13; ++k) {
                bars->tables[t].temperature[k] = 293.15 + 100 * k + t; // each pair its own column
                bars->tables[t].value[k] = 1 + 0.01 * k + t;
            }
        // Table 0 feeds the dL/L column; its first row holds 0 instead of 1.
        bars->tables[0].value[0] = 0;
        PutBoxPacket(bars.get(), sizeof(SezArmRecord), 0, 2001, present);
    }
};

// The four stored tables each have their own temperatures, but the mask shows a single temperature
// column, taken from table 1. Row 2 is index 1, hence 293.15 + 100 + 1.
TEST_F(StaticParameterExchange, OneTemperatureColumnGoesToEveryTableOfTheMask) {
    StoreBars(1);
    MaskDescriptor d = Mask(InputPSMat_Mask, 10201);
    InputPSMat_Memory(d, 1);
    EXPECT_EQ(Cell(d, 2, 1), 393.15 + 1); // the strength pair's temperatures
    EXPECT_EQ(Cell(d, 2, 2), 2.01);       // fsy
    EXPECT_EQ(Cell(d, 2, 4), 4.01);       // Es
    EXPECT_EQ(Cell(d, 2, 5), 1.01);       // dL/L
    SetCell(d, 3, 1, 500);
    SetCell(d, 3, 3, 0.5);
    InputPSMat_Memory(d, 2);
    auto bars = std::make_unique<SezArmRecord>();
    int32_t present = 0;
    LoadSezArm(*bars, 2001, present);
    // Row 3 is index 2. The 500 typed once must have reached all four tables, while the 0.5 in
    // column 3 belongs to table 2 alone.
    for (int t = 0; t < 4; ++t) EXPECT_EQ(double{bars->tables[t].temperature[2]}, 500) << t;
    EXPECT_EQ(double{bars->tables[2].value[2]}, 0.5);
    FreeMaskValues(d);
}

// The untouched grid is checked first and accepted, so the refusal afterwards can only come from
// the NaN put into row 7.
TEST_F(StaticParameterExchange, ConfirmingAValueThatIsNotANumberIsRefused) {
    InstallStaticParameterMaskRoutines();
    StoreBars(1);
    MaskDescriptor d = Mask(InputPSMat_Mask, 10201);
    InputPSMat_Memory(d, 1);
    int32_t refused = -1;
    InputControl(d, refused);
    EXPECT_EQ(refused, 0);
    SetCell(d, 7, 4, std::numeric_limits<double>::quiet_NaN());
    InputControl(d, refused);
    EXPECT_EQ(refused, 1);
    FreeMaskValues(d);
    SetMaskRoutines(10191, {});
}

} // namespace

} // namespace static_parameter_masks_test
