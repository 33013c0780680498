// Modifica > "Proprietà..." in a module window, on objects drawn with the pointer: the values the
// dialog shows are in the user's units and format, and a scale shows every digit it holds.
#include <gtest/gtest.h>

#include <QAction>
#include <QRegularExpression>
#include <QTest>

#include "cad/app/tests/app_test_support.h"
#include "cad/engine/database/view_record.h"
#include "cad/shell/unit_records.h"
#include "cad/views/cad_view.h"
#include "cad/views/property_dialog.h"
#include "cad/views/tests/modal_guard.h"
#include "testsupport/dialog_test_support.h"

namespace property_command_test {

namespace {

using apptest::RunningApp;

constexpr UINT kCmdPoint = 32832;
constexpr UINT kCmdLine = 32831;
constexpr UINT kCmdProperties = 32887;
constexpr int kOk = 101;
constexpr int kFirstName = 10000;
constexpr int kFirstValue = 11000;
constexpr int kRows = 20;

class PropertyCommand : public ::testing::Test {
  protected:
    void SetUp() override {
        InitUnitSettings();
        ASSERT_TRUE(run.started());
        frame = run.OpenModule("Pianta");
        ASSERT_NE(frame, nullptr);
        view = frame->GetDrawingView();
        ASSERT_NE(view, nullptr);
        ASSERT_GT(view->width(), 500);
        ASSERT_GT(view->height(), 300);
    }
    void Choose(UINT id) {
        QAction* action = apptest::OpenMenuItem(run.frame().GetMenu(), id);
        ASSERT_NE(action, nullptr) << id << " is not in the menu";
        action->trigger();
        run.Idle();
        // The pointer over the view of a running command is hidden, which is when clicks count.
        view->HideCursor();
    }
    void ClickAt(QPoint p, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mouseMove(view, p + QPoint(3, 3));
        QTest::mouseMove(view, p);
        QTest::mouseClick(view, button, {}, p);
        run.Idle();
    }
    // Properties of the object under p; act answers the dialog.
    void Properties(QPoint p, std::function<void(CInputPropertyDlg&)> act) {
        Choose(kCmdProperties);
        ClickAt(p);
        bool shown = false;
        modalguard::WhenModal<CInputPropertyDlg>([&](CInputPropertyDlg& dialog) {
            shown = true;
            act(dialog);
        });
        ClickAt(QPoint(5, view->height() - 5), Qt::RightButton);
        EXPECT_TRUE(shown) << "the properties dialog did not show";
    }
    // The name and value of every row the dialog shows.
    static std::vector<std::pair<QString, QString>> Rows(CInputPropertyDlg& dialog) {
        std::vector<std::pair<QString, QString>> rows;
        for (int i = 0; i < kRows; ++i) {
            QWidget* value = dialog.GetDlgItem(kFirstValue + i);
            if (!value || value->isHidden()) continue;
            rows.emplace_back(GetWindowText(dialog.GetDlgItem(kFirstName + i)), GetWindowText(value));
        }
        return rows;
    }
    static int RowNamed(CInputPropertyDlg& dialog, const QString& name) {
        for (int i = 0; i < kRows; ++i)
            if (QWidget* label = dialog.GetDlgItem(kFirstName + i); label && GetWindowText(label) == name)
                return i;
        return -1;
    }

    RunningApp run;
    CCADFrame* frame = nullptr;
    CCADView* view = nullptr;
};

TEST_F(PropertyCommand, ALineDrawnWithThePointerShowsItsValuesInTheUnitsWithoutRemainders) {
    // A line drawn downwards to the right, its ends where the pointer was: lengths of many digits.
    const QPoint from(137, 121), to(611, 262);
    Choose(kCmdLine);
    ClickAt(from);
    ClickAt(to);
    ClickAt(QPoint(5, view->height() - 5), Qt::RightButton);
    QTest::keyClick(view, Qt::Key_Escape);
    run.Idle();

    std::vector<std::pair<QString, QString>> rows;
    Properties((from + to) / 2, [&](CInputPropertyDlg& dialog) {
        rows = Rows(dialog);
        dialogtest::ClickControl(dialog, 1564);
    });
    ASSERT_GE(rows.size(), 12u);
    // Every length and angle as the unit prints it: 3 decimals, then the unit, nothing more.
    const QRegularExpression shown(QStringLiteral("^-?\\d+\\.\\d{3} (m|rad)$"));
    int lengths = 0, angles = 0;
    for (const auto& [name, text] : rows) {
        EXPECT_TRUE(shown.match(text).hasMatch()) << name.toStdString() << ": " << text.toStdString();
        EXPECT_FALSE(text.startsWith(QStringLiteral("-0.000"))) << name.toStdString();
        lengths += text.endsWith(QStringLiteral(" m"));
        angles += text.endsWith(QStringLiteral(" rad"));
    }
    EXPECT_GE(lengths, 6);
    EXPECT_EQ(angles, 3);
}

TEST_F(PropertyCommand, APointsScaleShowsEveryDigitItHolds) {
    const QPoint at(301, 177);
    Choose(kCmdPoint);
    ClickAt(at);
    ClickAt(QPoint(5, view->height() - 5), Qt::RightButton);
    QTest::keyClick(view, Qt::Key_Escape);
    run.Idle();

    Properties(at, [](CInputPropertyDlg& dialog) {
        const int row = RowNamed(dialog, QStringLiteral("MScala"));
        ASSERT_GE(row, 0);
        EXPECT_EQ(GetWindowText(dialog.GetDlgItem(kFirstValue + row)), QStringLiteral("1"));
        dialogtest::TypeInto(dialog, kFirstValue + row, QStringLiteral("0.33333333333333331"));
        dialogtest::ClickControl(dialog, kOk);
    });
    Properties(at, [](CInputPropertyDlg& dialog) {
        const int row = RowNamed(dialog, QStringLiteral("MScala"));
        ASSERT_GE(row, 0);
        EXPECT_EQ(GetWindowText(dialog.GetDlgItem(kFirstValue + row)), QStringLiteral("0.3333333333333333"));
        dialogtest::ClickControl(dialog, 1564);
    });
}

} // namespace

} // namespace property_command_test
