// The printer a program prints on: a system (CUPS) printer by name, or a PDF file on a machine
// without one, with its paper, orientation and copies. Both programs keep such a choice as their
// current printer, make their QPrinter from it and change it with the page set-up dialog. Page
// margins are hundredths of a millimetre, kept in a rectangle's four edges (left, top, right,
// bottom); their profile text is "left,right,top,bottom".
#pragma once

#include <QPageLayout>
#include <QPageSize>
#include <QRect>
#include <QString>
#include <memory>

class QPrinter;
class QWidget;

struct PrinterChoice {
    QString printerName; // a system printer; empty when printing into a PDF file
    QString outputFile;  // the PDF file printed into, when printerName is empty; may be empty
                         // when the file is asked for at each print
    QPageSize pageSize = QPageSize(QPageSize::A4);
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    int copies = 1;
};

inline constexpr int kMaxPrintCopies = 32767;

// The system's default printer, else a PDF file, so that a machine without printers still prints:
// pdfName in the working folder, or with an empty pdfName a PDF file not named yet.
PrinterChoice DefaultPrinterChoice(const QString& pdfName);
// What printer is set up for (a PDF printer without a file name prints into pdfName in the working
// folder; with an empty pdfName its file stays unnamed).
PrinterChoice PrinterChoiceOf(const QPrinter& printer, const QString& pdfName);
// A system printer that exists, or PDF output.
bool IsPrinterChoiceUsable(const PrinterChoice& choice);
// The printer's name, or the PDF file it prints into: how messages name it.
QString PrinterLabel(const QPrinter& printer);

// A printer at 600 dots per inch set up by choice, with margins (hundredths of a millimetre) as
// its page margins; nullptr when the choice names a system printer that is missing. A PDF choice
// without a file gives a PDF printer whose file the caller names before printing.
std::unique_ptr<QPrinter> MakePrinter(const PrinterChoice& choice, const QRect& margins);

// A printer as MakePrinter makes it, with the page margins the toolkit gives the device instead of
// the program's: 10 points on every side for PDF output, a system printer's unprintable edges. Its
// paint device is the sheet's printable area, as a printer's device context is, and a program
// that lays out its own margins measures them from there.
std::unique_ptr<QPrinter> MakePrinterOnPrintableArea(const PrinterChoice& choice);

QString MarginsProfileText(const QRect& margins);
// Reads "left,right,top,bottom"; a missing or unreadable value and every one after it is 0.
QRect ParseMarginsProfileText(const QString& text);

// The page set-up dialog over a printer made from choice and margins (a fresh printer when the
// choice's printer is missing). On OK, choice and margins take the dialog's and true comes back.
bool RunPageSetupDialog(QWidget* parent, PrinterChoice& choice, QRect& margins, const QString& pdfName);
