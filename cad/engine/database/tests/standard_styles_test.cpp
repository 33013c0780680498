/*
 * Checks the standard styles a new module receives and how they are removed and restored around
 * writing. AddStandardStiliModulo fills the tables, DelStandardStili strips what need not be
 * stored, and AddStandardStili puts it back; several tests run these in that order and inspect the
 * table after each step. A table has two parallel boxes, voci for the records with their heads and
 * nomi for the names, and a position, counted from 1, means the same style in both. The fourth
 * word of an entry head acts as its use counter.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/module_store.h"
#include "cad/engine/database/standard_styles.h"
#include "cad/engine/database/style_record.h"
#include "cad/engine/database/style_table.h"
#include "testsupport/fatal_recorder.h"

namespace standard_styles_test {

namespace {

// Listed in palette order, so the name for table position p is element p - 1: Giallo, at position
// 7, is element 6.
const std::u16string kNomiPalette[kNumColoriStandard] = {
    u"Rosso",         u"Bordeaux",      u"Magenta",       u"Rosa",         u"Rosa chiaro",
    u"Giallo chiaro", u"Giallo",        u"Verde",         u"Verde scuro",  u"Verde oliva",
    u"Blu scuro",     u"Blu",           u"Azzurro scuro", u"Azzurro",      u"Azzurro chiaro",
    u"Bianco",        u"Grigio chiaro", u"Grigio medio",  u"Grigio scuro", u"Nero",
};

const BoxElementHead& Entry(const StiliModulo& table, int32_t pos) {
    return *reinterpret_cast<const BoxElementHead*>(BoxElementAt(table.voci, pos));
}
// Gives write access to the stored head itself, bypassing AccessStiEdit, so a test can set a use
// counter without any object that uses the style.
BoxElementHead& MutableEntry(StiliModulo& table, int32_t pos) {
    return *reinterpret_cast<BoxElementHead*>(BoxElementAt(table.voci, pos));
}
std::u16string NameAt(const StiliModulo& table, int32_t pos) {
    // dataSize counts bytes and a UTF-16 unit takes two, so 10 bytes give the 5 units of Rosso.
    // The length comes from this descriptor, not from a terminator.
    const auto* element = reinterpret_cast<const DescrittoreNomeStile*>(BoxElementAt(table.nomi, pos));
    return std::u16string(reinterpret_cast<const char16_t*>(BoxElementData(table.nomi, pos)),
                          static_cast<size_t>(element->dataSize / 2));
}
RecordStileColore ColourAt(const StiliModulo& table, int32_t pos) {
    RecordStileColore colour;
    std::memcpy(&colour, BoxElementData(table.voci, pos), sizeof colour);
    return colour;
}

class StandardStyles : public ::testing::Test {
  protected:
    // The fresh drawing module has empty style tables; a test that needs the standard styles adds
    // them itself.
    void SetUp() override { module = Make(kModuloDisegno); }
    void TearDown() override { Free(module); }
    static RecordModulo* Make(int32_t kind) {
        RecordModulo* m = nullptr;
        // Allocate supplies the memory and CreateModulo then sets it up. Free undoes the two steps
        // in reverse, since TerminateModulo still needs the record.
        Allocate(m, static_cast<int32_t>(sizeof(RecordModulo)));
        CreateModulo(*m, kind);
        return m;
    }
    static void Free(RecordModulo*& m) {
        TerminateModulo(*m);
        Deallocate(m);
    }
    StiliModulo& Table(int32_t kind) { return *PointerStiliModulo(*module, kind); }
    // Adds a style through the normal edit path and returns the code that AccessStiEdit leaves in
    // the head. After the 20 standard colours the first added one gets 21. The name size is passed
    // in bytes.
    int32_t Append(StiliModulo& table, uint8_t* record, const std::u16string& name) {
        BoxElementHead entry{};
        DescrittoreNomeStile nameEntry{0, static_cast<int32_t>(2 * name.size())};
        AccessStiEdit(*module, table, entry, record, nameEntry, const_cast<char16_t*>(name.data()), 0,
                      kAccessoAggiungi);
        return entry.code;
    }
    RecordModulo* module = nullptr;
};

TEST(Palette, TwentyColoursWithTheirNameIds) {
    const int32_t rgb[kNumColoriStandard][3] = {
        {255, 0, 0},     {192, 0, 128},   {255, 0, 255},   {255, 128, 128}, {255, 192, 192},
        {255, 255, 128}, {255, 255, 0},   {0, 255, 0},     {0, 128, 0},     {0, 128, 128},
        {0, 0, 128},     {0, 0, 255},     {0, 192, 255},   {0, 255, 255},   {192, 255, 255},
        {255, 255, 255}, {192, 192, 192}, {128, 128, 128}, {64, 64, 64},    {0, 0, 0},
    };
    for (int32_t i = 1; i <= kNumColoriStandard; ++i) {
        int32_t nameId = 0, colour = -1;
        ColoreStandard(nameId, colour, i);
        EXPECT_EQ(nameId, 10050 + i);
        // Red sits in the low byte: colour 13, {0, 192, 255}, gives 0 + 256 * 192 + 65536 * 255 =
        // 16760832.
        EXPECT_EQ(colour, rgb[i - 1][0] + 256 * rgb[i - 1][1] + 65536 * rgb[i - 1][2]) << i;
        RecordStileColore record{};
        int32_t id = 0;
        StileColoreStandard(record, id, i);
        EXPECT_EQ(record.C1, colour);
        EXPECT_EQ(record.C2, colour);
        EXPECT_EQ(id, nameId);
    }
    // Indices next to the range 1 to 20 and a negative one yield zeros. Colour 0 is also the value
    // of Nero, so the name id 0 is what tells a bad index apart.
    for (int32_t index : {0, 21, -3}) {
        int32_t nameId = 9, colour = 9;
        ColoreStandard(nameId, colour, index);
        EXPECT_EQ(nameId, 0);
        EXPECT_EQ(colour, 0);
    }
}

TEST_F(StandardStyles, NewDrawingModuleHasPaletteAndOneEntryPerOtherTable) {
    AddStandardStiliModulo(*module);
    const StiliModulo& colours = Table(kStileColore);
    ASSERT_EQ(colours.voci.count, kNumColoriStandard);
    ASSERT_EQ(colours.nomi.count, kNumColoriStandard);
    for (int32_t pos = 1; pos <= kNumColoriStandard; ++pos) {
        EXPECT_EQ(Entry(colours, pos).code, pos);
        EXPECT_EQ(Entry(colours, pos).fourth, 0);
        EXPECT_EQ(Entry(colours, pos).dataSize, kDimStileColore);
        EXPECT_EQ(NameAt(colours, pos), kNomiPalette[pos - 1]);
    }
    EXPECT_EQ(ColourAt(colours, 13).C1, RGBColore(0, 192, 255));

    struct Case {
        int32_t kind;
        std::u16string name;
    } cases[] = {{kStileLinea, u"Linea solida"},
                 {kStileTesto, u"Standard"},
                 {kStileQuota, u"Standard"},
                 {kStileCampitura, u"Standard"},
                 {kStilePunto, u"Croce"}};
    for (const Case& c : cases) {
        const StiliModulo& table = Table(c.kind);
        // Ends the test if the entry is missing, because the lines below read position 1.
        ASSERT_EQ(table.voci.count, 1) << c.kind;
        EXPECT_EQ(Entry(table, 1).code, 1);
        EXPECT_EQ(Entry(table, 1).fourth, 0);
        EXPECT_EQ(NameAt(table, 1), c.name);
    }
    RecordStileLinea line;
    std::memcpy(&line, BoxElementData(Table(kStileLinea).voci, 1), sizeof line);
    EXPECT_EQ(line.MD, 25);
    EXPECT_EQ(line.TY, 1);
    RecordStilePunto point;
    InitStilePunto(point);
    EXPECT_EQ(0, std::memcmp(BoxElementData(Table(kStilePunto).voci, 1), &point, sizeof point));
}

TEST_F(StandardStyles, StandardRecordsAreStoredCompressed) {
    AddStandardStiliModulo(*module);
    struct Case {
        int32_t kind;
        int32_t expanded;
    } cases[] = {
        {kStileTesto, kDimStileTesto}, {kStileQuota, kDimStileQuota}, {kStileCampitura, kDimStileTratteggio}};
    for (const Case& c : cases) {
        const StiliModulo& table = Table(c.kind);
        // EspandiStile widens the record in place, so the stored bytes first go into a buffer made
        // for a full one. The text style checked last takes 16 + 2 * 15 = 46 bytes, two for each
        // unit of its font name.
        StileEspanso record{};
        std::memcpy(record.byte, BoxElementData(table.voci, 1),
                    static_cast<size_t>(Entry(table, 1).dataSize));
        EXPECT_LT(Entry(table, 1).dataSize, c.expanded) << c.kind;
        EXPECT_EQ(EspandiStile(record.byte, c.kind), kStileLetto) << c.kind;
    }
    // "Times New Roman" keeps its 15 units.
    EXPECT_EQ(Entry(Table(kStileTesto), 1).dataSize, 16 + 30);
}

TEST_F(StandardStyles, VariablesModuleAndProcessModules) {
    RecordModulo* variables = Make(kModuloVariabili);
    AddStandardStiliModulo(*variables);
    for (const StiliModulo& table : variables->stili)
        EXPECT_EQ(table.voci.count, 0);
    Free(variables);
    // Unlike the variables module above, whose tables stay empty, these three kinds receive the
    // palette just as a drawing module does.
    for (int32_t kind : {kModuloBlocco, kModuloProcesso, kModuloProcedura}) {
        RecordModulo* other = Make(kind);
        AddStandardStiliModulo(*other);
        EXPECT_EQ(other->stili[0].voci.count, kNumColoriStandard) << kind;
        EXPECT_EQ(other->stili[5].voci.count, 1) << kind;
        Free(other);
    }
}

TEST_F(StandardStyles, UserColourNamedLikeAStandardOneIsRenamed) {
    AddStandardStiliModulo(*module);
    StiliModulo& colours = Table(kStileColore);
    RecordStileColore mine{RGBColore(1, 1, 1), RGBColore(1, 1, 1)};
    EXPECT_EQ(Append(colours, reinterpret_cast<uint8_t*>(&mine), u"Rosso"), 21);
    // No standard colour is missing here, so the count stays at 21 and just the clash of names is
    // settled. The standard colour keeps Rosso, and the user's gets a different name that still
    // begins with it.
    AddStandardStili(colours);
    ASSERT_EQ(colours.voci.count, 21);
    EXPECT_EQ(NameAt(colours, 1), u"Rosso");
    EXPECT_NE(NameAt(colours, 21), u"Rosso");
    EXPECT_EQ(NameAt(colours, 21).substr(0, 5), u"Rosso");
}

TEST_F(StandardStyles, WrittenColourTableKeepsOnlyUsedStandardsAndComesBackWhole) {
    AddStandardStiliModulo(*module);
    StiliModulo& colours = Table(kStileColore);
    RecordStileColore mine{RGBColore(9, 9, 9), RGBColore(8, 8, 8)};
    Append(colours, reinterpret_cast<uint8_t*>(&mine), u"Mio");
    // Colour 3 is used and was changed by the user.
    MutableEntry(colours, 3).fourth = 2;
    reinterpret_cast<RecordStileColore*>(BoxElementData(colours.voci, 3))->C1 = RGBColore(1, 2, 3);

    // Of the 21 entries, the 19 unused standard colours go. Colour 3 stays because its counter is
    // 2, but its name is emptied, since its code is enough to find the name again. The user's
    // colour keeps both record and name.
    DelStandardStili(colours);
    ASSERT_EQ(colours.voci.count, 2);
    EXPECT_EQ(Entry(colours, 1).code, 3);
    EXPECT_EQ(NameAt(colours, 1), u"");
    EXPECT_EQ(Entry(colours, 2).code, 21);
    EXPECT_EQ(NameAt(colours, 2), u"Mio");

    // Standard colours return to the position equal to their code. The stored colour 3 therefore
    // moves from position 1 to 3 with its changed C1 and its counter, and the user's entry ends up
    // at 21.
    AddStandardStili(colours);
    ASSERT_EQ(colours.voci.count, 21);
    for (int32_t pos = 1; pos <= kNumColoriStandard; ++pos) {
        EXPECT_EQ(Entry(colours, pos).code, pos);
        EXPECT_EQ(NameAt(colours, pos), kNomiPalette[pos - 1]);
    }
    EXPECT_EQ(ColourAt(colours, 3).C1, RGBColore(1, 2, 3));
    EXPECT_EQ(Entry(colours, 3).fourth, 2);
    EXPECT_EQ(Entry(colours, 21).code, 21);
}

TEST_F(StandardStyles, NegativeCounterOfAStandardColourIsFatal) {
    AddStandardStiliModulo(*module);
    StiliModulo& colours = Table(kStileColore);
    MutableEntry(colours, 5).fourth = -1;
    testsupport::FatalErrorRecorder fatal;
    // The report does not stop the work: the 19 colours with counter 0 are still removed, and
    // colour 5 is kept because its counter is not 0.
    DelStandardStili(colours);
    EXPECT_EQ(fatal.names(), std::vector<std::string>{"DelStandardStili"});
    EXPECT_EQ(colours.voci.count, 1);
    EXPECT_EQ(Entry(colours, 1).code, 5);
}

TEST_F(StandardStyles, UntouchedUnusedStandardLineIsDroppedOtherwiseKept) {
    AddStandardStiliModulo(*module);
    StiliModulo& lines = Table(kStileLinea);
    // The steps build on one another, each starting from the table the last one left. A standard
    // line is dropped when it is alone, unused and unchanged, and each of the three later calls
    // breaks one of these conditions.
    DelStandardStili(lines);
    EXPECT_EQ(lines.voci.count, 0);
    EXPECT_EQ(lines.nomi.count, 0);

    AddStandardStili(lines); // an empty table gets its entry back
    reinterpret_cast<RecordStileLinea*>(BoxElementData(lines.voci, 1))->sp = 0.5;
    DelStandardStili(lines);
    EXPECT_EQ(lines.voci.count, 1) << "a changed width is stored";

    // Sets the width back to its standard value, so that the counter is the one thing left that
    // can keep the entry.
    reinterpret_cast<RecordStileLinea*>(BoxElementData(lines.voci, 1))->sp = 0.0;
    MutableEntry(lines, 1).fourth = 1;
    DelStandardStili(lines);
    EXPECT_EQ(lines.voci.count, 1) << "a used entry is stored";

    // Unused and unchanged again, the first entry would go if it stood alone.
    MutableEntry(lines, 1).fourth = 0;
    RecordStileLinea other;
    InitStileLinea(other);
    Append(lines, reinterpret_cast<uint8_t*>(&other), u"Altra");
    DelStandardStili(lines);
    EXPECT_EQ(lines.voci.count, 2) << "another entry keeps the standard one";
}

TEST_F(StandardStyles, AddOnNonEmptyTableChangesNothing) {
    StiliModulo& lines = Table(kStileLinea);
    RecordStileLinea mine;
    InitStileLinea(mine);
    mine.sp = 2.0;
    Append(lines, reinterpret_cast<uint8_t*>(&mine), u"Spessa");
    lines.testa.codiceCorrente = 1;
    lines.testa.scala = 3.0;
    // A colour table is completed entry by entry, but a line table that already has an entry is
    // left alone, its scale included.
    AddStandardStili(lines);
    EXPECT_EQ(lines.voci.count, 1);
    EXPECT_EQ(NameAt(lines, 1), u"Spessa");
    EXPECT_EQ(lines.testa.scala, 3.0);
}

TEST_F(StandardStyles, AddOnEmptyTableResetsTheHead) {
    StiliModulo& dimensions = Table(kStileQuota);
    // Old values that must give way: filling an empty table sets the current code to 1, the code
    // of its new entry, and both scales to their starting values.
    dimensions.testa.codiceCorrente = 4;
    dimensions.testa.scala = 3.0;
    AddStandardStili(dimensions);
    EXPECT_EQ(dimensions.testa.codiceCorrente, 1);
    EXPECT_EQ(dimensions.testa.scala, 7.0);
    EXPECT_EQ(dimensions.testa.scala2, -7.0);
}

TEST_F(StandardStyles, RestoreNamesKeepsColours) {
    AddStandardStiliModulo(*module);
    StiliModulo& colours = Table(kStileColore);
    DelStandardStili(colours); // all unused: every standard colour goes
    EXPECT_EQ(colours.voci.count, 0);
    AddStandardStili(colours);
    reinterpret_cast<RecordStileColore*>(BoxElementData(colours.voci, 7))->C2 = 12345;
    // Deleting the name and inserting another at the same position keeps nomi in step with voci.
    // The new descriptor says 2 bytes, one UTF-16 unit.
    BoxElementDel(colours.nomi, 7);
    DescrittoreNomeStile blank{0, 2};
    BoxElementIns(colours.nomi, 7, &blank, u"Z");
    RipristinaColoriStandard(colours);
    EXPECT_EQ(NameAt(colours, 7), u"Giallo");
    EXPECT_EQ(ColourAt(colours, 7).C2, 12345);
}

TEST_F(StandardStyles, BadKindsAreFatal) {
    StiliModulo table{};
    // One past the style kinds 20100 to 20106. Both calls must report it under their own names,
    // and the recorder lists these in call order.
    table.testa.tipo = 20107;
    testsupport::FatalErrorRecorder fatal;
    AddStandardStili(table);
    DelStandardStili(table);
    EXPECT_EQ(fatal.names(), (std::vector<std::string>{"AddStandardStili", "DelStandardStili"}));
}

} // namespace

} // namespace standard_styles_test
