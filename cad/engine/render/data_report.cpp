/*
 * Counts unusable document values by tag and hands a tag to the installed hook, or to standard
 * error without one, when its count leaves zero. Clearing the counts lets tags report afresh.
 */
#include "cad/engine/render/data_report.h"

#include <cstdio>
#include <map>
#include <string>

namespace {

void WriteToStandardError(const char* tag) {
    std::fprintf(stderr, "Drawing data not usable, objects skipped: %s\n", tag);
}

RenderDataReportHook g_hook = nullptr;

std::map<std::string, int32_t>& Seen() {
    static std::map<std::string, int32_t> seen;
    return seen;
}

} // namespace

RenderDataReportHook SetRenderDataReportHook(RenderDataReportHook hook) {
    const RenderDataReportHook previous = g_hook;
    g_hook = hook;
    return previous;
}

void ReportDatoInutilizzabile(const char* tag) {
    int32_t& count = Seen()[tag];
    // Counted before the call, so a hook that reports the same tag returns here.
    if (count++ > 0) return;
    (g_hook ? g_hook : WriteToStandardError)(tag);
}

int32_t ContaDatoInutilizzabile(const char* tag) {
    const auto it = Seen().find(tag);
    return it == Seen().end() ? 0 : it->second;
}

void AzzeraDatiInutilizzabili() {
    Seen().clear();
}
