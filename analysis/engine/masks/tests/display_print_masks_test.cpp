// The display options, the document name and the print selection.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "analysis/engine/masks/display_print_masks.h"
#include "analysis/engine/masks/mask_pages.h"
#include "analysis/engine/masks/tests/mask_dialog_script.h"
#include "analysis/engine/store/box_packet_store.h"
#include "analysis/engine/store/command_dispatch.h"
#include "analysis/engine/store/component_records.h"
#include "analysis/engine/store/tests/engine_fixture.h"
#include "testsupport/fatal_recorder.h"

namespace display_print_masks_test {

namespace {

using pxrtest::Get;
using pxrtest::MaskDialogScript;
using pxrtest::Set;

// The script is a member, so it is in place for the whole test and its steps are used up across
// several mask calls in the order they were queued.
class DisplayPrintMasks : public pxrtest::EngineTest {
  protected:
    MaskDialogScript script;
};

TEST_F(DisplayPrintMasks, WithoutAThermalAnalysisItsPrintFlagsAreClearedLockedAndRestoredOnAnnulla) {
    // Points into the engine's own state, so the comparisons below see what InputStampa wrote.
    int32_t* flags = GV().printSelection;
    for (int32_t i = 0; i < 9; ++i) flags[i] = 1;
    auto bars = std::make_unique<SezArmRecord>();
    PutBoxPacket(bars.get(), sizeof(SezArmRecord), 0, 2002, 1); // only bar group 2
    DOC().analysisBits = kAnalysisMesh | kAnalysisThermal;
    script.Then([](MaskDescriptor& d) {
        // Thermal results can be printed, the bars' temperatures too; tendons, domains and shear not.
        for (int32_t c : {6, 7}) {
            EXPECT_EQ(Get<int32_t>(d, 1, c), 1) << c;
            // Columns count from 1 and checkCodes from 0. Code 501 leaves a check box free, 502
            // locks it.
            EXPECT_EQ(d.checkCodes[c - 1], 501) << c;
        }
        for (int32_t c : {8, 10, 11, 12}) {
            EXPECT_EQ(Get<int32_t>(d, 1, c), 0) << c;
            EXPECT_EQ(d.checkCodes[c - 1], 502) << c;
        }
        Set(d, 1, 2, 0);
        return kMaskButtonOk;
    });
    int32_t result = 0;
    InputStampa(result);
    EXPECT_EQ(result, 1);
    // The first 0 is the box the user cleared in column 2; the last four are the locked columns 8,
    // 10, 11 and 12.
    EXPECT_EQ(std::vector<int32_t>(flags, flags + 9), (std::vector<int32_t>{0, 1, 1, 1, 1, 0, 0, 0, 0}));
    ASSERT_EQ(script.shown.size(), 1u);
    EXPECT_EQ(script.shown[0].flags, 35);

    // All flags are set again so that the zeros the mask shows can only come from the missing
    // analysis and bars. Annulla must then bring back nine ones.
    for (int32_t i = 0; i < 9; ++i) flags[i] = 1;
    DOC().analysisBits = 0;
    BoxPacketDelete(2002);
    script.Then([](MaskDescriptor& d) {
        for (int32_t c : {6, 7, 8}) {
            EXPECT_EQ(Get<int32_t>(d, 1, c), 0) << c;
            EXPECT_EQ(d.checkCodes[c - 1], 502) << c;
        }
        return kMaskButtonCancel;
    });
    InputStampa(result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(std::vector<int32_t>(flags, flags + 9), std::vector<int32_t>(9, 1));
}

TEST_F(DisplayPrintMasks, DomainResultsShowWhatIsNotHiddenAndBarsChooseTheirSize) {
    // The project stores what is hidden and the mask shows what is visible, so the values are
    // inverted. Column 3 reads 1 because the 3D domains have 0 here, and clearing it stores 1.
    DOC().resultOptions[kHideDomains3D] = 0;
    DOC().resultOptions[kHideDomainsNM] = 1;
    script.Then([](MaskDescriptor& d) {
        EXPECT_EQ(Get<int32_t>(d, 1, 1), 0);
        EXPECT_EQ(Get<int32_t>(d, 1, 3), 1);
        Set(d, 1, 3, 0);
        return kMaskButtonOk;
    });
    int32_t result = 0;
    InputOPZ(kMaskDomainResults, result);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(DOC().resultOptions[kHideDomains3D], 1);
    EXPECT_EQ(DOC().resultOptions[kHideDomainsNM], 1);

    struct Case {
        int32_t stored;
        int32_t proportional;
        int32_t fixed;
    };
    // One stored value feeds two radios: 0 ticks the first, 1 the second, and an unknown 2
    // neither.
    for (const Case& c : {Case{0, 1, 0}, Case{1, 0, 1}, Case{2, 0, 0}}) {
        DOC().resultOptions[kBarsFixedSize] = c.stored;
        script.Then([c](MaskDescriptor& d) {
            EXPECT_EQ(Get<int32_t>(d, 1, 1), c.proportional) << c.stored;
            EXPECT_EQ(Get<int32_t>(d, 1, 2), c.fixed) << c.stored;
            // Edits both radios, so a cancel that kept the edits would show up for stored values 0
            // and 2.
            Set(d, 1, 1, 0);
            Set(d, 1, 2, 1);
            return kMaskButtonCancel;
        });
        InputOPZ(kMaskBarDrawing, result);
        // Annulla writes back the copy made on entry, where an unknown size reads as proportional.
        EXPECT_EQ(DOC().resultOptions[kBarsFixedSize], c.stored == 1 ? 1 : 0);
    }
    script.Then([](MaskDescriptor& d) {
        Set(d, 1, 1, 0);
        Set(d, 1, 2, 1);
        return kMaskButtonOk;
    });
    InputOPZ(kMaskBarDrawing, result);
    EXPECT_EQ(DOC().resultOptions[kBarsFixedSize], 1);

    // Records the fatal error that an id outside the option masks raises, so that the test can go
    // on and read its name.
    testsupport::FatalErrorRecorder fatal;
    MaskDescriptor d;
    InputOPZ_Mask(d, 10243);
    EXPECT_EQ(fatal.last(), "InputOPZ_Mask");
}

TEST_F(DisplayPrintMasks, DocumentNameIsKeptOnOkTerminatedAndRestoredOnAnnulla) {
    // Five characters, 10 bytes, without a terminator.
    std::memcpy(DOC().documentName, u"Trave", 10);
    script.Then([](MaskDescriptor& d) {
        EXPECT_EQ(d.rowSize, 256);
        EXPECT_EQ(Get<char16_t>(d, 1, 1), u'T');
        // A name filling the whole field.
        for (int i = 0; i < 128; ++i) std::memcpy(MaskValues(d) + 2 * i, u"X", 2);
        return kMaskButtonOk;
    });
    int32_t result = 0;
    InputNDOC(result);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(DOC().documentName[126], u'X');
    EXPECT_EQ(DOC().documentName[127], u'\0');

    // The name before this one filled the field, so the terminator has to be copied along: 12
    // bytes for five letters and the zero.
    std::memcpy(DOC().documentName, u"Trave\0", 12);
    script.Then([](MaskDescriptor& d) {
        std::memcpy(MaskValues(d), u"Pilastro", 16);
        return kMaskButtonCancel;
    });
    InputNDOC(result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(std::u16string(DOC().documentName), u"Trave");
}

} // namespace

} // namespace display_print_masks_test
