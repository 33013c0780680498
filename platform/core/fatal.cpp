/*
 * Routes fatal errors through one replaceable function pointer, which is never null because
 * installing nullptr selects the default.
 */
#include "platform/core/fatal.h"

#include <cstdio>
#include <cstdlib>

namespace platform {
namespace {

void DefaultHandler(std::string_view routine) {
    // The explicit length is needed because a string_view need not be null-terminated.
    std::fprintf(stderr, "fatal error in %.*s\n", static_cast<int>(routine.size()), routine.data());
    std::abort();
}

FatalErrorHandler g_handler = &DefaultHandler;

} // namespace

FatalErrorHandler SetFatalErrorHandler(FatalErrorHandler handler) {
    FatalErrorHandler previous = g_handler;
    g_handler = handler ? handler : &DefaultHandler;
    return previous;
}

void ReportFatalError(std::string_view routine) { g_handler(routine); }

} // namespace platform
