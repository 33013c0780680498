/*
 * Runs the separate record checks over a module or a whole document and merges what they reset
 * into one set of bits. RecordReadCheck hooks the same check into the engine's module reading: its
 * constructor installs CheckReadModule, which adds each module's bits to a variable that reset()
 * reads, and its destructor puts the previous handler back.
 */
#include "cad/shell/record_read_check.h"

#include "cad/engine/database/box.h"
#include "cad/engine/database/document_record.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/use_counters.h"
#include "cad/shell/module_record_check.h"
#include "cad/shell/style_record_check.h"
#include "cad/shell/variable_record_check.h"

namespace {

// The settings the modules checked since the last RecordReadCheck began have reset.
int32_t g_nReadCheckReset = 0;

void CheckReadModule(RecordModulo& module) {
    g_nReadCheckReset |= ResetDamagedRecords(module);
}

} // namespace

int32_t ResetDamagedRecords(RecordModulo& module) {
    int32_t reset = ResetDamagedStyleRecords(module);
    const int32_t variables = ResetDamagedVariables(module);
    // The variable check reports bits of its own, which are translated here; both can be set at
    // once.
    if (variables & kVariabiliValoriRipristinati) reset |= kImpostazioneValoriVariabili;
    if (variables & kVariabiliVociRipristinate) reset |= kImpostazioneVariabili;
    if (ResetDamagedViewSettings(module)) reset |= kImpostazioneModulo;
    if (ResetDamagedPrintSettings(module)) reset |= kImpostazioneModulo;
    if (ResetDamagedLayers(module)) reset |= kImpostazioneLayer;
    return reset;
}

int32_t ResetDamagedRecords(RecordDocumento& document) {
    int32_t reset = 0;
    for (Box& modules : document.moduli) {
        for (int32_t pos = 1; pos <= modules.count; ++pos) {
            RecordModulo* module = reinterpret_cast<ElementModulo*>(BoxElementAt(modules, pos))->modulo;
            if (module) reset |= ResetDamagedRecords(*module);
        }
    }
    return reset;
}

RecordReadCheck::RecordReadCheck() : previous_(SetModuleReadCheckHandler(&CheckReadModule)) {
    // The bits are shared by all instances, so a second check started inside another would wipe
    // what the first has gathered.
    g_nReadCheckReset = 0;
}

RecordReadCheck::~RecordReadCheck() {
    SetModuleReadCheckHandler(previous_);
}

int32_t RecordReadCheck::reset() const {
    return g_nReadCheckReset;
}
