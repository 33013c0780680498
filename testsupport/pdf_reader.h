// Reads back PDF files the programs write with the independent poppler tools (pdfinfo, pdftoppm
// and pdftotext from Debian's poppler-utils): a test that needs them fails when they are missing.
#pragma once

#include <QImage>
#include <QRect>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <vector>

namespace testsupport {

// The number of pages pdfinfo reports; -1 when pdfinfo is missing or refuses the file.
int PdfPageCount(const QString& path);
// Page (1-based) of the file rasterised by pdftoppm at dpi, without antialiasing; a null image
// when pdftoppm is missing or fails. A non-empty area (pixels of the page at dpi, from its top
// left corner) rasterises only that part, so that fine resolutions stay small.
QImage RasterisePdfPage(const QString& path, int page, int dpi, const QRect& area = QRect());
// The text of every page as pdftotext lays it out, pages separated by form feeds; empty when
// pdftotext is missing or refuses the file.
QString PdfText(const QString& path);
// The page size pdfinfo reports in points (1/72 inch); empty when it cannot tell.
QSizeF PdfPageSizePoints(const QString& path);

// One word pdftotext finds on a page: its text and its box in points from the page's top left.
struct PdfWord {
    QString text;
    QRectF box;
};
struct PdfPage {
    QSizeF size; // points
    std::vector<PdfWord> words;
};
// The words of every page with their boxes, as `pdftotext -bbox` gives them; empty when pdftotext
// is missing or refuses the file.
std::vector<PdfPage> PdfWordBoxes(const QString& path);

} // namespace testsupport
