// The drawing toolbar as the user meets it: flyouts opened from their buttons, picked by a drag
// or by clicks, placed by the side the bar is docked on, and the layer box.
#include <QAbstractItemView>
#include <QApplication>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <iterator>
#include <vector>

#include "cad/views/cad_messages.h"
#include "cad/views/draw_toolbar.h"
#include "cad/views/layer_box.h"
#include "platform/ui/frame_wnd.h"

namespace draw_toolbar_test {

namespace {

constexpr UINT kBar = 9001;
constexpr UINT kFlyoutTwo = 9002;
constexpr UINT kFlyoutFive = 9003;
constexpr UINT kLayerBar = 9004;
constexpr ToolbarButtonDef kBarButtons[] = {{100, "Uno"}, {200, "Due"}, {300, "Tre"}, {400, "Quattro"}};
constexpr ToolbarButtonDef kTwo[] = {{501, "A"}, {502, "B"}};
constexpr ToolbarButtonDef kFive[] = {{601, "A"}, {602, "B"}, {603, "C"}, {604, "D"}, {605, "E"}};
// The two entries with command 0 and no text hold places 1 and 2 of the bar, between the buttons
// 700 and 800; CreateLayerCombo puts the layer box there.
constexpr ToolbarButtonDef kLayerButtons[] = {{700, "Layer"}, {0, nullptr}, {0, nullptr}, {800, "Dopo"}};
// The last number of a row is the length of the array beside it, written by hand: a button added
// to kFive needs the 5 in its row raised as well.
constexpr ToolbarResourceDef kResources[] = {
    {kBar, 16, kBarButtons, 4},
    {kFlyoutTwo, 16, kTwo, 2},
    {kFlyoutFive, 16, kFive, 5},
    {kLayerBar, 16, kLayerButtons, 4},
};

// A main window that records the commands and notifications it gets; every command is enabled.
class RecordingFrame : public CFrameWnd {
  public:
    // Each message is noted first and then passed to the base class, so the frame goes on behaving
    // like an ordinary main window while the test reads the lists. For a command only the low word
    // of wParam, its id, is kept.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_COMMAND) commands.push_back(LOWORD(wParam));
        if (message == WM_CAD_NOTIFY) notices.emplace_back(static_cast<int>(wParam), static_cast<int>(lParam));
        if (message == WM_SETMESSAGESTRING) prompts.push_back(static_cast<UINT>(wParam));
        return CFrameWnd::WindowProc(message, wParam, lParam);
    }
    // A call with a CCmdUI asks for the state of a command, a call without one runs it. Command
    // 605, the fifth button of kFive, is answered as disabled, which gives the tests one flyout
    // button that cannot be picked; running a command is left to the base class.
    BOOL OnCmdMsg(UINT id, CCmdUI* ui) override {
        if (ui) {
            ui->Enable(id != 605);
            return TRUE;
        }
        return CFrameWnd::OnCmdMsg(id, ui);
    }
    std::vector<UINT> commands;
    std::vector<std::pair<int, int>> notices;
    std::vector<UINT> prompts;
};

// A shown frame with one docked bar whose buttons 200 and 300 open flyouts of two and five
// buttons. The resource table is shared by all toolbars, so it is set before the first LoadToolBar
// and withdrawn in TearDown. The frame is the parent of the bar and deletes it.
class DrawToolbar : public ::testing::Test {
  protected:
    void SetUp() override {
        SetToolbarResources(kResources, static_cast<int>(std::size(kResources)));
        frame_.resize(800, 600);
        bar_ = new CCADToolBar(&frame_, 1);
        frame_.addToolBar(Qt::TopToolBarArea, bar_);
        ASSERT_TRUE(bar_->LoadToolBar(kBar));
        // The flyouts are attached to buttons that LoadToolBar has just made, so these calls come
        // after it.
        bar_->AddFlyout(200, kFlyoutTwo);
        bar_->AddFlyout(300, kFlyoutFive);
        frame_.show();
        // The tests aim the mouse through global coordinates, which are reliable only once the
        // window is on the screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame_));
    }
    void TearDown() override { SetToolbarResources(nullptr, 0); }

    // The bar's own ButtonOf gives the action of a command; the widget that Qt made for that
    // action is what the mouse events must be sent to.
    QToolButton* ButtonOf(UINT command) const {
        return qobject_cast<QToolButton*>(bar_->widgetForAction(bar_->ButtonOf(command)));
    }
    // The point at the centre of a flyout button, in the coordinates of widget.
    static QPoint CentreIn(QWidget* widget, QWidget* button) {
        return widget->mapFromGlobal(button->mapToGlobal(button->rect().center()));
    }
    // Picked commands reach the frame as posted events, so a test calls this before it looks at
    // frame_.commands, also when it expects the list to be empty.
    void RunPosted() { QCoreApplication::sendPostedEvents(); }
    // Docks the bar on a side of the frame and lets the frame lay it out.
    void DockOn(Qt::ToolBarArea area) {
        // Adding a bar the frame already has moves it to the new area; the event loop then has to
        // run before the buttons have their new positions.
        frame_.addToolBar(area, bar_);
        QApplication::processEvents();
    }

    RecordingFrame frame_;
    CCADToolBar* bar_ = nullptr;
};

// One row serves up to two buttons, two rows serve three to six, and eight or ten buttons take
// three. The cases sit on both sides of the changes from 2 to 3 and from 6 to 8.
TEST(FlyoutRows, FollowTheButtonCount) {
    struct Case {
        int32_t buttons;
        int32_t rows;
    };
    for (const Case& c : {Case{1, 1}, Case{2, 1}, Case{3, 2}, Case{4, 2}, Case{5, 2}, Case{6, 2}, Case{8, 3},
                          Case{10, 3}})
        EXPECT_EQ(FlyoutRows(c.buttons), c.rows) << c.buttons << " buttons";
}

TEST_F(DrawToolbar, DraggingOntoAFlyoutButtonRunsItsCommand) {
    QToolButton* pressed = ButtonOf(300);
    // The press alone opens the flyout; no release is needed before it can be used.
    QTest::mousePress(pressed, Qt::LeftButton);
    CFlyoutToolBar* flyout = bar_->Flyout();
    ASSERT_NE(flyout, nullptr);
    EXPECT_TRUE(flyout->isVisible());
    EXPECT_EQ(flyout->ButtonCount(), 5);
    EXPECT_EQ(flyout->Rows(), 2);
    // The drag goes to the pressed button, which holds the mouse until the release.
    QTest::mouseMove(pressed, CentreIn(pressed, flyout->Button(3)));
    // Button numbers count from 0, so button 3 is the fourth entry of kFive, command 604, whose
    // prompt is expected below.
    EXPECT_EQ(flyout->HotButton(), 3);
    EXPECT_TRUE(flyout->Button(3)->isChecked());
    EXPECT_EQ(frame_.prompts.back(), 604u) << "the status bar shows the command's prompt";
    // Message 10 returns how many moves the flyout has counted. The value is kept only to be
    // compared with the one after the next move, so the test does not depend on an exact count.
    const LRESULT hovered = flyout->SendMessage(WM_CAD_TOOLBARS, 10, 0);
    EXPECT_GE(hovered, 1);
    QTest::mouseMove(pressed, CentreIn(pressed, flyout->Button(1)));
    EXPECT_FALSE(flyout->Button(3)->isChecked());
    EXPECT_GT(flyout->SendMessage(WM_CAD_TOOLBARS, 10, 0), hovered) << "the moves over the flyout are counted";
    EXPECT_EQ(flyout->SendMessage(WM_CAD_TOOLBARS, 3, 0), 0);
    // The release decides the command, not the press: button 1 is under the mouse now, so 602 is
    // expected although the drag passed over 604 before. The flyout is closed at once, while the
    // command arrives with the posted events.
    QTest::mouseRelease(pressed, Qt::LeftButton, {}, CentreIn(pressed, flyout->Button(1)));
    EXPECT_EQ(bar_->Flyout(), nullptr);
    RunPosted();
    EXPECT_EQ(frame_.commands, (std::vector<UINT>{602}));
}

TEST_F(DrawToolbar, AClickKeepsTheFlyoutOpenAndTheNextClickPicksInIt) {
    QToolButton* pressed = ButtonOf(200);
    // A press and a release on the same button leave the flyout open, unlike a release after a
    // drag, which closes it.
    QTest::mouseClick(pressed, Qt::LeftButton);
    CFlyoutToolBar* flyout = bar_->Flyout();
    ASSERT_NE(flyout, nullptr);
    EXPECT_EQ(flyout->Rows(), 1);
    EXPECT_EQ(QWidget::mouseGrabber(), bar_) << "the bar keeps the mouse for the next click";
    RunPosted();
    EXPECT_TRUE(frame_.commands.empty()) << "the flyout button itself runs nothing";
    // The bar holds the mouse: the moves and the click over the flyout reach it.
    const QPoint target = CentreIn(bar_, flyout->Button(0));
    // The bar has the mouse grab, so the events are sent to the bar in its own coordinates and not
    // to the flyout button under them. The click picks button 0, command 501, closes the flyout
    // and gives the grab back.
    QTest::mouseMove(bar_, target);
    QTest::mouseClick(bar_, Qt::LeftButton, {}, target);
    EXPECT_EQ(bar_->Flyout(), nullptr);
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    RunPosted();
    EXPECT_EQ(frame_.commands, (std::vector<UINT>{501}));
}

TEST_F(DrawToolbar, ReleasingAwayFromTheButtonsRunsNothing) {
    QToolButton* pressed = ButtonOf(300);
    QTest::mousePress(pressed, Qt::LeftButton);
    CFlyoutToolBar* flyout = bar_->Flyout();
    ASSERT_NE(flyout, nullptr);
    // A button is made hot first, so that the -1 and the hover count of 0 below show a reset and
    // not just the starting values.
    QTest::mouseMove(pressed, CentreIn(pressed, flyout->Button(0)));
    // Off the flyout again, then released far from it.
    const QPoint away = pressed->mapFromGlobal(flyout->mapToGlobal(QPoint(flyout->width() + 200, 300)));
    QTest::mouseMove(pressed, away);
    EXPECT_EQ(flyout->HotButton(), -1);
    EXPECT_EQ(flyout->SendMessage(WM_CAD_TOOLBARS, 10, 0), 0) << "the hover count starts again off the flyout";
    QTest::mouseRelease(pressed, Qt::LeftButton, {}, away);
    EXPECT_EQ(bar_->Flyout(), nullptr);
    RunPosted();
    EXPECT_TRUE(frame_.commands.empty());
}

TEST_F(DrawToolbar, ADisabledFlyoutButtonIsNotHighlightedAndAPlainButtonOpensNothing) {
    QToolButton* pressed = ButtonOf(300);
    QTest::mousePress(pressed, Qt::LeftButton);
    CFlyoutToolBar* flyout = bar_->Flyout();
    ASSERT_NE(flyout, nullptr);
    EXPECT_FALSE(flyout->Button(4)->isEnabled());
    QTest::mouseMove(pressed, CentreIn(pressed, flyout->Button(4)));
    // The disabled button 4 (command 605) is still found as the hot one; only the highlight is
    // held back.
    EXPECT_EQ(flyout->HotButton(), 4);
    EXPECT_FALSE(flyout->Button(4)->isChecked());
    QTest::mouseRelease(pressed, Qt::LeftButton, {}, CentreIn(pressed, flyout->Button(0)));
    RunPosted();
    // The release over button 0 ended the drag with a pick of its own. The list is emptied so that
    // the last check sees only what the plain button sends.
    frame_.commands.clear();
    // A button without a flyout is an ordinary button.
    QTest::mouseClick(ButtonOf(100), Qt::LeftButton);
    EXPECT_EQ(bar_->Flyout(), nullptr);
    RunPosted();
    EXPECT_EQ(frame_.commands, (std::vector<UINT>{100}));
}

TEST_F(DrawToolbar, FlyoutsOpenAwayFromTheSideTheBarIsDockedOn) {
    struct Case {
        Qt::ToolBarArea area;
        const char* name;
    };
    for (const Case& c : {Case{Qt::TopToolBarArea, "top"}, Case{Qt::BottomToolBarArea, "bottom"},
                          Case{Qt::LeftToolBarArea, "left"}, Case{Qt::RightToolBarArea, "right"}}) {
        DockOn(c.area);
        QToolButton* pressed = ButtonOf(300);
        QTest::mousePress(pressed, Qt::LeftButton);
        CFlyoutToolBar* flyout = bar_->Flyout();
        ASSERT_NE(flyout, nullptr) << c.name;
        // The button is measured in global coordinates to be comparable with the flyout's
        // geometry. The strict comparisons below mean that the two rectangles share no row, or for
        // a bar at the side no column, of pixels.
        const QRect button(pressed->mapToGlobal(QPoint(0, 0)), pressed->size());
        const QRect shown = flyout->geometry();
        switch (c.area) {
        case Qt::TopToolBarArea:
            EXPECT_GT(shown.top(), button.bottom()) << c.name;
            break;
        case Qt::BottomToolBarArea:
            EXPECT_LT(shown.bottom(), button.top()) << c.name;
            break;
        case Qt::LeftToolBarArea:
            EXPECT_GT(shown.left(), button.right()) << c.name;
            break;
        default:
            EXPECT_LT(shown.right(), button.left()) << c.name;
            break;
        }
        // Letting go at a global point far from the flyout closes it without a pick, so the next
        // side starts with no flyout open.
        QTest::mouseRelease(pressed, Qt::LeftButton, {}, pressed->mapFromGlobal(QPoint(-500, -500)));
        ASSERT_EQ(bar_->Flyout(), nullptr) << c.name;
    }
}

TEST_F(DrawToolbar, TheLayerBoxTakesButtonsOneAndTwoAndReportsTheChosenLayer) {
    auto* layerBar = new CCADToolBar(&frame_, 2);
    frame_.addToolBar(Qt::TopToolBarArea, layerBar);
    ASSERT_TRUE(layerBar->LoadToolBar(kLayerBar));
    layerBar->CreateLayerCombo();
    CLayerBox* box = layerBar->LayerBox();
    ASSERT_NE(box, nullptr);
    // The layout runs before the positions are read; without it the geometry of the new box and of
    // its neighbours would not be settled.
    QApplication::processEvents();
    EXPECT_EQ(box->width(), 250);
    EXPECT_EQ(GetDlgCtrlID(box), 32909);
    // The box sits between the first and the last button.
    EXPECT_LT(layerBar->widgetForAction(layerBar->ButtonOf(700))->geometry().right(), box->geometry().left());
    EXPECT_GT(layerBar->widgetForAction(layerBar->ButtonOf(800))->geometry().left(), box->geometry().right());

    // An empty list that closes chooses nothing.
    box->showPopup();
    // Closing the popup of a box without items must not send a notice, which would otherwise be
    // counted with the one expected at the end.
    box->hidePopup();
    QApplication::processEvents();
    EXPECT_TRUE(frame_.notices.empty());

    box->addItem("  0  ", 0);
    box->addItem("  5  Muri", 5);
    // Row 0 is made current so that the click on row 1 is a real change of layer.
    box->setCurrentIndex(0);
    box->setFocus();
    box->showPopup();
    QAbstractItemView* list = box->view();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window()));
    const QRect line = list->visualRect(box->model()->index(1, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, line.center());
    QApplication::processEvents();
    EXPECT_EQ(box->currentText(), QString("  5  Muri"));
    ASSERT_EQ(frame_.notices.size(), 1u);
    // The 5 is the number stored with the item and not its row, which is 1; 55 is the wParam that
    // marks the notice as a choice of layer.
    EXPECT_EQ(frame_.notices[0], std::make_pair(55, 5));
}

} // namespace

} // namespace draw_toolbar_test
