// Fuzzes the DXF group-code reader and the table reader, writing back the tables it read.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "plugins/dxf/dxf_records.h"
#include "plugins/dxf/run_state.h"
#include "plugins/dxf/text_file.h"

namespace {

std::string TempPath(const char* suffix) {
    return "/tmp/dxf-fuzz-" + std::to_string(getpid()) + suffix;
}

// The first three bytes choose how many bytes of comment pairs come first, so that the pairs of
// the rest fall on every position around the 131072-byte chunk borders of the row reader.
std::string Padded(const uint8_t* data, size_t size) {
    if (size < 3) return std::string(reinterpret_cast<const char*>(data), size);
    size_t bytes = (data[0] | (data[1] << 8) | (data[2] << 16)) % 280000;
    std::string text;
    text.reserve(bytes + size + 128);
    while (text.size() + 7 < bytes) {
        size_t comment = bytes - text.size() - 7;
        if (comment > 90) comment = 90;
        text += "999\r\n";
        text.append(comment, 'c');
        text += "\r\n";
    }
    text.append(reinterpret_cast<const char*>(data) + 3, size - 3);
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string input = TempPath("-in.dxf");
    static const std::string output = TempPath("-out.dxf");
    FILE* file = std::fopen(input.c_str(), "wb");
    if (file == nullptr) return 0;
    std::string text = Padded(data, size);
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
    runState.rowCounter = 0;
    runState.handleCounter = 0;
    CCIF_TextFile reader;
    if (reader.Open(input.c_str(), 1) == 0) return 0;
    TableList tables;
    CDXF_HEADER_SECTION header;
    const CurrentGroupPair& pair = runState.currentPair;
    while (ReadGroupPair(reader) != 0) {
        int32_t kind = pair.code == 2 ? DxfTableKindOf(pair.value.Text()) : -1;
        if (kind >= 0) {
            auto* table = new CDXF_TABLE(kind);
            PointerArrayAdd(tables, table);
            if (table->Read(reader) == 0) break;
        } else if (pair.code == 9) {
            GroupCodeList codes;
            AddCurrentPair(codes);
            header.SetVariable(pair.value.Text(), codes);
        }
    }
    reader.Close();
    CCIF_TextFile writer;
    if (writer.Open(output.c_str(), 0) != 0) {
        header.Write(writer);
        for (CDXF_TABLE* table : tables) {
            FindLayerEntry(tables, "0");
            table->Write(writer);
        }
    }
    DeleteTables(tables);
    return 0;
}
