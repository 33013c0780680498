// DOCSessionFile: the work file the engine writes its message listings into while the program
// runs. It is made with a unique name in the program's temporary folder, held open and locked
// from start-up to exit, and deleted at exit, also when the program ends on a fatal error. Beside
// it an owner file (the session's name with ".pid", holding the process id) marks it as a session
// file, so that a start can find and remove the session files of programs that were killed.
#pragma once

#include <QString>

#include "analysis/engine/store/file_primitives.h"

namespace pxr::app {

inline constexpr int32_t kTextCannotOpenFile = 20501; // "ATTENZIONE! Impossibile aprire il file \"%s\"."
inline constexpr int32_t kValueSessionFile = 13;

// The owner file of a session file.
QString SessionOwnerFile(const QString& sessionPath);
// Removes from folder the session files, and their owner files, of programs that ended without
// their exit (killed by a signal): those no process holds locked any more. The work files of the
// running programs are never touched.
void RemoveLeftSessionFiles(const QString& folder);

class SessionFile {
  public:
    SessionFile() = default;
    ~SessionFile();
    SessionFile(const SessionFile&) = delete;
    SessionFile& operator=(const SessionFile&) = delete;

    // Creates the file and hands it to the engine; false after the failure message.
    bool Open();
    // Closes and deletes the file (nothing when it is not open).
    void Close();

    bool IsOpen() const { return handle_ != 0; }
    const QString& Path() const { return path_; }

  private:
    QString path_;
    EngineFile handle_ = 0;
};

} // namespace pxr::app
