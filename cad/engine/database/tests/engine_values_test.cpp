/*
 * Covers access to module and program values by numeric code, and the record sizes looked up the
 * same way. The Load and Store functions fix the direction themselves and accept a code of either
 * sign. The combined LoadStore functions take the direction from the sign: positive stores,
 * negative loads. Some codes exist in one direction only, and using the other is reported like an
 * unknown code. Program values are shared by the whole process, so tests initialise them first,
 * while each module test gets a module of its own.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <numbers>
#include <string>

#include "cad/engine/database/engine_values.h"
#include "cad/engine/database/module_store.h"
#include "cad/engine/database/view_record.h"
#include "testsupport/fatal_recorder.h"

namespace engine_values_test {

namespace {

class ModuleValues : public ::testing::Test {
  protected:
    // Each test starts from a newly created drawing module, which the tests of default values and
    // zero counts depend on.
    void SetUp() override { CreateModulo(module, kModuloDisegno); }
    void TearDown() override { TerminateModulo(module); }
    RecordModulo module;
};

// Stores with -3 and loads with both 3 and -3 to show that the sign has no effect here. The
// variable is cleared between the loads so that the second one has to fill it again.
TEST_F(ModuleValues, IntegerFieldsReadWithEitherSignThroughLoadAndWriteThroughStore) {
    int32_t code = 42;
    StoreValueMD(module, &code, -3);
    EXPECT_EQ(module.codice, 42);
    int32_t got = 0;
    LoadValueMD(module, &got, 3);
    EXPECT_EQ(got, 42);
    got = 0;
    LoadValueMD(module, &got, -3);
    EXPECT_EQ(got, 42);
    struct Case {
        int32_t code;
        int32_t* field;
    } cases[] = {
        {4, &module.flags}, {5, &module.dimIcona}, {6, &module.dimDescrizione}, {40, &module.layerCorrente}};
    for (const auto& c : cases) {
        int32_t value = 7;
        StoreValueMD(module, &value, c.code);
        EXPECT_EQ(*c.field, 7) << c.code;
        int32_t read = 0;
        LoadValueMD(module, &read, c.code);
        EXPECT_EQ(read, 7) << c.code;
    }
    int32_t kind = 0;
    LoadValueMD(module, &kind, 2);
    EXPECT_EQ(kind, kModuloDisegno);
}

// The codes have gaps, but the values lie next to each other in valoriAutomatici in the order of
// this table: 211 is entry 0, 241 entry 5 and 332 entry 10. Storing 10 + i gives each entry a
// different number, so two swapped codes would show.
TEST_F(ModuleValues, AutomaticValuesByCode) {
    const int32_t codes[] = {211, 212, 213, 221, 231, 241, 251, 302, 312, 322, 332};
    const double defaults[] = {1, 1, 1, std::numbers::pi / 2, std::numbers::pi / 2, 2, 1, 1, 1, 1, 1};
    for (int i = 0; i < 11; ++i) {
        double value = 0;
        LoadValueMD(module, &value, codes[i]);
        EXPECT_EQ(value, defaults[i]) << codes[i];
        value = 10.0 + i;
        StoreValueMD(module, &value, codes[i]);
        EXPECT_EQ(module.valoriAutomatici[i], 10.0 + i) << codes[i];
    }
}

// These codes hand out addresses inside the module instead of copies, so a caller writes straight
// into it and must drop the address when the module ends.
TEST_F(ModuleValues, AddressesAndCountsOfTheModulesOwnStorage) {
    void* address = nullptr;
    LoadValueMD(module, &address, 1);
    EXPECT_EQ(address, module.nome);
    LoadValueMD(module, &address, 14);
    EXPECT_EQ(address, &module.oggetti);
    LoadValueMD(module, &address, 31);
    EXPECT_EQ(address, module.stampa);
    // The address is that of entry 1, not of the start of the layer array.
    LoadValueMD(module, &address, 41);
    EXPECT_EQ(address, &module.layer[1]);
    LoadValueMD(module, &address, 20);
    EXPECT_EQ(address, module.ultimaModifica);
    LoadValueMD(module, &address, 10);
    EXPECT_EQ(address, module.grc);
    int32_t count = -1;
    LoadValueMD(module, &count, 11);
    EXPECT_EQ(count, 0);
    LoadValueMD(module, &count, 12);
    EXPECT_EQ(count, 0);

    const uint8_t stamp[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // Code 20 is not symmetrical: loading gives the address of the stamp, while storing copies
    // eight bytes from the caller. The cast is needed because the parameter is not const, though
    // the source is only read.
    StoreValueMD(module, const_cast<uint8_t*>(stamp), 20);
    EXPECT_EQ(0, std::memcmp(module.ultimaModifica, stamp, 8));
    int32_t flag = 1;
    StoreValueMD(module, &flag, 30);
    int32_t stored;
    std::memcpy(&stored, module.stampa + kPrintFlagOffset, 4);
    EXPECT_EQ(stored, 1);
    StoreValueMD(module, &flag, 21);
    EXPECT_EQ(module.inizializzazioneGlobali, 1);
}

// Copying has to stop at the NUL, since the array with Scala holds just six units. A full-length
// name without any NUL is stored as an empty one, not cut.
TEST_F(ModuleValues, NameSetCopiesUpToTheFirstNul) {
    char16_t name[kLenNomeModulo + 1] = u"Pianta";
    name[3] = 0;
    StoreValueMD(module, name, 1);
    EXPECT_EQ(std::u16string(module.nome), u"Pia");
    char16_t five[] = u"Scala";
    StoreValueMD(module, five, 1);
    EXPECT_EQ(std::u16string(module.nome), u"Scala");
    char16_t full[kLenNomeModulo];
    std::fill(std::begin(full), std::end(full), u'x');
    StoreValueMD(module, full, 1);
    EXPECT_EQ(std::u16string(module.nome), u"");
}

TEST_F(ModuleValues, MissingDirectionsAndUnknownCodesAreReported) {
    testsupport::FatalErrorRecorder fatal;
    int64_t value = 0;
    // Codes 21 and 30 can only be stored, so their negative form fails; 2, 11, 12, 14, 31 and 41
    // can only be loaded, so their positive form fails. The others are unknown in the sign given.
    for (int32_t code : {-21, -30, 2, 11, 12, 14, 31, 41, 7, -7, 0, 333, -400}) {
        fatal.clear();
        LoadStoreValueMD(module, &value, code);
        EXPECT_EQ(fatal.names(), std::vector<std::string>{"LoadStoreValueMD"}) << code;
    }
    // The refused store under code 2 must not have replaced the module's kind with the 0 in value.
    EXPECT_EQ(module.tipo, kModuloDisegno);
}

// The accepted range is -127 to 127, both ends included. The first loop leaves 127 in place, and
// both refused values must keep it and add one report each.
TEST_F(ModuleValues, LayerOutsideRangeIsReportedAndKept) {
    testsupport::FatalErrorRecorder fatal;
    for (int32_t layer : {-127, 127}) {
        StoreValueMD(module, &layer, 40);
        EXPECT_EQ(module.layerCorrente, layer);
    }
    for (int32_t layer : {128, -128}) {
        StoreValueMD(module, &layer, 40);
        EXPECT_EQ(module.layerCorrente, 127);
    }
    EXPECT_EQ(fatal.names(), (std::vector<std::string>{"LoadStoreValueMD_Layer", "LoadStoreValueMD_Layer"}));
}

// The pointer given to InitValuePRO is kept as it is in istanza. Every variable starts at -1,
// which no default equals, so a load that wrote nothing would be noticed.
TEST(ProgramValues, DefaultsAfterInitialisation) {
    int marker = 0;
    InitValuePRO(&marker);
    EXPECT_EQ(ValoriPRO().istanza, &marker);
    struct Case {
        int32_t code;
        double value;
    } reals[] = {{101, 0.003}, {102, 0.002}, {103, 0.004}, {111, 0.03}};
    for (const auto& c : reals) {
        double value = -1;
        LoadValuePRO(&value, c.code);
        EXPECT_EQ(value, c.value) << c.code;
    }
    int32_t ctrl = -1;
    LoadValuePRO(&ctrl, 71);
    EXPECT_EQ(ctrl, 0);
    LoadValuePRO(&ctrl, 21);
    EXPECT_EQ(ctrl, 0);
    EXPECT_EQ(ValoriPRO().margineTesto, 0.1);
    EXPECT_EQ(ValoriPRO().limiteSpigolo, 10.0);
}

TEST(ProgramValues, StoreAndLoadByCode) {
    InitValuePRO(nullptr);
    double pick = 0.01;
    StoreValuePRO(&pick, -102);
    double got = 0;
    LoadValuePRO(&got, 102);
    EXPECT_EQ(got, 0.01);
    int32_t ctrl = 1;
    StoreValuePRO(&ctrl, 71);
    int32_t read = 0;
    LoadValuePRO(&read, -71);
    EXPECT_EQ(read, 1);
    int window = 0;
    void* owner = &window;
    // The value stored is a pointer, so its own address is passed, as for any other value.
    StoreValuePRO(&owner, 6);
    EXPECT_EQ(ValoriPRO().finestraPrincipale, &window);
    InitValuePRO(nullptr);
}

// Code 6 can only be stored, 21 and 111 only loaded; 0, 104 and 72 are unknown. The final check
// shows that the refused store under 111 did not put 5 in place of the default 0.03.
TEST(ProgramValues, MissingDirectionsAndUnknownCodesAreReported) {
    testsupport::FatalErrorRecorder fatal;
    InitValuePRO(nullptr);
    double value = 5;
    for (int32_t code : {-6, 21, 111, 0, 104, -104, 72}) {
        fatal.clear();
        LoadStoreValuePRO(&value, code);
        EXPECT_EQ(fatal.names(), std::vector<std::string>{"LoadStoreValuePRO"}) << code;
    }
    EXPECT_EQ(ValoriPRO().distanzaScala, 0.03);
}

// The table gives lower bounds. Codes 1 and 2 must also be large enough for the structures
// RecordDocumento and RecordModulo, so growing either of them may require a larger reported size.
// Codes 3, 4 and 5 have to match their numbers exactly.
TEST(RecordSizes, SizesByCode) {
    struct Case {
        int32_t code, atLeast;
    } cases[] = {{1, 860}, {2, 37280}, {3, 2652}, {4, 380}, {5, 3076}, {6, 104}};
    for (const auto& c : cases) {
        int32_t size = 0;
        GetSizeStructure(size, c.code);
        EXPECT_GE(size, c.atLeast) << c.code;
    }
    int32_t size = 0;
    GetSizeStructure(size, 1);
    EXPECT_GE(size, static_cast<int32_t>(sizeof(RecordDocumento)));
    GetSizeStructure(size, 2);
    EXPECT_GE(size, static_cast<int32_t>(sizeof(RecordModulo)));
    GetSizeStructure(size, 3);
    EXPECT_EQ(size, 2652);
    GetSizeStructure(size, 5);
    EXPECT_EQ(size, 3076);
    GetSizeStructure(size, 4);
    EXPECT_EQ(size, 380);
}

// The size keeps its old value of -9 when the code is unknown, so a caller that ignores the report
// goes on with whatever the variable held before.
TEST(RecordSizes, UnknownCodeIsReportedAndSizeUnset) {
    testsupport::FatalErrorRecorder fatal;
    int32_t size = -9;
    GetSizeStructure(size, 7);
    GetSizeStructure(size, 0);
    EXPECT_EQ(size, -9);
    EXPECT_EQ(fatal.names(), (std::vector<std::string>{"GetSizeStructure", "GetSizeStructure"}));
}

TEST(RecordSizes, ZeroValueClears) {
    int32_t value = 12;
    ZeroValue(value);
    EXPECT_EQ(value, 0);
}

} // namespace

} // namespace engine_values_test
