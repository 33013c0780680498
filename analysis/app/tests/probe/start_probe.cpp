// PXR started as the user starts it, from the program folder it was copied into: every box of the
// start is written ("box [caption|text]") and answered, then the unit of lengths the new project
// shows ("units <symbol>"), and the program ends. A start that meets a fatal error ends with its box.
#include <QApplication>
#include <cstdio>
#include <string>

#include "analysis/app/application.h"
#include "analysis/app/main_frame.h"
#include "analysis/app/tests/probe/probe_boxes.h"
#include "analysis/app/units_menu.h"

int main(int argc, char** argv) {
    QApplication qt(argc, argv);
    pxrprobe::AnswerEveryBox(qt, [](const QMessageBox& box) {
        return QStringLiteral("box [%1|%2]").arg(box.windowTitle(), box.text());
    });

    pxr::app::CPXRApp app;
    // The probe runs without the CAD program: there is nothing to start for the drawings.
    app.m_cadLink.m_strProgram = QStringLiteral("/nonexistent/Torvelimax");
    if (!app.InitInstance()) {
        std::printf("no window\n");
        return 3;
    }
    double factor = 0;
    std::string symbol;
    std::string format;
    pxr::app::DOCColumnUnit(1100, factor, symbol, format);
    std::printf("units %s\n", QString::fromLatin1(symbol.c_str()).toUtf8().constData());
    std::fflush(stdout);
    pxr::app::CDOCMainFrame* frame = app.MainFrame();
    const int code = app.ExitInstance();
    delete frame;
    return code;
}
