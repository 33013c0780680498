// The input record of an interactive command (RecordInput) and the entries it points to: one
// record per command job, allocated zero-filled by the application with the size the engine
// reports for size code 5, and kept byte for byte as laid out here.
//
// The layout lives in the geometry library rather than with the commands because the geometry
// kernel's edit steps and surface builders read and write it, and the commands library sits
// above geometry (commands → render → geometry → database): a lower library cannot include a
// higher one, so the one description of the record is here and the commands build on it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "cad/engine/database/box.h"
#include "cad/engine/database/engine_values.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/geometry/vector.h"

// Kinds of an input point entry besides a picked point: the value was typed in the number bar
// ("!") or the module's automatic value was asked for ("#").
inline constexpr int32_t kInputDigitato = 33;
inline constexpr int32_t kInputAutomatico = 35;

// Result code of an edit step that drops the change of the current object.
inline constexpr int32_t kRisultatoScartaOggetto = 4;

// Selection state word of the objects taken as boundary or profile.
inline constexpr int32_t kSelezioneContorno = 2;

#pragma pack(push, 1)

// Point buffer entry: the event that produced it (also its kind: 33 typed, 35 automatic), its
// param (0 for a provisional entry; for the geometry steps a flag that the next point is
// appended), the point in view coordinates and in world coordinates.
struct VocePuntoInput {
    int32_t evento;
    int32_t param;
    Vettore3 punto;
    Vettore3 puntoModello;
};
static_assert(sizeof(VocePuntoInput) == 56);

// Selection list entry: flags (set membership, dependents, the mark of the current pick), object
// code, verdict of the latest check (0 accepted, else a message code), pass flags, pick point
// (view coordinates; zero for entries not picked by the user).
struct ElementoSelezione {
    int32_t stato;
    int32_t codice;
    int32_t messaggio;
    int32_t passi;
    Vettore3 puntoPick;
};
static_assert(sizeof(ElementoSelezione) == 40);
static_assert(offsetof(ElementoSelezione, puntoPick) == 16);

// Stretch list entry: object code and its number of nodes.
struct VoceStiraOggetto {
    int32_t codice;
    int32_t numNodi;
};
static_assert(sizeof(VoceStiraOggetto) == 8);

// Surface construction parameters filled by the insert command.
struct ParametriSuperficie {
    int32_t modo;     // 0 given, 1 extrusion, 2 revolution
    int32_t chiusura; // 1 closes the ends
    int32_t riservato;
    int32_t sezioniEstrusione;
    Vettore3 vettoreEstrusione;
    int32_t sezioniRivoluzione;
    int32_t asse;  // 1 z, 2 y, 3 x
    double angolo; // radians
};
static_assert(sizeof(ParametriSuperficie) == 56);
static_assert(offsetof(ParametriSuperficie, vettoreEstrusione) == 16);
static_assert(offsetof(ParametriSuperficie, angolo) == 48);

// Entry of the insert command's list of control points.
struct VocePuntoControllo {
    int32_t riservato1;
    int32_t codice;
    int32_t nodo;
    int32_t riservato2;
    double x;
    double y;
};
static_assert(sizeof(VocePuntoControllo) == 32);

// Slots of the remembered numeric values, one per number-bar sub-mode, in the bar's order.
struct ValoriRicordati {
    double s200[3];
    double s300;
    double s400;
    double s600_700;
    double s211[3];
    double s401;
    double s402;
    double s601;
    double s301;
    double s212[3];
    double s101[3];
    double s403;
    double s102[3];
    double s404;
    double s602;
    double s701;
};
static_assert(sizeof(ValoriRicordati) == 208);

// ---- The properties command: its dialog fields and property tables ----------------------------

// Flags of a property row. The range and text checks are the dialog's; the engine refuses only
// values that would leave the object degenerate.
inline constexpr int32_t kRigaSolaLettura = 1;      // a computed value: shown, never written back
inline constexpr int32_t kRigaNonLegabile = 2;      // no binding to a variable, no parameter entry
inline constexpr int32_t kRigaNonZero = 16;         // must not be 0 (message 2106)
inline constexpr int32_t kRigaNonNegativa = 32;     // must be 0 or more (2107)
inline constexpr int32_t kRigaPositiva = 64;        // must be more than 0 (2108)
inline constexpr int32_t kRigaLati = 128;           // integer from 3 to 20 (2109)
inline constexpr int32_t kRigaAncora = 256;         // integer from 1 to 9 (2113)
inline constexpr int32_t kRigaTestoMultiriga = 512; // multi-line text, edited and split by the dialog
inline constexpr int32_t kRigaTestoVisibile = 1024; // text must hold a visible character (2114)
// With kRigaSolaLettura: a stored value the drawing does not use, shown and not taken, that keeps
// its parameter entry in row order, so that the entries of the rows after it stay theirs.
inline constexpr int32_t kRigaLegameTenuto = 2048;

// Unit codes of a property row: the dialog shows and reads the value in the user's unit of the
// kind; the value buffer always holds metres, square and cubic metres and radians.
inline constexpr int32_t kUnitaRigaNumero = 100;
inline constexpr int32_t kUnitaRigaLunghezza = 101;
inline constexpr int32_t kUnitaRigaArea = 102;
inline constexpr int32_t kUnitaRigaVolume = 103;
inline constexpr int32_t kUnitaRigaAngolo = 201;

// Value kinds of a property row are the variable type codes of variables.h: kVariabileIntera (the
// first 4 bytes of an 8-byte slot), kVariabileReale (8 bytes), kVariabileTesto (UTF-16 with its
// end mark, of the row's byte size).

// One row of a property table.
struct RigaProprieta {
    int32_t flags;
    int32_t labelId;       // the row's short name (string id)
    int32_t descriptionId; // its description (string id)
    int32_t unit;          // unit code
    int32_t valueKind;     // value kind
    int32_t valueBytes;    // byte size of the value
    int32_t valuePosition; // 1-based byte offset in the value buffer
};
static_assert(sizeof(RigaProprieta) == 28);

// The binding of a row to a module variable, in the form of an object's parameter entries:
// variable code (0: not bound) and two array indices (0 when not used; a literal index k is
// stored as -(k + 1000000000)).
struct LegameRiga {
    int32_t variabile;
    int32_t indice1;
    int32_t indice2;
};
static_assert(sizeof(LegameRiga) == 12);

// A property table: rows, the value buffer the rows point into and one binding per row. The
// blocks belong to the engine (zero-filled, freed when the command ends); the dialog writes the
// values and bindings of the rows in place.
struct TabellaProprieta {
    RigaProprieta* rows;
    uint8_t* values;
    LegameRiga* bindings;
    int32_t rowCount;
    int32_t rowsBytes;
    int32_t valuesBytes;
    int32_t bindingsBytes;
    int32_t captionId; // caption of the rows shown
    int32_t riservato;
};
static_assert(sizeof(TabellaProprieta) == 48);

// Style codes by style kind (index = kind - 20101). A value of 1 or more is a code of the module's
// table; 0 the object's own style data; the markers below are shown, never written back.
inline constexpr int32_t kStileAssente = -1;    // the object type has no style of this kind
inline constexpr int32_t kStileDiverso = -2;    // the selected objects differ
inline constexpr int32_t kStileNonEditato = -3; // held elsewhere (dimension colour and line, ...)
// Layer shown when the selected objects lie on different layers; attribute value when they differ.
inline constexpr int32_t kLayerDiversi = 128;
inline constexpr int32_t kAttributoDiverso = -1;

// The fields of the properties dialog: filled by the engine before the dialog opens and read
// back when it is confirmed.
struct DatiProprieta {
    int32_t styleCodes[6];
    int32_t dialogLayer; // -127..127, or kLayerDiversi
    int32_t forceColour; // 1 set, 0 clear, kAttributoDiverso
    int32_t forceLineWidth;
    int32_t forceStyleZoom;
    uint8_t* ownColour;         // one object: its own colour record (8 bytes) in the object being built
    uint8_t* ownStyleData;      // one object: its own line, text, dimension or fill data, edited in place
    TabellaProprieta object;    // the object's rows (one object only)
    TabellaProprieta element;   // the rows of the element shown (polylines and dimensions)
    int32_t typeNameId;         // name of the object's type, for the title "Proprietà %s"
    int32_t elementCount;       // polylines and dimensions; 0 for other types
    const uint8_t* pictureData; // a picture's data block, beginning with its kind word
    // A multi-line text as its two stored blocks (characters, line table): the engine's copies,
    // replaced through ImpostaTestoMultiriga.
    uint8_t* textBlock1;
    uint8_t* textBlock2;
    int32_t textBlock1Bytes;
    int32_t textBlock2Bytes;
};

// Room the input record keeps for the properties command.
inline constexpr int32_t kDimBloccoProprieta = 1896;
static_assert(sizeof(DatiProprieta) <= kDimBloccoProprieta);

struct RecordInput {
    int32_t command;
    int32_t subCommand;
    int32_t targetCode;
    int32_t inputKind;
    int32_t numericInput;
    int32_t riservatoNumerico[2];
    int32_t promptId;
    int32_t reselect;
    int32_t selectionStep;
    int32_t pixelX;
    int32_t pixelY;
    Vettore3 point;      // current point, view-plane coordinates
    Vettore3 modelPoint; // the same point in world coordinates
    DatiProprieta properties;
    uint8_t riservatoProprieta[kDimBloccoProprieta - sizeof(DatiProprieta)];
    ElementoSelezione* selList;
    int32_t selListBytes;
    int32_t selCount;
    char16_t* typedText;
    int32_t typedTextLength;
    int32_t lineTableSize;
    int32_t* lineTable;
    uint8_t* pictureData;
    int32_t pictureBytes;
    int32_t thicknessButton;
    double pictureRatio;
    double startThickness;
    double endThickness;
    int32_t restyleResult;
    int32_t restyleFind;
    int32_t restyleReplace;
    int32_t numericMode;
    int32_t numericSubMode;
    int32_t proposedSystem;
    int32_t barSystem;
    int32_t barState;
    int32_t allowedSystems;
    int32_t chosenModuleKind;
    double numericValues[3];
    double shownPosition[3];
    int32_t chosenModuleCode;
    int32_t extraCode;
    ValoriRicordati rememberedValues;
    VocePuntoInput* pointBuffer;
    uint8_t* auxBuffer;
    int32_t pointBufferBytes;
    int32_t auxBufferBytes;
    OggettoEspanso objectBuilt;
    Box boxA;
    Box boxB;
    int32_t pointCount;
    int32_t referencePoint1;
    int32_t referencePoint2;
    int32_t windowOnEmpty;
    int32_t step;
    int32_t selectionSet;
    int32_t repeatStep;
    int32_t dragMode;
    int32_t lastSnapCode;
    int32_t inputModeCount;
    int32_t* inputModes;
    int32_t jobKind;
    int32_t copyMode;
    int32_t cursorKind;
    int32_t drawFlags;
    int32_t done;
    int32_t buildAfterPick;
    int32_t result;
    int32_t builderMode;
    int32_t transformedDrawing;
    int32_t constructionLines;
    int32_t objectPreview;
    int32_t rectangleOn;
    int32_t selectionTool;
    int32_t polygonOn;
    int32_t markerOn;
    int32_t workObjectsOn;
    int32_t cursorShown;
    int32_t linesShown;
    int32_t previewShown;
    int32_t rectangleShown;
    int32_t polygonShown;
    int32_t markerShown;
    int32_t workObjectsShown;
    int32_t snapStatus;
    int32_t snapObject1;
    int32_t snapObject2;
    int32_t cursorDrawnKind;
    int32_t cursorDrawnX;
    int32_t cursorDrawnY;
    int32_t markerPixelX;
    int32_t markerPixelY;
    int32_t feedbackInterrupt;
    int32_t committedCount;
    int32_t lastEvent;
    int32_t lastParam;
    int32_t areaCount;
    uint8_t areas[3][32];
    double savedView[3];
    double dragPrevX;
    double dragCurX;
    double dragPrevY;
    double dragCurY;
    // Edit and insert state read and written by the geometry kernel.
    int32_t offsetSide; // 0 not decided yet, 1, −1: kept for the whole selection
    int32_t stretchCount;
    VoceStiraOggetto* stretchList;
    uint8_t* stretchFlags; // one byte per node, the listed objects' runs in list order
    ParametriSuperficie* surfaceParameters;
    uint8_t* surfaceData; // vertices, face node counts, vertex numbers
    int32_t surfaceVertices;
    int32_t surfaceFaces;
    int32_t surfaceDataBytes;
    int32_t controlObject;
    int32_t controlNode;
    int32_t riservatoFinale[6];
};

#pragma pack(pop)

// The values typed for the edit commands are the number bar's remembered values of the
// sub-modes their value steps ask for (211 move, 401 rotation angle, 301 offset distance, 402
// mirror angle, 601 scale factor, 212 stretch); these name the slot each edit step reads.
inline Vettore3 ValoreDigitatoTrasla(const RecordInput& r);
inline Vettore3 ValoreDigitatoStira(const RecordInput& r);
inline double ValoreDigitatoRuota(const RecordInput& r);
inline double ValoreDigitatoSpecchio(const RecordInput& r);
inline double ValoreDigitatoScala(const RecordInput& r);
inline double ValoreDigitatoOffset(const RecordInput& r);

static_assert(sizeof(RecordInput) == kSizeRecordInput);
// Pointers, reals and embedded records sit at multiples of 8 so that a record obtained from the
// allocator can be used through them without misaligned access.
static_assert(offsetof(RecordInput, point) == 48);
static_assert(offsetof(RecordInput, properties) % 8 == 0);
static_assert(offsetof(RecordInput, selList) % 8 == 0);
static_assert(offsetof(RecordInput, typedText) % 8 == 0);
static_assert(offsetof(RecordInput, lineTable) % 8 == 0);
static_assert(offsetof(RecordInput, pictureData) % 8 == 0);
static_assert(offsetof(RecordInput, pictureRatio) % 8 == 0);
static_assert(offsetof(RecordInput, numericValues) % 8 == 0);
static_assert(offsetof(RecordInput, rememberedValues) % 8 == 0);
static_assert(offsetof(RecordInput, pointBuffer) % 8 == 0);
static_assert(offsetof(RecordInput, objectBuilt) % 8 == 0);
static_assert(offsetof(RecordInput, boxA) % 8 == 0);
static_assert(offsetof(RecordInput, inputModes) % 8 == 0);
static_assert(offsetof(RecordInput, savedView) % 8 == 0);
static_assert(offsetof(RecordInput, stretchList) % 8 == 0);
static_assert(offsetof(RecordInput, surfaceData) % 8 == 0);

inline Vettore3 ValoreDigitatoTrasla(const RecordInput& r) {
    const ValoriRicordati v = r.rememberedValues;
    return {v.s211[0], v.s211[1], v.s211[2]};
}
inline Vettore3 ValoreDigitatoStira(const RecordInput& r) {
    const ValoriRicordati v = r.rememberedValues;
    return {v.s212[0], v.s212[1], v.s212[2]};
}
inline double ValoreDigitatoRuota(const RecordInput& r) {
    return r.rememberedValues.s401;
}
inline double ValoreDigitatoSpecchio(const RecordInput& r) {
    return r.rememberedValues.s402;
}
inline double ValoreDigitatoScala(const RecordInput& r) {
    return r.rememberedValues.s601;
}
inline double ValoreDigitatoOffset(const RecordInput& r) {
    return r.rememberedValues.s301;
}
