// The section drawing: axes, outlines of the geometric sections, bars, tendons, the mesh, the
// temperature steps and the overall dimensions of the base section, chosen by a ContenutoSezione
// bit set. The section is drawn turned by half a turn: a section point (x, y) is written at
// (-x, -y); the extent in CadDrawState() stays in section coordinates.
#pragma once

#include <cstdint>
#include <vector>

struct ElementoMesh;

// ContenutoSezione bits, drawn in this order.
inline constexpr int32_t kSectionAxes = 2;
inline constexpr int32_t kSectionOutlines = 4;
inline constexpr int32_t kSectionBars = 8;
inline constexpr int32_t kSectionTendons = 16;
inline constexpr int32_t kSectionMesh = 32;
inline constexpr int32_t kSectionColourMap = 64;
inline constexpr int32_t kSectionTemperatures = 128;
inline constexpr int32_t kSectionStirrups = 256;
inline constexpr int32_t kSectionDimensions = 512;

// Sets the extent and CadDrawState().Dimensione from the components and writes the chosen steps.
void DisegnoSezione(const int32_t& content);

// The mesh elements of packet 6101 (only as many as its bytes hold).
std::vector<ElementoMesh> MeshElements();

// Colour style of an edge code (1-10 inner sections, 101-104 faces of the base section); any other
// code draws in colour 1.
int32_t EdgeColour(int32_t code);

// The temperature and shear steps of DisegnoSezione (bits 64, 128 and 256), made with the same
// coordinate rule and CadDrawState().Dimensione.
void SezioneMappaColori();
void SezioneTemperature();
void SezioneStaffe();
