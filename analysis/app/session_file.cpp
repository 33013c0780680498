#include "analysis/app/session_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

#include "analysis/app/shell_messages.h"
#include "analysis/engine/store/project_record.h"
#include "analysis/services/engine_callbacks.h"
#include "analysis/services/shell_text.h"
#include "platform/core/file.h"

namespace pxr::app {
namespace {

constexpr char kOwnerSuffix[] = ".pid";
// Names tried for the session file before its failure is said.
constexpr int kNameAttempts = 16;

} // namespace

QString SessionOwnerFile(const QString& sessionPath) {
    return sessionPath + QLatin1String(kOwnerSuffix);
}

void RemoveLeftSessionFiles(const QString& folder) {
    const QDir dir(folder);
    const QStringList owners =
        dir.entryList({QStringLiteral("~$*.TMP") + QLatin1String(kOwnerSuffix)}, QDir::Files | QDir::Hidden);
    for (const QString& owner : owners) {
        const QString ownerPath = dir.filePath(owner);
        const QString session = ownerPath.chopped(static_cast<qsizetype>(sizeof kOwnerSuffix - 1));
        // A running program holds its session file locked until it has removed the owner file, so
        // a lock we get means that its program has ended without its exit.
        platform::OpenError error = platform::OpenError::None;
        const platform::FileHandle handle =
            platform::OpenRegularFile(session.toStdString(), platform::OpenMode::Read, true, error);
        if (handle >= 0) {
            QFile::remove(session);
            platform::CloseFile(handle);
        } else if (error != platform::OpenError::NotFound) {
            continue;
        }
        QFile::remove(ownerPath);
    }
}

SessionFile::~SessionFile() {
    Close();
}

bool SessionFile::Open() {
    std::string name = DOCMakeTempFileName(".TMP");
    path_ = QString::fromStdString(name);
    if (!path_.isEmpty()) RemoveLeftSessionFiles(QFileInfo(path_).absolutePath());
    // The name comes from the clock: copies started in the same moment are offered the same one.
    // The copy that locks the file keeps it; another finds it held (or already there) and takes
    // the next free name.
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        OpenFile(handle_, name.c_str(), kCreateAlways, kAccessReadWrite);
        if (handle_ != 0 || !DOCFileExists(name)) break;
        const std::string next = DOCMakeTempFileName(".TMP");
        if (next.empty()) break;
        name = next;
        path_ = QString::fromStdString(name);
    }
    if (handle_ == 0) {
        ShowShellMessage(kTextCannotOpenFile, {QDir::toNativeSeparators(path_)});
        return false;
    }
    // Written once the session file is locked, so that the next start never takes a starting
    // program's file for a left one. It names the process for whoever looks into the folder.
    QFile owner(SessionOwnerFile(path_));
    if (owner.open(QIODevice::WriteOnly | QIODevice::Truncate))
        owner.write(QByteArray::number(static_cast<qint64>(::getpid())) + '\n');
    PutValueGV(&handle_, kValueSessionFile);
    // A fatal error ends the program without its exit: the file goes all the same.
    pxr::shell::SetFatalExitCleanup([this] { Close(); });
    return true;
}

void SessionFile::Close() {
    if (handle_ == 0) return;
    pxr::shell::SetFatalExitCleanup({});
    // The owner file goes first: while it exists the session file stays locked.
    ::unlink(SessionOwnerFile(path_).toUtf8().constData());
    // Closed and deleted directly: a file someone else removed meanwhile is no reason to end the
    // program through the engine's fatal path on the way out.
    ::close(handle_ - 1);
    handle_ = 0;
    ::unlink(path_.toUtf8().constData());
    const int32_t none = 0;
    PutValueGV(&none, kValueSessionFile);
}

} // namespace pxr::app
