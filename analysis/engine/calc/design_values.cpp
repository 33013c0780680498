/*
 * Derives the design strengths and strain limits of concrete, structural steel, reinforcement and
 * tendons in place: inputs are read from a property block and results go back into other slots of
 * it. Each family's entry point takes its law code from the document record, picks the strain
 * limits by that code, then divides the strengths by the partial factor. The code is settled
 * before any result is written, so an unknown law takes a separate path that zeroes the results
 * and sets err. The two steels share one routine, while concrete and tendons have their own.
 */
#include "analysis/engine/calc/design_values.h"

#include <cmath>

#include "analysis/engine/calc/material_block.h"
#include "analysis/engine/store/project_record.h"
#include "analysis/engine/store/texts.h"

namespace {

constexpr int32_t kMessageError = 1; // message-box kind: error

// Above this cube strength the parabola's exponent follows the high-strength formula; the mean
// tensile strength switches to its logarithmic formula only above the second, slightly higher,
// threshold.
constexpr double kRckExponentLimit = 60001000.0;
constexpr double kRckTensileLimit = 60010000.0;
constexpr double kEpsTLim = 0.15;

// A partial factor of 0 is read as 1 (it divides the strengths).
double PartialFactor(const void* block, int32_t offset) {
    const double g = BlockValue(block, offset);
    return g == 0.0 ? 1.0 : g;
}

// The slots are doubles lying 8 bytes apart, so one loop clears them whatever each family keeps
// there.
void RefuseLaw(void* block, int32_t message, int32_t& err) {
    for (int32_t i = 0; i < kDesignSlotCount; ++i)
        SetBlockValue(block, kDesignSlotsStart + 8 * i, 0.0);
    MessageBoxIds(message, kMessageError);
    err = 1;
}

// Structural and reinforcing steel share the law; they differ in the law code's hundreds.
void SteelDesignValues(void* block, int32_t law, int32_t base, int32_t message, int32_t& err) {
    // With base 400, code 401 gives 0.15, 402 the material's own limit from the block, 403 gives
    // 0.05; any other code is refused.
    double epsUdLim = 0;
    if (law == base + 1)
        epsUdLim = 0.15;
    else if (law == base + 2)
        epsUdLim = BlockValue(block, kAccEpsUd);
    else if (law == base + 3)
        epsUdLim = 0.05;
    else
        return RefuseLaw(block, message, err);
    err = 0;
    const double g = PartialFactor(block, kAccCs);
    SetBlockValue(block, kAccFtd, BlockValue(block, kAccFtk) / g);
    SetBlockValue(block, kAccFyd, BlockValue(block, kAccFyk) / g);
    SetBlockValue(block, kAccEpsUdLim, epsUdLim);
}

} // namespace

void GetMatClsSLU(void* block, int32_t& err) {
    const int32_t law = DOC().concreteLaw;
    double epsCLim = 0, epsCuLim = 0, epsC2Lim = 0;
    switch (law) {
    case 101:
    case 102:
        epsCLim = BlockValue(block, kClsEpsC2);
        epsCuLim = BlockValue(block, kClsEpsCu2);
        epsC2Lim = epsCLim;
        break;
    case 103:
        epsCLim = BlockValue(block, kClsEpsC3);
        epsCuLim = BlockValue(block, kClsEpsCu3);
        // The limits of this law are the C3 and Cu3 strains, yet the C2 strain is still handed on
        // in its own slot.
        epsC2Lim = BlockValue(block, kClsEpsC2);
        break;
    case 104:
        // The rising branch of this law comes from the temperature tables: no strain limit here.
        epsCLim = 100.0;
        epsCuLim = -0.004;
        epsC2Lim = -0.004;
        break;
    default:
        return RefuseLaw(block, kMessageConcreteLaw, err);
    }
    err = 0;
    const double g = PartialFactor(block, kClsCs);
    const double rck = BlockValue(block, kClsRck);
    const double fck = BlockValue(block, kClsFck);
    // The block holds strengths in Pa while the exponent formula takes MPa: fck 70e6 gives 1.4 +
    // 23.4 · 0.2^4, about 1.44.
    const double fckMPa = fck / 1e6;
    const double n = rck <= kRckExponentLimit ? 2.0 : 1.4 + 23.4 * std::pow((90.0 - fckMPa) / 100.0, 4.0);
    // The constants carry the Pa scale: fck 25e6 gives 300000 · 25^(2/3), about 2.56e6.
    const double fctm = rck <= kRckTensileLimit ? 300000.0 * std::pow(fckMPa, 2.0 / 3.0)
                                                : 2120000.0 * std::log(1.0 + (fck + 8000000.0) / 10000000.0);
    SetBlockValue(block, kClsEsponenteN, n);
    // Compression is negative here, hence the minus: fck 25e6, factor 0.85 and g 1.5 give about
    // -14.17e6, whereas the tensile strength below stays positive.
    SetBlockValue(block, kClsFcd, fck * DOC().concreteFactor / (-g));
    SetBlockValue(block, kClsEpsCLim, epsCLim);
    SetBlockValue(block, kClsEpsCuLim, epsCuLim);
    SetBlockValue(block, kClsEpsC2Lim, epsC2Lim);
    SetBlockValue(block, kClsEpsTLim, kEpsTLim);
    SetBlockValue(block, kClsFctd, 0.7 * fctm / g);
}

void GetMatAccSLU(void* block, int32_t& err) {
    SteelDesignValues(block, DOC().structuralSteelLaw, 200, kMessageStructuralSteelLaw, err);
}

void GetMatArmSLU(void* block, int32_t& err) {
    SteelDesignValues(block, DOC().reinforcingSteelLaw, 400, kMessageReinforcingSteelLaw, err);
}

void GetMatCavSLU(void* block, int32_t& err) {
    const int32_t law = DOC().tendonLaw;
    double epsUdLim = 0;
    if (law == 501)
        epsUdLim = 0.15;
    else if (law == 502 || law == 503)
        epsUdLim = BlockValue(block, kCavEpsUd);
    else if (law == 504)
        epsUdLim = 0.05;
    else
        return RefuseLaw(block, kMessageTendonLaw, err);
    err = 0;
    // The six stresses share one factor, while the strain limit is stored undivided.
    const double g = PartialFactor(block, kCavCs);
    SetBlockValue(block, kCavFptd, BlockValue(block, kCavFptk) / g);
    SetBlockValue(block, kCavFpyd, BlockValue(block, kCavFpyk) / g);
    SetBlockValue(block, kCavEpsUdLim, epsUdLim);
    SetBlockValue(block, kCavFp0d, BlockValue(block, kCavFp0k) / g);
    SetBlockValue(block, kCavFp01d, BlockValue(block, kCavFp01k) / g);
    SetBlockValue(block, kCavFp02d, BlockValue(block, kCavFp02k) / g);
    SetBlockValue(block, kCavFp1d, BlockValue(block, kCavFp1k) / g);
}
