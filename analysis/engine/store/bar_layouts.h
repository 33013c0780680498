// Bar and tendon fields expanded into bars and tendons, and the mirror commands that complete a
// drawn half or quarter of a vertex, bar or tendon list.
#pragma once

#include <cstdint>

#pragma pack(push, 1)
// One rebar field: a line, rectangle, circle or ellipse of equal bars (the 48-byte rows of a bar
// arrangement's `layouts`).
struct CampoArm {
    int32_t Tipo; // 1 linear, 2 rectangular, 3 circular, 4 elliptic
    int32_t NumBarre;
    double Diametro;
    double Xo;
    double Yo;
    double DX;
    double DY;
};

// One tendon field: a line of equal tendons (the 64-byte rows of a tendon arrangement's `layouts`).
struct CampoCav {
    int32_t Tipo; // 1 linear
    int32_t NumCavi;
    double Area;
    double Alfa;
    double Sigma;
    double Xo;
    double Yo;
    double DX;
    double DY;
};
#pragma pack(pop)
static_assert(sizeof(CampoArm) == 48 && sizeof(CampoCav) == 64);

// Writes the field's NumBarre rows of (x, y, area) from bars on. A rectangular field places 4 per
// side (n / 4 each) and leaves the positions of the remaining rows as they were.
void GeneraArmature(const CampoArm& field, void* bars);
// Writes the field's NumCavi rows of (x, y, area, alfa, sigma) from tendons on; only the linear
// kind places them.
void GeneraCavi(const CampoCav& field, void* tendons);

// Symmetry modes.
inline constexpr int32_t kMirrorAboutX = 1; // y becomes -y
inline constexpr int32_t kMirrorAboutY = 2; // x becomes -x
inline constexpr int32_t kMirrorAboutBoth = 3;

// Complete n rows of 16 (vertex), 24 (bar) or 40 (tendon) bytes by mirroring the first half
// (quarter for mode 3) in reverse order; only x and y change, the other values are copied.
void SimmetriaSezGeo(void* rows, const int32_t& count, const int32_t& mode);
void SimmetriaArmature(void* rows, const int32_t& count, const int32_t& mode);
void SimmetriaCavi(void* rows, const int32_t& count, const int32_t& mode);
