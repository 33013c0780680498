// Writing the project as an FdS exchange text: the line writers and the blocks.
#include "analysis/engine/store/fds_export.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "analysis/engine/store/boundary.h"
#include "analysis/engine/store/box_packet_store.h"
#include "analysis/engine/store/component_records.h"
#include "analysis/engine/store/document_file.h"
#include "analysis/engine/store/fds_import.h"
#include "analysis/engine/store/project_record.h"
#include "analysis/engine/store/texts.h"
#include "analysis/engine/store/value_range.h"
#include "analysis/services/engine_callbacks.h"
#include "platform/core/codepage.h"

namespace {

constexpr double kKelvin = 273.15;
constexpr int32_t kDescriptionUnits = 63;
// A table column of reals: a blank, then room for the longest exact real ("-2.2250738585072014e-308").
constexpr int32_t kRealColumn = 25;

void Fatal(const char* name) {
    DOCFatalError(name, static_cast<int32_t>(std::strlen(name)));
}

// The state of one export: the file, the block counter and the open head.
struct ExportState {
    EngineFile file = 0;
    int32_t blockCounter = 1;
    std::u16string head;
    int32_t headPosition = 0;
    // The lines whose characters the file's code page lacks, as the file holds them.
    std::vector<std::string> lossy;
};
ExportState g_export;

std::u16string Text(int32_t id) {
    char16_t buffer[257] = {};
    GetUCString(id, buffer, 256);
    return buffer;
}

// Replaces the first occurrence of placeholder in text by value.
std::u16string Replace(std::u16string text, std::u16string_view placeholder, std::u16string_view value) {
    const size_t at = text.find(placeholder);
    if (at != std::u16string::npos) text.replace(at, placeholder.size(), value);
    return text;
}

std::u16string TrimLeft(std::u16string text) {
    const size_t first = text.find_first_not_of(u' ');
    return first == std::u16string::npos ? std::u16string() : text.substr(first);
}

std::u16string IntField(int32_t value, int32_t width) {
    char16_t field[32] = {};
    Int4ToUString(value, field, width);
    return std::u16string(field, static_cast<size_t>(width));
}

// The fewest digits that read back as the same double: every value of the project comes back
// from the text exactly as it was stored.
std::u16string ExactReal(double value) {
    // A value beyond the reals a project keeps (left by an older program in a project) has no
    // text the reader takes: it goes as the largest value the reader keeps, a value that is no
    // number as 0.
    if (std::isnan(value))
        value = 0.0;
    else if (std::fabs(value) > kLargestReal)
        value = std::copysign(kLargestReal, value);
    // Plain decimals read best where they stay short (0.0002, 33000000000); the rest goes in
    // exponent form (1e+300, 2.5e-07).
    const double magnitude = std::fabs(value);
    const bool plain = magnitude == 0.0 || (magnitude >= 1e-5 && magnitude < 1e16);
    char digits[64] = {};
    const auto end = plain ? std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed).ptr
                           : std::to_chars(digits, digits + sizeof digits, value, std::chars_format::scientific).ptr;
    return std::u16string(digits, end);
}

// A value in a field of width characters, right-aligned; a longer value widens the field.
std::u16string RealField(double value, int32_t width) {
    std::u16string text = ExactReal(value);
    if (text.size() < static_cast<size_t>(width))
        text.insert(0, static_cast<size_t>(width) - text.size(), u' ');
    return text;
}

std::u16string WithoutBlanks(const std::u16string& text) {
    std::u16string out;
    for (char16_t c : text)
        if (c != u' ') out += c;
    return out;
}

void WriteLine(const std::u16string& text) {
    std::string bytes = platform::Utf16ToAnsi(text);
    if (platform::AnsiToUtf16(bytes) != text) g_export.lossy.push_back(bytes.substr(0, bytes.find(" !!!")));
    bytes += "\r\n";
    WriteFile(g_export.file, 0, bytes.data(), static_cast<int32_t>(bytes.size()));
}

void TextLine(int32_t id) {
    WriteLine(Text(id));
}

void IntLine(int32_t id, int32_t value) {
    WriteLine(Replace(Text(id), u"[§V]", TrimLeft(IntField(value, 12))));
}

void RealLine(int32_t id, double value) {
    WriteLine(Replace(Text(id), u"[§V]", ExactReal(value)));
}

void IntList(const std::vector<int32_t>& values) {
    std::u16string line;
    for (size_t i = 0; i < values.size(); ++i)
        line += (i ? u"," : u"") + IntField(values[i], 5);
    WriteLine(WithoutBlanks(line));
}

void RealList(const std::vector<double>& values) {
    std::u16string line;
    for (size_t i = 0; i < values.size(); ++i)
        line += (i ? u"," : u"") + ExactReal(values[i]);
    WriteLine(line);
}

// A table row: the number in 4 characters, each real right-aligned behind one blank. values lies in a
// packed record: read by copy.
void TableRow(int32_t number, const void* values, int32_t count) {
    std::u16string line = IntField(number, 4);
    for (int32_t i = 0; i < count; ++i) {
        double value = 0.0;
        std::memcpy(&value, static_cast<const uint8_t*>(values) + 8 * i, 8);
        line += u" " + RealField(value, kRealColumn - 1);
    }
    WriteLine(line);
}

// Opens (mode 0) or completes (mode 1) the head of a block.
void BlockHead(int32_t id, int32_t mode) {
    int32_t position = 0;
    LoadFilePointer(g_export.file, position);
    if (mode == 0) {
        g_export.headPosition = position;
        g_export.head = Text(id);
        std::u16string line =
            g_export.head + u" !!! Blocco " + TrimLeft(IntField(g_export.blockCounter++, 8));
        line.resize(g_export.head.size() + 30, u' ');
        WriteLine(line);
        return;
    }
    const auto length = static_cast<int32_t>(g_export.head.size() + 30);
    const int32_t body = position - g_export.headPosition - (length + 2);
    std::u16string head = Replace(g_export.head, u"[§I]", TrimLeft(IntField(body, 12)));
    // The head keeps its width: the number written after "Blocco" is found again behind "!!!".
    std::u16string line = head + u" !!! Blocco " + TrimLeft(IntField(g_export.blockCounter - 1, 8));
    line.resize(static_cast<size_t>(length), u' ');
    SetFilePosition(g_export.file, g_export.headPosition);
    WriteLine(line);
    SetFilePosition(g_export.file, position);
}

void BlockEnd() {
    TextLine(18604);
    WriteLine(u"");
}

// One block: its head, the body written by body(), the completed head and the end.
template <typename Body> void Block(int32_t id, Body body) {
    BlockHead(id, 0);
    body();
    BlockHead(id, 1);
    BlockEnd();
}

// A real of a packed record, taken by value: the record's reals are not aligned.
double Real(double value) {
    return value;
}

// field lies in a packed record: read by copy.
std::vector<double> Reals(const void* field, int32_t count) {
    std::vector<double> values(static_cast<size_t>(count));
    std::memcpy(values.data(), field, static_cast<size_t>(count) * 8);
    return values;
}

// The temperature in °C whose reading (plus 273.15) gives back the kelvin stored: the plain
// difference can be a unit of the last place off above 546 K, and a neighbour then reads exactly.
double CelsiusOf(double kelvin) {
    const double celsius = kelvin - kKelvin;
    double below = celsius, above = celsius;
    for (int32_t step = 0; step < 4 && std::isfinite(celsius); ++step) {
        if (below + kKelvin == kelvin) return below;
        if (above + kKelvin == kelvin) return above;
        below = std::nextafter(below, -HUGE_VAL);
        above = std::nextafter(above, HUGE_VAL);
    }
    return celsius;
}

double Celsius(const TemperatureTable& table, int32_t point) {
    return CelsiusOf(Real(table.temperature[point]));
}

bool NonZero(const void* strains) {
    for (double value : Reals(strains, 3))
        if (value != 0.0) return true;
    return false;
}

// The component records, each zero beyond its packet.
template <typename Record> bool LoadRecord(Record& record, int32_t code, int32_t& present) {
    std::memset(&record, 0, sizeof record);
    int32_t size = 0, a = 0;
    const uint8_t* data = GetBoxPacket(size, a, code, present);
    if (!data || size <= 0) return false;
    std::memcpy(&record, data, static_cast<size_t>(std::min<int32_t>(size, sizeof record)));
    return true;
}

struct Shape {
    int32_t type;
    int32_t nameId;
    int32_t dimensions;
};
constexpr Shape kShapes[] = {{1001, 18661, 0}, {1002, 18662, 4}, {1003, 18663, 4},  {1004, 18664, 6},
                             {1005, 18665, 6}, {1006, 18666, 6}, {1007, 18667, 10}, {1008, 18668, 3},
                             {1009, 18669, 3}, {1010, 18670, 4}, {1011, 18671, 4},  {1012, 18672, 6},
                             {1013, 18673, 7}, {1014, 18674, 6}};

void WriteFdSSezGeo(const SezGeoElement& element) {
    const Shape* shape = nullptr;
    for (const Shape& s : kShapes)
        if (s.type == element.shapeType) shape = &s;
    if (!shape) {
        Fatal("*");
        return;
    }
    TextLine(shape->nameId);
    if (shape->type == 1001) {
        IntList({4, kRealColumn, kRealColumn});
        TextLine(11818);
        for (int32_t i = 0; i < std::clamp(element.vertexCount, 0, 162); ++i)
            TableRow(i + 1, element.vertices[i], 2);
        return;
    }
    if (shape->type == 1008) {
        int32_t count = 0;
        std::memcpy(&count, &element.dimensions[3], 4);
        std::u16string line;
        for (int32_t i = 0; i < 3; ++i)
            line += ExactReal(Real(element.dimensions[i])) + u",";
        WriteLine(line + TrimLeft(IntField(count, 5)));
        return;
    }
    RealList(Reals(element.dimensions, shape->dimensions));
}

void SectionBlocks(int32_t phase) {
    static SezGeoRecord record;
    for (int32_t n = 1; n <= 10; ++n) {
        int32_t code = 0, present = 0;
        GetCodeGGEO(n, code);
        if (!LoadRecord(record, code, present) || record.element.shapeType == 0) continue;
        const int32_t m = record.materialKind;
        const bool resisting = m >= 1 && m <= 3;
        const auto number = [&] {
            IntLine(11873, n);
            IntLine(11912, m);
        };
        switch (phase) {
        case 5:
            Block(11815, [&] {
                number();
                TextLine(present == 0 ? 11813 : 11814);
                WriteLine(Replace(Text(11870), u"[§V]", FdSDescription(record.element.description, 64)));
                WriteFdSSezGeo(record.element);
            });
            break;
        case 10:
            Block(11911, [&] {
                number();
                if (m == 5) {
                    RealLine(11882, Real(record.cavityCc));
                    RealLine(11883, Real(record.cavityCi));
                    RealLine(11884, Real(record.cavityCe));
                    return;
                }
                for (int32_t t = 0; t < 3; ++t) {
                    TextLine(11913 + t);
                    for (int32_t p = 0; p < 13; ++p)
                        RealList({Celsius(record.tables[t], p), Real(record.tables[t].value[p])});
                }
                if (m == 1) {
                    TextLine(11917);
                    RealLine(11916, Real(record.freeWater));
                }
            });
            break;
        case 11:
            if (!resisting) break;
            Block(11826, [&] {
                number();
                WriteLine(Replace(Text(11870), u"[§V]", FdSDescription(record.material.description, 64)));
                const std::vector<double> p = Reals(record.material.parameters, 16);
                if (m == 1) {
                    TextLine(11827);
                    RealList({p[0], p[2], p[3], p[6], p[7], p[8], p[9]});
                } else if (m == 2) {
                    TextLine(11828);
                    RealList(std::vector<double>(p.begin(), p.begin() + 9));
                } else {
                    TextLine(11829);
                    for (int32_t k = 0; k < 6; ++k)
                        RealList({p[2 * k], p[2 * k + 1]});
                }
            });
            break;
        case 12:
            if (!resisting || DOC().referenceStandard != 1) break;
            Block(11834, [&] {
                number();
                TextLine(11835 + m - 1);
                // fk or fay, fap, E, ec1, ecu1 and dL tables by material kind; T from the first.
                static constexpr int32_t kConcrete[] = {4, 7, 8, 3};
                static constexpr int32_t kSteel[] = {4, 5, 6, 3};
                static constexpr int32_t kGeneric[] = {4, 3};
                const int32_t* tables = m == 1 ? kConcrete : m == 2 ? kSteel : kGeneric;
                const int32_t count = m == 3 ? 2 : 4;
                for (int32_t p = 0; p < 13; ++p) {
                    std::vector<double> line{Celsius(record.tables[tables[0]], p)};
                    for (int32_t k = 0; k < count; ++k)
                        line.push_back(Real(record.tables[tables[k]].value[p]));
                    RealList(line);
                }
            });
            break;
        case 13:
            if (!resisting || !NonZero(record.initialStrain)) break;
            Block(11842, [&] {
                number();
                TextLine(11843);
                RealList(Reals(record.initialStrain, 3));
            });
            break;
        default:
            break;
        }
    }
}

void BarBlocks(int32_t phase) {
    static SezArmRecord record;
    for (int32_t g = 1; g <= 2; ++g) {
        int32_t code = 0, present = 0;
        GetCodeGARM(g, code);
        if (!LoadRecord(record, code, present) || record.element.arrangementType == 0) continue;
        switch (phase) {
        case 6:
            Block(11816, [&] {
                IntLine(11874, g);
                TextLine(present == 0 ? 11813 : 11814);
                WriteLine(Replace(Text(11870), u"[§V]", FdSDescription(record.element.description, 64)));
                if (record.element.arrangementType != 2001 && record.element.arrangementType != 2002) {
                    Fatal("*");
                    return;
                }
                TextLine(18681);
                IntList({4, kRealColumn, kRealColumn, kRealColumn});
                TextLine(11819);
                for (int32_t i = 0; i < std::clamp(record.element.barCount, 0, 1000); ++i)
                    TableRow(i + 1, record.element.bars[i], 3);
            });
            break;
        case 14:
            Block(11830, [&] {
                IntLine(11874, g);
                WriteLine(Replace(Text(11870), u"[§V]", FdSDescription(record.material.description, 64)));
                TextLine(11831);
                RealList(Reals(record.material.parameters, 9));
            });
            break;
        case 15:
            Block(11838, [&] {
                IntLine(11874, g);
                TextLine(11839);
                static constexpr int32_t kTables[] = {1, 2, 3, 0}; // fsy, fsp, E, dL
                for (int32_t p = 0; p < 13; ++p) {
                    std::vector<double> line{Celsius(record.tables[1], p)};
                    for (int32_t t : kTables)
                        line.push_back(Real(record.tables[t].value[p]));
                    RealList(line);
                }
            });
            break;
        case 16:
            if (!NonZero(record.initialStrain)) break;
            Block(11844, [&] {
                IntLine(11874, g);
                TextLine(11845);
                RealList(Reals(record.initialStrain, 3));
            });
            break;
        default:
            break;
        }
    }
}

void TendonBlocks(int32_t phase) {
    static SezCavRecord record;
    int32_t code = 0, present = 0;
    GetCodeGCAV(1, code);
    if (!LoadRecord(record, code, present) || record.element.arrangementType == 0) return;
    switch (phase) {
    case 7:
        Block(11817, [&] {
            TextLine(present == 0 ? 11813 : 11814);
            WriteLine(Replace(Text(11870), u"[§V]", FdSDescription(record.element.description, 64)));
            if (record.element.arrangementType != 3001 && record.element.arrangementType != 3002) {
                Fatal("*");
                return;
            }
            TextLine(18682);
            IntList({4, kRealColumn, kRealColumn, kRealColumn, kRealColumn, kRealColumn});
            TextLine(11820);
            for (int32_t i = 0; i < std::clamp(record.element.tendonCount, 0, 120); ++i)
                TableRow(i + 1, record.element.tendons[i], 5);
        });
        break;
    case 17:
        Block(11832, [&] {
            WriteLine(Replace(Text(11870), u"[§V]", FdSDescription(record.material.description, 64)));
            TextLine(11833);
            const std::vector<double> p = Reals(record.material.parameters, 14);
            RealList({p[0], p[1], p[6], p[2], p[3], p[4], p[5], p[7], p[8], p[9], p[10], p[13]});
        });
        break;
    case 18:
        Block(11840, [&] {
            TextLine(11841);
            static constexpr int32_t kTables[] = {1, 2, 3, 4, 5, 0}; // fpy, fpp, E, ept, epu, dL
            for (int32_t p = 0; p < 13; ++p) {
                std::vector<double> line{Celsius(record.tables[1], p)};
                for (int32_t t : kTables)
                    line.push_back(Real(record.tables[t].value[p]));
                RealList(line);
            }
        });
        break;
    default:
        break;
    }
}

// The verification or shear actions: rows of 152 bytes, three reals and a description, which
// follows the reals on the row's line when there is one.
void ActionBlock(int32_t packetCode, int32_t headId, int32_t countId) {
    int32_t size = 0, rows = 0, b = 0;
    const uint8_t* data = GetBoxPacket(size, rows, packetCode, b);
    if (!data || rows == 0) return;
    rows = std::clamp(rows, 0, size / 152);
    Block(headId, [&] {
        IntLine(countId, rows);
        for (int32_t r = 0; r < rows; ++r) {
            double values[3] = {};
            char16_t label[64] = {};
            std::memcpy(values, data + int64_t{r} * 152, sizeof values);
            std::memcpy(label, data + int64_t{r} * 152 + sizeof values, sizeof label);
            std::u16string line;
            for (double value : values)
                line += (line.empty() ? u"" : u",") + ExactReal(value);
            const std::u16string description = FdSDescription(label, 64);
            if (!TrimLeft(description).empty()) line += u"," + description;
            WriteLine(line);
        }
    });
}

void ShearBlock() {
    int32_t size = 0, a = 0, b = 0;
    const uint8_t* data = GetBoxPacket(size, a, 4101, b);
    if (!data || size == 0) return;
    uint8_t packet[296] = {};
    std::memcpy(packet, data, static_cast<size_t>(std::clamp(size, 0, 296)));
    double reals[15] = {};
    std::memcpy(reals, packet, sizeof reals);
    Block(11896, [&] {
        TextLine(11897);
        std::vector<double> first(reals, reals + 7);
        first.push_back(Real(DOC().shearParameters[0]));
        first.push_back(Real(DOC().shearParameters[1]));
        RealList(first);
        TextLine(11898);
        RealList(std::vector<double>(reals + 7, reals + 11));
        TextLine(11899);
        RealList(std::vector<double>(reals + 11, reals + 15));
        TextLine(11900);
        for (int32_t s = 0; s < 4; ++s) {
            const uint8_t* stirrups = packet + 120 + 44 * s;
            int32_t flag = 0;
            double values[5] = {};
            std::memcpy(&flag, stirrups, 4);
            std::memcpy(values, stirrups + 4, sizeof values);
            IntList({flag});
            RealList(std::vector<double>(values, values + 5));
        }
    });
}

void BoundaryBlock() {
    int32_t size = 0, count = 0, b = 0;
    const uint8_t* data = GetBoxPacket(size, count, 4001, b);
    if (!data) count = 0;
    Block(11901, [&] {
        IntLine(11902, count);
        // One line for every counted edge, so that the reader finds as many as the count says.
        for (int32_t i = 0; i < count; ++i) {
            int32_t code = 0;
            if (int64_t{i} * 4 + 4 <= size) std::memcpy(&code, data + int64_t{i} * 4, 4);
            if (code >= 101 && code <= 104)
                IntLine(11903 + code - 101, code - 100);
            else
                IntLine(11903, 0);
        }
    });
}

// "!!!" would start a comment: a blank keeps its marks apart.
std::u16string WithoutCommentMark(std::u16string text) {
    for (size_t at = text.find(u"!!!"); at != std::u16string::npos; at = text.find(u"!!!"))
        text.insert(at + 2, u" ");
    return text;
}

// The file is written in the Windows code page, which lacks most scripts: the texts that lost a
// character are named once the file is written, as the file holds them.
void TellLossyTexts() {
    if (g_export.lossy.empty()) return;
    std::string text = "La codifica del file FdS (Windows-1252) non ha alcuni caratteri dei testi del "
                       "progetto: nel file sono scritti come \"?\".";
    for (const std::string& line : g_export.lossy)
        text += "\n" + line;
    DOCMessageBox(GV().mainWindow, text.c_str(), "PXR", kMbOk | kMbIconExclamation);
}

} // namespace

std::u16string FdSDescription(const char16_t* text, int32_t capacity) {
    std::u16string out;
    for (int32_t i = 0; i < capacity && text[i] != u'\0'; ++i)
        out += text[i];
    out = WithoutCommentMark(out);
    if (out.size() > kDescriptionUnits) out.resize(kDescriptionUnits);
    return out;
}

void LoadFilePointer(const EngineFile& file, int32_t& position) {
    position = FilePosition(file);
    if (position < 1) Fatal("LoadFilePointer");
}

void ScriviFdS(const EngineFile& file) {
    g_export = ExportState{};
    g_export.file = file;
    GV().outputFile = file;
    SetFilePosition(file, 1);
    RecordDOC& doc = DOC();
    Block(18602, [] {
        TextLine(11801);
        TextLine(11802);
        TextLine(11803);
    });
    int32_t titleLength = 0;
    while (titleLength < 128 && doc.documentName[titleLength] != u'\0')
        ++titleLength;
    if (titleLength > 0 && titleLength < 128)
        Block(11804, [&] {
            WriteLine(WithoutCommentMark(std::u16string(doc.documentName, static_cast<size_t>(titleLength))));
        });
    Block(11805, [&] {
        IntLine(11806, doc.domainType);
        RealLine(11807, doc.meshSize[0]);
        RealLine(11808, doc.meshSize[1]);
        RealLine(11809, doc.exposureTime);
    });
    Block(11861, [&] {
        IntLine(11862, doc.referenceSystem);
        IntLine(11863, doc.concreteLaw);
        IntLine(11864, doc.structuralSteelLaw);
        IntLine(11865, doc.reinforcingSteelLaw);
        IntLine(11866, doc.tendonLaw);
        IntLine(11867, doc.fireCurve);
    });
    SectionBlocks(5);
    BarBlocks(6);
    TendonBlocks(7);
    BoundaryBlock();
    Block(11907, [&] {
        const double* v = doc.boundaryThermal;
        TextLine(11908);
        RealList({v[kHotFaceCc], v[kHotFaceCi], CelsiusOf(v[kInitialTemperature]), v[kTemperatureRatio]});
        TextLine(11909);
        RealList({v[kSecondHotFaceCc], v[kSecondHotFaceCi]});
        TextLine(11910);
        RealList({v[kColdFaceCc], v[kColdFaceCi]});
    });
    for (int32_t phase : {10, 11, 12, 13})
        SectionBlocks(phase);
    for (int32_t phase : {14, 15, 16})
        BarBlocks(phase);
    for (int32_t phase : {17, 18})
        TendonBlocks(phase);
    int32_t size = 0, a = 0, b = 0;
    const uint8_t* axial = GetBoxPacket(size, a, 4010, b);
    double value = 0.0;
    if (axial && size == 8) std::memcpy(&value, axial, 8);
    if (axial && size == 8 && !(value == 0.0)) Block(11890, [&] { RealLine(11891, value); });
    ActionBlock(4011, 11892, 11893);
    ShearBlock();
    ActionBlock(4012, 11894, 11895);
    Block(18603, [] { TextLine(11801); });
    int32_t end = 0;
    LoadFilePointer(file, end);
    TruncateFile(file, end);
}

void EsportaFdS(char* name) {
    std::memset(name, 0, kPathBytes);
    if (SaveFileDialog(static_cast<int32_t>(GV().mainWindow), nullptr, 18151, 18152, 17509, name, kPathBytes,
                       1) == 0 ||
        name[0] == '\0') {
        std::memset(name, 0, kPathBytes);
        return;
    }
    EngineFile file = 0;
    int32_t mode = 3;
    OpenFile(file, name, kOpenExisting, kAccessReadWrite);
    if (file == 0) {
        mode = 0;
        OpenFile(file, name, kCreateNew, kAccessReadWrite);
        if (file == 0) {
            MessageBoxIds(18407, 1);
            std::memset(name, 0, kPathBytes);
            return;
        }
    }
    int32_t refused = 1;
    CheckDOCFile(file, name, mode, refused);
    CloseFile(file, name, 0);
    if (refused) {
        std::memset(name, 0, kPathBytes);
        return;
    }
    if (DocFileKind() != kDocNewFile && DocFileKind() != kDocFdsText) Fatal("EsportaFdS");
}

void EsportaFile(const int32_t& code, CommandResult&) {
    if (code != 1) {
        MessageBoxIds(kTextFunctionDisabled, 2);
        return;
    }
    char name[kPathBytes] = {};
    EsportaFdS(name);
    if (name[0] == '\0') return;
    EngineFile file = 0;
    OpenFile(file, name, kOpenExisting, kAccessReadWrite);
    if (file == 0) {
        MessageBoxIds(18407, 1);
        return;
    }
    ScriviFdS(file);
    CloseFile(file, name, 0);
    TellLossyTexts();
}
