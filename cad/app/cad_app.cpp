#include "cad/app/cad_app.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QIcon>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <csignal>

#include "cad/app/about_dialog.h"
#include "cad/app/analysis_link.h"
#include "cad/app/autosave_dialogs.h"
#include "cad/app/cad_doc.h"
#include "cad/app/doc_manager.h"
#include "cad/app/engine_document_callbacks.h"
#include "cad/app/exchange_view.h"
#include "cad/app/import_name_wizard.h"
#include "cad/app/main_frame.h"
#include "cad/app/module_dialogs.h"
#include "cad/app/module_frame.h"
#include "cad/app/print_block_editor.h"
#include "cad/app/procedure_frame.h"
#include "cad/engine/commands/selection_list.h"
#include "cad/engine/database/document_record.h"
#include "cad/engine/database/engine_values.h"
#include "cad/engine/database/module_store.h"
#include "cad/engine/database/undo.h"
#include "cad/engine/exchange/gif_import.h"
#include "cad/engine/geometry/parametric_objects.h"
#include "cad/engine/procedure/tree/action_host.h"
#include "cad/engine/procedure/tree/code_text.h"
#include "cad/engine/procedure/tree/procedure_callbacks.h"
#include "cad/procedure/action_program_host.h"
#include "cad/procedure/control_flow_dialogs.h"
#include "cad/procedure/io_block_editors.h"
#include "cad/services/import_name_wizard.h"
#include "cad/shell/cad_resources.h"
#include "cad/shell/engine_text.h"
#include "cad/shell/keyboard_hook.h"
#include "cad/shell/print_setup.h"
#include "cad/shell/program_paths.h"
#include "cad/shell/unit_text_hooks.h"
#include "cad/views/cad_messages.h"
#include "cad/views/cad_view.h"
#include "cad/views/select_object_dialog.h"
#include "platform/core/link_folder.h"
#include "platform/core/memory.h"
#include "platform/ui/doc_view.h"
#include "platform/ui/instance_guard.h"
#include "platform/ui/process_messages.h"
#include "platform/ui/resource_strings.h"
#include "uilib/profile_cache.h"

const double g_dDegToRad = std::acos(0.0) / 90.0;

namespace {

const QString kProfileKey = QStringLiteral("Pelkari");
const QString kSettings = QStringLiteral("Settings");
constexpr int32_t kStrOpenTitle = 61440;

// The command line of the program: the first file named; "-X" (a start on behalf of the
// analysis program) and other switches name no file.
class CCADCommandLineInfo : public CCommandLineInfo {};

} // namespace

CCADBaseApp* CADApp() {
    return dynamic_cast<CCADBaseApp*>(AfxGetApp());
}

CCADApp* CADMainApp() {
    return dynamic_cast<CCADApp*>(AfxGetApp());
}

// Base level.

CCADBaseApp::CCADBaseApp()
    : CWinApp(QStringLiteral("Torvelimax")), m_strExchangeDir(ApplicationFolders().m_strExchangeDir),
      m_strDataDir(ApplicationFolders().m_strDataDir), m_aViews(CADViewList()),
      m_unitLinear(ApplicationUnits().m_unitLinear), m_unitAngle(ApplicationUnits().m_unitAngle) {
    InstallCADResourceStrings();
    MapCommand(kCmdManualEnglish, [this] { OnHelpManual(QStringLiteral("Manual_e.pdf")); });
    MapCommand(kCmdManualItalian, [this] { OnHelpManual(QStringLiteral("Manual_i.pdf")); });
    MapCommand(kCmdPreferences, [this] { OnPreferences(); });
    MapCommand(kCmdPrintSetup, [this] { OnFilePrintSetup(); });
    MapCommand(kCmdPageSetup, [this] { OnFilePageSetup(); });
    // The views and procedure windows reach the program through the host while it lives.
    SetShellHost(this);
}

CCADBaseApp::~CCADBaseApp() {
    if (GetShellHost() == this) SetShellHost(nullptr);
}

BOOL CCADBaseApp::InitInstance() {
    InstallKeyboardHook();
    // The drawing views reach the engine document, the autosave state and the monitor scales here.
    SetCADViewShell(CADViewShell{[] { return CADApp() ? CADApp()->EngineDocument() : nullptr; },
                                 [] { return CADApp() && CADApp()->m_bInAutoSave; },
                                 [](double& h, double& v) {
                                     if (!CADApp()) return;
                                     h = CADApp()->m_dMonitorScaleH;
                                     v = CADApp()->m_dMonitorScaleV;
                                 }});
    // Process and procedure modules hold real block trees, run by every engine pass.
    InstallProcedureTree();
    // The input and output blocks are edited in their dialogs and ask and show through windows.
    InstallIOBlockEditors();
    // A procedure starts programs, and writes files outside the document's folder, only with the
    // user's consent, kept for the document's file in the user's settings.
    InstallProcedureActions(ProcedureActionShell{
        [] {
            CCADBaseApp* app = CADApp();
            return app && app->m_pCurrentDoc ? app->m_pCurrentDoc->GetPathName() : QString();
        },
        [] {
            if (CCADBaseApp* app = CADApp(); app && app->m_pCurrentDoc)
                app->m_pCurrentDoc->UpdateAllViews(nullptr);
        },
        [] {
            CCADBaseApp* app = CADApp();
            return app ? static_cast<QWidget*>(app->m_pMainWnd) : nullptr;
        },
        {},
        [](QByteArray& names, QByteArray& mode) { ::GetPrinterHandles(names, mode); },
        [](const QByteArray& names, const QByteArray& mode) { return ::SetPrinterHandles(names, mode); },
        [](bool on) {
            if (CCADBaseApp* app = CADApp()) app->m_bProcedurePrinting = on ? TRUE : FALSE;
        }});
    // Block code texts name object types and placed modules; the control-flow blocks edit in
    // their dialogs, the print block in the drawing view's print set-up.
    SetCodeTextServices(
        CodeTextServices{&ObjectTypeNameId, [] { return CADApp() ? CADApp()->EngineDocument() : nullptr; }});
    InstallControlFlowEditors();
    InstallPrintBlockEditor();
    // Objects drawn in a procedure window become its Drawing blocks; tree edits undo there.
    InstallProcedureFrameHooks();
    // The clipboard document, document import and the metafile export are the program's work.
    InstallDocumentCallbacks();
    // An object that leaves a module for the undo or redo history keeps the values it shows there,
    // its bound fields evaluated, so that it keeps them should its bindings be dropped later.
    SetValoriMostratiUndo(ParametriOggetto);
    // A pick that hits several objects lets the user choose among them; a process module is hit
    // through its procedure's drawing blocks.
    SetServiziSelezioneLista(ServiziSelezioneLista{
        SelectObjectFromList, [](RecordDocumento& document, RecordModulo& module, RecordInput& input,
                                 int32_t kind) { SelectProcesso(document, module, input, kind); }});
    SetRegistryKey(kProfileKey);
    InitUnitSettings();
    InstallUnitTextHooks();
    LoadStdProfileSettings(4);
    m_dMonitorScaleH = LVGetProfileDouble(kSettings, QStringLiteral("MHScale"), m_dMonitorScaleH);
    m_dMonitorScaleV = LVGetProfileDouble(kSettings, QStringLiteral("MVScale"), m_dMonitorScaleV);
    m_strWorkDir = SetupApplicationPaths();
    struct Manual {
        const char* file;
        UINT command;
        int32_t text;
    };
    for (const Manual& manual :
         {Manual{"Manual_e.pdf", kCmdManualEnglish, 3247}, Manual{"Manual_i.pdf", kCmdManualItalian, 3246}}) {
        if (!QFileInfo::exists(m_strDataDir + QStringLiteral("Help/") + QLatin1String(manual.file))) continue;
        m_aManualCommands.push_back(manual.command);
        m_aManualStrings.push_back(manual.text);
    }
    // The current folder stays the one the user started the program in: relative names on the
    // command line, programs a procedure starts and the file prompts mean that folder. The
    // program's own files are reached through the absolute folders found above.
    // The default printer, or PDF output on a machine without printers.
    TakeDefaultPrinter();
    InitValuePRO(nullptr);
    m_rcMargins = ParseMarginsProfileText(
        LVGetProfileString(QStringLiteral("DOCPrint"), QStringLiteral("Margins"), QStringLiteral("0,0,0,0")));
    LoadPreferences();
    QString folder = LVGetProfileString(QStringLiteral("PrefSection"), QStringLiteral("SavePath"), QString());
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    if (folder.isEmpty() || !FileExists(folder + QStringLiteral("*.*"))) folder = GetMyDocumentsFolder();
    m_strDefaultFolder = folder;
    m_aPlugins.LoadPlugins();
    return TRUE;
}

int CCADBaseApp::ExitInstance() {
    for (auto [key, value] : {std::pair{QStringLiteral("MHScale"), m_dMonitorScaleH},
                              std::pair{QStringLiteral("MVScale"), m_dMonitorScaleV}}) {
        CLVProfileEntry* entry = LVFindProfileEntry(kSettings, key);
        entry->m_kind = kLVProfileDouble;
        entry->m_double = value;
        entry->m_changed = true;
    }
    SavePreferences();
    LVFlushProfile();
    return CWinApp::ExitInstance();
}

BOOL CCADBaseApp::OnIdle(long count) {
    // The active module window goes to the top of its siblings (never the main window itself,
    // which would jump over other programs' windows).
    if (auto* frame = dynamic_cast<CMDIFrameWnd*>(m_pMainWnd)) {
        const QList<QMdiSubWindow*> stack = frame->MDIClient()->subWindowList(QMdiArea::StackingOrder);
        QMdiSubWindow* active = frame->MDIClient()->activeSubWindow();
        if (active && !stack.isEmpty() && stack.last() != active) active->raise();
    }
    return CWinApp::OnIdle(count);
}

int CCADBaseApp::PumpWaitingMessages() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (QCoreApplication::closingDown() || (m_pMainWnd && !m_pMainWnd->isVisible())) return 0;
    RunIdle();
    return 1;
}

void CCADBaseApp::OnFilePrintSetup() {
    ::OnFilePrintSetup(m_pMainWnd, m_pCurrentDoc, m_bProcedurePrinting);
}

void CCADBaseApp::OnFilePageSetup() {
    ::OnFilePageSetup(m_pMainWnd, m_pCurrentDoc, m_bProcedurePrinting);
}

CDocument* CCADBaseApp::CurrentDocument() const {
    return m_pCurrentDoc;
}

void CCADBaseApp::AppendOutputText(const QByteArray& text) {
    if (auto* frame = dynamic_cast<CMainFrame*>(m_pMainWnd)) frame->AppendOutputText(text);
}

bool CCADBaseApp::PickModule(int32_t targetKind, QWidget* parent, int32_t& kind, int32_t& code) {
    CSelectModuloDlg dialog(targetKind, parent);
    if (dialog.DoModal() != IDOK) return false;
    kind = dialog.m_nKind;
    code = dialog.m_nCode;
    return true;
}

void CCADBaseApp::OnHelpManual(const QString& fileName) const {
    QDesktopServices::openUrl(QUrl::fromLocalFile(m_strDataDir + QStringLiteral("Help/") + fileName));
}

// Program level.

CCADApp::CCADApp() {
    MapCommand(ID_APP_ABOUT, [this] { OnAppAbout(); });
    MapCommand(ID_FILE_NEW, [this] { OnFileNew(); });
    MapCommand(ID_FILE_OPEN, [this] { OnFileOpen(); });
    MapUpdate(ID_FILE_NEW, [](CCmdUI* ui) {
        ui->Enable(TRUE);
        ui->SetCheck(0);
    });
}

CCADApp::~CCADApp() = default;

bool CCADApp::HasLinkSwitch(const QStringList& arguments) {
    return arguments.contains(QStringLiteral("-X"), Qt::CaseSensitive);
}

QStringList CCADApp::AbsoluteArguments(const QStringList& arguments) {
    QStringList absolute;
    for (const QString& argument : arguments) {
        const bool isSwitch = argument.size() > 1 && argument.startsWith(QLatin1Char('-'));
        absolute.push_back(isSwitch ? argument : QFileInfo(argument).absoluteFilePath());
    }
    return absolute;
}

BOOL CCADApp::InitInstance() {
    // A write past the user's file-size limit fails as on a full disk, with the save's message,
    // instead of ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
    InstallToolkitTranslation(ProgramLocale());
    m_strMainClass = QLatin1String(kInstanceName) + QStringLiteral("_2");
    // Every window of the program, dialogs included, shows its icon; the desktop finds the
    // program's entry (and so its icon) under this name.
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/torvelimax.svg")));
    QGuiApplication::setDesktopFileName(QStringLiteral("torvelimax"));
    m_pInstanceGuard = std::make_unique<CInstanceGuard>(QLatin1String(kInstanceName));
    if (!m_pInstanceGuard->Acquire()) {
        // Another copy runs: it gets the whole command line, comes to the front and opens the
        // file; this copy ends without showing anything.
        m_pInstanceGuard->Forward(AbsoluteArguments(Arguments()));
        return FALSE;
    }
    m_pInstanceGuard->onArguments = [this](const QStringList& arguments) { OnForwardedArguments(arguments); };
    if (!CCADBaseApp::InitInstance()) return FALSE;
    const QStringList arguments = Arguments();
    if (!HasLinkSwitch(arguments)) m_nLinkClients += 1;
    // Every running analysis program registers anew with this start.
    if (const QString link = AnalysisLinkFolder(false); !link.isEmpty())
        QFile::remove(QString::fromStdString(
            platform::FindNameNoCase(QFile::encodeName(link).toStdString(), "GifApp")));
    int32_t size = 0;
    GetSizeStructure(size, 1);
    int64_t realSize = 0;
    m_pEngineDocument = static_cast<RecordDocumento*>(platform::AllocateZeroed(size, realSize));
    if (!m_pEngineDocument) return FALSE;
    // Copies that an abnormal end left behind are offered back before anything else opens.
    if (!RecoverOrphanTempFiles()) return FALSE;
    m_pDocTemplate = new CMultiDocTemplate(
        128, [] { return new CCADDoc; }, nullptr, nullptr);
    AddDocTemplate(m_pDocTemplate);
    m_pDrawingTemplate = new CMultiDocTemplate(
        183, [] { return new CCADDoc; }, [] { return new CMDSFrame; }, [] { return new CExchangeView; });
    AddDocTemplate(m_pDrawingTemplate);
    m_pProcessTemplate = new CMultiDocTemplate(
        182, [] { return new CCADDoc; }, [] { return new CProcessFrame; },
        [] { return NewProcedureDrawView(); });
    AddDocTemplate(m_pProcessTemplate);

    auto* frame = new CMainFrame;
    m_pMainWnd = frame;
    if (!frame->Create()) return FALSE;
    SetPluginMessageWindow(frame);
    SetImportNameWizardHandler(&RunImportNameWizard);
    // Plug-in imports end in the exchange import, which merges the converted file.
    SetExchangeFileImporter(&ImportaGrInFile_CtrlCapStip);

    CCADCommandLineInfo info;
    ParseCommandLine(info);
    if (info.m_nShellCommand == CCommandLineInfo::FileNew) {
        // A copy that an abnormal end left beside its document is offered as opening the document
        // offers it: the document opens, recovered when the user takes the copy.
        if (const QString left = DocumentWithCopyLeftBehind(); !left.isEmpty())
            OpenDocumentFile(left);
        else
            OnFileNew();
        if (!m_pMainWnd) return FALSE;
        m_nCmdShow = SW_SHOWNORMAL;
    } else if (!ProcessShellCommand(info)) {
        return FALSE;
    }
    ShowWindow(frame, m_nCmdShow);
    frame->activateWindow();
    frame->setFocus();
    void* window = frame;
    StoreValuePRO(&window, 6);
    m_pLinkWindow = std::make_unique<platform::CPublishedWindow>(frame);
    return TRUE;
}

int CCADApp::ExitInstance() {
    const bool running = m_pInstanceGuard && m_pInstanceGuard->IsPrimary();
    SetPluginMessageWindow(nullptr);
    SetImportNameWizardHandler(nullptr);
    m_pLinkWindow.reset();
    delete m_pMainWnd;
    m_pMainWnd = nullptr;
    // The document lets go of the engine's record before the record itself goes; its temporary
    // copy goes with it, as the program ends normally.
    CloseCurrentDocument();
    if (m_pEngineDocument) {
        platform::ReleaseBlock(m_pEngineDocument);
        m_pEngineDocument = nullptr;
    }
    // A copy that only handed its file over leaves the profile of the running copy alone.
    if (!running) return CWinApp::m_nExitCode;
    return CCADBaseApp::ExitInstance();
}

void CCADApp::CloseCurrentDocument() {
    if (!m_pCurrentDoc) return;
    m_pCurrentDoc->OnCloseDocument();
    m_pCurrentDoc = nullptr;
    ForgetConsents();
}

bool CCADApp::ModuleWindowsLetDocumentGo() const {
    auto* frame = dynamic_cast<CMainFrame*>(m_pMainWnd);
    if (!frame) return true;
    // The first window that refuses tells the user why; the others are not asked.
    for (CCADFrame* module : frame->GetModuleFrames())
        if (module->SendMessage(WM_CAD_NOTIFY, 62, 0) != 0) return false;
    return true;
}

CDocument* CCADApp::OpenDocumentFile(const QString& path) {
    if (!m_pDocTemplate) return nullptr;
    // A paused debug run works on the open document's modules: it stays until the run ends.
    if (m_pCurrentDoc && !ModuleWindowsLetDocumentGo()) return nullptr;
    // One document at a time: the open one goes first, unless its changes are to be kept.
    if (m_pCurrentDoc && !m_pCurrentDoc->SaveModified()) return nullptr;
    if (!path.isEmpty()) {
        // Everything about the new file is checked, and the file read once on its own, before
        // the open document goes: a file that cannot be opened leaves the program as it was.
        CCADDoc* current = m_pCurrentDoc;
        const bool reopening =
            current && !current->GetPathName().isEmpty() &&
            QFileInfo(current->GetPathName()).canonicalFilePath() == QFileInfo(path).canonicalFilePath();
        if (reopening) current->ReleaseFileLock();
        bool recovered = false;
        if (!CCADDoc::CheckBeforeOpen(path, m_pDocTemplate, recovered) || !CCADDoc::TrialRead(path)) {
            if (reopening) current->RetakeFileLock();
            if (current) return nullptr;
            // Without a document the program still keeps one open: a new, empty one.
            CDocument* empty = m_pDocTemplate->OpenDocumentFile(QString(), FALSE);
            if (m_pMainWnd) m_pMainWnd->OnUpdateFrameTitle(TRUE);
            return empty;
        }
    }
    CloseCurrentDocument();
    CDocument* document = m_pDocTemplate->OpenDocumentFile(path, FALSE);
    if (!document && !path.isEmpty()) document = m_pDocTemplate->OpenDocumentFile(QString(), FALSE);
    if (m_pMainWnd) m_pMainWnd->OnUpdateFrameTitle(TRUE);
    return document;
}

void CCADApp::OnFileNew() {
    OpenDocumentFile(QString());
}

void CCADApp::OnFileOpen() {
    // Refused before the prompt: no file is chosen for nothing.
    if (m_pCurrentDoc && !ModuleWindowsLetDocumentGo()) return;
    CLVDocManager manager;
    manager.SetDefaultFolder(m_strDefaultFolder);
    const CLVDocFilter filter{m_pDocTemplate ? m_pDocTemplate->GetDocString(3) : QString(),
                              m_pDocTemplate ? m_pDocTemplate->GetDocString(4) : QString()};
    manager.m_aTemplates.push_back(filter);
    QString path;
    if (!manager.DoPromptFileName(path, kStrOpenTitle, true, nullptr)) return;
    m_strDefaultFolder = manager.DefaultFolder();
    OpenDocumentFile(path);
}

void CCADApp::OnForwardedArguments(const QStringList& arguments) {
    BringMainWindowToFront();
    OpenForwardedFile(arguments);
}

void CCADApp::BringMainWindowToFront() {
    if (!m_pMainWnd) return;
    if (m_pMainWnd->isMinimized()) m_pMainWnd->showNormal();
    m_pMainWnd->raise();
    m_pMainWnd->activateWindow();
}

void CCADApp::OpenForwardedFile(const QStringList& arguments) {
    // The file is opened from the main event loop only: never under a modal dialog or inside a
    // long operation that lets events through, where the open document must stay as it is.
    if (QApplication::activeModalWidget() || QThread::currentThread()->loopLevel() > 1) {
        QTimer::singleShot(250, qApp, [this, arguments] { OpenForwardedFile(arguments); });
        return;
    }
    for (const QString& argument : arguments) {
        if (argument.size() > 1 && argument.startsWith(QLatin1Char('-'))) continue;
        OpenDocumentFile(argument);
        // The questions the open may have asked took the focus: the user works on here.
        BringMainWindowToFront();
        break;
    }
}

void CCADApp::OnAppAbout() {
    CAboutDlg dialog(m_pMainWnd);
    dialog.DoModal();
}
