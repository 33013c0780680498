// A PXR that ends on a fatal engine error right after its start: the error box is read and
// answered as a person would, its caption and text written to the standard output, so that a
// test can watch the whole way out from another process.
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <cstdio>

#include "analysis/app/application.h"
#include "analysis/services/engine_callbacks.h"

int main(int argc, char** argv) {
    QApplication qt(argc, argv);
    pxr::app::CPXRApp app;
    // The probe runs without the CAD program: there is nothing to start for the drawings.
    app.m_cadLink.m_strProgram = QStringLiteral("/nonexistent/Torvelimax");
    if (!app.InitInstance()) return 2;
    std::printf("session %s\n", app.Session().Path().toUtf8().constData());
    std::fflush(stdout);
    auto* reader = new QTimer(&qt);
    QObject::connect(reader, &QTimer::timeout, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            std::printf("box [%s|%s]\n", box->windowTitle().toUtf8().constData(), box->text().toUtf8().constData());
            std::fflush(stdout);
            box->accept();
        }
    });
    reader->start(20);
    QTimer::singleShot(0, [] { DOCFatalError("SaveDOCument", 7); });
    QApplication::exec();
    return 0;
}
