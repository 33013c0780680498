// Feeds arbitrary bytes to the header checks (documents, units, languages and the three section
// data base kinds), the units-file reader and the language-file reader.
#include <cstring>

#include "analysis/engine/store/file_header.h"
#include "analysis/engine/store/file_primitives.h"
#include "analysis/engine/store/language.h"
#include "analysis/engine/store/texts.h"
#include "analysis/engine/store/units.h"
#include "fuzz_engine.h"

// One engine serves every input of the process, so whatever a run changes in the global records is
// still there for the next one.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    pxrfuzz::Engine& engine = pxrfuzz::Started();
    FileHeader24 read{};
    // An input shorter than a header leaves the remaining bytes zero, and the checks still run on
    // it.
    std::memcpy(&read, data, size < sizeof read ? size : sizeof read);
    FileHeader24 expected[6]{};
    DOCFileHeader(expected[0]);
    UnitsFileHeader(expected[1]);
    LanguageFileHeader(expected[2]);
    // Codes 200101 to 200103 less 200098 give slots 3 to 5, just after the three headers filled
    // above.
    for (int32_t code = 200101; code <= 200103; ++code) GetCodesDBE(expected[code - 200098], code);
    const std::string name = engine.root + "/input.bin";
    for (const FileHeader24& kind : expected) {
        for (int32_t mode = 0; mode <= 3; ++mode) {
            // Reset for each mode; the four checks below share it, so a later check can start with
            // a refusal already set.
            int32_t refused = 0;
            CheckFileHeader(read, kind, name.c_str(), static_cast<int64_t>(size), mode, refused);
            CheckDOCVersion(read, kind, name.c_str(), mode, refused);
            CheckUnitsVersion(read, kind, name.c_str(), mode, refused);
            CheckDBEVersion(read, kind, name.c_str(), mode, refused);
        }
    }

    pxrfuzz::Engine::Write(name, data, size);
    EngineFile file = 0;
    OpenFile(file, name.c_str(), kOpenExisting, kAccessRead);
    if (file != 0) {
        LoadUnitsFile(file, name.c_str());
        CloseFile(file, name.c_str(), 0);
    }

    // LoadLanguage builds the path itself from the installation root, so the input must lie under
    // an installed name.
    pxrfuzz::Engine::Write(engine.program + "/System/PXR-Inglese.LNG", data, size);
    // With another mode LoadLanguage returns before it opens the file.
    GV().languageMode = 1;
    LoadLanguage(16572);
    DOC().textLanguageMode = 2;
    char16_t text[300];
    for (int32_t id : {18400, 18402, 18431, 0, -1})
        GetUCString(id, text, 300);
    DOC().textLanguageMode = 0;
    return 0;
}
