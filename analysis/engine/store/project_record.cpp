// The program and document blocks, their start-up and defaults, and the value store.
#include "analysis/engine/store/project_record.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "analysis/engine/store/component_records.h"
#include "analysis/engine/store/file_primitives.h"
#include "analysis/engine/store/language.h"
#include "analysis/engine/store/texts.h"
#include "analysis/engine/store/units.h"
#include "analysis/services/install_folder.h"
#include "platform/core/codepage.h"

namespace {

// The two blocks lie one after the other, as the engine has always kept them.
struct ProjectRecord {
    RecordGV gv;
    RecordDOC doc;
};
ProjectRecord g_project{};

void Fatal(const char* name) {
    DOCFatalError(name, static_cast<int32_t>(std::strlen(name)));
}

// Copies text into a fixed byte field with its NUL; false when it does not fit.
bool CopyPath(char* field, const std::string& text) {
    if (text.size() >= static_cast<size_t>(kPathBytes)) return false;
    std::memset(field, 0, kPathBytes);
    std::memcpy(field, text.data(), text.size());
    return true;
}

std::string LastComponentUpper(const std::string& folder) {
    const size_t slash = folder.rfind('/');
    std::string last = slash == std::string::npos ? folder : folder.substr(slash + 1);
    for (char& c : last)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return last;
}

std::string ParentFolder(const std::string& folder) {
    const size_t slash = folder.rfind('/');
    if (slash == std::string::npos || slash == 0) return {};
    return folder.substr(0, slash);
}

// The CAD base from the CAD program's data file: its text less the last 12 characters (the CAD
// folder's own name, "/Torvelimax/"). An unusable file is refused with a message and leaves the
// base empty, so the program still runs without the CAD link.
void ReadCadBase(const std::string& dataFile) {
    EngineFile file = 0;
    // Every copy of both programs reads this file at its start, and only an installation writes
    // it: it is read without a lock, so that no other program holding it can stop a start.
    OpenFile(file, dataFile.c_str(), kOpenExisting, kAccessRead, kShareReadWrite);
    if (file == 0) {
        Fatal("GetDirectoryInstall");
        return;
    }
    int32_t size = 0;
    GetFileSize(file, size);
    std::string text;
    if (size > 0 && size < 4 * kPathBytes) {
        text.resize(static_cast<size_t>(size));
        if (!TryReadFile(file, 1, text.data(), size)) text.clear();
    }
    CloseFile(file, dataFile.c_str(), 0);
    // A line end left by a text editor is not part of the path.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    const bool usable = text.size() > 12 && text.find('\0') == std::string::npos &&
                        CopyPath(GV().cadBase, text.substr(0, text.size() - 12));
    if (!usable) {
        std::memset(GV().cadBase, 0, sizeof GV().cadBase);
        MessageBoxFileName(dataFile.c_str(), 18511);
    }
}

void Store(void* target, const void* buffer, size_t bytes) {
    std::memcpy(target, buffer, bytes);
}

} // namespace

RecordGV& GV() {
    return g_project.gv;
}
RecordDOC& DOC() {
    return g_project.doc;
}

void InitProgram(const void* instance) {
    void* table = g_project.gv.languageTable; // a second start (tests) releases the first table
    if (table) Deallocate(table);
    std::memset(&g_project.gv, 0, sizeof g_project.gv);
    RecordGV& gv = GV();
    gv.instance = instance;
    gv.shellSetting = 8;
    gv.programVersion = 1600;
    gv.documentFormat = 104;
    gv.headerExtra = 100;
    std::memcpy(gv.programCode, "PXR", 4);
    const std::u16string banner = u"PXR 16.00 - analisi di sezioni esposte al fuoco";
    std::memcpy(gv.banner, banner.data(), banner.size() * sizeof(char16_t));
    FreeLanguageTable(); // an empty table
    InitUnitDefaults();
    GetDirectoryInstall();
    char examples[kPathBytes] = {};
    GetFileCName(examples, gv.installRoot, 400);
    if (examples[0] != '\0' && ::chdir(examples) != 0) {
        // No examples folder: the current directory stays where it is.
    }
}

void InitDOCData() {
    std::memset(&g_project.doc, 0, sizeof g_project.doc);
    RecordDOC& doc = DOC();
    DOCFileHeader(doc.documentHeader);
    doc.savedFlag = 1;
    doc.referenceSystem = 2;
    doc.referenceStandard = 1;
    doc.concreteLaw = 104;
    doc.structuralSteelLaw = 203;
    doc.reinforcingSteelLaw = 403;
    doc.tendonLaw = 504;
    doc.shearOption = 1;
    doc.domainPrecision = 2;
    doc.printLanguage = kLanguageItalian;
    doc.concreteFactor = 1.0;
    doc.cubeCylinderFactor = 0.83;
    doc.evaporationTemperature = 373.15;
    doc.evaporationHeat = 2255000.0;
    doc.radiationConstant = 5.67e-8;
    doc.drawingFactor = 1.0;
    // A new project's boundary starts from the defaults of its mask, not from 0 K and coefficients
    // of 0; a file read into the project brings its own values.
    InitPTFro();
    LoadAutoUnits(kAutoUnitsFileName);
    doc.savedFlag = 1;
}

void GetStartStatus(int32_t& status) {
    status = 1;
}

void GetDirectoryInstall() {
    RecordGV& gv = GV();
    const std::string exeFolder = pxr::shell::ExecutableFolder();
    if (exeFolder.empty()) {
        Fatal("GetDirectoryInstall");
        return;
    }
    // The executable lies in the "System" folder of the program folder, or, as installed on Linux,
    // in the program folder itself.
    const std::string programFolder =
        LastComponentUpper(exeFolder) == "SYSTEM" ? ParentFolder(exeFolder) : exeFolder;
    const std::string root = ParentFolder(programFolder);
    const std::string name = programFolder.substr(root.size());
    if (programFolder.empty() || !CopyPath(gv.installRoot, root) || !CopyPath(gv.programFolderName, name)) {
        Fatal("GetDirectoryInstall");
        return;
    }
    char dataFile[kPathBytes] = {};
    GetFileCName(dataFile, gv.installRoot, 22);
    ReadCadBase(dataFile);
}

void LoadStoreValueGV(void* buffer, const int32_t& code) {
    RecordGV& gv = GV();
    RecordDOC& doc = DOC();
    if (!buffer) {
        Fatal("LoadStoreValueGV");
        return;
    }
    switch (code) {
    case 1:
        Store(&gv.mainWindow, buffer, 4);
        return;
    case 12:
        Store(&gv.printFont, buffer, sizeof gv.printFont);
        doc.savedFlag = 0;
        return;
    case -12:
        Store(buffer, &gv.printFont, sizeof gv.printFont);
        return;
    case 13:
        Store(&gv.sessionFile, buffer, 4);
        return;
    case 21: {
        int32_t language = 0;
        Store(&language, buffer, 4);
        doc.printLanguage = language;
        LoadLanguage(language);
        return;
    }
    case -21:
        Store(buffer, &doc.printLanguage, 4);
        return;
    case -2:
        Store(buffer, &gv.shellSetting, 4);
        return;
    case -3:
        Store(buffer, &doc.savedFlag, 4);
        return;
    case -4:
        Store(buffer, &doc.analysisBits, 4);
        return;
    default:
        break;
    }
    const int32_t category = code > -2000 && code < 2000 ? (code < 0 ? -code : code) : 0;
    uint8_t* record = nullptr;
    GetUnitRecord(category, record);
    if (!record) {
        Fatal("LoadStoreValueGV");
        return;
    }
    const size_t bytes = static_cast<size_t>(UnitRecordSize(category));
    if (code > 0) {
        Store(record, buffer, bytes);
        // The lengths decide how much of the record is packed into files: keep them in range.
        const size_t head = bytes == 120 ? 24 : 16;
        if (record[head - 2] > 16) record[head - 2] = 16;
        if (record[head - 1] > 32) record[head - 1] = 32;
        doc.savedFlag = 0;
    } else {
        Store(buffer, record, bytes);
    }
}

void GetValueGV(void* buffer, const int32_t& code) {
    const int32_t fetch = code < 0 ? code : -code; // never overflows, unlike -|code|
    LoadStoreValueGV(buffer, fetch);
}

void PutValueGV(const void* buffer, const int32_t& code) {
    const int32_t store = code == INT32_MIN ? 0 : (code < 0 ? -code : code);
    LoadStoreValueGV(const_cast<void*>(buffer), store);
}
