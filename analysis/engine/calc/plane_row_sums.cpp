#include "analysis/engine/calc/plane_row_sums.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "analysis/engine/calc/material_block.h"
#include "analysis/engine/calc/material_laws.h"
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
inline int32_t FirstAboveNear(const Row& row, const PlaneRowSums::Fibre& f, double bend, double limit, double j) {
    const int32_t n = row.n;
    int32_t i = j > 0 ? (j < double(n * kBucketsPerPlane) ? row.bucket[int32_t(j)] : n) : 0;
    i = std::clamp(i, 1, n - 3);
    const int32_t atOrBelow = int32_t(!(Strain(f, bend, i - 1) > limit)) + int32_t(!(Strain(f, bend, i) > limit)) +
                              int32_t(!(Strain(f, bend, i + 1) > limit)) +
                              int32_t(!(Strain(f, bend, i + 2) > limit));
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

// A steel fibre over every plane: TensioneArm's or TensioneAcc's stress through the fibre's
// prepared curve.
void SumSteel(const Row& row, const PlaneRowSums::Fibre& f, double bend, double* __restrict N,
              double* __restrict My) {
    const double e0s = f.e0s, lead = f.lead, epsTh = f.epsTh, area = f.area, y = f.y;
    for (int32_t i = 0; i < row.n; ++i) {
        const double strain = (((row.e0[i] + e0s) + lead) + bend) - epsTh;
        double stress = 0, modulus = 0;
        f.curve.At(std::fabs(strain), stress, modulus);
        if (strain < 0) stress = -stress;
        const double force = stress * area;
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

// Compiled for the wide vector sets too, chosen once by the processor: the lanes compute the very
// operations of the base set, so the sums keep their bits. First the bands of every banded fibre
// (independent of each other, so the processor overlaps them), then the fibres in their order.
__attribute__((target_clones("avx512f", "avx2", "default"))) void SumRow(const Row& row, double* __restrict N,
                                                                          double* __restrict My) {
    std::fill(N, N + row.n, 0.0);
    std::fill(My, My + row.n, 0.0);
    if (row.bucket) {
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
        const PlaneRowSums::Fibre& f = row.fibre[k];
        PlaneRowSums::Band& band = row.band[k];
        if (f.steel) {
            const double bend = (row.ky + f.kys) * f.y;
            if (!std::isfinite(bend))
                SumEveryPlane(row, *f.fibra, N, My);
            else if (f.curve.forma != CurvaAcciaio::kNessuna)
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
    : fibra_(fibre), e0_(e0), n_(n) {
    // Four planes at least, for the look around a bucket's plane.
    bool ascending = n >= 4 && std::isfinite(e0[0]) && std::isfinite(e0[n - 1]) && e0[n - 1] > e0[0];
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
    std::vector<double> shiftedBy;
    std::vector<size_t> list(fibre.size(), 0);
    fibre_.reserve(fibre.size());
    for (const FibraSLU& f : fibre) {
        Fibre p{};
        p.fibra = &f;
        p.lead = (0.0 + f.kxs) * f.x;
        p.banded = ascending && law104 && f.famiglia == kFibraCls && f.c == 1.0 &&
                   Finite({f.x, f.y, f.area, f.e0s, f.kxs, f.kys, f.epsTh, p.lead});
        const RecordDOC& doc = DOC();
        const bool steelLaw = (f.famiglia == kFibraArm && doc.reinforcingSteelLaw >= 401 &&
                               doc.reinforcingSteelLaw <= 403) ||
                              (f.famiglia == kFibraAcc && doc.structuralSteelLaw >= 201 && doc.structuralSteelLaw <= 203);
        p.steel = steelLaw && f.c == 1.0 && Finite({f.x, f.y, f.area, f.e0s, f.kxs, f.kys, f.epsTh, p.lead});
        if (p.steel) {
            p.curve = f.famiglia == kFibraArm ? CurvaLeggeAcciaio(f.block, doc.reinforcingSteelLaw, 400, f.k1, f.k2, f.k3)
                                              : CurvaLeggeAcciaio(f.block, doc.structuralSteelLaw, 200, f.k1, f.k2, f.k3);
        }
        if (p.banded || p.steel) {
            p.kys = f.kys;
            p.y = f.y;
            p.e0s = f.e0s;
            p.epsTh = f.epsTh;
            p.area = f.area;
        }
        if (p.banded) {
            p.kys = f.kys;
            p.y = f.y;
            p.e0s = f.e0s;
            p.epsTh = f.epsTh;
            p.epsC1 = f.k2;
            p.epsCu1 = f.k3;
            p.area = f.area;
            p.a = BlockValue(f.block, kClsFcd) * f.k1;
            p.bucketAt0 = (f.epsTh - p.lead - f.e0s - e0[0]) * perBucket_;
            size_t s = 0;
            while (s < shiftedBy.size() && !SameBits(shiftedBy[s], f.e0s))
                ++s;
            if (s == shiftedBy.size()) {
                shiftedBy.push_back(f.e0s);
                std::vector<double> values(size_t(n), 0.0);
                for (int32_t i = 0; i < n; ++i)
                    values[size_t(i)] = e0[i] + f.e0s;
                shifted_.push_back(std::move(values));
            }
            const std::vector<double>& values = shifted_[s];
            // x + (-0) is x for every x, x + (+0) too unless x is -0.
            p.addLead = !(SameBits(p.lead, -0.0) ||
                          (SameBits(p.lead, 0.0) &&
                           std::none_of(values.begin(), values.end(), [](double v) { return SameBits(v, -0.0); })));
            list[fibre_.size()] = s;
        }
        fibre_.push_back(p);
    }
    // The lists are complete: their storage no longer moves.
    for (size_t k = 0; k < fibre_.size(); ++k)
        if (fibre_[k].banded) fibre_[k].e0plus = shifted_[list[k]].data();
    band_.resize(fibre_.size());
}

void PlaneRowSums::Sum(double ky, double* N, double* My) {
    const Row row{fibre_.data(), band_.data(), fibre_.size(), e0_, n_, bucket_.empty() ? nullptr : bucket_.data(),
                  perBucket_,    ky};
    SumRow(row, N, My);
}

double PlaneRowSums::MomentX(double e0, double ky) const {
    double mx = 0.0;
    for (const FibraSLU& f : fibra_) {
        double stress = 0, modulus = 0;
        TensioneFibra(f, e0, ky, stress, modulus);
        mx += (stress * f.area) * f.x;
    }
    return mx;
}
