/*
 * Turns a requested instruction set into a concrete one by asking the processor at run time;
 * builds without CALC_VECTOR_WIDE report both AVX sets as unsupported, so they resolve to
 * kBaseline.
 */
#include "analysis/engine/calc/vector_targets.h"

#include <initializer_list>

bool VectorInstructionsSupported(VectorInstructions set) {
    switch (set) {
    case VectorInstructions::kWidest:
    case VectorInstructions::kBaseline:
        return true;
    case VectorInstructions::kAvx2:
#ifdef CALC_VECTOR_WIDE
        return __builtin_cpu_supports("avx2");
#else
        return false;
#endif
    case VectorInstructions::kAvx512:
#ifdef CALC_VECTOR_WIDE
        return __builtin_cpu_supports("avx512f");
#else
        return false;
#endif
    }
    return false;
}

VectorInstructions ResolveVectorInstructions(VectorInstructions set) {
    if (set != VectorInstructions::kWidest && VectorInstructionsSupported(set)) return set;
    // A named set the processor lacks drops straight to kBaseline: kAvx512 on an AVX2-only machine
    // gives kBaseline, not kAvx2.
    if (set != VectorInstructions::kWidest) return VectorInstructions::kBaseline;
    // Order matters: the first supported set wins, so the widest must stay first.
    for (const VectorInstructions wider : {VectorInstructions::kAvx512, VectorInstructions::kAvx2})
        if (VectorInstructionsSupported(wider)) return wider;
    return VectorInstructions::kBaseline;
}

const char* VectorInstructionsName(VectorInstructions set) {
    switch (set) {
    case VectorInstructions::kWidest:
        return "Widest";
    case VectorInstructions::kBaseline:
        return "Baseline";
    case VectorInstructions::kAvx2:
        return "Avx2";
    case VectorInstructions::kAvx512:
        return "Avx512";
    }
    // Reached only by a value outside the enumerators.
    return "";
}
