// A temporary folder for the files a benchmark writes, removed with everything in it at the end.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>

class BenchFolder {
  public:
    // A new folder "<prefix>-XXXXXX" in the temporary folder.
    explicit BenchFolder(const char* prefix) {
        std::string pattern = (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
        char* made = mkdtemp(pattern.data());
        path_ = made != nullptr ? made : pattern;
    }
    ~BenchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;
    std::string File(const char* name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};
