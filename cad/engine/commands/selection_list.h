// The selection list of an insert or modify command: the entries (ElementoSelezione of
// input_record_layout.h) that one pick of the user, a reselection by criterion or an object given
// by code add to the command's input record. A pick hit-tests the module's objects by drawing
// them with a selection-test purpose, checks every hit against the running command
// (selection_accept.h), lets the user choose when one point hits several objects, removes the
// picked objects while Ctrl is held in a selection step, adds the objects tied to the chosen ones
// and redraws what changed in the highlight colour.
//
// Every routine runs inside a job call on the user-interface thread; results are left in the
// input record (result, selList, selCount).
#pragma once

#include <cstdint>

#include "cad/engine/commands/input_record.h"

struct RecordDocumento;
struct RecordModulo;

// Flags of an entry (ElementoSelezione::stato).
inline constexpr int32_t kSelMarcato = 1;      // hit by the current pick / drawn by the next highlight
inline constexpr int32_t kSelInsieme1 = 2;     // member of selection set 1
inline constexpr int32_t kSelInsieme2 = 4;     // member of selection set 2
inline constexpr int32_t kSelCreato = 8;       // made by the store step of the modify command
inline constexpr int32_t kSelDipendente = 16;  // added because a listed object is tied to it
inline constexpr int32_t kSelDipendente2 = 32; // reached only through another dependent
// Pass flags of an entry (ElementoSelezione::passi).
inline constexpr int32_t kPassoColpito = 1;     // hit in this pass over a procedure tree
inline constexpr int32_t kPassoDaRimuovere = 2; // to be removed by the deselect pick

// Modes of SelectList.
inline constexpr int32_t kSelectPuntoInserisci = 0; // point pick, insert checks
inline constexpr int32_t kSelectPuntoModifica = 1;  // point pick, modify checks
inline constexpr int32_t kSelectFinestra = 2;       // window pick, modify checks
inline constexpr int32_t kSelectCodice = 3;         // the object of targetCode (Properties)

// Check kinds of SelectListDraw and SelectListCriterio.
inline constexpr int32_t kCheckInserisci = 0;
inline constexpr int32_t kCheckModifica = 1;
inline constexpr int32_t kCheckModificaFinestra = 2;

// Check kinds of SelectListCriterio (numbered apart from those of SelectListDraw).
inline constexpr int32_t kCriterioCheckInserisci = 1;
inline constexpr int32_t kCriterioCheckModifica = 2;

// Criteria of SelectListCriterio besides the style kinds 20101..20106.
inline constexpr int32_t kCriterioUltimaSelezione = 1;
inline constexpr int32_t kCriterioLayer = 2;

// RecordInput::result after a pick.
inline constexpr int32_t kSelFatto = 0;
inline constexpr int32_t kSelNiente = 1;    // nothing to select
inline constexpr int32_t kSelRifiutato = 2; // refused or dropped
inline constexpr int32_t kSelCodiceNo = 3;  // the object given by code was not accepted

// Messages of the selection.
inline constexpr int32_t kMsgNonSelezionato = 14508; // "Oggetto non selezionato"
inline constexpr int32_t kMsgDuplicato = 14509;      // "Oggetto duplicato"
inline constexpr int32_t kMsgDuplicatoFinestra = 14510;
inline constexpr int32_t kMsgNonValido = 14511;     // "Oggetto non valido"
inline constexpr int32_t kMsgIncompatibile = 14714; // "Oggetto incompatibile con l'operazione corrente"

// Bytes of the list block when a command starts.
inline constexpr int32_t kDimSelIniziale = 128;

// Builds the view record's pick box from its selection-window request: bit 0 a square of the pick
// aperture (program value 102, paper length) around the first corner, bit 1 the rectangle of the
// two corners; neither: fatal "SetWindowSelect".
void SetWindowSelect(uint8_t* grc);

// One pick (modes above). Other modes: fatal "SelectList".
void SelectList(RecordDocumento& document, RecordModulo& module, RecordInput& input, int32_t mode);
// The point and window half (modes 0..2) and the by-code half (mode 3) of SelectList.
void SelectListM(RecordDocumento& document, RecordModulo& module, RecordInput& input, int32_t mode);
void SelectListA(RecordDocumento& document, RecordModulo& module, RecordInput& input, int32_t mode);
// Hit-tests the object at a 1-based position of the module in the current draw purpose and
// records a hit with the verdict of the check kind. Also called by the procedure drawing node for
// the objects it draws in selection mode.
void SelectListDraw(RecordDocumento& document, RecordModulo& module, RecordInput& input, int32_t checkKind,
                    int32_t position);
// Settles a pick after the hit test: outcome -1 entries to remove, 1 entries added, 0 nothing.
void SelectList_Aggiorna(RecordModulo& module, int32_t countBefore, RecordInput& input, int32_t mode,
                         int32_t& outcome);
// Adds the objects tied to the listed ones that the command needs.
void SelectListCheck(RecordModulo& module, RecordInput& input);
// Fills the list without a pick: the module's remembered selection (criterion 1), the objects of
// a layer (2, value the layer), or of a style (20101..20106, value the style code, colourFilter
// the colour code or 0 for any). checkKind 1 insert checks, 2 modify checks.
void SelectListCriterio(RecordDocumento& document, RecordModulo& module, RecordInput& input,
                        int32_t criterion, int32_t value, int32_t colourFilter, int32_t checkKind);

// The list itself.
// The 1-based position of the entry of an object code, or 0.
int32_t SelectListTrova(const RecordInput& input, int32_t code);
// Appends an entry, growing the block to twice the room needed when it is full.
ElementoSelezione& SelectListAggiungi(RecordInput& input, const ElementoSelezione& entry);
// Frees the block and empties the list.
void SelectListLibera(RecordInput& input);

// The module's remembered selection (criterion 1): the modify command keeps its list there when it
// stores its result; the copy replaces the one kept before and lives until the module ends.
void SelectListRicorda(RecordModulo& module, const RecordInput& input);
void SelectListDimentica(RecordModulo& module);

// What the selection needs of the program: the chooser among the objects one point hit (the
// 1-based choice, 0 when cancelled), and the run of a process or procedure module's tree in
// selection mode (its drawing nodes call SelectListDraw with the mode as check kind). Left empty,
// the first candidate is taken and such modules select nothing.
struct ServiziSelezioneLista {
    void (*selectObjectFromList)(const int32_t* types, int32_t count, int32_t& choice) = nullptr;
    void (*selectProcesso)(RecordDocumento& document, RecordModulo& module, RecordInput& input,
                           int32_t mode) = nullptr;
};
void SetServiziSelezioneLista(const ServiziSelezioneLista& services);
