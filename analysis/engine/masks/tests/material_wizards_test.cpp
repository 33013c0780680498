// The wizards over the materials of the components: the mechanical properties (InputMAT) and the
// thermal and static tables versus temperature (InputPTMat, InputPSMat).
#include <gtest/gtest.h>

#include <memory>

#include "analysis/engine/masks/input_masks.h"
#include "analysis/engine/masks/material_mask.h"
#include "analysis/engine/masks/material_parameter_checks.h"
#include "analysis/engine/masks/material_work.h"
#include "analysis/engine/masks/static_parameter_masks.h"
#include "analysis/engine/masks/tests/error_texts.h"
#include "analysis/engine/masks/tests/mask_dialog_script.h"
#include "analysis/engine/masks/thermal_parameter_masks.h"
#include "analysis/engine/store/box_packet_store.h"
#include "analysis/engine/store/component_records.h"
#include "analysis/engine/store/tests/engine_fixture.h"
#include "testsupport/fatal_recorder.h"

namespace material_wizards_test {

namespace {

using pxrtest::Get;
using pxrtest::MaskDialogScript;
using pxrtest::Set;

// Stores small components as packets, queues the button presses a user would make, runs a wizard
// and then looks at three things: which masks were shown, the result, and what the store holds
// afterwards. The script has to be queued before the wizard is called, since the wizard only
// returns once its last mask has been answered.
class MaterialWizards : public pxrtest::EngineTest {
  protected:
    void SetUp() override {
        pxrtest::EngineTest::SetUp();
        InstallComponentAndMaterialMasks();
    }
    // Section n is stored under 1000 + n and its material is named S followed by the digit n,
    // which lets a test tell whether a name went astray. The digit is built by adding to '0', so n
    // must stay between 0 and 9.
    static void PutSection(int32_t n, int32_t kind) {
        auto record = std::make_unique<SezGeoRecord>();
        record->materialKind = kind;
        record->material.name[0] = u'S';
        record->material.name[1] = static_cast<char16_t>(u'0' + n);
        PutBoxPacket(record.get(), sizeof(SezGeoRecord), 0, 1000 + n, 1);
    }
    static void PutBarsAndTendons() {
        auto bars = std::make_unique<SezArmRecord>();
        // One bar group and one tendon record, both all zeros, so a wizard has something to show
        // after the sections.
        PutBoxPacket(bars.get(), sizeof(SezArmRecord), 0, 2001, 1);
        auto tendons = std::make_unique<SezCavRecord>();
        PutBoxPacket(tendons.get(), sizeof(SezCavRecord), 0, 3001, 1);
    }
    // Concrete, air, steel, bar group 1 and the tendons.
    static void MixedSection() {
        PutSection(1, 1);
        PutSection(2, 5);
        PutSection(3, 2);
        PutBarsAndTendons();
    }
    // Reads the section afresh from the store, so it shows what a wizard really left there. The
    // presence flag is not looked at: callers ask only for sections they have put.
    static std::unique_ptr<SezGeoRecord> Section(int32_t n) {
        auto record = std::make_unique<SezGeoRecord>();
        int32_t present = 0;
        LoadSezGeo(*record, 1000 + n, present);
        return record;
    }
    std::vector<int32_t> ShownIds() const {
        std::vector<int32_t> ids;
        for (const pxrtest::ShownMask& mask : script.shown)
            ids.push_back(mask.maskId);
        return ids;
    }
    MaskDialogScript script;
};

TEST_F(MaterialWizards, StaticTablesAreShownForTheResistingComponentsInOrder) {
    MixedSection();
    for (int i = 0; i < 4; ++i)
        script.Press(kMaskButtonNext);
    int32_t result = 0;
    InputPSMat(result);
    EXPECT_EQ(result, 1);
    // Section 2 is air and gets no mask, so steel, which is section 3, follows concrete directly.
    EXPECT_EQ(ShownIds(), (std::vector<int32_t>{10191, 10193, 10201, 10203}));
    // 520 is 13 rows of 40 bytes and 728 is 13 rows of 56, room for five and seven doubles a row.
    const int32_t bytes[] = {520, 520, 520, 728};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(script.shown[i].bufferBytes, bytes[i]) << i;
        EXPECT_TRUE(script.shown[i].grid);
        EXPECT_EQ(script.shown[i].finishCaption, 10901) << "every one of them has defaults";
    }
    EXPECT_EQ(script.shown[3].nextCaption, 10902) << "the last one's next button ends it";
}

TEST_F(MaterialWizards, ACancelOnAnyPagePutsEveryPageBack) {
    MixedSection();
    // Changes the first three pages and moves on, so their edits are stored by the time of the
    // cancel. From the fourth page the script goes back to the third and cancels there, which must
    // undo the edits of the pages before it as well.
    for (int k = 0; k < 3; ++k) {
        script.Then([](MaskDescriptor& d) {
            Set<double>(d, 1, 2, 0.5);
            return int32_t{kMaskButtonNext};
        });
    }
    script.Press(kMaskButtonBack);
    script.Press(kMaskButtonCancel);
    // Starts at 1 so that the 0 expected below must come from the wizard.
    int32_t result = 1;
    InputPSMat(result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(ShownIds(), (std::vector<int32_t>{10191, 10193, 10201, 10203, 10201}));
    // Section returns a temporary that is destroyed at the end of the statement, so the values are
    // copied out before they are compared.
    const double concrete = Section(1)->tables[4].value[0], steel = Section(3)->tables[4].value[0];
    EXPECT_EQ(concrete, 0.0);
    EXPECT_EQ(steel, 0.0);
    auto bars = std::make_unique<SezArmRecord>();
    int32_t present = 0;
    LoadSezArm(*bars, 2001, present);
    const double bar = bars->tables[1].value[0];
    EXPECT_EQ(bar, 0.0);
}

TEST_F(MaterialWizards, AutoSetDatiFillsTheTablesAndShowsTheMaskAgain) {
    PutSection(1, 2);
    // On this mask the finish button carries the automatic data and does not end the wizard; it
    // opens mask 10213, where the choice is made.
    script.Press(kMaskButtonFinish); // "AutoSetDati"
    script.Then([](MaskDescriptor& d) {
        EXPECT_EQ(d.maskId, 10213);
        Set<int32_t>(d, 1, 1, 1);
        return int32_t{kMaskButtonOk};
    });
    script.Then([](MaskDescriptor& d) {
        // Row 8 is index 7 of the table, and the value comes to 545 + 4455 = 5000. Seeing it in
        // the mask proves that the buffer was filled again after the defaults were set.
        EXPECT_DOUBLE_EQ(Get<double>(d, 8, 5), 545 + 17820.0 / 4) << "steel specific heat at 735 °C";
        return int32_t{kMaskButtonNext}; // captioned "Fine" on the last mask
    });
    int32_t result = 0;
    InputPTMat(result);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(ShownIds(), (std::vector<int32_t>{10171, 10213, 10171}));
}

TEST_F(MaterialWizards, ACancelAfterAutoSetDatiPutsTheTablesBack) {
    PutSection(1, 1);
    script.Press(kMaskButtonFinish); // "AutoSetDati"
    script.Then([](MaskDescriptor& d) {
        Set<int32_t>(d, 1, 1, 1);
        return int32_t{kMaskButtonOk};
    });
    script.Then([](MaskDescriptor& d) {
        // Makes sure the defaults did arrive before the cancel; without this the zero expected at
        // the end would prove nothing.
        EXPECT_NEAR(Get<double>(d, 2, 2), 1.677832, 1e-12) << "conductivity at 140 °C";
        return int32_t{kMaskButtonCancel};
    });
    int32_t result = 1;
    InputPTMat(result);
    EXPECT_EQ(result, 0);
    const double conductivity = Section(1)->tables[0].value[1];
    EXPECT_EQ(conductivity, 0.0);
}

TEST_F(MaterialWizards, ThermalMasksFollowTheMaterialsOfTheSections) {
    PutSection(1, 1);
    PutSection(2, 5);
    // Passes the tables of the concrete section and the masks 10071 and 10072, to reach 10070 with
    // the emissions of the voids.
    script.Press(kMaskButtonNext);
    script.Press(kMaskButtonNext);
    script.Press(kMaskButtonNext);
    script.Then([](MaskDescriptor& d) {
        // The columns follow the sections: column 1 is closed for the concrete, and column 2 takes
        // the value for the void.
        EXPECT_EQ(d.checkCodes[0], 300) << "section 1 is no void";
        Set<double>(d, 1, 2, 0.5);
        // The dialog checks before it goes on: an emission of 0.5 is refused.
        EXPECT_EQ(pxrtest::Confirm(d, kMaskButtonNext), 1);
        // Confirm only tells that the value was refused, so the check is run again by hand to read
        // its message. The list is initialised before and freed after, all within this answer.
        ErrorList list{};
        ErrorListInit(list);
        ControlPTMat(list, 2, 10070);
        EXPECT_EQ(pxrtest::ListTexts(list).back(), "Pareti vuoto 2: coefficiente di emissione non valido");
        ErrorListFree(list);
        return int32_t{kMaskButtonCancel};
    });
    int32_t result = 1;
    InputPTMat(result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(ShownIds(), (std::vector<int32_t>{10171, 10071, 10072, 10070}));
    const double ce = Section(2)->cavityCe;
    EXPECT_EQ(ce, 0.0) << "the cancel put the emission back";
}

TEST_F(MaterialWizards, WithoutABaseSectionNoWizardOpens) {
    int32_t result = 1;
    InputPSMat(result);
    EXPECT_EQ(result, 0);
    InputPTMat(result);
    EXPECT_EQ(result, 0);
    InputMAT(result);
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(script.shown.empty());
    // One message for each of the three wizards, and no mask at all.
    ASSERT_EQ(boxes.size(), 3u);
    // E8 is the accented e of that code page; the escape ends at the space, which is not a
    // hexadecimal digit.
    EXPECT_EQ(boxes[0].text, "Non \xE8 stata assegnata nessuna sezione") << "in the ANSI code page";
}

TEST_F(MaterialWizards, ABaseSectionWithoutAResistingMaterialShowsNoStaticOrMaterialMask) {
    PutSection(1, 4);
    int32_t result = 1;
    InputPSMat(result);
    EXPECT_EQ(result, 0);
    InputMAT(result);
    EXPECT_TRUE(script.shown.empty());
    // A section does exist here, so unlike in the case of no section the wizards end without a
    // message.
    EXPECT_TRUE(boxes.empty());
}

TEST_F(MaterialWizards, MaterialsAreShownPerComponentAndCancelRestoresThemAll) {
    PutSection(1, 1);
    PutSection(2, 5);
    PutSection(3, 1);
    PutBarsAndTendons();
    // Both concrete sections get a new strength before the cancel comes on the mask of the bars.
    // The key of a section's mask follows its number, 10101 and 10103, with the air skipped.
    for (int k = 0; k < 2; ++k) {
        script.Then([](MaskDescriptor& d) {
            Set<double>(d, 1, 5, 45e6);
            return int32_t{kMaskButtonNext};
        });
    }
    script.Press(kMaskButtonCancel);
    int32_t result = 1;
    InputMAT(result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(ShownIds(), (std::vector<int32_t>{10101, 10103, 10111}));
    // The pages after the first differ from it by 4, the bit that appears once there is a page to
    // go back to.
    const int32_t flags[] = {10, 14, 14};
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(script.shown[i].flags, flags[i]) << i;
    // Both sections must be back to a strength of zero, each with its own name, which would show a
    // restore that mixed up the two records.
    for (int n : {1, 3}) {
        const auto section = Section(n);
        const double rck = section->material.parameters[0];
        EXPECT_EQ(rck, 0.0) << n;
        EXPECT_EQ(section->material.name[1], static_cast<char16_t>(u'0' + n));
    }
}

TEST_F(MaterialWizards, GoingBackShowsWhatTheFirstMaskStored) {
    PutSection(1, 1);
    PutSection(2, 3);
    script.Then([](MaskDescriptor& d) {
        Set<double>(d, 1, 5, 30e6);
        return int32_t{kMaskButtonNext};
    });
    script.Then([](MaskDescriptor& d) {
        EXPECT_TRUE(d.options & kMaskEngineColours) << "the generic material is a grid";
        return int32_t{kMaskButtonBack};
    });
    // The first mask is built anew on the way back, so the 30 MPa must come from what was stored
    // when it was left.
    script.Then([](MaskDescriptor& d) {
        EXPECT_EQ(Get<double>(d, 1, 5), 30e6);
        return int32_t{kMaskButtonNext};
    });
    script.Press(kMaskButtonFinish);
    int32_t result = 0;
    InputMAT(result);
    EXPECT_EQ(result, 1);
    // Against the 14 of a middle page, the last one has 16 in place of 8 and keeps the 4 for going
    // back.
    EXPECT_EQ(script.shown.back().flags, 22);
    const double rck = Section(1)->material.parameters[0];
    EXPECT_EQ(rck, 30e6);
    EXPECT_EQ(Section(2)->material.name[1], u'2') << "the generic mask keeps the name";
}

TEST_F(MaterialWizards, ASingleMaterialIsShownWithFinishAlone) {
    PutSection(1, 2);
    script.Press(kMaskButtonFinish);
    int32_t result = 0;
    InputMAT(result);
    EXPECT_EQ(result, 1);
    ASSERT_EQ(script.shown.size(), 1u);
    // 18 is the 22 of a last page without its 4, as there is no page before it.
    EXPECT_EQ(script.shown[0].flags, 18);
}

TEST_F(MaterialWizards, AnUnexpectedButtonIsFatal) {
    PutSection(1, 1);
    // Records the fatal errors in place of ending the run, so that all three wizards can be tried
    // in one test.
    testsupport::FatalErrorRecorder fatal;
    for (void (*wizard)(int32_t&) : {InputMAT, InputPTMat, InputPSMat}) {
        // 8 is a button that none of the wizards handles. Each wizard takes one press from the
        // script and must report the fatal error under its own name.
        script.Press(8);
        int32_t result = 0;
        wizard(result);
    }
    EXPECT_EQ(fatal.names(), (std::vector<std::string>{"InputMAT", "InputPTMat", "InputPSMat"}));
}

} // namespace

} // namespace material_wizards_test
