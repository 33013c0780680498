/*
 * Redirects fatal-error reports to the innermost living recorder. Recorders form a stack through
 * outer_, so they must be destroyed in the reverse order of their construction.
 */
#include "testsupport/fatal_recorder.h"

#include <cstdlib>

namespace testsupport {
namespace {
FatalErrorRecorder* g_active = nullptr;
}

FatalErrorRecorder::FatalErrorRecorder()
    : previous_(platform::SetFatalErrorHandler(&FatalErrorRecorder::Record)), outer_(g_active) {
    g_active = this;
}

FatalErrorRecorder::~FatalErrorRecorder() {
    g_active = outer_;
    platform::SetFatalErrorHandler(previous_);
}

void FatalErrorRecorder::Record(std::string_view routine) {
    if (g_active) g_active->names_.emplace_back(routine);
}

std::string TestDataPath(const std::string& relative) {
    // SUITE_TESTDATA, when set, wins over the folder built into the program.
    const char* root = std::getenv("SUITE_TESTDATA");
    std::string base = root ? root : SUITE_TESTDATA_DIR;
    return base + "/" + relative;
}

} // namespace testsupport
