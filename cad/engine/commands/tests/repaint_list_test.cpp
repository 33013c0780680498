/*
 * Follows a repaint from selected objects to the window. RectangleObjects adds the box of the
 * selection to the record's areas, and RipristinaRettangoli turns these world rectangles into
 * pixel rectangles, sent as messages that the Record hook gathers in g_invalid. The hook goes in
 * after the base fixture is set up and comes out before it is torn down. The last test sets the
 * module's extents directly and checks the window that ZoomLimitiModulo chooses.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "cad/engine/commands/job_feedback.h"
#include "cad/engine/commands/store_modified.h"
#include "cad/engine/commands/tests/job_fixture.h"
#include "cad/engine/database/object_access.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/tests/object_access_test_support.h"
#include "cad/services/window_message.h"
#include "testsupport/fatal_recorder.h"

namespace repaint_list_test {

namespace {

// The pixel rectangles the view window was asked to repaint (an empty one: the whole window).
std::vector<std::array<int32_t, 4>> g_invalid;

// Copies the four integers during the call, so the list does not depend on how long the sender's
// rectangle lives. A null pointer is kept as four zeros, and messages of other kinds are answered
// with 0 and not recorded.
intptr_t Record(uint32_t, uint32_t message, uintptr_t, intptr_t lParam) {
    if (message != kMessaggioRipristina) return 0;
    const auto* r = reinterpret_cast<const int32_t*>(lParam);
    g_invalid.push_back(r ? std::array<int32_t, 4>{r[0], r[1], r[2], r[3]} : std::array<int32_t, 4>{});
    return 1;
}

class RepaintList : public jobtest::JobFixture {
  protected:
    void SetUp() override {
        JobFixture::SetUp();
        // The list is global and outlives a test, so entries of an earlier test, or of the base
        // set-up, must go before the hook starts recording.
        g_invalid.clear();
        previous = SetCADWindowMessageHook(Record);
    }
    void TearDown() override {
        SetCADWindowMessageHook(previous);
        // The list from Select belongs to the test and is freed while the record is still there.
        if (record().selList) Deallocate(record().selList);
        JobFixture::TearDown();
    }
    // A line of the module from (x1, y1) to (x2, y2); returns its code.
    int32_t Line(double x1, double y1, double x2, double y2) {
        // The second point is stored as an offset from the first: (0.01, 0.02) to (0.03, 0.02) is
        // kept as 0.02 and 0.
        accesstest::Oggetto line(kTipoRetta);
        accesstest::SetFrame(line.o, x1, y1, 0);
        accesstest::PutReal(line.o.fissa + kDimRiferimento, x2 - x1);
        accesstest::PutReal(line.o.fissa + kDimRiferimento + 8, y2 - y1);
        AccessMDOgg(document, *module, line.o, 0, kAccessoInserisci, kInserisciInFondo, 0);
        return line.o.codice;
    }
    void Select(const std::vector<int32_t>& codes) {
        RecordInput& r = record();
        // One entry more than needed, at 32 bytes each, so that even an empty selection allocates
        // a block.
        Allocate(r.selList, static_cast<int32_t>(codes.size() + 1) * 32);
        r.selCount = 0;
        for (int32_t code : codes)
            r.selList[r.selCount++] = ElementoSelezione{2, code, {}};
    }
    // The order is lowest x, lowest y, highest x, highest y.
    std::array<double, 4> Area(int32_t i) {
        std::array<double, 4> a;
        std::memcpy(a.data(), record().areas[i], sizeof(double) * 4);
        return a;
    }

    CADWindowMessageHook previous = nullptr;
};

TEST_F(RepaintList, TheSelectedObjectsGiveOneRectangleAroundThemAll) {
    const int32_t a = Line(0.01, 0.02, 0.03, 0.02);
    const int32_t b = Line(0.02, 0.01, 0.02, 0.05);
    // Left unselected on purpose: were it counted, the box would reach 0.08 on both axes.
    Line(0.07, 0.07, 0.08, 0.08);
    RectangleObjects(document, *module, record());
    EXPECT_EQ(record().areaCount, 0) << "no selection, no rectangle";
    Select({a, b});
    RectangleObjects(document, *module, record());
    ASSERT_EQ(record().areaCount, 1);
    // The first line gives the x range, 0.01 to 0.03, and the second the y range, 0.01 to 0.05.
    const std::array<double, 4> box = Area(0);
    EXPECT_NEAR(box[0], 0.01, 1e-9);
    EXPECT_NEAR(box[1], 0.01, 1e-9);
    EXPECT_NEAR(box[2], 0.03, 1e-9);
    EXPECT_NEAR(box[3], 0.05, 1e-9);
}

// A command that stores more often than the list holds (repeated copies) widens its last area
// rather than ending the program.
TEST_F(RepaintList, AFourthRectangleWidensTheThird) {
    Select({Line(0.01, 0.01, 0.02, 0.02)});
    testsupport::FatalErrorRecorder fatal;
    // Three calls with the same selection fill the list with three equal rectangles.
    for (int32_t k = 0; k < 3; ++k)
        RectangleObjects(document, *module, record());
    record().selList[0].codice = Line(0.05, 0.05, 0.06, 0.07);
    RectangleObjects(document, *module, record());
    EXPECT_TRUE(fatal.empty());
    EXPECT_EQ(record().areaCount, 3);
    // The third area began as 0.01 to 0.02 and now takes in the new line, whose highest y is 0.07;
    // its low corner stays at 0.01.
    const std::array<double, 4> box = Area(2);
    EXPECT_NEAR(box[0], 0.01, 1e-9);
    EXPECT_NEAR(box[3], 0.07, 1e-9);
}

TEST_F(RepaintList, EachRectangleIsRepaintedClippedToTheViewAndOnePixelWider) {
    double x0, y0, x1, y1;
    Window(x0, y0, x1, y1);
    int32_t px0, py0, px1, py1;
    PixelOf(0.01, 0.01, px0, py0);
    PixelOf(0.03, 0.02, px1, py1);
    const double inside[4] = {0.01, 0.01, 0.03, 0.02};
    const double across[4] = {x0 - 5, y0 - 5, 0.01, 0.01}; // reaches out of the window
    const double outside[4] = {x1 + 1, y1 + 1, x1 + 2, y1 + 2};
    for (const double* r : {inside, across, outside}) {
        std::memcpy(record().areas[record().areaCount++], r, sizeof(double) * 4);
    }
    RipristinaRettangoli(*module, record());
    ASSERT_EQ(g_invalid.size(), 2u) << "a rectangle outside the view asks nothing";
    // Pixel rows grow downwards while world y grows upwards, so py1, from the higher y, is the top
    // edge. Each side then moves out by one pixel.
    EXPECT_EQ(g_invalid[0], (std::array<int32_t, 4>{px0 - 1, py1 - 1, px1 + 1, py0 + 1}));
    int32_t lx, ly, hx, hy;
    // The part beyond the window is cut off, so the window's own corner takes the place of (x0 -
    // 5, y0 - 5).
    PixelOf(x0, y0, lx, ly);
    PixelOf(0.01, 0.01, hx, hy);
    EXPECT_EQ(g_invalid[1], (std::array<int32_t, 4>{lx - 1, hy - 1, hx + 1, ly + 1}));
    RipristinaFinestra(*module);
    EXPECT_EQ(g_invalid.back(), (std::array<int32_t, 4>{}));
}

TEST_F(RepaintList, TheViewFitsTheExtentsWithATenthAroundThem) {
    struct Case {
        const char* name;
        double x1, y1, x2, y2; // the module's extents
        double mx, my;         // the expected margins
    };
    // A tenth of 10 and 5 is 1 and 0.5. A side of zero length borrows the other side's margin, and
    // a point, having neither, gets 1 on both.
    const Case cases[] = {
        {"a box", 0, 0, 10, 5, 1, 0.5},
        {"a horizontal segment takes its width's margin", 0, 2, 10, 2, 1, 1},
        {"a single point", 3, 4, 3, 4, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        module->limiti.minimo[0] = c.x1, module->limiti.minimo[1] = c.y1, module->limiti.minimo[2] = 0;
        module->limiti.massimo[0] = c.x2, module->limiti.massimo[1] = c.y2, module->limiti.massimo[2] = 0;
        ZoomLimitiModulo(*module);
        double x0, y0, x1, y1;
        Window(x0, y0, x1, y1);
        // The window holds the margins on both axes and touches them on one.
        const double lo[2] = {c.x1 - c.mx, c.y1 - c.my}, hi[2] = {c.x2 + c.mx, c.y2 + c.my};
        EXPECT_LE(x0, lo[0] + 1e-9);
        EXPECT_LE(y0, lo[1] + 1e-9);
        EXPECT_GE(x1, hi[0] - 1e-9);
        EXPECT_GE(y1, hi[1] - 1e-9);
        // Width and height of the view are tied by its proportions, so in general one axis fits
        // exactly and the other shows more than asked.
        const bool fitsX = std::abs(x0 - lo[0]) < 1e-9 && std::abs(x1 - hi[0]) < 1e-9;
        const bool fitsY = std::abs(y0 - lo[1]) < 1e-9 && std::abs(y1 - hi[1]) < 1e-9;
        EXPECT_TRUE(fitsX || fitsY);
    }
}

} // namespace

} // namespace repaint_list_test
