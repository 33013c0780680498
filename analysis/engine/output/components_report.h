// The first section of the data report: every present geometric section with its shape data or
// vertices, every present bar group with its bars or bar fields and total area, and the tendon
// group with its tendons or tendon fields and total area.
#pragma once

#include <cstdint>

struct SezArmRecord;
struct SezCavRecord;
struct SezGeoElement;

void ReportSezioniGeo();
void ReportGruppiArm();
void ReportGruppoCav();
// The heading of component k: 1-10 geometric sections, 11-12 bar groups, 13 the tendon group.
void ReportComponentHeader(int32_t k);
// The geometry table of a section (nothing for shape type 0 or a type the report does not know).
void ReportSezGeo(const SezGeoElement& element, int32_t title);
// The layout tables (nothing for layout mode 0 or a mode the report does not know).
void ReportSezArm(const SezArmRecord& record, int32_t title);
void ReportSezCav(const SezCavRecord& record, int32_t title);
// Total areas of the bars and of the tendons, square metres.
double SumAreaArm(const SezArmRecord& record);
double SumAreaCav(const SezCavRecord& record);
