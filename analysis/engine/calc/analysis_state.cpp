/*
 * Keeps one AnalysisState, built on the first call and shared by reference.
 */
#include "analysis/engine/calc/analysis_state.h"

AnalysisState& Analysis() {
    static AnalysisState state;
    return state;
}
