// The store step of the modification commands: the change a command asked for applied to the
// module in one go, every object it inserts, replaces or deletes recorded in the module's undo
// buffer, which the job hands on as one undo step. A change that cannot be carried out whole (an
// object that cannot be transformed, a selected object that is gone, an insert the object list
// refuses) is taken back before the routine returns, so the module is left as it was.
//
// The areas of changed objects that the view must repaint are kept in the input record too.
#pragma once

#include <cstdint>
#include <vector>

#include "cad/engine/commands/input_record.h"

struct RecordDocumento;
struct RecordModulo;

// Messages of the export to a plug-in's exchange file: pictures left out (with their number),
// damaged pieces of stored data left out (with their number), texts changed to fit the file's
// rows (with their number), and a write that failed.
inline constexpr int32_t kMsgImmaginiNonEsportate = 14590;
inline constexpr int32_t kMsgScritturaScambio = 14591;
inline constexpr int32_t kMsgDatiNonEsportati = 14593;
inline constexpr int32_t kMsgTestiModificati = 14594;
// The same notices of an export of the reduced kind, which the DXF plug-in converts: the user
// chose a DXF, not an exchange file.
inline constexpr int32_t kMsgImmaginiNonEsportateDXF = 14595;
inline constexpr int32_t kMsgTestiModificatiDXF = 14596;

// Result code of a store refused part way (the job answers 8 and ends the command).
inline constexpr int32_t kRisultatoStoreRifiutato = 3;
// Result code of a store refused because an object it made is one the object list refuses
// (OggettoAmmesso): the job says "numero non valido" and ends the command.
inline constexpr int32_t kRisultatoValoreNonValido = 5;
// Result code of a store refused because an object it transformed holds a value the properties
// dialog refuses (VerificaValoriOggetto): the selection entry of that object holds the message
// code in messaggio, and the job shows it and ends the command.
inline constexpr int32_t kRisultatoValoreRifiutato = 6;

// Applies record.command to the selection. The module's undo buffer must be empty on entry; on
// return it holds the change, or nothing when the change was taken back (record.result then says
// why: 4 the offset could not be made, 5 an object made was one the object list refuses, 6 an
// object transformed holds a value the properties dialog refuses, 3 anything else).
void ModifyObject_Store(RecordDocumento& document, RecordModulo& module, RecordInput& record);

// Records one area (the view-plane box of every object in the selection list) in areas, when the
// list is not empty. A command records at most three; a further one is merged into the third.
void RectangleObjects(RecordDocumento& document, RecordModulo& module, RecordInput& record);
// Asks the view to repaint every recorded area, one pixel wider each way and clipped to the window,
// then forgets them.
void RectangleObjects_Invalida(RecordModulo& module, RecordInput& record);

// The view that shows the module repaints a pixel rectangle (left, top, right, bottom; right and
// bottom excluded) when asked. The application installs the routine; without one nothing is
// asked. Returns the routine installed before.
using InvalidaAreaFn = void (*)(uint8_t* grc, const int32_t (&rect)[4]);
InvalidaAreaFn SetInvalidaArea(InvalidaAreaFn invalidate);

// A copied object's code and its copy's code.
struct CoppiaCopia {
    int32_t sorgente;
    int32_t copia;
};
// Gives each copy the ties its source has to other sources of the list, pointed to their copies.
// Ties to objects outside the list are not carried over. The copies' insertions must already be in
// the undo buffer: the ties are written without a record of their own.
void LegamiTraCopie(RecordModulo& module, const std::vector<CoppiaCopia>& coppie);
