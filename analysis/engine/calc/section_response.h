// The response of the section at the fire exposure time to a strain plane: the resultant forces
// and their derivatives summed over every fibre (the mesh elements of the resisting geometric
// sections, the bars of both rebar groups and the tendons), each at its own temperature.
#pragma once

#include <cstdint>
#include <vector>

struct SezioneSLU;

inline constexpr int32_t kTempBarrePacket = 6102; // bar temperatures, group 1 then group 2 (K)
inline constexpr int32_t kTempCaviPacket = 6103;  // tendon temperatures (K)

struct RisultatoSezione {
    double E0;  // strain of the plane at the origin
    double Kx;  // always 0: the plane varies along y only
    double Ky;  // strain gradient along y
    double N;   // Σ σ A (N, tension positive)
    double Mx;  // Σ σ A x (N m)
    double My;  // Σ σ A y (N m)
    double KN;  // Σ E_t A
    double KMx; // Σ E_t A x
    double KMy; // Σ E_t A y
};

// The plane strain = e0 + ky × y (plus each component's initial plane) over the whole section.
// Reads the bar and tendon temperatures from packets 6102 and 6103.
void RispostaSezione(const SezioneSLU& sezione, RisultatoSezione& risultato, const double& e0,
                     const double& ky);

// A fibre with everything its stress needs that does not change with the plane: a sweep over many
// planes prepares the fibres once (FibreSezioneSLU) and integrates each plane with TensioneFibra,
// summing in fibre order as below; the sums are then bit for bit those of RispostaSezione, which
// goes through the same fibres one at a time.
inline constexpr int32_t kFibraCls = 1;
inline constexpr int32_t kFibraAcc = 2;
inline constexpr int32_t kFibraGen = 3;
inline constexpr int32_t kFibraArm = 4;
inline constexpr int32_t kFibraCav = 5;

struct FibraSLU {
    int32_t famiglia;     // kFibraCls ... kFibraCav
    const void* block;    // property block of the fibre's material
    double x, y, area;    // m, m²
    double e0s, kxs, kys; // the component's initial strain plane
    double epsTh;         // thermal strain (only the laws at temperature use it; 0 otherwise)
    double k1, k2, k3;    // concrete k, epsC1, epsCu1; steels and tendons ky, kp, kE; generic k
    double epsT, epsU;    // tendon strains of law 504
    double c;             // cos α of a tendon, 1 for every other fibre
    double pre;           // σ0 / Ep of a tendon, 0 for every other fibre
};

// The fibres that carry stress, in the order RispostaSezione visits them: mesh elements, bars of
// group 1 then 2, tendons.
void FibreSezioneSLU(const SezioneSLU& sezione, std::vector<FibraSLU>& fibre);

// stress and modulus of the fibre under the plane e0 + ky × y, already multiplied by the fibre's c.
// The fibre adds F = stress × area to N, F × x to Mx, F × y to My, and G = modulus × area to KN,
// G × x to KMx, G × y to KMy.
void TensioneFibra(const FibraSLU& fibra, const double& e0, const double& ky, double& stress,
                   double& modulus);
