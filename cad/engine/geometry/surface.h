// The geometry of the object types that are not curves: surfaces (a mesh of vertices and
// polygonal faces), the prism and cylinder solids (through their corner points, and as
// surfaces), and pictures (a raster image in a four-cornered frame); with the measures of a
// closed point list and the insert command's comparison of control points.
#pragma once

#include <cstdint>

#include "cad/engine/database/object_types.h"

struct OggettoEspanso;
struct Vettore3;
struct RecordInput;
struct VocePuntoControllo;
struct RecordModulo;

// The largest side count of a cylinder.
inline constexpr int32_t kMaxLatiCilindro = 80;

// The 8 corners of a prism from its fixed part.
void PrismaVertici(const uint8_t* fissa, Vettore3* punti);
void LimitiPrisma(const uint8_t* fissa, Vettore3* punti);
// The 2·m vertices of a cylinder, m its side count taken within 3..80.
void CilindroVertici(const uint8_t* fissa, Vettore3* punti);
void LimitiCilindro(const uint8_t* fissa, Vettore3* punti);
// Side count used for a cylinder's vertices and faces.
int32_t LatiCilindro(const uint8_t* fissa);

void PrismaToSuperficie(OggettoEspanso& target, const OggettoEspanso& prisma);
void CilindroToSuperficie(OggettoEspanso& target, const OggettoEspanso& cilindro);
// The V vertices of a surface (as many as its variable part holds).
void SuperficieToNodi(const OggettoEspanso& superficie, Vettore3* punti);

// The frame corners C1..C4 of a picture, counter-clockwise from the origin.
void ImmagineVertici(const uint8_t* fissa, Vettore3* punti);
void ImmagineNodi(const uint8_t* fissa, Vettore3* punti);
// target: a fresh polyline working record.
void ImmagineToPolilinea(OggettoEspanso& target, const OggettoEspanso& immagine);

// misure: open length, perimeter, signed area, second moment of area about the x axis.
void MisurePoligono(const Vettore3* punti, int32_t count, double (&misure)[4]);

// Fills the input record's object under construction (a surface) from its construction
// parameters: the surface given directly (mode 0), or built by extrusion (1) or revolution (2) of
// the profile named by the first selection entry. Section counts below 2 are taken as 2.
void CostruisciSuperficie(RecordModulo& module, RecordInput& input);
// Gives the fill under construction its boundary from the selection entries of state 2: as
// boundary elements (mode 0) or as ties to those objects (mode 1); another mode does nothing.
void CostruisciFillSelezione(RecordModulo& module, RecordInput& input, int32_t mode);

// 1 same control point at exactly the same x and y, 2 same control point elsewhere, 3 another.
void ConfrontaPuntoControllo(const RecordInput& record, const VocePuntoControllo& voce, int32_t& risultato);
