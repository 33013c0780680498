// The stress-strain laws of the four material families at a temperature, selected by the
// document's law codes, and the diagram of a generic resisting material. Strains are pure
// numbers (compression negative), stresses and moduli in pascals. block is the address of the
// material's property block with its design values written.
#pragma once

#include <cmath>
#include <cstdint>

// Concrete: k is the strength factor, epsC1 and epsCu1 the peak and ultimate strains of law 104
// at the fibre's temperature (0 for the other laws). A strain above 0 gives no stress; an unknown
// law writes nothing.
void TensioneCls(const void* block, const double& strain, double& stress, double& modulus, const double& k,
                 const double& epsC1, const double& epsCu1);
// Structural steel (laws 201-203) and reinforcing steel (401-403): ky, kp and kE are the factors
// of yield strength, proportional limit and modulus (kp only read by 203 and 403). The stress has
// the sign of the strain, the modulus none; an unknown law gives 0 and 0.
void TensioneAcc(const void* block, const double& strain, double& stress, double& modulus, const double& ky,
                 const double& kp, const double& kE);
void TensioneArm(const void* block, const double& strain, double& stress, double& modulus, const double& ky,
                 const double& kp, const double& kE);
// Tendon steel (501-504): epsT and epsU are the limiting and ultimate strains of law 504 at the
// tendon's temperature (0 otherwise).
void TensioneCav(const void* block, const double& strain, double& stress, double& modulus, const double& ky,
                 const double& kp, const double& kE, const double& epsT, const double& epsU);
// Generic resisting material: its six-point diagram, held constant outside it, scaled by k.
void TensioneGen(const void* block, const double& strain, double& stress, double& modulus, const double& k);

// A steel curve on the absolute strain s, with what does not depend on the strain worked out
// once: the laws below go through it strain by strain, and so does the domain sweep.
//  - elastic-perfectly plastic, or bilinear with hardening up to (ft, epsUk);
//  - the curve at temperature: linear up to the proportional limit, an elliptic branch up to the
//    yield strain, a plateau up to the limiting strain, then a linear fall to nothing at the
//    ultimate strain.
struct CurvaAcciaio {
    enum Forma : int32_t { kNessuna, kPlastica, kIncrudente, kTemperatura };
    Forma forma = kNessuna; // kNessuna: no stress at any strain
    double fp = 0, fy = 0, e = 0, epsY = 0, epsT = 0, epsU = 0;
    double pendenza = 0;                          // hardening modulus
    double epsP = 0, c = 0, a2 = 0, rapporto = 0; // the elliptic branch: fp / e, c, a², √b² / √a²

    // stress ≥ 0 and modulus at s ≥ 0.
    void At(double s, double& stress, double& modulus) const {
        stress = 0;
        modulus = 0;
        if (forma == kPlastica || forma == kIncrudente) {
            if (s < epsY) {
                stress = s * e;
                modulus = e;
            } else if (forma == kPlastica) {
                stress = fy;
            } else {
                modulus = pendenza;
                stress = fy + (s - epsY) * modulus;
            }
        } else if (forma == kTemperatura) {
            if (s < epsP) {
                stress = s * e;
                modulus = e;
            } else if (s < epsY) {
                stress = fp - c + rapporto * std::sqrt(a2 - (epsY - s) * (epsY - s));
            } else if (s < epsT) {
                stress = fy;
            } else if (s < epsU) {
                stress = fy * (1.0 - (s - epsT) / (epsU - epsT));
            }
        }
    }
};
CurvaAcciaio CurvaBilineare(double fy, double e, bool hardening, double ft, double epsUk);
CurvaAcciaio CurvaTemperatura(double fp, double fy, double e, double epsY, double epsT, double epsU);
// The curve of structural (base 200) or reinforcing (base 400) steel law at the factors ky, kp, kE
// of its temperature: none for an unknown law or a factor of 0.
CurvaAcciaio CurvaLeggeAcciaio(const void* block, int32_t law, int32_t base, double ky, double kp, double kE);

// The two branches of concrete law 104 for a compressed strain (eps ≤ 0), a = fcd · k: rising up
// to the peak (eps > epsC1), then falling linearly to nothing at epsCu1; below epsCu1 and above 0
// the stress is 0. Shared by TensioneCls and the domain sweep so that both give the same bits.
inline double Cls104Rising(double eps, double a, double epsC1) {
    const double b = eps / epsC1;
    return 3.0 * b * a / (b * b * b + 2.0);
}
inline double Cls104Falling(double eps, double a, double epsC1, double epsCu1) {
    return a * (1.0 - (eps - epsC1) / (epsCu1 - epsC1));
}
