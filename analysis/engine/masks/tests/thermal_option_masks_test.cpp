// The exposure time, mesh size and fire curve masks, their checks and the mesh grid.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "analysis/engine/calc/tests/section_fixture.h"
#include "analysis/engine/masks/mask_pages.h"
#include "analysis/engine/masks/tests/error_texts.h"
#include "analysis/engine/masks/tests/mask_dialog_script.h"
#include "analysis/engine/masks/thermal_option_masks.h"
#include "analysis/engine/store/error_list.h"
#include "analysis/engine/store/tests/engine_fixture.h"
#include "testsupport/fatal_recorder.h"

namespace thermal_option_masks_test {

namespace {

using pxrtest::Confirm;
using pxrtest::Get;
using pxrtest::MaskDialogScript;
using pxrtest::Set;

// Installs the masks' exchange and check routines before each test, so that Confirm in a scripted
// dialog has them to run.
class ThermalOptionMasks : public pxrtest::EngineTest {
  protected:
    void SetUp() override {
        pxrtest::EngineTest::SetUp();
        InstallThermalOptionMaskRoutines();
    }
    MaskDialogScript script;
};

// Every ordered comparison with NaN is false, so a check has to be written as !(x > 0) or !(x >=
// least) to catch it.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The document holds seconds and the mask minutes: 5400 / 60 shows 90, and 120 * 60 stores 7200.
TEST_F(ThermalOptionMasks, ExposureTimeShowsMinutesStoresSecondsAndAnnullaKeepsTheOldTime) {
    DOC().exposureTime = 5400;
    script.Then([](MaskDescriptor& d) {
        EXPECT_DOUBLE_EQ(Get<double>(d, 1, 1), 90.0);
        Set(d, 1, 1, 120.0);
        return Confirm(d, kMaskButtonOk) == 0 ? kMaskButtonOk : kMaskButtonCancel;
    });
    int32_t confirmed = 0;
    InputREI(confirmed);
    EXPECT_EQ(confirmed, 1);
    EXPECT_DOUBLE_EQ(DOC().exposureTime, 7200.0);

    DOC().exposureTime = 5400;
    // The record check stores the shown value before the user changes his mind.
    script.Then([](MaskDescriptor& d) {
        Set(d, 1, 1, 120.0);
        EXPECT_EQ(Confirm(d, kMaskButtonOk), 0);
        return kMaskButtonCancel;
    });
    InputREI(confirmed);
    EXPECT_EQ(confirmed, 0);
    // Confirm had already put 7200 into the document; InputREI writes back the time it saved
    // before opening the mask.
    EXPECT_DOUBLE_EQ(DOC().exposureTime, 5400.0);
}

// An exposure time the thermal analysis cannot reach in reasonable time is refused by the mask's
// check before OK takes it, with the limit in the message; the limit itself is taken.
TEST_F(ThermalOptionMasks, ExposureTimeBeyondADayIsRefusedWithItsLimit) {
    const std::string beyond =
        "Tempo di esposizione al fuoco oltre 1440 minuti (24 ore): l'analisi termica non "
        "lo raggiunge in tempi ragionevoli";
    struct Case {
        double minutes;
        bool taken;
    };
    // The limit itself passes because the check uses a plain greater-than: 1440 minutes are 86400
    // s and are taken, 1440.5 are 86430 s and are refused.
    const Case cases[] = {{1e12, false}, {1440.5, false}, {1440.0, true}, {240.0, true}};
    for (const Case& c : cases) {
        DOC().exposureTime = 5400;
        script.Then([&](MaskDescriptor& d) {
            Set(d, 1, 1, c.minutes);
            EXPECT_EQ(Confirm(d, kMaskButtonOk), c.taken ? 0 : 1) << c.minutes;
            return c.taken ? kMaskButtonOk : kMaskButtonCancel;
        });
        int32_t confirmed = 0;
        InputREI(confirmed);
        EXPECT_DOUBLE_EQ(DOC().exposureTime, c.taken ? c.minutes * 60 : 5400.0) << c.minutes;
        // Sets the time past the mask and calls the check directly, so that a document which never
        // went through the dialog gets the same verdict and the same message.
        DOC().exposureTime = c.minutes * 60;
        EXPECT_EQ(pxrtest::CheckTexts(ControlREI), c.taken ? std::vector<std::string>{} : std::vector{beyond})
            << c.minutes;
    }
}

// These two masks leave the restoring to RunMaskWithBackup, where InputREI does it itself.
TEST_F(ThermalOptionMasks, MeshSizeAndFireCurveAnnullaPutBackWhatTheRecordCheckStored) {
    DOC().meshSize[0] = DOC().meshSize[1] = 0.02;
    DOC().fireCurve = 1;
    // Both steps are queued before either dialog opens and are used up in that order: this one by
    // InputMESH, the next by InputCurTemp.
    script.Then([](MaskDescriptor& d) {
        Set(d, 1, 1, 0.05);
        Confirm(d, kMaskButtonOk);
        return kMaskButtonCancel;
    });
    script.Then([](MaskDescriptor& d) {
        EXPECT_EQ(Get<int32_t>(d, 1, 1), 1);
        // Moves the choice from curve 1 to curve 3, so that Confirm stores a 3 which Annulla has
        // to undo.
        Set(d, 1, 1, 0);
        Set(d, 1, 3, 1);
        Confirm(d, kMaskButtonOk);
        return kMaskButtonCancel;
    });
    int32_t confirmed = 1;
    InputMESH(confirmed);
    EXPECT_EQ(confirmed, 0);
    EXPECT_DOUBLE_EQ(DOC().meshSize[0], 0.02);
    InputCurTemp(confirmed);
    EXPECT_EQ(confirmed, 0);
    EXPECT_EQ(DOC().fireCurve, 1);
}

// Exchanges without a dialog. The first column carries check code 511 and the last 512, as all
// columns after the first do.
TEST_F(ThermalOptionMasks, FireCurveExchangeSetsOneChoiceAndTakesTheLastSetOne) {
    MaskDescriptor d;
    InputCurTemp_Mask(d);
    AllocateMaskRows(d);
    EXPECT_EQ(d.checkCodes[0], 511);
    EXPECT_EQ(d.checkCodes[7], 512);
    DOC().fireCurve = 4;
    InputCurTemp_Memory(d, 1);
    for (int32_t k = 1; k <= 8; ++k) EXPECT_EQ(Get<int32_t>(d, 1, k), k == 4 ? 1 : 0) << k;
    // Leaves curves 2 and 5 set together; the loop over the columns keeps the last one, 5.
    Set(d, 1, 4, 0);
    Set(d, 1, 2, 1);
    Set(d, 1, 5, 1);
    InputCurTemp_Memory(d, 2);
    EXPECT_EQ(DOC().fireCurve, 5);
    Set(d, 1, 2, 0);
    Set(d, 1, 5, 0);
    InputCurTemp_Memory(d, 2);
    // With no curve set the document gets 0, which ControlCurTemp reports. This differs from the
    // calculation type mask, where a group without a choice keeps its earlier value.
    EXPECT_EQ(DOC().fireCurve, 0);
    FreeMaskValues(d);
}

TEST_F(ThermalOptionMasks, ChecksReportTimeSizeAndCurveOutOfRange) {
    struct Case {
        double time;
        double dx;
        double dy;
        int32_t curve;
        std::vector<std::string> expected;
    };
    const std::string time = "Tempo di esposizione al fuoco negativo o nullo";
    const std::string small = "Dimensione elemento di mesh troppo piccola (minimo 1 mm)";
    const std::string large = "Dimensione elemento di mesh troppo grande (massimo 1 m)";
    const std::string curve = "Tipo curva della temperatura di incendio non selezionata o errata";
    // The small and large tests are independent, so 0.0005 with 2 gives both messages. A NaN size
    // gives only the small one, since NaN > 1 is false. Curve 8 is the last valid number, and 9
    // and 0 lie just outside.
    const Case cases[] = {
        {60, 0.02, 0.02, 1, {}},
        {0, 0.0005, 0.02, 1, {time, small}},
        {kNaN, 1.5, 0.02, 9, {time, large, curve}},
        {60, 0.0005, 2, 0, {small, large, curve}},
        {60, kNaN, 0.02, 8, {small}},
    };
    for (const Case& c : cases) {
        DOC().exposureTime = c.time;
        DOC().meshSize[0] = c.dx;
        DOC().meshSize[1] = c.dy;
        DOC().fireCurve = c.curve;
        // The messages are compared in the order of these calls: time, size, curve.
        const auto texts = pxrtest::CheckTexts([](ErrorList& list) {
            ControlREI(list);
            ControlMESH(list);
            ControlCurTemp(list);
        });
        EXPECT_EQ(texts, c.expected) << c.time << " " << c.dx << " " << c.dy << " " << c.curve;
    }
}

// The extent 0 to 0.3 is widened by one element to -0.02 to 0.32. Divided by 0.02 that runs from
// -1 to 16, hence 17 columns and an origin of -0.02.
TEST_F(ThermalOptionMasks, MeshGridCoversTheSectionWithOneFreeElementOnEachSide) {
    calctest::PutSection(1, 1, calctest::Rectangle(0, 0, 0.3, 0.3));
    DOC().meshSize[0] = DOC().meshSize[1] = 0.02;
    EXPECT_TRUE(pxrtest::CheckTexts(ControlMESHSize).empty());
    const RecordDOC& doc = DOC();
    EXPECT_EQ(doc.meshColumns, 17);
    EXPECT_EQ(doc.meshRows, 17);
    EXPECT_NEAR(doc.meshX0, -0.02, 1e-12);
    EXPECT_NEAR(doc.meshY0, -0.02, 1e-12);
    // The integer grid counts tenths of a millimetre: 10000 * 0.02 = 200, and the origin is
    // rounded to a whole number of such steps.
    EXPECT_EQ(doc.meshStepX, 200);
    EXPECT_EQ(doc.meshStepY, 200);
    EXPECT_EQ(doc.meshOriginX, -200);
    EXPECT_EQ(doc.meshOriginY, -200);
    // 0.0008 is 0.02² + 0.02², so the distance is 2.01 element diagonals.
    EXPECT_NEAR(doc.minimumDistance, 2.01 * std::sqrt(0.0008), 1e-12);
}

TEST_F(ThermalOptionMasks, MeshGridWithoutSectionsOrOfAnUnusableSizeIsReportedWithoutFailing) {
    const std::string invalid = "Descrizione geometria sezione non valida";
    DOC().meshSize[0] = DOC().meshSize[1] = 0.02;
    // Without a section the bounds keep their starting values, with the least above the greatest,
    // and the extent counts as empty.
    EXPECT_EQ(pxrtest::CheckTexts(ControlMESHSize), std::vector<std::string>{invalid});
    // A switched-off section does not count.
    calctest::PutSection(1, 1, calctest::Rectangle(0, 0, 0.3, 0.3));
    PutBoxPacket(nullptr, 0, 0, 1002, 0);
    // The extent of the geometry is one thing: told once, however many of its bounds fail.
    struct Case {
        double size;
        size_t messages;
    };
    // Size 0 gives infinite or NaN quotients, NaN fails the comparisons, and at 1e-9 even 0.3 m
    // would take 3e8 elements against a limit of 32000. At 1e300 the widened extent is two
    // elements, so nothing is reported; the integer step does not fit and becomes 0, and the
    // origin is then 0 without a division.
    for (const Case& c : {Case{0, 1}, Case{kNaN, 1}, Case{1e-9, 1}, Case{1e300, 0}}) {
        DOC().meshSize[0] = DOC().meshSize[1] = c.size;
        EXPECT_EQ(pxrtest::CheckTexts(ControlMESHSize), std::vector<std::string>(c.messages, invalid))
            << c.size;
    }
}

} // namespace

} // namespace thermal_option_masks_test
