// Geometry on the closed triangulated surface of the spatial domain (the block of packet 6201:
// int32 vertex count NV, int32 face count NT, NV (x, y, z) doubles, NT int32 face sizes, then three
// corner numbers from 1 per face). Every face is taken as a triangle; a surface of 4 triangles or
// fewer is treated as empty.
#pragma once

#include <cstdint>
#include <vector>

// Normals and neighbours of a surface: NT face normals, NV vertex normals (the mean of the normals
// of the faces at the vertex), and for face t and its edge k (corner k to k + 1) the face across it
// (from 1).
struct SuperficieEstesa {
    std::vector<double> faceNormals;   // 3 NT
    std::vector<double> vertexNormals; // 3 NV
    std::vector<int32_t> neighbours;   // 3 NT
};

// Fills extended for the surface of size bytes; an open or inconsistently oriented surface is fatal
// "SuperficieExEx". Nothing is done for 4 triangles or fewer (or a block its counts do not fit).
void SuperficieExEx(const void* surface, const int32_t& size, SuperficieEstesa& extended);
// The crossings of the line L0 + t d (line: L0 then d) with the surface: the count capped at 2, the
// crossing of least t in first/t[0] and that of greatest t in second/t[1].
int32_t IntersezioneRettaSuperficie(const void* surface, const int32_t& size, const double* line,
                                    double* first, double* second, double* t);
// The distance of p from the surface and its side: 1 inside or on it, 2 on the side the normals
// point to. Both untouched (side 0 stays) for 4 triangles or fewer.
void DistanzaPuntoSuperficie(const void* surface, const int32_t& size, const double* p,
                             const SuperficieEstesa& extended, double& distance, int32_t& side);
// Where the line meets the plane (point P0 then normal n): 1, or 0 when they are parallel.
int32_t IntersezioneRettaPiano(const double* plane, const double* line, double* point, double& t);
// 1 when p lies inside the triangle of corners (9 doubles) seen along its normal, else 0.
void PuntoInTriangolo(const double* corners, const double* p, int32_t& inside);
