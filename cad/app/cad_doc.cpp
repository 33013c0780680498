#include "cad/app/cad_doc.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QStorageInfo>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "cad/app/autosave_dialogs.h"
#include "cad/app/cad_app.h"
#include "cad/app/doc_manager.h"
#include "cad/app/module_dialogs.h"
#include "cad/app/module_frame.h"
#include "cad/engine/database/engine_messages.h"
#include "cad/engine/database/engine_values.h"
#include "cad/engine/database/file_header.h"
#include "cad/engine/database/module_lists.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/module_store.h"
#include "cad/engine/database/templates.h"
#include "cad/engine/procedure/tree/action_host.h"
#include "cad/shell/file_dialog.h"
#include "cad/shell/print_setup.h"
#include "cad/shell/shell_message.h"
#include "cad/shell/temp_folder.h"
#include "cad/shell/unit_records.h"
#include "cad/views/cad_messages.h"
#include "platform/core/memory.h"
#include "platform/core/staged_file.h"
#include "platform/ui/beep.h"
#include "platform/ui/frame_wnd.h"
#include "platform/ui/win_app.h"

QString TempCopyPath;

int64_t MonotonicMilliseconds() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

namespace {

constexpr int32_t kModuleKinds[] = {10101, 10201, 10301, 10401, 10501};
// The kinds whose modules are stamped, in stamping order, with the frame query of each.
constexpr std::pair<int32_t, int32_t> kStampedKinds[] = {
    {10401, 203}, {10301, 202}, {10101, 200}, {10201, 201}};
// Undo tags of the seven zoom commands: steps that change no content.
constexpr int32_t kFirstZoomTag = 3056;
constexpr int32_t kLastZoomTag = 3062;
constexpr int32_t kModuleStampValue = 20;
constexpr int32_t kStrLoadDocTemplate = 537;
constexpr int32_t kStrSaveDocTemplate = 538;
constexpr int32_t kDocStrOpenTitle = 61440;
constexpr int32_t kDocStrSaveAsTitle = 61441;
constexpr char kTempSuffix[] = ".TMP";
constexpr char kSavedSuffix[] = ".SAV";
// File systems on which a temporary copy beside the document would travel over the network.
const char* const kNetworkFileSystems[] = {"nfs",         "nfs4", "cifs",     "smb3",  "smbfs",
                                           "fuse.sshfs",  "9p",   "afs",      "ncpfs", "davfs",
                                           "fuse.davfs2", "ceph", "glusterfs"};

std::string Local(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

CFrameWnd* MainWindow() {
    CWinApp* app = AfxGetApp();
    return app ? app->m_pMainWnd : nullptr;
}

LRESULT NotifyMainWindow(WPARAM code, LPARAM data = 0) {
    CFrameWnd* frame = MainWindow();
    return frame ? frame->SendMessage(WM_CAD_NOTIFY, code, data) : 0;
}

QString Printf(int32_t id, const QString& path) {
    return QString::asprintf(ShellString(id).toUtf8().constData(), path.toUtf8().constData());
}

// The one message of a file that cannot be read: it names the file and gives the reason.
void ReportDamaged(const QString& path, const QString& reason) {
    ShellMessageBox(ShellString(kStrDocumentDamaged)
                        .arg(QDir::toNativeSeparators(path),
                             reason.isEmpty() ? ShellString(kMsgFileIncompatibile) : reason),
                    platform::MessageIcon::Exclamation);
}

// Holds back the messages the engine would show while a file is read. When the read fails, an
// error among them (else the first) becomes the reason of the message that names the file; when
// it succeeds, the notices it gave (a damaged procedure loaded empty, repaired use counters) are
// shown afterwards by whoever opens the document.
class HeldMessages {
  public:
    struct Held {
        std::string text;
        std::string title;
        platform::MessageIcon icon;
    };
    HeldMessages() : previous_(platform::SetMessageBoxHandler(&Hold)) { All().clear(); }
    ~HeldMessages() { platform::SetMessageBoxHandler(previous_); }
    HeldMessages(const HeldMessages&) = delete;
    HeldMessages& operator=(const HeldMessages&) = delete;
    QString Reason() const {
        for (const Held& held : All())
            if (held.icon == platform::MessageIcon::Error) return QString::fromStdString(held.text);
        return All().empty() ? QString() : QString::fromStdString(All().front().text);
    }
    std::vector<Held> Taken() const { return All(); }
    // Shows held messages as they would have been shown, with OK only.
    static void Show(const std::vector<Held>& messages) {
        for (const Held& held : messages)
            platform::ShowMessageBox(
                {held.text, held.title, platform::MessageButtons::Ok, held.icon, nullptr});
    }

  private:
    static std::vector<Held>& All() {
        static std::vector<Held> all;
        return all;
    }
    static int32_t Hold(const platform::MessageBoxRequest& request) {
        All().push_back({std::string(request.text), std::string(request.title), request.icon});
        return platform::kMessageOk;
    }
    platform::MessageBoxHandler previous_;
};

// A file with no write permission for anyone: the read-only attribute of this system.
bool IsReadOnlyFile(const QString& path) {
    struct stat st {};
    return ::stat(Local(path).c_str(), &st) == 0 && (st.st_mode & 0222) == 0;
}

bool IsLocalWritableFolder(const QString& folder) {
    const QFileInfo info(folder);
    if (!info.isDir() || ::access(Local(folder).c_str(), W_OK) != 0) return false;
    const QByteArray type = QStorageInfo(folder).fileSystemType();
    for (const char* network : kNetworkFileSystems)
        if (type == network) return false;
    return true;
}

// The current time as a FILETIME: 100-nanosecond steps since 1601-01-01 UTC.
uint64_t FileTimeNow() {
    using namespace std::chrono;
    constexpr uint64_t kUnixEpochAsFileTime = 116444736000000000ULL;
    const auto since1970 = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    return kUnixEpochAsFileTime + static_cast<uint64_t>(since1970) * 10;
}

// An engine document record of its own, made and ended with the object.
class ScratchDocument {
  public:
    ScratchDocument() {
        int32_t size = 0;
        GetSizeStructure(size, 1);
        int64_t realSize = 0;
        m_pRecord = static_cast<RecordDocumento*>(platform::AllocateZeroed(size, realSize));
        if (m_pRecord) CreateDocumento(*m_pRecord);
    }
    ~ScratchDocument() {
        if (!m_pRecord) return;
        TerminateDocumento(*m_pRecord);
        platform::ReleaseBlock(m_pRecord);
    }
    ScratchDocument(const ScratchDocument&) = delete;
    ScratchDocument& operator=(const ScratchDocument&) = delete;
    RecordDocumento* get() const { return m_pRecord; }

  private:
    RecordDocumento* m_pRecord = nullptr;
};

// Reads a whole file of kind into a scratch record; the program's units stay as they were.
// reason gets what the engine found wrong.
bool ReadsWhole(const QString& path, int32_t kind, QString& reason) {
    CLockedFile file;
    if (!file.Open(path, platform::OpenMode::Read)) return false;
    HeldMessages held;
    ScratchDocument scratch;
    if (!scratch.get()) return false;
    const CurrentUnits units = ApplicationUnits();
    DocumentFileData data;
    bool whole = true;
    // Objects left out are told when the file is read for good, not by this trial.
    OggettiTralasciati leftOut;
    try {
        ReadDocumentFile(file.Handle(), path, &data, *scratch.get(), kind, &leftOut);
    } catch (const CArchiveException&) {
        whole = false;
    }
    ApplicationUnits() = units;
    reason = held.Reason();
    return whole;
}

// The checks of CheckBeforeOpen already run for the document being opened.
struct CheckedOpen {
    QString path;
    bool recovered = false;
};
CheckedOpen& PendingOpen() {
    static CheckedOpen pending;
    return pending;
}

int32_t CountModules(RecordDocumento* engine) {
    if (!engine) return 0;
    int32_t total = 0;
    for (int32_t kind : kModuleKinds) {
        int32_t count = 0;
        GetNumModuli(*engine, count, kind);
        total += count;
    }
    return total;
}

} // namespace

// Locked files.

bool CLockedFile::Open(const QString& path, platform::OpenMode mode, platform::OpenError* error) {
    Close();
    if (path.isEmpty()) return false;
    platform::OpenError failure = platform::OpenError::None;
    m_hFile = platform::OpenFile(Local(path), mode, true, failure);
    if (error) *error = failure;
    return IsOpen();
}

void CLockedFile::Close() {
    platform::CloseFile(m_hFile);
    m_hFile = platform::kInvalidFile;
}

// Names and files.

QString TempCopyNameFor(const QString& path, const QString& title) {
    if (!path.isEmpty() && IsLocalWritableFolder(QFileInfo(path).absolutePath()))
        return path + QLatin1String(kTempSuffix);
    const QString folder = QString::fromStdString(CadTempFolder());
    if (folder.isEmpty()) return QString();
    QString base = path.isEmpty() ? title : QFileInfo(path).fileName();
    if (!path.isEmpty() && base.size() > 4 && base.endsWith(QStringLiteral(".GRC"), Qt::CaseInsensitive))
        base.chop(4);
    for (int number = 0;; ++number) {
        const QString candidate = folder + base + QString::number(number) + QStringLiteral(".GRC.TMP");
        if (!QFileInfo::exists(candidate)) return candidate;
    }
}

QString BackupPathFor(const QString& path) {
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    QString stem = path;
    if (dot > slash && path.size() - dot <= 4) stem.truncate(dot);
    return stem + QStringLiteral(".BAK");
}

bool IsReadableDocumentCopy(const QString& path) {
    platform::OpenError error = platform::OpenError::None;
    const platform::FileHandle file = platform::OpenFile(Local(path), platform::OpenMode::Read, false, error);
    if (file == platform::kInvalidFile) return false;
    const int32_t code = CheckCodiciFile1(file, kFileDocumento, kControlloApertura);
    platform::CloseFile(file);
    return code == 0 || code == kMsgVersionePrecedente;
}

namespace {
ReplaceStepHook g_replaceStepHook = nullptr;

void ReachStep(ReplaceStep step, const QString& path) {
    if (g_replaceStepHook) g_replaceStepHook(step, path);
}
} // namespace

ReplaceStepHook SetReplaceStepHook(ReplaceStepHook hook) {
    const ReplaceStepHook previous = g_replaceStepHook;
    g_replaceStepHook = hook;
    return previous;
}

void RemoveStaleSaveFiles(const QString& path) {
    if (path.isEmpty()) return;
    platform::RemoveStaleStagedFiles(Local(path));
    // A backup copied where the folder has no hard links is staged beside it the same way.
    platform::RemoveStaleStagedFiles(Local(BackupPathFor(path)));
    // Saves of earlier versions staged the document as ".<name>.new" and wrote that through a
    // file of its own, never locked: what is left of those is a partial copy.
    const QFileInfo info(path);
    platform::RemoveStaleStagedFiles(
        Local(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".new")));
}

bool WriteFileReplacing(const QString& path, const std::function<bool(platform::FileHandle)>& writer,
                        const QString& backup) {
    // The writer works in memory first: a refusal of the disk (a full disk, the user's limit on
    // file sizes) then comes back as a failed copy below, never as a failed write inside the engine.
    platform::MemoryFile memory;
    bool written = false;
    try {
        written = writer(memory.Handle());
    } catch (...) {
        written = false;
    }
    if (!written) return false;

    // The new file stays locked until it has taken the document's name: a clean-up tells it from
    // one a killed save left behind.
    platform::StagedReplacement staged(Local(QFileInfo(path).absoluteFilePath()));
    if (!staged.IsOpen()) return false;
    const std::string& bytes = memory.Bytes();
    bool ok = platform::FileWriteAll(staged.Descriptor(), bytes.data(), static_cast<int64_t>(bytes.size()));
    ok = ok && staged.Finish();
    if (ok) ReachStep(ReplaceStep::NewFileWritten, path);
    // The previous file gets the backup's name as a second name: the document's own name is
    // never without a whole file. No backup leaves the save as it is.
    if (ok && !backup.isEmpty()) {
        platform::KeepBackupOf(Local(path), Local(backup));
        ReachStep(ReplaceStep::BackupKept, path);
    }
    return ok && staged.Replace();
}

bool CopyFileReplacing(const QString& source, const QString& target) {
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) return false;
    return WriteFileReplacing(target, [&in](platform::FileHandle file) {
        char buffer[1 << 16];
        for (;;) {
            const qint64 got = in.read(buffer, sizeof buffer);
            if (got < 0) return false;
            if (got == 0) return true;
            if (!platform::FileWriteAll(file, buffer, got)) return false;
        }
    });
}

void ReportOpenError(const QString& path, platform::OpenError error, int systemError) {
    const QString shown = QDir::toNativeSeparators(path);
    if (error == platform::OpenError::SharingViolation) {
        ShellMessageBox(Printf(kStrSharingViolation, shown), platform::MessageIcon::Exclamation);
        return;
    }
    const unsigned number = static_cast<unsigned>(systemError);
    ShellMessageBox(QString::asprintf(ShellString(kStrOpenFailed).toUtf8().constData(),
                                      shown.toUtf8().constData(), number, number),
                    platform::MessageIcon::Exclamation);
}

bool ReadImportedDocument(platform::FileHandle file, const QString& path, RecordDocumento& engine,
                          int32_t kind) {
    std::vector<HeldMessages::Held> notices;
    OggettiTralasciati leftOut;
    try {
        HeldMessages held;
        try {
            ReadDocumentFile(file, path, nullptr, engine, kind, &leftOut);
        } catch (CDocumentFileException& failure) {
            failure.m_strReason = held.Reason();
            throw;
        }
        notices = held.Taken();
    } catch (const CDocumentFileException& failure) {
        ReportDamaged(failure.m_strFileName, failure.m_strReason);
        return false;
    }
    HeldMessages::Show(notices);
    ReportObjectsLeftOut(kStrObjectsLeftOutLoaded, path, engine, leftOut);
    return true;
}

void StampChangedModules() {
    CCADBaseApp* app = CADApp();
    RecordDocumento* engine = app ? app->EngineDocument() : nullptr;
    if (!engine) return;
    uint64_t now = FileTimeNow();
    for (auto [kind, frameQuery] : kStampedKinds) {
        int32_t count = 0;
        GetNumModuli(*engine, count, kind);
        for (int32_t position = 1; position <= count; ++position) {
            DOC_ValueMD summary{};
            ReadValueModulo(*engine, summary, position, kind);
            bool contentSteps = false;
            if (CCADUndoMD* stacks = app->m_undo.FindModuleUndo(summary.codice, kind))
                for (int32_t tag : stacks->m_undo.Tags())
                    contentSteps = contentSteps || tag < kFirstZoomTag || tag > kLastZoomTag;
            uint64_t stamp = 0;
            std::memcpy(&stamp, summary.ultimaModifica, sizeof stamp);
            if (summary.variabiliModificate == 0 && !contentSteps && stamp != 0) continue;
            // The open window's record is the module's live one.
            RecordModulo* module = nullptr;
            if (auto* frame = reinterpret_cast<CCADFrame*>(NotifyMainWindow(frameQuery, summary.codice)))
                module = frame->m_pModule;
            if (!module) GetPointerModulo(*engine, kind, summary.codice, module);
            if (module) StoreValueMD(*module, &now, kModuleStampValue);
        }
    }
}

// The document.

CCADDoc::CCADDoc() {
    if (CCADBaseApp* app = CADApp()) app->m_pCurrentDoc = this;
    MapCommand(kCmdFileSave, [this] { OnFileSave(); });
    MapUpdate(kCmdFileSave, [](CCmdUI* ui) { ui->Enable(TRUE); });
    MapCommand(kCmdFileSaveAs, [this] { OnFileSaveAs(); });
    MapCommand(kCmdFileSendMail, [this] { OnFileSendMail(); });
    MapCommand(kCmdSaveDocTemplate, [this] { OnSaveDocTemplate(); });
    MapUpdate(kCmdSaveDocTemplate, [](CCmdUI* ui) {
        CCADBaseApp* app = CADApp();
        ui->Enable(app && CountModules(app->EngineDocument()) > 0);
    });
    MapCommand(kCmdLoadDocTemplate, [this] { OnLoadDocTemplate(); });
    MapUpdate(kCmdLoadDocTemplate, [](CCmdUI* ui) {
        CCADBaseApp* app = CADApp();
        ui->Enable(app && app->EngineDocument() && CountModules(app->EngineDocument()) == 0);
    });
    MapCommand(kCmdModuleManager, [] { RunModuleManager(); });
    MapUpdate(kCmdModuleManager, [](CCmdUI* ui) {
        CCADBaseApp* app = CADApp();
        ui->Enable(app && CountModules(app->EngineDocument()) > 0);
    });
}

CCADDoc::~CCADDoc() {
    DeleteContents();
    if (CCADBaseApp* app = CADApp(); app && app->m_pCurrentDoc == this) app->m_pCurrentDoc = nullptr;
}

void CCADDoc::DeleteContents() {
    CCADBaseApp* app = CADApp();
    if (m_bEngineDocument && app && app->EngineDocument()) TerminateDocumento(*app->EngineDocument());
    m_bEngineDocument = FALSE;
    if (app) app->m_undo.RemoveAll();
}

void CCADDoc::SetModifiedFlag(BOOL modified) {
    CDocument::SetModifiedFlag(modified);
    m_bChangedSinceAutoSave = modified;
}

void CCADDoc::MakeTempFileName(const QString& path) {
    TempCopyPath = TempCopyNameFor(path, GetTitle());
    m_bLinkDrawingsOnly = FALSE;
}

void CCADDoc::HoldTempCopy() {
    m_tempLock.Open(TempCopyPath, platform::OpenMode::OpenOrCreate);
    // A copy beside the document is noted where the next start looks for copies left behind.
    NoteCopyBesideDocument(TempCopyPath);
}

void CCADDoc::MarkLinkDrawingShown() {
    const BOOL onlyLink = !IsModified() || m_bLinkDrawingsOnly;
    SetModifiedFlag(TRUE);
    m_bLinkDrawingsOnly = onlyLink;
}

BOOL CCADDoc::OnNewDocument() {
    if (!CDocument::OnNewDocument()) return FALSE;
    CCADBaseApp* app = CADApp();
    if (app) app->m_pCurrentDoc = this;
    if (app && app->EngineDocument()) {
        CreateDocumento(*app->EngineDocument());
        m_bEngineDocument = TRUE;
        app->m_nNodeCounter = 0;
    }
    // A new document prints on the program's printer.
    GetPrinterHandles(m_hDevNames, m_hDevMode);
    m_bChangedSinceAutoSave = FALSE;
    m_nLastSaveTick = MonotonicMilliseconds();
    MakeTempFileName(QString());
    HoldTempCopy();
    NotifyMainWindow(38);
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) &&
        (QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier))
        OnLoadDocTemplate();
    return TRUE;
}

BOOL CCADDoc::CheckBeforeOpen(const QString& path, CDocTemplate* docTemplate, bool& recovered) {
    recovered = false;
    PendingOpen() = CheckedOpen{};
    CLockedFile file;
    if (file.Open(path, platform::OpenMode::Read)) {
        // An older version is announced the engine's way and converted; a file that cannot be
        // opened gets one message that names it.
        const int32_t code = CheckCodiciFile1(file.Handle(), kFileDocumento, kControlloApertura);
        int32_t result = 0;
        if (code == kMsgVersionePrecedente)
            ControlCodiciFile1(file.Handle(), kFileDocumento, kControlloApertura, result);
        file.Close();
        if (code != 0 && code != kMsgVersionePrecedente) {
            ReportDamaged(path, ShellString(code));
            return FALSE;
        }
    }
    platform::OpenError error = platform::OpenError::None;
    if (!file.Open(path, platform::OpenMode::Read, &error)) {
        ReportOpenError(path, error, errno);
        return FALSE;
    }

    const QString copy = TempCopyNameFor(path, QString());
    const QFileInfo copyInfo(copy);
    // A copy is offered only when it is newer, not empty and a whole document.
    if (copyInfo.exists() && copyInfo.lastModified() > QFileInfo(path).lastModified() &&
        copyInfo.size() > 0 && IsReadableDocumentCopy(copy)) {
        CAutoSaveExistDlg dialog(MainWindow());
        dialog.m_strDocPath = path;
        dialog.m_strTempPath = copy;
        dialog.m_pTemplate = docTemplate;
        const int answer = dialog.DoModal();
        file.Close();
        if (answer == IDCANCEL) return FALSE;
        if (answer == kRecoverTempCopy) {
            const QString saved = path + QLatin1String(kSavedSuffix);
            QFile::remove(saved);
            QFile::rename(path, saved);
            QFile::rename(copy, path);
            recovered = true;
        }
    }
    PendingOpen() = CheckedOpen{path, recovered};
    return TRUE;
}

bool CCADDoc::TrialRead(const QString& path) {
    QString reason;
    if (ReadsWhole(path, kFileDocumento, reason)) return true;
    ReportDamaged(path, reason);
    return false;
}

void CCADDoc::RetakeFileLock() {
    if (!m_strPathName.isEmpty()) m_fileLock.Open(m_strPathName, platform::OpenMode::Read);
}

BOOL CCADDoc::OnOpenDocument(const QString& path) {
    m_strLastPath = path;
    bool recovered = false;
    if (PendingOpen().path != path && !CheckBeforeOpen(path, m_pDocTemplate, recovered)) return FALSE;
    recovered = PendingOpen().recovered;
    PendingOpen() = CheckedOpen{};

    DeleteContents();
    SetModifiedFlag(FALSE);
    CCADBaseApp* app = CADApp();
    RecordDocumento* engine = app ? app->EngineDocument() : nullptr;
    if (!engine) return FALSE;
    CreateDocumento(*engine);
    app->m_nNodeCounter = 0;
    m_bEngineDocument = TRUE;

    platform::OpenError error = platform::OpenError::None;
    if (!m_fileLock.Open(path, platform::OpenMode::Read, &error)) {
        ReportOpenError(path, error, errno);
        DeleteContents();
        return FALSE;
    }
    std::vector<HeldMessages::Held> notices;
    OggettiTralasciati leftOut;
    try {
        HeldMessages held;
        try {
            ReadDocumentFile(m_fileLock.Handle(), path, this, *engine, kFileDocumento, &leftOut);
        } catch (CDocumentFileException& failure) {
            failure.m_strReason = held.Reason();
            throw;
        }
        notices = held.Taken();
    } catch (const CDocumentFileException& failure) {
        m_fileLock.Close();
        ReportDamaged(failure.m_strFileName, failure.m_strReason);
        DeleteContents();
        return FALSE;
    }
    // What the read said of a document it took (a procedure loaded empty names its module, objects
    // left out are counted by module).
    HeldMessages::Show(notices);
    ReportObjectsLeftOut(kStrObjectsLeftOutOpened, path, *engine, leftOut);
    app->m_pCurrentDoc = this;
    // The document's printer becomes the program's when it is there; else the program's stays.
    SetPrinterHandles(m_hDevNames, m_hDevMode);
    SetPathName(path);
    MakeTempFileName(path);
    HoldTempCopy();
    // What a killed save of this document left beside it goes now.
    RemoveStaleSaveFiles(path);
    NotifyMainWindow(33);
    m_nLastSaveTick = MonotonicMilliseconds();
    // A document without objects its file holds is not what the file holds: closing asks, and
    // the file stays as it is until the user saves.
    if (recovered || !leftOut.empty()) SetModifiedFlag(TRUE);
    return TRUE;
}

void CCADDoc::CollectPlacements() {
    m_aPlacements.clear();
    m_aModuleCodes.clear();
    m_aModuleKinds.clear();
    NotifyMainWindow(32);
}

bool CCADDoc::StoreInto(platform::FileHandle file, int32_t kind) {
    CCADBaseApp* app = CADApp();
    RecordDocumento* engine = app ? app->EngineDocument() : nullptr;
    if (!engine) return false;
    MessageBeep(MB_OK);
    StampChangedModules();
    try {
        WriteDocumentFile(file, this, *engine, kind);
    } catch (const CArchiveException&) {
        return false;
    }
    MessageBeep(MB_OK);
    return true;
}

BOOL CCADDoc::OnSaveDocument(const QString& path) {
    CollectPlacements();
    if (!m_bAutoSaving) {
        m_fileLock.Close();
        if (QFileInfo::exists(path) && IsReadOnlyFile(path)) {
            ShellMessageBox(Printf(kStrReadOnlyTarget, QDir::toNativeSeparators(path)),
                            platform::MessageIcon::Exclamation);
            RetakeFileLock();
            return FALSE;
        }
        CLockedFile target;
        platform::OpenError error = platform::OpenError::None;
        if (target.Open(path, platform::OpenMode::Read, &error)) {
            int32_t result = 0;
            ControlCodiciFile1(target.Handle(), kFileDocumento, kControlloSovrascrittura, result);
            target.Close();
            if (result != 0) {
                RetakeFileLock();
                return FALSE;
            }
        } else if (error == platform::OpenError::SharingViolation) {
            // Another program holds the file: it is not replaced under it.
            ReportOpenError(path, error, 0);
            RetakeFileLock();
            return FALSE;
        }
        m_strLastPath = path;
    } else {
        m_tempLock.Close();
    }

    CCADBaseApp* app = CADApp();
    const bool backup = !m_bAutoSaving && app && app->m_bCreateBAK && QFileInfo::exists(path);
    // The previous file becomes the backup only once the new one is complete on disk, and stays
    // under the document's name until the new one replaces it in one step.
    const bool saved = WriteFileReplacing(
        path, [this](platform::FileHandle file) { return StoreInto(file, kFileDocumento); },
        backup ? BackupPathFor(path) : QString());
    if (saved) {
        CDocument::OnSaveDocument(path);
        RemoveStaleSaveFiles(path);
    }

    if (m_bAutoSaving) {
        HoldTempCopy();
    } else {
        // The document's own file stays locked; a new path is its file from now on only when
        // the save renames the document (or it had no file yet).
        const bool becomesFile = m_bRenamingSave || m_strPathName.isEmpty() || m_strPathName == path;
        m_fileLock.Open(saved && becomesFile ? path : m_strPathName, platform::OpenMode::Read);
        if (saved && m_bRenamingSave) {
            m_tempLock.Close();
            ForgetCopyBesideDocument(TempCopyPath);
            if (!TempCopyPath.isEmpty()) QFile::remove(TempCopyPath);
            MakeTempFileName(path);
            HoldTempCopy();
        }
        if (!saved)
            ShellMessageBox(ShellString(kStrSaveFailed).arg(QDir::toNativeSeparators(path)),
                            platform::MessageIcon::Exclamation);
    }
    return saved ? TRUE : FALSE;
}

void CCADDoc::OnCloseDocument() {
    NotifyMainWindow(31);
    m_fileLock.Close();
    m_tempLock.Close();
    const QString copy = TempCopyPath;
    CDocument::OnCloseDocument(); // deletes this document
    if (!copy.isEmpty()) QFile::remove(copy);
    ForgetCopyBesideDocument(copy);
    TempCopyPath.clear();
}

BOOL CCADDoc::SaveModified() {
    if (!IsModified() || m_bLinkDrawingsOnly) return TRUE;
    const int32_t answer =
        ShellMessageBox(ShellString(kStrAskToSave).arg(GetTitle()), platform::MessageIcon::Exclamation,
                        platform::MessageButtons::YesNoCancel);
    if (answer == platform::kMessageCancel) return FALSE;
    if (answer == platform::kMessageNo) return TRUE;
    return SaveToFile(false);
}

BOOL CCADDoc::DoSave(const QString& path, BOOL replace) {
    QString target = path;
    if (target.isEmpty()) {
        target = m_strPathName.isEmpty() ? GetTitle() : m_strPathName;
        const QString ext = m_pDocTemplate ? m_pDocTemplate->GetDocString(4) : QString();
        if (m_strPathName.isEmpty() && !ext.isEmpty() && !target.endsWith(ext, Qt::CaseInsensitive))
            target += ext;
        CLVDocManager manager;
        CWinApp* app = AfxGetApp();
        if (app) manager.SetDefaultFolder(app->m_strDefaultFolder);
        CLVDocFilter filter;
        if (m_pDocTemplate) filter = {m_pDocTemplate->GetDocString(3), m_pDocTemplate->GetDocString(4)};
        if (!manager.DoPromptFileName(target, kDocStrSaveAsTitle, false, &filter)) return FALSE;
        if (app) app->m_strDefaultFolder = manager.DefaultFolder();
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QString before = m_strPathName;
    const BOOL saved = OnSaveDocument(target);
    QApplication::restoreOverrideCursor();
    if (!saved) return FALSE;
    if (replace) {
        SetPathName(target);
        // What the user allowed the document to do holds for the file it is now.
        DocumentSavedAs(before.toStdString(), m_strPathName.toStdString());
    }
    return TRUE;
}

BOOL CCADDoc::SaveToFile(bool askForName) {
    // A document without a file, or whose file may not be written, is saved under a new name.
    const bool renaming = askForName || m_strPathName.isEmpty() || IsReadOnlyFile(m_strPathName);
    m_bRenamingSave = renaming ? TRUE : FALSE;
    const BOOL saved = DoSave(renaming ? QString() : m_strPathName);
    m_bRenamingSave = FALSE;
    NotifyMainWindow(34);
    return saved;
}

void CCADDoc::OnFileSave() {
    SaveToFile(false);
}

void CCADDoc::OnFileSaveAs() {
    SaveToFile(true);
}

void CCADDoc::OnFileSendMail() {
    // The mail program attaches the file as it is on disk: unsaved changes are saved first.
    if ((m_strPathName.isEmpty() || IsModified()) && !SaveToFile(false)) return;
    const QString path = m_strPathName;
    // xdg-email returns once the mail program has the message; it may take a while (a mail
    // program starting), so the program goes on and hears the outcome when it comes.
    auto* mail = new QProcess(qApp);
    mail->setProcessChannelMode(QProcess::ForwardedChannels);
    auto report = [mail, path](bool sent) {
        mail->deleteLater();
        if (!sent)
            ShellMessageBox(ShellString(kStrNoMailProgram).replace(QStringLiteral("%1"), path),
                            platform::MessageIcon::Exclamation);
    };
    QObject::connect(mail, &QProcess::finished, mail, [report](int code, QProcess::ExitStatus status) {
        report(status == QProcess::NormalExit && code == 0);
    });
    QObject::connect(mail, &QProcess::errorOccurred, mail, [report](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) report(false);
    });
    mail->start(QStringLiteral("xdg-email"), {QStringLiteral("--attach"), path});
}

bool CCADDoc::PromptDocTemplateFile(bool open, int32_t titleId, QString& path) const {
    CLVFileDialog dialog(open, QStringLiteral("ModelliDoc"), QString(), QStringLiteral("gmd"), QString());
    dialog.m_aFilterNames.append(QStringLiteral("Modello di documento (*.gmd) "));
    dialog.m_aFilterExts.append(QStringLiteral("*.gmd"));
    dialog.m_strTitle = ShellString(titleId);
    if (dialog.DoModal() != kFileDialogOk) return false;
    path = dialog.GetPathName();
    return true;
}

void CCADDoc::OnSaveDocTemplate() {
    QString path;
    if (!PromptDocTemplateFile(false, kStrSaveDocTemplate, path)) return;
    if (QFileInfo::exists(path)) {
        CLockedFile existing;
        if (!existing.Open(path, platform::OpenMode::Read)) return;
        int32_t result = 0;
        ControlCodiciFile1(existing.Handle(), kFileTemplateDocumento, kControlloSovrascrittura, result);
        if (result != 0) return;
    }
    CCADBaseApp* app = CADApp();
    RecordDocumento* engine = app ? app->EngineDocument() : nullptr;
    if (!engine) return;
    CollectPlacements();
    const bool saved = WriteFileReplacing(path, [this, engine](platform::FileHandle file) {
        ScratchDocument model;
        if (!model.get()) return false;
        CreateModelloDocumento(*engine, *model.get());
        try {
            WriteDocumentFile(file, this, *model.get(), kFileTemplateDocumento);
        } catch (const CArchiveException&) {
            return false;
        }
        return true;
    });
    if (!saved)
        ShellMessageBox(ShellString(kStrSaveFailed).arg(QDir::toNativeSeparators(path)),
                        platform::MessageIcon::Exclamation);
}

void CCADDoc::OnLoadDocTemplate() {
    QString path;
    if (!PromptDocTemplateFile(true, kStrLoadDocTemplate, path)) return;
    CCADBaseApp* app = CADApp();
    RecordDocumento* engine = app ? app->EngineDocument() : nullptr;
    if (!engine) return;
    CLockedFile file;
    if (!file.Open(path, platform::OpenMode::Read)) return;
    file.Close();
    // The whole template is read once on its own: a refused one leaves the document as it was.
    QString reason;
    if (!ReadsWhole(path, kFileTemplateDocumento, reason)) {
        ReportDamaged(path, reason);
        return;
    }
    if (!file.Open(path, platform::OpenMode::Read)) return;
    OggettiTralasciati leftOut;
    try {
        ReadDocumentFile(file.Handle(), path, this, *engine, kFileTemplateDocumento, &leftOut);
    } catch (const CDocumentFileException& failure) {
        ReportDamaged(failure.m_strFileName, QString());
        return;
    }
    ReportObjectsLeftOut(kStrObjectsLeftOutLoaded, path, *engine, leftOut);
    NotifyMainWindow(33);
}
