/*
 * Passes each progress call to the one installed hook, or answers it here when there is none.
 */
#include "analysis/services/progress_callback.h"

#include <utility>

namespace {

pxr::shell::ProgressHook g_progress = nullptr;

} // namespace

void EngineProgress(const char* text, int32_t& position, int32_t& code, int32_t& cancel) {
    if (g_progress) {
        g_progress(text, position, code, cancel);
        return;
    }
    // Overwrites whatever cancel held before the call.
    if (code == 2) cancel = 0;
}

namespace pxr::shell {

ProgressHook SetProgressHook(ProgressHook hook) {
    return std::exchange(g_progress, hook);
}

} // namespace pxr::shell
