// The data report's sections on the boundary of the base section and the environment: the edges
// with their kinds and end points, the thermal parameters of the faces, the fire curve, the
// exposure time and the mesh size.
#pragma once

// The boundary table of geometric section 1 (nothing when the section is absent).
void ReportFrontiera();
// The thermal parameters of the hot, second hot and cold faces, then the exposure lines.
void ReportPTFro();
// The fire-curve line, the exposure time in minutes, the fire temperatures and the mesh size.
void ReportEsposizione();
