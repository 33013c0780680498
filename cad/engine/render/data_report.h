// Reports of document data that a drawer cannot use (a line type 0, a zero text height): such a
// value comes from a file, not from a fault of the program, so the object is skipped and the
// problem is reported once per kind rather than on every repaint, and never through the fatal
// path.
#pragma once

#include <cstdint>

// Called once per tag with the tag (the routine's name, or the name with a suffix).
using RenderDataReportHook = void (*)(const char* tag);
// Installs the report routine and returns the one before; nullptr brings back the default, which
// writes one line to the standard error stream.
RenderDataReportHook SetRenderDataReportHook(RenderDataReportHook hook);
// Reports tag the first time it is seen in this run; later calls with the same tag only count.
void ReportDatoInutilizzabile(const char* tag);
// How many times the tag was met (reported or not), for tests and diagnostics.
int32_t ContaDatoInutilizzabile(const char* tag);
// Forgets the tags seen (tests).
void AzzeraDatiInutilizzabili();
