// The report a user prints: a project's input data printed from File > Stampa... into a PDF file,
// as on a machine without a printer, and read back with pdftotext. The units file installed beside
// the program makes a new project's report readable; the pages keep their text inside the sheet's
// printable area and inside the margins the user sets, with every table whole.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFontMetricsF>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <cstring>
#include <functional>
#include <memory>
#include <numbers>
#include <string>

#include "analysis/app/print_parts.h"
#include "analysis/app/record_form_dialog.h"
#include "analysis/app/text_dialogs.h"
#include "analysis/engine/store/project_record.h"
#include "analysis/engine/store/unit_record.h"
#include "app_fixture.h"
#include "fixture_project.h"
#include "platform/ui/print_preview.h"
#include "testsupport/fatal_recorder.h"
#include "testsupport/pdf_reader.h"
#include "uilib/profile_cache.h"

namespace printed_report_test {

namespace {

constexpr double kPointsPerMillimetre = 72.0 / 25.4;
// The toolkit's page margins of PDF output, in points.
constexpr double kPdfPrintableEdge = 10.0;
// pdftotext's word boxes come from the font's box, a little taller than the line the program lays,
// and the device rounds the printable area to its pixels.
constexpr double kBoxSlack = 1.0;

// Runs fn on the first modal window of type W once it shows, while the caller's event loop runs.
template <typename W> void OnModal(std::function<void(W&)> fn, int tries = 500) {
    QTimer::singleShot(10, [fn, tries] {
        if (auto* window = dynamic_cast<W*>(QApplication::activeModalWidget()); window && window->isVisible())
            fn(*window);
        else if (tries > 0)
            OnModal<W>(fn, tries - 1);
        else {
            QWidget* modal = QApplication::activeModalWidget();
            ADD_FAILURE() << "the window did not show; modal: "
                          << (modal ? modal->metaObject()->className() : "none");
            if (modal) modal->close();
        }
    });
}

// The words of the data report as the report writer gives them, in reading order.
QStringList Words(const QString& text) {
    return text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

class PxrPrintedReport : public pxrtest::PxrAppTest {
  protected:
    void SetUp() override {
        PxrAppTest::SetUp();
        pdf = root.filePath(QStringLiteral("Pilastro.pdf"));
    }
    void TearDown() override {
        if (frame) pxr::shell::SetFileDialogHook(appFileDialog);
        PxrAppTest::TearDown();
    }

    // Puts the units file the build places beside PXR into this installation's program folder.
    void InstallUnitsFile() {
        ASSERT_TRUE(QFile::exists(QStringLiteral(PXR_AUTO_UNITS_FILE))) << PXR_AUTO_UNITS_FILE;
        ASSERT_TRUE(QFile::copy(QStringLiteral(PXR_AUTO_UNITS_FILE),
                                root.filePath(QStringLiteral("Prog/AutoLoad-PXR.UdM"))));
    }

    // Starts the program, without a system printer, on the fixture project.
    void StartOnTheFixtureProject() {
        Start();
        frame->Printing().Printer().printerName.clear();
        appFileDialog = pxr::shell::SetFileDialogHook(
            [this](const pxr::shell::FileDialogRequest& request, std::string& out) {
                if (request.title != "Stampa") return false;
                out = pdf.toStdString();
                return true;
            });
        pxrtest::MakeFixtureProject({101, 102, 103, 104});
    }

    // File > Imposta pagina... with margins in millimetres (left, top, right, bottom).
    void SetMargins(double left, double top, double right, double bottom) {
        OnModal<QDialog>([=](QDialog& dialog) {
            auto* unit = dialog.findChild<QComboBox*>(QStringLiteral("unitCombo"));
            ASSERT_NE(unit, nullptr);
            for (int i = 0; i < unit->count(); ++i)
                if (unit->itemText(i).contains(QStringLiteral("(mm)"))) unit->setCurrentIndex(i);
            const std::pair<const char*, double> margins[] = {
                {"leftMargin", left}, {"topMargin", top}, {"rightMargin", right}, {"bottomMargin", bottom}};
            for (const auto& [name, value] : margins) {
                auto* box = dialog.findChild<QDoubleSpinBox*>(QString::fromLatin1(name));
                ASSERT_NE(box, nullptr) << name;
                box->setValue(value);
            }
            dialog.accept();
        });
        frame->SendMessage(WM_COMMAND, pxr::app::kPageSetupCommand, 0);
    }

    // Anteprima di stampa of the data parts: the picture of its first page, then the preview closed.
    QImage FirstPreviewPage() {
        QImage page;
        OnModal<CPreviewWnd>([&page](CPreviewWnd& preview) {
            page = preview.Picture(0);
            QTest::mouseClick(preview.Button(kPreviewCloseButton), Qt::LeftButton);
        });
        TickTheDataParts();
        frame->SendMessage(WM_COMMAND, pxr::app::kPrintPreviewCommand, 0);
        return page;
    }

    // The print options as the user ticks them: the three parts of the input data, then OK.
    void TickTheDataParts() {
        OnModal<CDOCDlgInputDlg>([](CDOCDlgInputDlg& form) {
            const QStringList data{QStringLiteral("Grandezze sezione"), QStringLiteral("Parametri termici"),
                                   QStringLiteral("Parametri statici")};
            int ticked = 0;
            for (QCheckBox* box : form.findChildren<QCheckBox*>())
                if (data.contains(box->text().remove(QLatin1Char('&')))) {
                    if (!box->isChecked()) box->click();
                    ++ticked;
                }
            EXPECT_EQ(ticked, 3);
            for (QAbstractButton* button : form.findChildren<QAbstractButton*>())
                if (button->isVisible() && button->text().remove(QLatin1Char('&')) == QStringLiteral("OK")) {
                    button->click();
                    return;
                }
            ADD_FAILURE() << "no OK in the print options";
        });
    }

    // File > Stampa... with the data parts ticked, into pdf.
    void PrintTheData() {
        TickTheDataParts();
        frame->SendMessage(WM_COMMAND, pxr::app::kPrintCommand, 0);
        ASSERT_TRUE(QFile::exists(pdf));
    }

    QString pdf;
    pxr::shell::FileDialogHook appFileDialog;
};

TEST_F(PxrPrintedReport, ANewProjectPrintsItsBarsAndModuliInTheUnitsInstalledBesideTheProgram) {
    InstallUnitsFile();
    StartOnTheFixtureProject();
    // A second group of one 12 mm bar given by its position and area.
    auto bar = std::make_unique<SezArmRecord>();
    bar->element.arrangementType = 2001;
    bar->element.barCount = 1;
    const double one[3] = {0.15, 0.15, std::numbers::pi / 4 * 0.012 * 0.012};
    std::memcpy(reinterpret_cast<uint8_t*>(&bar->element) + offsetof(SezArmElement, bars), one, sizeof one);
    PutBoxPacket(bar.get(), sizeof *bar, 0, 2002, 1);
    PrintTheData();
    const QString text = testsupport::PdfText(pdf);
    ASSERT_FALSE(text.isEmpty()) << "pdftotext reads the printed file";
    // Bars of 16 mm and 12.5 mm, two of each: 4.02 cm² + 2.45 cm².
    const char* readable[] = {
        "As\\s*=\\s*6\\.50 cm², area sezione armatura",
        "A \\(cm²\\)",
        "1\\s+15\\.00\\s+15\\.00\\s+1\\.13\\n", // a 12 mm bar
        "Rck\\s*=\\s*37\\.00 N/mm², resistenza caratteristica cubica",
        "Ec\\s*=\\s*33000\\.00 N/mm², modulo elastico",
        "fsyk=\\s*450\\.00 N/mm², tensione caratteristica di snervamento",
        "Es\\s*=\\s*200000\\.00 N/mm², modulo elastico",
        "D\\s*=\\s*10\\.00 cm, diametro poligono inscritto",
        "dx =\\s*1\\.00 cm",
        "Xo \\(cm\\)\\s+Yo \\(cm\\)",
        "1\\s+1\\s+2\\s+16\\s+5\\.00\\s+5\\.00\\s+20\\.00\\s+0\\.00",
    };
    for (const char* line : readable)
        EXPECT_TRUE(text.contains(QRegularExpression(QString::fromUtf8(line)))) << line;
    EXPECT_FALSE(text.contains(QStringLiteral("*****"))) << "no value too wide for its field";
    EXPECT_FALSE(text.contains(QStringLiteral("0.00 m²")));
}

// A name with characters beyond the ANSI code page (Greek, a CJK ideograph, the numero sign) is
// shown by Visualizza dati and printed as the project keeps it, not with question marks.
TEST_F(PxrPrintedReport, NamesBeyondTheCodePageAreShownAndPrintedAsTheProjectKeepsThem) {
    StartOnTheFixtureProject();
    pxrtest::CopyName(DOC().documentName, u"Trave \u03a9 \u03b4 \u6771 \u21165");
    auto section = std::make_unique<SezGeoRecord>();
    int32_t present = 0;
    LoadSezGeo(*section, 1001, present);
    pxrtest::CopyName(section->element.description, u"Getto \u00e0 \u03a9 \u6771");
    PutBoxPacket(section.get(), sizeof *section, 0, 1001, present);
    const QString names[] = {QString::fromUtf8("Trave \u03a9 \u03b4 \u6771 \u21165"),
                             QString::fromUtf8("Getto \u00e0 \u03a9 \u6771")};

    QAction* showData = pxrtest::AnalysisItem(frame, QStringLiteral("Visualizza dati"));
    ASSERT_NE(showData, nullptr);
    showData->trigger();
    ASSERT_EQ(shown.size(), 1u);
    for (const QString& name : names)
        EXPECT_TRUE(shown[0].text.contains(name)) << name.toStdString() << "\n"
                                                  << shown[0].text.toStdString();

    PrintTheData();
    const QString text = testsupport::PdfText(pdf);
    ASSERT_FALSE(text.isEmpty()) << "pdftotext reads the printed file";
    for (const QString& name : names)
        EXPECT_TRUE(text.contains(name)) << name.toStdString() << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("? ?"))) << text.toStdString();
}

TEST_F(PxrPrintedReport, AMissingUnitsFileLeavesTheProgramsOwnUnits) {
    StartOnTheFixtureProject();
    PrintTheData();
    const QString text = testsupport::PdfText(pdf);
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("dx =\\s*0\\.01 m")))) << text.toStdString();
    EXPECT_TRUE(boxes.empty());
}

// Every word of the printed data inside the bounds (points from the sheet's edges), and the words
// those of the report, none cut short.
void ExpectWholeInside(const std::vector<testsupport::PdfPage>& pages, double left, double top, double right,
                       double bottom, const QStringList& reportWords) {
    ASSERT_FALSE(pages.empty()) << "pdftotext reads the printed file";
    QStringList printed, outside;
    for (const testsupport::PdfPage& page : pages)
        for (const testsupport::PdfWord& word : page.words) {
            printed << word.text;
            const QRectF& box = word.box;
            if (box.left() < left - kBoxSlack || box.top() < top - kBoxSlack ||
                box.right() > page.size.width() - right + kBoxSlack ||
                box.bottom() > page.size.height() - bottom + kBoxSlack)
                outside << QStringLiteral("%1 at %2,%3-%4,%5")
                               .arg(word.text)
                               .arg(box.left())
                               .arg(box.top())
                               .arg(box.right())
                               .arg(box.bottom());
        }
    EXPECT_TRUE(outside.isEmpty()) << outside.size() << " words outside, the first: "
                                   << outside.mid(0, 5).join(QStringLiteral("; ")).toStdString();
    // pdftotext orders the words of a page by its own reading of the columns: they are compared
    // as sets of words, each counted as often as it occurs.
    QStringList expected = reportWords;
    printed.sort();
    expected.sort();
    EXPECT_EQ(printed.join(' ').toStdString(), expected.join(' ').toStdString());
}

QStringList DataReportWords() {
    QFile golden(QString::fromStdString(testsupport::TestDataPath("analysis/reports/data_report.txt")));
    if (!golden.open(QIODevice::ReadOnly)) return {QStringLiteral("missing golden file")};
    return Words(QString::fromLatin1(golden.readAll()));
}

TEST_F(PxrPrintedReport, WithoutMarginsThePdfKeepsItsTextInsideThePrintableAreaOfTheSheet) {
    StartOnTheFixtureProject();
    PrintTheData();
    ExpectWholeInside(testsupport::PdfWordBoxes(pdf), kPdfPrintableEdge, kPdfPrintableEdge, kPdfPrintableEdge,
                      kPdfPrintableEdge, DataReportWords());
}

TEST_F(PxrPrintedReport, WithMarginsOfTwentyMillimetresEveryTableStaysWholeInsideThem) {
    StartOnTheFixtureProject();
    SetMargins(20, 20, 20, 20);
    PrintTheData();
    const double margin = 20 * kPointsPerMillimetre;
    ExpectWholeInside(testsupport::PdfWordBoxes(pdf), margin, margin, margin, margin, DataReportWords());
}

// The first inked column and row of a picture, in millimetres at perMillimetre pixels.
QPointF FirstInk(const QImage& page, double perMillimetre) {
    int left = page.width(), top = page.height();
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (qGray(page.pixel(x, y)) < 128) {
                left = std::min(left, x);
                top = std::min(top, y);
            }
    return QPointF(left / perMillimetre, top / perMillimetre);
}

TEST_F(PxrPrintedReport, ThePreviewShowsTheSheetWithTheTextWhereThePrintPutsIt) {
    StartOnTheFixtureProject();
    SetMargins(20, 20, 20, 20);
    const QImage page = FirstPreviewPage();
    ASSERT_FALSE(page.isNull());
    // The whole A4 sheet, not only its printable area.
    EXPECT_NEAR(double(page.height()) / page.width(), 297.0 / 210.0, 0.005);
    const QPointF shown = FirstInk(page, page.width() / 210.0);

    PrintTheData();
    const std::vector<testsupport::PdfPage> pages = testsupport::PdfWordBoxes(pdf);
    ASSERT_FALSE(pages.empty());
    QPointF printed(1e9, 1e9);
    for (const testsupport::PdfWord& word : pages[0].words) {
        printed.setX(std::min(printed.x(), word.box.left() / kPointsPerMillimetre));
        printed.setY(std::min(printed.y(), word.box.top() / kPointsPerMillimetre));
    }
    EXPECT_GE(shown.x(), 20.0);
    EXPECT_GE(shown.y(), 20.0);
    // Within a millimetre: the preview's picture is coarse, and the word boxes are the font's.
    EXPECT_NEAR(shown.x(), printed.x(), 1.0);
    EXPECT_NEAR(shown.y(), printed.y(), 1.0);
}

// What the preview's frame of page i shows inside its border.
QImage ShownSheet(CPreviewWnd& preview, int i) {
    QList<QLabel*> frames;
    for (QLabel* label : preview.findChildren<QLabel*>())
        if (label->isVisible() && !label->pixmap().isNull()) frames << label;
    if (i >= frames.size()) return {};
    QLabel* frame = frames[i];
    // As the user sees it: once the window has laid its pages out.
    (void)QTest::qWaitFor([frame] { return frame->contentsRect().size() == frame->pixmap().size(); }, 2000);
    return frame->grab(frame->contentsRect()).toImage().convertToFormat(QImage::Format_RGB32);
}

// One page, then two: each frame shows its page's whole sheet, white where nothing is printed,
// and nothing of the window beside or instead of it.
TEST_F(PxrPrintedReport, ThePreviewFramesShowTheWholeSheetAndNothingElse) {
    StartOnTheFixtureProject();
    std::vector<std::pair<QImage, QImage>> seen; // shown, drawn
    OnModal<CPreviewWnd>([&seen](CPreviewWnd& preview) {
        seen.emplace_back(ShownSheet(preview, 0), preview.Picture(0));
        QTest::mouseClick(preview.Button(kPreviewPagesButton), Qt::LeftButton);
        seen.emplace_back(ShownSheet(preview, 0), preview.Picture(0));
        seen.emplace_back(ShownSheet(preview, 1), preview.Picture(1));
        QTest::mouseClick(preview.Button(kPreviewCloseButton), Qt::LeftButton);
    });
    TickTheDataParts();
    frame->SendMessage(WM_COMMAND, pxr::app::kPrintPreviewCommand, 0);
    ASSERT_EQ(seen.size(), 3u);
    for (size_t k = 0; k < seen.size(); ++k) {
        const auto& [shown, drawn] = seen[k];
        SCOPED_TRACE(k);
        ASSERT_FALSE(drawn.isNull());
        EXPECT_EQ(shown.size(), drawn.size());
        EXPECT_TRUE(shown == drawn.convertToFormat(QImage::Format_RGB32));
        // The sheet's corner is paper.
        EXPECT_EQ(shown.pixel(shown.width() - 1, 0), qRgb(255, 255, 255));
    }
}

// The height pdftotext gives a word, over the size of its font: the font's ascent and descent.
double BoxOverSize(const QString& face) {
    QFont font(face);
    font.setStyleHint(QFont::TypeWriter);
    font.setPixelSize(1000);
    const QFontMetricsF metrics(font);
    return (metrics.ascent() + metrics.descent()) / 1000;
}

// The height in points of the first line the page picture inks, at perPoint pixels a point.
double FirstLineInk(const QImage& page, double perPoint) {
    int first = -1, last = -1;
    for (int y = 0; y < page.height(); ++y) {
        bool inked = false;
        for (int x = 0; x < page.width() && !inked; ++x)
            inked = qGray(page.pixel(x, y)) < 128;
        if (inked && first < 0) first = y;
        if (inked) last = y;
        if (!inked && first >= 0) break;
    }
    return first < 0 ? 0.0 : (last - first + 1) / perPoint;
}

// A project's print font, as its file holds it, prints and previews at its size in points; a record
// without a size (all zeros) at the program's 10 points, in its face. It stays so in a new project
// made after opening the file, as the print font belongs to the running program.
TEST_F(PxrPrintedReport, ThePrintFontOfAnOpenedProjectPrintsAndPreviewsAtItsSizeInPoints) {
    struct Case {
        const char* name;
        int32_t height; // tenths of a point; 0 with a record of zeros
        double points;
    };
    const Case cases[] = {
        {"a record of zeros", 0, 10.0},
        {"9 points", 90, 9.0},
        {"9 points given negated", -90, 9.0},
        {"8 points", 80, 8.0},
    };
    StartOnTheFixtureProject();
    // No margins, as a new installation has: the widest line of the data fits at every size here,
    // so that no part is printed smaller than its font.
    SetMargins(0, 0, 0, 0);
    PrintFontRecord defaults{};
    GetValueGV(&defaults, pxr::app::kValuePrintFont);
    ASSERT_EQ(defaults.height, 100);
    const QString project = root.filePath(QStringLiteral("Carattere.pxr"));
    pxr::shell::SetFileDialogHook([&](const pxr::shell::FileDialogRequest& request, std::string& out) {
        out = (request.title == "Stampa" ? pdf : project).toStdString();
        return true;
    });
    frame->SendMessage(WM_COMMAND, 57604, 0); // "Sa&lva con nome..."
    QFile saved(project);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    QByteArray bytes = saved.readAll();
    saved.close();
    // The print font follows the document block and the title (its length in bytes, then the text).
    constexpr qsizetype kTitleAt = 528;
    ASSERT_GT(bytes.size(), kTitleAt + 4);
    int32_t titleBytes = 0;
    std::memcpy(&titleBytes, bytes.constData() + kTitleAt, sizeof titleBytes);
    const qsizetype fontAt = kTitleAt + 4 + titleBytes;
    ASSERT_GE(bytes.size(), fontAt + qsizetype(sizeof(PrintFontRecord)));
    PrintFontRecord stored{};
    std::memcpy(&stored, bytes.constData() + fontAt, sizeof stored);
    ASSERT_EQ(stored.height, 100) << "the print font where the file keeps it";
    const QString face = QString::fromLatin1(defaults.faceName);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrintFontRecord font = defaults;
        if (c.height == 0)
            font = PrintFontRecord{};
        else
            font.height = c.height;
        std::memcpy(bytes.data() + fontAt, &font, sizeof font);
        QFile patched(project);
        ASSERT_TRUE(patched.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(patched.write(bytes), bytes.size());
        patched.close();
        {
            // The fixture's project is told incomplete as it opens: its list is closed.
            QTimer lists;
            QObject::connect(&lists, &QTimer::timeout, [] {
                if (auto* list = dynamic_cast<pxr::app::CErrorMessageDlg*>(QApplication::activeModalWidget()))
                    list->EndDialog(IDOK);
            });
            lists.start(10);
            frame->SendMessage(WM_COMMAND, 57601, 0); // "&Apri..."
        }
        PrintFontRecord opened{};
        GetValueGV(&opened, pxr::app::kValuePrintFont);
        ASSERT_EQ(opened.height, c.height) << "the project's own print font is opened";

        for (const char* which : {"the opened project", "a new project"}) {
            SCOPED_TRACE(which);
            if (std::strcmp(which, "a new project") == 0)
                frame->SendMessage(WM_COMMAND, 57600, 0); // "&Nuovo"
            QFile::remove(pdf);
            PrintTheData();
            const std::vector<testsupport::PdfPage> pages = testsupport::PdfWordBoxes(pdf);
            ASSERT_FALSE(pages.empty()) << "pdftotext reads the printed file";
            ASSERT_FALSE(pages[0].words.empty());
            const double expected = c.points * BoxOverSize(face);
            for (const testsupport::PdfWord& word : pages[0].words)
                ASSERT_NEAR(word.box.height(), expected, expected * 0.05) << word.text.toStdString();

            const QImage page = FirstPreviewPage();
            ASSERT_FALSE(page.isNull());
            // The inked height of the first line, from the top of its tallest glyph to the baseline
            // or the foot of a descender: more than half the size and not much more than the size.
            const double inked = FirstLineInk(page, page.width() / (210.0 * kPointsPerMillimetre));
            EXPECT_GT(inked, 0.5 * c.points);
            EXPECT_LT(inked, 1.2 * c.points);
        }
    }
}

} // namespace

} // namespace printed_report_test
