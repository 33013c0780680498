// Printing a drawing module from its view. One drawing path serves the printer, the PDF file and
// the preview: every page is drawn by the view's own repaint through a device context over a
// painter, placed on the sheet by the module's print settings; the preview draws the same pages
// into pictures. A print takes one sheet when the print window fits on it, else every sheet of
// the grid anchored at the sheet position that the window touches (top row first).
#pragma once

#include <QImage>
#include <QString>
#include <cstdint>

class CCADView;
class QPainter;
class QPrinter;
struct RecordModulo;

// Writes the program printer's printable size and the page margins (metres) into the module's
// print settings.
void LoadPaperIntoSettings(RecordModulo& module);
// Pages of the module's print as its settings stand.
int32_t PrintPageCount(const RecordModulo& module);
// Draws page (1-based) of the view's module onto the painter's device; preview pages get the
// print background, printed pages none.
void DrawPrintPage(CCADView& view, QPainter& painter, int32_t page, bool preview);
// Prints every page on printer. On a printer that cannot be opened or fails between pages the
// user gets a message naming it and false comes back; the document is not touched.
bool PrintModule(CCADView& view, QPrinter& printer);
// Page of the preview as a picture of the printable area at dpi dots per inch.
QImage RenderPreviewPage(CCADView& view, int32_t page, int dpi);

// The print and preview commands of the view (print, preview, page and printer set-up, print
// directly, the preview entry).
void MapPrintCommands(CCADView& view);
