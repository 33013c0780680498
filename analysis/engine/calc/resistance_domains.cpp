#include "analysis/engine/calc/resistance_domains.h"

#include <cstring>
#include <memory>
#include <numbers>
#include <vector>

#include "analysis/engine/calc/domain_sweep.h"
#include "analysis/engine/calc/progress_bar.h"
#include "analysis/engine/masks/action_masks.h"
#include "analysis/engine/store/box_packet_store.h"
#include "analysis/engine/store/polygon.h"
#include "analysis/engine/store/project_record.h"
#include "analysis/engine/store/texts.h"
#include "analysis/services/engine_callbacks.h"

namespace {

constexpr int32_t kBoxAxialForces = 4004;
constexpr int32_t kBoxDomain = 6003;
constexpr int32_t kBoxLevelCurves = 6004;
constexpr int32_t kBoxLevels = 6005;
constexpr int32_t kBoxPoles = 6006;

constexpr int32_t kTypeNMx = 4;
constexpr int32_t kTypeNMy = 5;
constexpr int32_t kTypeLevels2D = 6;
constexpr int32_t kType3D = 7;

constexpr int32_t kMessageError = 2;
constexpr int32_t kMessageWarning = 1;
constexpr int32_t kTextLevelBeyondRange = 14778;   // "Azione assiale di verifica n. [§I] oltre i limiti ..."
constexpr int32_t kTextLevelPointsMissing = 14779; // a level some orientation does not reach
constexpr int32_t kTextNoAxialForces = 14780;      // type 6 without axial forces

constexpr int32_t kRowBytes = int32_t(sizeof(PuntoDominio));
constexpr int32_t kBlockRows = 2 * kDomainOrientations;

double Column(const PuntoDominio& row, int32_t column) {
    return column == 1 ? row.Mx : row.My;
}

PuntoDominio Interpolate(const PuntoDominio& p, const PuntoDominio& q, double level) {
    const double o = q.N != p.N ? (level - p.N) / (q.N - p.N) : 0.0;
    return {level,
            p.Mx + o * (q.Mx - p.Mx),
            p.My + o * (q.My - p.My),
            p.E0 + o * (q.E0 - p.E0),
            p.Kx + o * (q.Kx - p.Kx),
            p.Ky + o * (q.Ky - p.Ky)};
}

// The first level (1-based) outside [nmin, nmax], 0 when all lie within.
int32_t LevelBeyondRange(const double* levels, int32_t L, double nmin, double nmax) {
    for (int32_t j = 1; j <= L; ++j)
        if (levels[j - 1] < nmin || levels[j - 1] > nmax) return j;
    return 0;
}

// A second copy of the placed section with its own mesh area, restored into the working one
// between orientations and released on every way out.
class SavedSection {
  public:
    explicit SavedSection(const SezioneSLU& rec) : saved_(new SezioneSLU{}) {
        AllocWorkSLU(*saved_);
        CopiaSezioneSLU(*saved_, rec);
    }
    ~SavedSection() { FreeWorkSLU(*saved_); }
    SavedSection(const SavedSection&) = delete;
    SavedSection& operator=(const SavedSection&) = delete;
    void RestoreInto(SezioneSLU& rec) const { CopiaSezioneSLU(rec, *saved_); }

  private:
    std::unique_ptr<SezioneSLU> saved_;
};

} // namespace

void MinMaxReal8Index(const double* values, const int32_t& count, double& min, double& max, int32_t& imin,
                      int32_t& imax, const int32_t& stride) {
    min = max = 0.0;
    imin = imax = 0;
    if (count < 1) return;
    const unsigned char* base = reinterpret_cast<const unsigned char*>(values);
    auto at = [&](int32_t k) {
        double value;
        std::memcpy(&value, base + size_t(k) * size_t(stride), sizeof value);
        return value;
    };
    min = max = at(0);
    imin = imax = 1;
    for (int32_t k = 1; k < count; ++k) {
        const double value = at(k);
        if (value < min) {
            min = value;
            imin = k + 1;
        }
        if (value > max) {
            max = value;
            imax = k + 1;
        }
    }
}

void TagliaDominio(const double& level, const PuntoDominio* rows, PuntoDominio& least, PuntoDominio& greatest,
                   const int32_t& count, const int32_t& column) {
    // Both outputs start with the missing mark: a level that the boundary does not reach must not
    // leave a point at N = 0 that would pass for a real one.
    least = PuntoDominio{};
    greatest = PuntoDominio{};
    least.N = kDomainPointMissing;
    greatest.N = kDomainPointMissing;
    if (count <= 0) return;
    double tLeast = 1e100, tGreatest = -1e100;
    int32_t eLeast = -1, eGreatest = -1;
    for (int32_t i = 0; i < count; ++i) {
        const PuntoDominio& p = rows[i];
        const PuntoDominio& q = rows[(i + 1) % count];
        const bool crosses = (p.N <= level && level <= q.N) || (q.N <= level && level <= p.N);
        if (!crosses || (column != 1 && column != 2)) continue;
        const double t = (Column(p, column) + Column(q, column)) / 2.0;
        if (t > tGreatest) {
            tGreatest = t;
            eGreatest = i;
        }
        if (t < tLeast) {
            tLeast = t;
            eLeast = i;
        }
    }
    if (eGreatest >= 0) greatest = Interpolate(rows[eGreatest], rows[(eGreatest + 1) % count], level);
    if (eLeast >= 0) least = Interpolate(rows[eLeast], rows[(eLeast + 1) % count], level);
}

void DominioNMxMy(SezioneSLU& rec, double* levels, const int32_t& L, int32_t& err) {
    err = 0;
    const int32_t n = DomainPrecisionCount(DOC().domainPrecision);
    NewBoxPacket(L * kBlockRows * kRowBytes, L, kBoxLevelCurves, 0);
    std::vector<PuntoDominio> buffer(kDomainSectors);
    std::vector<bool> levelMissing(size_t(L > 0 ? L : 0), false);
    {
        const SavedSection saved(rec);
        for (int32_t a = 1; a <= kDomainOrientations && err == 0; ++a) {
            const double theta = (a - 1) * 2.0 * std::numbers::pi / kBlockRows;
            saved.RestoreInto(rec);
            RotoTraslaSezioneSLU(rec, 0.0, 0.0, theta);
            SetProgressDomains(a, kDomainOrientations);
            int32_t S = kDomainSectors;
            InviluppoDominio(rec, buffer.data(), S, n, err);
            if (err != 0) break;
            if (a == 1) {
                PutBoxPacket(buffer.data(), S * kRowBytes, S, kBoxDomain, 0);
                double nmin = 0.0, nmax = 0.0;
                MinMaxReal8(&buffer[0].N, nmin, nmax, S, kRowBytes);
                if (L <= 0) continue;
                if (DOC().domainType == kType3D)
                    for (int32_t i = 1; i <= L; ++i)
                        levels[i - 1] = nmin + (i + 1) * (nmax - nmin) / (L + 3);
                const int32_t beyond = LevelBeyondRange(levels, L, nmin, nmax);
                if (beyond != 0) {
                    MessageBoxValue(kTextLevelBeyondRange, kMessageError, beyond);
                    err = 1;
                    break;
                }
            }
            int32_t size = 0, count = 0, flag = 0;
            PuntoDominio* blocks =
                reinterpret_cast<PuntoDominio*>(GetBoxPacket(size, count, kBoxLevelCurves, flag));
            for (int32_t j = 1; j <= L; ++j) {
                PuntoDominio least{}, greatest{};
                TagliaDominio(levels[j - 1], buffer.data(), least, greatest, S, 2);
                RuotaPuntiDominio(&least, 1, -theta);
                RuotaPuntiDominio(&greatest, 1, -theta);
                PuntoDominio* block = blocks + size_t(j - 1) * kBlockRows;
                block[a - 1] = greatest;
                block[kDomainOrientations + a - 1] = least;
                if (IsDomainPointMissing(least) || IsDomainPointMissing(greatest))
                    levelMissing[size_t(j - 1)] = true;
            }
        }
        saved.RestoreInto(rec);
    }
    if (err != 0) return;
    // The curve of such a level lacks the points of the orientations whose boundary it misses; the
    // rows are kept with their mark so that every block keeps its 60 places.
    for (int32_t j = 1; j <= L; ++j)
        if (levelMissing[size_t(j - 1)]) MessageBoxValue(kTextLevelPointsMissing, kMessageWarning, j);
}

void DomiSLU(SezioneSLU& rec, int32_t& err) {
    err = 0;
    const int32_t type = DOC().domainType;
    int32_t size = 0, count = 0, flag = 0;
    switch (type) {
    case kTypeNMx: {
        // The sweep varies the strain along y: turned by -π/2 it varies along the x of the centroid axes.
        RotoTraslaSezioneSLU(rec, 0.0, 0.0, -std::numbers::pi / 2.0);
        DominioNM(rec, err);
        PuntoDominio* rows = reinterpret_cast<PuntoDominio*>(GetBoxPacket(size, count, kBoxDomain, flag));
        RuotaPuntiDominio(rows, count, std::numbers::pi / 2.0);
        break;
    }
    case kTypeNMy:
        DominioNM(rec, err);
        break;
    case kTypeLevels2D: {
        const uint8_t* forces = GetBoxPacket(size, count, kBoxAxialForces, flag);
        if (count <= 0 || !forces) {
            MessageBoxIds(kTextNoAxialForces, kMessageError);
            err = 1;
            return;
        }
        double* levels =
            reinterpret_cast<double*>(NewBoxPacket(count * int32_t(sizeof(double)), count, kBoxLevels, 0));
        for (int32_t j = 0; j < count; ++j)
            std::memcpy(&levels[j], forces + size_t(j) * kAxialForceRowBytes, sizeof(double));
        const int32_t L = count;
        DominioNMxMy(rec, levels, L, err);
        break;
    }
    case kType3D: {
        double* levels = reinterpret_cast<double*>(
            NewBoxPacket(kDomainLevels3D * int32_t(sizeof(double)), kDomainLevels3D, kBoxLevels, 0));
        DominioNMxMy(rec, levels, kDomainLevels3D, err);
        break;
    }
    default:
        DOCFatalError("DomiSLU", 7);
        return;
    }
    if (err != 0 || type != kType3D) return;
    const PuntoDominio* rows =
        reinterpret_cast<const PuntoDominio*>(GetBoxPacket(size, count, kBoxDomain, flag));
    double nmin = 0.0, nmax = 0.0;
    int32_t imin = 0, imax = 0;
    if (count < 1 || !rows) return;
    MinMaxReal8Index(&rows[0].N, count, nmin, nmax, imin, imax, kRowBytes);
    const double poles[6] = {rows[imin - 1].N, rows[imin - 1].Mx, rows[imin - 1].My,
                             rows[imax - 1].N, rows[imax - 1].Mx, rows[imax - 1].My};
    PutBoxPacket(poles, int32_t(sizeof poles), 0, kBoxPoles, 0);
}
