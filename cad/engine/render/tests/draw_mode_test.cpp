/*
 * Checks how a draw mode sets the colour mode, the forced pen and edge colours and the raster
 * operation, and how the interruption fields stop a drawing or hide elements. The tests write
 * fields of one graphic record, call a function on it and read the result back from the same
 * record, or from the device context for the raster operation. State carries over between calls
 * within a test, so the order of the steps matters.
 */
#include <gtest/gtest.h>

#include "cad/engine/render/draw_mode.h"
#include "cad/engine/render/tests/render_fixture.h"
#include "testsupport/fatal_recorder.h"

namespace draw_mode_test {

namespace {

using rendertest::Canvas;
using rendertest::Field;
using rendertest::SetField;
using rendertest::Stored;

using DrawMode = Canvas;

TEST_F(DrawMode, ModesSetColourModeForcedColoursAndRasterOperation) {
    SetField<int32_t>(grc, Stored(kGRCColoreSfondo), 0xFFFFFF);
    SetField<int32_t>(grc, Stored(kGRCColoreFisso), 0x000010);
    SetField<int32_t>(grc, Stored(kGRCColoreElastico), 0xFF0000);
    struct Case {
        int32_t mode, modoColore, colour, rop;
    };
    const Case cases[] = {
        {kModoCancella, 2, 0xFFFFFF, R2_COPYPEN},   {kModoFisso, 3, 0x000010, R2_COPYPEN},
        {kModoInverti, 3, 0x000010, R2_NOT},        {kModoElastico, 4, 0xFF0000, R2_COPYPEN},
        {kModoElasticoXor, 4, 0x00FFFF, R2_XORPEN},
    };
    // The XOR pen is the elastic colour combined with the background: 0xFF0000 ^ 0xFFFFFF =
    // 0x00FFFF, so drawing it over the background shows 0xFF0000.
    for (const Case& c : cases) {
        SetModeDraw(grc, c.mode);
        EXPECT_EQ(Field<int32_t>(grc, kGRCModoColore), c.modoColore);
        EXPECT_EQ(Field<int32_t>(grc, kGRCColorePenna), c.colour);
        EXPECT_EQ(Field<int32_t>(grc, kGRCColoreBordo), c.colour);
        EXPECT_EQ(GetROP2(dc), c.rop);
    }
    // Mode 301 leaves the colours to the objects.
    SetModeDraw(grc, kModoOggetti);
    EXPECT_EQ(Field<int32_t>(grc, kGRCModoColore), 1);
    // The pen still holds the colour left by the last case of the loop, kModoElasticoXor.
    EXPECT_EQ(Field<int32_t>(grc, kGRCColorePenna), 0x00FFFF);
    EXPECT_EQ(GetROP2(dc), R2_COPYPEN);

    testsupport::FatalErrorRecorder fatal;
    // A mode that is not accepted is reported, and the colour mode stays at the 1 set before.
    SetModeDraw(grc, 300);
    EXPECT_EQ(fatal.last(), "SetModeDraw");
    EXPECT_EQ(Field<int32_t>(grc, kGRCModoColore), 1);
}

TEST_F(DrawMode, CountdownStopsWhenItFindsZero) {
    SetField<int32_t>(grc, kGRCInterruzione, 2);
    SetField<int32_t>(grc, kGRCContatoreInterruzione, 0);
    TestInterruzione(grc);
    EXPECT_EQ(Field<int32_t>(grc, kGRCStop), 1);
    SetField<int32_t>(grc, kGRCStop, 0);
    SetField<int32_t>(grc, kGRCContatoreInterruzione, 2);
    // A count of 2 lets two tests pass, and the third finds zero and raises the stop.
    TestInterruzione(grc);
    TestInterruzione(grc);
    EXPECT_EQ(Field<int32_t>(grc, kGRCStop), 0);
    TestInterruzione(grc);
    EXPECT_EQ(Field<int32_t>(grc, kGRCStop), 1);
}

TEST_F(DrawMode, MouseModeCountsTestsWhileNothingIsWaiting) {
    SetField<int32_t>(grc, kGRCInterruzione, 1);
    TestInterruzione(grc);
    TestInterruzione(grc);
    EXPECT_EQ(Field<int32_t>(grc, kGRCContatoreInterruzione), 2);
    EXPECT_EQ(Field<int32_t>(grc, kGRCStop), 0);
    EXPECT_EQ(TestMouseMove(), 0);
}

TEST_F(DrawMode, ElementFilterModes) {
    SetField<int32_t>(grc, kGRCInterruzione, 3);
    SetField<int32_t>(grc, kGRCFiltroModo, 3);
    SetField<int32_t>(grc, kGRCFiltroPrimo, 5);
    SetField<int32_t>(grc, kGRCFiltroUltimo, 7);
    for (int32_t n = 1; n <= 8; ++n) {
        int32_t draw = 1;
        FiltroElemento(grc, n, 0, draw);
        // Mode 3 hides elements before 5. Element 8, past the last one, still has draw at 1 but
        // raises the stop.
        EXPECT_EQ(draw, n >= 5 ? 1 : 0) << n;
        EXPECT_EQ(Field<int32_t>(grc, kGRCStop), n == 8 ? 1 : 0) << n;
    }
    // Element 8 left the stop raised; cleared here, it shows that mode 4 hides both sides of 5 to
    // 7 without stopping.
    SetField<int32_t>(grc, kGRCStop, 0);
    SetField<int32_t>(grc, kGRCFiltroModo, 4);
    for (const int32_t n : {4, 5, 7, 8}) {
        int32_t draw = 1;
        FiltroElemento(grc, n, 0, draw);
        EXPECT_EQ(draw, n >= 5 && n <= 7 ? 1 : 0) << n;
    }
    EXPECT_EQ(Field<int32_t>(grc, kGRCStop), 0);
    SetField<int32_t>(grc, kGRCFiltroModo, 2);
    int32_t draw = 1;
    FiltroElemento(grc, 2, 3, draw);
    EXPECT_EQ(draw, 0);
    // Without interruption the filter does nothing.
    SetField<int32_t>(grc, kGRCInterruzione, 0);
    draw = 1;
    FiltroElemento(grc, 2, 3, draw);
    EXPECT_EQ(draw, 1);
}

} // namespace

} // namespace draw_mode_test
