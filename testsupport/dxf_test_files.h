// Temporary files for the plug-in's tests: each test gets its own folder, removed afterwards.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace dxftest {

class TempFolder {
  public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "dxftest-XXXXXX").string();
        // mkdtemp writes the unique name over the X characters, so it needs the string's own
        // writable buffer.
        char* made = mkdtemp(pattern.data());
        path_ = made != nullptr ? made : pattern;
    }
    ~TempFolder() {
        // With an error code remove_all reports a failed removal there instead of throwing out of
        // the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    // A copy would remove the folder while the other object still uses it.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::string File(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

inline void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadBytes(const std::string& path) {
    // A file that cannot be opened reads as an empty string, just like an empty file.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Joins rows with CR LF after each.
inline std::string Rows(std::initializer_list<std::string> rows) {
    // "0" and "EOF" become "0\r\nEOF\r\n"; no rows give an empty text.
    std::string text;
    for (const std::string& row : rows)
        text += row + "\r\n";
    return text;
}

} // namespace dxftest
