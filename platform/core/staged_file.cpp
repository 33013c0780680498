/*
 * Puts new contents in place of a file by writing them under a hidden name in the same folder and
 * renaming that file over the target. CreateStagedFile makes and locks the hidden file,
 * StagedReplacement carries one through writing, Finish and Replace, and KeepBackupOf stages its
 * copy the same way when it cannot link. The flock on the open descriptor is the state shared
 * between processes: RemoveStaleStagedFiles deletes a staged name when it can take that lock
 * itself. Callers write through the descriptor first, then call Finish, then Replace, because
 * Replace does not sync or set permissions.
 */
#include "platform/core/staged_file.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace platform {
namespace {

constexpr size_t kUniqueLetters = 6; // the "XXXXXX" mkostemp fills in

// "notes.txt" gives ".", "/notes.txt" gives "/" and "/a/notes.txt" gives "/a". Staging in this
// folder matters because rename cannot move a file to another file system.
std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool IsLetterOrDigit(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// A write may take fewer bytes than asked, so the loop goes on from done. A result of 0 counts as
// failure, which keeps the loop from spinning without progress.
bool WriteWhole(int fd, const char* data, ssize_t size) {
    for (ssize_t done = 0; done < size;) {
        const ssize_t put = ::write(fd, data + done, static_cast<size_t>(size - done));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        done += put;
    }
    return true;
}

} // namespace

// Leaves out open for the caller and, on failure, leaves in it whatever was already written, so
// the caller has to discard the file. An empty source succeeds with nothing written.
bool CopyInto(const std::string& source, int out) {
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    bool ok = true;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(in, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        // Zero is the end of the file and a success; a negative count is a read error.
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        ok = WriteWhole(out, buffer, got);
        if (!ok) break;
    }
    ::close(in);
    return ok;
}

std::string StagedFilePattern(const std::string& target) {
    return FolderOf(target) + "/." + NameOf(target) + "." + std::string(kUniqueLetters, 'X');
}

bool IsStagedNameOf(const std::string& fileName, const std::string& targetName) {
    // Counts the two dots around the name: for "a.txt" the prefix is 7 characters, so a staged
    // name such as ".a.txt.Ab12Cd" has 13.
    const size_t prefix = targetName.size() + 2;
    if (targetName.empty() || fileName.size() != prefix + kUniqueLetters || fileName[0] != '.' ||
        fileName.compare(1, targetName.size(), targetName) != 0 || fileName[prefix - 1] != '.')
        return false;
    for (size_t i = prefix; i < fileName.size(); ++i)
        if (!IsLetterOrDigit(fileName[i])) return false;
    return true;
}

int CreateStagedFile(const std::string& target, std::string& path) {
    std::string pattern = StagedFilePattern(target);
    // mkostemp overwrites the X letters in place, so from here on pattern holds the real name of
    // the file.
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) return -1;
    // No other process has the new name yet: the lock is always had.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::unlink(pattern.c_str());
        ::close(fd);
        return -1;
    }
    path = pattern;
    return fd;
}

void RemoveStaleStagedFiles(const std::string& target) {
    const std::string folder = FolderOf(target);
    const std::string name = NameOf(target);
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    while (const dirent* entry = ::readdir(dir)) {
        if (!IsStagedNameOf(entry->d_name, name)) continue;
        const std::string path = folder + "/" + entry->d_name;
        // O_NOFOLLOW refuses a symbolic link under a staged name, and O_NONBLOCK keeps the open
        // from hanging on a named pipe.
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat opened {};
        // A save can rename its file and unlock it between the open and the lock here. Comparing
        // device and inode shows whether the path still leads to the file that was locked.
        struct stat named {};
        // Only the regular file just opened and locked, still under that name, is removed.
        if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::lstat(path.c_str(), &named) == 0 && named.st_dev == opened.st_dev &&
            named.st_ino == opened.st_ino)
            ::unlink(path.c_str());
        ::close(fd);
    }
    ::closedir(dir);
}

StagedReplacement::StagedReplacement(std::string target) : target_(std::move(target)) {
    descriptor_ = CreateStagedFile(target_, path_);
}

StagedReplacement::~StagedReplacement() {
    if (descriptor_ < 0) return;
    // The name goes while the descriptor still holds the lock; after a successful Replace the
    // staged name is already gone.
    if (!replaced_) ::unlink(path_.c_str());
    ::close(descriptor_);
}

bool StagedReplacement::Finish() {
    if (descriptor_ < 0) return false;
    struct stat existing {};
    mode_t mode = 0;
    if (::stat(target_.c_str(), &existing) == 0) {
        mode = existing.st_mode & 07777;
    } else {
        // The umask can be read only by setting it, hence the change and the immediate return. A
        // mask of 027 turns 0644 into 0640.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0644 & ~mask;
    }
    // The sync comes last so that it follows the mode change; bytes written after this call are
    // not covered by it.
    return ::fchmod(descriptor_, mode) == 0 && ::fsync(descriptor_) == 0;
}

bool StagedReplacement::Replace() {
    replaced_ = descriptor_ >= 0 && ::rename(path_.c_str(), target_.c_str()) == 0;
    return replaced_;
}

int StagedReplacement::TakeDescriptor() {
    if (!replaced_) return -1;
    const int descriptor = descriptor_;
    // With -1 here the destructor returns at once, so closing the descriptor becomes the caller's
    // task.
    descriptor_ = -1;
    return descriptor;
}

bool KeepBackupOf(const std::string& target, const std::string& backup) {
    struct stat st {};
    // Checked before the old backup is removed, so a missing target or one that is not a regular
    // file costs no backup.
    if (::stat(target.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    ::unlink(backup.c_str());
    // link fails when the name exists, hence the unlink before it. Both names share one inode: a
    // later rename over target leaves the old contents to the backup, while writing into target in
    // place would change both.
    if (::link(target.c_str(), backup.c_str()) == 0) return true;
    // No links here: a copy, made under a staged name and renamed, so the backup is whole.
    std::string staged;
    const int out = CreateStagedFile(backup, staged);
    if (out < 0) return false;
    bool ok = CopyInto(target, out) && ::fchmod(out, st.st_mode & 07777) == 0 && ::fsync(out) == 0;
    ok = ok && ::rename(staged.c_str(), backup.c_str()) == 0;
    if (!ok) ::unlink(staged.c_str());
    ::close(out);
    return ok;
}

} // namespace platform
