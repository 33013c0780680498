// The analysis commands of the "&Analisi" menu that run the mesh and the thermal analysis: each
// asks its value, checks the input groups it needs, runs, keeps the analysis bits in step with
// what is current and asks for the drawings of its result.
#pragma once

#include <cstdint>

struct MenuNode;
struct CommandResult;

// Command codes.
inline constexpr int32_t kCommandMesh = 21;
inline constexpr int32_t kCommandThermal = 22;
inline constexpr int32_t kCommandStatic = 23;
inline constexpr int32_t kCommandShear = 25;

// The masks and checks the commands start with: the element-size and exposure-time masks and the
// data check of the input groups, unless replaced.
struct AnalysisInputRoutines {
    void (*inputMesh)(int32_t& ok);     // the element size; ok 0 when cancelled
    void (*inputExposure)(int32_t& ok); // the exposure time; ok 0 when cancelled
    // Checks an input group (1 components, 2 mesh, 3 thermal ...) and shows what it found; errors
    // 1 when it found an error.
    void (*checkGroup)(const int32_t& group, int32_t& errors);
    void (*inputAxialForces)(int32_t& ok); // the axial forces of the Mx-My domains; ok 0 when cancelled
};
// Installs the routines and returns the previous ones.
AnalysisInputRoutines SetAnalysisInputRoutines(const AnalysisInputRoutines& routines);

// "Definizione Mesh", "Analisi termica", "Analisi statica" and "Verifica a taglio".
void EseguiMesh(MenuNode& node, CommandResult& result);
void EseguiAnalisiTermica(MenuNode& node, CommandResult& result);
void EseguiAnalisiStatica(MenuNode& node, CommandResult& result);
void EseguiVerificaTaglio(MenuNode& node, CommandResult& result);

// Puts the commands into the analysis dispatcher.
void InstallAnalysisCommands();
