// The stress-strain laws of the four material families at a temperature, selected by the
// document's law codes, and the diagram of a generic resisting material. Strains are pure
// numbers (compression negative), stresses and moduli in pascals. block is the address of the
// material's property block with its design values written.
#pragma once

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
