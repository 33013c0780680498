// In-place geometric edits of one object in its working form: scale about a centre, mirror in a
// plane, offset by a signed distance, rotate by a matrix about a centre, move by a vector and
// stretch (rebuild from node points after some of them moved). The routines neither store, draw
// nor record an undo step; the caller does. A type a routine does not handle is reported through
// CADFatalError with the routine's name and the routine goes on as far as it can.
#pragma once

#include <cstdint>

struct OggettoEspanso;
struct Vettore3;
struct MatriceRotazione;

// Modes of RuotaOggettoMatrice: 0 the matrix turns the frame in world coordinates (M·F),
// 1 the matrix is given in the object's own frame (F·M); any other mode keeps the frame.
inline constexpr int32_t kRuotaMondo = 0;
inline constexpr int32_t kRuotaLocale = 1;


// factor: |factor|, 0 taken as 1, written back.
void ScalaOggetto(OggettoEspanso& oggetto, const Vettore3& centro, double& fattore);
void ScalaOggetto_Polilinea(OggettoEspanso& oggetto, double fattore);
void ScalaOggetto_Quota(OggettoEspanso& oggetto, double fattore);
void ScalaOggetto_Fill(OggettoEspanso& oggetto, const Vettore3& centro, double fattore);

// The plane through punto perpendicular to the unit normal.
void SpecchioOggetto(OggettoEspanso& oggetto, const Vettore3& punto, const Vettore3& normale);
void SpecchioOggetto_Polilinea(OggettoEspanso& oggetto);
void SpecchioOggetto_Fill(OggettoEspanso& oggetto, const Vettore3& punto, const Vettore3& normale);

// Positive distances move lines and spline legs to their left and enlarge closed shapes.
void OffsetOggetto(OggettoEspanso& oggetto, double distanza);

void RuotaOggettoMatrice(OggettoEspanso& oggetto, const Vettore3& centro, const MatriceRotazione& matrice,
                         int32_t mode);
void RuotaOggettoMatrice_Fill(OggettoEspanso& oggetto, const MatriceRotazione& matrice,
                              const Vettore3& centro, int32_t mode);

void TraslaOggetto(OggettoEspanso& oggetto, const Vettore3& vettore);
void TraslaOggetto_Fill(OggettoEspanso& oggetto, const Vettore3& vettore);

// nodi: the object's nodes in world coordinates (as NodeObject gives them, brought to the world),
// the selected ones already moved by vettore.
void StiraOggetto(OggettoEspanso& oggetto, Vettore3* nodi, const Vettore3& vettore);
void StiraOggetto_Polilinea(OggettoEspanso& oggetto, Vettore3* nodi);
void StiraOggetto_Quota(OggettoEspanso& oggetto, Vettore3* nodi);

// A closed polyline whose first or last node flag is set gets both set.
void StiraNodiChiusi(const OggettoEspanso& oggetto, uint8_t* flags, int32_t count);

// Appends count straight segments P(i) → P(i + 1), the segment at index chiusura returning to P1.
void PolilineaDaPunti(OggettoEspanso& polilinea, const Vettore3* punti, int32_t chiusura, int32_t count);
