// The working record of the whole section at the ultimate limit state: the thirteen components
// with their materials completed by the design values, and a work copy of the mesh with the
// element temperatures of the fire exposure time. A plain value record of about 120 KB: keep it
// off small stacks and pass it by reference.
#pragma once

#include <cstdint>

#include "analysis/engine/store/component_records.h"

struct ElementoMesh;

inline constexpr int32_t kSectionGeoCount = 10;
inline constexpr int32_t kSectionArmCount = 2;

struct SezioneSLU {
    SezGeoRecord Geo[kSectionGeoCount]; // geometric sections 1-10; Geo[0] is the base section
    SezArmRecord Arm[kSectionArmCount]; // rebar groups 1 and 2
    SezCavRecord Cav;                   // tendon group
    ElementoMesh* Mesh;                 // NumMesh elements of the mesh packet, owned by the record
    int32_t NumMesh;
};
