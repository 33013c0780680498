// The boundary and environment sections of the data report.
#include "analysis/engine/output/data_report.h"

#include <cstring>

#include "analysis/engine/calc/fire_curves.h"
#include "analysis/engine/masks/mask_descriptor.h"
#include "analysis/engine/output/report_table.h"
#include "analysis/engine/output/report_writer.h"
#include "analysis/engine/store/boundary.h"
#include "analysis/engine/store/component_records.h"
#include "analysis/engine/store/project_record.h"
#include "analysis/engine/store/texts.h"

namespace {

constexpr int32_t kUnitLength = 1101;
constexpr int32_t kUnitTemperature = 1500;
constexpr int32_t kPlainNoDecimals = -1000;
constexpr int32_t kPlainTwoDecimals = -1200;

constexpr int32_t kEdgeNameCharacters = 32; // the name field: 31 characters and the NUL

// One printed row of the boundary table.
#pragma pack(push, 1)
struct EdgeRow {
    int32_t number;
    int32_t kind;
    double from[2];
    double to[2];
    char16_t name[kEdgeNameCharacters];
};
#pragma pack(pop)

constexpr ReportColumn kEdgeColumns[] = {
    {kTitleBlank, kMaskInt32, 4, 4, 0, 0},       {12151, kMaskInt32, 8, 4, 0, 0}, // "Tipo"
    {11413, kMaskDouble, 12, 8, kUnitLength, 0},                                  // "x([§UdM])"
    {11414, kMaskDouble, 10, 8, kUnitLength, 0},                                  // "y([§UdM])"
    {11413, kMaskDouble, 12, 8, kUnitLength, 0}, {11414, kMaskDouble, 10, 8, kUnitLength, 0},
    {kTitleBlank, kMaskAnsiText, 2, 0, 0, 3}, // two blanks
    {12001, kMaskUtf16Text, 40, 64, 0, 1},    // "Descrizione"
};
constexpr int32_t kEdgeColumnCount = sizeof kEdgeColumns / sizeof kEdgeColumns[0];
static_assert(sizeof(EdgeRow) == 4 + 4 + 32 + 64);

// point is a packed row's pair of doubles: it is written by copy.
void Vertex(const SezGeoRecord& section, int32_t vertex, void* point) {
    const int32_t count = section.element.vertexCount;
    if (vertex < 1 || vertex > count) {
        const double none[2] = {0.0, 0.0};
        std::memcpy(point, none, sizeof none);
        return;
    }
    std::memcpy(point, section.element.vertices[vertex - 1], 2 * sizeof(double));
}

} // namespace

void ReportFrontiera() {
    static SezGeoRecord section;
    int32_t present = 0;
    LoadSezGeo(section, 1001, present);
    if (present == 0) return;

    ReportLine(kTitleBlank);
    MaskDescriptor table{};
    table.maskId = 10034; // "FRONTIERA"
    table.headerLines[0] = kTitleBlank;
    table.headerLines[1] = 11020; // "      Fronte     Dal punto........      Al punto........"
    table.headerLineCount = 2;
    table.options = 0x14;
    SetReportColumns(table, kEdgeColumns, kEdgeColumnCount);
    ReportTable(table);

    const int32_t vertices = section.element.vertexCount;
    const int32_t edges = BoundaryEdgeCount();
    for (int32_t i = 1; i <= edges; ++i) {
        EdgeRow row{};
        row.number = i;
        const int32_t kind = BoundaryEdgeKind(i);
        row.kind = kind == 0 ? 0 : kind - kEdgeKindBase;
        Vertex(section, i, row.from);
        Vertex(section, i == vertices ? 1 : i + 1, row.to);
        GetUCString(IdsPxr_(kind, 2), row.name, kEdgeNameCharacters);
        ReportRow(18908, &row, table.widths, table.dataTypes, table.byteSizes, table.unitCodes,
                  table.checkCodes, kEdgeColumnCount);
    }
}

void ReportPTFro() {
    const double* v = DOC().boundaryThermal;
    ReportLines(11712, 2, 0); // "PARAMETRI TERMICI AMBIENTE"
    ReportLines(11713, 1, 1); // "Parametri termici fronte caldo"
    ReportValueRow(12036, v[kHotFaceCc], 10, kPlainTwoDecimals);
    ReportValueRow(12038, v[kHotFaceCi], 10, kPlainTwoDecimals);
    ReportValueRow(12042, v[kInitialTemperature], 10, kUnitTemperature);
    ReportValueRow(12043, v[kTemperatureRatio], 10, kPlainTwoDecimals);
    if ((IsFrontieraType104() & 1) != 0) {
        ReportLines(11714, 1, 1); // "Parametri termici 2° fronte caldo"
        ReportValueRow(12036, v[kSecondHotFaceCc], 10, kPlainTwoDecimals);
        ReportValueRow(12038, v[kSecondHotFaceCi], 10, kPlainTwoDecimals);
    }
    ReportLines(11715, 1, 1); // "Parametri termici fronte freddo"
    ReportValueRow(12036, v[kColdFaceCc], 10, kPlainTwoDecimals);
    ReportValueRow(12038, v[kColdFaceCi], 10, kPlainTwoDecimals);
    ReportValueRow(12042, v[kColdFaceTemperature], 10, kUnitTemperature);
    ReportLines(11716, 1, 1); // "Parametri termici & mesh"
    ReportEsposizione();
}

void ReportEsposizione() {
    const RecordDOC& doc = DOC();
    static constexpr int32_t kCurveLines[] = {13101, 13102, 13103, 13104, 13105};
    if (doc.fireCurve >= 1 && doc.fireCurve <= 5) ReportLine(kCurveLines[doc.fireCurve - 1]);
    ReportValueRow(11401, doc.exposureTime / 60.0, 10, kPlainNoDecimals);
    // The gas temperatures are those the thermal analysis reached at its last step. A project
    // that has none in memory (results are not kept with the document, so a reopened one has
    // none; nor has a new one) would show 0 K: it shows the temperatures the fire curve gives at
    // the exposure time instead, where that step ends.
    double nominal = doc.nominalFireTemperature, fire = doc.fireTemperature;
    if (nominal == 0 && fire == 0) {
        double rise = 0;
        if (doc.fireCurve >= 1 && doc.fireCurve <= 8)
            GetTempCurva(rise, doc.exposureTime / 60.0, doc.fireCurve);
        const double hotStart = doc.boundaryThermal[2], beta = doc.boundaryThermal[3];
        nominal = hotStart + rise;
        fire = hotStart + beta * rise;
    }
    ReportValueRow(11402, nominal, 10, kUnitTemperature);
    ReportValueRow(11403, fire, 10, kUnitTemperature);
    ReportValueRow(11404, doc.meshSize[0], 10, kUnitLength);
    ReportValueRow(11405, doc.meshSize[1], 10, kUnitLength);
}
