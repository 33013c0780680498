// End marks of dimension lines: nine shapes (arrows, stroke, dot, box, diamond, triangle) drawn
// at a point and a direction in a dimension's frame, placed on every kind of dimension where its
// dimension lines meet its extension lines.
#pragma once

#include <cstddef>
#include <cstdint>

struct OggettoEspanso;
struct RecordStileLinea;
struct Vettore3;
struct MatriceRotazione;

#pragma pack(push, 1)
// The parameters of one mark: size (negated turns the mark by half a turn about its point),
// type 1..9, filled 0/1, mirrored (bit value 1), a reserved byte, the outline's width code and the
// sizes A, B, C, E in percent of the size.
struct ParametriMark {
    double dimensione;
    int32_t tipo;
    uint8_t pieno;
    uint8_t specchiato;
    uint8_t riservato;
    uint8_t spessore;
    uint8_t D[4];
};
#pragma pack(pop)
static_assert(sizeof(ParametriMark) == 20);
static_assert(offsetof(ParametriMark, tipo) == 8 && offsetof(ParametriMark, spessore) == 15);

// Draws every end mark of the dimension (kind by kind, for the elements the view's element filter
// passes; the radius and diameter kinds always draw theirs) with its own style, already scaled to
// the view. Each mark gets its pen, made and deleted around it; in colour mode 1 the mark's own
// colours are set first.
void QuotaMarks(uint8_t* grc, OggettoEspanso& quota);

// Symbol 1 and symbol 2 of extension line k (1 first, 2 intermediate, 3 last) of a linear chain
// at (x, y) of the frame, direction angle, direction sign (-1 mirrors the marks once more).
// fissa is the dimension's whole fixed part; style is the caller's working line style, filled
// here for each mark.
void QuotaMarkLinea(uint8_t* grc, const uint8_t* fissa, RecordStileLinea& style, double x, double y, double angle,
                    int32_t sign, int32_t k);

// One mark at (x, y) of the frame, pointing along angle, with the pen state in force. A type
// outside 1..9 is the fatal error "QuotaMark_GRC_Mark" and draws nothing; a mark whose vertices
// are not all numbers (damaged data) is skipped.
void QuotaMark_GRC_Mark(uint8_t* grc, const Vettore3& origin, const MatriceRotazione& frame, double x, double y,
                        double angle, const ParametriMark& mark);

// What the mark drawer hands to the line and polygon drawers, in view coordinates (for tests);
// closed 1 open polyline, 2 closed outline, 0 filled polygon. Empty by default.
struct OsservatoreMark {
    void (*forma)(void* context, const Vettore3* points, int32_t n, int32_t closed) = nullptr;
    void* context = nullptr;
};
// Installs the observer and returns the one before.
OsservatoreMark SetOsservatoreMark(const OsservatoreMark& observer);
