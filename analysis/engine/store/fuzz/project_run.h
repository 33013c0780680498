// What a user goes on with once a project opened, for the document fuzzer and the replay of its
// inputs: each item of the analysis menu the menu shows enabled (the mesh, the thermal, static and
// shear analyses, then the views of the data and of the results), with every value the commands
// ask taken as it stands, the sizes made small enough for a run to stay short, and the drawings
// each command asks for written as the CAD program would be given them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "analysis/engine/calc/analysis_commands.h"
#include "analysis/engine/calc/thermal_analysis.h"
#include "analysis/engine/masks/data_check.h"
#include "analysis/engine/masks/input_masks.h"
#include "analysis/engine/output/drawing_export.h"
#include "analysis/engine/output/report_writer.h"
#include "analysis/engine/store/command_dispatch.h"
#include "analysis/engine/store/component_records.h"
#include "analysis/engine/store/file_primitives.h"
#include "analysis/engine/store/project_record.h"
#include "analysis/engine/store/section_point.h"
#include "analysis/engine/store/value_range.h"

namespace pxrfuzz {

inline std::string& DrawingPath() {
    static std::string path;
    return path;
}

inline void AcceptValue(int32_t& ok) {
    ok = 1;
}

inline void DrawFiles(CommandResult& result, const int32_t& first, const int32_t& second) {
    for (const int32_t code : {first, second})
        if (code != 0) CadFileDrawing(code, DrawingPath().c_str());
    result.refresh = 0;
}

// The opening's check, the analysis commands and the views, and the drawings written into folder.
inline void InstallProjectRun(const std::string& folder) {
    InstallComponentAndMaterialMasks();
    InstallAnalysisCommands();
    InstallReportCommands();
    SetAnalysisInputRoutines({&AcceptValue, &AcceptValue, &ControlloDati, &AcceptValue});
    SetDrawingRequestRoutine(&DrawFiles);
    DrawingPath() = folder + "/drawing.TXT";
}

// Element sizes no smaller than a twentieth of the sections' extent, an exposure of at most ten
// minutes and two thousand time steps, and the coarsest domains, so that the runs stay a few
// thousand elements and steps.
inline void KeepRunsShort() {
    RecordDOC& doc = DOC();
    double xmin = 1e300, xmax = -1e300, ymin = 1e300, ymax = -1e300;
    auto record = std::make_unique<SezGeoRecord>();
    for (int32_t s = 1; s <= kSectionCount; ++s) {
        int32_t code = 0, present = 0;
        GetCodeGGEO(s, code);
        LoadSezGeo(*record, code, present);
        const int32_t n = std::min<int32_t>(record->element.vertexCount, 162);
        if (present == 0 || n < 1) continue;
        for (int32_t v = 0; v < n; ++v) {
            double x = 0, y = 0;
            std::memcpy(&x, &record->element.vertices[v][0], 8);
            std::memcpy(&y, &record->element.vertices[v][1], 8);
            if (!IsKeptReal(x) || !IsKeptReal(y)) continue;
            xmin = std::min(xmin, x);
            xmax = std::max(xmax, x);
            ymin = std::min(ymin, y);
            ymax = std::max(ymax, y);
        }
    }
    const double extent = xmax > xmin && ymax > ymin ? std::max(xmax - xmin, ymax - ymin) : 1.0;
    for (double& size : doc.meshSize)
        if (IsKeptReal(size) && size > 0) size = std::max(size, extent / 20);
    // At most two thousand time steps, whose length the tables of the materials set.
    auto sections = std::make_unique<SezGeoRecord[]>(kSectionCount);
    for (int32_t s = 1; s <= kSectionCount; ++s) {
        int32_t code = 0, present = 0;
        GetCodeGGEO(s, code);
        LoadSezGeo(sections[s - 1], code, present);
        if (present == 0) sections[s - 1].materialKind = 0;
    }
    const double step = ThermalTimeStep(sections.get(), doc.meshSize[0], doc.meshSize[1]);
    const double longest = IsKeptReal(step) && step > 0 ? std::min(600.0, 2000 * step) : 600.0;
    if (IsKeptReal(doc.exposureTime) && doc.exposureTime > longest) doc.exposureTime = longest;
    if (doc.domainPrecision > 1) doc.domainPrecision = 1;
}

// Runs the item command of the analysis menu as the shell does when the user chooses it: only when
// the menu shows it enabled, with output as its output file.
inline void RunMenuItem(int32_t command, const std::string& output) {
    MenuNode node{command, 0, 0, 0, 0};
    int32_t state = 0;
    GetInputState(node, state, kMenuAnalysis);
    if (state == 0) return;
    EngineFile file = 0;
    OpenFile(file, output.c_str(), kCreateAlways, kAccessReadWrite);
    if (file == 0) std::abort();
    CommandResult result{};
    result.outputFile = file;
    ClearReportWriteFailure();
    Esegui(node, result);
    GV().outputFile = 0;
    CloseFile(file, output.c_str(), 0);
}

// The whole run on the project loaded, its outputs in folder.
inline void RunOpenedProject(const std::string& folder) {
    KeepRunsShort();
    for (const int32_t command :
         {kCommandMesh, kCommandThermal, kCommandStatic, kCommandShear, 3, 4, 5, 6, 7})
        RunMenuItem(command, folder + "/report.txt");
}

} // namespace pxrfuzz
