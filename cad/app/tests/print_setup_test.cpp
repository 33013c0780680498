/*
 * Checks how a printer choice is turned into a names block and a mode block and read back, and how
 * that pair is shared between the program and a document. Encoded pairs go through
 * SetPrinterHandles or straight into a document, and the tests then compare the stored bytes or
 * decode them again. The program's pair and the page margins are reached through functions
 * returning references, so their values outlive a test; tests that depend on them set them first.
 * The dialog tests queue a rejection before opening the dialog and check what a cancel leaves
 * behind.
 */
#include <gtest/gtest.h>

#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <cstring>

#include "cad/app/document_file.h"
#include "cad/app/tests/document_test_support.h"
#include "cad/shell/print_setup.h"
#include "testsupport/modal_test_support.h"
#include "uilib/profile_cache.h"

namespace print_setup_test {

namespace {

// Names an output file and no printer, so the tests using it need no particular printer installed.
PrinterChoice PdfChoice(const QString& file, QPageSize::PageSizeId size = QPageSize::A4) {
    PrinterChoice choice;
    choice.outputFile = file;
    choice.pageSize = QPageSize(size);
    return choice;
}

void UsePdf(const QString& file) {
    const PrinterChoice choice = PdfChoice(file);
    // A failed ASSERT returns from this helper only; the calling test carries on with whatever
    // pair was there before.
    ASSERT_TRUE(SetPrinterHandles(EncodePrinterNames(choice), EncodePrinterMode(choice)));
}

// The Windows form of a printer pair as older documents hold it: the names block with byte
// offsets and the device mode of the single-byte form.
QByteArray WindowsNames(const char* device) {
    QByteArray block(8, '\0');
    const char* driver = "winspool";
    // Offsets count from the start of the block and must follow the order of the appends below.
    // For "HP LaserJet" they are 8, 17 and 29: "winspool" takes 9 bytes with its terminator, the
    // device name 12.
    const uint16_t offsets[4] = {8, uint16_t(8 + std::strlen(driver) + 1),
                                 uint16_t(8 + std::strlen(driver) + 1 + std::strlen(device) + 1), 0};
    std::memcpy(block.data(), offsets, sizeof offsets);
    block.append(driver, int(std::strlen(driver)) + 1);
    block.append(device, int(std::strlen(device)) + 1);
    block.append("LPT1:", 6);
    return block;
}

// The fields word at offset 40 flags which of the later values count, so a value can be present in
// the block and still have to be ignored.
QByteArray WindowsMode(uint32_t fields, int16_t orientation, int16_t paper, int16_t copies) {
    QByteArray block(156, '\0');
    std::memcpy(block.data(), "Old Printer", 11);
    const uint16_t size = 156;
    std::memcpy(block.data() + 36, &size, 2);
    std::memcpy(block.data() + 40, &fields, 4);
    std::memcpy(block.data() + 44, &orientation, 2);
    std::memcpy(block.data() + 46, &paper, 2);
    std::memcpy(block.data() + 54, &copies, 2);
    return block;
}

TEST(PrinterBlocks, OurFormKeepsPrinterPageAndCopies) {
    PrinterChoice choice;
    choice.printerName = QStringLiteral("Ufficio");
    choice.pageSize = QPageSize(QPageSize::A3);
    choice.orientation = QPageLayout::Landscape;
    choice.copies = 7;
    PrinterChoice read;
    ASSERT_TRUE(DecodePrinterBlocks(EncodePrinterNames(choice), EncodePrinterMode(choice), read));
    EXPECT_EQ(read.printerName, choice.printerName);
    EXPECT_EQ(read.pageSize.id(), QPageSize::A3);
    EXPECT_EQ(read.orientation, QPageLayout::Landscape);
    EXPECT_EQ(read.copies, 7);
}

TEST(PrinterBlocks, OlderDocumentsWindowsBlocksAreMapped) {
    PrinterChoice read;
    // The flags 0x1, 0x2 and 0x100 mark orientation, paper and copies as set; orientation 2 must
    // come out as landscape and paper 8 as A3.
    ASSERT_TRUE(DecodePrinterBlocks(WindowsNames("HP LaserJet"), WindowsMode(0x1 | 0x2 | 0x100, 2, 8, 3), read));
    EXPECT_EQ(read.printerName, QStringLiteral("HP LaserJet"));
    EXPECT_EQ(read.pageSize.id(), QPageSize::A3);
    EXPECT_EQ(read.orientation, QPageLayout::Landscape);
    EXPECT_EQ(read.copies, 3);
    // Fields not flagged keep the defaults; damaged blocks say nothing.
    ASSERT_TRUE(DecodePrinterBlocks(WindowsNames("HP"), WindowsMode(0, 2, 8, 3), read));
    // The same result object still held landscape and 3 copies from the first decode, so this also
    // shows that decoding resets unflagged fields.
    EXPECT_EQ(read.orientation, QPageLayout::Portrait);
    EXPECT_EQ(read.copies, 1);
    // One byte cannot hold the four offsets, and in the next case 10 bytes end before the size
    // field at offset 36.
    EXPECT_FALSE(DecodePrinterBlocks(QByteArray("\x01", 1), WindowsMode(0, 1, 9, 1), read));
    EXPECT_FALSE(DecodePrinterBlocks(WindowsNames("HP"), QByteArray(10, '\0'), read));
    EXPECT_FALSE(DecodePrinterBlocks(QByteArray(), QByteArray(), read));
}

TEST(PrinterBlocks, APrinterThatIsMissingIsNotTakenOver) {
    UsePdf(QStringLiteral("/tmp/first.pdf"));
    const QByteArray names = ApplicationDevNames(), mode = ApplicationDevMode();
    PrinterChoice missing;
    missing.printerName = QStringLiteral("No such printer 4711");
    EXPECT_FALSE(SetPrinterHandles(EncodePrinterNames(missing), EncodePrinterMode(missing)));
    EXPECT_EQ(ApplicationDevNames(), names);
    EXPECT_EQ(ApplicationDevMode(), mode);
    QByteArray docNames, docMode;
    GetPrinterHandles(docNames, docMode);
    EXPECT_EQ(docNames, names);
    EXPECT_EQ(docMode, mode);
}

TEST(PrinterBlocks, ThePaperSizeIsThePrintableAreaInHundredthsOfAMillimetre) {
    UsePdf(QStringLiteral("/tmp/size.pdf"));
    PageMargins() = QRect();
    EXPECT_EQ(GetPrinterPaperSize(), QSize(21000, 29700));
    // The rectangle is only a carrier for four separate margins. The edge setters are used because
    // the four-number constructor takes a width and height instead.
    QRect margins;
    margins.setLeft(1000);
    margins.setTop(2000);
    margins.setRight(1500);
    margins.setBottom(500);
    PageMargins() = margins;
    // Left and right take 1000 + 1500 from the width, top and bottom 2000 + 500 from the height,
    // leaving 18500 by 27200.
    EXPECT_EQ(GetPrinterPaperSize(), QSize(21000 - 2500, 29700 - 2500));
    PageMargins() = QRect();
    PrinterChoice missing;
    missing.printerName = QStringLiteral("No such printer 4711");
    // Written directly because SetPrinterHandles refuses a missing printer and would leave the PDF
    // pair in place.
    ApplicationDevNames() = EncodePrinterNames(missing);
    ApplicationDevMode() = EncodePrinterMode(missing);
    EXPECT_EQ(GetPrinterPaperSize(), QSize(0, 0));
}

TEST(PageSetup, MarginsAreStoredLeftRightTopBottom) {
    docfiletest::Sandbox sandbox;
    QRect margins;
    margins.setLeft(1000); // 10 mm
    margins.setTop(2000);
    margins.setRight(1500);
    margins.setBottom(500);
    // Four different values make any swap visible: right comes second in the text, before top.
    EXPECT_EQ(MarginsProfileText(margins), QStringLiteral("1000,1500,2000,500"));
    StorePageMargins(margins);
    EXPECT_EQ(LVGetProfileString(QStringLiteral("DOCPrint"), QStringLiteral("Margins"), QString()),
              QStringLiteral("1000,1500,2000,500"));
    PageMargins() = QRect();
}

TEST(PrintSetup, ACancelledSetupGivesTheDocumentTheProgramsPrinter) {
    UsePdf(QStringLiteral("/tmp/program.pdf"));
    DocumentFileData document;
    // Differs from the program's pair in both file and paper size, so the checks below can tell
    // which one the document ended up with.
    PrinterChoice own = PdfChoice(QStringLiteral("/tmp/document.pdf"), QPageSize::A3);
    document.m_hDevNames = EncodePrinterNames(own);
    document.m_hDevMode = EncodePrinterMode(own);
    modaltest::WhenModal<QPrintDialog>([](QPrintDialog& dialog) { dialog.reject(); });
    EXPECT_FALSE(OnFilePrintSetup(nullptr, &document, false));
    // The document's own usable printer was taken over and comes back unchanged.
    PrinterChoice read;
    ASSERT_TRUE(DecodePrinterBlocks(document.m_hDevNames, document.m_hDevMode, read));
    EXPECT_EQ(read.outputFile, own.outputFile);
    EXPECT_EQ(read.pageSize.id(), QPageSize::A3);

    // While a procedure prints, only the program's pair may change.
    DocumentFileData other;
    modaltest::WhenModal<QPrintDialog>([](QPrintDialog& dialog) { dialog.reject(); });
    OnFilePrintSetup(nullptr, &other, true);
    EXPECT_TRUE(other.m_hDevNames.isEmpty());
}

TEST(PageSetup, ACancelledPageSetupChangesNothing) {
    UsePdf(QStringLiteral("/tmp/page.pdf"));
    PageMargins() = QRect();
    const QByteArray mode = ApplicationDevMode();
    modaltest::WhenModal<QPageSetupDialog>([](QPageSetupDialog& dialog) { dialog.reject(); });
    // Runs without a document, so the program's mode and the shared margins are what a cancel
    // could have altered.
    EXPECT_FALSE(OnFilePageSetup(nullptr, nullptr, false));
    EXPECT_EQ(ApplicationDevMode(), mode);
    EXPECT_EQ(PageMargins(), QRect());
}

} // namespace

} // namespace print_setup_test
