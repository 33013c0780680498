// The selection of a running editing command drawn in editing mode: the selected objects as they
// are (highlight passes) or as the command's current input would change them (the dragged move,
// rotate, offset, mirror, scale or stretch), and the objects' nodes (grips) of the stretch and
// attach commands, which are registered, picked and drawn here. The caller sets the draw mode
// before and puts it back after. input is the command's RecordInput (input_record_layout.h).
#pragma once

#include <cstdint>

struct RecordDocumento;
struct RecordModulo;

// Node flags of the input record (its drawFlags word).
inline constexpr int32_t kNodiRegistra = 1;         // register the objects' nodes
inline constexpr int32_t kNodiScegli = 2;           // pick the nodes inside the pick box
inline constexpr int32_t kNodiDisegnaLiberi = 8;    // draw the nodes not picked
inline constexpr int32_t kNodiDisegnaScelti = 16;   // draw the picked nodes
inline constexpr int32_t kNodiSenzaOggetti = 32;    // draw no objects, nodes only
inline constexpr int32_t kNodiSceltoAlmenoUno = 64; // set here when a node was picked

// Value of the draw switch that leaves the transformed objects undrawn.
inline constexpr int32_t kSKNonDisegnare = 4;

// Draws the module's selection: every entry whose flags meet the mask (or, when drawing
// transformed with the selection filter on, only the entries flagged exactly 2).
void DisegnaOggettoSKE(RecordDocumento& document, RecordModulo& module, uint8_t* input, int32_t mask);
// The same for the object at one position, with the marks of the DisegnaOggettoSKE call that is
// running (the application draws a process or procedure module's selected blocks through it).
void DisegnaOggettoSKEIndice(RecordDocumento& document, RecordModulo& module, uint8_t* input,
                             int32_t position);
// Registers, picks and draws the nodes of the object at a position, by the node flags.
void DisegnaOggettiSKNodi(RecordModulo& module, uint8_t* input, int32_t position);

// The application call-back that draws the selected blocks of a process or procedure module
// (running its procedure tree in mode 3, which calls DisegnaOggettoSKEIndice with the argument
// it was given). Left empty, such modules draw nothing here.
struct ServiziSelezione {
    int32_t (*drawSelectedProcesso)(RecordDocumento& document, RecordModulo& module,
                                    uint8_t* input) = nullptr;
};
void SetServiziSelezione(const ServiziSelezione& services);
