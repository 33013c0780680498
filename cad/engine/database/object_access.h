// Object access by code: the only routines that change a module's object list. Each change keeps
// the module's undo buffer, the use counters of what objects refer to, the ties between objects
// and, in process and procedure modules, the shell's procedure tree in step, and stamps the
// module's change tick (which the extents cache compares against).
#pragma once

#include <cstdint>

struct OggettoEspanso;
struct RecordDocumento;
struct RecordModulo;

// Insert placements of AccessMDOgg.
inline constexpr int32_t kInserisciPrima = 1; // at the position, before the object there
inline constexpr int32_t kInserisciDopo = 2;  // after the object at the position
inline constexpr int32_t kInserisciInFondo = 3;

// Node placements (process and procedure modules).
inline constexpr int32_t kNodoSelezionato = 0;
inline constexpr int32_t kNodoPrima = 1;
inline constexpr int32_t kNodoDopo = 2;

// Access 13 inserts (the object's code is set to the new code), 14 replaces the object at
// position, 15 deletes it. Another access code, or a position outside 1..count for 14 and 15 (or
// one where an insert cannot go), is the fatal error "AccessMDOgg" and changes nothing but the
// change tick. An object to insert or to put in place of another must be one a document reader
// accepts (OggettoAmmesso): one that is not (a value that overflowed, say) is refused, and the
// module stays as it was. True when the object was stored (or deleted).
bool AccessMDOgg(RecordDocumento& document, RecordModulo& module, OggettoEspanso& object, int32_t position,
                 int32_t access, int32_t placement, int32_t nodePlacement);
// Whether the object may enter the module: packed as it would be stored and expanded again, it
// holds what its kind stores (OggettoCoerente, the check of every document read), so that nothing
// the program stores is refused when its document is opened again. Each refusal is counted.
bool OggettoAmmesso(const RecordModulo& module, const OggettoEspanso& object);
// The number of objects refused so far (it only grows): a command that compares it before and
// after its store learns whether one of the objects it made was refused, wherever it was stored.
uint32_t OggettiRifiutati();

// Replaces the object at position, with undo and procedure tree, but not counters or ties. Only
// the ties of an object already stored change this way, so no check is made.
void AccessOggReplace(RecordModulo& module, OggettoEspanso& object, int32_t position);
// Moves the object at from to position to (descriptors only); records a moved step.
void AccessOggMove(RecordModulo& module, int32_t from, int32_t to);
// Deletes the objects with the given codes, erasing each from the window first, and hands their
// undo record back in undoBlock (which must hold a block on entry; it is replaced).
void AccessOggDeleteList(RecordDocumento& document, RecordModulo& module, const int32_t* codes, int32_t count,
                         void*& undoBlock);

// In: an object code of the module; out: its detailed type (fills by fill mode, module instances
// by the kind of the module placed); 0 when the module holds no object with that code.
void GetTipoOggetto(const RecordModulo& module, int32_t& code);
// The highest kind of module that the module's objects place, as a rank 0 none, 1 blocks,
// 2 drawings, 3 processes, 4 procedures.
void GetTypeElemMD(const RecordModulo& module, int32_t& result);

// The drawing that AccessOggDeleteList uses to erase objects from the window belongs to the
// renderer, which sits above this library: it installs the two routines here at start-up. While
// none is installed, deleting a list draws nothing.
using DisegnaOggettoFn = void (*)(RecordDocumento& document, RecordModulo& module, int32_t position);
using SetModeDrawFn = void (*)(uint8_t* grc, int32_t mode);
void SetAccessDrawing(DisegnaOggettoFn draw, SetModeDrawFn setMode);
