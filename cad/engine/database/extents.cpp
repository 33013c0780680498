// The extents box operations that need no geometry: merging, emptying, the least box around an
// object's origin, mapping a box through a placement, and the invalidation of cached boxes.
#include "cad/engine/database/extents.h"

#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "cad/engine/database/box.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/object_index.h"
#include "cad/engine/database/object_packing.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/variables.h"

namespace {

bool Unset(const Limiti& box) {
    return std::fabs(box.massimo[0]) > kLimiteNonImpostato;
}

void Widen(Limiti& box, const double (&p)[3]) {
    for (int32_t i = 0; i < 3; ++i) {
        if (p[i] < box.minimo[i]) box.minimo[i] = p[i];
        if (p[i] > box.massimo[i]) box.massimo[i] = p[i];
    }
}

} // namespace

void UnisciLimiti(Limiti& box, const Limiti& other) {
    if (Unset(other)) return;
    // Widened by both corners with selections rather than branches: a repaint merges every
    // object's box, and which way each comparison goes cannot be foreseen. Each selection keeps
    // the box's value when the comparison fails, as Widen does (a NaN never enters): x < m ? x : m
    // is what the packed minimum gives for (x, m), and likewise the maximum.
#if defined(__SSE2__)
    __m128d lo = _mm_loadu_pd(box.minimo), hi = _mm_loadu_pd(box.massimo);
    const __m128d a = _mm_loadu_pd(other.minimo), b = _mm_loadu_pd(other.massimo);
    lo = _mm_min_pd(a, lo);
    hi = _mm_max_pd(a, hi);
    lo = _mm_min_pd(b, lo);
    hi = _mm_max_pd(b, hi);
    _mm_storeu_pd(box.minimo, lo);
    _mm_storeu_pd(box.massimo, hi);
    constexpr int32_t kFrom = 2;
#else
    constexpr int32_t kFrom = 0;
#endif
    for (int32_t i = kFrom; i < 3; ++i) {
        double l = box.minimo[i], h = box.massimo[i];
        const double x = other.minimo[i], y = other.massimo[i];
        l = x < l ? x : l;
        h = x > h ? x : h;
        l = y < l ? y : l;
        h = y > h ? y : h;
        box.minimo[i] = l;
        box.massimo[i] = h;
    }
}

void ResetLimiti(Limiti& box, int32_t flag) {
    for (int32_t i = 0; i < 3; ++i) {
        box.minimo[i] = kLimiteNonCalcolato;
        box.massimo[i] = -kLimiteNonCalcolato;
    }
    if (flag == 1) box.tick = 0;
}

void LimitiMinimiOggetto(const OggettoEspanso& object, Limiti& box) {
    if (std::fabs(box.massimo[0]) < kLimiteNonImpostato) return;
    double o[3] = {};
    if (object.fissa && object.dimFissa >= 24) std::memcpy(o, object.fissa + kOffOrigine, sizeof o);
    const double h = std::sqrt(o[0] * o[0] + o[1] * o[1] + o[2] * o[2]) / 1e6;
    for (int32_t i = 0; i < 3; ++i) {
        box.minimo[i] = o[i] - h;
        box.massimo[i] = o[i] + h;
    }
}

void TrasformaLimiti(const double (&origin)[3], const double (&matrix)[9], Limiti& result,
                     const Limiti& source) {
    ResetLimiti(result, 0);
    const double* lo = source.minimo;
    const double* hi = source.massimo;
    const int32_t corners = lo[2] == hi[2] ? 4 : 8;
    for (int32_t c = 0; c < corners; ++c) {
        const int32_t k = c % 4;
        const double p[3] = {(k == 1 || k == 2) ? hi[0] : lo[0], k >= 2 ? hi[1] : lo[1],
                             c >= 4 ? hi[2] : lo[2]};
        double q[3];
        for (int32_t r = 0; r < 3; ++r)
            q[r] = matrix[r] * p[0] + matrix[3 + r] * p[1] + matrix[6 + r] * p[2] + origin[r];
        Widen(result, q);
    }
}

void ResetLimitiOggetti(RecordModulo& module, int32_t styleKind) {
    if (styleKind < 0 || styleKind > 6) return;
    ScartaIndiceOggetti(module);
    for (int32_t pos = 1; pos <= module.oggetti.count; ++pos) {
        const auto& d = *reinterpret_cast<const DescrittoreOggetto*>(BoxElementAt(module.oggetti, pos));
        uint8_t* data = BoxElementData(module.oggetti, pos);
        if (styleKind != 0) {
            // The reference lies in the stored fixed part, read without expanding the object.
            const LayoutOggetto* layout = LayoutTipoOggetto(d.tipo);
            const int32_t offset = layout ? layout->riferimento[styleKind - 1] : -1;
            if (offset < 0 || kDimTestaOggetto + offset + 4 > d.lunghezza) continue;
            int32_t reference;
            std::memcpy(&reference, data + kDimTestaOggetto + offset, 4);
            if (reference <= 0) continue;
        }
        const int32_t zero = 0;
        std::memcpy(data, &zero, 4);
        module.limiti.tick = 0;
    }
}

void TickVariabiliOggetto(const RecordModulo& module, const OggettoEspanso& object, int32_t& newest,
                          int32_t& usesVariables) {
    newest = 0;
    usesVariables = 0;
    for (int32_t e = 0; e < object.numParametri && object.parametri; ++e) {
        const int32_t code = object.parametri[3 * e];
        if (code == 0) continue;
        usesVariables = 1;
        const int32_t pos = BoxElementFind(module.variabili, code);
        if (pos == 0) continue;
        const auto* entry = reinterpret_cast<const VoceVariabile*>(BoxElementAt(module.variabili, pos));
        if (entry->tick > newest) newest = entry->tick;
    }
}
