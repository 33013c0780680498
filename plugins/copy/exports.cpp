// The exports of Torvelimax_CXF, bound by name by the host. Import and export are the same copy.
#include "plugins/copy/copy_file.h"

#define PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))

PLUGIN_EXPORT void PLX24_QueryStrings(const char** name, const char** filter, const char** extension) {
    if (name) *name = kCopyPluginName;
    if (filter) *filter = kCopyPluginFilter;
    if (extension) *extension = kCopyPluginExtension;
}

PLUGIN_EXPORT int PLX24_Import(const char* source, const char* target) {
    try {
        return CopyExchangeFile(source, target);
    } catch (...) {
        return 4;
    }
}

PLUGIN_EXPORT int PLX24_Export(const char* source, const char* target) {
    return PLX24_Import(source, target);
}
