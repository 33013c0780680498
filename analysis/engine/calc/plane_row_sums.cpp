#include "analysis/engine/calc/plane_row_sums.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "analysis/engine/calc/material_block.h"
#include "analysis/engine/calc/material_laws.h"
#include "analysis/engine/store/project_record.h"

namespace {

constexpr int32_t kBucketsPerPlane = 4;

// What one row needs of the sweep's E0 list.
struct Row {
    const PlaneRowSums::Fibre* fibre;
    size_t fibres;
    const double* e0;
    int32_t n;
    const int32_t* bucket; // empty when e0 does not ascend
    double w;
    double ky;
};

// The strain of a banded fibre in plane i of the row, the expression TensioneFibra evaluates.
struct Place {
    const double* e0;
    double e0s, lead, bend, epsTh;
    double Strain(int32_t i) const { return (((e0[i] + e0s) + lead) + bend) - epsTh; }
};

// The first plane whose strain exceeds t (n when none). The strain ascends with E0 (every step
// is a rounded sum of an ascending value and a fixed finite one), so the planes above t follow
// those at or below it; the bucket of the E0 that would give t only shortens the walk.
int32_t FirstAbove(const Row& row, const Place& p, double t) {
    const double target = t + p.epsTh - p.bend - p.lead - p.e0s;
    const double from = row.e0[0];
    const int32_t buckets = int32_t(row.n) * kBucketsPerPlane;
    int32_t i = 0;
    if (target > from) {
        const double j = (target - from) / row.w;
        i = j < double(buckets) ? row.bucket[int32_t(j)] : row.n;
    }
    while (i > 0 && p.Strain(i - 1) > t)
        --i;
    while (i < row.n && !(p.Strain(i) > t))
        ++i;
    return i;
}

// Every plane through TensioneFibra, as the plane-by-plane sum does.
void SumEveryPlane(const Row& row, const FibraSLU& f, double* __restrict N, double* __restrict Mx,
                   double* __restrict My) {
    for (int32_t i = 0; i < row.n; ++i) {
        double stress = 0, modulus = 0;
        TensioneFibra(f, row.e0[i], row.ky, stress, modulus);
        const double force = stress * f.area;
        N[i] += force;
        Mx[i] += force * f.x;
        My[i] += force * f.y;
    }
}

// Compiled for the wide vector sets too, chosen once by the processor: the lanes compute the very
// operations of the base set, so the sums keep their bits.
__attribute__((target_clones("avx512f", "avx2", "default"))) void SumRow(const Row& row, double* __restrict N,
                                                                          double* __restrict Mx,
                                                                          double* __restrict My) {
    std::fill(N, N + row.n, 0.0);
    std::fill(Mx, Mx + row.n, 0.0);
    std::fill(My, My + row.n, 0.0);
    const double* __restrict e0 = row.e0;
    for (size_t k = 0; k < row.fibres; ++k) {
        const PlaneRowSums::Fibre& fibre = row.fibre[k];
        const FibraSLU& f = *fibre.fibra;
        const double bend = (row.ky + f.kys) * f.y;
        if (!fibre.banded || !row.bucket || !std::isfinite(bend)) {
            SumEveryPlane(row, f, N, Mx, My);
            continue;
        }
        const Place p{e0, f.e0s, fibre.lead, bend, f.epsTh};
        const int32_t end = FirstAbove(row, p, 0.0); // no tension in concrete
        if (end == 0) continue;
        const double epsC1 = f.k2, epsCu1 = f.k3;
        const int32_t peak = std::min(FirstAbove(row, p, epsC1), end);
        const int32_t low = FirstAbove(row, p, epsCu1);
        const double e0s = f.e0s, lead = fibre.lead, epsTh = f.epsTh, a = fibre.a;
        const double c = f.c, area = f.area, x = f.x, y = f.y;
        for (int32_t i = low; i < peak; ++i) {
            const double eps = (((e0[i] + e0s) + lead) + bend) - epsTh;
            const double force = (Cls104Falling(eps, a, epsC1, epsCu1) * c) * area;
            N[i] += force;
            Mx[i] += force * x;
            My[i] += force * y;
        }
        for (int32_t i = peak; i < end; ++i) {
            const double eps = (((e0[i] + e0s) + lead) + bend) - epsTh;
            const double force = (Cls104Rising(eps, a, epsC1) * c) * area;
            N[i] += force;
            Mx[i] += force * x;
            My[i] += force * y;
        }
    }
}

bool Finite(std::initializer_list<double> values) {
    for (double v : values)
        if (!std::isfinite(v)) return false;
    return true;
}

} // namespace

PlaneRowSums::PlaneRowSums(const std::vector<FibraSLU>& fibre, const double* e0, int32_t n) : e0_(e0), n_(n) {
    const bool law104 = DOC().concreteLaw == 104;
    fibre_.reserve(fibre.size());
    for (const FibraSLU& f : fibre) {
        Fibre p{&f, (0.0 + f.kxs) * f.x, false, 0.0};
        if (f.famiglia == kFibraCls && law104) {
            p.a = BlockValue(f.block, kClsFcd) * f.k1;
            p.banded = Finite({f.x, f.y, f.area, f.c, f.e0s, f.kxs, f.kys, f.epsTh, p.lead});
        }
        fibre_.push_back(p);
    }
    bool ascending = n >= 2 && std::isfinite(e0[0]) && std::isfinite(e0[n - 1]) && e0[n - 1] > e0[0];
    for (int32_t i = 1; i < n && ascending; ++i)
        ascending = e0[i - 1] <= e0[i];
    if (!ascending) return;
    const int32_t buckets = n * kBucketsPerPlane;
    w_ = (e0[n - 1] - e0[0]) / buckets;
    bucket_.resize(size_t(buckets));
    int32_t i = 0;
    for (int32_t j = 0; j < buckets; ++j) {
        const double start = e0[0] + j * w_;
        while (i < n && e0[i] < start)
            ++i;
        bucket_[size_t(j)] = i;
    }
}

void PlaneRowSums::Sum(double ky, double* N, double* Mx, double* My) const {
    const Row row{fibre_.data(), fibre_.size(), e0_, n_, bucket_.empty() ? nullptr : bucket_.data(), w_, ky};
    SumRow(row, N, Mx, My);
}
