// The point under the cursor of a point step, with the step's snaps, grid and ortho applied, and
// the readers of the three-level input states (one-shot override of the view, the Ctrl-key option
// of the step while Ctrl is held, the view's default).
#pragma once

#include <cstdint>

#include "cad/engine/geometry/input_record_layout.h"

struct RecordDocumento;
struct RecordModulo;

// Ctrl-key option codes.
inline constexpr int32_t kOpzioneOrto = 101;
inline constexpr int32_t kOpzioneGriglia = 102;
inline constexpr int32_t kOpzioneSnap = 103;
inline constexpr int32_t kOpzioneOrario = 111;
inline constexpr int32_t kOpzioneCopia = 112;
inline constexpr int32_t kOpzioneModifica1 = 113;
inline constexpr int32_t kOpzioneModifica2 = 114;
inline constexpr int32_t kOpzioneChiudiPolilinea = 201;
inline constexpr int32_t kOpzioneFill1 = 221;
inline constexpr int32_t kOpzioneFill2 = 222;

// Stored-part offsets of the view's point settings: the permanent object-snap mask (value 251),
// the one-shot overrides (values 252-255: snap mask, ortho, grid, copy) and the defaults of ortho
// and grid snap. Object snap is on by default when the permanent mask has a mode; the copy
// default is the copy mode of the modification commands (value 72).
inline constexpr int32_t kGRCMascheraSnap = 284;
inline constexpr int32_t kGRCOrtoPredefinito = 288;
inline constexpr int32_t kGRCGrigliaPredefinita = 292;
inline constexpr int32_t kGRCCopiaPredefinita = 68;
inline constexpr int32_t kGRCDivisioniGriglia = 268; // three int32

// The words of the input record's reserved tail that the point entry reads besides the named
// fields: the ortho base of the step (the reference of ortho is entry PointCount + base − 1) and
// the fill and polyline options of the cursor point (fill option bits 2 and 4; 1 closes a
// polyline at its start).
inline int32_t OrthoBase(const RecordInput& r) {
    return r.riservatoFinale[3];
}
inline void SetOrthoBase(RecordInput& r, int32_t value) {
    r.riservatoFinale[3] = value;
}
inline int32_t FillOptions(const RecordInput& r) {
    return r.riservatoFinale[4];
}
inline void SetFillOptions(RecordInput& r, int32_t value) {
    r.riservatoFinale[4] = value;
}

// The point of one cursor position.
struct RecordSnapCursore {
    int32_t tipo;      // 0 free point, 1 snapped (object or grid), -1 no snap found
    int32_t oggetto;   // the snapped candidate
    int32_t nodo;      // the other candidate of an intersection
    int32_t etichetta; // snap code (string id of its name), 0 for a free point
    Vettore3 puntoVista;
    Vettore3 puntoModello;
    int32_t puntoPrecedente;   // PointCount − 1
    Vettore3 ultimi[2];        // model points of the last two entries (when PointCount > 1)
};

void CursorPointSK(RecordDocumento& document, RecordModulo& module, RecordInput& input, RecordSnapCursore& snap);

// state := 1 / 0 when Ctrl is held, the step has a key table and it holds code with a state
// above 0 / not above 0; unchanged otherwise.
void ControlKeyOption(const RecordInput& input, int32_t& state, int32_t code);
// The object-snap mask of the step (0: no object snap).
void ControlKeyGetSnap(const uint8_t* grc, const RecordInput& input, int32_t& mask);
void ControlKeyGetSnapGrid(const uint8_t* grc, const RecordInput& input, int32_t& on);
void ControlKeyGetSnapOrto(const uint8_t* grc, const RecordInput& input, int32_t& on);
void ControlKeyGetCopyMode(const uint8_t* grc, const RecordInput& input, int32_t& on);
