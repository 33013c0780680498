#include "cad/engine/commands/selection_accept.h"

void SelectListObject_Insert(const RecordInput&, int32_t, int32_t& verdict) {
    verdict = 0;
}

void SelectListObject_Modify(RecordModulo&, int32_t, const RecordInput&, int32_t, int32_t& verdict) {
    verdict = 0;
}

void SelectListTestPianoXY(RecordModulo&, int32_t&, const RecordInput&) {}
void SelectListTestAttacca(RecordModulo&, const RecordInput&, int32_t&, int32_t) {}
void SelectListTestRaccordo(const RecordInput&, int32_t, int32_t&) {}
void SelectListTestEsplodi(RecordModulo&, int32_t, int32_t, int32_t&) {}
void SelectListTestCambia(RecordModulo&, const RecordInput&, int32_t&) {}
