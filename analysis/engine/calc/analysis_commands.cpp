#include "analysis/engine/calc/analysis_commands.h"

#include <initializer_list>
#include <utility>
#include <vector>

#include "analysis/engine/calc/section_mesh.h"
#include "analysis/engine/calc/shear_verification.h"
#include "analysis/engine/calc/static_analysis.h"
#include "analysis/engine/calc/thermal_analysis.h"
#include "analysis/engine/masks/action_masks.h"
#include "analysis/engine/masks/data_check.h"
#include "analysis/engine/masks/thermal_option_masks.h"
#include "analysis/engine/store/command_dispatch.h"
#include "analysis/engine/store/file_primitives.h"
#include "analysis/engine/store/project_record.h"
#include "analysis/engine/store/texts.h"

namespace {

AnalysisInputRoutines g_inputs{&InputMESH, &InputREI, &ControlloDati, &InputNZDOMI};

// Drawings of the results.
constexpr int32_t kDrawingSection = 101;
constexpr int32_t kDrawingMesh = 102;
constexpr int32_t kDrawingTemperatureColours = 103;
constexpr int32_t kDrawingTemperatureNumbers = 104;
constexpr int32_t kDrawingDomains2D = 105;
constexpr int32_t kDrawingDomain3D = 106;
constexpr int32_t kDrawingShear = 107;
constexpr int32_t kDrawingDomainNMx = 108;
constexpr int32_t kDrawingDomainNMy = 109;

constexpr int32_t kDomainTypeLevels2D = 6;

// Asks a value through an input routine; false when the routine is missing or cancelled.
bool Ask(void (*routine)(int32_t&)) {
    if (!routine) {
        MessageBoxIds(kTextFunctionDisabled, 2);
        return false;
    }
    int32_t ok = 0;
    routine(ok);
    return ok != 0;
}

// True when the groups check without errors, in order, stopping at the first that fails.
bool GroupsClean(std::initializer_list<int32_t> groups) {
    if (!g_inputs.checkGroup) {
        MessageBoxIds(kTextFunctionDisabled, 2);
        return false;
    }
    for (const int32_t group : groups) {
        int32_t errors = 0;
        g_inputs.checkGroup(group, errors);
        if (errors != 0) return false;
    }
    return true;
}

// The output file ends where the command left it.
void EndOutput() {
    const EngineFile output = GV().outputFile;
    if (output != 0) TruncateFile(output, 0);
}

} // namespace

AnalysisInputRoutines SetAnalysisInputRoutines(const AnalysisInputRoutines& routines) {
    const AnalysisInputRoutines previous = g_inputs;
    g_inputs = routines;
    return previous;
}

namespace {

// Of what the mesh and the thermal analysis change, the document file holds only the values their
// masks ask for (the element sizes, the exposure time): the mesh, the temperatures and every later
// result (and the analysis bits that say which are there) are made again after an open. So when
// those values are the ones the command started with, a saved project stays saved, whether the
// project held a mesh or results before (as after a save) or none (as after an open).
class StoredValuesWatch {
  public:
    StoredValuesWatch(RecordDOC& doc, std::initializer_list<const double*> values)
        : doc_(doc), savedBefore_(doc.savedFlag) {
        for (const double* value : values)
            values_.push_back({value, *value});
    }
    ~StoredValuesWatch() {
        for (const auto& [value, before] : values_)
            if (*value != before) return;
        doc_.savedFlag = savedBefore_;
    }
    StoredValuesWatch(const StoredValuesWatch&) = delete;
    StoredValuesWatch& operator=(const StoredValuesWatch&) = delete;

  private:
    RecordDOC& doc_;
    const int32_t savedBefore_;
    std::vector<std::pair<const double*, double>> values_;
};

} // namespace

void EseguiMesh(MenuNode&, CommandResult& result) {
    RecordDOC& doc = DOC();
    const StoredValuesWatch watch(doc, {&doc.meshSize[0], &doc.meshSize[1]});
    if (!Ask(g_inputs.inputMesh)) return;
    doc.analysisBits = 0;
    doc.savedFlag = 0;
    if (!GroupsClean({kCheckComponents, kCheckMesh})) return;
    int32_t errors = 0;
    MeshIFG(errors);
    if (errors != 0) return;
    doc.analysisBits = kAnalysisMesh;
    ShowCadDrawings(result, kDrawingSection, kDrawingMesh);
    EndOutput();
}

void EseguiAnalisiTermica(MenuNode&, CommandResult& result) {
    RecordDOC& doc = DOC();
    const StoredValuesWatch watch(doc, {&doc.exposureTime});
    if (!Ask(g_inputs.inputExposure)) return;
    // The mesh stays valid; every later result is stale from here on.
    doc.analysisBits = kAnalysisMesh;
    doc.savedFlag = 0;
    if (!GroupsClean({kCheckThermal})) return;
    int32_t errors = 0;
    AnalisiTermica(errors);
    if (errors != 0) return;
    doc.analysisBits = kAnalysisMesh | kAnalysisThermal;
    ShowCadDrawings(result, kDrawingTemperatureColours, kDrawingTemperatureNumbers);
    EndOutput();
}

void EseguiAnalisiStatica(MenuNode&, CommandResult& result) {
    RecordDOC& doc = DOC();
    if (doc.domainType == kDomainTypeLevels2D && !Ask(g_inputs.inputAxialForces)) return;
    doc.analysisBits &= ~kAnalysisDomains;
    doc.savedFlag = 0;
    if (!GroupsClean({kCheckComponents, kCheckThermal, kCheckStatic})) return;
    int32_t errors = 0;
    CalcoloDominiSLU(errors);
    if (errors != 0) return;
    doc.analysisBits |= kAnalysisDomains;
    switch (doc.domainType) {
    case 4:
        ShowCadDrawings(result, kDrawingTemperatureColours, kDrawingDomainNMx);
        break;
    case 5:
        ShowCadDrawings(result, kDrawingTemperatureColours, kDrawingDomainNMy);
        break;
    case 6:
        ShowCadDrawings(result, kDrawingTemperatureColours, kDrawingDomains2D);
        break;
    case 7:
        ShowCadDrawings(result, kDrawingDomains2D, kDrawingDomain3D);
        break;
    default:
        break;
    }
    EndOutput();
}

void EseguiVerificaTaglio(MenuNode&, CommandResult& result) {
    RecordDOC& doc = DOC();
    doc.analysisBits &= ~kAnalysisShear;
    doc.savedFlag = 0;
    if (!GroupsClean({kCheckComponents, kCheckThermal, kCheckStatic, kCheckShear})) return;
    int32_t status = 0;
    VerificaTaglio(status);
    if (status != 0) return;
    doc.analysisBits |= kAnalysisShear;
    ShowCadDrawings(result, kDrawingShear, 0);
    EndOutput();
}

void InstallAnalysisCommands() {
    SetEseguiRoutine(kCommandMesh, &EseguiMesh);
    SetEseguiRoutine(kCommandThermal, &EseguiAnalisiTermica);
    SetEseguiRoutine(kCommandStatic, &EseguiAnalisiStatica);
    SetEseguiRoutine(kCommandShear, &EseguiVerificaTaglio);
    InstallShearRoutines();
}
