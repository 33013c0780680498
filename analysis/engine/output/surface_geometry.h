// Geometry on the closed triangulated surface of the 3-D resistance domain (packet 6201): the
// normals and neighbours of its triangles, where a line crosses it, and how far a point lies from
// it and on which side. The vector coefficients judge the actions with these; the spatial domain
// drawing finds where its lines pierce the surface.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "cad/engine/geometry/vector.h"

// A surface block read into checked arrays: vertices (x, y, z) and triangles of three vertex
// numbers counted from 1.
struct Superficie3D {
    std::vector<Vettore3> vertices;
    std::vector<std::array<int32_t, 3>> triangles;
};

// Reads the block of packet 6201 (counts, vertices, face sizes, corners). False, with surface
// emptied, when the counts do not fit size, a face is not a triangle or a corner names no vertex.
bool ReadSurface3D(const void* block, int32_t size, Superficie3D& surface);

// A surface of this many triangles or fewer encloses nothing the routines can judge.
inline constexpr int32_t kSurfaceLeastTriangles = 4;

// The extended data: a unit normal per triangle (zero for a degenerate one), per vertex the mean
// of the normals of the triangles that use it, and per triangle and edge k (corner k to k + 1, 3
// to 1) the number of the triangle across it (from 1).
struct SuperficieEstesa {
    std::vector<Vettore3> faceNormals;
    std::vector<Vettore3> vertexNormals;
    std::vector<std::array<int32_t, 3>> neighbours;
};

inline constexpr int32_t kSurfaceEmpty = 0;  // 4 triangles or fewer: extended left empty
inline constexpr int32_t kSurfaceClosed = 1; // extended filled
inline constexpr int32_t kSurfaceOpen = 2;   // an edge has no reversed twin: extended left empty

// Builds the extended data of surface; the result is one of the kSurface codes above.
int32_t SuperficieExEx(const Superficie3D& surface, SuperficieEstesa& extended);

// line: a point L0 and a direction d (6 doubles); the points of the line are L0 + t d. Returns the
// number of triangles the line crosses, at most 2 (0 for an empty surface); first and second get
// the crossings of least and greatest t (3 doubles each), tFirst and tSecond their parameters.
int32_t IntersezioneRettaSuperficie(const Superficie3D& surface, const double* line, double* first,
                                    double* second, double& tFirst, double& tSecond);

inline constexpr int32_t kSideInside = 1;  // inside or on the surface
inline constexpr int32_t kSideOutside = 2; // on the side the normals point to

// The distance of point P (3 doubles) from the surface and its side; side 0 and distance untouched
// for an empty surface or extended data that do not belong to it.
void DistanzaPuntoSuperficie(const Superficie3D& surface, const double* P, const SuperficieEstesa& extended,
                             double& distance, int32_t& side);

// plane: a point P0 and a normal n (6 doubles). Returns 1 with the crossing point (3 doubles) and
// its parameter t, or 0 when the line is parallel to the plane (outputs untouched).
int32_t IntersezioneRettaPiano(const double* plane, const double* line, double* point, double& t);

// corners: A, B, C (9 doubles). inside = 1 when point lies inside the triangle as seen along its
// normal, else 0 (always 0 for a degenerate triangle).
void PuntoInTriangolo(const double* corners, const double* point, int32_t& inside);
