#include <QTest>
#include <gtest/gtest.h>

#include "cad/app/cad_app.h"
#include "cad/app/module_frame.h"
#include "cad/app/plugin_host.h"
#include "cad/app/tests/app_test_support.h"
#include "cad/app/tests/drawing_window_support.h"
#include "cad/engine/database/engine_values.h"
#include "cad/engine/database/view_record.h"
#include "cad/views/cad_view.h"

namespace status_bar_test {

namespace {

using apptest::PaneIds;
using apptest::RunningApp;

void SetCtrl(int32_t down) {
    StoreValuePRO(&down, 71);
}

int32_t ModuleValue(CCADFrame* frame, int32_t code) {
    int32_t value = 0;
    LoadValueGRC(*frame->m_pModule, &value, code);
    return value;
}

void Click(CCADStatusBar& bar, UINT pane, Qt::MouseButton button = Qt::LeftButton) {
    const int index = bar.CommandToIndex(pane);
    ASSERT_GE(index, 0) << pane;
    QTest::mouseClick(&bar, button, {}, bar.GetItemRect(index).center());
}

TEST(StatusBar, ThePaneSetFollowsTheLastCommandsKindAndTheCtrlKey) {
    RunningApp run;
    ASSERT_TRUE(run.started());
    const std::vector<UINT> modes = {kPaneMessage, kPaneGrid, kPaneSnap, kPaneOrtho,
                                     kPaneCx,      kPaneSx,   kPaneZx,   kPaneOM};
    CCADFrame* frame = run.OpenModule("Pianta");
    struct Case {
        int32_t command, first, last;
        std::vector<UINT> leading; // command panes before the mode panes
    } cases[] = {
        {32831, 32831, 32831, {kPaneCommand}},
        {32844, 32843, 32846, {kPaneCommand, kPaneSubCommand}},
        {32840, 32839, 32841, {kPaneCommand, kPaneSubCommand, kPaneValues}},
    };
    EXPECT_EQ(PaneIds(run.statusBar()), modes);
    for (const Case& c : cases) {
        frame->AddRecentCommand(c.command, c.first, c.last);
        run.Idle();
        std::vector<UINT> expected = c.leading;
        expected.insert(expected.end(), modes.begin(), modes.end());
        EXPECT_EQ(PaneIds(run.statusBar()), expected) << c.command;
    }
    // Ctrl held: the engine's fields (none here), the message pane and six mode panes.
    SetCtrl(1);
    run.Idle();
    EXPECT_EQ(PaneIds(run.statusBar()), std::vector<UINT>(modes.begin(), modes.end() - 1));
    SetCtrl(0);
    run.Idle();
    EXPECT_EQ(PaneIds(run.statusBar()).size(), 11u);
}

TEST(StatusBar, ClicksSwitchTheModulesModesAndRedrawWhereTheDrawingChanges) {
    RunningApp run;
    ASSERT_TRUE(run.started());
    CCADFrame* frame = run.OpenModule("Pianta");
    int redraws = 0;
    // The drawing view carries out "Ridisegna" for the active module window.
    frame->GetDrawingView()->MapCommand(32828, [&] { ++redraws; });
    CCADStatusBar& bar = run.statusBar();
    int32_t cx = 2;
    StoreValueGRC(*frame->m_pModule, &cx, 51);
    Click(bar, kPaneCx);
    EXPECT_EQ(ModuleValue(frame, 51), 0);
    EXPECT_EQ(redraws, 1);
    const int32_t snap = ModuleValue(frame, 43);
    Click(bar, kPaneSnap);
    EXPECT_EQ(ModuleValue(frame, 43), snap != 0 ? 0 : 1);
    EXPECT_EQ(redraws, 1);
    // A right click on the snap pane asks the active window's view for the snap settings.
    int settings = 0;
    frame->GetDrawingView()->MapCommand(33042, [&] { ++settings; });
    Click(bar, kPaneSnap, Qt::RightButton);
    EXPECT_EQ(settings, 1);
}

TEST(StatusBar, TextsFitTheirPanesAndTheMessageGoesToItsPane) {
    RunningApp run;
    ASSERT_TRUE(run.started());
    run.OpenModule("Pianta");
    CCADStatusBar& bar = run.statusBar();
    bar.SendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>("Selezionare il centro"));
    EXPECT_EQ(bar.GetPaneText(bar.CommandToIndex(kPaneMessage)), QString("Selezionare il centro"));
    const char* wide = "un testo molto più lungo del pannello";
    bar.SendMessage(WM_CAD_STATUSTEXT, kPaneGrid, reinterpret_cast<LPARAM>(wide));
    UINT id = 0, style = 0;
    int width = 0;
    bar.GetPaneInfo(bar.CommandToIndex(kPaneGrid), id, style, width);
    EXPECT_EQ(width, bar.TextWidth(QString::fromUtf8(wide)));
    // Without a module window: two panes, and a click changes nothing.
    run.frame().SendMessage(WM_CAD_NOTIFY, 31, 0);
    run.Idle();
    EXPECT_EQ(PaneIds(bar).size(), 2u);
    Click(bar, kPaneProgram);
}

} // namespace

namespace {

TEST(StatusBar, EngineFieldsShowInTheirOwnPanesAndUnknownOnesByCode) {
    struct Case {
        int32_t code;
        UINT pane;
    } cases[] = {{101, 34100},
                 {111, 34105},
                 {223, 34120},
                 {201, 34121},
                 {501, 34108},
                 {509, 34116},
                 {510, kPaneUnknownField},
                 {0, kPaneUnknownField}};
    for (const Case& c : cases)
        EXPECT_EQ(CCADStatusBar::FieldPane(c.code), c.pane) << c.code;
}

} // namespace

namespace {

// The prompt of the running command's step, as the user reads it in the message pane.
class StatusBarPrompts : public apptest::DrawingWindow {};

TEST_F(StatusBarPrompts, TheMessagePaneShowsThePromptOfEveryStep) {
    AddLine(0.02, 0.02, 0.08, 0.02);
    struct Step {
        double x, y;
        Qt::MouseButton button;
        const char* prompt; // shown afterwards
    };
    struct Case {
        UINT command;
        const char* first;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {32831, // Inserisci > Linea
         "Punto primo estremo",
         {{0.02, 0.07, Qt::LeftButton, "Punto secondo estremo"}, {0.06, 0.07, Qt::RightButton, "Pronto"}}},
        {32940, // Modifica > Trasla
         "Seleziona gli oggetti",
         {{0.05, 0.02, Qt::LeftButton, "Seleziona gli oggetti"},
          {0.10, 0.08, Qt::RightButton, "Punto di partenza"},
          {0.05, 0.02, Qt::LeftButton, "Punto di arrivo"},
          {0.05, 0.05, Qt::LeftButton, "Pronto"}}},
        {32944, // Modifica > Offset, on the moved line
         "Seleziona un oggetto",
         {{0.05, 0.05, Qt::LeftButton, "Posizione"},
          {0.05, 0.08, Qt::LeftButton, "Distanza"},
          {0.05, 0.08, Qt::RightButton, "Pronto"}}},
        {32880, // Modifica > Cancella
         "Seleziona gli oggetti",
         {{0.10, 0.08, Qt::RightButton, "Pronto"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        Choose(c.command);
        ASSERT_TRUE(Running());
        EXPECT_EQ(MessagePane(), QString::fromUtf8(c.first));
        for (const Step& step : c.steps) {
            ClickAt(step.x, step.y, step.button);
            EXPECT_EQ(MessagePane(), QString::fromUtf8(step.prompt)) << step.x << " " << step.y;
        }
        EXPECT_FALSE(Running());
    }
}

// The command pane names the command that runs, also one that does not join the recent
// commands (Copia), and the last recorded one again when it ends.
TEST_F(StatusBarPrompts, TheCommandPaneNamesTheRunningCommand) {
    AddLine(0.02, 0.02, 0.08, 0.02);
    CCADStatusBar& bar = run.statusBar();
    const auto pane = [&](UINT id) {
        run.Idle();
        const int index = bar.CommandToIndex(id);
        return index >= 0 ? bar.GetPaneText(index) : QStringLiteral("<none>");
    };
    Choose(32905); // Inserisci > Arco > Centro, Inizio, Fine
    ASSERT_TRUE(Running());
    EXPECT_EQ(pane(kPaneCommand), QStringLiteral("Arco"));
    QTest::keyClick(view, Qt::Key_Escape);
    ASSERT_FALSE(Running());
    // The measuring tools end with a right click, the others with Esc; only Cancella joins the
    // recent commands, so after the others the pane names the last one again.
    struct Case {
        UINT command;
        const char* name;
        bool measuring;
    } cases[] = {{57634, "Copia", false},    {57635, "Taglia", false},   {32880, "Cancella", false},
                 {32889, "Posizione", true}, {32890, "Distanza", true}, {32891, "Area", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString last = pane(kPaneCommand);
        Choose(c.command);
        ASSERT_TRUE(Running());
        EXPECT_EQ(pane(kPaneCommand), QString::fromUtf8(c.name));
        const QString variant = pane(kPaneSubCommand);
        EXPECT_TRUE(variant == QStringLiteral("<none>") || variant.isEmpty()) << "a command without variants";
        if (c.measuring)
            ClickAt(0.05, 0.05, Qt::RightButton);
        else
            QTest::keyClick(view, Qt::Key_Escape);
        ASSERT_FALSE(Running());
        const bool recorded = c.command == 32880;
        EXPECT_EQ(pane(kPaneCommand), recorded ? QString::fromUtf8(c.name) : last);
    }
    // File > Esporta > DXF, while it waits for the objects to export.
    int32_t dxf = -1;
    for (int32_t i = 0; i < CADApp()->m_aPlugins.GetSize(); ++i)
        if (CADApp()->m_aPlugins.GetAt(i)->m_strName == "DXF") dxf = i;
    ASSERT_GE(dxf, 0) << "Torvelimax_DXF is not beside the program";
    // Its item joins the menu when File > Esporta opens.
    apptest::OpenMenuItem(run.frame().GetMenu(), 32958); // File > Esporta > Metafile
    QAction* item = apptest::OpenMenuItem(run.frame().GetMenu(), kCmdPluginExportFirst + static_cast<UINT>(dxf));
    ASSERT_NE(item, nullptr);
    item->trigger();
    run.Idle();
    ASSERT_TRUE(Running());
    EXPECT_EQ(pane(kPaneCommand), QStringLiteral("Esporta"));
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_FALSE(Running());
}

TEST_F(StatusBarPrompts, HoldingCtrlWhileObjectsAreSelectedOffersToDeselect) {
    Choose(32880); // Modifica > Cancella
    EXPECT_EQ(MessagePane(), "Seleziona gli oggetti");
    QTest::keyPress(view, Qt::Key_Control);
    run.Idle();
    EXPECT_EQ(MessagePane(), "Deseleziona gli oggetti");
    QTest::keyRelease(view, Qt::Key_Control);
    run.Idle();
    EXPECT_EQ(MessagePane(), "Seleziona gli oggetti");
    QTest::keyClick(view, Qt::Key_Escape);
    run.Idle();
    EXPECT_FALSE(Running());
    EXPECT_EQ(MessagePane(), "Pronto");
}

} // namespace

} // namespace status_bar_test
