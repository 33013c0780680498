// Object transforms and 3-D projections: object frames and module-instance frames composed into
// the view record's current transform, world points projected into view coordinates, the
// perspective division, a picked view point brought back onto the working plane, and the pen
// widths and dashes scaled while a module instance is drawn.
#pragma once

#include <cstdint>

struct Vettore3;
struct MatriceRotazione;

// origineTrasf, matriceTrasf from an object frame, with the instance frame and the projection.
void SetTrasfGRC(uint8_t* grc, const Vettore3& origin, const MatriceRotazione& matrix);
// p = M·p + o for n points in place (n <= 0: nothing).
void TrasPunti(const Vettore3& origin, const MatriceRotazione& matrix, Vettore3* points, int32_t n);
// p = matriceTrasf·p + origineTrasf in place.
void TrasPuntiGRC(const uint8_t* grc, Vettore3* points, int32_t n);
// World points to view coordinates in place; nothing in a 2-D view.
void ProiettaPunti(const uint8_t* grc, Vettore3* points, int32_t n);
// The perspective division of projection kind 1 in place; a stored kind outside 1..4 is
// reported once ("TrasPW") and the points are left as a parallel projection leaves them.
void TrasPW(const uint8_t* grc, Vettore3* points, int32_t n);
// A 2-D point from the instance frame to world coordinates / a 2-D vector turned by it.
void TrasUCSPunto(const uint8_t* grc, double& x, double& y);
void RuotaUCSVettore(const uint8_t* grc, double& x, double& y);
// 1 save, 2 scale by the instance's mean axis length, 3 restore spessore, spessoreIniziale and
// spessoreFinale (only inside a module instance).
void ScalaSpessoreTrasf(uint8_t* grc, int32_t operation);
// 1 save, 2 and 3 put back the dash unit and the dash values (only inside a module instance).
void ScalaTratteggioTrasf(uint8_t* grc, const Vettore3* segment, int32_t operation);
// A view point (x, y) onto the working plane of a 3-D view, in place; side 1, or -1 when the
// plane lies behind the eye. A stored kind outside 1..4 is reported once ("Proiezione") and the
// point is left as it is.
void Proiezione(const uint8_t* grc, double& x, double& y, double& z, int32_t& side);
