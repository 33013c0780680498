/*
 * Tests writing, reading and merging style files. A file is a 64-byte header followed by the
 * sections it announces, a name and a table. WriteFileStili makes it from a FileStili,
 * ReadFileStili checks it and fills another, and IncorporaFileStili adds the result to a module's
 * table. The tests build tables by hand and pass them through a TempFile, then compare what comes
 * back, or alter bytes at known offsets and seal the header again so that the checks on the body
 * are reached. A refusal shows as a nonzero status and one message, not as a fatal error.
 */
#include "cad/engine/database/style_files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "cad/engine/database/box.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/file_header.h"
#include "cad/engine/database/fuzz/style_file_fuzz.h"
#include "cad/engine/database/style_record.h"
#include "cad/engine/database/tests/document_file_test_support.h"
#include "testsupport/fatal_recorder.h"
#include "testsupport/fuzz_inputs.h"

namespace style_files_test {

using filetest::GetI32;
using filetest::MessageObserver;
using filetest::SetI32;
using filetest::TempFile;

namespace {

// Colour records are stored as they are, 8 bytes long, so no compression step is needed as it is
// in Text.
std::vector<uint8_t> Colour(int32_t c1, int32_t c2) {
    RecordStileColore r{c1, c2};
    std::vector<uint8_t> b(sizeof r);
    std::memcpy(b.data(), &r, sizeof r);
    return b;
}

std::vector<uint8_t> Text(int32_t nameUnits) {
    // Starts from a full-size record because ComprimiStile shortens it in place; length then says
    // how many bytes at the front count. The font name gives the records different sizes, and the
    // tests use 0 to 31 units.
    StileEspanso work;
    auto& r = *reinterpret_cast<RecordStileTesto*>(work.byte);
    InitStileTesto(r);
    r.NN = static_cast<int8_t>(nameUnits);
    for (int32_t i = 0; i < nameUnits; ++i)
        r.NF[i] = static_cast<char16_t>(u'a' + i);
    int32_t length = 0;
    ComprimiStile(work.byte, length, kStileTesto);
    return std::vector<uint8_t>(work.byte, work.byte + length);
}

// Appends one style to both boxes. Code and counter are stored as given, with no new code assigned
// and no look for a name already present, so a test decides exactly what the table holds.
void Add(StiliModulo& table, int32_t code, int32_t counter, const std::vector<uint8_t>& record,
         const std::u16string& name) {
    // Taken before the first insertion, which raises voci.count; the name must go in at the same
    // position as its record.
    const int32_t pos = table.voci.count + 1;
    BoxElementHead head{0, static_cast<int32_t>(record.size()), code, counter};
    BoxElementIns(table.voci, pos, &head, record.data());
    DescrittoreNomeStile d{0, static_cast<int32_t>(2 * name.size())};
    BoxElementIns(table.nomi, pos, &d, name.data());
}

std::u16string Name(const StiliModulo& table, int32_t pos) {
    const auto* d = reinterpret_cast<const DescrittoreNomeStile*>(BoxElement(table.nomi, pos, 8));
    const auto* units = reinterpret_cast<const char16_t*>(BoxElementData(table.nomi, pos));
    return std::u16string(units, units + d->dataSize / 2);
}
const BoxElementHead& Head(const StiliModulo& table, int32_t pos) {
    return *reinterpret_cast<const BoxElementHead*>(BoxElement(table.voci, pos, 16));
}

// A record for the kind, made by CreateFileStili, freed at the end of the test.
struct Record {
    // Releasing in the destructor also covers a failed ASSERT, which returns from the test early.
    explicit Record(int32_t kind) { CreateFileStili(r, kind); }
    ~Record() { TerminateFileStili(r); }
    FileStili r;
};

TEST(StyleFiles, ExtensionsAndFiltersFollowTheKind) {
    EXPECT_STREQ(EstensioneFileStili(kStileColore), ".gsc");
    EXPECT_STREQ(EstensioneFileStili(kStilePunto), ".gsp");
    EXPECT_STREQ(FiltroFileStili(kStileQuota), "Stili di quota (*.gsq) ");
    EXPECT_EQ(EstensioneFileStili(20107), nullptr);
}

TEST(StyleFiles, OnlyStandardColoursWriteABareHeader) {
    Record rec(kStileColore);
    // Codes 1 and 2 belong to standard colours and their counters are 0, so writing drops both and
    // no section is left.
    Add(rec.r.tabella, 1, 0, Colour(0, 0), u"Nero");
    Add(rec.r.tabella, 2, 0, Colour(255, 255), u"Rosso");
    TempFile file;
    WriteFileStili(file.handle(), rec.r, 1);
    const std::vector<uint8_t> bytes = file.Bytes();
    ASSERT_EQ(bytes.size(), 64u);
    // Header cells used throughout these tests: the kind at byte 12, the section bits at 48, the
    // file length at 52 and the checksum at 60.
    EXPECT_EQ(GetI32(bytes, 12), kStileColore);
    EXPECT_EQ(GetI32(bytes, 48), 0);
    EXPECT_EQ(GetI32(bytes, 52), 64);
    std::vector<uint8_t> zeroed = bytes;
    // The checksum is computed with its own cell taken as zero, so the cell must be cleared before
    // computing it again.
    SetI32(zeroed, 60, 0);
    EXPECT_EQ(GetI32(bytes, 60), NumberCRC(zeroed.data(), 64));
}

TEST(StyleFiles, WrittenTableIsCompactedAndNamesMadeUniqueFromTheLastEntry) {
    Record rec(kStileColore);
    FileStili& r = rec.r;
    std::memcpy(r.nome, u"Mie", 6);
    Add(r.tabella, 21, 3, Colour(1, 2), u"A");
    Add(r.tabella, 22, 0, Colour(3, 4), u"a");
    Add(r.tabella, 30, 1, Colour(5, 6), u"B");
    BoxElementDel(r.tabella.voci, 3); // leave a gap in the heap
    BoxElementDel(r.tabella.nomi, 3);
    Add(r.tabella, 31, 1, Colour(7, 8), u"C");
    TempFile file;
    WriteFileStili(file.handle(), r, 1);
    const std::vector<uint8_t> b = file.Bytes();
    // Two sections are announced, the name and the colour table: 1 + 2048 = 2049.
    EXPECT_EQ(GetI32(b, 48), (1 << 0) | (1 << 11));
    EXPECT_EQ(GetI32(b, 52), static_cast<int32_t>(b.size()));
    EXPECT_EQ(GetI32(b, 64), 6);
    // Header 64, length word 4 and name 6 put the table section at byte 74.
    const size_t t = 64 + 4 + 6;
    EXPECT_EQ(GetI32(b, t), 48);     // three entries
    EXPECT_EQ(GetI32(b, t + 4), 24); // three 8-byte colour records
    // Each 16-byte entry begins with the 1-based start of its record. Packed 8-byte records start
    // at 1, 9 and 17, and a hole left by the deleted entry would show as a larger last value.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(GetI32(b, t + 36 + 16 * i), 1 + 8 * i);

    Record back(kStileColore);
    MessageObserver messages;
    int32_t status = -1;
    ReadFileStili(file.handle(), back.r, status);
    ASSERT_EQ(status, 0);
    EXPECT_TRUE(messages.texts().empty());
    EXPECT_EQ(std::u16string(back.r.nome), u"Mie");
    ASSERT_EQ(back.r.tabella.voci.count, 3);
    EXPECT_NE(Name(back.r.tabella, 1), Name(back.r.tabella, 2)); // "A" and "a" no longer clash
    // Names are compared without regard to case and settled from the end, so the first entry keeps
    // A and the second one gets another name.
    EXPECT_EQ(Name(back.r.tabella, 1), u"A");
    EXPECT_EQ(Head(back.r.tabella, 1).fourth, 3);
    EXPECT_EQ(Head(back.r.tabella, 3).code, 31);
}

TEST(StyleFiles, TextRecordsOfEveryLengthComeBackWhole) {
    Record rec(kStileTesto);
    // The three records differ in length, so a wrong length for one would misplace those that
    // follow it.
    Add(rec.r.tabella, 2, 0, Text(0), u"Vuoto");
    Add(rec.r.tabella, 3, 0, Text(5), u"Cinque");
    Add(rec.r.tabella, 4, 2, Text(31), u"Lungo");
    rec.r.tabella.testa.scala = 50.0;
    TempFile file;
    WriteFileStili(file.handle(), rec.r, 1);
    Record back(kStileTesto);
    int32_t status = -1;
    ReadFileStili(file.handle(), back.r, status);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(back.r.tabella.voci.count, 3);
    EXPECT_EQ(back.r.tabella.testa.scala, 50.0);
    for (int32_t pos = 1; pos <= 3; ++pos) {
        const BoxElementHead& a = Head(rec.r.tabella, pos);
        const BoxElementHead& b = Head(back.r.tabella, pos);
        ASSERT_EQ(a.dataSize, b.dataSize);
        EXPECT_EQ(std::memcmp(BoxElementData(rec.r.tabella.voci, pos),
                              BoxElementData(back.r.tabella.voci, pos), static_cast<size_t>(a.dataSize)),
                  0);
    }
}

TEST(StyleFiles, OverwritingALongerFileLeavesNothingOfItsTail) {
    // Codes from 21 up are not standard colours, so all ten entries are written although their
    // counters are 0.
    Record big(kStileColore);
    for (int32_t i = 0; i < 10; ++i)
        Add(big.r.tabella, 21 + i, 0, Colour(i, i), u"S" + std::u16string(1, u'0' + i));
    TempFile file;
    WriteFileStili(file.handle(), big.r, 1);
    const size_t longer = file.Bytes().size();
    Record small(kStileColore);
    Add(small.r.tabella, 21, 0, Colour(1, 1), u"Uno");
    // Mode 2 writes over a file that already holds styles; with a fresh TempFile the tests use
    // mode 1.
    WriteFileStili(file.handle(), small.r, 2);
    const std::vector<uint8_t> b = file.Bytes();
    EXPECT_LT(b.size(), longer);
    // Bytes left from the longer file would make the real size exceed the length in the header,
    // and a reader would refuse the file.
    EXPECT_EQ(GetI32(b, 52), static_cast<int32_t>(b.size()));
}

TEST(StyleFiles, OverwritingAFileOfAnotherKindIsRefusedAndLeavesItUnchanged) {
    Record lines(kStileLinea);
    TempFile file;
    WriteFileStili(file.handle(), lines.r, 1);
    // Kept to show that the refusal comes without a single byte changed.
    const std::vector<uint8_t> before = file.Bytes();
    Record colours(kStileColore);
    Add(colours.r.tabella, 21, 0, Colour(1, 1), u"Uno");
    MessageObserver messages;
    WriteFileStili(file.handle(), colours.r, 2);
    EXPECT_EQ(file.Bytes(), before);
    ASSERT_EQ(messages.texts().size(), 1u);
    EXPECT_NE(messages.texts()[0].find("File incompatibile"), std::string::npos);
}

// Damaged bodies behind a header that checks out: each is refused whole with its message.
std::vector<uint8_t> Resealed(std::vector<uint8_t> b) {
    // The length goes in first because the checksum covers it, and the checksum cell is zeroed
    // before the sum is taken. Just the 64 header bytes enter the sum, so damage to the body does
    // not disturb it.
    SetI32(b, 52, static_cast<int32_t>(b.size()));
    SetI32(b, 60, 0);
    SetI32(b, 60, NumberCRC(b.data(), 64));
    return b;
}

// The bytes of a colour style file "Mie" of one entry; its name section (6 bytes) at 64.
std::vector<uint8_t> ColourFileNamedMie() {
    Record rec(kStileColore);
    std::memcpy(rec.r.nome, u"Mie", 6);
    Add(rec.r.tabella, 21, 0, Colour(1, 2), u"A");
    TempFile file;
    WriteFileStili(file.handle(), rec.r, 1);
    return file.Bytes();
}

// An empty name section has no bytes to copy (a null source, caught by the sanitizers).
TEST(StyleFiles, EmptyNameSectionReadsAsAnEmptyName) {
    std::vector<uint8_t> b = ColourFileNamedMie();
    ASSERT_EQ(GetI32(b, 64), 6);
    TempFile file;
    // Takes out the six name bytes behind the length word at 64. That word then becomes 0, and
    // resealing adjusts the file length to the six missing bytes.
    b.erase(b.begin() + 68, b.begin() + 74);
    SetI32(b, 64, 0);
    file.Set(Resealed(b));
    Record back(kStileColore);
    // An earlier name in the record, which the empty one from the file must replace.
    std::memcpy(back.r.nome, u"Prima", 10);
    MessageObserver messages;
    int32_t status = -1;
    ReadFileStili(file.handle(), back.r, status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(messages.texts().empty());
    EXPECT_EQ(std::u16string(back.r.nome), u"");
    EXPECT_EQ(back.r.tabella.voci.count, 1);
}

// A stored name longer than the record keeps is cut between whole characters: a character of
// two units at the cut goes whole, never half of it.
TEST(StyleFiles, ALongNameIsCutBetweenWholeCharacters) {
    const std::u16string pair = u"\U0001F600";
    // The record keeps 127 units. 126 letters and a pair make 128, and a cut at 127 would split
    // the pair, so 126 remain. 125 letters, a pair and b also make 128, but there the cut falls
    // behind the pair, and 127 units stay.
    const struct Case {
        const char* what;
        std::u16string stored;
        std::u16string read;
    } cases[] = {
        {"a pair at the cut", std::u16string(126, u'a') + pair, std::u16string(126, u'a')},
        {"a pair before the cut", std::u16string(125, u'a') + pair + u"b", std::u16string(125, u'a') + pair},
        {"letters only", std::u16string(128, u'a'), std::u16string(127, u'a')},
        {"a pair that fits", std::u16string(100, u'a') + pair, std::u16string(100, u'a') + pair},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> b = ColourFileNamedMie();
        ASSERT_EQ(GetI32(b, 64), 6);
        TempFile file;
        const auto* units = reinterpret_cast<const uint8_t*>(c.stored.data());
        b.erase(b.begin() + 68, b.begin() + 74);
        b.insert(b.begin() + 68, units, units + 2 * c.stored.size());
        SetI32(b, 64, static_cast<int32_t>(2 * c.stored.size()));
        file.Set(Resealed(b));
        Record back(kStileColore);
        int32_t status = -1;
        ReadFileStili(file.handle(), back.r, status);
        ASSERT_EQ(status, 0);
        EXPECT_EQ(std::u16string(back.r.nome), c.read);
    }
}

TEST(StyleFiles, DamagedBodiesAreRefusedWholeWithoutTouchingTheRecord) {
    Record rec(kStileColore);
    std::memcpy(rec.r.nome, u"Mie", 6);
    Add(rec.r.tabella, 21, 0, Colour(1, 2), u"A");
    Add(rec.r.tabella, 22, 0, Colour(3, 4), u"B");
    TempFile file;
    WriteFileStili(file.handle(), rec.r, 1);
    const std::vector<uint8_t> good = file.Bytes();
    // From t on come size words, at t + 36 the two 16-byte entries, then 16 bytes of colour data,
    // then the 8-byte name descriptors. The cells of an entry are start, length, code and counter,
    // so t + 36 + 16 + 8 is the code of the second one.
    const size_t t = 64 + 4 + 6; // table section
    // Each case overwrites one word. 40 bytes are not a whole number of 16-byte entries, 8 bytes
    // describe one name for two entries, and a record of 8 bytes starting at 12 ends at 19, past
    // the 16 stored. A length of 7 stays within the data but is no colour record, and it has a
    // message of its own.
    struct Case {
        const char* what;
        size_t at;
        int32_t value;
        const char* reason = "File incompatibile";
    } cases[] = {
        {"unknown section bit", 48, (1 << 0) | (1 << 11) | (1 << 5)},
        {"name longer than its field", 64, 1000},
        {"entry array not whole entries", t, 40},
        {"name array of another count", t + 8, 8},
        {"record beyond the entry data", t + 36 + 16, 12},
        {"record of a wrong length", t + 36 + 4, 7, "Uno stile del file è danneggiato."},
        {"negative record length", t + 36 + 4, -8},
        {"name beyond the name data", t + 36 + 32 + 16 + 8, 60},
        {"duplicate entry codes", t + 36 + 16 + 8, 21},
        {"entry data larger than the file", t + 4, 1 << 30},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = good;
        SetI32(bad, c.at, c.value);
        file.Set(Resealed(bad));
        Record target(kStileColore);
        // The earlier name and the empty table must outlast the refusal, so ReadFileStili may
        // change the record only once the whole file has passed its checks.
        std::memcpy(target.r.nome, u"Prima", 10);
        testsupport::FatalErrorRecorder fatal;
        MessageObserver messages;
        int32_t status = 0;
        ReadFileStili(file.handle(), target.r, status);
        EXPECT_NE(status, 0) << c.what;
        EXPECT_TRUE(fatal.empty()) << c.what;
        ASSERT_EQ(messages.texts().size(), 1u) << c.what;
        EXPECT_EQ(messages.texts()[0], c.reason) << c.what;
        EXPECT_EQ(std::u16string(target.r.nome), u"Prima") << c.what;
        EXPECT_EQ(target.r.tabella.voci.count, 0) << c.what;
    }
    // Trailing bytes and a truncated table section.
    for (size_t size : {good.size() + 3, good.size() - 5, t + 10}) {
        std::vector<uint8_t> bad = good;
        bad.resize(size, 0);
        file.Set(Resealed(bad));
        Record target(kStileColore);
        MessageObserver messages;
        int32_t status = 0;
        ReadFileStili(file.handle(), target.r, status);
        EXPECT_NE(status, 0) << size;
        EXPECT_EQ(target.r.tabella.voci.count, 0) << size;
    }
}

TEST(StyleFiles, HeaderFaultsAreRefusedWithTheHeadersMessage) {
    Record rec(kStileColore);
    Add(rec.r.tabella, 21, 0, Colour(1, 2), u"A");
    TempFile file;
    WriteFileStili(file.handle(), rec.r, 1);
    const std::vector<uint8_t> good = file.Bytes();
    std::vector<uint8_t> bad = good;
    bad.push_back(0); // one byte more than the header says
    // Stored without resealing, so the length in the header is one short and the header check
    // itself refuses the file.
    file.Set(bad);
    Record target(kStileColore);
    MessageObserver messages;
    int32_t status = 0;
    ReadFileStili(file.handle(), target.r, status);
    EXPECT_NE(status, 0);
    ASSERT_EQ(messages.texts().size(), 1u);
    EXPECT_NE(messages.texts()[0].find("Lunghezza file errata"), std::string::npos);

    Record lines(kStileLinea);
    file.Set(good); // a sound colour file read as a line file
    // Drops the message of the first read, so that the count below belongs to the second alone.
    messages.clear();
    ReadFileStili(file.handle(), lines.r, status);
    EXPECT_NE(status, 0);
    ASSERT_EQ(messages.texts().size(), 1u);
    EXPECT_NE(messages.texts()[0].find("File incompatibile"), std::string::npos);
}

TEST(StyleFiles, LoadingAddsOnlyWhatTheTableLacks) {
    Record rec(kStileColore);
    Add(rec.r.tabella, 21, 4, Colour(1, 2), u"same");  // identical to the target's "SAME"
    Add(rec.r.tabella, 22, 4, Colour(9, 9), u"Altro"); // same name, other record
    Add(rec.r.tabella, 23, 4, Colour(5, 5), u"Nuovo"); // not in the target
    StiliModulo target;
    CreateStiliModuloSetScala(target, kStileColore);
    Add(target, 21, 1, Colour(1, 2), u"SAME");
    // Has the name of the file's Altro, case aside, but another record, so the file's style has to
    // be added under a changed name.
    Add(target, 40, 2, Colour(3, 3), u"altro");
    target.testa.codiceCorrente = 40;
    IncorporaFileStili(target, rec.r);
    // Two styles were there and two are added. The file's first is skipped because its record
    // equals that of SAME and the names differ only in case.
    ASSERT_EQ(target.voci.count, 4);
    EXPECT_EQ(target.testa.codiceCorrente, 40);
    EXPECT_EQ(Head(target, 1).fourth, 1); // untouched
    EXPECT_EQ(Name(target, 2), u"altro");
    EXPECT_NE(Name(target, 3), u"Altro");
    EXPECT_NE(Name(target, 3), u"altro");
    // The counter of 4 from the file is not carried over, as nothing in the target uses the added
    // style yet.
    EXPECT_EQ(Head(target, 3).fourth, 0);
    EXPECT_EQ(Name(target, 4), u"Nuovo");
    EXPECT_EQ(Head(target, 4).fourth, 0);
    EXPECT_NE(Head(target, 3).code, Head(target, 4).code);
    // Added styles must not take a code that is in use, and 21 already belongs to SAME.
    for (int32_t pos = 3; pos <= 4; ++pos)
        EXPECT_NE(Head(target, pos).code, 21);
    TerminateStiliModulo(target);
}

} // namespace

namespace {

// Files whose body has been damaged at random behind a sound header: every one is either read
// whole or refused with its message, never by the fatal path and never past its bytes.
TEST(StyleFiles, RandomlyDamagedBodiesNeverReachTheFatalPath) {
    Record rec(kStileTesto);
    std::memcpy(rec.r.nome, u"Testi", 10);
    Add(rec.r.tabella, 2, 0, Text(3), u"Uno");
    Add(rec.r.tabella, 3, 1, Text(31), u"Due");
    Add(rec.r.tabella, 4, 0, Text(0), u"Tre");
    TempFile file;
    WriteFileStili(file.handle(), rec.r, 1);
    const std::vector<uint8_t> good = file.Bytes();
    // A fixed seed damages the same bytes on each run, so a failing round can be repeated from its
    // number.
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        // Drops the low bits, which in a generator modulo a power of two repeat after short
        // periods and would spoil the remainders taken below.
        return seed >> 8;
    };
    int32_t read = 0;
    for (int32_t round = 0; round < 400; ++round) {
        std::vector<uint8_t> bad = good;
        const int32_t changes = 1 + static_cast<int32_t>(next() % 4);
        for (int32_t c = 0; c < changes; ++c) {
            // Picks a byte from 64 on, so the header stays as written and the damage falls on the
            // sections.
            const size_t at = 64 + next() % (bad.size() - 64);
            bad[at] = static_cast<uint8_t>(next());
        }
        // One round in five, 80 of the 400, also cuts the file, to a size from 64 bytes up to one
        // less than the full size.
        if (round % 5 == 0) bad.resize(64 + next() % (bad.size() - 64));
        file.Set(Resealed(bad));
        Record target(kStileTesto);
        testsupport::FatalErrorRecorder fatal;
        MessageObserver messages;
        int32_t status = -1;
        ReadFileStili(file.handle(), target.r, status);
        ASSERT_TRUE(fatal.empty()) << round << " " << fatal.last();
        if (status == 0) {
            ++read;
            EXPECT_TRUE(messages.texts().empty());
            // What was read must also stand up to use: it is merged into an empty table, again
            // without a fatal report.
            StiliModulo into;
            CreateStiliModuloSetScala(into, kStileTesto);
            IncorporaFileStili(into, target.r);
            EXPECT_TRUE(fatal.empty()) << round << " " << fatal.last();
            TerminateStiliModulo(into);
        } else {
            EXPECT_EQ(messages.texts().size(), 1u);
            EXPECT_EQ(target.r.tabella.voci.count, 0);
        }
    }
    // Without this check the loop would also pass if each damaged file were refused, and the merge
    // above would never run.
    EXPECT_GT(read, 0); // some damage (inside names, say) leaves a readable file
}

// The fuzzer's seeds and finds, read as every kind, added to a table and written again.
TEST(StyleFiles, KeptFuzzInputsAreReadOrRefusedWithoutTheFatalPath) {
    testsupport::ReplayFuzzInputs("database/style-files", &stylefuzz::ReadAnyStyleFile);
}

} // namespace

} // namespace style_files_test
