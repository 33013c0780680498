// Writing the project as an FdS exchange text: the line writers and the blocks.
#include "analysis/engine/store/fds_export.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "analysis/engine/store/boundary.h"
#include "analysis/engine/store/box_packet_store.h"
#include "analysis/engine/store/component_records.h"
#include "analysis/engine/store/document_file.h"
#include "analysis/engine/store/fds_import.h"
#include "analysis/engine/store/project_record.h"
#include "analysis/engine/store/texts.h"
#include "analysis/engine/store/units.h"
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
    // What the project holds beyond the format's blocks, named for the notice.
    std::vector<std::string> beyond;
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

// Opens (mode 0) or completes (mode 1) the head of a block whose head text is headText.
void BlockHead(const std::u16string& headText, int32_t mode) {
    int32_t position = 0;
    LoadFilePointer(g_export.file, position);
    if (mode == 0) {
        g_export.headPosition = position;
        g_export.head = headText;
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
template <typename Body> void BlockOf(const std::u16string& headText, Body body) {
    BlockHead(headText, 0);
    body();
    BlockHead(headText, 1);
    BlockEnd();
}

template <typename Body> void Block(int32_t id, Body body) {
    BlockOf(Text(id), body);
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
        // A count the text does not carry goes as 0, and whole in PXR's own block.
        WriteLine(line + TrimLeft(IntField(kFdsPolygonSides.Carries(count) ? count : 0, 5)));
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
            IntLine(11912, kFdsMaterials.Carries(m) ? m : 0);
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

// The verification or shear actions: rows of 152 bytes, three reals and a description. A row's
// line holds its three values, as the format has it; the descriptions go into PXR's own block.
void ActionBlock(int32_t packetCode, int32_t headId, int32_t countId) {
    int32_t size = 0, rows = 0, b = 0;
    const uint8_t* data = GetBoxPacket(size, rows, packetCode, b);
    if (!data || rows == 0) return;
    rows = std::clamp(rows, 0, size / 152);
    Block(headId, [&] {
        IntLine(countId, rows);
        for (int32_t r = 0; r < rows; ++r) {
            double values[3] = {};
            std::memcpy(values, data + int64_t{r} * 152, sizeof values);
            RealList(std::vector<double>(values, values + 3));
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

// One notice once the file is written: what the project holds that the format's blocks have no
// place for (PXR's own block carries it, which other readers of the format pass over), and the
// texts that lost a character to the Windows code page of the file, as its blocks hold them.
void TellNotice() {
    std::string text;
    if (!g_export.beyond.empty()) {
        text = "Il formato FdS non ha posto per questi dati del progetto: PXR li scrive nel blocco "
               "PXR_DatiAggiuntivi, che rilegge aprendo il file, mentre gli altri lettori del formato "
               "lo saltano.";
        for (const std::string& line : g_export.beyond)
            text += "\n- " + line;
    }
    if (!g_export.lossy.empty()) {
        if (!text.empty()) text += "\n\n";
        text += "La codifica del file FdS (Windows-1252) non ha alcuni caratteri dei testi del "
                "progetto: nei blocchi del formato sono scritti come \"?\", PXR li rilegge interi dal "
                "suo blocco.";
        for (const std::string& line : g_export.lossy)
            text += "\n" + line;
    }
    if (text.empty()) return;
    DOCMessageBox(GV().mainWindow, text.c_str(), "PXR", kMbOk | kMbIconExclamation);
}

// --- PXR's own block ---

// A part of a record or of the document block, named for the notice.
struct Region {
    size_t begin;
    size_t end;
    const char* name;
};

#define PXR_FIELD(type, field, name)                                                                         \
    { offsetof(type, field), offsetof(type, field) + sizeof(type::field), name }
const Region kDocumentRegions[] = {
    PXR_FIELD(DocGlobalBlock, referenceSystem, "sistema di riferimento"),
    PXR_FIELD(DocGlobalBlock, secondReference, "secondo sistema di riferimento"),
    PXR_FIELD(DocGlobalBlock, domainType, "tipo di dominio"),
    PXR_FIELD(DocGlobalBlock, referenceStandard, "normativa di riferimento"),
    PXR_FIELD(DocGlobalBlock, laws, "legami dei materiali"),
    PXR_FIELD(DocGlobalBlock, shearOption, "opzione di verifica a taglio"),
    PXR_FIELD(DocGlobalBlock, domainPrecision, "precisione dei domini"),
    PXR_FIELD(DocGlobalBlock, fireCurve, "curva di incendio"),
    PXR_FIELD(DocGlobalBlock, printLanguage, "lingua dei tabulati"),
    PXR_FIELD(DocGlobalBlock, shearKind, "tipo calcolo a taglio"),
    PXR_FIELD(DocGlobalBlock, meshSize, "passo della mesh"),
    PXR_FIELD(DocGlobalBlock, exposureTime, "tempo di esposizione"),
    PXR_FIELD(DocGlobalBlock, boundaryThermal, "parametri termici della frontiera"),
    PXR_FIELD(DocGlobalBlock, concreteFactor, "coefficiente del calcestruzzo"),
    PXR_FIELD(DocGlobalBlock, cubeCylinderFactor, "rapporto tra resistenza cilindrica e cubica"),
    PXR_FIELD(DocGlobalBlock, shearParameters, "parametri di verifica a taglio"),
    PXR_FIELD(DocGlobalBlock, resultOptions, "opzioni di visualizzazione dei risultati"),
    PXR_FIELD(DocGlobalBlock, materialModes, "impostazioni AUTO SET DATI dei materiali"),
};
const Region kSectionRegions[] = {
    PXR_FIELD(SezGeoRecord, materialKind, "tipo materiale"),
    {offsetof(SezGeoRecord, element), offsetof(SezGeoRecord, element) + 128, "nome"},
    {offsetof(SezGeoRecord, element) + 128, offsetof(SezGeoRecord, element) + 256, "descrizione"},
    {offsetof(SezGeoRecord, element) + 256, offsetof(SezGeoRecord, initialStrain), "geometria"},
    PXR_FIELD(SezGeoRecord, initialStrain, "deformazioni iniziali"),
    {offsetof(SezGeoRecord, material), offsetof(SezGeoRecord, material) + 128, "nome del materiale"},
    {offsetof(SezGeoRecord, material) + 128, offsetof(SezGeoRecord, material) + 256,
     "descrizione del materiale"},
    {offsetof(SezGeoRecord, material) + 256, offsetof(SezGeoRecord, cavityCc), "parametri del materiale"},
    {offsetof(SezGeoRecord, cavityCc), offsetof(SezGeoRecord, tables), "parametri termici"},
    {offsetof(SezGeoRecord, tables), sizeof(SezGeoRecord), "tabelle dei parametri del materiale"},
};
const Region kBarRegions[] = {
    {0, 128, "nome"},
    {128, 256, "descrizione"},
    {256, offsetof(SezArmRecord, initialStrain), "disposizione delle armature"},
    PXR_FIELD(SezArmRecord, initialStrain, "deformazioni iniziali"),
    {offsetof(SezArmRecord, material), offsetof(SezArmRecord, material) + 128, "nome del materiale"},
    {offsetof(SezArmRecord, material) + 128, offsetof(SezArmRecord, material) + 256,
     "descrizione del materiale"},
    {offsetof(SezArmRecord, material) + 256, offsetof(SezArmRecord, tables), "parametri del materiale"},
    {offsetof(SezArmRecord, tables), sizeof(SezArmRecord), "tabelle dei parametri del materiale"},
};
const Region kTendonRegions[] = {
    {0, 128, "nome"},
    {128, 256, "descrizione"},
    {256, offsetof(SezCavRecord, initialStrain), "disposizione dei cavi"},
    PXR_FIELD(SezCavRecord, initialStrain, "deformazioni iniziali"),
    {offsetof(SezCavRecord, material), offsetof(SezCavRecord, material) + 128, "nome del materiale"},
    {offsetof(SezCavRecord, material) + 128, offsetof(SezCavRecord, material) + 256,
     "descrizione del materiale"},
    {offsetof(SezCavRecord, material) + 256, offsetof(SezCavRecord, tables), "parametri del materiale"},
    {offsetof(SezCavRecord, tables), sizeof(SezCavRecord), "tabelle dei parametri del materiale"},
};
#undef PXR_FIELD

// The name of a packet for the notice.
std::string PacketName(int32_t code, int32_t rows) {
    if (code >= 1001 && code <= 1010) return "sezione geometrica " + std::to_string(code - 1000);
    if (code == 2001 || code == 2002) return "armature ordinarie, gruppo " + std::to_string(code - 2000);
    switch (code) {
    case 3001:
        return "cavi di precompressione";
    case 4001:
        return "frontiera termica";
    case 4004:
        return "lista delle azioni assiali N-Mx-My (" + std::to_string(rows) +
               (rows == 1 ? " riga)" : " righe)");
    case 4010:
        return "azione assiale di riferimento";
    case 4011:
        return "sollecitazioni di verifica";
    case 4012:
        return "sollecitazioni di verifica a taglio";
    case 4101:
        return "grandezze di verifica a taglio";
    default:
        return "dati di codice " + std::to_string(code);
    }
}

// The names of the regions that runs of changed bytes touch, in the order of the regions.
std::string RegionNames(const std::vector<std::pair<int32_t, int32_t>>& runs, const Region* regions,
                        size_t count, const char* other) {
    std::vector<std::string> names;
    const auto add = [&names](const std::string& name) {
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    };
    for (size_t r = 0; r < count; ++r)
        for (const auto& [begin, end] : runs)
            if (static_cast<size_t>(begin) < regions[r].end && static_cast<size_t>(end) > regions[r].begin)
                add(regions[r].name);
    for (const auto& [begin, end] : runs) {
        bool inside = false;
        for (size_t r = 0; r < count; ++r)
            inside = inside || (static_cast<size_t>(begin) >= regions[r].begin &&
                                static_cast<size_t>(end) <= regions[r].end);
        if (!inside) add(other);
    }
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "" : ", ") + name;
    return text;
}

std::u16string Hex(const uint8_t* bytes, int32_t count) {
    static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
    std::u16string text;
    for (int32_t i = 0; i < count; ++i) {
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 15];
    }
    return text;
}

std::u16string Ascii(const std::string& text) {
    return std::u16string(text.begin(), text.end());
}

// The runs [begin, end) of the bytes of now that differ from then (from zero without then), among
// the bytes open marks (all without open); runs closer than 8 bytes are joined.
std::vector<std::pair<int32_t, int32_t>> Runs(const uint8_t* now, const uint8_t* then, int32_t size,
                                              const std::vector<bool>* open = nullptr) {
    std::vector<std::pair<int32_t, int32_t>> runs;
    for (int32_t i = 0; i < size; ++i) {
        if (now[i] == (then ? then[i] : 0) || (open && !(*open)[static_cast<size_t>(i)])) continue;
        if (!runs.empty() && i - runs.back().second < 8)
            runs.back().second = i + 1;
        else
            runs.emplace_back(i, i + 1);
    }
    return runs;
}

// Lines "name=prefix offset,hex" for the runs, each of at most 100 bytes, so that a line stays
// within what readers of the format take from a block they do not know; comment, when given, says
// what the bytes are.
void RunLines(const std::string& namePrefix, const uint8_t* now,
              const std::vector<std::pair<int32_t, int32_t>>& runs, std::vector<std::u16string>& lines,
              const std::string& comment = std::string()) {
    constexpr int32_t kRunBytes = 100;
    for (const auto& [begin, end] : runs)
        for (int32_t at = begin; at < end; at += kRunBytes) {
            const int32_t count = std::min(kRunBytes, end - at);
            lines.push_back(Ascii(namePrefix + std::to_string(at) + ",") + Hex(now + at, count) +
                            (comment.empty() ? u"" : u" !!! " + Ascii(comment)));
        }
}

// --- the bytes the format's blocks have no place for ---
//
// PXR's own block gives back only these: a value the blocks carry keeps what the blocks give (a
// value no real could hold is read as the blocks write it, an arrangement as the blocks name it).

struct OpenBytes {
    std::vector<bool> open;
    explicit OpenBytes(size_t size) : open(size, false) {}
    void Add(size_t begin, size_t count) {
        for (size_t i = begin; i < begin + count && i < open.size(); ++i)
            open[i] = true;
    }
};

// The fields of the document block without a place in the format's blocks.
std::vector<bool> DocumentOpenBytes(const DocGlobalBlock& block) {
    OpenBytes bytes(sizeof(DocGlobalBlock));
    // A law code the options block does not carry.
    for (size_t k = 0; k < 4; ++k)
        if (!kFdsLaws[k].Carries(block.laws[k])) bytes.Add(offsetof(DocGlobalBlock, laws) + 4 * k, 4);
    bytes.Add(offsetof(DocGlobalBlock, secondReference), 4);
    bytes.Add(offsetof(DocGlobalBlock, referenceStandard), 4);
    bytes.Add(offsetof(DocGlobalBlock, shearOption), 8);   // and the precision of the domains
    bytes.Add(offsetof(DocGlobalBlock, printLanguage), 8); // and the kind of shear analysis
    bytes.Add(offsetof(DocGlobalBlock, boundaryThermal) + 8 * kColdFaceTemperature, 8);
    bytes.Add(offsetof(DocGlobalBlock, concreteFactor), 16); // and the cube-to-cylinder factor
    bytes.Add(offsetof(DocGlobalBlock, resultOptions), sizeof(DocGlobalBlock::resultOptions));
    bytes.Add(offsetof(DocGlobalBlock, materialModes), sizeof(DocGlobalBlock::materialModes));
    return bytes.open;
}

// The material element: its name and description (the blocks keep 63 characters of the code page of
// the file), its header and rest, and the parameters out of the places the blocks carry.
void MaterialOpenBytes(OpenBytes& bytes, size_t at, const std::vector<int32_t>& carried) {
    bytes.Add(at + offsetof(MaterialElement, name), 128);
    bytes.Add(at + offsetof(MaterialElement, description), 128);
    bytes.Add(at + offsetof(MaterialElement, header), sizeof(MaterialElement::header));
    bytes.Add(at + offsetof(MaterialElement, rest), sizeof(MaterialElement::rest));
    for (int32_t p = 0; p < 16; ++p)
        if (std::find(carried.begin(), carried.end(), p) == carried.end())
            bytes.Add(at + offsetof(MaterialElement, parameters) + 8 * static_cast<size_t>(p), 8);
}

// Tables against temperature: carried lists the tables whose values the blocks write, the first
// giving the temperatures of every line; the other temperatures, and the tables not listed, are
// without a place.
void TablesOpenBytes(OpenBytes& bytes, size_t at, int32_t count, const std::vector<int32_t>& carried) {
    for (int32_t t = 0; t < count; ++t) {
        const size_t table = at + sizeof(TemperatureTable) * static_cast<size_t>(t);
        const auto listed = std::find(carried.begin(), carried.end(), t);
        if (listed == carried.end())
            bytes.Add(table, sizeof(TemperatureTable));
        else if (listed != carried.begin())
            bytes.Add(table, sizeof(TemperatureTable::temperature));
    }
}

std::vector<bool> SectionOpenBytes(const SezGeoRecord& record) {
    OpenBytes bytes(sizeof(SezGeoRecord));
    const size_t element = offsetof(SezGeoRecord, element);
    bytes.Add(element + offsetof(SezGeoElement, name), 128);
    bytes.Add(element + offsetof(SezGeoElement, description), 128);
    const int32_t m = record.materialKind;
    if (!kFdsMaterials.Carries(m))
        bytes.Add(offsetof(SezGeoRecord, materialKind), sizeof record.materialKind);
    // The outline of a polygon without one of the counts of sides its generator draws: the mask
    // leaves the vertices it had, and the text carries no count out of the range.
    int32_t sides = 0;
    std::memcpy(&sides, &record.element.dimensions[3], 4);
    if (record.element.shapeType == 1008 && (sides < kFdsPolygonSides.first || sides > kFdsPolygonSides.last))
        bytes.Add(element + 256, offsetof(SezGeoRecord, initialStrain) - element - 256);
    const bool resisting = m >= 1 && m <= 3;
    if (!resisting) bytes.Add(offsetof(SezGeoRecord, initialStrain), sizeof record.initialStrain);
    std::vector<int32_t> parameters;
    // The design strength of concrete (place 1) follows from its cube strength at every open.
    if (m == 1) parameters = {0, 1, 2, 3, 6, 7, 8, 9};
    if (m == 2) parameters = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    if (m == 3) parameters = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    MaterialOpenBytes(bytes, offsetof(SezGeoRecord, material), parameters);
    if (m != 5) bytes.Add(offsetof(SezGeoRecord, cavityCc), 24);
    if (m != 1) bytes.Add(offsetof(SezGeoRecord, freeWater), 8);
    const size_t tables = offsetof(SezGeoRecord, tables);
    if (m == 5) bytes.Add(tables, 3 * sizeof(TemperatureTable));
    std::vector<int32_t> statics;
    if (DOC().referenceStandard == 1) {
        if (m == 1) statics = {4, 7, 8, 3};
        if (m == 2) statics = {4, 5, 6, 3};
        if (m == 3) statics = {4, 3};
    }
    TablesOpenBytes(bytes, tables + 3 * sizeof(TemperatureTable), 6, {});
    if (!statics.empty()) {
        // The static tables are numbered from the first of the record's nine.
        OpenBytes listed(sizeof(SezGeoRecord));
        TablesOpenBytes(listed, tables, 9, statics);
        for (size_t i = tables + 3 * sizeof(TemperatureTable); i < sizeof(SezGeoRecord); ++i)
            bytes.open[i] = listed.open[i];
    }
    return bytes.open;
}

std::vector<bool> BarsOpenBytes() {
    OpenBytes bytes(sizeof(SezArmRecord));
    bytes.Add(offsetof(SezArmElement, name), 128);
    bytes.Add(offsetof(SezArmElement, description), 128);
    bytes.Add(offsetof(SezArmElement, layoutCount),
              offsetof(SezArmElement, bars) - offsetof(SezArmElement, layoutCount));
    MaterialOpenBytes(bytes, offsetof(SezArmRecord, material), {0, 1, 2, 3, 4, 5, 6, 7, 8});
    TablesOpenBytes(bytes, offsetof(SezArmRecord, tables), 4, {1, 2, 3, 0});
    return bytes.open;
}

std::vector<bool> TendonsOpenBytes() {
    OpenBytes bytes(sizeof(SezCavRecord));
    bytes.Add(offsetof(SezCavElement, name), 128);
    bytes.Add(offsetof(SezCavElement, description), 128);
    bytes.Add(offsetof(SezCavElement, layoutCount),
              offsetof(SezCavElement, tendons) - offsetof(SezCavElement, layoutCount));
    MaterialOpenBytes(bytes, offsetof(SezCavRecord, material), {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 13});
    TablesOpenBytes(bytes, offsetof(SezCavRecord, tables), 6, {1, 2, 3, 4, 5, 0});
    return bytes.open;
}

// The descriptions of the rows of an action table.
std::vector<bool> ActionsOpenBytes(size_t size) {
    OpenBytes bytes(size);
    for (size_t row = 0; row + 152 <= size; row += 152)
        bytes.Add(row + 24, 128);
    return bytes.open;
}

// The bytes of a packet without a place in the format's blocks; every byte of a packet of a code the
// blocks do not write.
std::vector<bool> PacketOpenBytes(int32_t code, const std::vector<uint8_t>& packet) {
    if (code >= 1001 && code <= 1010 && packet.size() == sizeof(SezGeoRecord)) {
        static SezGeoRecord record;
        std::memcpy(&record, packet.data(), sizeof record);
        return SectionOpenBytes(record);
    }
    if ((code == 2001 || code == 2002) && packet.size() == sizeof(SezArmRecord)) return BarsOpenBytes();
    if (code == 3001 && packet.size() == sizeof(SezCavRecord)) return TendonsOpenBytes();
    if (code == 4011 || code == 4012) return ActionsOpenBytes(packet.size());
    if (code == kBoundaryCode) {
        // The edges of a kind the boundary block does not carry.
        OpenBytes bytes(packet.size());
        for (size_t at = 0; at + 4 <= packet.size(); at += 4) {
            int32_t edge = 0;
            std::memcpy(&edge, packet.data() + at, 4);
            if (edge < kEdgeKindBase || !kFdsEdgeKinds.Carries(edge - kEdgeKindBase)) bytes.Add(at, 4);
        }
        return bytes.open;
    }
    const bool written = (code >= 1001 && code <= 1010) || code == 2001 || code == 2002 || code == 3001 ||
                         code == kBoundaryCode || code == 4010 || code == 4101;
    return std::vector<bool>(packet.size(), !written);
}

// The saved packets of the document store, by code, with their attributes.
struct PacketImage {
    int32_t a = 0;
    int32_t b = 0;
    std::vector<uint8_t> bytes;
};
struct ProjectImage {
    DocGlobalBlock block{};
    char16_t title[128] = {};
    std::map<int32_t, PacketImage> packets;
};

ProjectImage TakeImage() {
    ProjectImage image;
    RecordDOC& doc = DOC();
    ExchangeDOCBlock(doc, image.block, true);
    for (int32_t i = 0; i < 127 && doc.documentName[i] != u'\0'; ++i)
        image.title[i] = doc.documentName[i];
    const BoxPacketStore& store = DocumentStore();
    for (int32_t i = 0; i < store.count; ++i) {
        const BoxPacketEntry& entry = store.entries[i];
        int32_t saved = 0;
        if (!IsBoxCode(entry.code)) continue;
        BoxPacketControl(entry.code, saved);
        if (saved != 1 || image.packets.count(entry.code)) continue;
        PacketImage& packet = image.packets[entry.code];
        packet.a = entry.attributeA;
        packet.b = entry.attributeB;
        if (entry.data && entry.size > 0) packet.bytes.assign(entry.data, entry.data + entry.size);
        // A component is its whole record, zero beyond a shorter packet, as the blocks read it.
        size_t record = 0;
        if (entry.code >= 1001 && entry.code <= 1010) record = sizeof(SezGeoRecord);
        if (entry.code == 2001 || entry.code == 2002) record = sizeof(SezArmRecord);
        if (entry.code == 3001) record = sizeof(SezCavRecord);
        if (packet.bytes.size() < record) packet.bytes.resize(record, 0);
    }
    return image;
}

// What a reading of the text just written gives a new project: the project is set aside, the text
// read into a new one without a word, and the project put back whole.
ProjectImage ReadBack() {
    static RecordDOC doc;
    static RecordGV gv;
    doc = DOC();
    gv = GV();
    BoxPacketStore store = DocumentStore();
    DocumentStore() = BoxPacketStore{};
    BoxPacketCreate(DocumentStore());
    InitDOCData();
    ReadFsQuietly(g_export.file);
    // As an open does once the text is read.
    UpdateFckSez();
    ProjectImage image = TakeImage();
    BoxPacketFree(DocumentStore());
    DocumentStore() = store;
    DOC() = doc;
    GV() = gv;
    return image;
}

// The unit records and the print font as a new program has them.
struct UnitsImage {
    std::vector<std::vector<uint8_t>> records;
    PrintFontRecord font{};
};
UnitsImage TakeUnits() {
    UnitsImage units;
    for (int32_t code = 0;;) {
        GetNextUnitCategory(code);
        if (code == 0) break;
        uint8_t* record = nullptr;
        GetUnitRecord(code, record);
        units.records.emplace_back(record, record + UnitRecordSize(code));
    }
    units.font = GV().printFont;
    return units;
}
UnitsImage DefaultUnits() {
    static RecordGV gv;
    gv = GV();
    InitUnitDefaults();
    UnitsImage units = TakeUnits();
    GV() = gv;
    return units;
}

// The first category of the visiting order (angles): its record leads units.records.
constexpr int32_t kFirstUnitCategory = 1000;

// True when the project keeps the units and the print font a new project starts from, the
// installed units file's included.
bool KeepsNewProjectUnits(const UnitsImage& units) {
    NewProjectUnits fresh{};
    TakeNewProjectUnits(fresh);
    size_t k = 0;
    for (int32_t code = 0;; ++k) {
        GetNextUnitCategory(code);
        if (code == 0) break;
        if (std::memcmp(units.records[k].data(), NewProjectUnitRecord(fresh, code),
                        units.records[k].size()) != 0)
            return false;
    }
    return std::memcmp(&units.font, &fresh.font, sizeof fresh.font) == 0;
}

// The lines of PXR's own block: every value of the project that the reading of the format's blocks
// does not give back, the units and the print font, and the names of what they carry.
std::vector<std::u16string> OwnLines(const ProjectImage& now, const ProjectImage& read) {
    std::vector<std::u16string> lines;
    std::vector<std::string>& beyond = g_export.beyond;
    const auto* nowBlock = reinterpret_cast<const uint8_t*>(&now.block);
    const std::vector<bool> documentOpen = DocumentOpenBytes(now.block);
    const auto* readBlock = reinterpret_cast<const uint8_t*>(&read.block);
    // The lines of each field, named in their comment and in the notice.
    for (const Region& field : kDocumentRegions) {
        std::vector<bool> open(documentOpen.size(), false);
        for (size_t i = field.begin; i < field.end; ++i)
            open[i] = documentOpen[i];
        const auto runs = Runs(nowBlock, readBlock, sizeof now.block, &open);
        if (runs.empty()) continue;
        RunLines("Documento=", nowBlock, runs, lines, field.name);
        beyond.push_back(field.name);
    }
    const auto* nowTitle = reinterpret_cast<const uint8_t*>(now.title);
    auto runs = Runs(nowTitle, reinterpret_cast<const uint8_t*>(read.title), sizeof now.title);
    RunLines("Titolo=", nowTitle, runs, lines);
    if (!runs.empty()) beyond.push_back("nome del documento, come il progetto lo tiene");

    // The units and the print font, as a document carries them, where they differ from those of a
    // new program: opening the text then sets them all. A project that keeps the units a new
    // project starts from (the installed units file's) writes none: the text then opens with the
    // units of a new project, as the project has them.
    const UnitsImage units = TakeUnits();
    if (!KeepsNewProjectUnits(units)) {
        const UnitsImage defaults = DefaultUnits();
        const size_t before = lines.size();
        size_t k = 0;
        for (int32_t code = 0;; ++k) {
            GetNextUnitCategory(code);
            if (code == 0) break;
            const std::vector<uint8_t>& record = units.records[k];
            const auto size = static_cast<int32_t>(record.size());
            RunLines("Unita=" + std::to_string(code) + ",", record.data(),
                     Runs(record.data(), defaults.records[k].data(), size), lines);
        }
        const auto* font = reinterpret_cast<const uint8_t*>(&units.font);
        RunLines("Carattere=", font,
                 Runs(font, reinterpret_cast<const uint8_t*>(&defaults.font), sizeof units.font), lines);
        // Units that are all the program's own, where a new project starts from those of the
        // installed file: one line of the first category's factor, as it is, makes the reading
        // start from the program's units.
        if (lines.size() == before)
            RunLines("Unita=" + std::to_string(kFirstUnitCategory) + ",", units.records[0].data(), {{0, 8}},
                     lines);
        beyond.push_back("unit\xE0 di misura e carattere di stampa");
    }

    for (const auto& [code, packet] : now.packets) {
        const auto size = static_cast<int32_t>(packet.bytes.size());
        const std::string head = std::to_string(code) + "," + std::to_string(packet.a) + "," +
                                 std::to_string(packet.b) + "," + std::to_string(size);
        const auto found = read.packets.find(code);
        const std::vector<bool> open = PacketOpenBytes(code, packet.bytes);
        // A packet the blocks give with another size is one they write in a form of their own.
        if (found != read.packets.end() && found->second.bytes.size() != packet.bytes.size() &&
            std::find(open.begin(), open.end(), false) != open.end())
            continue;
        if (found == read.packets.end() || found->second.bytes.size() != packet.bytes.size()) {
            lines.push_back(Ascii("Pacchetto=" + head + " !!! " + PacketName(code, packet.a)));
            RunLines("Byte=", packet.bytes.data(), Runs(packet.bytes.data(), nullptr, size), lines);
            beyond.push_back(PacketName(code, packet.a));
            continue;
        }
        const PacketImage& other = found->second;
        runs = Runs(packet.bytes.data(), other.bytes.data(), size, &open);
        if (runs.empty()) continue;
        lines.push_back(Ascii("Modifica=" + std::to_string(code) + "," + std::to_string(size) + " !!! " +
                              PacketName(code, packet.a)));
        RunLines("Byte=", packet.bytes.data(), runs, lines);
        std::string names;
        if (code >= 1001 && code <= 1010)
            names = RegionNames(runs, kSectionRegions, std::size(kSectionRegions), "altri dati");
        else if (code == 2001 || code == 2002)
            names = RegionNames(runs, kBarRegions, std::size(kBarRegions), "altri dati");
        else if (code == 3001)
            names = RegionNames(runs, kTendonRegions, std::size(kTendonRegions), "altri dati");
        else if (code == 4011 || code == 4012) {
            bool labels = true;
            for (const auto& [begin, end] : runs)
                labels =
                    labels && begin % 152 >= 24 && (end - 1) % 152 >= 24 && begin / 152 == (end - 1) / 152;
            names = labels ? "descrizioni" : "altri dati";
        } else {
            names = "altri dati";
        }
        beyond.push_back(PacketName(code, packet.a) + ": " + names);
    }
    for (const auto& [code, packet] : read.packets)
        if (!now.packets.count(code)) lines.push_back(Ascii("Togli=" + std::to_string(code)));
    return lines;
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
        // A law code the text does not carry goes as 0, and whole in PXR's own block.
        const int32_t laws[4] = {doc.concreteLaw, doc.structuralSteelLaw, doc.reinforcingSteelLaw,
                                 doc.tendonLaw};
        for (int32_t k = 0; k < 4; ++k)
            IntLine(11863 + k, kFdsLaws[k].Carries(laws[k]) ? laws[k] : 0);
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
    // The text is read back as a new project would read it; what that reading does not give back
    // goes into PXR's own block, just before the last block.
    int32_t ownAt = 0;
    LoadFilePointer(file, ownAt);
    const int32_t ownNumber = g_export.blockCounter;
    const auto lastBlock = [&file] {
        Block(18603, [] { TextLine(11801); });
        int32_t end = 0;
        LoadFilePointer(file, end);
        TruncateFile(file, end);
    };
    lastBlock();
    const ProjectImage read = ReadBack();
    const std::vector<std::u16string> own = OwnLines(TakeImage(), read);
    SetFilePosition(file, ownAt);
    g_export.blockCounter = ownNumber;
    if (own.empty()) return;
    BlockOf(kFdsOwnBlockHead, [&own] {
        for (const std::u16string& line : own)
            WriteLine(line);
    });
    lastBlock();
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
    TellNotice();
}
