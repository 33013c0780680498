#include "analysis/app/print_parts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDialog>
#include <QFontMetrics>
#include <QMenu>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <algorithm>
#include <climits>
#include <cstring>

#include "analysis/app/document.h"
#include "analysis/app/main_frame.h"
#include "analysis/app/shell_callbacks.h"
#include "analysis/app/shell_messages.h"
#include "analysis/app/text_dialogs.h"
#include "analysis/app/wait_cursor.h"
#include "analysis/engine/output/report_writer.h"
#include "analysis/engine/store/command_dispatch.h"
#include "analysis/engine/store/file_primitives.h"
#include "analysis/engine/store/project_record.h"
#include "analysis/engine/store/texts.h"
#include "analysis/engine/store/unit_record.h"
#include "analysis/engine/store/units.h"
#include "analysis/services/engine_callbacks.h"
#include "analysis/services/shell_text.h"
#include "platform/core/codepage.h"
#include "platform/ui/print_preview.h"
#include "uilib/profile_cache.h"

namespace pxr::app {
namespace {

constexpr char kProfileSection[] = "DOCPrint";
constexpr char kProfileMargins[] = "Margins";
constexpr char kPdfName[] = "PXR.pdf";
constexpr char kFormFeed = '\f';
constexpr int32_t kTextCannotOpen = 20501; // "ATTENZIONE! Impossibile aprire il file "%s"."
constexpr int32_t kTextReportCut = 18517;  // the report could not be written whole
constexpr int32_t kHundredthsMmPerInch = 2540;
constexpr int32_t kTenthsOfPointPerInch = 720;
constexpr int kMinFontPoints = 4;
constexpr int kMaxFontPoints = 1024;
// A part shrinks to fit its widest line down to 6 points, the smallest print read without
// trouble; lines still wider go on in lines of their own.
constexpr int32_t kLegibleTenthsOfPoint = 60;
// A table's heading and the empty line under it start a new page with the table's rows; a run of
// more lines before an empty line is no heading, and pages as it comes.
constexpr size_t kMaxHeadingLines = 8;

// a × b / c rounded half away from zero, as the system's multiply-divide does.
int32_t MulDiv(int32_t a, int32_t b, int32_t c) {
    if (c == 0) return 0;
    const int64_t product = static_cast<int64_t>(a) * b;
    const bool negative = (product < 0) != (c < 0);
    const int64_t magnitude =
        (std::abs(product) + std::abs(static_cast<int64_t>(c)) / 2) / std::abs(static_cast<int64_t>(c));
    return static_cast<int32_t>(negative ? -magnitude : magnitude);
}

QString FaceName(const PrintFontRecord& record) {
    const size_t length = strnlen(record.faceName, sizeof record.faceName);
    return QString::fromStdU16String(platform::AnsiToUtf16(std::string_view(record.faceName, length)))
        .trimmed();
}

// The print font as it prints. A project's record may hold no size (a record of zeros, as some
// project files carry): drawn as it stands, it would take one pixel of the printer, a text too small
// to see. A size of 0 takes the program's default print font size and a record without a face its
// face; a size given negated, as a font's character height is, is read as its magnitude.
PrintFontRecord LoadPrintFont() {
    PrintFontRecord record{};
    const int32_t code = kValuePrintFont;
    GetValueGV(&record, code);
    PrintFontRecord defaults{};
    InitPrintFont(defaults);
    if (record.height == 0)
        record.height = defaults.height;
    else if (record.height < 0)
        record.height = record.height == INT32_MIN ? INT32_MAX : -record.height;
    if (FaceName(record).isEmpty()) std::memcpy(record.faceName, defaults.faceName, sizeof record.faceName);
    return record;
}

QByteArray ReadPart(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

// The lines of a print file (ANSI text, lines ending in CR LF or LF), form-feed lines included.
std::vector<std::string> PrintLines(const QByteArray& text) {
    std::vector<std::string> lines;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf('\n', start);
        const qsizetype next = end < 0 ? text.size() : end + 1;
        if (end < 0) end = text.size();
        qsizetype stop = end;
        if (stop > start && text[stop - 1] == '\r') --stop;
        lines.emplace_back(text.constData() + start, static_cast<size_t>(stop - start));
        start = next;
    }
    return lines;
}

bool FormFeedLine(const std::string& line) {
    return !line.empty() && line.front() == kFormFeed;
}

// A line that prints something.
bool InkedLine(const std::string& line) {
    return !FormFeedLine(line) && line.find_first_not_of(' ') != std::string::npos;
}

// Where the page of lines [start, end) should end instead so that a table's heading does not end
// it with the table's rows on the next: the first line of the heading when the page would end
// inside the heading or after the empty line under it; end when the page ends well. A heading is
// a run of printed lines followed by an empty line (not a blank) and the rows.
size_t PageEndBeforeHeading(const std::vector<std::string>& lines, size_t start, size_t end) {
    if (end >= lines.size() || end <= start) return end;
    size_t under = end; // the empty line under the heading
    const size_t last = end - 1;
    if (lines[last].empty()) {
        if (last == start || !InkedLine(lines[last - 1])) return end;
        under = last;
    } else if (InkedLine(lines[last])) {
        while (under < lines.size() && InkedLine(lines[under]))
            ++under;
        if (under >= lines.size() || !lines[under].empty()) return end;
    } else {
        return end;
    }
    if (under + 1 >= lines.size() || !InkedLine(lines[under + 1])) return end;
    size_t heading = under;
    while (heading > start && InkedLine(lines[heading - 1]))
        --heading;
    // A heading that starts the page, or one longer than headings are, pages as it comes.
    if (heading == start || under - heading > kMaxHeadingLines) return end;
    return heading;
}

std::vector<std::vector<std::string>> PagesOfLines(const std::vector<std::string>& lines,
                                                   int32_t linesPerPage) {
    const size_t perPage = static_cast<size_t>(std::max(linesPerPage, 1));
    std::vector<std::vector<std::string>> pages;
    std::vector<std::string> page;
    size_t i = 0;
    while (i < lines.size()) {
        if (FormFeedLine(lines[i])) {
            pages.push_back(std::move(page));
            page.clear();
            ++i;
            continue;
        }
        page.push_back(lines[i]);
        ++i;
        if (page.size() == perPage) {
            // A full page holds no form feed: its lines are the perPage lines before i.
            const size_t start = i - perPage;
            const size_t end = PageEndBeforeHeading(lines, start, i);
            page.resize(end - start);
            i = end;
            pages.push_back(std::move(page));
            page.clear();
        }
    }
    if (!page.empty()) pages.push_back(std::move(page));
    return pages;
}

QString LineText(const std::string& line) {
    return QString::fromStdU16String(PrintLineText(line));
}

// The width of line as printed: trailing blanks show nothing, leading blanks take their place.
qreal PrintedWidth(const QFontMetricsF& metrics, const std::string& line) {
    const size_t end = line.find_last_not_of(' ');
    if (end == std::string::npos || FormFeedLine(line)) return 0;
    return metrics.horizontalAdvance(LineText(line.substr(0, end + 1)));
}

qreal WidestLine(const std::vector<std::string>& lines, const QFont& font, const QPaintDevice& device) {
    const QFontMetricsF metrics(font, &device);
    qreal widest = 0;
    for (const std::string& line : lines)
        widest = std::max(widest, PrintedWidth(metrics, line));
    return widest;
}

// Lines wider than available broken into lines that fit: after the last blank that keeps at least
// half of what fits, else where the width ends; at least one character goes on each line.
std::vector<std::string> WrapLines(const std::vector<std::string>& lines, const QFontMetricsF& metrics,
                                   qreal available) {
    std::vector<std::string> wrapped;
    for (const std::string& line : lines) {
        std::string rest = line;
        while (available > 0 && PrintedWidth(metrics, rest) > available) {
            size_t fits = 1; // the longest prefix that fits
            for (size_t low = 1, high = rest.size(); low <= high;) {
                const size_t middle = (low + high) / 2;
                if (PrintedWidth(metrics, rest.substr(0, middle)) <= available) {
                    fits = middle;
                    low = middle + 1;
                } else {
                    high = middle - 1;
                }
            }
            size_t cut = fits;
            const size_t blank = rest.rfind(' ', fits);
            if (blank != std::string::npos && blank >= fits / 2 && blank > 0) cut = blank;
            wrapped.push_back(rest.substr(0, cut));
            const size_t next = rest.find_first_not_of(' ', cut);
            rest = next == std::string::npos ? std::string() : rest.substr(next);
        }
        wrapped.push_back(rest);
    }
    return wrapped;
}

PreviewCaptions PxrPreviewCaptions() {
    PreviewCaptions captions;
    captions.title = QStringLiteral("Anteprima di stampa");
    captions.print = QStringLiteral("Stam&pa...");
    captions.next = QStringLiteral("Pag. &succes.");
    captions.previous = QStringLiteral("Pag. p&reced.");
    captions.onePage = QStringLiteral("&Una pagina");
    captions.twoPages = QStringLiteral("&Due pagine");
    captions.zoomIn = QStringLiteral("Ingrand&isci");
    captions.zoomOut = QStringLiteral("Ri&duci");
    captions.close = QStringLiteral("&Chiudi");
    return captions;
}

} // namespace

std::vector<std::vector<std::string>> SplitPrintPages(const QByteArray& text, int32_t linesPerPage) {
    return PagesOfLines(PrintLines(text), linesPerPage);
}

QFont PrintFontForDevice(int32_t dpiY) {
    const PrintFontRecord record = LoadPrintFont();
    QFont font(FaceName(record));
    font.setStyleHint(QFont::TypeWriter);
    font.setPixelSize(std::max(1, MulDiv(record.height, dpiY, kTenthsOfPointPerInch)));
    if (record.weight > 0)
        font.setWeight(static_cast<QFont::Weight>(std::clamp<int32_t>(record.weight, 1, 1000)));
    font.setItalic(record.italic != 0);
    font.setUnderline(record.underline != 0);
    font.setStrikeOut(record.strikeOut != 0);
    return font;
}

CDOCPrinting::CDOCPrinting(CDOCMainFrame& frame)
    : frame_(frame), printer_(DefaultPrinterChoice(QString::fromLatin1(kPdfName))) {
    margins_ = ParseMarginsProfileText(LVGetProfileString(QString::fromLatin1(kProfileSection),
                                                          QString::fromLatin1(kProfileMargins),
                                                          QStringLiteral("0,0,0,0")));
}

CDOCPrinting::~CDOCPrinting() {
    DeletePartFiles();
}

// ---- commands --------------------------------------------------------------------------------------

void CDOCPrinting::OnFilePrint() {
    previewRequested_ = 0;
    if (PreparePrintParts()) RunPrint();
}

void CDOCPrinting::OnFilePrintPreview() {
    previewRequested_ = 1;
    frame_.SendMessage(WM_DOCFRAME_NOTIFY, kNotifyRefresh, 0);
    if (!PreparePrintParts()) {
        frame_.SendMessage(WM_DOCFRAME_NOTIFY, kNotifyNoPrintFile, 0);
        return;
    }
    RunPreview();
    // The preview's print button prints the parts it showed.
    if (printFromPreview_ != 0) {
        previewRequested_ = 0;
        if (PreparePrintParts()) RunPrint();
    }
}

void CDOCPrinting::OnFilePageSetup() {
    if (!RunPageSetupDialog(&frame_, printer_, margins_, QString::fromLatin1(kPdfName))) return;
    LVWriteProfileString(QString::fromLatin1(kProfileSection), QString::fromLatin1(kProfileMargins),
                         MarginsProfileText(margins_));
}

void CDOCPrinting::OnEditPreview() {
    // The menu belongs to the preview's "&Modifica" button.
    if (!preview_) return;
    QMenu menu(&frame_);
    for (size_t i = 0; i < parts_.size(); ++i) {
        QAction* item = menu.addAction(parts_[i].menuText);
        item->setData(static_cast<int>(kFirstEditPrintCommand + i));
    }
    menu.addSeparator();
    menu.addAction(ShellText(kTextPrintFontItem))->setData(static_cast<int>(kPrintFontCommand));
    QPoint at;
    if (QPushButton* button = preview_->Button(static_cast<int>(kEditPreviewCommand)))
        at = button->mapToGlobal(QPoint(0, button->height() + 2));
    if (QAction* chosen = menu.exec(at))
        frame_.SendMessage(WM_COMMAND, static_cast<WPARAM>(chosen->data().toInt()), 0);
}

void CDOCPrinting::OnPrintFont() {
    PrintFontRecord record = LoadPrintFont();
    QFont initial(FaceName(record));
    initial.setStyleHint(QFont::TypeWriter);
    initial.setPointSizeF(std::max(record.height, 10) / 10.0);
    initial.setItalic(record.italic != 0);
    QFontDialog dialog(initial, &frame_);
    dialog.setOptions(QFontDialog::MonospacedFonts | QFontDialog::ScalableFonts |
                      QFontDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted) return;
    const QFont chosen = dialog.selectedFont();
    const double points = std::clamp(chosen.pointSizeF() > 0 ? chosen.pointSizeF() : double(kMinFontPoints),
                                     double(kMinFontPoints), double(kMaxFontPoints));
    record.height = static_cast<int32_t>(std::lround(points * 10));
    record.weight = chosen.weight();
    record.italic = chosen.italic() ? 1 : 0;
    record.underline = chosen.underline() ? 1 : 0;
    record.strikeOut = chosen.strikeOut() ? 1 : 0;
    const std::string face = platform::Utf16ToAnsi(chosen.family().toStdU16String());
    std::memset(record.faceName, 0, sizeof record.faceName);
    std::memcpy(record.faceName, face.data(), std::min(face.size(), sizeof record.faceName - 1));
    const int32_t code = kValuePrintFont;
    PutValueGV(&record, code);
    if (preview_) Repreview();
}

bool CDOCPrinting::OnEditPrintPart(int32_t index) {
    if (index < 0 || index >= static_cast<int32_t>(parts_.size())) return false;
    const Part& part = parts_[static_cast<size_t>(index)];
    CEditTextDlg dialog;
    dialog.m_strPath = part.path;
    dialog.m_strTitle = part.title;
    dialog.m_bNoEditor = part.noEditor;
    if (dialog.DoModal() != IDOK) return false;
    if (preview_) Repreview();
    return true;
}

// ---- the job ---------------------------------------------------------------------------------------

bool CDOCPrinting::PreparePrintParts() {
    if (rePreview_ != 0 || printFromPreview_ != 0) return !parts_.empty();
    WaitCursor wait;
    DeletePartFiles();
    int32_t step = 0;
    int32_t id = 0;
    int32_t id2 = 0;
    const EngineFile none = 0;
    PrintNextPart(step, none, id, id2);
    if (step == 0) return false;
    bool cut = false;
    while (step != 0) {
        const QString path = QString::fromStdString(DOCMakeTempFileName(".TMP"));
        const QByteArray name = path.toUtf8();
        EngineFile file = 0;
        OpenFile(file, name.constData(), kCreateAlways, kAccessReadWrite);
        if (file == 0) break;
        ClearReportWriteFailure();
        PrintNextPart(step, file, id, id2);
        cut = ReportWriteFailed();
        const int32_t keep = 0;
        CloseFile(file, name.constData(), keep);
        if (step == 0 || cut) {
            QFile::remove(path);
            if (cut) break;
            continue;
        }
        const QString text = ShellText(id);
        parts_.push_back({path, text, text, 0, false});
    }
    if (cut) {
        // A part that lacks its end would print as if it were the whole report.
        ClearReportWriteFailure();
        MessageBoxIds(kTextReportCut, 1);
        DeletePartFiles();
        return false;
    }
    return !parts_.empty();
}

void CDOCPrinting::PaginatePrintParts(const QPaintDevice& device) {
    dpiX_ = device.logicalDpiX() > 0 ? device.logicalDpiX() : 96;
    dpiY_ = device.logicalDpiY() > 0 ? device.logicalDpiY() : 96;
    sheet_ = QRect(0, 0, device.width(), device.height());
    if (const auto* printer = dynamic_cast<const QPrinter*>(&device)) {
        // The device is the printable area; the preview shows it on its sheet.
        const QRect paper = printer->paperRect(QPrinter::DevicePixel).toAlignedRect();
        const QPoint printable = printer->pageRect(QPrinter::DevicePixel).toAlignedRect().topLeft();
        sheet_ = QRect(paper.topLeft() - printable, paper.size());
    }
    printArea_ = QRect(QPoint(MulDiv(margins_.left(), dpiX_, kHundredthsMmPerInch),
                              MulDiv(margins_.top(), dpiY_, kHundredthsMmPerInch)),
                       QPoint(device.width() - MulDiv(margins_.right(), dpiX_, kHundredthsMmPerInch),
                              device.height() - MulDiv(margins_.bottom(), dpiY_, kHundredthsMmPerInch)));
    const QFont printFont = PrintFontForDevice(dpiY_);
    // The smallest font a part shrinks to; a print font chosen smaller stays as chosen.
    const int floorPixels = std::min(
        printFont.pixelSize(), std::max(1, MulDiv(kLegibleTenthsOfPoint, dpiY_, kTenthsOfPointPerInch)));
    // The clip leaves the area's right edge out. A line wider than the area would be cut mid-glyph:
    // the part that holds it, and only that part, is printed smaller in proportion until its widest
    // line fits, the size rounded down, and a step at a time where the rounding of the glyphs'
    // advances still leaves it too wide, but never below the legible floor; lines still too wide
    // there go on in lines of their own.
    const qreal available = printArea_.right() - printArea_.left() - 1;
    // The area's bottom edge is outside it, as a rectangle's right and bottom edges are.
    const int32_t areaHeight = printArea_.bottom() - printArea_.top();
    const auto linesPerPage = [&](const QFont& font) {
        return std::max(1, areaHeight / std::max(1, QFontMetrics(font, &device).height()));
    };
    linesPerPage_ = linesPerPage(printFont);
    layouts_.clear();
    totalPages_ = 0;
    for (Part& part : parts_) {
        // A part that cannot be read counts no pages.
        std::vector<std::string> lines = PrintLines(ReadPart(part.path));
        PartLayout layout;
        layout.font = printFont;
        const qreal widest = WidestLine(lines, layout.font, device);
        if (available > 0 && widest > available) {
            int pixels =
                std::max(floorPixels, static_cast<int>(layout.font.pixelSize() * available / widest));
            layout.font.setPixelSize(pixels);
            while (pixels > floorPixels && WidestLine(lines, layout.font, device) > available)
                layout.font.setPixelSize(--pixels);
            lines = WrapLines(lines, QFontMetricsF(layout.font, &device), available);
        }
        const QFontMetrics metrics(layout.font, &device);
        layout.lineHeight = std::max(1, metrics.height());
        layout.ascent = metrics.ascent();
        layout.pages = PagesOfLines(lines, linesPerPage(layout.font));
        part.pages = static_cast<int32_t>(layout.pages.size());
        totalPages_ += part.pages;
        layouts_.push_back(std::move(layout));
    }
}

void CDOCPrinting::PrintPartPage(QPainter& painter, int32_t page) {
    int32_t before = 0;
    size_t index = 0;
    while (index < parts_.size() && index < layouts_.size() && before + parts_[index].pages < page)
        before += parts_[index++].pages;
    if (index >= parts_.size() || index >= layouts_.size()) return;
    const PartLayout& layout = layouts_[index];
    const size_t number = static_cast<size_t>(page - before - 1);
    if (page <= before || number >= layout.pages.size()) return;
    painter.save();
    painter.setClipRect(QRect(printArea_.topLeft(), QPoint(printArea_.right() - 1, printArea_.bottom() - 1)));
    painter.setFont(layout.font);
    painter.setPen(Qt::black);
    int32_t k = 0;
    for (const std::string& line : layout.pages[number]) {
        painter.drawText(QPoint(printArea_.left(), printArea_.top() + k * layout.lineHeight + layout.ascent),
                         LineText(line));
        ++k;
    }
    painter.restore();
}

void CDOCPrinting::EndPrintParts(bool preview) {
    if (rePreview_ != 0) return;
    if (printFromPreview_ != 0 && preview) return;
    if (printFromPreview_ != 0) {
        printFromPreview_ = 0;
        frame_.update();
    }
    DeletePartFiles();
}

bool CDOCPrinting::AskPdfFile(QString& path) const {
    const CDOCDoc* document = frame_.Document();
    // Beside the project, as every file dialog of the program starts; a project never saved
    // goes to the user's documents folder.
    const QString folder = DialogStartFolder(document ? document->GetPathName() : QString());
    QString name;
    if (document && !document->GetPathName().isEmpty())
        name = QFileInfo(document->GetPathName()).completeBaseName();
    else if (document)
        name = QFileInfo(document->GetTitle()).completeBaseName();
    if (name.isEmpty()) name = QStringLiteral("PXR");
    pxr::shell::FileDialogRequest request;
    request.kind = 2;
    request.title = "Stampa";
    request.filter = {"PDF", "*.pdf"};
    request.overwritePrompt = true;
    request.proposed = QDir(folder).filePath(name + QStringLiteral(".pdf")).toStdString();
    std::string chosen;
    if (!pxr::shell::RunFileDialog(request, chosen)) return false;
    path = QString::fromStdString(chosen);
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".pdf");
    return true;
}

void CDOCPrinting::RunPrint() {
    std::unique_ptr<QPrinter> printer = MakePrinterOnPrintableArea(printer_);
    QString pdfFile;
    if (!printer) {
        ShowShellMessage(kTextCannotOpen, {printer_.printerName});
    } else if (printer_.printerName.isEmpty() && !AskPdfFile(pdfFile)) {
        // Printing into a PDF file, as on a machine without printers, and the user cancelled.
    } else {
        if (!pdfFile.isEmpty()) printer->setOutputFileName(pdfFile);
        PaginatePrintParts(*printer);
        if (totalPages_ > 0) {
            QPainter painter;
            if (!painter.begin(printer.get())) {
                ShowShellMessage(kTextCannotOpen, {PrinterLabel(*printer)});
            } else {
                bool failed = false;
                for (int32_t page = 1; page <= totalPages_ && !failed; ++page) {
                    failed = page > 1 && !printer->newPage();
                    if (!failed) PrintPartPage(painter, page);
                }
                failed = !painter.end() || failed || printer->printerState() == QPrinter::Error;
                if (failed) ShowShellMessage(kTextCannotOpen, {PrinterLabel(*printer)});
            }
        }
    }
    EndPrintParts(false);
}

void CDOCPrinting::RunPreview() {
    std::unique_ptr<QPrinter> printer = MakePrinterOnPrintableArea(printer_);
    if (!printer) {
        ShowShellMessage(kTextCannotOpen, {printer_.printerName});
        EndPrintParts(true);
        return;
    }
    // The preview pages on the printer's measures, so that it shows the pages the print makes.
    PaginatePrintParts(*printer);
    CPreviewWnd preview(
        &frame_, PxrPreviewCaptions(), [this] { return totalPages_; },
        [this](int32_t page, int dpi) { return RenderPage(page, dpi); });
    QPushButton* edit = preview.AddButton(static_cast<int>(kEditPreviewCommand), QStringLiteral("&Modifica"));
    QObject::connect(edit, &QPushButton::clicked, &frame_,
                     [this] { frame_.SendMessage(WM_COMMAND, kEditPreviewCommand, 0); });
    printFromPreview_ = 0;
    preview_ = &preview;
    preview.exec();
    preview_ = nullptr;
    if (preview.Printed()) printFromPreview_ = 1;
    EndPrintParts(true);
}

void CDOCPrinting::Repreview() {
    rePreview_ = 1;
    if (std::unique_ptr<QPrinter> printer = MakePrinterOnPrintableArea(printer_))
        PaginatePrintParts(*printer);
    if (preview_) preview_->Rebuild();
    rePreview_ = 0;
}

QImage CDOCPrinting::RenderPage(int32_t page, int dpi) {
    const int width = std::max(1, MulDiv(sheet_.width(), dpi, dpiX_));
    const int height = std::max(1, MulDiv(sheet_.height(), dpi, dpiY_));
    QImage picture(width, height, QImage::Format_RGB32);
    const int dotsPerMetre = qRound(dpi / 0.0254);
    picture.setDotsPerMeterX(dotsPerMetre);
    picture.setDotsPerMeterY(dotsPerMetre);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.scale(double(dpi) / dpiX_, double(dpi) / dpiY_);
    painter.translate(-sheet_.topLeft());
    PrintPartPage(painter, page);
    painter.end();
    return picture;
}

void CDOCPrinting::DeletePartFiles() {
    for (const Part& part : parts_)
        QFile::remove(part.path);
    parts_.clear();
}

} // namespace pxr::app
