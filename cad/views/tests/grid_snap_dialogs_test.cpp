// The grid and snap dialogs on a module's view record: what they show and what "OK" and
// "Annulla" leave in the record.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QRadioButton>
#include <QTest>
#include <vector>

#include "cad/engine/database/tests/object_access_test_support.h"
#include "cad/engine/database/view_record.h"
#include "cad/shell/cad_resources.h"
#include "cad/shell/unit_records.h"
#include "cad/views/grid_snap_dialogs.h"
#include "testsupport/dialog_test_support.h"

namespace grid_snap_dialogs_test {

namespace {

using dialogtest::ClickControl;
using dialogtest::MessageRecorder;
using dialogtest::TypeInto;

// Each test works on the view record of a new drawing. Units and resource strings are installed
// before a dialog is made, since the tests compare lengths shown with their unit and the exact
// texts of messages.
class GridSnapDialogs : public ::testing::Test {
  protected:
    void SetUp() override {
        InitUnitSettings();
        InstallCADResourceStrings();
        module = d.drawing;
    }
    // Waits until the dialog is the active window, because a control has the keyboard focus only
    // in an active window and one test checks which field has it.
    void Open(CDialog& dialog) {
        ASSERT_TRUE(dialog.Create());
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    }
    // Copies the whole record, so that a comparison before and after finds a change in any value,
    // not only in those a dialog shows.
    std::vector<uint8_t> Record() const { return {module->grc, module->grc + kSizeGRC}; }
    int32_t Int(int32_t code) const {
        int32_t v = 0;
        LoadValueGRC(*module, &v, code);
        return v;
    }
    double Real(int32_t code) const {
        double v = 0;
        LoadValueGRC(*module, &v, code);
        return v;
    }
    void SetInt(int32_t code, int32_t v) { StoreValueGRC(*module, &v, code); }
    bool Checked(CDialog& dialog, int id) {
        return qobject_cast<QAbstractButton*>(dialog.GetDlgItem(id))->isChecked();
    }

    accesstest::Documento d;
    RecordModulo* module = nullptr;
    MessageRecorder messages;
};

// Each value is followed from record to control and back. Code 207 is 3 with button 1111 and 2
// with 1110; code 208 is 2 with 1105 and 3 with 1106. Fields 1099, 1100 and 1102 belong to codes
// 201, 202 and 205, and control 1477 sets code 221.
TEST_F(GridSnapDialogs, GridShowsTheRecordAndOkStoresEveryValue) {
    SetInt(207, 3);
    SetInt(208, 2);
    double step = 0.25;
    StoreValueGRC(*module, &step, 202);
    CImpostaGrigliaDlg dialog(*module);
    Open(dialog);
    EXPECT_TRUE(Checked(dialog, 1111)) << "YZ";
    EXPECT_TRUE(Checked(dialog, 1105)) << "crosses";
    EXPECT_EQ(GetWindowText(dialog.GetDlgItem(1100)), "0.250 m");
    TypeInto(dialog, 1099, "2");
    TypeInto(dialog, 1102, "20");
    ClickControl(dialog, 1110);
    ClickControl(dialog, 1106);
    ClickControl(dialog, 1477);
    ClickControl(dialog, IDOK);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(Real(201), 2.0);
    // This step was shown as "0.250 m" and not edited; reading the text back must give the same
    // number.
    EXPECT_EQ(Real(202), 0.25);
    EXPECT_EQ(Int(205), 20);
    EXPECT_EQ(Int(207), 2);
    EXPECT_EQ(Int(208), 3);
    EXPECT_EQ(Int(221), 1);
}

// The divisions are tried just outside both ends of 1 to 20, with 0 and 21. Every case also types
// a valid 3 into field 1099: since the record stays equal byte for byte, all fields must be
// checked before the first one is stored.
TEST_F(GridSnapDialogs, GridRefusesAZeroStepOrDivisionsOutOfRangeAndStoresNothing) {
    struct Case {
        int id;
        const char* typed;
        const char* message;
    } cases[] = {
        {1100, "0", "Attenzione! Inserire un valore maggiore di 0."},
        {1108, "21", "Immettere un valore integer compreso tra 1 e 20."},
        {1101, "0", "Immettere un valore integer compreso tra 1 e 20."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const std::vector<uint8_t> before = Record();
        CImpostaGrigliaDlg dialog(*module);
        Open(dialog);
        TypeInto(dialog, 1099, "3");
        TypeInto(dialog, c.id, c.typed);
        ClickControl(dialog, IDOK);
        EXPECT_TRUE(dialog.isVisible());
        ASSERT_FALSE(messages.Texts().empty());
        EXPECT_EQ(messages.Texts().back(), c.message);
        // The focus goes to the refused field so that the user can correct it at once.
        EXPECT_TRUE(dialog.GetDlgItem(c.id)->hasFocus());
        EXPECT_EQ(Record(), before);
        // A refused "OK" leaves the dialog open, so the test closes it before the next case opens
        // its own.
        dialog.EndDialog(IDCANCEL);
    }
}

TEST_F(GridSnapDialogs, CancelLeavesTheGridAsItWas) {
    const std::vector<uint8_t> before = Record();
    CImpostaGrigliaDlg dialog(*module);
    Open(dialog);
    TypeInto(dialog, 1099, "5");
    ClickControl(dialog, IDCANCEL);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(Record(), before);
}

// Code 251 holds the permanent modes and 252 the temporary ones, one bit each. The boxes 1436,
// 1456 and 1457 are the permanent bits 0x1, 0x200 and 0x400; 1445 and 1448 are the temporary bits
// 0x1 and 0x8. "OK" builds both masks from the boxes alone, so 0xC01 with 0x200 switched on
// becomes 0x601, and 0x80000008 with 0x1 becomes 0x9.
TEST_F(GridSnapDialogs, SnapMasksAreRebuiltFromTheElevenModes) {
    SetInt(251, 0x1 | 0x400 | 0x800);
    SetInt(252, static_cast<int32_t>(0x8 | 0x80000000u));
    CImpostaSnapDlg dialog(*module, true);
    Open(dialog);
    EXPECT_TRUE(Checked(dialog, 1436));
    EXPECT_TRUE(Checked(dialog, 1457)) << "nodes, bit 0x400";
    EXPECT_TRUE(Checked(dialog, 1448)) << "temporary intersection";
    EXPECT_TRUE(dialog.GetDlgItem(1445)->isEnabled());
    ClickControl(dialog, 1456); // permanent "Origine Blocco"
    ClickControl(dialog, 1445); // temporary "Punto Finale"
    ClickControl(dialog, IDOK);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(Int(251), 0x1 | 0x200 | 0x400) << "bit 0x800 is not one of the modes";
    EXPECT_EQ(Int(252), 0x1 | 0x8);
}

TEST_F(GridSnapDialogs, TemporaryColumnIsOffWhenTheOpenerForbidsIt) {
    CImpostaSnapDlg dialog(*module, false);
    Open(dialog);
    // The eleven temporary boxes, one for each mode, have consecutive ids; the permanent box
    // checked after the loop stays usable.
    for (int id = 1445; id <= 1455; ++id)
        EXPECT_FALSE(dialog.GetDlgItem(id)->isEnabled()) << id;
    EXPECT_TRUE(dialog.GetDlgItem(1436)->isEnabled());
    dialog.EndDialog(IDCANCEL);
}

} // namespace

} // namespace grid_snap_dialogs_test
