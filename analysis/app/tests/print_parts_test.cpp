// Printing and print preview of the report parts: paging by lines, form feeds and margins, the
// preview window driven as a user drives it, and the real printer path into a PDF file read back
// by the poppler tools.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "analysis/app/document.h"
#include "analysis/app/print_parts.h"
#include "analysis/app/text_dialogs.h"
#include "analysis/engine/output/report_writer.h"
#include "analysis/engine/store/command_dispatch.h"
#include "analysis/engine/store/project_record.h"
#include "analysis/engine/store/unit_record.h"
#include "app_fixture.h"
#include "platform/ui/print_preview.h"
#include "testsupport/pdf_reader.h"
#include "uilib/profile_cache.h"

namespace print_parts_test {

namespace {

using pxr::app::CDOCPrinting;
using pxr::app::SplitPrintPages;

// ---- pages of a print file ------------------------------------------------------------------------

QByteArray Lines(int count, const char* prefix = "Riga ") {
    QByteArray text;
    for (int i = 1; i <= count; ++i)
        text += prefix + QByteArray::number(i) + "\r\n";
    return text;
}

std::vector<size_t> PageSizes(const QByteArray& text, int32_t linesPerPage) {
    std::vector<size_t> sizes;
    for (const auto& page : SplitPrintPages(text, linesPerPage))
        sizes.push_back(page.size());
    return sizes;
}

TEST(PrintFilePages, LinesFillPagesAndAFormFeedLineEndsOne) {
    struct Case {
        const char* what;
        QByteArray text;
        int32_t perPage;
        std::vector<size_t> pages;
    };
    const Case cases[] = {
        {"130 lines at 60", Lines(130), 60, {60, 60, 10}},
        {"a form feed after a full page", Lines(60) + "\f\r\n" + Lines(5), 60, {60, 0, 5}},
        {"a form feed inside a page", Lines(3) + "\fnon stampata\r\n" + Lines(2), 60, {3, 2}},
        {"empty lines count", "\r\n\r\n \r\n", 2, {2, 1}},
        {"a last line without its end", "a\r\nb", 60, {2}},
        {"an empty file", "", 60, {}},
        {"lines per page below 1", Lines(2), 0, {1, 1}},
        {"a heading at a page's end goes with its rows", "a\r\n \r\nTitolo\r\n\r\nRiga\r\n", 4, {2, 3}},
        {"a heading that starts its page stays", "Titolo\r\nColonne\r\n\r\nRiga\r\n", 3, {3, 1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PageSizes(c.text, c.perPage), c.pages) << c.what;
    const auto pages = SplitPrintPages("uno\r\n\fdue\r\ntre\n", 60);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0], std::vector<std::string>{"uno"});
    EXPECT_EQ(pages[1], std::vector<std::string>{"tre"}) << "the form-feed line is not printed";
}

// ---- the print job ----------------------------------------------------------------------------

// What the stand-in report writers write: the data part and the thermal part, numbered lines.
int g_dataLines = 130;
int g_thermalLines = 10;
bool g_failWrite = false;
// After the data lines, when not 0: a blank line and a table of that many heading lines, the empty
// line under them and five rows, as the report writers lay out their tables.
int g_headingLines = 0;

void WriteNumbered(int count, const std::string& prefix) {
    for (int i = 1; i <= count; ++i) {
        const std::string line = prefix + std::to_string(i);
        WriteReportLine(GV().outputFile, line.data(), static_cast<int32_t>(line.size()));
    }
}

void SelectAll(int32_t& status) {
    status = 1;
}
void NoHeader(const char16_t*) {}
void DataPart(const int32_t&) {
    if (g_failWrite) {
        // A write the system refuses, as on a full disk.
        const int32_t broken = GV().outputFile + 1000;
        WriteReportLine(broken, "Dato", 4);
        return;
    }
    WriteNumbered(g_dataLines, "Dato ");
    if (g_headingLines == 0) return;
    WriteReportLine(GV().outputFile, " ", 1);
    WriteNumbered(g_headingLines, "Intestazione ");
    WriteReportLine(GV().outputFile, "", 0);
    WriteNumbered(5, "Riga ");
}
void ResultPart(const int32_t& kind, const int32_t&) {
    if (kind == 1) WriteNumbered(g_thermalLines, "Temperatura ");
}

bool HasInk(const QImage& picture) {
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (qGray(picture.pixel(x, y)) < 128) return true;
    return false;
}

// Waits, while the event loops run, for a window that find gives, then runs fn on it; a window
// that does not come within five seconds fails the test.
template <typename W> void WhenShown(std::function<W*()> find, std::function<void(W&)> fn, int tries = 500) {
    QTimer::singleShot(10, [find, fn, tries] {
        if (W* window = find()) {
            fn(*window);
        } else if (tries > 0) {
            WhenShown<W>(find, fn, tries - 1);
        } else {
            ADD_FAILURE() << "the window did not show";
        }
    });
}

template <typename W> void OnModal(std::function<void(W&)> fn) {
    WhenShown<W>([] { return dynamic_cast<W*>(QApplication::activeModalWidget()); }, fn);
}

// Chooses the item whose text, without its mnemonic, is text in the pop-up menu once it shows.
void OnPopupChoose(const QString& text) {
    WhenShown<QMenu>([] { return dynamic_cast<QMenu*>(QApplication::activePopupWidget()); },
                     [text](QMenu& menu) {
                         for (QAction* action : menu.actions())
                             if (action->text().remove(QLatin1Char('&')) == text) {
                                 menu.setActiveAction(action);
                                 QTest::keyClick(&menu, Qt::Key_Return);
                                 return;
                             }
                         ADD_FAILURE() << "no item " << text.toStdString();
                         menu.close();
                     });
}

class PxrPrintJob : public pxrtest::PxrAppTest {
  protected:
    void SetUp() override {
        PxrAppTest::SetUp();
        Start();
        saved = SetPrintRoutines({&SelectAll, &NoHeader, &DataPart, &ResultPart});
        GetValueGV(&font, pxr::app::kValuePrintFont);
        margins = LVGetProfileString(QStringLiteral("DOCPrint"), QStringLiteral("Margins"),
                                     QStringLiteral("0,0,0,0"));
        g_dataLines = 130;
        g_thermalLines = 10;
        g_failWrite = false;
        g_headingLines = 0;
        const int32_t selection[9] = {1, 0, 0, 1, 0, 0, 0, 0, 0}; // the data part and the thermal part
        std::copy(std::begin(selection), std::end(selection), GV().printSelection);
        pdf = root.filePath(QStringLiteral("stampa.pdf"));
        PrinterChoice& printer = frame->Printing().Printer();
        printer.printerName.clear();
        printer.outputFile = pdf;
        // A print into PDF asks for its file: these tests answer with pdf.
        appFileDialog =
            pxr::shell::SetFileDialogHook([this](const pxr::shell::FileDialogRequest&, std::string& out) {
                out = pdf.toStdString();
                return true;
            });
    }
    void TearDown() override {
        pxr::shell::SetFileDialogHook(appFileDialog);
        SetPrintRoutines(saved);
        PutValueGV(&font, pxr::app::kValuePrintFont);
        LVWriteProfileString(QStringLiteral("DOCPrint"), QStringLiteral("Margins"), margins);
        PxrAppTest::TearDown();
    }

    CDOCPrinting& Printing() { return frame->Printing(); }
    QStringList OnlySession() { return SessionFiles(); }

    // Chooses File > Stampa... in the main window's menu.
    void ChooseStampa() {
        QMenu* file = frame->menuBar()->actions().at(0)->menu();
        emit file->aboutToShow();
        for (QAction* action : file->actions())
            if (action->text().remove(QLatin1Char('&')).startsWith(QStringLiteral("Stampa..."))) {
                action->trigger();
                return;
            }
        ADD_FAILURE() << "no Stampa... in the File menu";
    }

    PrintRoutines saved{};
    pxr::shell::FileDialogHook appFileDialog;
    PrintFontRecord font{};
    QString margins;
    QString pdf;
};

// Pages a part of lines (text as given) on a 100-dpi sheet of 8.5 x 11 inches with margins.
struct Paged {
    QRect area;
    int32_t linesPerPage;
    int32_t pages;
};
Paged PageOnSheet(pxr::app::CDOCMainFrame& frame, const QString& folder, const QString& margins,
                  const QByteArray& text) {
    const QString section = QStringLiteral("DOCPrint"), key = QStringLiteral("Margins");
    const QString kept = LVGetProfileString(section, key, QStringLiteral("0,0,0,0"));
    LVWriteProfileString(section, key, margins);
    CDOCPrinting printing(frame);
    LVWriteProfileString(section, key, kept);
    const QString path = folder + QStringLiteral("/parte.TMP");
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(text);
    file.close();
    printing.SetParts({{path, "Dati assegnati", "Dati assegnati", 0, false}});
    QImage sheet(850, 1100, QImage::Format_RGB32);
    sheet.setDotsPerMeterX(3937);
    sheet.setDotsPerMeterY(3937);
    printing.PaginatePrintParts(sheet);
    return {printing.PrintArea(), printing.LinesPerPage(), printing.TotalPages()};
}

TEST_F(PxrPrintJob, TheMarginsCutThePrintAreaOutOfThePrintableArea) {
    const Paged whole = PageOnSheet(*frame, root.path(), QStringLiteral("0,0,0,0"), Lines(3));
    EXPECT_EQ(whole.area, QRect(QPoint(0, 0), QPoint(850, 1100))) << "the device's whole printable area";
    // Left 1 inch, right and top half an inch, bottom none.
    const Paged inside = PageOnSheet(*frame, root.path(), QStringLiteral("2540,1270,1270,0"), Lines(3));
    EXPECT_EQ(inside.area, QRect(QPoint(100, 50), QPoint(800, 1100)));
    EXPECT_LT(inside.linesPerPage, whole.linesPerPage);
    EXPECT_GT(whole.linesPerPage, 1);
    EXPECT_EQ(whole.pages, 1);
}

TEST_F(PxrPrintJob, ALineTallerThanThePrintAreaStillGivesOneLinePerPage) {
    // The print area is 5 pixels high.
    const Paged paged = PageOnSheet(*frame, root.path(), QStringLiteral("0,0,0,27813"), Lines(3));
    EXPECT_EQ(paged.area.bottom() - paged.area.top(), 5);
    EXPECT_EQ(paged.linesPerPage, 1);
    EXPECT_EQ(paged.pages, 3);
}

TEST_F(PxrPrintJob, PrintingFromTheMenuPrintsEveryPartIntoThePrinterFile) {
    frame->SendMessage(WM_COMMAND, pxr::app::kPrintCommand, 0);
    const int32_t perPage = Printing().LinesPerPage();
    ASSERT_GT(perPage, 10);
    const int32_t dataPages = (130 + perPage - 1) / perPage;
    EXPECT_EQ(Printing().TotalPages(), dataPages + 1);
    EXPECT_EQ(testsupport::PdfPageCount(pdf), dataPages + 1) << "pdfinfo reads the printed file";
    const QString text = testsupport::PdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("Dato 130")));
    EXPECT_TRUE(text.contains(QStringLiteral("Temperatura 10")));
    // The thermal part starts on a page of its own.
    EXPECT_TRUE(text.split(QLatin1Char('\f')).value(dataPages).contains(QStringLiteral("Temperatura 1")));
    EXPECT_EQ(TemporaryFiles(), OnlySession()) << "no part file is left";
}

// Without a system printer the print goes into a PDF file the user names in a save dialog, which
// proposes the project's name in its folder; the program's start folder gets nothing.
class PxrPrintToPdf : public PxrPrintJob, public ::testing::WithParamInterface<bool> {
  protected:
    void SetUp() override {
        PxrPrintJob::SetUp();
        // The program's own dialog, as without a printer: the PDF printer of the default choice.
        pxr::shell::SetFileDialogHook(appFileDialog);
        PrinterChoice& printer = Printing().Printer();
        printer.printerName.clear();
        ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("Avvio")));
        ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("Progetti")));
        startFolder = QDir::currentPath();
        QDir::setCurrent(root.filePath(QStringLiteral("Avvio")));
        printer.outputFile = QDir::current().absoluteFilePath(QStringLiteral("PXR.pdf"));
        frame->Document()->SetPathName(root.filePath(QStringLiteral("Progetti/Trave.pxr")), FALSE);
    }
    void TearDown() override {
        QDir::setCurrent(startFolder);
        PxrPrintJob::TearDown();
    }
    QString startFolder;
};

TEST_P(PxrPrintToPdf, StampaAsksForThePdfFileAndCancelPrintsNothing) {
    const bool accept = GetParam();
    const QString proposed = root.filePath(QStringLiteral("Progetti/Trave.pdf"));
    QString offered, title;
    OnModal<QFileDialog>([&](QFileDialog& dialog) {
        offered = dialog.selectedFiles().value(0);
        title = dialog.windowTitle();
        EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
        if (accept)
            QTest::keyClick(&dialog, Qt::Key_Return);
        else
            dialog.reject();
    });
    ChooseStampa();
    EXPECT_EQ(offered, proposed);
    EXPECT_EQ(title, "Stampa");
    EXPECT_TRUE(QDir(root.filePath(QStringLiteral("Avvio"))).isEmpty()) << "no PXR.pdf in the start folder";
    EXPECT_EQ(TemporaryFiles(), OnlySession()) << "no part file is left";
    if (!accept) {
        EXPECT_FALSE(QFile::exists(proposed));
        return;
    }
    const int32_t perPage = Printing().LinesPerPage();
    ASSERT_GT(perPage, 10);
    EXPECT_EQ(testsupport::PdfPageCount(proposed), (130 + perPage - 1) / perPage + 1);
    const QString text = testsupport::PdfText(proposed);
    EXPECT_TRUE(text.contains(QStringLiteral("Dato 130")));
    EXPECT_TRUE(text.contains(QStringLiteral("Temperatura 10")));
}

INSTANTIATE_TEST_SUITE_P(OkAndCancel, PxrPrintToPdf, ::testing::Bool());

TEST_F(PxrPrintJob, ThePreviewShowsThePrintsPagesAndItsPrintButtonPrintsTheEditedText) {
    int32_t previewPages = 0;
    OnModal<CPreviewWnd>([this, &previewPages](CPreviewWnd& preview) {
        ASSERT_EQ(Printing().Parts().size(), 2u);
        EXPECT_EQ(Printing().Parts()[0].menuText, "Dati assegnati");
        EXPECT_EQ(Printing().Parts()[1].menuText, "Analisi termica");
        previewPages = preview.Pages();
        EXPECT_EQ(previewPages, Printing().TotalPages());
        EXPECT_TRUE(HasInk(preview.Picture(0)));
        QTest::mouseClick(preview.Button(kPreviewNextButton), Qt::LeftButton);
        EXPECT_EQ(preview.Page(), 2);

        // Modifica > Dati assegnati: the data part becomes two lines.
        OnPopupChoose(QStringLiteral("Dati assegnati"));
        OnModal<pxr::app::CEditTextDlg>([](pxr::app::CEditTextDlg& editor) {
            EXPECT_EQ(editor.windowTitle(), "Dati assegnati");
            // The editor's buttons speak the program's language, as every other window does.
            QStringList buttons;
            for (int id : {IDOK, IDCANCEL})
                if (auto* button = qobject_cast<QAbstractButton*>(editor.GetDlgItem(id)))
                    buttons << button->text();
            EXPECT_EQ(buttons, (QStringList{"OK", "Annulla"}));
            editor.Editor()->setPlainText(QStringLiteral("Riga modificata\nSeconda riga"));
            QTest::mouseClick(editor.GetDlgItem(IDOK), Qt::LeftButton);
        });
        QTest::mouseClick(preview.Button(static_cast<int>(pxr::app::kEditPreviewCommand)), Qt::LeftButton);
        EXPECT_EQ(preview.Pages(), 2) << "paged again from the edited file";
        EXPECT_EQ(preview.Page(), 2);
        QTest::mouseClick(preview.Button(kPreviewPrintButton), Qt::LeftButton);
    });
    frame->SendMessage(WM_COMMAND, pxr::app::kPrintPreviewCommand, 0);
    EXPECT_GT(previewPages, 2);
    EXPECT_EQ(testsupport::PdfPageCount(pdf), 2);
    const QString printed = testsupport::PdfText(pdf);
    EXPECT_TRUE(printed.contains(QStringLiteral("Riga modificata")));
    EXPECT_FALSE(printed.contains(QStringLiteral("Dato"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("Temperatura 10")));
    EXPECT_EQ(TemporaryFiles(), OnlySession());

    // The menu's print asks the engine again and prints fresh parts.
    frame->SendMessage(WM_COMMAND, pxr::app::kPrintCommand, 0);
    EXPECT_EQ(testsupport::PdfPageCount(pdf), previewPages);
    EXPECT_TRUE(testsupport::PdfText(pdf).contains(QStringLiteral("Dato 130")));
    EXPECT_EQ(TemporaryFiles(), OnlySession());
}

// The heights of the words that start with prefix in a printed PDF file, in points.
std::vector<double> WordHeights(const std::vector<testsupport::PdfPage>& pages, const QString& prefix) {
    std::vector<double> heights;
    for (const testsupport::PdfPage& page : pages)
        for (const testsupport::PdfWord& word : page.words)
            if (word.text.startsWith(prefix)) heights.push_back(word.box.height());
    return heights;
}

// A line far wider than the sheet typed in the preview's editor: only its part prints smaller, and
// no smaller than 6 points, where the line goes on in lines of its own with every word whole
// inside the sheet; the thermal part keeps the print font.
TEST_F(PxrPrintJob, ALongLineTypedInThePreviewShrinksOnlyItsPartAndNeverBelowTheLegibleFloor) {
    frame->SendMessage(WM_COMMAND, pxr::app::kPrintCommand, 0);
    const std::vector<double> normal =
        WordHeights(testsupport::PdfWordBoxes(pdf), QStringLiteral("Temperatura"));
    ASSERT_EQ(normal.size(), 10u) << "pdftotext reads the printed file";

    QStringList words;
    for (int i = 1; i <= 150; ++i)
        words << QStringLiteral("Parola%1").arg(i, 3, 10, QLatin1Char('0'));
    OnModal<CPreviewWnd>([&words](CPreviewWnd& preview) {
        OnPopupChoose(QStringLiteral("Dati assegnati"));
        OnModal<pxr::app::CEditTextDlg>([&words](pxr::app::CEditTextDlg& editor) {
            editor.Editor()->setPlainText(editor.Editor()->toPlainText() + words.join(QLatin1Char(' ')));
            QTest::mouseClick(editor.GetDlgItem(IDOK), Qt::LeftButton);
        });
        QTest::mouseClick(preview.Button(static_cast<int>(pxr::app::kEditPreviewCommand)), Qt::LeftButton);
        QTest::mouseClick(preview.Button(kPreviewPrintButton), Qt::LeftButton);
    });
    frame->SendMessage(WM_COMMAND, pxr::app::kPrintPreviewCommand, 0);

    const std::vector<testsupport::PdfPage> pages = testsupport::PdfWordBoxes(pdf);
    EXPECT_EQ(WordHeights(pages, QStringLiteral("Temperatura")), normal);
    const std::vector<double> data = WordHeights(pages, QStringLiteral("Dato"));
    ASSERT_EQ(data.size(), 130u);
    // 6 points of a 10-point print font, the word boxes being the font's.
    EXPECT_GE(*std::min_element(data.begin(), data.end()), 0.6 * normal.front() - 0.05);
    EXPECT_LT(data.front(), normal.front());
    QStringList printed;
    for (const testsupport::PdfPage& page : pages)
        for (const testsupport::PdfWord& word : page.words)
            if (word.text.startsWith(QStringLiteral("Parola"))) {
                printed << word.text;
                EXPECT_GE(word.box.left(), 0.0);
                EXPECT_LE(word.box.right(), page.size.width()) << word.text.toStdString();
            }
    EXPECT_EQ(printed, words);
}

// A table's heading never ends a page with its rows on the next: whether the page would end after
// the heading, after the empty line under it, or inside a heading of two lines, the heading starts
// the next page with its rows.
TEST_F(PxrPrintJob, ATableHeadingStartsThePageOfItsRows) {
    frame->SendMessage(WM_COMMAND, pxr::app::kPrintCommand, 0);
    const int32_t perPage = Printing().LinesPerPage();
    ASSERT_GT(perPage, 10);
    struct Case {
        int before;   // lines of the page after the blank line before the table
        int headings; // heading lines
    };
    for (const Case& c : {Case{1, 1}, Case{2, 1}, Case{1, 2}, Case{3, 2}}) {
        SCOPED_TRACE(testing::Message() << c.before << " lines left, " << c.headings << " heading lines");
        g_dataLines = perPage - c.before - 1;
        g_headingLines = c.headings;
        frame->SendMessage(WM_COMMAND, pxr::app::kPrintCommand, 0);
        const QStringList pages = testsupport::PdfText(pdf).split(QLatin1Char('\f'));
        ASSERT_GE(pages.size(), 2);
        EXPECT_FALSE(pages[0].contains(QStringLiteral("Intestazione"))) << pages[0].right(200).toStdString();
        EXPECT_TRUE(pages[1].contains(QStringLiteral("Intestazione 1")));
        EXPECT_TRUE(pages[1].contains(QStringLiteral("Riga 1")));
        EXPECT_TRUE(pages[0].contains(QStringLiteral("Dato %1").arg(g_dataLines)));
    }
}

TEST_F(PxrPrintJob, ChangingThePrintFontInThePreviewPagesItAgainWithTheNewLineHeight) {
    OnModal<CPreviewWnd>([this](CPreviewWnd& preview) {
        const int32_t lines = Printing().LinesPerPage();
        const int32_t pages = preview.Pages();
        OnPopupChoose(QStringLiteral("Carattere..."));
        OnModal<QFontDialog>([](QFontDialog& dialog) {
            QFont font(QStringLiteral("Liberation Mono"));
            font.setPointSize(20);
            dialog.setCurrentFont(font);
            dialog.accept();
        });
        QTest::mouseClick(preview.Button(static_cast<int>(pxr::app::kEditPreviewCommand)), Qt::LeftButton);
        EXPECT_LT(Printing().LinesPerPage(), lines);
        EXPECT_GT(preview.Pages(), pages);
        QTest::mouseClick(preview.Button(kPreviewZoomInButton), Qt::LeftButton);
        EXPECT_EQ(preview.Zoom(), 2);
        QTest::mouseClick(preview.Button(kPreviewCloseButton), Qt::LeftButton);
    });
    frame->SendMessage(WM_COMMAND, pxr::app::kPrintPreviewCommand, 0);
    PrintFontRecord font{};
    GetValueGV(&font, pxr::app::kValuePrintFont);
    EXPECT_EQ(font.height, 200) << "tenths of a point";
    EXPECT_STREQ(font.faceName, "Liberation Mono");
    EXPECT_FALSE(QFile::exists(pdf)) << "closing the preview prints nothing";
    EXPECT_EQ(TemporaryFiles(), OnlySession());
}

TEST_F(PxrPrintJob, APartThatCannotBeWrittenWholeIsNeitherPreviewedNorPrinted) {
    g_failWrite = true;
    auto previewed = std::make_shared<bool>(false);
    QTimer::singleShot(0, [previewed] {
        if (QWidget* window = QApplication::activeModalWidget()) {
            *previewed = true;
            window->close();
        }
    });
    frame->SendMessage(WM_COMMAND, pxr::app::kPrintPreviewCommand, 0);
    frame->SendMessage(WM_COMMAND, pxr::app::kPrintCommand, 0);
    QCoreApplication::processEvents();
    EXPECT_FALSE(*previewed);
    ASSERT_EQ(boxes.size(), 2u);
    for (const std::string& box : boxes)
        EXPECT_NE(box.find("Errore di scrittura del file di stampa"), std::string::npos) << box;
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_TRUE(Printing().Parts().empty());
    EXPECT_EQ(TemporaryFiles(), OnlySession());
    // The next print is whole again.
    g_failWrite = false;
    frame->SendMessage(WM_COMMAND, pxr::app::kPrintCommand, 0);
    EXPECT_GT(testsupport::PdfPageCount(pdf), 1);
}

TEST_F(PxrPrintJob, NothingSelectedStartsNoJob) {
    const int32_t none[9] = {};
    std::copy(std::begin(none), std::end(none), GV().printSelection);
    frame->SendMessage(WM_COMMAND, pxr::app::kPrintPreviewCommand, 0);
    frame->SendMessage(WM_COMMAND, pxr::app::kPrintCommand, 0);
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_EQ(TemporaryFiles(), OnlySession());
}

} // namespace

namespace {

TEST_F(PxrPrintJob, ThePageSetUpKeepsItsMarginsInTheProfileAndPagesWithThem) {
    OnModal<QDialog>([](QDialog& dialog) {
        auto* unit = dialog.findChild<QComboBox*>(QStringLiteral("unitCombo"));
        ASSERT_NE(unit, nullptr);
        for (int i = 0; i < unit->count(); ++i)
            if (unit->itemText(i).contains(QStringLiteral("(mm)"))) unit->setCurrentIndex(i);
        const std::pair<const char*, double> margins[] = {
            {"leftMargin", 25.4}, {"topMargin", 10.0}, {"rightMargin", 12.7}, {"bottomMargin", 5.0}};
        for (const auto& [name, value] : margins) {
            auto* box = dialog.findChild<QDoubleSpinBox*>(QString::fromLatin1(name));
            ASSERT_NE(box, nullptr) << name;
            box->setValue(value);
        }
        dialog.accept();
    });
    frame->SendMessage(WM_COMMAND, pxr::app::kPageSetupCommand, 0);
    EXPECT_EQ(Printing().Margins(), QRect(QPoint(2540, 1000), QPoint(1270, 500)));
    EXPECT_EQ(LVGetProfileString(QStringLiteral("DOCPrint"), QStringLiteral("Margins"), QString()),
              QStringLiteral("2540,1270,1000,500"));
    EXPECT_EQ(Printing().Printer().outputFile, pdf) << "the printer stays";
    // At the printer's 600 dots per inch.
    frame->SendMessage(WM_COMMAND, pxr::app::kPrintCommand, 0);
    EXPECT_EQ(Printing().PrintArea().topLeft(), QPoint(600, 236));
}

} // namespace

} // namespace print_parts_test
