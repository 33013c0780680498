/*
 * Checks how a module frame follows the command in use: AddRecentCommand keeps the list of recent
 * commands, and the option tables give each command its variants, values command and undo text.
 * Notifications from the engine then choose the texts of the status bar panes, which are read
 * after idle processing. The last tests repeat commands and open the right-click menus through
 * frame messages, and look for the same variants in the module's menu bar.
 */
#include <QAction>
#include <QMenu>
#include <gtest/gtest.h>

#include "cad/app/command_options.h"
#include "cad/app/tests/app_test_support.h"
#include "cad/engine/database/view_record.h"
#include "cad/views/cad_view.h"

namespace command_panes_test {

namespace {

using apptest::RunningApp;

// Only the first m_nRecent entries of m_aRecent count, oldest first, so the copy stops there.
std::vector<int32_t> Recent(const CCADFrame& frame) {
    return std::vector<int32_t>(frame.m_aRecent.begin(), frame.m_aRecent.begin() + frame.m_nRecent);
}

// The texts of the last pop-up the frame opened; no item is chosen.
QStringList g_shown;
QAction* RecordPopup(QMenu* popup, const QPoint&) {
    // Cleared on each call, so a test sees one pop-up and not the sum of those opened before.
    g_shown.clear();
    for (QAction* action : popup->actions())
        g_shown << (action->isSeparator() ? QString("-") : action->text());
    return nullptr;
}

TEST(RecentCommands, ACommandReplacesItsGroupAndTheOldestOfTenDropsOut) {
    // first and last bound the group of the command, both included: 32844 lies in 32843 to 32846,
    // so it takes the place of 32843 instead of adding an entry.
    struct Step {
        int32_t command, first, last;
    };
    struct Case {
        std::vector<Step> steps;
        std::vector<int32_t> recent;
    } cases[] = {
        {{{32843, 32843, 32846}, {32844, 32843, 32846}}, {32844}},
        {{{32843, 32843, 32846}, {32831, 32831, 32831}, {32845, 32843, 32846}}, {32831, 32845}},
        {{{1, 1, 1},
          {2, 2, 2},
          {3, 3, 3},
          {4, 4, 4},
          {5, 5, 5},
          {6, 6, 6},
          {7, 7, 7},
          {8, 8, 8},
          {9, 9, 9},
          {10, 10, 10},
          {11, 11, 11}},
         {2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
    };
    for (const Case& c : cases) {
        CMDSFrame frame;
        // Starts at a value other than zero, so the check below proves that adding a command
        // resets it.
        frame.m_nUndoCommand = 99;
        for (const Step& step : c.steps)
            frame.AddRecentCommand(step.command, step.first, step.last);
        EXPECT_EQ(Recent(frame), c.recent);
        EXPECT_EQ(frame.m_nUndoCommand, 0);
    }
}

TEST(CommandOptions, EveryMemberOfAGroupGivesTheGroupsVariantsAndValuesCommand) {
    struct Case {
        int32_t command;
        int32_t entries;
        int32_t values;
        int32_t undo;
        int32_t kind;
    } cases[] = {
        {32840, 3, 32842, 3009, 4}, {32844, 4, 0, 3010, 3},
        {33039, 2, 33040, 0, 3},    {32942, 2, 33040, 3047, 3},
        {32979, 4, 32856, 3025, 4}, {32877, 2, 0, 0, 2},
        {32831, 0, 0, 3006, 2},     {32825, 0, 0, 3057, 3},
        {32991, 0, 0, 3082, 3},     {0, 0, 0, 0, 1},
    };
    for (const Case& c : cases) {
        const CommandOptionTable* table = CommandOptions(c.command);
        // A null table is read as no variants and no values command, so commands outside any group
        // fit the same rows.
        EXPECT_EQ(table ? table->count : 0, c.entries) << c.command;
        EXPECT_EQ(table ? table->valuesCommand : 0, c.values) << c.command;
        EXPECT_EQ(UndoDescriptionId(c.command), c.undo) << c.command;
        EXPECT_EQ(LastCommandKind(c.command), c.kind) << c.command;
    }
}

TEST(CommandPanes, PanesNameTheGroupTheChosenVariantAndTheNumberOfSides) {
    RunningApp run;
    ASSERT_TRUE(run.started());
    CCADFrame* frame = run.OpenModule("Pianta");
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->MenuTextOf(32840), QString("Pol&igono"));
    EXPECT_EQ(frame->MenuTextOf(32831), QString("&Linea"));
    EXPECT_EQ(frame->MenuTextOf(12345), QString());
    frame->AddRecentCommand(32840, 32839, 32841);
    int32_t sides = 6;
    // The number of sides has to be in the module before the notification, since the values pane
    // shows it as " 6 lati ".
    StoreValueGRC(*frame->m_pModule, &sides, 400);
    // The engine reports option 2 of the polygon: the circumscribed variant.
    CADCommandRecord record{0, 202000, 2};
    // The record travels as a pointer and the handler writes to it: option goes in as 2 and comes
    // back as 202402.
    run.frame().SendMessage(WM_CAD_NOTIFY, 15, reinterpret_cast<LPARAM>(&record));
    EXPECT_EQ(record.option, 202402);
    run.Idle();
    CCADStatusBar& bar = run.statusBar();
    // Pane texts are looked up by position, so CommandToIndex turns each pane id into its index
    // first.
    ASSERT_EQ(bar.GetItemID(0), kPaneCommand);
    EXPECT_EQ(bar.GetPaneText(bar.CommandToIndex(kPaneCommand)), QString("Poligono"));
    EXPECT_EQ(bar.GetPaneText(bar.CommandToIndex(kPaneSubCommand)), QString("Circoscritto"));
    EXPECT_EQ(bar.GetPaneText(bar.CommandToIndex(kPaneValues)), QString(" 6 lati "));
    // Later idle times show the prompt in the message pane and leave the command panes alone.
    run.Idle();
    run.Idle();
    EXPECT_EQ(bar.GetPaneText(bar.CommandToIndex(kPaneCommand)), QString("Poligono"));
    EXPECT_EQ(bar.GetPaneText(bar.CommandToIndex(kPaneMessage)), QString("Pronto"));
    // A copy-or-move command without an option names the view's copy mode.
    frame->AddRecentCommand(32941, 32940, 32944);
    // With option 0 in the record the variant comes from this stored value instead: copy mode 1
    // gives the sub-command text 1087.
    int32_t copy = 1;
    StoreValueGRC(*frame->m_pModule, &copy, 72);
    CADCommandRecord rotate{0, 101002, 0};
    frame->SendMessage(WM_CAD_NOTIFY, 15, reinterpret_cast<LPARAM>(&rotate));
    EXPECT_EQ(frame->m_nSubCommandId, 1087);
}

TEST(CommandPanes, RepeatingAfterADxfImportRepeatsTheCommandBeforeIt) {
    RunningApp run;
    ASSERT_TRUE(run.started());
    CCADFrame* frame = run.OpenModule("Pianta");
    std::vector<UINT> ran;
    // Both commands get a handler that records its id, so running the import again would show up
    // in the list. The id is captured by value because it changes with each turn of the loop.
    for (UINT id : {32831u, 32956u})
        frame->GetDrawingView()->MapCommand(id, [&ran, id] { ran.push_back(id); });
    frame->AddRecentCommand(32831, 32831, 32831);
    frame->AddRecentCommand(32956, 32956, 32956);
    run.frame().SendMessage(WM_CAD_FRAMECOMMAND, 1, 0);
    EXPECT_EQ(ran, std::vector<UINT>{32831});
    // The values command of the last command.
    frame->AddRecentCommand(32979, 32979, 32983);
    frame->GetDrawingView()->MapCommand(32856, [&ran] { ran.push_back(32856); });
    run.frame().SendMessage(WM_CAD_FRAMECOMMAND, 4, 0);
    EXPECT_EQ(ran.back(), 32856u);
}

TEST(CommandPanes, RightClickMenusListRecentCommandsNewestFirstAndTheQueries) {
    RunningApp run;
    ASSERT_TRUE(run.started());
    CCADFrame* frame = run.OpenModule("Pianta");
    // The runner is shared by the whole program. While RecordPopup stands in for it, a pop-up
    // returns at once instead of waiting for a choice; the null at the end of the test takes it
    // out again.
    SetPopupMenuRunner(&RecordPopup);
    const QPoint point(5, 5);
    // The point is passed by address, so it must live until SendMessage returns. The query menu is
    // asked for before any command is added, which shows that it doesn't depend on the recent
    // list.
    frame->SendMessage(WM_CAD_FRAMECOMMAND, 21, reinterpret_cast<LPARAM>(&point));
    EXPECT_EQ(g_shown, (QStringList{"Posizione", "Distanza", "Area"}));
    frame->AddRecentCommand(32831, 32831, 32831);
    frame->AddRecentCommand(32844, 32843, 32846);
    frame->SendMessage(WM_CAD_FRAMECOMMAND, 20, reinterpret_cast<LPARAM>(&point));
    EXPECT_EQ(g_shown, (QStringList{"&Cerchio", "&Linea"}));
    // Request 3 lists the variants of the newest command only: 32844 is the last one added, so the
    // four ways to draw a circle appear and nothing of the line.
    frame->SendMessage(WM_CAD_FRAMECOMMAND, 3, reinterpret_cast<LPARAM>(&point));
    EXPECT_EQ(g_shown, (QStringList{"&Centro, Raggio", "&Diametro", "Per &3 punti", "&Tan, Tan, Raggio"}));
    SetPopupMenuRunner(nullptr);
}

TEST(CommandPanes, TheModuleMenuCarriesTheVariantsOfEveryGroup) {
    RunningApp run;
    ASSERT_TRUE(run.started());
    run.OpenModule("Pianta");
    // Submenus are found by position, so a menu inserted before one of these shifts the indexes
    // used here.
    const CMenu insert = run.frame().GetMenu().GetSubMenu(4);
    const CMenu polygon = insert.GetSubMenu(7);
    // The polygon has three variants in the option table; with 32840 at index 1 they fill 0 to 2,
    // and the values command closes the menu at index 4.
    ASSERT_EQ(polygon.GetMenuItemCount(), 5);
    EXPECT_EQ(polygon.GetMenuItemID(1), 32840u);
    EXPECT_EQ(polygon.GetMenuItemID(4), 32842u);
    const CMenu modify = run.frame().GetMenu().GetSubMenu(5);
    // The options submenu is taken as the last item of its menu, whatever the number of items
    // before it.
    const CMenu options = modify.GetSubMenu(modify.GetMenuItemCount() - 1);
    EXPECT_EQ(options.GetSubMenu(0).GetMenuItemID(3), 33040u);
    EXPECT_EQ(options.GetSubMenu(2).GetMenuItemCount(), 2);
}

} // namespace

} // namespace command_panes_test
