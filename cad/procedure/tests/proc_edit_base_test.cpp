// Expression entry in the block dialogs: the variables (F2) and functions (F3) menus insert at the
// caret, F4 picks an object in the drawing view for a geometric function, and a checked field
// gives its coded text or reports its syntax error at the caret.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QTest>
#include <algorithm>
#include <string>
#include <vector>

#include "cad/engine/procedure/expression/function_table.h"
#include "cad/engine/procedure/expression/parser.h"
#include "cad/procedure/procedure_draw_view.h"
#include "cad/procedure/tests/procedure_dialog_fixture.h"
#include "cad/views/tests/modal_guard.h"
#include "platform/ui/menu.h"
#include "testsupport/dialog_test_support.h"

namespace proc_edit_base_test {

namespace {

using dialogtest::MessageRecorder;
using proceduredialogtest::Field;
using proceduredialogtest::Text;

// Checks how an expression is typed, completed and verified, mostly through the one field of an IF
// dialog. WithDialog queues a script, runs the dialog and always cancels it, so the tests judge
// the field's text, caret and focus. MenuRun stands in for the pop-up loop and must exist before
// the key that opens the menu, while PickView stands in for the drawing and records the mouse
// events passed to it. The coded text test needs no dialog and calls the parser and the encoder
// directly.
constexpr int kIfField = 1280;

// Runs pop-up menus without a modal loop: records the items' texts and command ids (sub-menus
// included) and picks the item with the wanted command.
struct MenuRun {
    // Static because the runner is a plain function pointer with no object behind it. Only one
    // MenuRun can be in use at a time, and the recorded items outlive it until the next menu runs.
    static inline UINT wanted = 0;
    static inline std::vector<std::pair<QString, UINT>> items;
    // Walks the menu and its sub-menus breadth first and returns the wanted action, or null when
    // no item has that command, as if the menu had been dismissed.
    static QAction* Pick(QMenu* popup, const QPoint&) {
        items.clear();
        QAction* chosen = nullptr;
        std::vector<QMenu*> menus{popup};
        // An index is used because push_back inside the loop can reallocate the vector, which
        // would invalidate iterators; the size is read again on each turn to reach the added
        // sub-menus.
        for (size_t k = 0; k < menus.size(); ++k)
            for (QAction* action : menus[k]->actions()) {
                if (action->menu()) menus.push_back(action->menu());
                // Entries without a command id, such as the titles of sub-menus, are left out so
                // that the item counts cover real commands only.
                if (const UINT id = CommandIdOf(action)) {
                    items.emplace_back(action->text(), id);
                    if (id == wanted) chosen = action;
                }
            }
        return chosen;
    }
    explicit MenuRun(UINT command) {
        wanted = command;
        SetPopupMenuRunner(&Pick);
    }
    ~MenuRun() { SetPopupMenuRunner(nullptr); }
};

// A drawing view whose pick job ends on a left button release with object 42 picked, or on a
// right button press with nothing.
class PickView : public ProcedureDrawView {
  public:
    QWidget* PickWidget() override { return &widget; }
    // Accepts any request and keeps the quantity, which stays 0 if the dialog never asked for a
    // pick.
    bool StartObjectPick(int32_t q) override {
        quantity = q;
        active = true;
        return true;
    }
    void PickMouseEvent(QEvent::Type type, Qt::MouseButton button, const QPoint&) override {
        events.emplace_back(type, button);
        const bool left = button == Qt::LeftButton;
        if (type == QEvent::MouseButtonRelease && left) picked = 42;
        // A left press alone keeps the job going; its release ends it, after the object has been
        // set. Any other button ends it on the press and leaves picked unchanged.
        if ((type == QEvent::MouseButtonRelease && left) || (type == QEvent::MouseButtonPress && !left))
            active = false;
    }
    bool PickActive() override { return active; }
    int32_t PickedObjectCode() override { return picked; }

    QWidget widget;
    int32_t quantity = 0;
    bool active = false;
    int32_t picked = 0;
    std::vector<std::pair<QEvent::Type, Qt::MouseButton>> events;
};

class ExpressionEntry : public proceduredialogtest::ProcedureWindow {
  protected:
    // Opens an IF dialog on the module and view, hands it to the test with its field focused and
    // closes it.
    void WithDialog(std::function<void(CProcEditIfThenDlg&, QLineEdit&)> body,
                    ProcedureDrawView* view = nullptr) {
        CProcEditIfThenDlg dialog(false);
        dialog.module = module;
        dialog.view = view;
        // Guards against a script that never ran or stopped early, whose missing checks would
        // otherwise pass unnoticed.
        bool ran = false;
        modalguard::WhenModal<CProcEditIfThenDlg>([&](CProcEditIfThenDlg& d) {
            QLineEdit* field = Field(d, kIfField);
            ASSERT_NE(field, nullptr);
            // The keys are the active window's shortcuts.
            d.activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
            field->setFocus();
            body(d, *field);
            ran = true;
            // Ends the dialog whatever the body did, so the body itself must leave it open.
            d.EndDialog(IDCANCEL);
        });
        dialog.DoModal();
        EXPECT_TRUE(ran);
    }
    // Meant for keys that open a menu or start a pick; plain text is typed with keyClicks.
    static void Key(QLineEdit& field, Qt::Key key) {
        QTest::keyClick(&field, key);
        QCoreApplication::processEvents(); // the chosen menu command is posted
    }
};

TEST_F(ExpressionEntry, FunctionsMenuInsertsTheCallWithTheCaretOnItsFirstArgument) {
    struct Case {
        const char* name;
        QString inserted;
        int caret;
    };
    // The caret lands just after the opening bracket, 4 in MIN(,) and 5 in SQRT(). PI has no
    // arguments, so its caret goes past the closing bracket, also 4.
    const Case cases[] = {{"MIN", "MIN(,)", 4}, {"SQRT", "SQRT()", 5}, {"PI", "PI()", 4}};
    for (const Case& c : cases) {
        std::vector<int32_t> types;
        int32_t result = 0;
        const int32_t pos = FindFunction(c.name, types, result);
        ASSERT_GE(pos, 0);
        // The command is built from the function's id, not from its position in the table, so the
        // position found above serves only to look up the id.
        MenuRun run(static_cast<UINT>(kCmdPrimaFunzione + kFunctionTable[pos].id));
        WithDialog([&](CProcEditIfThenDlg&, QLineEdit& field) {
            Key(field, Qt::Key_F3);
            EXPECT_EQ(field.text(), c.inserted);
            EXPECT_EQ(field.cursorPosition(), c.caret) << c.name;
            EXPECT_FALSE(field.hasSelectedText());
        });
        // Every function is offered under its category, with its argument names.
        EXPECT_EQ(MenuRun::items.size(), static_cast<size_t>(kNumFunzioni));
    }
    // Reads the items left by the loop's last menu, whose MenuRun is already gone.
    EXPECT_NE(std::find_if(MenuRun::items.begin(), MenuRun::items.end(),
                           [](const auto& item) { return item.first == "MIN (n1,n2)"; }),
              MenuRun::items.end());
}

TEST_F(ExpressionEntry, VariablesMenuListsTheFirstHundredAndInsertsOverTheSelection) {
    // More variables than the menu may list, so the limit of 100 is really reached.
    for (int k = 1; k <= 150; ++k)
        IntVariable(u"V" + QString::number(k).toStdU16String());
    // Commands count from zero, so an offset of 2 is the third variable, V3.
    MenuRun run(static_cast<UINT>(kCmdPrimaVariabile + 2));
    WithDialog([&](CProcEditIfThenDlg&, QLineEdit& field) {
        QTest::keyClicks(&field, "1 + old");
        // Selects the three characters from position 4, the word old, which the chosen name must
        // replace while "1 + " stays.
        field.setSelection(4, 3);
        Key(field, Qt::Key_F2);
        EXPECT_EQ(field.text(), "1 + V3");
    });
    ASSERT_EQ(MenuRun::items.size(), 100u);
    EXPECT_EQ(MenuRun::items.front().first, "V1");
    EXPECT_EQ(MenuRun::items.back().first, "V100");
}

TEST_F(ExpressionEntry, CodedTextsNumberEveryIdentifierAndKeepTheRest) {
    const int32_t x = Variable(database_test::VariableEntry(kVariabileReale), u"x");
    const int32_t s = Variable(database_test::VariableEntry(kVariabileTesto, 0, 0, 0, 0, 0, 20), u"Nome");
    // A coded identifier is its number between backslashes; in the cases below functions have
    // negative numbers and variables their own codes.
    auto code = [](int32_t n) { return '\\' + std::to_string(n) + '\\'; };
    struct Case {
        std::string source;
        std::string coded;
    };
    // Names match in any case, so x and X get the same code, while spaces are copied as they are.
    // The literal with escaped backslashes and quotes must pass through, although the backslash is
    // also the mark of a code.
    const Case cases[] = {
        {"SQRT(x) + 1", code(-2) + "(" + code(x) + ") + 1"},
        {"sqrt( X )+1", code(-2) + "( " + code(x) + " )+1"},
        {"nome + \"a\\\\b\\\"\"", code(s) + " + \"a\\\\b\\\"\""},
        {"PI()*MIN(x, 2)", code(-17) + "()*" + code(-23) + "(" + code(x) + ", 2)"},
    };
    // This block is never run; it is needed only to call DisplayText.
    auto* holder = Make<CCADPAssegnazione>(*root, kNodoAssegnazione);
    Show();
    for (const Case& c : cases) {
        std::unique_ptr<CCADBinaryNode> tree;
        ExprParser parser;
        // The encoder takes the parsed tree along with the source, so parsing has to succeed
        // first.
        ASSERT_EQ(parser.Parse(c.source, tree, *module), 0) << c.source;
        std::string coded;
        ASSERT_TRUE(EncodeExpressionText(c.source, *tree, *module, -1, coded));
        EXPECT_EQ(coded, c.coded);
        // Shown again with the names, literals untouched.
        std::string shown = c.source;
        // Compared in upper case because decoding need not give back the case that was typed, as
        // with sqrt or nome.
        EXPECT_EQ(AnsiUpperText(holder->DisplayText(coded)), AnsiUpperText(shown));
    }
}

TEST_F(ExpressionEntry, ASyntaxErrorShowsItsMessageAndPutsTheCaretThere) {
    struct Case {
        QString typed;
        std::vector<std::string> messages;
        int caret;
    };
    // Carets count from 0: in "1 2" the stray 2 is at position 2, and in "(1+2" the missing
    // bracket is noticed at the end, position 4.
    const Case cases[] = {
        {"1 2", {"Espressione logica: " + Text(777)}, 2},
        {"(1+2", {"Espressione logica: " + Text(SyntaxErrorStringId(kErroreParentesiDestra))}, 4},
        // A literal too long for a text shows no message, only the caret on its opening quote.
        {"1 + \"" + QString(256, 'a') + "\"", {}, 4},
    };
    for (const Case& c : cases) {
        // A new recorder for each case, so no message of the previous one is compared.
        MessageRecorder messages;
        WithDialog([&](CProcEditIfThenDlg& dialog, QLineEdit& field) {
            // The field stops at the 255 characters a block keeps; the reader's own check of a
            // literal's length is reached with that limit lifted.
            field.setMaxLength(std::max(field.maxLength(), static_cast<int>(c.typed.size())));
            field.setText(c.typed);
            // Starting from 0 makes the final position proof that the refusal moved the caret, as
            // no case expects 0.
            field.setCursorPosition(0);
            dialogtest::ClickControl(dialog, IDC_CAD_OK);
            EXPECT_TRUE(dialog.isVisible());
            EXPECT_EQ(MessageRecorder::Texts(), c.messages) << c.typed.toStdString();
            EXPECT_EQ(dialog.focusWidget(), &field);
            EXPECT_EQ(field.cursorPosition(), c.caret) << c.typed.toStdString();
            EXPECT_FALSE(field.hasSelectedText());
        });
    }
}

TEST_F(ExpressionEntry, F4PicksAnObjectForTheGeometricFunctionBeforeTheCaret) {
    // Declared outside the dialog because the dialog keeps a pointer to it for as long as it runs.
    PickView view;
    WithDialog(
        [&](CProcEditIfThenDlg& dialog, QLineEdit& field) {
            // The place is noted before the pick moves the dialog off to the left, so its exact
            // return can be checked.
            const QPoint home = dialog.pos();
            QTest::keyClicks(&field, "PosizioneX(");
            Key(field, Qt::Key_F4);
            // The quantity follows from the function name in front of the caret, PosizioneX.
            EXPECT_EQ(view.quantity, kGrandezzaNodoX);
            EXPECT_TRUE(dialog.Picking());
            EXPECT_LT(dialog.x(), 0) << "the dialog leaves the drawing free";
            EXPECT_FALSE(field.isEnabled());
            // The events are sent to the dialog, not to the view's widget, and it must pass them
            // on while a pick is running.
            QTest::mouseMove(&dialog, QPoint(5, 5));
            QTest::mouseClick(&dialog, Qt::LeftButton, {}, QPoint(10, 10));
            EXPECT_FALSE(dialog.Picking());
            EXPECT_EQ(dialog.pos(), home);
            EXPECT_TRUE(field.isEnabled());
            // Only the object's number is inserted; closing the bracket is left to the user.
            EXPECT_EQ(field.text(), "PosizioneX(42");
            // The click arrives as a press and a release, and the move before it carries no
            // button.
            const std::vector<std::pair<QEvent::Type, Qt::MouseButton>> expected{
                {QEvent::MouseMove, Qt::NoButton},
                {QEvent::MouseButtonPress, Qt::LeftButton},
                {QEvent::MouseButtonRelease, Qt::LeftButton}};
            EXPECT_EQ(view.events, expected);
        },
        &view);
}

TEST_F(ExpressionEntry, F4ElsewhereOrWithoutAViewPicksNothing) {
    PickView view;
    WithDialog(
        [&](CProcEditIfThenDlg& dialog, QLineEdit& field) {
            // SQRT takes a plain number, so the key must not even reach StartObjectPick, and
            // quantity stays 0.
            QTest::keyClicks(&field, "SQRT(");
            Key(field, Qt::Key_F4);
            EXPECT_FALSE(dialog.Picking());
            EXPECT_EQ(view.quantity, 0);
        },
        &view);
    // No view is passed this time: the function is geometric, but there is nothing to pick from,
    // and the field must not be left disabled.
    WithDialog([&](CProcEditIfThenDlg& dialog, QLineEdit& field) {
        QTest::keyClicks(&field, "Area(");
        Key(field, Qt::Key_F4);
        EXPECT_FALSE(dialog.Picking());
        EXPECT_TRUE(field.isEnabled());
    });
}

TEST_F(ExpressionEntry, ARightClickEndsThePickWithoutInserting) {
    PickView view;
    WithDialog(
        [&](CProcEditIfThenDlg& dialog, QLineEdit& field) {
            // Typed in lower case on purpose: the function before the caret is recognised in any
            // case.
            QTest::keyClicks(&field, "area(");
            Key(field, Qt::Key_F4);
            EXPECT_EQ(view.quantity, kGrandezzaArea);
            // The press alone ends the job, so no release is sent.
            QTest::mousePress(&dialog, Qt::RightButton, {}, QPoint(10, 10));
            EXPECT_FALSE(dialog.Picking());
            EXPECT_EQ(field.text(), "area(");
            // The field was disabled during the pick and so lost the focus; it must get it back
            // even when nothing was picked.
            EXPECT_TRUE(field.hasFocus());
        },
        &view);
}

} // namespace

} // namespace proc_edit_base_test
