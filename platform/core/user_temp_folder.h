// The per-user folder for a program's temporary files with fixed names (clipboard documents,
// undo stacks, autosave copies): "<name>-<uid>" with mode 0700 under $XDG_RUNTIME_DIR, or under
// the temp folder ($TMPDIR, else /tmp) when there is no runtime folder. Other users can neither
// see nor plant files in it.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The folder's path with a closing "/", made when missing. Empty when it cannot be made, or when
// what stands at that path is not a directory of this user closed to everyone else (a link or a
// folder planted by someone else in a shared temp folder is never used). With makeIt false a
// missing folder is not made, and the answer is empty.
std::string UserTempFolder(std::string_view name, bool makeIt = true);

} // namespace platform
