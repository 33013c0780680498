// The thermal boundary of the section: the kind of every edge of the base section (packet 4001,
// one int32 per edge, edge i from vertex i to vertex i + 1, the last back to vertex 1) and the
// nine thermal values of its faces in RecordDOC::boundaryThermal. IsFrontieraType104 and
// InitPTFro are declared with the component records.
#pragma once

#include <cstdint>

inline constexpr int32_t kBoundaryCode = 4001;

// Stored edge kinds: the kind shown in the boundary mask (1-4) + 100.
inline constexpr int32_t kEdgeKindBase = 100;
inline constexpr int32_t kEdgeHotFace = 101;
inline constexpr int32_t kEdgeColdFace = 102;
inline constexpr int32_t kEdgeClosedFace = 103;
inline constexpr int32_t kEdgeSecondHotFace = 104;

// Places in RecordDOC::boundaryThermal.
inline constexpr int32_t kHotFaceCc = 0;       // convection coefficient, W/m2 °C
inline constexpr int32_t kHotFaceCi = 1;       // radiation coefficient
inline constexpr int32_t kInitialTemperature = 2; // kelvin
inline constexpr int32_t kTemperatureRatio = 3;   // Beta, real to nominal fire temperature
inline constexpr int32_t kColdFaceCc = 4;
inline constexpr int32_t kColdFaceCi = 5;
inline constexpr int32_t kColdFaceTemperature = 6;
inline constexpr int32_t kSecondHotFaceCc = 7;
inline constexpr int32_t kSecondHotFaceCi = 8;

// The number of entries of packet 4001 (never more than its bytes hold; 0 without a packet).
int32_t BoundaryEdgeCount();
// The stored kind of edge (1-based), 0 for an edge the packet does not hold.
int32_t BoundaryEdgeKind(int32_t edge);
