// The CAD program's application object, in two levels. CCADBaseApp holds the process-wide state
// (profile, folders, preferences, units, the view list, the current document) and the start-up
// and shut-down steps every part of the program relies on; CCADApp adds the single-instance
// guard, the document templates, the main window and the users of this instance.
#pragma once

#include <QImage>
#include <QRect>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "cad/app/plugin_host.h"
#include "cad/shell/shell_host.h"
#include "cad/shell/undo_files.h"
#include "cad/shell/unit_records.h"
#include "platform/ui/instance_guard.h"
#include "platform/ui/win_app.h"

class CCADDoc;
class CCADView;
class CInstanceGuard;
class CMultiDocTemplate;
struct RecordDocumento;
namespace platform {
class CPublishedWindow;
}

// The instance name: a fixed text of the program, the same in every copy of it.
inline constexpr const char* kInstanceName = kCadInstanceName;
// Commands of the application object.
inline constexpr UINT kCmdPreferences = 32893;
inline constexpr UINT kCmdManualEnglish = 34123;
inline constexpr UINT kCmdManualItalian = 34122;

class CCADBaseApp : public CWinApp, public ShellHost {
  public:
    CCADBaseApp();
    ~CCADBaseApp() override;

    BOOL InitInstance() override;
    int ExitInstance() override;
    // Brings the active frame to the top, then the framework's idle work.
    BOOL OnIdle(long count) override;

    // Lets waiting window events run, then idle work; 0 when the program is ending.
    int PumpWaitingMessages() override;
    // The engine's record of the current document (nullptr before start-up made it).
    RecordDocumento* EngineDocument() const override { return nullptr; }

    void OnHelpManual(const QString& fileName) const;
    // The preferences (preferences.cpp): read from the profile at start-up, written to it at
    // exit, and edited in their sheet by command 32893.
    void LoadPreferences();
    void SavePreferences();
    void OnPreferences();
    // File > Imposta stampante... and File > Imposta pagina... (print_setup.h).
    void OnFilePrintSetup() override;
    void OnFilePageSetup() override;

    // What the views and procedure windows ask of the program (shell_host.h).
    CDocument* CurrentDocument() const override;
    CCADUndo& UndoStore() override { return m_undo; }
    QRect& ProgramPageMargins() override { return m_rcMargins; }
    void AppendOutputText(const QByteArray& text) override;
    bool PickModule(int32_t targetKind, QWidget* parent, int32_t& kind, int32_t& code) override;

    QString& m_strExchangeDir; // ends with "/"
    QString& m_strDataDir;     // ends with "/"; holds Help/
    QString m_strWorkDir;      // the data folder without its closing "/"; never made current
    int32_t m_nBackMode = 0;
    uint32_t m_crBackColor = 0x00A0A0A0; // RGB(160,160,160) as 0x00BBGGRR
    QString m_strBackImageName;
    int32_t m_nBackImageMode = 0;
    BOOL m_bCreateBAK = TRUE;
    BOOL m_bAutoSave = TRUE;
    int32_t m_nAutoSaveTime = 1; // minutes
    BOOL m_bInAutoSave = FALSE;
    std::vector<CCADView*>& m_aViews;
    LinearUnit& m_unitLinear;
    AngleUnit& m_unitAngle;
    double m_dMonitorScaleH = 1.0;
    double m_dMonitorScaleV = 1.0;
    QRect m_rcMargins; // left, top, right, bottom in hundredths of a millimetre
    BOOL m_bProcedurePrinting = FALSE;
    CCADDoc* m_pCurrentDoc = nullptr;
    int32_t m_nNodeCounter = 0;
    // The undo and redo stacks of the open document's modules.
    CCADUndo m_undo;
    // The exchange plug-ins found beside the program at start-up.
    CExchangeInterfaceArray m_aPlugins;
    std::vector<UINT> m_aManualCommands;
    std::vector<int32_t> m_aManualStrings;
    // The background picture, decoded once when first needed.
    QImage m_backImage;
    bool m_bBackImageLoaded = false;
};

class CCADApp : public CCADBaseApp {
  public:
    CCADApp();
    ~CCADApp() override;

    BOOL InitInstance() override;
    int ExitInstance() override;
    RecordDocumento* EngineDocument() const override { return m_pEngineDocument; }

    // Opens a file as the document: the one call for a file on the command line and for a file
    // another start handed over.
    CDocument* OpenDocumentFile(const QString& path) override;
    // Arguments another start handed over: the running program comes to the front and opens
    // the file among them.
    void OnForwardedArguments(const QStringList& arguments);
    void OnFileNew();
    // Asks for a document with the document prompt and opens it.
    void OnFileOpen();
    void OnAppAbout();

    // True when the arguments hold the switch "-X" as a whole argument.
    static bool HasLinkSwitch(const QStringList& arguments);
    // The arguments with file names made absolute (the running copy may have another folder).
    static QStringList AbsoluteArguments(const QStringList& arguments);

    CMultiDocTemplate* m_pDocTemplate = nullptr;
    CMultiDocTemplate* m_pDrawingTemplate = nullptr;
    CMultiDocTemplate* m_pProcessTemplate = nullptr;
    QString m_strMainClass;
    int32_t m_nLinkClients = 0;

    // Closes the open document (its windows, locks and temporary copy go with it).
    void CloseCurrentDocument();
    // Whether the module windows let the open document go: a procedure window whose debugger
    // holds a run refuses with its message (once), before anything is asked or replaced.
    bool ModuleWindowsLetDocumentGo() const;

    // The analysis program's requests through the link message (analysis_link.h): probe, attach,
    // detach, show the drawings of the command file; the answer goes back to the sender.
    LRESULT OnLinkMessage(WPARAM wParam, LPARAM lParam);
    // Replaces the drawings the command file names and shows them in new, tiled windows.
    void ShowLinkedDrawings();
    // Counts off the attached analysis programs that ended without detaching (killed or
    // crashed), as their detach would; called on the main frame's periodic timer.
    void CheckLinkClients();

    // An attached analysis program: its process and that process's start time, so that a later
    // process that reuses the number is not taken for it.
    struct LinkClient {
        qint64 pid = 0;
        quint64 started = 0;
    };
    std::vector<LinkClient> m_aLinkClients;

  private:
    // One client fewer; the program closes when none is left.
    void LinkClientLeft();
    void OpenForwardedFile(const QStringList& arguments);
    // Restores the main window when minimised, raises and activates it.
    void BringMainWindowToFront();

    std::unique_ptr<CInstanceGuard> m_pInstanceGuard;
    // The main window as the analysis program reaches it on the message bus.
    std::unique_ptr<platform::CPublishedWindow> m_pLinkWindow;
    RecordDocumento* m_pEngineDocument = nullptr;
};

// The application object (theApp) as the CAD program's own, or nullptr.
CCADBaseApp* CADApp();
CCADApp* CADMainApp();
// π / 180, for the procedure language's expressions.
extern const double g_dDegToRad;
