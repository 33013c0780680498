// Element lists of polylines, dimensions and fills: the elements kept in a working object's
// variable part (all headers first, then all bodies), read and edited by access code, and the
// carrying over of an object's parameter list when it changes type.
#pragma once

#include <cstdint>

#include "cad/engine/database/object_types.h"

struct OggettoEspanso;

// Polyline element kinds and their body sizes.
inline constexpr int32_t kElementoSegmento = 203101;
inline constexpr int32_t kElementoQSpline = 203103;
inline constexpr int32_t kElementoCSpline = 203105;
inline constexpr int32_t kElementoArco = 203200;

// Header sizes of the polyline and fill lists (the dimension list's, and the body size of a
// dimension point, are kDimTestaElementoQuota and kDimCorpoElementoQuota of object_types.h).
inline constexpr int32_t kDimTestaElementoPL = 8;
inline constexpr int32_t kDimTestaElementoFI = 8;
// A fill boundary that is a polyline keeps the first 112 bytes of the polyline's fixed part
// (frame, element count and size, closed flag), then its element list.
inline constexpr int32_t kDimFissaPolilineaBordo = 112;

// Count and bytes-in-use fields of the fixed parts.
inline constexpr int32_t kOffPolilineaNumElementi = 96;
inline constexpr int32_t kOffPolilineaDimVariabile = 100;
inline constexpr int32_t kOffPolilineaChiusa = 105;
inline constexpr int32_t kOffRiempimentoNumBordi = 104;
inline constexpr int32_t kOffRiempimentoDimBordi = 108;

// Body size of a polyline element kind; an unknown kind is the fatal error "SizeEPL" and gives 0.
int32_t DimCorpoElementoPL(int32_t kind);
// Number of parameters of a polyline element kind (3 per end vector and control point); 0 after
// the fatal error "SizeEPL" for an unknown kind.
int32_t NumParametriElementoPL(int32_t kind);

// Access codes 11 get, 12 append (position not read), 13 insert before position, 14 replace,
// 15 delete (header and body not read). For 12-14 the header's body length is set from the
// element kind (polylines), to 168 (dimensions) or taken as the caller gives it (fills).
void AccessElemPL(OggettoEspanso& oggetto, int32_t& position, void* header, void* body, int32_t access);
void AccessElemQU(OggettoEspanso& oggetto, int32_t& position, void* header, void* body, int32_t access);
void AccessElemFI(OggettoEspanso& oggetto, int32_t& position, void* header, void* body, int32_t access);

// The element count of the object's list when the list is sound, else -1, without a report: a list
// read from a file is checked here before ElementoLista is asked for one of its elements.
int32_t NumeroElementiLista(const OggettoEspanso& oggetto);

// Whether the object's element list reads as its fixed part says, without a report: the count,
// the bytes in use and every body length agree with one another and with the block, and each
// polyline element is of a known kind with a body of at least its kind's size. True for an object
// of a kind without a list. The load checks refuse a stored object whose list does not.
bool ListaElementiSana(const OggettoEspanso& oggetto);

// Address of element position's header and body in the object's list (no copy); false after the
// fatal error of the list's access routine when the list or the position is not sound.
bool ElementoLista(const OggettoEspanso& oggetto, int32_t position, uint8_t*& header, uint8_t*& body);

// Gives target (already of its new type) a parameter list derived from source's.
void CopyPar(OggettoEspanso& target, const OggettoEspanso& source);
