// The exports of Torvelimax_DXF, bound by name by the host. Every exception stops here: the host
// takes result 4 as a failed plug-in.
#include "plugins/dxf/plugin_entry.h"

#define PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))

PLUGIN_EXPORT void PLX24_QueryStrings(const char** name, const char** filter, const char** extension) {
    DxfQueryStrings(name, filter, extension);
}

PLUGIN_EXPORT void PLX24_QueryFlags(int* a, int* b, int* c) {
    DxfQueryFlags(a, b, c);
}

PLUGIN_EXPORT int PLX24_Export(const char* exchangePath, const char* dxfPath) {
    try {
        return DxfExport(exchangePath, dxfPath);
    } catch (...) {
        return 4;
    }
}

PLUGIN_EXPORT int PLX24_Import(const char* dxfPath, const char* exchangePath) {
    try {
        return DxfImport(dxfPath, exchangePath);
    } catch (...) {
        return 4;
    }
}

PLUGIN_EXPORT void PLX24_SetChangeFileGIF() {}

PLUGIN_EXPORT void* PLX24_SetMsgWindow(void* window) {
    return DxfSetMessageWindow(window);
}

PLUGIN_EXPORT int PLX24_SetImportParameter(double scale, int flags) {
    return DxfSetImportParameter(scale, flags);
}
