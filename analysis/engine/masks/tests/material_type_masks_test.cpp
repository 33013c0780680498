/*
 * Drives the material masks of each type through the cycle a user causes: build the mask, fill its
 * buffer from the current material, edit a field, store the buffer back and check the material.
 * The current material MatCorrente, the state beside it and the laws chosen in DOC are globals
 * shared by all these steps, so a test sets the law and the material before it opens a mask. The
 * checks read the material and not the buffer, which means an edited mask has to be stored before
 * it is checked.
 */
#include "analysis/engine/masks/material_type_masks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "analysis/engine/masks/input_masks.h"
#include "analysis/engine/masks/material_work.h"
#include "analysis/engine/masks/tests/error_texts.h"
#include "analysis/engine/masks/tests/mask_dialog_script.h"
#include "analysis/engine/store/component_records.h"
#include "analysis/engine/store/project_record.h"
#include "analysis/engine/store/tests/engine_fixture.h"

namespace material_type_masks_test {

namespace {

using pxrtest::Get;
using pxrtest::Set;

// Addresses a parameter by its byte offset in the element, since the tests name parameters that
// way: 268 is the first one used and the next doubles follow at 276, 284 and so on. Copying the
// bytes avoids any demand on alignment. The offset is not checked, so it must leave room for eight
// bytes.
void Put(MaterialElement& element, int32_t byte, double value) {
    std::memcpy(reinterpret_cast<uint8_t*>(&element) + byte, &value, 8);
}
double Value(const MaterialElement& element, int32_t byte) {
    double value;
    std::memcpy(&value, reinterpret_cast<const uint8_t*>(&element) + byte, 8);
    return value;
}

class MaterialTypeMasks : public pxrtest::EngineTest {
  protected:
    void SetUp() override {
        pxrtest::EngineTest::SetUp();
        InstallComponentAndMaterialMasks();
        // These globals outlive a test, so they are cleared here; otherwise a class or a filled
        // material from one test would colour the next.
        MatCorrente() = {};
        MatStatoDati() = 0;
        MatSelClasse() = 0;
    }
    void TearDown() override {
        // The buffer belongs to the fixture and is released before the engine underneath it is
        // torn down.
        FreeMaskValues(mask);
        pxrtest::EngineTest::TearDown();
    }
    // The mask of a type built for material page key, its buffer filled from MatCorrente.
    void Open(int32_t typeMask, int32_t key = 10101) {
        // Lets a test open several masks in turn without leaking the earlier buffer. The order
        // that follows matters: build sets the rows and the row size, these give the size of the
        // buffer, and only then can the exchange with 1 write into it.
        FreeMaskValues(mask);
        const MaterialTypeRoutines* type = FindMaterialType(typeMask);
        type->build(mask, key);
        AllocateMaskValues(mask, mask.rows * mask.rowSize);
        type->exchange(mask, 1);
    }
    // The exchange with 2 runs the other way, from the buffer into MatCorrente.
    void Store(int32_t typeMask) { FindMaterialType(typeMask)->exchange(mask, 2); }
    // Returns the texts of the errors in the order they were found. Only MatCorrente is looked at,
    // so edits still in the buffer do not count.
    std::vector<std::string> Check(int32_t typeMask) {
        return pxrtest::CheckTexts(
            [&](ErrorList& list) { FindMaterialType(typeMask)->check(list, MatCorrente()); });
    }
    MaskDescriptor mask{};
};

TEST_F(MaterialTypeMasks, AConcreteOfRck30ShowsItsCylinderStrength) {
    Put(MatCorrente(), 268, 30e6);
    Open(kMaterialConcrete);
    EXPECT_EQ(mask.maskId, 10101);
    EXPECT_EQ(mask.headerLines[0], kMaterialConcrete);
    EXPECT_EQ(mask.rowSize, 246);
    EXPECT_EQ(mask.columns, 14);
    // Rck of 30 MPa gives fck = 0.83 * 30 = 24.9 MPa. Get counts rows and columns from 1, whereas
    // checkCodes and labels count from 0, so column 6 has its code at index 5.
    EXPECT_NEAR(Get<double>(mask, 1, 6), 24.9e6, 1e-6);
    EXPECT_EQ(mask.checkCodes[5], 200) << "fck is shown, not edited";
    EXPECT_EQ(Get<int32_t>(mask, 1, 14), 1) << "the law's mark";
    EXPECT_EQ(mask.labels[13], 12114) << "the document's concrete law 104";
}

TEST_F(MaterialTypeMasks, StoringAMaskKeepsWhatItDoesNotShow) {
    struct Case {
        int32_t typeMask;
        int32_t keptByte; // a byte the mask does not show
    };
    for (const Case& c : {Case{kMaterialConcrete, 396}, Case{kMaterialSteel, 404}, Case{kMaterialBars, 412},
                          Case{kMaterialTendons, 420}, Case{kMaterialGeneric, 396}}) {
        MatCorrente() = {};
        // The letters run on past Z from the start of the alphabet: unit 20 is U, and unit 29 is D
        // because 29 % 26 is 3. That makes a cut after 21 units visible at exactly one place.
        for (int i = 0; i < 30; ++i)
            MatCorrente().name[i] = u'A' + static_cast<char16_t>(i % 26);
        MatCorrente().description[0] = u'D';
        Put(MatCorrente(), c.keptByte, 7.5);
        Open(c.typeMask);
        Store(c.typeMask);
        EXPECT_EQ(Value(MatCorrente(), c.keptByte), 7.5) << c.typeMask;
        EXPECT_EQ(MatCorrente().description[0], u'D') << c.typeMask;
        if (c.typeMask == kMaterialGeneric) {
            EXPECT_EQ(MatCorrente().name[29], u'D') << "the generic mask shows no name: all of it kept";
        } else {
            EXPECT_EQ(MatCorrente().name[20], u'U') << c.typeMask;
            EXPECT_EQ(MatCorrente().name[21], u'\0') << "21 units of the name, then zeros";
        }
    }
}

TEST_F(MaterialTypeMasks, PercentColumnsShowStrainsTimesOneHundred) {
    DOC().structuralSteelLaw = 202;
    // The material keeps the strain as a fraction and the column shows percent, so 0.0675 appears
    // as 6.75. The way back is tested too: an entry of 1.0 must be stored as 0.01.
    Put(MatCorrente(), 300, 0.0675);
    Open(kMaterialSteel);
    EXPECT_NEAR(Get<double>(mask, 1, 9), 6.75, 1e-12);
    EXPECT_EQ(mask.checkCodes[8], 102);
    EXPECT_EQ(mask.checkCodes[10], 300) << "no hot strains for the bilinear law";
    Set<double>(mask, 1, 9, 1.0);
    Store(kMaterialSteel);
    EXPECT_NEAR(Value(MatCorrente(), 300), 0.01, 1e-15);
}

TEST_F(MaterialTypeMasks, AutomaticDataLeaveTheHotStrainsOfTheEnLawEditable) {
    DOC().reinforcingSteelLaw = 403;
    Put(MatCorrente(), 268, 500e6);
    Open(kMaterialBars, 10111);
    Set<int32_t>(mask, 1, 4, 1); // "AUTO SET DATI"
    int32_t result = 0;
    // The dialog would call this after the user changes a field, so the test writes the field
    // first and then reports row 1, column 4.
    InputControlField(mask, 1, 4, result);
    EXPECT_EQ(result, kFieldRebuilt);
    EXPECT_EQ(Get<int32_t>(mask, 1, 4), 2) << "greyed: the values were set";
    // The filled value is 1.05 * 500 MPa = 525 MPa.
    EXPECT_NEAR(Get<double>(mask, 1, 6), 525e6, 1e-3) << "ftk from fyk";
    // Read without a Store in between: the automatic data must reach MatCorrente itself as well as
    // the buffer.
    EXPECT_NEAR(Value(MatCorrente(), 300), 0.045, 1e-15) << "eud";
    for (int c = 5; c <= 8; ++c)
        EXPECT_EQ(mask.checkCodes[c - 1], 200) << c;
    for (int c = 11; c <= 13; ++c)
        EXPECT_EQ(mask.checkCodes[c - 1], 102) << c;
}

// "AUTO SET DATI" ticked on a mask that holds only its family's strength, then the check of the
// confirmation: whatever the family's law, the values it filled are taken.
TEST_F(MaterialTypeMasks, WhatAutomaticDataFillsFromTheStrengthPassesTheCheckOfEveryLaw) {
    struct Case {
        int32_t typeMask;
        int32_t key;
        int32_t strengthByte;
        double strength;
        // A pointer to the member of DOC that holds the law of this family, so that one loop can
        // run all 14 pairs of material and law.
        int32_t RecordDOC::*law;
        std::vector<int32_t> laws;
    };
    const Case cases[] = {
        {kMaterialConcrete, 10101, 268, 30e6, &RecordDOC::concreteLaw, {101, 102, 103, 104}},
        {kMaterialSteel, 10101, 268, 355e6, &RecordDOC::structuralSteelLaw, {201, 202, 203}},
        {kMaterialBars, 10111, 268, 450e6, &RecordDOC::reinforcingSteelLaw, {401, 402, 403}},
        {kMaterialTendons, 10113, 268, 1860e6, &RecordDOC::tendonLaw, {501, 502, 503, 504}},
    };
    for (const Case& c : cases) {
        for (const int32_t law : c.laws) {
            SCOPED_TRACE(testing::Message() << "law " << law);
            DOC().*c.law = law;
            // Each law starts from an empty material and a cleared state. Otherwise the values
            // filled for the law before would already be there and hide a value that this law
            // fails to fill.
            MatCorrente() = {};
            MatStatoDati() = 0;
            Put(MatCorrente(), c.strengthByte, c.strength);
            Open(c.typeMask, c.key);
            Set<int32_t>(mask, 1, 4, 1); // "AUTO SET DATI"
            int32_t result = 0;
            InputControlField(mask, 1, 4, result);
            // A failure here ends the whole test, since checking a material that was never filled
            // would only add misleading errors.
            ASSERT_EQ(Get<int32_t>(mask, 1, 4), 2) << "the values were set";
            // Brings the buffer into MatCorrente, as the confirmation would, so that the check
            // sees what a round trip through the mask leaves.
            Store(c.typeMask);
            EXPECT_EQ(Check(c.typeMask), std::vector<std::string>());
            EXPECT_EQ(Value(MatCorrente(), c.strengthByte), c.strength) << "the strength is kept";
        }
    }
}

TEST_F(MaterialTypeMasks, AChosenClassFillsTheValuesAndLocksThemOnce) {
    DOC().tendonLaw = 504;
    pxrtest::MaskDialogScript script;
    // Queued before the field is touched, because InputControlField opens the class mask 10220
    // itself and the script has to answer it then.
    script.Then([](MaskDescriptor& d) {
        EXPECT_EQ(d.maskId, 10220);
        pxrtest::Set<int32_t>(d, 1, 3, 1); // "Trefoli"
        return int32_t{kMaskButtonOk};
    });
    Open(kMaterialTendons, 10113);
    Set<int32_t>(mask, 1, 3, 1); // "SELEZIONE CLASSE DI RESISTENZA"
    int32_t result = 0;
    InputControlField(mask, 1, 3, result);
    EXPECT_EQ(result, kFieldRebuilt);
    EXPECT_EQ(MaterialModeValue(kClasseResCav), 3);
    EXPECT_NEAR(Get<double>(mask, 1, 5), 1860e6, 1e-3);
    // The selection field falls back to 0, ready for another choice, while the automatic data
    // field goes to 2 because the values have now been set.
    EXPECT_EQ(Get<int32_t>(mask, 1, 3), 0);
    EXPECT_EQ(Get<int32_t>(mask, 1, 4), 2);
    EXPECT_EQ(mask.checkCodes[14], 200) << "right after the choice every value is locked";
    // Reporting another field chooses nothing, but it makes the mask work out its codes again.
    // Only column 15 opens up; the values that came from the class stay locked.
    InputControlField(mask, 1, 2, result);
    EXPECT_EQ(mask.checkCodes[14], 102) << "then the hot strain is the user's again";
    for (int c : {5, 6, 7, 9, 12})
        EXPECT_EQ(mask.checkCodes[c - 1], 200) << c;
}

TEST_F(MaterialTypeMasks, TheTendonLaw503WantsOnePercentBeyondTheElasticStrain) {
    DOC().tendonLaw = 503;
    const std::string kStrain =
        "Deformazione corrispondente alla resistenza caratteristica negativa o nulla o incongruente";
    struct Case {
        double eud;
        std::vector<std::string> messages;
    };
    // The fourth value, 1.4e9, over the modulus 1.95e11 is a strain of 0.00718, and one percent
    // more is 0.01718. The two cases lie just on either side of that limit.
    for (const Case& c : {Case{0.0171, {"eud: " + kStrain}}, Case{0.0172, {}}}) {
        MaterialElement& e = MatCorrente();
        e = {};
        const double values[] = {1.9e9, 1.7e9, 1.2e9, 1.4e9, 1.5e9, 1.6e9, 1.95e11, 1.15, c.eud, 0.035};
        for (int i = 0; i < 10; ++i)
            Put(e, 268 + 8 * i, values[i]);
        EXPECT_EQ(Check(kMaterialTendons), c.messages) << c.eud;
    }
}

TEST_F(MaterialTypeMasks, ChecksFindEachFaultOfTheirType) {
    struct Case {
        const char* what;
        int32_t typeMask;
        std::vector<std::pair<int32_t, double>> values;
        std::vector<std::string> messages;
        // Number of message boxes expected, counted apart from the errors: a factor of 0.9 only
        // warns, whereas a missing factor gives both a warning and an error.
        size_t warnings;
    };
    const std::string kModulus = "Modulo elastico negativo o nullo";
    const std::string kFactor = "Coefficiente di sicurezza materiale negativo o nullo";
    const std::string kEps = "Deformazioni (epsilon) non progressive";
    const std::string kSigma = "Resistenze  non progressive";
    // The progressions are strict, so equal neighbours fail. Generic points are pairs of strain
    // and stress 16 bytes apart: 0.003 at 300 and again at 316 is reported for row 4. Six zero
    // points give two errors for each of rows 2 to 6, and none for row 1, which has no
    // predecessor. The modulus that is not a number must be refused although it is neither
    // negative nor zero.
    const Case cases[] = {
        {"good concrete", kMaterialConcrete, {{268, 30e6}, {276, 24.9e6}, {284, 3e10}, {292, 1.5}}, {}, 0},
        {"concrete with a factor of 0.9",
         kMaterialConcrete,
         {{268, 30e6}, {276, 24.9e6}, {284, 3e10}, {292, 0.9}},
         {},
         1},
        {"concrete with no factor",
         kMaterialConcrete,
         {{268, 30e6}, {276, 24.9e6}, {284, 3e10}},
         {kFactor},
         1},
        {"steel with a modulus that is not a number",
         kMaterialSteel,
         {{268, 235e6}, {276, 360e6}, {284, std::nan("")}, {292, 1}, {316, 0.02}, {324, 0.15}, {332, 0.2}},
         {kModulus},
         0},
        {"steel yielding above its strength",
         kMaterialSteel,
         {{268, 400e6}, {276, 360e6}, {284, 2e11}, {292, 1}, {316, 0.02}, {324, 0.15}, {332, 0.2}},
         {"Resistenza caratteristica negativa o nulla o valore non ammesso"},
         0},
        {"generic with equal strains at points 3 and 4",
         kMaterialGeneric,
         {{268, 0.001},
          {276, 1},
          {284, 0.002},
          {292, 2},
          {300, 0.003},
          {308, 3},
          {316, 0.003},
          {324, 4},
          {332, 0.005},
          {340, 5},
          {348, 0.006},
          {356, 6}},
         {"Riga 4: " + kEps},
         0},
        // Each line names the row of the point that does not pass the one before it.
        {"generic of six zero points",
         kMaterialGeneric,
         {},
         {"Riga 2: " + kEps, "Riga 2: " + kSigma, "Riga 3: " + kEps, "Riga 3: " + kSigma, "Riga 4: " + kEps,
          "Riga 4: " + kSigma, "Riga 5: " + kEps, "Riga 5: " + kSigma, "Riga 6: " + kEps, "Riga 6: " + kSigma},
         0},
        {"concrete without strengths: each is named",
         kMaterialConcrete,
         {{284, 3e10}, {292, 1.5}},
         {"Rck: Resistenza caratteristica negativa o nulla", "fck: Resistenza caratteristica negativa o nulla"},
         0},
        {"tendons whose strengths at 0.1 % and 1 % do not pass the ones before them",
         kMaterialTendons,
         {{268, 1.9e9}, {276, 1.7e9}, {284, 1.2e9}, {292, 1.1e9}, {300, 1.5e9}, {308, 1.4e9}, {316, 1.95e11},
          {324, 1.15}, {332, 0.02}, {340, 0.035}},
         {"fp(0.1)k: Resistenza caratteristica negativa o nulla o valore non progressivo",
          "fp(1)k: Resistenza caratteristica negativa o nulla o valore non progressivo"},
         0},
    };
    DOC().tendonLaw = 503; // the law that checks the progression of the strengths
    for (const Case& c : cases) {
        MatCorrente() = {};
        for (const auto& [byte, value] : c.values)
            Put(MatCorrente(), byte, value);
        // The boxes pile up in the fixture, so they are emptied to count the warnings of this case
        // alone.
        boxes.clear();
        EXPECT_EQ(Check(c.typeMask), c.messages) << c.what;
        EXPECT_EQ(boxes.size(), c.warnings) << c.what;
    }
}

} // namespace

} // namespace material_type_masks_test
