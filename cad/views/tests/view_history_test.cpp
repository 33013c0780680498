/*
 * Exercises the file-backed stack of earlier views on its own and through a real view. The first
 * tests push records and read them back, then look at the file itself for size, permissions and
 * damage. The last two go through the view's command: a record is pushed before each view change,
 * and the previous-view command takes the newest one and restores it.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include "cad/views/tests/view_fixture.h"
#include "cad/views/view_history.h"

namespace view_history_test {

namespace {

using viewtest::ViewTest;

// Writes bytes into the history file at an offset.
void Overwrite(const CViewHistory& history, qint64 at, const void* bytes, qint64 n) {
    // ReadWrite without Truncate keeps the existing bytes, so only the n bytes at the offset
    // change.
    QFile file(history.FileName());
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.seek(at));
    ASSERT_EQ(file.write(static_cast<const char*>(bytes), n), n);
}

TEST(ViewHistory, RecordsComeBackLastFirstAndTheFileShrinksWithThem) {
    CViewHistory history;
    ASSERT_TRUE(history.IsOpen());
    EXPECT_FALSE(history.HasRecord());
    history.Push({kViewHistoryZoom, 1, 2, 3});
    history.Push({kViewHistoryPan, 4, 5, 6});
    // Each record takes 32 bytes, so two make 64 and dropping one leaves 32.
    EXPECT_EQ(QFile(history.FileName()).size(), 64);
    ViewHistoryRecord last{};
    ASSERT_TRUE(history.Last(last));
    EXPECT_EQ(last.kind, kViewHistoryPan);
    EXPECT_EQ(last.scale, 6);
    ASSERT_TRUE(history.DropLast());
    EXPECT_EQ(QFile(history.FileName()).size(), 32);
    ASSERT_TRUE(history.Last(last));
    EXPECT_EQ(last.originX, 1);
    EXPECT_TRUE(history.DropLast());
    EXPECT_FALSE(history.DropLast());
}

TEST(ViewHistory, TheFileIsPrivateAndGoesWithTheHistory) {
    // The name is kept outside the inner block because it is needed after the history has been
    // destroyed.
    QString name;
    {
        CViewHistory history;
        name = history.FileName();
        EXPECT_TRUE(QFileInfo(name).fileName().startsWith(QStringLiteral("~ND")));
        EXPECT_EQ(QFile::permissions(name) & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
    }
    EXPECT_FALSE(QFile::exists(name));
}

TEST(ViewHistory, ADamagedOrForeignFileIsTakenAsEmptyAndNeverReadPastItsEnd) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Offsets in the damage cases follow the 32-byte record: the second one starts at 32 with its
    // kind, its scale is at 32 + 20 = 52 and its closing length word at 32 + 28 = 60.
    const int32_t wrongLength = 40, badKind = 7;
    const double zero = 0;
    struct Case {
        const char* name;
        std::function<void(const CViewHistory&)> damage;
    } cases[] = {
        {"file cut short", [](const CViewHistory& h) { QFile(h.FileName()).resize(20); }},
        {"file emptied", [](const CViewHistory& h) { QFile(h.FileName()).resize(0); }},
        {"length word of another record", [&](const CViewHistory& h) { Overwrite(h, 60, &wrongLength, 4); }},
        {"unknown kind", [&](const CViewHistory& h) { Overwrite(h, 32, &badKind, 4); }},
        {"scale not a number", [&](const CViewHistory& h) { Overwrite(h, 52, &nan, 8); }},
        {"scale zero", [&](const CViewHistory& h) { Overwrite(h, 52, &zero, 8); }},
    };
    for (const Case& c : cases) {
        CViewHistory history;
        history.Push({kViewHistoryZoom, 1, 2, 3});
        history.Push({kViewHistoryZoom, 4, 5, 6});
        c.damage(history);
        ViewHistoryRecord last{};
        // In the cases that overwrite bytes the first record is still intact, yet the history must
        // count as empty: it does not fall back to an older record.
        EXPECT_FALSE(history.Last(last)) << c.name;
        EXPECT_FALSE(history.HasRecord()) << c.name;
        EXPECT_FALSE(history.DropLast()) << c.name;
        // The history works again from empty.
        history.Push({kViewHistoryPan, 7, 8, 9});
        EXPECT_TRUE(history.Last(last)) << c.name;
        EXPECT_EQ(last.originX, 7) << c.name;
    }
}

TEST_F(ViewTest, PreviousViewGoesBackOneZoomAtATimeAndIsDisabledWhenNothingIsLeft) {
    auto setView = [&](double x, double y, double scale) {
        const double v[3] = {x, y, scale};
        SetVistaGRC(Grc(), v, 11);
    };
    // Asks through the view's command routing, as a menu would, whether the command is enabled.
    auto enabled = [&] {
        CCmdUI ui(kCmdZoomPrevious);
        view->OnCmdMsg(kCmdZoomPrevious, &ui);
        return ui.m_bEnabled;
    };
    EXPECT_FALSE(enabled());
    setView(1, 1, 1);
    // The push comes before the change because it records the view being left: (1, 1, 1), then (2,
    // 2, 2), while (3, 3, 4) is never stored.
    view->PushViewHistory(kViewHistoryZoom, 32819);
    setView(2, 2, 2);
    view->PushViewHistory(kViewHistoryZoom, 32819);
    setView(3, 3, 4);
    EXPECT_TRUE(enabled());
    view->RunViewCommand(kCmdZoomPrevious);
    EXPECT_DOUBLE_EQ(Origin(31), 2);
    EXPECT_DOUBLE_EQ(Origin(33), 2);
    view->RunViewCommand(kCmdZoomPrevious);
    EXPECT_DOUBLE_EQ(Origin(31), 1);
    EXPECT_FALSE(enabled());
    // With nothing left the command must keep the current view, so the origin stays at 1.
    view->RunViewCommand(kCmdZoomPrevious);
    EXPECT_DOUBLE_EQ(Origin(31), 1);
    // The frame keeps its messages from its creation on, so the count covers the whole test.
    EXPECT_EQ(frame->Count(WM_CAD_NOTIFY, 37), 5);
}

TEST_F(ViewTest, PreviousViewLeavesTheViewAloneWhenItsHistoryFileWasDamaged) {
    view->PushViewHistory(kViewHistoryZoom, 0);
    // Ten bytes are less than one record, so nothing can be restored.
    QFile(view->history.FileName()).resize(10);
    const double x = Origin(31), scale = Origin(33);
    view->RunViewCommand(kCmdZoomPrevious);
    EXPECT_DOUBLE_EQ(Origin(31), x);
    EXPECT_DOUBLE_EQ(Origin(33), scale);
    EXPECT_FALSE(view->history.HasRecord());
}

} // namespace

} // namespace view_history_test
