// Format > Styles in a module window: the line and text style tables open on the window's module,
// and a confirmed change is one step of the window's undo.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>
#include <QTest>

#include "cad/app/module_frame.h"
#include "cad/app/tests/app_test_support.h"
#include "cad/app/tests/module_test_support.h"
#include "cad/app/tests/views/style_table_fixture.h"
#include "cad/shell/unit_records.h"
#include "cad/views/line_style_table.h"
#include "cad/views/text_style_table.h"

namespace style_table_commands_test {

using apptest::RunningApp;
using namespace styletest;

namespace {

// Sends menu commands to a module window, works the style table that opens, and compares the
// module before and after. The fixture starts a program and opens "Pianta" for the test; RunTable
// drives the modal dialog from a timer, because the command does not return while the dialog is
// up. Tests read the module through its style names, its stored form or two values of the table,
// then send undo and redo to the same window.
constexpr UINT kCmdLineStyles = 32774;
constexpr UINT kCmdTextStyles = 32775;

// The module stays null when the window did not open, so tests assert it before they use the
// frame.
struct StyleCommands : ::testing::Test {
    StyleCommands() {
        InitUnitSettings();
        frame = run.OpenModule("Pianta");
        module = frame ? frame->m_pModule : nullptr;
    }
    void Command(UINT id) { frame->SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0); }
    // Runs a menu command whose table dialog act drives; the dialog is closed whatever happens.
    template <class D> void RunTable(UINT id, const std::function<void(D&)>& act) {
        bool shown = false;
        // The timer has to run before the command is sent: act can be reached only from the event
        // loop of the open dialog.
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = dynamic_cast<D*>(QApplication::activeModalWidget());
            // A tick that finds no dialog yet, or a modal widget of another type, does nothing and
            // leaves the search to the next tick.
            if (!dialog || !dialog->isVisible() || shown) return;
            shown = true;
            poll.stop();
            act(*dialog);
            // A dialog left open by act would keep Command from returning.
            if (dialog->isVisible()) dialog->done(-1);
        });
        poll.start();
        Command(id);
        // Without this check, a command that opened nothing would skip act and the expectations
        // inside it unnoticed.
        EXPECT_TRUE(shown);
    }

    RunningApp run;
    CCADFrame* frame = nullptr;
    RecordModulo* module = nullptr;
    dialogtest::MessageRecorder messages;
};

TEST_F(StyleCommands, TheLineTableEditsTheWindowsModuleAndUndoTakesTheChangeBack) {
    ASSERT_NE(module, nullptr);
    EXPECT_TRUE(moduletest::MenuItem(*frame, kCmdLineStyles).m_bEnabled);
    EXPECT_TRUE(moduletest::MenuItem(*frame, kCmdTextStyles).m_bEnabled);
    const auto before = Names(*module, kStileLinea);
    RunTable<CTabellaLineeDlg>(kCmdLineStyles, [](CTabellaLineeDlg& dialog) {
        EXPECT_EQ(ListOf(dialog)->count(), 1);
        dialogtest::TypeInto(dialog, 1043, "Linea principale");
        Click(dialog, 1038);
        Click(dialog, 1039);
        Click(dialog, 101);
    });
    const auto after = Names(*module, kStileLinea);
    // The typed name replaced that of the one existing entry, at index 0, and the new style made
    // the count 2. A single undo must take back both.
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0], u"Linea principale");
    Command(kCmdUndo);
    EXPECT_EQ(Names(*module, kStileLinea), before);
    Command(kCmdRedo);
    EXPECT_EQ(Names(*module, kStileLinea), after);
}

TEST_F(StyleCommands, AnnullaInTheTextTableLeavesTheModuleAndItsUndoAlone) {
    ASSERT_NE(module, nullptr);
    const auto before = moduletest::Stored(*module);
    RunTable<CTabellaTestiDlg>(kCmdTextStyles, [](CTabellaTestiDlg& dialog) {
        dialogtest::TypeInto(dialog, 1077, "Titoli");
        Click(dialog, 1078);
        Click(dialog, 999);
    });
    EXPECT_EQ(moduletest::Stored(*module), before);
    EXPECT_FALSE(moduletest::MenuItem(*frame, kCmdUndo).m_bEnabled);
}

TEST_F(StyleCommands, EscClosesEveryTableAsAnnullaDoes) {
    struct Case {
        UINT command;
        int newButton;
    };
    const Case cases[] = {{32773, 1044}, {32774, 1039}, {32775, 1079},
                          {32776, 1196}, {32777, 1156}, {32778, 1135}};
    ASSERT_NE(module, nullptr);
    const auto before = moduletest::Stored(*module);
    for (const Case& c : cases) {
        bool closed = false;
        int result = 0;
        // Asking for the base type lets the same steps drive all six dialogs.
        RunTable<CTableDlg>(c.command, [&](CTableDlg& dialog) {
            Click(dialog, c.newButton);
            QWidget* focus = QApplication::focusWidget();
            // The key goes to the focused control, as a user's would, since a control may handle
            // Esc itself; the dialog gets it if the focus is elsewhere.
            QTest::keyClick(focus && dialog.isAncestorOf(focus) ? focus : &dialog, Qt::Key_Escape);
            // Read inside act, because RunTable afterwards closes a dialog that is still open and
            // would hide the failure.
            closed = !dialog.isVisible();
            result = dialog.result();
        });
        EXPECT_TRUE(closed) << c.command;
        EXPECT_EQ(result, IDCANCEL) << c.command;
    }
    EXPECT_EQ(moduletest::Stored(*module), before);
    EXPECT_FALSE(moduletest::MenuItem(*frame, kCmdUndo).m_bEnabled);
}

TEST_F(StyleCommands, UndoOfATableBringsBackItsCurrentEntryAndScaleAndRedoTakesThemAgain) {
    ASSERT_NE(module, nullptr);
    StiliModulo* table = PointerStiliModulo(*module, kStileLinea);
    // The table pointer is taken once and read again after the dialog, undo and redo, so this
    // relies on the table keeping its address.
    const auto values = [table] {
        int32_t current = 0;
        double scale = 0;
        LoadValueSM(*table, &current, 7);
        LoadValueSM(*table, &scale, 5);
        return std::pair{current, scale};
    };
    const auto before = values();
    RunTable<CTabellaLineeDlg>(kCmdLineStyles, [](CTabellaLineeDlg& dialog) {
        Click(dialog, 1039); // the new entry becomes the selected one
        Click(dialog, 1751);
        Spin(dialog, 1063, true); // a larger scale
        Click(dialog, 101);
    });
    const auto after = values();
    // Had the dialog changed nothing, the undo and redo comparisons below would pass without
    // proving anything.
    ASSERT_NE(after.first, before.first);
    ASSERT_GT(after.second, before.second);
    Command(kCmdUndo);
    EXPECT_EQ(values(), before);
    Command(kCmdRedo);
    EXPECT_EQ(values(), after);
}

} // namespace

} // namespace style_table_commands_test
