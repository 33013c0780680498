// The mesh of the cross-section: the grid of the mesh frame laid over the section, every cell
// clipped against the geometric sections, each piece an element of one section (packet 6101),
// then the neighbours, boundary kinds and geometry of every element.
#pragma once

#include <cstdint>
#include <vector>

#include "analysis/engine/calc/cell_clipping.h"
#include "analysis/engine/calc/mesh_records.h"

// The grid laid over the section, as the mesh-size check computed it.
struct MeshFrame {
    int32_t nx = 0; // grid columns
    int32_t ny = 0; // grid rows
    double x0 = 0;  // lower-left corner (m), a multiple of dx
    double y0 = 0;
    double dx = 0; // element size (m)
    double dy = 0;
    int32_t dxDmm = 0; // element size in tenths of a millimetre
    int32_t dyDmm = 0;
};

// The grid of the project.
MeshFrame ProjectMeshFrame();

// Messages of the mesh.
inline constexpr int32_t kMessageBoundaryRepair = 14000; // "ERRORE!"
inline constexpr int32_t kMessageMeshFailed = 14006;     // "Errore di calcolo della Mesh"
inline constexpr int32_t kMessageMeshArea = 14010;       // "... area negativa o nulla"
inline constexpr int32_t kMessageMeshTooMany = 14783;    // "Numero elementi di mesh oltre il massimo ..."
inline constexpr int32_t kMeshMaxElements = 21000;

// The boundary of one geometric section as the mesh sees it.
struct SectionBoundary {
    int32_t present = 0;      // the section has vertices
    int32_t materialKind = 0; // TipoMateriale
    // Every vertex and every crossing with a grid line, in perimeter order; a point where the
    // boundary touches a grid row without crossing it is stored twice (even-odd rule along rows).
    std::vector<PuntoFrontiera> points;
    // The same without repeated points; its flags carry the boundary kind of each point.
    std::vector<PuntoFrontiera> pointsNoDup;
    // Perimeter position of each polygon vertex (tenths of a millimetre), and the whole perimeter.
    std::vector<int32_t> vertexS;
    int32_t perimeter = 0;
};

// Builds the two lists of a polygon of n vertices {x, y} (m) on the grid of frame; false after
// message 14000 when the even-odd repair would run past the list's first point.
bool BuildSectionBoundary(const double* vertices, int32_t n, const MeshFrame& frame,
                          SectionBoundary& boundary);

// The mesh of the project's sections on the project's grid into packet 6101; errors 1 on failure
// (message shown) or cancel.
void MeshIFG(int32_t& errors);

// The same on given sections (index 0 = section 1) and boundary kinds of the base polygon's
// edges; elements receives the mesh.
void MeshSections(SectionBoundary sections[kGeometricSections], const int32_t* edgeKinds, int32_t edgeCount,
                  const MeshFrame& frame, std::vector<ElementoMesh>& elements, int32_t& errors);

// Neighbours, boundary kinds and geometry of the elements; errors 1 after its message.
void MeshTopologia(ElementoMesh* elements, int32_t n, const SectionBoundary sections[kGeometricSections],
                   int32_t& errors);
// Pushes the vertices inside the base section's boundary elements that lie closer than a third of
// a cell to a neighbouring vertex along x or y; a vertex on an outer edge, or whose move would fold
// an element over, stays.
void MeshCorreggiNodi(ElementoMesh* elements, int32_t n, const MeshFrame& frame);

// Intersection of the segment (x1, y1)-(x2, y2) with the line x = const (y = const): found 1 when
// the line meets the segment, which is not parallel to it; (px, py) and the distance from (x1, y1).
void IntersezioneVerticale(const double& x, const double& x1, const double& y1, const double& x2,
                           const double& y2, double& px, double& py, double& dist, int32_t& found);
void IntersezioneOrizzontale(const double& y, const double& x1, const double& y1, const double& x2,
                             const double& y2, double& px, double& py, double& dist, int32_t& found);
// Area and centroid of n vertices {x, y}; a non-positive area gives the first vertex as centroid.
void BaricentroPoligono(double& xg, double& yg, double& area, const double* vertices, const int32_t& n);
// Length of the segment and distance of (px, py) from its line; a zero-length segment gives 1.
void DistanzaPuntoRetta(const double& x1, const double& y1, const double& x2, const double& y2,
                        const double& px, const double& py, double& length, double& distance);

// Metres to tenths of a millimetre, halves away from zero.
int32_t ToDmm(double metres);
