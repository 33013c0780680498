/*
 * Drives ProgressBar through the mesh, thermal and domain phases and compares what reaches the
 * window hook with a fixed list of codes, positions and texts. A ProgressRecorder holds that hook
 * for its lifetime and can answer a step with a cancel. The last test installs no recorder, which
 * stands for a run without a window.
 */
#include "analysis/engine/calc/progress_bar.h"

#include <gtest/gtest.h>

#include "progress_recorder.h"
#include "testsupport/fatal_recorder.h"

namespace progress_bar_test {

namespace {

TEST(ProgressBar, CodesBecomeWindowCallsWithTheirTexts) {
    calctest::ProgressRecorder progress;
    // Steps are counted across the phases: mesh 10 is the first, thermal 42 the second and domain
    // 58 the third, so the cancel arrives at the domain step.
    progress.cancelAtStep = 3;
    int32_t cancelled = -1;
    ProgressBar(kProgressMeshOpen, 55, 0, cancelled);
    ProgressBar(kProgressMeshStep, 10, 0, cancelled);
    EXPECT_EQ(cancelled, 0);
    ProgressBar(kProgressMeshClose, 0, 1, cancelled);
    ProgressBar(kProgressThermalOpen, 0, 1, cancelled);
    ProgressBar(kProgressThermalStep, 42, 1, cancelled);
    ProgressBar(kProgressThermalClose, 0, 1, cancelled);
    // Must precede the domain step, whose text pads both numbers to three places.
    SetProgressDomains(7, 12);
    ProgressBar(kProgressDomainOpen, 0, 1, cancelled);
    ProgressBar(kProgressDomainStep, 58, 1, cancelled);
    EXPECT_EQ(cancelled, 1);
    ProgressBar(kProgressDomainClose, 0, 1, cancelled);
    const std::vector<calctest::ProgressCall> expected = {
        {0, 0, "Mesh"},
        {2, 10, "Calcolo mesh"},
        {3, 0, ""},
        {1, 0, "Analisi termica"},
        {2, 42, "Calcolo temperatura"},
        {3, 0, ""},
        {1, 0, "Domini Nz,Mx,My"},
        {2, 58, "Calcolo dominio   7 di  12"},
        {3, 0, ""},
    };
    ASSERT_EQ(progress.calls.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(progress.calls[i].code, expected[i].code) << i;
        EXPECT_EQ(progress.calls[i].position, expected[i].position) << i;
        EXPECT_EQ(progress.calls[i].text, expected[i].text) << i;
    }
}

TEST(ProgressBar, UnknownCodeIsFatal) {
    testsupport::FatalErrorRecorder recorder;
    int32_t cancelled = 0;
    ProgressBar(104, 0, 0, cancelled);
    EXPECT_EQ(recorder.last(), "ProgressBar");
}

TEST(ProgressBar, WithoutAWindowNothingIsEverCancelled) {
    // Starts at 1 so that the 0 expected below has to be written by the call.
    int32_t cancelled = 1;
    ProgressBar(kProgressThermalStep, 50, 1, cancelled);
    EXPECT_EQ(cancelled, 0);
}

} // namespace

} // namespace progress_bar_test
