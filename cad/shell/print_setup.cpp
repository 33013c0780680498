#include "cad/shell/print_setup.h"

#include <QDataStream>
#include <QIODevice>
#include <QPrintDialog>
#include <QPrinter>
#include <algorithm>
#include <cstring>

#include "cad/shell/document_data.h"
#include "cad/shell/shell_host.h"
#include "uilib/profile_cache.h"

namespace {

// Our blocks start with these tags; anything else is read as the Windows form.
constexpr char kNamesTag[] = "TVXPRN1";
constexpr char kModeTag[] = "TVXPAG1";
constexpr int kTagBytes = 8; // the tag and its NUL
// Windows device mode: the ANSI form holds a 32-byte device name, the wide form a 64-byte one.
constexpr int kModeNameAnsi = 32;
constexpr int kModeNameWide = 64;
constexpr uint32_t kFieldOrientation = 0x1;
constexpr uint32_t kFieldPaperSize = 0x2;
constexpr uint32_t kFieldPaperLength = 0x4;
constexpr uint32_t kFieldPaperWidth = 0x8;
constexpr uint32_t kFieldCopies = 0x100;
constexpr int kMaxCopies = kMaxPrintCopies;
constexpr qint32 kMaxPageSide = 100000 * 100; // a custom page side, hundredths of a millimetre: 100 m

// Without a system printer the program prints into a PDF file that the print asks for (beside the
// document), never into a file of a fixed name in whatever folder is current.
QString NoPdfName() { return QString(); }

uint16_t Word(const QByteArray& block, int at) {
    if (at < 0 || at + 2 > block.size()) return 0;
    uint16_t v;
    std::memcpy(&v, block.constData() + at, 2);
    return v;
}

uint32_t DWord(const QByteArray& block, int at) {
    if (at < 0 || at + 4 > block.size()) return 0;
    uint32_t v;
    std::memcpy(&v, block.constData() + at, 4);
    return v;
}

// A NUL-terminated text at a character offset, in single bytes (Windows-1252 names are ASCII in
// practice) or in UTF-16.
QString TextAt(const QByteArray& block, int at, bool wide) {
    QString text;
    if (wide) {
        for (int i = at * 2; i + 1 < block.size(); i += 2) {
            const char16_t c = char16_t(Word(block, i));
            if (c == 0) break;
            text += QChar(c);
        }
    } else {
        for (int i = at; i < block.size() && block[i] != 0; ++i)
            text += QChar::fromLatin1(block[i]);
    }
    return text;
}

bool Tagged(const QByteArray& block, const char* tag) {
    return block.size() >= kTagBytes && std::memcmp(block.constData(), tag, kTagBytes) == 0;
}

bool DecodeOurNames(const QByteArray& names, PrinterChoice& choice) {
    QDataStream in(names.mid(kTagBytes));
    in.setVersion(QDataStream::Qt_6_0);
    in >> choice.printerName >> choice.outputFile;
    return in.status() == QDataStream::Ok;
}

bool DecodeOurMode(const QByteArray& mode, PrinterChoice& choice) {
    QDataStream in(mode.mid(kTagBytes));
    in.setVersion(QDataStream::Qt_6_0);
    qint32 id = 0, width = 0, height = 0, orientation = 0, copies = 1;
    in >> id >> width >> height >> orientation >> copies;
    if (in.status() != QDataStream::Ok) return false;
    // Only what EncodePrinterMode writes of a sound choice: a page size id, with its size in
    // hundredths of a millimetre within the limits (the size names the page for the ids before
    // Custom); portrait (0) or landscape (1).
    if (id > QPageSize::Custom && id <= QPageSize::LastPageSize)
        choice.pageSize = QPageSize(QPageSize::PageSizeId(id));
    else if (id >= 0 && id <= QPageSize::LastPageSize && width > 0 && height > 0 && width <= kMaxPageSide &&
             height <= kMaxPageSide)
        choice.pageSize = QPageSize(QSizeF(width / 100.0, height / 100.0), QPageSize::Millimeter);
    else
        return false;
    if (orientation != 0 && orientation != 1) return false;
    choice.orientation = orientation == 1 ? QPageLayout::Landscape : QPageLayout::Portrait;
    choice.copies = copies;
    return IsPrinterChoiceSound(choice);
}

// The printer names block of Windows: four word offsets (driver, device, output, default flag)
// in characters from the block's start, then the texts.
bool DecodeWindowsNames(const QByteArray& names, PrinterChoice& choice) {
    if (names.size() < 8) return false;
    const int device = Word(names, 2);
    if (device < 4 || device >= names.size()) return false;
    // A wide block has a NUL high byte after the device name's first character.
    const bool wide = device * 2 + 1 < names.size() && names[device * 2 + 1] == 0 && names[device * 2] != 0;
    choice.printerName = TextAt(names, device, wide);
    choice.outputFile.clear();
    return !choice.printerName.isEmpty();
}

// The device mode of Windows: the device name, versions, its size, fields, then orientation,
// paper size code, paper length and width (tenths of a millimetre) and, after the scale, copies.
bool DecodeWindowsMode(const QByteArray& mode, PrinterChoice& choice) {
    int base = -1;
    for (const int name : {kModeNameAnsi, kModeNameWide}) {
        const int size = Word(mode, name + 4);
        if (size >= name + 24 && size <= mode.size()) {
            base = name;
            break;
        }
    }
    if (base < 0) return false;
    const uint32_t fields = DWord(mode, base + 8);
    if (fields & kFieldOrientation)
        choice.orientation = Word(mode, base + 12) == 2 ? QPageLayout::Landscape : QPageLayout::Portrait;
    const int length = int16_t(Word(mode, base + 16)), width = int16_t(Word(mode, base + 18));
    if ((fields & (kFieldPaperLength | kFieldPaperWidth)) == (kFieldPaperLength | kFieldPaperWidth) && length > 0 &&
        width > 0) {
        choice.pageSize = QPageSize(QSizeF(width / 10.0, length / 10.0), QPageSize::Millimeter);
    } else if (fields & kFieldPaperSize) {
        const QPageSize::PageSizeId id = QPageSize::id(int(Word(mode, base + 14)));
        if (id != QPageSize::Custom) choice.pageSize = QPageSize(id);
    }
    if (fields & kFieldCopies) choice.copies = std::clamp<int>(int16_t(Word(mode, base + 22)), 1, kMaxCopies);
    return true;
}

QRect& FallbackMargins() {
    static QRect margins;
    return margins;
}

void StoreChoice(const PrinterChoice& choice) {
    // The set-ups only make sound choices; one that is not would be refused by every reader.
    if (!IsPrinterChoiceSound(choice)) return;
    ApplicationDevNames() = EncodePrinterNames(choice);
    ApplicationDevMode() = EncodePrinterMode(choice);
}

} // namespace

bool IsPrinterChoiceSound(const PrinterChoice& choice) {
    const QSizeF size = choice.pageSize.size(QPageSize::Millimeter);
    return choice.pageSize.isValid() && size.width() > 0 && size.height() > 0 &&
           size.width() * 100 <= kMaxPageSide && size.height() * 100 <= kMaxPageSide && choice.copies >= 1 &&
           choice.copies <= kMaxCopies;
}

bool ArePrinterBlocksSound(const QByteArray& names, const QByteArray& mode) {
    if (names.isEmpty() && mode.isEmpty()) return true;
    if (names.isEmpty() || mode.isEmpty()) return false;
    // Blocks of the Windows form come from older programs and are mapped where they can be; what
    // cannot be mapped leaves the program's printer in use, as before.
    if (!Tagged(names, kNamesTag) && !Tagged(mode, kModeTag)) return true;
    PrinterChoice choice;
    return DecodePrinterBlocks(names, mode, choice);
}

QByteArray EncodePrinterNames(const PrinterChoice& choice) {
    QByteArray block(kNamesTag, kTagBytes);
    QDataStream out(&block, QIODevice::Append);
    out.setVersion(QDataStream::Qt_6_0);
    out << choice.printerName << choice.outputFile;
    return block;
}

QByteArray EncodePrinterMode(const PrinterChoice& choice) {
    QByteArray block(kModeTag, kTagBytes);
    QDataStream out(&block, QIODevice::Append);
    out.setVersion(QDataStream::Qt_6_0);
    const QSizeF size = choice.pageSize.size(QPageSize::Millimeter);
    out << qint32(choice.pageSize.id()) << qint32(qRound(size.width() * 100)) << qint32(qRound(size.height() * 100))
        << qint32(choice.orientation == QPageLayout::Landscape ? 1 : 0) << qint32(choice.copies);
    return block;
}

bool DecodePrinterBlocks(const QByteArray& names, const QByteArray& mode, PrinterChoice& choice) {
    if (names.isEmpty() || mode.isEmpty()) return false;
    PrinterChoice read;
    const bool namesRead = Tagged(names, kNamesTag) ? DecodeOurNames(names, read) : DecodeWindowsNames(names, read);
    const bool modeRead = Tagged(mode, kModeTag) ? DecodeOurMode(mode, read) : DecodeWindowsMode(mode, read);
    if (!namesRead || !modeRead) return false;
    choice = read;
    return true;
}

QByteArray& ApplicationDevNames() {
    static QByteArray names;
    return names;
}

QByteArray& ApplicationDevMode() {
    static QByteArray mode;
    return mode;
}

void TakeDefaultPrinter() {
    StoreChoice(DefaultPrinterChoice(NoPdfName()));
}

PrinterChoice ApplicationPrinterChoice() {
    PrinterChoice choice;
    if (DecodePrinterBlocks(ApplicationDevNames(), ApplicationDevMode(), choice)) return choice;
    return DefaultPrinterChoice(NoPdfName());
}

void SetApplicationCopies(int copies) {
    PrinterChoice choice = ApplicationPrinterChoice();
    choice.copies = std::clamp(copies, 1, kMaxCopies);
    StoreChoice(choice);
}

bool HasApplicationPrinter() {
    return !ApplicationDevMode().isEmpty();
}

bool SetPrinterHandles(const QByteArray& names, const QByteArray& mode) {
    PrinterChoice choice;
    if (!DecodePrinterBlocks(names, mode, choice) || !IsPrinterChoiceUsable(choice)) return false;
    // Kept in our form, whatever form the given pair had.
    StoreChoice(choice);
    return true;
}

void GetPrinterHandles(QByteArray& names, QByteArray& mode) {
    if (ApplicationDevNames().isEmpty() || ApplicationDevMode().isEmpty()) return;
    names = ApplicationDevNames();
    mode = ApplicationDevMode();
}

QRect& PageMargins() {
    if (ShellHost* host = GetShellHost()) return host->ProgramPageMargins();
    return FallbackMargins();
}

void StorePageMargins(const QRect& margins) {
    PageMargins() = margins;
    LVWriteProfileString(QStringLiteral("DOCPrint"), QStringLiteral("Margins"), MarginsProfileText(margins));
}

std::unique_ptr<QPrinter> MakeApplicationPrinter() {
    return MakePrinter(ApplicationPrinterChoice(), PageMargins());
}

QSize GetPrinterPaperSize() {
    const std::unique_ptr<QPrinter> printer = MakeApplicationPrinter();
    if (!printer) return QSize(0, 0);
    const QRectF area = printer->pageLayout().paintRect(QPageLayout::Millimeter);
    return QSize(qRound(area.width() * 100), qRound(area.height() * 100));
}

bool OnFilePrintSetup(QWidget* parent, DocumentFileData* document, bool procedurePrinting) {
    if (document && !procedurePrinting) SetPrinterHandles(document->m_hDevNames, document->m_hDevMode);
    std::unique_ptr<QPrinter> printer = MakeApplicationPrinter();
    if (!printer) printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    QPrintDialog dialog(printer.get(), parent);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    const bool confirmed = dialog.exec() == QDialog::Accepted;
    if (confirmed) StoreChoice(PrinterChoiceOf(*printer, NoPdfName()));
    if (document && !procedurePrinting) GetPrinterHandles(document->m_hDevNames, document->m_hDevMode);
    return confirmed;
}

bool OnFilePageSetup(QWidget* parent, DocumentFileData* document, bool procedurePrinting) {
    PrinterChoice choice = ApplicationPrinterChoice();
    QRect margins = PageMargins();
    if (!RunPageSetupDialog(parent, choice, margins, NoPdfName())) return false;
    StorePageMargins(margins);
    StoreChoice(choice);
    if (document && !procedurePrinting) GetPrinterHandles(document->m_hDevNames, document->m_hDevMode);
    return true;
}
