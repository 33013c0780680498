/*
 * Turns a PrinterChoice, a plain record that a program can keep, into a QPrinter and reads one
 * back from it. Both MakePrinter functions open the output through NewPrinter and then put paper,
 * orientation, margins and copies on it through SetLayout. The page set-up dialog goes the whole
 * round: choice to printer, dialog on that printer, printer back to choice. Throughout, an empty
 * printerName means PDF output.
 */
#include "platform/ui/printer.h"

#include <QDir>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStringList>
#include <algorithm>

namespace {

// Fine lines, and a sheet up to A0 stays within the renderer's pixel range.
constexpr int kPrinterDpi = 600;

// Only the four edges carry meaning, not the rectangle's width or height. A left margin of 12.7 mm
// becomes 1270, and MakePrinter divides by 100 again.
QRect MarginsOf(const QPrinter& printer) {
    const QMarginsF m = printer.pageLayout().margins(QPageLayout::Millimeter);
    QRect margins;
    margins.setLeft(qRound(m.left() * 100));
    margins.setTop(qRound(m.top() * 100));
    margins.setRight(qRound(m.right() * 100));
    margins.setBottom(qRound(m.bottom() * 100));
    return margins;
}

} // namespace

PrinterChoice DefaultPrinterChoice(const QString& pdfName) {
    PrinterChoice choice;
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    // Without a default printer the paper stays at the record's A4.
    if (!info.isNull()) {
        choice.printerName = info.printerName();
        choice.pageSize = info.defaultPageSize();
    } else if (!pdfName.isEmpty()) {
        choice.outputFile = QDir::current().absoluteFilePath(pdfName);
    }
    return choice;
}

PrinterChoice PrinterChoiceOf(const QPrinter& printer, const QString& pdfName) {
    PrinterChoice choice;
    if (printer.outputFormat() == QPrinter::PdfFormat) {
        choice.outputFile = printer.outputFileName();
        if (choice.outputFile.isEmpty() && !pdfName.isEmpty())
            choice.outputFile = QDir::current().absoluteFilePath(pdfName);
    } else {
        choice.printerName = printer.printerName();
    }
    choice.pageSize = printer.pageLayout().pageSize();
    choice.orientation = printer.pageLayout().orientation();
    choice.copies = std::clamp(printer.copyCount(), 1, kMaxPrintCopies);
    return choice;
}

bool IsPrinterChoiceUsable(const PrinterChoice& choice) {
    // PDF output is always there; its file may be chosen when printing.
    if (choice.printerName.isEmpty()) return true;
    return QPrinterInfo::availablePrinterNames().contains(choice.printerName);
}

QString PrinterLabel(const QPrinter& printer) {
    return printer.outputFormat() == QPrinter::PdfFormat ? printer.outputFileName() : printer.printerName();
}

namespace {

// A printer on the choice's output, before its page layout is set: the toolkit has given it the
// page margins of that device (10 points on every side for PDF output, a system printer's own
// unprintable edges). nullptr when a named system printer is missing.
std::unique_ptr<QPrinter> NewPrinter(const PrinterChoice& choice) {
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (choice.printerName.isEmpty()) {
        printer->setOutputFormat(QPrinter::PdfFormat);
        // An empty name would turn the printer back into a system printer.
        if (!choice.outputFile.isEmpty()) printer->setOutputFileName(choice.outputFile);
    } else {
        // setPrinterName returns no error, so a missing printer has to be found here and reported
        // to the caller as nullptr.
        if (!QPrinterInfo::availablePrinterNames().contains(choice.printerName)) return nullptr;
        printer->setPrinterName(choice.printerName);
    }
    printer->setResolution(kPrinterDpi);
    return printer;
}

void SetLayout(QPrinter& printer, const PrinterChoice& choice, const QMarginsF& millimetres) {
    // Replaces paper, orientation and margins in one go, including the margins the device came
    // with.
    printer.setPageLayout(
        QPageLayout(choice.pageSize, choice.orientation, millimetres, QPageLayout::Millimeter));
    printer.setCopyCount(choice.copies);
}

} // namespace

std::unique_ptr<QPrinter> MakePrinter(const PrinterChoice& choice, const QRect& margins) {
    std::unique_ptr<QPrinter> printer = NewPrinter(choice);
    if (!printer) return nullptr;
    SetLayout(*printer, choice,
              QMarginsF(margins.left() / 100.0, margins.top() / 100.0, margins.right() / 100.0,
                        margins.bottom() / 100.0));
    return printer;
}

std::unique_ptr<QPrinter> MakePrinterOnPrintableArea(const PrinterChoice& choice) {
    std::unique_ptr<QPrinter> printer = NewPrinter(choice);
    if (!printer) return nullptr;
    // The device's margins are read before SetLayout replaces the layout, and go back in with the
    // chosen paper and orientation.
    SetLayout(*printer, choice, printer->pageLayout().margins(QPageLayout::Millimeter));
    return printer;
}

QString MarginsProfileText(const QRect& margins) {
    // Left and right come first here, unlike the left, top, right, bottom order of QMarginsF;
    // ParseMarginsProfileText has to assign in this same order.
    return QStringLiteral("%1,%2,%3,%4")
        .arg(margins.left())
        .arg(margins.right())
        .arg(margins.top())
        .arg(margins.bottom());
}

QRect ParseMarginsProfileText(const QString& text) {
    int values[4] = {0, 0, 0, 0};
    const QStringList parts = text.split(QLatin1Char(','));
    for (int i = 0; i < 4 && i < parts.size(); ++i) {
        bool ok = false;
        const int value = parts[i].trimmed().toInt(&ok);
        // "1000,x,500,500" gives left 1000 and 0 for the other three, although the last two could
        // be read. Fields after the fourth are ignored.
        if (!ok) break;
        values[i] = value;
    }
    QRect margins;
    margins.setLeft(values[0]);
    margins.setRight(values[1]);
    margins.setTop(values[2]);
    margins.setBottom(values[3]);
    return margins;
}

bool RunPageSetupDialog(QWidget* parent, PrinterChoice& choice, QRect& margins, const QString& pdfName) {
    std::unique_ptr<QPrinter> printer = MakePrinter(choice, margins);
    // The fresh printer brings its own layout, so in this case the dialog starts from that and not
    // from choice and margins.
    if (!printer) printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    // The dialog edits the printer in place; the printer is declared first so that it outlives the
    // dialog.
    QPageSetupDialog dialog(printer.get(), parent);
    if (dialog.exec() != QDialog::Accepted) return false;
    // Reached only on OK: a cancelled dialog leaves both of the caller's values as they were.
    margins = MarginsOf(*printer);
    choice = PrinterChoiceOf(*printer, pdfName);
    return true;
}
