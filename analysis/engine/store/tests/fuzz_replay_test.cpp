/*
 * Replays stored input files through the store's readers and checks that bad bytes are either
 * loaded or refused, without a fatal error. The tests list a folder under analysis/fuzz, insist
 * that it is not empty and run its files one at a time, with a new FatalErrorRecorder for each.
 * What counts after a refusal is the state left behind: an empty store, a consumed count of 0 or
 * an unchanged project. Where one folder serves several kinds or formats, the first byte of the
 * input picks one and the rest is the payload.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "analysis/engine/store/box_packet_file.h"
#include "analysis/engine/store/command_dispatch.h"
#include "analysis/engine/store/document_file.h"
#include "analysis/engine/store/fds_export.h"
#include "analysis/engine/store/fds_import.h"
#include "analysis/engine/store/file_header.h"
#include "analysis/engine/store/language.h"
#include "analysis/engine/store/packed_elements.h"
#include "analysis/engine/store/project_record.h"
#include "analysis/engine/store/section_database.h"
#include "analysis/engine/store/units.h"
#include "engine_fixture.h"

namespace fuzz_replay_test {

namespace {

// The entries come in whatever order the file system gives, so no test may rely on what the input
// before it left. A missing folder throws here, while an empty one gives an empty list.
std::vector<std::filesystem::path> Inputs(const std::string& folder) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry :
         std::filesystem::directory_iterator(testsupport::TestDataPath("analysis/fuzz/" + folder)))
        files.push_back(entry.path());
    return files;
}

using FuzzReplay = pxrtest::EngineTest;

TEST_F(FuzzReplay, UnitsAndLanguageInputsAreReadOrRefusedCleanly) {
    const auto files = Inputs("header");
    // An empty folder would run the loop zero times and the test would pass without reading
    // anything.
    ASSERT_FALSE(files.empty());
    // With mode 0 LoadLanguage fills no table, so the inputs would not be parsed as language
    // files.
    GV().languageMode = 1;
    for (const auto& input : files) {
        testsupport::FatalErrorRecorder recorder;
        const std::string bytes = pxrtest::ReadBytes(input);
        // The same bytes serve two readers: first as a units file, then as the language file that
        // belongs to code 16572.
        pxrtest::WriteBytes(root_ / "input.UdM", bytes);
        EngineFile file = 0;
        OpenFile(file, Path("input.UdM").c_str(), kOpenExisting, kAccessRead);
        LoadUnitsFile(file, Path("input.UdM").c_str());
        CloseFile(file, "", 0);
        pxrtest::WriteBytes(program_ / "System" / "PXR-Inglese.LNG", bytes);
        LoadLanguage(16572);
        EXPECT_TRUE(recorder.empty()) << input << " " << recorder.last();
    }
}

TEST_F(FuzzReplay, PacketListInputsAreReadOrRefusedCleanly) {
    const auto files = Inputs("packets");
    ASSERT_FALSE(files.empty());
    for (const auto& input : files) {
        testsupport::FatalErrorRecorder recorder;
        EngineFile file = 0;
        OpenFile(file, input.string().c_str(), kOpenExisting, kAccessRead);
        SetFilePosition(file, 1);
        // No header check comes first, so the packet reader meets the raw bytes of the input.
        ReadBoxPackets(file, input.string().c_str());
        CloseFile(file, "", 0);
        EXPECT_TRUE(recorder.empty()) << input << " " << recorder.last();
    }
}

TEST_F(FuzzReplay, DocumentInputsAreLoadedOrRefusedWhole) {
    const auto files = Inputs("document");
    ASSERT_FALSE(files.empty());
    for (const auto& input : files) {
        testsupport::FatalErrorRecorder recorder;
        EngineFile file = 0;
        OpenFile(file, input.string().c_str(), kOpenExisting, kAccessRead);
        // Starts as refused, so LoadDOC runs only if CheckDOCFile clears the flag.
        int32_t refused = 1;
        CheckDOCFile(file, input.string().c_str(), 1, refused);
        // Stays 0 when LoadDOC is not called, so the count check below applies only to documents
        // that LoadDOC itself turned down.
        int32_t status = 0;
        if (refused == 0 && DocFileKind() == kDocBinary) {
            // Empties the project left by the input before. A refused load keeps what was open, so
            // without this the count of 0 expected below could fail on old packets.
            NewDOC();
            LoadDOC(file, status);
        }
        CloseFile(file, "", 0);
        EXPECT_TRUE(recorder.empty()) << input << " " << recorder.last();
        // A refused file leaves the new project empty.
        if (status != 0) {
            EXPECT_EQ(DocumentStore().count, 0) << input;
        }
    }
}

TEST_F(FuzzReplay, OlderDocumentInputsAreLoadedOrRefusedWhole) {
    static constexpr int32_t kFormats[] = {2, 3, 4, 100, 101, 102, 103};
    const auto files = Inputs("older-document");
    ASSERT_FALSE(files.empty());
    for (const auto& input : files) {
        testsupport::FatalErrorRecorder recorder;
        const std::string bytes = pxrtest::ReadBytes(input);
        // substr(1) below throws on an empty string; a single byte is enough and gives an empty
        // payload.
        ASSERT_FALSE(bytes.empty()) << input;
        FileHeader24 header{};
        DOCFileHeader(header);
        // The cast keeps the index from going negative where char is signed: byte 0xFF gives 255 %
        // 7 = 3, format 100, instead of -1 % 7 = -1. Only the format is changed in an otherwise
        // regular header, so the payload reaches the reader of that format.
        header.format = kFormats[static_cast<uint8_t>(bytes[0]) % 7];
        const std::string path = Path("old.pxr");
        pxrtest::WriteBytes(path, std::string(reinterpret_cast<const char*>(&header), sizeof header) + bytes.substr(1));
        EngineFile file = 0;
        OpenFile(file, path.c_str(), kOpenExisting, kAccessRead);
        int32_t refused = 1;
        CheckDOCFile(file, path.c_str(), 1, refused);
        int32_t status = 0;
        if (refused == 0 && DocFileKind() == kDocBinary) {
            NewDOC();
            LoadDOC(file, status);
        }
        CloseFile(file, "", 0);
        EXPECT_TRUE(recorder.empty()) << input << " " << recorder.last();
        if (status != 0) {
            EXPECT_EQ(DocumentStore().count, 0) << input;
        }
    }
}

TEST_F(FuzzReplay, DataBaseInputsAreReadOrRefusedCleanly) {
    static constexpr int32_t kKinds[] = {kDataBaseSections, kDataBaseBars, kDataBaseTendons};
    const auto files = Inputs("database");
    ASSERT_FALSE(files.empty());
    for (const auto& input : files) {
        testsupport::FatalErrorRecorder recorder;
        const std::string bytes = pxrtest::ReadBytes(input);
        ASSERT_FALSE(bytes.empty()) << input;
        // The first byte picks the kind: 5 % 3 = 2 gives kDataBaseTendons. The image proper starts
        // at the second byte, hence the + 1 and the size - 1 in the load.
        const int32_t kind = kKinds[static_cast<uint8_t>(bytes[0]) % 3];
        DBStore store{};
        DBStoreInit(store);
        if (DBStoreLoadImage(store, reinterpret_cast<const uint8_t*>(bytes.data()) + 1,
                             static_cast<int32_t>(bytes.size() - 1))) {
            DBElemNames(store);
            void* element = nullptr;
            for (int32_t i = 0; i < store.count; ++i) {
                int32_t consumed = 0;
                // Index offsets count from 1, so offset 1 is the first byte of store.data. The
                // result is ignored, as an entry may be refused; what matters is that no fatal
                // error is recorded.
                EspandiElem(element, store.data + store.index[i].offset - 1, consumed, kind, store.index[i].size);
            }
            // The same pointer goes through all the rounds and is released once, after the last.
            // It is still null when the store has no entries.
            if (element) Deallocate(element);
        } else {
            EXPECT_EQ(store.count, 0) << input;
        }
        // Runs for a refused image too, since DBStoreInit was called in both cases.
        DBStoreFree(store);
        EXPECT_TRUE(recorder.empty()) << input << " " << recorder.last();
    }
}

TEST_F(FuzzReplay, PackedElementInputsAreExpandedOrRefused) {
    static constexpr int32_t kKinds[] = {kElementOutline, kElementBars, kElementTendons, 200201, 200205};
    const auto files = Inputs("elements");
    ASSERT_FALSE(files.empty());
    for (const auto& input : files) {
        testsupport::FatalErrorRecorder recorder;
        const std::string bytes = pxrtest::ReadBytes(input);
        ASSERT_FALSE(bytes.empty()) << input;
        void* element = nullptr;
        // Neither a plausible count nor the 0 expected on refusal, so that check also proves that
        // EspandiElem wrote the value.
        int32_t consumed = -1;
        const int32_t kind = kKinds[static_cast<uint8_t>(bytes[0]) % 5];
        const int32_t available = static_cast<int32_t>(bytes.size() - 1);
        if (EspandiElem(element, bytes.data() + 1, consumed, kind, available)) {
            // A successful expansion may leave bytes over but must not claim more than it was
            // given.
            EXPECT_LE(consumed, available) << input;
        } else {
            EXPECT_EQ(consumed, 0) << input;
        }
        Deallocate(element);
        EXPECT_TRUE(recorder.empty()) << input << " " << recorder.last();
    }
}

TEST_F(FuzzReplay, CadDataInputsGiveAUsableBaseOrNoneCleanly) {
    const auto files = Inputs("cad-data");
    ASSERT_FALSE(files.empty());
    for (const auto& input : files) {
        testsupport::FatalErrorRecorder recorder;
        const std::string bytes = pxrtest::ReadBytes(input);
        pxrtest::WriteBytes(root_ / "Torvelimax" / "GifData", bytes);
        GetDirectoryInstall();
        EXPECT_TRUE(recorder.empty()) << input << " " << recorder.last();
        // strnlen stops at the end of the array if no terminator was written. The string is then
        // as long as the array and the next check fails, instead of the read running on.
        const std::string base(GV().cadBase, strnlen(GV().cadBase, sizeof GV().cadBase));
        EXPECT_LT(base.size(), sizeof GV().cadBase) << input;
        // The base must be the beginning of the file's bytes: for a file starting with ABCD, ABC
        // passes and BCD does not. An empty base passes as well and stands for none.
        EXPECT_EQ(bytes.compare(0, base.size(), base), 0) << input;
    }
}

TEST_F(FuzzReplay, FdsInputsAreReadAndTheirProjectsExportReadably) {
    const auto files = Inputs("fds");
    ASSERT_FALSE(files.empty());
    std::string chosen;
    // The hook holds a reference to chosen, so setting chosen before a call decides which file the
    // next dialog returns, for export and import alike.
    const auto previous =
        pxr::shell::SetFileDialogHook([&chosen](const pxr::shell::FileDialogRequest&, std::string& p) {
            p = chosen;
            return true;
        });
    const std::string exported = Path("export.FdS");
    const auto read = [](const std::string& path) {
        EngineFile file = 0;
        OpenFile(file, path.c_str(), kOpenExisting, kAccessRead);
        const bool clean = ReadFs(file);
        CloseFile(file, "", 0);
        return clean;
    };
    // Each call writes over the same file, so the results are compared as strings in memory and
    // not as files.
    const auto exportProject = [&] {
        chosen = exported;
        CommandResult result{};
        EsportaFile(1, result);
        return pxrtest::ReadBytes(exported);
    };
    for (const auto& input : files) {
        testsupport::FatalErrorRecorder recorder;
        NewDOC();
        // The result is not checked, because the input may well hold errors; the part that was
        // kept is what gets exported.
        read(input.string());
        const std::string first = exportProject();
        // Whatever was kept of the input is written so that it reads back without an error and
        // is written again as it was.
        NewDOC();
        // The file still holds the first export here; the exportProject call on the next line
        // overwrites it.
        EXPECT_TRUE(read(exported)) << input;
        EXPECT_EQ(exportProject(), first) << input;
        // A merge of the input is taken whole or leaves the project as it was.
        const std::string before = exportProject();
        // Turns the dialog from the export file to the input, which ImportaFdS then merges into
        // the project just read back.
        chosen = input.string();
        int32_t merged = 0;
        ImportaFdS(merged);
        if (merged == 0) {
            EXPECT_EQ(exportProject(), before) << input;
        }
        EXPECT_TRUE(recorder.empty()) << input << " " << recorder.last();
    }
    // Only EXPECT checks stand between setting the hook and this line. An ASSERT would return
    // early and leave a hook installed that refers to a local string that is gone.
    pxr::shell::SetFileDialogHook(previous);
}

} // namespace

} // namespace fuzz_replay_test
