// The layer, grid, snap and view settings of a module window chosen from the program's menus:
// the dialog each opens, and the module and document after "OK" or "Annulla".
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QSlider>
#include <QTest>

#include "cad/app/small_select_dialogs.h"
#include "cad/app/tests/app_test_support.h"
#include "cad/engine/database/engine_values.h"
#include "cad/engine/database/layer_entry.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/view_record.h"
#include "cad/views/grid_snap_dialogs.h"
#include "cad/views/layer_dialogs.h"
#include "cad/views/tests/modal_guard.h"
#include "cad/views/view_settings_dialogs.h"
#include "testsupport/dialog_test_support.h"

namespace settings_commands_test {

namespace {

using apptest::RunningApp;
using dialogtest::ClickControl;
using dialogtest::TypeInto;
using modalguard::WhenModal;

using apptest::FindAction;

// Each test gets its own running program with one module window, and reads results back from that
// window's module and from the current document rather than from the dialog, which is gone by
// then.
class SettingsCommands : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(run.started());
        frame = run.OpenModule("Pianta");
        ASSERT_NE(frame, nullptr);
        ASSERT_NE(frame->m_pModule, nullptr);
        // Cleared last, so that whatever opening the module did to the flag is not taken for an
        // effect of the command under test.
        Document()->SetModifiedFlag(FALSE);
    }
    CCADDoc* Document() { return run.app().m_pCurrentDoc; }
    // Chooses a command from the main window's menu.
    void Choose(UINT id) {
        // The assertion leaves only this helper, not the calling test, so after a missing menu
        // entry the test's own expectations still run and fail too.
        QAction* action = FindAction(run.frame().GetMenu(), id);
        ASSERT_NE(action, nullptr) << id << " is not in the menu";
        action->trigger();
        run.Idle();
    }
    // The code must name a single real, since there is room for just one; if the load writes
    // nothing, the result is 0.
    double Real(int32_t code) {
        double v = 0;
        LoadValueGRC(*frame->m_pModule, &v, code);
        return v;
    }

    RunningApp run;
    CCADFrame* frame = nullptr;
};

// The dialog is left with IDCANCEL on purpose: the click on the layer takes effect at once, so
// closing that way does not undo it.
TEST_F(SettingsCommands, LayerChangesReachTheModuleAndModifyTheDocument) {
    WhenModal<CImpostaLayer>([](CImpostaLayer& dialog) {
        EXPECT_EQ(dialog.Selected(), (std::vector<int32_t>{0}));
        ClickControl(dialog, 1724); // layer 0 no longer visible
        ClickControl(dialog, IDCANCEL);
    });
    Choose(32908);
    EXPECT_NE(frame->m_pModule->layer[IndiceLayer(0)].flags & kLayerHidden, 0);
    EXPECT_TRUE(Document()->IsModified());
}

TEST_F(SettingsCommands, LayerDialogClosedWithoutChangesLeavesTheDocumentUnmodified) {
    WhenModal<CImpostaLayer>([](CImpostaLayer& dialog) { ClickControl(dialog, IDCANCEL); });
    Choose(32908);
    EXPECT_FALSE(Document()->IsModified());
}

// The same 4 is typed both times, so only the closing button differs: after IDCANCEL value 201 is
// still 1, after IDOK it is 4. The first half must leave the document unmodified, or the last
// check would prove nothing.
TEST_F(SettingsCommands, GridOkStoresAndModifiesCancelDoesNeither) {
    WhenModal<CImpostaGrigliaDlg>([](CImpostaGrigliaDlg& dialog) {
        TypeInto(dialog, 1099, "4");
        ClickControl(dialog, IDCANCEL);
    });
    Choose(32881);
    EXPECT_EQ(Real(201), 1.0);
    EXPECT_FALSE(Document()->IsModified());
    WhenModal<CImpostaGrigliaDlg>([](CImpostaGrigliaDlg& dialog) {
        TypeInto(dialog, 1099, "4");
        ClickControl(dialog, IDOK);
    });
    Choose(32881);
    EXPECT_EQ(Real(201), 4.0);
    EXPECT_TRUE(Document()->IsModified());
}

TEST_F(SettingsCommands, SnapAndKindOfViewAreStoredOnOk) {
    WhenModal<CImpostaSnapDlg>([](CImpostaSnapDlg& dialog) {
        EXPECT_TRUE(dialog.GetDlgItem(1445)->isEnabled()) << "the view allows the temporary column";
        ClickControl(dialog, 1439);
        ClickControl(dialog, IDOK);
    });
    Choose(33042);
    // Value 251 is a bit mask, so only the bit 0x8 is tested and the other snap bits may have any
    // state.
    int32_t mask = 0;
    LoadValueGRC(*frame->m_pModule, &mask, 251);
    EXPECT_NE(mask & 0x8, 0);
    EXPECT_TRUE(Document()->IsModified());
    WhenModal<CImpostaVisualizzazione>([](CImpostaVisualizzazione& dialog) {
        ClickControl(dialog, 1760);
        ClickControl(dialog, IDOK);
    });
    // The modified flag is still set from the snap dialog, so this second half checks the stored
    // value alone.
    Choose(33045);
    int32_t representation = 0;
    LoadValueGRC(*frame->m_pModule, &representation, 272);
    EXPECT_EQ(representation, 12);
}

// Value 274 fills three reals. Moving the slider for the third must raise after[2] and leave
// after[0] equal, even though the dialog is cancelled.
TEST_F(SettingsCommands, WorldStepsStayAfterCancelAndModifyTheDocument) {
    double before[3];
    LoadValueGRC(*frame->m_pModule, before, 274);
    WhenModal<CImpostaVisualizzazione2>([](CImpostaVisualizzazione2& dialog) {
        QSlider* bar = dialog.TrackBar(0, 2);
        bar->setFocus();
        // End jumps to the slider's maximum, so the strict comparison below needs a slider that
        // does not start there.
        QTest::keyClick(bar, Qt::Key_End); // the whole range in one step
        ClickControl(dialog, IDCANCEL);
    });
    Choose(33046);
    double after[3];
    LoadValueGRC(*frame->m_pModule, after, 274);
    EXPECT_GT(after[2], before[2]);
    EXPECT_EQ(after[0], before[0]);
    EXPECT_TRUE(Document()->IsModified());
}

// With both buttons disabled, OK is left as a plain way out and must not mark the document
// modified.
TEST_F(SettingsCommands, NullObjectsDialogWithNothingFoundChangesNothing) {
    WhenModal<CCancellaNullDlg>([](CCancellaNullDlg& dialog) {
        EXPECT_FALSE(dialog.GetDlgItem(1737)->isEnabled());
        EXPECT_FALSE(dialog.GetDlgItem(1738)->isEnabled());
        ClickControl(dialog, IDOK);
    });
    Choose(32961);
    EXPECT_FALSE(Document()->IsModified());
}

} // namespace

} // namespace settings_commands_test
