// Clipping of one grid cell of the section mesh against one geometric section: the cell lies
// outside the section, wholly inside it, or is cut into up to three pieces, each inside or
// outside the section. All coordinates are integers in tenths of a millimetre, so that every
// comparison between points is exact.
#pragma once

#include <cstddef>
#include <cstdint>

// One point of a section's boundary list: a polygon vertex or a crossing with a grid line, in
// perimeter order.
struct PuntoFrontiera {
    int32_t flag; // mesh build: 1 a copy added for the even-odd rule; clipping: see MeshXPV
    int32_t x;
    int32_t y;
    int32_t s; // position along the perimeter
};
static_assert(sizeof(PuntoFrontiera) == 16);

inline constexpr int32_t kPieceMaxVertices = 7;
inline constexpr int32_t kCellMaxPieces = 3;

// A piece of a cut cell.
struct CellPiece {
    int32_t kind;  // +1 inside the section, -1 outside, 0 no piece
    int32_t count; // vertices
    int32_t vertices[kPieceMaxVertices][2];
};
static_assert(sizeof(CellPiece) == 64);

// Results of MeshXPV.
inline constexpr int32_t kCellError = 0;
inline constexpr int32_t kCellOutside = -1;
inline constexpr int32_t kCellInside = 1;
inline constexpr int32_t kCellCut = 2;

// Messages of the mesh (the lower-left corner of the cell and 10000 fill their placeholders).
inline constexpr int32_t kMessageMeshElement = 14008;   // "Errore nella mesh: elemento ..."
inline constexpr int32_t kMessageMeshCrossings = 14009; // "... max 4 intersezioni su frontiera"

// cell: the corners (x0, y0), (x1, y0), (x1, y1), (x0, y1). points: the boundary list in which a
// point that touches a grid row without crossing it appears twice; pointsNoDup: the same without
// repeated points, whose flags are overwritten (-1 off the cell, 0 a crossing on its sides, 1 the
// one point strictly inside it). result: kCellOutside, kCellInside, kCellCut (pieces filled) or
// kCellError after the message was shown.
void MeshXPV(const int32_t cell[4][2], const PuntoFrontiera* points, const int32_t& nPoints,
             PuntoFrontiera* pointsNoDup, const int32_t& nNoDup, CellPiece pieces[kCellMaxPieces],
             int32_t& result);

// Area (m², positive for counter-clockwise vertices) and centroid (m) of n vertices given as
// integer pairs in tenths of a millimetre.
void BaricentroPoligonoInt(double& xg, double& yg, double& area, const int32_t (*vertices)[2],
                           const int32_t& n);
