// The thermal results section of the report: the temperature of every mesh element, bar and
// tendon after the last thermal analysis, with the strength ratio of its material there.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <vector>

#include "analysis/engine/calc/mesh_records.h"
#include "analysis/engine/calc/point_temperature.h"
#include "analysis/engine/calc/temperature_tables.h"
#include "analysis/engine/masks/mask_descriptor.h"
#include "analysis/engine/output/data_report.h"
#include "analysis/engine/output/report_table.h"
#include "analysis/engine/output/report_writer.h"
#include "analysis/engine/output/results_report.h"
#include "analysis/engine/store/box_packet_store.h"
#include "analysis/engine/store/component_records.h"
#include "analysis/engine/store/project_record.h"
#include "analysis/engine/store/texts.h"

namespace {

// Builds each table in the same way: copy the packed mesh packet into a vector, load the section,
// bar or tendon records, write the headings, then write one row per element or point. Mesh
// elements carry their own temperature, while bars and tendons get theirs by a lookup of their
// position in the mesh. The strength ratio is then interpolated from a table in the record
// concerned. The descriptor filled for the headings also formats the rows, so the headings must be
// written first and the packed row structs must match its columns.
constexpr int32_t kThermalCurrent = 2;
// Indexes into the print selection flags, one for each table.
constexpr int32_t kPrintMesh = 3, kPrintBars = 4, kPrintTendons = 5;
constexpr int32_t kLength = 1101;
constexpr int32_t kTemperature = 1500;
constexpr int32_t kPlain3 = -1300;
constexpr int32_t kMeshPacket = 6101;
constexpr int32_t kSections = 10;
constexpr int32_t kGeoStrength = 4; // the strength ratio among a section's tables
// Index of the strength table in both the bar and the tendon records.
constexpr int32_t kSteelStrength = 1;

// The mesh elements of the last thermal analysis (none without one).
std::vector<ElementoMesh> MeshElements() {
    int32_t size = 0, count = 0, b = 0;
    const uint8_t* data = GetBoxPacket(size, count, kMeshPacket, b);
    // The stored count is trusted only as far as the bytes reach: a negative count or size gives
    // no elements, and a partial record at the end is dropped.
    const size_t n = data == nullptr ? 0
                                     : std::min(static_cast<size_t>(std::max(count, 0)),
                                                static_cast<size_t>(std::max(size, 0)) / sizeof(ElementoMesh));
    std::vector<ElementoMesh> elements(n);
    if (n > 0) std::memcpy(elements.data(), data, n * sizeof(ElementoMesh));
    return elements;
}

double Ratio(const TemperatureTable& table, double t) {
    double ratio = 0;
    Interpola13(table.temperature, table.value, t, ratio);
    return ratio;
}

#pragma pack(push, 1)
// Packed so that the fields follow one another as the columns read them: 4 + 4 + 4 × 8 = 40 bytes.
struct ElementRow {
    int32_t number;
    int32_t section;
    double x, y, t, ratio;
};
struct PointRow {
    int32_t number;
    // Fills the number's column, which is declared 8 bytes wide, so that x starts at byte 8.
    // Removing it would shift every later column.
    int32_t unused;
    double x, y, t, ratio;
};
#pragma pack(pop)

// The headers of a table of points (bars or tendons) under title.
MaskDescriptor PointTable(int32_t title) {
    const ReportColumn columns[] = {{kTitleBlank, kMaskInt32, 4, 8, 0, 0},   {11413, kMaskDouble, 12, 8, kLength, 0},
                                    {11414, kMaskDouble, 12, 8, kLength, 0}, {12160, kMaskDouble, 12, 8, kTemperature, 0},
                                    {12431, kMaskDouble, 12, 8, kPlain3, 0}};
    const int32_t lines[] = {kTitleBlank, 0};
    MaskDescriptor d{};
    SetReportLines(d, title, lines);
    SetReportColumns(d, columns, 5);
    d.options = 0x14;
    ReportTable(d);
    return d;
}

// One row per point of points (x, y first in each of count records of stride doubles; the
// records lie packed, so they are read bytewise).
void PointRows(const MaskDescriptor& d, const std::vector<ElementoMesh>& mesh, const uint8_t* points,
               int32_t count, int32_t stride, const TemperatureTable& strength) {
    const int32_t n = static_cast<int32_t>(mesh.size());
    for (int32_t j = 0; j < count; ++j) {
        PointRow row{};
        row.number = j + 1;
        // Takes only the two coordinates and skips the rest of the record. With a stride of 3, the
        // record at j = 2 starts at double 6, which is byte 48.
        std::memcpy(&row.x, points + static_cast<size_t>(j * stride) * sizeof(double), 2 * sizeof(double));
        // Copies: the routine takes references, the packed row's doubles may lie off their
        // alignment.
        const double x = row.x, y = row.y;
        double t = 0;
        GetTempPunto(mesh.data(), n, x, y, t);
        row.t = t;
        row.ratio = Ratio(strength, t);
        ReportRow(18905, &row, d.widths, d.dataTypes, d.byteSizes, d.unitCodes, d.checkCodes, 5);
    }
}

} // namespace

void ReportTempMesh() {
    const std::vector<ElementoMesh> mesh = MeshElements();
    ReportLine(kTitleBlank);
    const ReportColumn columns[] = {{kTitleBlank, kMaskInt32, 5, 4, 0, 0},    {11415, kMaskInt32, 6, 4, 0, 0},
                                    {11413, kMaskDouble, 12, 8, kLength, 0},  {11414, kMaskDouble, 12, 8, kLength, 0},
                                    {12160, kMaskDouble, 12, 8, kTemperature, 0}, {12431, kMaskDouble, 12, 8, kPlain3, 0}};
    const int32_t lines[] = {11407, kTitleBlank, 0};
    MaskDescriptor d{};
    SetReportLines(d, 11406, lines);
    SetReportColumns(d, columns, 6);
    d.options = 0x14;
    ReportTable(d);
    const auto sections = std::make_unique<SezGeoRecord[]>(kSections);
    for (int32_t h = 0; h < kSections; ++h) {
        int32_t present = 0;
        // Section s lands at index s - 1: section 3 comes from packet 1003 and sits at index 2.
        LoadSezGeo(sections[h], 1001 + h, present);
    }
    for (size_t e = 0; e < mesh.size(); ++e) {
        const ElementoMesh& element = mesh[e];
        ElementRow row{};
        row.number = static_cast<int32_t>(e + 1);
        row.section = element.sezione;
        row.x = element.xg;
        row.y = element.yg;
        row.t = element.temp;
        // An element of a section outside 1-10 has no material to rate.
        if (row.section >= 1 && row.section <= kSections)
            row.ratio = Ratio(sections[row.section - 1].tables[kGeoStrength], row.t);
        ReportRow(18906, &row, d.widths, d.dataTypes, d.byteSizes, d.unitCodes, d.checkCodes, 6);
    }
}

void ReportTempArmature() {
    const std::vector<ElementoMesh> mesh = MeshElements();
    const auto group = std::make_unique<SezArmRecord>();
    for (int32_t i = 1; i <= 2; ++i) {
        int32_t present = 0;
        LoadSezArm(*group, 2000 + i, present);
        // The record is reused for both groups, so skipping an absent one also keeps the first
        // group's bars from being listed again under the second title.
        if (present == 0) continue;
        ReportLine(kTitleBlank);
        const MaskDescriptor d = PointTable(i == 1 ? 11408 : 11409);
        // A negative count gives headings without rows, and 1200 would be cut to 1000.
        const int32_t bars = std::clamp(group->element.barCount, 0, 1000);
        // Each bar takes 3 doubles, of which the third is not read here.
        PointRows(d, mesh, reinterpret_cast<const uint8_t*>(&group->element) + offsetof(SezArmElement, bars), bars, 3, group->tables[kSteelStrength]);
    }
}

void ReportTempCavi() {
    const std::vector<ElementoMesh> mesh = MeshElements();
    const auto tendons = std::make_unique<SezCavRecord>();
    int32_t present = 0;
    LoadSezCav(*tendons, 3001, present);
    if (present == 0) return;
    ReportLine(kTitleBlank);
    const MaskDescriptor d = PointTable(11410);
    const int32_t count = std::clamp(tendons->element.tendonCount, 0, 120);
    // Tendon records are 5 doubles long, so the stride differs from that of the bars.
    PointRows(d, mesh, reinterpret_cast<const uint8_t*>(&tendons->element) + offsetof(SezCavElement, tendons), count, 5, tendons->tables[kSteelStrength]);
}

void ReportTemperature(int32_t all) {
    // Without this bit nothing is written, even when all is set.
    if ((DOC().analysisBits & kThermalCurrent) == 0) return;
    const int32_t* flags = GV().printSelection;
    // The heading and the exposure appear once, and only if a table follows. Flags 0, 1, 0 with
    // all = 0 sum to 1: heading, exposure and the bar tables alone.
    if (flags[kPrintMesh] + flags[kPrintBars] + flags[kPrintTendons] + all > 0) {
        ReportLines(11400, 2, 1);
        ReportEsposizione();
    }
    if (flags[kPrintMesh] + all > 0) ReportTempMesh();
    if (flags[kPrintBars] + all > 0) ReportTempArmature();
    if (flags[kPrintTendons] + all > 0) ReportTempCavi();
}
