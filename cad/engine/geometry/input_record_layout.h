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

// Room the properties command keeps for its style codes, attribute and parameter blocks.
inline constexpr int32_t kDimBloccoProprieta = 1896;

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
    uint8_t propertyBlock[kDimBloccoProprieta];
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
