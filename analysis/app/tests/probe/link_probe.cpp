// A PXR that links with the CAD program at its start, asks it to show the drawings of its command
// file and then runs until it is ended: a test can close or kill it and watch the CAD program.
//
//   pxr_link_probe <CAD program> [<project>]
//
// prints "window <shown> cad <pid of the CAD program started, 0: none>" once its window is made,
// then "linked <pid of the CAD program>" or "unlinked" once the link is settled and its boxes are
// answered; every box is written on one line ("box [text]") and answered with its default button.
// With PXR_PROBE_HOLD_START set, a start of the CAD program is held after the probe that found
// none: "probed" is printed, and the start goes on once a line comes on the standard input (or the
// input closes).
#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <iostream>
#include <string>

#include "analysis/app/application.h"
#include "analysis/app/main_frame.h"
#include "analysis/app/tests/probe/probe_boxes.h"

int main(int argc, char** argv) {
    // The CAD program's path is the probe's own argument, not a document for PXR to open.
    const QString cadProgram = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    char* qtArgv[] = {argv[0], argc > 2 ? argv[2] : nullptr, nullptr};
    int qtArgc = argc > 2 ? 2 : 1;
    QApplication qt(qtArgc, qtArgv);
    pxrprobe::AnswerEveryBox(qt, [](const QMessageBox& box) {
        // One line a box: its line ends are written as "\n".
        return QStringLiteral("box [%1]").arg(box.text().replace(QLatin1Char('\n'), QStringLiteral("\\n")));
    });

    pxr::app::CPXRApp app;
    app.m_cadLink.m_strProgram = cadProgram;
    if (qEnvironmentVariableIsSet("PXR_PROBE_HOLD_START"))
        app.m_cadLink.beforeStart = [] {
            std::printf("probed\n");
            std::fflush(stdout);
            std::string line;
            std::getline(std::cin, line);
        };
    if (!app.InitInstance()) return 2;
    pxr::app::CDOCMainFrame* frame = app.MainFrame();
    std::printf("window %d cad %lld\n", frame && frame->isVisible() ? 1 : 0,
                static_cast<long long>(app.m_cadLink.m_nStartedPid));
    std::fflush(stdout);
    auto* settled = new QTimer(&qt);
    QObject::connect(settled, &QTimer::timeout, [&app, settled] {
        // A failed start is told in a box, whose own event loop runs this timer too: the link is
        // settled once that box has been answered, so that its line comes first.
        if (app.m_cadLink.Starting() || QApplication::activeModalWidget()) return;
        settled->stop();
        const platform::RemoteWindow cad = app.m_cadLink.m_hWnd;
        if (cad) {
            app.m_cadLink.Post(4, 0);
            std::printf("linked %lld\n", static_cast<long long>(cad.pid));
        } else {
            std::printf("unlinked\n");
        }
        std::fflush(stdout);
    });
    settled->start(20);
    return QApplication::exec();
}
