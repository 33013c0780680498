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
    size_t fibres;
    const double* e0;
    int32_t n;
    const int32_t* bucket; // null when e0 does not ascend
    double perBucket;
    double ky;
};

// The strain of a banded fibre in plane i of the row, the expression TensioneFibra evaluates.
struct Place {
    const double* e0plus;
    double e0s, lead, bend, epsTh;
    double Strain(int32_t i) const { return ((e0plus[i] + lead) + bend) - epsTh; }
};

// The first plane whose strain exceeds t (n when none). The strain ascends with E0 (every step
// is a rounded sum of an ascending value and a fixed finite one), so the planes above t follow
// those at or below it. The bucket of the E0 that would give t names the answer or a plane next
// to it: four planes around it are looked at together, and only when the answer lies outside
// them is the list walked.
int32_t FirstAbove(const Row& row, const Place& p, double t) {
    const double target = t + p.epsTh - p.bend - p.lead - p.e0s;
    const double j = (target - row.e0[0]) * row.perBucket;
    int32_t i = 0;
    if (j > 0) i = j < double(row.n * kBucketsPerPlane) ? row.bucket[int32_t(j)] : row.n;
    if (i >= 1 && i + 2 < row.n) {
        const int32_t atOrBelow = int32_t(!(p.Strain(i - 1) > t)) + int32_t(!(p.Strain(i) > t)) +
                                  int32_t(!(p.Strain(i + 1) > t)) + int32_t(!(p.Strain(i + 2) > t));
        if (atOrBelow > 0 && atOrBelow < 4) return i - 1 + atOrBelow;
    }
    if (i >= row.n || p.Strain(i) > t) {
        i = std::min(i, row.n);
        while (i > 0 && p.Strain(i - 1) > t)
            --i;
        return i;
    }
    ++i;
    while (i < row.n && !(p.Strain(i) > t))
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

// The two branches of law 104 over their runs of planes. Adding a lead that changes nothing is
// left out, and so is the product by c = 1; the rest is TensioneFibra's expression.
template <bool kAddLead>
inline void SumBand(const PlaneRowSums::Fibre& fibre, double bend, int32_t low, int32_t peak, int32_t end,
                    double* __restrict N, double* __restrict My) {
    const FibraSLU& f = *fibre.fibra;
    const double* __restrict e0plus = fibre.e0plus;
    const double lead = fibre.lead, epsTh = f.epsTh, a = fibre.a, epsC1 = f.k2, epsCu1 = f.k3;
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
// operations of the base set, so the sums keep their bits.
__attribute__((target_clones("avx512f", "avx2", "default"))) void SumRow(const Row& row, double* __restrict N,
                                                                          double* __restrict My) {
    std::fill(N, N + row.n, 0.0);
    std::fill(My, My + row.n, 0.0);
    for (size_t k = 0; k < row.fibres; ++k) {
        const PlaneRowSums::Fibre& fibre = row.fibre[k];
        const FibraSLU& f = *fibre.fibra;
        const double bend = (row.ky + f.kys) * f.y;
        if (!fibre.banded || !row.bucket || !std::isfinite(bend)) {
            SumEveryPlane(row, f, N, My);
            continue;
        }
        const Place p{fibre.e0plus, f.e0s, fibre.lead, bend, f.epsTh};
        const int32_t end = FirstAbove(row, p, 0.0); // no tension in concrete
        if (end == 0) continue;
        const int32_t peak = std::min(FirstAbove(row, p, f.k2), end);
        const int32_t low = peak > 0 ? FirstAbove(row, p, f.k3) : peak;
        if (fibre.addLead)
            SumBand<true>(fibre, bend, low, peak, end, N, My);
        else
            SumBand<false>(fibre, bend, low, peak, end, N, My);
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
    bool ascending = n >= 2 && std::isfinite(e0[0]) && std::isfinite(e0[n - 1]) && e0[n - 1] > e0[0];
    for (int32_t i = 1; i < n && ascending; ++i)
        ascending = e0[i - 1] <= e0[i];
    const bool law104 = DOC().concreteLaw == 104;
    std::vector<double> shiftedBy;
    fibre_.reserve(fibre.size());
    for (const FibraSLU& f : fibre) {
        Fibre p{&f, (0.0 + f.kxs) * f.x, false, true, 0.0, nullptr};
        p.banded = ascending && law104 && f.famiglia == kFibraCls && f.c == 1.0 &&
                   Finite({f.x, f.y, f.area, f.e0s, f.kxs, f.kys, f.epsTh, p.lead});
        if (p.banded) {
            p.a = BlockValue(f.block, kClsFcd) * f.k1;
            size_t s = 0;
            while (s < shiftedBy.size() && !SameBits(shiftedBy[s], f.e0s))
                ++s;
            if (s == shiftedBy.size()) {
                shiftedBy.push_back(f.e0s);
                std::vector<double> list(size_t(n), 0.0);
                for (int32_t i = 0; i < n; ++i)
                    list[size_t(i)] = e0[i] + f.e0s;
                shifted_.push_back(std::move(list));
            }
            const std::vector<double>& list = shifted_[s];
            // x + (-0) is x for every x, x + (+0) too unless x is -0.
            p.addLead = !(SameBits(p.lead, -0.0) ||
                          (SameBits(p.lead, 0.0) &&
                           std::none_of(list.begin(), list.end(), [](double v) { return SameBits(v, -0.0); })));
        }
        fibre_.push_back(p);
    }
    // The lists are complete: their storage no longer moves.
    for (Fibre& p : fibre_) {
        if (!p.banded) continue;
        size_t s = 0;
        while (!SameBits(shiftedBy[s], p.fibra->e0s))
            ++s;
        p.e0plus = shifted_[s].data();
    }
    if (!ascending) return;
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

void PlaneRowSums::Sum(double ky, double* N, double* My) const {
    const Row row{fibre_.data(), fibre_.size(), e0_,       n_, bucket_.empty() ? nullptr : bucket_.data(),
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
