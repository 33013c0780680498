// The drawing commands of a module window chosen from the program's menus: which job each starts
// with which engine command code and variant, and the temporary modes, variants and reselection
// that change the running command.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QTimer>
#include <vector>

#include "cad/app/tests/app_test_support.h"
#include "cad/engine/commands/job_event.h"
#include "cad/engine/database/layer_entry.h"
#include "cad/engine/database/view_record.h"
#include "cad/engine/geometry/input_record_layout.h"
#include "cad/shell/dialog_lists.h"
#include "cad/views/cad_view.h"
#include "cad/views/jobs.h"
#include "cad/views/layer_dialogs.h"
#include "cad/views/style_preview.h"
#include "cad/views/tests/modal_guard.h"
#include "cad/views/value_dialogs.h"
#include "cad/views/view_commands.h"
#include "testsupport/dialog_test_support.h"

namespace view_commands_test {

namespace {

using apptest::RunningApp;

// Runs menu commands against a real module window while one recording template stands in for the
// four job routines. The fixture opens a module, puts the routines in the shared table and empties
// the recording globals; a test then triggers menu actions, lets the program go idle and compares
// what was recorded. g_stay decides whether a started job ends at once or stays running, which the
// tests of modes and reselection need. The other state under test is the module's values, read and
// stored by number. Teardown ends the jobs still running before it puts the table back.
enum Job { Insert, Modify, Zoom, Query };

// One recorded job start. extra defaults to 0, so an expected row can leave it out and still
// compare all four fields: {Modify, 111100, 111104} equals only a start that carried no extra
// value.
struct Started {
    Job job;
    int32_t command, sub, extra = 0;
    bool operator==(const Started&) const = default;
};
// Globals because a job routine receives only the document, the module, the input record and the
// event, with no way to reach the fixture. SetUp empties them for each test.
std::vector<Started> g_started;
// Every event a routine receives, in order, starts and ends included. Tests clear it just before
// the action they study, so that a single expected event also proves the job was not restarted.
std::vector<int32_t> g_events;
bool g_stay = false;

constexpr UINT kCmdTextOrigin = 33030;
constexpr int32_t kValueTextOrigin = 19;

// Every job routine records its start and ends at once, unless the test keeps the job running.
template <Job kind> void Routine(RecordDocumento&, RecordModulo&, RecordInput& input, EventoJob& e) {
    // Must come before the answer is written: e.event brings the event in and takes the routine's
    // answer out, so further down the original value is gone.
    g_events.push_back(e.event);
    if (e.event == kJobEventStart) {
        g_started.push_back({kind, e.param, e.subCommand, e.extra1});
        input.command = e.param;
        input.subCommand = e.subCommand;
        input.reselect = 1;
    }
    // The end event falls through even while g_stay is set, so a job told to end is still answered
    // as finished instead of asking for another point.
    if (g_stay && e.event != kJobEventEnd) {
        e.event = kJobAnswerGoOn;
        input.inputKind = kInputPoint;
        return;
    }
    input.inputKind = kInputFinish;
    e.event = kJobAnswerFinished;
}

using apptest::FindAction;

class ViewCommands : public ::testing::Test {
  protected:
    void SetUp() override {
        // A fatal failure here skips the test body but not TearDown, so frame and view can still
        // be null there.
        ASSERT_TRUE(run.started());
        frame = run.OpenModule("Pianta");
        ASSERT_NE(frame, nullptr);
        view = frame->GetDrawingView();
        ASSERT_NE(view, nullptr);
        // The table is reached by reference and outlives the fixture, which is why TearDown has to
        // restore it for the tests that follow.
        JobRoutineTable& table = JobRoutines();
        table.insert = Routine<Insert>;
        table.modify = Routine<Modify>;
        table.zoom = Routine<Zoom>;
        table.query = Routine<Query>;
        // Cleared after the module is opened, so nothing recorded earlier counts towards the test.
        g_started.clear();
        g_events.clear();
        g_stay = false;
    }
    void TearDown() override {
        // Must precede the loop: with g_stay still set, the routines would go on asking for points
        // for any event other than the end.
        g_stay = false;
        // view is null when SetUp failed early. Jobs are ended from the top of the stack down,
        // since a test may leave a zoom above an edit command.
        while (view && !view->jobs.IsEmpty())
            view->jobs.Top()->OnEndJobs(57600, 0);
        ResetJobRoutines();
    }
    // Chooses a command from the main window's menu.
    void Choose(UINT id) {
        // The assertion below leaves only this helper, so after a missing menu entry the calling
        // test carries on with its own checks.
        QAction* action = FindAction(run.frame().GetMenu(), id);
        ASSERT_NE(action, nullptr) << id << " is not in the menu";
        action->trigger();
        // Lets pending work finish before the caller looks at the recorded starts or the job
        // stack.
        run.Idle();
    }
    int32_t Value(int32_t code) {
        // Starts at 0, so that is what the caller sees if the load writes nothing.
        int32_t v = 0;
        LoadValueGRC(*frame->m_pModule, &v, code);
        return v;
    }
    void SetValue(int32_t code, int32_t v) { StoreValueGRC(*frame->m_pModule, &v, code); }
    // Passing a CCmdUI asks for the command's enabled and checked state; the same call with
    // nullptr, as in the temporary modes test, carries the command out.
    CCmdUI Update(UINT id) {
        CCmdUI ui(id);
        view->OnCmdMsg(id, &ui);
        return ui;
    }

    RunningApp run;
    CCADFrame* frame = nullptr;
    CCADView* view = nullptr;
};

TEST_F(ViewCommands, EveryMenuCommandStartsItsJobWithItsEngineCodeAndVariant) {
    struct Case {
        UINT id;
        Job job;
        int32_t command, sub;
    };
    // Each row gives the menu id, the routine expected to run, the engine command and its variant,
    // 0 where the command has none.
    const Case cases[] = {
        // Insertion.
        {32832, Insert, 200200, 0},
        {32831, Insert, 201100, 0},
        {32900, Insert, 201200, 201210},
        {32901, Insert, 201200, 201220},
        {32905, Insert, 201300, 201301},
        {32906, Insert, 201300, 201302},
        {32836, Insert, 201400, 201401},
        {32838, Insert, 202100, 0},
        {32843, Insert, 202200, 202201},
        {32846, Insert, 202200, 202204},
        {32847, Insert, 202300, 202301},
        {32839, Insert, 202400, 202401},
        {32841, Insert, 202400, 202403},
        {32920, Insert, 203100, 203101},
        {32927, Insert, 203100, 203202},
        {32970, Insert, 204100, 204110},
        {32977, Insert, 204100, 204180},
        {32985, Insert, 205100, 205110},
        {32987, Insert, 205100, 205130},
        {32904, Insert, 205600, 0},
        {32910, Insert, 206100, 206111},
        {32913, Insert, 206100, 206122},
        {32873, Insert, 207000, 0},
        {32991, Insert, 302100, 0},
        {32992, Insert, 303100, 0},
        {32989, Insert, 303200, 0},
        {32990, Insert, 303300, 0},
        // Modification.
        {32940, Modify, 101001, 0},
        {32941, Modify, 101002, 0},
        {32944, Modify, 101003, 0},
        {32942, Modify, 101004, 0},
        {32943, Modify, 101005, 0},
        {32880, Modify, 102000, 0},
        {32855, Modify, 103000, 0},
        {32859, Modify, 105000, 105001},
        {32861, Modify, 106000, 0},
        {32868, Modify, 107000, 0},
        {32869, Modify, 108000, 0},
        {32960, Modify, 109000, 0},
        {32887, Modify, 110000, 110001},
        {32870, Modify, 111000, 0},
        {32993, Modify, 111010, 0},
        {33036, Modify, 112000, 0},
        {57634, Modify, 113000, 0},
        {57635, Modify, 113000, 113001},
        {57637, Modify, 114000, 0},
        {32965, Modify, 116000, 0},
        {32994, Modify, 117000, 0},
        {32979, Modify, 104000, 104001},
        // Zoom, view rotation and queries.
        {32819, Zoom, 100100, 0},
        {32820, Zoom, 100200, 0},
        {32823, Zoom, 100300, 0},
        {32826, Zoom, 100400, 0},
        {32822, Zoom, 100500, 0},
        {32825, Zoom, 100600, 0},
        {33086, Zoom, 100800, 100801},
        {33087, Zoom, 100800, 100802},
        {33088, Zoom, 100800, 100803},
        {33089, Zoom, 100800, 100804},
        {33090, Zoom, 100800, 100805},
        {33091, Zoom, 100800, 100806},
        {33092, Zoom, 100800, 100807},
        {33093, Zoom, 100800, 100808},
        {32889, Query, 100801, 0},
        {32890, Query, 100802, 0},
        {32891, Query, 100803, 0},
    };
    // Fixes the remembered fillet and break variants, on which two rows depend: with 101 and 1,
    // 32979 must start 104001 and 32859 must start 105001. Other stored values give other
    // variants, as the next test shows.
    SetValue(401, 101);
    SetValue(402, 1);
    for (const Case& c : cases) {
        g_started.clear();
        Choose(c.id);
        // Comparing the whole list also catches a command that starts two jobs or none.
        EXPECT_EQ(g_started, (std::vector<Started>{{c.job, c.command, c.sub}})) << c.id;
        EXPECT_TRUE(view->jobs.IsEmpty()) << c.id;
    }
    // Copy and cut are not among the recent commands; paste is, and an insertion replaces its group.
    std::vector<int32_t> recent(frame->m_aRecent.begin(), frame->m_aRecent.begin() + frame->m_nRecent);
    // Only the first m_nRecent entries of the array were copied, so unused slots cannot distort
    // these counts.
    EXPECT_EQ(std::count(recent.begin(), recent.end(), 57634), 0);
    EXPECT_EQ(std::count(recent.begin(), recent.end(), 57635), 0);
    EXPECT_EQ(std::count(recent.begin(), recent.end(), 57637), 1);
    // Both commands start 202200, with variants 202201 and 202204, so they belong to one group:
    // the second must push the first out and stand last in the list.
    Choose(32843);
    Choose(32846);
    recent.assign(frame->m_aRecent.begin(), frame->m_aRecent.begin() + frame->m_nRecent);
    EXPECT_EQ(recent.back(), 32846);
    EXPECT_EQ(std::count(recent.begin(), recent.end(), 32843), 0);
}

TEST_F(ViewCommands, FilletAndBreakVariantsAreRememberedAndRestartTheirCommand) {
    // Chosen while no fillet ran: only the variant is remembered.
    Choose(32981); // Raccorda Circolare
    // The stored number selects the variant of the next fillet: 201 leads to 104002 below, and 401
    // later leads to 104004.
    EXPECT_EQ(Value(401), 201);
    EXPECT_TRUE(g_started.empty());
    EXPECT_EQ(Update(32981).m_nCheck, 1);
    EXPECT_EQ(Update(32980).m_nCheck, 0);
    Choose(32979);
    EXPECT_EQ(g_started, (std::vector<Started>{{Modify, 104000, 104002}}));
    // Now the fillet was the last command: a variant restarts it.
    g_started.clear();
    // Only the variant is chosen here, yet a start is recorded, because the fillet was the last
    // command to run.
    Choose(32983);
    EXPECT_EQ(Value(401), 401);
    EXPECT_EQ(g_started, (std::vector<Started>{{Modify, 104000, 104004}}));

    g_started.clear();
    // The last command is still the fillet, so a break variant is stored without starting
    // anything.
    Choose(32858); // Spezza 2 punti
    EXPECT_EQ(Value(402), 2);
    EXPECT_TRUE(g_started.empty());
    Choose(32859);
    EXPECT_EQ(g_started, (std::vector<Started>{{Modify, 105000, 105002}}));
    EXPECT_EQ(Update(32858).m_nCheck, 1);
}

TEST_F(ViewCommands, TemporaryModesChangeOnlyWhileACommandRuns) {
    // Sent straight to the view, with nullptr so that it is carried out.
    view->OnCmdMsg(33000, nullptr); // the drawing toolbar's buttons
    EXPECT_EQ(Value(252), 0) << "no job: nothing changes";
    g_stay = true;
    Choose(32940);
    ASSERT_FALSE(view->jobs.IsEmpty());
    struct Case {
        UINT id;
        int32_t code, before, after;
    };
    // Values before and after each command. 33002 turns 1 into 9 by adding bit 3 and 33003 turns 9
    // into 13 by adding bit 2, while 33010 replaces all the low bits with the top bit and a second
    // use clears that. In the other three values a choice replaces its partner, as 2 becomes 1
    // with 33011, or goes off when repeated, as 2 becomes 0 with 33012.
    const Case cases[] = {
        {33000, 252, 0, 1},       {33002, 252, 1, 9}, {33003, 252, 9, 13}, {33010, 252, 0x3FF, 1 << 31},
        {33010, 252, 1 << 31, 0}, {33012, 254, 0, 2}, {33012, 254, 2, 0},  {33011, 254, 2, 1},
        {33013, 253, 1, 0},       {33014, 253, 1, 2}, {33015, 255, 0, 1},  {33016, 255, 1, 2},
    };
    for (const Case& c : cases) {
        // Each row sets its own starting value, so it does not rely on the row before.
        SetValue(c.code, c.before);
        view->OnCmdMsg(c.id, nullptr);
        EXPECT_EQ(Value(c.code), c.after) << c.id << " from " << c.before;
        // Where the command has a snap bit, the check mark must equal that bit of the new value.
        // The others come in pairs, the odd id marked by 1 and the even id by 2: 33012 is checked
        // at 2 and unchecked at 0.
        EXPECT_EQ(Update(c.id).m_nCheck, TemporarySnapBit(c.id) >= 0
                                             ? (c.after >> TemporarySnapBit(c.id) & 1)
                                             : ((c.after & (c.id % 2 == 1 ? 1 : 2)) != 0 ? 1 : 0))
            << c.id;
    }
    // The end of the command clears them.
    g_stay = false;
    // The last rows left 253, 254 and 255 nonzero, so the zeros expected below can only come from
    // the end of the command.
    view->editJob.End();
    for (int32_t code : {252, 253, 254, 255})
        EXPECT_EQ(Value(code), 0) << code;
}

TEST_F(ViewCommands, CopyOrMoveAndReselectionGoToTheRunningCommand) {
    Choose(33038);
    EXPECT_EQ(Value(72), 1);
    EXPECT_EQ(frame->m_nSubCommandId, 1087);
    EXPECT_EQ(Update(33038).m_nCheck, 1);
    Choose(33039);
    EXPECT_EQ(Value(72), 0);
    EXPECT_EQ(frame->m_nSubCommandId, 1086);
    EXPECT_EQ(Update(33039).m_nCheck, 1);

    EXPECT_FALSE(Update(32962).m_bEnabled) << "no command runs";
    // The modify command has to stay running, otherwise there is nothing to reselect for.
    g_stay = true;
    Choose(32880);
    EXPECT_TRUE(Update(32962).m_bEnabled);
    g_events.clear();
    Choose(32962);
    EXPECT_EQ(g_events, std::vector<int32_t>{kJobEventReselect});
    // Plain reselection passes 1; reselection by layer, tested next, passes 2 and adds the layer.
    EXPECT_EQ(view->editJob.eventRecord.param, 1);
    // With a zoom on top the reselection waits.
    Choose(32819);
    EXPECT_FALSE(Update(32962).m_bEnabled);
}

TEST_F(ViewCommands, ReselectionByLayerHandsTheChosenLayerToTheRunningCommand) {
    // The table begins at kLayerMin, so layer 3 sits at index 3 - kLayerMin. It is marked as
    // defined so that the dialog has it to offer.
    LayerTable(*frame->m_pModule)[3 - kLayerMin].flags = kLayerDefined;
    g_stay = true;
    Choose(32880);
    g_events.clear();
    // Has to be set up before Choose, which does not return until the dialog is closed.
    modalguard::WhenModal<CSelezionaPerLayer>([](CSelezionaPerLayer& dialog) {
        auto* combo = qobject_cast<QComboBox*>(dialog.GetDlgItem(1555));
        // The entry is found by the layer number it carries, not by its position in the list; a
        // missing layer would give -1 and leave nothing selected.
        combo->setCurrentIndex(combo->findData(3));
        dialogtest::ClickControl(dialog, IDOK);
    });
    Choose(32964);
    EXPECT_EQ(g_events, std::vector<int32_t>{kJobEventReselect});
    EXPECT_EQ(view->editJob.eventRecord.param, 2);
    EXPECT_EQ(view->editJob.eventRecord.subCommand, 3);
}

TEST_F(ViewCommands, TextOriginShowsTheViewsAnchorAndStoresTheChosenOneBesideARunningCommand) {
    EXPECT_EQ(apptest::MenuPath(run.frame().GetMenu(), kCmdTextOrigin),
              (QStringList{"F&ormato", "&Origine testo..."}));
    SetValue(kValueTextOrigin, 4);
    // Cleared after the value is stored, so a modified document later on is the dialog's doing.
    run.app().m_pCurrentDoc->SetModifiedFlag(FALSE);
    g_stay = true;
    Choose(32831);
    // Index from 0 to 8 of the checked button, or -1 when none is checked.
    const auto checkedRadio = [](CTSTLorgDlg& dialog) {
        for (int i = 0; i < 9; ++i)
            if (auto* radio = qobject_cast<QAbstractButton*>(dialog.GetDlgItem(IDC_ORIGIN_FIRST + i));
                radio && radio->isChecked())
                return i;
        return -1;
    };
    modalguard::WhenModal<CTSTLorgDlg>([&](CTSTLorgDlg& dialog) {
        EXPECT_EQ(checkedRadio(dialog), 3) << "the view counts its nine points from 1";
        // The ninth button has index 8 and is stored as 9.
        dialogtest::ClickControl(dialog, IDC_ORIGIN_FIRST + 8);
        dialogtest::ClickControl(dialog, IDOK);
    });
    Choose(kCmdTextOrigin);
    EXPECT_EQ(Value(kValueTextOrigin), 9);
    EXPECT_TRUE(run.app().m_pCurrentDoc->IsModified());
    EXPECT_TRUE(view->jobs.Contains(&view->editJob)) << "the line command goes on";

    modalguard::WhenModal<CTSTLorgDlg>([&](CTSTLorgDlg& dialog) {
        EXPECT_EQ(checkedRadio(dialog), 8);
        // Another point is picked but the dialog is cancelled, so the stored 9 must survive.
        dialogtest::ClickControl(dialog, IDC_ORIGIN_FIRST);
        dialogtest::ClickControl(dialog, IDCANCEL);
    });
    Choose(kCmdTextOrigin);
    EXPECT_EQ(Value(kValueTextOrigin), 9);
}

TEST_F(ViewCommands, DisplayOrderStartsOrderOrAttributesAndRemembersTheChoice) {
    const auto answer = [](int32_t entry, int32_t order, int32_t operation, int32_t attributes) {
        // The timer fires inside the dialog's own event loop, once it is the active modal widget.
        // The arguments are captured by value because answer has returned by then.
        QTimer::singleShot(0, [=] {
            auto* dialog = dynamic_cast<COrdineVisualizzazioneDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            dialog->m_nEntry = entry, dialog->m_nOrder = order, dialog->m_nOperation = operation;
            dialog->m_nAttributes = attributes;
            dialog->EndDialog(IDOK);
        });
    };
    answer(0, 3, 0, 0);
    Choose(32959);
    answer(1, 3, 1, 5);
    Choose(32959);
    answer(1, 3, 0, 5);
    Choose(32959);
    // Entry 0 with order 3 starts 111104 and carries no attributes. Entry 1 starts 111200, with
    // 111201 for operation 1 and 111202 for operation 0, and passes the attributes 5 as the extra
    // value.
    EXPECT_EQ(g_started,
              (std::vector<Started>{
                  {Modify, 111100, 111104}, {Modify, 111200, 111201, 5}, {Modify, 111200, 111202, 5}}));
    // The next opening shows the last choice.
    QTimer::singleShot(0, [] {
        auto* dialog = dynamic_cast<COrdineVisualizzazioneDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->m_nEntry, 1);
        EXPECT_EQ(dialog->m_nAttributes, 5);
        dialog->EndDialog(IDCANCEL);
    });
    // Emptied so that the cancelled dialog can be seen to start nothing.
    g_started.clear();
    Choose(32959);
    EXPECT_TRUE(g_started.empty());
}

} // namespace

} // namespace view_commands_test
