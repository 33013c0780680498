// A test driver of the CAD program: the real application object and start-up, run in a process
// of its own so that tests can meet it as another program (a second user of a document, a
// program that ends abnormally). It prints the texts of its message boxes instead of showing
// them, and one line for each step that a test waits for.
//
//   open <path>        start, open the document, print "OPENED <path>" or "OPENED -", end
//   autosave [<path>]  start, open the document (a new one without a path), add a drawing
//                      module "Salvato", let the autosave write the temporary copy, print
//                      "AUTOSAVED <copy>" and keep running until killed
//   toolbars           start, open a drawing module, print one line per toolbar:
//                      "TOOLBAR <i> <shown> <floating> <side> <left> <top>" (side: the dock side's
//                      identifier, 0 when floating; left and top: screen coordinates when
//                      floating, main-window coordinates when docked), then end
//   folders            start, print "CWD <current folder>" and "PLUGINS <count loaded>", run a procedure's
//   run-program block
//                      (allowed by the user) that starts "/bin/sh" printing "RUNDIR <its working
//                      folder>", ask the new document's "Salva con nome" and print "SAVEAS
//                      <folder the file prompt starts in>" (the prompt is cancelled), then end
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QTimer>
#include <cstdio>

#include "cad/app/cad_app.h"
#include "cad/app/cad_doc.h"
#include "cad/app/file_dialog.h"
#include "cad/app/main_frame.h"
#include "cad/engine/database/document_record.h"
#include "cad/procedure/program_confirm.h"
#include "cad/procedure/tree/action_blocks.h"
#include "cad/procedure/tree/execution.h"
#include "cad/procedure/tree/procedure_callbacks.h"
#include "cad/views/cad_messages.h"
#include "cad/views/draw_toolbar.h"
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

// The file prompt: tells where it starts and is cancelled.
bool TellFolderAndCancel(const FileDialogRequest& request, FileDialogAnswer&) {
    Print("SAVEAS", request.folder);
    return false;
}

// The "folders" steps; the exit code of the driver.
int Folders() {
    Print("CWD", QDir::currentPath());
    Print("PLUGINS", QString::number(theApp.m_aPlugins.GetSize()));
    // A run-program block of a process module, run for data input as the user runs it; its
    // consent question is answered "allow".
    RecordModulo* module = nullptr;
    InsertNewModulo(*theApp.EngineDocument(), module, kModuloProcesso, u"Avvio");
    CCADPProcesso* root = module ? ProcessoTree(*module) : nullptr;
    if (!root) return 7;
    auto* block = static_cast<CCADPExecute*>(CreateNode(kNodoExecute, true).release());
    block->fileName = "/bin/sh";
    block->commandLine = "-c \"echo RUNDIR $(pwd -P)\"";
    block->runFlags = kExecuteAttendi;
    root->InsertChild(static_cast<int32_t>(root->children.size()) - 1, block);
    QTimer allow;
    QObject::connect(&allow, &QTimer::timeout, [] {
        if (auto* dialog = dynamic_cast<CProgramConfirmDlg*>(QApplication::activeModalWidget()))
            dialog->AllowButton()->click();
    });
    allow.start(20);
    RunRecord run;
    run.mode = kRunInputDati;
    run.drawContext = theApp.EngineDocument();
    run.module = module;
    const int32_t result = root->Execute(run);
    allow.stop();
    std::fflush(stdout);
    if (result != 0) return 8;
    SetFileDialogRunner(&TellFolderAndCancel);
    if (theApp.m_pCurrentDoc) theApp.m_pCurrentDoc->OnFileSaveAs();
    return 0;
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
    if (mode == QStringLiteral("toolbars")) {
        auto* frame = dynamic_cast<CMainFrame*>(theApp.m_pMainWnd);
        if (!frame) return 6;
        ModuleChoice choice;
        choice.name = QStringLiteral("Pianta");
        choice.kind = 10101;
        frame->OpenModuleFrame(choice);
        frame->SendMessage(WM_CAD_NOTIFY, 38, 0);
        QCoreApplication::processEvents();
        for (int i = 0; i < kToolbarCount; ++i) {
            CCADToolBar* bar = frame->ToolBar(i);
            const bool floating = bar->isFloating();
            const int32_t side = floating ? 0 : frame->ToolbarLayout(i).dock;
            const QPoint at = floating ? bar->frameGeometry().topLeft() : bar->geometry().topLeft();
            std::printf("TOOLBAR %d %d %d %d %d %d\n", i, bar->isVisible() ? 1 : 0, floating ? 1 : 0, side, at.x(),
                        at.y());
        }
        std::fflush(stdout);
        return theApp.ExitInstance();
    }
    if (mode == QStringLiteral("folders")) {
        const int code = Folders();
        theApp.ExitInstance();
        return code;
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
