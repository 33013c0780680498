/*
 * Turns a strain into a stress and a tangent modulus for concrete, bar, structural, tendon and
 * generic materials. Apart from the generic diagram, which is read straight from the block, each
 * law is chosen by a code in the document record, read again at every call. Bilinear and heated
 * steel laws first become a CurvaAcciaio, which is evaluated on the absolute strain and then given
 * the strain's sign. Design strengths come from the material block, so they must be written there
 * before a call.
 */
#include "analysis/engine/calc/material_laws.h"

#include <cmath>

#include "analysis/engine/calc/material_block.h"
#include "analysis/engine/store/project_record.h"

namespace {

// The steel laws of structural and reinforcing steel; base is 200 or 400.
void LeggeAcciaio(const void* block, int32_t law, int32_t base, double strain, double& stress,
                  double& modulus, double ky, double kp, double kE) {
    stress = 0;
    modulus = 0;
    const CurvaAcciaio curve = CurvaLeggeAcciaio(block, law, base, ky, kp, kE);
    if (curve.forma == CurvaAcciaio::kNessuna) return;
    curve.At(std::fabs(strain), stress, modulus);
    // The curve knows only s ≥ 0, so a shortened fibre gets its stress turned here; the modulus is
    // the same on both sides and keeps its sign.
    if (strain < 0) stress = -stress;
}

} // namespace

// With fy = 400 MPa and e = 200 GPa, epsY is 0.002; ft = 440 MPa at epsUk = 0.052 then gives a
// slope of 40 / 0.05 = 800 MPa. At does not stop at epsUk, so the hardening line runs on beyond
// it. e must not be 0.
CurvaAcciaio CurvaBilineare(double fy, double e, bool hardening, double ft, double epsUk) {
    CurvaAcciaio curve;
    curve.forma = hardening ? CurvaAcciaio::kIncrudente : CurvaAcciaio::kPlastica;
    curve.fy = fy;
    curve.e = e;
    curve.epsY = fy / e;
    if (hardening) curve.pendenza = (ft - fy) / (epsUk - curve.epsY);
    return curve;
}

CurvaAcciaio CurvaTemperatura(double fp, double fy, double e, double epsY, double epsT, double epsU) {
    CurvaAcciaio curve;
    curve.forma = CurvaAcciaio::kTemperatura;
    curve.fp = fp;
    curve.fy = fy;
    curve.e = e;
    curve.epsY = epsY;
    curve.epsT = epsT;
    curve.epsU = epsU;
    curve.epsP = fp / e;
    const double epsP = curve.epsP;
    // This c makes the ellipse leave the straight line at epsP with slope e and reach fy at epsY
    // with a level tangent. It needs (epsY - epsP) · e greater than 2 · (fy - fp). For fp = 200
    // MPa, fy = 400 MPa, e = 200 GPa and epsY = 0.02, c = 200² / (3800 - 400) ≈ 11.8 MPa.
    curve.c = (fy - fp) * (fy - fp) / ((epsY - epsP) * e - 2.0 * (fy - fp));
    const double c = curve.c;
    curve.a2 = (epsY - epsP) * (epsY - epsP + c / e);
    const double b2 = c * (epsY - epsP) * e + c * c;
    curve.rapporto = std::sqrt(b2) / std::sqrt(curve.a2);
    return curve;
}

CurvaAcciaio CurvaLeggeAcciaio(const void* block, int32_t law, int32_t base, double ky, double kp,
                               double kE) {
    const double fyd = BlockValue(block, kAccFyd);
    const double es = BlockValue(block, kAccEs);
    if (law == base + 1 || law == base + 2) {
        // A zero factor returns the empty curve, which gives no stress, before fy / e could divide
        // by 0.
        if (ky == 0.0 || kE == 0.0) return {};
        return CurvaBilineare(fyd * ky, es * kE, law == base + 2, BlockValue(block, kAccFtd) * ky,
                              BlockValue(block, kAccEpsUk));
    }
    if (law == base + 3) {
        if (ky == 0.0 || kp == 0.0 || kE == 0.0) return {};
        return CurvaTemperatura(fyd * kp, fyd * ky, es * kE, BlockValue(block, kAccEpsYT),
                                BlockValue(block, kAccEpsTT), BlockValue(block, kAccEpsUT));
    }
    return {};
}

void TensioneCls(const void* block, const double& strain, double& stress, double& modulus, const double& k,
                 const double& epsC1, const double& epsCu1) {
    const int32_t law = DOC().concreteLaw;
    // Returns before the outputs are cleared, so the caller's old values survive an unknown law.
    if (law < 101 || law > 104) return;
    stress = 0;
    modulus = 0;
    const double eps = strain;
    if (eps > 0) return; // no tension in concrete
    const double a = BlockValue(block, kClsFcd) * k;
    const double epsCLim = BlockValue(block, kClsEpsCLim);
    switch (law) {
    case 101:
        // Compression is negative, so "greater" means less compressed than the limit. At half of
        // epsCLim, b = 0.5 and the stress is 0.75 · a; beyond the limit it stays at a, with no cut
        // at an ultimate strain.
        if (eps > epsCLim) {
            const double b = eps / epsCLim;
            stress = a * (2.0 * b - b * b);
            modulus = a * (2.0 - 2.0 * b) / epsCLim;
        } else {
            stress = a;
        }
        break;
    case 102:
        if (eps > epsCLim) {
            const double n = BlockValue(block, kClsEsponenteN);
            // r stays between 0 and 1 here, so pow never gets a negative base. With n = 2 this is
            // the parabola of law 101.
            const double r = 1.0 - eps / epsCLim;
            stress = a * (1.0 - std::pow(r, n));
            modulus = a * std::pow(r, n - 1.0) * n / epsCLim;
        } else {
            stress = a;
        }
        break;
    case 103:
        if (eps > epsCLim) {
            stress = eps * a / epsCLim;
            modulus = a / epsCLim;
        } else {
            stress = a;
        }
        break;
    default: // 104: the modulus of this curve is never used, it stays 0
        // Both branches give a at epsC1. If both strains are 0, neither branch is entered and
        // nothing is divided by 0.
        if (eps > epsC1)
            stress = Cls104Rising(eps, a, epsC1);
        else if (eps > epsCu1)
            stress = Cls104Falling(eps, a, epsC1, epsCu1);
        break;
    }
}

void TensioneAcc(const void* block, const double& strain, double& stress, double& modulus, const double& ky,
                 const double& kp, const double& kE) {
    LeggeAcciaio(block, DOC().structuralSteelLaw, 200, strain, stress, modulus, ky, kp, kE);
}

void TensioneArm(const void* block, const double& strain, double& stress, double& modulus, const double& ky,
                 const double& kp, const double& kE) {
    LeggeAcciaio(block, DOC().reinforcingSteelLaw, 400, strain, stress, modulus, ky, kp, kE);
}

void TensioneCav(const void* block, const double& strain, double& stress, double& modulus, const double& ky,
                 const double& kp, const double& kE, const double& epsT, const double& epsU) {
    const int32_t law = DOC().tendonLaw;
    const double s = std::fabs(strain);
    stress = 0;
    modulus = 0;
    const double ep = BlockValue(block, kCavEp);
    const double epsUk = BlockValue(block, kCavEpsUk);
    if (law == 501 || law == 502) {
        if (ky == 0.0 || kE == 0.0) return;
        CurvaBilineare(BlockValue(block, kCavFpyd) * ky, ep * kE, law == 502,
                       BlockValue(block, kCavFptd) * ky, epsUk)
            .At(s, stress, modulus);
    } else if (law == 503) {
        if (ky == 0.0 || kE == 0.0) return;
        const double e = ep * kE;
        // The break points of the multi-linear law: the limit of linearity, the stresses at 0.1 %
        // and 0.2 % residual strain and at 1 % strain, then the tensile strength at EpsUk.
        const double f[5] = {BlockValue(block, kCavFp0d) * ky, BlockValue(block, kCavFp01d) * ky,
                             BlockValue(block, kCavFp02d) * ky, BlockValue(block, kCavFp1d) * ky,
                             BlockValue(block, kCavFptd) * ky};
        // Each middle break lies at its elastic strain plus a fixed offset: 1600 MPa with e = 200
        // GPa gives 0.008 + 0.001 = 0.009 for the second. The five strains must ascend for the
        // search below.
        const double eps[5] = {f[0] / e, f[1] / e + 0.001, f[2] / e + 0.002, f[3] / e + 0.01, epsUk};
        if (s < eps[0]) {
            stress = s * e;
            modulus = e;
        } else if (s >= eps[4]) {
            stress = f[4];
        } else {
            int32_t i = 0;
            // Stopping at 3 keeps i + 1 on the last break point.
            while (i < 3 && s >= eps[i + 1])
                ++i;
            modulus = (f[i + 1] - f[i]) / (eps[i + 1] - eps[i]);
            stress = f[i] + (s - eps[i]) * modulus;
        }
    } else if (law == 504) {
        if (ky == 0.0 || kp == 0.0 || kE == 0.0) return;
        const double fp01d = BlockValue(block, kCavFp01d);
        // The 0.1 % stress serves as the base of both the proportional limit and the yield
        // strength, scaled by kp and ky.
        CurvaTemperatura(kp * fp01d, ky * fp01d, ep * kE, BlockValue(block, kCavEpsYT), epsT, epsU)
            .At(s, stress, modulus);
    } else {
        return;
    }
    if (strain < 0) stress = -stress;
}

void TensioneGen(const void* block, const double& strain, double& stress, double& modulus, const double& k) {
    const double eps = strain;
    double sigma = 0;
    double slope = 0;
    if (eps > BlockValue(block, GenEps(6))) {
        sigma = BlockValue(block, GenSigma(6));
    } else if (eps <= BlockValue(block, GenEps(1))) {
        sigma = BlockValue(block, GenSigma(1));
    } else {
        int32_t i = 5;
        // Searches down from the last segment for the one with eps above its start and not above
        // its end. Two points at the same strain therefore make a step whose zero width is never
        // chosen, so the slope does not divide by 0.
        while (i > 1 && !(eps > BlockValue(block, GenEps(i))))
            --i;
        const double e0 = BlockValue(block, GenEps(i));
        const double s0 = BlockValue(block, GenSigma(i));
        slope = (BlockValue(block, GenSigma(i + 1)) - s0) / (BlockValue(block, GenEps(i + 1)) - e0);
        sigma = s0 + (eps - e0) * slope;
    }
    stress = sigma * k;
    modulus = slope * k;
}
