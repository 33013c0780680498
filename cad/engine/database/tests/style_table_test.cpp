/*
 * Exercises the style tables of a drawing module: reading and writing head values, editing
 * entries, looking them up by position, dropping unused ones and copying tables. A table pairs two
 * boxes, voci with record, code and use counter and nomi with the names, and one position means
 * the same style in both, so edits have to change them together. AccessStiEdit does the editing:
 * get, replace and delete find the entry by the code in the descriptor, while insert goes by
 * position. The fixture creates the module before a test touches its tables and terminates it
 * before freeing the block. Expected errors are collected by a fatal recorder, which must exist
 * before the failing call.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/module_store.h"
#include "cad/engine/database/style_record.h"
#include "cad/engine/database/style_table.h"
#include "testsupport/fatal_recorder.h"

namespace style_table_test {

namespace {

// A drawing module in a zero-filled block, as the module store makes it.
class StyleTableEntries : public ::testing::Test {
  protected:
    void SetUp() override {
        // The block has to be there before CreateModulo can fill it, and TearDown goes the
        // opposite way, ending the module while its memory still exists.
        Allocate(module, static_cast<int32_t>(sizeof(RecordModulo)));
        CreateModulo(*module, kModuloDisegno);
    }
    void TearDown() override {
        TerminateModulo(*module);
        Deallocate(module);
    }
    // The pointer is followed unchecked, so the kind must be one the module has a table for.
    StiliModulo& Table(int32_t kind) { return *PointerStiliModulo(*module, kind); }

    // Appends a colour entry; returns the code it got.
    int32_t AppendColour(int32_t c1, const std::u16string& name, int32_t code = 0, int32_t counter = 0) {
        RecordStileColore record{c1, c1};
        // Code and counter are handed on although an append does not use them, so that a test can
        // show that they are replaced.
        BoxElementHead entry{0, 0, code, counter};
        // Name lengths count bytes, two for each unit, and include no terminator.
        DescrittoreNomeStile nameEntry{0, static_cast<int32_t>(2 * name.size())};
        // The const_cast is needed because one parameter serves both directions: the name is read
        // from it here and written to it by a get.
        AccessStiEdit(*module, Table(kStileColore), entry, reinterpret_cast<uint8_t*>(&record), nameEntry,
                      const_cast<char16_t*>(name.data()), 0, kAccessoAggiungi);
        // The append writes the new code into the descriptor, which is how the caller learns it.
        return entry.code;
    }
    void SetCounter(StiliModulo& table, int32_t pos, int32_t counter) {
        // In a style entry the fourth head field is the use counter. Writing it straight into the
        // box sets up a state without going through AccessStiEdit, so the module's tick stays as
        // it was.
        reinterpret_cast<BoxElementHead*>(BoxElementAt(table.voci, pos))->fourth = counter;
    }
    std::u16string NameAt(const StiliModulo& table, int32_t pos) {
        const auto* element = reinterpret_cast<const DescrittoreNomeStile*>(BoxElementAt(table.nomi, pos));
        return std::u16string(reinterpret_cast<const char16_t*>(BoxElementData(table.nomi, pos)),
                              static_cast<size_t>(element->dataSize / 2));
    }
    std::vector<int32_t> Codes(const StiliModulo& table) {
        std::vector<int32_t> codes;
        // Box positions run from 1 to count.
        for (int32_t pos = 1; pos <= table.voci.count; ++pos)
            codes.push_back(ElementTSCodGfromCodS(table, pos));
        return codes;
    }
    RecordModulo* module = nullptr;
};

// The second scale starts as the first with its sign turned, for example 7.0 and -7.0 for
// dimensions. The variables begin with values other than the expected ones, so a load that writes
// nothing is noticed.
TEST(StyleTableHead, NewTableOfEachKindHasItsScalesAndNoEntries) {
    struct Case {
        int32_t kind;
        double scale;
    } cases[] = {{kStileColore, 0.0}, {kStileLinea, 1.0},     {kStileTesto, 1.0},
                 {kStileQuota, 7.0},  {kStileCampitura, 1.0}, {kStilePunto, 1.0}};
    for (const Case& c : cases) {
        StiliModulo table;
        CreateStiliModuloSetScala(table, c.kind);
        int32_t count = -1, current = 0;
        double scale = -1, second = 0;
        LoadValueSM(table, &count, 4);
        LoadValueSM(table, &scale, 5);
        LoadValueSM(table, &second, 6);
        LoadValueSM(table, &current, 7);
        EXPECT_EQ(count, 0) << c.kind;
        EXPECT_EQ(current, 1) << c.kind;
        EXPECT_EQ(scale, c.scale) << c.kind;
        // For colours this compares 0.0 with -0.0, which are equal, so only the sign bit test
        // below can tell them apart.
        EXPECT_EQ(second, -c.scale) << c.kind;
        EXPECT_EQ(std::signbit(second), true) << c.kind; // -0.0 for colours
        TerminateStiliModulo(table);
    }
}

// Only the head is set: the stale current code 9 goes back to 1, while the box kind stays 0. As no
// boxes are made, the table is not terminated at the end.
TEST(StyleTableHead, InitHeadSetsHeadWithoutBoxes) {
    StiliModulo table{};
    table.testa.codiceCorrente = 9;
    InitTestaStiliModulo(table, kStileQuota);
    EXPECT_EQ(table.testa.tipo, kStileQuota);
    EXPECT_EQ(table.testa.codiceCorrente, 1);
    EXPECT_EQ(table.testa.scala, 7.0);
    EXPECT_EQ(table.voci.kind, 0);
    testsupport::FatalErrorRecorder fatal;
    InitTestaStiliModulo(table, 20100);
    // The report carries the name CreateStiliModuloSetScala even though InitTestaStiliModulo was
    // called, and the previous kind stays in the head.
    EXPECT_EQ(fatal.last(), "CreateStiliModuloSetScala");
    EXPECT_EQ(table.testa.tipo, kStileQuota);
}

// The sign of the code gives LoadStoreValueSM its direction: negative reads and positive writes.
// Codes 2 and 3 hand out the addresses of the two boxes, 5 and 6 the scales and 7 the current
// code.
TEST_F(StyleTableEntries, ValueCodesReadAndWriteTheHead) {
    StiliModulo& table = Table(kStileLinea);
    Box* entries = nullptr;
    Box* names = nullptr;
    LoadStoreValueSM(table, &entries, -2);
    LoadStoreValueSM(table, &names, -3);
    EXPECT_EQ(entries, &table.voci);
    EXPECT_EQ(names, &table.nomi);

    double scale = 2.5;
    StoreValueSM(table, &scale, -5); // the sign is ignored
    EXPECT_EQ(table.testa.scala, 2.5);
    scale = -4.0;
    LoadStoreValueSM(table, &scale, 6);
    EXPECT_EQ(table.testa.scala2, -4.0);
    int32_t current = 17;
    StoreValueSM(table, &current, 7);
    // Cleared so that the 17 below can only come from the table.
    current = 0;
    LoadStoreValueSM(table, &current, -7);
    EXPECT_EQ(current, 17);
    double read = 0;
    LoadStoreValueSM(table, &read, -5);
    EXPECT_EQ(read, 2.5);
}

// Codes 2, 3 and 4 exist for reading only, so their positive form is refused like a number out of
// range. INT32_MIN is included because its absolute value does not fit in an int32_t.
TEST_F(StyleTableEntries, UnknownValueCodesAreFatalAndTouchNothing) {
    StiliModulo& table = Table(kStileLinea);
    const TestaStiliModulo before = table.testa;
    testsupport::FatalErrorRecorder fatal;
    int32_t value = 123;
    for (int32_t code : {4, 1, 0, 8, -1, -8, 2, 3, INT32_MIN})
        LoadStoreValueSM(table, &value, code);
    StoreValueSM(table, &value, -4); // writing the count does not exist
    StoreValueSM(table, &value, 2);
    // Nine codes in the loop and two separate stores make eleven reports. StoreValueSM reports
    // under the name of LoadStoreValueSM as well.
    EXPECT_EQ(fatal.names(), std::vector<std::string>(11, "LoadStoreValueSM"));
    EXPECT_EQ(value, 123);
    EXPECT_EQ(0, std::memcmp(&before, &table.testa, sizeof before));
}

TEST_F(StyleTableEntries, AppendOnEmptyTableGivesCodeOneWithZeroCounter) {
    StiliModulo& table = Table(kStileColore);
    const int32_t tick = module->tickModifica;
    // The given code 55 and counter 9 are not taken over: the entry gets code 1 and counter 0.
    EXPECT_EQ(AppendColour(RGBColore(1, 2, 3), u"Mio", 55, 9), 1);
    ASSERT_EQ(table.voci.count, 1);
    const auto* entry = reinterpret_cast<const BoxElementHead*>(BoxElementAt(table.voci, 1));
    EXPECT_EQ(entry->code, 1);
    EXPECT_EQ(entry->fourth, 0);
    EXPECT_EQ(entry->dataSize, kDimStileColore);
    EXPECT_EQ(NameAt(table, 1), u"Mio");
    // Not a strict comparison, since the stamp may equal the tick that was there before.
    EXPECT_GE(module->tickModifica, tick);
    EXPECT_EQ(AppendColour(0, u"Due"), 2);
}

TEST_F(StyleTableEntries, GetCopiesEntryRecordAndNameLength) {
    AppendColour(RGBColore(10, 20, 30), u"Primo");
    AppendColour(RGBColore(40, 50, 60), u"Secondo");
    StiliModulo& table = Table(kStileColore);
    SetCounter(table, 2, 4);
    // A known value, so that a stamp set by mistake during the get would show.
    const int32_t tick = module->tickModifica = 5;
    StileEspanso record{};
    char16_t name[kSlotNomeStile] = {};
    // Code 2 is the search key and the only input. Size and counter are filled in by the get.
    BoxElementHead entry{0, 0, 2, 0};
    DescrittoreNomeStile nameEntry{77, 0};
    AccessStiEdit(*module, table, entry, record.byte, nameEntry, name, 0, kAccessoLeggi);
    EXPECT_EQ(entry.code, 2);
    EXPECT_EQ(entry.fourth, 4);
    EXPECT_EQ(entry.dataSize, kDimStileColore);
    RecordStileColore colour;
    std::memcpy(&colour, record.byte, sizeof colour);
    EXPECT_EQ(colour.C1, RGBColore(40, 50, 60));
    // Seven units of two bytes each.
    EXPECT_EQ(nameEntry.dataSize, 14);
    EXPECT_EQ(nameEntry.dataPos, 77); // only the length is set
    EXPECT_EQ(std::u16string(name, 7), u"Secondo");
    EXPECT_EQ(module->tickModifica, tick); // a get is no change
}

// Appending compresses the caller's own buffer, so afterwards it holds the stored form and must be
// expanded before it is used as a record again.
TEST_F(StyleTableEntries, GetExpandsAndAppendLeavesTheCompressedRecord) {
    StiliModulo& table = Table(kStileTesto);
    StileEspanso record{};
    RecordStileTesto text;
    InitStileTesto(text);
    text.NN = 5;
    std::memcpy(text.NF, u"Arial", 10);
    std::memcpy(record.byte, &text, sizeof text);
    // The default name fills bytes 16 to 45 and the new one only 16 to 25, so the fill covers
    // exactly the leftover units.
    std::memset(record.byte + 16 + 10, 0xAB, 20); // beyond the name: not stored
    std::u16string name = u"T";
    BoxElementHead entry{};
    DescrittoreNomeStile nameEntry{0, 2};
    AccessStiEdit(*module, table, entry, record.byte, nameEntry, name.data(), 0, kAccessoAggiungi);
    EXPECT_EQ(entry.dataSize, 26);
    const auto* stored = reinterpret_cast<const BoxElementHead*>(BoxElementAt(table.voci, 1));
    EXPECT_EQ(stored->dataSize, 26);
    EXPECT_EQ(0, std::memcmp(BoxElementData(table.voci, 1), record.byte, 26));

    StileEspanso back;
    std::memset(back.byte, 0x5A, sizeof back.byte);
    char16_t got[kSlotNomeStile];
    // The descriptor is reused on purpose: the append has put the new code into it, and the get
    // searches for that code.
    AccessStiEdit(*module, table, entry, back.byte, nameEntry, got, 0, kAccessoLeggi);
    RecordStileTesto read;
    std::memcpy(&read, back.byte, sizeof read);
    EXPECT_EQ(read.NN, 5);
    EXPECT_EQ(std::u16string(read.NF, 5), u"Arial");
}

// Position 2 receives the new entry and the former second one moves to 3. Codes therefore need not
// rise with position, and a code must not be used as a position.
TEST_F(StyleTableEntries, InsertStoresCodeAndCounterAsGiven) {
    AppendColour(1, u"A");
    AppendColour(2, u"B");
    StiliModulo& table = Table(kStileColore);
    RecordStileColore record{3, 3};
    std::u16string name = u"C";
    BoxElementHead entry{0, 0, 40, 6};
    DescrittoreNomeStile nameEntry{0, 2};
    AccessStiEdit(*module, table, entry, reinterpret_cast<uint8_t*>(&record), nameEntry, name.data(), 2,
                  kAccessoInserisci);
    EXPECT_EQ(Codes(table), (std::vector<int32_t>{1, 40, 2}));
    EXPECT_EQ(reinterpret_cast<const BoxElementHead*>(BoxElementAt(table.voci, 2))->fourth, 6);
    EXPECT_EQ(NameAt(table, 2), u"C");
    EXPECT_EQ(NameAt(table, 3), u"B");
}

// The descriptor's counter 1 overwrites the stored 5, so a caller who wants to keep the use count
// has to read it first and pass it back. The position argument is 0 because the entry is found by
// its code.
TEST_F(StyleTableEntries, ReplaceKeepsPositionAndStoresTheDescriptorsCounter) {
    AppendColour(1, u"A");
    AppendColour(2, u"B");
    AppendColour(3, u"C");
    StiliModulo& table = Table(kStileColore);
    SetCounter(table, 2, 5);
    RecordStileColore record{99, 98};
    // Longer than the old name, so the name element has to grow in place without disturbing its
    // neighbours.
    std::u16string name = u"Nuovo";
    BoxElementHead entry{0, 0, 2, 1};
    DescrittoreNomeStile nameEntry{0, 10};
    AccessStiEdit(*module, table, entry, reinterpret_cast<uint8_t*>(&record), nameEntry, name.data(), 0,
                  kAccessoSostituisci);
    EXPECT_EQ(Codes(table), (std::vector<int32_t>{1, 2, 3}));
    const auto* stored = reinterpret_cast<const BoxElementHead*>(BoxElementAt(table.voci, 2));
    EXPECT_EQ(stored->fourth, 1);
    RecordStileColore got;
    std::memcpy(&got, PointerStile(table.voci, 2), sizeof got);
    EXPECT_EQ(got.C1, 99);
    EXPECT_EQ(got.C2, 98);
    EXPECT_EQ(NameAt(table, 2), u"Nuovo");
}

// Code 3 moves to position 2 but keeps its number, and its name moves along with it. Record and
// name may be null here, as a delete needs only the code.
TEST_F(StyleTableEntries, DeleteRemovesEntryAndNameTogether) {
    AppendColour(1, u"A");
    AppendColour(2, u"B");
    AppendColour(3, u"C");
    StiliModulo& table = Table(kStileColore);
    BoxElementHead entry{0, 0, 2, 0};
    DescrittoreNomeStile nameEntry{};
    AccessStiEdit(*module, table, entry, nullptr, nameEntry, nullptr, 0, kAccessoElimina);
    EXPECT_EQ(Codes(table), (std::vector<int32_t>{1, 3}));
    EXPECT_EQ(table.nomi.count, 2);
    EXPECT_EQ(NameAt(table, 2), u"C");
}

// A missing code is no fatal error. The call returns quietly with the descriptor unchanged, so its
// code and counter do not tell the caller that nothing was found.
TEST_F(StyleTableEntries, AbsentCodeChangesNothingForGetReplaceAndDelete) {
    AppendColour(7, u"A");
    StiliModulo& table = Table(kStileColore);
    testsupport::FatalErrorRecorder fatal;
    for (int32_t operation : {kAccessoLeggi, kAccessoSostituisci, kAccessoElimina}) {
        RecordStileColore record{1, 1};
        char16_t name[kSlotNomeStile] = {u'X'};
        BoxElementHead entry{0, 0, 42, 3};
        DescrittoreNomeStile nameEntry{0, 2};
        AccessStiEdit(*module, table, entry, reinterpret_cast<uint8_t*>(&record), nameEntry, name, 0,
                      operation);
        EXPECT_EQ(entry.code, 42);
        EXPECT_EQ(entry.fourth, 3);
    }
    EXPECT_TRUE(fatal.empty());
    EXPECT_EQ(Codes(table), (std::vector<int32_t>{1}));
    EXPECT_EQ(NameAt(table, 1), u"A");
}

TEST_F(StyleTableEntries, UnknownOperationIsFatalButStampsTheTick) {
    AppendColour(7, u"A");
    // The lowest possible tick lets the test see any stamp at all, whatever value it has. The
    // stamp is made even though the operation is refused.
    module->tickModifica = INT32_MIN;
    testsupport::FatalErrorRecorder fatal;
    BoxElementHead entry{0, 0, 1, 0};
    DescrittoreNomeStile nameEntry{};
    AccessStiEdit(*module, Table(kStileColore), entry, nullptr, nameEntry, nullptr, 0, 16);
    EXPECT_EQ(fatal.names(), std::vector<std::string>{"AccessStiEdit"});
    EXPECT_GT(module->tickModifica, INT32_MIN);
    EXPECT_EQ(Table(kStileColore).voci.count, 1);
}

// A stamp can raise the tick but not lower it, so a module that already stands at the highest
// value keeps it.
TEST_F(StyleTableEntries, ChangeStampNeverLowersTheTick) {
    module->tickModifica = INT32_MAX;
    AppendColour(7, u"A");
    EXPECT_EQ(module->tickModifica, INT32_MAX);
}

// The stored name has 40 units, more than the slot takes. The buffer has four units beyond the
// slot filled with a marker, and the first of them must survive. The length handed back is cut
// too, so it matches what was copied.
TEST_F(StyleTableEntries, GetNeverCopiesMoreThanTheNameSlot) {
    StiliModulo& table = Table(kStileColore);
    std::u16string longName(40, u'N');
    AppendColour(1, longName);
    char16_t name[kSlotNomeStile + 4];
    std::fill(std::begin(name), std::end(name), u'#');
    StileEspanso record{};
    BoxElementHead entry{0, 0, 1, 0};
    DescrittoreNomeStile nameEntry{};
    AccessStiEdit(*module, table, entry, record.byte, nameEntry, name, 0, kAccessoLeggi);
    EXPECT_EQ(nameEntry.dataSize, 2 * kSlotNomeStile);
    EXPECT_EQ(name[kSlotNomeStile - 1], u'N');
    EXPECT_EQ(name[kSlotNomeStile], u'#');
}

TEST_F(StyleTableEntries, GetNeverCopiesMoreThanTheLargestRecord) {
    // A damaged entry whose stored record is longer than any expanded record.
    StiliModulo& table = Table(kStileLinea);
    std::vector<uint8_t> stored(kDimStileMassima + 400, 0x11);
    BoxElementHead element{0, static_cast<int32_t>(stored.size()), 1, 0};
    // Inserted directly, since AccessStiEdit would compress the record to its proper size. The
    // empty name goes in at the same position to keep the two boxes in step.
    BoxElementIns(table.voci, 1, &element, stored.data());
    DescrittoreNomeStile name{0, 0};
    BoxElementIns(table.nomi, 1, &name, nullptr);
    std::vector<uint8_t> buffer(kDimStileMassima + 8, 0xEE);
    char16_t units[kSlotNomeStile];
    BoxElementHead entry{0, 0, 1, 0};
    DescrittoreNomeStile nameEntry{};
    AccessStiEdit(*module, table, entry, buffer.data(), nameEntry, units, 0, kAccessoLeggi);
    EXPECT_EQ(buffer[kDimStileMassima - 1], 0x11);
    // The first guard byte behind the largest record size is untouched, while the byte before it
    // was copied.
    EXPECT_EQ(buffer[kDimStileMassima], 0xEE);
    EXPECT_EQ(nameEntry.dataSize, 0);
}

// An absent position gives a null pointer from PointerStile and 0 from ElementTSCodGfromCodS, each
// with a report. The valid lookup of position 1 adds none, which leaves three reports from four
// calls.
TEST_F(StyleTableEntries, PointerStileAndCodeAtPositionReportAbsentEntries) {
    AppendColour(RGBColore(5, 6, 7), u"A");
    StiliModulo& table = Table(kStileColore);
    RecordStileColore colour;
    std::memcpy(&colour, PointerStile(table.voci, 1), sizeof colour);
    EXPECT_EQ(colour.C1, RGBColore(5, 6, 7));
    testsupport::FatalErrorRecorder fatal;
    EXPECT_EQ(PointerStile(table.voci, 2), nullptr);
    EXPECT_EQ(ElementTSCodGfromCodS(table, 0), 0);
    EXPECT_EQ(ElementTSCodGfromCodS(table, 2), 0);
    EXPECT_EQ(ElementTSCodGfromCodS(table, 1), 1);
    EXPECT_EQ(fatal.names(),
              (std::vector<std::string>{"PointerStile", "ElementTSCodGfromCodS", "ElementTSCodGfromCodS"}));
}

// With counters 2, 0, 1 and 0 the first and third entries remain. They close up to positions 1 and
// 2 but keep codes 1 and 3, so a style can still be found by the code it had before.
TEST_F(StyleTableEntries, ReduceKeepsOnlyUsedEntriesInOrder) {
    for (const char16_t* n : {u"A", u"B", u"C", u"D"})
        AppendColour(1, n);
    StiliModulo& table = Table(kStileColore);
    const int32_t counters[] = {2, 0, 1, 0};
    for (int32_t pos = 1; pos <= 4; ++pos)
        SetCounter(table, pos, counters[pos - 1]);
    RiduceStili(table);
    EXPECT_EQ(Codes(table), (std::vector<int32_t>{1, 3}));
    EXPECT_EQ(NameAt(table, 1), u"A");
    EXPECT_EQ(NameAt(table, 2), u"C");
}

// A counter of -1 is reported as an error, and the entry is then removed just like one with
// counter 0.
TEST_F(StyleTableEntries, ReduceReportsANegativeCounterAndDropsTheEntry) {
    AppendColour(1, u"A");
    AppendColour(1, u"B");
    StiliModulo& table = Table(kStileColore);
    SetCounter(table, 1, 1);
    SetCounter(table, 2, -1);
    testsupport::FatalErrorRecorder fatal;
    RiduceStili(table);
    EXPECT_EQ(fatal.names(), std::vector<std::string>{"RiduceStili"});
    EXPECT_EQ(Codes(table), (std::vector<int32_t>{1}));
}

TEST_F(StyleTableEntries, CopyKeepsHeadAndCountersCopyAllCanZeroThem) {
    AppendColour(1, u"A");
    AppendColour(2, u"B");
    StiliModulo& table = Table(kStileColore);
    SetCounter(table, 1, 3);
    SetCounter(table, 2, 7);
    table.testa.codiceCorrente = 2;

    StiliModulo copy;
    // The destination gets its own head and boxes before the copy, which then replaces their
    // content.
    CreateStiliModuloSetScala(copy, kStileColore);
    CopyStiliModulo(copy, table);
    EXPECT_EQ(0, std::memcmp(&copy.testa, &table.testa, sizeof copy.testa));
    EXPECT_EQ(Codes(copy), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(reinterpret_cast<const BoxElementHead*>(BoxElementAt(copy.voci, 2))->fourth, 7);
    EXPECT_EQ(NameAt(copy, 2), u"B");
    // The copy owns separate memory, so it can be terminated here while the source is still used
    // by the loop below.
    EXPECT_NE(copy.voci.heap, table.voci.heap);
    TerminateStiliModulo(copy);

    // Option 0 keeps the counters 3 and 7 and option 1 sets them to 0, as suits a target in which
    // nothing uses the styles yet.
    for (int32_t option : {0, 1}) {
        RecordModulo* target = nullptr;
        Allocate(target, static_cast<int32_t>(sizeof(RecordModulo)));
        CreateModulo(*target, kModuloDisegno);
        CopyAllStiliModulo(*target, *module, option);
        const Box& entries = target->stili[0].voci;
        ASSERT_EQ(entries.count, 2);
        EXPECT_EQ(reinterpret_cast<const BoxElementHead*>(BoxElementAt(entries, 1))->fourth, option ? 0 : 3);
        EXPECT_EQ(reinterpret_cast<const BoxElementHead*>(BoxElementAt(entries, 2))->fourth, option ? 0 : 7);
        TerminateModulo(*target);
        Deallocate(target);
    }
}

} // namespace

} // namespace style_table_test
