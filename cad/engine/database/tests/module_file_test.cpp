/*
 * Checks that WriteModulo and ReadModulo agree on the bytes of a module record, and that a damaged
 * record is refused with a code instead of a fatal error. A record has a head with version,
 * section mask and name, followed by the sections whose bits are set in the mask. Written and
 * ReadInto carry modules through a temporary file and check where the file position ends. One
 * record is built by hand as the reference; the malformed cases patch it at fixed offsets, so
 * changing HandMadeVariablesModule means adjusting those offsets and FillHandMadeVariablesModule
 * as well.
 */
#include "cad/engine/database/module_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/engine_texts.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/module_store.h"
#include "cad/engine/database/standard_styles.h"
#include "cad/engine/database/style_record.h"
#include "cad/engine/database/tests/document_file_test_support.h"
#include "cad/engine/database/view_record.h"
#include "testsupport/fatal_recorder.h"

namespace module_file_test {

using filetest::GetI32;
using filetest::PutF64;
using filetest::PutI32;
using filetest::SetI32;
using filetest::TempFile;

namespace {

// Owns one module for the length of a test. The order matters: memory is allocated before
// CreateModulo fills it, and TerminateModulo runs before the memory is given back. This also
// happens after a refused read, so a partly read module must still be fit for TerminateModulo.
struct ModuleHolder {
    explicit ModuleHolder(int32_t kind) {
        Allocate(module, static_cast<int32_t>(sizeof(RecordModulo)));
        CreateModulo(*module, kind);
    }
    ~ModuleHolder() {
        TerminateModulo(*module);
        Deallocate(module);
    }
    // A copy would hold the same pointer, and the module would be terminated and freed twice.
    ModuleHolder(const ModuleHolder&) = delete;
    ModuleHolder& operator=(const ModuleHolder&) = delete;
    RecordModulo* module = nullptr;
};

// Clears the whole array before copying, so no units of an earlier name stay behind the new one.
// The name must be shorter than capacity, since its length is not checked and the terminator is a
// cleared unit that must remain.
void SetName(char16_t* array, int32_t capacity, const std::u16string& name) {
    std::fill(array, array + capacity, u'\0');
    std::copy(name.begin(), name.end(), array);
}

// An object of `extra` bytes behind its 56-byte head, appended to the module's object table.
void AddObject(RecordModulo& module, int32_t code, int32_t extra, uint8_t fill) {
    std::vector<uint8_t> data(static_cast<size_t>(56 + extra), fill);
    std::fill(data.begin(), data.begin() + 56, uint8_t{0x77}); // cached extents, never stored
    // Length counts the head: code 5 with 10 extra bytes gives 66. The next two values are derived
    // from the code, here 1 + 5 % 7 = 6 and 5 % 3 = 2, and HandMadeVariablesModule repeats the
    // same formulas, so both places must change together.
    int32_t element[8] = {0, 56 + extra, code, 1 + code % 7, code % 3, 0, 0, 0};
    BoxElementIns(module.oggetti, module.oggetti.count + 1, element, data.data());
}

// A variable with a 4-byte or 8-byte value, appended with its name.
void AddVariable(RecordModulo& module, int32_t code, int32_t counter, int32_t tick,
                 const std::u16string& name, int32_t size) {
    uint8_t entry[60] = {};
    std::memcpy(entry + 4, &size, 4);
    std::memcpy(entry + 8, &code, 4);
    std::memcpy(entry + 12, &counter, 4);
    // This byte goes with the size, 34 for 8 bytes and 13 otherwise; the hand-made entries make
    // the same choice.
    entry[24] = size == 8 ? 34 : 13;
    std::memcpy(entry + 28, &tick, 4);
    // The value repeats the code in each byte, so a value attached to the wrong variable is
    // noticed.
    std::vector<uint8_t> value(static_cast<size_t>(size), static_cast<uint8_t>(code));
    BoxElementIns(module.variabili, module.variabili.count + 1, entry, value.data());
    // The length is in bytes, two for each unit, and no terminator is stored: the name ab gives 4.
    int32_t nameElement[2] = {0, static_cast<int32_t>(2 * name.size())};
    BoxElementIns(module.nomiVariabili, module.nomiVariabili.count + 1, nameElement, name.data());
}

// Takes the module by non-const reference because writing may alter it, as the test of clashing
// names shows. The final position must be one past the last byte, since positions count from 1:
// after 30 bytes it is 31.
std::vector<uint8_t> Written(RecordModulo& module) {
    TempFile file;
    WriteModulo(file.handle(), module);
    int32_t pos = 0;
    GetFilePointer(file.handle(), pos);
    std::vector<uint8_t> bytes = file.Bytes();
    EXPECT_EQ(pos, static_cast<int32_t>(bytes.size()) + 1);
    return bytes;
}

// Reads the bytes into a module just created for kind; returns the result code.
int32_t ReadInto(const std::vector<uint8_t>& bytes, RecordModulo& module) {
    TempFile file;
    file.Set(bytes);
    int32_t result = -1;
    ReadModulo(file.handle(), module, result);
    // The end position is checked just for an accepted record, where it proves that all bytes were
    // consumed. After a refusal the reader may stop anywhere.
    if (result == 0) {
        int32_t pos = 0;
        GetFilePointer(file.handle(), pos);
        EXPECT_EQ(pos, static_cast<int32_t>(bytes.size()) + 1);
    }
    return result;
}

// The hand-made variables module: icon, three objects (10, 0 and 4 bytes behind their heads) and
// two variables with counters -2 and 5 (stored as 0 and 5) and their ticks stored as 0.
std::vector<uint8_t> HandMadeVariablesModule() {
    std::vector<uint8_t> b;
    PutI32(b, 2);
    PutI32(b, 1); // value 21
    for (uint8_t i = 1; i <= 8; ++i)
        b.push_back(i); // value 20
    PutI32(b, 4);       // value 4
    // Bits 1, 21 and 22 announce the icon, the objects and the variables, which follow in that
    // order. A bit without its section, or the reverse, would make the reader take later bytes for
    // something else.
    PutI32(b, (1 << 1) | (1 << 21) | (1 << 22));
    PutI32(b, 4);
    b.insert(b.end(), {'V', 0, '1', 0});
    PutI32(b, 3); // section 1
    b.insert(b.end(), {9, 8, 7});
    PutI32(b, 96); // section 21
    PutI32(b, 14);
    const int32_t objects[3][2] = {{5, 10}, {6, 0}, {7, 4}};
    // Positions count from 1 and include the 56-byte heads, although the stored lengths leave them
    // out: 1, then 1 + 56 + 10 = 67, then 67 + 56 + 0 = 123.
    int32_t pos = 1;
    for (const auto& o : objects) {
        PutI32(b, pos); // position as it stands in memory
        PutI32(b, o[1]);
        PutI32(b, o[0]);
        PutI32(b, 1 + o[0] % 7);
        PutI32(b, o[0] % 3);
        PutI32(b, 0);
        PutI32(b, 0);
        PutI32(b, 0);
        pos += 56 + o[1];
    }
    // Object 6 has nothing behind its head and so adds no bytes here; 10 + 4 make the 14 announced
    // above.
    b.insert(b.end(), 10, 0xA5);
    b.insert(b.end(), 4, 0xA7);
    // Four sizes in bytes open the section: two entries of 60 make 120, values of 4 and 8 make 12,
    // two name elements of 8 make 16, and names of 2 and 3 units make 10.
    PutI32(b, 120); // section 22
    PutI32(b, 12);
    PutI32(b, 16);
    PutI32(b, 10);
    const int32_t vars[2][3] = {{3, 0, 4}, {4, 5, 8}};
    pos = 1;
    for (const auto& v : vars) {
        std::vector<uint8_t> entry(60, 0);
        SetI32(entry, 0, pos);
        SetI32(entry, 4, v[2]);
        SetI32(entry, 8, v[0]);
        SetI32(entry, 12, v[1]);
        entry[24] = v[2] == 8 ? 34 : 13;
        b.insert(b.end(), entry.begin(), entry.end());
        pos += v[2];
    }
    b.insert(b.end(), 4, 3);
    b.insert(b.end(), 8, 4);
    // Each name element is a position and a byte length. The first name covers bytes 1 to 4, so
    // the second starts at 5 and has 6 bytes.
    PutI32(b, 1);
    PutI32(b, 4);
    PutI32(b, 5);
    PutI32(b, 6);
    b.insert(b.end(), {'a', 0, 'b', 0, 'x', 0, 'y', 0, 'z', 0});
    return b;
}

// Sets up in memory what HandMadeVariablesModule holds as bytes. It keeps to data that all five
// module kinds can store, because the round trip test applies it to each of them.
void FillHandMadeVariablesModule(RecordModulo& module) {
    SetName(module.nome, kLenNomeModulo, u"V1");
    module.inizializzazioneGlobali = 1;
    for (uint8_t i = 0; i < 8; ++i)
        module.ultimaModifica[i] = static_cast<uint8_t>(i + 1);
    module.flags = 4;
    Reallocate(module.icona, 3);
    module.dimIcona = 3;
    const uint8_t icon[3] = {9, 8, 7};
    std::memcpy(module.icona, icon, 3);
    AddObject(module, 5, 10, 0xA5);
    AddObject(module, 6, 0, 0xA6);
    AddObject(module, 7, 4, 0xA7);
    // Counter -2 and the ticks 1234 and 999 are values that the record must not contain, so
    // copying the entries unchanged would fail the comparison.
    AddVariable(module, 3, -2, 1234, u"ab", 4);
    AddVariable(module, 4, 5, 999, u"xyz", 8);
}

} // namespace

// The 0x77 bytes that AddObject puts in the heads occur nowhere in the expected record, so a head
// written by mistake shows up here.
TEST(ModuleFile, WriterReproducesTheHandMadeRecord) {
    ModuleHolder holder(kModuloVariabili);
    FillHandMadeVariablesModule(*holder.module);
    EXPECT_EQ(Written(*holder.module), HandMadeVariablesModule());
}

TEST(ModuleFile, ReaderAcceptsTheHandMadeRecordAndRebuildsObjectHeads) {
    ModuleHolder holder(kModuloVariabili);
    RecordModulo& m = *holder.module;
    ASSERT_EQ(ReadInto(HandMadeVariablesModule(), m), 0);
    EXPECT_EQ(std::u16string(m.nome), u"V1");
    EXPECT_EQ(m.inizializzazioneGlobali, 1);
    EXPECT_EQ(m.flags, 4);
    EXPECT_EQ(m.ultimaModifica[7], 8);
    ASSERT_EQ(m.dimIcona, 3);
    EXPECT_EQ(static_cast<uint8_t*>(m.icona)[2], 7);
    ASSERT_EQ(m.oggetti.count, 3);
    // In memory the heads count again: 14 stored bytes plus 3 * 56 make 182. The positions and
    // lengths below follow from the same sum, with 66, 56 and 60 bytes for the three objects.
    EXPECT_EQ(m.oggetti.used, 182);
    const int32_t positions[3] = {1, 67, 123};
    const int32_t lengths[3] = {66, 56, 60};
    for (int32_t i = 1; i <= 3; ++i) {
        const uint8_t* e = BoxElementAt(m.oggetti, i);
        EXPECT_EQ(GetI32(std::vector<uint8_t>(e, e + 8), 0), positions[i - 1]);
        EXPECT_EQ(GetI32(std::vector<uint8_t>(e, e + 8), 4), lengths[i - 1]);
        const uint8_t* data = BoxElementData(m.oggetti, i);
        for (int32_t k = 0; k < 56; ++k)
            ASSERT_EQ(data[k], 0) << "object " << i << " head byte " << k;
    }
    EXPECT_EQ(BoxElementData(m.oggetti, 3)[56], 0xA7);
    ASSERT_EQ(m.variabili.count, 2);
    ASSERT_EQ(m.nomiVariabili.count, 2);
    EXPECT_EQ(
        GetI32(std::vector<uint8_t>(BoxElementAt(m.variabili, 1), BoxElementAt(m.variabili, 1) + 60), 12), 0);
    EXPECT_EQ(
        GetI32(std::vector<uint8_t>(BoxElementAt(m.variabili, 2), BoxElementAt(m.variabili, 2) + 60), 28), 0);
    EXPECT_EQ(BoxElementData(m.variabili, 2)[0], 4);
    EXPECT_EQ(BoxElementData(m.nomiVariabili, 2)[4], 'z');
    // Read back and written again, the record is the same.
    EXPECT_EQ(Written(m), HandMadeVariablesModule());
}

// With no section to store the mask is 0 and nothing follows the name, not even zero lengths. The
// record has 30 bytes, 28 up to the name length and 2 for the one unit.
TEST(ModuleFile, EmptyVariablesModuleStoresOnlyItsHead) {
    ModuleHolder holder(kModuloVariabili);
    SetName(holder.module->nome, kLenNomeModulo, u"G");
    std::vector<uint8_t> expected;
    PutI32(expected, 2);
    PutI32(expected, 0);
    expected.insert(expected.end(), 8, 0);
    PutI32(expected, 0);
    PutI32(expected, 0);
    PutI32(expected, 2);
    expected.insert(expected.end(), {'G', 0});
    EXPECT_EQ(Written(*holder.module), expected);
}

// Without a zero unit the array has no valid end, and the writer stores length 0 instead of
// running past it. That leaves the 28 fixed bytes.
TEST(ModuleFile, FullNameArrayWithoutTerminatorIsStoredEmpty) {
    ModuleHolder holder(kModuloVariabili);
    std::fill(holder.module->nome, holder.module->nome + kLenNomeModulo, u'N');
    const std::vector<uint8_t> bytes = Written(*holder.module);
    EXPECT_EQ(GetI32(bytes, 24), 0);
    EXPECT_EQ(bytes.size(), 28u);
}

// Bits 3, 4 and 5 stand for the view, print and layer sections. Standard styles that nothing uses
// set no style bit, and reading does not put them back: the tables come back empty.
TEST(ModuleFile, DrawingWithOnlyStandardStylesWritesNoStyleSection) {
    ModuleHolder holder(kModuloDisegno);
    AddStandardStiliModulo(*holder.module);
    const std::vector<uint8_t> bytes = Written(*holder.module);
    const uint32_t mask = static_cast<uint32_t>(GetI32(bytes, 20));
    EXPECT_EQ(mask, (1u << 3) | (1u << 4) | (1u << 5));
    ModuleHolder back(kModuloDisegno);
    ASSERT_EQ(ReadInto(bytes, *back.module), 0);
    for (const StiliModulo& table : back.module->stili)
        EXPECT_EQ(table.voci.count, 0);
}

// A layer counts as worth storing when its flags, colour or name are set. The numbers -127 and 127
// are the ends of the range, so the test also covers the first and last places of the array.
TEST(ModuleFile, LayersWithHeadOrNameAreStoredAndOthersNot) {
    ModuleHolder holder(kModuloBlocco);
    RecordModulo& m = *holder.module;
    m.layerCorrente = -3;
    SetName(m.layer[IndiceLayer(-127)].nome, 64, u"solo nome");
    m.layer[IndiceLayer(0)].flags = 1;
    m.layer[IndiceLayer(127)].colore = 0x00FF00;
    m.layer[IndiceLayer(5)].numOggetti = 9; // count only: not stored
    const std::vector<uint8_t> bytes = Written(m);
    ModuleHolder back(kModuloBlocco);
    ASSERT_EQ(ReadInto(bytes, *back.module), 0);
    const RecordModulo& r = *back.module;
    EXPECT_EQ(r.layerCorrente, -3);
    EXPECT_EQ(std::u16string(r.layer[IndiceLayer(-127)].nome), u"solo nome");
    EXPECT_EQ(r.layer[IndiceLayer(0)].flags, 1);
    EXPECT_EQ(r.layer[IndiceLayer(127)].colore, 0x00FF00);
    EXPECT_EQ(r.layer[IndiceLayer(5)].numOggetti, 0);
    // Three items of 16 bytes + name, the current layer and the end mark.
    const size_t expectedLayerBytes = 4 + 3 * 16 + 18 + 4;
    // A stored layer takes 4 bytes for its number, 8 for flags and colour and 4 for the name
    // length. The nine units of the one name add 18, so the layer part has 74 bytes and the record
    // 1318.
    EXPECT_EQ(bytes.size(), 28u + 4 + 1116 + 4 + 92 + expectedLayerBytes);
}

TEST(ModuleFile, EveryKindRoundTripsByteForByte) {
    const int32_t kinds[] = {kModuloDisegno, kModuloBlocco, kModuloProcesso, kModuloProcedura,
                             kModuloVariabili};
    for (const int32_t kind : kinds) {
        ModuleHolder holder(kind);
        RecordModulo& m = *holder.module;
        FillHandMadeVariablesModule(m);
        if (kind != kModuloVariabili) {
            AddStandardStiliModulo(m);
            for (StiliModulo& table : m.stili) {
                if (table.voci.count > 0)
                    reinterpret_cast<BoxElementHead*>(BoxElementAt(table.voci, 1))->fourth = 2;
                table.testa.codiceCorrente = 1;
            }
            Reallocate(m.descrizione, 5);
            m.dimDescrizione = 5;
            std::memcpy(m.descrizione, "descr", 5);
            double values[3] = {10.0, 20.0, 0.5};
            SetVistaGRC(m.grc, values, 11);
            m.stampa[3] = 42;
            m.layer[IndiceLayer(2)].flags = 8;
        }
        const std::vector<uint8_t> first = Written(m);
        ModuleHolder back(kind);
        ASSERT_EQ(ReadInto(first, *back.module), 0) << kind;
        // Comparing two written records cannot reveal a value that the writer leaves out both
        // times. That is why the mask, the description and the print and view data are checked
        // separately below.
        EXPECT_EQ(Written(*back.module), first) << kind;
        if (kind != kModuloVariabili) {
            const uint32_t mask = static_cast<uint32_t>(GetI32(first, 20));
            // Table k of stili is stored as section 11 + k, so the loop covers the tables of all
            // these sections.
            for (int32_t section = 11; section <= 16; ++section)
                EXPECT_TRUE(mask & (1u << section)) << kind << " " << section;
            EXPECT_EQ(back.module->dimDescrizione, 5);
            EXPECT_EQ(back.module->stampa[3], 42);
            EXPECT_EQ(
                std::memcmp(back.module->grc + kGRCStoredOffset, m.grc + kGRCStoredOffset, kGRCStoredSize),
                0);
        }
        // Bit 30 is the procedure section, which must be present for these two kinds and absent
        // for the other three.
        EXPECT_EQ(((static_cast<uint32_t>(GetI32(first, 20)) >> 30) & 1u) == 1u,
                  kind == kModuloProcesso || kind == kModuloProcedura);
    }
}

// The two names differ just in case, which already counts as a clash. The new name is set in the
// module itself and not merely in the file, so the test reads it from memory after writing.
TEST(ModuleFile, ClashingVariableNamesAreMadeDifferentBeforeWriting) {
    ModuleHolder holder(kModuloVariabili);
    AddVariable(*holder.module, 1, 0, 0, u"Alfa", 4);
    AddVariable(*holder.module, 2, 0, 0, u"ALFA", 4);
    Written(*holder.module);
    const Box& names = holder.module->nomiVariabili;
    const auto name = [&names](int32_t pos) {
        const int32_t length = reinterpret_cast<const int32_t*>(BoxElementAt(names, pos))[1];
        return std::u16string(reinterpret_cast<const char16_t*>(BoxElementData(names, pos)),
                              static_cast<size_t>(length / 2));
    };
    EXPECT_NE(name(1), name(2));
    EXPECT_EQ(name(1), u"Alfa"); // the scan runs from the last name backwards
}

// Version 0 goes straight from the second value to the mask; version 1 adds the 8 bytes of
// ultimaModifica but still has no flags. Reading either with the layout of version 2 would take
// the mask for the flags.
TEST(ModuleFile, OlderVersionsLeaveMissingValuesAsCreated) {
    for (const int32_t version : {0, 1}) {
        std::vector<uint8_t> b;
        PutI32(b, version);
        PutI32(b, 1);
        if (version == 1) b.insert(b.end(), 8, 0x11);
        PutI32(b, 0);
        PutI32(b, 2);
        b.insert(b.end(), {'Q', 0});
        ModuleHolder holder(kModuloVariabili);
        // A value set beforehand that no byte of the record could supply shows that the reader
        // leaves the field alone.
        holder.module->flags = 77;
        ASSERT_EQ(ReadInto(b, *holder.module), 0) << version;
        EXPECT_EQ(holder.module->flags, 77);
        EXPECT_EQ(holder.module->inizializzazioneGlobali, 1);
        EXPECT_EQ(holder.module->ultimaModifica[0], version == 1 ? 0x11 : 0);
        EXPECT_EQ(std::u16string(holder.module->nome), u"Q");
    }
}

// The bytes of a module named module whose layer 4 is named layer, each name as stored (its byte
// count, then its units).
std::vector<uint8_t> ModuleWithNamedLayer(const std::u16string& module, const std::u16string& layer) {
    const auto put = [](std::vector<uint8_t>& b, const std::u16string& text) {
        PutI32(b, static_cast<int32_t>(2 * text.size()));
        const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
        b.insert(b.end(), bytes, bytes + 2 * text.size());
    };
    std::vector<uint8_t> b;
    PutI32(b, 2);
    PutI32(b, 0);
    b.insert(b.end(), 8, 0);
    PutI32(b, 0);
    // Layers are the only section announced. A drawing is accepted without view and print data, so
    // those sections are optional on reading.
    PutI32(b, 1 << 5);
    put(b, module);
    PutI32(b, 0);
    PutI32(b, 4);
    b.insert(b.end(), 8, 0);
    put(b, layer);
    // 1000 ends the list of layers. It cannot be mistaken for a layer, as layer numbers stop at
    // 127.
    PutI32(b, 1000);
    return b;
}

// One unit is kept for the terminator, so a layer name of 100 units is cut to 63 in its array of
// 64. ReadInto also checks that the units cut off were passed over in the file; otherwise the next
// field would be read from the middle of the name.
TEST(ModuleFile, LongNamesAreCutToTheirArrays) {
    const std::vector<uint8_t> b = ModuleWithNamedLayer(std::u16string(150, u'm'), std::u16string(100, u'L'));
    ModuleHolder holder(kModuloDisegno);
    ASSERT_EQ(ReadInto(b, *holder.module), 0);
    EXPECT_EQ(LenUCString(holder.module->nome, kLenNomeModulo), 127);
    EXPECT_EQ(LenUCString(holder.module->layer[IndiceLayer(4)].nome, 64), 63);
}

// A name longer than its array is cut between whole characters: a character of two units at the
// cut goes whole, one before it stays.
TEST(ModuleFile, LongNamesAreCutBetweenWholeCharacters) {
    const std::u16string pair = u"\U0001F600";
    // Each stored name has one unit too many. A module name of 126 + 2 units would be split at
    // 127, so the pair is dropped and 126 remain; with 125 + 2 + 1 the cut falls behind the pair,
    // and 127 remain. Layer names do the same around 63.
    const struct Case {
        const char* what;
        std::u16string module, layer;         // stored
        std::u16string moduleRead, layerRead; // read
    } cases[] = {
        {"a pair at the cut", std::u16string(126, u'm') + pair, std::u16string(62, u'L') + pair,
         std::u16string(126, u'm'), std::u16string(62, u'L')},
        {"a pair before the cut", std::u16string(125, u'm') + pair + u"x",
         std::u16string(61, u'L') + pair + u"x", std::u16string(125, u'm') + pair,
         std::u16string(61, u'L') + pair},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> b = ModuleWithNamedLayer(c.module, c.layer);
        ModuleHolder holder(kModuloDisegno);
        ASSERT_EQ(ReadInto(b, *holder.module), 0);
        EXPECT_EQ(std::u16string(holder.module->nome,
                                 static_cast<size_t>(LenUCString(holder.module->nome, kLenNomeModulo))),
                  c.moduleRead);
        EXPECT_EQ(std::u16string(holder.module->layer[IndiceLayer(4)].nome), c.layerRead);
    }
}

TEST(ModuleFile, EveryTruncationIsRefusedWithoutFatalError) {
    ModuleHolder holder(kModuloProcesso);
    FillHandMadeVariablesModule(*holder.module);
    AddStandardStiliModulo(*holder.module);
    // Gives one style a use, so that the cuts also fall inside a style section.
    reinterpret_cast<BoxElementHead*>(BoxElementAt(holder.module->stili[1].voci, 1))->fourth = 1;
    const std::vector<uint8_t> whole = Written(*holder.module);
    testsupport::FatalErrorRecorder fatal;
    // The uneven step visits lengths ending in 0, 1, 3 and 7. Cuts therefore fall inside numbers
    // as well as between them, at a fraction of the cost of trying each length.
    for (size_t cut = 0; cut < whole.size(); cut += 1 + cut % 5) {
        ModuleHolder back(kModuloProcesso);
        const std::vector<uint8_t> part(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
        const int32_t result = ReadInto(part, *back.module);
        // Which code appears depends on where the cut falls, so both are accepted; 0 would mean
        // that an incomplete record was taken as whole.
        ASSERT_TRUE(result == 14703 || result == 14702) << cut << " gave " << result;
    }
    EXPECT_TRUE(fatal.empty()) << fatal.last();
}

TEST(ModuleFile, MalformedRecordsAreRefused) {
    // Offsets into the hand-made variables record.
    constexpr size_t kMask = 20, kObjects = 39, kFirstDescriptor = 47, kVariables = 47 + 96 + 14;
    // The offsets add up from the record: 20 bytes precede the mask, and mask, name length, name
    // and the icon with its size take 19 more, giving 39 for the objects. Two sizes follow, which
    // puts the first descriptor at 47.
    struct Case {
        const char* what;
        size_t at;
        int32_t value;
        int32_t code;
    };
    // Several values miss by the least amount: a value of 13 bytes where 12 are stored, or 95
    // descriptor bytes where each takes 32. Sizes reaching past the end of the file give 14703,
    // contradictions inside the record 14702. The size close to the 32-bit limit must be refused
    // without a fatal error.
    const Case cases[] = {
        {"negative version", 0, -1, 14702},
        {"section that does not exist", kMask, (1 << 1) | (1 << 7), 14702},
        {"procedure section in a variables module", kMask, 1 << 30, 14702},
        {"name past the end", 24, 1 << 20, 14703},
        {"negative name length", 24, -2, 14702},
        {"descriptor bytes not whole", kObjects, 95, 14702},
        {"data bytes differ from the objects' lengths", kObjects + 4, 15, 14702},
        {"negative object length", kFirstDescriptor + 4, -1, 14702},
        {"duplicate object code", kFirstDescriptor + 32 + 8, 5, 14702},
        {"zero object code", kFirstDescriptor + 8, 0, 14702},
        {"name bytes not matching entries", kVariables + 8, 24, 14702},
        {"value outside the values", kVariables + 16 + 4, 13, 14702},
        {"value position zero", kVariables + 16, 0, 14702},
        {"name outside the names", kVariables + 16 + 120 + 12 + 8, 9, 14702},
        {"huge value bytes", kVariables + 4, 0x7FFFFFF0, 14703},
    };
    testsupport::FatalErrorRecorder fatal;
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = HandMadeVariablesModule();
        // One number is changed in an otherwise good record, so the code can be traced to that
        // fault alone.
        SetI32(bytes, c.at, c.value);
        ModuleHolder holder(kModuloVariabili);
        EXPECT_EQ(ReadInto(bytes, *holder.module), c.code) << c.what;
    }
    EXPECT_TRUE(fatal.empty()) << fatal.last();
}

TEST(ModuleFile, NegativeStyleUseCounterIsRefused) {
    ModuleHolder holder(kModuloDisegno);
    AddStandardStiliModulo(*holder.module);
    reinterpret_cast<BoxElementHead*>(BoxElementAt(holder.module->stili[2].voci, 1))->fourth = 3;
    std::vector<uint8_t> bytes = Written(*holder.module);
    ASSERT_EQ(static_cast<uint32_t>(GetI32(bytes, 20)) >> 11, 1u << 2); // only section 13
    // Behind the head, view, print and layer sections: four sizes, current, two scales, entry.
    const size_t entry = 28 + 4 + 1116 + 4 + 92 + 4 + 4 + 16 + 4 + 16;
    // Confirms that the computed offset, 1288 + 12 = 1300, really hits the counter set to 3 above.
    // If the layout changes, the test stops here instead of damaging some other field.
    ASSERT_EQ(GetI32(bytes, entry + 12), 3);
    SetI32(bytes, entry + 12, -1);
    testsupport::FatalErrorRecorder fatal;
    ModuleHolder back(kModuloDisegno);
    EXPECT_EQ(ReadInto(bytes, *back.module), 14702);
    EXPECT_TRUE(fatal.empty());
}

TEST(ModuleFile, FixedBlocksOfTheWrongSizeAndBadLayersAreRefused) {
    ModuleHolder holder(kModuloDisegno);
    const std::vector<uint8_t> good = Written(*holder.module);
    // view size at 28, print size at 28 + 4 + 1116, current layer behind the print block.
    const size_t view = 28, print = 28 + 4 + 1116, layer = print + 4 + 92;
    // Both sizes are off by one, and 128 and -128 lie just outside the layer range. The module
    // stores no layers, so layer + 4 is the end mark; overwriting it makes the reader see a layer
    // numbered -128.
    const std::pair<size_t, int32_t> faults[] = {{view, 1115}, {print, 93}, {layer, 128}, {layer + 4, -128}};
    testsupport::FatalErrorRecorder fatal;
    for (const auto& [at, value] : faults) {
        std::vector<uint8_t> bytes = good;
        SetI32(bytes, at, value);
        ModuleHolder back(kModuloDisegno);
        EXPECT_EQ(ReadInto(bytes, *back.module), 14702) << at;
    }
    EXPECT_TRUE(fatal.empty()) << fatal.last();
}

} // namespace module_file_test
