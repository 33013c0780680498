// Opening the style-table dialogs by style kind: the module frame's Format > Styles commands
// and every other opener make the dialog of a kind here.
#pragma once

#include <cstdint>

#include "platform/ui/window_messages.h"

class CMDIChildWnd;
class CCADView;
class CTableDlg;
class QWidget;
struct RecordModulo;

// A new dialog of the table of a style kind (20101-20106), nullptr for a kind without one.
CTableDlg* NewStyleTableDlg(int32_t kind, QWidget* parent);
// Runs the editing dialog of a kind on the frame's module (module): "OK" after a change hands the frame
// the change as one undo step, and the next repaint measures the objects drawn with styles of
// that kind anew. Returns the dialog's result (0 when the frame has no module or the kind no
// dialog).
int RunStyleTable(CMDIChildWnd& frame, RecordModulo* module, int32_t kind);

// Whether the table of a style kind has its dialog.
bool HasStyleTableDlg(int32_t kind);

// The drawing view's Format commands: the six style tables opened to choose the view's current
// style of their kind, and "Preferenze colori..." (the view's interaction colours).
inline constexpr UINT kCmdViewColourStyle = 32863;
inline constexpr UINT kCmdViewLineStyle = 32864;
inline constexpr UINT kCmdViewTextStyle = 32865;
inline constexpr UINT kCmdViewPointStyle = 32884;
inline constexpr UINT kCmdViewDimensionStyle = 32898;
inline constexpr UINT kCmdViewFillStyle = 32899;
inline constexpr UINT kCmdViewColours = 33031;
void MapStyleCommands(CCADView& view);
