// Standard section shapes turned into the counter-clockwise polygon every other routine uses (the
// geometry masks and the exchange-file reader build a section's outline with them).
// The parameter row and the vertex array are the packed `dimensions` and `vertices` of a
// SezGeoElement: pass their addresses as they are (the routines copy values in and out bytewise).
#pragma once

#include <cstdint>
#include <vector>

// Room of the vertex array of a section outline.
inline constexpr int32_t kSezGeoMaxVertices = 162;
// The vertex counts a regular polygon (1008) may have.
inline constexpr int32_t kPolygonMinVertices = 3;
inline constexpr int32_t kPolygonMaxVertices = 80;

// The vertex count of a shape type; 1001 leaves count alone, 1000 gives 0; a type outside
// 1000-1014 is fatal.
void GetSezGeoNV(const void* parameters, int32_t& count, const int32_t& type);
// Writes the vertices of a standard shape (x, y pairs of doubles) from the start of vertices.
// 1001 writes nothing; a regular polygon whose count lies outside 3-80 writes nothing either.
void GetSezGeoXY(const void* parameters, void* vertices, const int32_t& type);

// Older files hold the boundary of a rolled I (1013) for its former outline of 44 vertices, each
// fillet drawn with eight chords. Given those 44 edge kinds, kinds becomes the kinds of the 20
// edges of the outline drawn now, each edge taking the kind of the first former edge it replaces;
// true then. Any other count is left alone (false).
bool RolledBoundaryFromFormerOutline(std::vector<int32_t>& kinds);
