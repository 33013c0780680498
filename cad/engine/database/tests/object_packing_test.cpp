/*
 * Exercises the conversion of drawing objects between a working record, with its separate blocks,
 * and one packed run of bytes described by a descriptor. Build fills a record, Pack turns it into
 * bytes of the exact packed length, and the tests expand those bytes into a second record and
 * compare, or damage them first and expect a report. The bytes cannot be read alone: type, length
 * and list counts travel in the descriptor. Packing can change its source, since it drops unused
 * lists and rewrites the size word of a dimension, so a record packed twice may need repair in
 * between. Reports are caught by a FatalErrorRecorder, which has to exist before the call that is
 * expected to report.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "cad/engine/database/box.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/object_packing.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/style_record.h"
#include "testsupport/fatal_recorder.h"

namespace object_packing_test {

namespace {

// The types that Build can fill, and the set that the loops below run over. The module table test
// inserts objects in this order and later expects position pos to hold kTipi[pos - 1].
constexpr int32_t kTipi[] = {kTipoPunto,       kTipoRetta,       kTipoQSpline,    kTipoCSpline,
                             kTipoArcoCerchio, kTipoArcoEllisse, kTipoRettangolo, kTipoCerchio,
                             kTipoEllisse,     kTipoPoligono,    kTipoPolilinea,  kTipoQuota,
                             kTipoRiempimento, kTipoImmagine,    kTipoScritta,    kTipoTesto,
                             kTipoModulo,      kTipoSuperficie,  kTipoPrisma,     kTipoCilindro};

// Fields are reached by byte offset inside raw blocks, so the values go through memcpy, which
// needs neither alignment nor a matching type at the address.
void PutI32(uint8_t* p, int32_t v) {
    std::memcpy(p, &v, 4);
}
void PutR8(uint8_t* p, double v) {
    std::memcpy(p, &v, 8);
}
int32_t GetI32(const uint8_t* p) {
    int32_t v = 0;
    std::memcpy(&v, p, 4);
    return v;
}

// A default style record of the kind index k (colour .. point) written into slot.
void DefaultStyle(int32_t k, uint8_t* slot) {
    switch (k) {
    case kIndiceColore: {
        // The two colours differ in every component, so a swapped pair or a record copied only in
        // part shows up in a comparison.
        const RecordStileColore c{RGBColore(10, 20, 30), RGBColore(1, 2, 3)};
        std::memcpy(slot, &c, sizeof c);
        break;
    }
    case kIndiceLinea:
        // The record is initialised in place, so slot must lie in a block with room for the whole
        // style record of that kind.
        InitStileLinea(*reinterpret_cast<RecordStileLinea*>(slot));
        break;
    case kIndiceTesto:
        InitStileTesto(*reinterpret_cast<RecordStileTesto*>(slot));
        break;
    case kIndiceQuota:
        InitStileQuota(*reinterpret_cast<RecordStileQuota*>(slot));
        break;
    case kIndiceRiempimento:
        InitStileTratteggio(*reinterpret_cast<RecordStileTratteggio*>(slot));
        break;
    case kIndicePunto:
        InitStilePunto(*reinterpret_cast<RecordStilePunto*>(slot));
        break;
    default:
        break;
    }
}

// An object of the type with every section its type can have: a patterned prefix, own style
// records (when ownStyles) or references, characters, variable part, two ties, three parameter
// entries and three reals.
void Build(OggettoEspanso& o, int32_t tipo, bool ownStyles, int32_t fillMode = 3) {
    CreateOggettoTipo(o, tipo);
    const LayoutOggetto& layout = *LayoutTipoOggetto(tipo);
    o.codice = 17;
    o.layer = -5;
    // The pattern runs over the whole prefix, including style references and size words that lie
    // in it. It therefore has to come before the steps below, which put valid values back into
    // those fields; done later, it would leave random sizes and references.
    for (int32_t i = 0; i < layout.prefisso; ++i)
        o.fissa[i] = static_cast<uint8_t>(i * 13 + tipo);
    for (int32_t k = 0; k < 6; ++k) {
        if (layout.riferimento[k] < 0) continue;
        // A reference of 0 means that the object carries its own style record in the slot. Any
        // other code refers to a shared style, and 3 + k gives each kind a different nonzero code,
        // so mixed up references would be noticed.
        PutI32(o.fissa + layout.riferimento[k], ownStyles ? 0 : 3 + k);
        if (ownStyles) DefaultStyle(k, o.fissa + layout.slot[k]);
    }
    int32_t d = 0;
    switch (tipo) {
    case kTipoPolilinea:
        d = 40;
        break;
    case kTipoSuperficie:
        d = 12;
        break;
    case kTipoRiempimento:
        d = 24;
        break;
    case kTipoImmagine:
        // 21 is not a multiple of 4, so the sections after it start at an odd place and the packed
        // length needs rounding up.
        d = 21;
        break;
    case kTipoTesto:
        // The text has two stored blocks, so 16 is the sum of the two size words written below, 10
        // and 6.
        d = 16;
        break;
    default:
        break;
    }
    // The dimension is left out here because its variable part is made of elements and is built
    // further down. The bytes are written without growing the block, so d must stay within what
    // CreateOggettoTipo provides.
    if (layout.dimVariabile >= 0 && tipo != kTipoQuota) {
        PutI32(o.fissa + layout.dimVariabile, tipo == kTipoTesto ? 10 : d);
        if (tipo == kTipoTesto) PutI32(o.fissa + layout.dimVariabile2, 6);
        for (int32_t i = 0; i < d; ++i)
            o.variabile[i] = static_cast<uint8_t>(200 - i);
    }
    if (tipo == kTipoScritta) {
        o.fissa[kOffScrittaNumCaratteri] = 5;
        const char16_t text[5] = {u'C', u'i', u'a', u'o', u'!'};
        std::memcpy(o.fissa + kOffScrittaTesto, text, sizeof text);
    }
    if (tipo == kTipoRiempimento) {
        o.fissa[kOffRiempimentoModo] = static_cast<uint8_t>(fillMode);
        for (int32_t i = 0; i < 64; ++i)
            o.fissa[kOffRiempimentoModulo + i] = static_cast<uint8_t>(i + 1);
    }
    o.numParametri = 3;
    // The variable part of a dimension holds all the 16-byte heads first and then all the 168-byte
    // bodies. With n = 2 the heads are at 0 and 16 and the bodies at 32 and 200.
    if (tipo == kTipoQuota) {
        constexpr int32_t n = 2;
        PutI32(o.fissa + kOffQuotaNumElementi, n);
        PutI32(o.fissa + kOffQuotaDimVariabile, kDimElementoQuota * n);
        std::memset(o.variabile, 0, 64);
        // The expansion may move the block, and it takes a void pointer by reference, so the
        // address goes through a local and is stored back before any further write.
        void* cell = o.variabile;
        ExpandMemoryDouble(cell, o.dimVariabile, kDimElementoQuota * n);
        o.variabile = static_cast<uint8_t*>(cell);
        std::memset(o.variabile, 0, static_cast<size_t>(kDimElementoQuota * n));
        for (int32_t i = 0; i < n; ++i) {
            uint8_t* head = o.variabile + 16 * i;
            uint8_t* body = o.variabile + 16 * n + 168 * i;
            // Byte 9 of the head is the number of characters stored in the body from offset 40 on:
            // none for the first element, 2 for the second.
            head[9] = static_cast<uint8_t>(i == 0 ? 0 : 2);
            head[12] = 0x77; // carried unchanged
            PutR8(body, 1.0 + i);
            PutR8(body + 8, -2.0);
            // Only the second element gets a value at 32 and characters, so the two elements pack
            // to different lengths and the pieces left out can be told from those kept.
            if (i == 1) {
                PutR8(body + 32, 0.5);
                const char16_t t[2] = {u'm', u'm'};
                std::memcpy(body + 40, t, sizeof t);
            }
        }
        // A dimension needs a parameter count that agrees with its elements, here 3 * 2 + 6 = 12.
        // With another count packing refuses the record, as a later test shows.
        o.numParametri = 3 * n + 6;
    }
    // Two ties take 48 bytes. Marking the first word and the last byte shows whether the section
    // is carried from end to end.
    PutI32(o.legami, 99);
    o.legami[47] = 0xEE;
    o.numLegami = 2;
    void* cell = o.parametri;
    ExpandMemoryDouble(cell, o.dimParametri, kDimParametro * o.numParametri);
    o.parametri = static_cast<int32_t*>(cell);
    // Entries past the three filled below, which a dimension has, must read as unused, so the
    // whole grown list is cleared first.
    std::memset(o.parametri, 0, static_cast<size_t>(kDimParametro * o.numParametri));
    // Three entries of three words. The middle one starts with 0 and so counts as unused, although
    // its other words are 9; packing is expected to lose those.
    const int32_t entries[9] = {5, 0, 0, 0, 9, 9, 5, 4, 7};
    std::memcpy(o.parametri, entries, sizeof entries);
    // One nonzero value at the end is enough to keep the whole list; with three zeros it would be
    // dropped.
    o.reali[0] = 0;
    o.reali[1] = 0;
    o.reali[2] = 1.5;
    o.numReali = 3;
}

// Packs through a small block that ComprimiOggetto may replace by a larger one, then copies out
// exactly d.lunghezza bytes, so that a read past the end leaves the vector. A refused record
// packed with a zeroed descriptor gives an empty vector, which the damage test relies on.
std::vector<uint8_t> Pack(OggettoEspanso& o, DescrittoreOggetto& d) {
    uint8_t* block = nullptr;
    Allocate(block, 64);
    ComprimiOggetto(o, d, block);
    std::vector<uint8_t> bytes(block, block + d.lunghezza);
    Deallocate(block);
    return bytes;
}

TEST(ObjectPacking, EveryTypeRoundTripsToTheSameBytes) {
    for (const bool own : {false, true}) {
        for (const int32_t tipo : kTipi) {
            SCOPED_TRACE(testing::Message() << tipo << (own ? " own styles" : " references"));
            testsupport::FatalErrorRecorder recorder;
            OggettoEspanso source, copy;
            Build(source, tipo, own);
            CreateOggetto(copy);
            DescrittoreOggetto d{};
            const std::vector<uint8_t> first = Pack(source, d);
            EXPECT_EQ(d.lunghezza % 4, 0);
            EXPECT_EQ(d.codice, 17);
            EXPECT_EQ(d.tipo, tipo);
            EXPECT_EQ(d.layer, -5);
            EXPECT_EQ(d.numLegami, 2);
            EXPECT_EQ(d.numReali, 3);
            // The first 56 bytes are the head in front of the prefix, and packing leaves them all
            // zero.
            EXPECT_TRUE(std::all_of(first.begin(), first.begin() + 56, [](uint8_t b) { return b == 0; }));
            std::vector<uint8_t> exact(first); // a read past the data shows under the address checker
            EspandiOggetto(copy, exact.data(), d);
            ASSERT_TRUE(recorder.empty()) << recorder.last();
            EXPECT_EQ(copy.tipo, tipo);
            EXPECT_EQ(copy.codice, 17);
            const LayoutOggetto& layout = *LayoutTipoOggetto(tipo);
            ASSERT_GE(copy.dimFissa, layout.dimFissa);
            EXPECT_EQ(std::memcmp(copy.fissa, source.fissa, 96), 0);
            // Slots are compared only where the object carries its own style; with a reference
            // nothing is packed for the slot. Eight bytes are the whole colour record but just the
            // start of the longer styles, whose remainder is covered by packing again below.
            for (int32_t k = 0; k < 6; ++k) {
                if (!own || layout.riferimento[k] < 0) continue;
                EXPECT_EQ(std::memcmp(copy.fissa + layout.slot[k], source.fissa + layout.slot[k], 8), 0) << k;
            }
            EXPECT_EQ(std::memcmp(copy.legami, source.legami, 48), 0);
            // The middle entry comes back as three zeros: its first word was 0, so the words 9, 9
            // were not stored.
            const int32_t entries[9] = {5, 0, 0, 0, 0, 0, 5, 4, 7};
            EXPECT_EQ(std::memcmp(copy.parametri, entries, sizeof entries), 0);
            EXPECT_EQ(copy.reali[2], 1.5);
            DescrittoreOggetto d2{};
            // Packing the expanded copy must give the first bytes again, which also covers the
            // sections that were not compared field by field.
            const std::vector<uint8_t> second = Pack(copy, d2);
            EXPECT_EQ(first, second);
            TerminateOggetto(source);
            TerminateOggetto(copy);
        }
    }
}

TEST(ObjectPacking, PackedObjectsLiveInTheModuleObjectTable) {
    Box box;
    CreateBox(box, kBoxOggetti);
    for (const int32_t tipo : kTipi) {
        OggettoEspanso o;
        Build(o, tipo, tipo % 2 == 0);
        // Box positions start at 1, so the code given here equals the position the object will
        // have, and the reading loop can check one against the other.
        o.codice = box.count + 1;
        DescrittoreOggetto d{};
        const std::vector<uint8_t> bytes = Pack(o, d);
        BoxElementIns(box, box.count + 1, &d, bytes.data());
        TerminateOggetto(o);
    }
    OggettoEspanso o;
    CreateOggetto(o); // one record reused for every object
    testsupport::FatalErrorRecorder recorder;
    for (int32_t pos = 1; pos <= box.count; ++pos) {
        DescrittoreOggetto d;
        // The descriptor is the front part of the box element and is copied out before use; the
        // packed bytes are found separately through BoxElementData.
        std::memcpy(&d, BoxElementAt(box, pos), sizeof d);
        EspandiOggetto(o, BoxElementData(box, pos), d);
        EXPECT_EQ(o.tipo, kTipi[pos - 1]);
        EXPECT_EQ(o.codice, pos);
        EXPECT_EQ(o.numLegami, 2);
    }
    EXPECT_TRUE(recorder.empty());
    TerminateOggetto(o);
    TerminateBox(box);
}

TEST(ObjectPacking, LineWithReferencesPacksToPrefixOnly) {
    OggettoEspanso o;
    CreateOggettoTipo(o, kTipoRetta);
    // Both references are nonzero, so no style record follows the prefix: 56 bytes of head and 136
    // of prefix give 192.
    PutI32(o.fissa + 128, 7);
    PutI32(o.fissa + 132, 3);
    DescrittoreOggetto d{};
    // The position belongs to the caller. Packing fills in the other fields but must leave this
    // one as it finds it.
    d.posizione = 42;
    EXPECT_EQ(Pack(o, d).size(), 192u);
    EXPECT_EQ(d.lunghezza, 192);
    EXPECT_EQ(d.posizione, 42);
    EXPECT_EQ(d.numLegami + d.numParametri + d.numReali, 0);

    // Setting the colour reference to 0 makes the object own its colour, and the 8-byte record
    // from the slot at 136 is added: 192 + 8 = 200.
    PutI32(o.fissa + 128, 0);
    const RecordStileColore colour{0x123456, 0x654321};
    std::memcpy(o.fissa + 136, &colour, 8);
    const std::vector<uint8_t> bytes = Pack(o, d);
    EXPECT_EQ(d.lunghezza, 200);
    OggettoEspanso back;
    CreateOggetto(back);
    EspandiOggetto(back, bytes.data(), d);
    EXPECT_EQ(std::memcmp(back.fissa + 136, &colour, 8), 0);
    TerminateOggetto(back);
    TerminateOggetto(o);
}

TEST(ObjectPacking, ParameterEntriesKeepOnlyTheirUsedWords) {
    OggettoEspanso o;
    CreateOggettoTipo(o, kTipoRetta);
    PutI32(o.fissa + 128, 1);
    PutI32(o.fissa + 132, 1);
    // The entries are {5, 0, 0}, {0, 9, 9} and {5, 11, 7}. Trailing zero words are not stored, and
    // an entry whose first word is 0 stores nothing, so the used lengths are 1, 0 and 3.
    const int32_t entries[9] = {5, 0, 0, 0, 9, 9, 5, 11, 7};
    std::memcpy(o.parametri, entries, sizeof entries);
    o.numParametri = 3;
    DescrittoreOggetto d{};
    const std::vector<uint8_t> bytes = Pack(o, d);
    // With no own styles and no ties, the parameters follow the prefix directly. One length byte
    // per entry comes first, padded from 3 to 4 bytes, and then the used words one after another.
    const uint8_t* p = bytes.data() + 56 + 136;
    EXPECT_EQ(p[0], 1);
    EXPECT_EQ(p[1], 0);
    EXPECT_EQ(p[2], 3);
    EXPECT_EQ(p[3], 0);
    const int32_t words[4] = {5, 5, 11, 7};
    EXPECT_EQ(std::memcmp(p + 4, words, sizeof words), 0);
    // Four bytes of lengths and four words of 4 bytes: 192 + 4 + 16 = 212.
    EXPECT_EQ(d.lunghezza, 56 + 136 + 4 + 16);

    // All first words 0: the list is dropped in the record and the descriptor.
    const int32_t unused[6] = {0, 4, 4, 0, 0, 1};
    std::memcpy(o.parametri, unused, sizeof unused);
    o.numParametri = 2;
    Pack(o, d);
    EXPECT_EQ(d.numParametri, 0);
    EXPECT_EQ(o.numParametri, 0);
    TerminateOggetto(o);
}

TEST(ObjectPacking, RealListOfZerosIsDroppedButOneValueKeepsItWhole) {
    OggettoEspanso o;
    CreateOggettoTipo(o, kTipoCerchio);
    PutI32(o.fissa + 112, 1);
    PutI32(o.fissa + 116, 1);
    // The reals of the new object are still 0, so the list counts as empty in spite of its count
    // of 3, and the length stays at 56 + 120 = 176.
    o.numReali = 3;
    DescrittoreOggetto d{};
    Pack(o, d);
    EXPECT_EQ(d.numReali, 0);
    EXPECT_EQ(d.lunghezza, 176);
    // The count is given again before the second packing. The two leading zeros are now stored as
    // well, because positions in the list would shift without them: 3 * 8 = 24 bytes more.
    o.numReali = 3;
    o.reali[2] = 1.5;
    Pack(o, d);
    EXPECT_EQ(d.numReali, 3);
    EXPECT_EQ(d.lunghezza, 176 + 24);
    TerminateOggetto(o);
}

TEST(ObjectPacking, LabelCarriesItsCharactersAfterTheOwnStyles) {
    OggettoEspanso o;
    Build(o, kTipoScritta, true);
    o.numLegami = o.numParametri = o.numReali = 0;
    // The own styles are the 8-byte colour and the text style, which is packed at a length that
    // depends on its contents. The start of the characters therefore has to be calculated.
    const int32_t styles = 8 + LunghezzaStileTesto(*reinterpret_cast<RecordStileTesto*>(o.fissa + 128));
    const int32_t at = 56 + 120 + styles;
    DescrittoreOggetto d{};
    const std::vector<uint8_t> bytes = Pack(o, d);
    // Five characters of 2 bytes make 10, and the total is rounded up to a multiple of 4.
    EXPECT_EQ(d.lunghezza, (at + 10 + 3) / 4 * 4);
    EXPECT_EQ(std::memcmp(bytes.data() + at, o.fissa + kOffScrittaTesto, 10), 0);
    o.fissa[kOffScrittaNumCaratteri] = 0;
    Pack(o, d);
    EXPECT_EQ(d.lunghezza, (at + 3) / 4 * 4);
    TerminateOggetto(o);
}

TEST(ObjectPacking, DimensionElementsKeepOnlyNonZeroPieces) {
    OggettoEspanso o;
    Build(o, kTipoQuota, false);
    DescrittoreOggetto d{};
    const std::vector<uint8_t> bytes = Pack(o, d);
    // The first element keeps only its 16 bytes of point data. The second adds 8 bytes for the
    // value at 32 and 4 for its two characters, which makes 28; byte 8 of each head records which
    // optional pieces are present.
    const uint8_t* heads = bytes.data() + 56 + 128;
    EXPECT_EQ(heads[8], 0);
    EXPECT_EQ(GetI32(heads + 4), 16);
    EXPECT_EQ(heads[16 + 8], 6);
    EXPECT_EQ(GetI32(heads + 16 + 4), 28);
    // Packing compacts the elements to 32 + 16 + 28 = 76 bytes and writes that size into the
    // source record, while the packed prefix keeps the expanded size. The source needs its size
    // word put back before it can be packed again.
    EXPECT_EQ(GetI32(o.fissa + kOffQuotaDimVariabile), 32 + 16 + 28);
    EXPECT_EQ(GetI32(bytes.data() + 56 + kOffQuotaDimVariabile), 2 * kDimElementoQuota); // prefix as it was

    OggettoEspanso back;
    CreateOggetto(back);
    // A reused block with stale bytes: pieces left out must still read as 0.
    void* grown = back.variabile;
    ExpandMemoryEx(grown, back.dimVariabile, 512);
    back.variabile = static_cast<uint8_t*>(grown);
    back.variabile[200] = 0xAB;
    EspandiOggetto(back, bytes.data(), d);
    EXPECT_EQ(GetI32(back.fissa + kOffQuotaDimVariabile), 2 * kDimElementoQuota);
    EXPECT_EQ(GetI32(back.variabile + 4), 168);
    EXPECT_EQ(GetI32(back.variabile + 16 + 4), 168);
    EXPECT_EQ(back.variabile[12], 0x77);
    EXPECT_EQ(back.variabile[200], 0);
    // Both bodies are compared over their full 168 bytes, so the pieces that were not stored are
    // checked to be 0 as well.
    EXPECT_EQ(std::memcmp(back.variabile + 32, o.variabile + 32, 2 * 168), 0);
    TerminateOggetto(back);

    // A dimension whose parameter count does not match its elements.
    testsupport::FatalErrorRecorder recorder;
    // Two elements call for 12 parameter entries, so 5 is refused, with a report name of its own.
    o.numParametri = 5;
    o.parametri[0] = 1;
    uint8_t* block = nullptr;
    Allocate(block, 64);
    ComprimiOggetto(o, d, block);
    EXPECT_EQ(recorder.last(), "ComprimiOggetto_Parametri");
    Deallocate(block);
    TerminateOggetto(o);
}

TEST(ObjectPacking, FillModeDataIsCarriedAndOldDataStaysReadable) {
    for (const int32_t mode : {3, 4}) {
        OggettoEspanso o, back;
        Build(o, kTipoRiempimento, false, mode);
        CreateOggetto(back);
        DescrittoreOggetto d{};
        std::vector<uint8_t> bytes = Pack(o, d);
        EspandiOggetto(back, bytes.data(), d);
        // Mode 3 stores the two words of a module reference, mode 4 a block of 56 bytes.
        const int32_t n = mode == 3 ? 8 : 56;
        const int32_t at = mode == 3 ? kOffRiempimentoModulo : kOffRiempimentoSfumatura;
        EXPECT_EQ(std::memcmp(back.fissa + at, o.fissa + at, static_cast<size_t>(n)), 0);
        // Data packed without the mode section: the section is simply absent.
        d.lunghezza -= n;
        std::memset(back.fissa + at, 0, static_cast<size_t>(n));
        testsupport::FatalErrorRecorder recorder;
        EspandiOggetto(back, bytes.data(), d);
        EXPECT_TRUE(recorder.empty());
        EXPECT_EQ(back.fissa[at], 0);
        TerminateOggetto(o);
        TerminateOggetto(back);
    }
}

TEST(ObjectPacking, UnknownTypeIsReportedInBothDirections) {
    testsupport::FatalErrorRecorder recorder;
    OggettoEspanso o;
    CreateOggetto(o);
    o.tipo = 200100;
    uint8_t* block = nullptr;
    Allocate(block, 64);
    uint8_t* before = block;
    int32_t length = 64;
    EspandiComprimiOggetto(o, block, length, kDirezioneComprimi);
    EXPECT_EQ(recorder.last(), "EspandiComprimiOggetto");
    // The type is checked before the block is touched, so the caller still owns the same block and
    // can release it.
    EXPECT_EQ(block, before);
    recorder.clear();
    EspandiComprimiOggetto(o, block, length, kDirezioneEspandi);
    EXPECT_EQ(recorder.last(), "EspandiComprimiOggetto");
    Deallocate(block);
    TerminateOggetto(o);
}

// Packed data from outside: every truncation and wrong size word is refused without a read or
// write outside the data (the address checker watches the exact-size copies).
TEST(ObjectPacking, TruncatedDataIsRefusedWithinItsBytes) {
    for (const int32_t tipo : kTipi) {
        OggettoEspanso o, back;
        // Fill mode 1 is used because modes 3 and 4 end in a section that may be absent: a cut
        // exactly in front of it would be accepted, and the loop expects every cut to be refused.
        Build(o, tipo, true, 1);
        CreateOggetto(back);
        DescrittoreOggetto d{};
        const std::vector<uint8_t> bytes = Pack(o, d);
        // Up to 3 bytes at the end may be padding, and losing only those need not be noticed. The
        // longest cut tried is 4 bytes short, which always loses contents.
        for (int32_t length = 0; length < d.lunghezza - 3; ++length) {
            testsupport::FatalErrorRecorder recorder;
            std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + length);
            DescrittoreOggetto dc = d;
            dc.lunghezza = length;
            EspandiOggetto(back, cut.data(), dc);
            EXPECT_EQ(recorder.last(), "EspandiComprimiOggetto") << tipo << " cut at " << length;
            // A refused expansion leaves all three lists empty, so nothing from the previous
            // object or from a half-read one can be taken for a result.
            EXPECT_EQ(back.numLegami + back.numParametri + back.numReali, 0);
        }
        TerminateOggetto(o);
        TerminateOggetto(back);
    }
}

TEST(ObjectPacking, WrongSizeWordsAndCountsAreRefused) {
    struct Case {
        int32_t tipo, offset, value;
    };
    // The offsets are those of size or count words in the prefix. Negative values test the lower
    // limit and the large ones test overflow: 0x10000000 elements with heads of 16 bytes make
    // 2^32, which is 0 in 32 bits and would pass a careless check. The 100000 is an ordinary
    // number that simply exceeds the data.
    const Case cases[] = {{kTipoPolilinea, 100, 0x7FFFFFFF},
                          {kTipoPolilinea, 100, -8},
                          {kTipoTesto, 124, -1},
                          {kTipoTesto, 120, 0x7FFFFFF0},
                          {kTipoImmagine, 184, 1 << 30},
                          {kTipoQuota, kOffQuotaNumElementi, 0x10000000},
                          {kTipoQuota, kOffQuotaNumElementi, -1},
                          {kTipoSuperficie, 104, 100000}};
    for (const Case& c : cases) {
        OggettoEspanso o, back;
        Build(o, c.tipo, false);
        CreateOggetto(back);
        DescrittoreOggetto d{};
        std::vector<uint8_t> bytes = Pack(o, d);
        PutI32(bytes.data() + 56 + c.offset, c.value);
        testsupport::FatalErrorRecorder recorder;
        EspandiOggetto(back, bytes.data(), d);
        EXPECT_FALSE(recorder.empty()) << c.tipo << " at " << c.offset;
        TerminateOggetto(o);
        TerminateOggetto(back);
    }
    OggettoEspanso o, back;
    Build(o, kTipoRetta, false);
    CreateOggetto(back);
    DescrittoreOggetto d{};
    std::vector<uint8_t> bytes = Pack(o, d);
    // The counts come from the descriptor, not from the bytes, and need the same care: 1 << 28
    // reals of 8 bytes are 2^31, which is negative in 32 bits.
    for (const int32_t count : {-1, 1 << 28, 0x7FFFFFFF}) {
        testsupport::FatalErrorRecorder recorder;
        DescrittoreOggetto bad = d;
        bad.numLegami = count;
        EspandiOggetto(back, bytes.data(), bad);
        EXPECT_EQ(recorder.last(), "EspandiComprimiOggetto");
        bad = d;
        bad.numReali = count;
        EspandiOggetto(back, bytes.data(), bad);
        // Two expansions ran under this recorder, and each must report exactly once.
        EXPECT_EQ(recorder.names().size(), 2u);
    }
    TerminateOggetto(o);
    TerminateOggetto(back);
}

// A dimension stored without points (size word 0) and without parameters, whose point count was
// then damaged: no list follows to hold the points, so the count is refused on expansion. The
// same dimension with its count left at 0 expands.
TEST(ObjectPacking, DimensionCountWithoutStoredPointsIsRefused) {
    for (const int32_t count : {0, 1, 256, -1}) {
        OggettoEspanso o, back;
        Build(o, kTipoQuota, false);
        PutI32(o.fissa + kOffQuotaNumElementi, 0);
        PutI32(o.fissa + kOffQuotaDimVariabile, 0);
        o.numParametri = 0;
        CreateOggetto(back);
        DescrittoreOggetto d{};
        std::vector<uint8_t> bytes = Pack(o, d);
        // Only the packed count is changed. The size word and the descriptor still describe a
        // dimension without elements, so the count alone disagrees.
        PutI32(bytes.data() + kDimTestaOggetto + kOffQuotaNumElementi, count);
        testsupport::FatalErrorRecorder recorder;
        EspandiOggetto(back, bytes.data(), d);
        if (count == 0) {
            EXPECT_TRUE(recorder.empty()) << recorder.last();
        } else {
            EXPECT_EQ(recorder.last(), "EspandiComprimiOggetto") << count;
        }
        TerminateOggetto(o);
        TerminateOggetto(back);
    }
}

TEST(ObjectPacking, DamagedDataNeverReachesOutsideItsBlock) {
    // The fixed seed repeats the same damage in every run, so a failing type and trial can be
    // reproduced.
    std::mt19937 random(1234);
    int read = 0, refused = 0;
    OggettoEspanso back;
    CreateOggetto(back);
    for (const int32_t tipo : kTipi) {
        OggettoEspanso o;
        Build(o, tipo, true);
        DescrittoreOggetto d{};
        const std::vector<uint8_t> bytes = Pack(o, d);
        for (int32_t trial = 0; trial < 200; ++trial) {
            std::vector<uint8_t> damaged(bytes);
            for (int32_t k = 0; k < 4; ++k)
                damaged[random() % damaged.size()] = static_cast<uint8_t>(random());
            SCOPED_TRACE(testing::Message() << "type " << tipo << ", trial " << trial);
            testsupport::FatalErrorRecorder recorder;
            EspandiOggetto(back, damaged.data(), d);
            // Data refused with a report is not used. What was read is packed again within the
            // record's blocks, or refused with a report (a dimension whose damaged point count
            // no longer matches its parameters); once packed it expands without a report, and
            // that packs to the same bytes.
            if (!recorder.empty()) {
                ++refused;
                continue;
            }
            // The zeroed descriptor matters: a refused packing leaves its length at 0, which gives
            // the empty vector tested below.
            DescrittoreOggetto again{};
            const std::vector<uint8_t> packed = Pack(back, again);
            if (packed.empty()) {
                EXPECT_FALSE(recorder.empty()) << "a record that is not packed is reported";
                ++refused;
                continue;
            }
            ASSERT_GE(again.lunghezza, kDimTestaOggetto);
            EXPECT_EQ(again.lunghezza % 4, 0);
            // From here on a report can only come from expanding what was just packed.
            recorder.clear();
            OggettoEspanso reread;
            CreateOggetto(reread);
            EspandiOggetto(reread, packed.data(), again);
            EXPECT_TRUE(recorder.empty()) << recorder.last();
            DescrittoreOggetto third{};
            EXPECT_EQ(Pack(reread, third), packed);
            TerminateOggetto(reread);
            ++read;
        }
        TerminateOggetto(o);
    }
    TerminateOggetto(back);
    // The damage both passes unnoticed (bytes of the contents) and is refused (sizes and counts).
    EXPECT_GT(read, 0);
    EXPECT_GT(refused, 0);
}

TEST(ObjectPacking, RecordWhoseSizeWordExceedsItsBlockIsNotPacked) {
    testsupport::FatalErrorRecorder recorder;
    OggettoEspanso o;
    Build(o, kTipoPolilinea, false);
    // One byte more than the block holds is the smallest size that would make packing read outside
    // it.
    PutI32(o.fissa + 100, o.dimVariabile + 1);
    uint8_t* block = nullptr;
    Allocate(block, 64);
    uint8_t* before = block;
    DescrittoreOggetto d{};
    ComprimiOggetto(o, d, block);
    EXPECT_EQ(recorder.last(), "EspandiComprimiOggetto");
    EXPECT_EQ(block, before);
    EXPECT_EQ(d.lunghezza, 0);
    Deallocate(block);
    TerminateOggetto(o);
}

TEST(ObjectPacking, ReusedBufferGivesTheSameBytesAsANewBlock) {
    // The buffer starts as null with capacity 0, grows when an object needs more, and keeps the
    // bytes of the previous type. Padding and the head must therefore be written each time, not
    // assumed to be 0.
    uint8_t* buffer = nullptr;
    int32_t capacity = 0;
    for (const int32_t tipo : kTipi) {
        OggettoEspanso o;
        Build(o, tipo, true);
        DescrittoreOggetto d1{}, d2{};
        const std::vector<uint8_t> fresh = Pack(o, d1);
        if (tipo == kTipoQuota)
            PutI32(o.fissa + kOffQuotaDimVariabile, 2 * kDimElementoQuota); // packing rewrote it
        ComprimiOggettoBuffer(o, d2, buffer, capacity);
        // The lengths have to agree before the bytes are compared, since the comparison runs over
        // the length of the fresh copy.
        ASSERT_EQ(d1.lunghezza, d2.lunghezza);
        EXPECT_EQ(std::memcmp(fresh.data(), buffer, fresh.size()), 0) << tipo;
        TerminateOggetto(o);
    }
    Deallocate(buffer);
}

} // namespace

namespace {

// Once a working record and a packing buffer have grown to the largest object, packing and
// expanding any object again obtains no block: every address stays where it was.
TEST(ObjectPacking, RepeatedConversionsReuseTheGrownBlocks) {
    std::vector<OggettoEspanso> objects(std::size(kTipi));
    for (size_t i = 0; i < objects.size(); ++i)
        Build(objects[i], kTipi[i], i % 2 == 0);
    OggettoEspanso working;
    CreateOggetto(working);
    uint8_t* buffer = nullptr;
    int32_t capacity = 0;
    auto pass = [&] {
        for (OggettoEspanso& o : objects) {
            // Each packing leaves the compacted size in the dimension, so the expanded size is put
            // back before every pass; without it the second pass would pack a different record.
            if (o.tipo == kTipoQuota) PutI32(o.fissa + kOffQuotaDimVariabile, 2 * kDimElementoQuota);
            DescrittoreOggetto d{};
            ComprimiOggettoBuffer(o, d, buffer, capacity);
            EspandiOggetto(working, buffer, d);
        }
    };
    // The first pass meets the largest object of each section and does all the growing. The
    // addresses are taken only after it.
    pass();
    const void* before[6] = {buffer,         working.fissa,     working.variabile,
                             working.legami, working.parametri, working.reali};
    pass();
    pass();
    const void* after[6] = {buffer,         working.fissa,     working.variabile,
                            working.legami, working.parametri, working.reali};
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_EQ(before[i], after[i]) << i;
    Deallocate(buffer);
    TerminateOggetto(working);
    for (OggettoEspanso& o : objects)
        TerminateOggetto(o);
}

TEST(ObjectPacking, ConversionByDirectionExpandsPacksOrDoesNothing) {
    OggettoEspanso o, back;
    Build(o, kTipoArcoCerchio, true);
    CreateOggetto(back);
    uint8_t* block = nullptr;
    Allocate(block, 64);
    int32_t length = 0;
    EspandiComprimiOggetto(o, block, length, kDirezioneComprimi);
    EXPECT_GT(length, 56 + 136);
    // This call gets no descriptor. When expanding it takes the type and the three counts from the
    // record itself, so they must be set beforehand.
    back.tipo = o.tipo;
    back.numLegami = o.numLegami;
    back.numParametri = o.numParametri;
    back.numReali = o.numReali;
    EspandiComprimiOggetto(back, block, length, kDirezioneEspandi);
    EXPECT_EQ(std::memcmp(back.fissa, o.fissa, 176), 0);
    uint8_t* same = block;
    const int32_t kept = length;
    // Direction 0 is neither packing nor expanding, and both the block and the length must stay as
    // they are.
    EspandiComprimiOggetto(o, block, length, 0);
    EXPECT_EQ(block, same);
    EXPECT_EQ(length, kept);
    Deallocate(block);
    TerminateOggetto(o);
    TerminateOggetto(back);
}

} // namespace

} // namespace object_packing_test
