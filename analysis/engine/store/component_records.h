// The records of the section components kept in the box packets: geometric sections
// (1001-1010), bar groups (2001, 2002) and tendons (3001), byte-exact since they are stored and
// written as they are, and their loaders. Their reals lie at offsets that are not multiples of 8
// (the stored layout fixes them), so use the fields by name and copy them out: never bind a
// reference or a double pointer to one.
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
// A 13-point table against temperature: kelvin, then the values.
struct TemperatureTable {
    double temperature[13];
    double value[13];
};

// The 452-byte material element shared by sections, bar groups and tendons.
struct MaterialElement {
    char16_t name[64];
    char16_t description[64];
    int32_t header[3];
    double parameters[16];
    uint8_t rest[56];
};

// The 3020-byte outline of a section (data-base element 200101).
struct SezGeoElement {
    char16_t name[64];
    char16_t description[64];
    int32_t shapeType; // 0 none, 1001 generic, 1002-1014 standard shapes
    int32_t vertexCount;
    int32_t dimensionCount;
    double dimensions[20];
    double vertices[162][2];
};

struct SezGeoRecord {
    int32_t materialKind; // 1 concrete, 2 structural steel, 3 generic resisting, 4 non-resisting, 5 air
    SezGeoElement element;
    double initialStrain[3]; // ez, cx, cy
    MaterialElement material;
    double cavityCc;
    double cavityCi;
    double cavityCe;
    double freeWater;
    // conductivity, specific heat, density, dL/L, fk(T)/fk, fap(T)/fyk, E(T)/E, ec1(T), ecu1(T)
    TemperatureTable tables[9];
};

// The 29068-byte bar arrangement (data-base element 200102).
struct SezArmElement {
    char16_t name[64];
    char16_t description[64];
    int32_t arrangementType; // 0 none, 2001 generic, 2002
    int32_t barCount;
    int32_t layoutCount;
    uint8_t layouts[100][48];
    double bars[1000][3]; // x, y, area
};

struct SezArmRecord {
    SezArmElement element;
    double initialStrain[3];
    MaterialElement material;
    TemperatureTable tables[4]; // dL/L, fsy(T)/fyk, fsp(T)/fyk, E(T)/E
};

// The 6092-byte tendon arrangement (data-base element 200103).
struct SezCavElement {
    char16_t name[64];
    char16_t description[64];
    int32_t arrangementType; // 0 none, 3001 generic, 3002
    int32_t tendonCount;
    int32_t layoutCount;
    uint8_t layouts[16][64];
    double tendons[120][5]; // x, y, area, alfa, S
};

struct SezCavRecord {
    SezCavElement element;
    double initialStrain[3];
    MaterialElement material;
    TemperatureTable tables[6]; // dL/L, fpy, fpp, E(T)/E, ept(T), epu(T)
};
#pragma pack(pop)

static_assert(sizeof(TemperatureTable) == 208 && sizeof(MaterialElement) == 452);
static_assert(offsetof(MaterialElement, parameters) == 268);
static_assert(sizeof(SezGeoElement) == 3020 && offsetof(SezGeoElement, shapeType) == 256 &&
              offsetof(SezGeoElement, dimensions) == 268 && offsetof(SezGeoElement, vertices) == 428);
static_assert(sizeof(SezGeoRecord) == 5404 && offsetof(SezGeoRecord, element) == 4 &&
              offsetof(SezGeoRecord, initialStrain) == 3024 && offsetof(SezGeoRecord, material) == 3048 &&
              offsetof(SezGeoRecord, cavityCc) == 3500 && offsetof(SezGeoRecord, freeWater) == 3524 &&
              offsetof(SezGeoRecord, tables) == 3532);
static_assert(sizeof(SezArmElement) == 29068 && offsetof(SezArmElement, bars) == 5068);
static_assert(sizeof(SezArmRecord) == 30376 && offsetof(SezArmRecord, material) == 29092 &&
              offsetof(SezArmRecord, tables) == 29544);
static_assert(sizeof(SezCavElement) == 6092 && offsetof(SezCavElement, tendons) == 1292);
static_assert(sizeof(SezCavRecord) == 7816 && offsetof(SezCavRecord, material) == 6116 &&
              offsetof(SezCavRecord, tables) == 6568);

// Each loader clears the record, sets present to attribute B of the code's packet and, when it is
// non-zero, copies the packet's data (at most the record's size) into the record.
void LoadSezGeo(SezGeoRecord& record, const int32_t& code, int32_t& present);
void LoadSezArm(SezArmRecord& record, const int32_t& code, int32_t& present);
void LoadSezCav(SezCavRecord& record, const int32_t& code, int32_t& present);

// Recomputes the design strength of the concrete sections (parameter 2) from their cube strength
// (parameter 1) with the cube-to-cylinder factor of the document.
void UpdateFckSez();

// The boundary: -1 when packet 4001 holds an edge of kind 104 (the second hot face), else 0.
int32_t IsFrontieraType104();
// The nine thermal values of the boundary in RecordDOC set to their defaults.
void InitPTFro();
