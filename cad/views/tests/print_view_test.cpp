#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "cad/engine/commands/print_input.h"
#include "cad/engine/database/print_settings.h"
#include "cad/engine/database/style_record.h"
#include "cad/engine/database/style_table.h"
#include "cad/shell/cad_resources.h"
#include "cad/shell/dialog_templates.h"
#include "cad/shell/file_dialog.h"
#include "cad/shell/print_setup.h"
#include "cad/views/print_dialog.h"
#include "cad/views/print_job.h"
#include "cad/views/tests/view_fixture.h"
#include "platform/core/message_box.h"
#include "testsupport/pdf_reader.h"

namespace print_view_test {

namespace {

std::vector<std::string> g_messages;

int32_t RecordMessage(const platform::MessageBoxRequest& request) {
    g_messages.emplace_back(request.text);
    return platform::kMessageOk;
}

// A print into PDF asks for its file: the test's file.
QString g_pdf;
bool AnswerPdf(const FileDialogRequest&, FileDialogAnswer& answer) {
    answer.path = g_pdf;
    return true;
}

// Acts on the modal window once it shows (the preview draws its first page before it runs, and
// drawing lets waiting events through); closes it when the action fails and gives up after ten
// seconds, so that a failing test never hangs.
void OnModal(std::function<bool(QWidget&)> act) {
    auto* timer = new QTimer(qApp);
    auto waited = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, waited, act] {
        QWidget* modal = QApplication::activeModalWidget();
        if ((!modal || !modal->isVisible()) && ++*waited < 500) return;
        timer->stop();
        timer->deleteLater();
        if (!modal || !act(*modal)) {
            ADD_FAILURE() << "the expected window did not show: "
                          << (modal ? modal->metaObject()->className() : "none");
            if (modal) modal->close();
        }
    });
    timer->start(20);
}

bool Click(QWidget& window, const char* id) {
    auto* button = window.findChild<QPushButton*>(QString::fromLatin1(id));
    if (!button) return false;
    button->click();
    return true;
}

class PrintView : public viewtest::ViewTest {
  protected:
    void SetUp() override {
        ViewTest::SetUp();
        InstallCADResourceStrings();
        RegisterCadDialogTemplates();
        ASSERT_TRUE(dir.isValid());
        pdf = dir.filePath(QStringLiteral("print.pdf"));
        PrinterChoice choice;
        choice.outputFile = pdf;
        choice.pageSize = QPageSize(QPageSize::A4);
        ASSERT_TRUE(SetPrinterHandles(EncodePrinterNames(choice), EncodePrinterMode(choice)));
        PageMargins() = QRect();
        previous = platform::SetMessageBoxHandler(RecordMessage);
        g_pdf = pdf;
        previousRunner = SetFileDialogRunner(&AnswerPdf);
        g_messages.clear();
        // A frame of lines 0.2 x 0.1 m with a diagonal.
        AddLine(0, 0, 0.2, 0);
        AddLine(0.2, 0, 0.2, 0.1);
        AddLine(0.2, 0.1, 0, 0.1);
        AddLine(0, 0.1, 0, 0);
        AddLine(0, 0, 0.2, 0.1);
    }
    void TearDown() override {
        platform::SetMessageBoxHandler(previous);
        SetFileDialogRunner(previousRunner);
        ViewTest::TearDown();
    }
    // Prints the rectangle picked around the drawing at 1:scale.
    void SetUpPrint(double scale) {
        LoadPaperIntoSettings(*d.drawing);
        PrintSettingsBlock s = LoadPrintSettings(*d.drawing);
        s.windowMode = 2;
        s.printRect[0] = -0.005, s.printRect[1] = -0.005, s.printRect[2] = 0.205, s.printRect[3] = 0.105;
        s.scaleMode = scale > 0 ? 2 : 1;
        s.fixedScale = scale;
        s.paperOrigin[0] = -0.005, s.paperOrigin[1] = -0.005;
        StorePrintSettings(*d.drawing, s);
        CalcolaFinestraStampa(*d.drawing);
    }

    QTemporaryDir dir;
    QString pdf;
    platform::MessageBoxHandler previous = nullptr;
    FileDialogRunner previousRunner = nullptr;
};

// The printed PDF page, read by poppler, against the preview page drawn at the same resolution.
TEST_F(PrintView, ThePrintedPdfShowsWhatThePreviewShows) {
    SetUpPrint(0.5); // 1:0.5: the 0.21 m wide window takes two A4 sheets side by side
    const int32_t pages = PrintPageCount(*d.drawing);
    ASSERT_EQ(pages, 2);
    auto printer = MakeApplicationPrinter();
    ASSERT_NE(printer, nullptr);
    ASSERT_TRUE(PrintModule(*view, *printer));
    printer.reset();
    ASSERT_EQ(testsupport::PdfPageCount(pdf), pages) << "pdfinfo (poppler-utils) must read the print";
    constexpr int kDpi = 72;
    for (int32_t page = 1; page <= pages; ++page) {
        SCOPED_TRACE(page);
        const QImage printed = testsupport::RasterisePdfPage(pdf, page, kDpi);
        const QImage preview = RenderPreviewPage(*view, page, kDpi);
        ASSERT_FALSE(printed.isNull()) << "pdftoppm (poppler-utils) must read the print";
        ASSERT_LE(std::abs(printed.width() - preview.width()), 1);
        ASSERT_LE(std::abs(printed.height() - preview.height()), 1);
        // Every inked pixel of one has ink within a pixel in the other (the rasterisers round
        // differently); a page with nothing printed would fail on the count.
        auto inked = [](const QImage& image, int x, int y) {
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int px = x + dx, py = y + dy;
                    if (px >= 0 && py >= 0 && px < image.width() && py < image.height() &&
                        qGray(image.pixel(px, py)) < 160)
                        return true;
                }
            return false;
        };
        int ink = 0, missing = 0;
        const int w = std::min(printed.width(), preview.width()), h = std::min(printed.height(), preview.height());
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const bool inPreview = qGray(preview.pixel(x, y)) < 160;
                const bool inPrint = qGray(printed.pixel(x, y)) < 160;
                ink += inPreview;
                if (inPreview && !inked(printed, x, y)) ++missing;
                if (inPrint && !inked(preview, x, y)) ++missing;
            }
        EXPECT_GT(ink, 100);
        EXPECT_LE(missing, ink / 50) << missing << " of " << ink;
    }
    EXPECT_TRUE(g_messages.empty());
}

// A solid continuous line style of width sp (metres; on paper, or in the drawing when zoom is
// set) appended to the module's line style table; its code comes back. Without the solid bit a
// wide line shows only its outline.
int32_t AddLineStyle(RecordModulo& module, double sp, bool zoom) {
    RecordStileLinea style;
    InitStileLinea(style);
    style.TY = 1;
    style.MD = zoom ? 0x09 : 0x08; // bit 3 solid, bit 0 width zoom
    style.sp = sp;
    uint8_t record[kDimStileMassima] = {};
    std::memcpy(record, &style, sizeof style);
    const std::u16string name = u"Prova";
    char16_t text[kSlotNomeStile] = {};
    std::memcpy(text, name.data(), name.size() * 2);
    DescrittoreNomeStile nameEntry{0, static_cast<int32_t>(name.size() * 2)};
    BoxElementHead entry{};
    AccessStiEdit(module, *PointerStiliModulo(module, kStileLinea), entry, record, nameEntry, text, 0,
                  kAccessoAggiungi);
    return entry.code;
}

// Horizontal lines of known widths printed at 1:2 to the PDF, rasterised by poppler at 1200 dots
// per inch and measured across in a column clear of other lines: each prints its own width within
// 0.1 mm, on the program's printer (600 dots per inch) and on printers of other resolutions. A
// width without zoom is a width on paper whatever the scale; with zoom it is a width in the
// drawing and shrinks with the scale; a line of no width prints as the finest line.
TEST_F(PrintView, APrintedLineHasItsWidthOnPaper) {
    struct Case {
        const char* what;
        double sp;
        bool zoom;
        double paperMm;
    } const cases[] = {
        {"1 mm on paper", 0.001, false, 1.0},
        {"0.5 mm on paper", 0.0005, false, 0.5},
        {"0.2 mm on paper", 0.0002, false, 0.2},
        {"2 mm in the drawing at 1:2", 0.002, true, 1.0},
        {"no width", 0.0, false, 0.0},
    };
    constexpr double kColumn = 0.17; // world x of the measure; the diagonal is at y 0.085 there
    std::vector<double> ys;
    for (const Case& c : cases) {
        ys.push_back(0.015 * double(ys.size() + 1));
        AddLine(0.12, ys.back(), 0.19, ys.back(), AddLineStyle(*d.drawing, c.sp, c.zoom));
    }
    SetUpPrint(2);
    ASSERT_EQ(PrintPageCount(*d.drawing), 1);
    // The sheet's lower-left corner is the paper origin; millimetres on paper from the page's top
    // left corner (no margins) become pixels at kDpi.
    constexpr int kDpi = 1200;
    const PrintSettingsBlock s = LoadPrintSettings(*d.drawing);
    const double mmPerPixel = 25.4 / kDpi;
    const auto pixels = [&](double mm) { return int(std::lround(mm / mmPerPixel)); };
    const double columnMm = (kColumn - s.paperOrigin[0]) * s.printScale * 1000;
    const QRect column(pixels(columnMm) - 2, 0, 5, pixels(s.paperHeight * 1000));

    for (const int resolution : {0, 300, 1200}) {
        SCOPED_TRACE(resolution ? resolution : 600);
        auto printer = MakeApplicationPrinter();
        ASSERT_NE(printer, nullptr);
        if (resolution) printer->setResolution(resolution);
        ASSERT_TRUE(PrintModule(*view, *printer));
        printer.reset();
        const QImage strip = testsupport::RasterisePdfPage(pdf, 1, kDpi, column);
        ASSERT_FALSE(strip.isNull()) << "pdftoppm (poppler-utils) must read the print";
        const auto inked = [&strip](int row) {
            return row >= 0 && row < strip.height() && qGray(strip.pixel(2, row)) < 128;
        };
        for (size_t i = 0; i < ys.size(); ++i) {
            const Case& c = cases[i];
            SCOPED_TRACE(c.what);
            const double centreMm = (s.paperHeight - (ys[i] - s.paperOrigin[1]) * s.printScale) * 1000;
            // The run of inked pixels nearest the expected centre, within 1 mm of it.
            const int centre = pixels(centreMm), reach = pixels(1.0);
            int row = -1;
            for (int step = 0; step <= reach && row < 0; ++step)
                row = inked(centre - step) ? centre - step : inked(centre + step) ? centre + step : -1;
            ASSERT_GE(row, 0) << "no line printed near " << centreMm << " mm from the top";
            int top = row, bottom = row;
            while (inked(top - 1)) --top;
            while (inked(bottom + 1)) ++bottom;
            EXPECT_NEAR((bottom - top + 1) * mmPerPixel, c.paperMm, 0.1);
            EXPECT_NEAR((top + bottom + 1) / 2.0 * mmPerPixel, centreMm, 0.1) << "the line is in its place";
        }
    }
    EXPECT_TRUE(g_messages.empty());
}

TEST_F(PrintView, APrinterThatCannotBeOpenedGivesAMessageAndLeavesTheDocument) {
    SetUpPrint(0);
    int32_t objects = 0;
    LoadValueMD(*d.drawing, &objects, 11);
    const std::vector<uint8_t> settings(d.drawing->stampa, d.drawing->stampa + kSizePrintSettings);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("missing/folder/print.pdf")));
    EXPECT_FALSE(PrintModule(*view, printer));
    ASSERT_EQ(g_messages.size(), 1u);
    EXPECT_NE(g_messages[0].find("missing/folder"), std::string::npos);
    int32_t after = 0;
    LoadValueMD(*d.drawing, &after, 11);
    EXPECT_EQ(after, objects);
    EXPECT_TRUE(std::equal(settings.begin(), settings.end(), d.drawing->stampa));
}

TEST_F(PrintView, PrintingAPageLeavesTheViewRecordAsItWas) {
    SetUpPrint(0);
    const std::vector<uint8_t> before(Grc(), Grc() + kSizeGRC);
    RenderPreviewPage(*view, 1, 50);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), Grc()));
}

TEST_F(PrintView, TheMenuPreviewLeavesNoPrintJobAndItsPrintButtonPrints) {
    SetUpPrint(0);
    OnModal([](QWidget& preview) { return Click(preview, "58116"); });
    view->RunViewCommand(32882);
    EXPECT_TRUE(view->jobs.IsEmpty());
    EXPECT_EQ(testsupport::PdfPageCount(pdf), 1) << "the preview's print button printed the page";

    QFile::remove(pdf);
    OnModal([](QWidget& preview) { return Click(preview, "58112"); });
    view->RunViewCommand(32882);
    EXPECT_TRUE(view->jobs.IsEmpty());
    EXPECT_FALSE(QFile::exists(pdf)) << "closed without printing";
}

TEST_F(PrintView, PrinterSetUpDuringAPickEndsThePickAndReopensTheDialogWithIt) {
    SetUpPrint(0);
    const std::vector<uint8_t> settings(d.drawing->stampa, d.drawing->stampa + kSizePrintSettings);
    // The dialog: the rectangle is to be picked.
    OnModal([](QWidget& window) {
        auto* dialog = dynamic_cast<CStampaCAD*>(&window);
        if (!dialog) return false;
        for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>())
            if (button->text() == QStringLiteral("Ri&quadro    ==>")) button->click();
        for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>())
            if (button->text() == QStringLiteral("&Seleziona")) button->click();
        return true;
    });
    view->StartPrintJob(0);
    ASSERT_TRUE(QTest::qWaitFor([this] { return view->printJob.dialogResult == 1557; }, 10000));
    ASSERT_EQ(view->jobs.Top(), &view->printJob);
    EXPECT_EQ(view->printJob.inputRecord->inputKind, 11) << "the pick waits for a corner";
    // Printer set-up chosen now: the pick ends and the dialog comes back asking for the set-up.
    int32_t pending = -1;
    OnModal([&pending](QWidget& window) {
        auto* dialog = dynamic_cast<CStampaCAD*>(&window);
        if (!dialog) return false;
        pending = dialog->m_nPendingSetup;
        dialog->EndDialog(IDCANCEL);
        return true;
    });
    view->RunViewCommand(57606);
    ASSERT_TRUE(QTest::qWaitFor([&pending] { return pending != -1; }, 10000));
    EXPECT_EQ(pending, 1);
    ASSERT_TRUE(QTest::qWaitFor([this] { return view->jobs.IsEmpty(); }, 10000));
    EXPECT_TRUE(std::equal(settings.begin(), settings.end(), d.drawing->stampa)) << "Annulla restores";
}

} // namespace

} // namespace print_view_test
