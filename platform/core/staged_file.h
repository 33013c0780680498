// New files that replace a file in one step. A save writes its new file under a hidden name of its
// own beside the target (a dot, the target's name, a dot and six letters or digits) and renames it
// over the target once it is whole, so the target's name always holds the old or the new file. The
// new file stays locked while the save writes it: a staged file that no process holds locked is
// what a killed or crashed save left behind, and goes at the next save or open of the target.
#pragma once

#include <string>

namespace platform {

// The pattern of the target's staged files, for mkostemp: "<folder>/.<name>.XXXXXX".
std::string StagedFilePattern(const std::string& target);
// Whether fileName (a name without its folder) is one of the staged names of targetName.
bool IsStagedNameOf(const std::string& fileName, const std::string& targetName);
// Creates a new staged file beside target, locked until its descriptor is closed; the descriptor,
// or -1 when the folder refuses. path receives the file's name.
int CreateStagedFile(const std::string& target, std::string& path);
// Removes the staged files beside target that no process holds locked (a save in progress keeps
// its own).
void RemoveStaleStagedFiles(const std::string& target);
// Makes backup a second name of the file at target (the previous backup goes): a hard link, or a
// whole copy where the file system has none. The target itself is never moved, so it never
// misses; false when neither could be made.
bool KeepBackupOf(const std::string& target, const std::string& backup);
// One save's new file for target: created staged and locked, written through Descriptor(), made
// durable with the permissions of the file it replaces by Finish(), then renamed over target by
// Replace(). Unless it took target's name it is removed when it goes.
class StagedReplacement {
  public:
    explicit StagedReplacement(std::string target);
    ~StagedReplacement();
    StagedReplacement(const StagedReplacement&) = delete;
    StagedReplacement& operator=(const StagedReplacement&) = delete;

    bool IsOpen() const { return descriptor_ >= 0; }
    int Descriptor() const { return descriptor_; }
    // The permissions of the file at target (a new file's usual ones under the umask), and the
    // bytes on the disk; false when either fails.
    bool Finish();
    // Renames the file over target; false when the rename fails.
    bool Replace();
    // After Replace: the descriptor of the file now at target, still locked, for a caller that
    // goes on holding the file open (no other process can take it between the rename and a new
    // open). The object lets go of it; -1 when the file did not take target's name.
    int TakeDescriptor();

  private:
    std::string target_;
    std::string path_;
    int descriptor_ = -1;
    bool replaced_ = false;
};

// Copies the file at source into the open file out, from out's present position; false on any
// read or write error.
bool CopyInto(const std::string& source, int out);

} // namespace platform
