#include "cad/engine/commands/selection_list.h"

#include <cstring>

#include "cad/engine/database/engine_primitives.h"
#include "cad/services/engine_services.h"

namespace {

ServiziSelezioneLista g_servizi;

} // namespace

void SetServiziSelezioneLista(const ServiziSelezioneLista& services) {
    g_servizi = services;
}

int32_t SelectListTrova(const RecordInput& input, int32_t code) {
    for (int32_t i = 0; i < input.selCount; ++i)
        if (input.selList[i].codice == code) return i + 1;
    return 0;
}

ElementoSelezione& SelectListAggiungi(RecordInput& input, const ElementoSelezione& entry) {
    const int32_t needed = (input.selCount + 1) * static_cast<int32_t>(sizeof(ElementoSelezione));
    void* block = input.selList;
    ExpandMemoryDouble(block, input.selListBytes, needed);
    input.selList = static_cast<ElementoSelezione*>(block);
    ElementoSelezione& added = input.selList[input.selCount++];
    added = entry;
    return added;
}

void SelectListLibera(RecordInput& input) {
    if (input.selList) Deallocate(input.selList);
    input.selList = nullptr;
    input.selListBytes = input.selCount = 0;
}

void SelectList(RecordDocumento& document, RecordModulo& module, RecordInput& input, int32_t mode) {
    if (mode >= 0 && mode <= 2) return SelectListM(document, module, input, mode);
    if (mode == 3) return SelectListA(document, module, input, mode);
    CADFatalError("SelectList");
}

void SelectListM(RecordDocumento&, RecordModulo&, RecordInput& input, int32_t) {
    input.result = kSelNiente;
}

void SelectListA(RecordDocumento&, RecordModulo&, RecordInput& input, int32_t) {
    input.result = kSelCodiceNo;
}

void SelectListDraw(RecordDocumento&, RecordModulo&, RecordInput&, int32_t, int32_t) {}

void SelectList_Aggiorna(RecordModulo&, int32_t, RecordInput&, int32_t, int32_t& outcome) {
    outcome = 0;
}

void SelectListCheck(RecordModulo&, RecordInput&) {}

void SelectListCriterio(RecordDocumento&, RecordModulo&, RecordInput&, int32_t, int32_t, int32_t, int32_t) {}

void SelectListRicorda(RecordModulo&, const RecordInput&) {}

void SelectListDimentica(RecordModulo&) {}
