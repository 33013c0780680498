/*
 * Drives the class and initialisation-mode masks, and the default material tables, through
 * scripted dialogs. A test queues a handler with script.Then, Press or Tick and only then calls
 * the Input or Init routine; the handler gets the descriptor as the user would see it, edits cells
 * and returns the button. What the routine did is read back from MaterialModeValue or, for the
 * tables, from the section record stored under box code 1001. Handlers must be queued in the order
 * in which the dialogs open.
 */
#include "analysis/engine/masks/resistance_class_masks.h"

#include <gtest/gtest.h>

#include <memory>

#include "analysis/engine/masks/material_tables.h"
#include "analysis/engine/masks/material_work.h"
#include "analysis/engine/masks/tests/mask_dialog_script.h"
#include "analysis/engine/store/box_packet_store.h"
#include "analysis/engine/store/component_records.h"
#include "analysis/engine/store/tests/engine_fixture.h"
#include "testsupport/fatal_recorder.h"

namespace resistance_class_masks_test {

namespace {

using pxrtest::Get;
using pxrtest::MaskDialogScript;
using pxrtest::Set;

class ClassAndInitModeMasks : public pxrtest::EngineTest {
  protected:
    MaskDialogScript script;
};

TEST_F(ClassAndInitModeMasks, AClassOutsideTheListShowsNoneAndCancelStoresNone) {
    // The list has 17 columns, so 18 matches none of them and every box is expected to open
    // cleared.
    MaterialModeValue(kClasseResCls) = 18;
    script.Then([](MaskDescriptor& d) {
        EXPECT_EQ(d.maskId, 10217);
        EXPECT_EQ(d.columns, 17);
        for (int c = 1; c <= 17; ++c)
            EXPECT_EQ(Get<int32_t>(d, 1, c), 0) << c;
        // Ticking a box before Cancel proves that the edit is dropped: class 5 must not reach the
        // mode value.
        Set<int32_t>(d, 1, 5, 1);
        return int32_t{kMaskButtonCancel};
    });
    InputClassRes(200201);
    EXPECT_EQ(script.shown.at(0).flags, 3);
    // Cancel leaves 0 here and not the earlier 18, because a class outside the list is not kept as
    // an earlier choice.
    EXPECT_EQ(MaterialModeValue(kClasseResCls), 0);
}

TEST_F(ClassAndInitModeMasks, OkTakesTheChosenClassAndCancelKeepsTheEarlierOne) {
    // Classes count from 1 like the columns, so a stored 2 opens with column 2 ticked.
    MaterialModeValue(kClasseResArm) = 2;
    script.Then([](MaskDescriptor& d) {
        EXPECT_EQ(d.labels[0], 17332) << "B450A first";
        EXPECT_EQ(Get<int32_t>(d, 1, 2), 1);
        Set<int32_t>(d, 1, 2, 0);
        Set<int32_t>(d, 1, 1, 1);
        return int32_t{kMaskButtonCancel};
    });
    InputClassRes(200204);
    EXPECT_EQ(MaterialModeValue(kClasseResArm), 2);
    script.Then([](MaskDescriptor& d) {
        // The old box is cleared along with ticking the new one, so exactly one class is on when
        // OK is read.
        Set<int32_t>(d, 1, 2, 0);
        Set<int32_t>(d, 1, 1, 1);
        return int32_t{kMaskButtonOk};
    });
    InputClassRes(200204);
    EXPECT_EQ(MaterialModeValue(kClasseResArm), 1);
}

TEST_F(ClassAndInitModeMasks, ASingleBoxStartsClearedAndCancelSwitchesItOff) {
    // The stored 1 is not shown: the box opens at 0. Cancel also differs from InputClassRes, as it
    // writes 0 over the stored mode instead of keeping it.
    MaterialModeValue(kAutoSetTermCls) = 1;
    script.Then([](MaskDescriptor& d) {
        EXPECT_EQ(d.headerLines[1], 12221);
        EXPECT_EQ(Get<int32_t>(d, 1, 1), 0);
        return int32_t{kMaskButtonCancel};
    });
    // Starts at 1 so that the 0 expected below can only come from the call.
    int32_t result = 1;
    InputInitMode(10211, result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(MaterialModeValue(kAutoSetTermCls), 0);
    script.Then([](MaskDescriptor& d) {
        Set<int32_t>(d, 1, 1, 1);
        return int32_t{kMaskButtonOk};
    });
    InputInitMode(10211, result);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(MaterialModeValue(kAutoSetTermCls), 1);
}

TEST_F(ClassAndInitModeMasks, ConcreteStrengthsKeepAggregatesAndHighStrengthApart) {
    // Two settings share one row: the aggregate choice 2 appears as column 2 of the pair 1 and 2,
    // and the high strength flag as column 3. Clearing columns 2 and 3 and confirming must
    // therefore bring both stored values to 0.
    MaterialModeValue(kAutoSetAggregatiCls) = 2;
    MaterialModeValue(kAutoSetClsAltaRes) = 1;
    script.Then([](MaskDescriptor& d) {
        EXPECT_EQ(d.checkCodes[0], 511);
        EXPECT_EQ(d.checkCodes[1], 512);
        EXPECT_EQ(d.checkCodes[2], 501);
        EXPECT_EQ(Get<int32_t>(d, 1, 1), 0);
        EXPECT_EQ(Get<int32_t>(d, 1, 2), 1);
        EXPECT_EQ(Get<int32_t>(d, 1, 3), 1);
        Set<int32_t>(d, 1, 2, 0);
        Set<int32_t>(d, 1, 3, 0);
        return int32_t{kMaskButtonOk};
    });
    int32_t result = 0;
    InputInitMode(10212, result);
    EXPECT_EQ(MaterialModeValue(kAutoSetAggregatiCls), 0);
    EXPECT_EQ(MaterialModeValue(kAutoSetClsAltaRes), 0);
}

class DefaultTablesOnRequest : public ClassAndInitModeMasks {
  protected:
    // Stores a value-initialised record, so the tables start at zero and a later non-zero entry
    // must have been written by the routine under test. Storing again under 1001 replaces the
    // previous section.
    static void PutSection(int32_t kind) {
        auto record = std::make_unique<SezGeoRecord>();
        record->materialKind = kind;
        PutBoxPacket(record.get(), sizeof(SezGeoRecord), 0, 1001, 1);
    }
    // Reads a fresh copy from the store on each call; a copy taken before an Init call does not
    // show what that call wrote.
    static std::unique_ptr<SezGeoRecord> Section() {
        auto record = std::make_unique<SezGeoRecord>();
        int32_t present = 0;
        LoadSezGeo(*record, 1001, present);
        return record;
    }
    // Queues one confirmed dialog with the given box ticked; call it before the routine that opens
    // the dialog.
    void Tick(int32_t column) {
        script.Then([column](MaskDescriptor& d) {
            Set<int32_t>(d, 1, column, 1);
            return int32_t{kMaskButtonOk};
        });
    }
};

TEST_F(DefaultTablesOnRequest, TheQueryAnswersForTheComponentsThatHaveDefaults) {
    struct Case {
        int32_t kind;
        int32_t mask;
        int32_t answer;
    };
    for (const Case& c : {Case{1, 10191, 1}, Case{2, 10191, 1}, Case{3, 10191, 0}, Case{5, 10191, 0},
                          Case{1, 10201, 1}, Case{1, 10203, 1}}) {
        PutSection(c.kind);
        // The mode argument goes in and comes out: 0 only asks whether the component has defaults,
        // and the same variable receives the answer. Passing 1 opens the dialog.
        int32_t mode = 0;
        InitPSMat(c.mask, mode);
        EXPECT_EQ(mode, c.answer) << c.kind << " " << c.mask;
    }
    EXPECT_TRUE(script.shown.empty()) << "a query asks nothing";
}

TEST_F(DefaultTablesOnRequest, ConfirmedSettingsWriteTheTablesInKelvin) {
    PutSection(1);
    Tick(1);
    InitPTMat(10171);
    auto section = Section();
    const double t = section->tables[0].temperature[1], conductivity = section->tables[0].value[1];
    // Row 1 lies at 140 °C, that is 413.15 K. The conductivity is 2 - 0.2451 * 1.4 + 0.0107 * 1.96
    // = 1.677832, with 1.4 = 140 / 100.
    EXPECT_DOUBLE_EQ(t, 140 + 273.15);
    EXPECT_NEAR(conductivity, 1.677832, 1e-12);

    Tick(1); // siliceous
    int32_t mode = 1;
    InitPSMat(10191, mode);
    section = Section();
    const double peak = section->tables[7].value[0], at = section->tables[7].temperature[0];
    // The strain is stored with a negative sign, and the first row stands at 20 °C, which is
    // 293.15 K.
    EXPECT_EQ(peak, -0.0025);
    EXPECT_DOUBLE_EQ(at, 293.15);

    // Replacing the section by one of kind 2 also empties its tables, so the values checked next
    // come from the second InitPTMat call.
    PutSection(2);
    Tick(1);
    InitPTMat(10171);
    section = Section();
    const double heat = section->tables[1].value[7], heatAt = section->tables[1].temperature[7];
    EXPECT_DOUBLE_EQ(heatAt, 735 + 273.15);
    EXPECT_DOUBLE_EQ(heat, 5000);
}

TEST_F(DefaultTablesOnRequest, ACancelledOrEmptySettingChangesNothing) {
    PutSection(1);
    script.Press(kMaskButtonCancel);
    InitPTMat(10171);
    script.Press(kMaskButtonOk); // no aggregates chosen
    int32_t mode = 1;
    InitPSMat(10191, mode);
    // Both ways of choosing nothing, Cancel and OK without a tick, end in the same message box;
    // the size is asserted first because the entries are indexed below.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "Parametri non aggiornati");
    EXPECT_EQ(boxes[1].text, "Parametri non aggiornati");
    const double conductivity = Section()->tables[0].value[0];
    EXPECT_EQ(conductivity, 0.0);
}

TEST_F(DefaultTablesOnRequest, SectionsWithoutDefaultsAreFatal) {
    // The recorder keeps the name passed to the fatal error, and the test runs on to the second
    // call. No dialog is queued, since kind 5 must fail before one is needed.
    testsupport::FatalErrorRecorder fatal;
    PutSection(5);
    InitPTMat(10171);
    EXPECT_EQ(fatal.last(), "InitPTMat");
    int32_t mode = 1;
    InitPSMat(10191, mode);
    EXPECT_EQ(fatal.last(), "InitPSMat");
}

} // namespace

} // namespace resistance_class_masks_test
