// DXF group codes, header variables, classes, symbol tables and their entries.
#include "plugins/dxf/dxf_records.h"

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <type_traits>
#include <vector>

#include "plugins/dxf/aci_palette.h"
#include "plugins/dxf/ansi_case.h"
#include "plugins/dxf/exchange_model.h"
#include "plugins/dxf/number_text.h"
#include "plugins/dxf/run_state.h"
#include "plugins/dxf/text_escapes.h"
#include "plugins/dxf/text_file.h"

namespace {

constexpr const char* kTableNames[kTableKindCount] = {"DIMSTYLE", "LTYPE", "LAYER",        "STYLE", "VIEW",
                                                      "UCS",      "APPID", "BLOCK_RECORD", "VPORT"};

// The group codes whose values are reals a conversion may take: coordinates, distances, scales,
// angles. (The reals of extended data, 1010 to 1059, belong to other programs and are never read.)
bool RealGroupCode(int32_t code) {
    return (code >= 10 && code <= 59) || (code >= 110 && code <= 149) || (code >= 210 && code <= 239) ||
           (code >= 460 && code <= 469);
}

// The group codes whose values are lengths an import multiplies by its unit: coordinates,
// elevations, thicknesses and sizes.
bool LengthGroupCode(int32_t code) {
    return code >= 10 && code <= 49;
}

// Whether a real's text reads as no finite number ("nan", "inf" or an exponent beyond the
// doubles), or as one that scale takes beyond them. Only a text with a letter or of hundreds of
// digits can, so plain numbers, nearly all of a file, are not read.
bool NonFiniteReal(const char* value, int32_t length, double scale) {
    bool large = length > 300;
    for (int32_t i = 0; i < length && !large; ++i) {
        const char c = static_cast<char>(value[i] | 0x20);
        large = c >= 'a' && c <= 'z';
    }
    if (!large) return false;
    const double real = dxf::TextToReal(value);
    return !std::isfinite(real) || !std::isfinite(real * scale);
}

CCADString HandleText(int32_t handle) {
    CCADString text;
    text.Format("%X", static_cast<unsigned>(handle));
    return text;
}

// A code row holds an integer, with blanks allowed before and after it.
// A code row: an integer between blanks (spaces or tabs), read as TextToInt reads it. False for
// any other row.
bool ReadCodeRow(const char* row, int32_t& code) {
    const char* p = row;
    while (*p == ' ' || *p == '\t')
        ++p;
    const bool negative = *p == '-';
    if (*p == '+' || *p == '-') ++p;
    if (*p < '0' || *p > '9') return false;
    // Clamped instead of overflowing, as TextToInt does.
    constexpr int64_t kLimit = int64_t{INT32_MAX} + 1;
    int64_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + (*p - '0');
        if (value > kLimit) value = kLimit;
    }
    while (*p == ' ' || *p == '\t')
        ++p;
    if (*p != '\0') return false;
    if (negative) value = -value;
    code = static_cast<int32_t>(value > INT32_MAX ? INT32_MAX : value);
    return true;
}

template <typename T> void DeleteAll(GrowableArray<T*>& list) {
    for (T* item : list)
        delete item;
    GrowPointerArray(list, 0);
}

} // namespace

// ---- Group codes ----

namespace {

// The shared blocks group codes are carved from, with the list of the places freed in them. The
// pool is a plain static object: constant-initialised and trivially destructible, so it takes no
// memory of its own (the plug-in is loaded and unloaded many times in one program) and is still
// there for a group code that outlives the plug-in's other statics. Each block begins with a slot
// holding the block made before it.
struct GroupCodePool {
    static constexpr size_t kItemSize = (sizeof(CDXF_GroupCode) + alignof(CDXF_GroupCode) - 1) /
                                        alignof(CDXF_GroupCode) * alignof(CDXF_GroupCode);
    static constexpr size_t kItemsPerBlock = 4096;

    std::mutex mutex;
    char* lastBlock = nullptr;
    void* freeList = nullptr;
    size_t usedInLast = kItemsPerBlock;
    size_t live = 0;

    void* Take() {
        std::lock_guard<std::mutex> lock(mutex);
        void* item = freeList;
        if (item != nullptr) {
            freeList = *static_cast<void**>(item);
        } else {
            if (usedInLast == kItemsPerBlock) {
                auto* block = static_cast<char*>(std::malloc(kItemSize * (kItemsPerBlock + 1)));
                if (block == nullptr) throw std::bad_alloc();
                *reinterpret_cast<char**>(block) = lastBlock;
                lastBlock = block;
                usedInLast = 0;
            }
            item = lastBlock + kItemSize * (1 + usedInLast++);
        }
        ++live;
        return item;
    }

    void Give(void* item) {
        std::lock_guard<std::mutex> lock(mutex);
        *static_cast<void**>(item) = freeList;
        freeList = item;
        if (--live != 0) return;
        // No group code is left: the memory goes back to the system.
        while (lastBlock != nullptr) {
            char* previous = *reinterpret_cast<char**>(lastBlock);
            std::free(lastBlock);
            lastBlock = previous;
        }
        freeList = nullptr;
        usedInLast = kItemsPerBlock;
    }
};
static_assert(std::is_trivially_destructible_v<GroupCodePool>);

constinit GroupCodePool g_pool;

GroupCodePool& Pool() {
    return g_pool;
}

} // namespace

void* CDXF_GroupCode::operator new(size_t size) {
    if (size != sizeof(CDXF_GroupCode)) return ::operator new(size);
    return Pool().Take();
}

void CDXF_GroupCode::operator delete(void* item, size_t size) noexcept {
    if (item == nullptr) return;
    if (size != sizeof(CDXF_GroupCode)) {
        ::operator delete(item);
        return;
    }
    Pool().Give(item);
}

CDXF_GroupCode::CDXF_GroupCode(int32_t groupCode, const char* text, int32_t row)
    : code(groupCode), sourceRow(row), value(text) {}

void CDXF_GroupCode::Write(CCIF_TextFile& writer) const {
    WritePair(writer, code, value.Text());
}

void WritePair(CCIF_TextFile& writer, int32_t code, const char* value) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", code);
    writer.WriteLine(text);
    writer.WriteLine(value);
}

CDXF_GroupCode* AddGroupCode(GroupCodeList& list, int32_t code, const char* value) {
    auto* item = new CDXF_GroupCode(code, value);
    try {
        PointerArrayAdd(list, item);
    } catch (...) {
        delete item;
        throw;
    }
    return item;
}

CDXF_GroupCode* AddGroupCodeInt(GroupCodeList& list, int32_t code, int32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return AddGroupCode(list, code, text);
}

CDXF_GroupCode* AddGroupCodeHandle(GroupCodeList& list, int32_t code, int32_t handle) {
    return AddGroupCode(list, code, HandleText(handle).Text());
}

CDXF_GroupCode* AddGroupCodeReal(GroupCodeList& list, int32_t code, double value) {
    return AddGroupCode(list, code, FormatReal(value).Text());
}

CDXF_GroupCode* AddCurrentPair(GroupCodeList& list) {
    const CurrentGroupPair& pair = runState.currentPair;
    CDXF_GroupCode* item = AddGroupCode(list, pair.code, pair.value.Text());
    item->sourceRow = pair.sourceRow;
    return item;
}

void DeleteGroupCodes(GroupCodeList& list) {
    DeleteAll(list);
}

void WriteGroupCodes(const GroupCodeList& list, CCIF_TextFile& writer) {
    for (const CDXF_GroupCode* item : list)
        item->Write(writer);
}

int32_t ReadGroupRows(CCIF_TextFile& reader, int32_t& code, const char*& value) {
    int32_t valueLength = 0;
    return ReadGroupRows(reader, code, value, valueLength);
}

int32_t ReadGroupRows(CCIF_TextFile& reader, int32_t& code, const char*& value, int32_t& valueLength) {
    value = nullptr;
    if (!reader.IsReading()) return 0;
    CurrentGroupPair& pair = runState.currentPair;
    code = 999;
    for (;;) {
        pair.sourceRow = runState.rowCounter;
        const char* codeRow = reader.NextRow();
        if (codeRow == nullptr) {
            runState.inputEnded = true;
            return 0;
        }
        if (!ReadCodeRow(codeRow, code)) {
            // The rows are damaged (one lost or added, or not a DXF text at all): the input
            // ends here and the file is refused.
            code = 999;
            reader.MarkMalformed();
            return 0;
        }
        value = reader.NextRow(valueLength);
        if (value == nullptr) {
            // A code row without its value row: the file ends inside that pair.
            runState.inputEnded = true;
            ++runState.rowCounter;
            return 0;
        }
        runState.rowCounter += 2;
        if (RealGroupCode(code) &&
            NonFiniteReal(value, valueLength, LengthGroupCode(code) ? runState.unitScale : 1.0)) {
            // A position, size or angle that is no number has no place in a drawing, nor has a
            // length that the import's unit takes beyond the largest number: the file is refused
            // at the row of that value, before the value can reach anything.
            NoteRefusal(runState.rowCounter, kRefusalNumber);
            reader.MarkMalformed();
            value = nullptr;
            return 0;
        }
        if (code != 999) return 1;
        value = nullptr; // a comment's row may not outlive the next row read
    }
}

int32_t ReadGroupPair(CCIF_TextFile& reader) {
    CurrentGroupPair& pair = runState.currentPair;
    const char* value = nullptr;
    int32_t length = 0;
    const int32_t read = ReadGroupRows(reader, pair.code, value, length);
    if (value != nullptr) pair.value.AssignBytes(value, length);
    return read;
}

CDXF_GroupCode* FindGroupCode(const GroupCodeList& list, int32_t code, int32_t n, int32_t start) {
    if (start < 0) start = 0;
    for (int32_t i = start; i < list.count; ++i) {
        if (list[i]->code == code && n-- == 0) return list[i];
    }
    return nullptr;
}

// ---- Header ----

CDXF_HEADER_Variable::CDXF_HEADER_Variable(const char* variableName) : name(variableName) {}

CDXF_HEADER_Variable::~CDXF_HEADER_Variable() {
    DeleteGroupCodes(codes);
}

CDXF_HEADER_SECTION::~CDXF_HEADER_SECTION() {
    DeleteAll(variables);
}

CDXF_HEADER_Variable* CDXF_HEADER_SECTION::FindVariable(const char* name) const {
    for (CDXF_HEADER_Variable* variable : variables)
        if (variable->name == name) return variable;
    return nullptr;
}

int32_t CDXF_HEADER_SECTION::GetValue(CCADString& out, const char* name, int32_t code) const {
    CDXF_HEADER_Variable* variable = FindVariable(name);
    if (variable == nullptr) return 0;
    CDXF_GroupCode* item = FindGroupCode(variable->codes, code, 0, 0);
    if (item == nullptr) return 0;
    out.Assign(item->value);
    return 1;
}

CDXF_HEADER_Variable* CDXF_HEADER_SECTION::AddVariable(const char* name) {
    auto* variable = new CDXF_HEADER_Variable(name);
    try {
        PointerArrayAdd(variables, variable);
    } catch (...) {
        delete variable;
        throw;
    }
    return variable;
}

void CDXF_HEADER_SECTION::SetVariable(const char* name, GroupCodeList& codes) {
    CDXF_HEADER_Variable* variable = FindVariable(name);
    if (variable == nullptr) variable = AddVariable(name);
    DeleteGroupCodes(variable->codes);
    variable->codes = codes;
    codes = GroupCodeList{};
}

void CDXF_HEADER_SECTION::Write(CCIF_TextFile& writer) const {
    WritePair(writer, 0, "SECTION");
    WritePair(writer, 2, "HEADER");
    for (const CDXF_HEADER_Variable* variable : variables) {
        WritePair(writer, 9, variable->name.Text());
        WriteGroupCodes(variable->codes, writer);
    }
    WritePair(writer, 0, "ENDSEC");
}

// ---- Classes ----

CDXF_CLASS::~CDXF_CLASS() {
    DeleteGroupCodes(codes);
}

void CDXF_CLASS::Make(const char* name, const char* className) {
    AddGroupCode(codes, 1, name);
    AddGroupCode(codes, 2, className);
    AddGroupCode(codes, 3, "\"AutoCAD\"");
    AddGroupCode(codes, 90, "0");
    AddGroupCode(codes, 280, "0");
    AddGroupCode(codes, 281, "1");
}

// ---- Tables ----

const char* DxfTableName(int32_t kind) {
    return kind >= 0 && kind < kTableKindCount ? kTableNames[kind] : nullptr;
}

int32_t DxfTableKindOf(const char* name) {
    if (name == nullptr) return -1;
    for (int32_t kind = 0; kind < kTableKindCount; ++kind)
        if (std::strcmp(name, kTableNames[kind]) == 0) return kind;
    return -1;
}

CDXF_TABLE::~CDXF_TABLE() {
    DeleteGroupCodes(ownCodes);
    DeleteAll(entries);
}

void CDXF_TABLE::MakeHead() {
    AddGroupCodeHandle(ownCodes, 5, NextHandle());
    AddGroupCode(ownCodes, 100, "AcDbSymbolTable");
    AddGroupCode(ownCodes, 70, "0");
    if (kind == kTableDimStyle) {
        AddGroupCode(ownCodes, 100, "AcDbDimStyleTable");
        AddGroupCode(ownCodes, 71, "0");
    }
}

CDXF_TableEntry* CDXF_TABLE::AddEntry() {
    auto* entry = new CDXF_TableEntry();
    try {
        PointerArrayAdd(entries, entry);
    } catch (...) {
        delete entry;
        throw;
    }
    return entry;
}

int32_t CDXF_TABLE::Read(CCIF_TextFile& reader) {
    const CurrentGroupPair& pair = runState.currentPair;
    for (;;) {
        if (ReadGroupPair(reader) == 0) return 0;
        if (pair.code == 0) break;
        AddCurrentPair(ownCodes);
    }
    while (!(pair.value == "ENDTAB")) {
        CDXF_TableEntry* entry = AddEntry();
        for (;;) {
            if (ReadGroupPair(reader) == 0) return 0;
            if (pair.code == 0) break;
            AddCurrentPair(entry->codes);
            if (pair.code == 2) entry->name.Assign(pair.value);
        }
    }
    return 1;
}

void CDXF_TABLE::Write(CCIF_TextFile& writer) {
    const char* name = DxfTableName(kind);
    WritePair(writer, 0, "TABLE");
    WritePair(writer, 2, name);
    // The head counts the entries as they are now, whatever it was made or read with.
    char count[16];
    std::snprintf(count, sizeof count, "%d", entries.count);
    for (CDXF_GroupCode* item : ownCodes) {
        if (item->code == 70) item->value = CCADString(count);
        item->Write(writer);
    }
    for (const CDXF_TableEntry* entry : entries) {
        WritePair(writer, 0, name);
        WriteGroupCodes(entry->codes, writer);
    }
    WritePair(writer, 0, "ENDTAB");
}

CDXF_TableEntry* CDXF_TABLE::FindOrAddLinetype(const CCIF_Style& lineStyle) {
    LineStyleRecord record = MakeLineStyleRecord(lineStyle);
    int32_t index = FindEntryByRecord(entries, &record, static_cast<int32_t>(sizeof record));
    if (index >= 0) return entries[index];
    CDXF_TableEntry* entry = AddEntry();
    entry->MakeLinetype(record, nullptr);
    return entry;
}

CDXF_TableEntry* CDXF_TABLE::FindOrAddTextStyle(const CCIF_Style& textStyle) {
    TextStyleRecord record = MakeTextStyleRecord(textStyle);
    int32_t index = FindEntryByRecord(entries, &record, static_cast<int32_t>(sizeof record));
    if (index >= 0) return entries[index];
    CDXF_TableEntry* entry = AddEntry();
    entry->MakeTextStyle(record, nullptr);
    return entry;
}

int32_t FindOrAddTable(TableList& tables, int32_t kind) {
    for (int32_t i = 0; i < tables.count; ++i)
        if (tables[i]->kind == kind) return i;
    auto* table = new CDXF_TABLE(kind);
    try {
        table->MakeHead();
        return PointerArrayAdd(tables, table);
    } catch (...) {
        delete table;
        throw;
    }
}

int32_t FindEntryByRecord(const TableEntryList& entries, const void* bytes, int32_t length) {
    if (bytes == nullptr || length <= 0) return -1;
    for (int32_t i = 0; i < entries.count; ++i) {
        const CDXF_TableEntry* entry = entries[i];
        // Whole records only: a stored "AB" is not the record "ABC".
        if (entry->sourceRecord != nullptr && entry->sourceLength == length &&
            std::memcmp(entry->sourceRecord, bytes, static_cast<size_t>(length)) == 0)
            return i;
    }
    return -1;
}

CDXF_TableEntry* FindLayerEntry(const TableList& tables, const char* name) {
    for (const CDXF_TABLE* table : tables) {
        if (table->kind != kTableLayer) continue;
        if (name == nullptr) return table->entries.count > 0 ? table->entries[0] : nullptr;
        int32_t length = static_cast<int32_t>(std::strlen(name));
        for (CDXF_TableEntry* entry : table->entries) {
            if (entry->name.IsEmpty() || entry->name.Length() != length) continue;
            if (AnsiCompareNoCase(entry->name.Text(), name, length) == 0) return entry;
        }
        return nullptr;
    }
    return nullptr;
}

void DeleteTables(TableList& tables) {
    DeleteAll(tables);
}

// ---- Entries ----

LineStyleRecord MakeLineStyleRecord(const CCIF_Style& style) {
    LineStyleRecord record{};
    record.ty = style.GetInt("TY");
    record.md = style.GetInt("MD");
    record.lc = style.GetInt("LC");
    record.lj = style.GetInt("LJ");
    record.hb = style.GetInt("HB");
    record.sp = style.GetReal("sp");
    record.patternLength = style.GetReal("lc");
    record.p1 = style.GetInt("P1");
    record.p2 = style.GetInt("P2");
    record.p3 = style.GetInt("P3");
    record.p4 = style.GetInt("P4");
    return record;
}

TextStyleRecord MakeTextStyleRecord(const CCIF_Style& style) {
    TextStyleRecord record{};
    record.ty = style.GetInt("TY");
    record.md = style.GetInt("MD") & ~0x18;
    record.fs = style.GetInt("FS");
    record.hc = style.GetReal("hc");
    record.bc = style.GetInt("BC");
    record.dc = style.GetInt("DC");
    record.pb = style.GetInt("PB");
    record.ph = style.GetInt("PH");
    const char* face = style.FindValue("NF");
    // Every face the program holds goes out whole, its characters of other scripts as their
    // escapes; a longer one (no file of the program's holds one) leaves the field zero.
    if (face != nullptr && std::strlen(face) <= static_cast<size_t>(kFaceBytes) &&
        CharacterCount(face) <= static_cast<size_t>(kFaceCharacters))
        std::memcpy(record.nf, face, std::strlen(face));
    return record;
}

CDXF_TableEntry::~CDXF_TableEntry() {
    DeleteGroupCodes(codes);
    std::free(sourceRecord);
}

void CDXF_TableEntry::SetSourceRecord(const void* bytes, int32_t length) {
    std::free(sourceRecord);
    sourceRecord = nullptr;
    sourceLength = 0;
    if (bytes == nullptr || length <= 0) return;
    sourceRecord = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(length)));
    if (sourceRecord == nullptr) throw std::bad_alloc();
    std::memcpy(sourceRecord, bytes, static_cast<size_t>(length));
    sourceLength = length;
}

void CDXF_TableEntry::MakeLinetype(const LineStyleRecord& record, const char* givenName) {
    SetSourceRecord(&record, static_cast<int32_t>(sizeof record));
    handle = NextHandle();
    CCADString generated;
    if (givenName == nullptr) generated.Format("SL%u", static_cast<unsigned>(handle));
    name = AnsiUpperText(givenName != nullptr ? givenName : generated.Text());
    AddGroupCodeHandle(codes, 5, handle);
    AddGroupCode(codes, 100, "AcDbSymbolTableRecord");
    AddGroupCode(codes, 100, "AcDbLinetypeTableRecord");
    AddGroupCode(codes, 2, name.Text());
    AddGroupCode(codes, 3, name.Text());
    AddGroupCode(codes, 70, "0");
    AddGroupCode(codes, 72, "65");

    // Elements in 1/200 of the pattern length: dashes positive, gaps negative.
    const double lc = record.patternLength;
    auto element = [&](int32_t p, double sign) {
        AddGroupCodeReal(codes, 49, sign * static_cast<double>(p) * lc / 200.0);
        AddGroupCode(codes, 74, "0");
    };
    switch (record.ty) {
    case 2:
        AddGroupCode(codes, 73, "2");
        AddGroupCodeReal(codes, 40, lc);
        element(record.p1, 1.0);
        element(record.p2, -1.0);
        break;
    case 3:
        AddGroupCode(codes, 73, "4");
        AddGroupCodeReal(codes, 40, lc);
        element(record.p1, 1.0);
        element(record.p2, -1.0);
        element(record.p3, 1.0);
        element(record.p2, -1.0);
        break;
    case 4:
        AddGroupCode(codes, 73, "6");
        AddGroupCodeReal(codes, 40, lc);
        element(record.p1, 1.0);
        element(record.p2, -1.0);
        element(record.p3, 1.0);
        element(record.p2, -1.0);
        element(record.p3, 1.0);
        element(record.p2, -1.0);
        break;
    case 5:
        AddGroupCode(codes, 73, "4");
        AddGroupCodeReal(codes, 40, lc);
        element(record.p1, 1.0);
        element(record.p2, -1.0);
        element(record.p3, 1.0);
        element(record.p4, -1.0);
        break;
    default:
        AddGroupCode(codes, 73, "0");
        AddGroupCodeReal(codes, 40, 0.0);
        break;
    }
}

void CDXF_TableEntry::MakeTextStyle(const TextStyleRecord& record, const char* givenName) {
    SetSourceRecord(&record, static_cast<int32_t>(sizeof record));
    handle = NextHandle();
    CCADString generated;
    if (givenName == nullptr) generated.Format("ST%u", static_cast<unsigned>(handle));
    name = AnsiUpperText(givenName != nullptr ? givenName : generated.Text());
    int32_t generation = ((record.md & 8) != 0 ? 4 : 0) + ((record.md & 16) != 0 ? 2 : 0);
    AddGroupCodeHandle(codes, 5, handle);
    AddGroupCode(codes, 100, "AcDbSymbolTableRecord");
    AddGroupCode(codes, 100, "AcDbTextStyleTableRecord");
    AddGroupCode(codes, 2, name.Text());
    AddGroupCode(codes, 70, "0");
    AddGroupCodeReal(codes, 40, 0.0);
    AddGroupCodeReal(codes, 41, 1.0);
    AddGroupCodeReal(codes, 50, 0.0);
    AddGroupCodeInt(codes, 71, generation);
    AddGroupCodeReal(codes, 42, 2.5);
    if (givenName != nullptr) {
        AddGroupCode(codes, 3, "txt");
        AddGroupCode(codes, 4, "");
    } else {
        AddGroupCode(codes, 3, "");
        AddGroupCode(codes, 4, "");
        AddGroupCode(codes, 1001, "ACAD");
        CCADString face(record.nf, static_cast<int32_t>(strnlen(record.nf, sizeof record.nf)));
        AddGroupCode(codes, 1000, face.Text());
        int32_t flags = 18;
        if ((record.ty & 1) != 0) flags += 33554432;
        if ((record.ty & 2) != 0) flags += 16777216;
        AddGroupCodeInt(codes, 1071, flags);
    }
}

void CDXF_TableEntry::MakeLayer(CCIF_Layer& layer) {
    handle = NextHandle();
    int32_t number = layer.GetInt("HL");
    CCADString text;
    text.Format("%d", number);
    name = text;
    // Exported layers are named by their exchange numbers.
    layer.name = text;
    int32_t colour = NearestAci(layer.GetInt("LC"));
    int32_t bits = layer.GetInt("LF");
    if ((bits & 1) != 0) colour = -colour; // hidden: the layer is off
    int32_t flags = (bits & 2) != 0 ? 4 : 0;
    AddGroupCodeHandle(codes, 5, handle);
    AddGroupCode(codes, 100, "AcDbSymbolTableRecord");
    AddGroupCode(codes, 100, "AcDbLayerTableRecord");
    AddGroupCode(codes, 2, name.Text());
    AddGroupCodeInt(codes, 70, flags);
    AddGroupCodeInt(codes, 62, colour);
    AddGroupCode(codes, 6, "CONTINUOUS");
    AddGroupCode(codes, 390, "0");
}

void CDXF_TableEntry::MakeBlockRecord(const char* blockName) {
    const char* text = blockName != nullptr ? blockName : "";
    SetSourceRecord(text, static_cast<int32_t>(std::strlen(text)));
    handle = NextHandle();
    name = AnsiUpperText(text);
    AddGroupCodeHandle(codes, 5, handle);
    AddGroupCode(codes, 100, "AcDbSymbolTableRecord");
    AddGroupCode(codes, 100, "AcDbBlockTableRecord");
    AddGroupCode(codes, 2, name.Text());
}
