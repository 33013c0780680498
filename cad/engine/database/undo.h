// Undo records: self-contained byte blocks that turn a module back into an earlier state. The
// shell keeps them on its undo and redo stacks; applying one changes the module and yields the
// inverse record, so undo and redo are the same operation. All words are 32-bit little-endian;
// every record begins with its total length in bytes and its kind.
//
// Object step record (50001), also the form of a module's current undo buffer: used length,
// 50001, step count, then steps. A step is a 32-byte head (drawing and block modules) or a
// 48-byte head (process and procedure modules, words 9-12 carry the procedure-tree node):
//   word 1  +p inserted at p | -p removed from p | 0 moved
//   word 2  0 | L, the data length after the head (removed) | 0
//   word 3-8 code, type, layer, tie, parameter, real counts | word 3-4 from, to (moved)
// The data of a removed step is the packed object without its 56-byte extents head.
//
// Style step record (50101-50106 for style kinds 20101-20106): used length, kind, step count,
// then 16-byte steps {+p | -p, name length x 65536 + data length, code, use counter} with, for a
// removed entry, the compressed style record and the name's UTF-16 bytes. A step with word 1 = 0
// holds the table's own values, {0, 16, current entry code, 0} followed by the preview scale and
// the second scale (doubles): undo puts them back, as a dialog's "OK" stores them with the
// entries.
//
// Group record (50002): total length, 50002, then up to 10 records one after another.
#pragma once

#include <cstdint>
#include <vector>

struct OggettoEspanso;
struct RecordDocumento;
struct RecordModulo;
struct StiliModulo;

inline constexpr int32_t kUndoOggetti = 50001;
inline constexpr int32_t kUndoGruppo = 50002;
inline constexpr int32_t kUndoVista = 50003;      // handled by the shell alone
inline constexpr int32_t kUndoAlberoProc = 50004; // handed to the procedure-tree frame
inline constexpr int32_t kUndoStili = 50100;      // + (style kind - 20100)

inline constexpr int32_t kDimTestaUndo = 12;
inline constexpr int32_t kDimTestaGruppo = 8;
inline constexpr int32_t kMaxRecordGruppo = 10;
inline constexpr int32_t kDimPassoOggetto = 32;
inline constexpr int32_t kDimPassoOggettoAlbero = 48;
inline constexpr int32_t kDimPassoStile = 16;
inline constexpr int32_t kDimValoriStili = 16; // the two scales of a table-values step

// Step kinds of UndoSaveOggetti.
inline constexpr int32_t kPassoInserito = 4;
inline constexpr int32_t kPassoRimosso = 5;
inline constexpr int32_t kPassoSpostato = 8;

// Appends a step to the module's current undo buffer (kind 4 inserted at position, 5 about to be
// removed from position, 8 moved from position to second); a module without a buffer records
// nothing.
void UndoSaveOggetti(RecordModulo& module, int32_t position, int32_t second, int32_t kind);

// Writes into buffer (an engine block, replaced when it must grow) the style step record that
// turns newTable back into the module's present table of the same kind.
void UndoSaveStili(RecordModulo& module, const StiliModulo& newTable, void*& buffer);

// Applies a record of any engine kind and writes its inverse into result (an engine block of at
// least 12 bytes, replaced when it must grow). Other kinds leave result as it is.
void UndoRedo(RecordDocumento& document, RecordModulo& module, const void* record, void*& result);
void UndoRedoOggetti(RecordDocumento& document, RecordModulo& module, const void* record, void*& result);
void UndoRedoStili(RecordModulo& module, const void* record, void*& result);

// The routine that writes into an expanded object of the module the values its bound fields take
// from the module's variables now (the geometry kernel's ParametriOggetto), installed by the
// program; returns the one installed before. With one installed, an object with parameters enters
// a removed step (deleted, replaced by another version, or taken away by undo or redo) with the
// values it shows in its fields: what it keeps there is what it showed when it left the module.
// Without one, or while the module's current values do not match its variables, it enters as it
// is stored.
using ValoriMostratiUndo = void (*)(RecordModulo& module, OggettoEspanso& object);
ValoriMostratiUndo SetValoriMostratiUndo(ValoriMostratiUndo routine);

// Rewrites an undo record of the module (its bytes as a stack keeps them) so that every object a
// removed step would bring back keeps only the parameter entries usable in the module now and
// naming none of the released codes (SvincolaParametriInutilizzabili): the object comes back
// with the values it keeps in their places, those it showed when it entered the record. Groups
// are rewritten record by record; other kinds, and a record that does not parse as written by
// these routines, are left as they are. Returns the number of entries cleared.
int32_t UndoSvincolaParametri(const RecordModulo& module, std::vector<uint8_t>& record,
                              const std::vector<int32_t>& released);

// 1 when applying the record (its bytes as a stack keeps them) to the module would bring back an
// instance or module fill placing the module itself or a module that places it, directly or
// through others (TestRicorsioneModulo): the module would contain itself. The record must then be
// refused whole, as inserting such an object is. Else 0, also for kinds without objects.
int32_t UndoTestRicorsione(RecordDocumento& document, const RecordModulo& module,
                           const std::vector<uint8_t>& record);

// 1 when the record changes nothing, else 0.
int32_t TestUndoVuoto(const void* record);

// The step head size of the module's kind (32 or 48), 0 for a kind without objects.
int32_t DimPassoUndo(int32_t moduleKind);
