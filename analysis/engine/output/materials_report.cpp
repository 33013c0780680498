// The materials sections of the data report.
#include "analysis/engine/output/materials_report.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <memory>
#include <vector>

#include "analysis/engine/calc/design_values.h"
#include "analysis/engine/calc/material_block.h"
#include "analysis/engine/masks/mask_descriptor.h"
#include "analysis/engine/output/components_report.h"
#include "analysis/engine/output/report_table.h"
#include "analysis/engine/output/report_writer.h"
#include "analysis/engine/store/component_records.h"
#include "analysis/engine/store/project_record.h"
#include "analysis/engine/store/texts.h"

namespace {

// Prints the material sections of the report from the stored component records. Each report method
// loads its records by number, skips those not present, and sends headings, single values and
// tables to the report in call order. For concrete, steel, bars and tendons the static sections
// first pass the property block to a design value function, then print the lines named by a
// ValueRow list. If TablesWanted agrees, a TemperatureTables layout names the columns of a further
// table. Lines and columns are thus changed in the lists, not in the printing code.
constexpr int32_t kTemperature = 1500;
constexpr int32_t kStress = 1410;
constexpr int32_t kModulus = 1406;
// Negative units have the form of ComposedUnitCode: -1200 is format 1 with 2 decimals and kind 0,
// a plain fixed number; -2451 is format 2 with 4 decimals and kind 51, angle over length.
constexpr int32_t kPlain2 = -1200;
constexpr int32_t kPlain3 = -1300;
constexpr int32_t kPlain4 = -1400;
constexpr int32_t kStrain = -2420;
constexpr int32_t kCurvature = -2451;
constexpr int32_t kTableRows = 13;
constexpr int32_t kSections = 10;
constexpr int32_t kTemperatureLabel = 12160; // "T ([§UdM])"

// Places of the tables of a geometric section.
constexpr int32_t kGeoConductivity = 0, kGeoSpecificHeat = 1, kGeoDensity = 2, kGeoExpansion = 3,
                  kGeoStrength = 4, kGeoProportional = 5, kGeoModulus = 6, kGeoEc1 = 7, kGeoEcu1 = 8;

// One printed value of a material: its line, the place of the value in the property block, a
// scale (100 for strains shown in percent) and its unit.
struct ValueRow {
    int32_t id;
    int32_t offset;
    double scale;
    int32_t unit;
};

// The scale -1 turns the sign of the stored value: -20 becomes 20 before its unit applies. Offsets
// count from the start of the property block, not of the material element.
const ValueRow kConcrete[] = {
    {12047, kClsRck, 1, kStress}, {12049, kClsFck, 1, kStress}, {15151, kClsFcd, -1, kStress},
    {12081, 284, 1, kModulus},    {12052, kClsCs, 1, kPlain2},
};
// A scale of 100 turns a strain of 0.002 into 0.2, shown in percent with the three decimals of
// kPlain3.
const ValueRow kStructuralSteel[] = {
    {12249, kAccFyk, 1, kStress},  {12250, kAccFtk, 1, kStress},      {15154, kAccFyd, 1, kStress},
    {12082, kAccEs, 1, kModulus},  {12052, kAccCs, 1, kPlain2},       {12273, kAccEpsYT, 100, kPlain3},
    {12274, kAccEpsTT, 100, kPlain3}, {12275, kAccEpsUT, 100, kPlain3},
};
// Bars use the same kAcc places as structural steel and differ in the text ids of the first four
// lines, so a changed block layout touches both lists.
const ValueRow kReinforcingSteel[] = {
    {12251, kAccFyk, 1, kStress},  {12252, kAccFtk, 1, kStress},      {15156, kAccFyd, 1, kStress},
    {12083, kAccEs, 1, kModulus},  {12052, kAccCs, 1, kPlain2},       {12273, kAccEpsYT, 100, kPlain3},
    {12274, kAccEpsTT, 100, kPlain3}, {12275, kAccEpsUT, 100, kPlain3},
};
const ValueRow kTendonSteel[] = {
    {12253, kCavFptk, 1, kStress}, {12254, kCavFpyk, 1, kStress}, {12282, kCavFp01k, 1, kStress},
    {15159, kCavFp01d, 1, kStress}, {12084, kCavEp, 1, kModulus}, {12052, kCavCs, 1, kPlain2},
    {12273, kCavEpsYT, 100, kPlain3},
};

// One column of a table versus temperature: its label, width, unit and the table it prints.
struct TableColumn {
    int32_t label;
    int32_t width;
    int32_t unit;
    int32_t table;
};

struct TemperatureTables {
    std::vector<int32_t> lines; // after the blank first line
    std::vector<TableColumn> columns;
};

const TemperatureTables kConcreteTables{
    {11736, 11747, 11748, 11751},
    {{12433, 12, kPlain3, kGeoStrength}, {12440, 12, kPlain4, kGeoEc1}, {12441, 12, kPlain4, kGeoEcu1},
     {12447, 12, kPlain4, kGeoExpansion}}};
const TemperatureTables kSteelTables{
    {11737, 11738, 11743, 11751},
    {{12434, 12, kPlain4, kGeoStrength}, {12435, 12, kPlain4, kGeoProportional}, {12444, 12, kPlain4, kGeoModulus},
     {12447, 12, kPlain4, kGeoExpansion}}};
const TemperatureTables kGenericTables{{11735, 11751},
                                      {{12431, 12, kPlain3, kGeoStrength}, {12447, 12, kPlain4, kGeoExpansion}}};
// The last numbers here index the tables of SezArmRecord, where table 1 supplies the temperatures,
// and not the kGeo places of a section.
const TemperatureTables kBarTables{
    {11739, 11740, 11744, 11751},
    {{12436, 12, kPlain3, 1}, {12437, 12, kPlain3, 2}, {12445, 12, kPlain3, 3}, {12447, 12, kPlain4, 0}}};
const TemperatureTables kTendonTables{
    {11741, 11742, 11745, 11749, 11750, 11751},
    {{12438, 16, kPlain3, 1}, {12439, 16, kPlain3, 2}, {12446, 12, kPlain3, 3}, {12442, 12, kPlain3, 4},
     {12443, 12, kPlain3, 5}, {12447, 12, kPlain4, 0}}};

double Value(const MaterialElement& material, int32_t offset) {
    return BlockValue(reinterpret_cast<const uint8_t*>(&material) + kBlockStart, offset);
}

void* Block(MaterialElement& material) {
    return reinterpret_cast<uint8_t*>(&material) + kBlockStart;
}

template <size_t N> void ValueRows(const MaterialElement& material, const ValueRow (&rows)[N], int32_t width) {
    for (const ValueRow& row : rows)
        ReportValueRow(row.id, row.scale * Value(material, row.offset), width, row.unit);
}

void Description(const MaterialElement& material) {
    char16_t text[64];
    std::memcpy(text, material.description, sizeof text);
    if (TrimUCString(text, 64) > 0) ReportText(text, 64);
}

// The table of the columns named, with the temperatures of the strength table.
void TableVersusTemperature(const TemperatureTable* tables, int32_t strength, const TemperatureTables& layout) {
    // SetReportLines gets no count, so the list has to end in 0: the generic layout becomes
    // kTitleBlank, 11735, 11751, 0.
    std::vector<int32_t> lines = {kTitleBlank};
    lines.insert(lines.end(), layout.lines.begin(), layout.lines.end());
    lines.push_back(0);
    std::vector<ReportColumn> columns = {{kTemperatureLabel, kMaskDouble, 14, 8, kTemperature, 0}};
    for (const TableColumn& c : layout.columns)
        columns.push_back({c.label, kMaskDouble, c.width, 8, c.unit, 0});
    const size_t perRow = columns.size();
    // Values are stored row by row with the temperature first: the concrete layout has 5 columns,
    // hence 65 values and rows of 40 bytes. The order must match the one in columns.
    std::vector<double> values(perRow * kTableRows);
    for (int32_t k = 0; k < kTableRows; ++k) {
        // The temperatures come from the strength table alone, so the layout relies on the other
        // tables using the same 13 points.
        values[k * perRow] = tables[strength].temperature[k];
        for (size_t c = 0; c < layout.columns.size(); ++c)
            values[k * perRow + 1 + c] = tables[layout.columns[c].table].value[k];
    }
    MaskDescriptor d{};
    SetReportLines(d, 0, lines.data());
    SetReportColumns(d, columns.data(), static_cast<int32_t>(columns.size()));
    d.options = 0x15;
    SetMaskValues(d, values.data());
    d.rows = kTableRows;
    d.rowSize = static_cast<int32_t>(perRow * sizeof(double));
    ReportTable(d);
}

bool TablesWanted() {
    // Both conditions must hold; under another reference standard the temperature tables stay out
    // even when static data is selected for printing.
    return GV().printSelection[kPrintStaticData] == 1 && DOC().referenceStandard == 1;
}

// strain is a packed record's three doubles: read by copy.
void InitialStrains(const void* strain) {
    double e[3];
    std::memcpy(e, strain, sizeof e);
    // Absolute values are summed so that opposite strains cannot cancel; only when all three are 0
    // is the section left out, heading included.
    if (std::fabs(e[0]) + std::fabs(e[1]) + std::fabs(e[2]) == 0.0) return;
    ReportLines(11761, 1, 1);
    ReportValueRow(12056, e[0], 12, kStrain);
    ReportValueRow(12057, e[1], 12, kCurvature);
    ReportValueRow(12058, e[2], 12, kCurvature);
}

void GenericDiagram(const MaterialElement& material) {
    static constexpr int32_t kLines[] = {0};
    static constexpr ReportColumn kColumns[] = {{12014, kMaskDouble, 16, 8, kStrain, 0},
                                                {12015, kMaskDouble, 16, 8, -2442, 0}};
    // The block of a generic material begins with 6 pairs of doubles, which makes 12 values and
    // rows of 16 bytes matching the two 8-byte columns.
    double points[12];
    std::memcpy(points, reinterpret_cast<const uint8_t*>(&material) + kBlockStart, sizeof points);
    MaskDescriptor d{};
    SetReportLines(d, 0, kLines);
    SetReportColumns(d, kColumns, 2);
    d.options = 0x15;
    SetMaskValues(d, points);
    d.rows = 6;
    d.rowSize = 16;
    ReportTable(d);
}

} // namespace

void ReportPTMat() {
    ReportLines(11720, 2, 0);
    const auto record = std::make_unique<SezGeoRecord>();
    for (int32_t i = 1; i <= kSections; ++i) {
        int32_t present = 0;
        LoadSezGeo(*record, 1000 + i, present);
        // Numbers 1001 to 1010 are loaded into one reused record, so an absent section is skipped
        // before its fields are read, as they may still belong to the section before it.
        if (present == 0) continue;
        ReportComponentHeader(i);
        if (record->materialKind == 5) {
            ReportLines(11725, 1, 1);
            ReportValueRow(12036, record->cavityCc, 10, kPlain2);
            ReportValueRow(12038, record->cavityCi, 10, kPlain2);
            ReportValueRow(12041, record->cavityCe, 10, kPlain2);
            continue;
        }
        static constexpr int32_t kLines[] = {11721, 11722, 11723, kTitleBlank, 0};
        static constexpr ReportColumn kColumns[] = {
            {kTemperatureLabel, kMaskDouble, 16, 8, kTemperature, 0}, {11731, kMaskDouble, 12, 8, kPlain3, 0},
            {kTemperatureLabel, kMaskDouble, 16, 8, kTemperature, 0}, {11732, kMaskDouble, 12, 8, kPlain2, 0},
            {kTemperatureLabel, kMaskDouble, 16, 8, kTemperature, 0}, {11733, kMaskDouble, 12, 8, kPlain2, 0},
        };
        double rows[kTableRows][6];
        const int32_t sources[3] = {kGeoConductivity, kGeoSpecificHeat, kGeoDensity};
        for (int32_t k = 0; k < kTableRows; ++k)
            for (int32_t t = 0; t < 3; ++t) {
                // Each table brings its own temperatures, so the columns go in pairs: table t
                // fills columns 2t and 2t + 1, for example 2 and 3 for specific heat.
                rows[k][2 * t] = record->tables[sources[t]].temperature[k];
                rows[k][2 * t + 1] = record->tables[sources[t]].value[k];
            }
        ReportLine(kTitleBlank);
        MaskDescriptor d{};
        SetReportLines(d, 0, kLines);
        SetReportColumns(d, kColumns, 6);
        d.options = 0x15;
        SetMaskValues(d, rows);
        d.rows = kTableRows;
        d.rowSize = sizeof rows[0];
        ReportTable(d);
        if (record->materialKind == 1) {
            ReportLines(11724, 1, 1);
            ReportValueRow(11726, record->freeWater, 10, kPlain2);
        }
    }
}

void ReportPSMatSez() {
    ReportLines(11734, 2, 0);
    const auto record = std::make_unique<SezGeoRecord>();
    for (int32_t i = 1; i <= kSections; ++i) {
        int32_t present = 0;
        LoadSezGeo(*record, 1000 + i, present);
        if (present == 0) continue;
        ReportComponentHeader(i);
        ReportLine(kTitleBlank);
        MaterialElement& material = record->material;
        int32_t err = 0;
        // Set by each case that goes on; the default case moves to the next section, so the
        // pointer is not null where it is used. A section of another kind has by then printed just
        // its header and a blank line.
        const TemperatureTables* tables = nullptr;
        switch (record->materialKind) {
        case 1:
            // The function gets the writable block before ValueRows reads it, so what it stores
            // there is what is printed; called later, the lines would show the block as loaded.
            GetMatClsSLU(Block(material), err);
            Description(material);
            ValueRows(material, kConcrete, 12);
            tables = &kConcreteTables;
            break;
        case 2:
            GetMatAccSLU(Block(material), err);
            Description(material);
            ValueRows(material, kStructuralSteel, 12);
            tables = &kSteelTables;
            break;
        case 3:
            // For kind 3 the block holds the points of a diagram, so no design value function runs
            // and no description is printed.
            GenericDiagram(material);
            tables = &kGenericTables;
            break;
        default:
            continue;
        }
        if (TablesWanted()) TableVersusTemperature(record->tables, kGeoStrength, *tables);
        InitialStrains(record->initialStrain);
    }
}

void ReportPSMatArm() {
    const auto record = std::make_unique<SezArmRecord>();
    // The title waits for the first record found, so a project without bars prints no empty
    // section.
    bool first = true;
    for (int32_t i = 1; i <= 2; ++i) {
        int32_t present = 0;
        LoadSezArm(*record, 2000 + i, present);
        if (present == 0) continue;
        int32_t err = 0;
        GetMatArmSLU(Block(record->material), err);
        if (first) ReportLines(11756, 2, 0);
        first = false;
        // The heading follows the record number, not the count printed: if only 2002 is present,
        // the title is followed by 11758.
        ReportLines(i == 1 ? 11757 : 11758, 1, 1);
        Description(record->material);
        ValueRows(record->material, kReinforcingSteel, 12);
        if (TablesWanted()) TableVersusTemperature(record->tables, 1, kBarTables);
        InitialStrains(record->initialStrain);
    }
}

void ReportPSMatCav() {
    const auto record = std::make_unique<SezCavRecord>();
    int32_t present = 0;
    LoadSezCav(*record, 3001, present);
    if (present == 0) return;
    int32_t err = 0;
    GetMatCavSLU(Block(record->material), err);
    ReportLines(11760, 2, 1);
    Description(record->material);
    ValueRows(record->material, kTendonSteel, 12);
    // Six value columns and the temperature make 7 per row, 56 bytes. No initial strains follow,
    // unlike for sections and bars.
    if (TablesWanted()) TableVersusTemperature(record->tables, 1, kTendonTables);
}
