// Type changes before editing: the commands that stretch single nodes want shapes with free
// nodes, those that break, trim, extend and snap want open curves with a start and an end. The
// object is converted in place (the caller's record holds the new type afterwards); with the
// follow-up operations of the break and join commands on the converted arcs and polylines.
#pragma once

#include <cstdint>

struct OggettoEspanso;
struct PuntoSuCurva;

// The object becomes the target type; a pair without a conversion is the fatal error
// "ChangeObjectToObject" and leaves it unchanged.
void ChangeObjectToObject(OggettoEspanso& oggetto, int32_t tipo);
// Before stretching: rectangles and polygons become polylines, circles ellipses, prisms and
// cylinders surfaces; the types a stretch uses as they are stay; another type is the fatal error
// "ChangeObjectSTIRA".
void ChangeObjectSTIRA(OggettoEspanso& oggetto);
// Before break, trim, extend and snaps: rectangles, polygons and pictures become polylines,
// circles circle arcs, ellipses ellipse arcs; another type is the fatal error "ChangeObjectTRAS".
void ChangeObjectTRAS(OggettoEspanso& oggetto);

// The arc's start moves to the point of the second entry, its sweep staying: the second entry's
// parameter becomes 1 and the first's grows by 1 − t. Another type is the fatal error
// "ChangeObjectROT" (the parameters change all the same).
void ChangeObjectROT(OggettoEspanso& arco, PuntoSuCurva& primo, PuntoSuCurva& secondo);

// Joins the second object onto the first: arcs of one kind add their sweeps, polylines append the
// elements with their parameter entries and widths; other pairs are left alone.
void UnisciOggetti(OggettoEspanso& primo, OggettoEspanso& secondo);
void UnisciPolilinee(OggettoEspanso& primo, OggettoEspanso& secondo);

// Removes the elements whose body vectors all have length 0, with their parameter entries and
// widths; an element of an unknown kind is the fatal error "ChangeObjectNULLPL" and goes too.
void ChangeObjectNULLPL(OggettoEspanso& polilinea);

// Sets the closed flag and makes the last element end at the polyline's origin; a polyline of
// fewer than two elements is left alone.
void ChiudiPolilinea(OggettoEspanso& polilinea);
