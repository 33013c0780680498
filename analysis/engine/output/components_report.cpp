// The components section of the data report.
#include "analysis/engine/output/components_report.h"

#include <algorithm>
#include <cstddef>
#include <cmath>
#include <cstring>
#include <memory>

#include "analysis/engine/masks/mask_descriptor.h"
#include "analysis/engine/output/report_table.h"
#include "analysis/engine/output/report_writer.h"
#include "analysis/engine/store/bar_layouts.h"
#include "analysis/engine/store/component_records.h"
#include "analysis/engine/store/texts.h"

namespace {

// Prints the sections, bar groups and tendon group of the data report. The three group routines
// load each record by its code, skip absent ones, and print a blank line, the component heading
// and the table; bars and tendons end with a total area. The table routines choose a column layout
// from the shape or arrangement type, point a mask descriptor at the record's own array and pass
// it to WriteTable. Column byte sizes and row sizes therefore have to match the record layout
// exactly.
constexpr int32_t kLength = 1101;
constexpr int32_t kArea = 1102;
constexpr int32_t kStress = 1410;
constexpr int32_t kAngle = -1450;
constexpr int32_t kBarGroups = 2;
constexpr int32_t kSections = 10;
constexpr int32_t kDescriptionCharacters = 64;

// Takes 0 bytes of the row, so the column after it still starts at the row's first byte.
constexpr ReportColumn kRowNumber{kTitleBlank, 0, 4, 0, 0, 0};
constexpr ReportColumn kX{18251, kMaskDouble, 12, 8, kLength, 0}; // "Coordinata[§n] x ([§UdM])"
constexpr ReportColumn kY{18252, kMaskDouble, 12, 8, kLength, 0};

// The list layout of a standard shape: one line per parameter.
struct ShapeTable {
    int32_t type;
    int32_t name;
    // The labels follow the order of the values in the record's dimensions, not the numeric order
    // of the text ids, because the columns read the values one after another.
    int32_t labels[10]; // 0 ends the list
};

constexpr ShapeTable kShapes[] = {
    {1002, 18052, {18211, 18212, 18213, 18214}},
    {1003, 18053, {18211, 18212, 18213, 18214}},
    {1004, 18054, {18211, 18212, 18213, 18214, 18215, 18219}},
    {1005, 18055, {18211, 18212, 18213, 18214, 18215, 18219}},
    {1006, 18056, {18211, 18212, 18213, 18214, 18215, 18219}},
    {1014, 18057, {18211, 18212, 18213, 18214, 18215, 18219}},
    {1007, 18058, {18211, 18212, 18217, 18215, 18218, 18214, 18220, 18222, 18223, 18221}},
    {1008, 18059, {18211, 18212, 18233, 18234}},
    {1009, 18060, {18211, 18212, 18224}},
    {1010, 18061, {18211, 18212, 18225, 18226}},
    {1011, 18062, {18211, 18212, 18227, 18228}},
    {1012, 18063, {18211, 18212, 18229, 18230, 18231, 18232}},
    {1013, 18064, {18211, 18212, 18216, 18215, 18214, 18219, 18235}},
};
constexpr int32_t kVertexCountLabel = 18234; // "nv  = [§V], numero vertici": an int32

// Turns the loaders' present flag, an output argument, into a return value so that the callers can
// skip an absent record in one test.
template <typename Record> bool Load(Record& record, int32_t code, void (*load)(Record&, const int32_t&, int32_t&)) {
    int32_t present = 0;
    load(record, code, present);
    return present != 0;
}

// The table is printed inside this call, so values, rows, row size and options must be set in the
// descriptor beforehand. The lines array has to end with 0.
void WriteTable(MaskDescriptor& d, int32_t title, const int32_t* lines, const ReportColumn* columns, int32_t count) {
    SetReportLines(d, title, lines);
    SetReportColumns(d, columns, count);
    ReportLine(kTitleBlank);
    ReportTable(d);
}

void AreaLine(int32_t id, double area) {
    ReportLine(kTitleBlank);
    ReportValueRow(id, area, 10, kArea);
}

// The address of a field of a packed record, for the value buffer of a table.
template <typename Record> void* FieldOf(const Record& record, size_t offset) {
    // Works on bytes so that no double pointer into the packed record is formed, which could be
    // misaligned. The const is cast away only to suit the value buffer.
    return const_cast<uint8_t*>(reinterpret_cast<const uint8_t*>(&record) + offset);
}

} // namespace

void ReportSezioniGeo() {
    const auto record = std::make_unique<SezGeoRecord>();
    for (int32_t i = 1; i <= kSections; ++i) {
        if (!Load(*record, 1000 + i, &LoadSezGeo)) continue;
        ReportLine(kTitleBlank);
        // The heading loads the same record again for its description and material, so it depends
        // only on the component number and not on the record held here.
        ReportComponentHeader(i);
        ReportSezGeo(record->element, 0);
    }
}

void ReportGruppiArm() {
    const auto record = std::make_unique<SezArmRecord>();
    for (int32_t i = 1; i <= kBarGroups; ++i) {
        if (!Load(*record, 2000 + i, &LoadSezArm)) continue;
        ReportLine(kTitleBlank);
        // Bar groups come after the ten sections in the component numbering: group 1 is component
        // 11, though its record code is 2001.
        ReportComponentHeader(kSections + i);
        ReportSezArm(*record, 0);
        // The sum reads the individual bars and their count, not the layouts, so for a group
        // printed as bar fields the total still rests on the bars held in the record.
        AreaLine(11131, SumAreaArm(*record)); // "  As =[§V] [§UdM], area sezione armatura"
    }
}

void ReportGruppoCav() {
    const auto record = std::make_unique<SezCavRecord>();
    if (!Load(*record, 3001, &LoadSezCav)) return;
    ReportLine(kTitleBlank);
    ReportComponentHeader(13);
    ReportSezCav(*record, 0);
    AreaLine(11132, SumAreaCav(*record)); // "  Ap =[§V] [§UdM], area sezione cavi"
}

void ReportComponentHeader(int32_t k) {
    static constexpr int32_t kMaterialLines[] = {11701, 11702, 11703, 11704, 11705};
    if (k < 1 || k > 13) return;
    ReportLines(10000 + k, 1, 0);
    char16_t description[kDescriptionCharacters] = {};
    // Stays 0 for bars and tendons, which keeps them from printing a material line at the end.
    int32_t material = 0;
    if (k <= kSections) {
        const auto record = std::make_unique<SezGeoRecord>();
        Load(*record, 1000 + k, &LoadSezGeo);
        // Copies the full 128 bytes of the local array, so the description field of all three
        // record types must hold at least 64 characters.
        std::memcpy(description, record->element.description, sizeof description);
        material = record->materialKind;
    } else if (k <= kSections + kBarGroups) {
        const auto record = std::make_unique<SezArmRecord>();
        // Component 12 gives code 2000 + 12 - 10 = 2002, the second bar group.
        Load(*record, 2000 + k - kSections, &LoadSezArm);
        std::memcpy(description, record->element.description, sizeof description);
    } else {
        const auto record = std::make_unique<SezCavRecord>();
        Load(*record, 3001, &LoadSezCav);
        std::memcpy(description, record->element.description, sizeof description);
    }
    ReportText(description, kDescriptionCharacters);
    if (material >= 1 && material <= 5) ReportLine(kMaterialLines[material - 1]);
}

void ReportSezGeo(const SezGeoElement& element, int32_t title) {
    MaskDescriptor d{};
    const int32_t type = element.shapeType;
    if (type == 1001) {
        static constexpr int32_t kLines[] = {18051, 18141, kTitleBlank, 0};
        static constexpr ReportColumn kColumns[] = {kRowNumber, kX, kY};
        d.options = 0x15;
        SetMaskValues(d, FieldOf(element, offsetof(SezGeoElement, vertices)));
        // The count comes from the record, so it is held to 0-162 before it sets how many rows are
        // read; a negative count prints no rows.
        d.rows = std::clamp(element.vertexCount, 0, 162);
        d.rowSize = 16;
        WriteTable(d, title, kLines, kColumns, 3);
        return;
    }
    // A shape type outside the tables (a damaged file) prints nothing, as type 0 does.
    for (const ShapeTable& shape : kShapes) {
        if (shape.type != type) continue;
        const int32_t lines[] = {shape.name, kTitleBlank, 0};
        ReportColumn columns[10] = {};
        int32_t count = 0;
        // Both conditions are needed: type 1007 uses all ten labels and has no 0 to stop at.
        for (; count < 10 && shape.labels[count] != 0; ++count) {
            // The vertex count is a 4-byte integer among doubles. In type 1008 it comes last,
            // after three doubles, so it sits at byte 24 and shifts no later column.
            const bool vertexCount = shape.labels[count] == kVertexCountLabel;
            columns[count] = vertexCount ? ReportColumn{kVertexCountLabel, kMaskInt32, 4, 4, 0, 0}
                                         : ReportColumn{shape.labels[count], kMaskDouble, 12, 8, kLength, 0};
        }
        SetMaskValues(d, FieldOf(element, offsetof(SezGeoElement, dimensions)));
        d.rows = 1;
        WriteTable(d, title, lines, columns, count);
        return;
    }
}

void ReportSezArm(const SezArmRecord& record, int32_t title) {
    const SezArmElement& element = record.element;
    MaskDescriptor d{};
    d.options = 0x15;
    if (element.arrangementType == 2001) {
        static constexpr int32_t kLines[] = {18072, kTitleBlank, 0};
        static constexpr ReportColumn kColumns[] = {kRowNumber, kX, kY, {18236, kMaskDouble, 12, 8, kArea, 0}};
        SetMaskValues(d, FieldOf(element, offsetof(SezArmElement, bars)));
        d.rows = std::clamp(element.barCount, 0, 1000);
        // Three doubles per bar: x, y and area. SumAreaArm takes the area from the same third
        // place.
        d.rowSize = 24;
        WriteTable(d, title, kLines, kColumns, 4);
    } else if (element.arrangementType == 2002) {
        static constexpr int32_t kLines[] = {18073, 18121, kTitleBlank, 0};
        static constexpr ReportColumn kColumns[] = {
            kRowNumber,
            {18237, kMaskInt32, 8, 4, 0, 0},  // "Tipo[§n]campo"
            {18238, kMaskInt32, 10, 4, 0, 0}, // "Numero[§n]armature"
            {18239, kMaskInt32, 10, 8, 0, 0}, // "Diametro[§n](mm)": whole millimetres in the slot
            {18240, kMaskDouble, 12, 8, kLength, 0},
            {18241, kMaskDouble, 12, 8, kLength, 0},
            {18242, kMaskDouble, 12, 8, kLength, 0},
            {18243, kMaskDouble, 12, 8, kLength, 0},
        };
        // The diameter is shown in millimetres whatever the user's length unit.
        static CampoArm fields[100];
        // The conversion below overwrites the diameters, so it works on a copy and the record
        // keeps its metres. The copy is static, so each call replaces the rows of the one before.
        std::memcpy(fields, element.layouts, sizeof fields);
        const int32_t rows = std::clamp(element.layoutCount, 0, 100);
        for (int32_t i = 0; i < rows; ++i) {
            // Rounding avoids losing a millimetre to truncation: 0.016 m gives 16, and a product
            // just under 16 still gives 16.
            const double millimetres = std::round(fields[i].Diametro * 1000.0);
            // Converting a NaN, an infinity or a number beyond the int32 range is undefined in
            // C++, so such a diameter prints as 0.
            const int32_t whole = std::isfinite(millimetres) && std::fabs(millimetres) < 2.0e9
                                      ? static_cast<int32_t>(millimetres)
                                      : 0;
            // The integer fills only the first four of the slot's eight bytes. Zeroing the slot
            // first clears the remains of the double, and keeping its width leaves the later
            // columns in place.
            fields[i].Diametro = 0.0;
            std::memcpy(&fields[i].Diametro, &whole, sizeof whole);
        }
        SetMaskValues(d, fields);
        d.rows = rows;
        d.rowSize = sizeof(CampoArm);
        WriteTable(d, title, kLines, kColumns, 8);
    }
}

void ReportSezCav(const SezCavRecord& record, int32_t title) {
    const SezCavElement& element = record.element;
    MaskDescriptor d{};
    d.options = 0x15;
    if (element.arrangementType == 3001) {
        static constexpr int32_t kLines[] = {18082, kTitleBlank, 0};
        static constexpr ReportColumn kColumns[] = {
            kRowNumber, kX, kY,
            {18244, kMaskDouble, 12, 8, kArea, 0},   // "Area[§n]A ([§UdM])"
            {18245, kMaskDouble, 12, 8, kAngle, 0},  // "Alfa[§n]([§UdM])"
            {18246, kMaskDouble, 12, 8, kStress, 0}, // "Sigma[§n]([§UdM])"
        };
        SetMaskValues(d, FieldOf(element, offsetof(SezCavElement, tendons)));
        d.rows = std::clamp(element.tendonCount, 0, 120);
        // Five doubles per tendon: x, y, area, angle and stress.
        d.rowSize = 40;
        WriteTable(d, title, kLines, kColumns, 6);
    } else if (element.arrangementType == 3002) {
        static constexpr int32_t kLines[] = {18083, 18122, kTitleBlank, 0};
        static constexpr ReportColumn kColumns[] = {
            kRowNumber,
            {18237, kMaskInt32, 8, 4, 0, 0},
            {18247, kMaskInt32, 8, 4, 0, 0}, // "Numero[§n]cavi"
            {18244, kMaskDouble, 8, 8, kArea, 0},
            {18245, kMaskDouble, 12, 8, kAngle, 0},
            {18246, kMaskDouble, 12, 8, kStress, 0},
            {18240, kMaskDouble, 12, 8, kLength, 0},
            {18241, kMaskDouble, 12, 8, kLength, 0},
            {18242, kMaskDouble, 12, 8, kLength, 0},
            {18243, kMaskDouble, 12, 8, kLength, 0},
        };
        // Unlike the bar fields, these rows hold nothing that needs converting, so the record's
        // array is used directly.
        SetMaskValues(d, FieldOf(element, offsetof(SezCavElement, layouts)));
        d.rows = std::clamp(element.layoutCount, 0, 16);
        // Two 4-byte integers and seven doubles: 8 + 56 = 64. A column added or resized above has
        // to keep this sum in step with the record.
        d.rowSize = 64;
        WriteTable(d, title, kLines, kColumns, 10);
    }
}

double SumAreaArm(const SezArmRecord& record) {
    double area = 0.0;
    // Uses the same limit as the table in ReportSezArm, so the total covers the bars listed there;
    // a zero or negative count gives an area of 0.
    const int32_t count = std::clamp(record.element.barCount, 0, 1000);
    for (int32_t i = 0; i < count; ++i)
        area += record.element.bars[i][2];
    return area;
}

double SumAreaCav(const SezCavRecord& record) {
    double area = 0.0;
    const int32_t count = std::clamp(record.element.tendonCount, 0, 120);
    for (int32_t i = 0; i < count; ++i)
        area += record.element.tendons[i][2];
    return area;
}
