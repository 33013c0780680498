#include "analysis/engine/masks/material_defaults.h"

#include <array>
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "analysis/engine/store/project_record.h"
#include "analysis/services/engine_callbacks.h"

namespace {

constexpr double kMPa = 1e6;

// Byte offsets inside the material element; the block starts at kBlock.
constexpr int kBlock = 268;

void Fatal(const char* name) {
    DOCFatalError(name, static_cast<int32_t>(std::strlen(name)));
}

double Get(const void* block, int offset) {
    double value = 0;
    std::memcpy(&value, static_cast<const uint8_t*>(block) + (offset - kBlock), sizeof value);
    return value;
}

// Writes consecutive doubles from offset on.
void Put(void* block, int offset, std::initializer_list<double> values) {
    auto* out = static_cast<uint8_t*>(block) + (offset - kBlock);
    for (const double value : values) {
        std::memcpy(out, &value, sizeof value);
        out += sizeof value;
    }
}

// A strain rounded to five decimals, halves away from zero.
double RoundStrain(double strain) {
    return std::round(strain * 1e5) / 1e5;
}

// Strength, tensile strength, ultimate strain and the three high-temperature strains of a steel
// class; a strength of 0 keeps the block's own (class 0).
struct SteelClass {
    double fyk;
    double ftk;
    double epsUk;
    double epsYT;
    double epsTT;
    double epsUT;
};

// The hot strains of the ductile steels (yield, limiting at yield, ultimate), which a steel
// completed from its strength alone gets: the check of the EN laws wants
// 0 < eyT < etT < euT, so zeros would be refused by the very mask that wrote them.
constexpr double kDuctileEpsYT = 0.02;
constexpr double kDuctileEpsTT = 0.15;
constexpr double kDuctileEpsUT = 0.20;
// The hot yield strain of a tendon completed from its strength alone; its check wants it
// between 0 and 5 %.
constexpr double kTendonEpsYT = 0.02;
constexpr double kTendonEpsYTLimit = 0.05;

void PutSteel(void* block, const SteelClass& steel, double ftkFactorOfKept, double es) {
    const bool kept = steel.fyk <= 0;
    const double fyk = kept ? Get(block, 268) : steel.fyk * kMPa;
    const double ftk = kept ? ftkFactorOfKept * fyk : steel.ftk * kMPa;
    double epsYT = steel.epsYT, epsTT = steel.epsTT, epsUT = steel.epsUT;
    if (kept) {
        // The hot strains stay the user's while they hold together, else the ductile ones.
        epsYT = Get(block, 316);
        epsTT = Get(block, 324);
        epsUT = Get(block, 332);
        if (!(epsYT > 0 && epsYT < epsTT && epsTT < epsUT)) {
            epsYT = kDuctileEpsYT;
            epsTT = kDuctileEpsTT;
            epsUT = kDuctileEpsUT;
        }
    }
    // Fyk, Ftk, Es, Cs, EpsUd, EpsUk, EpsYT, EpsTT, EpsUT.
    Put(block, 268, {fyk, ftk, es, 1.0, 0.9 * steel.epsUk, steel.epsUk, epsYT, epsTT, epsUT});
}

} // namespace

void InitMatCls(void* block, const int32_t& strengthClass) {
    static constexpr std::array<double, 18> kRck = {0,  10, 15, 20, 25, 30, 35, 37, 40,
                                                    45, 50, 55, 60, 67, 75, 85, 95, 105};
    double rck = 0;
    if (strengthClass == 0)
        rck = Get(block, 268);
    else if (strengthClass > 0 && strengthClass < static_cast<int32_t>(kRck.size()))
        rck = kRck[static_cast<size_t>(strengthClass)] * kMPa;
    const double fck = DOC().cubeCylinderFactor * rck;
    const double ec = 22000000000.0 * std::pow((fck + 8000000.0) / 10000000.0, 0.3);
    const double fckMPa = fck / kMPa;
    double epsC2 = 0.002, epsCu = 0.0035, epsC3 = 0.00175;
    if (fck >= 50 * kMPa) {
        // The three coefficients are single-precision constants.
        epsC2 = 0.002 + static_cast<double>(0.000085f) * std::pow(fckMPa - 50, 0.53);
        epsCu = 0.0026 + static_cast<double>(0.035f) * std::pow((90 - fckMPa) / 100, 4);
        epsC3 = 0.00175 + static_cast<double>(0.00055f) * (fckMPa - 50) / 40;
    }
    Put(block, 268, {rck, fck, ec, 1.0});
    Put(block, 316, {-RoundStrain(epsC2), -RoundStrain(epsCu), -RoundStrain(epsC3), -RoundStrain(epsCu)});
}

void InitMatAcc(void* block, const int32_t& strengthClass) {
    // Grade 0 takes its hot strains in PutSteel.
    static constexpr std::array<SteelClass, 5> kGrades = {{{0, 0, 0.02, 0, 0, 0},
                                                           {235, 360, 0.017, 0.02, 0.15, 0.20},
                                                           {275, 430, 0.02, 0.02, 0.15, 0.20},
                                                           {355, 510, 0.025, 0.02, 0.15, 0.20},
                                                           {440, 550, 0.03, 0.02, 0.15, 0.20}}};
    if (strengthClass < 0 || strengthClass >= static_cast<int32_t>(kGrades.size())) {
        Fatal("InitMatAcc");
        return;
    }
    PutSteel(block, kGrades[static_cast<size_t>(strengthClass)], 1.1, 210000 * kMPa);
}

void InitMatArm(void* block, const int32_t& strengthClass) {
    // Class 0 takes its hot strains in PutSteel.
    static constexpr std::array<SteelClass, 3> kClasses = {
        {{0, 0, 0.05, 0, 0, 0}, {450, 540, 0.025, 0.02, 0.05, 0.10}, {450, 540, 0.075, 0.02, 0.15, 0.20}}};
    if (strengthClass < 0 || strengthClass >= static_cast<int32_t>(kClasses.size())) {
        Fatal("InitMatArm");
        return;
    }
    PutSteel(block, kClasses[static_cast<size_t>(strengthClass)], 1.05, 200000 * kMPa);
}

void InitMatCav(void* block, const int32_t& strengthClass) {
    struct TendonClass {
        double fptk;
        double fpyk;
        double ep;
        double epsYT;
    };
    static constexpr std::array<TendonClass, 5> kClasses = {{{0, 0, 190000, 0},
                                                             {1000, 800, 205000, 0.02},
                                                             {1570, 1420, 205000, 0.02},
                                                             {1860, 1670, 195000, 0.02},
                                                             {1860, 1670, 195000, 0.02}}};
    if (strengthClass < 0 || strengthClass >= static_cast<int32_t>(kClasses.size())) {
        Fatal("InitMatCav");
        return;
    }
    const TendonClass& tendon = kClasses[static_cast<size_t>(strengthClass)];
    const double fptk = strengthClass == 0 ? Get(block, 268) : tendon.fptk * kMPa;
    const double fpyk = strengthClass == 0 ? 0.9 * fptk : tendon.fpyk * kMPa;
    double epsYT = tendon.epsYT;
    if (strengthClass == 0) {
        // The hot yield strain stays the user's while its check takes it.
        epsYT = Get(block, 348);
        if (!(epsYT > 0 && epsYT < kTendonEpsYTLimit)) epsYT = kTendonEpsYT;
    }
    // Fptk, Fpyk, Fp0k, Fp01k, Fp02k, Fp1k, Ep, Cs, EpsUd, EpsUk, EpsYT and two zeros.
    Put(block, 268,
        {fptk, fpyk, 0.82 * fptk, 0.90 * fptk, 0.91 * fptk, 0.96 * fptk, tendon.ep * kMPa, 1.0, 0.9 * 0.035,
         0.035, epsYT, 0.0, 0.0});
}
