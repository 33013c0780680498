// What the variable dialogs share: a variable read with a copy of its stored value and written
// back, the links to global variables (a link whose variables module or variable is gone is
// shown as broken and never followed), the backup that Cancel puts back, the texts of the name,
// value and unit cells, the storing of a typed value with its message, the grid's header
// metrics, the Enter-direction buttons, the grids' context menu and the window size kept in the
// profile.
#pragma once

#include <QFont>
#include <QRect>
#include <QString>
#include <cstdint>
#include <memory>
#include <unordered_map>

class CCADVarValue;
class CDialog;
class CWnd;
class CLVGridWnd;
class QMenu;
class QMenuBar;
class QWidget;
struct LVCellInfo;
struct RecordDocumento;
struct RecordModulo;
struct VoceVariabile;

// The type choice of the dialogs (0 integer, 1 real, 2 text, 3 logical) and the TipoVariabile
// code of the entry.
uint8_t VariableTypeOfChoice(int32_t choice);
int32_t ChoiceOfVariableType(uint8_t type);

// Whether other modules' variables are linked to the variable (its use counter is positive: the
// engine counts down from 1 to -1).
bool InUse(const VoceVariabile& entry);

// Whether the module has variable key (a code, or minus a 1-based position).
bool HasVariable(const RecordModulo& module, int32_t key);
// Fills variable with variable key of the module and a copy of its stored value, which the
// record owns. False (the record untouched) when the module has no such variable.
bool LoadStoredVariable(const RecordModulo& module, int32_t key, CCADVarValue& variable);

// The variables module of the document with that code, or nullptr when there is none.
RecordModulo* FindVariablesModule(RecordDocumento& document, int32_t code);
// Whether a link (variables-module code, variable code) leads to an existing global variable.
// Codes 0 are no link.
bool LinkResolves(RecordDocumento& document, int32_t moduleCode, int32_t variableCode);
bool IsBrokenLink(RecordDocumento& document, const VoceVariabile& entry);

// Replaces the variable of the record's code in the module with the record's entry, value and
// name (the value size recomputed). The use counters of the global variables move as the links
// change; a broken link is kept as it is and moves no counter.
void StoreVariable(RecordDocumento& document, RecordModulo& module, CCADVarValue& variable);
// Deletes the variable of that code; a broken link moves no counter.
void DeleteVariable(RecordDocumento& document, RecordModulo& module, int32_t code);

// A copy of a module's variable tables, held in a variables module of its own, that can be put
// back into the module with the use counters of the global variables moved back.
class VariablesBackup {
  public:
    explicit VariablesBackup(const RecordModulo& module);
    ~VariablesBackup();
    VariablesBackup(const VariablesBackup&) = delete;
    VariablesBackup& operator=(const VariablesBackup&) = delete;

    // Replaces the module's variables by the copy and rebuilds its current values. Links that
    // lead nowhere move no counter.
    void RestoreInto(RecordDocumento& document, RecordModulo& module) const;

  private:
    RecordModulo* m_pCopy = nullptr;
};

// Cell texts of the variable grids: the name, the value in its short
// form without unit, and the name of the current unit of a length or angle (empty otherwise).
QString VariableNameText(const CCADVarValue& variable);
QString VariableValueText(const CCADVarValue& variable);
QString VariableUnitText(const CCADVarValue& variable);
// The value cell's editor limit: the visible characters of a text variable, no more than bound
// when it is not -1, else 0 (none).
int32_t VariableValueLimit(const CCADVarValue& variable, int32_t bound = -1);
// The fewest characters that a text field of the module's objects bound to the variable keeps
// (from CaratteriCampiTestoLegati of the module, taken once per dialog); -1 when none is bound. A
// value typed or pasted past them is refused as one past the variable's own length is, since
// the bound field would draw it cut short.
int32_t BoundTextRoom(const std::unordered_map<int32_t, int32_t>& bound, const CCADVarValue& variable);
// The type names 935-938.
QString VariableTypeName(const CCADVarValue& variable);

// Stores the cell's text as element (i1, i2) of the variable. A text that does not convert or
// whose value breaks the variable's rule shows its message (with showMessage) and is refused
// with the cell's limit at the error position.
// bound is as for VariableValueLimit.
bool StoreTypedValue(LVCellInfo& cell, CCADVarValue& variable, int32_t i1, int32_t i2, bool showMessage,
                     int32_t bound = -1);

// The width of "0<rows>0" and the height of "0" + 2 in the font: the grids' row-number strip
// and column-header sizes.
int32_t RowStripWidth(const QFont& font, int32_t rows);
int32_t ColumnHeaderHeight(const QFont& font);

// The Enter-direction buttons 1422 (down) and 1423 (right): checked by the direction, hidden.
void InitEnterButtons(CDialog& dialog, int32_t direction);
void ShowEnterButtons(CDialog& dialog, bool shown);
// Reads the buttons into direction, sets the grid's Enter style by it and gives the focus back
// to the grid or its editor.
void ApplyEnterDirection(CDialog& dialog, CLVGridWnd& grid, int32_t& direction);

// The context menu of the variable grids (menu 213's first pop-up). The bar owns the pop-up.
QMenu* LoadVariableGridMenu(QMenuBar& bar);
// That menu with only "&Copia" and "&Incolla" (enabled by canPaste), run at the cell record's
// screen point; the chosen command goes to owner.
void TrackCopyPasteMenu(const LVCellInfo& cell, CWnd* owner, bool canPaste);
// Whether the clipboard holds text to paste.
bool ClipboardHoldsText();

// Makes the grid of a variable dialog, with the dialog's body as owner, on the rectangle of the
// placeholder 1444 (hidden then; area receives the rectangle): row numbers when rowHeaders,
// column headers, header clicks that select rows and columns, Enter moving down.
CLVGridWnd* CreateVariableGrid(CDialog& dialog, int controlId, bool rowHeaders, QRect& area);
// Ctrl+C and Ctrl+V as the dialog's commands 57634 and 57637 (accelerator table 184).
void AddCopyPasteKeys(CDialog& dialog);
// Lets the dialog grow from its template's size (never below it), gives it the size kept in the
// profile section and centres it on its owner, or on the screen.
void OpenResizable(CDialog& dialog, const QString& section);
// The answers to the grid's header questions of the name-value-unit grids: rows numbered from 1,
// columns titled by strings 387 on ("Nome", "Valore", "Unità", "Tipo"). False for other codes.
bool AnswerHeaderText(int32_t code, LVCellInfo& cell, int32_t columns);
// A column's width in characters from its percentage of the grid's width.
int32_t PercentColumnWidth(CLVGridWnd* grid, int32_t column);

// The window size kept under "Width" and "Height" of a profile section; the defaults when none.
QSize StoredWindowSize(const QString& section, const QSize& defaults);
void StoreWindowSize(const QString& section, const QSize& size);
