// PXR's end on a fatal engine error, the same way the drawing program ends: the box once, what the
// C streams hold flushed, then _Exit, so that no exit handler or static destructor runs while
// windows may still be alive.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "analysis/services/engine_callbacks.h"
#include "platform/core/fatal.h"

namespace {

bool g_reporting = false;

[[noreturn]] void ShowOnceAndEnd(std::string_view routine) {
    if (!g_reporting) {
        g_reporting = true;
        const std::string name(routine);
        DOCMessageBox(0, name.c_str(), "PXR", kMbOk | kMbIconExclamation);
    }
    std::fflush(nullptr);
    std::_Exit(1);
}

} // namespace

void pxr::shell::InstallFatalErrorExit() {
    platform::SetFatalErrorHandler(&ShowOnceAndEnd);
}
