// Opening the style-table dialogs by style kind: the module frame's Format > Styles commands
// and every other opener make the dialog of a kind here.
#pragma once

#include <cstdint>

class CCADFrame;
class CTableDlg;
class QWidget;

// A new dialog of the table of a style kind (20101-20106), nullptr for a kind without one.
CTableDlg* NewStyleTableDlg(int32_t kind, QWidget* parent);
// Runs the editing dialog of a kind on the frame's module: "OK" after a change hands the frame
// the change as one undo step, and the next repaint measures the objects drawn with styles of
// that kind anew. Returns the dialog's result (0 when the frame has no module or the kind no
// dialog).
int RunStyleTable(CCADFrame& frame, int32_t kind);
