// PXR started as the user starts it, with the file named on its command line, watched from the
// standard output: every box is written ("box [text]") and answered as by a person who reads it
// and clicks its default button, every message list too ("list [title] line | line ...", closed
// with its OK), then the window ("window <shown> <title>").
// PXR_PROBE_SAVE chooses what follows:
// - unset: the program ends;
// - "stop:N": File > Salva, stopped at step N of the save ("STEP N"), where it waits to be killed;
// - "limit:BYTES": no file longer than BYTES may be written (the user's limit on file sizes), then
//   File > Salva ("saved 1" or "saved 0"), and the program ends without asking;
// - "hold": the program says "holding" and keeps its project open until a line comes on its
//   standard input (or the input closes), then ends;
// - "save-hold": File > Salva first, then as "hold";
// - "saveas:PATH": File > Salva con nome, PATH chosen in the dialog, then the window's title
//   ("title <title>"), and the program ends without asking.
#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "analysis/app/application.h"
#include "analysis/app/document.h"
#include "analysis/app/main_frame.h"
#include "analysis/app/tests/probe/probe_boxes.h"
#include "analysis/app/text_dialogs.h"
#include "analysis/services/engine_callbacks.h"

namespace {

int g_stopStep = 0;

void StopAtStep(pxr::app::SaveStep step, const QString&) {
    if (static_cast<int>(step) != g_stopStep) return;
    std::printf("STEP %d\n", g_stopStep);
    std::fflush(stdout);
    for (;;)
        ::pause();
}

} // namespace

int main(int argc, char** argv) {
    QApplication qt(argc, argv);
    pxrprobe::AnswerEveryBox(qt, [](const QMessageBox& box) {
        // The probe's installation has no CAD program: the box that says so when the drawings of
        // an opened project are to be shown is not one of the document's.
        if (box.text().startsWith(QStringLiteral("ATTENZIONE! Impossibile avviare il CAD"))) return QString();
        return QStringLiteral("box [%1]").arg(box.text());
    });

    auto* lists = new QTimer(&qt);
    QObject::connect(lists, &QTimer::timeout, [] {
        auto* list = dynamic_cast<pxr::app::CErrorMessageDlg*>(QApplication::activeModalWidget());
        if (!list || !list->isVisible()) return;
        const QStringList lines = list->Editor()->toPlainText().split(QLatin1Char('\n'));
        std::printf("list [%s] %s\n", list->windowTitle().toUtf8().constData(),
                    lines.join(QStringLiteral(" | ")).toUtf8().constData());
        std::fflush(stdout);
        list->EndDialog(IDOK);
    });
    lists->start(20);

    pxr::app::CPXRApp app;
    // The probe runs without the CAD program: there is nothing to start for the drawings.
    app.m_cadLink.m_strProgram = QStringLiteral("/nonexistent/Torvelimax");
    if (!app.InitInstance()) {
        std::printf("no window\n");
        return 3;
    }
    pxr::app::CDOCMainFrame* frame = app.MainFrame();
    std::printf("window %d %s\n", frame && frame->isVisible() ? 1 : 0,
                frame ? frame->windowTitle().toUtf8().constData() : "-");
    std::fflush(stdout);

    const QString save = qEnvironmentVariable("PXR_PROBE_SAVE");
    if (save.startsWith(QStringLiteral("stop:"))) {
        g_stopStep = save.mid(5).toInt();
        pxr::app::SetSaveStepHook(&StopAtStep);
        frame->SendMessage(WM_COMMAND, MAKEWPARAM(pxr::app::kSaveCommand, 0), 0);
        std::printf("no step %d\n", g_stopStep);
        return 4;
    }
    if (save.startsWith(QStringLiteral("limit:"))) {
        const auto bytes = static_cast<rlim_t>(save.mid(6).toLongLong());
        const rlimit limit{bytes, bytes};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 5;
        frame->SendMessage(WM_COMMAND, MAKEWPARAM(pxr::app::kSaveCommand, 0), 0);
        std::printf("saved %d\n", app.Document() && !app.Document()->IsModified() ? 1 : 0);
        std::fflush(stdout);
    }
    if (save.startsWith(QStringLiteral("saveas:"))) {
        const std::string chosen = save.mid(7).toStdString();
        pxr::shell::SetFileDialogHook([chosen](const pxr::shell::FileDialogRequest&, std::string& path) {
            path = chosen;
            return true;
        });
        frame->SendMessage(WM_COMMAND, MAKEWPARAM(pxr::app::kSaveAsCommand, 0), 0);
        std::printf("title %s\n", frame->windowTitle().toUtf8().constData());
        std::fflush(stdout);
    }
    if (save == QStringLiteral("hold") || save == QStringLiteral("save-hold")) {
        if (save == QStringLiteral("save-hold"))
            frame->SendMessage(WM_COMMAND, MAKEWPARAM(pxr::app::kSaveCommand, 0), 0);
        std::printf("holding\n");
        std::fflush(stdout);
        std::string line;
        std::getline(std::cin, line);
    }
    const int code = app.ExitInstance();
    delete frame;
    return code;
}
