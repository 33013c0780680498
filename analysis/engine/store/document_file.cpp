// The project document: check, new, load, save, and the packed forms of its packets.
#include "analysis/engine/store/document_file.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "analysis/engine/store/box_packet_file.h"
#include "analysis/engine/store/box_packet_store.h"
#include "analysis/engine/store/component_records.h"
#include "analysis/engine/store/fds_import.h"
#include "analysis/engine/store/language.h"
#include "analysis/engine/store/older_document.h"
#include "analysis/engine/store/packed_elements.h"
#include "analysis/engine/store/project_record.h"
#include "analysis/engine/store/texts.h"
#include "analysis/engine/store/units.h"
#include "analysis/services/engine_callbacks.h"
#include "platform/core/fatal.h"
#include "platform/core/staged_file.h"
#include "platform/core/whole_chars.h"

namespace {

void Fatal(const char* name) {
    DOCFatalError(name, static_cast<int32_t>(std::strlen(name)));
}

int32_t g_kind = kDocRefused;
char g_path[kPathBytes] = {}; // the checked file, for the messages

// The first bytes of an FdS exchange text ("§§_First_Block__[§" in the ANSI code page), and the
// variant that only an FdS export may overwrite.
constexpr char kFdsMarker[] = "\xA7\xA7_First_Block__[\xA7";
constexpr char kFdsMarkerAlt[] = ";\xA7_First_Block__[\xA7";
constexpr int32_t kFdsMarkerBytes = 18;
static_assert(sizeof kFdsMarker == kFdsMarkerBytes + 1 && sizeof kFdsMarkerAlt == kFdsMarkerBytes + 1);

constexpr int32_t kTitleUnits = 128;
constexpr int32_t kTitleKeptUnits = 127;
constexpr int32_t kLabelBytes = 128; // the label of an action-table row: 64 UTF-16 units
constexpr int32_t kLabelKeptUnits = 63;

// --- the document block ---

// Copies the saved fields of the document block to the file's block (toBlock) or back.
void ExchangeBlock(RecordDOC& doc, DocGlobalBlock& block, bool toBlock) {
    const auto field = [toBlock](auto& inDoc, auto& inBlock) {
        static_assert(sizeof inDoc == sizeof inBlock);
        if (toBlock)
            std::memcpy(&inBlock, &inDoc, sizeof inBlock);
        else
            std::memcpy(&inDoc, &inBlock, sizeof inDoc);
    };
    field(doc.referenceSystem, block.referenceSystem);
    field(doc.secondReference, block.secondReference);
    field(doc.domainType, block.domainType);
    field(doc.referenceStandard, block.referenceStandard);
    field(doc.concreteLaw, block.laws[0]);
    field(doc.structuralSteelLaw, block.laws[1]);
    field(doc.reinforcingSteelLaw, block.laws[2]);
    field(doc.tendonLaw, block.laws[3]);
    field(doc.shearOption, block.shearOption);
    field(doc.domainPrecision, block.domainPrecision);
    field(doc.fireCurve, block.fireCurve);
    field(doc.printLanguage, block.printLanguage);
    field(doc.shearKind, block.shearKind);
    field(doc.meshSize, block.meshSize);
    field(doc.exposureTime, block.exposureTime);
    field(doc.boundaryThermal, block.boundaryThermal);
    field(doc.concreteFactor, block.concreteFactor);
    field(doc.cubeCylinderFactor, block.cubeCylinderFactor);
    field(doc.shearParameters, block.shearParameters);
    field(doc.resultOptions, block.resultOptions);
    field(doc.materialModes, block.materialModes);
}

// Units of a UTF-16 text before its first zero, at most limit.
int32_t UnitsBefore(const char16_t* text, int32_t limit) {
    int32_t n = 0;
    while (n < limit && text[n] != u'\0')
        ++n;
    return n;
}

// --- packed components ---

// A piece of a component record as it is packed: an element of a kind, or bytes kept as they are.
struct RecordPiece {
    int32_t elementKind; // 0: raw bytes
    int32_t offset;
    int32_t size; // raw bytes only
};

struct ComponentLayout {
    int32_t firstCode;
    int32_t lastCode;
    int32_t recordSize;
    int32_t packedMax;
    RecordPiece pieces[6];
    int32_t pieceCount;
};

constexpr ComponentLayout kSezGeoLayout{
    1001,
    1010,
    5404,
    5420,
    {{0, 0, 4}, {kElementOutline, 4, 0}, {0, 3024, 24}, {200201, 3048, 0}, {0, 3500, 32}, {0, 3532, 1872}},
    6};
constexpr ComponentLayout kSezArmLayout{
    2001, 2002, 30376, 30392, {{kElementBars, 0, 0}, {0, 29068, 24}, {200204, 29092, 0}, {0, 29544, 832}}, 4};
constexpr ComponentLayout kSezCavLayout{
    3001, 3001, 7816, 7832, {{kElementTendons, 0, 0}, {0, 6092, 24}, {200205, 6116, 0}, {0, 6568, 1248}}, 4};
static_assert(sizeof(SezGeoRecord) == 5404 && sizeof(SezArmRecord) == 30376 && sizeof(SezCavRecord) == 7816);

void PackComponents(const ComponentLayout& layout) {
    void* record = nullptr;
    void* packed = nullptr;
    void* element = nullptr;
    Allocate(record, layout.recordSize);
    Allocate(packed, layout.packedMax);
    if (!record || !packed) return;
    auto* in = static_cast<uint8_t*>(record);
    auto* out = static_cast<uint8_t*>(packed);
    for (int32_t code = layout.firstCode; code <= layout.lastCode; ++code) {
        int32_t size = 0, a = 0, b = 0;
        const uint8_t* data = GetBoxPacket(size, a, code, b);
        if (!data || size <= 0) continue;
        std::memset(in, 0, static_cast<size_t>(layout.recordSize));
        std::memcpy(in, data, static_cast<size_t>(std::min(size, layout.recordSize)));
        int32_t used = 0;
        for (int32_t p = 0; p < layout.pieceCount; ++p) {
            const RecordPiece& piece = layout.pieces[p];
            if (piece.elementKind == 0) {
                std::memcpy(out + used, in + piece.offset, static_cast<size_t>(piece.size));
                used += piece.size;
                continue;
            }
            int32_t length = 0;
            ComprimiElem(in + piece.offset, element, length, piece.elementKind);
            if (!element) break;
            std::memcpy(out + used, element, static_cast<size_t>(length));
            used += length;
        }
        PutBoxPacket(out, used, 0, code, b);
    }
    if (element) Deallocate(element);
    Deallocate(record);
    Deallocate(packed);
}

// Expands the packed components of a layout; false at the first packet that does not fit.
bool UnpackComponents(const ComponentLayout& layout) {
    void* record = nullptr;
    void* element = nullptr;
    Allocate(record, layout.recordSize);
    if (!record) return false;
    auto* out = static_cast<uint8_t*>(record);
    bool fits = true;
    for (int32_t code = layout.firstCode; fits && code <= layout.lastCode; ++code) {
        int32_t size = 0, a = 0, b = 0;
        const uint8_t* data = GetBoxPacket(size, a, code, b);
        if (!data || size <= 0) continue;
        std::memset(out, 0, static_cast<size_t>(layout.recordSize));
        int32_t at = 0;
        for (int32_t p = 0; fits && p < layout.pieceCount; ++p) {
            const RecordPiece& piece = layout.pieces[p];
            if (piece.elementKind == 0) {
                fits = size - at >= piece.size;
                if (fits) std::memcpy(out + piece.offset, data + at, static_cast<size_t>(piece.size));
                at += piece.size;
                continue;
            }
            int32_t consumed = 0;
            fits = EspandiElem(element, data + at, consumed, piece.elementKind, size - at);
            if (fits)
                std::memcpy(out + piece.offset, element, static_cast<size_t>(ElementSize(piece.elementKind)));
            at += consumed;
        }
        if (fits) PutBoxPacket(out, layout.recordSize, 0, code, b);
    }
    if (element) Deallocate(element);
    Deallocate(record);
    return fits;
}

// --- packed action tables ---

struct ActionTable {
    int32_t code;
    int32_t fixedBytes; // the row's values before its label
};
constexpr ActionTable kActionTables[] = {{4004, 8}, {4011, 24}, {4012, 24}};

void PackActions(const ActionTable& table) {
    int32_t size = 0, rows = 0, b = 0;
    const uint8_t* data = GetBoxPacket(size, rows, table.code, b);
    if (!data || size <= 0) return;
    const int32_t rowBytes = table.fixedBytes + kLabelBytes;
    rows = std::clamp(rows, 0, size / rowBytes);
    void* block = nullptr;
    Allocate(block, rows * (rowBytes + 4));
    if (!block) return;
    auto* out = static_cast<uint8_t*>(block);
    int32_t used = 0;
    for (int32_t r = 0; r < rows; ++r) {
        const uint8_t* row = data + int64_t{r} * rowBytes;
        char16_t label[kLabelBytes / 2] = {};
        std::memcpy(label, row + table.fixedBytes, kLabelBytes);
        // A label that fills its field packs whole; the reader keeps what fits with a terminator.
        const int32_t units = UnitsBefore(label, kLabelBytes / 2);
        std::memcpy(out + used, row, static_cast<size_t>(table.fixedBytes));
        std::memcpy(out + used + table.fixedBytes, &units, 4);
        std::memcpy(out + used + table.fixedBytes + 4, label, static_cast<size_t>(2 * units));
        used += table.fixedBytes + 4 + 2 * units;
    }
    PutBoxPacket(out, used, rows, table.code, 0);
    Deallocate(block);
}

bool UnpackActions(const ActionTable& table) {
    int32_t size = 0, rows = 0, b = 0;
    const uint8_t* data = GetBoxPacket(size, rows, table.code, b);
    if (!data || size <= 0) return true;
    const int32_t rowBytes = table.fixedBytes + kLabelBytes;
    // Every packed row holds at least its values and its label length; the expanded rows must fit
    // one block.
    if (rows < 0 || int64_t{rows} * (table.fixedBytes + 4) > size || int64_t{rows} * rowBytes > INT32_MAX)
        return false;
    void* block = nullptr;
    Allocate(block, rows * rowBytes);
    if (!block) return false;
    auto* out = static_cast<uint8_t*>(block);
    int64_t at = 0;
    bool fits = true;
    for (int32_t r = 0; fits && r < rows; ++r) {
        uint8_t* row = out + int64_t{r} * rowBytes;
        int32_t units = 0;
        fits = at + table.fixedBytes + 4 <= size;
        if (!fits) break;
        std::memcpy(row, data + at, static_cast<size_t>(table.fixedBytes));
        std::memcpy(&units, data + at + table.fixedBytes, 4);
        at += table.fixedBytes + 4;
        fits = units >= 0 && at + int64_t{units} * 2 <= size;
        if (!fits) break;
        // A longer label is kept to its first whole characters, never half of a pair.
        std::u16string label(static_cast<size_t>(units), u'\0');
        std::memcpy(label.data(), data + at, 2 * label.size());
        std::memcpy(row + table.fixedBytes, label.data(),
                    2 * platform::WholeCharsPrefix(label, kLabelKeptUnits));
        at += int64_t{units} * 2;
    }
    if (fits) PutBoxPacket(out, rows * rowBytes, rows, table.code, b);
    Deallocate(block);
    return fits;
}

// --- writing without ending the program ---

// While a document is written, a failing write or truncation is recorded instead of ending the
// program: the save is then reported as failed and the project stays open. Every other report goes
// on to the handler that was installed.
bool g_writeFailed = false;
platform::FatalErrorHandler g_outerHandler = nullptr;

void RecordWriteFailure(std::string_view routine) {
    if (routine == "WriteFile" || routine == "TruncateFile") {
        g_writeFailed = true;
        return;
    }
    g_outerHandler(routine);
}

class WriteFailureTrap {
  public:
    WriteFailureTrap() {
        g_writeFailed = false;
        g_outerHandler = platform::SetFatalErrorHandler(RecordWriteFailure);
    }
    ~WriteFailureTrap() { platform::SetFatalErrorHandler(g_outerHandler); }
    WriteFailureTrap(const WriteFailureTrap&) = delete;
    WriteFailureTrap& operator=(const WriteFailureTrap&) = delete;
    bool failed() const { return g_writeFailed; }
};

// --- reading ---

// Everything a load may change, to put back when the file is refused.
struct ProjectSnapshot {
    RecordDOC doc;
    RecordGV gv;
    BoxPacketStore store;

    // Takes the project's blocks and store aside, leaving an empty store to read into.
    void Take() {
        doc = DOC();
        gv = GV();
        store = DocumentStore();
        DocumentStore() = BoxPacketStore{};
        BoxPacketCreate(DocumentStore());
    }
    // The project taken aside comes back; what was read into the store goes.
    void PutBack() {
        BoxPacketFree(DocumentStore());
        DOC() = doc;
        GV() = gv;
        DocumentStore() = store;
        store = {};
    }
    // What was read stays; the store taken aside goes.
    void Drop() {
        BoxPacketFree(store);
        store = {};
    }
};

void Refuse() {
    MessageBoxFileName(g_path, 18511);
}

bool ReadWholeBody(const EngineFile& file) {
    int32_t fileSize = 0;
    GetFileSize(file, fileSize);
    DocGlobalBlock block{};
    int32_t titleBytes = 0;
    if (!TryReadFile(file, kFileHeaderSize + 1, &block, sizeof block) ||
        !TryReadFile(file, 0, &titleBytes, 4) || titleBytes < 0) {
        Refuse();
        return false;
    }
    const int32_t at = FilePosition(file);
    if (at < 1 || int64_t{at} + titleBytes > int64_t{fileSize} + 1) {
        Refuse();
        return false;
    }
    // A longer title than the field holds (never written here) keeps its first 127 units.
    char16_t title[kTitleUnits] = {};
    const int32_t kept = std::min(titleBytes, 2 * kTitleKeptUnits);
    PrintFontRecord font{};
    if (!TryReadFile(file, at, title, kept) || !SetFilePosition(file, at + titleBytes) ||
        !TryReadFile(file, 0, &font, sizeof font)) {
        Refuse();
        return false;
    }
    // The cut keeps whole characters: a first half whose second was left out goes too.
    if (kept < titleBytes && platform::IsHighSurrogate(title[kTitleKeptUnits - 1]))
        title[kTitleKeptUnits - 1] = 0;
    if (!ReadUnitRecords(file, g_path) || !ReadBoxPackets(file, g_path)) return false;
    RecordDOC& doc = DOC();
    ExchangeBlock(doc, block, false);
    std::memset(doc.documentName, 0, sizeof doc.documentName);
    std::memcpy(doc.documentName, title, static_cast<size_t>(kept / 2) * 2);
    std::memcpy(&GV().printFont, &font, sizeof font);
    return true;
}

// A checked document file of this or an older format, read whole or refused with its message.
bool ReadDocument(const EngineFile& file) {
    FileHeader24 header{};
    if (!TryReadFile(file, 1, &header, kFileHeaderSize)) {
        Refuse();
        return false;
    }
    if (header.format != kDocumentFormat && !IsOlderDocumentFormat(header.format)) {
        // A newer format comes from a later program, any other from no program that this one
        // can read: refused, not half read.
        MessageBoxFileName(g_path, header.format > kDocumentFormat ? 18514 : 18512);
        return false;
    }
    return header.format == kDocumentFormat ? ReadDOCBody(file) : LoadDOCOldVersion(file, header.format);
}

// The blocks of a new project: the document's defaults, and the language files in use unless
// the report texts are being collected.
void InitNewProjectBlocks() {
    InitDOCData();
    if (GV().languageMode != -1) GV().languageMode = 1;
}

} // namespace

namespace {
OpenedProjectCheck g_openedCheck = nullptr;
} // namespace

void ExchangeDOCBlock(RecordDOC& doc, DocGlobalBlock& block, bool toBlock) {
    ExchangeBlock(doc, block, toBlock);
}

void SetOpenedProjectCheck(OpenedProjectCheck check) {
    g_openedCheck = check;
}

void RunOpenedProjectCheck(uint32_t sectionsWithoutThermal) {
    if (g_openedCheck) g_openedCheck(sectionsWithoutThermal);
}

int32_t DocFileKind() {
    return g_kind;
}

void NewDOC() {
    BoxPacketFree(DocumentStore()); // a project still open is released, never leaked
    BoxPacketCreate(DocumentStore());
    FreeLanguageTable();
    InitNewProjectBlocks();
}

void CloseDOC() {
    BoxPacketFree(DocumentStore());
    FreeLanguageTable();
}

void CheckDOCFile(const EngineFile& file, const char* path, const int32_t& mode, int32_t& refused) {
    // Mode 0 marks a file that does not exist yet (the shell could not open it): it has no handle.
    if (mode == 0) {
        refused = 0;
        std::memset(g_path, 0, sizeof g_path);
        if (path) std::memcpy(g_path, path, strnlen(path, kPathBytes - 1));
        g_kind = kDocNewFile;
        return;
    }
    if (file == 0) {
        refused = 1;
        return;
    }
    refused = 0;
    std::memset(g_path, 0, sizeof g_path);
    if (path) std::memcpy(g_path, path, strnlen(path, kPathBytes - 1));
    int32_t size = 0;
    GetFileSize(file, size);
    FileHeader24 read{};
    if (size >= kFileHeaderSize && !TryReadFile(file, 1, &read, kFileHeaderSize)) read = {};
    FileHeader24 expected{};
    DOCFileHeader(expected);
    const auto startsWith = [&read](const char* marker) {
        return std::memcmp(&read, marker, kFdsMarkerBytes) == 0;
    };
    int32_t headerRefused = 0;
    switch (mode) {
    case 1:
        if (startsWith(kFdsMarker)) {
            g_kind = kDocFdsText;
            break;
        }
        CheckFileHeader(read, expected, g_path, size, 1, headerRefused);
        if (headerRefused == 0) CheckDOCVersion(read, expected, g_path, 1, headerRefused);
        g_kind = headerRefused == 0 ? kDocBinary : kDocRefused;
        break;
    case 2:
        CheckFileHeader(read, expected, g_path, size, 2, headerRefused);
        g_kind = headerRefused == 0 ? kDocBinary : kDocRefused;
        break;
    case 3: {
        if (startsWith(kFdsMarker) || startsWith(kFdsMarkerAlt)) {
            g_kind = kDocFdsText;
            break;
        }
        FileHeader24 fds = expected;
        std::memcpy(&fds, kFdsMarker, kFdsMarkerBytes);
        CheckFileHeader(read, fds, g_path, size, 2, headerRefused);
        g_kind = kDocRefused;
        break;
    }
    default:
        g_kind = kDocRefused;
        break;
    }
    const bool accepted = (mode == 1 && (g_kind == kDocBinary || g_kind == kDocFdsText)) ||
                          (mode == 2 && g_kind == kDocBinary) || (mode == 3 && g_kind == kDocFdsText);
    refused = accepted ? 0 : 1;
}

void LoadDOC(const EngineFile& file, int32_t& status) {
    status = 0;
    if (g_kind != kDocBinary && g_kind != kDocFdsText) {
        Fatal("LoadDOC");
        return;
    }
    // The file is read into a new project; the open one comes back whole, with its units and
    // language, when the file is refused or its reading finds errors: a file is never half open.
    static ProjectSnapshot before;
    before.Take();
    InitNewProjectBlocks();
    const bool read = g_kind == kDocFdsText ? ReadFsDocument(file, g_path) : ReadDocument(file);
    if (!read) {
        before.PutBack();
        status = 1;
        return;
    }
    before.Drop();
    RecordDOC& doc = DOC();
    doc.analysisBits = 0;
    if (g_kind == kDocFdsText) {
        // The new project has no document file yet: it is to be saved under a name of its own. Its
        // print language may come from PXR's own block of the text.
        LoadLanguage(doc.printLanguage);
        doc.savedFlag = 0;
    } else {
        doc.savedFlag = 1;
    }
    UpdateFckSez();
    RunOpenedProjectCheck(g_kind == kDocFdsText ? FdsSectionsWithoutThermalBlock() : 0);
}

bool ReadDOCBody(const EngineFile& file, bool (*convert)(int32_t format), int32_t format) {
    // The packets are read into an empty store; the project's own store, document block and
    // program block come back whole when the file is refused.
    static ProjectSnapshot snapshot;
    snapshot.Take();
    bool read = ReadWholeBody(file);
    if (read && convert) {
        read = convert(format);
        if (!read) Refuse();
    }
    if (read) {
        SetDOCFixedOptions();
        read = UnpackDOCPackets();
        if (!read) Refuse();
    }
    if (!read) {
        snapshot.PutBack();
    } else {
        snapshot.Drop();
        LoadLanguage(DOC().printLanguage);
    }
    return read;
}

void WriteDOCBody(const EngineFile& file) {
    RecordDOC& doc = DOC();
    uint8_t start[kFileHeaderSize + sizeof(DocGlobalBlock)] = {};
    DocGlobalBlock block{};
    ExchangeBlock(doc, block, true);
    std::memcpy(start, &doc.documentHeader, kFileHeaderSize);
    std::memcpy(start + kFileHeaderSize, &block, sizeof block);
    WriteFile(file, 1, start, sizeof start);
    // The title field always ends with a zero: at most 127 units are written.
    const int32_t titleBytes = 2 * UnitsBefore(doc.documentName, kTitleKeptUnits);
    WriteFile(file, 0, &titleBytes, 4);
    WriteFile(file, 0, doc.documentName, titleBytes);
    WriteFile(file, 0, &GV().printFont, sizeof GV().printFont);
    WriteUnitRecords(file);
    WriteBoxPackets(file);
}

bool AccessDOCBody(const EngineFile& file, const int32_t& mode) {
    if (mode == 1) return ReadDOCBody(file);
    if (mode == 2) WriteDOCBody(file);
    return true;
}

void SaveDOC(const EngineFile& file, int32_t& status) {
    status = 0;
    if (g_kind != kDocNewFile && g_kind != kDocBinary) {
        Fatal("SaveDOC");
        return;
    }
    PackDOCPackets();
    bool failed = false;
    {
        WriteFailureTrap trap;
        WriteDOCBody(file);
        TruncateFile(file, 0);
        failed = trap.failed();
    }
    UnpackDOCPackets();
    if (failed) {
        MessageBoxFileName(g_path, kTextWriteFailed);
        status = 1;
        return;
    }
    DOC().savedFlag = 1;
    LanguageResource(0, nullptr, 0, 3);
}

void SetDOCFixedOptions() {
    RecordDOC& doc = DOC();
    doc.concreteLaw = 104;
    doc.structuralSteelLaw = 203;
    doc.reinforcingSteelLaw = 403;
    doc.tendonLaw = 504;
    doc.referenceStandard = 1;
}

void PackSezGeoPackets() {
    PackComponents(kSezGeoLayout);
}
void PackSezArmPackets() {
    PackComponents(kSezArmLayout);
}
void PackSezCavPackets() {
    PackComponents(kSezCavLayout);
}
void PackActionPackets() {
    for (const ActionTable& table : kActionTables)
        PackActions(table);
}

bool UnpackSezGeoPackets() {
    return UnpackComponents(kSezGeoLayout);
}
bool UnpackSezArmPackets() {
    return UnpackComponents(kSezArmLayout);
}
bool UnpackSezCavPackets() {
    return UnpackComponents(kSezCavLayout);
}
bool UnpackActionPackets() {
    for (const ActionTable& table : kActionTables)
        if (!UnpackActions(table)) return false;
    return true;
}

void PackDOCPackets() {
    PackSezGeoPackets();
    PackSezArmPackets();
    PackSezCavPackets();
    PackActionPackets();
}

bool UnpackDOCPackets() {
    return UnpackSezGeoPackets() && UnpackSezArmPackets() && UnpackSezCavPackets() && UnpackActionPackets();
}

bool KeepDocumentBackup(const char* path) {
    if (!path || path[0] == '\0') return false;
    // A second name of the file, not a move: the document keeps its name and its bytes all along.
    // Where the folder has no links the backup is a copy, staged beside it as the save's new file.
    return platform::KeepBackupOf(path, std::string(path) + kBackupSuffix);
}

void RemoveDocumentSaveLeftovers(const char* path) {
    if (!path || path[0] == '\0') return;
    platform::RemoveStaleStagedFiles(path);
    platform::RemoveStaleStagedFiles(std::string(path) + kBackupSuffix);
}
