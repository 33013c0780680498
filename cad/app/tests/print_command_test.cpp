// Printing a module window as the user does it on a machine without printers: File > Stampa or
// Ctrl+P opens the print dialog, its "OK" prints, and the PDF file is asked for with a save
// prompt that proposes the document's name in the document's folder. The file is read back by
// poppler; nothing is ever written into the program's or the current folder.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>
#include <functional>
#include <string>
#include <vector>

#include "cad/app/tests/app_test_support.h"
#include "cad/engine/commands/input_record.h"
#include "cad/engine/database/engine_values.h"
#include "cad/engine/database/object_access.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/object_types.h"
#include "cad/engine/database/style_table.h"
#include "cad/engine/database/tests/object_access_test_support.h"
#include "cad/engine/database/view_record.h"
#include "cad/shell/file_dialog.h"
#include "cad/shell/print_setup.h"
#include "cad/views/cad_view.h"
#include "cad/views/print_dialog.h"
#include "platform/core/message_box.h"
#include "testsupport/modal_test_support.h"
#include "testsupport/pdf_reader.h"

namespace print_command_test {

namespace {

using apptest::RunningApp;

constexpr UINT kCmdPrint = 32875;

// The save prompt: what it was asked to show, and the answer the test gives (empty: cancel).
std::vector<FileDialogRequest> g_prompts;
QString g_answer;
bool AnswerPrompt(const FileDialogRequest& request, FileDialogAnswer& answer) {
    g_prompts.push_back(request);
    answer.path = g_answer;
    return !g_answer.isEmpty();
}

std::vector<std::string> g_messages;
int32_t RecordMessage(const platform::MessageBoxRequest& request) {
    g_messages.emplace_back(request.text);
    return platform::kMessageOk;
}

using apptest::FindAction;

// The PDF files of a folder.
QStringList PdfFiles(const QString& folder) {
    return QDir(folder).entryList({QStringLiteral("*.pdf")}, QDir::Files);
}

class PrintCommand : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(run.started());
        // No system printer: PDF output with no file named.
        const PrinterChoice none;
        ASSERT_TRUE(SetPrinterHandles(EncodePrinterNames(none), EncodePrinterMode(none)));
        frame = run.OpenModule(QStringLiteral("Pianta"));
        ASSERT_NE(frame, nullptr);
        view = frame->GetDrawingView();
        ASSERT_NE(view, nullptr);
        // The print takes the window the view shows: a window of some size, from (-1, -1) at 1:100.
        frame->resize(400, 300);
        ASSERT_GT(view->height(), 100);
        // Three lines across the window the module shows, which is what the print prints.
        for (double y : {0.0, 0.5, 1.0}) {
            accesstest::Oggetto line(kTipoRetta);
            accesstest::SetFrame(line.o, 0, y, 0);
            accesstest::PutReal(line.o.fissa + kDimRiferimento, 2.0);
            accesstest::SetStyle(line.o, kIndiceLinea, 1);
            accesstest::SetStyle(line.o, kIndiceColore, 1);
            AccessMDOgg(*run.app().EngineDocument(), *frame->m_pModule, line.o, 0, kAccessoInserisci,
                        kInserisciInFondo, 0);
        }
        previousRunner = SetFileDialogRunner(&AnswerPrompt);
        previousBox = platform::SetMessageBoxHandler(&RecordMessage);
        g_prompts.clear();
        g_messages.clear();
        home = QString::fromStdString(run.folder());
        watched = {QCoreApplication::applicationDirPath(), QDir::currentPath()};
        for (const QString& folder : watched)
            before.push_back(PdfFiles(folder));
    }
    void TearDown() override {
        SetFileDialogRunner(previousRunner);
        platform::SetMessageBoxHandler(previousBox);
        for (size_t i = 0; i < watched.size(); ++i)
            EXPECT_EQ(PdfFiles(watched[i]), before[i]) << "a print wrote into " << watched[i].toStdString();
    }

    // Runs the print command by way and confirms the print dialog with "OK"; waits until the
    // print job has ended.
    void PrintWithOk(const std::function<void()>& way) {
        bool shown = false;
        modaltest::WhenModal<CStampaCAD>([&shown](CStampaCAD& dialog) {
            shown = true;
            QTest::mouseClick(dialog.GetDlgItem(101), Qt::LeftButton);
        });
        way();
        ASSERT_TRUE(QTest::qWaitFor([&] { return shown && view->jobs.IsEmpty(); }, 20000))
            << "the print dialog came and the print job ended";
    }

    RunningApp run;
    CCADFrame* frame = nullptr;
    CCADView* view = nullptr;
    QString home;
    std::vector<QString> watched;
    std::vector<QStringList> before;
    FileDialogRunner previousRunner = nullptr;
    platform::MessageBoxHandler previousBox = nullptr;
};

TEST_F(PrintCommand, WithoutAPrinterTheMenuAndCtrlPAskForThePdfBesideTheDocument) {
    const QString saved = home + QStringLiteral("/progetti");
    ASSERT_TRUE(QDir().mkpath(saved));
    struct Case {
        const char* way;
        bool savedDocument;
    } const cases[] = {{"Ctrl+P", false}, {"menu", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        QString folder = run.app().m_strDefaultFolder, name;
        if (c.savedDocument) {
            ASSERT_TRUE(run.app().m_pCurrentDoc->DoSave(saved + QStringLiteral("/Casa al lago.grc")));
            folder = saved;
            name = QStringLiteral("Casa al lago");
        } else {
            name = QFileInfo(run.app().m_pCurrentDoc->GetTitle()).completeBaseName();
        }
        g_prompts.clear();
        g_answer = home + QStringLiteral("/stampa ") + QString::fromLatin1(c.way).remove('+') + ".pdf";
        if (QString(c.way) == QStringLiteral("menu")) {
            PrintWithOk([this] {
                QAction* print = FindAction(run.frame().GetMenu(), kCmdPrint);
                ASSERT_NE(print, nullptr);
                EXPECT_EQ(print->text(), QStringLiteral("Stam&pa...\tCtrl+P"));
                print->trigger();
            });
        } else {
            PrintWithOk([this] {
                run.frame().activateWindow();
                ASSERT_TRUE(QTest::qWaitForWindowActive(&run.frame()));
                view->setFocus();
                QTest::keyClick(view, Qt::Key_P, Qt::ControlModifier);
            });
        }
        ASSERT_EQ(g_prompts.size(), 1u) << "the PDF file is asked for once";
        const FileDialogRequest& prompt = g_prompts[0];
        EXPECT_FALSE(prompt.open);
        EXPECT_EQ(QDir::cleanPath(QFileInfo(prompt.fileName).absolutePath()), QDir::cleanPath(folder));
        EXPECT_EQ(QFileInfo(prompt.fileName).fileName(), name + QStringLiteral(".pdf"));
        EXPECT_EQ(prompt.defaultSuffix, QStringLiteral("pdf"));
        ASSERT_EQ(testsupport::PdfPageCount(g_answer), 1) << "pdfinfo (poppler-utils) reads the print";
        const QImage page = testsupport::RasterisePdfPage(g_answer, 1, 36);
        ASSERT_FALSE(page.isNull()) << "pdftoppm (poppler-utils) reads the print";
        int inked = 0;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                inked += qGray(page.pixel(x, y)) < 160;
        EXPECT_GT(inked, 10) << "the drawing's lines are printed";
        EXPECT_TRUE(g_messages.empty()) << g_messages.front();
    }
}

// Ctrl held for Ctrl+P goes up while the PDF prompt, a window of another program, has the
// keyboard: the program never sees the release. The window activated again, or the next command
// started, takes the keyboard as it is: the next picking command selects the object clicked.
TEST_F(PrintCommand, AfterCtrlPTheProgramTakesTheCtrlKeyAsTheKeyboardHoldsIt) {
    constexpr UINT kCmdErase = 32880; // Modifica > Cancella
    struct Case {
        const char* way;
        bool reactivate; // the window is activated again before the command starts
    } const cases[] = {{"window activated again", true}, {"next command", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        run.frame().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&run.frame()));
        view->setFocus();
        g_prompts.clear();
        g_answer = home + QStringLiteral("/stampa.pdf");
        // Ctrl, then P: both go up in the prompt, so the program sees them only going down.
        PrintWithOk([this] { QTest::keyPress(view, Qt::Key_P, Qt::ControlModifier); });
        ASSERT_EQ(g_prompts.size(), 1u);
        // Closing the dialogs may give the window the keyboard back, and taking it reads the
        // keyboard as it holds it then (no key, after the click on "OK"), at a moment the window
        // system chooses. Once what is pending has been handled, Ctrl is down again as the
        // program saw it after Ctrl+P, its release going to the prompt.
        run.Idle();
        QTest::keyPress(view, Qt::Key_Control);
        int32_t ctrl = 0;
        LoadValuePRO(&ctrl, 71);
        ASSERT_EQ(ctrl, 1) << "the program saw Ctrl go down and never up";
        // The pointer comes back over the window with no key held.
        QTest::mouseMove(view, QPoint(20, 20));
        if (c.reactivate) {
            // The prompt had the keyboard; then the window has it again.
            QWidget prompt;
            prompt.show();
            prompt.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&prompt));
            run.frame().activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&run.frame()));
            LoadValuePRO(&ctrl, 71);
            EXPECT_EQ(ctrl, 0);
        }
        run.frame().SendMessage(WM_COMMAND, MAKEWPARAM(kCmdErase, 0), 0);
        run.Idle();
        ASSERT_TRUE(view->IsCommandRunning());
        CCADStatusBar& bar = run.statusBar();
        EXPECT_EQ(bar.GetPaneText(bar.CommandToIndex(kPaneMessage)), QStringLiteral("Seleziona gli oggetti"));
        int32_t pixel[2];
        const double world[3] = {1.0, 0.5, 0.0};
        TrasMondoPixel(frame->m_pModule->grc, pixel, world);
        const QPoint onLine(pixel[0], pixel[1]);
        QTest::mouseMove(view, onLine + QPoint(3, 3));
        QTest::mouseMove(view, onLine);
        QTest::mouseClick(view, Qt::LeftButton, {}, onLine);
        run.Idle();
        ASSERT_NE(view->editJob.inputRecord, nullptr);
        EXPECT_EQ(view->editJob.inputRecord->selCount, 1) << "the click picks the line under it";
        EXPECT_TRUE(g_messages.empty()) << g_messages.front();
        QTest::keyClick(view, Qt::Key_Escape);
        run.Idle();
        ASSERT_FALSE(view->IsCommandRunning());
    }
}

TEST_F(PrintCommand, CancellingThePdfPromptPrintsNothing) {
    g_answer.clear();
    PrintWithOk([this] { run.frame().SendMessage(WM_COMMAND, MAKEWPARAM(kCmdPrint, 0), 0); });
    EXPECT_EQ(g_prompts.size(), 1u);
    EXPECT_TRUE(PdfFiles(home).isEmpty());
    EXPECT_TRUE(PdfFiles(run.app().m_strDefaultFolder).isEmpty());
    EXPECT_TRUE(g_messages.empty());
}

} // namespace

} // namespace print_command_test
