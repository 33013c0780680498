// The progress window of the long calculations (mesh, thermal analysis, domains), which the
// shell shows and the engine drives. The program installs its window behind the hook; without
// one nothing is shown and the calculation is never cancelled.
#pragma once

#include <cstdint>

// code 0 opens the window titled text without, 1 with a cancel button; 2 sets the bar to position
// (percent) and the text line to text and returns in cancel 1 once the user cancelled; 3 closes
// the window. text is NUL-terminated ANSI (Windows-1252).
void EngineProgress(const char* text, int32_t& position, int32_t& code, int32_t& cancel);

namespace pxr::shell {

using ProgressHook = void (*)(const char* text, int32_t& position, int32_t& code, int32_t& cancel);
// Installs the window (nullptr: none) and returns the previous one.
ProgressHook SetProgressHook(ProgressHook hook);

} // namespace pxr::shell
