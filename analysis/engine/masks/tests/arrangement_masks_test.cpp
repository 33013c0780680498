/*
 * Tests how the bar and tendon arrangement pages move between a mask's value buffer and the shared
 * work elements, and what the checks then report. A test builds a page buffer, lets the memory
 * routine read it into the element (direction 2) or fill it from there (direction 1), and compares
 * the element, the buffer or the check's messages. Field rows are expanded into single bars or
 * tendons on the way in, so the tests look at both the fields and the generated list. The
 * element's arrangement type has to be set before a page is exchanged or checked.
 */
#include "analysis/engine/masks/arrangement_masks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "analysis/engine/masks/mask_checks.h"
#include "analysis/engine/masks/mask_descriptor.h"
#include "analysis/engine/masks/tests/error_texts.h"
#include "analysis/engine/store/bar_layouts.h"
#include "analysis/engine/store/component_records.h"
#include "analysis/engine/store/tests/engine_fixture.h"

namespace arrangement_masks_test {

namespace {

const std::string kTooManyBars = "Il numero totale massimo di armature ammesso è 100 con minimo 1";
const std::string kTooManyTendons = "Il numero totale massimo di cavi ammesso è 80 con minimo 1";

// The work elements are reached through accessors and keep their contents between calls, so SetUp
// clears both; a test would otherwise start with rows left by an earlier one. The fixture owns the
// value buffer of its one descriptor and frees it in TearDown.
class ArrangementMasks : public pxrtest::EngineTest {
  protected:
    void SetUp() override {
        pxrtest::EngineTest::SetUp();
        ElemSezArm() = {};
        ElemSezCav() = {};
    }
    void TearDown() override {
        FreeMaskValues(descriptor);
        pxrtest::EngineTest::TearDown();
    }
    // Frees the previous buffer before the descriptor is reset, since the reset would lose the
    // only reference to it. A pointer returned by an earlier call is therefore dead after the next
    // one.
    uint8_t* Page(int32_t maskId, int32_t key, int32_t rows, int32_t rowSize) {
        FreeMaskValues(descriptor);
        descriptor = {};
        descriptor.maskId = maskId;
        descriptor.key = key;
        descriptor.rows = rows;
        descriptor.rowSize = rowSize;
        return AllocateMaskValues(descriptor, rows * rowSize);
    }
    // Bar field rows as the fields page shows them: the diameter in whole millimetres.
    void BarFields(std::initializer_list<std::pair<int32_t, int32_t>> kindsAndCounts, int32_t millimetres) {
        uint8_t* rows = Page(kMaskSezArm, 2002, static_cast<int32_t>(kindsAndCounts.size()), 48);
        size_t i = 0;
        for (const auto& [kind, count] : kindsAndCounts) {
            // The diameter is left at 0 in the struct because the page row holds it differently: a
            // 4-byte integer in millimetres at byte 8, written over the start of the field's
            // double. The first coordinate grows by 0.1 per row, which lets a test tell whose bars
            // it is looking at.
            CampoArm field{kind, count, 0, 0.1 * static_cast<double>(i), 0, 0.5, 0.5};
            std::memcpy(rows + 48 * i, &field, sizeof field);
            std::memcpy(rows + 48 * i + 8, &millimetres, 4);
            ++i;
        }
    }
    std::vector<std::string> CheckBars(int32_t key) {
        return pxrtest::CheckTexts([&](ErrorList& list) { ControlSezArm(list, ElemSezArm(), key); });
    }
    std::vector<std::string> CheckTendons(int32_t key) {
        return pxrtest::CheckTexts([&](ErrorList& list) { ControlSezCav(list, ElemSezCav(), key); });
    }
    MaskDescriptor descriptor{};
};

// The limit is applied field by field: 60 fit, 60 + 50 = 110 would pass 100 and that field
// generates nothing, then 60 + 30 = 90 fit again. The three fields themselves stay in the element.
TEST_F(ArrangementMasks, BarFieldsPastTheLimitAreSkippedAndReported) {
    ElemSezArm().arrangementType = 2002;
    BarFields({{1, 60}, {1, 50}, {1, 30}}, 16);
    InputSezArm_Memory(descriptor, 2);
    EXPECT_EQ(ElemSezArm().layoutCount, 3);
    EXPECT_EQ(ElemSezArm().barCount, 90);
    // The third field's bars follow the first field's.
    EXPECT_DOUBLE_EQ(ElemSezArm().bars[60][0], 0.2);
    // The expected area is that of a 20 mm bar, 3.14159265e-4, times (16/20)² = 0.64.
    EXPECT_NEAR(ElemSezArm().bars[89][2], 3.14159265e-4 * 0.64, 1e-12);
    // The generated count of 90 is within the limit, so the check cannot go by it alone and must
    // still notice the field that was left out.
    EXPECT_EQ(CheckBars(2002), std::vector<std::string>{kTooManyBars});
}

TEST_F(ArrangementMasks, BarDiametersShowInWholeMillimetres) {
    // Rounding goes to the nearest millimetre with halves away from zero: 16.6 gives 17, -2.4
    // gives -2 and 12.5 gives 13, where rounding halves to even would give 12. Reading the page
    // back stores the rounded value, so showing and confirming a diameter of 0.0166 turns it into
    // 0.017.
    const struct {
        double metres;
        int32_t shown;
        double storedBack;
    } cases[] = {{0.0166, 17, 0.017}, {-0.0024, -2, -0.002}, {0.0125, 13, 0.013}};
    for (const auto& c : cases) {
        ElemSezArm().arrangementType = 2002;
        ElemSezArm().layoutCount = 1;
        CampoArm field{1, 2, c.metres, 0, 0, 1, 0};
        std::memcpy(ElemSezArm().layouts[0], &field, sizeof field);
        uint8_t* row = Page(kMaskSezArm, 2002, 1, 48);
        InputSezArm_Memory(descriptor, 1);
        int32_t shown;
        std::memcpy(&shown, row + 8, 4);
        EXPECT_EQ(shown, c.shown) << c.metres;
        InputSezArm_Memory(descriptor, 2);
        std::memcpy(&field, ElemSezArm().layouts[0], sizeof field);
        EXPECT_DOUBLE_EQ(field.Diametro, c.storedBack) << c.metres;
    }
}

// Each row carries its own faults, in the order kind, count, diameter. Kind 2 is accepted but
// needs a multiple of 4, which 6 is not; kind 5 is refused outright and its count of 4 draws no
// message; the diameter of -3 is common to the three rows.
TEST_F(ArrangementMasks, BarChecksNameTheFaultyRow) {
    ElemSezArm().arrangementType = 2002;
    BarFields({{2, 6}, {5, 4}, {1, -1}}, -3);
    InputSezArm_Memory(descriptor, 2);
    EXPECT_EQ(CheckBars(2002), (std::vector<std::string>{"Riga 1: tipo campo 2 assegnare un numero barre multiplo di 4",
                                                         "Riga 1: diametro armature negativo",
                                                         "Riga 2: tipo campo non ammesso",
                                                         "Riga 2: diametro armature negativo",
                                                         "Riga 3: numero armature del campo minori di zero",
                                                         "Riga 3: diametro armature negativo"}));

    // With single bars the check reads the bar list, whose third value is the area; index 1 is
    // reported as row 2.
    ElemSezArm().arrangementType = 2001;
    ElemSezArm().barCount = 2;
    ElemSezArm().bars[1][2] = -1e-4;
    EXPECT_EQ(CheckBars(2001), std::vector<std::string>{"Riga 2: area armatura negativa"});
    // With no type chosen the message depends on the page: key 0, the header, asks for a choice,
    // while a bar page finds a type it does not know.
    ElemSezArm().arrangementType = 0;
    EXPECT_EQ(CheckBars(0), std::vector<std::string>{"Tipo armature sezione non selezionato o errato"});
    EXPECT_EQ(CheckBars(2001), std::vector<std::string>{"Tipo armatura sconosciuto"});
}

TEST_F(ArrangementMasks, GeneratedBarsShowAsSingleBarsAfterAModeChange) {
    ElemSezArm().arrangementType = 2002;
    BarFields({{1, 3}}, 20);
    InputSezArm_Memory(descriptor, 2);
    // Key 0 is the header page. It is filled from the element first, so that reading it back
    // changes the type flags and leaves the rest as it was.
    uint8_t* header = Page(kMaskSezArm, 0, 1, kArrangementHeaderBytes);
    InputSezArm_Memory(descriptor, 1);
    const int32_t flags[2] = {1, 0};
    // The two flags stand for types 2001 and 2002, and setting the first selects single bars. They
    // start at byte 174, which is not a multiple of 4, hence the byte copy.
    std::memcpy(header + 174, flags, sizeof flags);
    InputSezArm_Memory(descriptor, 2);
    EXPECT_EQ(ElemSezArm().arrangementType, 2001);
    double* rows = reinterpret_cast<double*>(Page(kMaskSezArm, 2001, 3, 24));
    InputSezArm_Memory(descriptor, 1);
    // Rows are three doubles, so 3 * 2 is the start of the third bar. It lies at the field's end,
    // 0.5, and has the area of a 20 mm bar.
    EXPECT_DOUBLE_EQ(rows[3 * 2], 0.5);
    EXPECT_NEAR(rows[3 * 2 + 2], 3.14159265358979e-4, 1e-15);
}

// The limit for tendons is 80: 50 fit, 50 + 40 = 90 do not and are skipped, 50 + 20 = 70 fit.
TEST_F(ArrangementMasks, TendonFieldsPastTheLimitAreSkippedAndReported) {
    ElemSezCav().arrangementType = 3002;
    uint8_t* rows = Page(kMaskSezCav, 3002, 3, 64);
    const int32_t counts[3] = {50, 40, 20};
    for (size_t i = 0; i < 3; ++i) {
        CampoCav field{1, counts[i], 1.4e-4, 0, 1e9, 0, 0, 1, 0};
        std::memcpy(rows + 64 * i, &field, sizeof field);
    }
    InputSezCav_Memory(descriptor, 2);
    EXPECT_EQ(ElemSezCav().tendonCount, 70);
    EXPECT_EQ(CheckTendons(3002), std::vector<std::string>{kTooManyTendons});
}

// The limit itself is allowed in both directions. The NaN case fixes how the comparison has to be
// written: a plain test for "greater than 0.8" is false for NaN and would let it pass.
TEST_F(ArrangementMasks, TendonInclinationIsLimitedToPointEight) {
    const struct {
        double alfa;
        std::vector<std::string> messages;
    } cases[] = {{0.8, {}},
                 {-0.8, {}},
                 {0.81, {"Riga 1: inclinazione cavo troppo grande"}},
                 {-0.81, {"Riga 1: inclinazione cavo troppo grande"}},
                 {std::nan(""), {"Riga 1: inclinazione cavo troppo grande"}}};
    for (const auto& c : cases) {
        ElemSezCav().arrangementType = 3001;
        ElemSezCav().tendonCount = 1;
        ElemSezCav().tendons[0][3] = c.alfa;
        EXPECT_EQ(CheckTendons(3001), c.messages) << c.alfa;
    }
}

// The field is put straight into the element, without a page. Kind 2, which bar fields accept, is
// refused for tendons, and the check goes on after that to report the count, area and tension of
// the same row.
TEST_F(ArrangementMasks, StoredTendonFieldOfAnotherKindIsReported) {
    ElemSezCav().arrangementType = 3002;
    ElemSezCav().layoutCount = 1;
    CampoCav field{2, -1, -1, 0, -5, 0, 0, 0, 0};
    std::memcpy(ElemSezCav().layouts[0], &field, sizeof field);
    EXPECT_EQ(CheckTendons(3002), (std::vector<std::string>{"Riga 1: tipo campo non ammesso",
                                                            "Riga 1: numero cavi del campo minori di zero",
                                                            "Riga 1: area cavo negativa",
                                                            "Riga 1: tensione cavo negativa"}));
}

TEST_F(ArrangementMasks, ConfirmingAFaultyBarPageKeepsTheDialogOpen) {
    InstallArrangementMaskRoutines();
    ElemSezArm().arrangementType = 2002;
    BarFields({{5, 4}}, 10);
    int32_t refused = 0;
    InputControl(descriptor, refused);
    EXPECT_EQ(refused, 1);
    // The routine table outlives the test, so both masks get empty routines again.
    SetMaskRoutines(kMaskSezArm, {});
    SetMaskRoutines(kMaskSezCav, {});
}

} // namespace

} // namespace arrangement_masks_test
