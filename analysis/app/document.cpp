#include "analysis/app/document.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "analysis/app/shell_messages.h"
#include "analysis/app/wait_cursor.h"
#include "analysis/engine/store/document_file.h"
#include "analysis/services/engine_callbacks.h"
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

QString BackupName(const QString& path) { return path + QString::fromLatin1(kBackupSuffix); }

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
    if (loadStarted_) OnNewDocument();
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

bool CDOCDoc::WriteFile(const QString& path) {
    OpenEngineFile file(path, kCreateAlways, kAccessReadWrite);
    if (file.handle == 0) return false;
    return Serialize(file.handle, Direction::Store);
}

BOOL CDOCDoc::OnSaveDocument(const QString& path) {
    if (!CheckFile(path, kCheckSave)) return FALSE;

    // The old file becomes the backup; a backup that cannot be made stops the save before
    // anything is overwritten.
    const QByteArray name = path.toUtf8();
    const bool hadFile = QFileInfo::exists(path);
    if (hadFile && !KeepDocumentBackup(name.constData())) {
        ShowShellMessage(kTextBackupImpossible, {QDir::toNativeSeparators(path)});
        SetModifiedFlag(TRUE);
        return FALSE;
    }
    {
        WaitCursor wait;
        if (WriteFile(path)) {
            SetModifiedFlag(FALSE);
            return TRUE;
        }
    }

    // The save failed: what it wrote is not a document. The old file comes back under its name;
    // the project stays open and unsaved.
    if (hadFile) {
        if (RestoreDocumentBackup(name.constData())) {
            ShowShellMessage(kTextSaveFailedRestored, {QDir::toNativeSeparators(path)});
        } else {
            ShowShellMessage(kTextSaveFailedBackupKept,
                             {QDir::toNativeSeparators(path), QDir::toNativeSeparators(BackupName(path))});
        }
    } else {
        if (QFileInfo(path).isFile()) QFile::remove(path);
        ShowShellMessage(kTextSaveFailedRestored, {QDir::toNativeSeparators(path)});
    }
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
    // A failed save deletes nothing of the user's: OnSaveDocument has already put the old file
    // back and said so.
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
