/*
 * Checks that an engine document survives the trip to disk and back, and that damaged files are
 * turned away. Save and Load repeat the shell's order of calls, and a byte image assembled by hand
 * stands against both, so a mistake shared by writer and reader still shows. The damage tests
 * change bytes at fixed places; file positions count from 1 and vector offsets from 0, so position
 * 225 is offset 224. A refused engine block must give a result code without a fatal error and
 * leave the document as it was.
 */
#include "cad/engine/database/document_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cad/engine/database/document_record.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/file_header.h"
#include "cad/engine/database/fuzz/document_file_fuzz.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/module_store.h"
#include "cad/engine/database/standard_styles.h"
#include "cad/engine/database/tests/document_file_test_support.h"
#include "cad/engine/database/tests/object_access_test_support.h"
#include "cad/engine/database/view_record.h"
#include "testsupport/fatal_recorder.h"

namespace document_file_test {

using filetest::GetI32;
using filetest::MessageObserver;
using filetest::PutI32;
using filetest::SetI32;
using filetest::TempFile;

namespace {

// Ties CreateDocumento and TerminateDocumento to a scope, so the record is released even when an
// ASSERT leaves the test early. Copying is barred because two holders would terminate the same
// blocks.
struct DocumentHolder {
    DocumentHolder() { CreateDocumento(document); }
    ~DocumentHolder() { TerminateDocumento(document); }
    DocumentHolder(const DocumentHolder&) = delete;
    DocumentHolder& operator=(const DocumentHolder&) = delete;
    RecordDocumento document;
};

// Saves as the shell does: header, the shell's block (when given), engine block, finished header.
void Save(TempFile& file, RecordDocumento& document, const std::vector<uint8_t>& application = {}) {
    CodiciFile1 header;
    GetCodiciFile1(header, kFileDocumento);
    WriteFile(file.handle(), 1, &header, kSizeCodiciFile1);
    if (!application.empty()) {
        WriteFile(file.handle(), 225, application.data(), static_cast<int32_t>(application.size()));
        header.testa.posApplicazione = 225;
        header.testa.lenApplicazione = static_cast<int32_t>(application.size());
        // The header goes out again because WriteDocumento gets no argument for the application
        // block. The engine block must land behind it, at 225 + 37 = 262 for 37 bytes.
        WriteFile(file.handle(), 1, &header, kSizeCodiciFile1);
    }
    WriteDocumento(file.handle(), document);
    // Has to come last: the file length that the header records is settled only once the engine
    // block is written.
    CloseCodiciFile1(file.handle());
}

// Opens as the shell does: header check in open mode, then the engine block.
int32_t Load(TempFile& file, RecordDocumento& document) {
    int32_t result = 0;
    ControlCodiciFile1(file.handle(), kFileDocumento, kControlloApertura, result);
    // Adding 100 keeps the two stages apart: a header fault 1 comes out as 101, a fault in the
    // engine block as plain 1.
    if (result != 0) return 100 + result;
    ReadDocumento(file.handle(), document, result);
    return result;
}

// The stored code lists of a new document: 16, then the counts 3 4 4 0 5 6 6 5 5 6 and six
// empty lists, every stored high byte 0.
std::vector<uint8_t> NewDocumentLists() {
    // The result takes 4 bytes for the number of lists, 16 * 4 for the counts and 44 * 4 for the
    // items, 244 in all; offsets in the tests below count on this size.
    std::vector<uint8_t> b;
    PutI32(b, 16);
    for (const int32_t count : {3, 4, 4, 0, 5, 6, 6, 5, 5, 6, 0, 0, 0, 0, 0, 0}) {
        PutI32(b, count);
        for (int32_t i = 0; i < count; ++i)
            PutI32(b, 0);
    }
    return b;
}

// A whole document file without modules, built by hand: header (tick 0x0A0B0C0D), engine block
// at 225: counts, head (word 3 = 7), code lists, buffer 1 of two bytes, empty buffer 2.
std::vector<uint8_t> HandMadeEmptyDocument() {
    // Each part is led by its length in bytes, which excludes the length word itself: 20 for five
    // module counts, 40 for ten head words. The block comes to 24 + 44 + 4 + 244 + 6 + 4 = 326
    // bytes.
    std::vector<uint8_t> block;
    PutI32(block, 20);
    for (int i = 0; i < 5; ++i)
        PutI32(block, 0);
    PutI32(block, 40);
    for (int i = 0; i < 10; ++i)
        PutI32(block, i == 3 ? 7 : 0);
    const std::vector<uint8_t> lists = NewDocumentLists();
    PutI32(block, static_cast<int32_t>(lists.size()));
    block.insert(block.end(), lists.begin(), lists.end());
    PutI32(block, 2);
    block.insert(block.end(), {0xCA, 0xFE});
    PutI32(block, 0);

    std::vector<uint8_t> file = {0x15, 0x43, 0x61, 0x64, 0x03, 0x04, 0x05, 0x06, 'T', 'e', 'z', 'u'};
    PutI32(file, 10001);
    PutI32(file, 3);
    PutI32(file, 100);
    for (int i = 0; i < 5; ++i)
        PutI32(file, 0);
    // Offsets 44, 48 and 52 hold the engine block's position, its length 326 and the file length
    // 224 + 326 = 550.
    PutI32(file, 225);
    PutI32(file, static_cast<int32_t>(block.size()));
    PutI32(file, static_cast<int32_t>(224 + block.size()));
    PutI32(file, 0x0A0B0C0D);
    PutI32(file, 0);
    // The first 56 bytes are repeated from offset 64 on; tick and checksum lie behind them and
    // stay out of the copy.
    file.insert(file.end(), file.begin(), file.begin() + 56);
    file.resize(224, 0);
    // The sum covers all 224 header bytes while its own field is still 0, so it must follow every
    // other change to the header.
    SetI32(file, 60, NumberCRC(file.data(), 224));
    file.insert(file.end(), block.begin(), block.end());
    return file;
}

// Re-seals a changed file: length and checksum as a finished save leaves them.
void Reseal(std::vector<uint8_t>& file) {
    // Takes the engine block to start at offset 224, so it suits only files without an application
    // block.
    SetI32(file, 48, static_cast<int32_t>(file.size()) - 224);
    SetI32(file, 52, static_cast<int32_t>(file.size()));
    // The field must be 0 before the sum is taken, or the old checksum would enter the new one.
    SetI32(file, 60, 0);
    SetI32(file, 60, NumberCRC(file.data(), 224));
}

// Header bytes that differ between two saves of one document: the tick and the checksum.
std::vector<uint8_t> WithoutTick(std::vector<uint8_t> file) {
    // The checksum goes along with the tick because the tick is among the bytes it is computed
    // from.
    if (file.size() >= 64) std::fill(file.begin() + 56, file.begin() + 64, 0);
    return file;
}

// Appends a point through the object access routines, so that every counter stays right and the
// load checks after reading find the document sound.
void AddObject(RecordDocumento& document, RecordModulo& module, double x) {
    accesstest::Oggetto point(kTipoPunto);
    accesstest::SetFrame(point.o, x, 2 * x, 0);
    for (int32_t k = 0; k < kNumTipiStile; ++k)
        accesstest::SetStyle(point.o, k, 1); // the standard entry of every table a point refers to
    int32_t pos = 0;
    AccessMDOgg(document, module, point.o, pos, kAccessoInserisci, kInserisciInFondo, 0);
}

void AddVariable(RecordModulo& module, int32_t code, const std::u16string& name) {
    uint8_t entry[60] = {};
    const int32_t size = 8, counter = 0; // nothing refers to the variable
    // Offsets 4, 8 and 12 take the size of the value in bytes, one double here, then the code and
    // the use counter.
    std::memcpy(entry + 4, &size, 4);
    std::memcpy(entry + 8, &code, 4);
    std::memcpy(entry + 12, &counter, 4);
    entry[24] = 34;
    const double value = 1.5 * code;
    BoxElementIns(module.variabili, module.variabili.count + 1, entry, &value);
    // The length is in bytes without a terminator, two per character: lunghezza gives 2 * 9 = 18.
    // Both boxes grow by one entry per call, which keeps names and variables in step.
    int32_t nameElement[2] = {0, static_cast<int32_t>(2 * name.size())};
    BoxElementIns(module.nomiVariabili, module.nomiVariabili.count + 1, nameElement, name.data());
}

// A document with two modules of every kind, used style entries in all six tables, objects,
// variables, both data buffers and set code-list bytes.
void FillDocument(RecordDocumento& document, int32_t objects = 5) {
    const int32_t kinds[] = {kModuloDisegno, kModuloBlocco, kModuloProcesso, kModuloProcedura, kModuloVariabili};
    int32_t n = 0;
    for (const int32_t kind : kinds) {
        for (int32_t copy = 0; copy < 2; ++copy) {
            // The letter runs on across the kinds, so the ten modules are called Ma to Mj and no
            // name occurs twice.
            const std::u16string name = u"M" + std::u16string(1, static_cast<char16_t>(u'a' + n++));
            RecordModulo* module = nullptr;
            InsertNewModulo(document, module, kind, name.c_str());
            // A failing ASSERT returns from this helper only; the calling test goes on with a
            // partly filled document.
            ASSERT_NE(module, nullptr);
            if (kind != kModuloVariabili) {
                AddStandardStiliModulo(*module);
                module->layer[IndiceLayer(copy)].colore = 0x123456;
            }
            // Variables modules hold no drawing objects.
            if (kind != kModuloVariabili)
                for (int32_t i = 1; i <= objects; ++i)
                    AddObject(document, *module, 1.5 * i);
            AddVariable(*module, 1, u"lunghezza");
            AddVariable(*module, 2, u"Larghezza");
        }
    }
    Reallocate(document.dati1, 5);
    std::memcpy(document.dati1, "dati1", 5);
    // The buffer is raw memory, so its size field has to be kept equal to the bytes copied.
    document.dimDati1 = 5;
    Reallocate(document.dati2, 3);
    std::memcpy(document.dati2, "xyz", 3);
    document.dimDati2 = 3;
    document.testa[0] = 11;
    document.testa[9] = -5;
    // Only the top byte is touched, because that is the part of a code the file stores; the key
    // below it comes from CreateDocumento.
    document.liste[0].codici[0] |= 0x7F000000;
    document.liste[9].codici[5] |= static_cast<int32_t>(0x80000000u);
}

} // namespace

TEST(DocumentFile, WriterReproducesTheHandMadeEmptyDocument) {
    const std::vector<uint8_t> expected = HandMadeEmptyDocument();
    DocumentHolder holder;
    holder.document.testa[3] = 7;
    Reallocate(holder.document.dati1, 2);
    static_cast<uint8_t*>(holder.document.dati1)[0] = 0xCA;
    static_cast<uint8_t*>(holder.document.dati1)[1] = 0xFE;
    holder.document.dimDati1 = 2;
    TempFile file;
    Save(file, holder.document);
    EXPECT_EQ(WithoutTick(file.Bytes()), WithoutTick(expected));
    EXPECT_EQ(holder.document.numListe, 16);
}

TEST(DocumentFile, ReaderAcceptsTheHandMadeFixture) {
    const std::string path = testsupport::TestDataPath("database/files/empty_document.grc");
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> fixture((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A fixture that differs from the builder's bytes stops the test here, so a later failure
    // points to the reader.
    ASSERT_EQ(fixture, HandMadeEmptyDocument()) << path;
    TempFile file;
    file.Set(fixture);
    DocumentHolder holder;
    ASSERT_EQ(Load(file, holder.document), 0);
    EXPECT_EQ(holder.document.testa[3], 7);
    ASSERT_EQ(holder.document.dimDati1, 2);
    EXPECT_EQ(static_cast<uint8_t*>(holder.document.dati1)[1], 0xFE);
    EXPECT_EQ(holder.document.dimDati2, 0);
    EXPECT_EQ(holder.document.numListe, 16);
    // 131174 is 0x00020066. The file holds 0 for this item, so the value can only stem from the
    // created document.
    EXPECT_EQ(holder.document.liste[0].codici[0], 131174); // the key stays
}

TEST(DocumentFile, CodeListHighBytesComeBackOverTheCreatedKeys) {
    std::vector<uint8_t> file = HandMadeEmptyDocument();
    // First item of list 1, behind counts, head, T, the number of lists and the count.
    const size_t firstItem = 224 + 24 + 44 + 4 + 4 + 4;
    SetI32(file, firstItem, 0x7F);
    SetI32(file, firstItem + 4, 0x17F); // only the low byte counts
    Reseal(file);
    TempFile temp;
    temp.Set(file);
    DocumentHolder holder;
    ASSERT_EQ(Load(temp, holder.document), 0);
    // The stored 0x7F becomes the top byte of the created key 0x00020066. The second item, 0x17F,
    // is cut to 0x7F and joins 0x00020067 in the same way.
    EXPECT_EQ(static_cast<uint32_t>(holder.document.liste[0].codici[0]), 0x7F020066u);
    EXPECT_EQ(static_cast<uint32_t>(holder.document.liste[0].codici[1]), 0x7F020067u);
    EXPECT_EQ(holder.document.liste[0].numero, 3);
}

TEST(DocumentFile, ApplicationBlockIsKeptAndTheEngineBlockFollowsIt) {
    DocumentHolder holder;
    TempFile file;
    const std::vector<uint8_t> application(37, 0x42);
    Save(file, holder.document, application);
    const std::vector<uint8_t> bytes = file.Bytes();
    EXPECT_EQ(GetI32(bytes, 44), 225 + 37);
    EXPECT_EQ(GetI32(bytes, 52), static_cast<int32_t>(bytes.size()));
    EXPECT_TRUE(std::all_of(bytes.begin() + 224, bytes.begin() + 224 + 37, [](uint8_t b) { return b == 0x42; }));
    // 20 is the length word that opens the engine block, found here at offset 261.
    EXPECT_EQ(GetI32(bytes, 224 + 37), 20);
    DocumentHolder back;
    EXPECT_EQ(Load(file, back.document), 0);
}

TEST(DocumentFile, WritingOverALongerFileEndsAtTheEngineBlock) {
    TempFile file;
    file.Set(std::vector<uint8_t>(5000, 0xEE));
    DocumentHolder holder;
    Save(file, holder.document);
    int32_t pos = 0;
    GetFilePointer(file.handle(), pos);
    const std::vector<uint8_t> bytes = file.Bytes();
    // Both buffers are empty, while the hand-made document has two bytes in the first: 550 - 2 =
    // 548, with nothing left of the 5000 old bytes.
    EXPECT_EQ(bytes.size(), HandMadeEmptyDocument().size() - 2);
    // The 1 comes off because the position counts from 1: 225 + 324 - 1 = 548.
    EXPECT_EQ(GetI32(bytes, 44) + GetI32(bytes, 48) - 1, static_cast<int32_t>(bytes.size()));
}

TEST(DocumentFile, ModuleSlotStoresANegativeUseCounterAsZero) {
    DocumentHolder holder;
    RecordModulo* module = nullptr;
    InsertNewModulo(holder.document, module, kModuloBlocco, u"B");
    // Box elements are numbered from 1; moduli[1] is the table that took the kModuloBlocco module.
    reinterpret_cast<ElementModulo*>(BoxElementAt(holder.document.moduli[1], 1))->counter = -1;
    TempFile file;
    Save(file, holder.document);
    const std::vector<uint8_t> bytes = file.Bytes();
    // Header, counts, head, code lists and two empty buffers lead to offset 548. A 64-byte frame
    // starts there, followed by a 16-byte slot with the size at 4, the code at 8 and the counter
    // at 12.
    const size_t frame = 224 + 24 + 44 + 4 + 244 + 4 + 4;
    EXPECT_EQ(GetI32(bytes, frame + 12), 10201);
    EXPECT_EQ(GetI32(bytes, frame + 52), 0);
    EXPECT_EQ(GetI32(bytes, frame + 60), 0);
    EXPECT_EQ(GetI32(bytes, frame + 64 + 12), 0);
    // The size covers what follows the 64 + 16 = 80 bytes up to the end of the file, which holds
    // because this module is the only one.
    EXPECT_EQ(GetI32(bytes, frame + 64 + 4), static_cast<int32_t>(bytes.size() - frame - 80));
    DocumentHolder back;
    ASSERT_EQ(Load(file, back.document), 0);
    ASSERT_EQ(back.document.moduli[1].count, 1);
    const ElementModulo& element = *reinterpret_cast<ElementModulo*>(BoxElementAt(back.document.moduli[1], 1));
    EXPECT_EQ(element.counter, 0);
    EXPECT_EQ(element.code, module->codice);
    EXPECT_EQ(element.modulo->codice, module->codice);
    EXPECT_EQ(element.modulo->tipo, kModuloBlocco);
    EXPECT_EQ(std::u16string(element.modulo->nome), u"B");
}

TEST(DocumentFile, SaveLoadSaveGivesTheSameFile) {
    DocumentHolder holder;
    FillDocument(holder.document);
    TempFile first;
    Save(first, holder.document);
    DocumentHolder back;
    ASSERT_EQ(Load(first, back.document), 0);
    for (int32_t k = 0; k < 5; ++k)
        EXPECT_EQ(back.document.moduli[k].count, 2) << k;
    RecordModulo* drawing = reinterpret_cast<ElementModulo*>(BoxElementAt(back.document.moduli[0], 2))->modulo;
    EXPECT_EQ(drawing->oggetti.count, 5);
    EXPECT_EQ(drawing->variabili.count, 2);
    // Unused standard entries are not stored; those the points refer to come back.
    const LayoutOggetto* point = LayoutTipoOggetto(kTipoPunto);
    for (int32_t k = 0; k < kNumTipiStile; ++k)
        if (point->riferimento[k] >= 0) {
            // Every point refers to entry 1, so one entry per table survives; a negative
            // riferimento marks a table that points do not use.
            EXPECT_EQ(drawing->stili[k].voci.count, 1) << k;
        }
    EXPECT_EQ(back.document.testa[9], -5);
    EXPECT_EQ(static_cast<uint32_t>(back.document.liste[9].codici[5]) >> 24, 0x80u);
    TempFile second;
    Save(second, back.document);
    // The second file is written from the loaded copy, so a stored value lost or altered in
    // reading shows up even if no check above looks at it.
    EXPECT_EQ(WithoutTick(second.Bytes()), WithoutTick(first.Bytes()));
}

TEST(DocumentFile, DamagedBlocksAreRefusedAndLeaveTheDocumentUntouched) {
    DocumentHolder source;
    FillDocument(source.document, 2);
    TempFile temp;
    Save(temp, source.document);
    const std::vector<uint8_t> whole = temp.Bytes();
    // Offset 292, the length word of the code lists. The last case walks on from there, past
    // buffers of 5 and 3 bytes and a 64-byte frame, to the code in the first module slot.
    const size_t lists = 224 + 24 + 44;
    struct Case {
        const char* what;
        size_t at;
        int32_t value;
    };
    const Case cases[] = {
        {"counts length", 224, 24},
        {"negative module count", 228, -1},
        {"module count beyond the file", 228, 1 << 24},
        {"head length", 224 + 24, 36},
        {"code lists too long", lists, 584},
        {"negative code lists length", lists, -4},
        {"seventeen lists", lists + 4, 17},
        {"nine items", lists + 8, 9},
        {"buffer past the end", lists + 4 + 244, 1 << 30},
        {"engine block behind the file", 44, 1 << 30},
        {"engine block inside the header", 44, 100},
        {"module code 0", lists + 4 + 244 + 4 + 5 + 4 + 3 + 64 + 8, 0},
    };
    testsupport::FatalErrorRecorder fatal;
    MessageObserver messages;
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = whole;
        SetI32(bytes, c.at, c.value);
        if (c.at != 44) Reseal(bytes);
        TempFile file;
        file.Set(bytes);
        DocumentHolder holder;
        // 99 is a marker. The last case fails as late as the first module, so a reader that filled
        // the record while reading would already have overwritten it.
        holder.document.testa[0] = 99;
        int32_t result = 0;
        // Called without the header check of Load, so the reader's own checks have to catch the
        // fault.
        ReadDocumento(file.handle(), holder.document, result);
        EXPECT_EQ(result, 1) << c.what;
        EXPECT_EQ(holder.document.testa[0], 99) << c.what;
        for (const Box& table : holder.document.moduli)
            EXPECT_EQ(table.count, 0) << c.what;
    }
    // One message box per case: a fault is reported once and not again on the way out.
    EXPECT_EQ(messages.texts().size(), std::size(cases));
    EXPECT_TRUE(fatal.empty()) << fatal.last();
}

TEST(DocumentFile, EveryTruncatedEngineBlockIsRefusedWithoutFatalError) {
    DocumentHolder source;
    FillDocument(source.document, 1);
    TempFile temp;
    Save(temp, source.document);
    const std::vector<uint8_t> whole = temp.Bytes();
    testsupport::FatalErrorRecorder fatal;
    MessageObserver messages;
    TempFile file;
    // The cuts are a sample. The step is 1 to 41 bytes and depends on the cut, giving 224, 244,
    // 284, 323 and so on, so they fall at uneven places within the fields.
    for (size_t cut = 224; cut < whole.size(); cut += 1 + cut % 41) {
        std::vector<uint8_t> bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
        // Makes the stored lengths agree with the shortened file, so the loss shows only in the
        // contents of the block.
        Reseal(bytes);
        file.Set(bytes);
        DocumentHolder holder;
        int32_t result = 0;
        ReadDocumento(file.handle(), holder.document, result);
        ASSERT_EQ(result, 1) << cut;
        ASSERT_EQ(holder.document.moduli[0].count, 0);
    }
    EXPECT_TRUE(fatal.empty()) << fatal.last();
}

TEST(DocumentFile, HeaderFaultsStopTheOpenBeforeTheBody) {
    std::vector<uint8_t> later = HandMadeEmptyDocument();
    SetI32(later, 24, 1);
    Reseal(later);
    std::vector<uint8_t> cut = HandMadeEmptyDocument();
    // The header still records the old length, one byte more than the file now has.
    cut.pop_back();
    std::vector<uint8_t> damaged = HandMadeEmptyDocument();
    damaged[300] ^= 1; // the body is guarded by the header's length and checksum only
    // Offset 100 lies within the 224 bytes under the checksum, which is not renewed; the change at
    // 300 lies outside them.
    damaged[100] ^= 1;
    MessageObserver messages;
    for (const auto& bytes : {later, cut, damaged}) {
        TempFile file;
        file.Set(bytes);
        DocumentHolder holder;
        EXPECT_EQ(Load(file, holder.document), 101);
    }
}

TEST(DocumentFile, KeptFuzzInputsReadWithoutFatalError) {
    const std::filesystem::path folder = testsupport::TestDataPath("database/files/fuzz");
    ASSERT_TRUE(std::filesystem::is_directory(folder));
    testsupport::FatalErrorRecorder fatal;
    int32_t inputs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        documentfuzz::ReadAnyDocumentFile(bytes.data(), bytes.size());
        EXPECT_TRUE(fatal.empty()) << entry.path() << " " << fatal.last();
        ++inputs;
    }
    // Without this, an empty folder would pass with nothing read.
    EXPECT_GT(inputs, 0);
}

} // namespace document_file_test
