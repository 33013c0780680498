// The fire-curve diagram: its fixed axes, the points of every curve against the curve itself, the
// project's curve drawn last, and the labels.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "analysis/engine/calc/fire_curves.h"
#include "analysis/engine/output/drawing_fire_curves.h"
#include "analysis/engine/output/tests/drawing_test_support.h"
#include "analysis/engine/store/boundary.h"

namespace drawing_fire_curves_test {

namespace {

using drawtest::Blocks;
using drawtest::Capture;
using drawtest::Value;

class FireCurveDiagram : public drawtest::DrawingTest {
  protected:
    // The object blocks of the diagram as written in the writing pass.
    std::vector<std::vector<std::string>> Draw() {
        CadDrawAttributes& d = CadDrawState();
        d.Colore = d.StileLinea = d.StileTesto = d.StileQuota = d.StileFill = d.StilePunto = 1;
        d.ScalaSimboli = 1.0;
        return Blocks(Capture([] { DisegnoCurveFuoco(); }));
    }
    static std::vector<std::vector<std::string>> OfKind(const std::vector<std::vector<std::string>>& blocks,
                                                        const std::string& keyword) {
        std::vector<std::vector<std::string>> out;
        for (const auto& b : blocks)
            if (!b.empty() && b[0] == keyword) out.push_back(b);
        return out;
    }
};

TEST_F(FireCurveDiagram, AxesSpanAFixedGridWhateverTheCurvesReach) {
    for (const int32_t curve : {1, 2, 8}) {
        DOC().fireCurve = curve;
        int32_t loX = -1, hiX = -1, loY = -1, hiY = -1;
        PassiAssiCurve(loX, hiX, loY, hiY);
        EXPECT_EQ(loX, 0);
        EXPECT_EQ(hiX, 48);
        EXPECT_EQ(loY, 0);
        EXPECT_EQ(hiY, 28);
        Draw();
        const CadDrawAttributes& d = CadDrawState();
        EXPECT_DOUBLE_EQ(d.ScalaX, 0.002);
        EXPECT_DOUBLE_EQ(d.ScalaY, 0.0002);
        EXPECT_DOUBLE_EQ(d.Xmin, 0.0);
        EXPECT_DOUBLE_EQ(d.Xmax, 0.48);
        EXPECT_DOUBLE_EQ(d.Ymin, 0.0);
        EXPECT_DOUBLE_EQ(d.Ymax, 0.28);
    }
}

// Every point of every polyline lies on its curve: t minutes at 0.002 per minute, the temperature
// in degrees at 0.0002 per degree, from 20 degrees when no initial temperature is set.
TEST_F(FireCurveDiagram, PointsFollowTheCurvesAndTheProjectCurveComesLast) {
    struct Case {
        int32_t chosen;
        double initial; // kelvin; 0 stands for 293.15
        std::vector<int32_t> order;
    } cases[] = {
        {2, 0.0, {1, 8, 3, 4, 5, 6, 7, 2}},
        {8, 303.15, {1, 2, 3, 4, 5, 6, 7, 8}},
    };
    for (const Case& c : cases) {
        DOC().fireCurve = c.chosen;
        DOC().boundaryThermal[kInitialTemperature] = c.initial;
        const double theta0 = (c.initial == 0.0 ? 293.15 : c.initial) - 273.15;
        const auto polylines = OfKind(Draw(), "POLYLINE");
        ASSERT_EQ(polylines.size(), 8u);
        for (size_t i = 0; i < 8; ++i) {
            const auto& block = polylines[i];
            EXPECT_EQ(Value(block, "HC"), i == 7 ? "4" : "6") << "curve " << c.order[i];
            EXPECT_EQ(Value(block, "HL"), "24");
            const auto points = drawtest::PolylinePoints(block);
            ASSERT_EQ(points.size(), 241u);
            for (int32_t t = 0; t <= 240; ++t) {
                double rise = 0;
                GetTempCurva(rise, t, c.order[i]);
                EXPECT_NEAR(points[t].first, t * 0.002, 1e-9) << "curve " << c.order[i] << " at " << t;
                EXPECT_NEAR(points[t].second, (rise + theta0) * 0.0002, 1e-8)
                    << "curve " << c.order[i] << " at " << t;
            }
        }
    }
}

// Labels: 25 times, the first temperature and 14 hundreds, once, after the last polyline and before
// its name; the axis titles at twice the symbol scale.
TEST_F(FireCurveDiagram, ScaleLabelsAreWrittenOnceWithTheProjectCurve) {
    DOC().fireCurve = 1;
    DOC().boundaryThermal[kInitialTemperature] = 0.0;
    const auto blocks = Draw();
    std::vector<std::string> texts;
    size_t lastPolyline = 0, firstLabel = 0;
    for (size_t i = 0; i < blocks.size(); ++i) {
        if (blocks[i][0] == "POLYLINE") lastPolyline = i;
        if (blocks[i][0] == "RTEXT") {
            texts.push_back(Value(blocks[i], "TX"));
            if (Value(blocks[i], "TX") == "0" && firstLabel == 0) firstLabel = i;
        }
    }
    ASSERT_EQ(texts.size(), 2u + 8u + 40u);
    EXPECT_EQ(texts[0], "t(min)");
    EXPECT_EQ(texts[1], "T(\xB0"
                        "C)");
    EXPECT_GT(firstLabel, lastPolyline);
    // Between the last polyline and its name: 0, 10, ..., 240; the first temperature; 100 ... 1400.
    const std::vector<std::string> labels(texts.end() - 41, texts.end() - 1);
    EXPECT_EQ(labels[0], "0");
    EXPECT_EQ(labels[24], "240");
    EXPECT_EQ(labels[25], "20");
    EXPECT_EQ(labels[26], "100");
    EXPECT_EQ(labels[39], "1400");
    EXPECT_EQ(texts.back(), "Curva nominale standard");
    for (const auto& b : blocks) {
        if (b[0] != "RTEXT") continue;
        const std::string text = Value(b, "TX");
        const bool title = text == "t(min)" || text == "T(\xB0"
                                                       "C)";
        EXPECT_EQ(Value(b, "ms"), title ? "2.00000000" : "1.00000000") << text;
    }
    // 25 vertical and 15 horizontal grid lines in colour 6, then the two axes.
    const auto lines = OfKind(blocks, "LINE");
    ASSERT_EQ(lines.size(), 42u);
    for (size_t i = 0; i < 40; ++i)
        EXPECT_EQ(Value(lines[i], "HC"), "7");
}

// The first temperature label comes from the project's initial temperature, which keeps any real
// up to 1e300: one past what a label's integer holds is written at its end, never converted out of
// range.
TEST_F(FireCurveDiagram, AnInitialTemperatureBeyondALabelsIntegerIsWrittenAtItsEnd) {
    DOC().fireCurve = 1;
    const struct Case {
        double kelvin;
        const char* label;
    } cases[] = {{1e300, "2147483647"}, {-1e300, "-2147483648"}, {293.15, "20"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        DOC().boundaryThermal[kInitialTemperature] = c.kelvin;
        std::vector<std::string> texts;
        for (const auto& b : Draw())
            if (b[0] == "RTEXT") texts.push_back(Value(b, "TX"));
        ASSERT_EQ(texts.size(), 2u + 8u + 40u);
        EXPECT_EQ(texts[texts.size() - 41 + 25], c.label);
    }
}

// A project without a chosen curve shows the eight curves in their order, none as its own.
TEST_F(FireCurveDiagram, WithoutAChosenCurveNoneIsHighlighted) {
    DOC().fireCurve = 0;
    const auto polylines = OfKind(Draw(), "POLYLINE");
    ASSERT_EQ(polylines.size(), 8u);
    for (const auto& p : polylines)
        EXPECT_EQ(Value(p, "HC"), "6");
}

} // namespace

} // namespace drawing_fire_curves_test
