// The folder where the CAD program and the analysis program hand each other drawings: the
// analysis program's registration file "GifApp", the request file "GifShow" and the drawing files.
// Both programs derive it from the base folder of the CAD installation (the folder that holds the
// CAD program's own folder), so that they meet there; the files themselves live in a per-user
// folder with mode 0700 (under $XDG_RUNTIME_DIR, else the temp folder), so that users of one
// installation never read, replace or delete each other's drawings and requests.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The link folder of the installation at base, with a closing "/", made when missing and
// makeIt is true. The base is taken by its real path, so that "/opt/cad/bin/.." and "/opt/cad"
// meet in one folder. Empty when base is empty or the folder cannot be made or is missing.
std::string CadLinkFolder(std::string_view base, bool makeIt = true);

// The path of name in folder (which ends with "/"). An entry whose name differs only in letter
// case stands for it ("GIFShow" finds "GifShow"), as the two programs spell the shared names
// differently; without such an entry the path of name itself.
std::string FindNameNoCase(const std::string& folder, std::string_view name);

} // namespace platform
