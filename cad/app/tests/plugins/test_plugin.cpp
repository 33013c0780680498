// A small exchange plug-in for the host's tests, built in several variants by compile
// definitions: TEST_PLUGIN_NAME names it; TEST_PLUGIN_TWO_PAIRS gives a filter of two pairs;
// TEST_PLUGIN_THROWS makes its import throw after opening a progress bar; TEST_PLUGIN_NO_IMPORT
// leaves out a required entry; TEST_PLUGIN_FLAGS adds the optional entries with the capabilities
// 1, 15 and 115201. Its conversion copies the source and records the import parameters in the
// target's first line.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "platform/core/window_link.h"

#define PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
void* g_window = nullptr;
double g_scale = 1.0;
int g_flags = 0;

int Copy(const char* source, const char* target) {
    std::ifstream in(source, std::ios::binary);
    if (!in) return 1;
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    if (!out) return 2;
    out << in.rdbuf();
    return 0;
}
} // namespace

PLUGIN_EXPORT void PLX24_QueryStrings(const char** name, const char** filter, const char** extension) {
    *name = TEST_PLUGIN_NAME;
#ifdef TEST_PLUGIN_TWO_PAIRS
    *filter = "Test files (*.tst)\0*.tst\0Other files (*.oth)\0*.oth\0";
#else
    *filter = "Test files (*.tst)\0*.tst\0";
#endif
    *extension = "tst";
}

PLUGIN_EXPORT int PLX24_Export(const char* source, const char* target) {
    return Copy(source, target);
}

#ifndef TEST_PLUGIN_NO_IMPORT
PLUGIN_EXPORT int PLX24_Import(const char* source, const char* target) {
    platform::SendWindowMessage(g_window, 1027, 0, 100);
    platform::SendWindowMessage(g_window, 1027, 1, 50);
#ifdef TEST_PLUGIN_THROWS
    throw std::runtime_error("conversion failed");
#endif
    const int result = Copy(source, target);
    if (result == 0) {
        std::ofstream out(std::string(target) + ".parameters");
        out << g_scale << ' ' << g_flags;
    }
    return result;
}
#endif

#ifdef TEST_PLUGIN_FLAGS
PLUGIN_EXPORT void PLX24_QueryFlags(int* a, int* b, int* c) {
    *a = 1;
    *b = 15;
    *c = 115201;
}

PLUGIN_EXPORT int PLX24_SetImportParameter(double scale, int flags) {
    g_scale = scale;
    g_flags = flags;
    return flags;
}
#endif

PLUGIN_EXPORT void* PLX24_SetMsgWindow(void* window) {
    g_window = window;
    return window;
}
