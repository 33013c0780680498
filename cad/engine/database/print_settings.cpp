#include "cad/engine/database/print_settings.h"

#include <cstring>

PrintSettingsBlock LoadPrintSettings(const RecordModulo& module) {
    PrintSettingsBlock settings;
    std::memcpy(&settings, module.stampa, sizeof settings);
    return settings;
}

void StorePrintSettings(RecordModulo& module, const PrintSettingsBlock& settings) {
    std::memcpy(module.stampa, &settings, sizeof settings);
}
