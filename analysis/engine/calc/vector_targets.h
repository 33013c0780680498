// The instruction sets the analysis's vector loops are built for. A file holding such loops keeps
// them in a .inc file and includes it once per set, each copy in a namespace of its own between
// CALC_VECTOR_BEGIN_<set> and CALC_VECTOR_END; at run time the widest set the processor has is
// chosen. Every copy makes the same operations, so the results never depend on the choice.
#pragma once

#include <cstdint>

enum class VectorInstructions { kWidest, kBaseline, kAvx2, kAvx512 };

// Whether this processor runs loops built for set (kWidest and kBaseline always).
bool VectorInstructionsSupported(VectorInstructions set);
// set itself when supported and not kWidest, else the widest supported set.
VectorInstructions ResolveVectorInstructions(VectorInstructions set);
// "Widest", "Baseline", "Avx2" or "Avx512".
const char* VectorInstructionsName(VectorInstructions set);

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define CALC_VECTOR_WIDE 1
#if defined(__clang__)
#define CALC_VECTOR_BEGIN_AVX2                                                                               \
    _Pragma("clang attribute push(__attribute__((target(\"avx2\"))), apply_to = function)")
#define CALC_VECTOR_BEGIN_AVX512                                                                             \
    _Pragma("clang attribute push(__attribute__((target(\"avx512f\"))), apply_to = function)")
#define CALC_VECTOR_END _Pragma("clang attribute pop")
#else
#define CALC_VECTOR_BEGIN_AVX2 _Pragma("GCC push_options") _Pragma("GCC target(\"avx2\")")
#define CALC_VECTOR_BEGIN_AVX512 _Pragma("GCC push_options") _Pragma("GCC target(\"avx512f\")")
#define CALC_VECTOR_END _Pragma("GCC pop_options")
#endif
#endif
