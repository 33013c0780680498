// A test driver of the CAD program: the real application object and start-up, run in a process
// of its own so that tests can meet it as another program (a second user of a document, a
// program that ends abnormally). It prints the texts of its message boxes instead of showing
// them, and one line for each step that a test waits for.
//
//   open <path>        start, open the document, print "OPENED <path>" or "OPENED -", end
//   autosave [<path>]  start, open the document (a new one without a path), add a drawing
//                      module "Salvato", let the autosave write the temporary copy, print
//                      "AUTOSAVED <copy>" and keep running until killed
#include <QApplication>
#include <QTimer>
#include <cstdio>

#include "cad/app/cad_app.h"
#include "cad/app/cad_doc.h"
#include "cad/engine/database/module_store.h"
#include "cad/services/fatal_exit.h"
#include "platform/core/message_box.h"

CCADApp theApp;

namespace {

int32_t PrintMessage(const platform::MessageBoxRequest& request) {
    std::printf("MESSAGE %.*s\n", static_cast<int>(request.text.size()), request.text.data());
    std::fflush(stdout);
    return platform::kMessageOk;
}

void Print(const char* step, const QString& text) {
    std::printf("%s %s\n", step, text.toUtf8().constData());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    InstallCADFatalErrorExit();
    platform::SetMessageBoxHandler(&PrintMessage);
    // The program itself sees a command line without arguments: the steps are the driver's.
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const QString path = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    int programArgc = 1;
    QApplication application(programArgc, argv);
    if (!theApp.InitInstance()) return 3;

    if (mode == QStringLiteral("open")) {
        CDocument* document = theApp.OpenDocumentFile(path);
        Print("OPENED", document && !document->GetPathName().isEmpty() ? document->GetPathName() : QStringLiteral("-"));
        return theApp.ExitInstance();
    }
    if (mode != QStringLiteral("autosave")) return 2;
    if (!path.isEmpty() && !theApp.OpenDocumentFile(path)) return 4;
    CCADDoc* document = theApp.m_pCurrentDoc;
    if (!document || !theApp.EngineDocument()) return 5;
    RecordModulo* module = nullptr;
    InsertNewModulo(*theApp.EngineDocument(), module, 10101, u"Salvato");
    document->SetModifiedFlag(TRUE);
    theApp.m_bAutoSave = TRUE;
    theApp.m_nAutoSaveTime = 0;
    // The main window's own timer saves; this only watches for the copy to be complete.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [document, &watch] {
        if (document->m_bChangedSinceAutoSave || !IsReadableDocumentCopy(TempCopyPath)) return;
        watch.stop();
        Print("AUTOSAVED", TempCopyPath);
    });
    watch.start(100);
    return application.exec();
}
