#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "cad/app/exchange_view.h"
#include "cad/app/import_scale_dialog.h"
#include "cad/app/tests/app_test_support.h"
#include "cad/engine/commands/input_record.h"
#include "cad/engine/database/box.h"
#include "cad/engine/database/engine_texts.h"
#include "cad/engine/database/engine_values.h"
#include "cad/engine/database/layer_entry.h"
#include "cad/engine/database/module_lists.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/module_store.h"
#include "cad/engine/database/object_access.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/style_table.h"
#include "cad/engine/database/tests/object_access_test_support.h"
#include "cad/engine/database/ties.h"
#include "cad/engine/database/view_record.h"
#include "cad/engine/geometry/tests/intersection_test_objects.h"
#include "cad/engine/render/grc_access.h"
#include "cad/shell/file_dialog.h"
#include "cad/shell/style_record_check.h"
#include "cad/shell/temp_folder.h"
#include "testsupport/dialog_test_support.h"
#include "testsupport/fatal_recorder.h"
#include "testsupport/modal_test_support.h"
#include "uilib/profile_cache.h"

namespace exchange_view_test {

namespace {

using apptest::RunningApp;
using dialogtest::MessageRecorder;

QString g_fileAnswer;
bool AnswerFileDialog(const FileDialogRequest&, FileDialogAnswer& answer) {
    if (g_fileAnswer.isEmpty()) return false;
    answer.path = g_fileAnswer;
    return true;
}

// What the exchange import was handed.
struct ImportSeen {
    int calls = 0;
    QByteArray bytes;
    QString fileName;
    int32_t currentKind = 0;
};
ImportSeen g_seen;
CExchangeView* g_view = nullptr;

void RecordImport(RecordDocumento&, int32_t handle, int32_t currentKind, int32_t& kind, int32_t& code,
                  int32_t& error) {
    ++g_seen.calls;
    char buffer[256];
    const ssize_t n = ::pread(handle, buffer, sizeof buffer, 0);
    g_seen.bytes = QByteArray(buffer, n > 0 ? static_cast<qsizetype>(n) : 0);
    g_seen.fileName = g_view ? g_view->exchangeFileName : QString();
    g_seen.currentKind = currentKind;
    kind = 10101;
    code = 0; // a root module without a code: nothing to place
    error = 0;
}

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

int32_t DrawingAndBlockModules() {
    int32_t total = 0;
    for (int32_t kind : {10101, 10201}) {
        int32_t count = 0;
        GetNumModuli(*CADApp()->EngineDocument(), count, kind);
        total += count;
    }
    return total;
}

QStringList ExchangeFilesLeft() {
    return QDir(QString::fromStdString(CadTempFolder())).entryList({"~CIF*"}, QDir::Files);
}

class PluginCommands : public ::testing::Test {
  protected:
    PluginCommands() {
        SetFileDialogRunner(&AnswerFileDialog);
        previous_ = SetExchangeFileImporter(&RecordImport);
        g_seen = ImportSeen();
    }
    ~PluginCommands() override {
        SetFileDialogRunner(nullptr);
        SetExchangeFileImporter(previous_);
        g_fileAnswer.clear();
        g_view = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(run_.started());
        CCADFrame* frame = run_.OpenModule("Disegno");
        ASSERT_NE(frame, nullptr);
        g_view = dynamic_cast<CExchangeView*>(frame->GetDrawingView());
        ASSERT_NE(g_view, nullptr);
        for (int32_t i = 0; i < CADApp()->m_aPlugins.GetSize(); ++i)
            if (CADApp()->m_aPlugins.GetAt(i)->m_strName == "GIF") copyPlugin_ = i;
        ASSERT_GE(copyPlugin_, 0);
    }
    void Command(UINT id) {
        run_.frame().SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0);
        run_.Idle();
    }
    // An exchange file of one drawing module and the style rows given, imported with the copy
    // plug-in: the module is merged, the notice of a file loaded comes when reset says so, and the
    // document then holds only records the dialogs could have made.
    void ImportStyleRows(const QByteArray& styleRows, bool reset, const std::string& notice) {
        MessageRecorder::Texts().clear();
        QByteArray rows = "\n<>\nTorvelimax\nSTART_GRAPHIC_INTERMEDIATE_FILE\n"
                          "\n<>\nMODULE\nDISEGNO\nNM A\nHM 1\nLM 1\n" +
                          styleRows + "\n<>\nTorvelimax\nEND_GRAPHIC_INTERMEDIATE_FILE\n";
        WriteAll(dir_.filePath("drawing.gif"), rows.replace("\n", "\r\n"));
        g_fileAnswer = dir_.filePath("drawing.gif");
        const int32_t before = DrawingAndBlockModules();
        Command(kCmdPluginImportFirst + static_cast<UINT>(copyPlugin_));
        EXPECT_EQ(DrawingAndBlockModules(), before + 1);
        EXPECT_EQ(messages_.Texts(), reset ? std::vector<std::string>{notice} : std::vector<std::string>{});
        EXPECT_EQ(ResetDamagedStyleRecords(*CADApp()->EngineDocument()), 0)
            << "the document holds only records the dialogs could have made";
        if (g_view->IsCommandRunning()) {
            QTest::keyClick(g_view, Qt::Key_Escape);
            run_.Idle();
        }
    }

    RunningApp run_;
    MessageRecorder messages_;
    QTemporaryDir dir_;
    int32_t copyPlugin_ = -1;
    ExchangeFileImporter previous_ = nullptr;
};

TEST_F(PluginCommands, AnImportHandsThePlugInsExchangeFileToTheExchangeImportAndDeletesIt) {
    WriteAll(dir_.filePath("drawing.gif"), "DATAFILE\r\nV1 0\r\n");
    g_fileAnswer = dir_.filePath("drawing.gif");
    Command(kCmdPluginImportFirst + static_cast<UINT>(copyPlugin_));
    ASSERT_EQ(g_seen.calls, 1);
    EXPECT_EQ(g_seen.bytes, "DATAFILE\r\nV1 0\r\n");
    EXPECT_EQ(g_seen.currentKind, 10101);
    EXPECT_TRUE(g_seen.fileName.startsWith(QString::fromStdString(CadTempFolder()) + "~CIF"));
    EXPECT_FALSE(QFile::exists(g_seen.fileName));
    EXPECT_TRUE(messages_.Texts().empty());
    // A root module without a code starts no insertion.
    EXPECT_FALSE(g_view->IsCommandRunning());
}

TEST_F(PluginCommands, TheProgramsExchangeImportMergesWhatThePlugInConverted) {
    SetExchangeFileImporter(previous_); // the importer start-up installed
    const QByteArray file =
        ReadAll(QString::fromStdString(testsupport::TestDataPath("exchange/gif_import/seed_minimal.gif")));
    ASSERT_FALSE(file.isEmpty());
    WriteAll(dir_.filePath("drawing.gif"), file);
    g_fileAnswer = dir_.filePath("drawing.gif");
    const int32_t before = DrawingAndBlockModules();
    Command(kCmdPluginImportFirst + static_cast<UINT>(copyPlugin_));
    EXPECT_TRUE(messages_.Texts().empty()) << messages_.Texts().front();
    EXPECT_EQ(DrawingAndBlockModules(), before + 1);
    EXPECT_TRUE(ExchangeFilesLeft().isEmpty());
}

// Exchange files that the program's import refuses, each told in an error box with the row at
// which the read stopped and the reason; the document keeps its modules. A file with an unknown
// block is merged and the block is told in a warning.
TEST_F(PluginCommands, ARefusedExchangeFileIsToldWithTheRowAndTheReason) {
    SetExchangeFileImporter(previous_); // the importer start-up installed
    const QByteArray head = "\n<>\nTorvelimax\nSTART_GRAPHIC_INTERMEDIATE_FILE\n";
    const QByteArray drawing = "\n<>\nMODULE\nDISEGNO\nNM A\nHM 1\nLM 1\n";
    const QByteArray tail = "\n<>\nTorvelimax\nEND_GRAPHIC_INTERMEDIATE_FILE\n";
    const QByteArray point = "\n<>\nPOINT\nHM 1\nsr 4,5,,,,\nms 1.5\n";
    const QByteArray pointStyles = "<<\nSP\ndm 0.5\nTY 2\n>>\n";
    const QByteArray colour = "<<\nSC\nC1 255\n>>\n";
    struct Case {
        const char* name;
        QByteArray file;
        const char* title;
        const char* text;
        int added;
    } cases[] = {
        {"no block marker", "MODULE\nDISEGNO\n", "Errore",
         "Errore alla riga numero:\n0     \nParagrafo errato", 0},
        {"trailer first", tail + drawing + tail, "Errore",
         "Errore alla riga numero:\n4     \nPrimo paragrafo errato o mancante", 0},
        {"wrong trailer", head + drawing + head, "Errore",
         "Errore alla riga numero:\n15    \nUltimo paragrafo errato o mancante", 0},
        {"no trailer", head + drawing, "Errore", "Errore alla riga numero:\n11    \n", 0},
        {"two roots", head + drawing + "\n<>\nMODULE\nDISEGNO\nNM B\nHM 2\nLM 1\n" + tail, "Errore",
         "Errore alla riga numero:\n0     \nIl modulo capostipite deve essere uno solo", 0},
        {"later version", head + "\n<>\nDATAFILE\nV1 1\n" + drawing + tail, "Errore",
         "Errore alla riga numero:\n9     \nFile dati Graphics Intermediate File: versione successiva a "
         "quella "
         "corrente.",
         0},
        {"block holding a drawing",
         head + drawing +
             "\n<>\nMODULE\nBLOCK\nNM B\nHM 2\n\n<>\nOBJ_MODULE\nHM 2\nmx 1\nmy 1\nmz 1\nHH 1\n" + tail,
         "Errore", "Errore alla riga numero:\n0     \nUn modulo blocco non può includere un modulo disegno",
         0},
        {"undefined layer", head + drawing + point + "LY 3\n" + colour + pointStyles + tail, "Errore",
         "Errore alla riga numero:\n28    \nLayer non definito", 0},
        {"undefined style", head + drawing + point + "HC 7\n" + pointStyles + tail, "Errore",
         "Errore alla riga numero:\n24    \nStile di tabella non definito", 0},
        {"unknown block", head + drawing + "\n<>\nCLOUD\nHM 1\n" + tail, "Attenzione",
         "Blocchi sconosciuti trovati:\n1     \n", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageRecorder::Texts().clear();
        MessageRecorder::Titles().clear();
        QByteArray rows = c.file;
        WriteAll(dir_.filePath("drawing.gif"), rows.replace("\n", "\r\n"));
        g_fileAnswer = dir_.filePath("drawing.gif");
        const int32_t before = DrawingAndBlockModules();
        Command(kCmdPluginImportFirst + static_cast<UINT>(copyPlugin_));
        ASSERT_EQ(messages_.Texts().size(), 1u);
        EXPECT_EQ(messages_.Titles()[0], c.title);
        EXPECT_EQ(messages_.Texts()[0], c.text);
        EXPECT_EQ(DrawingAndBlockModules(), before + c.added);
        EXPECT_TRUE(ExchangeFilesLeft().isEmpty());
        // A merged drawing waits to be placed; Esc leaves it in the document.
        if (g_view->IsCommandRunning()) {
            QTest::keyClick(g_view, Qt::Key_Escape);
            run_.Idle();
        }
    }
}

// A dimension style of an exchange file whose unit records the unit dialogs could not have made
// (a fixed unit at another unit's factor, a user unit beyond the dialog's range, an angle unit at
// another's factor or with a zero direction its code does not give, no record at all) is merged
// with the records a new dimension style takes, and the import says so in the notice of a file
// loaded; a sound style is merged as it is, without a word.
TEST_F(PluginCommands, AnImportedDimensionStyleWithUnitsTheDialogsCouldNotMakeIsResetWithTheNotice) {
    SetExchangeFileImporter(previous_); // the importer start-up installed
    // Its end symbols and text style as the program writes them, so that only its units are at stake.
    const QByteArray style =
        "\n<>\nSTYLE\nDIMENSION\nHM 1\nHS 7\nNS Quote\ndm 1\nT4 15\nT9 1\nTc 1\nTf 1\nTi 1\n"
        "<<\nMK\nHK 1\nTY 4\n>>\n<<\nMK\nHK 2\nTY 4\n>>\n"
        "<<\nST\nMD 3\nhc 1\nBC 100\nPB 100\nNF Arial\n>>\n";
    const QByteArray millimetres = "<<\nUL\nms 0.001\nCU 3\nFM 1\nND 2\nNA mm\n>>\n";
    const QByteArray radians = "<<\nUA\nms 1\nCU 1\nDS 1\n>>\n";
    const std::string notice = "ATTENZIONE! Il file \"" + dir_.filePath("drawing.gif").toStdString() +
                               "\" contiene oggetti danneggiati o non leggibili, che non sono stati "
                               "caricati.\nImpostazioni ripristinate: unità di misura di stili quota";
    struct Case {
        const char* name;
        QByteArray units;
        bool reset;
    } cases[] = {
        {"millimetres and radians", millimetres + radians, false},
        {"centimetres at the factor of metres", "<<\nUL\nms 1\nCU 2\nFM 1\n>>\n" + radians, true},
        {"a user unit of 1e300 metres", "<<\nUL\nms 1e300\nCU 5\nFM 1\n>>\n" + radians, true},
        {"no linear record", radians, true},
        {"degrees at the factor of radians", millimetres + "<<\nUA\nms 1\nCU 2\nDS 1\n>>\n", true},
        {"north with the direction of east", millimetres + "<<\nUA\nms 1\nCU 1\nDS 2\na0 0\n>>\n", true},
        {"no angle record", millimetres, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImportStyleRows(style + c.units, c.reset, notice);
    }
}

// A text style of an exchange file whose height the text style table refuses (above the largest
// size the program keeps) is merged with the height a new text style takes, and the import says
// so in the notice of a file loaded; a sound style is merged as it is, without a word.
TEST_F(PluginCommands, AnImportedTextStyleOfAHeightTheDialogRefusesIsResetWithTheNotice) {
    SetExchangeFileImporter(previous_); // the importer start-up installed
    const std::string notice = "ATTENZIONE! Il file \"" + dir_.filePath("drawing.gif").toStdString() +
                               "\" contiene oggetti danneggiati o non leggibili, che non sono stati "
                               "caricati.\nImpostazioni ripristinate: stili testo";
    const struct Case {
        const char* height;
        bool reset;
    } cases[] = {{"0.25", false}, {"1e300", true}, {"1e101", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        ImportStyleRows("\n<>\nSTYLE\nTEXT\nHM 1\nHS 7\nNS Testi\nMD 3\nhc " + QByteArray(c.height) +
                            "\nBC 100\nPB 100\nNF Arial\n",
                        c.reset, notice);
    }
}

// A plug-in that converts a foreign drawing (here the test plug-in with the import dialog, whose
// conversion copies the file) hands the program a temporary exchange file: a refusal of it names
// the file the user chose, says that the plug-in's file was refused, not the chosen one, with the
// row of the plug-in's file and the reason; into a block's
// window such an import is refused before anything is asked.
TEST_F(PluginCommands, ARefusedConversionOfAForeignDrawingNamesTheChosenFile) {
    SetExchangeFileImporter(previous_); // the importer start-up installed
    CADApp()->m_aPlugins.LoadPlugins(QStringLiteral(TEST_PLUGIN_DIR "/Flags"));
    int32_t foreign = -1;
    for (int32_t i = 0; i < CADApp()->m_aPlugins.GetSize(); ++i)
        if (CADApp()->m_aPlugins.GetAt(i)->m_strName == "Flags") foreign = i;
    ASSERT_GE(foreign, 0);
    const QByteArray head = "\n<>\nTorvelimax\nSTART_GRAPHIC_INTERMEDIATE_FILE\n";
    const QByteArray drawing = "\n<>\nMODULE\nDISEGNO\nNM A\nHM 1\nLM 1\n";
    const QByteArray tail = "\n<>\nTorvelimax\nEND_GRAPHIC_INTERMEDIATE_FILE\n";
    const QByteArray point =
        "\n<>\nPOINT\nHM 1\nsr 4,5,,,,\nms 1.5\nLY 3\n<<\nSC\nC1 255\n>>\n<<\nSP\ndm 0.5\nTY 2\n>>\n";
    const QString path = dir_.filePath("disegno.tst");
    // The refusal is of the file the plug-in wrote, not of the chosen one.
    const QString refused =
        QStringLiteral("Il programma non accetta il file di scambio scritto dal plug-in "
                       "(riga %1): l'errore è nella conversione del plug-in, non nel file "
                       "scelto.");
    struct Case {
        const char* name;
        QByteArray file;
        QString text;
    } cases[] = {
        {"undefined layer", head + drawing + point + tail,
         path + "\n" + refused.arg(28) + "\nLayer non definito"},
        {"no trailer", head + drawing, path + "\n" + refused.arg(11)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageRecorder::Texts().clear();
        MessageRecorder::Titles().clear();
        QByteArray rows = c.file;
        WriteAll(path, rows.replace("\n", "\r\n"));
        g_fileAnswer = path;
        modaltest::WhenModal<CDXFImportScaleDlg>(
            [](CDXFImportScaleDlg& dialog) { QTest::mouseClick(dialog.GetDlgItem(IDOK), Qt::LeftButton); });
        const int32_t before = DrawingAndBlockModules();
        Command(kCmdPluginImportFirst + static_cast<UINT>(foreign));
        ASSERT_EQ(messages_.Texts().size(), 1u);
        EXPECT_EQ(messages_.Titles()[0], "Errore");
        EXPECT_EQ(QString::fromStdString(messages_.Texts()[0]), QDir::toNativeSeparators(c.text));
        EXPECT_EQ(DrawingAndBlockModules(), before);
    }
    // The copying plug-in's file is the exchange file itself: its rows are the user's own.
    MessageRecorder::Texts().clear();
    WriteAll(dir_.filePath("drawing.gif"), QByteArray(head + drawing).replace("\n", "\r\n"));
    g_fileAnswer = dir_.filePath("drawing.gif");
    Command(kCmdPluginImportFirst + static_cast<UINT>(copyPlugin_));
    ASSERT_EQ(messages_.Texts().size(), 1u);
    EXPECT_EQ(messages_.Texts()[0], "Errore alla riga numero:\n11    \n");

    // Into a block's window: the reason alone, before the file is asked.
    ASSERT_NE(run_.OpenModule("Simbolo", 10201), nullptr);
    MessageRecorder::Texts().clear();
    g_fileAnswer.clear();
    Command(kCmdPluginImportFirst + static_cast<UINT>(foreign));
    ASSERT_EQ(messages_.Texts().size(), 1u);
    EXPECT_EQ(messages_.Texts()[0], "Un modulo blocco non può includere un modulo disegno");
    // The copying plug-in may bring a block into a block: it is asked for the file as before.
    MessageRecorder::Texts().clear();
    Command(kCmdPluginImportFirst + static_cast<UINT>(copyPlugin_));
    EXPECT_TRUE(messages_.Texts().empty());
}

// Importa > DXF: the import dialog asks the size of one file unit in metres, the drawing is
// merged at that scale, and the kinds the plug-in left out are told in one warning sentence.
TEST_F(PluginCommands, ADxfImportTakesTheSizeOfAFileUnitAndTellsWhatItLeftOut) {
    SetExchangeFileImporter(previous_); // the importer start-up installed
    int32_t dxf = -1;
    for (int32_t i = 0; i < CADApp()->m_aPlugins.GetSize(); ++i)
        if (CADApp()->m_aPlugins.GetAt(i)->m_strName == "DXF") dxf = i;
    ASSERT_GE(dxf, 0) << "Torvelimax_DXF is not beside the program";
    // A line from (1, 2) to (4, 6), two splines and an image.
    WriteAll(
        dir_.filePath("pianta.dxf"),
        "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLTYPE\n0\nLTYPE\n2\nDASHED\n73\n2\n40\n0.75\n49\n0.5\n49\n-0."
        "25\n0\nENDTAB\n"
        "0\nTABLE\n2\nLAYER\n0\nLAYER\n2\n0\n62\n7\n0\nENDTAB\n0\nENDSEC\n0\nSECTION\n"
        "2\nENTITIES\n0\nLINE\n8\n0\n10\n1\n20\n2\n11\n4\n21\n6\n0\nSPLINE\n8\n0\n0\nIMAGE\n8\n0\n0\nSPLINE\n"
        "8\n0\n0\nENDSEC\n0\nEOF\n");
    g_fileAnswer = dir_.filePath("pianta.dxf");
    LVWriteProfileInt(QStringLiteral("DXFImport"), QStringLiteral("DXFUnit"), 4); // m
    QString unitLabel, metresLabel, scale;
    modaltest::WhenModal<CDXFImportScaleDlg>([&](CDXFImportScaleDlg& dialog) {
        unitLabel = GetWindowText(dialog.GetDlgItem(1514));
        metresLabel = GetWindowText(dialog.GetDlgItem(1516));
        QWidget* combo = dialog.GetDlgItem(1679);
        combo->setFocus();
        QTest::keyClick(combo, Qt::Key_Up); // dam
        scale = GetWindowText(dialog.GetDlgItem(1680));
        QTest::mouseClick(dialog.GetDlgItem(IDOK), Qt::LeftButton);
    });
    Command(kCmdPluginImportFirst + static_cast<UINT>(dxf));
    EXPECT_EQ(unitLabel, "1 unità DXF =");
    EXPECT_EQ(metresLabel, "m");
    EXPECT_EQ(scale, "10");
    ASSERT_EQ(messages_.Texts().size(), 1u) << messages_.Texts().back();
    EXPECT_EQ(messages_.Titles()[0], "Attenzione");
    EXPECT_EQ(messages_.Texts()[0],
              "Alcuni elementi del file DXF non sono stati importati: 2 SPLINE e 1 IMAGE.");
    // One file unit became ten metres: the line starts at (10, 20).
    RecordModulo* module = nullptr;
    GetPointerModulo(*CADApp()->EngineDocument(), g_view->importedModuleKind, g_view->importedModuleCode,
                     module);
    ASSERT_NE(module, nullptr);
    ASSERT_EQ(module->oggetti.count, 1);
    OggettoEspanso line{};
    CreateOggetto(line);
    EspandiOggettoModulo(*module, 1, line);
    double origin[3];
    std::memcpy(origin, line.fissa, sizeof origin);
    TerminateOggetto(line);
    EXPECT_NEAR(origin[0], 10, 1e-9);
    EXPECT_NEAR(origin[1], 20, 1e-9);
    if (g_view->IsCommandRunning()) {
        QTest::keyClick(g_view, Qt::Key_Escape);
        run_.Idle();
    }
}

// The modules of the document as text, for comparing whole documents: for each drawing and block
// module not in `skip` its head, layers, style tables (heads, entries with code, use count and
// packed record, names) and objects (descriptor and packed data), bytes in hexadecimal.
using ModuleKeys = std::vector<std::pair<int32_t, int32_t>>;
ModuleKeys DrawingAndBlockKeys() {
    ModuleKeys keys;
    for (int32_t kind : {10101, 10201}) {
        Box* table = nullptr;
        GetPointerBoxModuli(*CADApp()->EngineDocument(), kind, table);
        for (int32_t i = 1; table && i <= table->count; ++i)
            keys.emplace_back(kind, reinterpret_cast<const ElementModulo*>(BoxElementAt(*table, i))->code);
    }
    return keys;
}
void Hex(std::string& out, const void* bytes, int64_t n) {
    static const char digits[] = "0123456789abcdef";
    const auto* b = static_cast<const uint8_t*>(bytes);
    for (int64_t i = 0; i < n; ++i) {
        out += digits[b[i] >> 4];
        out += digits[b[i] & 15];
    }
    out += '\n';
}
void BoxText(std::string& out, const char* what, const Box& box) {
    for (int32_t i = 1; i <= box.count; ++i) {
        const auto* head = reinterpret_cast<const BoxElementHead*>(BoxElementAt(box, i));
        out += what;
        out += ' ' + std::to_string(i) + ':';
        // The element without its heap position, which says where the data lies, not what it is.
        int32_t size = 0;
        GetSCodeBox(box, size);
        Hex(out, reinterpret_cast<const uint8_t*>(head) + 4, size - 4);
        Hex(out, BoxElementData(box, i), head->dataSize);
    }
}
std::string ModulesText(const ModuleKeys& skip) {
    std::string out;
    for (const auto& [kind, code] : DrawingAndBlockKeys()) {
        if (std::find(skip.begin(), skip.end(), std::make_pair(kind, code)) != skip.end()) continue;
        RecordModulo* m = nullptr;
        GetPointerModulo(*CADApp()->EngineDocument(), kind, code, m);
        if (!m) continue;
        out += "module " + std::to_string(kind) + ' ' + std::to_string(code) + '\n';
        out += QString::fromUtf16(m->nome, LenUCString(m->nome, kLenNomeModulo)).toStdString() + '\n';
        Hex(out, &m->limiti, sizeof m->limiti);
        out += "current layer " + std::to_string(m->layerCorrente) + '\n';
        for (int32_t layer = kLayerMin; layer <= kLayerMax; ++layer) {
            const VoceLayer& e = m->layer[IndiceLayer(layer)];
            if (e.flags == 0 && e.colore == 0 && e.nome[0] == 0 && e.numOggetti == 0) continue;
            out += "layer " + std::to_string(layer) + ' ' + std::to_string(e.flags) + ' ' +
                   std::to_string(e.colore) + ' ' + std::to_string(e.numOggetti) + ' ' +
                   QString::fromUtf16(e.nome, LenUCString(e.nome, 64)).toStdString() + '\n';
        }
        for (const StiliModulo& table : m->stili) {
            Hex(out, &table.testa, sizeof table.testa);
            BoxText(out, "style", table.voci);
            BoxText(out, "name", table.nomi);
        }
        BoxText(out, "object", m->oggetti);
    }
    return out;
}

// Whole imports are kept: a drawing converted by the DXF plug-in and a file of every object
// block handed over by the exchange plug-in merge into exactly the modules, styles and objects
// that the import made when the kept text was written (with a unit of 1 mm for the DXF file).
TEST_F(PluginCommands, AnImportMergesTheKeptDocument) {
    SetExchangeFileImporter(previous_); // the importer start-up installed
    struct Case {
        const char* plugIn;
        const char* source;
        const char* kept;
    } cases[] = {
        {"DXF", "dxf/import/mixed.dxf", "dxf/import/mixed.modules"},
        {"GIF", "exchange/gif_import/seed_every_object_block.gif", "exchange/every_object_block.modules"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        int32_t plugIn = -1;
        for (int32_t i = 0; i < CADApp()->m_aPlugins.GetSize(); ++i)
            if (CADApp()->m_aPlugins.GetAt(i)->m_strName == c.plugIn) plugIn = i;
        ASSERT_GE(plugIn, 0) << c.plugIn;
        g_fileAnswer = QString::fromStdString(testsupport::TestDataPath(c.source));
        LVWriteProfileInt(QStringLiteral("DXFImport"), QStringLiteral("DXFUnit"), 7); // mm
        // Only the DXF plug-in asks through the import dialog; an answer left waiting would take
        // the dialog of a later import.
        if (std::string(c.plugIn) == "DXF")
            modaltest::WhenModal<CDXFImportScaleDlg>([&](CDXFImportScaleDlg& dialog) {
                QTest::mouseClick(dialog.GetDlgItem(IDOK), Qt::LeftButton);
            });
        const ModuleKeys before = DrawingAndBlockKeys();
        Command(kCmdPluginImportFirst + static_cast<UINT>(plugIn));
        if (g_view->IsCommandRunning()) {
            QTest::keyClick(g_view, Qt::Key_Escape);
            run_.Idle();
        }
        const std::string text = ModulesText(before);
        const QByteArray kept = ReadAll(QString::fromStdString(testsupport::TestDataPath(c.kept)));
        ASSERT_FALSE(kept.isEmpty());
        EXPECT_TRUE(text == kept.toStdString()) << text;
    }
}

TEST_F(PluginCommands, AFailedImportShowsThePlugInsResultAndMergesNothing) {
    g_fileAnswer = dir_.filePath("missing.gif");
    const QStringList before = ExchangeFilesLeft();
    Command(kCmdPluginImportFirst + static_cast<UINT>(copyPlugin_));
    EXPECT_EQ(g_seen.calls, 0);
    ASSERT_EQ(messages_.Texts().size(), 1u);
    EXPECT_EQ(messages_.Texts()[0], "ATTENZIONE! Impossibile aprire il file sorgente.");
    EXPECT_EQ(ExchangeFilesLeft(), before);
}

TEST_F(PluginCommands, CancellingTheImportsFileDialogDoesNothing) {
    Command(kCmdPluginImportFirst + static_cast<UINT>(copyPlugin_));
    EXPECT_EQ(g_seen.calls, 0);
    EXPECT_TRUE(messages_.Texts().empty());
}

TEST_F(PluginCommands, TheExportsSecondHalfConvertsTheSelectionFileAndDeletesIt) {
    struct Case {
        bool chooseTarget;
    } cases[] = {{true}, {false}};
    for (const Case& c : cases) {
        const QString exchange = QString::fromStdString(CadTempFolder()) + "~CIFtest";
        WriteAll(exchange, "selection rows");
        const QString target = dir_.filePath(c.chooseTarget ? "out.gif" : "never.gif");
        g_fileAnswer = c.chooseTarget ? target : QString();
        g_view->exchangeFileName = exchange;
        g_view->exportPlugin = copyPlugin_;
        g_view->ExportToPlugin();
        EXPECT_EQ(QFile::exists(target), c.chooseTarget);
        if (c.chooseTarget) {
            EXPECT_EQ(ReadAll(target), "selection rows");
        }
        EXPECT_FALSE(QFile::exists(exchange));
        EXPECT_EQ(g_view->exportPlugin, -1);
    }
}

// The export command itself: the picked objects are written to the exchange file from the
// origin point, the plug-in converts that file, and no exchange file is left; a write that fails
// is told to the user and its file deleted, with nothing handed to the plug-in.
class PluginExport : public PluginCommands {
  protected:
    void SetUp() override {
        PluginCommands::SetUp();
        module_ = g_view->GetModule();
        ASSERT_NE(module_, nullptr);
        ValoriPRO().aperturaPick = 0.002;
        // A line across the middle of the view.
        const QPoint centre = g_view->rect().center();
        double world[3];
        TrasPixelMondo(module_->grc, world, {centre.x(), centre.y()});
        const double scale = grc::Scala(module_->grc);
        geotest::Curva line(kTipoRetta, {world[0], world[1], 0});
        geotest::Retta(line, {40 * 0.0254 / 96 / scale, 0, 0});
        for (int32_t k : {kIndiceColore, kIndiceLinea})
            accesstest::SetStyle(line.o, k, 1);
        AccessMDOgg(*CADApp()->EngineDocument(), *module_, line.o, 0, kAccessoInserisci, kInserisciInFondo,
                    0);
        g_view->InvalidateView();
        g_view->UpdateWindow();
        at_ = centre + QPoint(20, 0);
    }
    void Click(QPoint p, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mouseMove(g_view, p + QPoint(3, 3));
        QTest::mouseMove(g_view, p);
        QTest::mouseClick(g_view, button, {}, p);
        run_.Idle();
    }
    // Starts the export and picks the line; the origin click stores.
    void PickTheLine() {
        Command(kCmdPluginExportFirst + static_cast<UINT>(copyPlugin_));
        ASSERT_TRUE(g_view->IsCommandRunning());
        g_view->HideCursor();
        Click(at_);
        Click(at_ + QPoint(0, 40), Qt::RightButton);
        ASSERT_TRUE(g_view->IsCommandRunning());
    }
    RecordModulo* module_ = nullptr;
    QPoint at_;
};

TEST_F(PluginExport, ThePickedSelectionReachesThePlugInsTarget) {
    const QString target = dir_.filePath("out.gif");
    g_fileAnswer = target;
    PickTheLine();
    Click(at_);
    EXPECT_FALSE(g_view->IsCommandRunning());
    EXPECT_TRUE(messages_.Texts().empty()) << messages_.Texts().front();
    EXPECT_TRUE(ReadAll(target).contains("LINE")) << ReadAll(target).left(200).constData();
    EXPECT_TRUE(ExchangeFilesLeft().isEmpty());
}

TEST_F(PluginExport, AFailedWriteIsToldAndLeavesNoFile) {
    const QString target = dir_.filePath("out.gif");
    g_fileAnswer = target;
    PickTheLine();
    const int full = ::open("/dev/full", O_WRONLY);
    ASSERT_GE(full, 0);
    g_view->editJob.inputRecord->extraCode = full;
    Click(at_);
    ::close(full);
    EXPECT_FALSE(g_view->IsCommandRunning());
    ASSERT_EQ(messages_.Texts().size(), 1u);
    EXPECT_EQ(messages_.Texts()[0], "Errore di scrittura del file di scambio. Esportazione non eseguita.");
    EXPECT_FALSE(QFile::exists(target)) << "nothing went to the plug-in";
    EXPECT_TRUE(ExchangeFilesLeft().isEmpty());
}

TEST(PluginResults, EachKnownResultHasItsMessage) {
    const int32_t expected[] = {0, 3225, 3226, 3227, 3228, 3229, 0};
    for (int32_t result = 0; result <= 6; ++result)
        EXPECT_EQ(PluginResultMessage(result), expected[result]) << result;
}

} // namespace

} // namespace exchange_view_test
