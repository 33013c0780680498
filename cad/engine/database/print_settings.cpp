/*
 * Builds the default print settings and copies the block whole between a module's print state and
 * a typed struct.
 */
#include "cad/engine/database/print_settings.h"

#include <cstring>

PrintSettingsBlock NewPrintSettings() {
    // The braces zero every field first, so both modes start as not set yet.
    PrintSettingsBlock settings{};
    settings.fixedScale = 1.0;
    settings.backgroundColour = 0x00FFFFFF;
    settings.switchC = settings.switchS = settings.switchZ = 1;
    settings.fitRatio = 1.0;
    settings.printScale = 1.0;
    return settings;
}

PrintSettingsBlock LoadPrintSettings(const RecordModulo& module) {
    PrintSettingsBlock settings;
    std::memcpy(&settings, module.stampa, sizeof settings);
    return settings;
}

void StorePrintSettings(RecordModulo& module, const PrintSettingsBlock& settings) {
    std::memcpy(module.stampa, &settings, sizeof settings);
}
