/*
 * Exercises the dialogs that edit numbers and options, each bound to a record or to its own
 * members. A test fills the source, opens the dialog, changes controls by their ids and presses
 * OK, then reads the source or the members again. Refused input must leave the dialog visible and
 * the stored data unchanged; accepted input closes it and is written back. Compile-time checks tie
 * the layout of the sequence dialog's block to the engine's structures, and the query test
 * compares the size of two open dialogs.
 */
#include <gtest/gtest.h>

#include <cstddef>

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <vector>

#include "cad/engine/commands/job_event.h"
#include "cad/engine/commands/query_job.h"
#include "cad/engine/commands/sequence_copies.h"
#include "cad/engine/database/engine_values.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/geometry/input_record_layout.h"
#include "cad/shell/cad_resources.h"
#include "cad/shell/unit_records.h"
#include "cad/views/value_dialogs.h"
#include "testsupport/dialog_test_support.h"

namespace value_dialogs_test {

namespace {

using dialogtest::ClickControl;
using dialogtest::MessageRecorder;
using dialogtest::TypeInto;

class ValueDialogs : public ::testing::Test {
  protected:
    void SetUp() override {
        InitUnitSettings();
        InstallCADResourceStrings();
    }
    // The dialog must be active before its controls are used, or the later check on keyboard focus
    // could not hold. Values a dialog is to show are set before this call.
    void Open(CDialog& dialog) {
        ASSERT_TRUE(dialog.Create());
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    }
    static QString Text(CDialog& dialog, int id) { return GetWindowText(dialog.GetDlgItem(id)); }
    MessageRecorder messages;
};

TEST_F(ValueDialogs, PolygonSidesOutsideThreeToTwentyAreRefused) {
    // The first two values lie just outside the range on either side, the third is not a number.
    // All three must give the same message and leave m_nLati at the 6 it had.
    for (const char* typed : {"2", "21", "x"}) {
        SCOPED_TRACE(typed);
        CPoligonoLatiDlg dialog;
        dialog.m_nLati = 6;
        Open(dialog);
        EXPECT_EQ(Text(dialog, 1104), QStringLiteral("6"));
        TypeInto(dialog, 1104, typed);
        ClickControl(dialog, IDC_CAD_OK);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.m_nLati, 6);
        EXPECT_EQ(messages.Texts().back(), "Immettere un valore integer compreso tra 3 e 20.");
    }
    CPoligonoLatiDlg dialog;
    Open(dialog);
    TypeInto(dialog, 1104, "12");
    ClickControl(dialog, IDC_CAD_OK);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.m_nLati, 12);
}

TEST_F(ValueDialogs, AutomaticValuesRefuseAZeroScaleAndStoreTheRest) {
    RecordModulo module{};
    double scale = 2;
    // Value 241 of the module is what control 1424 shows and edits; control 1420 goes with value
    // 211.
    StoreValueMD(module, &scale, 241);
    CValoriAutomatici dialog(module);
    Open(dialog);
    EXPECT_EQ(Text(dialog, 1424), QStringLiteral("2"));
    // This field is valid and the next is not. OK has to check both before it stores either,
    // otherwise 1.25 would already be in the module when the zero is refused.
    TypeInto(dialog, 1420, "1.25");
    TypeInto(dialog, 1424, "0");
    ClickControl(dialog, IDC_CAD_OK);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(messages.Texts().back(), "ATTENZIONE! Inserire un valore diverso da 0.");
    EXPECT_TRUE(dialog.GetDlgItem(1424)->hasFocus());
    double stored = 0;
    LoadValueMD(module, &stored, 211);
    EXPECT_EQ(stored, 0) << "nothing is stored while the dialog refuses";
    TypeInto(dialog, 1424, "0.5");
    ClickControl(dialog, IDC_CAD_OK);
    EXPECT_FALSE(dialog.isVisible());
    LoadValueMD(module, &stored, 211);
    EXPECT_EQ(stored, 1.25);
    LoadValueMD(module, &stored, 241);
    EXPECT_EQ(stored, 0.5);
}

TEST_F(ValueDialogs, FilletValuesAreLengthsInTheCurrentUnit) {
    RecordModulo module{};
    // With a factor of 0.01 the typed 50 is stored as 50 * 0.01 = 0.5. The factor belongs to the
    // application-wide units and outlives this test; SetUp runs InitUnitSettings again before the
    // next one.
    ApplicationUnits().m_unitLinear.m_dFactor = 0.01;
    CValoriRaccordo dialog(module);
    Open(dialog);
    TypeInto(dialog, 1422, "50");
    ClickControl(dialog, IDC_CAD_OK);
    double stored = 0;
    LoadValueMD(module, &stored, 312);
    EXPECT_DOUBLE_EQ(stored, 0.5);
}

TEST_F(ValueDialogs, LineThicknessesMustNotBeNegative) {
    // The record starts as zero bytes, so an endThickness still at 0 after the refusal shows that
    // -1 was not written. The buffer is declared before the dialog and so outlives it, as the
    // dialog writes into the record.
    std::vector<uint8_t> bytes(sizeof(RecordInput), 0);
    auto& record = *reinterpret_cast<RecordInput*>(bytes.data());
    record.startThickness = 0.1;
    CSpessoriLinea dialog(record);
    Open(dialog);
    TypeInto(dialog, 1105, "-1");
    ClickControl(dialog, IDC_CAD_OK);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(record.endThickness, 0);
    EXPECT_EQ(messages.Texts().back(), "ATTENZIONE! Inserire un numero maggiore o uguale a 0.");
    TypeInto(dialog, 1105, "0.25");
    ClickControl(dialog, IDC_CAD_OK);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(record.startThickness, 0.1);
    EXPECT_EQ(record.endThickness, 0.25);
}

// The two groups share controls such as the count in 1553, so a switch has to put away what is on
// screen and load the other group: 1553 shows 4 for the polar group, and going back brings up the
// 1.5 typed for the orthogonal one.
TEST_F(ValueDialogs, SequenceKeepsBothGroupsAcrossModeSwitches) {
    ParametriSequenza block{};
    block.mode = 0; // not set: opens as orthogonal
    block.ortho = {3, 0x10, 1.0, 2.0, 7.0, {8.0, 9.0}, 0.0};
    block.polar = {4, 0, 5.0, 0.5, {1, 2, 3}, 0.0};
    CSequenzaDlg dialog(block);
    Open(dialog);
    EXPECT_TRUE(dialog.GetDlgItem(1556)->isVisible());
    EXPECT_FALSE(dialog.GetDlgItem(1558)->isVisible());
    TypeInto(dialog, 1555, "1.5");
    ClickControl(dialog, 1595);
    EXPECT_TRUE(dialog.GetDlgItem(1558)->isVisible());
    EXPECT_EQ(Text(dialog, 1553), QStringLiteral("4"));
    ClickControl(dialog, 1594);
    EXPECT_EQ(Text(dialog, 1555), QStringLiteral("1.500 m")) << "the orthogonal value typed before";
    auto* spin = qobject_cast<QScrollBar*>(dialog.GetDlgItem(1552));
    ASSERT_NE(spin, nullptr);
    // A step that adds to the scroll bar lowers the count. Starting from 3, the first step gives 2
    // and the other two change nothing.
    for (int i = 0; i < 3; ++i)
        spin->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(Text(dialog, 1553), QStringLiteral("2")) << "never below 2";
    // This click sets bit 0 of the flags: 0x10 becomes 0x11, with the bit already there kept.
    ClickControl(dialog, 1554);
    ClickControl(dialog, IDC_CAD_OK);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(block.mode, 1);
    EXPECT_EQ(block.ortho.count, 2);
    EXPECT_EQ(block.ortho.flags, 0x11) << "only the keep bit changes";
    EXPECT_EQ(block.ortho.incrementX, 1.5);
    EXPECT_EQ(block.ortho.unused1, 7.0) << "fields the dialog does not edit stay";
    EXPECT_EQ(block.polar.radius, 5.0);
}

// The dialog's fields are the engine's: the copy's own rotation in the XY plane is the rotation
// step about z, the last of the three, in both groups.
static_assert(sizeof(GruppoSequenzaOrtogonale) == sizeof(ParametriSerie));
// The rotation steps are 8-byte doubles in the order x, y, z, so the third starts 2 * 8 = 16 bytes
// in.
static_assert(offsetof(GruppoSequenzaOrtogonale, rotation) == offsetof(ParametriSerie, rotazione) + 16);
static_assert(offsetof(GruppoSequenzaPolare, rotation) == offsetof(ParametriSerie, rotazione) + 16);
// The polar angle takes the place of the second step, one double after the first.
static_assert(offsetof(GruppoSequenzaPolare, angle) == offsetof(ParametriSerie, step) + 8);
// The polar group must begin exactly one ParametriSerie after the start of serie, where the
// engine's second series lies. A field added to one side alone stops the build here.
static_assert(offsetof(ParametriSequenza, polar) == offsetof(SequenceData, serie) + sizeof(ParametriSerie));

TEST_F(ValueDialogs, DisplayOrderIsClosedToProcedureModulesAndNeedsAnAttribute) {
    RecordModulo module{};
    // For this module type the first entry is shown but disabled, and OK with it. Choosing the
    // second entry swaps the visible controls and enables OK again.
    module.tipo = kModuloProcedura;
    COrdineVisualizzazioneDlg dialog(module);
    Open(dialog);
    auto* entries = qobject_cast<QComboBox*>(dialog.GetDlgItem(1713));
    ASSERT_NE(entries, nullptr);
    EXPECT_EQ(entries->count(), 3);
    EXPECT_EQ(entries->itemText(0), QStringLiteral("Ordine di visualizzazione"));
    EXPECT_TRUE(dialog.GetDlgItem(1687)->isVisible());
    EXPECT_FALSE(dialog.GetDlgItem(1687)->isEnabled());
    EXPECT_FALSE(dialog.GetDlgItem(IDC_CAD_OK)->isEnabled());
    EXPECT_FALSE(dialog.GetDlgItem(1719)->isVisible());

    entries->setCurrentIndex(1);
    // Qt emits activated() for a choice by the user and not for setCurrentIndex(), so the test has
    // to send it or the dialog would not switch.
    emit entries->activated(1); // as choosing the entry in the list does
    EXPECT_TRUE(dialog.GetDlgItem(1719)->isVisible());
    EXPECT_FALSE(dialog.GetDlgItem(1687)->isVisible());
    EXPECT_TRUE(dialog.GetDlgItem(IDC_CAD_OK)->isEnabled());
    ClickControl(dialog, IDC_CAD_OK);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(messages.Texts().back(), "ATTENZIONE! Nessun attributo selezionato.");
    // These two clicks supply what the refused OK lacked; they end up as m_nAttributes 2 and
    // m_nOperation 1.
    ClickControl(dialog, 1720);
    ClickControl(dialog, 1718);
    ClickControl(dialog, IDC_CAD_OK);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.m_nEntry, 1);
    EXPECT_EQ(dialog.m_nAttributes, 2);
    EXPECT_EQ(dialog.m_nOperation, 1);
}

// Both dialogs get the same four values, so the kind of query in param decides how many rows show.
// The first stays open while the second is measured: hiding the lower rows must also move OK up
// and reduce the height.
TEST_F(ValueDialogs, QueryResultWithTwoRowsIsShorter) {
    double values[4] = {1.5, 2.5, 0, 0};
    EventoJob answer{};
    answer.param = kQueryDistanza;
    answer.resultBlock = values;
    CQueryResultDlg four;
    FillQueryResult(four, answer);
    Open(four);
    EXPECT_EQ(four.windowTitle(), QStringLiteral("Distanza"));
    EXPECT_TRUE(four.GetDlgItem(1577)->isVisible());

    answer.param = kQueryPosizione;
    CQueryResultDlg two;
    FillQueryResult(two, answer);
    Open(two);
    EXPECT_EQ(two.windowTitle(), QStringLiteral("Posizione"));
    EXPECT_EQ(Text(two, 1574), QStringLiteral("1.500 m"));
    EXPECT_FALSE(two.GetDlgItem(1576)->isVisible());
    EXPECT_FALSE(two.GetDlgItem(1577)->isVisible());
    EXPECT_LT(two.height(), four.height());
    EXPECT_LT(two.GetDlgItem(IDOK)->y(), four.GetDlgItem(IDOK)->y());
}

TEST_F(ValueDialogs, ReferenceSystemOffersOnlyTheAllowedSystems) {
    CInputNumCoordSystem dialog;
    // Systems count from 0 and each has its bit in m_nAllowed. System 2 tests 1 << 2 = 4, which
    // 0x5 contains, so its button 1675 is enabled and checked; system 1 tests 2, which is absent,
    // so 1674 is disabled.
    dialog.m_nSystem = 2;
    dialog.m_nAllowed = 0x5; // general and incremental
    Open(dialog);
    EXPECT_TRUE(dialog.GetDlgItem(1673)->isEnabled());
    EXPECT_FALSE(dialog.GetDlgItem(1674)->isEnabled());
    EXPECT_TRUE(dialog.GetDlgItem(1675)->isEnabled());
    EXPECT_FALSE(dialog.GetDlgItem(1679)->isEnabled());
    EXPECT_TRUE(qobject_cast<QRadioButton*>(dialog.GetDlgItem(1675))->isChecked());
    // Neither click touches the choice of system: they set m_nForm and m_bLocked, which are read
    // once OK has closed the exchange.
    ClickControl(dialog, 1672);
    ClickControl(dialog, 1676);
    ClickControl(dialog, IDOK);
    EXPECT_EQ(dialog.m_nForm, 1);
    EXPECT_EQ(dialog.m_bLocked, 1);
}

} // namespace

} // namespace value_dialogs_test
