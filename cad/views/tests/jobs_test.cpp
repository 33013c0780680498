#include <gtest/gtest.h>

#include <QTest>
#include <utility>
#include <vector>

#include "cad/engine/commands/input_record.h"
#include "cad/engine/database/engine_values.h"
#include "cad/engine/render/grid_cursor.h"
#include "cad/views/tests/view_fixture.h"
#include "testsupport/dialog_test_support.h"

namespace jobs_test {

namespace {

using viewtest::ViewTest;

std::vector<std::pair<int32_t, int32_t>> g_events;

// A job routine with one XOR feedback element, the cross-hair at the pointer: drawn or erased only
// when the wanted state differs from the shown one, drawn again after a repaint (event 5). The
// right button and the end event hide it and finish.
void CrossHairRoutine(RecordDocumento&, RecordModulo& module, RecordInput& in, EventoJob& ev) {
    const int32_t event = ev.event, param = ev.param;
    g_events.emplace_back(event, param);
    ev.event = kJobAnswerGoOn;
    auto show = [&](int32_t wanted) {
        if (in.cursorShown == wanted) return;
        in.cursorShown = wanted;
        if (wanted) in.cursorDrawnX = in.pixelX, in.cursorDrawnY = in.pixelY;
        DrawCursor(module.grc, in.cursorDrawnX, in.cursorDrawnY, kCursoreCroce);
    };
    switch (event) {
    case kJobEventStart:
        in.command = param;
        in.inputKind = kInputPoint;
        break;
    case kJobEventRedraw:
        if (in.cursorShown) {
            in.cursorShown = 0;
            show(1);
        }
        break;
    case kJobEventMouse:
        show(0);
        if (param == kMouseRight) {
            in.inputKind = kInputFinish;
            ev.event = kJobAnswerFinished;
        } else {
            show(1);
        }
        break;
    case kJobEventEnd:
        show(0);
        in.inputKind = kInputFinish;
        ev.event = kJobAnswerFinished;
        break;
    default:
        break;
    }
}

// A command that waits for ever, ends on event 7 and, for texts, types into the view.
int32_t g_typing = 0; // numericInput value of a typing step: 24 one line, else several lines
std::u16string g_typed;
void WaitingRoutine(RecordDocumento&, RecordModulo&, RecordInput& in, EventoJob& ev) {
    const int32_t event = ev.event, param = ev.param;
    g_events.emplace_back(event, param);
    ev.event = kJobAnswerGoOn;
    if (event == kJobEventStart) {
        in.command = param;
        in.inputKind = g_typing ? kInputTyping : kInputPoint;
        in.numericInput = g_typing;
    }
    if (event == kJobEventMouse && param == kMouseMove) in.lastSnapCode = in.pixelX > 100 ? 10001 : 0;
    if (event == kJobEventText) g_typed.assign(in.typedText, static_cast<size_t>(in.typedTextLength));
    if (event == kJobEventEnd || (event == kJobEventMouse && param == kMouseRight)) {
        in.inputKind = kInputFinish;
        ev.event = kJobAnswerFinished;
    }
}

class Jobs : public ViewTest {
  protected:
    void SetUp() override {
        ViewTest::SetUp();
        g_events.clear();
        g_typing = 0;
        g_typed.clear();
        JobRoutines().zoom = CrossHairRoutine;
        JobRoutines().insert = WaitingRoutine;
    }
    int32_t Running() { return static_cast<int32_t>(SendMessage(view, WM_CAD_NOTIFY, 1, 0)); }
};

TEST_F(Jobs, XorFeedbackDrawnAndErasedLeavesTheBackBufferAsItWas) {
    AddLine(0.01, 0.03, 0.06, 0.03);
    Repaint();
    const QImage before = Buffer();
    SendMessage(view, WM_CAD_NOTIFY, 60, 0);
    ASSERT_EQ(Running(), 1);
    EXPECT_EQ(g_events.front(), std::make_pair(kJobEventStart, kZoomExtents));
    QTest::mouseMove(view, QPoint(50, 60));
    EXPECT_NE(Buffer(), before);
    QTest::mouseMove(view, QPoint(120, 80));
    // A repaint wipes the cross-hair and the job draws it again where it was.
    Repaint();
    EXPECT_EQ(g_events.back().first, kJobEventRedraw);
    EXPECT_NE(Buffer(), before);
    QTest::mouseClick(view, Qt::RightButton, {}, QPoint(120, 80));
    EXPECT_EQ(Running(), 0);
    EXPECT_EQ(Buffer(), before);
}

TEST_F(Jobs, ACommandEndsTheJobsUnlessItMayRunBesideThem) {
    view->StartEditJob(201100, 0, 0, 1);
    ASSERT_EQ(view->jobs.Top(), &view->editJob);
    EXPECT_EQ(g_events.back(), std::make_pair(kJobEventStart, 201100));
    struct Case {
        UINT command;
        bool ends;
    } cases[] = {
        {32828, false}, // redraw: on the keep list
        {32819, false}, // a zoom: the edit job's own
        {33005, false}, // inside a kept range
        {100, false},   // not a command id
        {57601, true},  // File > Open
    };
    for (const Case& c : cases) {
        g_events.clear();
        EXPECT_EQ(SendMessage(view, WM_CAD_ENDJOBS, c.command, 0), 1);
        EXPECT_EQ(Running(), c.ends ? 0 : 1) << c.command;
        EXPECT_EQ(!g_events.empty() && g_events.back().first == kJobEventEnd, c.ends) << c.command;
    }
}

TEST_F(Jobs, AZoomDuringACommandStacksAboveItAndTheCommandResumesWithAMoveAndItsPendingEvent) {
    view->StartEditJob(201100, 0, 0, 1);
    view->StartZoomJob(100500);
    ASSERT_EQ(view->jobs.GetCount(), 2);
    EXPECT_EQ(view->jobs.Top(), &view->zoomJob);
    // The zoom job gets the input now.
    QTest::mouseMove(view, QPoint(40, 40));
    EXPECT_EQ(view->editJob.inputRecord->pixelX, 0);
    g_events.clear();
    QTest::mouseClick(view, Qt::RightButton, {}, QPoint(40, 40));
    ASSERT_EQ(view->jobs.GetCount(), 1);
    EXPECT_EQ(view->jobs.Top(), &view->editJob);
    // The zoom's right click, then the edit job's resume: a move and the pending event.
    ASSERT_EQ(g_events.size(), 3u);
    EXPECT_EQ(g_events[0], std::make_pair(kJobEventMouse, kMouseRight));
    EXPECT_EQ(g_events[1], std::make_pair(kJobEventMouse, kMouseMove));
    // The module's current input record is the edit job's again.
    void* current = nullptr;
    LoadValueGRC(*d.drawing, &current, 10);
    EXPECT_EQ(current, view->editJob.inputRecord);
    SendMessage(view, WM_CAD_ENDJOBS, 57601, 0);
    EXPECT_EQ(Running(), 0);
    LoadValueGRC(*d.drawing, &current, 10);
    EXPECT_EQ(current, nullptr);
}

TEST_F(Jobs, KeysTypedIntoTheViewBuildTheCommandText) {
    struct Case {
        int32_t typing;
        const char* keys;
        std::u16string text;
        bool running;
    } cases[] = {
        {24, "ab", u"ab", true},    {25, "a\rb", u"a\nb", true},
        {25, "a\r\b", u"a", true}, // backspace after a line break removes the whole pair
        {24, "ab\b", u"a", true},   {24, "  \r", u"  ", false}, // Enter on blanks cancels
        {24, "x\x1b", u"x", false},                             // Esc cancels
    };
    for (const Case& c : cases) {
        g_typing = c.typing;
        g_typed.clear();
        view->StartEditJob(206110, 0, 0, 1);
        for (const char* k = c.keys; *k; ++k) {
            switch (*k) {
            case '\r':
                QTest::keyClick(view, Qt::Key_Return);
                break;
            case '\b':
                QTest::keyClick(view, Qt::Key_Backspace);
                break;
            case '\x1b':
                QTest::keyClick(view, Qt::Key_Escape);
                break;
            default:
                QTest::keyClick(view, *k);
                break;
            }
        }
        EXPECT_EQ(g_typed, c.text) << c.keys;
        EXPECT_EQ(Running(), c.running ? 1 : 0) << c.keys;
        SendMessage(view, WM_CAD_ENDJOBS, 57601, 0);
    }
}

TEST_F(Jobs, AOneLineTextStopsAt255CharactersButStillTakesBackspace) {
    g_typing = 24;
    view->StartEditJob(206110, 0, 0, 1);
    view->editJob.viewText = QString(255, QLatin1Char('x'));
    QTest::keyClick(view, 'y');
    EXPECT_EQ(view->editJob.viewText.size(), 255);
    QTest::keyClick(view, Qt::Key_Backspace);
    EXPECT_EQ(view->editJob.viewText.size(), 254);
    EXPECT_EQ(g_typed.size(), 254u);
}

// A label keeps 255 characters and a line of a text 16383 (its record holds the line's length in
// 16 bits): the next character typed over the view is refused and said so, where it was dropped
// (a label) or taken into a line its record cuts (a text); a new line still starts.
TEST_F(Jobs, ACharacterPastWhatALabelOrATextLineKeepsIsRefusedAndSaidSo) {
    struct Case {
        int32_t typing;
        QString before;
        std::string said;
    } cases[] = {
        {24, QString(255, QLatin1Char('x')), "ATTENZIONE! Il campo accetta al massimo 255 caratteri."},
        {25, QStringLiteral("uno\r\n") + QString(16383, QChar(u'Ж')),
         "ATTENZIONE! Una riga del testo accetta al massimo 16383 caratteri."},
    };
    for (const Case& c : cases) {
        dialogtest::MessageRecorder messages;
        g_typing = c.typing;
        view->StartEditJob(206110, 0, 0, 1);
        view->editJob.viewText = c.before;
        QTest::keyClick(view, 'y');
        EXPECT_TRUE(view->editJob.viewText == c.before) << c.typing;
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{c.said});
        if (c.typing == 25) {
            QTest::keyClick(view, Qt::Key_Return);
            QTest::keyClick(view, 'y');
            EXPECT_TRUE(view->editJob.viewText == c.before + QStringLiteral("\r\ny"));
            EXPECT_EQ(messages.Texts().size(), 1u);
        }
        SendMessage(view, WM_CAD_ENDJOBS, 57601, 0);
    }
}

TEST_F(Jobs, ARightClickWhileTypingOnlyBlanksCancelsAndWithTextEndsTheTyping) {
    g_typing = 24;
    view->StartEditJob(206110, 0, 0, 1);
    QTest::keyClick(view, ' ');
    QTest::mouseClick(view, Qt::RightButton, {}, QPoint(20, 20));
    EXPECT_EQ(Running(), 0);
    EXPECT_EQ(g_events.back().first, kJobEventEnd);
    view->StartEditJob(206110, 0, 0, 1);
    QTest::keyClick(view, 'a');
    QTest::mouseClick(view, Qt::RightButton, {}, QPoint(20, 20));
    EXPECT_EQ(g_events.back(), std::make_pair(kJobEventMouse, kMouseRight));
}

TEST_F(Jobs, APanDragAddsOneHistoryRecordAndPreviousViewGoesBackToBeforeTheDrag) {
    const double x0 = Origin(31), y0 = Origin(32);
    view->StartPanJob();
    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(100, 100));
    for (int x = 110; x <= 150; x += 10)
        QTest::mouseMove(view, QPoint(x, 100));
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(150, 100));
    EXPECT_EQ(view->history.Top(), kViewHistoryRecordBytes);
    EXPECT_LT(Origin(31), x0);
    // Esc ends the pan job; "&Precedente" restores the view before the drag.
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_EQ(Running(), 0);
    view->RunViewCommand(kCmdZoomPrevious);
    EXPECT_DOUBLE_EQ(Origin(31), x0);
    EXPECT_DOUBLE_EQ(Origin(32), y0);
    EXPECT_FALSE(view->history.HasRecord());
}

TEST_F(Jobs, ANumberBarKeyRunsTheTopJobAndAnswersItsEvent) {
    EXPECT_EQ(SendMessage(view, WM_CAD_NOTIFY, 42, 40), 0);
    view->StartEditJob(201100, 0, 0, 1);
    EXPECT_EQ(SendMessage(view, WM_CAD_NOTIFY, 42, 40), kJobAnswerGoOn);
    EXPECT_EQ(g_events.back(), std::make_pair(kJobEventNumbers, 40));
}

TEST_F(Jobs, TheSnapFoundAtTheCursorBecomesTheTipAndTheSelectionPromptTurnsWithCtrl) {
    view->StartEditJob(201100, 0, 0, 1);
    QTest::mouseMove(view, QPoint(150, 40));
    EXPECT_EQ(view->tipTextId, 10001);
    QTest::mouseMove(view, QPoint(50, 40));
    EXPECT_EQ(view->tipTextId, 0);

    RecordInput& record = *view->editJob.inputRecord;
    record.promptId = kPromptSelect;
    record.selectionStep = 1;
    struct Case {
        int32_t ctrl, step, prompt;
    } cases[] = {{0, 1, kPromptSelect}, {1, 1, kPromptDeselect}, {1, 0, kPromptSelect}};
    for (const Case& c : cases) {
        int32_t ctrl = c.ctrl;
        StoreValuePRO(&ctrl, 71);
        record.selectionStep = c.step;
        int32_t prompt = 0;
        SendMessage(view, WM_CAD_NOTIFY, 2, reinterpret_cast<LPARAM>(&prompt));
        EXPECT_EQ(prompt, c.prompt) << c.ctrl << c.step;
    }
    int32_t off = 0;
    StoreValuePRO(&off, 71);
}

} // namespace

} // namespace jobs_test
