// The module's view record (GRC): a 2652-byte zero-filled block through which the renderer
// draws, and whose values the application reads and writes by code. Device and window handles
// and the current input record are 32-bit ids, so the block is byte-copied whole between modules;
// its stored part (1116 bytes) is written to files as it is.
//
// Layout (byte offsets from the record's start; the renderer's working fields are laid out here
// once so that every reader agrees):
//   0 device handles (output, second)        8 shell words (codes 1, 301), input record id (10)
//  20 renderer words                         32 stop word (4)        36 shell word (8)
//  40 temporary switches (252..255)          56 renderer state (window, pixels, frames, projection,
//                                               colours, pen and text state, clip and pick boxes)
// 1408 stored part (offsets kS... below)   2524 renderer state     2616 per-object switches
#pragma once

#include <cstddef>
#include <cstdint>

struct RecordModulo;
struct RecordStileLinea;

inline constexpr int32_t kSizeGRC = 2652;

// ---- fields before the stored part (absolute offsets) -----------------------------------------
inline constexpr int32_t kGRCDcUscita = 0;          // output device context (32-bit handle)
inline constexpr int32_t kGRCDcSecondo = 4;         // window or attribute device context
inline constexpr int32_t kGRCShell1 = 8;            // code 1
inline constexpr int32_t kGRCShell301 = 12;         // code 301
inline constexpr int32_t kGRCInput = 16;            // code 10: id of the current input record
inline constexpr int32_t kGRCColpito = 20;          // 1 = the object of a test pass hit the pick box
inline constexpr int32_t kGRCForzaSottile = 24;     // 1 = every line is drawn thin
inline constexpr int32_t kGRCBufferProfondita = 28; // id of the depth buffer of the current pass
inline constexpr int32_t kGRCStop = 32;             // code 4
inline constexpr int32_t kGRCShell8 = 36;           // code 8
inline constexpr int32_t kGRCSnapTemp = 40;         // codes 252..255, four words
inline constexpr int32_t kGRCFinestra = 56;         // code 2: window handle
inline constexpr int32_t kGRCTecnologia = 60;       // device technology
inline constexpr int32_t kGRCLarghezzaPixel = 64;   // window size in pixels
inline constexpr int32_t kGRCAltezzaPixel = 68;
inline constexpr int32_t kGRCPixelX = 72; // paper size of one pixel (metres)
inline constexpr int32_t kGRCPixelY = 80;
inline constexpr int32_t kGRCCartaX = 88; // paper size of the window
inline constexpr int32_t kGRCCartaY = 96;
inline constexpr int32_t kGRCCartaDiagonale = 104;
inline constexpr int32_t kGRCModoColore = 112;
inline constexpr int32_t kGRCScopo = 116; // draw purpose, default 1
inline constexpr int32_t kGRCInterruzione = 120;
inline constexpr int32_t kGRCFiltroModo = 124;
inline constexpr int32_t kGRCFiltroPrimo = 128;
inline constexpr int32_t kGRCFiltroUltimo = 132;
inline constexpr int32_t kGRCContatoreInterruzione = 136;
inline constexpr int32_t kGRCLivelloIstanza = 140;
inline constexpr int32_t kGRCSpecchioIstanza = 144;
inline constexpr int32_t kGRCRenderer302 = 148;    // code 302 (write only)
inline constexpr int32_t kGRCRealeIstanza = 152;   // the real ahead of the instance frame, default 1.0
inline constexpr int32_t kGRCOrigineIstanza = 160; // 3 doubles
inline constexpr int32_t kGRCMatriceIstanza = 184; // 3 x 3, column by column, default identity
inline constexpr int32_t kGRCOrigineTrasf = 256;
inline constexpr int32_t kGRCMatriceTrasf = 280;
inline constexpr int32_t kGRCMatriceProiezione = 352;
inline constexpr int32_t kGRCMatriceProiezioneInversa = 424;
inline constexpr int32_t kGRCLayerForzato = 496;
inline constexpr int32_t kGRCColoreLayer = 500;
inline constexpr int32_t kGRCFlagsLayer = 504;
inline constexpr int32_t kGRCColorePenna = 508;
inline constexpr int32_t kGRCColoreBordo = 512;
inline constexpr int32_t kGRCColoreForzato = 516; // code 81 (read only)
inline constexpr int32_t kGRCComandoInCorso = 520;
inline constexpr int32_t kGRCStatoPenna = 524; // pen and text state of the renderer, up to the boxes
// The pen state, from kGRCStatoPenna on.
inline constexpr int32_t kGRCStileTrattoGDI = 524;
inline constexpr int32_t kGRCModoRiempimento = 528;
inline constexpr int32_t kGRCTipoLinea = 532;
inline constexpr int32_t kGRCTipoLineaSalvato = 536;
inline constexpr int32_t kGRCCapoSegmento = 540;
inline constexpr int32_t kGRCGiunzione = 544;
inline constexpr int32_t kGRCCapoIniziale = 548;
inline constexpr int32_t kGRCCapoFinale = 552;
inline constexpr int32_t kGRCSpessoriElemento = 556;
inline constexpr int32_t kGRCNumeroTratti = 560;
inline constexpr int32_t kGRCFaseTratteggio = 568;  // double
inline constexpr int32_t kGRCSpessore = 576;        // double
inline constexpr int32_t kGRCPassoTratteggio = 584; // double
inline constexpr int32_t kGRCSpessoreIniziale = 592;
inline constexpr int32_t kGRCSpessoreFinale = 600;
inline constexpr int32_t kGRCMaxTratti = 6;
inline constexpr int32_t kGRCTratti = 608;            // kGRCMaxTratti doubles
inline constexpr int32_t kGRCSpessoriSalvati = 656;   // 3 doubles
inline constexpr int32_t kGRCTratteggioSalvato = 680; // dash unit, then kGRCMaxTratti doubles
inline constexpr int32_t kGRCStatoTesto = 736;        // text state, up to the boxes
inline constexpr int32_t kGRCTestoGrassetto = 736;    // 1 = bold
inline constexpr int32_t kGRCTestoCorsivo = 740;      // 1 = italic
inline constexpr int32_t kGRCTestoFont = 744;         // face name, 64 UTF-16 characters
inline constexpr int32_t kGRCTestoFontMax = 64;
// The rest of the text state follows the face name; the text layout reads it.
inline constexpr int32_t kGRCTestoAncora = 872;         // anchor code 1..9 (from the object)
inline constexpr int32_t kGRCTestoPieno = 876;          // non-zero = filled glyphs
inline constexpr int32_t kGRCTestoBordo = 880;          // 1 = border around a label
inline constexpr int32_t kGRCTestoProporzionale = 884;  // 1 = proportional pitch
inline constexpr int32_t kGRCTestoLarghezzaCella = 888; // double: cell width
inline constexpr int32_t kGRCTestoAltezza = 896;        // double: character height
inline constexpr int32_t kGRCTestoScalaFontX = 904;     // double: units per font pixel along x
inline constexpr int32_t kGRCTestoScalaFontY = 912;     // double: units per font pixel along y
inline constexpr int32_t kGRCTestoInclinazione = 920;   // double: x shift per unit of height
inline constexpr int32_t kGRCTestoPassoB = 928;         // double: horizontal step factor
inline constexpr int32_t kGRCTestoPassoH = 936;         // double: vertical step factor
inline constexpr int32_t kGRCTestoLunghezzaFont = 944;  // face name length in characters
inline constexpr int32_t kGRCTestoOpzione = 948;        // signed byte: the loader's option
inline constexpr int32_t kGRCFineStatoTesto = 949;
// The surface parameters (56 bytes, ParametriSuperficie) from which the surface and volume
// commands start: each command copies them whole before setting its own sweep.
inline constexpr int32_t kGRCParametriSuperficie = 952;
inline constexpr int32_t kGRCDimParametriSuperficie = 56;
inline constexpr int32_t kGRCBoxVista = 1120; // 4 corners x 3 doubles
inline constexpr int32_t kGRCBoxRidisegno = 1216;
inline constexpr int32_t kGRCBoxSelezione = 1312;
static_assert(kGRCTestoFont + 2 * kGRCTestoFontMax == kGRCTestoAncora,
              "the text state goes on right after the face name");
static_assert(kGRCFineStatoTesto <= kGRCBoxVista, "the text state ends before the boxes");
static_assert(kGRCFineStatoTesto <= kGRCParametriSuperficie &&
                  kGRCParametriSuperficie + kGRCDimParametriSuperficie <= kGRCBoxVista,
              "the surface parameters lie between the text state and the boxes");

// ---- stored part --------------------------------------------------------------------------------
inline constexpr int32_t kGRCStoredOffset = 1408;
inline constexpr int32_t kGRCStoredSize = 1116;
// Offsets inside the stored part.
inline constexpr int32_t kGRCOriginX = 20;
inline constexpr int32_t kGRCOriginY = 28;
inline constexpr int32_t kGRCMondoX = 36;
inline constexpr int32_t kGRCMondoY = 44;
inline constexpr int32_t kGRCMondoDiagonale = 52;
inline constexpr int32_t kGRCScale = 60;
inline constexpr int32_t kGRCColoreSfondo = 88;    // code 101
inline constexpr int32_t kGRCColoreCursore = 92;   // code 102
inline constexpr int32_t kGRCColoreFisso = 96;     // code 103
inline constexpr int32_t kGRCColoreElastico = 100; // code 104
inline constexpr int32_t kGRCColoreMarker = 104;   // code 106
inline constexpr int32_t kGRCColoreAssi = 112;     // code 108
inline constexpr int32_t kGRCColoreGriglia = 116;  // code 105
inline constexpr int32_t kGRCRegolaColori = 204;   // codes 51, 52, 53
inline constexpr int32_t kGRCRegolaSpessori = 208;
inline constexpr int32_t kGRCRegolaDimensioni = 212;
inline constexpr int32_t kGRCPianoLavoro = 240;         // code 207
inline constexpr int32_t kGRCModoVista = 872;           // code 271
inline constexpr int32_t kGRCModoResa = 876;            // code 272
inline constexpr int32_t kGRCTipoProiezione = 880;      // code 273
inline constexpr int32_t kGRCPuntoVista = 888;          // code 274, 3 doubles
inline constexpr int32_t kGRCAngoliVista = 912;         // code 275, 3 doubles
inline constexpr int32_t kGRCDistanzaProspettiva = 936; // code 279
inline constexpr int32_t kGRCTypedValues = 352;         // 520 bytes of typed-value memory
inline constexpr int32_t kGRCTypedValuesSize = 520;

// ---- after the stored part ------------------------------------------------------------------------
inline constexpr int32_t kGRCRendererTail = 2524;  // 92 bytes of renderer state
inline constexpr int32_t kGRCAngoloIstanza = 2524; // double: rotation of the instance frame
inline constexpr int32_t kGRCTipoOggettoCorrente = 2532;
// The selection window a window-input job hands to the command below it: the mode word (on entry
// 0x08 start from the stored first corner, 0x20 always draw as a window; on exit 2 window,
// 6 crossing, 0 cancelled) and the two corners (view-plane x, y doubles).
inline constexpr int32_t kGRCModoFinestraSelezione = 2536;
inline constexpr int32_t kGRCPrimoVerticeSelezione = 2544;
inline constexpr int32_t kGRCSecondoVerticeSelezione = 2560;
inline constexpr int32_t kGRCAttributoColori = 2616;
inline constexpr int32_t kGRCAttributoSpessori = 2620;
inline constexpr int32_t kGRCAttributoDimensioni = 2624;
inline constexpr int32_t kGRCAttributi = 2616;        // per-object switches, 36 bytes; code 61 = first word
inline constexpr int32_t kGRCEstensioneCartaX = 2628; // largest printable paper, default 2.0 m
inline constexpr int32_t kGRCEstensioneCartaY = 2636;

inline constexpr double kGRCMinScale = 1e-9;
inline constexpr double kGRCMaxScale = 1e9;

// Draw modes (ModoDisegno) that the colour sample uses.
inline constexpr int32_t kModoDisegnoNormale = 301;
inline constexpr int32_t kModoDisegnoFisso = 303;
inline constexpr int32_t kModoDisegnoElastico = 305;

// The drawing services of the renderer and the interactive commands that view-record routines
// call. The database cannot link those layers (they are built on it), so they register their
// routines here at start-up; a service left empty does nothing (reads give 0).
struct ServiziVistaGRC {
    // ZoomLimitiModulo: the view window to the module's extents with a margin.
    void (*zoomLimitiModulo)(RecordModulo& module) = nullptr;
    // Reads value 3 (int32), 6 (the option list, an address cell) or 7 (int32) of an input record.
    void (*valoreInput)(void* input, void* value, int32_t code) = nullptr;
    void (*setModeDraw)(uint8_t* grc, int32_t mode) = nullptr;
    void (*stileLinea)(uint8_t* grc, const RecordStileLinea& style) = nullptr;
    void (*createPenLine)(uint8_t* grc, uint32_t (&pens)[2]) = nullptr;
    void (*deletePenLine)(uint8_t* grc, uint32_t (&pens)[2]) = nullptr;
    void (*drawLine)(uint8_t* grc, const double (&segment)[6]) = nullptr;
    void (*trasMondoPixel)(uint8_t* grc, int32_t (&pixel)[2], const double (&world)[3]) = nullptr;
    void (*drawCursor)(uint8_t* grc, int32_t x, int32_t y, int32_t mode) = nullptr;
    void (*drawMarker)(uint8_t* grc, int32_t x, int32_t y) = nullptr;
    void (*disegnaMarkerPunto)(uint8_t* grc, const double (&point)[3]) = nullptr;
};
void SetServiziVistaGRC(const ServiziVistaGRC& services);
const ServiziVistaGRC& GetServiziVistaGRC();

// Obtains a zero-filled view record and sets its defaults; TerminateGRC frees it.
void CreateGRC(uint8_t*& record);
void TerminateGRC(uint8_t*& record);
void SetDeviceGRC(uint8_t* record, uint32_t device, uint32_t second);
// Copies the whole view record of source over target's.
void CopyGRCModulo(RecordModulo& target, const RecordModulo& source);
// Sets every view default, recomputes the projection and the lighting point; other fields stay.
void SetDefaultGRC(uint8_t* record);
void InitGRCModulo(RecordModulo& module);

// Values by code: a negative code reads into value, a positive one writes from value (value
// points to an int32, a double, three or four doubles, or an address cell as the code's type
// says). LoadValueGRC always reads (-|code|), StoreValueGRC always writes (|code|). Unknown codes
// and the missing form of a read-only or write-only code are the fatal error "LoadStoreValueGRC";
// reading code 9 is the fatal error "***".
void LoadStoreValueGRC(RecordModulo& module, void* value, int32_t code);
void LoadValueGRC(RecordModulo& module, void* value, int32_t code);
void StoreValueGRC(RecordModulo& module, void* value, int32_t code);

// The codes under which the 3-D world dialog sends the steps of its track bars: the origin of
// the projection system, the rotation angles and the lighting point.
inline constexpr int32_t kPassoOrigine = 277;
inline constexpr int32_t kPassoAngoli = 278;
inline constexpr int32_t kPassoLuce = 279;
// One step of the world dialog: exactly three int32 (one per axis; the dialog sends one axis at a
// time), never more. The group's triple moves by the steps: the origin and the lighting point by
// a hundredth of the window's world diagonal per step, the angles by one degree per step (the
// projection is then recomputed and the window fitted to the module, as a write of code 275
// does). The view values of codes 277-279 themselves (light direction, 3-D switch, perspective
// distance) are untouched. Another code changes nothing.
void PassoVistaGRC(RecordModulo& module, const int32_t (&step)[3], int32_t code);

// The page that operation 13 prints: the sheet's lower-left corner, the colours and rules of the
// print, the print scale, the window that is printed and the printable sheet.
struct RecordStampa {
    double origine[2];  // world
    int32_t sfondo;     // background colour
    int32_t regole[3];  // colour, thickness and size rules
    double scala;       // paper / world
    double finestra[4]; // x1, y1, x2, y2 (world)
    double carta[2];    // width and height in metres
};
static_assert(sizeof(RecordStampa) == 88);
static_assert(offsetof(RecordStampa, scala) == 32 && offsetof(RecordStampa, carta) == 72);

// Changes the view by operation code; values is a record whose form the code gives:
//  1 window: four int32 (handle, device technology, width, height in pixels), two doubles (pixel
//    width and height in metres); origin and scale are kept.
//  2 zoom to two pixel points (four int32, y down).   3 zoom about a pixel point by a factor
//    (two int32, a double; the factor is clamped to 0.01..100).
//  4, 5 pan from pixel point a to b (four int32), the other way.
//  6 pixel point (two int32) becomes the origin, scale times factor (a double).
// 10 world origin 1 cm of paper inside the lower-left corner.
// 11 origin x, y and scale (three doubles).   12 fit a world rectangle (four doubles; a rectangle
//    without width or height changes nothing).   13 print page (a RecordStampa).
// 14 repaint box of a pixel rectangle (four int32: left, top, right, bottom).
// 15 centre on world x, y at a scale (three doubles).
// Every scale is clamped to 1e-9..1e9; other codes change nothing. All but 13 and 14 rebuild the
// world window and the clip boxes from the window's paper size.
void SetVistaGRC(uint8_t* record, const void* values, int32_t operation);
// Sets the lower-left world origin and rebuilds the world window with the current scale.
void SetOrigineVista(uint8_t* record, double x, double y);
// Clamps a scale in place to 1e-9..1e9 (NaN gives 1e-9).
void LimitaScala(double& scale);
// Pixel point (y down from the top row) to world point (z = 0); the Su form takes y up from the
// bottom row.
void TrasPixelMondo(const uint8_t* record, double (&world)[3], const int32_t (&pixel)[2]);
void TrasPixelMondoSu(const uint8_t* record, double (&world)[3], const int32_t (&pixel)[2]);
// World point to pixel point, each coordinate clamped to -32767..32767 and rounded half away
// from zero before y is flipped (the Su form does not flip).
void TrasMondoPixel(const uint8_t* record, int32_t (&pixel)[2], const double (&world)[3]);
void TrasMondoPixelSu(const uint8_t* record, int32_t (&pixel)[2], const double (&world)[3]);
// (x, y) to (x, height - y - 1).
void InvertiYPixel(const uint8_t* record, int32_t (&out)[2], const int32_t (&in)[2]);
// The projection matrix and its inverse from the projection kind (code 273) and the three view
// angles (code 275). A kind outside 1..4 (a damaged file, say) gives identity matrices.
void ProiezioneSet(uint8_t* record);

// Draws the sample figure of the colour settings dialog into the record's window.
void DisegnaCampioneColori(uint8_t* record);
// Sets every layer's object count to the number of the module's objects on that layer.
void ContaOggettiLayer(RecordModulo& module);

// The scale factor the interactive scale command derives from the difference (dx, dy) of the
// last two picked points: max(d x view scale, pixel paper size) / program value 111, d the
// length of (dx, dy).
double FattoreScalaPunti(const uint8_t* record, double dx, double dy);

// A real of the stored part (offset inside it).
double ViewRecordReal(const uint8_t* record, int32_t storedOffset);
