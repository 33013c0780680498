/*
 * Ends the process on an engine fatal error, after one message box.
 */
#include "cad/services/fatal_exit.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/core/fatal.h"
#include "platform/core/message_box.h"

namespace {

bool g_reporting = false;

[[noreturn]] void ShowOnceAndEnd(std::string_view routine) {
    if (!g_reporting) {
        // Set before the box opens, so a nested report skips straight to the exit.
        g_reporting = true;
        const std::string name(routine);
        platform::ShowMessageBox(
            {name, "Torvelimax", platform::MessageButtons::Ok, platform::MessageIcon::None, nullptr});
    }
    // _Exit does not flush open streams, so it is done here.
    std::fflush(nullptr);
    std::_Exit(1);
}

} // namespace

void InstallCADFatalErrorExit() { platform::SetFatalErrorHandler(&ShowOnceAndEnd); }
