// The mesh of the section (packet 6101): one 500-byte record per element, with its vertices,
// centroid, area, the temperature state of the thermal analysis, and per edge the neighbour, the
// boundary kind and the geometry the heat conduction needs. Byte-exact: the reals lie at offsets
// that are not multiples of 8, so copy fields out rather than binding references to them.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr int32_t kMeshPacket = 6101;        // the elements, attribute A = count
inline constexpr int32_t kSectionTempPacket = 6104; // TempSezioni, ten records
inline constexpr int32_t kMeshMaxNodes = 7;
inline constexpr int32_t kGeometricSections = 10;

// Element kinds (Bordo).
inline constexpr int32_t kElementInterior = 1;
inline constexpr int32_t kElementBoundary = 2;

// Edge kinds (Tipo): 0 interior; the faces of the base section; 1 an inner section's own outer
// edge; 2-10 an edge facing the void of that inner section.
inline constexpr int32_t kEdgeInterior = 0;
inline constexpr int32_t kFaceHot = 101;
inline constexpr int32_t kFaceCold = 102;
inline constexpr int32_t kFaceClosed = 103;
inline constexpr int32_t kFaceHot2 = 104;

// Material kinds of a geometric section.
inline constexpr int32_t kSectionConcrete = 1;
inline constexpr int32_t kSectionAir = 5;

#pragma pack(push, 1)
struct LatoMesh {
    int32_t tipo;
    int32_t vicino;   // 1-based element across the edge, 0 none
    double lunghezza; // m
    double distanza;  // centroid to the edge's line, at least area / perimeter (m)
    double xm;        // midpoint (m)
    double ym;
    double angolo;         // direction of the outward normal (rad)
    double tempSuperficie; // surface temperature of a boundary edge (K)
};

struct ElementoMesh {
    int32_t sezione; // geometric section 1-10
    int32_t bordo;   // kElementInterior or kElementBoundary
    int32_t numNodi; // 3-7
    double xg;       // centroid (m)
    double yg;
    double area;                       // m²
    double acqua;                      // free water still to evaporate (kg/m³)
    double temp;                       // K
    int32_t vertici[kMeshMaxNodes][2]; // tenths of a millimetre, counter-clockwise
    LatoMesh lati[kMeshMaxNodes];      // edge m runs from vertex m to vertex m + 1
};

// One record of packet 6104 per geometric section.
struct TempSezione {
    int32_t tipoMateriale; // 0 when the section is absent
    double xg;             // centroid of the section polygon (m)
    double yg;
    double tempAria; // air temperature of an internal void (K)
};
#pragma pack(pop)

static_assert(sizeof(LatoMesh) == 56 && offsetof(LatoMesh, lunghezza) == 8 &&
              offsetof(LatoMesh, tempSuperficie) == 48);
static_assert(sizeof(ElementoMesh) == 500 && offsetof(ElementoMesh, xg) == 12 &&
              offsetof(ElementoMesh, acqua) == 36 && offsetof(ElementoMesh, temp) == 44 &&
              offsetof(ElementoMesh, vertici) == 52 && offsetof(ElementoMesh, lati) == 108);
static_assert(sizeof(TempSezione) == 28 && offsetof(TempSezione, tempAria) == 20);
