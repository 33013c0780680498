/*
 * Checks the whole path from the engine to the screen: a line is inserted into an open module's
 * data, the view is told to redraw, and the back buffer is probed at the pixel the module's own
 * transformation gives.
 */
#include <gtest/gtest.h>

#include <QImage>

#include "cad/app/tests/app_test_support.h"
#include "cad/engine/database/object_access.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/object_types.h"
#include "cad/engine/database/style_table.h"
#include "cad/engine/database/tests/object_access_test_support.h"
#include "cad/engine/database/view_record.h"
#include "cad/views/cad_view.h"
#include "platform/gdi/raster_dc.h"

namespace module_view_test {

namespace {

using apptest::RunningApp;

TEST(ModuleView, AModuleWindowShowsItsModuleThroughItsDrawingView) {
    RunningApp run;
    ASSERT_TRUE(run.started());
    CCADFrame* frame = run.OpenModule(QStringLiteral("Pianta"));
    ASSERT_NE(frame, nullptr);
    CCADView* view = frame->GetDrawingView();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(frame->m_pModule, nullptr);
    frame->resize(400, 300);
    ASSERT_GT(view->height(), 100);

    accesstest::Oggetto line(kTipoRetta);
    accesstest::SetFrame(line.o, 0.005, 0.01, 0);
    // The line starts at x = 0.005 and is 0.02 long, so it ends at 0.025 and its middle, probed
    // below, is 0.015.
    accesstest::PutReal(line.o.fissa + kDimRiferimento, 0.02);
    accesstest::SetStyle(line.o, kIndiceLinea, 1);
    accesstest::SetStyle(line.o, kIndiceColore, 1);
    AccessMDOgg(*run.app().EngineDocument(), *frame->m_pModule, line.o, 0, kAccessoInserisci,
                kInserisciInFondo, 0);
    const double origin[3] = {0, 0, 1.0};
    SetVistaGRC(frame->m_pModule->grc, origin, 11);

    // The line went in through the engine alone, so the window is notified before UpdateWindow
    // paints.
    frame->SendMessage(WM_CAD_NOTIFY, 5, 0);
    view->UpdateWindow();
    int32_t pixel[2];
    const double middle[3] = {0.015, 0.01, 0};
    TrasMondoPixel(frame->m_pModule->grc, pixel, middle);
    const QImage* image = RasterDCImage(view->BackBufferDC());
    ASSERT_NE(image, nullptr);
    // The line's pixel differs from the background, which fills the rest of the window.
    const QRgb background = image->pixel(image->width() - 2, 2);
    EXPECT_NE(image->pixel(pixel[0], pixel[1]), background);
    // Fifteen pixels higher in the same column must be background, which rules out a filled area
    // passing for the line.
    EXPECT_EQ(image->pixel(pixel[0], pixel[1] - 15), background);
    // No job runs in a module window that just opened.
    EXPECT_EQ(frame->SendMessage(WM_CAD_NOTIFY, 1, 0), 0);
}

} // namespace

} // namespace module_view_test
