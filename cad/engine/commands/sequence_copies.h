// Sequence copies: a regular series of copies of the selected objects, orthogonal (fixed steps in
// x, y and z), polar (around the own rotation point) or spherical, each copy also turned by a
// growing rotation about its own rotation point. The series parameters sit at the start of the
// input record's auxiliary buffer; the three points are the own rotation point P1, the origin P2
// and the insertion point P3.
#pragma once

#include <cstdint>

#include "cad/engine/commands/input_record.h"

struct RecordDocumento;
struct RecordModulo;
struct OggettoEspanso;

#pragma pack(push, 4)
struct ParametriSerie {
    int32_t count;
    int32_t flags;   // bit 0: the selected objects are kept
    double step[3];  // x y z; radius angle z; radius azimuth elevation
    double rotazione[3];
};
struct SequenceData {
    int32_t kind; // 1 orthogonal, 2 polar, 3 spherical
    int32_t unused;
    ParametriSerie serie[3];
};
#pragma pack(pop)
static_assert(sizeof(ParametriSerie) == 56 && sizeof(SequenceData) == 176);

// "Sequenza non eseguita": a series with a negative or too large number of copies, or a step that
// is not a number.
inline constexpr int32_t kMsgSequenzaNo = 14592;
// The most objects one series may create.
inline constexpr int64_t kMaxCopieSequenza = 100000;

// Builds copy `copia` (1..count) of the expanded object in place: moved and turned as the series
// places it. Objects hung on a frame of another object stay where they are (their tie moves them).
void SequenzaCopia(OggettoEspanso& oggetto, const SequenceData& data, int32_t copia, const Vettore3& p3,
                   const Vettore3& p2, const Vettore3& p1);

// Inserts the copies of every selected object right after it, copy 1 first, each recorded in the
// module's undo buffer and appended to the selection as created; ties between selected objects
// are carried to the same copy. keep is 1 when the selected objects stay, 0 when the caller is to
// delete them. A series that makes nothing (unknown kind, no copies, no selection) keeps them;
// a refused one says why and sets record.result.
void SequenzaStore(RecordDocumento& document, RecordModulo& module, RecordInput& record, int32_t& keep);

// The drag preview: every copy of the series drawn where the present points would store it, in
// the drawing mode the caller set. Nothing is stored.
void SequenzaDisegna(RecordDocumento& document, RecordModulo& module, RecordInput& record);
