// A small project built straight into the engine's records, for the tests of its reports: its data
// report is the golden file testdata/analysis/reports/data_report.txt.
#pragma once

#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "analysis/engine/calc/material_block.h"
#include "analysis/engine/masks/material_tables.h"
#include "analysis/engine/store/bar_layouts.h"
#include "analysis/engine/store/boundary.h"
#include "analysis/engine/store/box_packet_store.h"
#include "analysis/engine/store/component_records.h"
#include "analysis/engine/store/project_record.h"
#include "analysis/engine/store/section_shapes.h"

namespace pxrtest {

inline void CopyName(char16_t* field, const char16_t* name) {
    std::memcpy(field, name, (std::char_traits<char16_t>::length(name) + 1) * sizeof(char16_t));
}

inline void SetProperties(MaterialElement& material,
                          std::initializer_list<std::pair<int32_t, double>> values) {
    for (const auto& [offset, value] : values)
        SetBlockValue(reinterpret_cast<uint8_t*>(&material) + kBlockStart, offset, value);
}

// Gives element the standard shape type made from its dimensions (m, the first two the insertion
// point), with the outline the shape's mask makes of them.
inline void SetStandardShape(SezGeoElement& element, int32_t type, const std::vector<double>& dimensions) {
    element.shapeType = type;
    element.dimensionCount = static_cast<int32_t>(dimensions.size());
    std::memcpy(element.dimensions, dimensions.data(), dimensions.size() * sizeof(double));
    GetSezGeoNV(element.dimensions, element.vertexCount, type);
    GetSezGeoXY(element.dimensions, element.vertices, type);
}

// Tables of 13 points from 20 °C by 100 °C, falling by 0.05 at every point.
inline void FillTables(TemperatureTable* tables, int32_t count) {
    for (int32_t t = 0; t < count; ++t)
        for (int32_t k = 0; k < 13; ++k) {
            TemperatureTable table{};
            std::memcpy(&table, &tables[t], sizeof table);
            table.temperature[k] = 293.15 + 100.0 * k;
            table.value[k] = (t + 1) * (1.0 - 0.05 * k);
            std::memcpy(&tables[t], &table, sizeof table);
        }
}

// A square section of 0.3 m with an inscribed hexagonal hole, two fields of bars (16 mm and
// 12.5 mm), its four edges of four kinds, the thermal values of the faces, the standard fire curve
// and 90 minutes of exposure.
inline void MakeFixtureProject(const std::vector<int32_t>& edges, int32_t vertices = 4) {
    CopyName(GV().banner, u"PXR 1.6 - verifica sezioni esposte al fuoco");
    CopyName(DOC().documentName, u"Pilastro 30x30");
    SezGeoRecord section{};
    section.materialKind = 1;
    section.element.shapeType = 1001;
    section.element.vertexCount = vertices;
    const double square[4][2] = {{0.0, 0.0}, {0.3, 0.0}, {0.3, 0.3}, {0.0, 0.3}};
    std::memcpy(section.element.vertices, square, static_cast<size_t>(vertices) * sizeof square[0]);
    CopyName(section.element.description, u"Calcestruzzo C30/37");
    CopyName(section.material.description, u"  C30/37 silicei");
    SetProperties(section.material, {{kClsRck, 37e6}, {kClsFck, 30e6}, {284, 3.3e10}, {kClsCs, 1.5}});
    FillTables(section.tables, 9);
    const double strain[3] = {-2.0e-4, 0.0, 1.0e-3};
    std::memcpy(reinterpret_cast<uint8_t*>(&section) + offsetof(SezGeoRecord, initialStrain), strain,
                sizeof strain);
    section.freeWater = 15.0;
    PutBoxPacket(&section, sizeof section, 0, 1001, 1); // attribute B: present
    // An inscribed hexagon of 0.1 m as a hole, its vertex count an int32 after Xo, Yo and D.
    SezGeoRecord hole{};
    hole.materialKind = 5;
    hole.element.shapeType = 1008;
    const double hexagon[3] = {0.15, 0.15, 0.1};
    std::memcpy(hole.element.dimensions, hexagon, sizeof hexagon);
    const int32_t six = 6;
    std::memcpy(reinterpret_cast<uint8_t*>(&hole.element) + offsetof(SezGeoElement, dimensions) + 24, &six,
                4);
    PutBoxPacket(&hole, sizeof hole, 0, 1002, 1);
    // Bar group 1: two fields of 16 mm and 12.5 mm bars; the bar list holds the four bars made.
    auto bars = std::make_unique<SezArmRecord>();
    bars->element.arrangementType = 2002;
    bars->element.layoutCount = 2;
    const CampoArm fields[2] = {{1, 2, 0.016, 0.05, 0.05, 0.2, 0.0}, {1, 2, 0.0125, 0.05, 0.25, 0.2, 0.0}};
    std::memcpy(bars->element.layouts, fields, sizeof fields);
    bars->element.barCount = 4;
    SetProperties(bars->material, {{kAccFyk, 450e6},
                                   {kAccFtk, 540e6},
                                   {kAccEs, 2.0e11},
                                   {kAccCs, 1.15},
                                   {kAccEpsYT, 0.02},
                                   {kAccEpsTT, 0.15},
                                   {kAccEpsUT, 0.2}});
    FillTables(bars->tables, 4);
    const double made[4][3] = {
        {0.05, 0.05, 2.0e-4}, {0.25, 0.05, 2.0e-4}, {0.05, 0.25, 1.25e-4}, {0.25, 0.25, 1.25e-4}};
    std::memcpy(reinterpret_cast<uint8_t*>(&bars->element) + offsetof(SezArmElement, bars), made,
                sizeof made);
    PutBoxPacket(bars.get(), sizeof *bars, 0, 2001, 1);
    PutBoxPacket(edges.data(), static_cast<int32_t>(edges.size() * sizeof(int32_t)),
                 static_cast<int32_t>(edges.size()), kBoundaryCode, 0);
    RecordDOC& doc = DOC();
    const double thermal[9] = {25.0, 0.56, 293.15, 1.0, 9.0, 0.7, 293.15, 12.5, 0.8};
    std::memcpy(doc.boundaryThermal, thermal, sizeof thermal);
    doc.fireCurve = 1;
    doc.exposureTime = 5400.0;
    doc.nominalFireTemperature = 1279.45;
    doc.fireTemperature = 1279.45;
    doc.meshSize[0] = 0.01;
    doc.meshSize[1] = 0.0125;
}

} // namespace pxrtest
