/*
 * Runs the two-page component mask with scripted buttons and checks what reaches the box store.
 * Page one switches components on and off and page two sets the material type of each section,
 * with InputESEZ moving between them and reporting 1 for Finish and 0 for Cancel. Switching is
 * kept in attribute B of a component's packet, apart from its data. ControlESEZ is then run by
 * itself on stored sections to compare its messages.
 */
#include "analysis/engine/masks/section_components_mask.h"

#include <gtest/gtest.h>

#include <memory>

#include "analysis/engine/masks/input_masks.h"
#include "analysis/engine/masks/tests/error_texts.h"
#include "analysis/engine/masks/tests/mask_dialog_script.h"
#include "analysis/engine/store/box_packet_store.h"
#include "analysis/engine/store/component_records.h"
#include "analysis/engine/store/tests/engine_fixture.h"
#include "testsupport/fatal_recorder.h"

namespace section_components_mask_test {

namespace {

using pxrtest::Get;
using pxrtest::MaskDialogScript;
using pxrtest::Set;

class SectionComponents : public pxrtest::EngineTest {
  protected:
    void SetUp() override {
        pxrtest::EngineTest::SetUp();
        // Registers the mask routines before a test calls InputESEZ; the setup of the base fixture
        // has to come first.
        InstallComponentAndMaterialMasks();
    }
    // The last argument becomes attribute B: 1 switches the component on, and 0 keeps its record
    // in the store but switched off.
    static void PutSection(int32_t n, int32_t kind, int32_t present = 1) {
        auto record = std::make_unique<SezGeoRecord>();
        record->materialKind = kind;
        PutBoxPacket(record.get(), sizeof(SezGeoRecord), 0, 1000 + n, present);
    }
    static int32_t AttributeB(int32_t code) {
        int32_t b = 0;
        GetBoxAttrB(b, code);
        return b;
    }
    // Runs the check on the current store contents. The texts are copied out before the list is
    // freed.
    static std::vector<std::string> Check(int32_t maskId) {
        ErrorList list{};
        ErrorListInit(list);
        ControlESEZ(list, maskId);
        std::vector<std::string> texts = pxrtest::ListTexts(list);
        ErrorListFree(list);
        return texts;
    }
    MaskDialogScript script;
};

TEST_F(SectionComponents, ANewDocumentGetsItsBaseSectionWhenPageOneIsLeft) {
    script.Then([](MaskDescriptor& d) {
        // Nothing has been stored yet, so the tick is supplied by the mask itself and becomes a
        // real record only once page one is left.
        EXPECT_EQ(Get<int32_t>(d, 1, 1), 1) << "the base section is shown present";
        EXPECT_EQ(d.checkCodes[0], 502);
        return int32_t{kMaskButtonNext};
    });
    script.Then([](MaskDescriptor& d) {
        EXPECT_EQ(Get<int32_t>(d, 1, 1), 0) << "no material type yet";
        // On page two a present section has code 0 and an absent one 300, which is how the tests
        // tell whether page one's choice was taken over.
        EXPECT_EQ(d.checkCodes[0], 0);
        EXPECT_EQ(d.checkCodes[1], 300) << "section 2 is absent";
        return int32_t{kMaskButtonFinish};
    });
    int32_t result = 0;
    InputESEZ(result);
    EXPECT_EQ(result, 1);
    ASSERT_EQ(script.shown.size(), 2u);
    EXPECT_EQ(script.shown[0].flags, 10);
    EXPECT_EQ(script.shown[1].flags, 22);
    EXPECT_EQ(AttributeB(1001), 1);
    int32_t size = 0, a = 0, b = 0;
    GetBoxPacket(size, a, 1001, b);
    EXPECT_EQ(size, static_cast<int32_t>(sizeof(SezGeoRecord)));
    // The new record has material kind 0, which is no known type; the blank line and the title
    // come before the first message.
    EXPECT_EQ(Check(0),
              std::vector<std::string>({" ", "TIPO MATERIALE SEZIONI", "Sezione 1: materiale sconosciuto"}));
}

TEST_F(SectionComponents, ABarGroupSwitchedOffAndOnKeepsItsBars) {
    PutSection(1, 1);
    auto bars = std::make_unique<SezArmRecord>();
    bars->element.arrangementType = 2001;
    bars->element.barCount = 2;
    // A recognisable area in the second bar, which must survive the group being switched off and
    // on.
    bars->element.bars[1][2] = 3.14e-4;
    PutBoxPacket(bars.get(), sizeof(SezArmRecord), 0, 2002, 1);

    // Column 12 of page one belongs to group 2002. Each round opens the mask anew, changes only
    // that tick and finishes on page two, so the record must last through a complete save while
    // switched off.
    for (const int32_t flag : {0, 1}) {
        script.Then([flag](MaskDescriptor& d) {
            Set<int32_t>(d, 1, 12, flag);
            return int32_t{kMaskButtonNext};
        });
        script.Press(kMaskButtonFinish);
        int32_t result = 0;
        InputESEZ(result);
        EXPECT_EQ(AttributeB(2002), flag);
    }
    int32_t present = 0;
    LoadSezArm(*bars, 2002, present);
    EXPECT_EQ(present, 1);
    EXPECT_EQ(bars->element.barCount, 2);
    const double area = bars->element.bars[1][2];
    EXPECT_EQ(area, 3.14e-4);
}

TEST_F(SectionComponents, CancelOnPageTwoPutsEveryPageBack) {
    PutSection(1, 1);
    script.Then([](MaskDescriptor& d) {
        Set<int32_t>(d, 1, 3, 1); // section 3 on
        return int32_t{kMaskButtonNext};
    });
    script.Then([](MaskDescriptor& d) {
        // The change made on page one is already in effect here, so Cancel has to undo it as well
        // as the edit of the current page.
        EXPECT_EQ(d.checkCodes[2], 0) << "page 2 sees section 3 switched on";
        Set<int32_t>(d, 1, 1, 3); // and the base section's material changed
        return int32_t{kMaskButtonCancel};
    });
    int32_t result = 1;
    InputESEZ(result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(AttributeB(1003), 0);
    SezComponentInfo components[kSezComponentCount] = {};
    GetSezComponents(components);
    // The kind typed on page two was 3; reading 1 shows that the stored record was restored.
    EXPECT_EQ(components[0].materialKind, 1);
}

TEST_F(SectionComponents, MaterialTypesAreCheckedForEveryPresentSection) {
    struct Case {
        const char* what;
        int32_t base;
        int32_t second;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {"concrete and steel", 1, 2, {}},
        {"base section of air",
         5,
         1,
         {" ", "TIPO MATERIALE SEZIONI", "Sezione geometrica 1 (base) non può essere aria"}},
        {"unknown type of section 2",
         1,
         7,
         {" ", "TIPO MATERIALE SEZIONI", "Sezione 2: materiale sconosciuto"}},
    };
    for (const Case& c : cases) {
        PutSection(1, c.base);
        PutSection(2, c.second);
        // Kind 9 would be reported as unknown if the section were present, so silence proves that
        // switched-off sections are skipped.
        PutSection(3, 9, 0); // switched off: not checked
        EXPECT_EQ(Check(0), c.messages) << c.what;
        // The same sections give no message under the page one mask, because the material types
        // are not yet asked for there.
        EXPECT_TRUE(Check(kMaskComponents).empty()) << c.what;
    }
}

TEST_F(SectionComponents, AnUnexpectedButtonOrPageIsFatal) {
    testsupport::FatalErrorRecorder fatal;
    // Button 9 is not one that InputESEZ handles. The recorder lets the call return, so the
    // unknown page can be tried as well.
    script.Press(9);
    int32_t result = 0;
    InputESEZ(result);
    EXPECT_EQ(fatal.last(), "InputESEZ");
    MaskDescriptor d;
    InputESEZ_Mask(d, 10048);
    EXPECT_EQ(fatal.last(), "*");
}

} // namespace

} // namespace section_components_mask_test
