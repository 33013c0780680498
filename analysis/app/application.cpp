#include "analysis/app/application.h"

#include <QGuiApplication>
#include <QIcon>
#include <QLocale>
#include <QMessageBox>
#include <QScreen>

#include <csignal>
#include <unistd.h>

#include "analysis/app/document.h"
#include "analysis/app/main_frame.h"
#include "analysis/app/print_file.h"
#include "analysis/app/progress_dialog.h"
#include "analysis/app/shell_callbacks.h"
#include "analysis/app/shell_messages.h"
#include "analysis/app/text_dialogs.h"
#include "analysis/app/units_menu.h"
#include "analysis/app/view.h"
#include "analysis/engine/calc/analysis_commands.h"
#include "analysis/engine/masks/action_masks.h"
#include "analysis/engine/masks/boundary_masks.h"
#include "analysis/engine/masks/database_mask.h"
#include "analysis/engine/masks/display_print_masks.h"
#include "analysis/engine/masks/initial_strain_masks.h"
#include "analysis/engine/masks/input_masks.h"
#include "analysis/engine/masks/static_option_masks.h"
#include "analysis/engine/masks/thermal_option_masks.h"
#include "analysis/engine/output/drawing_export.h"
#include "analysis/engine/output/report_writer.h"
#include "analysis/engine/store/exchange_folder.h"
#include "analysis/engine/store/fds_import.h"
#include "analysis/engine/store/language.h"
#include "analysis/engine/store/project_record.h"
#include "analysis/services/engine_callbacks.h"
#include "analysis/services/install_folder.h"
#include "analysis/services/progress_callback.h"
#include "analysis/services/shell_text.h"
#include "analysis/services/string_table.h"
#include "platform/core/codepage.h"
#include "platform/ui/doc_view.h"
#include "platform/ui/resource_strings.h"
#include "uilib/profile_cache.h"

namespace pxr::app {
namespace {

constexpr UINT kAboutCommand = 57664;

} // namespace

int32_t DpiFactorOf(int dotsPerInch) {
    // Rounded half away from zero, as an integer multiply-divide does.
    return static_cast<int32_t>((static_cast<int64_t>(dotsPerInch) * 100 + 48) / 96);
}

QString ProgramFolder() {
    if (auto* app = dynamic_cast<CDOCApp*>(AfxGetApp()); app && !app->ProgramFolder().isEmpty())
        return app->ProgramFolder();
    return QString::fromStdString(pxr::shell::ExecutableFolder()) + QLatin1Char('/');
}

CDOCApp::CDOCApp() : CWinApp(QStringLiteral("PXR")) {
    MapCommand(kAboutCommand, [this] {
        QMessageBox::about(m_pMainWnd, QStringLiteral("Informazioni su PXR"),
                           QString::fromUtf16(GV().banner).trimmed());
    });
    MapCommand(ID_FILE_OPEN, [this] { OnFileOpenAsked(); });
    MapCommand(ID_FILE_NEW, [this] {
        if (CDOCDoc* document = Document(); document && !document->SaveModified()) return;
        OnFileNew();
        if (CDOCMainFrame* frame = MainFrame()) frame->ShowNewProjectDrawings();
    });
    MapCommandRange(kFirstLanguageCommand, kLastLanguageCommand, [this](UINT id) {
        const qsizetype index = static_cast<qsizetype>(id - kFirstLanguageCommand);
        if (index < printLanguages_.size()) PutValueGV(&printLanguages_[index], kValuePrintLanguage);
    });
    MapUpdateRange(kFirstLanguageCommand, kLastLanguageCommand, [this](CCmdUI* ui) {
        const qsizetype index = static_cast<qsizetype>(ui->m_nID - kFirstLanguageCommand);
        int32_t current = 0;
        GetValueGV(&current, kValuePrintLanguage);
        ui->Enable(TRUE);
        ui->SetCheck(index < printLanguages_.size() && printLanguages_[index] == current ? 1 : 0);
    });
}

CDOCApp::~CDOCApp() {
    m_cadLink.Detach();
}

CDOCMainFrame* CDOCApp::MainFrame() const { return dynamic_cast<CDOCMainFrame*>(m_pMainWnd); }

CDOCDoc* CDOCApp::Document() const {
    for (const auto& docTemplate : DocTemplates())
        for (CDocument* document : docTemplate->Documents())
            if (auto* found = dynamic_cast<CDOCDoc*>(document)) return found;
    return nullptr;
}

BOOL CDOCApp::InitInstance() {
    // A write past the user's file-size limit fails as on a full disk, with the save's message,
    // instead of ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
    InstallToolkitTranslation(ProgramLocale());
    platform::SetResourceStrings(&pxr::FindString);
    SetRegistryKey(QStringLiteral("Velbo Software"));
    // Every window of the program, dialogs included, shows its icon; the desktop finds the
    // program's entry (and so its icon) under this name.
    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/pxr.svg")));
    QGuiApplication::setDesktopFileName(QStringLiteral("pxr"));
    programFolder_ = QString::fromStdString(pxr::shell::ExecutableFolder()) + QLatin1Char('/');
    // The engine's boxes and its fatal-error exit are in place before the engine starts.
    InstallShellCallbacks({[this]() -> QWidget* { return m_pMainWnd; },
                           [this] { return Document() ? Document()->GetTitle() : QString(); },
                           [this] { return Document() ? Document()->GetPathName() : QString(); }});
    InitProgram(nullptr);
    // The drawings go to the CAD program of the installation, started from the program folder
    // unless one was chosen before; the requests and drawings a former run left behind go first.
    if (m_cadLink.m_strProgram.isEmpty()) m_cadLink.m_strProgram = CadProgramPath(programFolder_);
    m_cadLink.mainWindow = [this]() -> QWidget* { return m_pMainWnd; };
    SetDrawingRequestRoutine(&RequestCadDrawings);
    SetCadDrawingWriter(&CadFileDrawing);
    CleanCadFiles();
    // The masks show and take their values in the user's units.
    InstallColumnUnits();
    InstallActionMaskRoutines();
    InstallBoundaryMaskRoutines();
    InstallComponentAndMaterialMasks();
    InstallDataBaseMaskRoutines();
    InstallFdSImportCommand();
    InstallDisplayPrintMaskRoutines();
    InstallInitialStrainMaskRoutines();
    InstallStaticOptionMaskRoutines();
    InstallThermalOptionMaskRoutines();
    // The long calculations report to the progress window; the mesh and the thermal analysis
    // join the analysis menu.
    pxr::shell::SetProgressHook(&DOCProgress);
    InstallAnalysisCommands();
    // "Visualizza dati", the result views and the print command write the report.
    InstallReportCommands();
    InstallPrintFileWriters();
    pxr::shell::SetShowErrorFileHook([this](int32_t file, int32_t titleId) {
        ShowErrorFile(m_pMainWnd, file, titleId);
    });
    LoadStdProfileSettings(4);
    RegisterDocTemplate();

    const QScreen* screen = QGuiApplication::primaryScreen();
    dpiFactor_ = DpiFactorOf(screen ? static_cast<int>(screen->logicalDotsPerInchX() + 0.5) : 96);

    // The session file takes the engine's message listings: it is open before a file named on the
    // command line is read, so that the check of the opened project can show its list.
    if (!OpenSessionFile()) return FALSE;

    CCommandLineInfo info;
    ParseCommandLine(info);
    if (info.m_nShellCommand == CCommandLineInfo::FileOpen) {
        // The file named on the command line opens in the window of a new project, so that a file
        // that cannot be opened or read is said over the window, which stays.
        OnFileNew();
        if (!MainFrame()) return FALSE;
        OpenDocumentFile(info.m_strFileName);
    } else if (!ProcessShellCommand(info)) {
        return FALSE;
    }
    CDOCMainFrame* frame = MainFrame();
    if (!frame) return FALSE;
    if (auto* view = dynamic_cast<CDOCView*>(frame->GetActiveView())) frame->AdoptFirstView(view);

    // The new or opened document has switched the language files on, so the list starts with
    // Italian.
    printLanguages_.clear();
    for (int32_t code = 0;;) {
        GetNextLanguage(code);
        if (code == 0) break;
        printLanguages_ << code;
    }
    FillLanguageMenu();
    if (const CMenu units = FindSecondLevelPopup(kLoadUnitsCommand); units.IsValid()) DOCFillUnitsMenu(units);

    int32_t status = 0;
    GetStartStatus(status);
    if (status == 0) frame->SendMessage(WM_DOCFRAME_NOTIFY, kNotifyStartDrawings, 0);
    return TRUE;
}

CMenu CDOCApp::FindSecondLevelPopup(UINT firstId) const {
    const CMenu bar = m_pMainWnd->GetMenu();
    for (int top = 0; top < bar.GetMenuItemCount(); ++top) {
        const CMenu popup = bar.GetSubMenu(top);
        if (!popup.IsValid()) continue;
        for (int item = 0; item < popup.GetMenuItemCount(); ++item) {
            const CMenu inner = popup.GetSubMenu(item);
            if (inner.IsValid() && inner.GetMenuItemCount() > 0 && inner.GetMenuItemID(0) == firstId) return inner;
        }
    }
    return CMenu();
}

void CDOCApp::FillLanguageMenu() {
    CMenu inner = FindSecondLevelPopup(kLanguagePlaceholder);
    if (!inner.IsValid()) return;
    inner.RemoveMenu(0);
    for (qsizetype i = 0; i < printLanguages_.size(); ++i)
        inner.AppendMenu(MF_STRING, kFirstLanguageCommand + static_cast<UINT>(i), ShellText(printLanguages_[i]));
}

BOOL CDOCApp::OpenSessionFile() { return session_.Open() ? TRUE : FALSE; }

int CDOCApp::ExitInstance() {
    session_.Close();
    LVFlushProfile();
    return CWinApp::ExitInstance();
}

CDocument* CDOCApp::OpenDocumentFile(const QString& path) {
    CDOCDoc* document = Document();
    if (!document) return CWinApp::OpenDocumentFile(path);
    const bool opened = document->OpenDocumentFile(path);
    // A file that failed to open is no recent file to offer again; one the user did not open
    // (cancelled at the save question) stays.
    if (!opened && !document->SaveCancelled()) RemoveFromRecentFileList(path);
    if (m_pMainWnd) m_pMainWnd->OnUpdateFrameTitle(TRUE);
    return opened ? document : nullptr;
}

void CDOCApp::OnFileOpenAsked() {
    pxr::shell::FileDialogRequest request;
    request.kind = 1;
    request.title = "Apri";
    // An exchange text opens as a new project too.
    request.filter = {"PXR Files", "*.pxr;*.PXR", DOCLoadString(18151), DOCLoadString(18152) + ";*.fds",
                      "Tutti i file", "*"};
    std::string path;
    if (pxr::shell::RunFileDialog(request, path)) OpenDocumentFile(QString::fromStdString(path));
}

void CPXRApp::RegisterDocTemplate() {
    AddDocTemplate(new CSingleDocTemplate(
        kMainResourceId,
        [this]() -> CDocument* {
            auto* document = new CDOCDoc;
            document->notifyFrame = [this](int32_t code) {
                if (m_pMainWnd) m_pMainWnd->SendMessage(WM_DOCFRAME_NOTIFY, static_cast<WPARAM>(code), 0);
            };
            document->renamed = [this] {
                if (CDOCMainFrame* frame = MainFrame()) frame->RenameShownDrawings();
            };
            return document;
        },
        [this]() -> CFrameWnd* {
            auto* frame = new CDOCMainFrame;
            if (!frame->OnCreate()) {
                delete frame;
                return nullptr;
            }
            // Long calculations show their progress window over the main window.
            pxr::shell::SetProgressOwner(frame);
            frame->cadLink = &m_cadLink;
            frame->postCadRefresh = [this] { m_cadLink.Post(4, 0); };
            m_cadLink.ConnectAtStart();
            return frame;
        },
        []() -> CView* { return new CDOCView; }));
}

} // namespace pxr::app
