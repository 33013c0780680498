// The wizard of the components' initial elastic strains.
#include <gtest/gtest.h>

#include <memory>

#include "analysis/engine/masks/initial_strain_masks.h"
#include "analysis/engine/masks/tests/mask_dialog_script.h"
#include "analysis/engine/store/box_packet_store.h"
#include "analysis/engine/store/component_records.h"
#include "analysis/engine/store/tests/engine_fixture.h"
#include "testsupport/fatal_recorder.h"

namespace initial_strain_masks_test {

namespace {

using pxrtest::Confirm;
using pxrtest::Get;
using pxrtest::MaskDialogScript;
using pxrtest::Set;

// Fixture for the wizard. The Put helpers store components with a single strain set, and the
// Strain helpers load them again from the store, so the tests see what was really saved and not
// what a page displayed.
class InitialStrainMasks : public pxrtest::EngineTest {
  protected:
    void SetUp() override {
        pxrtest::EngineTest::SetUp();
        InstallInitialStrainMaskRoutines();
    }
    static void PutSection(int32_t n, int32_t kind, double ez) {
        auto record = std::make_unique<SezGeoRecord>();
        record->materialKind = kind;
        record->initialStrain[0] = ez;
        // Section n has key 1000 + n; bar group g below has 2000 + g.
        PutBoxPacket(record.get(), sizeof(SezGeoRecord), 0, 1000 + n, 1);
    }
    static void PutBars(int32_t g, double ez) {
        auto bars = std::make_unique<SezArmRecord>();
        bars->initialStrain[0] = ez;
        PutBoxPacket(bars.get(), sizeof(SezArmRecord), 0, 2000 + g, 1);
    }
    static double SectionStrain(int32_t n, int32_t i) {
        auto record = std::make_unique<SezGeoRecord>();
        int32_t present = 0;
        LoadSezGeo(*record, 1000 + n, present);
        // The index counts from 0 and the mask columns from 1: column 2 of a page is
        // initialStrain[1].
        return record->initialStrain[i];
    }
    static double BarStrain(int32_t g, int32_t i) {
        auto record = std::make_unique<SezArmRecord>();
        int32_t present = 0;
        LoadSezArm(*record, 2000 + g, present);
        return record->initialStrain[i];
    }
    MaskDialogScript script;
};

TEST_F(InitialStrainMasks, OnlyResistingSectionsAndBarGroupsGetAPage) {
    PutSection(1, 1, 0.001);
    // Kind 5 gets no page, so the wizard has two pages and not three.
    PutSection(3, 5, 0);
    PutBars(2, 0.002);
    script.Then([](MaskDescriptor& d) {
        EXPECT_DOUBLE_EQ(Get<double>(d, 1, 1), 0.001);
        Set(d, 1, 2, 0.5);
        return kMaskButtonNext;
    });
    script.Then([](MaskDescriptor& d) {
        EXPECT_DOUBLE_EQ(Get<double>(d, 1, 1), 0.002);
        Set(d, 1, 1, 0.003);
        return kMaskButtonFinish;
    });
    int32_t confirmed = 0;
    InputCOAZ(confirmed);
    EXPECT_EQ(confirmed, 1);
    ASSERT_EQ(script.shown.size(), 2u);
    // Section 1 has page 10121 and bar group 2 has page 10132: the last digit is the component's
    // number.
    EXPECT_EQ(script.shown[0].maskId, 10121);
    EXPECT_EQ(script.shown[0].flags, 10); // "&Avanti >" only
    EXPECT_EQ(script.shown[1].maskId, 10132);
    EXPECT_EQ(script.shown[1].flags, 22); // "< &Indietro" and "&Fine"
    EXPECT_DOUBLE_EQ(SectionStrain(1, 1), 0.5);
    EXPECT_DOUBLE_EQ(BarStrain(2, 0), 0.003);
}

TEST_F(InitialStrainMasks, AnnullaOnTheSecondPageRestoresBothPagesAndBackShowsTheEditedValues) {
    PutSection(1, 2, 0.001);
    PutBars(1, 0.002);
    script.Then([](MaskDescriptor& d) {
        Set(d, 1, 1, 0.1);
        // Goes through the page's checks before moving on; a refusal would end the wizard and fail
        // the count of pages shown.
        return Confirm(d, kMaskButtonNext) == 0 ? kMaskButtonNext : kMaskButtonCancel;
    });
    script.Then([](MaskDescriptor& d) {
        // Leaving by Back must keep this 0.2, which the fourth step reads again.
        Set(d, 1, 1, 0.2);
        return kMaskButtonBack;
    });
    script.Then([](MaskDescriptor& d) {
        EXPECT_DOUBLE_EQ(Get<double>(d, 1, 1), 0.1);
        return kMaskButtonNext;
    });
    script.Then([](MaskDescriptor& d) {
        EXPECT_DOUBLE_EQ(Get<double>(d, 1, 1), 0.2);
        return kMaskButtonCancel;
    });
    // Starts at 1 to show that Annulla writes 0.
    int32_t confirmed = 1;
    InputCOAZ(confirmed);
    EXPECT_EQ(confirmed, 0);
    // Two pages shown four times: forward, back, forward, then Annulla.
    EXPECT_EQ(script.shown.size(), 4u);
    // Both components return to the values they had when the wizard opened, including the page
    // that was confirmed.
    EXPECT_DOUBLE_EQ(SectionStrain(1, 0), 0.001);
    EXPECT_DOUBLE_EQ(BarStrain(1, 0), 0.002);
}

TEST_F(InitialStrainMasks, TheCurvatureTheDomainDoesNotUseIsDisabled) {
    struct Case {
        int32_t domainType;
        int32_t cx;
        int32_t cy;
    };
    // Code 300 disables a column. Type 4 disables the third column, type 5 the second, and types 6
    // and 7 leave both free.
    for (const Case& c : {Case{4, 0, 300}, Case{5, 300, 0}, Case{6, 0, 0}, Case{7, 0, 0}}) {
        DOC().domainType = c.domainType;
        MaskDescriptor d;
        // Called directly, with no dialog or stored section: the layout depends on the domain
        // type. The row of 24 bytes is three doubles.
        InputCOAZ_Mask(d, 10125);
        EXPECT_EQ(d.checkCodes[1], c.cx) << c.domainType;
        EXPECT_EQ(d.checkCodes[2], c.cy) << c.domainType;
        EXPECT_EQ(d.rowSize, 24);
    }
}

TEST_F(InitialStrainMasks, NothingIsShownWithoutPagesOrWithoutTheBaseSection) {
    int32_t confirmed = 1;
    InputCOAZ(confirmed);
    EXPECT_EQ(confirmed, 0);
    ASSERT_EQ(boxes.size(), 1u);
    // The base section now exists, but its kind 4 gives no page. The wizard then ends without a
    // second message, so the count stays at one.
    PutSection(1, 4, 0);
    InputCOAZ(confirmed);
    EXPECT_EQ(confirmed, 0);
    EXPECT_TRUE(script.shown.empty());
    EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(InitialStrainMasks, APageOutsideTheFamilyIsFatal) {
    testsupport::FatalErrorRecorder fatal;
    MaskDescriptor d;
    // The bar pages end before this id.
    InputCOAZ_Mask(d, 10133);
    EXPECT_EQ(fatal.names(), std::vector<std::string>{"*"});
}

} // namespace

} // namespace initial_strain_masks_test
