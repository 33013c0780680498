#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "cad/engine/commands/input_record.h"
#include "cad/engine/commands/numeric_input.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/view_record.h"
#include "cad/shell/cad_resources.h"
#include "cad/shell/unit_records.h"
#include "cad/views/cad_messages.h"
#include "cad/views/number_bars.h"
#include "platform/ui/beep.h"
#include "testsupport/dialog_test_support.h"

namespace number_bar_test {

namespace {

using dialogtest::MessageRecorder;

// The main window as the bar sees it: it hands out the view record and records what it is told.
class MainWindowStandIn : public CWnd {
  public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        // The view record travels as an address in the message result, so main.grc has to be set
        // before the bar asks for it.
        if (message == WM_CAD_NOTIFY && wParam == 7) return reinterpret_cast<LRESULT>(grc);
        if (message == WM_CAD_NOTIFY && wParam == 42) {
            // The code sent along tells the two kinds of going on apart: the tests see 0 after a
            // commit and 40 after the confirmation by OK.
            goOn.push_back(static_cast<int>(lParam));
            return 0;
        }
        if (message == WM_SETMESSAGESTRING) {
            status.push_back(static_cast<int>(wParam));
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    uint8_t* grc = nullptr;
    std::vector<int> goOn;
    std::vector<int> status;
};

class NumberBar : public ::testing::Test {
  protected:
    void SetUp() override {
        InitUnitSettings();
        InstallCADResourceStrings();
        CreateGRC(grc);
        main.grc = grc;
        bar.SetNotifyTarget(&main);
        bar.resize(900, 26);
        bar.show();
        bar.activateWindow();
        // The focus checks and typed keys need an active window; without it hasFocus would be
        // false however the bar behaves.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&bar));
        bytes.assign(sizeof(RecordInput), 0);
    }
    void TearDown() override {
        // The bar lets go of the record first, because the next line frees the point buffer that
        // the record owns.
        bar.SetEventRecord(nullptr);
        if (record().pointBuffer) Deallocate(record().pointBuffer);
        TerminateGRC(grc);
        InitUnitSettings();
    }
    // The record is a view onto zeroed bytes, so a test can reset it by assigning zeros. That also
    // wipes the pointer to its point buffer, which has to be freed beforehand.
    RecordInput& record() { return *reinterpret_cast<RecordInput*>(bytes.data()); }
    // Enters p as a picked point, the same in both coordinate fields. Relative input in the
    // following step is measured from it.
    void AddPoint(Vettore3 p) {
        record().point = record().modelPoint = p;
        AddPointSK(record(), 50, 51);
    }
    // A step of a command asking for numbers, attached to the bar as the job does.
    void Step(int32_t subMode, int32_t flags, int32_t r1 = 1, int32_t r2 = 0) {
        // A temporary module that carries just the view record is enough to prepare the step. The
        // bar is attached last, when the record already holds the step's modes and the live flag.
        RecordModulo module{};
        module.grc = grc;
        InputNumericSet(module, record(), subMode, flags, r1, r2);
        record().numericInput = kNumericInputLive;
        bar.SetEventRecord(&record());
    }
    QLineEdit* Find(int id) {
        for (QLineEdit* edit : bar.findChildren<QLineEdit*>())
            if (::GetDlgCtrlID(edit) == id) return edit;
        return nullptr;
    }
    // Selecting the old text makes the typed keys replace it. An empty text needs clear(), since
    // typing no keys would leave the old value standing.
    void Type(int id, const QString& text) {
        QLineEdit* edit = Find(id);
        ASSERT_NE(edit, nullptr) << id;
        edit->setFocus();
        edit->selectAll();
        if (text.isEmpty())
            edit->clear();
        else
            QTest::keyClicks(edit, text);
    }
    void Enter(int id) { QTest::keyClick(Find(id), Qt::Key_Return); }
    // Runs the queued events, so that a notification posted to the main window is recorded before
    // goOn is read.
    void Deliver() { QCoreApplication::sendPostedEvents(); }

    // Members are destroyed in reverse order, so the bar goes before the main window it notifies.
    MessageRecorder messages;
    MainWindowStandIn main;
    CInputNumDlg bar;
    uint8_t* grc = nullptr;
    std::vector<uint8_t> bytes;
};

TEST_F(NumberBar, TypedTextsGiveTheCommandsPointsAndValues) {
    struct Case {
        const char* name;
        int32_t subMode, flags;
        const char* texts[3];
        double centimetres; // 0: metres
        Vettore3 point;     // expected model point (entry 1 at (10, 0, 0))
        double value;       // expected first typed value in the record
    };
    // Relative cases start from the entry at x = 10: polar 2 at pi gives 10 - 2 = 8, while general
    // polar 2 at pi/2 gives (0, 2, 0) from the origin. In centimetres 250 is stored as 250 * 0.01
    // = 2.5. The scalar distance, scale and exponent cases leave the point at the entry. The
    // general polar flags work out as 0x2003 | 0x0100 = 0x2103, because & binds tighter than |.
    const Case cases[] = {
        {"general orthogonal", 100, 0x1101, {"1.5", "2", "-3"}, 0, {1.5, 2, -3}, 1.5},
        {"blanks around a number", 100, 0x1101, {" 4 ", "  5", "0"}, 0, {4, 5, 0}, 4},
        {"relative orthogonal", 100, 0x1203, {"5", "5", "0"}, 0, {15, 5, 0}, 5},
        {"relative polar in radians", 100, 0x2203, {"2", "3.141592653589793", "0"}, 0, {8, 0, 0}, 2},
        {"general polar", 100, 0x2203 & ~0x0200 | 0x0100, {"2", "1.5707963267948966", "0"}, 0, {0, 2, 0}, 2},
        {"centimetres", 100, 0x1101, {"250", "100", "0"}, 0.01, {2.5, 1, 0}, 2.5},
        {"displacement as scalars", 200, 0x1220B, {"1", "2", ""}, 0, {11, 2, 0}, 1},
        {"distance in centimetres", 300, 0x1220B, {"250", "", ""}, 0.01, {10, 0, 0}, 2.5},
        {"zoom scale", 701, 0x1220B, {"4", "", ""}, 0, {10, 0, 0}, 4},
        {"exponent", 600, 0x1220B, {"2.5e-3", "", ""}, 0, {10, 0, 0}, 0.0025},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (record().pointBuffer) Deallocate(record().pointBuffer);
        bytes.assign(sizeof(RecordInput), 0);
        // Resetting the units first keeps the centimetres of one case out of the next. The factor
        // has to be in place before Step attaches the record.
        InitUnitSettings();
        if (c.centimetres > 0) ApplicationUnits().m_unitLinear.m_dFactor = c.centimetres;
        AddPoint({10, 0, 0});
        Step(c.subMode, c.flags);
        // Indices 0, 1, 2 become the control ids 1600, 1603, 1604. Fields the mode disables are
        // skipped, so their texts in the table are unused.
        for (int i = 0; i < 3; ++i)
            if (Find(1600 + (i == 0 ? 0 : i + 2))->isEnabled()) Type(1600 + (i == 0 ? 0 : i + 2), c.texts[i]);
        // Drops what the step and the typing may have sent, leaving the commit's own notification
        // to be counted.
        main.goOn.clear();
        EXPECT_TRUE(bar.Commit());
        EXPECT_NEAR(record().modelPoint.x, c.point.x, 1e-12);
        EXPECT_NEAR(record().modelPoint.y, c.point.y, 1e-12);
        EXPECT_NEAR(record().modelPoint.z, c.point.z, 1e-12);
        EXPECT_DOUBLE_EQ(record().numericValues[0], c.value);
        Deliver();
        EXPECT_EQ(main.goOn, std::vector<int>{0}) << "a commit lets the job go on";
    }
    // The record holds the typed 4, but the remembered value is its reciprocal, 1/4 = 0.25. It
    // lives in the view record, which outlasts the input records reset between cases.
    EXPECT_EQ(LeggiValoriRicordati(grc).s701, 0.25) << "the typed zoom scale is remembered";
}

TEST_F(NumberBar, UnreadableTextsAreRefusedAndSelectedWhole) {
    struct Case {
        const char* text;
    };
    // Covers trailing letters, a decimal comma, no text at all, and spellings a number parser may
    // accept but that give no finite value: inf, nan and 1e999, which is beyond the range of a
    // double.
    const Case cases[] = {{"12.5abc"}, {"1,5"}, {"2,25"}, {""}, {"abc"}, {"inf"}, {"1e999"}, {"nan"}};
    AddPoint({0, 0, 0});
    Step(100, 0x1101);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Type(1600, c.text);
        // The other two fields hold good numbers, so the refusal can be due to the first one
        // alone.
        Type(1603, "1");
        Type(1604, "1");
        const int64_t beeps = platform::MessageBeepCount();
        main.status.clear();
        // 42 matches none of the typed texts; finding it again shows that the refused commit wrote
        // nothing here.
        record().numericValues[0] = 42;
        EXPECT_FALSE(bar.Commit());
        EXPECT_EQ(platform::MessageBeepCount(), beeps + 1);
        // The whole text is selected while the cursor stands at 0, so the selection has to run
        // backwards from the end to the beginning.
        EXPECT_EQ(Find(1600)->cursorPosition(), 0) << "the field shows the value's beginning";
        EXPECT_EQ(Find(1600)->selectedText(), QString::fromLatin1(c.text))
            << "the whole value is replaced by the next keys, not what is left of it";
        EXPECT_TRUE(Find(1600)->hasFocus());
        EXPECT_EQ(record().numericValues[0], 42) << "nothing reaches the record";
        EXPECT_EQ(main.status, std::vector<int>{244}) << "the status bar says why";
        // The status bar turns back to the prompt at once: a box names the field and the text.
        ASSERT_FALSE(messages.Texts().empty());
        // The label lists the fields separated by commas; the part before the first comma names
        // field 1600 with its unit, as "Ri (m)" in "Ri (m), A (rad), B (rad):".
        const QString field = bar.GetDlgItem(kNumLabel)->property("text").toString();
        const std::string shown = messages.Texts().back();
        const std::string name = field.section(',', 0, 0).toStdString();
        const std::string typed = *c.text ? "\"" + std::string(c.text) + "\"." : "nessun valore.";
        std::string expected = "ATTENZIONE! Numero non valido.\nCampo " + name + ": " + typed;
        // A comma adds a hint with the corrected text: for "1,5" the box proposes "1.5".
        if (std::strchr(c.text, ','))
            expected += "\nIl separatore decimale è il punto: \"" +
                        QString::fromLatin1(c.text).replace(',', '.').toStdString() + "\".";
        EXPECT_EQ(shown, expected);
    }
    // One box per refused text, with none added by typing or by moving the focus.
    EXPECT_EQ(messages.Texts().size(), std::size(cases));
}

TEST_F(NumberBar, ValuesOutOfTheCommandsRangeKeepTheOldValueAndSayWhy) {
    AddPoint({0, 0, 0});
    Step(300, 0x1220B);
    Type(1600, "2");
    ASSERT_TRUE(bar.Commit());
    // Zero itself is refused too, so the lower bound is exclusive.
    for (const char* text : {"0", "-1"}) {
        Type(1600, text);
        EXPECT_FALSE(bar.Commit());
        EXPECT_EQ(record().numericValues[0], 2) << "the value typed before stays";
    }
    EXPECT_EQ(messages.Texts().size(), 2u);
    // A scalar step's label names a single field; chopped(1) removes its closing colon.
    EXPECT_EQ(messages.Texts().back(),
              "Valore minore o uguale a zero non ammesso\nCampo " +
                  bar.GetDlgItem(kNumLabel)->property("text").toString().chopped(1).toStdString() +
                  ": \"-1\".");
    Step(600, 0x1220B);
    Type(1600, "1e10");
    EXPECT_FALSE(bar.Commit());
    EXPECT_EQ(messages.Texts().back(), "Moltiplicatore di scala non ammesso\nCampo Scala: \"1e10\".\n"
                                       "Il fattore di scala va da 1e-09 a 1000000000.");
    // The new step replaced the earlier 2 with 1, and the refused 1e10, ten times the upper limit,
    // leaves that 1 in place.
    EXPECT_EQ(record().numericValues[0], 1);
}

TEST_F(NumberBar, OkCommitsThenConfirms) {
    AddPoint({0, 0, 0});
    Step(100, 0x1101);
    Type(1600, "1");
    Type(1603, "2");
    Type(1604, "3");
    Deliver();
    main.goOn.clear();
    QTest::mouseClick(bar.findChild<QPushButton*>(), Qt::LeftButton);
    Deliver();
    // The order matters: the values are committed first (0) and then the step is confirmed (40).
    // Afterwards the bar is back at its first field.
    EXPECT_EQ(main.goOn, (std::vector<int>{0, 40}));
    EXPECT_EQ(bar.CurrentField(), kNumInput1);
}

TEST_F(NumberBar, EnterWalksTheFieldsOfTheMode) {
    AddPoint({0, 0, 0});
    Step(100, 0x1101);
    Type(1600, "1");
    Enter(1600);
    // The ids aren't consecutive: kNumInput3 is 1604, so the second field is 1603, and Enter
    // passes from 1600 straight to it.
    EXPECT_EQ(bar.CurrentField(), kNumInput3 - 1) << "1603 after 1600";
    Type(1603, "1");
    Enter(1603);
    EXPECT_EQ(bar.CurrentField(), kNumInput3);

    // A new step on the same record switches the bar to one scalar, with the remaining input
    // fields disabled. Enter therefore has no second field to go to.
    Step(300, 0x1220B);
    EXPECT_TRUE(bar.Scalar());
    EXPECT_FALSE(Find(1603)->isEnabled());
    EXPECT_FALSE(Find(1604)->isEnabled());
    EXPECT_FALSE(Find(1607)->isEnabled());
    Type(1600, "2");
    Enter(1600);
    EXPECT_EQ(bar.CurrentField(), kNumOk) << "a single scalar goes straight to OK";
    Deliver();
    main.goOn.clear();
    QTest::keyClick(bar.findChild<QPushButton*>(), Qt::Key_Return);
    Deliver();
    EXPECT_EQ(main.goOn, (std::vector<int>{0, 40}));
}

TEST_F(NumberBar, TheProposedSystemChoosesLettersAndLabel) {
    AddPoint({0, 0, 0});
    Step(701, 0x1220B);
    EXPECT_TRUE(bar.Scalar());
    EXPECT_EQ(bar.System(), 1);
    EXPECT_EQ(bar.Form(), 1);
    EXPECT_EQ(Find(1600)->text(), QStringLiteral("1")) << "the proposed scale";
    // Reusing the record with other flags has to replace the scalar layout completely: now the
    // system is 2 and the label shows a radius and two angles with their units.
    Step(100, 0x2407);
    EXPECT_FALSE(bar.Scalar());
    EXPECT_EQ(bar.System(), 2);
    QLabel* label = nullptr;
    for (QLabel* l : bar.findChildren<QLabel*>())
        if (::GetDlgCtrlID(l) == kNumLabel) label = l;
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("Ri (m), A (rad), B (rad):"));
    bar.SetEventRecord(nullptr);
    EXPECT_FALSE(Find(1600)->isEnabled()) << "an idle bar is disabled";
}

TEST_F(NumberBar, ALockedSystemMovesToTheNextAllowedOne) {
    AddPoint({0, 0, 0});
    Step(100, 0x1203); // relative proposed
    ASSERT_EQ(bar.System(), 1);
    // Lock the relative system in the reference-system dialog.
    QTimer::singleShot(0, [] {
        auto* dialog = dynamic_cast<CDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        dialogtest::ClickControl(*dialog, 1676);
        dialogtest::ClickControl(*dialog, IDOK);
    });
    bar.OnCoordSystem();
    EXPECT_TRUE(bar.Locked());
    record().barState = 0;
    // 0x5 has bits 0 and 2 set and bit 1 clear. The locked system 1 is thus excluded, and going on
    // from it leads to 2.
    record().allowedSystems = 0x5; // general and incremental only
    bar.SetEventRecord(&record());
    EXPECT_EQ(bar.System(), 2) << "relative is not allowed: the next allowed system is incremental";
}

// The fields hold a length of seven whole digits in metres, centimetres and millimetres whole, and
// show the start of a longer one (its sign and first digits, not its last decimals). Also run on a
// 144 dpi screen.
TEST_F(NumberBar, FieldsHoldTheirUnitsLengthsWholeAndShowTheStartOfLongerOnes) {
    struct Case {
        const char* name;
        double factor;
    };
    for (const Case& c : {Case{"m", 1.0}, Case{"cm", 0.01}, Case{"mm", 0.001}}) {
        SCOPED_TRACE(c.name);
        if (record().pointBuffer) Deallocate(record().pointBuffer);
        bytes.assign(sizeof(RecordInput), 0);
        InitUnitSettings();
        ApplicationUnits().m_unitLinear.m_dFactor = c.factor;
        // The record holds metres, so the length is multiplied by the factor to read -1234567.891
        // in each unit; in centimetres that is -12345.67891 m. The z of -1e300 is far too long for
        // its field.
        AddPoint({-1234567.891 * c.factor, 0, -1e300});
        Step(100, 0x1101);
        // The bar as wide as it asks, as alone in a drawing window's bottom row.
        bar.resize(bar.sizeHint().width(), bar.height());
        QLineEdit* whole = Find(kNumShown1);
        ASSERT_NE(whole, nullptr);
        EXPECT_EQ(whole->text(), "-1234567.891");
        const int frame = whole->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, whole);
        // The text needs its own width plus the frame on both sides and 4 pixels of margin; with
        // less, part of the number would be cut off.
        EXPECT_GE(whole->width(), whole->fontMetrics().horizontalAdvance(whole->text()) + 2 * frame + 4)
            << "the whole value shows";
        QLineEdit* longer = Find(kNumShown3);
        ASSERT_NE(longer, nullptr);
        // The value is written out in plain digits, about 300 of them, without an exponent. The
        // failure message prints the first 20.
        EXPECT_TRUE(longer->text().startsWith(QLatin1String("-1000000000")))
            << longer->text().left(20).toStdString();
        EXPECT_EQ(longer->cursorPosition(), 0) << "the start of a longer value shows";
        // Detaches the bar before the next round frees the point buffer and zeroes the record.
        bar.SetEventRecord(nullptr);
    }
}

} // namespace

} // namespace number_bar_test
