// Reads back PDF files the programs write with the independent poppler tools (pdfinfo and
// pdftoppm from Debian's poppler-utils): a test that needs them fails when they are missing.
#pragma once

#include <QImage>
#include <QString>

namespace testsupport {

// The number of pages pdfinfo reports; -1 when pdfinfo is missing or refuses the file.
int PdfPageCount(const QString& path);
// Page (1-based) of the file rasterised by pdftoppm at dpi, without antialiasing; a null image
// when pdftoppm is missing or fails.
QImage RasterisePdfPage(const QString& path, int page, int dpi);
// The page size pdfinfo reports in points (1/72 inch); empty when it cannot tell.
QSizeF PdfPageSizePoints(const QString& path);

} // namespace testsupport
