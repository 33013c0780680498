/*
 * Drives the print dialog CStampaCAD without blocking: a case opens it over the fixture's drawing,
 * works its controls by numeric id and checks the controls or the settings kept in the drawing.
 * Settings that a case wants the dialog to start from are stored before Open. What the dialog
 * writes is read back afresh through Settings(), except the number of copies, which lands in the
 * application's printer choice. Message boxes go to RecordMessage, which keeps their texts and
 * answers at once.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include "cad/engine/commands/print_input.h"
#include "cad/engine/database/print_settings.h"
#include "cad/shell/cad_resources.h"
#include "cad/shell/dialog_templates.h"
#include "cad/shell/print_setup.h"
#include "cad/views/print_dialog.h"
#include "cad/views/tests/view_fixture.h"
#include "platform/core/message_box.h"

namespace print_dialog_test {

namespace {

// Global because the message handler is a plain function that cannot reach the fixture; SetUp
// empties it.
std::vector<std::string> g_messages;

// Answering OK straight away keeps a refused value from stopping the test at a message box.
int32_t RecordMessage(const platform::MessageBoxRequest& request) {
    g_messages.emplace_back(request.text);
    return platform::kMessageOk;
}

class PrintDialog : public viewtest::ViewTest {
  protected:
    void SetUp() override {
        ViewTest::SetUp();
        InstallCADResourceStrings();
        RegisterCadDialogTemplates();
        PrinterChoice choice;
        choice.outputFile = QStringLiteral("/tmp/unused.pdf");
        // The printer choice belongs to the application, not the drawing, so it is set again
        // before each test.
        ASSERT_TRUE(SetPrinterHandles(EncodePrinterNames(choice), EncodePrinterMode(choice)));
        previous = platform::SetMessageBoxHandler(RecordMessage);
        g_messages.clear();
        PrintSettingsBlock s = LoadPrintSettings(*d.drawing);
        // Paper sizes are in metres: a sheet of 200 x 100 mm. They are stored before
        // CalcolaFinestraStampa, which gets only the drawing and so works from the stored
        // settings.
        s.paperWidth = 0.2;
        s.paperHeight = 0.1;
        StorePrintSettings(*d.drawing, s);
        CalcolaFinestraStampa(*d.drawing);
    }
    void TearDown() override {
        // The dialog holds plain pointers to the view and the drawing, so it goes before the base
        // fixture takes those down.
        dialog.reset();
        platform::SetMessageBoxHandler(previous);
        ViewTest::TearDown();
    }
    // The dialog shown without blocking, so that nothing waits on it.
    CStampaCAD& Open(int32_t caller = 0) {
        dialog = std::make_unique<CStampaCAD>(frame);
        // Set before Create, since the state of the new controls depends on them.
        dialog->m_pView = view;
        dialog->m_pModule = d.drawing;
        dialog->m_nCallerMode = caller;
        EXPECT_TRUE(dialog->Create());
        return *dialog;
    }
    // Gives null when the id belongs to a control of another class.
    template <class W> W* Item(int id) const { return qobject_cast<W*>(dialog->GetDlgItem(id)); }
    PrintSettingsBlock Settings() const { return LoadPrintSettings(*d.drawing); }

    std::unique_ptr<CStampaCAD> dialog;
    platform::MessageBoxHandler previous = nullptr;
};

TEST_F(PrintDialog, ANewModuleShowsTheViewWindowFitted) {
    Open();
    EXPECT_TRUE(Item<QRadioButton>(1555)->isChecked());
    EXPECT_TRUE(Item<QRadioButton>(1558)->isChecked());
    // 1557 starts the pick of a rectangle, so it waits until 1556 is chosen.
    EXPECT_FALSE(Item<QPushButton>(1557)->isEnabled());
    EXPECT_TRUE(Item<QPushButton>(101)->isEnabled());
    EXPECT_FALSE(Item<QPushButton>(1567)->isEnabled()) << "the sheet moves only at a fixed scale";
    EXPECT_FALSE(Item<QLineEdit>(1561)->isEnabled());
    EXPECT_FALSE(Item<QLineEdit>(1560)->text().isEmpty());
}

// The fit ratio reads like the dialog's other numbers: at most two decimals, no trailing zeros.
TEST_F(PrintDialog, TheFitRatioShowsAtMostTwoDecimals) {
    // Two decimals are the limit for ratios of ordinary size only: 0.0045678 keeps three
    // significant digits as 0.00457. 1234.999 rounds to 1235 and drops its zeros.
    struct Case {
        double ratio;
        const char* text;
    } cases[] = {{201.428571428571, "201.43"},
                 {200.0, "200"},
                 {0.5, "0.5"},
                 {1234.999, "1235"},
                 {0.0045678, "0.00457"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        PrintSettingsBlock s = Settings();
        s.fitRatio = c.ratio;
        StorePrintSettings(*d.drawing, s);
        Open();
        EXPECT_EQ(Item<QLineEdit>(1560)->text().toStdString(), c.text);
        // Confirming the dialog keeps the ratio the window and paper give, not the rounded text.
        ASSERT_TRUE(dialog->UpdateData(TRUE));
        // The comparison is exact on purpose: a ratio read back from the text would be 201.43
        // instead of 201.428571428571.
        EXPECT_EQ(Settings().fitRatio, c.ratio);
        dialog.reset();
    }
}

TEST_F(PrintDialog, ClickingASwitchCyclesThroughItsThreeStates) {
    Open();
    QLabel* c = Item<QLabel>(1520);
    struct Expected {
        const char* text;
        bool enabled;
        int32_t state;
    };
    // The cycle runs 1, 2, 0, 1. The third click lands on a label that state 0 has disabled and
    // must still count, or that state could not be left by clicking.
    const Expected steps[] = {{"Cx", true, 2}, {"C", false, 0}, {"C", true, 1}};
    for (const Expected& e : steps) {
        QTest::mouseClick(c, Qt::LeftButton);
        EXPECT_EQ(c->text().toStdString(), e.text);
        EXPECT_EQ(c->isEnabled(), e.enabled);
        EXPECT_EQ(Settings().switchC, e.state);
    }
    QTest::mouseClick(Item<QLabel>(1523), Qt::LeftButton);
    EXPECT_EQ(Settings().switchOM, 1);
    EXPECT_TRUE(Item<QLabel>(1523)->isEnabled());
}

TEST_F(PrintDialog, AFixedScaleOfZeroDisablesPrintPreviewAndSheet) {
    PrintSettingsBlock s = Settings();
    s.fixedScale = 0;
    StorePrintSettings(*d.drawing, s);
    Open();
    // Choosing the fixed scale is what makes the stored 0 matter; a fitted print does not use it.
    Item<QRadioButton>(1559)->click();
    EXPECT_EQ(Settings().scaleMode, 2);
    for (int id : {101, 3, 1567})
        EXPECT_FALSE(Item<QPushButton>(id)->isEnabled()) << id;
    EXPECT_TRUE(Item<QLineEdit>(1561)->isEnabled());
    // A positive scale typed in enables them again when the edit loses the focus.
    Item<QLineEdit>(1561)->setText(QStringLiteral("50"));
    // setText moves no focus, so the notification that makes the dialog read the field is sent by
    // hand.
    dialog->WindowProc(WM_COMMAND, MAKEWPARAM(1561, EN_KILLFOCUS), 0);
    for (int id : {101, 3, 1567})
        EXPECT_TRUE(Item<QPushButton>(id)->isEnabled()) << id;
    EXPECT_DOUBLE_EQ(Settings().fixedScale, 50);
    // A scale of 0 typed in is refused with its message.
    Item<QLineEdit>(1561)->setText(QStringLiteral("0"));
    dialog->WindowProc(WM_COMMAND, MAKEWPARAM(1561, EN_KILLFOCUS), 0);
    // A count of one also shows that the 50 accepted before raised no message.
    ASSERT_EQ(g_messages.size(), 1u);
    EXPECT_EQ(g_messages[0], "ATTENZIONE! Inserire un valore maggiore di 0.");
    EXPECT_FALSE(Item<QPushButton>(101)->isEnabled());
    // Nor is a scale that is no finite number taken, though the toolkit would read one.
    for (const char* typed : {"inf", "nan", "1e999"}) {
        SCOPED_TRACE(typed);
        g_messages.clear();
        Item<QLineEdit>(1561)->setText(QString::fromLatin1(typed));
        dialog->WindowProc(WM_COMMAND, MAKEWPARAM(1561, EN_KILLFOCUS), 0);
        EXPECT_EQ(g_messages, std::vector<std::string>{"ATTENZIONE! Numero non valido."});
        EXPECT_FALSE(Item<QPushButton>(101)->isEnabled());
        // The setting is 0, not the 50 taken earlier: a refused entry does not bring back the last
        // good scale.
        EXPECT_EQ(Settings().fixedScale, 0.0);
    }
}

TEST_F(PrintDialog, TheCopiesArrowsStayWithinOneAnd32767) {
    Open();
    auto* arrows = Item<QScrollBar>(1565);
    auto* copies = Item<QLineEdit>(1564);
    // The arrows are a scroll bar, so a step forward lowers the number and a step back raises it.
    // At 1 the step forward changes nothing.
    arrows->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(copies->text(), QStringLiteral("1"));
    arrows->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(copies->text(), QStringLiteral("2"));
    // The printer choice follows the arrow at once, without the dialog being confirmed.
    EXPECT_EQ(ApplicationPrinterChoice().copies, 2);
    copies->setText(QStringLiteral("32767"));
    arrows->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(copies->text(), QStringLiteral("32767"));
}

TEST_F(PrintDialog, OnlyAProcedureSeesTheNoteBelowTheButtons) {
    Open(0);
    const int menuHeight = dialog->height();
    // The hidden note keeps its place in the layout; the dialog is simply cut off above the note's
    // lower edge.
    EXPECT_LT(menuHeight, Item<QLabel>(1524)->geometry().bottom());
    EXPECT_TRUE(Item<QLabel>(1524)->isHidden());
    dialog.reset();
    Open(1);
    EXPECT_FALSE(Item<QLabel>(1524)->isHidden());
    EXPECT_GT(dialog->height(), menuHeight);
}

TEST_F(PrintDialog, ChoosingTheRectangleRedrawsTheFrameAndClosesOnlyOnItsButtons) {
    Open();
    Item<QRadioButton>(1556)->click();
    EXPECT_EQ(Settings().windowMode, 2);
    EXPECT_TRUE(Item<QPushButton>(1557)->isEnabled());
    // Enter moves on and leaves the dialog open.
    QTest::keyClick(dialog.get(), Qt::Key_Return);
    EXPECT_TRUE(dialog->isVisible());
    Item<QPushButton>(1557)->click();
    // The result is the button's own id, which tells the caller that a rectangle is to be picked.
    EXPECT_EQ(dialog->result(), 1557);
    EXPECT_FALSE(dialog->isVisible());
}

} // namespace

} // namespace print_dialog_test
