#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "cad/app/exchange_view.h"
#include "cad/app/file_dialog.h"
#include "cad/app/temp_folder.h"
#include "cad/app/tests/app_test_support.h"
#include "cad/app/tests/dialog_test_support.h"
#include "cad/engine/commands/input_record.h"
#include "cad/engine/database/engine_values.h"
#include "cad/engine/database/module_lists.h"
#include "cad/engine/database/object_access.h"
#include "cad/engine/database/tests/object_access_test_support.h"
#include "cad/engine/database/view_record.h"
#include "cad/engine/geometry/tests/intersection_test_objects.h"
#include "cad/engine/render/grc_access.h"
#include "testsupport/fatal_recorder.h"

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
    const QByteArray file = ReadAll(QString::fromStdString(testsupport::TestDataPath("exchange/gif_import/seed_minimal.gif")));
    ASSERT_FALSE(file.isEmpty());
    WriteAll(dir_.filePath("drawing.gif"), file);
    g_fileAnswer = dir_.filePath("drawing.gif");
    const int32_t before = DrawingAndBlockModules();
    Command(kCmdPluginImportFirst + static_cast<UINT>(copyPlugin_));
    EXPECT_TRUE(messages_.Texts().empty()) << messages_.Texts().front();
    EXPECT_EQ(DrawingAndBlockModules(), before + 1);
    EXPECT_TRUE(ExchangeFilesLeft().isEmpty());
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
