#include "cad/app/static_link.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTest>

#include "platform/ui/beep.h"

namespace static_link_test {

namespace {

QString gOpened;
bool gOpens = false;
bool Open(const QString& target) {
    gOpened = target;
    return gOpens;
}

// Whether the rendered label shows a pixel of the colour.
bool Shows(CStaticLink& link, const QColor& colour) {
    // Grabbing renders the widget itself, so the check covers the painted colour and not just the
    // stored flag.
    const QImage image = link.grab().toImage();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == colour) return true;
    return false;
}

TEST(StaticLink, AClickOpensTheTextAndTurnsTheLinkVisitedOnlyWhenItOpened) {
    CStaticLink::SetOpener(&Open);
    struct Case {
        bool opens;
        bool visited;
        int64_t beeps;
    };
    for (const Case c : {Case{false, false, 1}, Case{true, true, 0}}) {
        CStaticLink link("https://example.invalid/manuale");
        link.m_colorUnvisited = 0x000000FF; // red
        link.m_colorVisited = 0x0000FF00;   // green
        link.resize(300, 30);
        link.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&link));
        EXPECT_TRUE(link.font().underline());
        EXPECT_TRUE(Shows(link, Qt::red));

        gOpens = c.opens;
        // The beep count runs on across cases, so only the difference is compared.
        const int64_t before = platform::MessageBeepCount();
        QTest::mouseClick(&link, Qt::LeftButton);
        EXPECT_EQ(gOpened, "https://example.invalid/manuale");
        EXPECT_EQ(link.m_bVisited, c.visited);
        EXPECT_EQ(platform::MessageBeepCount() - before, c.beeps);
        EXPECT_EQ(Shows(link, Qt::green), c.visited);
    }
    // The opener is static and outlives each link, so it is reset for later tests.
    CStaticLink::SetOpener(nullptr);
}

} // namespace

} // namespace static_link_test
