// A PXR whose save cannot be written: it opens the document named on its command line, is then
// allowed to write no file longer than a few bytes (as on a full disk), and saves as the user does
// (File > Salva). Every box is written to the standard output; the write error's box is left open,
// as by a person who has not read it yet, until whoever started the probe ends it.
#include <sys/resource.h>

#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <cstdio>

#include "analysis/app/application.h"
#include "analysis/app/document.h"
#include "analysis/app/main_frame.h"
#include "platform/ui/toolbar.h"

int main(int argc, char** argv) {
    QApplication qt(argc, argv);
    if (argc < 2) return 2;
    // Every box is read, and answered unless it is the write error's.
    auto* reader = new QTimer(&qt);
    QObject::connect(reader, &QTimer::timeout, [] {
        static QMessageBox* waiting = nullptr;
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || box == waiting) return;
        std::printf("box [%s]\n", box->text().toUtf8().constData());
        std::fflush(stdout);
        if (box->text().contains(QStringLiteral("Errore di scrittura")))
            waiting = box;
        else
            box->accept();
    });
    reader->start(20);
    pxr::app::CPXRApp app;
    // The probe runs without the CAD program: there is nothing to start for the drawings.
    app.m_cadLink.m_strProgram = QStringLiteral("/nonexistent/Torvelimax");
    if (!app.InitInstance()) return 2;
    if (!app.OpenDocumentFile(QString::fromLocal8Bit(argv[1]))) {
        std::printf("not opened\n");
        return 3;
    }
    // The program's own start-up has made a write past the limit fail with an error.
    const rlimit limit{16, 16};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 4;
    // The toolbar's save button, as the user clicks it.
    QTimer::singleShot(0, [&app] {
        if (QAction* save = app.MainFrame()->ToolBar()->ButtonOf(pxr::app::kSaveCommand)) save->trigger();
    });
    QApplication::exec();
    return 0;
}
