// The dialogs that keep their place between openings (Modifica > Proprietà, Formato > Stili quota,
// File > Stampa), opened from the menu of a drawing window and closed again several times: each
// opens where it was closed, not a title bar lower each time; a place stored partly off the screen
// opens inside the screen.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QTest>
#include <functional>
#include <string>
#include <vector>

#include "cad/app/tests/app_test_support.h"
#include "cad/app/tests/drawing_window_support.h"
#include "cad/shell/unit_records.h"
#include "cad/views/cad_view.h"
#include "cad/views/print_dialog.h"
#include "cad/views/property_dialog.h"
#include "cad/views/style_table_base.h"
#include "platform/ui/window_placement.h"
#include "testsupport/modal_test_support.h"
#include "uilib/profile_cache.h"

namespace dialog_position_test {

namespace {

using apptest::RunningApp;

constexpr UINT kCmdProperties = 32887;
constexpr UINT kCmdDimensionStyles = 32776;
constexpr UINT kCmdPrint = 32875;
constexpr UINT kCmdLine = 32831;
const QPoint kFrom(137, 121);
const QPoint kTo(411, 262);

struct Placed {
    const char* name;
    const char* section; // where the dialog keeps its place
    UINT command;
};
const Placed kDialogs[] = {
    {"Proprietà", "InputProperty", kCmdProperties},
    {"Stili quota", "TSQTable", kCmdDimensionStyles},
    {"Stampa", "Stampa", kCmdPrint},
};

// A drawing window "Pianta" holding one line drawn with the pointer.
class DialogPosition : public apptest::PiantaWindow {
  protected:
    void SetUp() override {
        InitUnitSettings();
        ASSERT_NO_FATAL_FAILURE(OpenPianta());
        // A line drawn with the pointer across the view, as a user draws it.
        ChooseOnView(kCmdLine);
        ClickOnView(kFrom);
        ClickOnView(kTo);
        ClickOnView(QPoint(5, view->height() - 5), Qt::RightButton);
        QTest::keyClick(view, Qt::Key_Escape);
        run.Idle();
    }

    // Opens the dialog from the menu, notes where it stands on the screen while it shows, and
    // closes it with Annulla (Esc); an empty rectangle when it did not show.
    QRect OpenAndClose(const Placed& dialog) {
        QRect at;
        modaltest::WhenModal<QDialog>([&at](QDialog& shown) {
            QApplication::processEvents();
            at = shown.geometry();
            shown.reject();
        });
        ChooseOnView(dialog.command);
        if (dialog.command == kCmdProperties) {
            // Proprietà asks for the object first: a click on the line, then the right button.
            ClickOnView((kFrom + kTo) / 2);
            ClickOnView(QPoint(5, view->height() - 5), Qt::RightButton);
        }
        (void)QTest::qWaitFor([&] { return !at.isEmpty() && view->jobs.IsEmpty(); }, 10000);
        QTest::keyClick(view, Qt::Key_Escape);
        run.Idle();
        return at;
    }

};

TEST_F(DialogPosition, EachDialogOpensWhereItWasClosed) {
    for (const Placed& dialog : kDialogs) {
        SCOPED_TRACE(dialog.name);
        // The first opening takes the toolkit's place; where that is not wholly on the screen (a
        // tall dialog on a small screen), the next one comes inside it and stays there.
        QRect first = OpenAndClose(dialog);
        ASSERT_FALSE(first.isEmpty()) << "the dialog did not show";
        for (int opening = 2; opening <= 4; ++opening) {
            const QRect again = OpenAndClose(dialog);
            if (opening == 2 && !platform::PrimaryScreenRect().contains(first)) first = again;
            EXPECT_EQ(again.topLeft(), first.topLeft()) << "opening " << opening;
        }
    }
}

TEST_F(DialogPosition, APlaceStoredOffTheScreenOpensInsideIt) {
    const QRect screen = platform::PrimaryScreenRect();
    const struct Stored {
        const char* what;
        int left, top;
    } places[] = {
        {"below the screen's bottom edge", 40, screen.height() - 10},
        {"past the right edge", screen.width() - 20, 40},
        {"above and left of the screen", -150, -90},
    };
    for (const Placed& dialog : kDialogs) {
        SCOPED_TRACE(dialog.name);
        for (const Stored& place : places) {
            SCOPED_TRACE(place.what);
            const QString section = QString::fromLatin1(dialog.section);
            LVWriteProfileInt(section, QStringLiteral("wp.showCmd"), 1);
            LVWriteProfileInt(section, QStringLiteral("wp.left"), place.left);
            LVWriteProfileInt(section, QStringLiteral("wp.top"), place.top);
            LVWriteProfileInt(section, QStringLiteral("wp.right"), place.left + 300);
            LVWriteProfileInt(section, QStringLiteral("wp.bottom"), place.top + 200);
            const QRect at = OpenAndClose(dialog);
            ASSERT_FALSE(at.isEmpty()) << "the dialog did not show";
            EXPECT_GE(at.left(), screen.left());
            EXPECT_GE(at.top(), screen.top());
            if (at.width() <= screen.width()) {
                EXPECT_LE(at.right(), screen.right());
            }
            if (at.height() <= screen.height()) {
                EXPECT_LE(at.bottom(), screen.bottom());
            }
        }
    }
}

} // namespace

} // namespace dialog_position_test
