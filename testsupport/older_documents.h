// Builds analysis documents of the formats before 104 (3, 4, 100 with the old packet layouts;
// 101-103 with the packed layout of 104), byte by byte from the written layouts, for the tests of
// the reader of older documents. Nothing here uses the engine's own writer.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

struct OldMaterialTexts {
    std::u16string name; // written only by formats 4 and up
    std::u16string description;
    std::array<int32_t, 3> header{};
};

struct OldSection {
    int32_t number = 1; // 1-10
    int32_t present = 1;
    int32_t materialKind = 1;
    std::u16string name; // written only by formats 4 and up
    std::u16string description;
    int32_t shapeType = 1001;
    std::vector<double> dimensions;
    std::vector<std::array<double, 2>> vertices;
    int32_t vertexCountSign = 1; // -1 writes the count negated, as some old files hold it
    std::array<double, 3> strains{};
    OldMaterialTexts material;
    std::array<double, 12> values{};
    double cavityCc = 0.0, cavityCi = 0.0;
    double cavityCe = 0.0; // written only by format 100 and up
    double freeWater = 0.0;
};

struct OldBarGroup {
    int32_t number = 1; // 1-2
    int32_t present = 1;
    std::u16string name;
    std::u16string description;
    int32_t arrangementType = 2001;
    int32_t layoutCount = 0; // zero layouts of 48 bytes
    std::vector<std::array<double, 3>> bars;
    std::array<double, 3> strains{};
    OldMaterialTexts material;
    std::vector<double> values; // the material values as a list
};

struct OldTendons {
    int32_t present = 1;
    std::u16string name;
    std::u16string description;
    int32_t arrangementType = 3001;
    int32_t layoutCount = 0; // zero layouts of 64 bytes
    std::vector<std::array<double, 5>> tendons;
    std::array<double, 3> strains{};
    OldMaterialTexts material;
    std::vector<double> values;
};

struct OldPacket {
    int32_t code;
    std::vector<uint8_t> bytes;
    int32_t attributeA = 0;
    int32_t attributeB = 0;
};

struct OldDocument {
    int32_t format = 100;
    std::u16string title;
    int32_t fireCurve = 0;
    double concreteFactor = 0.0;
    double cubeCylinderFactor = 0.0;
    std::vector<OldSection> sections;
    std::vector<OldBarGroup> barGroups;
    std::vector<OldTendons> tendons; // at most one
    std::vector<OldPacket> packets;  // further packets as they stand (4001, 4101, 4021, ...)
};

// The whole file of the document.
std::string OldDocumentBytes(const OldDocument& document);

// The packet of a component as the document's format writes it.
std::vector<uint8_t> OldSectionPacket(const OldSection& section, int32_t format);
std::vector<uint8_t> OldBarGroupPacket(const OldBarGroup& group, int32_t format);
std::vector<uint8_t> OldTendonsPacket(const OldTendons& tendons, int32_t format);

} // namespace testsupport
