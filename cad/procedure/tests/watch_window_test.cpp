// The debugger's watch window: the variables and their values as the user sees them, the values
// of a paused run, its size changes and its close request to the procedure frame.
#include "cad/procedure/watch_window.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QHeaderView>
#include <QTreeView>
#include <memory>
#include <vector>

#include "cad/engine/procedure/expression/tests/expression_module.h"
#include "cad/engine/procedure/expression/var_value.h"
#include "cad/engine/procedure/tree/tests/tree_fixture.h"
#include "cad/procedure/var_dialog_support.h"
#include "cad/shell/cad_resources.h"
#include "uilib/profile_cache.h"

namespace watch_window_test {

namespace {

using treetest::VariableEntry;

// The procedure frame's side: records the debugger notifications it receives.
class OwnerWindow : public CWnd {
  public:
    // Notes the code carried by each debugger message and then passes every message on, so the
    // window otherwise behaves as a plain one.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == kMsgDebugger) requests.push_back(static_cast<int32_t>(wParam));
        return CWnd::WindowProc(message, wParam, lParam);
    }
    std::vector<int32_t> requests;
};

class WatchWindow : public treetest::ProcedureTree {
  protected:
    // Clears the stored profile after the base set-up, because a placement saved by an earlier
    // test would otherwise decide the size of the next window.
    void SetUp() override {
        ProcedureTree::SetUp();
        InstallCADResourceStrings();
        LVProfileSections().RemoveAll();
    }
    // The window was built on the fixture's module, so it is destroyed before the base class takes
    // its own objects down.
    void TearDown() override {
        watch.reset();
        ProcedureTree::TearDown();
    }
    // The assignment builds the new window before it destroys the old one. A test that reopens the
    // window and wants the saved placement must therefore reset watch first.
    CWatchVariableFrame& Open() {
        watch = std::make_unique<CWatchVariableFrame>(*module, &owner);
        watch->Create();
        return *watch;
    }
    QString Text(int32_t row, int32_t column) const { return watch->Dialog()->ItemText(row, column); }
    QString Header(int32_t column) const {
        QTreeView* list = watch->Dialog()->List();
        return list->model()->headerData(column, Qt::Horizontal).toString();
    }

    // Declared before watch, and so destroyed after it, because the window keeps a pointer to its
    // owner.
    OwnerWindow owner;
    std::unique_ptr<CWatchVariableFrame> watch;
};

TEST_F(WatchWindow, ListsEveryVariableWithItsValueInTheModulesOrder) {
    using M = expression_test::ExpressionModule;
    IntVariable(u"N", -7);
    VoceVariabile length = VariableEntry(kVariabileReale);
    length.attributi = kUnitaLunghezza;
    Variable(length, u"L", M::Reals({2.5}));
    // Six elements, of which the list writes the first five and then "...".
    Variable(VariableEntry(kVariabileIntera, 1, 1, 6), u"A", M::Ints({1, 2, 3, 4, 5, 6}));
    Variable(VariableEntry(kVariabileLogica), u"F", M::Ints({1}));

    CWatchVariableFrame& frame = Open();
    EXPECT_TRUE(frame.isVisible());
    EXPECT_EQ(frame.windowTitle(), "Variabili del processo");
    EXPECT_TRUE(frame.windowFlags().testFlag(Qt::Tool));
    EXPECT_EQ(Header(0), "Nome");
    EXPECT_EQ(Header(1), "Valore");
    ASSERT_EQ(frame.Dialog()->ItemCount(), 4);
    EXPECT_EQ(Text(0, 0), "N");
    EXPECT_EQ(Text(0, 1), "-7");
    EXPECT_EQ(Text(1, 0), "L");
    // A length shows the stored number, then the value in the current unit.
    EXPECT_TRUE(Text(1, 1).startsWith("2.5 (")) << Text(1, 1).toStdString();
    EXPECT_TRUE(Text(1, 1).endsWith(")"));
    EXPECT_TRUE(Text(2, 1).endsWith("(1, 2, 3, 4, 5, ...)")) << Text(2, 1).toStdString();
    EXPECT_EQ(Text(3, 0), "F");
    EXPECT_EQ(Text(3, 1), "TRUE");
}

// A text value shows every character it holds, whatever its script ("???àé" before).
TEST_F(WatchWindow, ATextValueShowsInAnyScript) {
    using M = expression_test::ExpressionModule;
    Variable(VariableEntry(kVariabileTesto, 0, 0, 0, 0, 0, 10), u"S", M::Text(u"ЖΩ東àé", 10));
    // A vector of two texts is stored as two blocks of the same declared length, one after the
    // other, so the bytes of the second are appended to those of the first.
    Variable(VariableEntry(kVariabileTesto, 1, 1, 2, 0, 0, 10), u"V", [] {
        std::vector<uint8_t> bytes = M::Text(u"Ωμέγα", 10), second = M::Text(u"東京", 10);
        bytes.insert(bytes.end(), second.begin(), second.end());
        return bytes;
    }());
    Open();
    ASSERT_EQ(watch->Dialog()->ItemCount(), 2);
    EXPECT_EQ(Text(0, 1), QStringLiteral("ЖΩ東àé"));
    EXPECT_TRUE(Text(1, 1).endsWith(QStringLiteral("(Ωμέγα, 東京)"))) << Text(1, 1).toStdString();
}

// The headers must stay visible even when there are no rows below them.
TEST_F(WatchWindow, AModuleWithoutVariablesShowsOnlyTheHeaders) {
    CWatchVariableFrame& frame = Open();
    EXPECT_EQ(frame.Dialog()->ItemCount(), 0);
    EXPECT_EQ(Header(0), "Nome");
    EXPECT_EQ(Header(1), "Valore");
    EXPECT_FALSE(frame.Dialog()->List()->header()->isHidden());
}

// Runs a real assignment under the debugger. The pause comes before a statement is executed, so
// the first one still shows 1 and the next shows 1 + 41 = 42.
TEST_F(WatchWindow, SteppingThroughAnAssignmentShowsTheNewValueAtTheNextPause) {
    const int32_t n = IntVariable(u"N", 1);
    CCADPAssegnazione* assign = Assign(*root, n, "N + 41");
    treetest::ScriptedFrame frame(*module);
    // More steps than the two pauses use, so the run does not depend on the script's exact length.
    frame.script.assign(5, kDebugStep);
    Open();
    // At every pause the procedure frame refreshes the window; the user reads the value then.
    std::vector<QString> shown;
    // The text is read inside the pause, straight after the refresh. Read after the run, it would
    // only give the final value.
    frame.onPause = [&] {
        watch->Refresh();
        shown.push_back(Text(0, 1));
    };
    treetest::ShowIn(*root, &frame);
    frame.debugState = kDebugStep;
    EXPECT_EQ(Run(), 0);
    // The tree outlives this local frame, so it is detached before the frame goes out of scope.
    treetest::ShowIn(*root, nullptr);
    ASSERT_EQ(frame.pauses.size(), 2u);
    EXPECT_EQ(frame.pauses[0], assign);
    EXPECT_EQ(shown, (std::vector<QString>{"1", "42"}));
}

// Below 80 in width or 50 in height the list keeps its last size, although the frame itself does
// get smaller.
TEST_F(WatchWindow, AResizeBelowEightyByFiftyKeepsTheLastLayout) {
    IntVariable(u"N");
    CWatchVariableFrame& frame = Open();
    QTreeView* list = frame.Dialog()->List();
    frame.resize(300, 200);
    QApplication::processEvents();
    EXPECT_EQ(list->size(), QSize(300, 200));
    // The two columns share the width less 4 pixels: (300 - 4) / 2 = 148, and for the width of 120
    // further down (120 - 4) / 2 = 58.
    EXPECT_EQ(list->columnWidth(0), 148);
    EXPECT_EQ(list->columnWidth(1), 148);

    // Too narrow, too low and both at once: either measure alone is enough to stop the layout.
    const struct { QSize size; } tooSmall[] = {{QSize(79, 200)}, {QSize(300, 49)}, {QSize(60, 40)}};
    for (const auto& c : tooSmall) {
        frame.resize(c.size);
        QApplication::processEvents();
        EXPECT_EQ(list->size(), QSize(300, 200)) << c.size.width() << "x" << c.size.height();
        EXPECT_EQ(list->columnWidth(0), 148);
    }
    frame.resize(120, 60);
    QApplication::processEvents();
    EXPECT_EQ(list->size(), QSize(120, 60));
    EXPECT_EQ(list->columnWidth(1), 58);
}

TEST_F(WatchWindow, ClosingAsksTheOwnerWhichDeletesItAndItComesBackWithItsSize) {
    IntVariable(u"N");
    CWatchVariableFrame& frame = Open();
    frame.resize(260, 310);
    QApplication::processEvents();

    // Closing only asks: the window stays visible and the owner gets one request, which is looked
    // for after the event loop has run.
    frame.close();
    EXPECT_TRUE(frame.isVisible());
    QApplication::processEvents();
    EXPECT_EQ(owner.requests, (std::vector<int32_t>{kDebugNotificaChiudi}));

    // The owner takes the request: deleting the window keeps its placement.
    watch.reset();
    // The default of -1 would come back if nothing had been stored, so the value proves that
    // destroying the window has saved its placement.
    EXPECT_EQ(LVGetProfileInt(QStringLiteral("WatchVar"), QStringLiteral("wp.showCmd"), -1), SW_SHOWNORMAL);
    CWatchVariableFrame& again = Open();
    EXPECT_EQ(again.size(), QSize(260, 310));
    EXPECT_TRUE(again.isVisible());
    EXPECT_EQ(again.Dialog()->List()->size(), QSize(260, 310));
}

// SetUp has cleared the profile, so there is no saved placement and the window must choose its own
// size.
TEST_F(WatchWindow, TheFirstOpeningTakesTheListsSizeWideEnoughForTheCaption) {
    CWatchVariableFrame& frame = Open();
    QFont bold = frame.font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    // The caption's text as window managers write it, and its icon and three buttons beside it.
    EXPECT_GE(frame.width(),
              metrics.horizontalAdvance(QStringLiteral("Variabili del processo")) + 4 * metrics.height());
    EXPECT_GE(frame.width(), 200);
    EXPECT_EQ(frame.height(), 150);
    EXPECT_EQ(frame.Dialog()->List()->size(), frame.size());
}

TEST_F(WatchWindow, AVariableDeletedWhileOpenShowsEmptyTexts) {
    IntVariable(u"N", 3);
    const int32_t gone = IntVariable(u"G", 4);
    CWatchVariableFrame& frame = Open();
    // The variable goes first, then the current values are rebuilt to match the module, and only
    // then is the window refreshed.
    DeleteVariable(*document, *module, gone);
    RicostruisciValoriCorrenti(*module);
    frame.Refresh();
    // The list keeps its two rows. The row of the deleted variable turns blank instead of
    // disappearing, so N stays in its place.
    ASSERT_EQ(frame.Dialog()->ItemCount(), 2);
    EXPECT_EQ(Text(0, 1), "3");
    EXPECT_EQ(Text(1, 0), "");
    EXPECT_EQ(Text(1, 1), "");
}

// Without an owner there is nobody to ask, so closing hides the window itself. The module is an
// empty record and no fixture is needed.
TEST(WatchWindowWithoutOwner, ClosingHidesIt) {
    RecordModulo module{};
    CWatchVariableFrame frame(module, nullptr);
    frame.Create();
    ASSERT_TRUE(frame.isVisible());
    frame.close();
    EXPECT_FALSE(frame.isVisible());
}

} // namespace

} // namespace watch_window_test
