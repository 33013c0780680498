/*
 * Checks the surface temperature at which heat from the gas equals heat conducted into an element,
 * and the radiation between the walls of a void. Physical tests put the solved temperature back
 * into the balance. The random tests then take the plain solve as reference and require the fast
 * and the many-at-once solves to return the same bits from the same starts. The temperature
 * argument is both the start and the result, so each comparison needs its own fresh copy of the
 * start.
 */
#include "analysis/engine/calc/surface_temperature.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "analysis/engine/calc/mesh_records.h"
#include "analysis/engine/store/tests/engine_fixture.h"

namespace surface_temperature_test {

namespace {

using SurfaceTemperature = pxrtest::EngineTest;

// The Stefan-Boltzmann constant in W/(m²K⁴), which is why the temperatures here are in kelvin.
constexpr double kSigma = 5.67e-8;

// One case: ts is the start of the iteration, tg the gas, te the element. The film coefficient hc
// and emissivity eps act on the gas side, and lambda / d is the conductance between surface and
// element, 1.95 / 0.0025 = 780 in the first case.
struct Balance {
    double ts, tg, te, hc, eps, lambda, d;
};

TEST_F(SurfaceTemperature, SolvesTheSurfaceBalance) {
    const Balance cases[] = {
        {293.15, 1200.0, 293.15, 25.0, 0.7, 1.95, 0.0025},
        {800.0, 1200.0, 600.0, 25.0, 0.7, 1.2, 0.001},
        {293.15, 293.15, 900.0, 4.0, 0.7, 0.8, 0.0025}, // the element heats the colder gas
        {400.0, 1300.0, 350.0, 50.0, 0.9, 45.0, 0.005},
    };
    for (const Balance& c : cases) {
        double q = 0, ts = c.ts;
        ASSERT_TRUE(CalcoloTS(q, ts, c.tg, c.te, c.hc, c.eps, c.lambda, c.d));
        // Convection plus radiation from the gas, recomputed from the returned ts. It must equal
        // both the conducted heat and the returned q, so a right flux with a wrong temperature
        // fails too.
        const double gas = c.hc * (c.tg - ts) + c.eps * kSigma * (std::pow(c.tg, 4) - std::pow(ts, 4));
        EXPECT_NEAR(gas, c.lambda / c.d * (ts - c.te), 1e-6 * std::fabs(gas) + 1e-6) << c.tg;
        EXPECT_NEAR(q, gas, 1e-9 * std::fabs(gas) + 1e-9);
        // Heat flows one way through the surface, so its temperature cannot lie outside the range
        // between gas and element, whichever is hotter.
        EXPECT_GE(ts, std::min(c.tg, c.te));
        EXPECT_LE(ts, std::max(c.tg, c.te));
    }
}

TEST_F(SurfaceTemperature, WithoutRadiationTheBalanceIsLinear) {
    double q = 0, ts = 293.15;
    ASSERT_TRUE(CalcoloTS(q, ts, 1000.0, 300.0, 25.0, 0.0, 2.0, 0.01));
    // With eps at 0 the surface is the mean of both temperatures weighted by hc = 25 and lambda /
    // d = 2 / 0.01 = 200: (25000 + 60000) / 225 = 377.78 K, and q is about 15555.6.
    const double expected = (25.0 * 1000.0 + 200.0 * 300.0) / 225.0;
    EXPECT_NEAR(ts, expected, 1e-9);
    EXPECT_NEAR(q, 25.0 * (1000.0 - expected), 1e-9);
}

TEST_F(SurfaceTemperature, GasAtTheElementTemperatureGivesNoFlux) {
    // q starts at 5 and ts away from 700, so the exact results below must have been written by the
    // solve.
    double q = 5, ts = 500.0;
    ASSERT_TRUE(CalcoloTS(q, ts, 700.0, 700.0, 25.0, 0.7, 1.5, 0.003));
    EXPECT_EQ(ts, 700.0);
    EXPECT_EQ(q, 0.0);
    ts = 500.0;
    ASSERT_TRUE(CalcoloTSVuoto(ts, 700.0, 700.0, 25.0, 0.7, 1.5, 0.003));
    EXPECT_EQ(ts, 700.0);
}

TEST_F(SurfaceTemperature, StartFarFromTheRootReportsNoConvergenceInsteadOfEnding) {
    testsupport::FatalErrorRecorder recorder;
    double q = 123, ts = 1.0e7;
    EXPECT_FALSE(CalcoloTS(q, ts, 1200.0, 293.15, 25.0, 0.7, 1.95, 0.0025));
    // On failure q keeps the caller's value while ts is overwritten, so a caller must look at the
    // return value before using either.
    EXPECT_EQ(q, 123);
    EXPECT_GT(ts, 1200.0); // the last iterate, not yet settled
    ts = 1.0e7;
    EXPECT_FALSE(CalcoloTSVuoto(ts, 1200.0, 293.15, 25.0, 0.7, 1.95, 0.0025));
    // Not settling is reported through the return value alone; no fatal error may be raised.
    EXPECT_TRUE(recorder.empty());
}

// Walls of a void: A at x = 0 facing +x, B at x = 1 facing A, C at x = 2 facing away from both.
class CavityRadiation : public pxrtest::EngineTest {
  protected:
    // The walls share void 3 and differ only in position, direction and temperature. C is the
    // hottest, so if it were wrongly counted the sums would be far off.
    void SetUp() override {
        pxrtest::EngineTest::SetUp();
        const double pi = std::acos(-1.0);
        const double xs[3] = {0.0, 1.0, 2.0};
        const double angles[3] = {0.0, pi, 0.0};
        const double temps[3] = {300.0, 1000.0, 2000.0};
        for (int32_t e = 0; e < 3; ++e) {
            elements[e].bordo = kElementBoundary;
            elements[e].numNodi = 3;
            LatoMesh& wall = elements[e].lati[0];
            wall.tipo = 3;
            wall.xm = xs[e];
            wall.lunghezza = 0.5;
            wall.angolo = angles[e];
            wall.tempSuperficie = temps[e];
        }
    }
    // Value-initialised, so fields that SetUp leaves alone are zero and the three walls lie on one
    // line.
    ElementoMesh elements[3]{};
};

TEST_F(CavityRadiation, FacingWallsExchangeAndHiddenWallsDoNot) {
    const double es = 0.7 * kSigma, kp = 0.5 * 0.7 * 0.7 * kSigma;
    double q = 10.0;
    RadiazioneCavita(q, 0, 0, elements, 3, es, kp);
    // The exchange is added to q, which is why the 10 survives. A loses es × 300⁴ = 321.5 and
    // gains kp × 0.5 × 1000⁴ = 6945.8 from B, where 0.5 is B's length over the distance of 1,
    // giving about 6634.3.
    EXPECT_NEAR(q, 10.0 - es * std::pow(300.0, 4) + kp * 0.5 * std::pow(1000.0, 4), 1e-9);
    // B sees A in front of it; C lies behind B's back.
    q = 0;
    RadiazioneCavita(q, 1, 0, elements, 3, es, kp);
    EXPECT_NEAR(q, -es * std::pow(1000.0, 4) + kp * 0.5 * std::pow(300.0, 4), 1e-9);
    // Walls of another void do not count.
    elements[1].lati[0].tipo = 4;
    // With B moved to void 4, A still shares void 3 with C but faces C's back, so only A's own
    // emission of 321.5 remains.
    q = 0;
    RadiazioneCavita(q, 0, 0, elements, 3, es, kp);
    EXPECT_NEAR(q, -es * std::pow(300.0, 4), 1e-9);
}

} // namespace

namespace {

// Random balances over the range of fires, materials and elements, from random starts: far
// ones, the gas temperature, and one unit in the last place from the settled answer (where the
// steps are smallest and lie nearest the rounding boundaries).
struct RandomBalances {
    // Parallel lists: starts[k] is the first temperature for balances[k].
    std::vector<SurfaceBalance> balances;
    std::vector<double> starts;

    explicit RandomBalances(int32_t count) {
        // A fixed seed makes each run draw the same cases, so the index printed by a failing
        // assertion leads back to the same balance. Adding, removing or reordering a draw changes
        // all later cases.
        uint64_t state = 12345;
        auto uniform = [&state](double low, double high) {
            state = state * 6364136223846793005ULL + 1442695040888963407ULL;
            // The top 53 bits scaled by 2⁻⁵³ fit a double exactly and give a fraction from 0 up
            // to, but not including, 1.
            return low + (high - low) * static_cast<double>(state >> 11) * 0x1p-53;
        };
        for (int32_t k = 0; k < count; ++k) {
            const double tg = uniform(250.0, 1700.0), te = uniform(250.0, 1500.0);
            // Every seventh balance has no radiation, which covers the linear case as well.
            const double hc = uniform(0.0, 60.0), eps = k % 7 == 0 ? 0.0 : uniform(0.0, 1.0);
            const double lambda = uniform(0.1, 60.0), d = uniform(0.0001, 0.02);
            balances.push_back({tg, te, hc, eps, lambda, d});
            double start = 0;
            switch (k % 4) {
            case 0:
                start = uniform(250.0, 1700.0);
                break;
            case 1:
                start = tg;
                break;
            case 2:
                start = uniform(1.0, 1.0e5);
                break;
            default: {
                double q = 0;
                start = uniform(250.0, 1700.0);
                // Only the temperature is wanted here, so the result flag is dropped. The start is
                // then moved by one unit: down for k = 3, 11, 19 and up for k = 7, 15, 23.
                CalcoloTS(q, start, tg, te, hc, eps, lambda, d);
                start = std::nextafter(start, k % 8 == 3 ? 0.0 : 1e9);
                break;
            }
            }
            starts.push_back(start);
        }
    }
};

// Compares through memcmp because == would accept 0.0 for -0.0 and reject equal NaNs. Starts that
// do not settle are compared too, so both solves must give up at the same iterate.
TEST_F(SurfaceTemperature, FastSolveGivesTheSameBitsAsTheBinary128Solve) {
    const RandomBalances random(20000);
    int32_t unsettled = 0;
    for (size_t k = 0; k < random.balances.size(); ++k) {
        const SurfaceBalance& c = random.balances[k];
        double q1 = 0, ts1 = random.starts[k], q2 = 0, ts2 = random.starts[k];
        const bool settled1 = CalcoloTS(q1, ts1, c.tg, c.te, c.hc, c.eps, c.lambda, c.d);
        const bool settled2 = CalcoloTSFast(q2, ts2, c.tg, c.te, c.hc, c.eps, c.lambda, c.d);
        ASSERT_EQ(settled1, settled2) << k;
        ASSERT_EQ(std::memcmp(&ts1, &ts2, sizeof ts1), 0) << k;
        ASSERT_EQ(std::memcmp(&q1, &q2, sizeof q1), 0) << k;
        unsettled += settled1 ? 0 : 1;
        // The first pair of solves overwrote both temperatures, so the start is restored before
        // the void variants run.
        ts1 = ts2 = random.starts[k];
        CalcoloTSVuoto(ts1, c.tg, c.te, c.hc, c.eps, c.lambda, c.d);
        CalcoloTSVuotoFast(ts2, c.tg, c.te, c.hc, c.eps, c.lambda, c.d);
        ASSERT_EQ(std::memcmp(&ts1, &ts2, sizeof ts1), 0) << k;
    }
    // Proves that the sample really reaches the path without convergence; otherwise agreement
    // there would go untested.
    EXPECT_GT(unsettled, 0) << "some far starts do not settle";
}

class SurfaceTemperatureMany : public pxrtest::EngineTest,
                               public testing::WithParamInterface<VectorInstructions> {
  protected:
    void SetUp() override {
        // GTEST_SKIP returns from SetUp, so on a processor without these instructions neither the
        // base set-up nor the test body runs.
        if (!VectorInstructionsSupported(GetParam())) GTEST_SKIP() << "not on this processor";
        pxrtest::EngineTest::SetUp();
    }
};

TEST_P(SurfaceTemperatureMany, GiveTheSameBitsAsTheBinary128SolveOneByOne) {
    // An odd count leaves the last group of balances short.
    const RandomBalances random(40003);
    const auto count = static_cast<int32_t>(random.balances.size());
    // The fills of -1 for q and 2 for settled are values no settled result should leave, so an
    // entry the batch passes over is noticed.
    std::vector<double> ts = random.starts, q(random.balances.size(), -1.0);
    std::vector<uint8_t> settled(random.balances.size(), 2);
    CalcoloTSMany(random.balances.data(), count, ts.data(), q.data(), settled.data(), GetParam());
    for (size_t k = 0; k < random.balances.size(); ++k) {
        const SurfaceBalance& c = random.balances[k];
        double q1 = -1.0, ts1 = random.starts[k];
        const bool settled1 = CalcoloTS(q1, ts1, c.tg, c.te, c.hc, c.eps, c.lambda, c.d);
        ASSERT_EQ(settled[k], settled1 ? 1 : 0) << k;
        ASSERT_EQ(std::memcmp(&ts1, &ts[k], sizeof ts1), 0) << k;
        // For an unsettled balance only the flag and the last iterate are compared; its q is left
        // unchecked.
        if (settled1) {
            ASSERT_EQ(std::memcmp(&q1, &q[k], sizeof q1), 0) << k;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Instructions, SurfaceTemperatureMany,
                         testing::Values(VectorInstructions::kBaseline, VectorInstructions::kAvx2,
                                         VectorInstructions::kAvx512),
                         [](const testing::TestParamInfo<VectorInstructions>& info) {
                             return VectorInstructionsName(info.param);
                         });

} // namespace

} // namespace surface_temperature_test
