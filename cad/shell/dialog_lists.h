// The lists of dialogs: combo boxes of string-table texts, of a module's layers and of a
// module's variables.
#pragma once

#include <QString>
#include <cstdint>

class CDialog;
class QComboBox;
struct RecordModulo;
struct VoceLayer;

// Empties combo box id of the dialog and adds the texts of count string ids from firstId on;
// nothing when the dialog has no such combo box.
void FillComboFromStrings(CDialog* dialog, int id, int32_t firstId, int32_t count);

// Makes the dropped list wide enough for the widest item, its edges and a scroll bar.
void FitComboDropWidth(QComboBox* combo);

// The module's layer table: 255 entries, layer -127 first (layer n at index n + 127).
VoceLayer* LayerTable(RecordModulo& module);
// A layer is in use (defined) when its entry is not entirely zero; layer 0 always is.
bool LayerInUse(const VoceLayer& entry);
// The layer's name (up to its 64 characters).
QString LayerName(const VoceLayer& entry);

// Lists layer 0 and every other layer of the module whose entry is in use, as "%3d  name", each
// with its layer number as item data; selects the line of layer (none when it is not listed).
// Returns the index selected, -1 when none.
int32_t FillLayerCombo(QComboBox* combo, RecordModulo& module, int32_t layer);

// Lists the module's variables in order, each with its code as item data: those of value type
// valueType (0: any) whose number of dimensions d has bit d set in dimensionMask (bit 0 scalars,
// 1 vectors, 2 matrices). Returns the index of the variable with code (the selection is not
// set), -1 when it is not listed.
int32_t FillVariableList(RecordModulo& module, QComboBox* combo, int32_t code, int32_t valueType,
                         int32_t dimensionMask);

// OK of a block editor with no variable chosen in combo box id: a box says why (noneInModule when
// the list is empty, the module having no variable the block can take; else that one is to be
// chosen from the list) and the list takes the focus. Returns false, the editor staying open.
bool RefuseNoVariable(const CDialog& dialog, int id, int32_t noneInModule);
