/*
 * Checks the masks that edit the thermal data of the sections, which come in two shapes: a table
 * mask with 13 rows of temperature and value pairs for one section, and a one-row form with a
 * column for each of ten sections. InputPTMat_Mask chooses the layout and the editable cells, and
 * InputPTMat_Memory moves the data, direction 1 to the mask and direction 2 to the stored records.
 * The exchange tests write records into the packet store, edit cells and read the records back.
 */
#include "analysis/engine/masks/thermal_parameter_masks.h"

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

namespace thermal_parameter_masks_test {

namespace {

// Turns the used part of a fixed array into a vector, so that a failed comparison prints every
// entry.
std::vector<int32_t> Slots(const int32_t* slots, int32_t count) { return {slots, slots + count}; }

// Columns 3 and 6 are separators with label 18100, check code 300 and no bytes. Only the other six
// hold values, so a row takes 6 * 8 = 48 bytes rather than 64.
TEST(ThermalParameterMasks, TableMaskShowsThreePairsForTheSectionsMaterial) {
    SezComponentInfo components[kSezComponentCount] = {};
    components[1] = {1, 2, 0};
    MaskDescriptor d;
    InputPTMat_Mask(d, 10172, components);
    EXPECT_EQ(Slots(d.headerLines, d.headerLineCount), (std::vector<int32_t>{11692, 11721, 11722, 11723}));
    EXPECT_EQ(d.options, 0x07);
    EXPECT_EQ(d.rows, 13);
    EXPECT_EQ(d.rowSize, 48);
    EXPECT_EQ(Slots(d.byteSizes, d.columns), (std::vector<int32_t>{8, 8, 0, 8, 8, 0, 8, 8}));
    EXPECT_EQ(Slots(d.checkCodes, d.columns), (std::vector<int32_t>{0, 102, 300, 0, 102, 300, 0, 102}));
    EXPECT_EQ(Slots(d.labels, d.columns),
              (std::vector<int32_t>{12160, 12161, 18100, 12160, 12171, 18100, 12160, 12181}));
}

// A field is editable only if its section is present and of the material the mask asks for. Masks
// 10071 and 10070 therefore open column 2 alone: section 3 is air as well but switched off, and
// keeps code 300.
TEST(ThermalParameterMasks, FormFieldsAreEditableOnlyForPresentSectionsOfTheirMaterial) {
    SezComponentInfo components[kSezComponentCount] = {};
    components[0] = {1, 1, 0}; // concrete
    components[1] = {1, 5, 0}; // air
    components[2] = {0, 5, 0}; // air, switched off
    struct Case {
        int32_t mask;
        std::vector<int32_t> checks;
    };
    const Case cases[] = {{10071, {300, 102, 300, 300, 300, 300, 300, 300, 300, 300}},
                          {10070, {300, 101, 300, 300, 300, 300, 300, 300, 300, 300}},
                          {10073, {101, 300, 300, 300, 300, 300, 300, 300, 300, 300}}};
    for (const Case& c : cases) {
        MaskDescriptor d;
        InputPTMat_Mask(d, c.mask, components);
        EXPECT_EQ(Slots(d.checkCodes, d.columns), c.checks) << c.mask;
        EXPECT_EQ(d.rowSize, 80);
    }
    MaskDescriptor d;
    InputPTMat_Mask(d, 10071, components);
    // The locked third column still has its label.
    EXPECT_EQ(d.labels[2], 12403);
}

// The builder and the exchange each reject an id on their own. The id is set by hand for the
// second call, so that it reaches the exchange without passing through the builder.
TEST(ThermalParameterMasks, OtherMaskIdsAreFatal) {
    testsupport::FatalErrorRecorder fatal;
    SezComponentInfo components[kSezComponentCount] = {};
    MaskDescriptor d{};
    InputPTMat_Mask(d, 10181, components);
    d.maskId = 10074;
    InputPTMat_Memory(d, 1);
    EXPECT_EQ(fatal.names(), (std::vector<std::string>{"InputPTMat_Mask", "InputPTMat_Memory"}));
}

class ThermalParameterExchange : public pxrtest::MaskExchangeTest {
  protected:
    // Gives each cell a value that tells its place: base + 10 for each table + 1 for each row. The
    // free water takes the plain base. With present 0 the packet is stored switched off but with
    // its data.
    void StoreSection(int32_t section, int32_t kind, double base, int32_t present) {
        auto record = std::make_unique<SezGeoRecord>();
        *record = {};
        record->materialKind = kind;
        for (int t = 0; t < 3; ++t)
            for (int k = 0; k < 13; ++k) {
                record->tables[t].temperature[k] = 293.15 + 100 * k + t;
                record->tables[t].value[k] = base + 10 * t + k;
            }
        record->freeWater = base;
        PutBoxPacket(record.get(), sizeof(SezGeoRecord), 0, 1000 + section, present);
    }

    // Reads the record back from the store, so a test sees what the exchange wrote there and not
    // the mask's own buffer.
    SezGeoRecord Load(int32_t section) {
        SezGeoRecord record{};
        int32_t present = 0;
        LoadSezGeo(record, 1000 + section, present);
        return record;
    }

};

// Mask 10171 belongs to section 1; section 2 is there to show that saving leaves a neighbour
// alone.
TEST_F(ThermalParameterExchange, TableRowsCarryTheThreePairsBothWays) {
    StoreSection(1, 1, 100, 1);
    StoreSection(2, 2, 200, 0); // switched off: its packet keeps its data
    MaskDescriptor d = Mask(InputPTMat_Mask, 10171);
    InputPTMat_Memory(d, 1);
    // Row 2 is index 1: 293.15 + 100, then 100 + 1 in the first table and 100 + 10 + 1 in the
    // second. Row 13 is index 12, so the third table shows 100 + 20 + 12 = 132.
    EXPECT_EQ(Cell(d, 2, 1), 393.15);
    EXPECT_EQ(Cell(d, 2, 2), 101);
    EXPECT_EQ(Cell(d, 2, 5), 111);
    EXPECT_EQ(Cell(d, 13, 7), 293.15 + 1200 + 2);
    EXPECT_EQ(Cell(d, 13, 8), 132);
    SetCell(d, 3, 5, 950);
    SetCell(d, 4, 7, 700);
    InputPTMat_Memory(d, 3); // no such direction
    // Still the stored 112, although the cell already holds 950: an unknown direction must not
    // write.
    EXPECT_EQ(double{Load(1).tables[1].value[2]}, 112);
    InputPTMat_Memory(d, 2);
    EXPECT_EQ(double{Load(1).tables[1].value[2]}, 950);
    EXPECT_EQ(double{Load(1).tables[2].temperature[3]}, 700);
    int32_t size = 0, attributeA = 0, attributeB = 0;
    // Takes the packet itself, to see its presence flag and its contents together: still switched
    // off, still holding its 200.
    const auto* off = reinterpret_cast<const SezGeoRecord*>(GetBoxPacket(size, attributeA, 1002, attributeB));
    ASSERT_NE(off, nullptr);
    EXPECT_EQ(attributeB, 0);
    EXPECT_EQ(double{off->tables[0].value[0]}, 200);
    FreeMaskValues(d);
}

// Sections 1 and 3 are stored and 2 is left out, which shows that the column follows the section
// number and not the count of stored sections.
TEST_F(ThermalParameterExchange, FormColumnsAreTheSections) {
    StoreSection(1, 1, 30, 1);
    StoreSection(3, 1, 45, 1);
    MaskDescriptor d = Mask(InputPTMat_Mask, 10073);
    InputPTMat_Memory(d, 1);
    EXPECT_EQ(Cell(d, 1, 1), 30);
    EXPECT_EQ(Cell(d, 1, 3), 45);
    SetCell(d, 1, 3, 12);
    InputPTMat_Memory(d, 2);
    EXPECT_EQ(double{Load(3).freeWater}, 12);
    FreeMaskValues(d);
}

// The same grid is accepted before the NaN goes in, which ties the refusal to that one cell.
TEST_F(ThermalParameterExchange, ConfirmingAGridWithAValueThatIsNotANumberIsRefused) {
    InstallThermalParameterMaskRoutines();
    StoreSection(1, 1, 100, 1);
    MaskDescriptor d = Mask(InputPTMat_Mask, 10171);
    InputPTMat_Memory(d, 1);
    int32_t refused = -1;
    InputControl(d, refused);
    EXPECT_EQ(refused, 0);
    SetCell(d, 5, 2, std::numeric_limits<double>::quiet_NaN());
    InputControl(d, refused);
    EXPECT_EQ(refused, 1);
    FreeMaskValues(d);
    // Installed routines outlast the test, so they are cleared here for the tests that follow.
    SetMaskRoutines(10171, {});
    SetMaskRoutines(10070, {});
}

} // namespace

} // namespace thermal_parameter_masks_test
