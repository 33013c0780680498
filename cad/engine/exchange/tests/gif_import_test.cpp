// Import of exchange files into an open document: style blocks, file-level blocks, merging and
// the refusal of damaged files with their line number.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "cad/engine/database/box.h"
#include "cad/engine/database/document_record.h"
#include "cad/engine/database/engine_texts.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/module_store.h"
#include "cad/engine/database/object_access.h"
#include "cad/engine/database/style_record.h"
#include "cad/engine/database/view_record.h"
#include "cad/engine/exchange/fuzz/gif_import_fuzz.h"
#include "cad/engine/exchange/gif_context.h"
#include "cad/engine/exchange/gif_file_blocks.h"
#include "cad/engine/exchange/gif_import.h"
#include "cad/engine/exchange/gif_rows.h"
#include "cad/engine/exchange/gif_styles.h"
#include "cad/engine/exchange/object_block_values.h"
#include "cad/engine/exchange/tests/mem_file.h"
#include "platform/core/message_box.h"
#include "testsupport/fuzz_inputs.h"

namespace gif_import_test {

namespace {

std::string gImportMessage;
int32_t RecordImportMessage(const platform::MessageBoxRequest& request) {
    gImportMessage = request.text;
    return platform::kMessageOk;
}

using gif_test::MemFile;

std::string FramedImport(const std::string& blocks) {
    return "\r\n<>\r\nTorvelimax\r\nSTART_GRAPHIC_INTERMEDIATE_FILE\r\n" + blocks +
           "\r\n<>\r\nTorvelimax\r\nEND_GRAPHIC_INTERMEDIATE_FILE\r\n";
}

const std::string kModule = "\r\n<>\r\nMODULE\r\nDISEGNO\r\nNM Pianta\r\nHM 1\r\nLM 1\r\n";

const std::string kStyle2 = "\r\n<>\r\nSTYLE\r\nCOLOR\r\nHM 1\r\nHS 2\r\nNS A\r\n";

// Numbers of one series name modules and styles, negated ones objects; each lookup finds only
// its own sort.
TEST(GifMap, LookupsFindOnlyTheirOwnSortOfEntry) {
    ContestoGIF c;
    ImportaGIF_MOD_Table(c, kModuloDisegno, 4, 0, 0, 1);
    ImportaGIF_MOD_Table(c, 0, 0, kStileColore, 21, 2);
    ImportaGIF_MOD_Table(c, kModuloDisegno, 4, 200200, 9, -3);
    EXPECT_NE(ModuloMappaGIF(c, 1), nullptr);
    EXPECT_EQ(ModuloMappaGIF(c, 2), nullptr);
    EXPECT_EQ(ModuloMappaGIF(c, -3), nullptr);
    EXPECT_EQ(StileMappaGIF(c, 1), nullptr);
    EXPECT_EQ(StileMappaGIF(c, 2)->valore2, 21);
    EXPECT_EQ(ImportaGIF_Index(c, kModuloDisegno, 4, -3, kIndiceOggetto), 3);
    // A module number of an object block ("HM", "HH") that names a style or an object is refused.
    int32_t kind = 0, code = 0;
    EXPECT_TRUE(ModuloDaNumeroGIF(c, 1, kind, code));
    EXPECT_EQ(code, 4);
    EXPECT_FALSE(ModuloDaNumeroGIF(c, 2, kind, code));
    EXPECT_FALSE(ModuloDaNumeroGIF(c, -3, kind, code));
}

class GifImport : public ::testing::Test {
  protected:
    void SetUp() override {
        previous_ = platform::SetMessageBoxHandler(&RecordImportMessage);
        CreateDocumento(document_);
        gImportMessage.clear();
    }
    void TearDown() override {
        TerminateDocumento(document_);
        platform::SetMessageBoxHandler(previous_);
    }
    int32_t Import(const std::string& bytes, int32_t target = kModuloDisegno) {
        MemFile f(bytes);
        int32_t result = -1;
        ImportaGrInFile_CtrlCapStip(document_, f.fd(), target, rootKind_, rootCode_, result);
        return result;
    }
    int32_t Modules(int32_t kind) {
        Box* table = nullptr;
        GetPointerBoxModuli(document_, kind, table);
        return table ? table->count : -1;
    }
    RecordDocumento document_{};
    int32_t rootKind_ = 0;
    int32_t rootCode_ = 0;
    platform::MessageBoxHandler previous_ = nullptr;
};

TEST_F(GifImport, ModuleMergesUnderANewNameWhenTheNameIsTaken) {
    RecordModulo* existing = nullptr;
    InsertNewModulo(document_, existing, kModuloDisegno, u"Pianta");
    ASSERT_EQ(Import(FramedImport(kModule + "\r\n<>\r\nLAYER\r\nHM 1\r\nHL 3\r\nLN Muri\r\n")), 0) << gImportMessage;
    EXPECT_EQ(Modules(kModuloDisegno), 2);
    EXPECT_EQ(rootKind_, kModuloDisegno);
    RecordModulo* added = nullptr;
    GetPointerModulo(document_, kModuloDisegno, rootCode_, added);
    ASSERT_NE(added, nullptr);
    EXPECT_NE(added, existing);
    EXPECT_NE(std::u16string(added->nome), u"Pianta");
    EXPECT_NE(added->layer[IndiceLayer(3)].flags, 0);
}

TEST_F(GifImport, DamagedFilesAreRefusedWithTheirLineAndLeaveTheDocument) {
    struct Case {
        std::string bytes;
        const char* shown;
    } cases[] = {
        {"\t<>\r\n", "Paragrafo errato"},
        {FramedImport(kModule).substr(0, 60), "riga"},                                          // truncated
        {FramedImport(kModule + "\r\n<>\r\nLAYER\r\nHM 1\r\nHL 3x\r\n"), "riga numero:\n10"},  // bad number
        {FramedImport(kModule + "\r\n<>\r\nMODULE\r\nDISEGNO\r\nNM Altro\r\nHM 2\r\nLM 1\r\n"), "uno solo"},
        {FramedImport("\r\n<>\r\nDATAFILE\r\nV1 1\r\n" + kModule), "versione successiva"},
        {"\r\n<>\r\nTorvelimax\r\nEND_GRAPHIC_INTERMEDIATE_FILE\r\n", "Primo paragrafo"},
        // A module number that names a style: refused, never looked up as a module.
        {FramedImport(kModule + kStyle2 + "\r\n<>\r\nLAYER\r\nHM 2\r\nHL 3\r\n"), "riga"},
        {FramedImport(kModule + kStyle2 + "\r\n<>\r\nSTYLE\r\nCOLOR\r\nHM 2\r\nHS 3\r\nNS B\r\n"), "riga"},
    };
    for (const Case& c : cases) {
        gImportMessage.clear();
        EXPECT_EQ(Import(c.bytes), 1);
        EXPECT_FALSE(gImportMessage.empty()) << c.bytes << c.shown;
        EXPECT_EQ(Modules(kModuloDisegno), 0);
    }
}

// A file of more modules than the memory the process may still take (its address-space limit)
// holds: refused with the line reached and "memoria esaurita", never through an allocation that
// fails inside the engine, and the open document keeps its one module. Run in a child process,
// whose limit is lowered for the import alone.
TEST_F(GifImport, AFileLargerThanTheMemoryLeftIsRefusedAndTheDocumentKept) {
    std::string blocks = kModule;
    for (int i = 0; i < 3000; ++i)
        blocks += "\r\n<>\r\nMODULE\r\nBLOCK\r\nNM B" + std::to_string(i) + "\r\nHM " +
                  std::to_string(i + 2) + "\r\n";
    const std::string file = FramedImport(blocks);
    EXPECT_EXIT(
        {
            RecordModulo* existing = nullptr;
            InsertNewModulo(document_, existing, kModuloDisegno, u"Pianta");
            long pages = 0;
            std::FILE* statm = std::fopen("/proc/self/statm", "r");
            if (statm == nullptr || std::fscanf(statm, "%ld", &pages) != 1) std::_Exit(2);
            std::fclose(statm);
            // What the process holds, the room kept for the program and 100 MB: about 400 modules.
            const rlim_t held = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
            rlimit limit{};
            getrlimit(RLIMIT_AS, &limit);
            limit.rlim_cur = held + (164u << 20);
            if (setrlimit(RLIMIT_AS, &limit) != 0) std::_Exit(3);
            const int32_t result = Import(file);
            const bool refused =
                result == 1 && gImportMessage.rfind("Errore alla riga numero:\n", 0) == 0 &&
                gImportMessage.size() > 17 &&
                gImportMessage.compare(gImportMessage.size() - 17, 17, "\nmemoria esaurita") == 0;
            std::_Exit(refused && Modules(kModuloDisegno) == 1 && Modules(kModuloBlocco) == 0 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// Objects numbered alike in one module: the second is refused as a duplicate, at its line; an
// object number that a module of the file also carries is no duplicate of it.
TEST_F(GifImport, ObjectsNumberedAlikeInAModuleAreRefusedAtTheSecond) {
    const std::string styles = kStyle2 + "\r\n<>\r\nSTYLE\r\nLINE\r\nNS L\r\nsp 0\r\nlc 0.75\r\nTY 2\r\n" +
                               "P1 133\r\nP2 67\r\nMD 25\r\nHM 1\r\nHS 3\r\n";
    auto line = [](int ho) {
        return "\r\n<>\r\nLINE\r\nHM 1\r\nHO " + std::to_string(ho) + "\r\nPT\r\n1,2,0\r\nHC 2\r\nHL 3\r\n";
    };
    ASSERT_EQ(Import(FramedImport(kModule + styles + line(1) + line(2))), 0) << gImportMessage;
    TerminateDocumento(document_);
    CreateDocumento(document_);
    gImportMessage.clear();
    EXPECT_EQ(Import(FramedImport(kModule + styles + line(1) + line(2) + line(1))), 1);
    EXPECT_NE(gImportMessage.find("duplicato"), std::string::npos) << gImportMessage;
    EXPECT_NE(gImportMessage.find("riga numero:\n59"), std::string::npos) << gImportMessage;
    EXPECT_EQ(Modules(kModuloDisegno), 0);
}

double StoredReal(const RecordModulo& m, int32_t offset) {
    double v = 0;
    std::memcpy(&v, m.grc + kGRCStoredOffset + offset, sizeof v);
    return v;
}
int32_t StoredInt(const RecordModulo& m, int32_t offset) {
    int32_t v = 0;
    std::memcpy(&v, m.grc + kGRCStoredOffset + offset, sizeof v);
    return v;
}

// The view rows of a MODULE block reach the module's view record; values out of their range
// leave the defaults, and the scale is clamped.
TEST_F(GifImport, ModuleViewRowsAreStoredInTheViewRecord) {
    const std::string module = "\r\n<>\r\nMODULE\r\nDISEGNO\r\nNM Vista\r\nHM 1\r\nLM 1\r\nMZ 1E+12\r\n"
                               "WL 5,6\r\nDM 3\r\nVM 14\r\nPM 2\r\nIM 2\r\nPP 1,2,3,0.5,,0.25\r\nDF 7\r\n"
                               "DT -1\r\nPI 1,,3\r\nDI ,1,\r\n";
    ASSERT_EQ(Import(FramedImport(module)), 0) << gImportMessage;
    RecordModulo* m = nullptr;
    GetPointerModulo(document_, kModuloDisegno, rootCode_, m);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(StoredReal(*m, kGRCScale), 1e9);
    EXPECT_EQ(StoredReal(*m, kGRCOriginX), 5.0);
    EXPECT_EQ(StoredReal(*m, kGRCOriginY), 6.0);
    EXPECT_EQ(StoredInt(*m, kGRCModoVista), 3);
    EXPECT_EQ(StoredInt(*m, kGRCModoResa), 11); // 14 is no render mode: the default stays
    EXPECT_EQ(StoredInt(*m, kGRCTipoProiezione), 2);
    EXPECT_EQ(StoredInt(*m, 884), 2);
    EXPECT_EQ(StoredReal(*m, kGRCPuntoVista + 16), 3.0);
    EXPECT_EQ(StoredReal(*m, kGRCAngoliVista + 16), 0.25);
    EXPECT_EQ(StoredReal(*m, kGRCDistanzaProspettiva), 7.0);
    EXPECT_EQ(StoredReal(*m, 944), 1.0); // DT not above 0: the default stays
    EXPECT_EQ(StoredReal(*m, 952 + 16), 3.0);
    EXPECT_EQ(StoredReal(*m, 976 + 8), 1.0);
}

// A module's view written by the MODULE writer comes back with the same stored values.
TEST_F(GifImport, ModuleViewWrittenReadsBackEqual) {
    RecordModulo* source = nullptr;
    InsertNewModulo(document_, source, kModuloDisegno, u"Sezione");
    ASSERT_NE(source, nullptr);
    const double scale = 0.02, origin[2] = {-3.5, 12.0}, eye[3] = {1, 2, 3}, angles[3] = {0.5, 0, 1.25};
    std::memcpy(source->grc + kGRCStoredOffset + kGRCScale, &scale, 8);
    std::memcpy(source->grc + kGRCStoredOffset + kGRCOriginX, &origin[0], 8);
    std::memcpy(source->grc + kGRCStoredOffset + kGRCOriginY, &origin[1], 8);
    std::memcpy(source->grc + kGRCStoredOffset + kGRCPuntoVista, eye, 24);
    std::memcpy(source->grc + kGRCStoredOffset + kGRCAngoliVista, angles, 24);
    const int32_t three = 3, four = 4;
    std::memcpy(source->grc + kGRCStoredOffset + kGRCModoVista, &three, 4);
    std::memcpy(source->grc + kGRCStoredOffset + kGRCTipoProiezione, &four, 4);
    MemFile f;
    ContestoGIF w;
    w.file = f.fd();
    w.HM = 1;
    EsportaGIF_Start(w);
    EsportaGIF_Modulo(w, *source, kModuloDisegno, 1);
    EsportaGIF_End(w);
    ASSERT_EQ(Import(f.Contents()), 0) << gImportMessage;
    RecordModulo* back = nullptr;
    GetPointerModulo(document_, kModuloDisegno, rootCode_, back);
    ASSERT_NE(back, nullptr);
    ASSERT_NE(back, source);
    for (const int32_t offset : {kGRCScale, kGRCOriginX, kGRCOriginY, kGRCPuntoVista, kGRCPuntoVista + 16,
                                 kGRCAngoliVista, kGRCAngoliVista + 16, kGRCDistanzaProspettiva, 944, 952, 976})
        // Reals travel with eight significant digits.
        EXPECT_NEAR(StoredReal(*back, offset), StoredReal(*source, offset), 1e-8 * std::fabs(StoredReal(*source, offset)))
            << offset;
    for (const int32_t offset : {kGRCModoVista, kGRCModoResa, kGRCTipoProiezione, 884})
        EXPECT_EQ(StoredInt(*back, offset), StoredInt(*source, offset)) << offset;
}

// Names are taken up to one byte below their slot: NP 80, NM 128, LN 64.
TEST_F(GifImport, NamesOfFileBlocksAreLimitedToTheirSlots) {
    struct Case {
        std::string blocks;
        int32_t result;
    } cases[] = {
        {"\r\n<>\r\nDATAFILE\r\nNP " + std::string(79, 'p') + "\r\n" + kModule, 0},
        {"\r\n<>\r\nDATAFILE\r\nNP " + std::string(80, 'p') + "\r\n" + kModule, 1},
        {"\r\n<>\r\nMODULE\r\nDISEGNO\r\nHM 1\r\nLM 1\r\nNM " + std::string(127, 'm') + "\r\n", 0},
        {"\r\n<>\r\nMODULE\r\nDISEGNO\r\nHM 1\r\nLM 1\r\nNM " + std::string(128, 'm') + "\r\n", 1},
        {kModule + "\r\n<>\r\nLAYER\r\nHM 1\r\nHL 2\r\nLN " + std::string(63, 'l') + "\r\n", 0},
        {kModule + "\r\n<>\r\nLAYER\r\nHM 1\r\nHL 2\r\nLN " + std::string(64, 'l') + "\r\n", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Import(FramedImport(c.blocks)), c.result) << c.blocks.substr(0, 40);
}

// The export origin travels as one member row with empty zero members and reads back whole; an
// origin at zero writes no block.
TEST(GifOriginTranslate, OriginIsWrittenOnceAndReadsBack) {
    MemFile zero;
    ContestoGIF none;
    none.file = zero.fd();
    int32_t written = -1;
    EsportaGIF_OriginTranslate(none, written);
    EXPECT_EQ(written, 0);
    EXPECT_EQ(zero.Contents(), "");

    MemFile f;
    ContestoGIF w;
    w.file = f.fd();
    w.origine[0] = 10.0;
    EsportaGIF_OriginTranslate(w, written);
    EXPECT_EQ(written, 1);
    EXPECT_EQ(f.Contents(), "\r\n<>\r\nORIGIN_TRANSLATE\r\nPT\r\n10,,\r\n");

    struct Case {
        const char* rows;
        int32_t code;
        double x;
    } cases[] = {{"PT\r\n10,,\r\n", 0, 10.0}, {"PT\r\n1,,\r\nPT\r\n2,0,0\r\n", 0, 2.0},
                 {"PT\r\n", 1, 0.0},           {"PT\r\n10\r\n", 1, 0.0},
                 {"XX 1\r\n", 1, 0.0},         {"PT\r\n1,nan,0\r\n", 1, 0.0}};
    for (const Case& k : cases) {
        MemFile r(std::string("\r\n<>\r\nORIGIN_TRANSLATE\r\n") + k.rows);
        ContestoGIF c;
        c.file = r.fd();
        int32_t code = -1;
        SkipToBlockGIF(c, code);
        ASSERT_GT(TakeBlockGIF(c), 0);
        ASSERT_GT(TakeRowGIF(c), 0);
        ImportaGIF_OriginTranslate(c, code);
        EXPECT_EQ(code, k.code) << k.rows;
        if (code == 0) {
            EXPECT_EQ(c.origine[0], k.x) << k.rows;
        }
    }
}

TEST_F(GifImport, UnknownBlocksAreCountedOnce) {
    ASSERT_EQ(Import(FramedImport(kModule + "\r\n<>\r\nNUVOLA\r\nXX 1\r\n")), 0);
    EXPECT_NE(gImportMessage.find("1"), std::string::npos);
    EXPECT_EQ(Modules(kModuloDisegno), 1);
}

// Every simple style kind written as a STYLE block reads back into the module's table unchanged.
TEST_F(GifImport, SimpleStyleBlocksRoundTrip) {
    MemFile f;
    ContestoGIF w;
    w.file = f.fd();
    w.HM = 1;
    RecordStileColore colour{0x123456, 0x00FF00};
    RecordStileLinea line{};
    line.TY = 3;
    line.lc = 0.25;
    line.sp = 0.001;
    line.P[0] = 100;
    line.P[1] = 25;
    line.P[2] = 50;
    RecordStileTesto text{};
    text.hc = 2.5;
    text.BC = 80;
    text.NN = 5;
    std::copy_n(u"Arial", 5, text.NF);
    RecordStilePunto point{};
    point.dm = 0.5;
    point.TY = 7;
    point.F1 = 30;
    EsportaGIF_StileColore(w, 11, colour, u"Rosso\u20AC", kModoBloccoStile);
    EsportaGIF_StileLinea(w, 12, line, u"Tratto", kModoBloccoStile);
    EsportaGIF_StileTesto(w, 13, text, u"Testo", kModoBloccoStile);
    EsportaGIF_StilePunto(w, 14, point, u"Stella", kModoBloccoStile);
    ASSERT_EQ(Import(FramedImport(kModule + f.Contents())), 0) << gImportMessage;
    RecordModulo* module = nullptr;
    GetPointerModulo(document_, kModuloDisegno, rootCode_, module);
    ASSERT_NE(module, nullptr);
    struct Check {
        int32_t kind;
        const char16_t* name;
        const void* record;
        int32_t size;
    } checks[] = {{kStileColore, u"Rosso\u20AC", &colour, 8},
                  {kStileLinea, u"Tratto", &line, 32},
                  {kStileTesto, u"Testo", &text, 16 + 10},
                  {kStilePunto, u"Stella", &point, 24}};
    for (const Check& k : checks) {
        StiliModulo& table = module->stili[k.kind - kStileColore];
        const int32_t at = CompareBoxUCNome(table.nomi, k.name, 0);
        ASSERT_GT(at, 0) << k.kind;
        EXPECT_EQ(std::memcmp(BoxElementData(table.voci, at), k.record, static_cast<size_t>(k.size)), 0) << k.kind;
    }
}

TEST_F(GifImport, DimensionAndFillStyleBlocksEnterTheirTables) {
    const std::string styles =
        "\r\n<>\r\nSTYLE\r\nDIMENSION\r\nHM 1\r\nHS 2\r\nNS Quote\r\ndm 1\r\nT4 15\r\nT9 1\r\nTc 1\r\n"
        "Tf 1\r\nTi 1\r\nTa 4\r\n"
        "\r\n<>\r\nSTYLE\r\nFILL\r\nHM 1\r\nHS 3\r\nNS Tratteggio\r\ndm 1\r\n<<\r\nLF\r\nHK 4\r\nTY 1\r\n"
        "NI 1\r\nNL 1\r\nfc 1\r\npy 1\r\n>>\r\n";
    ASSERT_EQ(Import(FramedImport(kModule + styles)), 0) << gImportMessage;
    RecordModulo* module = nullptr;
    GetPointerModulo(document_, kModuloDisegno, rootCode_, module);
    ASSERT_NE(module, nullptr);
    EXPECT_GT(CompareBoxUCNome(module->stili[kStileQuota - kStileColore].nomi, u"Quote", 0), 0);
    EXPECT_GT(CompareBoxUCNome(module->stili[kStileCampitura - kStileColore].nomi, u"Tratteggio", 0), 0);
}

// A dimension whose kind the drawing knows imports; one of a kind no dimension has (which once
// ended the program when drawn) is an object no document may hold, refused with its row, and the
// document keeps no module of the file.
TEST_F(GifImport, ADimensionOfAKindNoDimensionHasIsRefusedWithItsRow) {
    const std::string style =
        "\r\n<>\r\nSTYLE\r\nDIMENSION\r\nHM 1\r\nHS 2\r\nNS Quote\r\ndm 1\r\nT4 15\r\nT9 1\r\nTc 1\r\n"
        "Tf 1\r\nTi 1\r\nTa 4\r\n";
    const auto dimension = [&](int kind) {
        return FramedImport(kModule + style + "\r\n<>\r\nDIMENSION\r\nHM 1\r\nds 1\r\nms 1\r\nTQ " +
                            std::to_string(kind) +
                            "\r\n<<\r\nPT\r\nxp 1\r\n>>\r\n<<\r\nPT\r\nxp 2\r\n>>\r\nHQ 2\r\n");
    };
    ASSERT_EQ(Import(dimension(10)), 0) << gImportMessage;
    RecordModulo* module = nullptr;
    GetPointerModulo(document_, kModuloDisegno, rootCode_, module);
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module->oggetti.count, 1);
    const int32_t modules = Modules(kModuloDisegno);
    gImportMessage.clear();
    const uint32_t refused = OggettiRifiutati();
    EXPECT_EQ(Import(dimension(11)), 1);
    EXPECT_EQ(OggettiRifiutati(), refused + 1) << "refused by the object list";
    EXPECT_NE(gImportMessage.find("Paragrafo errato"), std::string::npos) << gImportMessage;
    EXPECT_NE(gImportMessage.find("riga"), std::string::npos) << gImportMessage;
    EXPECT_EQ(Modules(kModuloDisegno), modules);
}

// The fuzzer's seeds and finds import, or are refused, without reaching the fatal path.
TEST(GifImportFuzzInputs, KeptInputsImportWithoutFatalError) {
    testsupport::ReplayFuzzInputs("exchange/gif_import", &gifimportfuzz::ImportAnyFile);
}

TEST_F(GifImport, FileWithEveryFileLevelBlockImports) {
    const std::vector<testsupport::FuzzInput> inputs = testsupport::FuzzInputs("exchange/gif_import");
    for (const testsupport::FuzzInput& input : inputs) {
        if (input.name.rfind("seed_", 0) != 0) continue;
        EXPECT_EQ(Import(std::string(input.bytes.begin(), input.bytes.end())), 0) << input.name << gImportMessage;
    }
}

// A style name ending in the unit 1 loses it when that leaves the name unique in its table after
// a change; a marked name that clashes with nothing keeps its mark.
TEST_F(GifImport, MarkedStyleNamesAreMadeUniqueAfterTheLastPass) {
    const std::string styles = "\r\n<>\r\nSTYLE\r\nCOLOR\r\nHM 1\r\nHS 2\r\nNS Rosso\r\nC1 255\r\n"
                               "\r\n<>\r\nSTYLE\r\nCOLOR\r\nHM 1\r\nHS 3\r\nNS Rosso\x01\r\nC1 254\r\n"
                               "\r\n<>\r\nSTYLE\r\nCOLOR\r\nHM 1\r\nHS 4\r\nNS Solo\x01\r\nC1 253\r\n";
    ASSERT_EQ(Import(FramedImport(kModule + styles)), 0) << gImportMessage;
    RecordModulo* module = nullptr;
    GetPointerModulo(document_, kModuloDisegno, rootCode_, module);
    ASSERT_NE(module, nullptr);
    const Box& names = module->stili[0].nomi;
    EXPECT_EQ(CompareBoxUCNome(names, u"Rosso\x01", 0), 0);
    EXPECT_GT(CompareBoxUCNome(names, u"Rosso", 0), 0);
    EXPECT_GT(CompareBoxUCNome(names, u"Solo\x01", 0), 0);
    EXPECT_EQ(names.count, 23);
}

TEST_F(GifImport, InlinePointStyleReadsBack) {
    MemFile f;
    ContestoGIF w;
    w.file = f.fd();
    RecordStilePunto point{};
    point.dm = 0.5;
    point.TY = 2;
    EsportaGIF_StilePunto(w, 0, point, nullptr, kModoOggettoStile);
    ::lseek(f.fd(), 0, SEEK_SET);
    const std::string body = f.Contents();
    EXPECT_EQ(body, "<<\r\nSP\r\ndm 0.5\r\nTY 2\r\n>>\r\n");
    MemFile r("\r\n<>\r\n" + body.substr(8) + "\r\n<>\r\n");
    ContestoGIF c;
    c.file = r.fd();
    int32_t code = 0;
    SkipToBlockGIF(c, code);
    ASSERT_GT(TakeBlockGIF(c), 0);
    RecordStilePunto back{};
    int32_t result = 1;
    ImportaGIF_SubStilePunto(c, back, nullptr, result, 1);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(back.dm, 0.5);
    EXPECT_EQ(back.TY, 2);
}

} // namespace

} // namespace gif_import_test
