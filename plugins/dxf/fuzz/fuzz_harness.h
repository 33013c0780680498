// The bodies of the row reader fuzzers, shared with the test that replays the inputs kept under
// testdata/dxf/fuzz-*: each input is written to a file, read, and what was accepted is written
// back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "plugins/dxf/dxf_document.h"
#include "plugins/dxf/dxf_records.h"
#include "plugins/dxf/exchange_model.h"
#include "plugins/dxf/run_state.h"
#include "plugins/dxf/text_file.h"

namespace dxffuzz {

// The first three bytes choose the length of a harmless prefix (fill bytes in pieces made by
// piece), so that the rows of the rest fall on every position around the 131072-byte chunk
// borders of the row reader.
template <typename Piece> std::string Padded(const uint8_t* data, size_t size, size_t limit, Piece piece) {
    if (size < 3) return std::string(reinterpret_cast<const char*>(data), size);
    size_t bytes = (data[0] | (data[1] << 8) | (data[2] << 16)) % limit;
    std::string text;
    text.reserve(bytes + size + 128);
    while (text.size() < bytes)
        piece(text, bytes - text.size());
    text.append(reinterpret_cast<const char*>(data) + 3, size - 3);
    return text;
}

inline bool WriteInput(const std::string& path, const std::string& text) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
    return true;
}

// An exchange file after a prefix of empty rows. Returns the reader's result.
inline int32_t ExchangeInput(const uint8_t* data, size_t size, const std::string& input,
                             const std::string& output) {
    std::string text = Padded(data, size, 280000, [](std::string& t, size_t) { t += "\r\n"; });
    if (!WriteInput(input, text)) return -1;
    runState.objectSerial = 0;
    runState.styleSerial = 0;
    CCIF_ExportClass model;
    int32_t result = model.Read(input.c_str());
    if (result == 0) {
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
    return result;
}

// A DXF group-code stream after a prefix of comment pairs: header variables and tables are read
// and written back. Returns the number of pairs read.
inline int32_t DxfPairsInput(const uint8_t* data, size_t size, const std::string& input,
                             const std::string& output) {
    std::string text = Padded(data, size, 280000, [](std::string& t, size_t left) {
        size_t comment = left > 97 ? 90 : (left > 7 ? left - 7 : 0);
        t += "999\r\n";
        t.append(comment, 'c');
        t += "\r\n";
    });
    if (!WriteInput(input, text)) return -1;
    runState.rowCounter = 0;
    runState.handleCounter = 0;
    CCIF_TextFile reader;
    if (reader.Open(input.c_str(), 1) == 0) return -1;
    TableList tables;
    CDXF_HEADER_SECTION header;
    const CurrentGroupPair& pair = runState.currentPair;
    int32_t pairs = 0;
    while (ReadGroupPair(reader) != 0) {
        ++pairs;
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
        FindLayerEntry(tables, "0");
        for (CDXF_TABLE* table : tables)
            table->Write(writer);
    }
    DeleteTables(tables);
    return pairs;
}

// A DXF file after a prefix of comment pairs, read into a document. What was read is written and
// must read again, and writing that gives the same file. Returns the reader's result, or -2 when
// the written file does not read back the same.
inline int32_t DxfDocumentInput(const uint8_t* data, size_t size, const std::string& input,
                                const std::string& output) {
    std::string text = Padded(data, size, 280000, [](std::string& t, size_t left) {
        size_t comment = left > 97 ? 90 : (left > 7 ? left - 7 : 0);
        t += "999\n";
        t.append(comment, 'c');
        t += "\r\n";
    });
    if (!WriteInput(input, text)) return -1;
    ClearUnsupported();
    std::string again = output + "2";
    int32_t result = 0;
    {
        CDXFFile document;
        void* progress = nullptr;
        result = document.Read(CCADString(input.c_str()), &progress);
        if (result != 0) return result;
        if (document.Write(CCADString(output.c_str()), nullptr) != 0) return -1;
    }
    CDXFFile document;
    void* progress = nullptr;
    if (document.Read(CCADString(output.c_str()), &progress) != 0) return -2;
    if (document.Write(CCADString(again.c_str()), nullptr) != 0) return -1;
    FILE* first = std::fopen(output.c_str(), "rb");
    FILE* second = std::fopen(again.c_str(), "rb");
    bool same = first != nullptr && second != nullptr;
    while (same) {
        int a = std::fgetc(first);
        same = a == std::fgetc(second);
        if (a == EOF) break;
    }
    if (first != nullptr) std::fclose(first);
    if (second != nullptr) std::fclose(second);
    return same ? result : -2;
}

} // namespace dxffuzz
