// Object snap: the point of an object near the cursor that a point step takes instead of the
// free cursor point. The objects touching a small aperture around the cursor are gathered into a
// candidate list (module instances are entered and their content carried into the coordinates
// of the snapped module), every enabled snap mode offers its points on those candidates, and the
// point whose view position lies nearest to the cursor wins.
#pragma once

#include <cstdint>

#include "cad/engine/geometry/input_record_layout.h"

struct Box;
struct OggettoEspanso;
struct RecordDocumento;
struct RecordModulo;

// Snap codes, also the string ids of the snaps' names. An object snap mode k (bit k of a mode
// mask, 0..10) answers code kCodiceSnapPrimo + k.
inline constexpr int32_t kCodiceSnapGriglia = 10001; // "Punto di griglia"
inline constexpr int32_t kCodiceSnapPrimo = 10002;
inline constexpr int32_t kSnapFinale = 1 << 0;
inline constexpr int32_t kSnapMedio = 1 << 1;
inline constexpr int32_t kSnapVicino = 1 << 2;
inline constexpr int32_t kSnapIntersezione = 1 << 3;
inline constexpr int32_t kSnapPerpendicolareModo = 1 << 4;
inline constexpr int32_t kSnapTangenteModo = 1 << 5;
inline constexpr int32_t kSnapCentro = 1 << 6;
inline constexpr int32_t kSnapQuadrante = 1 << 7;
inline constexpr int32_t kSnapOrigineTesto = 1 << 8;
inline constexpr int32_t kSnapOrigineOggetto = 1 << 9;
inline constexpr int32_t kSnapNodi = 1 << 10;
inline constexpr int32_t kNumModiSnap = 11;

// The request and answer of one snap.
struct RisultatoSnap {
    int32_t stato;          // out: 1 found, 0 nothing, -1 broken off by a waiting mouse move
    int32_t primoOggetto;   // out: 1-based candidate that gave the point
    int32_t secondoOggetto; // out: the other candidate of an intersection, else 0
    int32_t codiceSnap;     // out: kCodiceSnapPrimo + mode
    Vettore3 puntoVista;    // in: cursor (x, y) in view coordinates; out: the point's projection, z 0
    Vettore3 puntoMondo;    // out: the point in world coordinates
    int32_t puntiPrecedenti;  // in: points entered before the current one
    Vettore3 riferimento1;    // in: model point of the entry before the last
    Vettore3 riferimento2;    // in: model point of the last entry
};

// Snaps the cursor of the request in the module with the modes of mask (bits 0..10). With status
// 1 the input record's boxA receives the snapped object (and the other one of an intersection).
// A module kind other than drawing, block, process or procedure is the fatal error "Snap".
void Snap(RecordDocumento& document, RecordModulo& module, RecordInput& input, RisultatoSnap& snap,
          int32_t& mask);
// Appends the object at the 1-based position to the candidate list when it touches the view's
// pick window (entering module instances); sets the view's interrupted flag on a waiting mouse
// move.
void SnapOggettiModulo(RecordDocumento& document, RecordModulo& module, Box& list, int32_t& position,
                       double& cx, double& cy);
// Replaces the style codes of an expanded object by the styles' data, so that the candidate
// carries its styles without its module. A type without styles listed is the fatal error
// "Snap_Attributi".
void Snap_Attributi(RecordModulo& module, OggettoEspanso& object);
// Gathers the candidates inside one module instance of module.
void SnapObjectDraw_Modulo(RecordDocumento& document, RecordModulo& module, Box& list, OggettoEspanso& instance,
                           double& cx, double& cy);

// The application call-back that runs a process or procedure module's tree in snap mode, its
// drawing nodes calling SnapOggettiModulo; left empty, such modules give no candidates.
struct ServiziSnap {
    void (*snapProcesso)(RecordDocumento& document, RecordModulo& module, Box& list, double& cx,
                         double& cy) = nullptr;
};
void SetServiziSnap(const ServiziSnap& services);
