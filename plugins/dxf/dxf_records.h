// The records of the DXF document that keep group codes: the group code itself with the pair
// reader and writer, header variables, classes, symbol tables and their entries, and the
// builders of the entries an export makes from exchange styles and layers.
#pragma once

#include <cstddef>
#include <cstdint>

#include "plugins/dxf/cad_string.h"
#include "plugins/dxf/growable_array.h"

class CCIF_TextFile;
class CCIF_Layer;
class CCIF_Style;

class CDXF_GroupCode {
  public:
    CDXF_GroupCode(int32_t code, const char* value, int32_t sourceRow = 0);
    // Group codes come and go by the million in one run: they are carved from shared blocks
    // instead of one heap block each (the blocks are freed when the last group code is).
    static void* operator new(size_t size);
    static void operator delete(void* item, size_t size) noexcept;
    // Writes the code row ("%d") and the value row; nothing when the file is open for reading.
    void Write(CCIF_TextFile& writer) const;

    int32_t code = 0;
    int32_t sourceRow = 0; // rows consumed before the pair was read; 0 for made ones
    CCADString value;
};

using GroupCodeList = GrowableArray<CDXF_GroupCode*>;

// Appending made group codes; values are texts, integers "%d", handles "%X", reals FormatReal.
CDXF_GroupCode* AddGroupCode(GroupCodeList& list, int32_t code, const char* value);
CDXF_GroupCode* AddGroupCodeInt(GroupCodeList& list, int32_t code, int32_t value);
CDXF_GroupCode* AddGroupCodeHandle(GroupCodeList& list, int32_t code, int32_t handle);
CDXF_GroupCode* AddGroupCodeReal(GroupCodeList& list, int32_t code, double value);
// Appends a copy of the current pair of the reader.
CDXF_GroupCode* AddCurrentPair(GroupCodeList& list);
// Deletes every group code of the list and frees its buffer.
void DeleteGroupCodes(GroupCodeList& list);
void WriteGroupCodes(const GroupCodeList& list, CCIF_TextFile& writer);
// Writes one pair.
void WritePair(CCIF_TextFile& writer, int32_t code, const char* value);

// Reads the next pair into the current pair of the run state: 1 when one was read, 0 at the end
// of the input (the current code is then the code row read last, or 999) or when the reader is
// not open for reading. Pairs with code 999 (comments) are skipped. A code row that is not an
// integer (blanks around it allowed) ends the input and marks the reader malformed.
int32_t ReadGroupPair(CCIF_TextFile& reader);
// ReadGroupPair leaving the current pair's code and value as they were: code and value receive
// the pair, value pointing into the reader's rows (valid until the reader's next row; null when
// no pair was read).
int32_t ReadGroupRows(CCIF_TextFile& reader, int32_t& code, const char*& value);
// The same, with the length of the value (as strlen counts it) in valueLength.
int32_t ReadGroupRows(CCIF_TextFile& reader, int32_t& code, const char*& value, int32_t& valueLength);

// The n-th group code (from 0) with the given code among the items from index start on.
CDXF_GroupCode* FindGroupCode(const GroupCodeList& list, int32_t code, int32_t n, int32_t start);

class CDXF_HEADER_Variable {
  public:
    explicit CDXF_HEADER_Variable(const char* name);
    CDXF_HEADER_Variable(const CDXF_HEADER_Variable&) = delete;
    CDXF_HEADER_Variable& operator=(const CDXF_HEADER_Variable&) = delete;
    ~CDXF_HEADER_Variable();

    CCADString name;
    GroupCodeList codes;
};

class CDXF_HEADER_SECTION {
  public:
    CDXF_HEADER_SECTION() = default;
    CDXF_HEADER_SECTION(const CDXF_HEADER_SECTION&) = delete;
    CDXF_HEADER_SECTION& operator=(const CDXF_HEADER_SECTION&) = delete;
    ~CDXF_HEADER_SECTION();

    // The first variable named exactly name (case matters), or null.
    CDXF_HEADER_Variable* FindVariable(const char* name) const;
    // 1 and the value of the variable's first group code with that code; 0 when missing.
    int32_t GetValue(CCADString& out, const char* name, int32_t code) const;
    // Finds or appends the variable and gives it codes (taken over; codes is left empty).
    void SetVariable(const char* name, GroupCodeList& codes);
    CDXF_HEADER_Variable* AddVariable(const char* name);
    void Write(CCIF_TextFile& writer) const;

    GrowableArray<CDXF_HEADER_Variable*> variables;
};

class CDXF_CLASS {
  public:
    CDXF_CLASS() = default;
    CDXF_CLASS(const CDXF_CLASS&) = delete;
    CDXF_CLASS& operator=(const CDXF_CLASS&) = delete;
    ~CDXF_CLASS();

    void Make(const char* name, const char* className);

    GroupCodeList codes;
};

enum DxfTableKind : int32_t {
    kTableDimStyle = 0,
    kTableLinetype,
    kTableLayer,
    kTableStyle,
    kTableView,
    kTableUcs,
    kTableAppId,
    kTableBlockRecord,
    kTableVport,
    kTableKindCount
};
// The DXF table name of a kind (also the record name of its entries); null outside 0-8.
const char* DxfTableName(int32_t kind);
// The kind of a DXF table name, or -1.
int32_t DxfTableKindOf(const char* name);

#pragma pack(push, 1)
// The key of an LTYPE entry: the values of an exchange LINE style.
struct LineStyleRecord {
    int32_t ty, md, lc, lj, hb;
    double sp, patternLength;
    int32_t p1, p2, p3, p4;
};
// The most characters of a face name the program holds (a font name of its text styles), and the
// bytes they take in the plug-in's texts, each an escape ("\U+XXXX") at worst.
inline constexpr int32_t kFaceCharacters = 64;
inline constexpr int32_t kFaceBytes = kFaceCharacters * 7;
// The key of a STYLE entry: the values of an exchange TEXT style.
struct TextStyleRecord {
    int32_t ty, md, fs;
    double hc;
    int32_t bc, dc, pb, ph;
    char nf[kFaceBytes + 1];
};
#pragma pack(pop)
static_assert(sizeof(LineStyleRecord) == 52);
static_assert(offsetof(LineStyleRecord, sp) == 20 && offsetof(LineStyleRecord, p1) == 36);
static_assert(sizeof(TextStyleRecord) == 36 + kFaceBytes + 1);
static_assert(offsetof(TextStyleRecord, hc) == 12 && offsetof(TextStyleRecord, nf) == 36);

// The records from a style's keys (the first occurrence of each; a missing key is 0).
LineStyleRecord MakeLineStyleRecord(const CCIF_Style& style);
TextStyleRecord MakeTextStyleRecord(const CCIF_Style& style);

class CDXF_TableEntry {
  public:
    CDXF_TableEntry() = default;
    CDXF_TableEntry(const CDXF_TableEntry&) = delete;
    CDXF_TableEntry& operator=(const CDXF_TableEntry&) = delete;
    ~CDXF_TableEntry();

    void MakeLinetype(const LineStyleRecord& record, const char* name);
    void MakeTextStyle(const TextStyleRecord& record, const char* name);
    void MakeLayer(CCIF_Layer& layer);
    void MakeBlockRecord(const char* name);
    // The template's DIMSTYLE STANDARD (text style styleHandle) and APPID ACAD (dxf_template.cpp).
    void MakeDimStyle(int32_t styleHandle);
    void MakeAppId();
    // Keeps a copy of what the entry was built from.
    void SetSourceRecord(const void* bytes, int32_t length);

    GroupCodeList codes;
    CCADString name;
    int32_t handle = 0;
    unsigned char* sourceRecord = nullptr;
    int32_t sourceLength = 0;
};

using TableEntryList = GrowableArray<CDXF_TableEntry*>;

class CDXF_TABLE {
  public:
    explicit CDXF_TABLE(int32_t kind = 0) : kind(kind) {}
    CDXF_TABLE(const CDXF_TABLE&) = delete;
    CDXF_TABLE& operator=(const CDXF_TABLE&) = delete;
    ~CDXF_TABLE();

    void MakeHead();
    // Reads the table body with its (2, name) pair current; 1 on success (ENDTAB current), 0
    // when the input ends first.
    int32_t Read(CCIF_TextFile& reader);
    void Write(CCIF_TextFile& writer);
    CDXF_TableEntry* AddEntry();
    CDXF_TableEntry* FindOrAddLinetype(const CCIF_Style& lineStyle);
    CDXF_TableEntry* FindOrAddTextStyle(const CCIF_Style& textStyle);

    int32_t kind = 0;
    GroupCodeList ownCodes;
    TableEntryList entries;
};

using TableList = GrowableArray<CDXF_TABLE*>;

// The index of the first table of that kind; a missing one is appended with its head.
int32_t FindOrAddTable(TableList& tables, int32_t kind);
// The index of the first entry whose source record equals bytes (the whole record: the same
// length and the same bytes); -1 when none.
int32_t FindEntryByRecord(const TableEntryList& entries, const void* bytes, int32_t length);
// The first entry of the first LAYER table named name ignoring case (the first entry when name
// is null); null when there is none.
CDXF_TableEntry* FindLayerEntry(const TableList& tables, const char* name);
// Deletes every table of the list and frees its buffer.
void DeleteTables(TableList& tables);
