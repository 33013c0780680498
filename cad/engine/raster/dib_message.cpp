/*
 * Holds one decode message in a fixed buffer shared by all callers, with a flag that ranks it as
 * error or warning.
 */
#include "cad/engine/raster/dib_message.h"

#include <cstdio>
#include <cstring>

namespace {

// One picture is decoded at a time, on the user-interface thread.
char g_message[256];
bool g_error = false;

} // namespace

const char* DIBDecodeMessage() { return g_message; }

void DIBClearDecodeMessage() {
    g_message[0] = 0;
    g_error = false;
}

void DIBKeepDecodeMessage(bool error, const char* module, const char* format, va_list args) {
    if (g_error || (!error && g_message[0] != 0)) return;
    int at = 0;
    if (module && module[0] != 0) at = std::snprintf(g_message, sizeof g_message, "%s: ", module);
    if (at < 0) at = 0;
    // snprintf returns the length it wanted, not what fitted, so a long module name can push at
    // beyond the buffer; the formatted part is then left out and the cut prefix stays.
    if (at < static_cast<int>(sizeof g_message) - 1)
        std::vsnprintf(g_message + at, sizeof g_message - static_cast<size_t>(at), format ? format : "", args);
    g_error = error;
}

void DIBKeepDecodeText(bool error, const char* text) {
    if (g_error || (!error && g_message[0] != 0)) return;
    std::snprintf(g_message, sizeof g_message, "%s", text ? text : "");
    g_error = error;
}
