#include "analysis/app/document.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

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

struct OpenEngineFile {
    EngineFile handle = 0;
    QByteArray name;
    OpenEngineFile(const QString& path, int32_t disposition, int32_t access) : name(path.toUtf8()) {
        OpenFile(handle, name.constData(), disposition, access);
    }
    ~OpenEngineFile() { Close(); }
    void Close() {
        const int32_t keep = 0;
        if (handle != 0) CloseFile(handle, name.constData(), keep);
        handle = 0;
    }
};

// The process's file creation mask, read without changing it for good.
mode_t CurrentUmask() {
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

} // namespace

CDOCDoc::CDOCDoc(const DocumentEngine& engine) : engine_(engine) {
    SetPathName(QString(), FALSE);
    MapCommand(kSaveCommand, [this] { DoSave(GetPathName()); });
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
    OpenEngineFile file(path, kOpenExisting, kAccessRead);
    if (file.handle != 0) {
        engine_.checkFile(file.handle, name.constData(), mode, refused);
        return refused == 0;
    }
    // A file that cannot be opened is a new one for the engine: its answer does not stop a save.
    EngineFile none = 0;
    engine_.checkFile(none, name.constData(), kCheckNoFile, refused);
    return true;
}

BOOL CDOCDoc::OnOpenDocument(const QString& path) {
    const QByteArray name = path.toUtf8();
    {
        OpenEngineFile file(path, kOpenExisting, kAccessRead);
        int32_t refused = 0;
        if (file.handle == 0) {
            EngineFile none = 0;
            engine_.checkFile(none, name.constData(), kCheckNoFile, refused);
            return FALSE;
        }
        engine_.checkFile(file.handle, name.constData(), kCheckOpen, refused);
        if (refused != 0) return FALSE;
    }
    // The framework's open: the old project goes, the new one is read through its handle.
    loadStarted_ = true;
    DeleteContents();
    SetModifiedFlag(FALSE);
    OpenEngineFile file(path, kOpenExisting, kAccessRead);
    if (file.handle == 0 || !Serialize(file.handle, Direction::Load)) return FALSE;
    file.Close();
    SetPathName(path);
    if (notifyFrame) notifyFrame(8);
    return TRUE;
}

bool CDOCDoc::OpenDocumentFile(const QString& path) {
    if (!SaveModified()) return false;
    loadStarted_ = false;
    if (OnOpenDocument(path)) return true;
    // A load that failed half-way leaves nothing of the file: the engine's project is emptied
    // and a new one starts. A refused file never reached the engine, so the open project stays.
    if (loadStarted_) {
        OnNewDocument();
        if (projectDropped) projectDropped();
    }
    return false;
}

bool CDOCDoc::Serialize(EngineFile& file, Direction direction) {
    int32_t status = 0;
    if (direction == Direction::Load) {
        engine_.newDocument();
        engineDocument_ = 1;
        engine_.load(file, status);
    } else {
        engine_.save(file, status);
    }
    return status <= 0;
}

bool CDOCDoc::WriteFile(const QString& path, const QString& staged) {
    // A file of its own beside the target: hidden, named after it, unique.
    QByteArray pattern = staged.toUtf8();
    const int descriptor = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (descriptor < 0) return false;
    ::close(descriptor);
    stagedName_ = QString::fromUtf8(pattern);
    OpenEngineFile file(stagedName_, kCreateAlways, kAccessReadWrite);
    if (file.handle == 0) return false;
    if (!Serialize(file.handle, Direction::Store)) return false;
    // The new file takes the old one's permissions and is on the disk before it takes its name.
    struct stat existing {};
    const mode_t mode = ::stat(QFile::encodeName(path).constData(), &existing) == 0
                            ? (existing.st_mode & 07777)
                            : 0644 & ~CurrentUmask();
    const int written = file.handle - 1;
    if (::fchmod(written, mode) != 0 || ::fsync(written) != 0) return false;
    // Kept open, and so locked, until the file has the document's name: a save of the same
    // document by another PXR tells it from one a PXR ended half-way has left behind.
    stagedFile_ = file.handle;
    file.handle = 0;
    return true;
}

void CDOCDoc::EndStagedFile(bool remove) {
    const QByteArray stagedPath = QFile::encodeName(stagedName_);
    if (remove && !stagedName_.isEmpty()) ::unlink(stagedPath.constData());
    if (stagedFile_ != 0) {
        const int32_t keep = 0;
        CloseFile(stagedFile_, stagedPath.constData(), keep);
    }
    stagedFile_ = 0;
    stagedName_.clear();
}

BOOL CDOCDoc::OnSaveDocument(const QString& path) {
    if (!CheckFile(path, kCheckSave)) return FALSE;

    // The project goes into a new file beside the document, which replaces the document by a
    // rename only once it is whole: the document's own file is never truncated, so a failure, a
    // crash or a kill at any moment leaves either the old or the new file under its name.
    const QFileInfo target(path);
    const QString staged =
        target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".XXXXXX");
    const QByteArray name = path.toUtf8();
    const bool hadFile = target.exists();
    bool written = false;
    {
        WaitCursor wait;
        written = WriteFile(path, staged);
    }
    const QByteArray stagedPath = QFile::encodeName(stagedName_);
    if (!written) {
        EndStagedFile(true);
        // The old file has not been touched; the project stays open and unsaved.
        ShowShellMessage(kTextSaveFailedRestored, {QDir::toNativeSeparators(path)});
        SetModifiedFlag(TRUE);
        return FALSE;
    }
    // The old file is kept as the backup (a second name for it, so that the document keeps its
    // own all along); a backup that cannot be made stops the save before anything is replaced.
    if (hadFile && !KeepDocumentBackup(name.constData())) {
        EndStagedFile(true);
        ShowShellMessage(kTextBackupImpossible, {QDir::toNativeSeparators(path)});
        SetModifiedFlag(TRUE);
        return FALSE;
    }
    const bool replaced = ::rename(stagedPath.constData(), QFile::encodeName(path).constData()) == 0;
    EndStagedFile(!replaced);
    if (replaced) {
        platform::RemoveStaleStagedFiles(QFile::encodeName(target.absoluteFilePath()).toStdString());
        SetModifiedFlag(FALSE);
        return TRUE;
    }
    ShowShellMessage(kTextSaveFailedRestored, {QDir::toNativeSeparators(path)});
    SetModifiedFlag(TRUE);
    return FALSE;
}

QString CDOCDoc::ProposedSaveName() const {
    if (!m_strPathName.isEmpty()) return m_strPathName;
    QString name = m_strTitle;
    const int cut = name.indexOf(QRegularExpression(QStringLiteral("[ #%;/\\\\]")));
    if (cut >= 0) name.truncate(cut);
    return name + QString::fromLatin1(kDefaultExtension);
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
    if (!OnSaveDocument(target)) return false;
    if (replace) SetPathName(target);
    return true;
}

BOOL CDOCDoc::SaveModified() {
    if (engineDocument_ != 0 && engine_.savedFlag() == 0) SetModifiedFlag(TRUE);
    if (!IsModified()) return TRUE;
    switch (AskShellQuestion(kTextAskToSave, {m_strTitle})) {
    case kIdYes:
        return DoSave(m_strPathName) ? TRUE : FALSE;
    case kIdNo:
        return TRUE;
    default:
        return FALSE;
    }
}

void CDOCDoc::DeleteContents() {
    if (engineDocument_ != 0) engine_.close();
    engineDocument_ = 0;
}

} // namespace pxr::app
