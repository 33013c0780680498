#include "analysis/app/session_file.h"

#include <QDir>

#include <unistd.h>

#include "analysis/app/shell_messages.h"
#include "analysis/engine/store/project_record.h"
#include "analysis/services/engine_callbacks.h"
#include "analysis/services/shell_text.h"

namespace pxr::app {

SessionFile::~SessionFile() { Close(); }

bool SessionFile::Open() {
    const std::string name = DOCMakeTempFileName(".TMP");
    path_ = QString::fromStdString(name);
    OpenFile(handle_, name.c_str(), kCreateAlways, kAccessReadWrite);
    if (handle_ == 0) {
        ShowShellMessage(kTextCannotOpenFile, {QDir::toNativeSeparators(path_)});
        return false;
    }
    PutValueGV(&handle_, kValueSessionFile);
    // A fatal error ends the program without its exit: the file goes all the same.
    pxr::shell::SetFatalExitCleanup([this] { Close(); });
    return true;
}

void SessionFile::Close() {
    if (handle_ == 0) return;
    pxr::shell::SetFatalExitCleanup({});
    // Closed and deleted directly: a file someone else removed meanwhile is no reason to end the
    // program through the engine's fatal path on the way out.
    ::close(handle_ - 1);
    handle_ = 0;
    ::unlink(path_.toUtf8().constData());
    const int32_t none = 0;
    PutValueGV(&none, kValueSessionFile);
}

} // namespace pxr::app
