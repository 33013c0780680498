// What the analysis commands ask and check before they run.
#include "analysis/engine/calc/analysis_inputs.h"

#include "analysis/engine/calc/analysis_commands.h"
#include "analysis/engine/calc/analysis_state.h"
#include "analysis/engine/masks/data_check.h"
#include "analysis/engine/masks/thermal_option_masks.h"
#include "analysis/engine/store/project_record.h"

// The check runs first, and the grid is then copied from the document block whatever errors holds,
// so callers must test errors before using the frame.
void CheckAnalysisGroup(const int32_t& group, int32_t& errors) {
    ControlloDati(group, errors);
    if (group != kCheckMesh) return;
    const RecordDOC& doc = DOC();
    MeshFrame& frame = Analysis().frame;
    frame.nx = doc.meshColumns;
    frame.ny = doc.meshRows;
    frame.x0 = doc.meshX0;
    frame.y0 = doc.meshY0;
    frame.dx = doc.meshSize[0];
    frame.dy = doc.meshSize[1];
    // The same element size as dx, in integer units: 0.01 m corresponds to 100 tenths of a
    // millimetre.
    frame.dxDmm = doc.meshStepX;
    frame.dyDmm = doc.meshStepY;
}

void InstallAnalysisInputs() {
    SetAnalysisInputRoutines({&InputMESH, &InputREI, &CheckAnalysisGroup});
}
