// CWinApp: the one application object of a program, made as a static object before main. Run
// makes the QApplication, runs InitInstance, the event loop and ExitInstance. It keeps the
// program's name and profile key, its main window, its document templates and recent files,
// parses the command line, and runs OnIdle whenever the event queue has been emptied. It is the
// last command target of every frame's routing.
#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "platform/ui/cmd_target.h"

class CDocTemplate;
class QLocale;
class CDocument;
class CFrameWnd;
class QWidget;
class QFileDialog;

// What the command line asks for: a new document, opening a file, or nothing.
class CCommandLineInfo {
  public:
    enum ShellCommand { FileNew, FileOpen, FileNothing };
    virtual ~CCommandLineInfo() = default;
    // One argument; flag is TRUE when it began with "-" (the "-" is removed).
    virtual void ParseParam(const QString& param, BOOL flag, BOOL last);

    ShellCommand m_nShellCommand = FileNew;
    QString m_strFileName;
};

class CWinApp : public CCmdTarget {
  public:
    explicit CWinApp(const QString& appName);
    ~CWinApp() override;

    // Start-up; FALSE ends the program (ExitInstance still runs).
    virtual BOOL InitInstance() { return TRUE; }
    // Shut-down; the result is the program's exit code. Saves the recent files and the profile.
    virtual int ExitInstance();
    // Idle work with count 0, 1, 2 ... until it answers FALSE. Count 0 refreshes the command
    // states of the main window's status bar and toolbars.
    virtual BOOL OnIdle(long count);
    // Runs OnIdle until it answers FALSE (guarded against re-entry).
    void RunIdle();
    // Runs every waiting event once; FALSE when the program was asked to quit.
    BOOL PumpMessage();

    // The whole life of the program: QApplication (unless one exists), InitInstance, the event
    // loop while it returned TRUE, then ExitInstance.
    int Run(int& argc, char** argv);

    // Chooses the profile: organisation key and the program's name.
    void SetRegistryKey(const QString& key);
    // Reads the recent-file list ("Recent File List", "File1".."FileN").
    void LoadStdProfileSettings(int maxRecent = 4);
    void AddToRecentFileList(const QString& path);
    // Takes path off the list (a recent file that failed to open).
    void RemoveFromRecentFileList(const QString& path);
    const QStringList& RecentFiles() const { return recent_; }

    // The arguments after the program's name.
    QStringList Arguments() const;
    void ParseCommandLine(CCommandLineInfo& info) const;
    // New document or open the file; FALSE when that fails.
    virtual BOOL ProcessShellCommand(CCommandLineInfo& info);

    // The application owns its templates.
    void AddDocTemplate(CDocTemplate* docTemplate);
    const std::vector<std::unique_ptr<CDocTemplate>>& DocTemplates() const { return templates_; }
    // Opens a file with the first template (nullptr when it fails).
    virtual CDocument* OpenDocumentFile(const QString& path);
    // ID_FILE_NEW and ID_FILE_OPEN of the framework.
    void OnFileNew();
    void OnFileOpen();

    // The folder the open prompt starts in.
    QString m_strDefaultFolder;
    QString m_pszAppName;
    QString m_pszRegistryKey;
    CFrameWnd* m_pMainWnd = nullptr;
    int m_nCmdShow = 1; // SW_SHOWNORMAL
    int m_nExitCode = 0;

  private:
    QStringList recent_;
    int maxRecent_ = 0;
    std::vector<std::unique_ptr<CDocTemplate>> templates_;
    bool inIdle_ = false;
};

CWinApp* AfxGetApp();

// A message box of the program (its title is the program's name) through the program-wide
// message-box hook; returns the pressed button (platform/core/message_box.h).
int AfxMessageBox(const QString& text, UINT type = 0);
// Makes the hook show real modal boxes (QMessageBox); a program calls it at start-up.
void InstallWindowMessageBoxes();

// Makes the toolkit speak the language of locale in its own texts (standard buttons, file and
// print dialogs) with its translation catalogue from the toolkit's translation folder; the
// programs' own texts are not touched. A former call's catalogue is replaced. FALSE when there is
// no catalogue for that language (the toolkit then keeps its English texts).
bool InstallToolkitTranslation(const QLocale& locale);
// Makes a file dialog name the kinds of the files it lists in the programs' language ("File GRC"
// rather than the system's English description); folders are named by the toolkit's translation.
void SpeakProgramLanguage(QFileDialog& dialog);
// The language the programs' own texts are written in (Italian). Each program makes the toolkit
// speak it at start-up whatever the desktop's locale: a question in Italian with "Yes / No /
// Cancel" under it, or a file dialog with English labels over Italian titles, reads as two programs.
QLocale ProgramLocale();
// The user's documents folder, made where the desktop names it but nobody made it yet (a fresh
// account, a machine without a desktop); the home folder where it cannot be made.
QString DocumentsFolder();
