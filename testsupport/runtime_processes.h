// Ends the processes a test's programs left running in its private runtime folder. A program a
// test starts may start another one detached (PXR starts the CAD program), which no QProcess of
// the test holds; killed with its starter, or never linked, it would run on after the test, hold
// its instance lock and answer the next test's probes.
#pragma once

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>
#include <string>
#include <vector>

namespace testsupport {

// The processes of this user whose environment sets XDG_RUNTIME_DIR to the folder.
inline std::vector<pid_t> ProcessesOfRuntime(const std::string& runtime) {
    std::vector<pid_t> found;
    const std::string wanted = "XDG_RUNTIME_DIR=" + runtime;
    DIR* proc = ::opendir("/proc");
    if (!proc) return found;
    while (const dirent* entry = ::readdir(proc)) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        if (pid <= 0 || *end != '\0' || pid == ::getpid()) continue;
        QFile environ(QStringLiteral("/proc/%1/environ").arg(pid));
        if (!environ.open(QIODevice::ReadOnly)) continue;
        for (const QByteArray& variable : environ.readAll().split('\0'))
            if (variable.toStdString() == wanted) {
                found.push_back(static_cast<pid_t>(pid));
                break;
            }
    }
    ::closedir(proc);
    return found;
}

// Kills every process of the runtime folder and waits until none is left (at most ten seconds).
inline void EndProcessesOfRuntime(const std::string& runtime) {
    const QDeadlineTimer deadline(10000);
    for (std::vector<pid_t> left = ProcessesOfRuntime(runtime); !left.empty() && !deadline.hasExpired();
         left = ProcessesOfRuntime(runtime)) {
        for (const pid_t pid : left)
            ::kill(pid, SIGKILL);
        // A killed process stays in /proc, with its environment, until its parent reaps it.
        QThread::msleep(10);
    }
}

} // namespace testsupport
