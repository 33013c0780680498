/*
 * Runs a program from start-up to exit: it sets up Qt, lets the program initialise, does idle work
 * before the event loop waits, and saves the settings at the end. Menu commands and the command
 * line both open documents through the first template added. The recent files are read from the
 * profile once, changed in memory and written back by ExitInstance. Free functions reach the
 * application through one global pointer, and others give Qt's own texts and file dialogs the
 * programs' language.
 */
#include "platform/ui/win_app.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QGridLayout>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QTranslator>
#include <algorithm>
#include <cstring>

#include <QDir>
#include <QStandardPaths>

#include "platform/core/message_box.h"
#include "platform/ui/doc_view.h"
#include "platform/ui/file_filters.h"
#include "platform/ui/frame_wnd.h"
#include "platform/ui/profile.h"
#include "platform/ui/window_title_width.h"

namespace {

// Set by the constructor, so it is null until an application object exists; code that reads it has
// to allow for that.
CWinApp* g_app = nullptr;
const QString kRecentSection = QStringLiteral("Recent File List");

// Shows the request as a modal box and blocks until it is answered. The texts are passed with
// their lengths because a string view need not end in a zero.
int32_t ShowQtMessageBox(const platform::MessageBoxRequest& request) {
    QMessageBox box;
    box.setWindowTitle(QString::fromUtf8(request.title.data(), static_cast<qsizetype>(request.title.size())));
    box.setText(QString::fromUtf8(request.text.data(), static_cast<qsizetype>(request.text.size())));
    switch (request.icon) {
    case platform::MessageIcon::Error:
        box.setIcon(QMessageBox::Critical);
        break;
    case platform::MessageIcon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    case platform::MessageIcon::Exclamation:
        box.setIcon(QMessageBox::Warning);
        break;
    case platform::MessageIcon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    default:
        break;
    }
    switch (request.buttons) {
    case platform::MessageButtons::OkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    case platform::MessageButtons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    case platform::MessageButtons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    // An unlisted button set still gets an OK button, so the box can be answered.
    default:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    }
    // Never narrower than the title, which the desktop would cut in the middle ("Tor…ax"). The
    // box sizes itself to its layout's minimum, so the title's width goes into the layout, after
    // the calls above that remake it.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(
            new QSpacerItem(WindowTitleWidth(box.windowTitle()), 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
            grid->rowCount(), 0, 1, std::max(1, grid->columnCount()));
    switch (box.exec()) {
    case QMessageBox::Cancel:
        return platform::kMessageCancel;
    case QMessageBox::Yes:
        return platform::kMessageYes;
    case QMessageBox::No:
        return platform::kMessageNo;
    default:
        return platform::kMessageOk;
    }
}

} // namespace

void CCommandLineInfo::ParseParam(const QString& param, BOOL flag, BOOL) {
    // Flags are ignored and the first plain argument wins: "-x a.grc b.grc" opens a.grc. Without a
    // plain argument the command stays FileNew.
    if (flag || !m_strFileName.isEmpty()) return;
    m_strFileName = param;
    m_nShellCommand = FileOpen;
}

CWinApp::CWinApp(const QString& appName) : m_pszAppName(appName) {
    g_app = this;
    MapCommand(ID_FILE_NEW, [this] { OnFileNew(); });
    MapCommand(ID_FILE_OPEN, [this] { OnFileOpen(); });
    MapCommand(ID_APP_EXIT, [this] {
        // Exit asks the main window to close rather than stopping the event loop, so the window's
        // own handling of WM_CLOSE takes part.
        if (m_pMainWnd) m_pMainWnd->SendMessage(WM_CLOSE);
    });
    MapCommandRange(ID_FILE_MRU_FILE1, ID_FILE_MRU_LAST, [this](UINT id) {
        const int index = static_cast<int>(id - ID_FILE_MRU_FILE1);
        // A copy: the open reorders the list (also when a save asked first adds to it), and a
        // reference into it would name another entry by then.
        if (index < recent_.size()) OpenDocumentFile(QString(recent_.at(index)));
    });
}

CWinApp::~CWinApp() {
    // The templates go while g_app is still set, so code run by their destruction can still reach
    // the application. Left to the member's own destruction, they would go after the pointer was
    // cleared.
    templates_.clear();
    if (g_app == this) g_app = nullptr;
}

int CWinApp::ExitInstance() {
    // A program that never loaded a recent-file list has a limit of 0, and its stored list is left
    // alone.
    if (maxRecent_ > 0) {
        for (int i = 0; i < maxRecent_; ++i) {
            const QString key = QStringLiteral("File%1").arg(i + 1);
            // Slots beyond the list are written as empty so that old entries do not come back:
            // with a limit of 4 and two files, File3 and File4 are cleared.
            platform::WriteProfileString(kRecentSection, key, i < recent_.size() ? recent_[i] : QString());
        }
    }
    platform::SyncProfile();
    return m_nExitCode;
}

BOOL CWinApp::OnIdle(long count) {
    // Only the first pass refreshes the command states. The FALSE ends the round, so an override
    // that wants more passes must return TRUE itself.
    if (count == 0 && m_pMainWnd) m_pMainWnd->OnIdleUpdateCmdUI();
    return FALSE;
}

void CWinApp::RunIdle() {
    // Idle work that runs an event loop of its own, such as a modal box, brings the dispatcher's
    // signal here again; the nested call returns at once.
    if (inIdle_) return;
    inIdle_ = true;
    for (long count = 0; OnIdle(count); ++count) {
    }
    inIdle_ = false;
}

BOOL CWinApp::PumpMessage() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    return QCoreApplication::closingDown() ? FALSE : TRUE;
}

namespace {

// The toolkit's texts that its Italian catalogue leaves in English: the kinds of entry a file
// dialog lists ("Folder" beside every folder). Asked after the catalogue, which has none of them.
class ItalianToolkitAdditions : public QTranslator {
  public:
    // No catalogue is loaded into this translator, so the base class would report it empty
    // although the table in translate() has texts.
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char*, int) const override {
        static const struct {
            const char* context;
            const char* source;
            const char* text;
        } kTexts[] = {
            {"QAbstractFileIconProvider", "Folder", "Cartella"},
            {"QAbstractFileIconProvider", "File Folder", "Cartella"},
            {"QAbstractFileIconProvider", "Drive", "Unità"},
            {"QAbstractFileIconProvider", "File", "File"},
            {"QAbstractFileIconProvider", "Alias", "Alias"},
            {"QAbstractFileIconProvider", "Shortcut", "Collegamento"},
            {"QAbstractFileIconProvider", "Unknown", "Sconosciuto"},
        };
        // strcmp needs real strings, so a null context or source is answered before the table is
        // searched.
        if (!context || !source) return QString();
        for (const auto& entry : kTexts)
            if (std::strcmp(context, entry.context) == 0 && std::strcmp(source, entry.source) == 0)
                return QString::fromUtf8(entry.text);
        // A null string means "no translation here", and Qt goes on to the next translator or the
        // source text.
        return QString();
    }
};

// The kind of a file as a file dialog lists it, in the programs' language: "File GRC" for a
// file of extension grc, "File" for one without; folders and drives as the toolkit names them.
class ProgramFileTypes : public QFileIconProvider {
  public:
    QString type(const QFileInfo& info) const override {
        if (!info.isFile()) return QFileIconProvider::type(info);
        const QString suffix = info.suffix();
        // Only the part after the last dot counts: "a.tar.gz" is listed as "File GZ".
        return suffix.isEmpty() ? QCoreApplication::translate("QAbstractFileIconProvider", "File")
                                : QStringLiteral("File ") + suffix.toUpper();
    }
};

} // namespace

bool InstallToolkitTranslation(const QLocale& locale) {
    static QTranslator* installed = nullptr;
    static QTranslator* additions = nullptr;
    // The former translators are removed before the new catalogue is tried, so a failed load
    // leaves the toolkit's own English texts and not the previous language. Each is taken out of
    // the application before it is deleted.
    for (QTranslator** translator : {&installed, &additions}) {
        if (!*translator) continue;
        QCoreApplication::removeTranslator(*translator);
        delete *translator;
        *translator = nullptr;
    }
    auto translator = std::make_unique<QTranslator>();
    // Qt tries the more specific file names first, for it_IT qtbase_it_IT before qtbase_it. On
    // failure the unique_ptr frees the translator.
    if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    // Translators installed later are asked first; the additions only answer what the
    // catalogue leaves out.
    if (locale.language() == QLocale::Italian) {
        additions = new ItalianToolkitAdditions;
        QCoreApplication::installTranslator(additions);
    }
    // From here the static pointer owns the translator, and the next call deletes it.
    installed = translator.release();
    return QCoreApplication::installTranslator(installed);
}

void SpeakProgramLanguage(QFileDialog& dialog) {
    // The dialog does not take ownership of its icon provider, so one static object serves all
    // dialogs and outlives them.
    static ProgramFileTypes types;
    dialog.setIconProvider(&types);
}

QLocale ProgramLocale() {
    return QLocale(QLocale::Italian, QLocale::Italy);
}

QString DocumentsFolder() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // mkpath also succeeds when the folder already exists, so the home folder is the answer only
    // when the location is unknown or cannot be made.
    if (folder.isEmpty() || !QDir().mkpath(folder)) return QDir::homePath();
    return folder;
}

int CWinApp::Run(int& argc, char** argv) {
    // Destroyed when Run returns, after ExitInstance, so the shut-down code still has a
    // QApplication. If one already exists it is used and not destroyed here.
    std::unique_ptr<QApplication> owned;
    if (!QCoreApplication::instance()) owned = std::make_unique<QApplication>(argc, argv);
    QCoreApplication::setApplicationName(m_pszAppName);
    int code = 0;
    // A FALSE skips both the idle connection and the event loop, but not ExitInstance.
    if (InitInstance()) {
        // Idle work runs each time the event loop has nothing more to do.
        QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, qApp,
                         [this] { RunIdle(); });
        QApplication::exec();
    }
    code = ExitInstance();
    return code;
}

void CWinApp::SetRegistryKey(const QString& key) {
    m_pszRegistryKey = key;
    // Reading and writing the recent files goes through the profile chosen here, so call this
    // before LoadStdProfileSettings.
    platform::SetProfileKey(key, m_pszAppName);
}

void CWinApp::LoadStdProfileSettings(int maxRecent) {
    // The limit also switches on AddToRecentFileList and the saving at exit; while it is 0 both do
    // nothing to the list.
    maxRecent_ = maxRecent;
    recent_.clear();
    for (int i = 0; i < maxRecent; ++i) {
        const QString path =
            platform::GetProfileString(kRecentSection, QStringLiteral("File%1").arg(i + 1), QString());
        // Empty slots are skipped and the rest close up: File1 and File3 alone give a list of two.
        if (!path.isEmpty()) recent_.push_back(path);
    }
}

void CWinApp::AddToRecentFileList(const QString& path) {
    if (maxRecent_ <= 0 || path.isEmpty()) return;
    // path may be an entry of the list itself, which the removal moves.
    const QString entry = path;
    // Removing the entry first avoids a duplicate and moves a known file to the front. With a
    // limit of 3, adding b to a, b, c gives b, a, c; adding d then drops c.
    recent_.removeAll(entry);
    recent_.prepend(entry);
    while (recent_.size() > maxRecent_)
        recent_.removeLast();
}

void CWinApp::RemoveFromRecentFileList(const QString& path) {
    // path may be an entry of the list itself, which the removal destroys.
    const QString entry = path;
    recent_.removeAll(entry);
}

QStringList CWinApp::Arguments() const {
    QStringList arguments = QCoreApplication::arguments();
    if (!arguments.isEmpty()) arguments.removeFirst();
    return arguments;
}

void CWinApp::ParseCommandLine(CCommandLineInfo& info) const {
    const QStringList arguments = Arguments();
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // A lone "-" counts as a plain argument. "-p" is passed on as "p" with flag set.
        const bool flag = argument.size() > 1 && argument.startsWith(QLatin1Char('-'));
        info.ParseParam(flag ? argument.mid(1) : argument, flag, i + 1 == arguments.size());
    }
}

BOOL CWinApp::ProcessShellCommand(CCommandLineInfo& info) {
    switch (info.m_nShellCommand) {
    case CCommandLineInfo::FileNew:
        OnFileNew();
        return TRUE;
    case CCommandLineInfo::FileOpen:
        return OpenDocumentFile(info.m_strFileName) ? TRUE : FALSE;
    default:
        return TRUE;
    }
}

void CWinApp::AddDocTemplate(CDocTemplate* docTemplate) {
    // Takes ownership of the pointer. The order of the calls matters, since new and opened
    // documents use the first template added.
    templates_.emplace_back(docTemplate);
}

CDocument* CWinApp::OpenDocumentFile(const QString& path) {
    return templates_.empty() ? nullptr : templates_.front()->OpenDocumentFile(path);
}

void CWinApp::OnFileNew() {
    // An empty path asks the template for a new document.
    if (!templates_.empty()) templates_.front()->OpenDocumentFile(QString());
}

void CWinApp::OnFileOpen() {
    QString filter;
    if (!templates_.empty()) {
        const CDocTemplate& first = *templates_.front();
        filter = ToolkitNameFilter(first.GetDocString(3), first.GetDocString(4));
    }
    const QString path = QFileDialog::getOpenFileName(m_pMainWnd, QString(), m_strDefaultFolder, filter);
    // The path is empty when the user cancels the dialog.
    if (!path.isEmpty()) OpenDocumentFile(path);
}

CWinApp* AfxGetApp() {
    return g_app;
}

int AfxMessageBox(const QString& text, UINT type) {
    // The request below holds only views, so both byte arrays must live until ShowMessageBox
    // returns.
    const QByteArray utf8 = text.toUtf8();
    const QByteArray title = (g_app ? g_app->m_pszAppName : QCoreApplication::applicationName()).toUtf8();
    // The low four bits choose the buttons and the next four the icon, which is not shifted down:
    // 0x24 splits into 0x04 and 0x20.
    const auto buttons = static_cast<platform::MessageButtons>(type & 0x0F);
    const auto icon = static_cast<platform::MessageIcon>(type & 0xF0);
    return platform::ShowMessageBox({std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())),
                                     std::string_view(title.constData(), static_cast<size_t>(title.size())),
                                     buttons, icon, g_app ? g_app->m_pMainWnd : nullptr});
}

void InstallWindowMessageBoxes() {
    // The handler creates a widget, so a QApplication must exist by the time a box is shown.
    platform::SetMessageBoxHandler(&ShowQtMessageBox);
}
