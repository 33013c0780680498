#include "plugins/copy/copy_file.h"

#include <filesystem>
#include <system_error>

int32_t CopyExchangeFile(const char* source, const char* target) {
    if (source == nullptr || target == nullptr) return 1;
    std::error_code error;
    std::filesystem::copy_file(source, target, std::filesystem::copy_options::overwrite_existing, error);
    return error ? 1 : 0;
}
