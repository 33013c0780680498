// A PXR that links with the CAD program at its start, asks it to show the drawings of its command
// file and then runs until it is ended: a test can close or kill it and watch the CAD program.
//
//   pxr_link_probe <CAD program>   prints "linked <pid of the CAD program>" or "unlinked"
#include <QApplication>
#include <QTimer>
#include <cstdio>

#include "analysis/app/application.h"

int main(int argc, char** argv) {
    // The CAD program's path is the probe's own argument, not a document for PXR to open.
    const QString cadProgram = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    int qtArgc = 1;
    QApplication qt(qtArgc, argv);
    pxr::app::CPXRApp app;
    app.m_cadLink.m_strProgram = cadProgram;
    if (!app.InitInstance()) return 2;
    const platform::RemoteWindow cad = app.m_cadLink.m_hWnd;
    if (cad) {
        app.m_cadLink.Post(4, 0);
        std::printf("linked %lld\n", static_cast<long long>(cad.pid));
    } else {
        std::printf("unlinked\n");
    }
    std::fflush(stdout);
    return QApplication::exec();
}
