// Whether an object may enter the selection list of the running command: a trim needs curves,
// an explode something that can be taken apart, a command that changes geometry refuses objects
// bound to variables or tied to others, and so on. Each verdict is a message code: 0 accepted,
// else the id of the message that tells the user why.
#pragma once

#include <cstdint>

#include "cad/engine/commands/input_record.h"

struct RecordModulo;

// Refusal messages besides those of selection_list.h.
inline constexpr int32_t kMsgParametrico = 14512;      // "Oggetto parametrico"
inline constexpr int32_t kMsgCollegato = 14513;        // "Oggetto collegato"
inline constexpr int32_t kMsgRaccordoSpline = 14521;   // circular fillet of a spline or elliptic arc
inline constexpr int32_t kMsgNonPianoXY = 14522;       // "Oggetto non contenuto nel piano xy"
inline constexpr int32_t kMsgRicorsivo = 14715;        // "L'oggetto introduce ricorsività"
inline constexpr int32_t kMsgPolilineaChiusa = 14717;  // "Polilinea chiusa"
inline constexpr int32_t kMsgRigaLunga = 14719;        // "Numero caratteri riga > 255"
inline constexpr int32_t kMsgScalaNonUniforme = 14720; // unequal scale factors in x, y, z
inline constexpr int32_t kMsgAttaccaParametrico = 14735;

// The verdict of an insert command that picks existing objects (the circle tangent to two lines,
// the fill, the surface). Any other command: 0 and fatal "SelectListObject_Insert".
void SelectListObject_Insert(const RecordInput& input, int32_t type, int32_t& verdict);
// The verdict of a modify command for the object at a 1-based position of the module, of the
// given type (a fill refined by its mode, an instance by its module's kind is not used here: the
// object's own type). Any command without rules: 0 and fatal "SelectListObject_Modify".
void SelectListObject_Modify(RecordModulo& module, int32_t position, const RecordInput& input, int32_t type,
                             int32_t& verdict);

// 14522 when a node of any listed object lies off the xy plane (|z| > 1e-6); else unchanged.
void SelectListTestPianoXY(RecordModulo& module, int32_t& verdict, const RecordInput& input);
// mode bit 0: 14715 when tying two listed objects would close a chain of ties; bit 1: 14735 when
// the first listed object is parametric in a process or procedure module. Else unchanged.
void SelectListTestAttacca(RecordModulo& module, const RecordInput& input, int32_t& verdict, int32_t mode);
// 14521 for the circular fillet (104002) of a spline or an elliptic arc; else unchanged.
void SelectListTestRaccordo(const RecordInput& input, int32_t type, int32_t& verdict);
// For texts (a line longer than 255 characters: 14719) and module instances (unequal scale
// factors: 14720) at a position of the module; else unchanged.
void SelectListTestEsplodi(RecordModulo& module, int32_t position, int32_t type, int32_t& verdict);
// Every listed object of the type of the first (else 14714), and no chain of ties closed between
// two of them (14715); else unchanged.
void SelectListTestCambia(RecordModulo& module, const RecordInput& input, int32_t& verdict);
