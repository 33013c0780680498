// The step script of the insertion commands and the names of the input-record words it sets.
// Each call advances the command by one step and writes into the input record what the next step
// wants: the input kind, the prompt, the number bar, the rubber lines and whether the object is
// previewed while the pointer moves. When the command has all its input the script sets done.
#pragma once

#include <cstdint>

#include "cad/engine/commands/input_record.h"

struct RecordDocumento;
struct RecordModulo;

// Command families (object type codes) and the variants the script knows.
inline constexpr int32_t kInsPunto = 200200;
inline constexpr int32_t kInsRetta = 201100;
inline constexpr int32_t kInsSpline = 201200;
inline constexpr int32_t kInsArco = 201300;
inline constexpr int32_t kInsArcoEllisse = 201400;
inline constexpr int32_t kInsRettangolo = 202100;
inline constexpr int32_t kInsCerchio = 202200;
inline constexpr int32_t kInsEllisse = 202300;
inline constexpr int32_t kInsPoligono = 202400;
inline constexpr int32_t kInsPolilinea = 203100;
inline constexpr int32_t kInsQuota = 204100;
inline constexpr int32_t kInsRiempimento = 205100;
inline constexpr int32_t kInsImmagine = 205600;
inline constexpr int32_t kInsTesto = 206100;
inline constexpr int32_t kInsModulo = 207000;
inline constexpr int32_t kInsSuperficie = 302100;
inline constexpr int32_t kInsVolume = 303100;
inline constexpr int32_t kInsPrisma = 303200;
inline constexpr int32_t kInsCilindro = 303300;

inline constexpr int32_t kSubQSpline = 201210;
inline constexpr int32_t kSubCSpline = 201220;
inline constexpr int32_t kSubArcoCentro = 201301;
inline constexpr int32_t kSubArco3Punti = 201302;
inline constexpr int32_t kSubArcoEllisseSemiasse = 201401;
inline constexpr int32_t kSubArcoEllisseAsse = 201402;
inline constexpr int32_t kSubCerchioCentro = 202201;
inline constexpr int32_t kSubCerchioDiametro = 202202;
inline constexpr int32_t kSubCerchio3Punti = 202203;
inline constexpr int32_t kSubCerchioTangente = 202204;
inline constexpr int32_t kSubEllisseSemiasse = 202301;
inline constexpr int32_t kSubEllisseAsse = 202302;
inline constexpr int32_t kSubPoligonoIscritto = 202401;
inline constexpr int32_t kSubPoligonoCircoscritto = 202402;
inline constexpr int32_t kSubPoligonoLato = 202403;
inline constexpr int32_t kSubPLRetta = 203101;
inline constexpr int32_t kSubPLRettaTangente = 203102;
inline constexpr int32_t kSubPLQSpline = 203103;
inline constexpr int32_t kSubPLQSplineTangente = 203104;
inline constexpr int32_t kSubPLCSpline = 203105;
inline constexpr int32_t kSubPLCSplineTangente = 203106;
inline constexpr int32_t kSubPLArco = 203201;
inline constexpr int32_t kSubPLArcoTangente = 203202;
inline constexpr int32_t kSubQuotaLineare = 204110;
inline constexpr int32_t kSubQuotaAngolare = 204120;
inline constexpr int32_t kSubQuotaCoordinata = 204130;
inline constexpr int32_t kSubQuotaRaggio = 204140;
inline constexpr int32_t kSubQuotaDiametro = 204150;
inline constexpr int32_t kSubQuotaDirettrice = 204160;
inline constexpr int32_t kSubQuotaLineareBase = 204170;
inline constexpr int32_t kSubQuotaAngolareBase = 204180;
inline constexpr int32_t kSubRiempimentoSolido = 205110;
inline constexpr int32_t kSubRiempimentoTratteggio = 205120;
inline constexpr int32_t kSubRiempimentoModulo = 205130;
inline constexpr int32_t kSubScrittaDialogo = 206111;
inline constexpr int32_t kSubScrittaDinamica = 206112;
inline constexpr int32_t kSubTestoDialogo = 206121;
inline constexpr int32_t kSubTestoDinamico = 206122;

// Input kinds of the surface commands: the parameter block is being set (only inside one call of
// the script), and a surface given whole that waits for no input.
inline constexpr int32_t kInputSurfaceParameters = 36;
inline constexpr int32_t kInputNoInput = 38;

// Number-bar mode of a multi-line text step.
inline constexpr int32_t kNumericInputMultiLine = 25;

// Working state of the builder kept in the command's auxiliary buffer (128 bytes from the start),
// after the 56-byte surface parameter block the surface commands keep at its head.
inline constexpr int32_t kAuxAllocato = 64;     // int32: the fixed part was made in this job
inline constexpr int32_t kAuxChiamateArco = 68; // int32: builds of the arc's third step so far
inline constexpr int32_t kAuxDirezione = 72;    // Vettore3: end direction of the last element
inline constexpr int32_t kAuxPuntoArco = 96;    // Vettore3: the remembered third point of an arc
inline constexpr int32_t kDimAuxInsert = 128;

void InsertObject_Comandi(RecordDocumento& document, RecordModulo& module, RecordInput& record);

// True for the families and variants of the insert tables; the job ends at once for any other
// code, without storing anything.
bool InsertObject_Costruibile(int32_t command, int32_t subCommand);
