// The words of the command's input record that the editing-mode drawing reads besides the
// command code, selection list, node table and step: the selection filter, the draw switch and
// the single-pick switch of node picking. They sit in the record's reserved tail, which the
// commands leave zero (filter off, objects drawn, every node under the pick box picked).
#pragma once

#include <cstdint>

#include "cad/engine/geometry/input_record_layout.h"

// 1: drawing transformed takes only the entries flagged exactly 2.
inline int32_t FiltroSelezioneSK(const RecordInput& r) {
    return r.riservatoFinale[0];
}
inline void SetFiltroSelezioneSK(RecordInput& r, int32_t value) {
    r.riservatoFinale[0] = value;
}
// 4: drawing transformed applies the transform but draws nothing.
inline int32_t InterruttoreDisegnoSK(const RecordInput& r) {
    return r.riservatoFinale[1];
}
inline void SetInterruttoreDisegnoSK(RecordInput& r, int32_t value) {
    r.riservatoFinale[1] = value;
}
// 1: node picking stops at the first node inside the pick box and ends the pass.
inline int32_t SceltaSingolaSK(const RecordInput& r) {
    return r.riservatoFinale[2];
}
inline void SetSceltaSingolaSK(RecordInput& r, int32_t value) {
    r.riservatoFinale[2] = value;
}
