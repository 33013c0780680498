#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "analysis/app/progress_dialog.h"
#include "analysis/engine/calc/analysis_commands.h"
#include "analysis/engine/calc/tests/section_fixture.h"
#include "analysis/engine/store/command_dispatch.h"
#include "analysis/services/progress_callback.h"
#include "app_fixture.h"

namespace {

using pxrtest::PxrAppTest;

void MaskConfirmed(int32_t& ok) {
    ok = 1;
}
void GroupClean(const int32_t&, int32_t& errors) {
    errors = 0;
}

// What the user saw of the progress window while a calculation ran.
struct Seen {
    QStringList titles;
    bool cancelButton = false;
    int32_t steps = 0;
};
Seen g_seen;

void WatchProgress(const char* text, int32_t& position, int32_t& code, int32_t& cancel) {
    DOCProgress(text, position, code, cancel);
    CDOCProgressDlg* window = pxr::shell::ProgressWindow();
    if ((code == 0 || code == 1) && window && window->isVisible()) {
        g_seen.titles << window->windowTitle();
        for (QWidget* child : window->findChildren<QWidget*>())
            if (child->isVisible() && child->property("text").toString() == QStringLiteral("Annulla"))
                g_seen.cancelButton = true;
    }
    if (code == 2) ++g_seen.steps;
}

QAction* AnalysisItem(QMainWindow* frame, const QString& text) {
    QMenu* analysis = frame->menuBar()->actions().at(3)->menu();
    emit analysis->aboutToShow();
    for (QAction* action : analysis->actions()) {
        if (QMenu* sub = action->menu()) {
            emit sub->aboutToShow();
            for (QAction* item : sub->actions())
                if (item->text().remove(QLatin1Char('&')) == text) return item;
        }
        if (action->text().remove(QLatin1Char('&')) == text) return action;
    }
    return nullptr;
}

TEST_F(PxrAppTest, TheUserMeshesAndHeatsTheSectionFromTheAnalysisMenu) {
    Start();
    const AnalysisInputRoutines previous =
        SetAnalysisInputRoutines({&MaskConfirmed, &MaskConfirmed, &GroupClean});
    const pxr::shell::ProgressHook shown = pxr::shell::SetProgressHook(&WatchProgress);
    g_seen = {};
    calctest::PutSection(1, 1, calctest::Rectangle(0, 0, 0.02, 0.02));
    calctest::PutBoundary({101, 101, 101, 101});
    calctest::SetFrame(-0.005, -0.005, 0.005, 6, 6);
    InitPTFro();
    DOC().fireCurve = 1;
    DOC().exposureTime = 120.0;

    QAction* thermal = AnalysisItem(frame, "Analisi termica");
    ASSERT_NE(thermal, nullptr);
    EXPECT_FALSE(thermal->isEnabled()) << "no mesh yet";
    QAction* mesh = AnalysisItem(frame, "Definizione Mesh");
    ASSERT_NE(mesh, nullptr);
    mesh->trigger();
    EXPECT_EQ(DOC().analysisBits, kAnalysisMesh);

    thermal = AnalysisItem(frame, "Analisi termica");
    ASSERT_TRUE(thermal->isEnabled());
    thermal->trigger();
    EXPECT_EQ(DOC().analysisBits, kAnalysisMesh | kAnalysisThermal);

    EXPECT_EQ(g_seen.titles, (QStringList{"Mesh", "Analisi termica"}));
    EXPECT_TRUE(g_seen.cancelButton);
    EXPECT_GT(g_seen.steps, 99);
    EXPECT_EQ(pxr::shell::ProgressWindow(), nullptr) << "the window closes at the end";
    EXPECT_TRUE(boxes.empty());
    pxr::shell::SetProgressHook(shown);
    SetAnalysisInputRoutines(previous);
}

} // namespace
