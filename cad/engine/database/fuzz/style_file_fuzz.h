// The body of the style-file fuzzer, shared with the test that replays the inputs kept from
// fuzzing: any bytes are read as a style file of every kind; a file read whole is added twice to
// a table of its kind (the second time every entry is already there) and written again.
#pragma once

#include <cstddef>
#include <cstdint>

#include "cad/engine/database/fuzz/fuzz_file.h"
#include "cad/engine/database/style_files.h"
#include "cad/engine/database/style_table.h"

namespace stylefuzz {

inline void ReadAnyStyleFile(const uint8_t* data, size_t size) {
    fuzzfile::SilentMessages silent;
    for (const std::vector<uint8_t>& bytes : fuzzfile::AsReadAndResealed(data, size, kSizeCodiciFile2)) {
        fuzzfile::MemoryFile file(bytes);
        if (file.handle() < 0) return;
        for (int32_t kind = kStileColore; kind <= kStilePunto; ++kind) {
            ::lseek(file.handle(), 0, SEEK_SET);
            FileStili record;
            CreateFileStili(record, kind);
            int32_t status = 1;
            ReadFileStili(file.handle(), record, status);
            if (status == 0) {
                StiliModulo table;
                CreateStiliModuloSetScala(table, kind);
                IncorporaFileStili(table, record);
                IncorporaFileStili(table, record);
                TerminateStiliModulo(table);
                fuzzfile::MemoryFile copy;
                if (copy.handle() >= 0) WriteFileStili(copy.handle(), record, 1);
            }
            TerminateFileStili(record);
        }
    }
}

} // namespace stylefuzz
