// The geometric toolbox of the section polygons: area and moments, clipping by a line, width at a
// level, edge directions, distance of a point with an inside/outside verdict, removal of
// degenerate vertices, and the least and greatest of a strided array of reals.
//
// A polygon is n vertices {x, y} (reals, metres), closed implicitly (the last joins the first), in
// either orientation: areas and moments are positive for counter-clockwise vertices. A work
// polygon holds {x, y, length of the edge to the next vertex}. Indices are 1-based.
#pragma once

#include <cstdint>

// A = ∫dA, Sx = ∫x dA, Sy = ∫y dA, Ixx = ∫x² dA, Ixy = ∫xy dA, Iyy = ∫y² dA about the origin; all
// zero when n < 1.
void CaratteristichePoligono(double& area, double& sx, double& sy, double& ixx, double& ixy, double& iyy,
                             const double* polygon, const int32_t& n);

// Least and greatest of count reals spaced stride bytes apart from first; both 0 when count <= 0.
void MinMaxReal8(const double* first, double& least, double& greatest, const int32_t& count,
                 const int32_t& stride);

// The part of the polygon where a·x + b·y + c <= 0, into out (room for 2n vertices).
void ClipPolygonLine(const double& a, const double& b, const double& c, const double* polygon,
                     const int32_t& n, double* out, int32_t& outCount);

// Mean width of the polygon at level y: side -1 the smaller, 1 the larger of the widths just below
// and just above; any other side, an empty polygon or one without height gives 0.
void GetPolyWidthAtY(double& width, const double& y, const double* polygon, const int32_t& n,
                     const int32_t& side);

// Unit direction and length of every edge i (vertex i to i + 1, the last to vertex 1); badEdge is
// the first edge of length 0 (where the work stops), 0 when none.
void PolyEdgeVectors(const double* polygon, double* dx, double* dy, double* length, const int32_t& n,
                     int32_t& badEdge);
// The same for edge i alone; zero = 1 and the direction unchanged when its length is 0.
void PolyEdgeVector(const double* polygon, const int32_t& i, const int32_t& n, double& dx, double& dy,
                    double& length, int32_t& zero);

// Distance of (x, y) from the polygon's boundary and its side: 1 on the left of the boundary's
// direction (inside a counter-clockwise polygon), 2 on the right, 0 when the polygon has fewer than
// three vertices once degenerate ones are removed (the distance is then left unchanged).
void DistanzaPuntoPoligono(const double* polygon, const int32_t& n, const double& x, const double& y,
                           double& distance, int32_t& side);

// Removes zero-length edges and the vertices where the boundary turns straight back, from a work
// polygon of n vertices (n is updated).
void RemovePolygonSpikes(double* work, int32_t& n);
