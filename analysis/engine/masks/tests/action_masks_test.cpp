// The axial forces, verification actions, reference action and domain precision masks.
#include <gtest/gtest.h>

#include <cstring>

#include "analysis/engine/masks/action_masks.h"
#include "analysis/engine/masks/tests/mask_dialog_script.h"
#include "analysis/engine/store/box_packet_store.h"
#include "analysis/engine/store/tests/engine_fixture.h"

namespace action_masks_test {

namespace {

using pxrtest::Get;
using pxrtest::MaskDialogScript;
using pxrtest::Set;

// The script plays the user: the answers queued with Then or Press serve the masks in order, and a
// handler gets the descriptor as the dialog would and returns the button pressed.
class ActionMasks : public pxrtest::EngineTest {
  protected:
    MaskDialogScript script;
};

// Adds a row the way the grid's "+" does: a new buffer one row longer.
void AppendRow(MaskDescriptor& d) {
    // The byte count is taken before the row count grows. The copy of the descriptor keeps hold of
    // the old buffer, since d refers to the new one after the allocation; the old rows are moved
    // first and freed after.
    const int32_t bytes = d.rows * d.rowSize;
    uint8_t* old = MaskValues(d);
    MaskDescriptor copy = d;
    uint8_t* values = AllocateMaskValues(d, bytes + d.rowSize);
    if (old && bytes > 0) std::memcpy(values, old, static_cast<size_t>(bytes));
    FreeMaskValues(copy);
    ++d.rows;
}

void SetName(MaskDescriptor& d, int row, int column, const std::u16string& name) {
    std::memcpy(MaskCellAddress(d, row, column), name.data(), name.size() * 2);
}

// A row takes 136 bytes, the force first and the UTF-16 name from byte 8: two rows make 272, the
// second force sits at 136 and the second character of its name at 136 + 8 + 2 = 146.
TEST_F(ActionMasks, TwoAxialForcesMakeAPacketOfTwoRows) {
    script.Then([](MaskDescriptor& d) {
        EXPECT_EQ(d.rows, 0);
        EXPECT_EQ(d.maxRows, 20);
        EXPECT_EQ(d.options, 229);
        AppendRow(d);
        AppendRow(d);
        Set(d, 1, 1, -1000.0);
        SetName(d, 1, 2, u"N1");
        Set(d, 2, 1, 2000.0);
        SetName(d, 2, 2, u"N2");
        return kMaskButtonOk;
    });
    int32_t result = 0;
    InputNZDOMI(result);
    EXPECT_EQ(result, 1);
    int32_t size = 0, a = 0, b = 0;
    const uint8_t* data = GetBoxPacket(size, a, 4004, b);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(size, 272);
    EXPECT_EQ(a, 2);
    double nz = 0;
    std::memcpy(&nz, data + 136, 8);
    EXPECT_DOUBLE_EQ(nz, 2000.0);
    EXPECT_EQ(data[8], 'N');
    EXPECT_EQ(data[144 + 2], '2');
}

// Rows are 152 bytes here, so 152 + 8 is the second value of row 2. The handler both overwrites
// that value and lengthens the grid, because Cancel must keep the bytes as well as the row count.
TEST_F(ActionMasks, AnnullaLeavesTheVerificationActionsAsTheyWereOnEntry) {
    uint8_t rows[2 * 152] = {};
    const double mx = 15.5;
    std::memcpy(rows + 152 + 8, &mx, 8);
    PutBoxPacket(rows, sizeof rows, 2, 4011, 0);
    script.Then([](MaskDescriptor& d) {
        EXPECT_EQ(d.rows, 2);
        EXPECT_EQ(d.maxRows, 100);
        EXPECT_DOUBLE_EQ(Get<double>(d, 2, 2), 15.5);
        Set(d, 2, 2, 99.0);
        AppendRow(d);
        return kMaskButtonCancel;
    });
    int32_t result = 1;
    InputSVDOMI(result);
    EXPECT_EQ(result, 0);
    int32_t size = 0, a = 0, b = 0;
    const uint8_t* data = GetBoxPacket(size, a, 4011, b);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(a, 2);
    EXPECT_EQ(std::memcmp(data, rows, sizeof rows), 0);
}

// Attribute A says 50 rows while the packet holds 136 bytes, which is one row: the mask has to go
// by the size, or it would read past the packet's end.
TEST_F(ActionMasks, APacketClaimingMoreRowsThanItHoldsShowsOnlyTheRowsItHolds) {
    uint8_t row[136] = {};
    PutBoxPacket(row, sizeof row, 50, 4004, 0);
    script.Then([](MaskDescriptor& d) {
        EXPECT_EQ(d.rows, 1);
        return kMaskButtonCancel;
    });
    int32_t result = 1;
    InputNZDOMI(result);
    // Proves that the handler ran; its row check would otherwise be skipped without notice.
    EXPECT_EQ(script.shown.size(), 1u);
}

TEST_F(ActionMasks, CancellingTheReferenceActionStillCreatesItsPacket) {
    script.Press(kMaskButtonCancel);
    int32_t result = 1;
    InputNRIF(result);
    EXPECT_EQ(result, 0);
    int32_t size = 0, a = 0, b = 0;
    ASSERT_NE(GetBoxPacket(size, a, 4010, b), nullptr);
    EXPECT_EQ(size, 8);
    script.Then([](MaskDescriptor& d) {
        Set(d, 1, 1, 500.0);
        return kMaskButtonOk;
    });
    InputNRIF(result);
    EXPECT_EQ(result, 1);
    double nz = 0;
    std::memcpy(&nz, GetBoxPacket(size, a, 4010, b), 8);
    EXPECT_DOUBLE_EQ(nz, 500.0);
}

TEST_F(ActionMasks, PrecisionLevelShowsItsChoiceAndALevelOutOfRangeShowsNone) {
    struct Case {
        int32_t stored;
        int32_t shown;    // column set, 0 none
        int32_t chosen;   // column the user sets, 0 none
        int32_t button;
        int32_t expected; // level afterwards
    };
    // Level n shows as column n set to 1. A stored 6 is outside 1 to 5 and shows no column, and OK
    // without a choice keeps it; a stored 0 shows none either but takes the chosen 1; Cancel drops
    // the chosen 4 and keeps 2.
    const Case cases[] = {{2, 2, 4, kMaskButtonOk, 4},
                          {2, 2, 4, kMaskButtonCancel, 2},
                          {6, 0, 0, kMaskButtonOk, 6},
                          {0, 0, 1, kMaskButtonOk, 1}};
    for (const Case& c : cases) {
        DOC().domainPrecision = c.stored;
        script.Then([c](MaskDescriptor& d) {
            for (int32_t k = 1; k <= 5; ++k) EXPECT_EQ(Get<int32_t>(d, 1, k), k == c.shown ? 1 : 0) << k;
            for (int32_t k = 1; k <= 5; ++k) Set(d, 1, k, k == c.chosen ? 1 : 0);
            return c.button;
        });
        int32_t result = 0;
        InputLevNpx(result);
        EXPECT_EQ(result, c.button == kMaskButtonOk ? 1 : 0);
        EXPECT_EQ(DOC().domainPrecision, c.expected) << c.stored;
    }
}

} // namespace

} // namespace action_masks_test
