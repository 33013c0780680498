/*
 * Keeps the element under edit and its working states in process-wide variables and hands out
 * references, so all callers change the same data; the modes live in the document.
 */
#include "analysis/engine/masks/material_work.h"

#include "analysis/engine/store/component_records.h"
#include "analysis/engine/store/project_record.h"

namespace {

MaterialElement g_material{};
int32_t g_dataState = 0;
int32_t g_classChoice = 0;
int32_t g_sectionInput = 0;

} // namespace

int32_t& MaterialModeValue(MaterialMode mode) {
    return DOC().materialModes[mode];
}

MaterialElement& MatCorrente() {
    return g_material;
}
int32_t& MatStatoDati() {
    return g_dataState;
}
int32_t& MatSelClasse() {
    return g_classChoice;
}
int32_t& ModoInputSez() {
    return g_sectionInput;
}
