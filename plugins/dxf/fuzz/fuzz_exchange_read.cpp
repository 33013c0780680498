// Fuzzes the exchange file reader (rows, blocks, sub-blocks, fill ties) and writes back what it
// accepted.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "plugins/dxf/exchange_model.h"
#include "plugins/dxf/run_state.h"

namespace {

std::string TempPath(const char* suffix) {
    return "/tmp/dxf-fuzz-" + std::to_string(getpid()) + suffix;
}

// The first three bytes choose how many empty rows come first, so that the rows of the rest
// fall on every position around the 131072-byte chunk borders of the row reader.
std::string Padded(const uint8_t* data, size_t size) {
    if (size < 3) return std::string(reinterpret_cast<const char*>(data), size);
    size_t rows = (data[0] | (data[1] << 8) | (data[2] << 16)) % 140000;
    std::string text;
    text.reserve(rows * 2 + size);
    for (size_t i = 0; i < rows; ++i)
        text += "\r\n";
    text.append(reinterpret_cast<const char*>(data) + 3, size - 3);
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string input = TempPath("-in.gif");
    static const std::string output = TempPath("-out.gif");
    FILE* file = std::fopen(input.c_str(), "wb");
    if (file == nullptr) return 0;
    std::string text = Padded(data, size);
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
    runState.objectSerial = 0;
    runState.styleSerial = 0;
    CCIF_ExportClass model;
    if (model.Read(input.c_str()) == 0) {
        for (const auto& module : model.modules) {
            module->marked = 1;
            for (const auto& layer : module->layers)
                layer->useCount = 1;
            for (const auto& list : module->styles)
                for (const auto& style : list)
                    style->useCount = 1;
        }
        model.Write(output.c_str(), 1);
    }
    return 0;
}
