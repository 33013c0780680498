// Ties between objects of one module: the 24-byte tie entry, its editor, the bookkeeping of the
// opposite ends, the renumbering after objects get new codes, and the small tests and copies.
// The placement of a hanging object needs the geometry and lives with it (tie_placement.h).
#pragma once

#include <cstddef>
#include <cstdint>

struct OggettoEspanso;
struct RecordModulo;

// Tie kinds.
inline constexpr int32_t kLegameAppeso = -4;  // this object hangs on the other
inline constexpr int32_t kLegameSostiene = 4; // the other object hangs on this one
inline constexpr int32_t kLegameSemplice = 2; // the two belong together

// Operations of TieObject.
inline constexpr int32_t kTieInserisci = 4;
inline constexpr int32_t kTieRimuovi = 5;

// Operations of RipristinaTie.
inline constexpr int32_t kRipristinaTutti = 1;
inline constexpr int32_t kRipristinaParziale = 2;

struct VoceLegame {
    int32_t tipo;
    int32_t zero;
    int32_t codice; // the other object
    int32_t nodo1;  // node carrying the hanging object
    int32_t nodo2;  // node giving the frame's x axis
    int32_t nodo3;  // node fixing the frame's y and z axes
};
static_assert(sizeof(VoceLegame) == 24);
static_assert(offsetof(VoceLegame, codice) == 8 && offsetof(VoceLegame, nodo3) == 20);

void AccessTie(OggettoEspanso& oggetto, int32_t position, VoceLegame& entry, int32_t access);
void TieObject(RecordModulo& module, int32_t position, int32_t operation);
// table: count pairs (old code, new code).
void RipristinaTie(RecordModulo& module, const int32_t* table, int32_t count, int32_t operation);
int32_t TestTieOggetto(const OggettoEspanso& oggetto);
void CopyTieOggetto(OggettoEspanso& target, const OggettoEspanso& source);
void TestRicorsioneTie(const RecordModulo& module, const OggettoEspanso& candidate, int32_t startCode,
                       int32_t& found);

// The tie entry at 1-based position of the object's list (no check).
VoceLegame LegameOggetto(const OggettoEspanso& oggetto, int32_t position);
// Expands the object at position of the module's object table into a created record.
void EspandiOggettoModulo(const RecordModulo& module, int32_t position, OggettoEspanso& oggetto);
