// Reading an FdS exchange text into the project: the line readers, the tables, the blocks and the
// reading log, and the merge command.
#include "analysis/engine/store/fds_import.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "analysis/engine/store/boundary.h"
#include "analysis/engine/store/box_packet_store.h"
#include "analysis/engine/store/command_dispatch.h"
#include "analysis/engine/store/component_records.h"
#include "analysis/engine/store/document_file.h"
#include "analysis/engine/store/error_list.h"
#include "analysis/engine/store/project_record.h"
#include "analysis/engine/store/section_point.h"
#include "analysis/engine/store/section_shapes.h"
#include "analysis/engine/store/texts.h"
#include "analysis/engine/store/units.h"
#include "analysis/engine/store/value_range.h"
#include "analysis/services/engine_callbacks.h"
#include "platform/core/codepage.h"

namespace {

constexpr double kKelvin = 273.15;
// A line with its CR LF fits 512 bytes, so a line holds at most 510 characters.
constexpr int32_t kLineBytes = 512;
// A description, with its terminating zero, fills 64 UTF-16 units.
constexpr int32_t kDescriptionUnits = 64;
constexpr int32_t kTitleKeptUnits = 127;
constexpr int32_t kActionRowBytes = 152;
constexpr int32_t kShearBytes = 296;
constexpr int32_t kMergeCommand = 10231;

constexpr char kEndBlock[] = "\xA7\xA7_End_Block";
constexpr char kTableEnd[] = "[+\xA7]";
constexpr char kHeadValue[] = "[\xA7";
constexpr char kFdsMarker[] = "\xA7\xA7_First_Block__[\xA7";
constexpr int32_t kFdsMarkerBytes = 18;

// Log texts.
constexpr int32_t kLogTitle = 11800;             // "CARICAMENTO DATI DAL FILE DI SCAMBIO"
constexpr int32_t kLogBlock = 18601;             // "(+)  BLOCCO  [§I]"
constexpr int32_t kLogUnknownBlock = 18607;      // "Blocco sconosciuto"
constexpr int32_t kLogDuplicate = 18608;         // "Blocco duplicato"
constexpr int32_t kLogNoLastBlock = 18613;       // "Rigo [§I]: LastBlock non trovato"
constexpr int32_t kLogBadEnd = 18616;            // "Rigo [§I]: EndBlock errato"
constexpr int32_t kLogEarlyEnd = 18617;          // "Rigo [§I]: incontrato la fine del file in anticipo"
constexpr int32_t kLogShortRow = 18618;          // "Rigo [§I]: incontrato fine riga in anticipo"
constexpr int32_t kLogBadList = 18623;           // "Rigo [§I]: riga dei numeri errata"
constexpr int32_t kLogFewValues = 18624;         // "... numero colonne non corrispondenti"
constexpr int32_t kLogManyValues = 18625;        // "... numero colonne oltre i limiti"
constexpr int32_t kLogNoText = 18626;            // "Rigo [§I]: riga di descrizione non trovata"
constexpr int32_t kLogRowNumber = 18628;         // "Rigo [§I]: numero progressivo errato"
constexpr int32_t kLogBadCell = 18629;           // "Rigo [§I]: errore alla colonna [§I]"
constexpr int32_t kLogErrorsFound = 18633;       // "Sono stati riscontrati errori nel file dati"
constexpr int32_t kLogVertices = 18635;          // "... numero vertici non trovato o errato"
constexpr int32_t kLogBars = 18636;              // "... numero armature non trovato o errato"
constexpr int32_t kLogTendons = 18637;           // "... numero cavi non trovato o errato"
constexpr int32_t kLogShape = 18638;             // "... tipo geometria sezione sconosciuto"
constexpr int32_t kLogBarArrangement = 18639;    // "... tipo armature sezione sconosciuto"
constexpr int32_t kLogTendonArrangement = 18640; // "... tipo cavi sezione sconosciuto"
constexpr int32_t kLogBadInteger = 18643;        // "Rigo [§I]: valore intero errato"
constexpr int32_t kLogBadReal = 18644;           // "Rigo [§I]: valore reale errato"
constexpr int32_t kLogBadText = 18645;           // "Rigo [§I]: stringa errata o out of range"
constexpr int32_t kLogBeyondRange = 18646;       // "Rigo [§I]: valore reale oltre i limiti (...)"
constexpr int32_t kLogCellBeyondRange = 18647;   // "Rigo [§I]: colonna [§I], valore reale oltre ..."
constexpr int32_t kLogCellNotANumber = 18648;    // "Rigo [§I]: colonna [§I], valore non numerico ..."
constexpr int32_t kLogEdgeCount = 14793;         // "Il numero degli spigoli di frontiera non corrisponde"

// The blocks: the code (the id of the block's title in the log) and the head text.
enum BlockCode : int32_t {
    kFirstBlock = 18605,
    kTitleBlock = 17511,
    kSettingsBlock = 10035,
    kOptionsBlock = 10036,
    kSectionBlock = 10014,
    kBarBlock = 10015,
    kTendonBlock = 10016,
    kBoundaryBlock = 10034,
    kBoundaryThermalBlock = 10020,
    kSectionThermalBlock = 10019,
    kSectionMaterialBlock = 10082,
    kSectionStaticBlock = 10041,
    kSectionStrainBlock = 10120,
    kBarMaterialBlock = 10086,
    kBarStaticBlock = 10042,
    kBarStrainBlock = 10133,
    kTendonMaterialBlock = 10087,
    kTendonStaticBlock = 10043,
    kAxialBlock = 10151,
    kActionsBlock = 10152,
    kShearBlock = 10161,
    kShearActionsBlock = 10153,
    kLastBlock = 18606,
};

struct BlockKind {
    BlockCode code;
    int32_t headId;
};
constexpr BlockKind kBlocks[] = {
    {kFirstBlock, 18602},
    {kTitleBlock, 11804},
    {kSettingsBlock, 11805},
    {kOptionsBlock, 11861},
    {kSectionBlock, 11815},
    {kBarBlock, 11816},
    {kTendonBlock, 11817},
    {kBoundaryBlock, 11901},
    {kBoundaryThermalBlock, 11907},
    {kSectionThermalBlock, 11911},
    {kSectionMaterialBlock, 11826},
    {kSectionStaticBlock, 11834},
    {kSectionStrainBlock, 11842},
    {kBarMaterialBlock, 11830},
    {kBarStaticBlock, 11838},
    {kBarStrainBlock, 11844},
    {kTendonMaterialBlock, 11832},
    {kTendonStaticBlock, 11840},
    {kAxialBlock, 11890},
    {kActionsBlock, 11892},
    {kShearBlock, 11896},
    {kShearActionsBlock, 11894},
    {kLastBlock, 18603},
};
constexpr int32_t kBlockCount = static_cast<int32_t>(std::size(kBlocks));
// Head() for PXR's own block.
constexpr int32_t kOwnBlock = -2;
// The log's line for PXR's own block.
constexpr char16_t kOwnBlockTitle[] = u"DATI AGGIUNTIVI DI PXR";

// The sections whose block of thermal tables the last text opened gave (bit s-1 for section s).
uint32_t g_thermalBlocks = 0;
// The largest packet PXR's own block may make.
constexpr int32_t kOwnPacketLimit = 1 << 26;

struct Shape {
    int32_t type;
    int32_t nameId;
    int32_t dimensions; // the values of its list line
};
constexpr Shape kShapes[] = {{1001, 18661, 0}, {1002, 18662, 4}, {1003, 18663, 4},  {1004, 18664, 6},
                             {1005, 18665, 6}, {1006, 18666, 6}, {1007, 18667, 10}, {1008, 18668, 4},
                             {1009, 18669, 3}, {1010, 18670, 4}, {1011, 18671, 4},  {1012, 18672, 6},
                             {1013, 18673, 7}, {1014, 18674, 6}};
constexpr int32_t kPolygonShape = 1008;
constexpr int32_t kGenericShape = 1001;

// Thrown by a check that stops the reading (after logging its message, if it has one) and caught
// by ReadFs; it never leaves this file.
struct StopReading {};

// Column types of a table.
constexpr int32_t kColumnRowNumber = 1;
constexpr int32_t kColumnReal = 34;
constexpr int32_t kColumnText = 50;

struct Column {
    int32_t type;
    int32_t bytes;
};

struct Table {
    std::vector<Column> columns;
    std::vector<int32_t> widths;
    std::vector<uint8_t> values; // rows of rowBytes
    int32_t rowBytes = 0;
    int32_t rows = 0;
    bool failed = false; // a row's error was logged
};

// A cell that spells a value no real holds ("nan", "inf", "-Infinity"), case ignored.
bool NotANumberText(std::string text) {
    text.erase(0, text.find_first_not_of(' '));
    text.erase(text.find_last_not_of(' ') + 1);
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) text.erase(0, 1);
    for (char& c : text)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return text == "nan" || text == "inf" || text == "infinity";
}

std::string AnsiText(int32_t id) {
    char16_t text[257] = {};
    GetUCString(id, text, 256);
    return platform::Utf16ToAnsi(text);
}

void DropTrailingBlanks(std::string& text) {
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
}

bool StartsWith(const std::string& text, const char* prefix) {
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// The work record of a component: its packet over a zero-filled record. Returns the packet's
// present flag (attribute B), 0 without a packet.
template <typename Record> int32_t LoadWorkRecord(Record& record, int32_t code) {
    std::memset(&record, 0, sizeof record);
    int32_t size = 0, a = 0, b = 0;
    const uint8_t* data = GetBoxPacket(size, a, code, b);
    if (!data) return 0;
    std::memcpy(&record, data, static_cast<size_t>(std::clamp<int32_t>(size, 0, sizeof record)));
    return b;
}

// One reading of a file.
class Reader {
  public:
    // path: the file's name for the box of a refused open; none for a merge, whose log is followed
    // by the plain box of errors found.
    // quiet: nothing is shown, neither the log nor a box.
    Reader(EngineFile file, const char* path, bool quiet = false)
        : file_(file), path_(path ? path : ""), quiet_(quiet) {
        GetFileSize(file_, size_);
        ErrorListInit(log_);
        for (const BlockKind& block : kBlocks) {
            std::string keyword = AnsiText(block.headId);
            keyword = keyword.substr(0, keyword.find(kHeadValue));
            DropTrailingBlanks(keyword);
            keywords_.push_back(keyword);
        }
        ownKeyword_ = platform::Utf16ToAnsi(kFdsOwnBlockHead);
        ownKeyword_ = ownKeyword_.substr(0, ownKeyword_.find(kHeadValue));
        DropTrailingBlanks(ownKeyword_);
    }
    ~Reader() { ErrorListFree(log_); }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    // True when the reading reached the last block and logged no error.
    bool Read();
    // Errors of any kind logged, the closing comparison of the boundary included.
    int32_t ErrorCount() const { return log_.errorCount; }

  private:
    void ShowRefusedOpen();

    // --- the log ---
    void Plain(int32_t id, int32_t value = 0) { ErrorListAddValues(log_, id, value, 0, kEntryPlain); }
    void Error(int32_t id, int32_t column = 0) { ErrorListAddValues(log_, id, line_, column, kEntryError); }
    [[noreturn]] void Fail(int32_t id, int32_t column = 0) {
        Error(id, column);
        throw StopReading{};
    }
    // A stop whose check has no message of its own: the loop logs "LastBlock non trovato".
    [[noreturn]] static void Stop() { throw StopReading{}; }

    // --- lines ---
    bool RawLine(std::string& text);
    std::string Line();
    // The next line, or false, the line left unread, where it ends a table or a block.
    bool LineBeforeEnd(std::string& text);
    std::string Name();
    int32_t Head();
    void BlockEnd();
    int32_t Int();
    int32_t IntIn(int32_t first, int32_t last);
    int32_t Code(const FdsCodeRange& range);
    double Real();
    std::vector<int32_t> IntList(int32_t count);
    std::vector<double> RealList(int32_t count);
    std::vector<double> RealListOf(const std::string& text, int32_t count);
    void SkipText(int32_t n);
    void Description(char16_t* text);
    void DescriptionOf(const std::string& value, char16_t* text);
    void ReadTable(Table& table);
    void ReadTableWithWidths(Table& table);

    // --- blocks ---
    int32_t Body(BlockCode code);
    void TextBlock(BlockCode code);
    void Settings();
    void Options();
    int32_t Section();
    int32_t Bars();
    void Tendons();
    void Boundary();
    void BoundaryThermal();
    int32_t SectionThermal();
    int32_t SectionMaterial();
    int32_t SectionStatic();
    int32_t SectionStrain();
    int32_t BarMaterial();
    int32_t BarStatic();
    int32_t BarStrain();
    void TendonMaterial();
    void TendonStatic();
    void Actions(int32_t code);
    void Shear();
    void OwnBlock();
    void ApplyOwnLines();
    void CheckOwnPacket(int32_t code, int32_t line);
    void ReadSezGeo(SezGeoElement& element);
    void ReadSezArm(SezArmElement& element);
    void ReadSezCav(SezCavElement& element);
    int32_t SectionWork(int32_t& number, bool resisting);
    void CheckMaterial(int32_t material);

    EngineFile file_;
    std::string path_;
    bool quiet_ = false;
    int32_t size_ = 0;
    int32_t position_ = 1; // 1-based position of the next line
    int32_t line_ = 0;     // lines read so far
    ErrorList log_{};
    std::vector<std::string> keywords_;
    std::string ownKeyword_;
    // The lines of PXR's own block with their line numbers, taken over at the last block.
    std::vector<std::pair<std::string, int32_t>> own_;
    bool seen_[kBlockCount][10] = {};
    // The work records of the component blocks.
    std::unique_ptr<SezGeoRecord> section_ = std::make_unique<SezGeoRecord>();
    std::unique_ptr<SezArmRecord> bars_ = std::make_unique<SezArmRecord>();
    std::unique_ptr<SezCavRecord> tendons_ = std::make_unique<SezCavRecord>();
};

// --- lines ---

bool Reader::RawLine(std::string& text) {
    ++line_;
    const int32_t left = size_ - (position_ - 1);
    if (left <= 1) return false;
    char buffer[kLineBytes];
    const int32_t count = std::min(left, kLineBytes);
    if (!TryReadFile(file_, position_, buffer, count)) return false;
    for (int32_t i = 0; i + 1 < count; ++i) {
        if (buffer[i] == '\r' && buffer[i + 1] == '\n') {
            text.assign(buffer, static_cast<size_t>(i));
            position_ += i + 2;
            return true;
        }
    }
    return false;
}

// The next line, cut at the comment and without trailing blanks.
std::string Reader::Line() {
    std::string text;
    if (!RawLine(text)) Fail(kLogEarlyEnd);
    const size_t comment = text.find("!!!");
    if (comment != std::string::npos) text.resize(comment);
    DropTrailingBlanks(text);
    return text;
}

bool Reader::LineBeforeEnd(std::string& text) {
    const int32_t start = position_;
    text = Line();
    if ((text.size() > 3 && StartsWith(text, kTableEnd)) ||
        (text.size() > 11 && StartsWith(text, kEndBlock))) {
        position_ = start;
        --line_;
        return false;
    }
    return true;
}

// A name line: the line without blanks around it.
std::string Reader::Name() {
    const std::string text = Line();
    const size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first);
}

// The index of the block whose head is the next line that is not blank; -1 for an unknown block.
int32_t Reader::Head() {
    std::string keyword;
    while (keyword.empty()) {
        keyword = Line();
        keyword = keyword.substr(0, keyword.find(kHeadValue));
        DropTrailingBlanks(keyword);
    }
    for (int32_t i = 0; i < kBlockCount; ++i)
        if (keywords_[static_cast<size_t>(i)] == keyword) return i;
    return keyword == ownKeyword_ ? kOwnBlock : -1;
}

void Reader::BlockEnd() {
    const bool endLine = Line() == kEndBlock;
    const bool emptyLine = Line().empty();
    if (!endLine || !emptyLine) Fail(kLogBadEnd);
}

int32_t Reader::Int() {
    const std::string text = Line();
    int32_t value = 0;
    if (StringToInt4(value, text.data(), static_cast<int32_t>(text.size())) != 0) Fail(kLogBadInteger);
    return value;
}

// A code or a number outside its range is refused with its line, like a value that is not a
// number: the program would otherwise draw, report or size things from it.
int32_t Reader::IntIn(int32_t first, int32_t last) {
    const int32_t value = Int();
    if (value < first || value > last) Fail(kLogBadInteger);
    return value;
}

int32_t Reader::Code(const FdsCodeRange& range) {
    const int32_t value = Int();
    if (!range.Carries(value)) Fail(kLogBadInteger);
    return value;
}

double Reader::Real() {
    const std::string text = Line();
    double value = 0.0;
    const int32_t status = StringToReal8(value, text.data(), static_cast<int32_t>(text.size()));
    if (status == kRealBeyondRange) Fail(kLogBeyondRange);
    if (status != 0 && NotANumberText(text)) Fail(kLogCellNotANumber, 1);
    if (status != 0) Fail(kLogBadReal);
    return value;
}

// The pieces of a list line between its commas; an empty line has none.
std::vector<std::string> Pieces(const std::string& text) {
    std::vector<std::string> pieces;
    if (text.empty()) return pieces;
    size_t start = 0;
    for (;;) {
        const size_t comma = text.find(',', start);
        pieces.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) return pieces;
        start = comma + 1;
    }
}

std::vector<int32_t> Reader::IntList(int32_t count) {
    std::vector<int32_t> values;
    for (const std::string& piece : Pieces(Line())) {
        int32_t value = 0;
        if (StringToInt4(value, piece.data(), static_cast<int32_t>(piece.size())) != 0) Fail(kLogBadList);
        values.push_back(value);
    }
    if (values.size() > static_cast<size_t>(count)) Fail(kLogManyValues);
    if (values.size() < static_cast<size_t>(count)) Fail(kLogFewValues);
    return values;
}

std::vector<double> Reader::RealList(int32_t count) {
    return RealListOf(Line(), count);
}

std::vector<double> Reader::RealListOf(const std::string& text, int32_t count) {
    std::vector<double> values;
    for (const std::string& piece : Pieces(text)) {
        double value = 0.0;
        const int32_t status = StringToReal8(value, piece.data(), static_cast<int32_t>(piece.size()));
        // A value that cannot be read is named by its column and reason, as a table row names it.
        const auto column = static_cast<int32_t>(values.size() + 1);
        if (status == kRealBeyondRange) Fail(kLogCellBeyondRange, column);
        if (status != 0) Fail(NotANumberText(piece) ? kLogCellNotANumber : kLogBadCell, column);
        values.push_back(value);
    }
    if (values.size() > static_cast<size_t>(count)) Fail(kLogManyValues);
    if (values.size() < static_cast<size_t>(count)) Fail(kLogFewValues);
    return values;
}

void Reader::SkipText(int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
        std::string text;
        if (!RawLine(text)) {
            Error(kLogEarlyEnd);
            Fail(kLogNoText);
        }
    }
}

// A description value: fewer than 64 characters, trimmed at both ends.
void Reader::Description(char16_t* text) {
    DescriptionOf(Line(), text);
}

void Reader::DescriptionOf(const std::string& value, char16_t* text) {
    if (value.size() >= static_cast<size_t>(kDescriptionUnits)) Fail(kLogBadText);
    std::memset(text, 0, kDescriptionUnits * sizeof(char16_t));
    const std::u16string wide = platform::AnsiToUtf16(value);
    std::copy(wide.begin(), wide.end(), text);
    TrimUCString(text, kDescriptionUnits);
}

// The widths line and the header of a table, then its rows.
void Reader::ReadTableWithWidths(Table& table) {
    table.widths = IntList(static_cast<int32_t>(table.columns.size()));
    for (int32_t width : table.widths)
        if (width < 1) Fail(kLogBadList);
    SkipText(1);
    ReadTable(table);
    // The row's error is the reason: the table's caller would add a wrong one about its rows.
    if (table.failed) Stop();
}

// The rows of a table, up to the line that ends the block (left for the end check). A row error
// logs its message and makes the table yield no rows; the reading goes on.
void Reader::ReadTable(Table& table) {
    table.rowBytes = 0;
    for (const Column& column : table.columns)
        table.rowBytes += column.bytes;
    if (table.widths.empty())
        for (const Column& column : table.columns)
            table.widths.push_back(column.bytes);
    table.values.clear();
    std::vector<uint8_t> row(static_cast<size_t>(table.rowBytes));
    int32_t rows = 0;
    bool failed = false;
    for (std::string text; LineBeforeEnd(text);) {
        ++rows;
        if (failed) continue;
        std::fill(row.begin(), row.end(), 0);
        size_t at = 0;     // where the column starts in the line
        size_t offset = 0; // where its value goes in the row
        for (size_t c = 0; c < table.columns.size() && !failed; ++c) {
            const Column& column = table.columns[c];
            const auto columnNumber = static_cast<int32_t>(c + 1);
            if (at >= text.size()) {
                bool needed = false;
                for (size_t k = c; k < table.columns.size(); ++k)
                    needed = needed || table.columns[k].type != kColumnText;
                if (needed) {
                    Error(kLogShortRow);
                    failed = true;
                    break;
                }
            }
            const size_t width = static_cast<size_t>(table.widths[c]);
            const std::string cell = at < text.size() ? text.substr(at, width) : std::string();
            at += width;
            const auto length = static_cast<int32_t>(cell.size());
            if (column.type == kColumnRowNumber) {
                int32_t number = 0;
                if (StringToInt4(number, cell.data(), length) != 0 || number != rows) {
                    Error(kLogRowNumber);
                    failed = true;
                }
            } else if (column.type == kColumnReal) {
                double value = 0.0;
                const int32_t status = StringToReal8(value, cell.data(), length);
                if (status != 0) {
                    Error(status == kRealBeyondRange ? kLogCellBeyondRange
                          : NotANumberText(cell)     ? kLogCellNotANumber
                                                     : kLogBadCell,
                          columnNumber);
                    failed = true;
                } else {
                    std::memcpy(row.data() + offset, &value, 8);
                }
            } else if (length < column.bytes / 2) {
                const std::u16string wide = platform::AnsiToUtf16(cell);
                std::memcpy(row.data() + offset, wide.data(), wide.size() * 2);
            } else {
                Error(kLogBadCell, columnNumber);
                failed = true;
            }
            offset += static_cast<size_t>(column.bytes);
        }
        if (!failed) table.values.insert(table.values.end(), row.begin(), row.end());
    }
    table.rows = failed ? 0 : rows;
    table.failed = failed;
    if (failed) table.values.clear();
}

// --- blocks ---

bool Reader::Read() {
    bool last = false;
    try {
        for (int32_t pass = 1;; ++pass) {
            if (pass > 1) Plain(kTitleBlank);
            Plain(kLogBlock, pass);
            const int32_t index = Head();
            if (index == kOwnBlock) {
                ErrorListAddText(log_, kOwnBlockTitle, static_cast<int32_t>(std::size(kOwnBlockTitle) - 1),
                                 kEntryPlain);
                OwnBlock();
                BlockEnd();
                continue;
            }
            if (index < 0) {
                // A block of a later program, or a misspelt head: its body is passed over.
                ErrorListAdd(log_, kLogUnknownBlock, kEntryWarning);
                TextBlock(BlockCode{});
                BlockEnd();
                continue;
            }
            const BlockCode code = kBlocks[index].code;
            Plain(code);
            const int32_t item = Body(code);
            bool& seen = seen_[index][item - 1];
            if (seen) ErrorListAdd(log_, kLogDuplicate, kEntryError);
            seen = true;
            BlockEnd();
            if (code == kLastBlock) {
                ApplyOwnLines();
                last = true;
                break;
            }
        }
    } catch (const StopReading&) {
        if (log_.errorCount == 0) {
            Plain(kTitleBlank);
            Error(kLogNoLastBlock);
        }
    }
    const bool clean = last && log_.errorCount == 0;
    Plain(kTitleBlank);
    // The boundary has one edge for every vertex of the base section; without a base section
    // there is nothing to compare.
    int32_t size = 0, edges = 0, b = 0;
    GetBoxPacket(size, edges, kBoundaryCode, b);
    SezGeoRecord& base = *section_;
    int32_t code = 0;
    GetCodeGGEO(1, code);
    LoadWorkRecord(base, code);
    if (base.element.shapeType != 0 && base.element.vertexCount != edges) Error(kLogEdgeCount);
    Plain(kTitleBlank);
    if (quiet_) return clean;
    ErrorListShow(log_, kLogTitle, 1);
    if (log_.errorCount > 0) {
        if (path_.empty())
            MessageBoxIds(kLogErrorsFound, 2);
        else
            ShowRefusedOpen();
    }
    return clean;
}

// The one box of an open that found errors: the file, then the line and reason of every error
// (the first stops the reading, so there are seldom more), then the summary.
void Reader::ShowRefusedOpen() {
    constexpr int32_t kShownErrors = 8;
    std::u16string text = platform::AnsiToUtf16(path_);
    int32_t shown = 0;
    for (int32_t i = 0; i < log_.count && shown < kShownErrors; ++i) {
        const ErrorListEntry& entry = log_.entries[i];
        if (entry.kind != kEntryError) continue;
        text += u"\n" + ErrorListEntryText(log_, entry);
        ++shown;
    }
    if (log_.errorCount > shown) text += u"\n...";
    char16_t summary[257] = {};
    GetUCString(kLogErrorsFound, summary, 256);
    text += u"\n" + std::u16string(summary);
    char16_t caption[257] = {};
    GetUCString(kTitleError, caption, 256);
    DOCMessageBox(GV().mainWindow, platform::Utf16ToAnsi(text).c_str(),
                  platform::Utf16ToAnsi(caption).c_str(), kMbOk | kMbIconHand);
}

// Reads the body of a block and stores its data; returns the item the block is about (a section or
// group number, else 1).
int32_t Reader::Body(BlockCode code) {
    switch (code) {
    case kFirstBlock:
    case kLastBlock:
    case kTitleBlock:
        TextBlock(code);
        return 1;
    case kSettingsBlock:
        Settings();
        return 1;
    case kOptionsBlock:
        Options();
        return 1;
    case kSectionBlock:
        return Section();
    case kBarBlock:
        return Bars();
    case kTendonBlock:
        Tendons();
        return 1;
    case kBoundaryBlock:
        Boundary();
        return 1;
    case kBoundaryThermalBlock:
        BoundaryThermal();
        return 1;
    case kSectionThermalBlock:
        return SectionThermal();
    case kSectionMaterialBlock:
        return SectionMaterial();
    case kSectionStaticBlock:
        return SectionStatic();
    case kSectionStrainBlock:
        return SectionStrain();
    case kBarMaterialBlock:
        return BarMaterial();
    case kBarStaticBlock:
        return BarStatic();
    case kBarStrainBlock:
        return BarStrain();
    case kTendonMaterialBlock:
        TendonMaterial();
        return 1;
    case kTendonStaticBlock:
        TendonStatic();
        return 1;
    case kAxialBlock: {
        const double value = Real();
        PutBoxPacket(&value, 8, 0, 4010, 0);
        return 1;
    }
    case kActionsBlock:
        Actions(4011);
        return 1;
    case kShearActionsBlock:
        Actions(4012);
        return 1;
    case kShearBlock:
        Shear();
        return 1;
    }
    return 1;
}

// A block of text lines (the first, the last, the title and unknown blocks): one text column of
// up to 255 characters per line. The title block gives the document title from its first line.
void Reader::TextBlock(BlockCode code) {
    Table table;
    table.columns = {{kColumnText, kLineBytes}};
    ReadTable(table);
    if (code != kTitleBlock || table.rows == 0) return;
    RecordDOC& doc = DOC();
    std::memset(doc.documentName, 0, sizeof doc.documentName);
    const auto* text = reinterpret_cast<const char16_t*>(table.values.data());
    for (int32_t i = 0; i < kTitleKeptUnits && text[i] != u'\0'; ++i)
        doc.documentName[i] = text[i];
}

// Settings and options are stored value by value, as they are read.
void Reader::Settings() {
    RecordDOC& doc = DOC();
    doc.domainType = Int();
    doc.meshSize[0] = Real();
    doc.meshSize[1] = Real();
    doc.exposureTime = Real();
}

void Reader::Options() {
    RecordDOC& doc = DOC();
    doc.referenceSystem = Int();
    doc.concreteLaw = Code(kFdsConcreteLaws);
    doc.structuralSteelLaw = Code(kFdsStructuralSteelLaws);
    doc.reinforcingSteelLaw = Code(kFdsReinforcingSteelLaws);
    doc.tendonLaw = Code(kFdsTendonLaws);
    doc.fireCurve = Int();
}

// A section's material in the file must be the one of its record; a record without a material
// takes the file's.
void Reader::CheckMaterial(int32_t material) {
    SezGeoRecord& record = *section_;
    if (record.materialKind == 0) record.materialKind = material;
    if (record.materialKind != material) Stop();
}

// The number line, the work record and the material line of a section block; returns the
// packet's present flag. The blocks of the resisting materials name one of 1-3; the thermal block
// any material the geometry block takes.
int32_t Reader::SectionWork(int32_t& number, bool resisting) {
    number = IntIn(1, 10);
    int32_t code = 0;
    GetCodeGGEO(number, code);
    const int32_t present = LoadWorkRecord(*section_, code);
    CheckMaterial(resisting ? IntIn(1, 3) : Code(kFdsMaterials));
    return present;
}

void StoreSection(const SezGeoRecord& record, int32_t number, int32_t present) {
    int32_t code = 0;
    GetCodeGGEO(number, code);
    PutBoxPacket(&record, sizeof record, 0, code, present);
}

int32_t Reader::Section() {
    int32_t number = IntIn(1, 10);
    const int32_t material = Code(kFdsMaterials);
    int32_t code = 0;
    GetCodeGGEO(number, code);
    LoadWorkRecord(*section_, code);
    CheckMaterial(material);
    const int32_t present = IntIn(0, 1);
    char16_t description[kDescriptionUnits];
    Description(description);
    ReadSezGeo(section_->element);
    std::memcpy(section_->element.description, description, sizeof description);
    StoreSection(*section_, number, present);
    return number;
}

void Reader::ReadSezGeo(SezGeoElement& element) {
    std::memset(&element, 0, sizeof element);
    const std::string name = Name();
    const Shape* shape = nullptr;
    for (const Shape& s : kShapes)
        if (AnsiText(s.nameId) == name) shape = &s;
    if (!shape) Fail(kLogShape);
    element.shapeType = shape->type;
    if (shape->type == kGenericShape) {
        Table table;
        table.columns = {{kColumnRowNumber, 0}, {kColumnReal, 8}, {kColumnReal, 8}};
        ReadTableWithWidths(table);
        if (table.rows < 3 || table.rows > kSezGeoMaxVertices) Fail(kLogVertices);
        element.vertexCount = table.rows;
        std::memcpy(element.vertices, table.values.data(), table.values.size());
        return;
    }
    element.dimensionCount = shape->dimensions;
    const std::vector<double> values = RealList(shape->dimensions);
    std::memcpy(element.dimensions, values.data(), values.size() * 8);
    if (shape->type == kPolygonShape) {
        // The fourth value is the number of sides, kept as an integer; the outline holds only the
        // polygons its generator draws, and 0 is a polygon whose mask has not been filled yet.
        const double sides = std::round(values[3]);
        if (!(sides >= kFdsPolygonSides.first && sides <= kFdsPolygonSides.last) && sides != 0.0)
            Fail(kLogBadInteger);
        const auto count = static_cast<int32_t>(sides);
        std::memset(&element.dimensions[3], 0, 8);
        std::memcpy(&element.dimensions[3], &count, 4);
    }
    int32_t count = 0;
    GetSezGeoNV(element.dimensions, count, shape->type);
    element.vertexCount = count;
    GetSezGeoXY(element.dimensions, element.vertices, shape->type);
}

int32_t Reader::Bars() {
    const int32_t number = IntIn(1, 2);
    int32_t code = 0;
    GetCodeGARM(number, code);
    LoadWorkRecord(*bars_, code);
    const int32_t present = IntIn(0, 1);
    char16_t description[kDescriptionUnits];
    Description(description);
    ReadSezArm(bars_->element);
    std::memcpy(bars_->element.description, description, sizeof description);
    PutBoxPacket(bars_.get(), sizeof(SezArmRecord), 0, code, present);
    return number;
}

void Reader::ReadSezArm(SezArmElement& element) {
    std::memset(&element, 0, sizeof element);
    if (Name() != AnsiText(18681)) Fail(kLogBarArrangement);
    element.arrangementType = 2001;
    Table table;
    table.columns = {{kColumnRowNumber, 0}, {kColumnReal, 8}, {kColumnReal, 8}, {kColumnReal, 8}};
    ReadTableWithWidths(table);
    if (table.rows < 1 || table.rows > 100) Fail(kLogBars);
    element.barCount = table.rows;
    std::memcpy(element.bars, table.values.data(), table.values.size());
}

void Reader::Tendons() {
    int32_t code = 0;
    GetCodeGCAV(1, code);
    LoadWorkRecord(*tendons_, code);
    const int32_t present = IntIn(0, 1);
    char16_t description[kDescriptionUnits];
    Description(description);
    ReadSezCav(tendons_->element);
    std::memcpy(tendons_->element.description, description, sizeof description);
    PutBoxPacket(tendons_.get(), sizeof(SezCavRecord), 0, code, present);
}

void Reader::ReadSezCav(SezCavElement& element) {
    std::memset(&element, 0, sizeof element);
    if (Name() != AnsiText(18682)) Fail(kLogTendonArrangement);
    element.arrangementType = 3001;
    Table table;
    table.columns = {{kColumnRowNumber, 0}, {kColumnReal, 8}, {kColumnReal, 8},
                     {kColumnReal, 8},      {kColumnReal, 8}, {kColumnReal, 8}};
    ReadTableWithWidths(table);
    if (table.rows < 1 || table.rows > 120) Fail(kLogTendons);
    element.tendonCount = table.rows;
    std::memcpy(element.tendons, table.values.data(), table.values.size());
}

// The edges of the base section, each of kind 1-4, or 0 before the mask is filled. A count of 0 is
// a project without a boundary.
void Reader::Boundary() {
    const int32_t count = IntIn(0, INT32_MAX);
    std::vector<int32_t> kinds;
    for (int32_t i = 0; i < count; ++i)
        kinds.push_back(Code(kFdsEdgeKinds) + kEdgeKindBase);
    // Older files give a rolled I's boundary for its former outline of 44 vertices.
    int32_t base = 0;
    GetCodeGGEO(1, base);
    LoadWorkRecord(*section_, base);
    if (section_->element.shapeType == 1013) RolledBoundaryFromFormerOutline(kinds);
    const auto edges = static_cast<int32_t>(kinds.size());
    if (count == 0)
        BoxPacketDelete(kBoundaryCode);
    else
        PutBoxPacket(kinds.data(), 4 * edges, edges, kBoundaryCode, 0);
}

void Reader::BoundaryThermal() {
    double* values = DOC().boundaryThermal;
    SkipText(1);
    std::vector<double> hot = RealList(4);
    values[kHotFaceCc] = hot[0];
    values[kHotFaceCi] = hot[1];
    values[kInitialTemperature] = hot[2] + kKelvin;
    values[kColdFaceTemperature] = values[kInitialTemperature];
    values[kTemperatureRatio] = hot[3];
    SkipText(1);
    const std::vector<double> second = RealList(2);
    values[kSecondHotFaceCc] = second[0];
    values[kSecondHotFaceCi] = second[1];
    SkipText(1);
    const std::vector<double> cold = RealList(2);
    values[kColdFaceCc] = cold[0];
    values[kColdFaceCi] = cold[1];
}

int32_t Reader::SectionThermal() {
    int32_t number = 0;
    const int32_t present = SectionWork(number, false);
    if (number >= 1 && number <= kSectionCount) g_thermalBlocks |= 1U << (number - 1);
    SezGeoRecord& record = *section_;
    if (record.materialKind == 5) {
        record.cavityCc = Real();
        record.cavityCi = Real();
        record.cavityCe = Real();
    } else {
        for (int32_t t = 0; t < 3; ++t) {
            SkipText(1);
            for (int32_t p = 0; p < 13; ++p) {
                const std::vector<double> values = RealList(2);
                record.tables[t].temperature[p] = values[0] + kKelvin;
                record.tables[t].value[p] = values[1];
            }
        }
        if (record.materialKind == 1) {
            SkipText(1);
            record.freeWater = Real();
        }
    }
    StoreSection(record, number, present);
    return number;
}

int32_t Reader::SectionMaterial() {
    int32_t number = 0;
    const int32_t present = SectionWork(number, true);
    SezGeoRecord& record = *section_;
    Description(record.material.description);
    SkipText(1);
    if (record.materialKind == 1) {
        const std::vector<double> v = RealList(7);
        static constexpr int32_t kPlaces[] = {0, 2, 3, 6, 7, 8, 9};
        for (size_t i = 0; i < v.size(); ++i)
            record.material.parameters[kPlaces[i]] = v[i];
    } else if (record.materialKind == 2) {
        const std::vector<double> v = RealList(9);
        for (size_t i = 0; i < v.size(); ++i)
            record.material.parameters[i] = v[i];
    } else {
        for (int32_t k = 0; k < 6; ++k) {
            const std::vector<double> v = RealList(2);
            record.material.parameters[2 * k] = v[0];
            record.material.parameters[2 * k + 1] = v[1];
        }
    }
    StoreSection(record, number, present);
    return number;
}

// Lines of a temperature (°C) and one value for each table; the temperature goes into every
// table the line fills.
void ReadTemperatureRows(const std::vector<double>& values, TemperatureTable* tables, const int32_t* which,
                         size_t count, int32_t point) {
    for (size_t k = 0; k < count; ++k) {
        TemperatureTable& table = tables[which[k]];
        table.temperature[point] = values[0] + kKelvin;
        table.value[point] = values[k + 1];
    }
}

int32_t Reader::SectionStatic() {
    int32_t number = 0;
    const int32_t present = SectionWork(number, true);
    SezGeoRecord& record = *section_;
    // fk or fay, fap, E, ec1, ecu1 and dL tables by material kind.
    static constexpr int32_t kConcrete[] = {4, 7, 8, 3};
    static constexpr int32_t kSteel[] = {4, 5, 6, 3};
    static constexpr int32_t kGeneric[] = {4, 3};
    const int32_t* tables = record.materialKind == 1   ? kConcrete
                            : record.materialKind == 2 ? kSteel
                                                       : kGeneric;
    const size_t count = record.materialKind == 3 ? 2 : 4;
    SkipText(1);
    for (int32_t p = 0; p < 13; ++p)
        ReadTemperatureRows(RealList(static_cast<int32_t>(count + 1)), record.tables, tables, count, p);
    StoreSection(record, number, present);
    return number;
}

int32_t Reader::SectionStrain() {
    int32_t number = 0;
    const int32_t present = SectionWork(number, true);
    SezGeoRecord& record = *section_;
    SkipText(1);
    const std::vector<double> v = RealList(3);
    for (size_t i = 0; i < 3; ++i)
        record.initialStrain[i] = v[i];
    StoreSection(record, number, present);
    return number;
}

int32_t Reader::BarMaterial() {
    const int32_t number = IntIn(1, 2);
    int32_t code = 0;
    GetCodeGARM(number, code);
    const int32_t present = LoadWorkRecord(*bars_, code);
    SezArmRecord& record = *bars_;
    Description(record.material.description);
    SkipText(1);
    const std::vector<double> v = RealList(9);
    for (size_t i = 0; i < v.size(); ++i)
        record.material.parameters[i] = v[i];
    PutBoxPacket(&record, sizeof record, 0, code, present);
    return number;
}

int32_t Reader::BarStatic() {
    const int32_t number = IntIn(1, 2);
    int32_t code = 0;
    GetCodeGARM(number, code);
    const int32_t present = LoadWorkRecord(*bars_, code);
    SezArmRecord& record = *bars_;
    static constexpr int32_t kTables[] = {1, 2, 3, 0}; // fsy, fsp, E, dL
    SkipText(1);
    for (int32_t p = 0; p < 13; ++p)
        ReadTemperatureRows(RealList(5), record.tables, kTables, 4, p);
    PutBoxPacket(&record, sizeof record, 0, code, present);
    return number;
}

int32_t Reader::BarStrain() {
    const int32_t number = IntIn(1, 2);
    int32_t code = 0;
    GetCodeGARM(number, code);
    const int32_t present = LoadWorkRecord(*bars_, code);
    SezArmRecord& record = *bars_;
    SkipText(1);
    const std::vector<double> v = RealList(3);
    for (size_t i = 0; i < 3; ++i)
        record.initialStrain[i] = v[i];
    PutBoxPacket(&record, sizeof record, 0, code, present);
    return number;
}

void Reader::TendonMaterial() {
    int32_t code = 0;
    GetCodeGCAV(1, code);
    const int32_t present = LoadWorkRecord(*tendons_, code);
    SezCavRecord& record = *tendons_;
    Description(record.material.description);
    SkipText(1);
    // The file lists fptk, fpyk, E, f00k, f01k, f02k, f10k, cs, eud, euk, eyT, Beta.
    static constexpr int32_t kPlaces[] = {0, 1, 6, 2, 3, 4, 5, 7, 8, 9, 10, 13};
    const std::vector<double> v = RealList(12);
    for (size_t i = 0; i < v.size(); ++i)
        record.material.parameters[kPlaces[i]] = v[i];
    record.material.parameters[11] = 0.0;
    record.material.parameters[12] = 0.0;
    PutBoxPacket(&record, sizeof record, 0, code, present);
}

void Reader::TendonStatic() {
    int32_t code = 0;
    GetCodeGCAV(1, code);
    const int32_t present = LoadWorkRecord(*tendons_, code);
    SezCavRecord& record = *tendons_;
    static constexpr int32_t kTables[] = {1, 2, 3, 4, 5, 0}; // fpy, fpp, E, ept, epu, dL
    SkipText(1);
    for (int32_t p = 0; p < 13; ++p)
        ReadTemperatureRows(RealList(7), record.tables, kTables, 6, p);
    PutBoxPacket(&record, sizeof record, 0, code, present);
}

// Rows of 152 bytes: three reals, then the row's description, when the line has one behind the
// third value (it may hold commas of its own).
void Reader::Actions(int32_t code) {
    const int32_t rows = IntIn(1, INT32_MAX / kActionRowBytes);
    std::vector<uint8_t> packet;
    for (int32_t r = 0; r < rows; ++r) {
        const std::string text = Line();
        size_t third = std::string::npos;
        for (size_t at = 0, commas = 0; at < text.size(); ++at)
            if (text[at] == ',' && ++commas == 3) {
                third = at;
                break;
            }
        const std::vector<double> v = RealListOf(text.substr(0, third), 3);
        uint8_t row[kActionRowBytes] = {};
        std::memcpy(row, v.data(), 3 * 8);
        if (third != std::string::npos) {
            char16_t label[kDescriptionUnits] = {};
            DescriptionOf(text.substr(third + 1), label);
            std::memcpy(row + 3 * 8, label, sizeof label);
        }
        packet.insert(packet.end(), row, row + kActionRowBytes);
    }
    PutBoxPacket(packet.data(), rows * kActionRowBytes, rows, code, 0);
}

// 15 reals, then four stirrup sets {int32 flag, 5 reals}; Ctg and AnInclAn belong to the document.
void Reader::Shear() {
    uint8_t packet[kShearBytes] = {};
    SkipText(1);
    const std::vector<double> first = RealList(9);
    std::memcpy(packet, first.data(), 7 * 8);
    DOC().shearParameters[0] = first[7];
    DOC().shearParameters[1] = first[8];
    SkipText(1);
    std::memcpy(packet + 7 * 8, RealList(4).data(), 4 * 8);
    SkipText(1);
    std::memcpy(packet + 11 * 8, RealList(4).data(), 4 * 8);
    SkipText(1);
    for (int32_t s = 0; s < 4; ++s) {
        uint8_t* stirrups = packet + 120 + 44 * s;
        const int32_t flag = Int();
        std::memcpy(stirrups, &flag, 4);
        std::memcpy(stirrups + 4, RealList(5).data(), 5 * 8);
    }
    PutBoxPacket(packet, kShearBytes, 0, 4101, 0);
}

// The lines of PXR's own block, up to the line that ends the block; they are taken over once the
// last block has been read, over whatever the other blocks gave.
void Reader::OwnBlock() {
    for (std::string text; LineBeforeEnd(text);)
        if (!text.empty()) own_.emplace_back(text, line_);
}

// Hex digit pairs, at least one.
bool HexBytes(const std::string& text, std::vector<uint8_t>& bytes) {
    bytes.clear();
    if (text.empty() || text.size() % 2 != 0) return false;
    for (size_t i = 0; i < text.size(); i += 2) {
        uint8_t byte = 0;
        const auto [end, error] = std::from_chars(text.data() + i, text.data() + i + 2, byte, 16);
        if (error != std::errc() || end != text.data() + i + 2) return false;
        bytes.push_back(byte);
    }
    return true;
}

std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// A packet made or changed by PXR's own block must still be one the program can use: the records
// of their size with their counts in range, the tables with as many rows as their bytes hold.
void Reader::CheckOwnPacket(int32_t code, int32_t line) {
    int32_t size = 0, a = 0, b = 0;
    const uint8_t* data = GetBoxPacket(size, a, code, b);
    if (!data) return;
    bool fits = true;
    if (code >= 1001 && code <= 1010) {
        fits = size == static_cast<int32_t>(sizeof(SezGeoRecord));
        if (fits) {
            std::memcpy(section_.get(), data, sizeof(SezGeoRecord));
            const SezGeoElement& e = section_->element;
            fits =
                e.vertexCount >= 0 && e.vertexCount <= 162 && e.dimensionCount >= 0 && e.dimensionCount <= 20;
        }
    } else if (code == 2001 || code == 2002) {
        fits = size == static_cast<int32_t>(sizeof(SezArmRecord));
        if (fits) {
            std::memcpy(bars_.get(), data, sizeof(SezArmRecord));
            const SezArmElement& e = bars_->element;
            fits = e.barCount >= 0 && e.barCount <= 1000 && e.layoutCount >= 0 && e.layoutCount <= 100;
        }
    } else if (code == 3001) {
        fits = size == static_cast<int32_t>(sizeof(SezCavRecord));
        if (fits) {
            std::memcpy(tendons_.get(), data, sizeof(SezCavRecord));
            const SezCavElement& e = tendons_->element;
            fits = e.tendonCount >= 0 && e.tendonCount <= 120 && e.layoutCount >= 0 && e.layoutCount <= 16;
        }
    } else if (code == 4004) {
        fits = a >= 0 && int64_t{a} * 136 == size;
    } else if (code == 4011 || code == 4012) {
        fits = a >= 0 && int64_t{a} * kActionRowBytes == size;
    } else if (code == kBoundaryCode) {
        fits = a >= 0 && int64_t{a} * 4 == size;
    } else if (code == 4010) {
        fits = size == 8;
    } else if (code == 4101) {
        fits = size == kShearBytes;
    }
    if (!fits) {
        line_ = line;
        Fail(kLogBadInteger);
    }
}

// Takes over the lines of PXR's own block, in their order:
//   Documento=offset,hex      bytes of the saved document block (DocGlobalBlock)
//   Titolo=offset,hex         bytes of the document title (UTF-16)
//   Unita=code,offset,hex     bytes of the unit record of a category
//   Carattere=offset,hex      bytes of the print font
//                             (the units and the font are those of a new program but for these bytes)
//   Pacchetto=code,a,b,size   a packet of size zero bytes with its attributes, made anew
//   Modifica=code,size        the packet the other blocks gave, when it has that size
//   Byte=offset,hex           bytes of the packet named last
//   Togli=code                no packet of code
// A line of another name comes from a later program and is passed over.
void Reader::ApplyOwnLines() {
    const int32_t lineAfter = line_;
    int32_t packet = 0;     // the packet the byte lines change, 0 when none
    int32_t packetLine = 0; // the line that named it
    bool packetKept = true; // false when the other blocks gave the packet another size
    bool unitsSet = false;  // the units and the font have been set to those of a new program
    const auto leavePacket = [&] {
        if (packet != 0 && packetKept) CheckOwnPacket(packet, packetLine);
        packet = 0;
        packetKept = true;
    };
    for (const auto& [text, line] : own_) {
        line_ = line;
        const size_t equals = text.find('=');
        if (equals == std::string::npos) Fail(kLogBadList);
        const std::string name = Trimmed(text.substr(0, equals));
        std::vector<std::string> fields = Pieces(text.substr(equals + 1));
        const auto integer = [&](size_t i) {
            int32_t value = 0;
            if (i >= fields.size() ||
                StringToInt4(value, fields[i].data(), static_cast<int32_t>(fields[i].size())) != 0)
                Fail(kLogBadList);
            return value;
        };
        std::vector<uint8_t> bytes;
        const auto hex = [&](size_t i) {
            if (fields.size() != i + 1 || !HexBytes(Trimmed(fields[i]), bytes)) Fail(kLogBadList);
        };
        // offset + the bytes must lie inside size bytes of target.
        const auto patch = [&](void* target, int32_t size, int32_t offset) {
            if (offset < 0 || int64_t{offset} + static_cast<int64_t>(bytes.size()) > size)
                Fail(kLogBadInteger);
            std::memcpy(static_cast<uint8_t*>(target) + offset, bytes.data(), bytes.size());
        };
        if ((name == "Unita" || name == "Carattere") && !unitsSet) {
            InitUnitDefaults();
            unitsSet = true;
        }
        if (name == "Documento") {
            const int32_t offset = integer(0);
            hex(1);
            DocGlobalBlock block{};
            ExchangeDOCBlock(DOC(), block, true);
            patch(&block, sizeof block, offset);
            ExchangeDOCBlock(DOC(), block, false);
        } else if (name == "Titolo") {
            const int32_t offset = integer(0);
            hex(1);
            RecordDOC& doc = DOC();
            patch(doc.documentName, 2 * kTitleKeptUnits, offset);
            doc.documentName[kTitleKeptUnits] = u'\0';
        } else if (name == "Unita") {
            const int32_t code = integer(0);
            const int32_t offset = integer(1);
            hex(2);
            uint8_t* record = nullptr;
            GetUnitRecord(code, record);
            if (!record) Fail(kLogBadInteger);
            const int32_t size = UnitRecordSize(code);
            uint8_t copy[sizeof(UnitRecordWide)] = {};
            std::memcpy(copy, record, static_cast<size_t>(size));
            patch(copy, size, offset);
            // The symbol and the name must fit their fields.
            const size_t lengths = size == sizeof(UnitRecordWide) ? offsetof(UnitRecordWide, symbolLength)
                                                                  : offsetof(UnitRecord, symbolLength);
            if (copy[lengths] > 16 || copy[lengths + 1] > 32) Fail(kLogBadInteger);
            std::memcpy(record, copy, static_cast<size_t>(size));
        } else if (name == "Carattere") {
            const int32_t offset = integer(0);
            hex(1);
            patch(&GV().printFont, sizeof GV().printFont, offset);
        } else if (name == "Pacchetto" || name == "Modifica") {
            leavePacket();
            const bool made = name == "Pacchetto";
            if (fields.size() != (made ? 4U : 2U)) Fail(kLogBadList);
            const int32_t code = integer(0);
            const int32_t size = integer(made ? 3 : 1);
            int32_t saved = 0;
            if (!IsBoxCode(code)) Fail(kLogBadInteger);
            BoxPacketControl(code, saved);
            if (saved != 1 || size < 0 || size > kOwnPacketLimit) Fail(kLogBadInteger);
            packet = code;
            packetLine = line;
            // A section the block makes, or whose bytes it gives back, has its thermal tables from
            // the text as a block of them would give them.
            const bool section = code >= 1001 && code < 1001 + kSectionCount;
            if (section && made) g_thermalBlocks |= 1U << (code - 1001);
            if (made) {
                const std::vector<uint8_t> zero(static_cast<size_t>(size), 0);
                PutBoxPacket(zero.data(), size, integer(1), code, integer(2));
                continue;
            }
            // The text was changed since it was written when the packet has another size now: its
            // bytes are left as the other blocks gave them.
            int32_t now = 0, nowA = 0, nowB = 0;
            packetKept = GetBoxPacket(now, nowA, code, nowB) != nullptr && now == size;
            if (section && packetKept) g_thermalBlocks |= 1U << (code - 1001);
        } else if (name == "Byte") {
            const int32_t offset = integer(0);
            hex(1);
            if (packet == 0) Fail(kLogBadList);
            if (!packetKept) continue;
            int32_t size = 0, a = 0, b = 0;
            uint8_t* data = GetBoxPacket(size, a, packet, b);
            patch(data, size, offset);
        } else if (name == "Togli") {
            leavePacket();
            const int32_t code = integer(0);
            if (!IsBoxCode(code)) Fail(kLogBadInteger);
            BoxPacketDelete(code);
        }
    }
    leavePacket();
    line_ = lineAfter;
}

// A whole copy of the project's data, put back when a merge is not taken.
struct ProjectCopy {
    RecordDOC doc;
    RecordGV gv;
    BoxPacketStore store{};

    void Take() {
        doc = DOC();
        gv = GV();
        BoxPacketCreate(store);
        const BoxPacketStore& from = DocumentStore();
        for (int32_t i = 0; i < from.count; ++i) {
            BoxPacketEntry entry = from.entries[i];
            BoxPacketAccess(store, store.count + 1, entry, entry.data, 4);
        }
    }
    void PutBack() {
        BoxPacketFree(DocumentStore());
        DocumentStore() = store;
        DOC() = doc;
        GV() = gv;
        store = {};
    }
    void Drop() { BoxPacketFree(store); }
};

void MergeCommand(const int32_t&, int32_t& status) {
    ImportaFdS(status);
}

} // namespace

int32_t StringToReal8(double& value, const char* text, const int32_t& length) {
    if (!text || length < 1) return 1;
    int32_t i = 0;
    int32_t n = length;
    while (i < n && text[i] == ' ')
        ++i;
    while (n > i && text[n - 1] == ' ')
        --n;
    if (i == n) return 1;
    bool negative = false;
    if (text[i] == '+' || text[i] == '-') negative = text[i++] == '-';
    std::string digits;
    int32_t integerDigits = 0;
    bool point = false;
    for (; i < n && ((text[i] >= '0' && text[i] <= '9') || text[i] == '.'); ++i) {
        if (text[i] == '.') {
            if (point) return 1;
            point = true;
            continue;
        }
        digits += text[i];
        if (!point) ++integerDigits;
    }
    if (digits.empty()) return 1;
    int64_t exponent = 0;
    if (i < n && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
        ++i;
        bool negativeExponent = false;
        if (i < n && (text[i] == '+' || text[i] == '-')) negativeExponent = text[i++] == '-';
        const int32_t first = i;
        for (; i < n && text[i] >= '0' && text[i] <= '9'; ++i)
            exponent = std::min<int64_t>(exponent * 10 + (text[i] - '0'), 1000000);
        if (i == first) return 1;
        if (negativeExponent) exponent = -exponent;
    }
    if (i != n) return 1;
    const double sign = negative ? -1.0 : 1.0;
    const size_t significant = digits.find_first_not_of('0');
    if (significant == std::string::npos) {
        value = sign * 0.0;
        return 0;
    }
    // The number is 0.<digits> times ten to the power scale, read whole: the export writes the
    // fewest digits that give each value back exactly, up to 17.
    const std::string mantissa = digits.substr(significant);
    const int64_t scale = integerDigits - static_cast<int64_t>(significant) + exponent;
    if (scale - 1 > 308) return kRealBeyondRange;
    if (scale < -400) {
        value = sign * 0.0;
        return 0;
    }
    const std::string normal = "0." + mantissa + "e" + std::to_string(scale);
    double magnitude = 0.0;
    const auto [end, error] = std::from_chars(normal.data(), normal.data() + normal.size(), magnitude);
    if (error == std::errc::result_out_of_range) magnitude = scale > 0 ? HUGE_VAL : 0.0;
    if (!IsKeptReal(magnitude)) return kRealBeyondRange;
    value = sign * magnitude;
    return 0;
}

bool ReadFs(const EngineFile& file) {
    Reader reader(file, nullptr);
    return reader.Read();
}

bool ReadFsQuietly(const EngineFile& file) {
    Reader reader(file, nullptr, true);
    return reader.Read();
}

bool ReadFsDocument(const EngineFile& file, const char* path) {
    g_thermalBlocks = 0;
    Reader reader(file, path && path[0] != '\0' ? path : "?");
    return reader.Read() && reader.ErrorCount() == 0;
}

uint32_t FdsSectionsWithoutThermalBlock() {
    return ~g_thermalBlocks & ((1U << kSectionCount) - 1);
}

void ImportaFdS(int32_t& result) {
    result = 0;
    char path[kPathBytes] = {};
    if (OpenFileDialog(static_cast<int32_t>(GV().mainWindow), nullptr, 18151, 18152, 17515, path,
                       kPathBytes) == 0 ||
        path[0] == '\0')
        return;
    EngineFile file = 0;
    OpenFile(file, path, kOpenExisting, kAccessRead);
    if (file == 0) return;
    int32_t size = 0;
    GetFileSize(file, size);
    char head[kFdsMarkerBytes] = {};
    if (size < kFdsMarkerBytes || !TryReadFile(file, 1, head, kFdsMarkerBytes))
        std::memset(head, 0, sizeof head);
    if (std::memcmp(head, kFdsMarker, kFdsMarkerBytes) != 0) {
        MessageBoxIds(18501, 1);
        CloseFile(file, path, 0);
        return;
    }
    // The file is read over a copy of the project; a reading that stops or finds errors leaves
    // the project as it was, never half merged.
    static ProjectCopy copy;
    copy.Take();
    if (ReadFs(file)) {
        copy.Drop();
        result = 1;
        // The merged values are checked as an opened project's are; tables the text has no block
        // for are the project's own, left to the analysis's check as a document's are.
        RunOpenedProjectCheck(0);
    } else {
        copy.PutBack();
    }
    CloseFile(file, path, 0);
}

void InstallFdSImportCommand() {
    SetInputRoutine(kMergeCommand, &MergeCommand);
}
