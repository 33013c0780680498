#include <gtest/gtest.h>

#include <QTest>

#include "cad/views/tests/view_fixture.h"

namespace {

using viewtest::ViewTest;

constexpr QRgb kWhite = 0xFFFFFF;

int InkedInRow(const QImage& image, int row) {
    int n = 0;
    for (int x = 0; x < image.width(); ++x)
        if ((image.pixel(x, row) & 0xFFFFFF) != kWhite) ++n;
    return n;
}

TEST_F(ViewTest, ShowsItsModuleThroughTheRendererOnItsBackBuffer) {
    AddLine(0.01, 0.03, 0.06, 0.03);
    Repaint();
    const QPoint from = PixelOf(0.01, 0.03), to = PixelOf(0.06, 0.03);
    const QImage image = Buffer();
    EXPECT_NE(At({(from.x() + to.x()) / 2, from.y()}), kWhite);
    EXPECT_GE(InkedInRow(image, from.y()), to.x() - from.x() - 2);
    // Away from the line the background shows.
    EXPECT_EQ(At({(from.x() + to.x()) / 2, from.y() - 20}), kWhite);
    EXPECT_EQ(view->drawingComplete, 1);
}

TEST_F(ViewTest, TheBackgroundTakesTheViewColourAndARepaintRedrawsOnlyTheInvalidPart) {
    int32_t colour = 0x00C08040; // blue 0xC0, green 0x80, red 0x40
    StoreValueGRC(*d.drawing, &colour, 101);
    view->InvalidateView(QRect(0, 0, 10, 10));
    view->UpdateWindow();
    EXPECT_EQ(At({5, 5}), qRgb(0x40, 0x80, 0xC0) & 0xFFFFFF);
    EXPECT_EQ(At({50, 50}), kWhite);
}

TEST_F(ViewTest, APaintStepPostedByAnInvalidationRunsFromTheEventLoop) {
    AddLine(0.01, 0.03, 0.06, 0.03);
    SendMessage(view, WM_CAD_NOTIFY, 5, 0);
    const QPoint p = PixelOf(0.03, 0.03);
    EXPECT_EQ(At(p), kWhite);
    QCoreApplication::processEvents();
    EXPECT_NE(At(p), kWhite);
}

TEST_F(ViewTest, ALeftClickOnAnIdleViewAsksTheFrameToRepeatItsLastCommand) {
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(30, 30));
    EXPECT_EQ(frame->Count(WM_CAD_FRAMECOMMAND, 1), 1);
    EXPECT_EQ(SendMessage(view, WM_CAD_NOTIFY, 1, 0), 0);
}

} // namespace
