#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "cad/engine/database/object_record.h"
#include "cad/engine/geometry/rotation.h"
#include "cad/engine/geometry/vector.h"
#include "cad/engine/render/curve_drawers.h"
#include "cad/engine/render/dimension_drawing.h"
#include "cad/engine/render/draw_mode.h"
#include "cad/engine/render/pen_state.h"
#include "cad/engine/render/tests/render_fixture.h"

namespace {

using rendertest::Canvas;
using rendertest::SetField;

constexpr double kPi = std::numbers::pi;
constexpr COLORREF kWhite = RGB(255, 255, 255);

struct Tratto {
    std::vector<Vettore3> points;
    int32_t closed;
};

// A canvas with a thin black pen that records what the dimension primitives hand to the line
// drawers.
class DimensionPrimitives : public Canvas {
  protected:
    void SetUp() override {
        Canvas::SetUp();
        SetModeDraw(grc, kModoOggetti);
        SetField<int32_t>(grc, kGRCColorePenna, 0);
        SetField<int32_t>(grc, kGRCTipoLinea, kLineaContinuaSottile);
        CreatePenLine(grc, pen);
        OsservatoreCurve observer;
        observer.linea = [](void* c, const Vettore3* p, int32_t n, int32_t closed) {
            static_cast<DimensionPrimitives*>(c)->tratti.push_back({std::vector<Vettore3>(p, p + n), closed});
        };
        observer.context = this;
        before = SetOsservatoreCurve(observer);
    }
    void TearDown() override {
        SetOsservatoreCurve(before);
        DeletePenLine(grc, pen);
        Canvas::TearDown();
    }
    bool InkNear(double x, double y) const {
        const auto px = static_cast<int32_t>(std::lround(x)), py = 199 - static_cast<int32_t>(std::lround(y));
        for (int32_t dy = -1; dy <= 1; ++dy)
            for (int32_t dx = -1; dx <= 1; ++dx) {
                const int32_t X = px + dx, Y = py + dy;
                if (X >= 0 && X < rendertest::kSide && Y >= 0 && Y < rendertest::kSide && Pixel(X, Y) != kWhite)
                    return true;
            }
        return false;
    }
    static MatriceRotazione Turned(double angle) {
        MatriceRotazione m;
        MatRotazLA(m, angle, 1);
        return m;
    }

    PennaLinea pen;
    OsservatoreCurve before;
    std::vector<Tratto> tratti;
};

void ExpectNear(const Vettore3& p, double x, double y) {
    EXPECT_NEAR(p.x, x, 1e-9);
    EXPECT_NEAR(p.y, y, 1e-9);
}

TEST_F(DimensionPrimitives, SegmentIsDrawnFromAndToTheFramePointsOfATurnedFrame) {
    // Frame at (100, 20) turned a quarter: frame x runs up, frame y runs left.
    QuotaLinea(grc, Vettore3{100, 20, 0}, Turned(kPi / 2), 10, 5, 60, 5);
    ASSERT_EQ(tratti.size(), 1u);
    ASSERT_EQ(tratti[0].points.size(), 2u);
    ExpectNear(tratti[0].points[0], 95, 30);
    ExpectNear(tratti[0].points[1], 95, 80);
    EXPECT_TRUE(InkNear(95, 55));
    EXPECT_FALSE(InkNear(100, 55));
}

TEST_F(DimensionPrimitives, ArcRunsAboutTheFrameOriginFromStartOverTheSweep) {
    QuotaArco(grc, Vettore3{100, 100, 0}, Turned(0), 50, 0, kPi / 2);
    ASSERT_EQ(tratti.size(), 1u);
    const std::vector<Vettore3>& p = tratti[0].points;
    ASSERT_GE(p.size(), 3u);
    ExpectNear(p.front(), 150, 100);
    ExpectNear(p.back(), 100, 150);
    for (const Vettore3& q : p)
        EXPECT_NEAR(std::hypot(q.x - 100, q.y - 100), 50, 1e-9);
    EXPECT_TRUE(InkNear(100 + 50 * std::cos(kPi / 4), 100 + 50 * std::sin(kPi / 4)));
    // A clockwise sweep runs below the x axis.
    tratti.clear();
    QuotaArco(grc, Vettore3{100, 100, 0}, Turned(0), 30, 0, -kPi / 2);
    ASSERT_EQ(tratti.size(), 1u);
    ExpectNear(tratti[0].points.back(), 100, 70);
}

TEST_F(DimensionPrimitives, RectangleIsTurnedAboutItsLowerLeftCornerInTheFrame) {
    // Frame at (20, 20) unturned; rectangle at (30, 10) of the frame, turned a quarter.
    QuotaRiquadro(grc, Vettore3{20, 20, 0}, Turned(0), 30, 10, kPi / 2, 40, 20);
    ASSERT_EQ(tratti.size(), 1u);
    const std::vector<Vettore3>& p = tratti[0].points;
    ASSERT_EQ(p.size(), 4u);
    EXPECT_EQ(tratti[0].closed, 2);
    ExpectNear(p[0], 50, 30);
    ExpectNear(p[1], 50, 70);
    ExpectNear(p[2], 30, 70);
    ExpectNear(p[3], 30, 30);
    EXPECT_TRUE(InkNear(50, 50));
    EXPECT_TRUE(InkNear(40, 70));
    EXPECT_FALSE(InkNear(40, 50));
}

TEST_F(DimensionPrimitives, PrimitivesFollowTheThickLineKindOfThePenState) {
    SetField<int32_t>(grc, kGRCTipoLinea, kLineaContinuaSpessa);
    SetField<double>(grc, kGRCSpessore, 9.0);
    SetField<int32_t>(grc, kGRCModoRiempimento, 1);
    QuotaLinea(grc, Vettore3{0, 0, 0}, Turned(0), 20, 100, 180, 100);
    // A band nine units wide: ink three units off the axis on both sides.
    EXPECT_TRUE(InkNear(100, 103));
    EXPECT_TRUE(InkNear(100, 97));
    EXPECT_FALSE(InkNear(100, 110));
}

} // namespace
