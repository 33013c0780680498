// Where a point lies among the geometric sections, and the vertices of a section record as a
// polygon for the geometric toolbox.
#pragma once

#include <cstdint>
#include <vector>

#include "analysis/engine/store/component_records.h"

inline constexpr int32_t kSectionCount = 10;
inline constexpr int32_t kMaxSectionVertices = 162;

// The vertices {x, y} of a section, as many as its count says (never below 0 nor above 162).
std::vector<double> SectionVertices(const SezGeoRecord& record);

// True when (x, y) lies inside the polygon of vertices {x, y} (on the left of a counter-clockwise
// boundary).
bool PointInPolygon(const std::vector<double>& polygon, double x, double y);

// The number 1-10 of the section of the ten records that holds (x, y), 0 when none. An inner section
// wins over the base section, and among inner sections the lowest number.
void GetSezOfPoint(const SezGeoRecord* sections, const double& x, const double& y, int32_t& section);
