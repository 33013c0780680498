/*
 * Keeps the state of one drawing view in a flat byte record and derives from it the world window,
 * the clip boxes and the projection matrices. Fields are reached by byte offset, either directly
 * or through numbered value codes whose sign selects load or store. The usual path starts with
 * paper size, origin and scale, which SetVistaGRC changes; RebuildWindow then recomputes what
 * depends on them, and the pixel and world conversions read the result. A projection change goes
 * through ProiezioneSet, which must run before anything that uses the matrices. Drawing, zooming
 * to extents and reading input are left to a shared set of callbacks.
 */
#include "cad/engine/database/view_record.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/engine_values.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/style_record.h"
#include "cad/services/engine_services.h"
#include "platform/core/pointer_ids.h"

namespace {

// Shared by all views of the program. Each use tests its callback first, so a service that is not
// installed is skipped.
ServiziVistaGRC g_services;

// Converts an offset counted from the start of the stored part into one counted from the start of
// the record. GetInt, PutInt and the other accessors expect the second kind, so a stored offset
// passed to them without S would reach a different field.
constexpr int32_t S(int32_t storedOffset) {
    return kGRCStoredOffset + storedOffset;
}

// ---- raw access ----------------------------------------------------------------------------------

int32_t GetInt(const uint8_t* record, int32_t at) {
    int32_t v;
    // Copying bytes instead of casting the pointer keeps the access valid when a field is not
    // aligned for its type. The other accessors do the same.
    std::memcpy(&v, record + at, sizeof v);
    return v;
}
void PutInt(uint8_t* record, int32_t at, int32_t v) {
    std::memcpy(record + at, &v, sizeof v);
}
double GetReal(const uint8_t* record, int32_t at) {
    double v;
    std::memcpy(&v, record + at, sizeof v);
    return v;
}
void PutReal(uint8_t* record, int32_t at, double v) {
    std::memcpy(record + at, &v, sizeof v);
}

// A 3 x 3 matrix stored column by column: element (row i, column j), both from 0, is m[3j + i].
struct Matrice {
    double m[9];
    double operator()(int i, int j) const { return m[3 * j + i]; }
    double& operator()(int i, int j) { return m[3 * j + i]; }
};
// The identity reads the same by rows and by columns, so the storage order does not matter in this
// list.
Matrice Identity() {
    return Matrice{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
}
Matrice GetMatrix(const uint8_t* record, int32_t at) {
    Matrice M;
    std::memcpy(M.m, record + at, sizeof M.m);
    return M;
}
void PutMatrix(uint8_t* record, int32_t at, const Matrice& M) {
    std::memcpy(record + at, M.m, sizeof M.m);
}

// ---- the value codes -------------------------------------------------------------------------

enum Accesso : uint8_t { kRead = 1, kWrite = 2, kReadWrite = 3 };

// One directly copied value. The code is kept positive here; LoadStoreValueGRC strips the sign
// before the search and tests the access bits against the direction asked for.
struct Campo {
    int32_t code;
    int32_t offset; // absolute
    int32_t bytes;
    Accesso access;
};

// The plain fields: the value is copied as it is. Codes with side effects or computed values
// (3, 5, 6, 7, 9, 10, 52, 53, 271, 273, 275, 400) are handled in LoadStoreValueGRC.
constexpr Campo kCampi[] = {
    {1, kGRCShell1, 4, kReadWrite},
    {2, kGRCFinestra, 4, kRead},
    {4, kGRCStop, 4, kReadWrite},
    {8, kGRCShell8, 4, kRead},
    {11, S(144), 4, kReadWrite},
    {12, S(148), 4, kReadWrite},
    {13, S(152), 4, kReadWrite},
    {14, S(160), 4, kReadWrite},
    {15, S(164), 4, kReadWrite},
    {16, S(168), 4, kReadWrite},
    {19, S(156), 4, kReadWrite},
    {31, S(kGRCOriginX), 8, kReadWrite},
    {32, S(kGRCOriginY), 8, kReadWrite},
    {33, S(kGRCScale), 8, kReadWrite},
    {34, S(kGRCMondoX), 8, kRead},
    {35, S(kGRCMondoY), 8, kRead},
    {41, S(188), 4, kReadWrite},
    {42, S(192), 4, kReadWrite},
    {43, S(196), 4, kReadWrite},
    {44, S(200), 4, kReadWrite},
    {51, S(204), 4, kReadWrite},
    {52, S(208), 4, kReadWrite},
    {53, S(212), 4, kReadWrite},
    {54, S(216), 4, kReadWrite},
    {61, kGRCAttributi, 4, kRead},
    {72, S(68), 4, kReadWrite},
    {81, kGRCColoreForzato, 4, kRead},
    {92, S(344), 4, kReadWrite},
    {93, S(348), 4, kReadWrite},
    {101, S(88), 4, kReadWrite},
    {102, S(92), 4, kReadWrite},
    {103, S(96), 4, kReadWrite},
    {104, S(100), 4, kReadWrite},
    {105, S(116), 4, kReadWrite},
    {106, S(104), 4, kReadWrite},
    {107, S(108), 4, kReadWrite},
    {108, S(112), 4, kReadWrite},
    {111, S(136), 4, kReadWrite},
    {112, S(140), 4, kReadWrite},
    {201, S(244), 8, kReadWrite},
    {202, S(252), 8, kReadWrite},
    {203, S(260), 8, kReadWrite},
    {204, S(268), 4, kReadWrite},
    {205, S(272), 4, kReadWrite},
    {206, S(276), 4, kReadWrite},
    {207, S(240), 4, kReadWrite},
    {208, S(280), 4, kReadWrite},
    {221, S(236), 4, kReadWrite},
    {251, S(284), 4, kReadWrite},
    {252, kGRCSnapTemp, 4, kReadWrite},
    {253, kGRCSnapTemp + 4, 4, kReadWrite},
    {254, kGRCSnapTemp + 8, 4, kReadWrite},
    {255, kGRCSnapTemp + 12, 4, kReadWrite},
    {271, S(872), 4, kReadWrite},
    {272, S(876), 4, kReadWrite},
    {273, S(880), 4, kReadWrite},
    {274, S(888), 24, kReadWrite},
    {275, S(912), 24, kReadWrite},
    {276, S(952), 24, kReadWrite},
    {277, S(976), 24, kReadWrite},
    {278, S(884), 4, kReadWrite},
    {279, S(936), 8, kReadWrite},
    {280, S(944), 8, kReadWrite},
    {281, S(1000), 32, kReadWrite},
    {301, kGRCShell301, 4, kReadWrite},
    {302, kGRCRenderer302, 4, kWrite},
    {400, S(312), 4, kReadWrite},
    {401, S(320), 4, kReadWrite},
    {402, S(324), 4, kReadWrite},
};

// Returns null for an unknown code, which LoadStoreValueGRC reports as a fatal error.
const Campo* FindCampo(int32_t code) {
    for (const Campo& c : kCampi)
        if (c.code == code) return &c;
    return nullptr;
}

// Offsets of the fields the routines below use by name.
constexpr int32_t kOffModoVista = S(872);
// Selects the projection in ProiezioneSet: 1 takes the three angles, 2 to 4 are fixed projections,
// and other values give the identity.
constexpr int32_t kOffProiezione = S(880);
constexpr int32_t kOffOrigineProiezione = S(888);
// Three consecutive reals in radians, turning about X, Y and Z in that order.
constexpr int32_t kOffAngoli = S(912);
constexpr int32_t kOffDistanza = S(936);
// Three reals, filled by ComputeLightingPoint when defaults are set and open to direct change
// through code 276.
constexpr int32_t kOffLuce = S(952);
// The first of two adjacent integers. Code 400 stores the same count in both, while the defaults
// give them 3 and 6.
constexpr int32_t kOffConteggio = S(312);
constexpr int32_t kOffColoreSelezioneU = S(136);
constexpr int32_t kOffColoreSelezioneI = S(140);
constexpr int32_t kOffColoreAssi = S(112);
constexpr int32_t kOffColoreGriglia = S(116);

// The reserved words of the stored part that the defaults clear.
constexpr int32_t kGRCStoredReserved = 4;
// Together with the offset above, this covers bytes 4 to 19 of the stored part.
constexpr int32_t kGRCStoredReservedSize = 16;

constexpr int32_t kConteggioMin = 3;
// The program's scaling distance (value 111) as it starts, for a program value not yet set.
constexpr double kDistanzaScalaPredefinita = 0.03;
constexpr int32_t kConteggioMax = 100;

// The cached extents of every object and of the module become invalid (their ticks 0), so the
// next use recomputes them with the new style switches.
void InvalidateExtents(RecordModulo& module) {
    // Element positions in a Box run from 1 to count inclusive, so an empty box skips the loop.
    const Box& objects = module.oggetti;
    for (int32_t pos = 1; pos <= objects.count; ++pos) {
        const auto* element = reinterpret_cast<const BoxElementHead*>(BoxElementAt(objects, pos));
        // An element whose data is shorter than one integer has no room for a tick; writing one
        // would run past its data.
        if (element->dataSize >= static_cast<int32_t>(sizeof(int32_t)))
            PutInt(BoxElementData(objects, pos), 0, 0);
    }
    // The module's own limits are derived from the objects, so they are marked stale along with
    // them.
    module.limiti.tick = 0;
}

void ZoomToExtents(RecordModulo& module) {
    if (g_services.zoomLimitiModulo) g_services.zoomLimitiModulo(module);
}

// Reads a value of the current input record (codes 3, 6, 7): 0 when no job runs.
void ReadInputValue(const uint8_t* record, void* value, int32_t code) {
    // Code 6 delivers a pointer and the others a 32-bit integer, so the caller's buffer must be
    // pointer-sized for code 6.
    const size_t bytes = code == 6 ? sizeof(void*) : sizeof(int32_t);
    // Cleared before the lookup, so the caller gets 0 rather than leftover memory when there is no
    // input or no service.
    std::memset(value, 0, bytes);
    void* input = platform::PointerFromId(static_cast<uint32_t>(GetInt(record, kGRCInput)));
    if (input && g_services.valoreInput) g_services.valoreInput(input, value, code);
}

// ---- the world window ------------------------------------------------------------------------

double ClampScale(double s) {
    // A NaN passes through std::clamp unchanged because its comparisons are all false, so it is
    // caught first and becomes the smallest scale. Infinities need no such test: clamp brings them
    // to the nearer limit.
    if (std::isnan(s)) return kGRCMinScale;
    return std::clamp(s, kGRCMinScale, kGRCMaxScale);
}

// The world size of the window from its paper size and the scale, and the clip boxes around it:
// the view box is the window widened by 1% on every side, the repaint box a copy of it.
void RebuildWindow(uint8_t* record) {
    // Run this after changing paper size, origin or scale, since the derived fields keep their old
    // values until then. For example, paper 0.4 by 0.2 at scale 0.1 gives a world window of 4 by
    // 2; with the origin at (0, 0) the view box goes from (-0.04, -0.02) to (4.04, 2.02).
    const double scale = GetReal(record, S(kGRCScale));
    const double wx = GetReal(record, kGRCCartaX) / scale;
    const double wy = GetReal(record, kGRCCartaY) / scale;
    PutReal(record, S(kGRCMondoX), wx);
    PutReal(record, S(kGRCMondoY), wy);
    // PassoVistaGRC takes its step size for origin and light from this diagonal.
    PutReal(record, S(kGRCMondoDiagonale), std::sqrt(wx * wx + wy * wy));
    const double x0 = GetReal(record, S(kGRCOriginX));
    const double y0 = GetReal(record, S(kGRCOriginY));
    const double mx = 0.01 * wx;
    const double my = 0.01 * wy;
    const double corners[4][2] = {
        {x0 - mx, y0 - my}, {x0 + wx + mx, y0 - my}, {x0 + wx + mx, y0 + wy + my}, {x0 - mx, y0 + wy + my}};
    // Corners lie 24 bytes apart, room for three reals, but only x and y are written; the third
    // real keeps its value. The order is counter-clockwise from the lower left.
    for (int i = 0; i < 4; ++i) {
        PutReal(record, kGRCBoxVista + 24 * i, corners[i][0]);
        PutReal(record, kGRCBoxVista + 24 * i + 8, corners[i][1]);
    }
    // The 96 bytes are the four corners of 24 bytes each, third reals included.
    std::memmove(record + kGRCBoxRidisegno, record + kGRCBoxVista, 96);
}

// ---- projection ----------------------------------------------------------------------------

// Rz(a3)·Ry(a2)·Rx(a1), the three-angle rotation of view and object frames.
Matrice RotationZYX(double a1, double a2, double a3) {
    // The values are listed column by column, as Matrice stores them, so the first three are the
    // image of the X axis. With a1 = a2 = 0 and a3 = π/2 they are (0, 1, 0): X turns onto Y. The
    // result is orthogonal, which lets ProiezioneSet invert it by transposing.
    const double c1 = std::cos(a1), s1 = std::sin(a1);
    const double c2 = std::cos(a2), s2 = std::sin(a2);
    const double c3 = std::cos(a3), s3 = std::sin(a3);
    return Matrice{{c2 * c3, c2 * s3, -s2, s1 * s2 * c3 - c1 * s3, s1 * s2 * s3 + c1 * c3, s1 * c2,
                    c1 * s2 * c3 + s1 * s3, c1 * s2 * s3 - s1 * c3, c1 * c2}};
}

Matrice Transpose(const Matrice& M) {
    Matrice T;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            T(i, j) = M(j, i);
    return T;
}

// The inverse by cofactors; the fixed projections are never singular.
Matrice Inverse(const Matrice& M) {
    Matrice C;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            // Taking the next two indices cyclically gives each cofactor its right sign without a
            // separate (-1)^(i+j) factor. Writing to C(j, i) instead of C(i, j) transposes at the
            // same time, so C holds the adjugate.
            const int i1 = (i + 1) % 3, i2 = (i + 2) % 3, j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            C(j, i) = M(i1, j1) * M(i2, j2) - M(i1, j2) * M(i2, j1);
        }
    }
    // Expansion along the first row of M. It reads the first column of C because C is already
    // transposed, and it must be taken before the loop below divides C.
    const double det = M(0, 0) * C(0, 0) + M(0, 1) * C(1, 0) + M(0, 2) * C(2, 0);
    for (double& v : C.m)
        v /= det;
    return C;
}

// A fixed parallel projection given by its rows (view x, view y, depth from world X, Y, Z).
Matrice FromRows(const double (&rows)[3][3]) {
    // Filled by index because Matrice is stored by columns; copying the rows straight into m would
    // give the transpose.
    Matrice M;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            M(i, j) = rows[i][j];
    return M;
}

constexpr double kC2 = 0.7071067811865475; // √2 / 2
constexpr double kC3 = 0.8660254037844386; // √3 / 2
constexpr double kC4 = 0.4330127018922193; // √3 / 4

// ---- defaults ---------------------------------------------------------------------------------

struct DefaultInt {
    // An absolute offset, like those in Campo: stored fields are listed through S.
    int32_t offset;
    int32_t value;
};
struct DefaultReal {
    int32_t offset;
    double value;
};

// Projection 1 is chosen here, so the three angles among the real defaults decide the first view.
constexpr DefaultInt kDefaultInts[] = {
    {kGRCScopo, 1},     {S(88), 0xFFFFFF},  {S(92), 0xFF0000},  {S(96), 0},         {S(100), 0xFF0000},
    {S(104), 0xFF00FF}, {S(108), 0xFF0000}, {S(112), 0x606060}, {S(116), 0xC0C0C0}, {S(136), 0},
    {S(140), 0},        {S(144), 1},        {S(148), 1},        {S(152), 1},        {S(156), 1},
    {S(160), 1},        {S(164), 1},        {S(168), 1},        {S(204), 1},        {S(208), 1},
    {S(212), 1},        {S(236), 0},        {S(240), 1},        {S(268), 1},        {S(272), 1},
    {S(276), 1},        {S(280), 0},        {S(312), 3},        {S(316), 6},        {S(320), 101},
    {S(324), 1},        {S(344), 1},        {S(348), 0},        {S(872), 2},        {S(876), 11},
    {S(880), 1},        {S(884), 1},        {S(524), 1},        {S(588), 1},
};

// Used for all three components of a direction, whose length is then 1, since 3 · (1/√3)² = 1.
constexpr double kUnitDirection = 0.5773502691896257; // 1 / √3
constexpr double kMezzoPi = std::numbers::pi / 2;

constexpr DefaultReal kDefaultReals[] = {
    {kGRCRealeIstanza, 1.0},
    {kGRCEstensioneCartaX, 2.0},
    {kGRCEstensioneCartaY, 2.0},
    {S(kGRCScale), 1.0},
    {S(244), 1.0},
    {S(252), 1.0},
    {S(260), 1.0},
    {S(888), 101.0},
    {S(896), 101.0},
    {S(904), 101.0},
    {S(912), 1.2},
    {S(920), 0.0},
    {S(928), 2.35},
    {S(936), 1.0},
    {S(944), 1.0},
    {S(976), kUnitDirection},
    {S(984), kUnitDirection},
    {S(992), kUnitDirection},
    {S(1000), 0.6},
    {S(1008), 0.8},
    {S(1016), 0.6},
    {S(1024), 1.5},
};

// The typed-value memory: reals 1.0 and two right angles; the rest of it is cleared.
constexpr int32_t kTypedOnes[] = {368, 376, 384, 392, 408, 416, 432, 440, 448, 456,
                                  480, 488, 496, 504, 512, 560, 568, 576, 624, 632};
constexpr int32_t kTypedRightAngles[] = {464, 472};

// The lighting point: (0, 0, d) taken as a row vector times the inverse projection, plus the
// origin of the projection system; that is d times the inverse's third row.
void ComputeLightingPoint(uint8_t* record) {
    // Reads the inverse matrix from the record, so ProiezioneSet must have run for the current
    // angles. With the default angles 1.2, 0 and 2.35 the third row is about (0, 0.932, 0.362);
    // with origin 101 on each axis and d = 1 the point is about (101, 101.932, 101.362).
    const Matrice G = GetMatrix(record, kGRCMatriceProiezioneInversa);
    const double d = GetReal(record, kOffDistanza);
    for (int j = 0; j < 3; ++j)
        PutReal(record, kOffLuce + 8 * j, GetReal(record, kOffOrigineProiezione + 8 * j) + d * G(2, j));
}

// ---- the colour sample -------------------------------------------------------------------------

void DrawSampleLine(uint8_t* record, int32_t mode, const RecordStileLinea& style,
                    const double (&segment)[6]) {
    // Mode and style are set before the pens are created, so they are already in place at that
    // call. The same pair of handles goes to the create and delete calls, so the pens last for one
    // line only.
    if (g_services.setModeDraw) g_services.setModeDraw(record, mode);
    if (g_services.stileLinea) g_services.stileLinea(record, style);
    uint32_t pens[2] = {0, 0};
    if (g_services.createPenLine) g_services.createPenLine(record, pens);
    if (g_services.drawLine) g_services.drawLine(record, segment);
    if (g_services.deletePenLine) g_services.deletePenLine(record, pens);
}

bool CentrePixel(uint8_t* record, const double (&centre)[3], int32_t (&pixel)[2]) {
    // A false result lets the caller skip its symbol instead of drawing it at pixel (0, 0).
    if (!g_services.trasMondoPixel) return false;
    g_services.trasMondoPixel(record, pixel, centre);
    return true;
}

} // namespace

void SetServiziVistaGRC(const ServiziVistaGRC& services) {
    // The whole set is copied and replaces the previous one; later changes to the caller's
    // structure have no effect here.
    g_services = services;
}

const ServiziVistaGRC& GetServiziVistaGRC() {
    return g_services;
}

double ViewRecordReal(const uint8_t* record, int32_t storedOffset) {
    // The argument counts from the start of the stored part, not of the record.
    return GetReal(record, S(storedOffset));
}

void CreateGRC(uint8_t*& record) {
    Allocate(record, kSizeGRC);
    // Defaults are written only if the allocation gave a record; otherwise the caller sees a null
    // pointer.
    if (record) SetDefaultGRC(record);
}

void TerminateGRC(uint8_t*& record) {
    if (record) Deallocate(record);
}

void SetDeviceGRC(uint8_t* record, uint32_t device, uint32_t second) {
    if (!record) return;
    // Both device values are kept as 32-bit numbers. Code 5 of LoadStoreValueGRC reads eight bytes
    // starting at the first one.
    std::memcpy(record + kGRCDcUscita, &device, sizeof device);
    std::memcpy(record + kGRCDcSecondo, &second, sizeof second);
}

void CopyGRCModulo(RecordModulo& target, const RecordModulo& source) {
    // Copies the entire record, including the device and input fields as well as the stored part.
    // Nothing happens if either record is absent, and copying a record onto itself is excluded
    // because memcpy does not allow overlapping ranges.
    if (target.grc && source.grc && target.grc != source.grc) std::memcpy(target.grc, source.grc, kSizeGRC);
}

void SetDefaultGRC(uint8_t* record) {
    if (!record) return;
    // Only the listed fields are set. The record is not cleared as a whole, so fields such as the
    // device handles and the pixel size keep what they held.
    for (const DefaultInt& d : kDefaultInts)
        PutInt(record, d.offset, d.value);
    for (const DefaultReal& d : kDefaultReals)
        PutReal(record, d.offset, d.value);
    std::memset(record + S(kGRCStoredReserved), 0, kGRCStoredReservedSize);
    PutMatrix(record, kGRCMatriceIstanza, Identity());
    // Must precede the ones and right angles written below, which lie in the memory cleared here.
    std::memset(record + S(kGRCTypedValues), 0, kGRCTypedValuesSize);
    for (int32_t at : kTypedOnes)
        PutReal(record, S(at), 1.0);
    for (int32_t at : kTypedRightAngles)
        PutReal(record, S(at), kMezzoPi);
    // The integer table has already set these two, but their offsets lie among the typed values
    // that were cleared since, so they are written again.
    PutInt(record, S(524), 1);
    PutInt(record, S(588), 1);
    // The pen state starts as a thin continuous line, so that a style scaled to the view before
    // any line style was loaded meets a known line kind.
    PutInt(record, kGRCTipoLinea, 1);
    // Needs the projection code and angles set above, and produces the inverse matrix that
    // ComputeLightingPoint reads next. Swapping the two calls would place the light with an old
    // matrix.
    ProiezioneSet(record);
    ComputeLightingPoint(record);
}

void InitGRCModulo(RecordModulo& module) {
    // A module without a record is accepted, since SetDefaultGRC returns on null.
    SetDefaultGRC(module.grc);
}

void LoadStoreValueGRC(RecordModulo& module, void* value, int32_t code) {
    uint8_t* record = module.grc;
    if (!record) {
        CADFatalError("LoadStoreValueGRC");
        return;
    }
    // A negative code loads into value and a positive one stores from it: -33 reads the scale, 33
    // writes it. Code 0 counts as a store and ends in the fatal error, as no field has that code.
    const bool get = code < 0;
    // Negating INT32_MIN would overflow, so it is mapped to INT32_MAX, a code without a field, and
    // is rejected like any unknown one.
    const int32_t key = get ? (code == INT32_MIN ? INT32_MAX : -code) : code;
    switch (key) {
    case 3:
    case 6:
    case 7:
        // These codes can only be loaded. A store leaves the switch, finds no table entry and ends
        // in the fatal error; code 5 works the same way.
        if (!get) break;
        ReadInputValue(record, value, key);
        return;
    case 5:
        if (!get) break;
        std::memcpy(value, record + kGRCDcUscita, 8);
        return;
    case 9:
        // Code 9 fails in both directions; only the message differs.
        CADFatalError(get ? "***" : "LoadStoreValueGRC");
        return;
    case 10:
        if (get) {
            void* input = platform::PointerFromId(static_cast<uint32_t>(GetInt(record, kGRCInput)));
            std::memcpy(value, &input, sizeof input);
        } else {
            void* input = nullptr;
            std::memcpy(&input, value, sizeof input);
            // The record has room for a 32-bit id, not for a pointer, so the pointer is exchanged
            // for its id here and turned back when loaded.
            PutInt(record, kGRCInput, static_cast<int32_t>(platform::PointerId(input)));
        }
        return;
    case 400:
        if (get) {
            std::memcpy(value, record + kOffConteggio, 4);
        } else {
            int32_t count = 0;
            std::memcpy(&count, value, 4);
            // Out-of-range counts are adjusted without an error: 2 becomes 3 and 250 becomes 100.
            // Both adjacent words receive the result.
            count = std::clamp(count, kConteggioMin, kConteggioMax);
            PutInt(record, kOffConteggio, count);
            PutInt(record, kOffConteggio + 4, count);
        }
        return;
    default:
        break;
    }
    const Campo* campo = FindCampo(key);
    // Refuses an unknown code as well as a known one used in the wrong direction, such as storing
    // code 34, the computed world width, or loading code 302.
    if (!campo || !(campo->access & (get ? kRead : kWrite))) {
        CADFatalError("LoadStoreValueGRC");
        return;
    }
    if (get) {
        // The caller's buffer must hold the size given in the table: 4 or 8 bytes for single
        // values, 24 or 32 for groups of reals.
        std::memcpy(value, record + campo->offset, static_cast<size_t>(campo->bytes));
        return;
    }
    // The new value has to be in the record before the follow-up work below, because ProiezioneSet
    // reads it from there.
    std::memcpy(record + campo->offset, value, static_cast<size_t>(campo->bytes));
    switch (key) {
    case 52:
    case 53:
        // Extents are marked stale only when the stored switch is not zero; storing 0 leaves the
        // cached ones in use.
        if (GetInt(record, campo->offset) != 0) InvalidateExtents(module);
        return;
    case 271:
        ZoomToExtents(module);
        return;
    case 273:
    case 275:
        // The matrices are rebuilt first, so the zoom service receives a module that already holds
        // the new projection.
        ProiezioneSet(record);
        ZoomToExtents(module);
        return;
    default:
        return;
    }
}

void PassoVistaGRC(RecordModulo& module, const int32_t (&step)[3], int32_t code) {
    uint8_t* record = module.grc;
    // Without a record the step is ignored, whereas LoadStoreValueGRC would raise a fatal error.
    if (!record) return;
    int32_t triple = 0;
    double unit = 0;
    switch (code) {
    case kPassoOrigine:
        triple = 274;
        // One step is 1% of the window diagonal, so it looks equally large at any zoom. For a
        // window of 3 by 4 the diagonal is 5 and the unit 0.05; a step of (2, 0, -1) then moves by
        // (0.1, 0, -0.05).
        unit = GetReal(record, S(kGRCMondoDiagonale)) / 100.0;
        break;
    case kPassoAngoli:
        triple = 275;
        // One step is one degree, converted because the angles are kept in radians.
        unit = std::numbers::pi / 180.0;
        break;
    case kPassoLuce:
        triple = 276;
        unit = GetReal(record, S(kGRCMondoDiagonale)) / 100.0;
        break;
    default:
        return;
    }
    // An infinite or NaN diagonal would otherwise be added to the stored triple and spoil it for
    // later steps too.
    if (!std::isfinite(unit)) return;
    double values[3];
    LoadStoreValueGRC(module, values, -triple);
    for (int i = 0; i < 3; ++i)
        values[i] += step[i] * unit;
    // Storing through the value code rather than directly brings its side effects: new angles
    // rebuild the projection and zoom to the extents.
    LoadStoreValueGRC(module, values, triple);
}

void LoadValueGRC(RecordModulo& module, void* value, int32_t code) {
    // Accepts the code with either sign and forces a load. INT32_MIN is passed on unchanged
    // because its absolute value does not fit in an int32_t; LoadStoreValueGRC then rejects it.
    LoadStoreValueGRC(module, value, code == INT32_MIN ? INT32_MIN : -std::abs(code));
}

void StoreValueGRC(RecordModulo& module, void* value, int32_t code) {
    LoadStoreValueGRC(module, value, code == INT32_MIN ? INT32_MIN : std::abs(code));
}

namespace {

constexpr double kPixelLimit = 32767.0;
// Limits of the factor for a single zoom in operation 3, separate from the limits of the resulting
// scale.
constexpr double kZoomMin = 0.01;
constexpr double kZoomMax = 100.0;

double WorldX(const uint8_t* record) {
    return GetReal(record, S(kGRCMondoX));
}
double WorldY(const uint8_t* record) {
    return GetReal(record, S(kGRCMondoY));
}
double Scale(const uint8_t* record) {
    return GetReal(record, S(kGRCScale));
}

void SetOriginScale(uint8_t* record, double x, double y, double scale) {
    // Does not refresh the world size or the clip boxes. The caller must follow with RebuildWindow
    // or, as SetPrintPage does, compute them itself.
    PutReal(record, S(kGRCOriginX), x);
    PutReal(record, S(kGRCOriginY), y);
    PutReal(record, S(kGRCScale), ClampScale(scale));
}

// Rounds half away from zero after clamping to the pixel range.
int32_t PixelCoordinate(double v) {
    // Converting a NaN to an integer is undefined, so it becomes 0. The clamp below likewise
    // brings huge values into integer range before the cast.
    if (std::isnan(v)) return 0;
    v = std::clamp(v, -kPixelLimit, kPixelLimit);
    // Negative values are rounded by magnitude, so 2.5 gives 3 and -2.5 gives -3; a plain floor(v
    // + 0.5) would give -2.
    return static_cast<int32_t>(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5));
}

// Flips, orders and widens a pixel rectangle, then gives its world corners (lower-left, upper-right).
void PixelRectToWorld(const uint8_t* record, const int32_t* corners, double (&lo)[3], double (&hi)[3]) {
    int32_t a[2], b[2];
    // The corners may come in any order with rows counted from the top. At a height of 100, rows
    // 20 and 60 become 79 and 39 and are then ordered as 39 to 79.
    InvertiYPixel(record, a, {corners[0], corners[1]});
    InvertiYPixel(record, b, {corners[2], corners[3]});
    int32_t x1 = std::min(a[0], b[0]), x2 = std::max(a[0], b[0]);
    int32_t y1 = std::min(a[1], b[1]), y2 = std::max(a[1], b[1]);
    // A rectangle with no width or height is made one pixel wide, so operation 2 does not divide
    // by zero.
    if (x1 == x2) ++x2;
    if (y1 == y2) ++y2;
    // The rows already count from the bottom here, so the conversion without a flip is the right
    // one.
    TrasPixelMondoSu(record, lo, {x1, y1});
    TrasPixelMondoSu(record, hi, {x2, y2});
}

void PutBoxXY(uint8_t* record, int32_t box, double xlo, double ylo, double xhi, double yhi) {
    const double corners[4][2] = {{xlo, ylo}, {xhi, ylo}, {xhi, yhi}, {xlo, yhi}};
    for (int i = 0; i < 4; ++i) {
        PutReal(record, box + 24 * i, corners[i][0]);
        PutReal(record, box + 24 * i + 8, corners[i][1]);
    }
}

void SetWindow(uint8_t* record, const uint8_t* data) {
    // The data holds four 32-bit integers followed by two reals, 32 bytes in all, and is copied
    // out so that the caller's buffer needs no special alignment.
    int32_t words[4];
    double pixel[2];
    std::memcpy(words, data, sizeof words);
    std::memcpy(pixel, data + 16, sizeof pixel);
    PutInt(record, kGRCFinestra, words[0]);
    PutInt(record, kGRCTecnologia, words[1]);
    PutInt(record, kGRCLarghezzaPixel, words[2]);
    PutInt(record, kGRCAltezzaPixel, words[3]);
    PutReal(record, kGRCPixelX, pixel[0]);
    PutReal(record, kGRCPixelY, pixel[1]);
    // Paper size is measured from the first pixel to the last, hence one less than the count: 1001
    // pixels of 0.00025 give 0.25.
    const double cx = (words[2] - 1) * pixel[0];
    const double cy = (words[3] - 1) * pixel[1];
    PutReal(record, kGRCCartaX, cx);
    PutReal(record, kGRCCartaY, cy);
    PutReal(record, kGRCCartaDiagonale, std::sqrt(cx * cx + cy * cy));
    // Origin and scale stay as they were, so resizing the window shows more or less of the drawing
    // at the same size.
    RebuildWindow(record);
}

void SetPrintPage(uint8_t* record, const uint8_t* data) {
    RecordStampa page;
    std::memcpy(&page, data, sizeof page);
    double s = page.scala;
    // Clamped before use, because the divisions below must work with the same scale that
    // SetOriginScale stores.
    LimitaScala(s);
    const double x0 = page.origine[0], y0 = page.origine[1];
    SetOriginScale(record, x0, y0, s);
    // Uses the page's own paper size, not the one in the record. RebuildWindow is therefore not
    // called: it would overwrite this size and the print clip boxes.
    const double wx = page.carta[0] / s, wy = page.carta[1] / s;
    PutReal(record, S(kGRCMondoX), wx);
    PutReal(record, S(kGRCMondoY), wy);
    PutReal(record, S(kGRCMondoDiagonale), std::sqrt(wx * wx + wy * wy));
    const double x1 = page.finestra[0], y1 = page.finestra[1];
    const double x2 = page.finestra[2], y2 = page.finestra[3];
    const double xlo = std::max(std::min(x1, x2), x0);
    // The right edge is the smallest of the print window, the page and the paper extent, each in
    // world units. With origin 0, page width 10, paper extent 2 at scale 0.5 (4 in world units)
    // and a window from -1 to 6, the range is 0 to 4. The outer max gives zero width instead of
    // reversed edges when they do not overlap.
    const double xhi =
        std::max(xlo, std::min({std::max(x1, x2), x0 + wx, x0 + GetReal(record, kGRCEstensioneCartaX) / s}));
    const double ylo = std::max(std::min(y1, y2), y0);
    const double yhi =
        std::max(ylo, std::min({std::max(y1, y2), y0 + wy, y0 + GetReal(record, kGRCEstensioneCartaY) / s}));
    PutBoxXY(record, kGRCBoxRidisegno, xlo, ylo, xhi, yhi);
    const double m = 0.001 / s; // 1 mm of paper
    PutBoxXY(record, kGRCBoxVista, xlo - m, ylo - m, xhi + m, yhi + m);
    PutInt(record, S(kGRCColoreSfondo), page.sfondo);
    for (int i = 0; i < 3; ++i)
        PutInt(record, S(kGRCRegolaColori) + 4 * i, page.regole[i]);
}

} // namespace

void LimitaScala(double& scale) {
    scale = ClampScale(scale);
}

void SetOrigineVista(uint8_t* record, double x, double y) {
    if (!record) return;
    PutReal(record, S(kGRCOriginX), x);
    PutReal(record, S(kGRCOriginY), y);
    RebuildWindow(record);
}

void TrasPixelMondo(const uint8_t* record, double (&world)[3], const int32_t (&pixel)[2]) {
    const double s = Scale(record);
    // Paper distance divided by the scale is world distance.
    world[0] = GetReal(record, S(kGRCOriginX)) + pixel[0] * GetReal(record, kGRCPixelX) / s;
    // Pixel rows count down from the top while world y grows upwards. At a height of 600, row 599
    // lies on the origin and row 0 is 599 pixels above it.
    world[1] = GetReal(record, S(kGRCOriginY)) +
               (GetInt(record, kGRCAltezzaPixel) - pixel[1] - 1) * GetReal(record, kGRCPixelY) / s;
    world[2] = 0.0;
}

void TrasPixelMondoSu(const uint8_t* record, double (&world)[3], const int32_t (&pixel)[2]) {
    const double s = Scale(record);
    // Same conversion, but for rows already counted from the bottom, so the pixel height is not
    // needed.
    world[0] = GetReal(record, S(kGRCOriginX)) + pixel[0] * GetReal(record, kGRCPixelX) / s;
    world[1] = GetReal(record, S(kGRCOriginY)) + pixel[1] * GetReal(record, kGRCPixelY) / s;
    world[2] = 0.0;
}

void TrasMondoPixelSu(const uint8_t* record, int32_t (&pixel)[2], const double (&world)[3]) {
    const double s = Scale(record);
    // Reverses TrasPixelMondoSu, then rounds to the nearest pixel. Points far outside the window
    // are held at ±32767.
    pixel[0] =
        PixelCoordinate((world[0] - GetReal(record, S(kGRCOriginX))) * s / GetReal(record, kGRCPixelX));
    pixel[1] =
        PixelCoordinate((world[1] - GetReal(record, S(kGRCOriginY))) * s / GetReal(record, kGRCPixelY));
}

void TrasMondoPixel(const uint8_t* record, int32_t (&pixel)[2], const double (&world)[3]) {
    TrasMondoPixelSu(record, pixel, world);
    pixel[1] = GetInt(record, kGRCAltezzaPixel) - pixel[1] - 1;
}

void InvertiYPixel(const uint8_t* record, int32_t (&out)[2], const int32_t (&in)[2]) {
    out[0] = in[0];
    // Applying this twice gives back the original row, so it serves in both directions.
    out[1] = GetInt(record, kGRCAltezzaPixel) - in[1] - 1;
}

void SetVistaGRC(uint8_t* record, const void* values, int32_t operation) {
    if (!record) return;
    const auto* data = static_cast<const uint8_t*>(values);
    // Operations 7 to 10 read no values and may be called with a null pointer; of these only 10
    // changes the view.
    const bool needsData = operation != 7 && operation != 8 && operation != 9 && operation != 10;
    if (needsData && !data) return;
    double v[4];
    int32_t p[4];
    switch (operation) {
    case 1:
        SetWindow(record, data);
        return;
    case 2: {
        std::memcpy(p, data, sizeof p);
        double lo[3], hi[3];
        PixelRectToWorld(record, p, lo, hi);
        // The smaller of the two scales lets the whole rectangle fit. Its lower-left corner
        // becomes the origin, so any spare room lies to the right or above.
        const double scale = std::min(GetReal(record, kGRCCartaX) / (hi[0] - lo[0]),
                                      GetReal(record, kGRCCartaY) / (hi[1] - lo[1]));
        SetOriginScale(record, lo[0], lo[1], scale);
        RebuildWindow(record);
        return;
    }
    case 3: {
        std::memcpy(p, data, 2 * sizeof(int32_t));
        std::memcpy(v, data + 8, sizeof(double));
        const double factor = std::isnan(v[0]) ? 1.0 : std::clamp(v[0], kZoomMin, kZoomMax);
        double P[3];
        // The point under the pixel is found with the old scale and origin, so this must come
        // before they are replaced.
        TrasPixelMondo(record, P, {p[0], p[1]});
        // Clamped here as well as in SetOriginScale, so that the half sizes below match the scale
        // finally stored and the point stays centred even at a limit.
        const double scale = ClampScale(Scale(record) * factor);
        const double wx = GetReal(record, kGRCCartaX) / scale, wy = GetReal(record, kGRCCartaY) / scale;
        SetOriginScale(record, P[0] - wx / 2, P[1] - wy / 2, scale);
        RebuildWindow(record);
        return;
    }
    case 4:
    case 5: {
        std::memcpy(p, data, sizeof p);
        double A[3], B[3];
        TrasPixelMondo(record, A, {p[0], p[1]});
        TrasPixelMondo(record, B, {p[2], p[3]});
        // Operation 4 drags the drawing: the world point under the first pixel ends up under the
        // second. Operation 5 moves it the opposite way by the same amount.
        const double sign = operation == 4 ? 1.0 : -1.0;
        SetOrigineVista(record, GetReal(record, S(kGRCOriginX)) + sign * (A[0] - B[0]),
                        GetReal(record, S(kGRCOriginY)) + sign * (A[1] - B[1]));
        return;
    }
    case 6: {
        std::memcpy(p, data, 2 * sizeof(int32_t));
        std::memcpy(v, data + 8, sizeof(double));
        double P[3];
        TrasPixelMondo(record, P, {p[0], p[1]});
        // The picked point becomes the lower-left corner, not the centre as in operation 3, and
        // only the resulting scale is limited, not the factor.
        SetOriginScale(record, P[0], P[1], Scale(record) * v[0]);
        RebuildWindow(record);
        return;
    }
    case 10: {
        // Places the world zero 0.01 of paper in from the lower-left corner at any scale. At scale
        // 0.1 the origin becomes (-0.1, -0.1).
        const double d = -0.01 / Scale(record);
        SetOrigineVista(record, d, d);
        return;
    }
    case 11:
        std::memcpy(v, data, 3 * sizeof(double));
        SetOriginScale(record, v[0], v[1], v[2]);
        RebuildWindow(record);
        return;
    case 12: {
        std::memcpy(v, data, 4 * sizeof(double));
        const double x1 = std::min(v[0], v[2]), x2 = std::max(v[0], v[2]);
        const double y1 = std::min(v[1], v[3]), y2 = std::max(v[1], v[3]);
        // Written as negated comparisons so that NaN corners are refused along with boxes of no
        // width or height; the view then stays unchanged.
        if (!(x2 > x1) || !(y2 > y1)) return;
        const double scale = ClampScale(
            std::min(GetReal(record, kGRCCartaX) / (x2 - x1), GetReal(record, kGRCCartaY) / (y2 - y1)));
        // Centres the box in the window. On 0.4 by 0.4 paper, a box from (0, 0) to (4, 2) gets
        // scale 0.1 and a window of 4 by 4, so the origin is (0, -1).
        SetOriginScale(record, (x1 + x2 - GetReal(record, kGRCCartaX) / scale) / 2,
                       (y1 + y2 - GetReal(record, kGRCCartaY) / scale) / 2, scale);
        RebuildWindow(record);
        return;
    }
    case 13:
        SetPrintPage(record, data);
        return;
    case 14: {
        std::memcpy(p, data, sizeof p);
        double lo[3], hi[3];
        PixelRectToWorld(record, p, lo, hi);
        // Limits the next repaint to a pixel rectangle, widened by 1% of the window. View box,
        // origin and scale stay as they are.
        const double mx = 0.01 * WorldX(record), my = 0.01 * WorldY(record);
        PutBoxXY(record, kGRCBoxRidisegno, lo[0] - mx, lo[1] - my, hi[0] + mx, hi[1] + my);
        return;
    }
    case 15: {
        std::memcpy(v, data, 3 * sizeof(double));
        // The first two values are the centre of the new view, so half the window at the clamped
        // scale is taken off each to get the origin.
        const double scale = ClampScale(v[2]);
        SetOriginScale(record, v[0] - GetReal(record, kGRCCartaX) / scale / 2,
                       v[1] - GetReal(record, kGRCCartaY) / scale / 2, scale);
        RebuildWindow(record);
        return;
    }
    default:
        return;
    }
}

void ProiezioneSet(uint8_t* record) {
    if (!record) return;
    // P takes world to view and G back again. Both start as the identity, which is what an
    // unlisted projection code leaves in the record.
    Matrice P = Identity();
    Matrice G = Identity();
    switch (GetInt(record, kOffProiezione)) {
    case 1:
        G = RotationZYX(GetReal(record, kOffAngoli), GetReal(record, kOffAngoli + 8),
                        GetReal(record, kOffAngoli + 16));
        // The transpose of a rotation is its inverse, so no division is needed here.
        P = Transpose(G);
        break;
    case 2:
        // World Y and Z map straight to view x and y, while X recedes diagonally: (1, 0, 0) goes
        // to about (-0.707, -0.707). The depth row has no effect on the flat picture but keeps the
        // matrix invertible; its determinant is 0.5.
        P = FromRows({{-kC2, 1, 0}, {-kC2, 0, 1}, {0.5, 0, 0}});
        G = Inverse(P);
        break;
    case 3:
        P = FromRows({{-kC3, 1, 0}, {-0.5, 0, 1}, {kC4, 0, 0}});
        G = Inverse(P);
        break;
    case 4:
        P = FromRows({{-kC3, kC3, 0}, {-0.5, -0.5, 1}, {kC4, kC4, 0}});
        G = Inverse(P);
        break;
    default:
        break;
    }
    PutMatrix(record, kGRCMatriceProiezione, P);
    PutMatrix(record, kGRCMatriceProiezioneInversa, G);
}

void DisegnaCampioneColori(uint8_t* record) {
    if (!record) return;
    const double w = GetReal(record, S(kGRCMondoX));
    const double h = GetReal(record, S(kGRCMondoY));
    const double x0 = GetReal(record, S(kGRCOriginX));
    const double y0 = GetReal(record, S(kGRCOriginY));
    const double cx = x0 + w / 2;
    for (int32_t row = 1; row <= 10; ++row) {
        // Centres ten equal bands from the top down: row 1 lies at 0.95 of the height and row 10
        // at 0.05. Row 1 has no case below, so nothing is drawn in it.
        const double y = y0 + h + h / 20 - row * h / 10;
        const double centre[3] = {cx, y, 0.0};
        const double segment[6] = {cx - w / 3, y, 0.0, cx + w / 3, y, 0.0};
        // A fresh style for each row keeps the settings of one sample, such as the line type of
        // row 8, out of the next.
        RecordStileLinea style;
        InitStileLinea(style);
        style.MD = 8;
        int32_t pixel[2] = {0, 0};
        switch (row) {
        case 2:
            if (g_services.disegnaMarkerPunto) g_services.disegnaMarkerPunto(record, centre);
            break;
        case 3:
            if (CentrePixel(record, centre, pixel) && g_services.drawCursor)
                g_services.drawCursor(record, pixel[0], pixel[1], 1);
            break;
        case 4:
            if (CentrePixel(record, centre, pixel) && g_services.drawMarker)
                g_services.drawMarker(record, pixel[0], pixel[1]);
            break;
        case 5:
            // A quarter of the band height, so this width follows the zoom.
            style.sp = h / 40;
            DrawSampleLine(record, kModoDisegnoFisso, style, segment);
            break;
        case 6:
            DrawSampleLine(record, kModoDisegnoElastico, style, segment);
            break;
        case 7:
            // Rows 7 to 10 each put their colour in the forced-colour field before drawing; the
            // field keeps the last one set.
            PutInt(record, kGRCColoreForzato, GetInt(record, kOffColoreSelezioneU));
            DrawSampleLine(record, kModoDisegnoNormale, style, segment);
            break;
        case 8:
            PutInt(record, kGRCColoreForzato, GetInt(record, kOffColoreSelezioneI));
            style.TY = 2;
            style.lc = 0.003;
            style.P[0] = 100;
            style.P[1] = 100;
            DrawSampleLine(record, kModoDisegnoNormale, style, segment);
            break;
        case 9:
            PutInt(record, kGRCColoreForzato, GetInt(record, kOffColoreAssi));
            DrawSampleLine(record, kModoDisegnoNormale, style, segment);
            break;
        case 10:
            PutInt(record, kGRCColoreForzato, GetInt(record, kOffColoreGriglia));
            DrawSampleLine(record, kModoDisegnoNormale, style, segment);
            break;
        default:
            break;
        }
    }
}

void ContaOggettiLayer(RecordModulo& module) {
    // Counts start from zero on each call, so repeated calls do not add up.
    for (VoceLayer& entry : module.layer)
        entry.numOggetti = 0;
    const Box& objects = module.oggetti;
    for (int32_t pos = 1; pos <= objects.count; ++pos) {
        // The layer number is read as an integer 16 bytes into the element.
        const int32_t layer = GetInt(BoxElementAt(objects, pos), 16);
        // A layer outside -127..127 (a damaged object) is not counted rather than written past
        // the table.
        if (layer < kLayerMin || layer > kLayerMax) continue;
        ++module.layer[IndiceLayer(layer)].numOggetti;
    }
}

double FattoreScalaPunti(const uint8_t* record, double dx, double dy) {
    double distance = ValoriPRO().distanzaScala;
    // The negated test catches a NaN as well as zero and negative values, any of which would spoil
    // the division below.
    if (!(distance > 0)) distance = kDistanzaScalaPredefinita;
    const double d = std::sqrt(dx * dx + dy * dy);
    // The displacement is converted to paper size and divided by the reference distance. A move of
    // (0.3, 0.4) at scale 0.12 is 0.06 on paper, which with the default 0.03 gives a factor of 2.
    // Taking at least one pixel width keeps the factor above zero when the two points coincide.
    return std::max(d * GetReal(record, S(kGRCScale)), GetReal(record, kGRCPixelX)) / distance;
}
