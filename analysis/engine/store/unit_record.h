// The unit-of-measure records of the analysis engine: one per category, copied byte for byte
// between engine and shell and written in packed form into documents and units files.
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
// The record of every category except 1000 (angles) and 1400 (forces): 112 bytes.
struct UnitRecord {
    double value;       // size of one shown unit in internal units; for 1500 the offset in kelvin
    uint8_t kind;       // chosen unit of the category (read by the shell)
    uint8_t numberType; // 1 fixed, 2 exponential, 3 general
    uint8_t decimals;   // 0-8
    uint8_t signFlag;   // bit 0: force a plus sign
    uint8_t reserved[2];
    uint8_t symbolLength; // at most 16
    uint8_t nameLength;   // at most 32
    char16_t symbol[16];
    char16_t name[32];
};
// The record of categories 1000 and 1400: a second real after the value, 120 bytes.
struct UnitRecordWide {
    double value;
    double second; // 1400: newtons in one kilogram-force; 1000: angle offset
    uint8_t kind;
    uint8_t numberType;
    uint8_t decimals;
    uint8_t signFlag;
    uint8_t reserved[2];
    uint8_t symbolLength;
    uint8_t nameLength;
    char16_t symbol[16];
    char16_t name[32];
};
// The print font: a 60-byte font description in ANSI form.
struct PrintFontRecord {
    int32_t height; // tenths of a point
    int32_t width;
    int32_t escapement;
    int32_t orientation;
    int32_t weight;
    uint8_t italic;
    uint8_t underline;
    uint8_t strikeOut;
    uint8_t charSet;
    uint8_t outPrecision;
    uint8_t clipPrecision;
    uint8_t quality;
    uint8_t pitchAndFamily;
    char faceName[32];
};
#pragma pack(pop)
static_assert(sizeof(UnitRecord) == 112 && offsetof(UnitRecord, kind) == 8 &&
              offsetof(UnitRecord, symbolLength) == 14 && offsetof(UnitRecord, symbol) == 16 &&
              offsetof(UnitRecord, name) == 48);
static_assert(sizeof(UnitRecordWide) == 120 && offsetof(UnitRecordWide, kind) == 16 &&
              offsetof(UnitRecordWide, symbolLength) == 22 && offsetof(UnitRecordWide, symbol) == 24 &&
              offsetof(UnitRecordWide, name) == 56);
static_assert(sizeof(PrintFontRecord) == 60 && offsetof(PrintFontRecord, faceName) == 28);

// The twelve derived categories kept by the engine, in visiting order.
inline constexpr int kDerivedUnitCount = 12;
