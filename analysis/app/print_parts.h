// Printing and print preview of the reports. On every print or preview the engine writes the
// report parts one by one (data, thermal, static and shear results), each into a print file of its
// own in the temporary folder; the parts are then paged with the engine's print font (value code
// 12) inside the page margins and drawn on the program's printer, or as pictures in the preview.
// The printer's device is the sheet's printable area, for PDF output too, and the margins are
// measured from its edges.
// In the preview the user edits a part's text or changes the print font, and the preview is paged
// again from the same files; its print button prints those very files. The part files are deleted
// when the job is over. A part that could not be written whole is never printed or previewed.
#pragma once

#include <QByteArray>
#include <QFont>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/printer.h"
#include "platform/ui/window_messages.h"

class CPreviewWnd;
class QPainter;
class QPaintDevice;
class QPrinter;

namespace pxr::app {

class CDOCMainFrame;

inline constexpr UINT kPrintCommand = 57607;
inline constexpr UINT kPrintPreviewCommand = 57609;
inline constexpr UINT kPageSetupCommand = 57605;
inline constexpr UINT kEditPreviewCommand = 21162; // "&Modifica" of the preview bar
inline constexpr UINT kPrintFontCommand = 21163;
inline constexpr int32_t kTextPrintFontItem = 20500; // "&Carattere..."

// The lines of each page of a print file (ANSI text, lines ending in CR LF or LF). A line whose
// first character is a form feed ends the page and is not printed, even when the page is empty;
// a page also ends when it holds linesPerPage lines, or before a table's heading (a few printed
// lines, an empty line, the rows) that would end it with the rows on the next page; after the last
// line a page with lines counts.
std::vector<std::vector<std::string>> SplitPrintPages(const QByteArray& text, int32_t linesPerPage);

// The engine's print font for a device of dpiY dots per inch: its size in tenths of a point
// becomes an em height in the device's pixels.
QFont PrintFontForDevice(int32_t dpiY);

class CDOCPrinting {
  public:
    // One report part: its print file, the texts of its part id, its pages in the job.
    struct Part {
        QString path;
        QString menuText;
        QString title;
        int32_t pages = 0;
        bool noEditor = false;
    };

    explicit CDOCPrinting(CDOCMainFrame& frame);
    ~CDOCPrinting();
    CDOCPrinting(const CDOCPrinting&) = delete;
    CDOCPrinting& operator=(const CDOCPrinting&) = delete;

    // Commands.
    void OnFilePrint();
    void OnFilePrintPreview();
    void OnFilePageSetup();
    void OnEditPreview();
    void OnPrintFont();
    // Edits part index in the print-text editor; true when confirmed.
    bool OnEditPrintPart(int32_t index);

    // The steps of a job.
    // Asks the engine for the parts; true when at least one is ready. While a re-preview runs or
    // after the preview's print button, the parts at hand serve.
    bool PreparePrintParts();
    // Print area, lines per page and the pages of every part, on device's measures. A part whose
    // widest line would not fit the print area's width is printed in a smaller font, down to 6
    // points, so that a table stays whole inside the margins rather than being cut at the right
    // one; lines wider still go on in lines of their own. The other parts keep the print font.
    void PaginatePrintParts(const QPaintDevice& device);
    // Draws page (1-based, over all parts) with painter, on the measures of the last paging.
    void PrintPartPage(QPainter& painter, int32_t page);
    // The end of a print (preview false) or preview job: the part files go unless the parts still
    // serve a re-preview or the print that the preview's print button asked for.
    void EndPrintParts(bool preview);

    const std::vector<Part>& Parts() const { return parts_; }
    void SetParts(std::vector<Part> parts) { parts_ = std::move(parts); }
    // Lines per page in the print font (a part printed smaller holds more).
    int32_t LinesPerPage() const { return linesPerPage_; }
    int32_t TotalPages() const { return totalPages_; }
    const QRect& PrintArea() const { return printArea_; }
    // Left, top, right, bottom in hundredths of a millimetre.
    const QRect& Margins() const { return margins_; }
    // The program's current printer.
    PrinterChoice& Printer() { return printer_; }
    // The preview while it is shown.
    CPreviewWnd* Preview() const { return preview_; }

  private:
    // The PDF file a print goes into when the printer is PDF output: a save dialog proposes the
    // project's name with ".pdf" in its folder. False when the user cancels.
    bool AskPdfFile(QString& path) const;
    void RunPrint();
    void RunPreview();
    void Repreview();
    // The picture of page at dpi for the preview.
    QImage RenderPage(int32_t page, int dpi);
    void DeletePartFiles();

    CDOCMainFrame& frame_;
    QRect margins_;
    PrinterChoice printer_;
    int32_t previewRequested_ = 0;
    int32_t printFromPreview_ = 0;
    int32_t rePreview_ = 0;
    std::vector<Part> parts_;
    int32_t linesPerPage_ = 1;
    int32_t totalPages_ = 0;
    QRect printArea_;
    // How each part prints, in the order of parts_.
    struct PartLayout {
        QFont font;
        int32_t lineHeight = 1;
        int32_t ascent = 0;
        std::vector<std::vector<std::string>> pages;
    };
    std::vector<PartLayout> layouts_;
    // Device measures of the last paging, for the preview's pictures: the whole sheet in the
    // device's pixels, whose origin is the corner of the sheet's printable area.
    QRect sheet_;
    int32_t dpiX_ = 96;
    int32_t dpiY_ = 96;
    CPreviewWnd* preview_ = nullptr;
};

} // namespace pxr::app
