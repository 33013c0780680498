// A started analysis engine for the fuzzers: an installation in a temporary folder, silent
// message boxes that answer No to questions, and the input written to a file the engine reads.
// A fatal-error report is a finding: the default handler aborts.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "analysis/services/engine_callbacks.h"
#include "analysis/services/install_folder.h"
#include "analysis/engine/store/box_packet_store.h"
#include "analysis/engine/store/document_file.h"
#include "analysis/engine/store/file_primitives.h"
#include "analysis/engine/store/project_record.h"

namespace pxrfuzz {

struct Engine {
    std::string root;
    std::string program;
    Engine() {
        char pattern[] = "/tmp/pxr-fuzz-XXXXXX";
        root = ::mkdtemp(pattern);
        program = root + "/Prog";
        ::mkdir(program.c_str(), 0700);
        ::mkdir((program + "/System").c_str(), 0700);
        ::mkdir((root + "/Torvelimax").c_str(), 0700);
        Write(root + "/Torvelimax/GifData", reinterpret_cast<const uint8_t*>("/opt/cad/Torvelimax/"), 20);
        pxr::shell::SetExecutableFolder(program);
        pxr::shell::SetMessageBoxHook([](const pxr::shell::MessageBoxRequest&) { return kIdNo; });
        InitProgram(nullptr);
        InitDOCData();
        BoxPacketCreate(DocumentStore());
    }
    static void Write(const std::string& path, const uint8_t* data, size_t size) {
        FILE* file = std::fopen(path.c_str(), "wb");
        if (!file) std::abort();
        if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
        std::fclose(file);
    }
};

// The file every file dialog of the engine chooses from now on.
inline void SetChosenFile(const std::string& path) {
    static std::string chosen;
    chosen = path;
    pxr::shell::SetFileDialogHook([](const pxr::shell::FileDialogRequest&, std::string& p) {
        p = chosen;
        return true;
    });
}

inline Engine& Started() {
    static Engine engine;
    return engine;
}

// Checks the file at path for an open and loads it: the load's status, or -1 when refused.
inline int32_t CheckAndLoad(const std::string& path) {
    EngineFile file = 0;
    OpenFile(file, path.c_str(), kOpenExisting, kAccessRead);
    if (file == 0) return -1;
    int32_t refused = 1;
    CheckDOCFile(file, path.c_str(), 1, refused);
    int32_t status = -1;
    if (refused == 0 && DocFileKind() == kDocBinary) {
        NewDOC();
        LoadDOC(file, status);
    }
    CloseFile(file, path.c_str(), 0);
    return status;
}

// Saves the loaded document as path and reads it back; either failing is a finding.
inline void SaveAndReadBack(const std::string& path) {
    EngineFile file = 0;
    OpenFile(file, path.c_str(), kCreateAlways, kAccessReadWrite);
    if (file == 0) std::abort();
    int32_t refused = 1;
    CheckDOCFile(file, path.c_str(), 0, refused);
    int32_t status = -1;
    SaveDOC(file, status);
    CloseFile(file, path.c_str(), 0);
    if (status != 0 || CheckAndLoad(path) != 0) std::abort();
}

} // namespace pxrfuzz
