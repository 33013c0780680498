/*
 * Checks, in child processes, that a fatal report shows one box and ends the process with exit
 * code 1 without handing control back. The box handlers print to stderr, and patterns anchored at
 * both ends match all of that output, so a second box or a return would show up as extra text.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "cad/services/engine_services.h"
#include "cad/services/fatal_exit.h"
#include "platform/core/message_box.h"

namespace fatal_exit_test {

namespace {

int32_t PrintBox(const platform::MessageBoxRequest& r) {
    // The lengths are passed because the title and text are views, which need not end with a NUL.
    std::fprintf(stderr, "[%.*s|%.*s|%d]", static_cast<int>(r.title.size()), r.title.data(),
                 static_cast<int>(r.text.size()), r.text.data(), static_cast<int>(r.icon));
    return platform::kMessageOk;
}

// A report made while the box is open, as a repaint re-entering the engine would.
int32_t ReenteringBox(const platform::MessageBoxRequest& r) {
    PrintBox(r);
    CADFatalError("DrawAgain", 9);
    std::fprintf(stderr, "returned into the engine");
    return platform::kMessageOk;
}

TEST(CADFatalExitDeathTest, ShowsTheRoutineOnceAndEndsWithoutReturning) {
    EXPECT_EXIT(
        {
            platform::SetMessageBoxHandler(&PrintBox);
            InstallCADFatalErrorExit();
            CADFatalError("BoxElementInsXYZ", 13);
            std::fprintf(stderr, "returned into the engine");
        },
        ::testing::ExitedWithCode(1), "^\\[Torvelimax\\|BoxElementIns\\|0\\]$");
}

TEST(CADFatalExitDeathTest, AReportDuringTheBoxEndsAtOnce) {
    // The handler reports "DrawAgain" while the first box is open; the expected output holds only
    // the first box, so the nested report must end the process silently.
    EXPECT_EXIT(
        {
            platform::SetMessageBoxHandler(&ReenteringBox);
            InstallCADFatalErrorExit();
            CADFatalError("StileLinea", 10);
        },
        ::testing::ExitedWithCode(1), "^\\[Torvelimax\\|StileLinea\\|0\\]$");
}

// Buffered output is flushed, but no exit handler runs: the program ends at once.
TEST(CADFatalExitDeathTest, FlushesBufferedOutputAndRunsNoExitHandler) {
    // Full buffering holds "[kept]" back until something flushes it, so its appearance proves the
    // flush. The buffer is static because stderr still uses it while the process ends.
    EXPECT_EXIT(
        {
            static char buffer[256];
            std::setvbuf(stderr, buffer, _IOFBF, sizeof buffer);
            std::atexit([] { std::fprintf(stderr, "[exit handler]"); });
            std::fprintf(stderr, "[kept]");
            platform::SetMessageBoxHandler(&PrintBox);
            InstallCADFatalErrorExit();
            CADFatalError("StileLinea", 10);
        },
        ::testing::ExitedWithCode(1), "^\\[kept\\]\\[Torvelimax\\|StileLinea\\|0\\]$");
}

} // namespace

} // namespace fatal_exit_test
