// The program-wide fatal-error hook. Engine routines that meet an impossible state report their
// own name here; the program decides what happens next (message box and exit in the programs,
// a recorded report in tests).
#pragma once

#include <string_view>

namespace platform {

// Receives the name of the failing routine. A handler that returns lets the reporting routine
// return to its caller with its outputs as documented for that routine.
using FatalErrorHandler = void (*)(std::string_view routine);

// Installs a handler and returns the previous one. nullptr restores the default handler, which
// writes the name to stderr and aborts.
FatalErrorHandler SetFatalErrorHandler(FatalErrorHandler handler);

// Passes the routine name to the installed handler.
void ReportFatalError(std::string_view routine);

} // namespace platform
