// Surfaces (planar faces over a shared vertex list) drawn as a wire frame, whose edges of faces
// turned towards the viewer take the pen colour and the others the border colour, or in 3-D views
// with render mode 21 as faces shaded pixel by pixel with a lighting model and a depth buffer;
// prisms and cylinders drawn as temporary surfaces.
#pragma once

#include <cstdint>

struct OggettoEspanso;
struct RecordModulo;
struct Vettore3;
struct MatriceRotazione;

// Render modes of a 3-D view (modoResa).
inline constexpr int32_t kResaFilo = 11;
inline constexpr int32_t kResaOmbreggiata = 21;
inline constexpr int32_t kResaLineeNascoste = 12; // wire frame with hidden lines removed
inline constexpr int32_t kResaSuperfici = 13;     // coloured surfaces

// The render mode a view's mode draws with: the wire frame with hidden lines removed draws as
// the wire frame and the coloured surfaces as the shaded rendering, since neither has a drawer of
// its own and a view set to them would otherwise show no surface at all.
int32_t ModoResaDisegno(int32_t mode);

// Draws (or pick-tests) the expanded surface with the pen state the caller prepared.
void SuperficieFiFe(uint8_t* grc, OggettoEspanso& surface);
// The shaded rendering of one surface: its frame, its vertices (nv, in the surface frame; they
// are transformed in place), nf faces of faceSizes[k] vertex numbers each (1-based, all faces in
// order in faceVertices, which the caller has checked against nv), the orientation (0 or 1, the
// mirror of the instance folded in) and the solid flag (1: back faces are not painted).
void SuperficieShade(uint8_t* grc, const Vettore3& origin, const MatriceRotazione& matrix, Vettore3* vertices,
                     int32_t nv, const int32_t* faceSizes, const int32_t* faceVertices, int32_t nf,
                     int32_t orientation, int32_t solid);
// Build the temporary surface of the solid and draw it through the solid drawer of the dispatch.
void Prisma(RecordModulo& module, OggettoEspanso& prism);
void Cilindro(RecordModulo& module, OggettoEspanso& cylinder);
