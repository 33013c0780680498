// Intersections of random curve pairs: 10,000 pairs of every combination of the six curve kinds
// (line, quadratic and cubic spline, circle arc, ellipse arc, three-element polyline) in a
// 10 × 10 field, intersected with every extension allowed. Reports pairs per second.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/geometry/angle.h"
#include "cad/engine/geometry/curve_eval.h"
#include "cad/engine/geometry/intersection.h"
#include "cad/engine/geometry/polyline_element.h"
#include "cad/engine/geometry/rotation.h"

namespace {

// Builds two lists of random curves for one pair of types, then times the intersection of the
// curves at equal positions in them. Crea makes each curve by giving a fresh record a random frame
// through Riferimento and then the numbers its type needs; Oggetto owns that record until the
// lists go. One generator, seeded from the two type indices, supplies the random numbers of a run,
// so equal arguments repeat the same curves. Building stays outside the timed loop.
constexpr int32_t kCoppie = 10000;
// The benchmark arguments index this table and kNomi alike, so both must keep the same order and
// length, and the bound of 6 in Combinazioni must follow them.
constexpr int32_t kTipi[] = {kTipoRetta,       kTipoQSpline,     kTipoCSpline,
                             kTipoArcoCerchio, kTipoArcoEllisse, kTipoPolilinea};
const char* const kNomi[] = {"line", "qspline", "cspline", "arc", "ellipse_arc", "polyline"};

// Copying is deleted because the destructor terminates the record: a copy would terminate the same
// one twice. The lists therefore hold pointers.
struct Oggetto {
    OggettoEspanso o{};
    Oggetto() = default;
    Oggetto(const Oggetto&) = delete;
    Oggetto& operator=(const Oggetto&) = delete;
    ~Oggetto() { TerminateOggetto(o); }
};

// Fills the first 96 bytes of the fixed part: three doubles of origin at 0, then the matrix at 24.
// Only the origin is bound to the field; the curve itself may run out of it.
void Riferimento(OggettoEspanso& o, std::mt19937& rng) {
    std::uniform_real_distribution<double> pos(0, 10), ang(0, kDuePi);
    MatriceRotazione M{};
    MatRotazLA(M, ang(rng), 1);
    ScriviVettoreFissa(o.fissa, 0, {pos(rng), pos(rng), 0});
    std::memcpy(o.fissa + 24, &M, sizeof M);
}

// The braces fix the order of the two draws, x before y, so a seed yields the same vector each
// time.
Vettore3 Passo(std::mt19937& rng) {
    std::uniform_real_distribution<double> d(-4, 4);
    return {d(rng), d(rng), 0};
}

void Crea(Oggetto& ogg, int32_t tipo, std::mt19937& rng) {
    OggettoEspanso& o = ogg.o;
    CreateOggettoTipo(o, tipo);
    Riferimento(o, rng);
    // The lower limits of 0.5 keep radii and sweeps away from zero, so no arc shrinks to a point.
    std::uniform_real_distribution<double> raggio(0.5, 4), ang(0, kDuePi), ampiezza(0.5, kDuePi);
    switch (tipo) {
    case kTipoRetta:
        ScriviVettoreFissa(o.fissa, 96, Passo(rng));
        break;
    case kTipoQSpline:
        ScriviVettoreFissa(o.fissa, 96, Passo(rng));
        ScriviVettoreFissa(o.fissa, 120, Passo(rng));
        break;
    case kTipoCSpline:
        ScriviVettoreFissa(o.fissa, 96, Passo(rng));
        ScriviVettoreFissa(o.fissa, 120, Passo(rng));
        ScriviVettoreFissa(o.fissa, 144, Passo(rng));
        break;
    case kTipoArcoCerchio:
        ScriviRealeFissa(o.fissa, 96, raggio(rng));
        ScriviRealeFissa(o.fissa, 104, ang(rng));
        ScriviRealeFissa(o.fissa, 112, ampiezza(rng));
        break;
    case kTipoArcoEllisse:
        ScriviRealeFissa(o.fissa, 96, raggio(rng));
        ScriviRealeFissa(o.fissa, 104, raggio(rng));
        ScriviRealeFissa(o.fissa, 112, ang(rng));
        ScriviRealeFissa(o.fissa, 120, ampiezza(rng));
        break;
    default: {
        // A segment, a quadratic piece and an arc piece.
        const Vettore3 v = Passo(rng), c = Passo(rng), e = Passo(rng), m = Passo(rng), f = Passo(rng);
        // Five points of three doubles, 120 bytes: the segment takes v (24), the quadratic piece c
        // and e (48), the arc piece m and f (48). The sizes in the headers must add up to this.
        const double corpi[] = {v.x, v.y, 0, c.x, c.y, 0, e.x, e.y, 0, m.x, m.y, 0, f.x, f.y, 0};
        const TestaElementoPL teste[] = {
            {kElementoSegmento, 24}, {kElementoQSpline, 48}, {kElementoArco, 48}};
        // Three headers of 8 bytes come first, so the bodies start at byte 24 and the whole part
        // has 144 bytes.
        const int32_t n = 3, size = 24 + 120;
        Reallocate(o.variabile, size);
        o.dimVariabile = size;
        std::memcpy(o.fissa + kOffPolilineaNumElementi, &n, 4);
        std::memcpy(o.fissa + kOffPolilineaDimVariabile, &size, 4);
        std::memcpy(o.variabile, teste, sizeof teste);
        std::memcpy(o.variabile + 24, corpi, sizeof corpi);
        break;
    }
    }
}

void BM_IntersectRandomPairs(benchmark::State& state) {
    const int32_t t1 = kTipi[state.range(0)], t2 = kTipi[state.range(1)];
    // The second index stays below 10, so each combination has its own seed: indices 2 and 5 give
    // 1025.
    std::mt19937 rng(static_cast<uint32_t>(1000 + 10 * state.range(0) + state.range(1)));
    std::vector<std::unique_ptr<Oggetto>> primi, secondi;
    for (int32_t i = 0; i < kCoppie; ++i) {
        primi.push_back(std::make_unique<Oggetto>());
        Crea(*primi.back(), t1, rng);
        secondi.push_back(std::make_unique<Oggetto>());
        Crea(*secondi.back(), t2, rng);
    }
    ListaIntersezioni l1{nullptr, 0}, l2{nullptr, 0};
    int64_t trovate = 0;
    for (auto _ : state) {
        for (int32_t i = 0; i < kCoppie; ++i) {
            int32_t count = 0;
            IntersezioneCurvaCurva(primi[i]->o, secondi[i]->o, l1, l2, count, 15);
            trovate += count;
        }
    }
    if (l1.blocco) Deallocate(l1.blocco);
    if (l2.blocco) Deallocate(l2.blocco);
    state.SetLabel(std::string(kNomi[state.range(0)]) + "/" + kNomi[state.range(1)]);
    state.counters["pairs_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations() * kCoppie), benchmark::Counter::kIsRate);
    state.counters["points_per_pair"] =
        static_cast<double>(trovate) / static_cast<double>(state.iterations() * kCoppie);
}

void Combinazioni(benchmark::internal::Benchmark* b) {
    // Starting j at i gives 21 combinations instead of 36: line with arc runs as 0/3 and not again
    // as 3/0.
    for (int64_t i = 0; i < 6; ++i)
        for (int64_t j = i; j < 6; ++j)
            b->Args({i, j});
}
BENCHMARK(BM_IntersectRandomPairs)->Apply(Combinazioni)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
