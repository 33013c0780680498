// The input masks and the data check the mesh and thermal analysis commands start with: the mesh
// size, the exposure time and the check of a group, which for the mesh group also hands the mesh
// grid it computed to the analysis.
#pragma once

#include <cstdint>

// The check of a group (ControlloDati); after the mesh group the grid frame of the analysis holds
// the grid of the document block.
void CheckAnalysisGroup(const int32_t& group, int32_t& errors);

// Installs the mesh-size and exposure-time masks and CheckAnalysisGroup for the analysis commands.
void InstallAnalysisInputs();
