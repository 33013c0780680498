// The checks that look at the section components as a whole before an analysis: the geometric
// consistency of the section polygons (short edges, boundaries too close, crossing or contained
// polygons), bars and tendons outside the resisting material, the shape of radiating air voids,
// the reference standard of the automatic data, and the materials of every component. A section
// takes part when its packet's attribute B is 1 and it has vertices. Every message is an error.
#pragma once

#include <cstdint>

struct ErrorList;
struct MaterialElement;
struct SezArmRecord;
struct SezCavRecord;
struct SezGeoRecord;

// 14088 when the reference standard is not 1.
void ControlNormativa(ErrorList& list);
// Shapes the program draws from dimensions (rectangles, tees, rolled I, circles, rings ...).
inline constexpr int32_t kFirstStandardShape = 1002;
inline constexpr int32_t kLastStandardShape = 1014;
// "Sezione [§I]: elementi di mesh troppo grandi per la sua forma, lato massimo [§V] mm"
inline constexpr int32_t kMessageShapeTooFine = 14789;

// The closeness checks of the sections the user drew measure straight-line distances against
// RecordDOC::minimumDistance, 2.01 element diagonals, which the mesh-size check sets. The outline
// of a standard shape (a plate, a rolled I, a ring ...) is measured against itself by the larger of
// its distances along x and along y, against the larger side of an element: closer than that, two
// of its points can fall into one element.
// 14784 (section, edge) for every edge of a section the user drew no longer than the bound.
void ControlSezGeoSpigoli(ErrorList& list);
// kMessageShapeTooFine once for each section of a standard shape whose own outline holds points
// closer than an element's side, with the largest side it allows.
void ControlSezGeoForma(ErrorList& list);
// 14786 "Frontiere [§I] - [§I]: punti poligonale(i) troppo vicini", each line after the points or
// the edge it refuses: "Poligonale sezione [§I], punto [§I] - punto [§I]:" within a section,
// "Poligonale sezione [§I], punto [§I] - poligonale sezione [§I], punto [§I]:" between two, and
// "Poligonale sezione [§I], spigolo [§I] - poligonale sezione [§I], punto [§I]:" for a point beside
// an edge.
inline constexpr int32_t kMessageCloseBoundaries = 14786;
inline constexpr int32_t kNameClosePointsOfASection = 14797;
inline constexpr int32_t kNameClosePoints = 14798;
inline constexpr int32_t kNamePointNearEdge = 14807;
// For every pair of sections i <= j: kMessageCloseBoundaries (i, j) once for each pair of a vertex
// of i and a vertex of j within the bound, and (i, j) for each vertex of j nearer than the bound to
// an edge of i beside which it lies, unless it is that close to an end of the edge (told as a pair
// of points); each named as above. A standard shape against itself is left to ControlSezGeoForma.
void ControlFrontiereVicine(ErrorList& list);
// 14785 (i, j) once per pair of sections whose polygons cross: a vertex of one on the wrong side of
// the other, or two edges that cut each other.
void ControlSezGeoIntersezioni(ErrorList& list);
// 14787 (j, 1) for an inner section that leaves the base section; 14788 for a section inside
// another inner one.
void ControlSezGeoDomini(ErrorList& list);
// 17058 for every bar (tendon) that lies in no section of material kind 1-3; sections are the ten
// records as loaded.
void ControlSezArmInterna(ErrorList& list, const SezGeoRecord* sections, const SezArmRecord& bars);
void ControlSezCavInterna(ErrorList& list, const SezGeoRecord* sections, const SezCavRecord& tendons);
// 14007 (number) for an air void with radiating walls whose contour does not turn left at every
// vertex.
void ControlVuotoAria(ErrorList& list, const SezGeoRecord& section, const int32_t& number);
// The material check of every present component under the heading of its material mask.
void ControlMATAll(ErrorList& list);
