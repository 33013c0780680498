/*
 * Turns the hot section quantities into a shear resistance for each action row. CalcoloVRd fetches
 * the action and work packets, makes sure a result packet of matching size exists, and passes each
 * row through CalcolaRigaVRd, which picks the tension side from the sign of the moment and the
 * formula from the verification type. The work packet must already hold the depths, areas and
 * widths at temperature. Unusable quantities end in a zero resistance and are counted.
 */
#include "analysis/engine/calc/shear_resistance.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "analysis/engine/calc/shear_data.h"
#include "analysis/engine/store/box_packet_store.h"
#include "analysis/engine/store/project_record.h"

namespace {

// Quantities left at "no level" by the section routines.
constexpr double kNoLevel = 1e99;

bool Usable(double value) {
    return std::isfinite(value) && value > 0 && value < kNoLevel;
}

double Ratio(double resistance, double shear) {
    // Without shear there is nothing to divide by. Below, the order of the arguments also turns an
    // undefined resistance into 0.
    if (shear == 0) return kShearRatioCap;
    return std::max(0.0, std::min(resistance / std::abs(shear), kShearRatioCap));
}

// Factor for the ratio of mean compression to Fcd: 0.1 gives 1.1, 0.3 gives 1.25, 0.8 gives 0.5,
// and tension gives 1. The branches meet at 0.25, 0.5 and 1 without a jump.
double Alfa(double r) {
    if (r >= 1) return 0.0;
    if (r >= 0.5) return 2.5 * (1 - r);
    if (r >= 0.25) return 1.25;
    if (r >= 0) return 1 + r;
    return 1.0;
}

} // namespace

bool CalcolaRigaVRd(const DatiTaglio& t, const AzioneTaglio& action, int32_t kind, double cotTeta,
                    RisultatoTaglio& out) {
    const bool sagging = action.MEd >= 0;
    const double d = sagging ? t.DPosT : t.DNegT;
    const double z = sagging ? t.ZPosT : t.ZNegT;
    const double as = sagging ? t.AliT + t.ApiT : t.AlsT + t.ApsT;

    // Compression is positive here: NEd = -200 kN and NpdT = 100 kN on 0.1 square metres give 3
    // MPa. The quotient is used only once AcT has proved usable.
    const double sigmaCp = -(action.NEd - t.NpdT) / t.AcT;
    out.SigmaCp = Usable(t.AcT) ? sigmaCp : 0.0;
    // For any other type only SigmaCp is written, and the row does not count as unverified.
    if (kind < 1 || kind > 3) return true;

    const auto refuse = [&out] {
        out.VRd = 0;
        out.Rapporto = 0;
        return false;
    };
    if (!Usable(t.AcT) || !Usable(t.BwT) || !Usable(d)) return refuse();

    if (kind == 1) {
        double stirrups = 0;
        // By index: the packed record's doubles are read by copy, never through a pointer.
        for (int32_t l = 0; l < kShearLegs; ++l)
            stirrups += t.AstT[l];
        // A stirrup sum of 0 is allowed and gives VRds = 0; only an undefined sum or one left at
        // "no level" is refused.
        if (!Usable(z) || !(std::isfinite(stirrups) && stirrups < kNoLevel)) {
            out.VRdMax = out.VRds = 0;
            return refuse();
        }
        const double alfa = Alfa(sigmaCp / t.Fcd);
        const double v0 = t.Fcd * t.V * t.BwT * z * alfa;
        double cot = cotTeta;
        if (cot == 0) {
            cot = 2.5;
            if (action.VEd != 0) {
                const double i = v0 / std::abs(action.VEd);
                // The flattest strut whose crushing resistance still equals the shear, from cot² -
                // i·cot + 1 = 0: i = 2.5 gives 2, and v0·2/5 is indeed v0/2.5. At i = 2 or less,
                // cot = 1 gives the greatest crushing resistance, v0/2.
                cot = i > 2 ? (i + std::sqrt(i * i - 4)) / 2 : 1.0;
            }
        }
        // Limits an entered value as well as a computed one.
        cot = std::clamp(cot, 1.0, 2.5);
        out.VRdMax = v0 * cot / (1 + cot * cot);
        out.VRds = t.Fyd * z * stirrups * cot;
        out.VRd = std::min({out.VRdMax, out.VRds}); // copies: out is a packed record
        out.AlfaC = alfa;
        out.CotTeta = cot;
        out.Rapporto = Ratio(out.VRd, action.VEd);
        return true;
    }

    const double sigma = std::min(sigmaCp, 0.2 * t.Fcd);
    if (kind == 2) {
        // This formula works in MPa and millimetres, so bd in square millimetres yields newtons. A
        // depth of 0.5 m gives k = 1.63; 0.2 m or less gives 2.
        const double fck = t.Fck / 1000000;
        const double dmm = 1000 * d;
        const double bd = (1000 * t.BwT) * dmm;
        const double s = 0.15 * sigma / 1000000;
        const double rho = std::min(as / (t.BwT * d), 0.02);
        const double k = std::min(1 + std::sqrt(200 / dmm), 2.0);
        const double v1 = (0.18 * k * std::cbrt(100 * rho * fck) / t.Cs + s) * bd;
        const double v2 = (0.035 * k * std::sqrt(k) * std::sqrt(fck) + s) * bd;
        // Strong axial tension can make both values negative, hence the floor at 0.
        out.VRd = std::max(0.0, std::max(v1, v2));
        if (!std::isfinite(out.VRd)) return refuse();
        out.Rapporto = Ratio(out.VRd, action.VEd);
        return true;
    }

    const double radicand = (sigma + t.Fctd) * t.Fctd;
    if (!(radicand >= 0)) return refuse(); // the tensile strength cannot carry the axial tension
    out.VRd = 0.7 * t.BwT * d * std::sqrt(radicand);
    out.Rapporto = Ratio(out.VRd, action.VEd);
    return true;
}

int32_t CalcoloVRd() {
    int32_t size = 0, rows = 0, b = 0;
    const uint8_t* actions = GetBoxPacket(size, rows, kBoxShearActions, b);
    // The stated row count is cut to what the packet can hold, and a null packet gives no rows.
    rows = std::clamp(rows, 0, actions ? size / static_cast<int32_t>(sizeof(AzioneTaglio)) : 0);
    if (rows <= 0) return 0;
    const uint8_t* work = GetBoxPacket(size, b, kBoxShearWork, b);
    if (!work || size < static_cast<int32_t>(sizeof(DatiTaglio))) return 0;
    DatiTaglio data;
    // Working on a copy keeps the data valid when creating the result packet moves the store.
    std::memcpy(&data, work, sizeof data);

    int32_t resultSize = 0, resultRows = 0;
    uint8_t* results = GetBoxPacket(resultSize, resultRows, kBoxShearResults, b);
    const int32_t bytes = rows * static_cast<int32_t>(sizeof(RisultatoTaglio));
    if (!results || resultRows != rows || resultSize < bytes) {
        results = NewBoxPacket(bytes, rows, kBoxShearResults, 0);
        actions = GetBoxPacket(size, b, kBoxShearActions, b); // the store may have moved
        if (!results || !actions) return 0;
    }

    const RecordDOC& doc = DOC();
    int32_t unverified = 0;
    for (int32_t i = 0; i < rows; ++i) {
        AzioneTaglio action;
        RisultatoTaglio result;
        std::memcpy(&action, actions + int64_t{i} * sizeof action, sizeof action);
        // The existing row is loaded first, so fields that the chosen type does not write keep
        // their stored values.
        std::memcpy(&result, results + int64_t{i} * sizeof result, sizeof result);
        if (!CalcolaRigaVRd(data, action, doc.shearKind, doc.shearParameters[kShearCotTeta], result))
            ++unverified;
        std::memcpy(results + int64_t{i} * sizeof result, &result, sizeof result);
    }
    return unverified;
}
