/*
 * Tests the variables of a module: the table of entries with its parallel table of names, the
 * stored values, and the separate store of current values that works on copies. Variables are
 * created, replaced and deleted through AccessEditVar, which also moves the counters of linked
 * globals. SetVariabiliCorrentiMod builds a module's current values from the stored ones and can
 * then take over the globals; the transfer functions carry current values either way. Before that,
 * InitVariabiliGlobali has to prepare the globals' own current values. Ticks on entries, modules
 * and the document show what was changed last.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/module_store.h"
#include "cad/engine/database/tests/variable_entry.h"
#include "cad/engine/database/variable_values.h"
#include "cad/engine/database/variables.h"
#include "platform/core/ticks.h"
#include "testsupport/fatal_recorder.h"

namespace variables_test {

namespace {

using database_test::VariableEntry;

// Gives the raw bytes of the values in memory order. The empty case is skipped because data() may
// then be null, which memcpy does not allow. Logical values are passed as int32_t, since a vector
// of bool has no data().
template <class T> std::vector<uint8_t> Bytes(const std::vector<T>& values) {
    std::vector<uint8_t> b(values.size() * sizeof(T));
    if (!b.empty()) std::memcpy(b.data(), values.data(), b.size());
    return b;
}

// Copies instead of casting, because a value in the store may be unaligned for its type, such as a
// double at offset 28. Bytes that do not fill a whole T are dropped by the division.
template <class T> std::vector<T> Values(const uint8_t* at, int32_t bytes) {
    std::vector<T> v(static_cast<size_t>(bytes) / sizeof(T));
    if (!v.empty()) std::memcpy(v.data(), at, v.size() * sizeof(T));
    return v;
}

// Builds a fixed slot padded with zero characters: "ciao" with length 5 gives 10 bytes. The text
// must not be longer than textLength, since the copy does not check the room in the slot.
std::vector<uint8_t> Text(const std::u16string& text, int32_t textLength) {
    std::vector<char16_t> slot(static_cast<size_t>(textLength), u'\0');
    std::copy(text.begin(), text.end(), slot.begin());
    return Bytes(slot);
}

// A document with one variables module (the globals) and one drawing module.
class Variables : public ::testing::Test {
  protected:
    // The document has to be created before modules can go into it. The globals come first, so
    // that tests can link the drawing's variables to them.
    void SetUp() override {
        Allocate(doc, static_cast<int32_t>(sizeof(RecordDocumento)));
        CreateDocumento(*doc);
        InsertNewModulo(*doc, globals, kModuloVariabili, u"Globali");
        InsertNewModulo(*doc, drawing, kModuloDisegno, u"Pianta");
    }
    // The document's contents are ended first, while its record is still allocated.
    void TearDown() override {
        TerminateDocumento(*doc);
        Deallocate(doc);
    }

    // Creates a variable; returns its code.
    int32_t Add(RecordModulo& module, VoceVariabile entry, const std::u16string& name,
                const std::vector<uint8_t>& value = {}) {
        std::vector<uint8_t> bytes = value;
        // The value is cut or padded with zeros to the entry's byte length, so a test may leave it
        // out and get zeros.
        bytes.resize(static_cast<size_t>(entry.lunghezza), 0);
        // Name lengths are counted in bytes, two for each UTF-16 unit.
        ElementoNomeVariabile element{0, static_cast<int32_t>(name.size() * 2)};
        AccessEditVar(*doc, module, entry, bytes.data(), element, name.data(), kAccessoAggiungi);
        // AccessEditVar writes the new code into this local copy of the entry; the caller's entry
        // stays as it was.
        return entry.codice;
    }
    // A link needs both the module's code and the variable's code within it. The value starts as
    // zeros.
    int32_t AddLinked(RecordModulo& module, VoceVariabile entry, const std::u16string& name,
                      int32_t globalCode) {
        entry.moduloGlobale = globals->codice;
        entry.codiceGlobale = globalCode;
        return Add(module, entry, name);
    }
    // A positive key is a variable's code, a negative one its position: after deletions code 5 may
    // sit at position 3 and is then found by 5 or by -3. The result is a copy, so later changes to
    // the table do not show in it.
    VoceVariabile Get(const RecordModulo& module, int32_t key) {
        VoceVariabile entry{};
        const uint8_t* value = nullptr;
        ElementoNomeVariabile element{};
        const char16_t* name = nullptr;
        GetVariabile(module, entry, value, element, name, key);
        return entry;
    }
    std::u16string NameOf(const RecordModulo& module, int32_t key) {
        VoceVariabile entry{};
        const uint8_t* value = nullptr;
        ElementoNomeVariabile element{};
        const char16_t* name = nullptr;
        GetVariabile(module, entry, value, element, name, key);
        // The length is in bytes and is halved to get characters. A name that was not found gives
        // an empty string.
        return name ? std::u16string(name, static_cast<size_t>(element.lunghezza / 2)) : u"";
    }
    // Reads the value kept with the entry, not the current value, which is reached through
    // PointerValoreVariabile.
    std::vector<uint8_t> StoredValue(const RecordModulo& module, int32_t key) {
        VoceVariabile entry{};
        const uint8_t* value = nullptr;
        ElementoNomeVariabile element{};
        const char16_t* name = nullptr;
        GetVariabile(module, entry, value, element, name, key);
        return std::vector<uint8_t>(value, value + entry.lunghezza);
    }
    int32_t Counter(const RecordModulo& module, int32_t code) { return Get(module, code).contatore; }
    // The variable is chosen by entry.codice, and its stored value is overwritten with zeros. The
    // counter in the entry is taken over as passed, so callers normally start from Get.
    void Replace(RecordModulo& module, VoceVariabile entry, const std::u16string& name) {
        std::vector<uint8_t> bytes(static_cast<size_t>(entry.lunghezza), 0);
        ElementoNomeVariabile element{0, static_cast<int32_t>(name.size() * 2)};
        AccessEditVar(*doc, module, entry, bytes.data(), element, name.data(), kAccessoSostituisci);
    }
    // Deletion needs the code alone, so neither value nor name is given.
    void Delete(RecordModulo& module, int32_t code) {
        VoceVariabile entry{};
        entry.codice = code;
        ElementoNomeVariabile element{};
        AccessEditVar(*doc, module, entry, nullptr, element, nullptr, kAccessoElimina);
    }
    // Lists the codes in table order, which differs from numeric order once a freed code has been
    // used again.
    std::vector<int32_t> Codes(const RecordModulo& module) {
        std::vector<int32_t> codes;
        for (int32_t k = 1; k <= module.variabili.count; ++k)
            codes.push_back(Get(module, -k).codice);
        return codes;
    }

    RecordDocumento* doc = nullptr;
    RecordModulo* globals = nullptr;
    RecordModulo* drawing = nullptr;
};

TEST_F(Variables, CreateAppendsWithNextCodeOrLowestFreeWhenSparse) {
    for (const char16_t* name : {u"a", u"b", u"c"})
        Add(*drawing, VariableEntry(kVariabileIntera), name);
    // Codes 1 to 3 have no gap, so the next one is 4.
    EXPECT_EQ(Add(*drawing, VariableEntry(kVariabileIntera), u"d"), 4);
    EXPECT_EQ(Codes(*drawing), (std::vector<int32_t>{1, 2, 3, 4}));
    EXPECT_EQ(NameOf(*drawing, -4), u"d");

    RecordModulo* block = nullptr;
    InsertNewModulo(*doc, block, kModuloBlocco, u"Blocco");
    for (const char16_t* name : {u"a", u"b", u"c", u"d", u"e"})
        Add(*block, VariableEntry(kVariabileIntera), name);
    Delete(*block, 3);
    Delete(*block, 4);
    // After the deletions codes 1, 2 and 5 remain. The new variable takes 3, the lowest free code,
    // but its entry is appended, which gives the order 1, 2, 5, 3.
    EXPECT_EQ(Add(*block, VariableEntry(kVariabileReale), u"f"), 3);
    EXPECT_EQ(Codes(*block), (std::vector<int32_t>{1, 2, 5, 3}));
    EXPECT_EQ(NameOf(*block, 3), u"f");
    // Entries and names are matched by position, so both tables must keep the same length.
    EXPECT_EQ(block->variabili.count, block->nomiVariabili.count);
}

TEST_F(Variables, CreateResetsCounterStampsEntryAndModule) {
    // The tick is read before and after the call, so the stamp can be checked as a range without
    // knowing its exact value.
    const int32_t before = platform::TickCount();
    VoceVariabile entry = VariableEntry(kVariabileIntera);
    // Counter and code passed to a create are ignored: 7 becomes 0 and 99 becomes 1.
    entry.contatore = 7;
    entry.codice = 99;
    const int32_t code = Add(*drawing, entry, u"x", Bytes<int32_t>({42}));
    const int32_t after = platform::TickCount();
    const VoceVariabile stored = Get(*drawing, code);
    EXPECT_EQ(stored.codice, 1);
    EXPECT_EQ(stored.contatore, 0);
    EXPECT_GE(stored.tick, before);
    EXPECT_LE(stored.tick, after);
    EXPECT_EQ(drawing->variabiliModificate, 1);
    EXPECT_GE(drawing->tickVariabili, before);
    EXPECT_GE(drawing->tickModifica, drawing->tickVariabili);
    EXPECT_EQ(Values<int32_t>(StoredValue(*drawing, code).data(), 4), std::vector<int32_t>{42});
}

TEST_F(Variables, EveryTypeKeepsItsValueAttributesAndInputLimits) {
    struct Case {
        VoceVariabile entry;
        std::vector<uint8_t> value;
        uint8_t op1, op2;
        bool realLimits;
    };
    std::vector<Case> cases = {
        {VariableEntry(kVariabileIntera, 1, 1, 3), Bytes<int32_t>({-5, 0, 2147483647}), kCheckMaggioreUguale,
         kCheckMinore, false},
        {VariableEntry(kVariabileLogica), Bytes<int32_t>({1}), kCheckNessuno, kCheckNessuno, false},
        {VariableEntry(kVariabileReale, 2, 0, 1, 1, 2), Bytes<double>({0.5, -1e300, 3.25, 1e-300}),
         kCheckMaggiore, kCheckDiverso, true},
        {VariableEntry(kVariabileTesto, 1, 1, 2, 0, 0, 5), {}, kCheckNessuno, kCheckNessuno, false},
    };
    {
        // An array of texts is a row of fixed slots. Two slots of 5 characters take 10 bytes each,
        // which makes the 20 bytes the entry asks for.
        std::vector<uint8_t> a = Text(u"ciao", 5), b = Text(u"è√", 5);
        a.insert(a.end(), b.begin(), b.end());
        cases[3].value = a;
    }
    int32_t position = 0;
    for (Case& c : cases) {
        ++position;
        c.entry.attributi = 0x09;
        c.entry.controllo[0] = c.op1;
        c.entry.controllo[1] = c.op2;
        // A limit field holds either an integer or a real, so it has to be written and read with
        // the same kind of accessor.
        if (c.realLimits) {
            SetLimiteReale(c.entry.limite1, -0.25);
            SetLimiteReale(c.entry.limite2, 1e300);
        } else {
            SetLimiteIntero(c.entry.limite1, -7);
            SetLimiteIntero(c.entry.limite2, 100);
        }
        const int32_t code =
            Add(*drawing, c.entry, u"v" + std::u16string(1, char16_t(u'0' + position)), c.value);
        const VoceVariabile stored = Get(*drawing, code);
        SCOPED_TRACE(static_cast<int>(c.entry.tipo));
        EXPECT_EQ(stored.tipo, c.entry.tipo);
        EXPECT_EQ(stored.dimensioni, c.entry.dimensioni);
        EXPECT_EQ(stored.attributi, 0x09);
        EXPECT_EQ(stored.lunghezzaTesto, c.entry.lunghezzaTesto);
        EXPECT_EQ(stored.controllo[0], c.op1);
        EXPECT_EQ(stored.controllo[1], c.op2);
        if (c.realLimits) {
            EXPECT_EQ(LimiteReale(stored.limite1), -0.25);
            EXPECT_EQ(LimiteReale(stored.limite2), 1e300);
        } else {
            EXPECT_EQ(LimiteIntero(stored.limite1), -7);
            EXPECT_EQ(LimiteIntero(stored.limite2), 100);
        }
        EXPECT_EQ(StoredValue(*drawing, code), c.value);
    }
    // The current values start as the stored values, for every type.
    SetVariabiliCorrentiMod(*doc, *drawing, 0);
    // The variables were added in case order, so position k belongs to cases[k - 1].
    for (int32_t k = 1; k <= 4; ++k) {
        VoceVariabile* entry = nullptr;
        uint8_t* current = nullptr;
        PointerValoreVariabile(*drawing, entry, current, -k, 1);
        ASSERT_NE(current, nullptr);
        EXPECT_EQ(std::vector<uint8_t>(current, current + entry->lunghezza), cases[k - 1].value);
    }
    // A copied module carries the same entries and names.
    RecordModulo* block = nullptr;
    InsertNewModulo(*doc, block, kModuloBlocco, u"Copia");
    CopyVariabiliModulo(*block, *drawing);
    ASSERT_EQ(block->variabili.count, 4);
    for (int32_t k = 1; k <= 4; ++k) {
        const VoceVariabile a = Get(*drawing, -k), b = Get(*block, -k);
        // Comparing all bytes means that code, counter and tick must be carried over as they are,
        // not set anew as on a create.
        EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
        EXPECT_EQ(StoredValue(*block, -k), cases[k - 1].value);
        EXPECT_EQ(NameOf(*block, -k), NameOf(*drawing, -k));
    }
}

TEST_F(Variables, ClashingNamesAreMadeUniqueIgnoringCase) {
    Add(*drawing, VariableEntry(kVariabileIntera), u"Quota");
    VoceVariabile entry = VariableEntry(kVariabileIntera);
    // "QUOTA" has 5 characters, hence 10 bytes. The call writes back the length of the name it
    // made: "QUOTA_1" has 7 characters, hence 14.
    ElementoNomeVariabile element{0, 10};
    int32_t zero = 0;
    AccessEditVar(*doc, *drawing, entry, &zero, element, u"QUOTA", kAccessoAggiungi);
    EXPECT_EQ(NameOf(*drawing, entry.codice), u"QUOTA_1");
    EXPECT_EQ(element.lunghezza, 14);
    // The name clashes with "QUOTA_1" despite its case. The number at its end is raised to 2; no
    // second suffix is added to give "quota_1_1".
    EXPECT_EQ(Add(*drawing, VariableEntry(kVariabileIntera), u"quota_1"), 3);
    EXPECT_EQ(NameOf(*drawing, 3), u"quota_2");

    // A variable replaced under its own name keeps it; under another's it gets a suffix.
    Replace(*drawing, Get(*drawing, 1), u"quota");
    EXPECT_EQ(NameOf(*drawing, 1), u"quota");
    // "Quota_2" clashes with the third variable's "quota_2", so the number goes on to 3.
    Replace(*drawing, Get(*drawing, 1), u"Quota_2");
    EXPECT_EQ(NameOf(*drawing, 1), u"Quota_3");

    // A name of the longest length keeps its suffix within that length.
    const std::u16string longest(kMaxCaratteriNomeVariabile, u'z');
    Add(*drawing, VariableEntry(kVariabileIntera), longest);
    Add(*drawing, VariableEntry(kVariabileIntera), longest);
    // The two long names stand at positions 4 and 5. The second loses its last two characters to
    // make room for "_1".
    const std::u16string made = NameOf(*drawing, -5);
    EXPECT_EQ(made.size(), static_cast<size_t>(kMaxCaratteriNomeVariabile));
    EXPECT_EQ(made.substr(made.size() - 2), u"_1");
}

TEST_F(Variables, LinksMoveTheGlobalCountersOnCreateReplaceAndDelete) {
    const int32_t g1 = Add(*globals, VariableEntry(kVariabileReale), u"g1");
    const int32_t g2 = Add(*globals, VariableEntry(kVariabileReale), u"g2");
    const int32_t a = AddLinked(*drawing, VariableEntry(kVariabileReale), u"a", g1);
    const int32_t b = AddLinked(*drawing, VariableEntry(kVariabileReale), u"b", g1);
    EXPECT_EQ(Counter(*globals, g1), 2);
    EXPECT_EQ(Counter(*globals, g2), 0);

    VoceVariabile moved = Get(*drawing, a);
    // The entry still carries a's code, so Replace finds a, releases its old link to g1 (2 to 1)
    // and counts the new one to g2 (0 to 1).
    moved.codiceGlobale = g2;
    moved.contatore = 5;
    Replace(*drawing, moved, u"a");
    EXPECT_EQ(Counter(*globals, g1), 1);
    EXPECT_EQ(Counter(*globals, g2), 1);
    EXPECT_EQ(Counter(*drawing, a), 5) << "a replaced entry keeps the counter the caller passes";

    Delete(*drawing, b);
    // The last link to g1 is gone, so its counter goes from 1 to -1 and not to 0.
    EXPECT_EQ(Counter(*globals, g1), -1);
    // With b deleted, a is the only entry left, and 1 is both its code and its position.
    EliminaVariabile(*doc, *drawing, 1);
    EXPECT_EQ(Counter(*globals, g2), -1);
    EXPECT_EQ(drawing->variabili.count, 0);
    EXPECT_EQ(drawing->nomiVariabili.count, 0);
}

TEST_F(Variables, UpdateCounterVarFollowsTheCounterRule) {
    const int32_t code = Add(*drawing, VariableEntry(kVariabileIntera), u"n");
    // The counter never comes back to 0 once it has been raised: it runs 0, 1, 2, 1, -1 and then 1
    // again. So 0 means never used, and -1 means used before but no longer.
    UpdateCounterVar(*drawing, code, 1);
    UpdateCounterVar(*drawing, code, 1);
    EXPECT_EQ(Counter(*drawing, code), 2);
    UpdateCounterVar(*drawing, code, -1);
    UpdateCounterVar(*drawing, code, -1);
    EXPECT_EQ(Counter(*drawing, code), -1);
    UpdateCounterVar(*drawing, code, 1);
    EXPECT_EQ(Counter(*drawing, code), 1);

    testsupport::FatalErrorRecorder recorder;
    // A step other than 1 or -1 is refused under the name NewCodeC, while a code that is not in
    // the table is refused by UpdateCounterVar itself.
    UpdateCounterVar(*drawing, code, 2);
    EXPECT_EQ(recorder.last(), "NewCodeC");
    UpdateCounterVar(*drawing, 77, 1);
    EXPECT_EQ(recorder.last(), "UpdateCounterVar");
}

TEST_F(Variables, RefusesUnknownAccessCodesOperationsAndAbsentVariables) {
    const int32_t g = Add(*globals, VariableEntry(kVariabileIntera), u"g");
    const int32_t code = AddLinked(*drawing, VariableEntry(kVariabileIntera), u"v", g);
    struct Case {
        const char* expected;
        std::function<void()> call;
    };
    // Expected names tell which routine refuses. The calls are deferred so that each runs under
    // its own recorder in the loop below.
    const std::vector<Case> cases = {
        {"AccessEditVar",
         [&] {
             VoceVariabile e = Get(*drawing, code);
             ElementoNomeVariabile n{};
             AccessEditVar(*doc, *drawing, e, nullptr, n, nullptr, 13);
         }},
        {"AccessEditVar", [&] { Delete(*drawing, 55); }},
        {"AccessEditVar",
         [&] {
             VoceVariabile e = VariableEntry(kVariabileIntera);
             e.codice = 55;
             Replace(*drawing, e, u"w");
         }},
        {"AccessEditVar",
         [&] {
             VoceVariabile e = VariableEntry(kVariabileReale);
             ElementoNomeVariabile n{0, 2};
             // A create without value bytes is refused, even though the entry and the name are
             // given.
             AccessEditVar(*doc, *drawing, e, nullptr, n, u"w", kAccessoAggiungi);
         }},
        {"UpdateCounterGlobalVar", [&] { UpdateCounterGlobalVar(*doc, Get(*drawing, code), 6); }},
        {"UpdateCounterGlobalVar",
         [&] {
             VoceVariabile e = Get(*drawing, code);
             // The linked module exists here but has no variable 999, so the counter routine
             // refuses. In the next case the module itself cannot be found, and GetPointerModulo
             // refuses first.
             e.codiceGlobale = 999;
             UpdateCounterGlobalVar(*doc, e, kContatoreAumenta);
         }},
        {"GetPointerModulo",
         [&] {
             VoceVariabile e = Get(*drawing, code);
             e.moduloGlobale = 999;
             UpdateCounterGlobalVar(*doc, e, kContatoreAumenta);
         }},
        {"KEBox", [&] { Get(*drawing, 12); }},
        {"KEBox", [&] { Get(*drawing, -2); }},
        {"EliminaVariabile", [&] { EliminaVariabile(*doc, *drawing, 2); }},
    };
    for (const Case& c : cases) {
        testsupport::FatalErrorRecorder recorder;
        c.call();
        EXPECT_EQ(recorder.last(), c.expected);
        // A refused call has to leave everything as it was: the same single entry, one name, and
        // the global still counted once.
        EXPECT_EQ(Codes(*drawing), std::vector<int32_t>{code});
        EXPECT_EQ(drawing->nomiVariabili.count, 1);
        EXPECT_EQ(Counter(*globals, g), 1);
    }
    // An unlinked entry moves no counter at all.
    UpdateCounterGlobalVar(*doc, VariableEntry(kVariabileIntera), kContatoreAumenta);
    EXPECT_EQ(Counter(*globals, g), 1);
}

TEST_F(Variables, StoreHoldsPairsThenValuesAndStampsWithNewestTick) {
    const int32_t a = Add(*drawing, VariableEntry(kVariabileIntera), u"a", Bytes<int32_t>({11}));
    Add(*drawing, VariableEntry(kVariabileReale, 1, 1, 2), u"b", Bytes<double>({1.5, 2.5}));
    Add(*drawing, VariableEntry(kVariabileTesto, 0, 0, 0, 0, 0, 3), u"c", Text(u"ok", 3));
    auto* entry = reinterpret_cast<VoceVariabile*>(BoxElementAt(drawing->variabili, 1));
    // This entry's tick is set ahead of the others, so the rebuild has to take it as the newest.
    entry->tick = drawing->tickVariabili + 1000;
    drawing->tickModifica = 0;
    RicostruisciValoriCorrenti(*drawing);
    const auto* block = static_cast<const uint8_t*>(drawing->valoriCorrenti);
    // The store begins with one pair per variable, a start counted from 1 and a byte length. Three
    // pairs take 24 bytes, so the integer starts at 25 with 4 bytes, the two doubles at 29 with
    // 16, and the text at 45 with 6.
    EXPECT_EQ(Values<int32_t>(block, 24), (std::vector<int32_t>{25, 4, 29, 16, 45, 6}));
    // Starts count from 1, so a start of 25 is offset 24 from the beginning of the block. The
    // doubles at 29 and the text at 45 follow at offsets 28 and 44.
    EXPECT_EQ(Values<int32_t>(block + 24, 4), std::vector<int32_t>{11});
    EXPECT_EQ(Values<double>(block + 28, 16), (std::vector<double>{1.5, 2.5}));
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(block + 44)), u"ok");
    // The pairs take 24 bytes and the values 4 + 16 + 6 = 26. The store may be larger than that,
    // but not smaller.
    EXPECT_GE(drawing->dimValoriCorrenti, 24 + 26);
    EXPECT_EQ(drawing->tickVariabili, Get(*drawing, a).tick);
    EXPECT_EQ(drawing->tickModifica, drawing->tickVariabili);
}

TEST_F(Variables, RebuildingAnEmptyStoreOnlyRaisesTheModuleTickToTheVariablesTick) {
    drawing->tickVariabili = 500;
    drawing->tickModifica = 100;
    RicostruisciValoriCorrenti(*drawing);
    // With no entry to take a newest tick from, tickVariabili stays at 500.
    EXPECT_EQ(drawing->tickVariabili, 500);
    EXPECT_EQ(drawing->tickModifica, 500);
    EXPECT_GE(drawing->dimValoriCorrenti, 64);
    // The module's tick is only ever raised here: 100 became 500, but 900 is already later and
    // stays.
    drawing->tickModifica = 900;
    RicostruisciValoriCorrenti(*drawing);
    EXPECT_EQ(drawing->tickModifica, 900);
}

TEST_F(Variables, PointerForWritingStampsEntryAndModule) {
    const int32_t code = Add(*drawing, VariableEntry(kVariabileIntera), u"a", Bytes<int32_t>({3}));
    // The current values have to be built before PointerValoreVariabile can give out a pointer to
    // one.
    SetVariabiliCorrentiMod(*doc, *drawing, 0);
    VoceVariabile* entry = nullptr;
    uint8_t* current = nullptr;
    entry = nullptr;
    // With the ticks at the lowest possible value, any stamp shows up at once.
    drawing->tickVariabili = drawing->tickModifica = INT32_MIN;
    PointerValoreVariabile(*drawing, entry, current, code, 1);
    EXPECT_EQ(drawing->tickVariabili, INT32_MIN) << "reading stamps nothing";
    entry->tick = INT32_MIN;
    const int32_t before = platform::TickCount();
    // The last argument 2 asks for write access, which stamps the entry and the module at the time
    // of the call, before the value is changed. The 1 used above is for reading.
    PointerValoreVariabile(*drawing, entry, current, code, 2);
    EXPECT_GE(entry->tick, before);
    EXPECT_GE(drawing->tickVariabili, before);
    EXPECT_GE(drawing->tickModifica, before);
    const int32_t seven = 7;
    std::memcpy(current, &seven, 4);
    EXPECT_EQ(Values<int32_t>(StoredValue(*drawing, code).data(), 4), std::vector<int32_t>{3})
        << "a current value is a working copy";
}

TEST_F(Variables, CurrentValueOfAVariableCreatedSinceTheLastRebuildIsRefused) {
    Add(*drawing, VariableEntry(kVariabileIntera), u"a");
    SetVariabiliCorrentiMod(*doc, *drawing, 0);
    // The store was built for one variable and the table now has two. Until the next rebuild there
    // is no current value to point to, and the pointer stays null.
    const int32_t code = Add(*drawing, VariableEntry(kVariabileReale, 1, 1, 40), u"b");
    testsupport::FatalErrorRecorder recorder;
    VoceVariabile* entry = nullptr;
    uint8_t* current = nullptr;
    PointerValoreVariabile(*drawing, entry, current, code, 2);
    EXPECT_EQ(recorder.last(), "PointerValoreVariabile");
    EXPECT_EQ(current, nullptr);
    PointerValoreVariabile(*drawing, entry, current, 1, 1);
    EXPECT_EQ(current, nullptr) << "the store no longer matches the table for any variable";
}

// The destination is filled with known values beforehand, so elements the copy must leave alone
// can be checked too.
struct CopyCase {
    const char* label;
    VoceVariabile destination, source;
    std::vector<uint8_t> destinationValue, sourceValue, expected;
};

TEST(CopyVariabiliArray, CopiesByMatchingIndices) {
    // An element is copied when its indices exist on both sides. Vectors 1..3 and 2..5 share 2 and
    // 3, so 20 and 30 become 2 and 3. A scalar counts as index 1, or (1,1) in a matrix: in 0..2 x
    // 0..2 that is the fifth value, since the first index runs fastest. A vector 2..4 has no index
    // 1 and stays as it was. The two matrices share just (2,1), where -21 replaces 21.
    const std::vector<CopyCase> cases = {
        {"vector 1..3 into 2..5", VariableEntry(kVariabileIntera, 1, 2, 5),
         VariableEntry(kVariabileIntera, 1, 1, 3), Bytes<int32_t>({20, 30, 40, 50}),
         Bytes<int32_t>({1, 2, 3}), Bytes<int32_t>({2, 3, 40, 50})},
        {"scalar into matrix 0..2 x 0..2", VariableEntry(kVariabileReale, 2, 0, 2, 0, 2),
         VariableEntry(kVariabileReale), Bytes<double>({0, 0, 0, 0, 0, 0, 0, 0, 0}), Bytes<double>({9.5}),
         Bytes<double>({0, 0, 0, 0, 9.5, 0, 0, 0, 0})},
        {"scalar into vector 2..4", VariableEntry(kVariabileIntera, 1, 2, 4), VariableEntry(kVariabileIntera),
         Bytes<int32_t>({5, 6, 7}), Bytes<int32_t>({1}), Bytes<int32_t>({5, 6, 7})},
        {"matrix into matrix, overlap only", VariableEntry(kVariabileIntera, 2, 1, 2, 1, 2),
         VariableEntry(kVariabileIntera, 2, 2, 3, 0, 1), Bytes<int32_t>({11, 21, 12, 22}),
         Bytes<int32_t>({-20, -30, -21, -31}), Bytes<int32_t>({11, -21, 12, 22})},
        {"logical vector 1..2 into 0..1", VariableEntry(kVariabileLogica, 1, 0, 1),
         VariableEntry(kVariabileLogica, 1, 1, 2), Bytes<int32_t>({0, 0}), Bytes<int32_t>({1, 0}),
         Bytes<int32_t>({0, 1})},
        {"vector into scalar", VariableEntry(kVariabileReale), VariableEntry(kVariabileReale, 1, 0, 2),
         Bytes<double>({1}), Bytes<double>({7, 8, 9}), Bytes<double>({8})},
        {"text 10 into text 4", VariableEntry(kVariabileTesto, 0, 0, 0, 0, 0, 4),
         VariableEntry(kVariabileTesto, 0, 0, 0, 0, 0, 10), Text(u"wxyz", 4), Text(u"abcdefghi", 10),
         Text(u"abc", 4)},
        {"text 10 into text 20", VariableEntry(kVariabileTesto, 0, 0, 0, 0, 0, 20),
         VariableEntry(kVariabileTesto, 0, 0, 0, 0, 0, 10), Bytes(std::vector<char16_t>(20, u'#')),
         Text(u"abcdefghi", 10),
         [] {
             // A text is copied up to and including its closing zero, so the characters after it
             // keep their '#'. In the case before, the 4-character destination cuts the text to
             // three characters and a zero.
             std::vector<char16_t> t(20, u'#');
             std::u16string s = u"abcdefghi";
             std::copy(s.begin(), s.end(), t.begin());
             t[9] = 0;
             return Bytes(t);
         }()},
    };
    for (const CopyCase& c : cases) {
        SCOPED_TRACE(c.label);
        testsupport::FatalErrorRecorder recorder;
        std::vector<uint8_t> destination = c.destinationValue;
        // The copy works on raw buffers, so the sizes are checked against the entries before it
        // runs.
        ASSERT_EQ(static_cast<int32_t>(destination.size()), c.destination.lunghezza);
        ASSERT_EQ(static_cast<int32_t>(c.sourceValue.size()), c.source.lunghezza);
        CopyVariabiliArray(c.destination, destination.data(), c.source, c.sourceValue.data());
        EXPECT_TRUE(recorder.empty());
        EXPECT_EQ(destination, c.expected);
    }
}

TEST(CopyVariabiliArray, RefusesConversionsAndEmptyTexts) {
    // Types must be equal; even logical and integer, both given as 4-byte values in these tests,
    // are not converted. A text destination of length 0 and the unknown type 7 are refused as
    // well.
    const std::vector<std::pair<VoceVariabile, VoceVariabile>> cases = {
        {VariableEntry(kVariabileIntera), VariableEntry(kVariabileReale)},
        {VariableEntry(kVariabileReale), VariableEntry(kVariabileIntera)},
        {VariableEntry(kVariabileLogica), VariableEntry(kVariabileIntera)},
        {VariableEntry(kVariabileTesto, 0, 0, 0, 0, 0, 0), VariableEntry(kVariabileTesto, 0, 0, 0, 0, 0, 5)},
        {VariableEntry(7), VariableEntry(7)},
    };
    for (const auto& [d, s] : cases) {
        testsupport::FatalErrorRecorder recorder;
        // The fill pattern shows that a refused copy writes nothing, not even part of a value.
        std::vector<uint8_t> destination(16, 0xAB), source(16, 1);
        CopyVariabiliArray(d, destination.data(), s, source.data());
        EXPECT_EQ(recorder.last(), "CopyVariabiliArray");
        EXPECT_EQ(destination, std::vector<uint8_t>(16, 0xAB));
    }
}

TEST(CopyVariabiliArray, NeverReachesPastAValueShorterThanItsShape) {
    // Entries from a damaged file may promise more elements than their values hold.
    VoceVariabile destination = VariableEntry(kVariabileIntera, 1, 1, 4);
    VoceVariabile source = VariableEntry(kVariabileIntera, 1, 1, 4);
    // Both shapes promise 4 integers, but the byte lengths allow 2 in the destination and 3 in the
    // source. The smaller limit holds, so two are copied.
    destination.lunghezza = 8;
    source.lunghezza = 12;
    // The buffers have room for all 4 elements, so a copy that went too far would show as a
    // changed -1 instead of running out of the array.
    std::vector<int32_t> to = {0, 0, -1, -1}, from = {1, 2, 3, 4};
    CopyVariabiliArray(destination, reinterpret_cast<uint8_t*>(to.data()), source,
                       reinterpret_cast<const uint8_t*>(from.data()));
    EXPECT_EQ(to, (std::vector<int32_t>{1, 2, -1, -1}));
}

TEST_F(Variables, GlobalsFlowIntoLinkedVariablesWithTheirTicks) {
    const int32_t g = Add(*globals, VariableEntry(kVariabileReale, 1, 1, 3), u"g", Bytes<double>({1, 2, 3}));
    // The local runs from 2 to 4 and the global from 1 to 3, so they share the indices 2 and 3.
    VoceVariabile local = VariableEntry(kVariabileReale, 1, 2, 4);
    const int32_t v = AddLinked(*drawing, local, u"v", g);
    Add(*drawing, VariableEntry(kVariabileIntera), u"free", Bytes<int32_t>({4}));
    InitVariabiliGlobali(*doc);

    VoceVariabile* globalEntry = nullptr;
    uint8_t* globalValue = nullptr;
    PointerValoreVariabile(*globals, globalEntry, globalValue, g, 1);
    const double changed[3] = {10, 20, 30};
    // The change is made in the globals' current value, not in the stored one, since the transfer
    // reads from there.
    std::memcpy(globalValue, changed, sizeof changed);
    // A tick well ahead of the local one makes it visible that the tick travels with the value.
    globalEntry->tick = Get(*drawing, v).tick + 5000;

    // With take globals 0 and the module's own flag 0 the stored values stay.
    SetVariabiliCorrentiMod(*doc, *drawing, 0);
    VoceVariabile* entry = nullptr;
    uint8_t* current = nullptr;
    PointerValoreVariabile(*drawing, entry, current, v, 1);
    EXPECT_EQ(Values<double>(current, 24), (std::vector<double>{0, 0, 0}));

    drawing->tickModifica = 0;
    SetVariabiliCorrentiMod(*doc, *drawing, 1);
    // The pointer is fetched again because the current values have just been rebuilt. Local 2 and
    // 3 now hold 20 and 30; local 4 has no partner and keeps its stored 0.
    PointerValoreVariabile(*drawing, entry, current, v, 1);
    EXPECT_EQ(Values<double>(current, 24), (std::vector<double>{20, 30, 0}));
    EXPECT_EQ(entry->tick, globalEntry->tick);
    EXPECT_EQ(drawing->tickVariabili, globalEntry->tick);
    EXPECT_LT(drawing->tickModifica, drawing->tickVariabili) << "the module tick is not touched";

    // The module's own flag takes the globals as well.
    drawing->inizializzazioneGlobali = 1;
    // The argument is 0 again, so the flag alone has to bring the globals in.
    SetVariabiliCorrentiMod(*doc, *drawing, 0);
    PointerValoreVariabile(*drawing, entry, current, v, 1);
    EXPECT_EQ(Values<double>(current, 24), (std::vector<double>{20, 30, 0}));
}

TEST_F(Variables, LinkedVariablesFlowOutToTheGlobalsAndStampTheDocument) {
    const int32_t g = Add(*globals, VariableEntry(kVariabileTesto, 0, 0, 0, 0, 0, 4), u"g", Text(u"old", 4));
    const int32_t v = AddLinked(*drawing, VariableEntry(kVariabileTesto, 0, 0, 0, 0, 0, 8), u"v", g);
    InitVariabiliGlobali(*doc);
    SetVariabiliCorrentiMod(*doc, *drawing, 0);
    VoceVariabile* entry = nullptr;
    uint8_t* current = nullptr;
    PointerValoreVariabile(*drawing, entry, current, v, 2);
    // The local text has room for 8 characters, the global for 4, so "lunghe" arrives there as
    // "lun" and a closing zero.
    const std::vector<uint8_t> text = Text(u"lunghe", 8);
    std::memcpy(current, text.data(), text.size());
    const int32_t globalsTick = globals->tickVariabili;
    // Set to 0 so that the stamp taken from the transferred entry can be seen.
    doc->tickGlobali = 0;

    TransfertCurrentGlobalVar(*doc, *drawing);
    VoceVariabile* globalEntry = nullptr;
    uint8_t* globalValue = nullptr;
    PointerValoreVariabile(*globals, globalEntry, globalValue, g, 1);
    EXPECT_EQ(std::vector<uint8_t>(globalValue, globalValue + 8), Text(u"lun", 4));
    EXPECT_EQ(globalEntry->tick, entry->tick);
    EXPECT_EQ(doc->tickGlobali, entry->tick);
    // Outward, the tick goes to the global entry and the document, while the globals module keeps
    // its own.
    EXPECT_EQ(globals->tickVariabili, globalsTick);
    EXPECT_EQ(StoredValue(*globals, g), Text(u"old", 4)) << "no stored value changes";
}

TEST_F(Variables, TransfersRefuseALinkToAGlobalThatIsGone) {
    const int32_t g = Add(*globals, VariableEntry(kVariabileIntera), u"g");
    AddLinked(*drawing, VariableEntry(kVariabileIntera), u"v", g);
    InitVariabiliGlobali(*doc);
    SetVariabiliCorrentiMod(*doc, *drawing, 0);
    // The global is removed while the drawing's variable still links to it.
    EliminaVariabile(*doc, *globals, 1);
    // The globals' current values are rebuilt after the deletion, so that the refusal comes from
    // the broken link and not from a store that no longer matches its table.
    InitVariabiliGlobali(*doc);
    for (int32_t direction = 0; direction < 2; ++direction) {
        testsupport::FatalErrorRecorder recorder;
        if (direction == 0)
            TransfertGlobalCurrentVar(*doc, *drawing);
        else
            TransfertCurrentGlobalVar(*doc, *drawing);
        // Both directions report the broken link under the same name.
        EXPECT_EQ(recorder.last(), "TransfertGlobalCurrentVar");
    }
    testsupport::FatalErrorRecorder recorder;
    // A variables module holds the globals themselves, so it is refused here; its current values
    // come from InitVariabiliGlobali.
    SetVariabiliCorrentiMod(*doc, *globals, 0);
    EXPECT_EQ(recorder.last(), "SetVariabiliCorrentiMod");
}

TEST_F(Variables, ReplacingAModulesVariablesMovesTheGlobalCounters) {
    const int32_t g1 = Add(*globals, VariableEntry(kVariabileIntera), u"g1");
    const int32_t g2 = Add(*globals, VariableEntry(kVariabileIntera), u"g2");
    AddLinked(*drawing, VariableEntry(kVariabileIntera), u"a", g1);
    RecordModulo* block = nullptr;
    InsertNewModulo(*doc, block, kModuloBlocco, u"Sorgente");
    AddLinked(*block, VariableEntry(kVariabileIntera), u"b", g2);
    Add(*block, VariableEntry(kVariabileIntera), u"c", Bytes<int32_t>({8}));
    ASSERT_EQ(Counter(*globals, g1), 1);
    ASSERT_EQ(Counter(*globals, g2), 1);

    // The drawing's old link to g1 is released, taking it from 1 to -1. The copy of the block's
    // linked variable adds a user to g2, taking it from 1 to 2.
    SostituisciVariabiliModulo(*doc, *drawing, *block);
    EXPECT_EQ(Counter(*globals, g1), -1);
    EXPECT_EQ(Counter(*globals, g2), 2);
    EXPECT_EQ(NameOf(*drawing, -2), u"c");
    VoceVariabile* entry = nullptr;
    uint8_t* current = nullptr;
    // The new current values can be read at once, without a call to SetVariabiliCorrentiMod in
    // between.
    PointerValoreVariabile(*drawing, entry, current, -2, 1);
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(Values<int32_t>(current, 4), std::vector<int32_t>{8});

    // A variables module's variables are the globals themselves: no counter moves.
    RecordModulo* more = nullptr;
    InsertNewModulo(*doc, more, kModuloVariabili, u"Altre");
    SostituisciVariabiliModulo(*doc, *more, *globals);
    EXPECT_EQ(Counter(*globals, g2), 2);
    EXPECT_EQ(more->variabili.count, 2);

    // Replacing a module's variables with its own leaves them and their counters as they were.
    SostituisciVariabiliModulo(*doc, *drawing, *drawing);
    EXPECT_EQ(drawing->variabili.count, 2);
    EXPECT_EQ(Counter(*globals, g2), 2);
}

} // namespace

} // namespace variables_test
