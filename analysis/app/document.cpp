#include "analysis/app/document.h"

#include <cerrno>
#include <string>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "analysis/app/shell_messages.h"
#include "analysis/app/wait_cursor.h"
#include "analysis/engine/store/document_file.h"
#include "analysis/services/engine_callbacks.h"
#include "platform/core/staged_file.h"
#include "platform/ui/frame_wnd.h"
#include "platform/ui/win_app.h"

namespace pxr::app {
namespace {

// The extension proposed for a document saved for the first time.
constexpr const char* kDefaultExtension = ".pxr";

SaveStepHook g_saveStepHook = nullptr;

std::string LocalPath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

// Opens path for reading with the exclusive lock every copy of the program takes on a project's
// file: another copy that holds it gives SharingViolation.
platform::FileHandle OpenLocked(const QString& path, platform::OpenError& error, int& systemError) {
    errno = 0;
    const platform::FileHandle file =
        platform::OpenFile(LocalPath(path), platform::OpenMode::Read, platform::FileLock::Exclusive, error);
    systemError = errno;
    return file;
}

void ReportInUse(const QString& path) {
    ShowShellMessage(kTextDocumentInUse, {QDir::toNativeSeparators(path)});
}

void ReachStep(SaveStep step, const QString& path) {
    if (g_saveStepHook) g_saveStepHook(step, path);
}

} // namespace

SaveStepHook SetSaveStepHook(SaveStepHook hook) {
    const SaveStepHook previous = g_saveStepHook;
    g_saveStepHook = hook;
    return previous;
}

CDOCDoc::CDOCDoc(const DocumentEngine& engine) : engine_(engine) {
    SetPathName(QString(), FALSE);
    MapCommand(kSaveCommand, [this] { DoSave(SavePath()); });
    MapCommand(kSaveAsCommand, [this] { DoSave(QString()); });
}

CDOCDoc::~CDOCDoc() { DeleteContents(); }

void CDOCDoc::SetPathName(const QString& path, BOOL addToRecent) {
    m_strPathName = path;
    m_strTitle = path.isEmpty() ? ShellText(kTextUntitled) : QFileInfo(path).fileName();
    if (CWinApp* app = AfxGetApp()) {
        if (addToRecent && !path.isEmpty()) app->AddToRecentFileList(path);
        if (app->m_pMainWnd) app->m_pMainWnd->OnUpdateFrameTitle(TRUE);
    }
}

void CDOCDoc::SetTitle(const QString& title) {
    // The framework numbers untitled documents; PXR holds one and calls it by one name.
    m_strTitle = m_strPathName.isEmpty() ? ShellText(kTextUntitled) : title;
}

BOOL CDOCDoc::OnNewDocument() {
    DeleteContents();
    SetModifiedFlag(FALSE);
    otherFormat_ = false;
    SetPathName(QString(), FALSE);
    {
        WaitCursor wait;
        engine_.newDocument();
    }
    engineDocument_ = 1;
    if (notifyFrame) notifyFrame(1);
    return TRUE;
}

bool CDOCDoc::CheckFile(const QString& path, int32_t mode) {
    const QByteArray name = path.toUtf8();
    int32_t refused = 0;
    if (HoldsFile(path)) {
        // The project's own file: checked through the open that holds it.
        EngineFile handle = heldFile_ + 1;
        if (!platform::FileSeek(heldFile_, 0)) return false;
        engine_.checkFile(handle, name.constData(), mode, refused);
        return refused == 0;
    }
    platform::OpenError error = platform::OpenError::None;
    int systemError = 0;
    const platform::FileHandle file = OpenLocked(path, error, systemError);
    if (file != platform::kInvalidFile) {
        EngineFile handle = file + 1;
        engine_.checkFile(handle, name.constData(), mode, refused);
        platform::CloseFile(file);
        return refused == 0;
    }
    if (error == platform::OpenError::SharingViolation) {
        // Another copy of the program has it open: its project is not replaced under it.
        ReportInUse(path);
        return false;
    }
    // A file that cannot be opened is a new one for the engine: its answer does not stop a save.
    EngineFile none = 0;
    engine_.checkFile(none, name.constData(), kCheckNoFile, refused);
    return true;
}

bool CDOCDoc::HoldsFile(const QString& path) const {
    struct stat held {};
    struct stat named {};
    return heldFile_ != platform::kInvalidFile && ::fstat(heldFile_, &held) == 0 &&
           ::stat(LocalPath(path).c_str(), &named) == 0 && held.st_dev == named.st_dev &&
           held.st_ino == named.st_ino;
}

void CDOCDoc::HoldFile(platform::FileHandle file) {
    if (file == heldFile_) return;
    ReleaseFile();
    heldFile_ = file;
}

void CDOCDoc::ReleaseFile() {
    platform::CloseFile(heldFile_);
    heldFile_ = platform::kInvalidFile;
}

void CDOCDoc::ReportOpenFailure(const QString& path, int systemError) {
    const auto number = static_cast<unsigned>(systemError);
    ShowShellText(QString::asprintf(ShellText(kTextOpenFailed).toUtf8().constData(),
                                    QDir::toNativeSeparators(path).toUtf8().constData(), number, number));
}

BOOL CDOCDoc::OnOpenDocument(const QString& path) {
    const QByteArray name = path.toUtf8();
    platform::OpenError error = platform::OpenError::None;
    int systemError = 0;
    platform::FileHandle file = OpenLocked(path, error, systemError);
    // The project's own file opened again (to go back to what it holds): this document's hold
    // gives way to the new open, which holds the file from then on whatever the reading finds.
    const bool ownFile =
        file == platform::kInvalidFile && error == platform::OpenError::SharingViolation && HoldsFile(path);
    if (ownFile) {
        ReleaseFile();
        file = OpenLocked(path, error, systemError);
    }
    if (file == platform::kInvalidFile) {
        int32_t refused = 0;
        EngineFile none = 0;
        engine_.checkFile(none, name.constData(), kCheckNoFile, refused);
        // Another copy of the program holds it: said, and its project is not opened a second
        // time. A missing file (a stale link, a project deleted since it joined the recent list)
        // or one the user may not read: said as well. The open project stays either way.
        if (error == platform::OpenError::SharingViolation)
            ReportInUse(path);
        else
            ReportOpenFailure(path, systemError);
        return FALSE;
    }
    // The engine checks and reads the file through the open that then holds it for the project.
    // It reads the file into a new project, which takes the open one's place only when the file
    // was read whole: a refused file leaves the open project, its name, its modified flag and its
    // hold on its own file as they were.
    const auto refuse = [&] {
        if (ownFile)
            HoldFile(file);
        else
            platform::CloseFile(file);
        return FALSE;
    };
    EngineFile handle = file + 1;
    int32_t refused = 0;
    if (!platform::FileSeek(file, 0)) return refuse();
    engine_.checkFile(handle, name.constData(), kCheckOpen, refused);
    if (refused != 0) return refuse();
    const bool exchangeText = engine_.fileKind && engine_.fileKind() == kDocFdsText;
    if (!platform::FileSeek(file, 0) || !Serialize(handle, Direction::Load)) return refuse();
    HoldFile(file);
    SetModifiedFlag(FALSE);
    otherFormat_ = exchangeText;
    SetPathName(path);
    // What a save of this document ended half-way (a crash, a kill) left beside it goes now.
    RemoveDocumentSaveLeftovers(QFile::encodeName(QFileInfo(path).absoluteFilePath()).constData());
    if (notifyFrame) notifyFrame(8);
    return TRUE;
}

bool CDOCDoc::OpenDocumentFile(const QString& path) {
    if (!SaveModified()) return false;
    if (OnOpenDocument(path)) return true;
    // Nothing was open before (a failed first open): a new project gives the window one.
    if (engineDocument_ == 0) OnNewDocument();
    return false;
}

bool CDOCDoc::Serialize(EngineFile& file, Direction direction) {
    int32_t status = 0;
    if (direction == Direction::Load) {
        engine_.load(file, status);
        if (status <= 0) engineDocument_ = 1;
    } else {
        engine_.save(file, status);
    }
    return status <= 0;
}

BOOL CDOCDoc::OnSaveDocument(const QString& path) {
    // The new file goes on being held when it replaces the project's own file, or becomes it.
    const bool projectFile = savingAsProjectFile_ || HoldsFile(path);
    if (!CheckFile(path, kCheckSave)) return FALSE;

    // The project goes into a new file beside the document, which replaces the document by a
    // rename only once it is whole: the document's own file is never truncated, so a failure, a
    // crash or a kill at any moment leaves either the old or the new file under its name.
    const std::string target = QFile::encodeName(QFileInfo(path).absoluteFilePath()).toStdString();
    const bool hadFile = QFileInfo::exists(path);
    const auto fail = [this, &path](int32_t text) {
        if (text != 0) ShowShellMessage(text, {QDir::toNativeSeparators(path)});
        SetModifiedFlag(TRUE);
        return FALSE;
    };
    // Locked while it is open: another program's clean-up tells it from one a killed save left.
    platform::StagedReplacement staged(target);
    if (!staged.IsOpen()) return fail(kTextSaveFailedRestored);
    ReachStep(SaveStep::NewFileMade, path);
    bool written = false;
    {
        WaitCursor wait;
        EngineFile handle = staged.Descriptor() + 1; // the engine's handle of the descriptor
        written = Serialize(handle, Direction::Store);
    }
    // The engine has said itself why it could not write: one message is enough. The old file has
    // not been touched; the project stays open and unsaved.
    if (!written) return fail(0);
    if (!staged.Finish()) return fail(kTextSaveFailedRestored);
    ReachStep(SaveStep::NewFileWritten, path);
    // The old file is kept as the backup (a second name for it, so that the document keeps its
    // own all along); a backup that cannot be made stops the save before anything is replaced.
    if (hadFile && !KeepDocumentBackup(target.c_str())) return fail(kTextBackupImpossible);
    if (hadFile) ReachStep(SaveStep::BackupKept, path);
    if (!staged.Replace()) return fail(kTextSaveFailedRestored);
    // The new file is held by the open it was written through, locked all along: no other copy
    // of the program can take it between the rename and a new open.
    if (projectFile) HoldFile(staged.TakeDescriptor());
    RemoveDocumentSaveLeftovers(target.c_str());
    SetModifiedFlag(FALSE);
    return TRUE;
}

QString CDOCDoc::SavePath() const {
    return otherFormat_ ? QString() : m_strPathName;
}

QString CDOCDoc::ProposedSaveName() const {
    if (otherFormat_) {
        // Beside the file it came from, under its name: never that file itself.
        const QFileInfo source(m_strPathName);
        return source.absolutePath() + QLatin1Char('/') + source.completeBaseName() +
               QString::fromLatin1(kDefaultExtension);
    }
    if (!m_strPathName.isEmpty()) return m_strPathName;
    // The whole title: a blank, "#", "%" or ";" are as good in a file name as any letter.
    return m_strTitle + QString::fromLatin1(kDefaultExtension);
}

bool CDOCDoc::DoSave(const QString& path, bool replace) {
    QString target = path;
    if (target.isEmpty()) {
        pxr::shell::FileDialogRequest request;
        request.kind = 2;
        request.title = replace ? "Salva con nome" : "Salva una copia";
        request.filter = {"PXR Files (*.pxr)", "*.pxr;*.PXR", "Tutti i file (*.*)", "*"};
        request.overwritePrompt = true;
        request.proposed = ProposedSaveName().toStdString();
        std::string chosen;
        if (!pxr::shell::RunFileDialog(request, chosen)) return false;
        target = QString::fromStdString(chosen);
    }
    // A failed save deletes nothing of the user's: OnSaveDocument has left the old file as it
    // was and said so.
    savingAsProjectFile_ = replace;
    const BOOL saved = OnSaveDocument(target);
    savingAsProjectFile_ = false;
    if (!saved) return false;
    if (replace) {
        const QString before = m_strTitle;
        otherFormat_ = false;
        SetPathName(target);
        if (m_strTitle != before && renamed) renamed();
    }
    return true;
}

BOOL CDOCDoc::SaveModified() {
    saveCancelled_ = false;
    if (engineDocument_ != 0 && engine_.savedFlag() == 0) SetModifiedFlag(TRUE);
    if (!IsModified()) return TRUE;
    switch (AskShellQuestion(kTextAskToSave, {m_strTitle})) {
    case kIdYes:
        saveCancelled_ = !DoSave(SavePath());
        return saveCancelled_ ? FALSE : TRUE;
    case kIdNo:
        return TRUE;
    default:
        saveCancelled_ = true;
        return FALSE;
    }
}

void CDOCDoc::DeleteContents() {
    if (engineDocument_ != 0) engine_.close();
    engineDocument_ = 0;
    ReleaseFile();
}

} // namespace pxr::app
