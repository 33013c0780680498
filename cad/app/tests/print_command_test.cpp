// Printing a module window as the user does it on a machine without printers: File > Stampa or
// Ctrl+P opens the print dialog, its "OK" prints, and the PDF file is asked for with a save
// prompt that proposes the document's name in the document's folder. The file is read back by
// poppler; nothing is ever written into the program's or the current folder.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "cad/app/tests/app_test_support.h"
#include "cad/engine/commands/input_record.h"
#include "cad/engine/database/engine_values.h"
#include "cad/engine/database/object_access.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/object_types.h"
#include "cad/engine/database/print_settings.h"
#include "cad/engine/database/standard_styles.h"
#include "cad/engine/database/style_record.h"
#include "cad/engine/database/style_table.h"
#include "cad/engine/database/tests/object_access_test_support.h"
#include "cad/engine/database/view_record.h"
#include "cad/engine/geometry/label_border.h"
#include "cad/engine/geometry/tests/text_objects.h"
#include "cad/shell/file_dialog.h"
#include "cad/shell/print_setup.h"
#include "cad/views/cad_view.h"
#include "cad/views/print_dialog.h"
#include "platform/core/message_box.h"
#include "platform/gdi/raster_dc.h"
#include "platform/ui/print_preview.h"
#include "testsupport/modal_test_support.h"
#include "testsupport/pdf_reader.h"

namespace print_command_test {

namespace {

using apptest::RunningApp;

constexpr UINT kCmdPrint = 32875;
constexpr UINT kCmdPreview = 32882; // File > "Antepri&ma di stampa"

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

// A label holds the characters typed; where the code page has none (Ω, δ, 東) it is drawn with
// them, on the screen and in the printed PDF, never as the "?" it would be in the code page: drawn
// over a "?" label at its place, each changes the picture.
TEST_F(PrintCommand, LabelsShowTheCharactersTheyHoldOnScreenAndInThePdf) {
    const std::u16string held[] = {u"\u03A9", u"\u03B4", u"\u6771"};
    const auto addLabel = [&](double x, const std::u16string& text) {
        OggettoEspanso label{};
        texttest::MakeLabel(label, text, 1, 1.0, {x, 0.2, 0}, texttest::Identity(), texttest::Style(0.25));
        accesstest::SetStyle(label, kIndiceColore, 1);
        AccessMDOgg(*run.app().EngineDocument(), *frame->m_pModule, label, 0, kAccessoInserisci,
                    kInserisciInFondo, 0);
        TerminateOggetto(label);
    };
    const auto screen = [&] {
        view->InvalidateView();
        view->UpdateWindow();
        run.Idle();
        return RasterDCImage(view->BackBufferDC())->convertToFormat(QImage::Format_RGB32);
    };
    int printed = 0;
    const auto pdf = [&] {
        g_prompts.clear();
        g_answer = home + QStringLiteral("/testi %1.pdf").arg(++printed);
        PrintWithOk([this] { run.frame().SendMessage(WM_COMMAND, MAKEWPARAM(kCmdPrint, 0), 0); });
        EXPECT_EQ(testsupport::PdfPageCount(g_answer), 1) << "pdfinfo (poppler-utils) reads the print";
        return testsupport::RasterisePdfPage(g_answer, 1, 72).convertToFormat(QImage::Format_RGB32);
    };
    const auto preview = [&] {
        QImage page;
        QTimer user;
        user.callOnTimeout([&page] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible()) return;
            if (auto* shown = dynamic_cast<CPreviewWnd*>(modal)) {
                if (page.isNull()) page = shown->Picture(0);
                shown->Button(kPreviewCloseButton)->click();
            } else {
                modal->close();
            }
        });
        user.start(10);
        run.frame().SendMessage(WM_COMMAND, MAKEWPARAM(kCmdPreview, 0), 0);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return !page.isNull() && view->jobs.IsEmpty() && !QApplication::activeModalWidget(); },
            60000))
            << "the preview came and the print job ended";
        user.stop();
        run.Idle();
        return page.convertToFormat(QImage::Format_RGB32);
    };
    const auto differing = [](const QImage& a, const QImage& b, const QRect& area) {
        if (a.size() != b.size()) return -1;
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                n += a.pixel(x, y) != b.pixel(x, y);
        return n;
    };
    // The preview and the print leave the window as they found it: the screen is taken after them.
    const QImage barePreview = preview();
    const QImage barePdf = pdf();
    const QImage bareScreen = screen();
    const double left[] = {0.1, 0.7, 1.3};
    for (double x : left)
        addLabel(x, u"?");
    const QImage questionPreview = preview();
    const QImage questionPdf = pdf();
    const QImage questionScreen = screen();
    ASSERT_GT(differing(barePreview, questionPreview, barePreview.rect()), 20) << "the labels are previewed";
    ASSERT_GT(differing(bareScreen, questionScreen, bareScreen.rect()), 20) << "the labels show";
    ASSERT_FALSE(questionPdf.isNull()) << "pdftoppm (poppler-utils) reads the print";
    ASSERT_GT(differing(barePdf, questionPdf, barePdf.rect()), 20) << "the labels are printed";
    for (size_t i = 0; i < std::size(held); ++i)
        addLabel(left[i], held[i]);
    const QImage heldPreview = preview();
    const QImage heldPdf = pdf();
    const QImage heldScreen = screen();
    for (size_t i = 0; i < std::size(held); ++i) {
        SCOPED_TRACE(i);
        int32_t corners[2][2];
        const double low[3] = {left[i] - 0.05, 0.1, 0}, high[3] = {left[i] + 0.5, 0.6, 0};
        TrasMondoPixel(frame->m_pModule->grc, corners[0], low);
        TrasMondoPixel(frame->m_pModule->grc, corners[1], high);
        const QRect area =
            QRect(QPoint(corners[0][0], corners[0][1]), QPoint(corners[1][0], corners[1][1])).normalized() &
            heldScreen.rect();
        EXPECT_GT(differing(questionScreen, heldScreen, area), 10) << "on the screen";
    }
    EXPECT_GT(differing(questionPreview, heldPreview, heldPreview.rect()), 30) << "in the preview";
    EXPECT_GT(differing(questionPdf, heldPdf, heldPdf.rect()), 30) << "in the PDF";
    EXPECT_TRUE(g_messages.empty());
}

// File > Stampa with a fixed scale typed with a decimal comma: the box names the comma, the
// refused text stays selected whole, and the scale typed next replaces it and is the one printed.
TEST_F(PrintCommand, ARefusedScaleIsSelectedWholeAndTheScaleTypedNextIsPrinted) {
    constexpr int kRadioScale = 1559, kScaleEdit = 1561, kOk = 101;
    g_answer = home + QStringLiteral("/scala.pdf");
    bool shown = false;
    modaltest::WhenModal<CStampaCAD>([&shown](CStampaCAD& dialog) {
        shown = true;
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        QTest::mouseClick(dialog.GetDlgItem(kRadioScale), Qt::LeftButton);
        auto* edit = qobject_cast<QLineEdit*>(dialog.GetDlgItem(kScaleEdit));
        ASSERT_NE(edit, nullptr);
        ASSERT_TRUE(edit->isEnabled());
        QTest::mouseClick(edit, Qt::LeftButton);
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("1,5"));
        // The field is judged when it loses the focus, once the focus has settled.
        QTest::keyClick(edit, Qt::Key_Tab);
        QTest::qWaitFor([] { return !g_messages.empty(); });
        if (g_messages.size() != 1u) {
            dialog.EndDialog(IDCANCEL);
            FAIL() << "the refused scale gave no box";
        }
        EXPECT_EQ(g_messages[0],
                  "ATTENZIONE! Numero non valido.\nIl separatore decimale è il punto: \"1.5\".");
        EXPECT_TRUE(edit->hasFocus());
        EXPECT_EQ(edit->text(), QStringLiteral("1,5"));
        EXPECT_EQ(edit->selectedText(), QStringLiteral("1,5")) << "selected whole";
        QTest::qWaitFor([edit] { return edit->hasFocus(); });
        QTest::keyClicks(edit, QStringLiteral("50"));
        EXPECT_EQ(edit->text(), QStringLiteral("50")) << "the scale typed next replaces it";
        QTest::keyClick(edit, Qt::Key_Tab);
        QTest::qWaitFor([&dialog] { return dialog.GetDlgItem(kOk)->isEnabled(); });
        EXPECT_EQ(g_messages.size(), 1u);
        QTest::mouseClick(dialog.GetDlgItem(kOk), Qt::LeftButton);
    });
    run.frame().SendMessage(WM_COMMAND, MAKEWPARAM(kCmdPrint, 0), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown && view->jobs.IsEmpty(); }, 20000));
    EXPECT_EQ(LoadPrintSettings(*frame->m_pModule).fixedScale, 50.0);
    EXPECT_EQ(g_prompts.size(), 1u) << "the print went ahead";
    EXPECT_GE(testsupport::PdfPageCount(g_answer), 1) << "pdfinfo (poppler-utils) reads the print";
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
