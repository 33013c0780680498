// The clipboard exchange of the variable grids: the selected cells as tab-separated text with one
// line per row, and text pasted into the selected cells field by field; and the storing of a text
// typed into a grid cell as a variable's element.
#pragma once

#include <QString>
#include <cstdint>

class CLVGridWnd;
class CWnd;
class CCADVarValue;
struct LVCellInfo;

// Puts the texts of the selected cells on the clipboard (cells of a row separated by tabs, each
// row ended by CR LF). The texts come from the owner (code 9).
void CopyGridSelectionToClipboard(CLVGridWnd& grid, CWnd* owner);
// Hands the fields of text to the owner (code 8) for the selected cells, row by row: lines end
// at CR LF, fields at a comma or a tab. Stops at the first line or field missing or refused,
// with its message; cells stored before keep their values. The grid is redrawn at the end.
void PasteTextIntoGrid(const QString& text, CLVGridWnd& grid, CWnd* owner);
// The clipboard's text pasted as above.
void PasteClipboardIntoGrid(CLVGridWnd& grid, CWnd* owner);

// Stores the text of a committed cell as element (i1, i2) of the variable, a text value with
// every character as typed; on a refusal the cell's limit holds the error position (-1 for an
// empty text). A text longer than the variable's element holds, or than bound (when not -1: the
// fewest characters a text field bound to the variable keeps), is refused at that length.
bool SetValueFromText(LVCellInfo& cell, CCADVarValue& variable, int32_t i1, int32_t i2, int32_t bound = -1);
// The characters a text variable's element holds (its length less the terminating zero), no more
// than bound when it is not -1; -1 for other types.
int32_t TextValueRoom(const CCADVarValue& variable, int32_t bound = -1);
