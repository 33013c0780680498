#include "platform/core/process_start.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <linux/close_range.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform {

namespace {

// What the intermediate process reports: the program's process id, or the error of its fork.
struct StartReport {
    int64_t pid;
    int32_t error;
};

bool WriteAll(int fd, const void* data, size_t size) {
    const char* at = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t done = ::write(fd, at, size);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) return false;
        at += done;
        size -= static_cast<size_t>(done);
    }
    return true;
}

// Reads up to size bytes; the count read (less at the end of the stream).
size_t ReadAll(int fd, void* data, size_t size) {
    char* at = static_cast<char*>(data);
    size_t total = 0;
    while (total < size) {
        const ssize_t done = ::read(fd, at + total, size - total);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) break;
        total += static_cast<size_t>(done);
    }
    return total;
}

// In the new process, before exec: only async-signal-safe calls. Every descriptor above the
// standard streams is marked to close at exec (the report channel with them: it closes exactly
// when the program runs).
void CloseInheritedAtExec() {
    if (::syscall(SYS_close_range, 3U, ~0U, CLOSE_RANGE_CLOEXEC) == 0) return;
    struct rlimit limit {};
    int last = 65536;
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        limit.rlim_cur < 1048576)
        last = static_cast<int>(limit.rlim_cur);
    for (int fd = 3; fd < last; ++fd)
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
}

} // namespace

bool StartDetachedProcess(const std::string& program, const std::vector<std::string>& arguments, int64_t& pid,
                          int& error) {
    pid = 0;
    error = 0;
    // Everything the new process needs is made before the fork: after it only system calls run.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    int channel[2];
    if (::pipe2(channel, O_CLOEXEC) != 0) {
        error = errno;
        return false;
    }
    const pid_t middle = ::fork();
    if (middle < 0) {
        error = errno;
        ::close(channel[0]);
        ::close(channel[1]);
        return false;
    }
    if (middle == 0) {
        // An intermediate process in a new session starts the program and ends at once, so the
        // program belongs to no process of the caller and leaves no zombie behind.
        ::close(channel[0]);
        ::setsid();
        const pid_t child = ::fork();
        if (child == 0) {
            sigset_t none;
            sigemptyset(&none);
            ::sigprocmask(SIG_SETMASK, &none, nullptr);
            ::signal(SIGPIPE, SIG_DFL);
            CloseInheritedAtExec();
            ::execvp(argv[0], argv.data());
            const int32_t failure = errno;
            WriteAll(channel[1], &failure, sizeof failure);
            ::_exit(127);
        }
        const StartReport report{child, child < 0 ? errno : 0};
        WriteAll(channel[1], &report, sizeof report);
        ::_exit(0);
    }
    ::close(channel[1]);
    StartReport report{0, EPIPE};
    const bool reported = ReadAll(channel[0], &report, sizeof report) == sizeof report;
    // The channel ends when the program runs (close at exec) or after its exec failed.
    int32_t failure = 0;
    const bool failed =
        reported && report.pid > 0 && ReadAll(channel[0], &failure, sizeof failure) == sizeof failure;
    ::close(channel[0]);
    while (::waitpid(middle, nullptr, 0) < 0 && errno == EINTR) {
    }
    if (!reported || report.pid <= 0) {
        error = reported ? report.error : EPIPE;
        return false;
    }
    if (failed) {
        error = failure;
        return false;
    }
    pid = report.pid;
    return true;
}

} // namespace platform
