// The unit records: defaults, visiting order, packed form, units blocks and units files.
#include "analysis/engine/store/units.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <numbers>
#include <string>
#include <thread>

#include "analysis/engine/store/file_header.h"
#include "analysis/engine/store/project_record.h"
#include "analysis/engine/store/texts.h"
#include "analysis/engine/store/value_range.h"
#include "analysis/services/engine_callbacks.h"
#include "platform/core/codepage.h"
#include "platform/core/file.h"

namespace {

constexpr int32_t kVisitingOrder[kUnitCategoryCount] = {1000, 1100, 1200, 1300, 1400, 1500, 1001, 1101, 1102,
                                                        1103, 1104, 1105, 1401, 1403, 1406, 1410, 1601, 1602};
constexpr int32_t kDerivedCodes[kDerivedUnitCount] = {1001, 1101, 1102, 1103, 1104, 1105,
                                                      1401, 1403, 1406, 1410, 1601, 1602};
// Text ids of the default symbol and name of each derived category, in visiting order.
constexpr int32_t kDerivedTexts[kDerivedUnitCount][2] = {
    {20300, 20270}, {20302, 20272}, {20303, 20273}, {20304, 20274}, {20305, 20275}, {20306, 20276},
    {20307, 20277}, {20309, 20279}, {20312, 20282}, {20316, 20286}, {20320, 20287}, {20321, 20288}};

// Head size of a packed layout (24 for the wide records), 0 for a code without a layout.
int32_t HeadSize(int32_t code) {
    if (code == 1000 || code == 1400) return 24;
    if (code == 1001 || (code >= 1100 && code <= 1106) || code == 1200 || code == 1300 ||
        (code >= 1401 && code <= 1411) || code == 1500 || code == 1601 || code == 1602)
        return 16;
    return 0;
}

// Fills symbol and name of a record from their text ids.
void SetTexts(uint8_t& symbolLength, uint8_t& nameLength, char16_t* symbol, char16_t* name, int32_t symbolId,
              int32_t nameId) {
    char16_t text[64] = {};
    const int32_t s = std::min(GetUCString(symbolId, text, 64), 16);
    std::memcpy(symbol, text, static_cast<size_t>(s) * sizeof(char16_t));
    symbolLength = static_cast<uint8_t>(s);
    std::fill(std::begin(text), std::end(text), u'\0');
    const int32_t n = std::min(GetUCString(nameId, text, 64), 32);
    std::memcpy(name, text, static_cast<size_t>(n) * sizeof(char16_t));
    nameLength = static_cast<uint8_t>(n);
}

template <typename Record>
void SetRecord(Record& record, int32_t symbolId, int32_t nameId, double value, uint8_t kind,
               uint8_t numberType, uint8_t decimals) {
    record = {};
    record.value = value;
    record.kind = kind;
    record.numberType = numberType;
    record.decimals = decimals;
    SetTexts(record.symbolLength, record.nameLength, record.symbol, record.name, symbolId, nameId);
}

// How long a start waits for another copy to finish writing the automatic units file (Salva Unità
// holds it alone while it writes, a matter of milliseconds, or while its user answers whether to
// overwrite a file of another version), and how often it looks again meanwhile.
constexpr auto kAutoUnitsWait = std::chrono::milliseconds(3000);
constexpr auto kAutoUnitsRetry = std::chrono::milliseconds(20);
// "The units file [path] is in use by another process and was not read", then the units in use.
constexpr int32_t kTextAutoUnitsInUse = 18519;

// Tells that the units file at path could not be read because another process holds it, and
// which units the project uses instead (lengths, forces, temperatures, masses, time, angles).
void ReportAutoUnitsInUse(const std::string& path) {
    char16_t text[1024] = {};
    GetUCString(kTextAutoUnitsInUse, text, 1024);
    std::u16string message(text);
    const RecordGV& gv = GV();
    const auto symbol = [](const UnitRecord& record) {
        return std::u16string(record.symbol, std::min<size_t>(record.symbolLength, 16));
    };
    const std::u16string inserts[] = {
        platform::Utf8ToUtf16(path),
        symbol(gv.unitLength),
        std::u16string(gv.unitForce.symbol, std::min<size_t>(gv.unitForce.symbolLength, 16)),
        symbol(gv.unitTemperature),
        symbol(gv.unitMass),
        symbol(gv.unitTime),
        std::u16string(gv.unitAngle.symbol, std::min<size_t>(gv.unitAngle.symbolLength, 16))};
    size_t at = 0;
    for (const std::u16string& insert : inserts) {
        at = message.find(u"[\u00A7V]", at);
        if (at == std::u16string::npos) break;
        message.replace(at, 4, insert);
        at += insert.size();
    }
    char16_t title[64] = {};
    GetUCString(kTitleWarning, title, 64);
    DOCMessageBox(GV().mainWindow, platform::Utf16ToAnsi(message).c_str(),
                  platform::Utf16ToAnsi(title).c_str(), kMbOk | kMbIconExclamation);
}

} // namespace

int32_t IsBaseUnitCategory(const int32_t& code) {
    return code == 1000 || code == 1100 || code == 1200 || code == 1300 || code == 1400 || code == 1500 ? 1
                                                                                                        : 0;
}

void GetNextUnitCategory(int32_t& code) {
    if (code == 0) {
        code = kVisitingOrder[0];
        return;
    }
    for (int i = 0; i < kUnitCategoryCount; ++i)
        if (kVisitingOrder[i] == code) {
            code = i + 1 < kUnitCategoryCount ? kVisitingOrder[i + 1] : 0;
            return;
        }
}

void GetUnitRecord(const int32_t& code, uint8_t*& record) {
    RecordGV& gv = GV();
    record = nullptr;
    switch (code) {
    case 1000:
        record = reinterpret_cast<uint8_t*>(&gv.unitAngle);
        return;
    case 1100:
        record = reinterpret_cast<uint8_t*>(&gv.unitLength);
        return;
    case 1200:
        record = reinterpret_cast<uint8_t*>(&gv.unitTime);
        return;
    case 1300:
        record = reinterpret_cast<uint8_t*>(&gv.unitMass);
        return;
    case 1400:
        record = reinterpret_cast<uint8_t*>(&gv.unitForce);
        return;
    case 1500:
        record = reinterpret_cast<uint8_t*>(&gv.unitTemperature);
        return;
    default:
        break;
    }
    for (int i = 0; i < kDerivedUnitCount; ++i)
        if (kDerivedCodes[i] == code) record = reinterpret_cast<uint8_t*>(&gv.unitDerived[i]);
}

int32_t UnitRecordSize(int32_t code) {
    uint8_t* record = nullptr;
    GetUnitRecord(code, record);
    if (!record) return 0;
    return code == 1000 || code == 1400 ? 120 : 112;
}

void PackUnitRecord(const uint8_t* record, uint8_t* packed, const int32_t& code, int32_t& size) {
    size = 0;
    const int32_t h = HeadSize(code);
    if (h == 0) {
        DOCFatalError("UdM", 3);
        return;
    }
    // The lengths are never trusted to exceed their fields.
    const int32_t s = std::min<int32_t>(record[h - 2], 16);
    const int32_t n = std::min<int32_t>(record[h - 1], 32);
    std::memcpy(packed, record, static_cast<size_t>(h));
    packed[h - 2] = static_cast<uint8_t>(s);
    packed[h - 1] = static_cast<uint8_t>(n);
    std::memcpy(packed + h, record + h, static_cast<size_t>(2 * s));
    std::memcpy(packed + h + 2 * s, record + h + 32, static_cast<size_t>(2 * n));
    size = h + 2 * (s + n);
}

void UnpackUnitRecord(uint8_t* record, const int32_t& code) {
    const int32_t h = HeadSize(code);
    if (h == 0) {
        DOCFatalError("UdM", 3);
        return;
    }
    const int32_t s = std::min<int32_t>(record[h - 2], 16);
    const int32_t n = std::min<int32_t>(record[h - 1], 32);
    record[h - 2] = static_cast<uint8_t>(s);
    record[h - 1] = static_cast<uint8_t>(n);
    std::memmove(record + h + 32, record + h + 2 * s, static_cast<size_t>(2 * n));
    std::memset(record + h + 2 * s, 0, static_cast<size_t>(32 - 2 * s));
    std::memset(record + h + 32 + 2 * n, 0, static_cast<size_t>(64 - 2 * n));
}

bool ReadUnitRecords(const EngineFile& file, const char* fileName, bool keptFactorsOnly) {
    // The block is read whole into copies first: a block that does not fit its file or its records
    // is refused and leaves every record as it was.
    int32_t size = 0;
    GetFileSize(file, size);
    int32_t at = FilePosition(file);
    int32_t count = 0;
    auto refuse = [&] {
        MessageBoxFileName(fileName, 18511);
        return false;
    };
    if (at < 1 || !TryReadFile(file, at, &count, 4) || count < 0) return refuse();
    at += 4;
    uint8_t copies[kUnitCategoryCount][120] = {};
    bool read[kUnitCategoryCount] = {};
    for (int32_t i = 0; i < count; ++i) {
        int32_t head[2] = {};
        if (int64_t{at} + 8 > int64_t{size} + 1 || !TryReadFile(file, at, head, 8)) return refuse();
        at += 8;
        const int32_t code = head[0];
        const int32_t bytes = head[1];
        if (bytes < 0 || int64_t{at} + bytes > int64_t{size} + 1) return refuse();
        int slot = -1;
        for (int k = 0; k < kUnitCategoryCount; ++k)
            if (kVisitingOrder[k] == code) slot = k;
        if (slot >= 0) {
            const int32_t recordSize = UnitRecordSize(code);
            const int32_t h = HeadSize(code);
            if (bytes < h || bytes > recordSize) return refuse();
            uint8_t packed[120] = {};
            if (!TryReadFile(file, at, packed, bytes)) return refuse();
            // The lengths in the head must describe exactly the bytes that follow it.
            if (packed[h - 2] > 16 || packed[h - 1] > 32 || h + 2 * (packed[h - 2] + packed[h - 1]) != bytes)
                return refuse();
            std::memcpy(copies[slot], packed, 120);
            UnpackUnitRecord(copies[slot], code);
            read[slot] = true;
        }
        at += bytes;
    }
    // Each record as its dialog would take it.
    if (keptFactorsOnly)
        for (int k = 0; k < kUnitCategoryCount; ++k)
            if (read[k] && FindUnitRecordFault(kVisitingOrder[k], copies[k]) != UnitRecordFault::None)
                return refuse();
    for (int k = 0; k < kUnitCategoryCount; ++k) {
        if (!read[k]) continue;
        uint8_t* record = nullptr;
        GetUnitRecord(kVisitingOrder[k], record);
        std::memcpy(record, copies[k], static_cast<size_t>(UnitRecordSize(kVisitingOrder[k])));
    }
    // Leave the file pointer after the block, where the callers go on reading.
    SetFilePosition(file, at);
    return true;
}

void ReadUnitRecords(const EngineFile& file) {
    ReadUnitRecords(file, "");
}

void WriteUnitRecords(const EngineFile& file) {
    int32_t count = 0;
    for (int32_t code = 0;;) {
        GetNextUnitCategory(code);
        if (code == 0) break;
        ++count;
    }
    WriteFile(file, 0, &count, 4);
    for (int32_t code = 0;;) {
        GetNextUnitCategory(code);
        if (code == 0) break;
        uint8_t* record = nullptr;
        GetUnitRecord(code, record);
        uint8_t packed[120] = {};
        int32_t size = 0;
        PackUnitRecord(record, packed, code, size);
        const int32_t head[2] = {code, size};
        WriteFile(file, 0, head, 8);
        WriteFile(file, 0, packed, size);
    }
}

void LoadUnitsFile(const EngineFile& file, const char* fileName) {
    char name[kPathBytes] = {};
    if (fileName) std::memcpy(name, fileName, strnlen(fileName, kPathBytes - 1));
    if (file == 0) return;
    int32_t size = 0;
    GetFileSize(file, size);
    FileHeader24 read{};
    if (size >= kFileHeaderSize && !TryReadFile(file, 1, &read, kFileHeaderSize)) read = {};
    FileHeader24 expected{};
    UnitsFileHeader(expected);
    int32_t refused = 0;
    CheckFileHeader(read, expected, name, size, 1, refused);
    if (refused == 0) CheckUnitsVersion(read, expected, name, 1, refused);
    if (refused != 0) return;
    if (!SetFilePosition(file, kFileHeaderSize + 1) || !ReadUnitRecords(file, name, true)) return;
    DOC().savedFlag = 0;
}

void SaveUnitsFile(const EngineFile& file, const char* fileName) {
    char name[kPathBytes] = {};
    if (fileName) std::memcpy(name, fileName, strnlen(fileName, kPathBytes - 1));
    if (file == 0) return;
    int32_t size = 0;
    GetFileSize(file, size);
    FileHeader24 expected{};
    UnitsFileHeader(expected);
    if (size > 0) {
        FileHeader24 read{};
        if (size >= kFileHeaderSize && !TryReadFile(file, 1, &read, kFileHeaderSize)) read = {};
        int32_t refused = 0;
        CheckFileHeader(read, expected, name, size, 2, refused);
        if (refused != 0) return;
    }
    WriteFile(file, 1, &expected, kFileHeaderSize);
    WriteUnitRecords(file);
    TruncateFile(file, 0);
}

void LoadAutoUnits(const char* name) {
    char folder[kPathBytes] = {};
    GetFileCName(folder, GV().installRoot, 2);
    const std::string path =
        std::string(folder) + "/" + std::string(name ? name : "", name ? strnlen(name, 40) : 0);
    if (folder[0] == '\0' || path.size() >= static_cast<size_t>(kPathBytes)) return;
    // Read alongside the other running copies, which load it at their start too. A copy that
    // writes it holds it alone: the reading waits for the writer to finish, and says so when it
    // does not finish in time, as the project then starts with other units than the user chose.
    const auto deadline = std::chrono::steady_clock::now() + kAutoUnitsWait;
    platform::FileHandle descriptor = platform::kInvalidFile;
    for (;;) {
        platform::OpenError error = platform::OpenError::None;
        descriptor = platform::OpenFile(path, platform::OpenMode::Read, platform::FileLock::Shared, error);
        if (descriptor != platform::kInvalidFile) break;
        // A missing file changes nothing, silently.
        if (error != platform::OpenError::SharingViolation) return;
        if (std::chrono::steady_clock::now() >= deadline) {
            ReportAutoUnitsInUse(path);
            return;
        }
        std::this_thread::sleep_for(kAutoUnitsRetry);
    }
    EngineFile file = descriptor + 1;
    LoadUnitsFile(file, path.c_str());
    CloseFile(file, path.c_str(), 0);
}

void InputColumnUnit(void* /*descriptor*/, const int32_t& /*row*/, const int32_t& /*column*/,
                     int32_t& /*unitCode*/) {}

void InitUnitAngle(UnitRecordWide& record, const int32_t& symbolId, const int32_t& nameId) {
    SetRecord(record, symbolId, nameId, 1.0, 1, 0, 4);
    record.second = 0.0;
}
void InitUnitLength(UnitRecord& record, const int32_t& symbolId, const int32_t& nameId) {
    SetRecord(record, symbolId, nameId, 1.0, 1, 1, 2);
}
void InitUnitTime(UnitRecord& record, const int32_t& symbolId, const int32_t& nameId) {
    SetRecord(record, symbolId, nameId, 1.0, 1, 1, 2);
}
void InitUnitMass(UnitRecord& record, const int32_t& symbolId, const int32_t& nameId) {
    SetRecord(record, symbolId, nameId, 1.0, 1, 1, 2);
}
void InitUnitForce(UnitRecordWide& record, const int32_t& symbolId, const int32_t& nameId) {
    SetRecord(record, symbolId, nameId, 1.0, 1, 1, 2);
    record.second = 9.81;
}
void InitUnitTemperature(UnitRecord& record, const int32_t& symbolId, const int32_t& nameId) {
    SetRecord(record, symbolId, nameId, 273.15, 2, 1, 2);
}
void InitUnitDerived(UnitRecord& record, const int32_t& symbolId, const int32_t& nameId) {
    SetRecord(record, symbolId, nameId, 1.0, 2, 1, 2);
}

void InitPrintFont(PrintFontRecord& record) {
    record = {};
    record.height = 100;
    record.weight = 400;
    record.charSet = 1;
    std::memset(record.faceName, ' ', sizeof record.faceName);
    std::memcpy(record.faceName, "Courier New", 12); // with its terminating zero
}

void InitUnitDefaults() {
    RecordGV& gv = GV();
    InitPrintFont(gv.printFont);
    InitUnitAngle(gv.unitAngle, 20258, 20254);
    InitUnitLength(gv.unitLength, 20233, 20229);
    InitUnitTime(gv.unitTime, 20262, 20259);
    InitUnitMass(gv.unitMass, 20267, 20265);
    InitUnitForce(gv.unitForce, 20242, 20238);
    InitUnitTemperature(gv.unitTemperature, 20319, 20290);
    for (int i = 0; i < kDerivedUnitCount; ++i)
        InitUnitDerived(gv.unitDerived[i], kDerivedTexts[i][0], kDerivedTexts[i][1]);
}

double UnitFactor(int32_t code) {
    uint8_t* record = nullptr;
    GetUnitRecord(code, record);
    if (!record) return 1.0;
    double value = 0;
    std::memcpy(&value, record, 8);
    if (code == 1400) {
        const UnitRecordWide& force = GV().unitForce;
        if (force.kind / 10 % 10 == 1) value *= force.second;
    }
    return value;
}

void TakeNewProjectUnits(NewProjectUnits& units) {
    // A new project takes its units as InitProgram and InitDOCData set them; the units file may
    // mark the document as changed, which the copy here does not.
    static RecordGV kept;
    kept = GV();
    const int32_t saved = DOC().savedFlag;
    InitUnitDefaults();
    LoadAutoUnits(kAutoUnitsFileName);
    units = {};
    for (int k = 0; k < kUnitCategoryCount; ++k) {
        uint8_t* record = nullptr;
        GetUnitRecord(kVisitingOrder[k], record);
        std::memcpy(units.records[k], record, static_cast<size_t>(UnitRecordSize(kVisitingOrder[k])));
    }
    units.font = GV().printFont;
    GV() = kept;
    DOC().savedFlag = saved;
}

const uint8_t* NewProjectUnitRecord(const NewProjectUnits& units, int32_t code) {
    for (int k = 0; k < kUnitCategoryCount; ++k)
        if (kVisitingOrder[k] == code) return units.records[k];
    return nullptr;
}

std::u16string UnitCategoryName(int32_t code) {
    // The base categories by their menu item, the derived ones by their own name.
    static constexpr int32_t kBaseMenuTexts[6][2] = {{1000, 20402}, {1100, 20400}, {1200, 20403},
                                                     {1300, 20421}, {1400, 20401}, {1500, 20422}};
    int32_t id = 0;
    for (const auto& base : kBaseMenuTexts)
        if (base[0] == code) id = base[1];
    for (int i = 0; i < kDerivedUnitCount; ++i)
        if (kDerivedCodes[i] == code) id = kDerivedTexts[i][1];
    char16_t text[64] = {};
    if (id != 0) GetUCString(id, text, 64);
    std::u16string name(text);
    std::erase(name, u'&');
    return name;
}

bool IsUnitFactorKept(double factor) {
    return factor > 0 && IsKeptReal(factor);
}

namespace {

// The fields after the reals of a record, wherever its layout has them.
struct UnitFields {
    double value;
    double second; // 0 for a narrow record
    uint8_t kind;
    uint8_t numberType;
    uint8_t decimals;
    uint8_t symbolLength;
    const uint8_t* symbol; // UTF-16, unaligned
};

UnitFields FieldsOf(int32_t code, const uint8_t* record) {
    UnitFields fields{};
    if (code == 1000 || code == 1400) {
        UnitRecordWide wide{};
        std::memcpy(&wide, record, sizeof wide);
        fields = {wide.value,
                  wide.second,
                  wide.kind,
                  wide.numberType,
                  wide.decimals,
                  wide.symbolLength,
                  record + offsetof(UnitRecordWide, symbol)};
    } else {
        UnitRecord narrow{};
        std::memcpy(&narrow, record, sizeof narrow);
        fields = {narrow.value,
                  0.0,
                  narrow.kind,
                  narrow.numberType,
                  narrow.decimals,
                  narrow.symbolLength,
                  record + offsetof(UnitRecord, symbol)};
    }
    fields.symbolLength = std::min<uint8_t>(fields.symbolLength, 16);
    return fields;
}

const uint8_t* ProgramRecord(int32_t code) {
    uint8_t* record = nullptr;
    GetUnitRecord(code, record);
    return record;
}

// The size of a base category's unit in internal units, from its record: forces of the technical
// system times the newtons of a kilogram-force.
double BaseFactor(int32_t code) {
    const uint8_t* record = ProgramRecord(code);
    if (!record) return 1.0;
    const UnitFields fields = FieldsOf(code, record);
    return code == 1400 && fields.kind / 10 == 1 ? fields.value * fields.second : fields.value;
}

std::u16string BaseSymbol(int32_t code) {
    const uint8_t* record = ProgramRecord(code);
    if (!record) return {};
    const UnitFields fields = FieldsOf(code, record);
    std::u16string symbol(fields.symbolLength, u'\0');
    std::memcpy(symbol.data(), fields.symbol, symbol.size() * sizeof(char16_t));
    return symbol;
}

// Factor and symbol of a derived category defined from the base units (kind 2).
bool DefinedUnit(int32_t code, double& factor, std::u16string& symbol) {
    const double fL = BaseFactor(1100), fF = BaseFactor(1400);
    const std::u16string sL = BaseSymbol(1100), sF = BaseSymbol(1400);
    switch (code) {
    case 1001:
        factor = BaseFactor(1000);
        symbol = BaseSymbol(1000);
        return true;
    case 1101:
        factor = fL;
        symbol = sL;
        return true;
    case 1102:
        factor = fL * fL;
        symbol = sL + u"\u00B2";
        return true;
    case 1103:
    case 1104:
        factor = fL * fL * fL;
        symbol = sL + u"\u00B3";
        return true;
    case 1105:
        factor = fL * fL * fL * fL;
        symbol = sL + u"4";
        return true;
    case 1401:
        factor = fF;
        symbol = sF;
        return true;
    case 1403:
    case 1601:
        factor = fF * fL;
        symbol = sF + u"\u00B7" + sL;
        return true;
    case 1406:
    case 1410:
        factor = fF / (fL * fL);
        symbol = sF + u"/" + sL + u"\u00B2";
        return true;
    case 1602:
        factor = fF * fL / BaseFactor(1200);
        symbol = sF + u"\u00B7" + sL + u"/" + BaseSymbol(1200);
        return true;
    default:
        return false;
    }
}

// The kinds of each base category's dialog (a derived category has 1-3), its fixed units' values
// by kind (from 1), and its user unit's kind (0: none).
struct KindTable {
    int32_t code;
    double values[4];
    int32_t fixedCount;
    int32_t userKind;
};
constexpr KindTable kKinds[] = {
    {1000, {1.0, std::numbers::pi / 180, std::numbers::pi / 200}, 3, 0},
    {1100, {1.0, 0.01, 0.001, 0.0254}, 4, 5},
    {1200, {1.0, 60.0, 3600.0}, 3, 4},
    {1300, {1.0, 1000.0}, 2, 3},
    {1500, {0.0, 273.15}, 2, 0},
};

bool SameValue(double value, double expected) {
    return std::fabs(value - expected) <= 1e-9 * std::fabs(expected);
}

} // namespace

double FixedUnitValue(int32_t code, const uint8_t* record, bool& expected) {
    expected = false;
    if (!record) return 0.0;
    const UnitFields fields = FieldsOf(code, record);
    if (code == 1400) {
        // The SI and the technical system each have newtons (kilogram-force) and a thousand of them.
        const int32_t unit = fields.kind % 10;
        expected = unit == 1 || unit == 2;
        return unit == 2 ? 1000.0 : 1.0;
    }
    for (const KindTable& table : kKinds)
        if (table.code == code) {
            expected = fields.kind >= 1 && fields.kind <= table.fixedCount;
            return expected ? table.values[fields.kind - 1] : 0.0;
        }
    // A derived category's principal unit; one defined from the base units (kind 2) is shown
    // from them whatever its record holds, and its record is defined again whenever a base unit
    // changes.
    expected = fields.kind == 1;
    return 1.0;
}

UnitRecordFault FindUnitRecordFault(int32_t code, const uint8_t* record) {
    if (!record) return UnitRecordFault::Kind;
    const UnitFields fields = FieldsOf(code, record);
    // The kinds of the dialog.
    bool knownKind = fields.kind >= 1 && fields.kind <= 3;
    if (code == 1400)
        knownKind = (fields.kind >= 1 && fields.kind <= 3) || (fields.kind >= 11 && fields.kind <= 13);
    for (const KindTable& table : kKinds)
        if (table.code == code)
            knownKind = fields.kind >= 1 && fields.kind <= std::max(table.fixedCount, table.userKind);
    if (!knownKind) return UnitRecordFault::Kind;
    // The reals the dialog takes: a scale factor greater than zero (and the newtons of a
    // kilogram-force in the technical system), the offset of temperatures and of angles kept.
    if (code == 1500) {
        if (!IsKeptReal(fields.value)) return UnitRecordFault::Factor;
    } else if (!IsUnitFactorKept(fields.value)) {
        return UnitRecordFault::Factor;
    }
    if (code == 1000 && !IsKeptReal(fields.second)) return UnitRecordFault::Factor;
    if (code == 1400 && fields.kind / 10 == 1 && !IsUnitFactorKept(fields.second))
        return UnitRecordFault::Factor;
    bool fixed = false;
    const double value = FixedUnitValue(code, record, fixed);
    if (fixed && !SameValue(fields.value, value)) return UnitRecordFault::Value;
    // Angles are always shown fixed-point: their number type is not read.
    if (code != 1000 && (fields.numberType < 1 || fields.numberType > 3)) return UnitRecordFault::NumberType;
    if (fields.decimals > 8) return UnitRecordFault::Decimals;
    return UnitRecordFault::None;
}

bool IsUnitRecordKept(int32_t code, const uint8_t* record) {
    return FindUnitRecordFault(code, record) == UnitRecordFault::None;
}

bool IsUnitRecordKept(int32_t code) {
    uint8_t* record = nullptr;
    GetUnitRecord(code, record);
    return IsUnitRecordKept(code, record);
}

void DefineDerivedUnit(int32_t code) {
    uint8_t* record = nullptr;
    GetUnitRecord(code, record);
    if (!record || UnitRecordSize(code) != static_cast<int32_t>(sizeof(UnitRecord))) return;
    UnitRecord unit{};
    std::memcpy(&unit, record, sizeof unit);
    double factor = 0.0;
    std::u16string symbol;
    if (unit.kind != 2 || !DefinedUnit(code, factor, symbol)) return;
    unit.value = factor;
    std::fill(std::begin(unit.symbol), std::end(unit.symbol), u'\0');
    const size_t length = std::min<size_t>(symbol.size(), 16);
    std::copy_n(symbol.begin(), length, unit.symbol);
    unit.symbolLength = static_cast<uint8_t>(length);
    std::memcpy(record, &unit, sizeof unit);
}

double ToShownUnit(int32_t code, double internal) {
    if (code == 1500) return internal - GV().unitTemperature.value;
    const double factor = UnitFactor(code);
    return factor != 0 ? internal / factor : internal;
}

double FromShownUnit(int32_t code, double shown) {
    if (code == 1500) return shown + GV().unitTemperature.value;
    return shown * UnitFactor(code);
}
