// The print preview of a procedure window's drawing (and of a drawing module's window) in the
// running program, opened from the File menu or from the print dialog as the user does: the pages
// it shows, its "Pagina successiva" button, and its page moved by the mouse wheel and the scroll
// bar, also while the procedure's drawing pane behind it is being drawn.
#include <gtest/gtest.h>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "cad/app/procedure_frame.h"
#include "cad/app/tests/app_test_support.h"
#include "cad/app/tests/module_test_support.h"
#include "cad/engine/commands/print_input.h"
#include "cad/engine/database/object_access.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/object_types.h"
#include "cad/engine/database/print_settings.h"
#include "cad/engine/database/tests/object_access_test_support.h"
#include "cad/shell/print_setup.h"
#include "cad/views/cad_view.h"
#include "cad/views/input_peek.h"
#include "cad/views/print_dialog.h"
#include "cad/views/print_job.h"
#include "platform/core/message_box.h"
#include "platform/ui/print_preview.h"

namespace procedure_print_preview_test {

namespace {

constexpr UINT kCmdPrint = 32875;
constexpr UINT kCmdPreview = 32882;
constexpr int kPreviewDpi = 96;
// The procedure draws vertical lines of this height (m), 0.05 m apart from x = 0 to x = 0.6.
constexpr double kLineHeight = 0.3;

int32_t Answer(const platform::MessageBoxRequest&) {
    return platform::kMessageOk;
}

// The longest run of drawn (not white) pixels down one column of the picture.
int TallestMark(const QImage& picture) {
    int tallest = 0;
    for (int x = 0; x < picture.width(); ++x) {
        int run = 0;
        for (int y = 0; y < picture.height(); ++y) {
            run = (picture.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF ? run + 1 : 0;
            tallest = std::max(tallest, run);
        }
    }
    return tallest;
}

// Pixels at the preview's resolution of a length on paper (m).
int PaperPixels(double metres) {
    return static_cast<int>(metres / 0.0254 * kPreviewDpi + 0.5);
}

// A wheel turn down over the widget, as the window system delivers it.
void WheelDown(QWidget& widget) {
    const QPoint at = widget.rect().center();
    QWheelEvent wheel(at, widget.mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    qApp->notify(&widget, &wheel);
}

// A module open in its window, printed on A4 without margins, that shows a row of vertical lines:
// a procedure module "Calcolo" whose procedure draws them, or a drawing module "Pianta" that holds
// them. The program's idle pass runs whenever its event loop waits, as in the program.
class PrintPreview : public ::testing::TestWithParam<int32_t> {
  protected:
    void SetUp() override {
        previous = platform::SetMessageBoxHandler(&Answer);
        run = std::make_unique<apptest::RunningApp>();
        ASSERT_TRUE(run->started());
        PrinterChoice choice;
        choice.pageSize = QPageSize(QPageSize::A4);
        choice.outputFile = QStringLiteral("unused.pdf");
        ASSERT_TRUE(SetPrinterHandles(EncodePrinterNames(choice), EncodePrinterMode(choice)));
        PageMargins() = QRect();
        frame = GetParam() == kModuloProcedura ? run->OpenModule("Calcolo", kModuloProcedura)
                                               : run->OpenModule("Pianta", kModuloDisegno);
        ASSERT_NE(frame, nullptr);
        frame->resize(700, 400);
        document = run->app().EngineDocument();
        for (int i = 0; i <= 12; ++i)
            AddLine(0.05 * i);
        idle = QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                                qApp, [this] { run->app().RunIdle(); });
    }
    void TearDown() override {
        QObject::disconnect(idle);
        user.reset();
        run.reset();
        platform::SetMessageBoxHandler(previous);
    }
    // A vertical line from (x, 0) drawn in the window (a procedure window makes its Drawing block).
    void AddLine(double x) {
        accesstest::Oggetto line(kTipoRetta);
        accesstest::SetFrame(line.o, x, 0, 0);
        // The line's own x axis points up the drawing.
        accesstest::PutReal(line.o.fissa + kOffMatrice, 0.0);
        accesstest::PutReal(line.o.fissa + kOffMatrice + 8, 1.0);
        accesstest::PutReal(line.o.fissa + kOffMatrice + 24, -1.0);
        accesstest::PutReal(line.o.fissa + kOffMatrice + 32, 0.0);
        accesstest::PutReal(line.o.fissa + kDimRiferimento, kLineHeight);
        accesstest::SetStyle(line.o, kIndiceLinea, 1);
        accesstest::SetStyle(line.o, kIndiceColore, 1);
        frame->AddRecentCommand(moduletest::kCmdLine, moduletest::kCmdLine, moduletest::kCmdLine);
        AccessMDOgg(*document, *frame->m_pModule, line.o, 0, kAccessoInserisci, kInserisciInFondo, 0);
        moduletest::ReportEdit(*frame);
    }
    // The print area around the lines at the scale mode given (fixed scale 0: fit the paper).
    void SetUpPrint(int32_t scaleMode, double fixedScale) {
        RecordModulo& module = *frame->m_pModule;
        LoadPaperIntoSettings(module);
        PrintSettingsBlock s = LoadPrintSettings(module);
        s.windowMode = 2;
        s.printRect[0] = -0.01, s.printRect[1] = -0.01, s.printRect[2] = 0.62, s.printRect[3] = 0.32;
        s.scaleMode = scaleMode;
        s.fixedScale = fixedScale;
        s.paperOrigin[0] = -0.01, s.paperOrigin[1] = -0.01;
        StorePrintSettings(module, s);
        CalcolaFinestraStampa(module);
    }
    // A command as the menu or its key sends it.
    void Command(UINT id) { run->frame().SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0); }
    CCADView& Pane() const { return *frame->GetDrawingView(); }

    // Runs act on each modal window as it shows, once; gives up after ten seconds.
    void WhileModal(std::function<void(QWidget&)> act) {
        user = std::make_unique<QTimer>();
        QTimer* timer = user.get();
        auto waited = std::make_shared<int>(0);
        QObject::connect(timer, &QTimer::timeout, [timer, waited, act] {
            QWidget* modal = QApplication::activeModalWidget();
            if (++*waited > 2000) {
                ADD_FAILURE() << "the user was not done in time";
                timer->stop();
                if (modal) modal->close();
                return;
            }
            if (!modal || !modal->isVisible() || modal->property("seen").toBool()) return;
            modal->setProperty("seen", true);
            act(*modal);
        });
        timer->start(5);
    }

    std::unique_ptr<apptest::RunningApp> run;
    CCADFrame* frame = nullptr;
    RecordDocumento* document = nullptr;
    platform::MessageBoxHandler previous = nullptr;
    QMetaObject::Connection idle;
    std::unique_ptr<QTimer> user;
};

// What the user saw of each page of a preview.
struct PageSeen {
    int32_t page;
    int tallest;
    bool nextEnabled;
    bool operator==(const PageSeen&) const = default;
};

// Looks at every page of the preview with "Pagina successiva", then closes it.
std::vector<PageSeen> LookThrough(CPreviewWnd& preview) {
    std::vector<PageSeen> pages;
    for (int guard = 0; guard < 10; ++guard) {
        QPushButton* next = preview.Button(kPreviewNextButton);
        pages.push_back({preview.Page(), TallestMark(preview.Picture(0)), next->isEnabled()});
        if (!next->isEnabled()) break;
        QTest::mouseClick(next, Qt::LeftButton);
    }
    preview.Button(kPreviewCloseButton)->click();
    return pages;
}

TEST_P(PrintPreview, TheMenuPreviewShowsEveryPageAsItIsPrinted) {
    // At 1:2 the lines are 0.6 m wide: two sheets side by side.
    SetUpPrint(2, 2);
    ASSERT_EQ(PrintPageCount(*frame->m_pModule), 2);
    std::vector<PageSeen> pages;
    QImage first;
    QString pagesButton, title;
    WhileModal([&](QWidget& window) {
        auto* preview = dynamic_cast<CPreviewWnd*>(&window);
        if (!preview) {
            window.close();
            return;
        }
        first = preview->Picture(0);
        pagesButton = preview->Button(kPreviewPagesButton)->text();
        title = preview->windowTitle();
        pages = LookThrough(*preview);
    });
    Command(kCmdPreview);
    const int height = PaperPixels(kLineHeight / 2);
    ASSERT_EQ(pages.size(), 2u);
    for (const PageSeen& page : pages)
        EXPECT_NEAR(page.tallest, height, 2) << "page " << page.page << " shows the lines at 1:2";
    EXPECT_EQ(pages[0].page, 1);
    EXPECT_TRUE(pages[0].nextEnabled);
    EXPECT_EQ(pages[1].page, 2);
    EXPECT_FALSE(pages[1].nextEnabled);
    // A procedure's preview shows one page at a time.
    EXPECT_EQ(pagesButton, GetParam() == kModuloProcedura ? "&Una pagina" : "Due pa&gine");
    EXPECT_EQ(title, run->frame().windowTitle());
    // The first page, drawn while the preview opened, is the page the print draws.
    EXPECT_EQ(first, RenderPreviewPage(Pane(), 1, kPreviewDpi));
}

TEST_P(PrintPreview, TheScaleTypedInThePrintDialogIsTheScaleOfItsPreview) {
    SetUpPrint(1, 0);
    std::vector<PageSeen> pages;
    bool dialogBack = false;
    WhileModal([&](QWidget& window) {
        if (auto* preview = dynamic_cast<CPreviewWnd*>(&window)) {
            pages = LookThrough(*preview);
            return;
        }
        auto* dialog = dynamic_cast<CStampaCAD*>(&window);
        if (!dialog) {
            window.close();
            return;
        }
        if (!pages.empty()) {
            // Back from the preview: the user leaves.
            dialogBack = true;
            qobject_cast<QPushButton*>(dialog->GetDlgItem(IDCANCEL))->click();
            return;
        }
        // "Scala", 1:2 typed in, then "Anteprima" straight away.
        qobject_cast<QRadioButton*>(dialog->GetDlgItem(1559))->click();
        qobject_cast<QLineEdit*>(dialog->GetDlgItem(1561))->setText(QStringLiteral("2"));
        dialog->WindowProc(WM_COMMAND, MAKEWPARAM(1561, EN_KILLFOCUS), 0);
        qobject_cast<QPushButton*>(dialog->GetDlgItem(kPrintResultPreview))->click();
    });
    // The print set-up opens its dialog once the command is done.
    Command(kCmdPrint);
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialogBack; }));
    ASSERT_FALSE(pages.empty());
    int tallest = 0;
    for (const PageSeen& page : pages)
        tallest = std::max(tallest, page.tallest);
    EXPECT_NEAR(tallest, PaperPixels(kLineHeight / 2), 2);
    EXPECT_FALSE(pages.back().nextEnabled);
}

// The pane behind the preview that draws while the user turns the wheel is a procedure's.
using ProcedurePreview = PrintPreview;

TEST_P(ProcedurePreview, TheWheelAndTheScrollBarMoveThePage) {
    SetUpPrint(1, 0);
    struct Moves {
        int start = -1, wheel = -1, wheelWhileDrawing = -1, dragged = -1, max = -1;
        bool held = false;
        QPoint pageAt;
    } moves;
    WhileModal([&](QWidget& window) {
        auto* preview = dynamic_cast<CPreviewWnd*>(&window);
        if (!preview) {
            window.close();
            return;
        }
        QScrollBar* bar = preview->findChild<QScrollArea*>()->verticalScrollBar();
        QLabel* page = preview->findChildren<QLabel*>()[0];
        moves.start = bar->value();
        moves.max = bar->maximum();
        WheelDown(*page);
        QCoreApplication::processEvents();
        moves.wheel = bar->value();
        // The drawing pane behind draws its procedure again; a wheel turn comes meanwhile and
        // waits for the drawing to end.
        QMetaObject::invokeMethod(
            qApp,
            [&] {
                WheelDown(*page);
                moves.held = HeldInputCount() > 0;
            },
            Qt::QueuedConnection);
        Pane().InvalidateView();
        Pane().UpdateWindow();
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        moves.wheelWhileDrawing = bar->value();
        // The thumb dragged to the end of the bar.
        bar->setSliderDown(true);
        bar->setSliderPosition(bar->maximum());
        bar->setSliderDown(false);
        QCoreApplication::processEvents();
        moves.dragged = bar->value();
        moves.pageAt = page->mapTo(preview->findChild<QScrollArea*>()->viewport(), QPoint(0, 0));
        preview->Button(kPreviewCloseButton)->click();
    });
    Command(kCmdPreview);
    ASSERT_GT(moves.max, 0) << "the A4 page is taller than the preview";
    EXPECT_EQ(moves.start, 0) << "the preview starts at the top of the page";
    EXPECT_GT(moves.wheel, moves.start);
    EXPECT_TRUE(moves.held) << "the wheel turn came while the pane was being drawn";
    EXPECT_GT(moves.wheelWhileDrawing, moves.wheel);
    EXPECT_EQ(moves.dragged, moves.max);
    EXPECT_LT(moves.pageAt.y(), -moves.max / 2) << "the page moved up with the thumb";
}

INSTANTIATE_TEST_SUITE_P(ProcedureAndDrawing, PrintPreview,
                         ::testing::Values(kModuloProcedura, kModuloDisegno));
INSTANTIATE_TEST_SUITE_P(Procedure, ProcedurePreview, ::testing::Values(kModuloProcedura));

} // namespace

} // namespace procedure_print_preview_test
