/*
 * Checks the validation of thermal and static material parameters, and the exact texts it puts in
 * the error list. A case starts from components that pass, spoils a few values, stores the records
 * as box packets and runs the check of one mask, which finds the components through the store. The
 * resulting list is turned into UTF-8 strings and compared as a whole with the expected headings
 * and messages, so an extra, missing or misplaced entry fails the case. Further tests cover
 * switched-off components, the run over all static masks and mask ids that a check doesn't accept.
 */
#include "analysis/engine/masks/material_parameter_checks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "analysis/engine/store/box_packet_store.h"
#include "analysis/engine/store/component_records.h"
#include "analysis/engine/store/error_list.h"
#include "analysis/engine/store/tests/engine_fixture.h"
#include "platform/core/codepage.h"
#include "testsupport/fatal_recorder.h"

namespace material_parameter_checks_test {

namespace {

// Ordered comparisons with NaN are false, so a check that only asks whether a value is <= 0 would
// let it through. The NaN cases below make sure that it is reported like a bad number.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Section 1, bar group 1 and the tendons, every table good: 13 rising temperatures, values of
// the sign each table asks for.
struct Components {
    SezGeoRecord section;
    SezArmRecord bars;
    SezCavRecord tendons;
};

void Fill(TemperatureTable& table, double value) {
    for (int k = 0; k < 13; ++k) {
        // Runs from 293.15 to 1493.15, so 2000 at any point but the last makes the following row
        // fall.
        table.temperature[k] = 293.15 + 100 * k;
        table.value[k] = value;
    }
}

// The tables and cavity values are filled whatever the section kind. A case can therefore spoil a
// value that its kind doesn't use and show that the check passes over it.
std::unique_ptr<Components> GoodComponents(int32_t sectionKind) {
    auto c = std::make_unique<Components>();
    *c = {};
    c->section.materialKind = sectionKind;
    // The general value goes in first; the strain and elongation tables are then overwritten, so
    // the order of these steps matters.
    for (TemperatureTable& table : c->section.tables)
        Fill(table, 1.0);
    Fill(c->section.tables[3], 0.001);   // elongation
    Fill(c->section.tables[7], -0.0025); // ec1
    // ecu1 has to lie below ec1, both negative: -0.02 against -0.0025. The tendon strains further
    // down are positive and run the other way, with epu 0.05 above ept 0.01.
    Fill(c->section.tables[8], -0.02);   // ecu1
    c->section.cavityCc = 25;
    c->section.cavityCi = 0.7;
    // An emission of 0 or 1 passes, with a small tolerance (1.0000005 is accepted), while 0.5 is
    // refused.
    c->section.cavityCe = 1;
    c->section.freeWater = 30;
    for (TemperatureTable& table : c->bars.tables)
        Fill(table, 1.0);
    Fill(c->bars.tables[0], 0.001);
    for (TemperatureTable& table : c->tendons.tables)
        Fill(table, 1.0);
    Fill(c->tendons.tables[0], 0.001);
    Fill(c->tendons.tables[4], 0.01); // ept
    Fill(c->tendons.tables[5], 0.05); // epu
    return c;
}

// Section 1, bar group 1 and the tendons go under the keys 1001, 2001 and 3001. A present of 0
// stores the same data but marks the components as switched off.
void Store(const Components& c, int32_t present) {
    PutBoxPacket(&c.section, sizeof(SezGeoRecord), 0, 1001, present);
    PutBoxPacket(&c.bars, sizeof(SezArmRecord), 0, 2001, present);
    PutBoxPacket(&c.tendons, sizeof(SezCavRecord), 0, 3001, present);
}

// Every entry of the list as the user reads it.
std::vector<std::string> Texts(const ErrorList& list) {
    std::vector<std::string> texts;
    for (int32_t i = 0; i < list.count; ++i) {
        const ErrorListEntry& entry = list.entries[i];
        // textPosition is a 1-based position in bytes, while list.text is indexed in 16-bit units:
        // position 1 gives index 0, position 5 gives index 2. The length is halved for the same
        // reason.
        const std::u16string_view text(list.text + (entry.textPosition - 1) / 2,
                                       static_cast<size_t>(entry.textBytes / 2));
        texts.push_back(platform::Utf16ToUtf8(text));
    }
    return texts;
}

const std::string kBelowZero = "Temperatura di partenza inferiore allo zero assoluto";
const std::string kNotAscending = "Temperature non progressive";

// A message of one row of a table, named by its row (1-based) as the list shows it.
std::string Row(int row, const std::string& message) {
    return "Riga " + std::to_string(row) + ": " + message;
}

struct CheckCase {
    const char* what;
    int32_t sectionKind;
    int32_t maskId; // thermal 10070-10073, 10171; static 10191, 10201, 10203
    // May be null, which leaves the components good.
    std::function<void(Components&)> change;
    std::vector<std::string> messages; // after the headings; none: the headings are withdrawn
};

class MaterialParameterChecks : public pxrtest::EngineTest {
  protected:
    // Returns the texts that one mask's check leaves in a fresh list. The change has to be made
    // before Store, since the checks are given only the list and ids, not the components.
    std::vector<std::string> Run(const CheckCase& c, int32_t present = 1) {
        auto components = GoodComponents(c.sectionKind);
        if (c.change) c.change(*components);
        Store(*components, present);
        ErrorList list{};
        ErrorListInit(list);
        // The static mask ids start at 10191 and the thermal ones lie below it. Only the thermal
        // check also takes a section number.
        if (c.maskId >= 10191)
            ControlPSMat(list, c.maskId);
        else
            ControlPTMat(list, 1, c.maskId);
        // The texts are copied into strings before the list is freed, so the result doesn't depend
        // on its buffers.
        std::vector<std::string> texts = Texts(list);
        ErrorListFree(list);
        return texts;
    }
};

// Builds the full list expected for a mask: a blank line, the section line for thermal masks only,
// the mask's title, then the messages. Without messages nothing is expected, not even the blank
// line, because headings with no fault under them are withdrawn.
std::vector<std::string> Headed(int32_t maskId, std::vector<std::string> messages) {
    if (messages.empty()) return messages;
    std::vector<std::string> texts = {" "};
    if (maskId < 10191) texts.push_back("SEZIONE NUM. 1");
    const std::string titles[] = {"PARAMETRI TERMICI MATERIALE SEZIONE 1",
                                  "PARAMETRI STATICI MATERIALE SEZIONE 1",
                                  "PARAMETRI STATICI ARMATURE 1",
                                  "PARAMETRI STATICI CAVI DI PRECOMPRESSIONE",
                                  "COEFFICIENTI DI EMISSIONE",
                                  "COEFFICIENTI DI CONVEZIONE ARIA (VUOTI INTERNI)",
                                  "COEFFICIENTI DI IRRAGGIAMENTO ARIA (VUOTI INTERNI)",
                                  "QUANTITA' DI ACQUA LIBERA NEL CALCESTRUZZO"};
    switch (maskId) {
    case 10171:
        texts.push_back(titles[0]);
        break;
    case 10191:
        texts.push_back(titles[1]);
        break;
    case 10201:
        texts.push_back(titles[2]);
        break;
    case 10203:
        texts.push_back(titles[3]);
        break;
    default:
        // The last four titles follow the order of masks 10070 to 10073, so 10072 gives 4 + 2 = 6,
        // the radiation title. Any other id added to the cases needs a branch of its own, or the
        // index leaves the array.
        texts.push_back(titles[4 + maskId - 10070]);
        break;
    }
    texts.insert(texts.end(), messages.begin(), messages.end());
    return texts;
}

TEST_F(MaterialParameterChecks, EachTableFindsItsFaultsAndNothingElse) {
    const std::string conductivity = "Materiale 1: conducibilità termica, valore negativo o nullo";
    const std::string heat = "Materiale 1: calore specifico, valore negativo o nullo";
    const std::string density = "Materiale 1: densità di massa, valore negativo o nullo";
    const std::string strength = "Rapporto fk(T)/fk negativo o nullo";
    const std::string inconsistent = "Deformazione eu(T) incongruente";
    // Row numbers are one above the array index: value[4] is reported as row 5. The section kinds
    // used are 1 concrete, 2 steel, 3 generic, 4 non-resisting and 5 air. A NaN can break two
    // rules at once: as first temperature it fails the absolute zero check and also the comparison
    // with row 2, and as ec1 it fails both the sign check and the comparison with ecu1.
    const std::vector<CheckCase> cases = {
        {"good thermal tables", 1, 10171, nullptr, {}},
        {"equal neighbouring temperatures pass",
         1,
         10171,
         [](Components& c) { c.section.tables[0].temperature[4] = c.section.tables[0].temperature[3]; },
         {}},
        {"conductivity not a number",
         1,
         10171,
         [](Components& c) { c.section.tables[0].value[4] = kNaN; },
         {Row(5, conductivity)}},
        {"specific heat zero at two points",
         2,
         10171,
         [](Components& c) { c.section.tables[1].value[0] = c.section.tables[1].value[12] = 0; },
         {Row(1, heat), Row(13, heat)}},
        {"negative density",
         3,
         10171,
         [](Components& c) { c.section.tables[2].value[7] = -1; },
         {Row(8, density)}},
        {"first temperature at absolute zero",
         1,
         10171,
         [](Components& c) { c.section.tables[1].temperature[0] = 0; },
         {"Materiale 1: calore specifico, Temperatura di partenza inferiore allo zero assoluto"}},
        {"first temperature not a number",
         1,
         10171,
         [](Components& c) { c.section.tables[2].temperature[0] = kNaN; },
         {"Materiale 1: densità di massa, Temperatura di partenza inferiore allo zero assoluto",
          Row(2, "Materiale 1: densità di massa, Temperature non progressive")}},
        {"300, 400, 350 gives one pair",
         1,
         10171,
         [](Components& c) {
             // Only 400 to 350 falls. The next temperature is still 593.15, above 350, so row 4
             // isn't reported.
             TemperatureTable& t = c.section.tables[0];
             t.temperature[0] = 300, t.temperature[1] = 400, t.temperature[2] = 350;
         },
         {Row(3, "Materiale 1: conducibilità termica, Temperature non progressive")}},
        {"each table of the thermal mask has its own temperatures: a fault in two is told for each",
         1,
         10171,
         [](Components& c) {
             // Index 6 is row 7, but the climb to 2000 is allowed; the fault is the drop to 993.15
             // in row 8.
             c.section.tables[0].temperature[6] = c.section.tables[2].temperature[6] = 2000;
         },
         {Row(8, "Materiale 1: conducibilità termica, Temperature non progressive"),
          Row(8, "Materiale 1: densità di massa, Temperature non progressive")}},
        {"an air section has no tables",
         5,
         10171,
         [](Components& c) { c.section.tables[0].value[0] = kNaN; },
         {}},
        {"convection zero",
         5,
         10071,
         [](Components& c) { c.section.cavityCc = 0; },
         {"Materiale 1, aria: coefficiente di convezione negativo o nullo"}},
        {"convection not a number",
         5,
         10071,
         [](Components& c) { c.section.cavityCc = kNaN; },
         {"Materiale 1, aria: coefficiente di convezione negativo o nullo"}},
        {"radiation not a number",
         5,
         10072,
         [](Components& c) { c.section.cavityCi = kNaN; },
         {"Materiale 1, aria: coefficiente di irraggiamento negativo o nullo"}},
        {"emission 0.5",
         5,
         10070,
         [](Components& c) { c.section.cavityCe = 0.5; },
         {"Pareti vuoto 1: coefficiente di emissione non valido"}},
        {"emission not a number",
         5,
         10070,
         [](Components& c) { c.section.cavityCe = kNaN; },
         {"Pareti vuoto 1: coefficiente di emissione non valido"}},
        {"emission 0", 5, 10070, [](Components& c) { c.section.cavityCe = 0; }, {}},
        {"emission 1.0000005", 5, 10070, [](Components& c) { c.section.cavityCe = 1.0000005; }, {}},
        {"emission of a concrete section is not checked",
         1,
         10070,
         [](Components& c) { c.section.cavityCe = 0.5; },
         {}},
        {"free water 0", 1, 10073, [](Components& c) { c.section.freeWater = 0; }, {}},
        {"free water -1",
         1,
         10073,
         [](Components& c) { c.section.freeWater = -1; },
         {"Materiale 1: quantità di acqua libera, valore negativo"}},
        {"free water not a number",
         1,
         10073,
         [](Components& c) { c.section.freeWater = kNaN; },
         {"Materiale 1: quantità di acqua libera, valore negativo"}},
        {"free water of steel is not checked", 2, 10073, [](Components& c) { c.section.freeWater = -1; }, {}},

        {"good concrete", 1, 10191, nullptr, {}},
        {"good steel", 2, 10191, nullptr, {}},
        {"good generic", 3, 10191, nullptr, {}},
        {"concrete strength not a number",
         1,
         10191,
         [](Components& c) { c.section.tables[4].value[2] = kNaN; },
         {Row(3, strength)}},
        {"positive ec1 still below ecu1",
         1,
         10191,
         [](Components& c) { c.section.tables[7].value[3] = 0.001; },
         {Row(4, "Deformazione ec1(T) positiva non valida")}},
        {"ec1 not a number",
         1,
         10191,
         [](Components& c) { c.section.tables[7].value[3] = kNaN; },
         {Row(4, "Deformazione ec1(T) positiva non valida"), Row(4, inconsistent)}},
        {"ecu1 zero",
         1,
         10191,
         [](Components& c) { c.section.tables[8].value[0] = 0; },
         {Row(1, "Deformazione ecu1(T) positiva non valida"), Row(1, inconsistent)}},
        {"concrete elongation negative",
         1,
         10191,
         [](Components& c) { c.section.tables[3].value[5] = -0.001; },
         {Row(6, "Allungamento dL(T)/L negativo")}},
        {"elongation not a number",
         3,
         10191,
         [](Components& c) { c.section.tables[3].value[5] = kNaN; },
         {Row(6, "Allungamento dL(T)/L negativo")}},
        {"steel modulus not a number",
         2,
         10191,
         [](Components& c) { c.section.tables[6].value[12] = kNaN; },
         {Row(13, "Rapporto E(T)/E negativo o nullo")}},
        {"steel temperatures falling",
         2,
         10191,
         [](Components& c) { c.section.tables[5].temperature[6] = 2000; },
         {Row(8, kNotAscending)}},
        {"the static mask's one temperature column, falling and below absolute zero, is told once",
         1,
         10191,
         [](Components& c) {
             // These are the four tables read for concrete. All get the same bad temperatures, as
             // they would from the single column of the mask, and each fault must still appear
             // once rather than four times.
             for (int t : {3, 4, 7, 8})
                 c.section.tables[t].temperature[0] = -1, c.section.tables[t].temperature[6] = 2000;
         },
         {kBelowZero, Row(8, kNotAscending)}},
        {"the concrete strains are not read for steel",
         2,
         10191,
         [](Components& c) { c.section.tables[7].value[0] = kNaN; },
         {}},
        {"a non-resisting section has no static tables",
         4,
         10191,
         [](Components& c) { c.section.tables[4].value[0] = kNaN; },
         {}},
        {"bar proportional limit zero",
         1,
         10201,
         [](Components& c) { c.bars.tables[2].value[1] = 0; },
         {Row(2, "Rapporto fp(T)/fk negativo o nullo")}},
        {"bar strength temperature not a number",
         1,
         10201,
         [](Components& c) { c.bars.tables[1].temperature[12] = kNaN; },
         {Row(13, kNotAscending)}},
        {"tendon ept not a number",
         1,
         10203,
         [](Components& c) { c.tendons.tables[4].value[0] = kNaN; },
         {Row(1, "Deformazione ept(T) negativa non valida"), Row(1, inconsistent)}},
        {"tendon epu negative",
         1,
         10203,
         [](Components& c) { c.tendons.tables[5].value[0] = -0.05; },
         {Row(1, "Deformazione epu(T) negativa non valida")}},
        {"tendon epu below ept",
         1,
         10203,
         [](Components& c) { c.tendons.tables[5].value[9] = 0.005; },
         {Row(10, inconsistent)}},
    };
    for (const CheckCase& c : cases)
        EXPECT_EQ(Run(c), Headed(c.maskId, c.messages)) << c.what;
}

TEST_F(MaterialParameterChecks, SwitchedOffComponentsAreNotChecked) {
    const auto nan = [](Components& c) {
        // Spoils something that each mask in the loop below would report if the components were
        // on: table 0 for 10171, free water for 10073, table 4 for 10191, and table 1 of bars and
        // tendons for 10201 and 10203.
        c.section.tables[0].value[0] = c.section.tables[4].value[0] = kNaN;
        c.section.freeWater = kNaN;
        c.bars.tables[1].value[0] = c.tendons.tables[1].value[0] = kNaN;
    };
    for (int32_t mask : {10171, 10073, 10191, 10201, 10203})
        EXPECT_TRUE(Run({"off", 1, mask, nan, {}}, 0).empty()) << mask;
}

TEST_F(MaterialParameterChecks, AllStaticMasksKeepEarlierEntriesAndHeadOnlyFaultyComponents) {
    auto components = GoodComponents(1);
    // Only the bars are faulty, so the headings of the section and the tendons have to disappear
    // again.
    components->bars.tables[3].value[0] = kNaN;
    Store(*components, 1);
    ErrorList list{};
    ErrorListInit(list);
    // An entry made before the check, which reads as a blank text. Withdrawing the headings of a
    // good component must not remove it.
    ErrorListAdd(list, 18100, kEntryPlain);
    // Mask id 0 runs the static checks of all components in one call.
    ControlPSMat(list, 0);
    // The first blank is the earlier entry, the second opens the heading of the bars.
    EXPECT_EQ(Texts(list), (std::vector<std::string>{" ", " ", "PARAMETRI STATICI ARMATURE 1",
                                                     Row(1, "Rapporto E(T)/E negativo o nullo")}));
    // Entry 3 is the message itself, after the earlier entry, the blank and the title.
    EXPECT_EQ(list.entries[3].kind, kEntryError);
    ErrorListFree(list);
}

TEST_F(MaterialParameterChecks, MaskIdsOutsideTheFamiliesAreFatal) {
    testsupport::FatalErrorRecorder fatal;
    ErrorList list{};
    ErrorListInit(list);
    // Each check gets an id of the other family. The recorder keeps the program running, so both
    // calls can be made in one test.
    ControlPTMat(list, 1, 10191);
    ControlPSMat(list, 10171);
    // The static check's failure is recorded under GetNumSez, not under ControlPSMat.
    EXPECT_EQ(fatal.names(), (std::vector<std::string>{"ControlPTMat", "GetNumSez"}));
    // A refused mask id must leave no heading behind either.
    EXPECT_EQ(list.count, 0);
    ErrorListFree(list);
}

} // namespace

} // namespace material_parameter_checks_test
