// The calculation type, reference system, law and shear method masks and their checks.
#include <gtest/gtest.h>

#include <memory>

#include "analysis/engine/masks/mask_checks.h"
#include "analysis/engine/masks/mask_pages.h"
#include "analysis/engine/masks/static_option_masks.h"
#include "analysis/engine/masks/tests/error_texts.h"
#include "analysis/engine/masks/tests/mask_dialog_script.h"
#include "analysis/engine/store/box_packet_store.h"
#include "analysis/engine/store/command_dispatch.h"
#include "analysis/engine/store/component_records.h"
#include "analysis/engine/store/tests/engine_fixture.h"

namespace static_option_masks_test {

namespace {

using pxrtest::Confirm;
using pxrtest::Get;
using pxrtest::MaskDialogScript;
using pxrtest::Set;

// Runs each test on routines installed afresh for the four masks and their commands. A step queued
// with script.Then plays the user in one dialog: it reads or changes the descriptor's cells and
// returns the button pressed.
class StaticOptionMasks : public pxrtest::EngineTest {
  protected:
    // The masks and menu commands whose routines the fixture installs; the routines they had
    // before come back at the end, so that later tests of the same process see them unchanged.
    static constexpr int32_t kMasks[] = {kMaskCalculationType, kMaskReferenceSystem, kMaskLaws,
                                         kMaskShearMethod};
    // Entry i belongs with entry i of kMasks, because one loop handles both arrays. The two must
    // therefore keep the same length and order. Only the calculation type is opened by a command
    // number of its own; for the others the mask id serves as both.
    static constexpr int32_t kCommands[] = {10023, kMaskReferenceSystem, kMaskLaws, kMaskShearMethod};

    // The setters return the routines they replace, so one call both saves and clears them. The
    // install has to come after the loop, or the saved entries would be the new routines and
    // TearDown would restore nothing.
    void SetUp() override {
        pxrtest::EngineTest::SetUp();
        for (size_t i = 0; i < std::size(kMasks); ++i) {
            previousMasks_[i] = SetMaskRoutines(kMasks[i], {});
            previousCommands_[i] = SetInputRoutine(kCommands[i], nullptr);
        }
        InstallStaticOptionMaskRoutines();
    }
    // Undoes SetUp in reverse order, putting the saved routines back before the base fixture is
    // torn down.
    void TearDown() override {
        for (size_t i = 0; i < std::size(kMasks); ++i) {
            SetMaskRoutines(kMasks[i], previousMasks_[i]);
            SetInputRoutine(kCommands[i], previousCommands_[i]);
        }
        pxrtest::EngineTest::TearDown();
    }
    // Stores a tendon record under code 3001 with its presence flag set to 1. The tests need only
    // its presence, which unlocks the prestressed choice.
    static void PutTendons() {
        auto tendons = std::make_unique<SezCavRecord>();
        PutBoxPacket(tendons.get(), sizeof(SezCavRecord), 0, 3001, 1);
    }
    MaskDialogScript script;

  private:
    MaskRoutines previousMasks_[std::size(kMasks)];
    InputMaskRoutine previousCommands_[std::size(kMasks)] = {};
};

// Columns 1 to 4 stand for domainType 4 to 7, and columns 6 to 8 for shearKind 1 to 3. Column 8 is
// the one that depends on tendons.
TEST_F(StaticOptionMasks, WithoutTendonsThePrestressedChoiceIsLockedAndItsKindDropped) {
    DOC().domainType = 4;
    DOC().shearKind = 3;
    script.Then([](MaskDescriptor& d) {
        // checkCodes counts from 0 and the cells from 1, so index 7 is column 8. Its code is 502
        // while locked and 512 once a tendon record is present.
        EXPECT_EQ(d.checkCodes[7], 502);
        for (int32_t c : {6, 7, 8}) EXPECT_EQ(Get<int32_t>(d, 1, c), 0) << c;
        EXPECT_EQ(Get<int32_t>(d, 1, 1), 1);
        return kMaskButtonCancel;
    });
    int32_t confirmed = 1;
    InputTCALC(confirmed);
    EXPECT_EQ(confirmed, 0);
    // The kind is dropped before the dialog shows, and Annulla does not bring the 3 back;
    // domainType keeps its 4.
    EXPECT_EQ(DOC().shearKind, 0);
    EXPECT_EQ(DOC().domainType, 4);

    PutTendons();
    DOC().shearKind = 3;
    script.Then([](MaskDescriptor& d) {
        EXPECT_EQ(d.checkCodes[7], 512);
        EXPECT_EQ(Get<int32_t>(d, 1, 8), 1);
        return kMaskButtonCancel;
    });
    InputTCALC(confirmed);
    EXPECT_EQ(DOC().shearKind, 3);
}

// Plays the same choices twice, ended once by OK and once by Annulla, so that the button alone
// makes the difference.
TEST_F(StaticOptionMasks, ChoicesAreStoredOnOkAndTheEarlierOnesComeBackOnAnnulla) {
    DOC().domainType = 7;
    DOC().shearKind = 1;
    // Clears every choice before setting columns 2 and 7, which mean domainType 5 and shearKind 2.
    // Without the clearing, column 4, shown set for the starting domainType 7, would win as the
    // last one set in its group.
    const auto choose = [](MaskDescriptor& d) {
        for (int32_t c : {1, 2, 3, 4, 6, 7, 8}) Set(d, 1, c, 0);
        Set(d, 1, 2, 1);
        Set(d, 1, 7, 1);
        EXPECT_EQ(Confirm(d, kMaskButtonOk), 0);
    };
    script.Then([&](MaskDescriptor& d) {
        choose(d);
        return kMaskButtonOk;
    });
    int32_t confirmed = 0;
    InputTCALC(confirmed);
    EXPECT_EQ(confirmed, 1);
    EXPECT_EQ(DOC().domainType, 5);
    EXPECT_EQ(DOC().shearKind, 2);

    // The first round stored 5 and 2, so the starting values are set again before the cancelled
    // round.
    DOC().domainType = 7;
    DOC().shearKind = 1;
    script.Then([&](MaskDescriptor& d) {
        choose(d);
        return kMaskButtonCancel;
    });
    InputTCALC(confirmed);
    EXPECT_EQ(confirmed, 0);
    EXPECT_EQ(DOC().domainType, 7);
    EXPECT_EQ(DOC().shearKind, 1);
}

// Calls the exchange directly, without a dialog, so that a group can hold several set choices or
// none.
TEST_F(StaticOptionMasks, ExchangeTakesTheLastSetChoiceOfEachGroup) {
    struct Case {
        std::vector<int32_t> set;
        int32_t domainType;
        int32_t shearKind;
    };
    // In {1, 3} column 3 wins and gives domainType 6, while shearKind keeps its 9 for want of a
    // choice. {4, 6, 8} gives 7 and 3, and the empty set leaves both at 9.
    const Case cases[] = {{{1, 3}, 6, 9}, {{4, 6, 8}, 7, 3}, {{}, 9, 9}, {{2, 6}, 5, 1}};
    for (const Case& c : cases) {
        MaskDescriptor d;
        // The descriptor must be filled in before its rows are allocated, and the rows must exist
        // before a cell is set. Direction 2 then carries the cells into the document.
        InputTCALC_Mask(d);
        AllocateMaskRows(d);
        for (int32_t column : c.set) Set(d, 1, column, 1);
        DOC().domainType = 9; // an earlier value a group without a choice keeps
        DOC().shearKind = 9;
        InputTCALC_Memory(d, 2);
        EXPECT_EQ(DOC().domainType, c.domainType);
        EXPECT_EQ(DOC().shearKind, c.shearKind);
        FreeMaskValues(d);
    }
}

// Takes the three remaining masks in turn on one document, each with its own scripted dialogs.
TEST_F(StaticOptionMasks, ReferenceSystemLawsAndShearMethodExchangeBothWays) {
    DOC().referenceSystem = 0;
    script.Then([](MaskDescriptor& d) {
        EXPECT_EQ(Get<int32_t>(d, 1, 1), 0);
        EXPECT_EQ(Get<int32_t>(d, 1, 2), 0);
        Set(d, 1, 1, 1);
        // Confirm runs the mask's check as OK would, yet the Annulla that follows must still leave
        // referenceSystem at 0.
        Confirm(d, kMaskButtonOk);
        return kMaskButtonCancel;
    });
    int32_t confirmed = 1;
    InputXYRIF(confirmed);
    EXPECT_EQ(DOC().referenceSystem, 0);
    script.Then([](MaskDescriptor& d) {
        Set(d, 1, 2, 1);
        return Confirm(d, kMaskButtonOk) == 0 ? kMaskButtonOk : kMaskButtonCancel;
    });
    InputXYRIF(confirmed);
    EXPECT_EQ(confirmed, 1);
    EXPECT_EQ(DOC().referenceSystem, 2);

    // Showing the laws brings an older document's laws up to date even on Annulla.
    DOC().concreteLaw = 101;
    DOC().tendonLaw = 501;
    script.Then([](MaskDescriptor& d) {
        // The older laws 101 and 501 are shown as 104 and 504, which set the even column of their
        // pairs. The new numbers stay in the document although the dialog is cancelled.
        for (int32_t c : {2, 4, 6, 8}) EXPECT_EQ(Get<int32_t>(d, 1, c), 1) << c;
        EXPECT_EQ(d.checkCodes[1], 502);
        return kMaskButtonCancel;
    });
    InputCURMAT(confirmed);
    EXPECT_EQ(confirmed, 0);
    EXPECT_EQ(DOC().concreteLaw, 104);
    EXPECT_EQ(DOC().tendonLaw, 504);

    // 2 is outside the range ControlOPZVTAG accepts. Column 2 is shown clear, and OK without a
    // choice leaves the stored value as it was.
    DOC().shearOption = 2;
    script.Then([](MaskDescriptor& d) {
        EXPECT_EQ(Get<int32_t>(d, 1, 2), 0);
        return kMaskButtonOk;
    });
    InputOPZVTAG(confirmed);
    EXPECT_EQ(DOC().shearOption, 2);
}

// First a document that passes all four checks, then one with every option out of range.
TEST_F(StaticOptionMasks, ChecksReportEveryOptionOutOfRange) {
    RecordDOC& doc = DOC();
    EXPECT_TRUE(pxrtest::CheckTexts([](ErrorList& list) {
                    DOC().domainType = 6;
                    ControlTCALC(list);
                    ControlXYRIF(list);
                    ControlCURMAT(list);
                    ControlOPZVTAG(list);
                }).empty());
    doc.domainType = 3;
    doc.referenceSystem = 0;
    doc.concreteLaw = 101;
    doc.structuralSteelLaw = 201;
    doc.reinforcingSteelLaw = 401;
    doc.tendonLaw = 501;
    doc.shearOption = 2;
    const auto texts = pxrtest::CheckTexts([](ErrorList& list) {
        ControlTCALC(list);
        ControlXYRIF(list);
        ControlCURMAT(list);
        ControlOPZVTAG(list);
    });
    // The whole list is compared, so the order counts too: it follows the calls above, with four
    // lines from ControlCURMAT, one for each material.
    const std::vector<std::string> expected = {
        "Modo calcolo dominio non selezionato",
        "Sistema di riferimento non selezionato",
        "Tipo curva resistenza materiale calcestruzzo non selezionata o errata",
        "Tipo curva resistenza materiale acciaio per carpenteria non selezionata o errata",
        "Tipo curva resistenza materiale acciaio per armature non selezionata o errata",
        "Tipo curva resistenza materiale armature di precompressione non selezionata o errata",
        "Metodo di verifica a taglio oltre i limiti",
    };
    EXPECT_EQ(texts, expected);
}

} // namespace

} // namespace static_option_masks_test
