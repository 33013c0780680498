#include "analysis/engine/calc/domain_sweep.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

#include "analysis/engine/calc/plane_row_sums.h"
#include "analysis/engine/calc/progress_bar.h"
#include "analysis/engine/store/box_packet_store.h"
#include "analysis/engine/store/command_dispatch.h"
#include "analysis/engine/store/polygon.h"
#include "analysis/engine/store/project_record.h"
#include "analysis/engine/store/texts.h"

namespace {

constexpr int32_t kBoxDomain = 6003;
constexpr double kLeastE0 = -0.004;  // the compressed half of the E0 list ends at 0
constexpr double kGreatestE0 = 0.04; // the stretched half
constexpr double kCurvatureHeight = 0.044;

SectionResponseRoutine g_response = &RispostaSezione;

// One half of a list: count values from first in equal steps, the running value carried on.
void FillHalf(double* values, int32_t count, double first, double step) {
    double value = first;
    for (int32_t i = 0; i < count; ++i) {
        values[i] = value;
        value += step;
    }
}

struct Slot {
    int32_t row; // 1-based cloud row, 0 while empty
    double radius;
};

// The swept planes: N and My of plane i of row k at k·n + i, the row's curvature and the plane's
// E0 from the lists. Only another response routine's points are kept whole (their Mx and E0 are
// its own); the prepared sums keep just the two values the envelope looks at, and sum a row
// straight into its place when the rows start on cache lines (n a multiple of eight).
struct Cloud {
    int32_t n = 0;
    PlaneRowSums::Aligned N{0}, My{0}; // n × n values
    std::vector<double> e0List, kList;
    std::vector<PuntoDominio> points; // empty with the prepared sums

    PuntoDominio Point(int32_t j) const { // j counts from 0
        if (!points.empty()) return points[size_t(j)];
        return {N.data[j], 0.0, My.data[j], e0List[size_t(j % n)], 0.0, kList[size_t(j / n)]};
    }
};

// The sums of the program's own response over the fibres prepared once for all n × n planes
// (their places, materials and temperature factors), a whole row of planes at a time, each plane
// in fibre order as RispostaSezione sums it: the same bits.
struct PreparedSweep {
    std::vector<FibraSLU> fibre;
    std::optional<PlaneRowSums> sums;
};

// Sweeps the planes into the cloud; false when the user cancelled, or when no section response is
// installed (the user is told the function is not available). With the prepared sums the cloud's
// Mx are left at 0: only the kept rows need them.
bool SweepCloud(const SezioneSLU& rec, int32_t n, Cloud& cloud, PreparedSweep& sweep) {
    if (!g_response) {
        MessageBoxIds(kTextFunctionDisabled, 2);
        return false;
    }
    const SezGeoRecord& base = rec.Geo[0];
    double ymin = 0.0, ymax = 0.0;
    for (int32_t k = 0; k < base.element.vertexCount; ++k) {
        const double y = base.element.vertices[k][1];
        if (k == 0 || y < ymin) ymin = y;
        if (k == 0 || y > ymax) ymax = y;
    }
    cloud.n = n;
    cloud.e0List.assign(static_cast<size_t>(n), 0.0);
    cloud.kList.assign(static_cast<size_t>(n), 0.0);
    std::vector<double>& e0List = cloud.e0List;
    DomainSweepPlanes(n, ymax - ymin, e0List.data(), cloud.kList.data());

    cloud.N = PlaneRowSums::Aligned(n * n);
    cloud.My = PlaneRowSums::Aligned(n * n);
    int32_t cancelled = 0;
    ProgressBar(kProgressDomainOpen, 0, 1, cancelled);
    cancelled = 0;
    if (g_response == &RispostaSezione) {
        FibreSezioneSLU(rec, sweep.fibre);
        sweep.sums.emplace(sweep.fibre, e0List.data(), n);
    }
    if (!sweep.sums) cloud.points.assign(size_t(n) * size_t(n), PuntoDominio{});
    RisultatoSezione result{};
    for (int32_t k = 1; k <= n && cancelled == 0; ++k) {
        // The progress and the user's cancel are looked at once per row of planes.
        ProgressBar(kProgressDomainStep, (100 * k) / n, 1, cancelled);
        if (cancelled == 1) break;
        const double K = cloud.kList[size_t(k - 1)];
        const size_t first = size_t(k - 1) * size_t(n);
        if (sweep.sums) {
            sweep.sums->Sum(K, cloud.N.data + first, cloud.My.data + first);
            continue;
        }
        for (int32_t i = 0; i < n; ++i) {
            g_response(rec, result, e0List[size_t(i)], K);
            cloud.points[first + size_t(i)] = {result.N, result.Mx, result.My, result.E0, 0.0, K};
            cloud.N.data[first + size_t(i)] = result.N;
            cloud.My.data[first + size_t(i)] = result.My;
        }
    }
    int32_t ignored = 0;
    ProgressBar(kProgressDomainClose, 0, 1, ignored);
    return cancelled != 1;
}

// The outermost cloud row of each of S sectors around the cloud's middle, clockwise; returns the
// count written into rows.
int32_t KeepEnvelope(const Cloud& cloud, int32_t S, PuntoDominio* rows) {
    const int32_t count = cloud.n * cloud.n;
    double nmin = 0.0, nmax = 0.0, mmin = 0.0, mmax = 0.0;
    MinMaxReal8(cloud.N.data, nmin, nmax, count, sizeof(double));
    MinMaxReal8(cloud.My.data, mmin, mmax, count, sizeof(double));
    // N and M have different sizes: the sectors are taken on N scaled to the spread of M.
    const double scale = nmax != nmin ? (mmax - mmin) / (nmax - nmin) : 1.0;
    const double middle = (nmax + nmin) / 2.0;
    const double width = 2.0 * std::numbers::pi / S;
    std::vector<Slot> slots(size_t(S), Slot{0, 0.0});
    // The least radius of the slots: a point not beyond it replaces no slot's point, and its
    // sector need not be worked out. A point that is not a number never replaces one either.
    double least = 0.0;
    for (int32_t j = 1; j <= count; ++j) {
        const double u = (cloud.N.data[j - 1] - middle) * scale;
        const double v = cloud.My.data[j - 1];
        const double r = std::sqrt(u * u + v * v);
        if (!(r > least)) continue;
        const double theta = std::atan2(v, u);
        int32_t t = int32_t((theta + std::numbers::pi) / width + 0.5);
        // Rounding takes the half sector just below +π to t = S: it is the same sector, around ±π,
        // as t = 0, and its points (pure compression with a non-negative moment) belong there.
        if (t >= S) t = 0;
        Slot& slot = slots[size_t(S - t - 1)];
        if (!(r > slot.radius)) continue;
        // Radii only grow: the least changes only when the slot that held it grows.
        const bool heldTheLeast = slot.radius == least;
        slot = {j, r};
        if (!heldTheLeast) continue;
        double smallest = slots[0].radius;
        for (const Slot& other : slots)
            smallest = std::min(smallest, other.radius);
        least = smallest;
    }
    int32_t written = 0;
    for (const Slot& slot : slots)
        if (slot.row != 0) rows[written++] = cloud.Point(slot.row - 1);
    return written;
}

} // namespace

SectionResponseRoutine SetSectionResponseRoutine(SectionResponseRoutine routine) {
    const SectionResponseRoutine previous = g_response;
    g_response = routine;
    return previous;
}

int32_t DomainPrecisionCount(const int32_t& level) {
    switch (level) {
    case 2:
        return 120;
    case 3:
        return 200;
    case 4:
        return 300;
    case 5:
        return 400;
    default:
        return 80;
    }
}

void DomainSweepPlanes(const int32_t& n, const double& height, double* e0List, double* kList) {
    const double h = height > 0.0 ? height : 1.0;
    const double b = kCurvatureHeight / h;
    const int32_t m = n / 2;
    FillHalf(e0List, m, kLeastE0, -kLeastE0 / (m - 1));
    FillHalf(e0List + m, m, kGreatestE0 / m, kGreatestE0 / m);
    FillHalf(kList, m, -b, b / (m - 1));
    FillHalf(kList + m, m, b / m, b / m);
}

void InviluppoDominio(SezioneSLU& rec, PuntoDominio* rows, int32_t& S, const int32_t& n, int32_t& err) {
    Cloud cloud;
    PreparedSweep sweep;
    err = SweepCloud(rec, n, cloud, sweep) ? 0 : 1;
    if (err != 0) return;
    S = KeepEnvelope(cloud, S, rows);
    if (sweep.sums)
        for (int32_t j = 0; j < S; ++j)
            rows[j].Mx = sweep.sums->MomentX(rows[j].E0, rows[j].Ky);
}

void DominioNM(SezioneSLU& rec, int32_t& err) {
    const int32_t n = DomainPrecisionCount(DOC().domainPrecision);
    SetProgressDomains(1, 1);
    NewBoxPacket(kDomainSectors * int32_t(sizeof(PuntoDominio)), kDomainSectors, kBoxDomain, 0);
    std::vector<PuntoDominio> rows(kDomainSectors);
    int32_t count = kDomainSectors;
    InviluppoDominio(rec, rows.data(), count, n, err);
    if (err != 0) return;
    PutBoxPacket(rows.data(), count * int32_t(sizeof(PuntoDominio)), count, kBoxDomain, 0);
}
