// A test driver of the CAD program: the real application object and start-up, run in a process
// of its own so that tests can meet it as another program (a second user of a document, a
// program that ends abnormally). It prints the texts of its message boxes instead of showing
// them, and one line for each step that a test waits for.
//
//   open <path>        start, open the document, print "OPENED <path>" or "OPENED -", then
//                      "LENGTH <1.5 m as the program shows it>" and "ANGLE <0.5 rad as shown>", end
//   autosave [<path>]  start, open the document (a new one without a path), add a drawing
//                      module "Salvato" with its undo stacks, let the autosave write the
//                      temporary copy, print "AUTOSAVED <copy>" and keep running until killed
//   autosave <path> fatal
//                      the same, then end on the engine's fatal error (its box, then exit 1)
//   toolbars           start, open a drawing module, print one line per toolbar:
//                      "TOOLBAR <i> <shown> <floating> <side> <left> <top>" (side: the dock side's
//                      identifier, 0 when floating; left and top: screen coordinates when
//                      floating, main-window coordinates when docked), then end
//   folders            start, print "CWD <current folder>" and "PLUGINS <count loaded>", run a
//                      procedure's run-program block (allowed by the user) that starts "/bin/sh"
//                      printing "RUNDIR <its working folder>", ask the new document's "Salva con nome" and
//                      print "SAVEAS <folder the file prompt starts in>" (the prompt is cancelled), then end
//   savestop <path> <step>
//                      start, open the document, add a drawing module and save it with
//                      File > Salva; at the step of the save given (1: the new file is whole under
//                      its own name, 2: the previous file is kept as the backup) print
//                      "STEP <step>" and stop there, as a program that hangs, until killed
//   savetry <path>     start, open the document, add a drawing module, save it with File > Salva
//                      and print "SAVED <1 or 0>" (the save's messages before it), then end
//   serve <path> [unchanged] [window]
//                      start as the running copy of the program with real message boxes, open
//                      the document (a new one for "-"), add a drawing module so that it has
//                      unsaved changes (none with "unchanged"), with "window" open a window on a
//                      drawing module of its own (the document then unchanged as saved before
//                      unless changes are asked for), minimise the main window and print "READY".
//                      Each message box is printed as "QUESTION <text>" and answered with the
//                      button named by the next line on standard input ("yes", "no", "cancel",
//                      "ok"), as a user who reads the box first. Whenever another document is
//                      open it prints "DOCUMENT <path> <minimised> <active>" (path "-" for a new
//                      document; 1 or 0 for the main window's state). Runs until closed or killed.
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QSocketNotifier>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "cad/app/cad_app.h"
#include "cad/app/cad_doc.h"
#include "cad/app/main_frame.h"
#include "cad/engine/database/document_record.h"
#include "cad/engine/database/module_store.h"
#include "cad/engine/procedure/tree/action_blocks.h"
#include "cad/engine/procedure/tree/execution.h"
#include "cad/engine/procedure/tree/procedure_callbacks.h"
#include "cad/procedure/program_confirm.h"
#include "cad/services/engine_services.h"
#include "cad/services/fatal_exit.h"
#include "cad/shell/file_dialog.h"
#include "cad/shell/unit_text.h"
#include "cad/views/cad_messages.h"
#include "cad/views/draw_toolbar.h"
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

// The serve mode: the program as a user has it, answering its message boxes from standard input.
int Serve(QApplication& application, const QString& path, bool changed, bool window) {
    if (path != QStringLiteral("-") && !theApp.OpenDocumentFile(path)) return 4;
    if (!theApp.m_pCurrentDoc || !theApp.EngineDocument() || !theApp.m_pMainWnd) return 5;
    if (window) {
        auto* frame = dynamic_cast<CMainFrame*>(theApp.m_pMainWnd);
        ModuleChoice choice;
        choice.name = QStringLiteral("Disegno");
        choice.kind = 10101;
        if (!frame || !frame->OpenModuleFrame(choice)) return 6;
        frame->SendMessage(WM_CAD_NOTIFY, 38, 0);
        theApp.m_pCurrentDoc->SetModifiedFlag(FALSE);
    }
    if (changed) {
        RecordModulo* module = nullptr;
        InsertNewModulo(*theApp.EngineDocument(), module, 10101, u"Modificato");
        theApp.m_pCurrentDoc->SetModifiedFlag(TRUE);
    }
    InstallWindowMessageBoxes();
    CFrameWnd* frame = theApp.m_pMainWnd;
    frame->showMinimized();

    // Answers come one a line; a box waits for its answer with its own event loop running.
    QStringList answers;
    QString pending;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[256];
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0) {
            input.setEnabled(false);
            return;
        }
        pending += QString::fromUtf8(buffer, static_cast<int>(got));
        for (qsizetype end; (end = pending.indexOf('\n')) >= 0; pending.remove(0, end + 1))
            answers.push_back(pending.left(end).trimmed());
    });
    QMessageBox* shown = nullptr;
    QTimer boxes;
    QObject::connect(&boxes, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        if (box != shown) {
            shown = box;
            Print("QUESTION", box->text());
        }
        if (answers.isEmpty()) return;
        const QString answer = answers.takeFirst();
        const QMessageBox::StandardButton button = answer == QStringLiteral("yes")      ? QMessageBox::Yes
                                                   : answer == QStringLiteral("no")     ? QMessageBox::No
                                                   : answer == QStringLiteral("cancel") ? QMessageBox::Cancel
                                                                                        : QMessageBox::Ok;
        if (QAbstractButton* pressed = box->button(button)) pressed->click();
    });
    boxes.start(20);

    const auto openPath = [] {
        const CDocument* document = theApp.m_pCurrentDoc;
        return document && !document->GetPathName().isEmpty() ? document->GetPathName() : QStringLiteral("-");
    };
    QString last = openPath();
    // Ticks since a newly opened document was first seen: the frame takes the focus back from a
    // closed question box through the window system's events, which may come a little after the
    // document opens on a loaded machine, so the line waits for it up to 2 s.
    int waited = 0;
    QTimer documents;
    QObject::connect(&documents, &QTimer::timeout, [&] {
        const QString open = openPath();
        if (open == last || QApplication::activeModalWidget()) {
            waited = 0;
            return;
        }
        if (!frame->isActiveWindow() && ++waited < 40) return;
        waited = 0;
        last = open;
        std::printf("DOCUMENT %s %d %d\n", open.toUtf8().constData(), frame->isMinimized() ? 1 : 0,
                    frame->isActiveWindow() ? 1 : 0);
        std::fflush(stdout);
    });
    documents.start(50);
    std::printf("READY\n");
    std::fflush(stdout);
    return application.exec();
}

// The autosave mode ends on a fatal error once the copy is written.
bool g_fatalAfterAutosave = false;

// The savestop mode's step to stop at.
int g_stopStep = 0;

void StopAtStep(ReplaceStep step, const QString&) {
    if (static_cast<int>(step) != g_stopStep) return;
    std::printf("STEP %d\n", g_stopStep);
    std::fflush(stdout);
    for (;;)
        ::pause();
}

} // namespace

int main(int argc, char** argv) {
    g_fatalAfterAutosave = argc > 3 && QByteArray(argv[3]) == "fatal";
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
        Print("OPENED",
              document && !document->GetPathName().isEmpty() ? document->GetPathName() : QStringLiteral("-"));
        Print("LENGTH", FormatLength(1, true, false, 1.5));
        Print("ANGLE", FormatAngle(true, false, 0.5));
        return theApp.ExitInstance();
    }
    if (mode == QStringLiteral("savetry")) {
        if (!theApp.OpenDocumentFile(path) || !theApp.m_pCurrentDoc ||
            theApp.m_pCurrentDoc->GetPathName() != path)
            return 4;
        RecordModulo* module = nullptr;
        InsertNewModulo(*theApp.EngineDocument(), module, 10101, u"Aggiunto");
        theApp.m_pCurrentDoc->SetModifiedFlag(TRUE);
        theApp.m_pMainWnd->SendMessage(WM_COMMAND, MAKEWPARAM(kCmdFileSave, 0), 0);
        Print("SAVED", theApp.m_pCurrentDoc->IsModified() ? QStringLiteral("0") : QStringLiteral("1"));
        return theApp.ExitInstance();
    }
    if (mode == QStringLiteral("savestop")) {
        if (argc < 4 || !theApp.OpenDocumentFile(path) || !theApp.m_pCurrentDoc ||
            theApp.m_pCurrentDoc->GetPathName() != path)
            return 4;
        RecordModulo* module = nullptr;
        InsertNewModulo(*theApp.EngineDocument(), module, 10101, u"Aggiunto");
        theApp.m_pCurrentDoc->SetModifiedFlag(TRUE);
        g_stopStep = std::atoi(argv[3]);
        SetReplaceStepHook(&StopAtStep);
        theApp.m_pMainWnd->SendMessage(WM_COMMAND, MAKEWPARAM(kCmdFileSave, 0), 0);
        return 9; // the step never came
    }
    if (mode == QStringLiteral("serve")) {
        bool changed = true, window = false;
        for (int i = 3; i < argc; ++i) {
            changed = changed && QByteArray(argv[i]) != "unchanged";
            window = window || QByteArray(argv[i]) == "window";
        }
        return Serve(application, path, changed, window);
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
            std::printf("TOOLBAR %d %d %d %d %d %d\n", i, bar->isVisible() ? 1 : 0, floating ? 1 : 0, side,
                        at.x(), at.y());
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
    // The module's undo and redo stacks, as its first edit makes them.
    if (module) theApp.m_undo.GetModuleUndo(module->codice, module->tipo);
    document->SetModifiedFlag(TRUE);
    theApp.m_bAutoSave = TRUE;
    theApp.m_nAutoSaveTime = 0;
    // The main window's own timer saves; this only watches for the copy to be complete.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [document, &watch] {
        if (document->m_bChangedSinceAutoSave || !IsReadableDocumentCopy(TempCopyPath)) return;
        watch.stop();
        Print("AUTOSAVED", TempCopyPath);
        if (g_fatalAfterAutosave) CADFatalError("NewCodeC");
    });
    watch.start(100);
    return application.exec();
}
