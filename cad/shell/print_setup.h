// The printer and the page of the program. Each document keeps its own pair of printer blocks in
// its file; printing works with the program's pair, and the two are exchanged when a document is
// made or opened and after the printer and page set-up commands. The blocks hold our own stored
// form: the printer's name (or a PDF file to print into) and the page layout with the copies.
// Blocks in the Windows form that older documents hold (printer names, device mode) are still
// read and mapped to the same settings. The page margins are the program's, kept in the profile.
#pragma once

#include <QByteArray>
#include <QRect>
#include <QSize>
#include <QString>
#include <memory>

#include "platform/ui/printer.h"

class QPrinter;
class QWidget;
struct DocumentFileData;

// A choice the set-ups can make and a stored pair may hold: a valid page of at most 100 m a side,
// 1 to 32767 copies. StoreChoice keeps only such a choice, and a pair in our form that holds
// anything else does not decode.
bool IsPrinterChoiceSound(const PrinterChoice& choice);
// Whether a document's stored pair is one the program could have written: none at all, or both
// blocks, and a pair in our form that decodes (DecodePrinterBlocks). A pair of the Windows form
// is mapped where it can be and is no damage, nor is a printer that is not installed.
bool ArePrinterBlocksSound(const QByteArray& names, const QByteArray& mode);

// The stored form of a choice: the names block and the mode block.
QByteArray EncodePrinterNames(const PrinterChoice& choice);
QByteArray EncodePrinterMode(const PrinterChoice& choice);
// Reads a pair in our form or in the Windows form; false when the pair says nothing usable.
bool DecodePrinterBlocks(const QByteArray& names, const QByteArray& mode, PrinterChoice& choice);

// The program's pair: empty until the default printer is taken (the first system printer, else
// PDF output whose file each print asks for, so that a machine without printers still prints).
QByteArray& ApplicationDevNames();
QByteArray& ApplicationDevMode();
void TakeDefaultPrinter();
// The program's current choice (the default one when its pair says nothing).
PrinterChoice ApplicationPrinterChoice();
// Sets the copies of the program's printer.
void SetApplicationCopies(int copies);
// Whether the program has a printer to print to.
bool HasApplicationPrinter();

// Replaces the program's pair by copies of the given one when both are given and name a usable
// printer (a system printer that exists, or a PDF file); otherwise nothing changes.
bool SetPrinterHandles(const QByteArray& names, const QByteArray& mode);
// Gives the out blocks copies of the program's pair when it holds both; otherwise nothing changes.
void GetPrinterHandles(QByteArray& names, QByteArray& mode);

// The page margins in hundredths of a millimetre (left, top, right, bottom as a rectangle's
// edges).
QRect& PageMargins();
void StorePageMargins(const QRect& margins);

// A printer set up by the program's choice, the copies and the page margins; nullptr when the
// choice names a system printer that is missing.
std::unique_ptr<QPrinter> MakeApplicationPrinter();
// The printable width and height of the program's printer in hundredths of a millimetre; 0, 0
// without a printer.
QSize GetPrinterPaperSize();

// The printer set-up (File > Imposta stampante...) and the page set-up (File > Imposta
// pagina...). document is the current document's pair (nullptr: none); while a procedure prints,
// only the program's pair changes. The set-ups return true when confirmed.
bool OnFilePrintSetup(QWidget* parent, DocumentFileData* document, bool procedurePrinting);
bool OnFilePageSetup(QWidget* parent, DocumentFileData* document, bool procedurePrinting);
