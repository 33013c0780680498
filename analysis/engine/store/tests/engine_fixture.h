// A started analysis engine for tests: an installation tree in a fresh temporary folder, the
// program and document records initialised, an empty box-packet store, and message boxes recorded
// and answered without a display.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "analysis/services/engine_callbacks.h"
#include "analysis/services/install_folder.h"
#include "analysis/engine/store/box_packet_store.h"
#include "analysis/engine/store/language.h"
#include "analysis/engine/store/project_record.h"
#include "testsupport/fatal_recorder.h"

namespace pxrtest {

// Missing parent folders are created first, because opening an output stream does not create them.
// Binary mode with truncation makes the file hold exactly the given bytes, replacing whatever was
// there.
inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened reads as an empty string, the same result as an empty file.
inline std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The installation: <root>/Prog holds the program, <root>/Torvelimax/GifData names the CAD folder.
class EngineTest : public ::testing::Test {
  protected:
    // The folders, the GifData file and the message box hook are in place before InitProgram runs,
    // so a box raised during initialisation is already recorded instead of displayed.
    void SetUp() override {
        // mkdtemp rewrites the six X characters in place, so the pattern must be a writable array.
        char pattern[] = "/tmp/pxr-test-XXXXXX";
        root_ = ::mkdtemp(pattern);
        program_ = root_ / "Prog";
        std::filesystem::create_directories(program_ / "System");
        WriteBytes(root_ / "Torvelimax" / "GifData", "/opt/cad/Torvelimax/");
        pxr::shell::SetExecutableFolder(program_.string());
        previousBox_ = pxr::shell::SetMessageBoxHook([this](const pxr::shell::MessageBoxRequest& request) {
            boxes.push_back(request);
            // With no queued answer, a yes/no box is answered No and the others OK; queued answers
            // are used up front first, one per box.
            if (answers.empty()) return (request.type & kMbButtonMask) == kMbYesNo ? kIdNo : kIdOk;
            const int32_t answer = answers.front();
            answers.pop_front();
            return answer;
        });
        InitProgram(nullptr);
        InitDOCData();
        BoxPacketCreate(DocumentStore());
    }

    void TearDown() override {
        BoxPacketFree(DocumentStore());
        GV().languageMode = 0;
        DOC().textLanguageMode = 0;
        FreeLanguageTable();
        pxr::shell::SetMessageBoxHook(previousBox_);
        pxr::shell::SetExecutableFolder("");
        // The process leaves the tree before it is deleted, so its working folder is not one that
        // has gone. The error-code overloads keep a failed cleanup from throwing.
        std::error_code ignored;
        std::filesystem::current_path("/tmp", ignored);
        std::filesystem::remove_all(root_, ignored);
    }

    std::string Path(const std::string& relative) const { return (root_ / relative).string(); }

    std::filesystem::path root_;
    std::filesystem::path program_;
    std::vector<pxr::shell::MessageBoxRequest> boxes;
    // Fill this before the call that raises the boxes, in the order they will appear.
    std::deque<int32_t> answers;

  private:
    pxr::shell::MessageBoxHook previousBox_;
};

} // namespace pxrtest
