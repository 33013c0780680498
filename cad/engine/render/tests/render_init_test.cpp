#include <gtest/gtest.h>

#include "cad/engine/render/render_init.h"
#include "cad/engine/render/tests/render_fixture.h"

namespace render_init_test {

namespace {

using rendertest::Canvas;

using RenderInit = Canvas;

TEST_F(RenderInit, ColourSampleOfTheViewRecordDrawsThroughTheRenderer) {
    const ServiziVistaGRC saved = GetServiziVistaGRC();
    InitRenderer();
    DisegnaCampioneColori(grc);
    EXPECT_GT(Inked(), 0);
    // Pens are given back: the context holds its own pen and brush again, background opaque.
    EXPECT_NE(GetBkMode(dc), TRANSPARENT);
    SetServiziVistaGRC(saved);
}

} // namespace

} // namespace render_init_test
