#include "analysis/engine/calc/plane_row_sums.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define PLANE_ROW_SUMS_WIDE 1
#define ROW_CLONES __attribute__((target_clones("avx512f", "avx2", "default")))
#else
#define ROW_CLONES
#endif

#include "analysis/engine/calc/material_block.h"
#include "analysis/engine/calc/material_laws.h"
#include "analysis/engine/calc/reciprocal_quotient.h"
#include "analysis/engine/store/project_record.h"

namespace {

// Fine enough that a bucket holds at most one E0 of the densest half of a sweep's list: the
// bucket then names the band's end or the plane just before it.
constexpr int32_t kBucketsPerPlane = 16;

// What one row needs of the sweep's E0 list.
struct Row {
    const PlaneRowSums::Fibre* fibre;
    PlaneRowSums::Band* band;
    size_t fibres;
    const double* e0;
    int32_t n;
    const int32_t* bucket; // null when e0 does not ascend
    double perBucket;
    double ky;
    bool wide; // the bands in eight masked lanes
};

// The strain of a banded fibre in plane i of the row, the expression TensioneFibra evaluates.
inline double Strain(const PlaneRowSums::Fibre& f, double bend, int32_t i) {
    return ((f.e0plus[i] + f.lead) + bend) - f.epsTh;
}

// The bucket j names the first plane whose strain exceeds a limit, or a plane next to it (the
// bucket is estimated, not exact). The strain ascends with E0 (every step is a rounded sum of an
// ascending value and a fixed finite one), so the planes above the limit follow those at or
// below it: four planes around the bucket's plane, looked at together without a branch, give the
// answer, or -1 when it lies beyond them.
inline int32_t FirstAboveNear(const Row& row, const PlaneRowSums::Fibre& f, double bend, double limit,
                              double j) {
    const int32_t n = row.n;
    int32_t i = j > 0 ? (j < double(n * kBucketsPerPlane) ? row.bucket[int32_t(j)] : n) : 0;
    i = std::clamp(i, 1, n - 3);
    const int32_t atOrBelow =
        int32_t(!(Strain(f, bend, i - 1) > limit)) + int32_t(!(Strain(f, bend, i) > limit)) +
        int32_t(!(Strain(f, bend, i + 1) > limit)) + int32_t(!(Strain(f, bend, i + 2) > limit));
    int32_t first = atOrBelow > 0 && atOrBelow < 4 ? i - 1 + atOrBelow : -1;
    if (atOrBelow == 0 && i == 1) first = 0;
    if (atOrBelow == 4 && i == n - 3) first = n;
    return first;
}

// The same answer by walking the list from the bucket's plane.
int32_t FirstAbove(const Row& row, const PlaneRowSums::Fibre& f, double bend, double limit, double j) {
    int32_t i = j > 0 ? (j < double(row.n * kBucketsPerPlane) ? row.bucket[int32_t(j)] : row.n) : 0;
    if (i >= row.n || Strain(f, bend, i) > limit) {
        i = std::min(i, row.n);
        while (i > 0 && Strain(f, bend, i - 1) > limit)
            --i;
        return i;
    }
    ++i;
    while (i < row.n && !(Strain(f, bend, i) > limit))
        ++i;
    return i;
}

// Every plane through TensioneFibra, as the plane-by-plane sum does.
void SumEveryPlane(const Row& row, const FibraSLU& f, double* __restrict N, double* __restrict My) {
    for (int32_t i = 0; i < row.n; ++i) {
        double stress = 0, modulus = 0;
        TensioneFibra(f, row.e0[i], row.ky, stress, modulus);
        const double force = stress * f.area;
        N[i] += force;
        My[i] += force * f.y;
    }
}

// A steel fibre's stress at a strain: TensioneArm's or TensioneAcc's stress through the fibre's
// prepared curve, turned for a shortened fibre.
inline double SteelStress(const PlaneRowSums::Fibre& f, double strain) {
    double stress = 0, modulus = 0;
    f.curve->At(std::fabs(strain), stress, modulus);
    return strain < 0 ? -stress : stress;
}

// A steel fibre over every plane.
void SumSteel(const Row& row, const PlaneRowSums::Fibre& f, double bend, double* __restrict N,
              double* __restrict My) {
    const double e0s = f.e0s, lead = f.lead, epsTh = f.epsTh, area = f.area, y = f.y;
    for (int32_t i = 0; i < row.n; ++i) {
        const double strain = (((row.e0[i] + e0s) + lead) + bend) - epsTh;
        const double force = SteelStress(f, strain) * area;
        N[i] += force;
        My[i] += force * y;
    }
}

// The two branches of law 104 over their runs of planes. Adding a lead that changes nothing is
// left out, and so is the product by c = 1; the rest is TensioneFibra's expression.
template <bool kAddLead>
inline void SumBand(const PlaneRowSums::Fibre& f, double bend, int32_t low, int32_t peak, int32_t end,
                    double* __restrict N, double* __restrict My) {
    const double* __restrict e0plus = f.e0plus;
    const double lead = f.lead, epsTh = f.epsTh, a = f.a, epsC1 = f.epsC1, epsCu1 = f.epsCu1;
    const double area = f.area, y = f.y;
    for (int32_t i = low; i < peak; ++i) {
        const double eps = ((kAddLead ? e0plus[i] + lead : e0plus[i]) + bend) - epsTh;
        const double force = Cls104Falling(eps, a, epsC1, epsCu1) * area;
        N[i] += force;
        My[i] += force * y;
    }
    for (int32_t i = peak; i < end; ++i) {
        const double eps = ((kAddLead ? e0plus[i] + lead : e0plus[i]) + bend) - epsTh;
        const double force = Cls104Rising(eps, a, epsC1) * area;
        N[i] += force;
        My[i] += force * y;
    }
}

#ifdef PLANE_ROW_SUMS_WIDE
// Several intrinsics start their result from an undefined register, which GCC takes for a read
// of an uninitialized value.
#if !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#define WIDE __attribute__((target("avx512f,avx512dq"))) inline

// The lanes of planes i .. i + 7 that lie in [from, to).
WIDE __mmask8 Between(int32_t from, int32_t to, int32_t i) {
    auto below = [](int32_t k) { return k >= 8 ? 0xFFu : (k <= 0 ? 0u : (1u << k) - 1u); };
    return __mmask8(below(to - i) & ~below(from - i));
}

// A banded fibre's law 104 in eight lanes for one row. kAddLead: the fibre's lead changes its
// strains (Fibre::addLead), decided once per fibre instead of once per group. The divisions by
// the fibre's peak strain and by the span of its falling branch go through their reciprocals
// where every dividend of a run allows it (ReciprocalQuotient): the same bits, at a fraction of
// a division's cost.
struct BandWide {
    const PlaneRowSums::Fibre& fibre;
    const double* e0plus;
    double bendValue;
    __m512d lead, bend, epsTh, a, epsC1, span, area, y;
    __m512d perEpsC1, perSpan;

    WIDE BandWide(const PlaneRowSums::Fibre& f, double bendValue)
        : fibre(f), e0plus(f.e0plus), bendValue(bendValue), lead(_mm512_set1_pd(f.lead)),
          bend(_mm512_set1_pd(bendValue)), epsTh(_mm512_set1_pd(f.epsTh)), a(_mm512_set1_pd(f.a)),
          epsC1(_mm512_set1_pd(f.epsC1)), span(_mm512_set1_pd(f.span)), area(_mm512_set1_pd(f.area)),
          y(_mm512_set1_pd(f.y)), perEpsC1(_mm512_set1_pd(f.perEpsC1)), perSpan(_mm512_set1_pd(f.perSpan)) {}

    // The strain in planes i .. i + 7.
    template <bool kAddLead> WIDE __m512d Strain(int32_t i) const {
        __m512d e = _mm512_load_pd(e0plus + i);
        if (kAddLead) e = _mm512_add_pd(e, lead);
        return _mm512_sub_pd(_mm512_add_pd(e, bend), epsTh);
    }
    // The dividend of a branch in plane i, as the lanes compute it.
    template <bool kRising, bool kAddLead> WIDE double Dividend(int32_t i) const {
        const double e = kAddLead ? fibre.e0plus[i] + fibre.lead : fibre.e0plus[i];
        const double eps = (e + bendValue) - fibre.epsTh;
        return kRising ? eps : eps - fibre.epsC1;
    }
    // Whether every dividend of the branch over the planes [from, to) lies where the reciprocal
    // gives the division's bits. The strain does not descend from plane to plane (each step
    // rounds a sum of an ascending value and fixed ones), so the dividends lie between the first
    // one and the last: both in the range with one sign puts all of them there.
    template <bool kRising, bool kAddLead> WIDE bool QuotientsByReciprocal(int32_t from, int32_t to) const {
        if (!(kRising ? fibre.byPerEpsC1 : fibre.byPerSpan)) return false;
        const double first = Dividend<kRising, kAddLead>(from), last = Dividend<kRising, kAddLead>(to - 1);
        return InReciprocalQuotientRange(first) && InReciprocalQuotientRange(last) &&
               std::signbit(first) == std::signbit(last);
    }
    // Cls104Rising or Cls104Falling of those strains.
    template <bool kRising, bool kAddLead, bool kByReciprocal> WIDE __m512d Stress(int32_t i) const {
        const __m512d eps = Strain<kAddLead>(i);
        if (!kRising) {
            const __m512d rise = _mm512_sub_pd(eps, epsC1);
            const __m512d part =
                kByReciprocal ? ReciprocalQuotient(rise, span, perSpan) : _mm512_div_pd(rise, span);
            return _mm512_mul_pd(a, _mm512_sub_pd(_mm512_set1_pd(1.0), part));
        }
        return RisingStress(Ratio<kAddLead, kByReciprocal>(i));
    }
    // The rising branch in two steps: b = eps / epsC1 of planes i .. i + 7, then the stress of b.
    template <bool kAddLead, bool kByReciprocal> WIDE __m512d Ratio(int32_t i) const {
        const __m512d eps = Strain<kAddLead>(i);
        return kByReciprocal ? ReciprocalQuotient(eps, epsC1, perEpsC1) : _mm512_div_pd(eps, epsC1);
    }
    WIDE __m512d RisingStress(__m512d b) const {
        const __m512d rise = _mm512_mul_pd(_mm512_mul_pd(_mm512_set1_pd(3.0), b), a);
        return _mm512_div_pd(rise, _mm512_add_pd(_mm512_mul_pd(_mm512_mul_pd(b, b), b), _mm512_set1_pd(2.0)));
    }
};

WIDE void AddWide(__m512d force, __m512d y, int32_t i, double* N, double* My) {
    _mm512_store_pd(N + i, _mm512_add_pd(_mm512_load_pd(N + i), force));
    _mm512_store_pd(My + i, _mm512_add_pd(_mm512_load_pd(My + i), _mm512_mul_pd(force, y)));
}

// The whole groups of a long rising run from plane i on, in three stages a step of four groups
// apart: the ratios of the groups two steps ahead, the stresses (and so the divisions) of the
// groups one step ahead, and the sums of this step's groups. Each lane performs Stress's
// operations in their order and each group is added once, as before; only the order in which the
// operations reach the processor changes, each arriving about when its operands are ready, so
// that it keeps more divisions in flight. Returns the first group left, before last.
template <bool kAddLead, bool kByReciprocal>
WIDE int32_t AddRisingStages(const BandWide& f, int32_t i, int32_t last, double* N, double* My) {
    if (i + 64 > last) return i;
    // The four groups' values stay in registers, the loops over them unrolled.
    __m512d ratio[4], stress[4];
#pragma GCC unroll 4
    for (int32_t u = 0; u < 4; ++u)
        stress[u] = f.RisingStress(f.Ratio<kAddLead, kByReciprocal>(i + 8 * u));
#pragma GCC unroll 4
    for (int32_t u = 0; u < 4; ++u)
        ratio[u] = f.Ratio<kAddLead, kByReciprocal>(i + 32 + 8 * u);
    for (; i + 96 <= last; i += 32) {
#pragma GCC unroll 4
        for (int32_t u = 0; u < 4; ++u) {
            const __m512d ahead = f.Ratio<kAddLead, kByReciprocal>(i + 64 + 8 * u);
            const __m512d next = f.RisingStress(ratio[u]);
            AddWide(_mm512_mul_pd(stress[u], f.area), f.y, i + 8 * u, N, My);
            stress[u] = next;
            ratio[u] = ahead;
        }
    }
#pragma GCC unroll 4
    for (int32_t u = 0; u < 4; ++u)
        AddWide(_mm512_mul_pd(stress[u], f.area), f.y, i + 8 * u, N, My);
#pragma GCC unroll 4
    for (int32_t u = 0; u < 4; ++u)
        AddWide(_mm512_mul_pd(f.RisingStress(ratio[u]), f.area), f.y, i + 32 + 8 * u, N, My);
    return i + 64;
}

// One branch over the planes [from, to) (from < to), a whole aligned group of eight at a time.
// Only the first and the last group hold planes outside the run: there the other lanes add +0,
// which changes no sum.
template <bool kRising, bool kAddLead, bool kByReciprocal>
WIDE void AddRunWide(const BandWide& f, int32_t from, int32_t to, double* N, double* My) {
    int32_t i = from & ~7;
    const int32_t last = (to - 1) & ~7;
    if (i < last) {
        AddWide(
            _mm512_maskz_mul_pd(Between(from, to, i), f.Stress<kRising, kAddLead, kByReciprocal>(i), f.area),
            f.y, i, N, My);
        i += 8;
        if (kRising) i = AddRisingStages<kAddLead, kByReciprocal>(f, i, last, N, My);
        // Four groups' stresses before their sums: the processor then holds more groups in flight
        // while their divisions finish.
        for (; i + 24 < last; i += 32) {
            const __m512d s0 = f.Stress<kRising, kAddLead, kByReciprocal>(i);
            const __m512d s1 = f.Stress<kRising, kAddLead, kByReciprocal>(i + 8);
            const __m512d s2 = f.Stress<kRising, kAddLead, kByReciprocal>(i + 16);
            const __m512d s3 = f.Stress<kRising, kAddLead, kByReciprocal>(i + 24);
            AddWide(_mm512_mul_pd(s0, f.area), f.y, i, N, My);
            AddWide(_mm512_mul_pd(s1, f.area), f.y, i + 8, N, My);
            AddWide(_mm512_mul_pd(s2, f.area), f.y, i + 16, N, My);
            AddWide(_mm512_mul_pd(s3, f.area), f.y, i + 24, N, My);
        }
        for (; i < last; i += 8)
            AddWide(_mm512_mul_pd(f.Stress<kRising, kAddLead, kByReciprocal>(i), f.area), f.y, i, N, My);
    }
    AddWide(_mm512_maskz_mul_pd(Between(from, to, last), f.Stress<kRising, kAddLead, kByReciprocal>(last),
                                f.area),
            f.y, last, N, My);
}

template <bool kRising, bool kAddLead>
WIDE void AddRunWide(const BandWide& f, int32_t from, int32_t to, double* N, double* My) {
    if (f.QuotientsByReciprocal<kRising, kAddLead>(from, to))
        AddRunWide<kRising, kAddLead, true>(f, from, to, N, My);
    else
        AddRunWide<kRising, kAddLead, false>(f, from, to, N, My);
}

// SumBand in eight lanes: every lane in the band performs SumBand's operations in its order, so
// the bits are the same. Each fibre reads and writes the sums at the same places as the one
// before, which the processor passes on from its stores without waiting for memory.
template <bool kAddLead>
WIDE void SumBandWide(const PlaneRowSums::Fibre& f, double bend, int32_t low, int32_t peak, int32_t end,
                      double* N, double* My) {
    const BandWide lanes(f, bend);
    if (low < peak) AddRunWide<false, kAddLead>(lanes, low, peak, N, My);
    if (peak < end) AddRunWide<true, kAddLead>(lanes, peak, end, N, My);
}

// SumSteel over whole groups of eight planes: every branch of the curve is worked out in every
// lane and each lane keeps the one the scalar curve takes, with the same operations, so the bits
// are the same. The lanes past the last plane fall on the padding of the sums, never read.
WIDE void SumSteelWide(const Row& row, const PlaneRowSums::Fibre& f, double bend, double* N, double* My) {
    const CurvaAcciaio& c = *f.curve;
    const __m512d e0s = _mm512_set1_pd(f.e0s), lead = _mm512_set1_pd(f.lead), bends = _mm512_set1_pd(bend);
    const __m512d epsTh = _mm512_set1_pd(f.epsTh), area = _mm512_set1_pd(f.area), y = _mm512_set1_pd(f.y);
    const __m512d e = _mm512_set1_pd(c.e), fy = _mm512_set1_pd(c.fy), epsY = _mm512_set1_pd(c.epsY);
    const __m512d zero = _mm512_setzero_pd(), one = _mm512_set1_pd(1.0), sign = _mm512_set1_pd(-0.0);
    const bool curve = c.forma == CurvaAcciaio::kTemperatura;
    const __m512d elastic = _mm512_set1_pd(curve ? c.epsP : c.epsY);
    const __m512d fpc = _mm512_set1_pd(c.fp - c.c), ratio = _mm512_set1_pd(c.rapporto),
                  a2 = _mm512_set1_pd(c.a2);
    const __m512d epsT = _mm512_set1_pd(c.epsT), epsU = _mm512_set1_pd(c.epsU),
                  fall = _mm512_set1_pd(c.epsU - c.epsT);
    const __m512d hardening = _mm512_set1_pd(c.pendenza);
    for (int32_t i = 0; i < row.n; i += 8) {
        const __m512d strain = _mm512_sub_pd(
            _mm512_add_pd(_mm512_add_pd(_mm512_add_pd(_mm512_load_pd(row.e0 + i), e0s), lead), bends), epsTh);
        const __m512d s = _mm512_andnot_pd(sign, strain);
        const __mmask8 linear = _mm512_cmp_pd_mask(s, elastic, _CMP_LT_OQ);
        __m512d stress;
        if (curve) {
            const __mmask8 ellipse = ~linear & _mm512_cmp_pd_mask(s, epsY, _CMP_LT_OQ);
            const __mmask8 plateau = ~(linear | ellipse) & _mm512_cmp_pd_mask(s, epsT, _CMP_LT_OQ);
            const __mmask8 falling = ~(linear | ellipse | plateau) & _mm512_cmp_pd_mask(s, epsU, _CMP_LT_OQ);
            const __m512d d = _mm512_sub_pd(epsY, s);
            stress = _mm512_maskz_mul_pd(linear, s, e);
            stress = _mm512_mask_add_pd(
                stress, ellipse, fpc,
                _mm512_mul_pd(ratio, _mm512_sqrt_pd(_mm512_sub_pd(a2, _mm512_mul_pd(d, d)))));
            stress = _mm512_mask_mov_pd(stress, plateau, fy);
            stress = _mm512_mask_mul_pd(stress, falling, fy,
                                        _mm512_sub_pd(one, _mm512_div_pd(_mm512_sub_pd(s, epsT), fall)));
        } else {
            stress = _mm512_mask_blend_pd(
                linear,
                c.forma == CurvaAcciaio::kPlastica
                    ? fy
                    : _mm512_add_pd(fy, _mm512_mul_pd(_mm512_sub_pd(s, epsY), hardening)),
                _mm512_mul_pd(s, e));
        }
        // The sign of the strain, as the scalar law turns the stress of a shortened fibre.
        stress = _mm512_mask_xor_pd(stress, _mm512_cmp_pd_mask(strain, zero, _CMP_LT_OQ), stress, sign);
        const __m512d force = _mm512_mul_pd(stress, area);
        _mm512_store_pd(N + i, _mm512_add_pd(_mm512_load_pd(N + i), force));
        _mm512_store_pd(My + i, _mm512_add_pd(_mm512_load_pd(My + i), _mm512_mul_pd(force, y)));
    }
}

// The first plane whose strain exceeds the limit among the eight planes from i (0 <= i <= n - 8),
// in one vector: the answer, or -1 when it lies outside them.
WIDE int32_t FirstAboveFrom(const Row& row, const PlaneRowSums::Fibre& f, __m512d bend, double limit,
                            int32_t i) {
    const int32_t n = row.n;
    const __m512d e = _mm512_loadu_pd(f.e0plus + i);
    const __m512d strain =
        _mm512_sub_pd(_mm512_add_pd(_mm512_add_pd(e, _mm512_set1_pd(f.lead)), bend), _mm512_set1_pd(f.epsTh));
    const int32_t atOrBelow =
        __builtin_popcount(unsigned(_mm512_cmp_pd_mask(strain, _mm512_set1_pd(limit), _CMP_NGT_UQ)));
    int32_t first = atOrBelow > 0 && atOrBelow < 8 ? i + atOrBelow : -1;
    if (atOrBelow == 0 && i == 0) first = 0;
    if (atOrBelow == 8 && i == n - 8) first = n;
    return first;
}

// FirstAboveNear with eight planes from three before the bucket's plane.
WIDE int32_t FirstAboveWindow(const Row& row, const PlaneRowSums::Fibre& f, __m512d bend, double limit,
                              double j) {
    const int32_t n = row.n;
    const int32_t i = j > 0 ? (j < double(n * kBucketsPerPlane) ? row.bucket[int32_t(j)] : n) : 0;
    return FirstAboveFrom(row, f, bend, limit, std::clamp(i - 3, 0, n - 8));
}

// FirstAboveFrom with the window where the answers of the two rows before (last, before; below 0
// when unknown) carry the answer on: -1 when it lies outside or nothing is known.
WIDE int32_t FirstAboveCarried(const Row& row, const PlaneRowSums::Fibre& f, __m512d bend, double limit,
                               int32_t last, int32_t before) {
    if (last < 0 || before < 0) return -1;
    return FirstAboveFrom(row, f, bend, limit, std::clamp(2 * last - before - 3, 0, row.n - 8));
}

// The band of fibre k of the row, when it is banded.
WIDE void FindBandWindow(const Row& row, size_t k) {
    const PlaneRowSums::Fibre& f = row.fibre[k];
    if (!f.banded) return;
    PlaneRowSums::Band& band = row.band[k];
    band.bend = (row.ky + f.kys) * f.y;
    const __m512d bend = _mm512_set1_pd(band.bend);
    const double j = f.bucketAt0 - band.bend * row.perBucket;
    // No tension in concrete: the band ends below the first plane that stretches the fibre. From
    // row to row of the sweep that plane moves almost evenly, so the ends of the last two rows,
    // carried on, mostly give it without the bucket; where the E0 list or the curvatures change
    // their steps (or the rows come in another order) the bucket's window looks.
    const int32_t lastEnd = band.end, lastPeak = band.peak;
    band.end = FirstAboveCarried(row, f, bend, 0.0, lastEnd, band.endBefore);
    if (band.end < 0) band.end = FirstAboveWindow(row, f, bend, 0.0, j);
    // A fibre that no plane of the row strains beyond a limit (most fibres of a heated section,
    // whose peak strain is large) starts that run at the first plane. The peak's plane moves as
    // evenly as the end's.
    const double first = Strain(f, band.bend, 0);
    band.peak = first > f.epsC1 ? 0 : FirstAboveCarried(row, f, bend, f.epsC1, lastPeak, band.peakBefore);
    if (band.peak < 0) band.peak = FirstAboveWindow(row, f, bend, f.epsC1, j + f.epsC1 * row.perBucket);
    band.endBefore = lastEnd;
    band.peakBefore = lastPeak;
    band.low = first > f.epsCu1 ? 0 : FirstAboveWindow(row, f, bend, f.epsCu1, j + f.epsCu1 * row.perBucket);
    if (!std::isfinite(band.bend)) band.end = -2;
}

#undef WIDE
#if !defined(__clang__)
#pragma GCC diagnostic pop
#endif

bool WideVectors() {
    static const bool wide = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq");
    return wide;
}
#endif

// Compiled for the wide vector sets too, chosen once by the processor: the lanes compute the very
// operations of the base set, so the sums keep their bits. The fibres in their order; with the
// wide vectors each banded fibre's band is found a few fibres ahead, its search overlapping the
// sums of the fibres before it, else the bands of every banded fibre first.
ROW_CLONES void SumRow(const Row& row, double* __restrict N, double* __restrict My) {
    std::fill(N, N + PlaneRowSums::Aligned::Padded(row.n), 0.0);
    std::fill(My, My + PlaneRowSums::Aligned::Padded(row.n), 0.0);
#ifdef PLANE_ROW_SUMS_WIDE
    constexpr size_t kAhead = 8;
    const bool ahead = row.bucket && row.wide;
    if (ahead)
        for (size_t k = 0; k < std::min(kAhead, row.fibres); ++k)
            FindBandWindow(row, k);
#endif
    if (row.bucket && !row.wide) {
        for (size_t k = 0; k < row.fibres; ++k) {
            const PlaneRowSums::Fibre& f = row.fibre[k];
            if (!f.banded) continue;
            PlaneRowSums::Band& band = row.band[k];
            band.bend = (row.ky + f.kys) * f.y;
            const double j = f.bucketAt0 - band.bend * row.perBucket;
            band.end = FirstAboveNear(row, f, band.bend, 0.0, j); // no tension in concrete
            band.peak = FirstAboveNear(row, f, band.bend, f.epsC1, j + f.epsC1 * row.perBucket);
            band.low = FirstAboveNear(row, f, band.bend, f.epsCu1, j + f.epsCu1 * row.perBucket);
            if (!std::isfinite(band.bend)) band.end = -2;
        }
    }
    for (size_t k = 0; k < row.fibres; ++k) {
#ifdef PLANE_ROW_SUMS_WIDE
        if (ahead && k + kAhead < row.fibres) FindBandWindow(row, k + kAhead);
#endif
        const PlaneRowSums::Fibre& f = row.fibre[k];
        PlaneRowSums::Band& band = row.band[k];
        if (f.steel) {
            const double bend = (row.ky + f.kys) * f.y;
            if (!std::isfinite(bend)) SumEveryPlane(row, *f.fibra, N, My);
#ifdef PLANE_ROW_SUMS_WIDE
            else if (f.curve->forma != CurvaAcciaio::kNessuna && row.wide)
                SumSteelWide(row, f, bend, N, My);
#endif
            else if (f.curve->forma != CurvaAcciaio::kNessuna)
                SumSteel(row, f, bend, N, My);
            continue;
        }
        if (!f.banded || !row.bucket || band.end == -2) {
            SumEveryPlane(row, *f.fibra, N, My);
            continue;
        }
        const double j = f.bucketAt0 - band.bend * row.perBucket;
        if (band.end < 0) band.end = FirstAbove(row, f, band.bend, 0.0, j);
        if (band.end == 0) continue;
        if (band.peak < 0) band.peak = FirstAbove(row, f, band.bend, f.epsC1, j + f.epsC1 * row.perBucket);
        if (band.low < 0) band.low = FirstAbove(row, f, band.bend, f.epsCu1, j + f.epsCu1 * row.perBucket);
        const int32_t peak = std::min(band.peak, band.end);
#ifdef PLANE_ROW_SUMS_WIDE
        if (row.wide) {
            if (f.addLead)
                SumBandWide<true>(f, band.bend, band.low, peak, band.end, N, My);
            else
                SumBandWide<false>(f, band.bend, band.low, peak, band.end, N, My);
            continue;
        }
#endif
        if (f.addLead)
            SumBand<true>(f, band.bend, band.low, peak, band.end, N, My);
        else
            SumBand<false>(f, band.bend, band.low, peak, band.end, N, My);
    }
}

bool Finite(std::initializer_list<double> values) {
    for (double v : values)
        if (!std::isfinite(v)) return false;
    return true;
}

bool SameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

PlaneRowSums::PlaneRowSums(const std::vector<FibraSLU>& fibre, const double* e0, int32_t n)
    : shifted_(0), e0_(e0), n_(n), e0Padded_(n), rowN_(n), rowMy_(n) {
    std::copy(e0, e0 + n, e0Padded_.data);
    // Eight planes at least, for the look around a bucket's plane.
    bool ascending = n >= 8 && std::isfinite(e0[0]) && std::isfinite(e0[n - 1]) && e0[n - 1] > e0[0];
    for (int32_t i = 1; i < n && ascending; ++i)
        ascending = e0[i - 1] <= e0[i];
    if (ascending) {
        const int32_t buckets = n * kBucketsPerPlane;
        const double w = (e0[n - 1] - e0[0]) / buckets;
        perBucket_ = 1.0 / w;
        bucket_.resize(size_t(buckets));
        int32_t i = 0;
        for (int32_t j = 0; j < buckets; ++j) {
            const double start = e0[0] + j * w;
            while (i < n && e0[i] < start)
                ++i;
            bucket_[size_t(j)] = i;
        }
    }
    const bool law104 = DOC().concreteLaw == 104;
    const RecordDOC& doc = DOC();
    std::vector<double> shiftedBy;            // the initial strains of the banded fibres, each once
    std::vector<size_t> own(fibre.size(), 0); // a banded fibre's E0 list, a steel fibre's curve
    fibre_.reserve(fibre.size());
    for (const FibraSLU& f : fibre) {
        Fibre p{};
        p.fibra = &f;
        p.lead = (0.0 + f.kxs) * f.x;
        const bool finite = f.c == 1.0 && Finite({f.x, f.y, f.area, f.e0s, f.kxs, f.kys, f.epsTh, p.lead});
        p.banded = ascending && law104 && f.famiglia == kFibraCls && finite;
        const bool steelLaw =
            (f.famiglia == kFibraArm && doc.reinforcingSteelLaw >= 401 && doc.reinforcingSteelLaw <= 403) ||
            (f.famiglia == kFibraAcc && doc.structuralSteelLaw >= 201 && doc.structuralSteelLaw <= 203);
        p.steel = steelLaw && finite;
        if (p.steel) {
            own[fibre_.size()] = curves_.size();
            curves_.push_back(
                f.famiglia == kFibraArm
                    ? CurvaLeggeAcciaio(f.block, doc.reinforcingSteelLaw, 400, f.k1, f.k2, f.k3)
                    : CurvaLeggeAcciaio(f.block, doc.structuralSteelLaw, 200, f.k1, f.k2, f.k3));
        }
        p.kys = f.kys;
        p.y = f.y;
        p.e0s = f.e0s;
        p.epsTh = f.epsTh;
        p.area = f.area;
        if (p.banded) {
            p.epsC1 = f.k2;
            p.epsCu1 = f.k3;
            p.span = p.epsCu1 - p.epsC1;
            p.perEpsC1 = 1.0 / p.epsC1;
            p.perSpan = 1.0 / p.span;
            p.byPerEpsC1 = InReciprocalQuotientRange(p.epsC1);
            p.byPerSpan = InReciprocalQuotientRange(p.span);
            p.a = BlockValue(f.block, kClsFcd) * f.k1;
            p.bucketAt0 = (f.epsTh - p.lead - f.e0s - e0[0]) * perBucket_;
            size_t s = 0;
            while (s < shiftedBy.size() && !SameBits(shiftedBy[s], f.e0s))
                ++s;
            if (s == shiftedBy.size()) shiftedBy.push_back(f.e0s);
            own[fibre_.size()] = s;
        }
        fibre_.push_back(p);
    }
    // Every list padded to whole groups of eight planes with its last value, one after the other.
    const int32_t padded = Aligned::Padded(n);
    shifted_ = Aligned(int32_t(shiftedBy.size()) * padded);
    for (size_t s = 0; s < shiftedBy.size(); ++s) {
        double* values = shifted_.data + s * size_t(padded);
        for (int32_t i = 0; i < n; ++i)
            values[i] = e0[i] + shiftedBy[s];
        std::fill(values + n, values + padded, values[n - 1]);
    }
    for (size_t k = 0; k < fibre_.size(); ++k) {
        Fibre& p = fibre_[k];
        if (p.steel) p.curve = &curves_[own[k]];
        if (!p.banded) continue;
        p.e0plus = shifted_.data + own[k] * size_t(padded);
        // x + (-0) is x for every x, x + (+0) too unless x is -0.
        p.addLead = !(SameBits(p.lead, -0.0) ||
                      (SameBits(p.lead, 0.0) &&
                       std::none_of(p.e0plus, p.e0plus + n, [](double v) { return SameBits(v, -0.0); })));
    }
    band_.resize(fibre_.size());
#ifdef PLANE_ROW_SUMS_WIDE
    wideVectors_ = WideVectors();
#endif
}

PlaneRowSums::Aligned::Aligned(int32_t n) : storage(size_t(Padded(n)) + 8, 0.0) {
    const auto at = reinterpret_cast<uintptr_t>(storage.data());
    data = storage.data() + (64 - at % 64) % 64 / sizeof(double);
}

void PlaneRowSums::LeaveWideVectors() {
    wideVectors_ = false;
}

void PlaneRowSums::Sum(double ky, double* N, double* My) {
    const Row row{fibre_.data(),  band_.data(), fibre_.size(),
                  e0Padded_.data, n_,           bucket_.empty() ? nullptr : bucket_.data(),
                  perBucket_,     ky,           wideVectors_};
    // Straight into the caller's places when they hold whole groups of eight planes from a cache
    // line (the row routines store whole aligned groups).
    const auto onLine = [](const double* p) { return reinterpret_cast<uintptr_t>(p) % 64 == 0; };
    if (n_ % 8 == 0 && onLine(N) && onLine(My)) {
        SumRow(row, N, My);
        return;
    }
    SumRow(row, rowN_.data, rowMy_.data);
    std::copy(rowN_.data, rowN_.data + n_, N);
    std::copy(rowMy_.data, rowMy_.data + n_, My);
}

// A banded or steel fibre's stress goes through the fibre's prepared values, with TensioneFibra's
// operations (its product by c = 1 left out); every other fibre through TensioneFibra.
double PlaneRowSums::MomentX(double e0, double ky) const {
    double mx = 0.0;
    for (const Fibre& p : fibre_) {
        const FibraSLU& f = *p.fibra;
        const double bend = (ky + p.kys) * p.y;
        const double strain = (((e0 + p.e0s) + p.lead) + bend) - p.epsTh;
        double stress = 0, modulus = 0;
        if (p.banded) {
            if (strain > 0) // no tension in concrete
                stress = 0;
            else if (strain > p.epsC1)
                stress = Cls104Rising(strain, p.a, p.epsC1);
            else if (strain > p.epsCu1)
                stress = Cls104Falling(strain, p.a, p.epsC1, p.epsCu1);
        } else if (p.steel && std::isfinite(bend)) {
            stress = SteelStress(p, strain);
        } else {
            TensioneFibra(f, e0, ky, stress, modulus);
        }
        mx += (stress * f.area) * f.x;
    }
    return mx;
}
