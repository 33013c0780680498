// Values of the project that the mesh and the thermal analysis share with the rest of the
// engine: the grid frame the mesh-size check computes, and the gas temperatures of the last
// thermal time step. Kept in one place so that the callers read them through one accessor.
#pragma once

#include <cstdint>

struct MeshFrame {
    int32_t nx = 0; // grid columns
    int32_t ny = 0; // grid rows
    double x0 = 0;  // lower-left corner (m), a multiple of dx
    double y0 = 0;
    double dx = 0; // element size (m)
    double dy = 0;
    int32_t dxDmm = 0; // element size in tenths of a millimetre
    int32_t dyDmm = 0;
};

struct AnalysisState {
    MeshFrame frame;
    double tempFuocoNominale = 0; // nominal gas temperature of the last time step (K)
    double tempFuoco = 0;         // real gas temperature of the hot faces (K)
};

AnalysisState& Analysis();
