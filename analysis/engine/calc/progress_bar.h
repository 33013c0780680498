// The progress of the long computations: each opens a window, reports its steps and closes it
// through one routine that turns a progress code into the window's text.
#pragma once

#include <cstdint>

// Progress codes: open, step and close of each computation.
inline constexpr int32_t kProgressMeshOpen = 101;
inline constexpr int32_t kProgressMeshStep = 102;
inline constexpr int32_t kProgressMeshClose = 103;
inline constexpr int32_t kProgressThermalOpen = 201;
inline constexpr int32_t kProgressThermalStep = 202;
inline constexpr int32_t kProgressThermalClose = 203;
inline constexpr int32_t kProgressDomainOpen = 301;
inline constexpr int32_t kProgressDomainStep = 302;
inline constexpr int32_t kProgressDomainClose = 303;

// Open codes create the window (with a cancel button when cancelButton is 1; position ignored);
// step codes set the bar to position (percent) and return the cancel flag in cancelled; close
// codes destroy the window. Any other code is fatal.
void ProgressBar(const int32_t& code, const int32_t& position, const int32_t& cancelButton,
                 int32_t& cancelled);

// The domain being computed and the number of domains, shown by the domain steps.
void SetProgressDomains(int32_t current, int32_t total);
