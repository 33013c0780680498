// The resultant forces of a domain sweep's strain planes over the prepared fibres, one row of
// planes (one curvature, every E0 of the sweep) at a time. Fibres are outer and planes inner, and
// each plane's sums are added in fibre order: every sum is bit for bit the one of the fibres
// summed plane by plane (RispostaSezione). A concrete fibre under law 104 carries stress only on
// a band of E0 (compressed, above its ultimate strain); it visits just that band, split at its
// peak strain into the falling and the rising branch, each a plain run of planes in vector lanes
// (eight-lane kernels where the processor has them, else loops the compiler vectorizes). A fibre
// that carries no stress in a plane adds nothing to it, which leaves its sums unchanged (they
// start at +0 and so can never be -0). A steel fibre goes over every plane with its law worked
// out for its temperature once. Every lane performs the scalar expression's operations in their
// order, and the library is built without contraction into fused multiply-adds: the same bits.
#pragma once

#include <cstdint>
#include <vector>

#include "analysis/engine/calc/material_laws.h"
#include "analysis/engine/calc/section_response.h"

class PlaneRowSums {
  public:
    // fibre and e0 (n values) must outlive the object. The bands are only used when e0 ascends.
    PlaneRowSums(const std::vector<FibraSLU>& fibre, const double* e0, int32_t n);
    // N and My (n values each) of the planes e0[i] + ky · y. The sweep keeps a few of them and
    // asks for their Mx alone (MomentX). Summed in place when n is a multiple of eight and both
    // start on a 64-byte boundary, else copied from the object's own rows.
    void Sum(double ky, double* N, double* My);
    // Mx of the plane e0 + ky · y, summed as RispostaSezione sums it.
    double MomentX(double e0, double ky) const;
    // Sums the bands with the portable loops even where the processor has eight-lane vectors
    // (both must give the same bits).
    void LeaveWideVectors();

    // What a row needs of a fibre (public for the row routines only).
    struct Fibre {
        const FibraSLU* fibra;
        bool banded;  // concrete under law 104 with finite places and strains, c = 1
        bool addLead; // false when adding lead changes no E0 + e0s of the sweep
        bool steel;   // a bar or structural steel under a steel law, finite places, c = 1
        double lead;  // (0 + kxs) · x: the part of the strain no plane changes
        double kys, y, e0s, epsTh, epsC1, epsCu1, area;
        double a;                   // fcd · k
        double span;                // epsCu1 - epsC1, the falling branch's divisor
        double perEpsC1, perSpan;   // 1 / epsC1, 1 / span: quotients by multiplication
        bool byPerEpsC1, byPerSpan; // epsC1, span where those quotients keep the division's bits
        double bucketAt0;           // the bucket of the E0 that strains the fibre 0 with no bend, roughly
        const double* e0plus;       // e0[i] + e0s, the first step of the fibre's strain
        const CurvaAcciaio* curve;  // a steel fibre's law at its temperature
    };
    // A banded fibre's planes in one row: the falling branch on [low, peak), the rising one on
    // [peak, end); -1 for a limit not found yet, end -2 when the row must go plane by plane.
    // endBefore, peakBefore: those of the row before (the search's estimates).
    struct Band {
        int32_t low = 0, peak = -1, end = -1, endBefore = -1, peakBefore = -1;
        double bend;
    };

    // n values and the padding to a whole number of groups of eight, on a 64-byte boundary.
    struct Aligned {
        explicit Aligned(int32_t n);
        // A copy would point into the storage of the original; a move keeps the storage.
        Aligned(Aligned&&) = default;
        Aligned& operator=(Aligned&&) = default;
        Aligned(const Aligned&) = delete;
        Aligned& operator=(const Aligned&) = delete;
        static int32_t Padded(int32_t n) { return (n + 7) & ~7; }
        std::vector<double> storage;
        double* data;
    };

  private:
    std::vector<Fibre> fibre_;
    std::vector<CurvaAcciaio> curves_;
    std::vector<Band> band_;
    Aligned shifted_; // e0 + e0s for each initial strain of the banded fibres, one list after the other
    const double* e0_;
    int32_t n_;
    // Where a value of E0 falls in e0: bucket j of width w from e0[0] holds the first index whose
    // E0 is not below the bucket's start.
    std::vector<int32_t> bucket_;
    double perBucket_ = 0.0; // 1 / w
    bool wideVectors_ = false;
    Aligned e0Padded_;     // e0 on a 64-byte boundary, padded with zeros
    Aligned rowN_, rowMy_; // the sums of the row being summed
};
