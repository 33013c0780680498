// The drawing export: each drawing PXR shows in the CAD program (section, mesh, temperature maps,
// resistance domains, shear verification, fire curves) is written as one exchange file; the
// caller names the file in the link folder and writes the request that makes the CAD program load
// it.
#pragma once

#include <cstdint>

// Drawing codes.
inline constexpr int32_t kDrawingFrame = 100; // framing, module and layer only
inline constexpr int32_t kDrawingSection = 101;
inline constexpr int32_t kDrawingMesh = 102;
inline constexpr int32_t kDrawingTemperatureColours = 103;
inline constexpr int32_t kDrawingTemperatureNumbers = 104;
inline constexpr int32_t kDrawingDomains2D = 105;
inline constexpr int32_t kDrawingDomain3D = 106;
inline constexpr int32_t kDrawingShear = 107;
inline constexpr int32_t kDrawingDomainNMx = 108;
inline constexpr int32_t kDrawingDomainNMy = 109;
inline constexpr int32_t kDrawingFireCurves = 110;

// Writes the drawing of code into the file at path (UTF-8), replacing a file of that name. The
// module inside is named after the file: its name without folder and ".TXT", at most 79 bytes.
// false when the file cannot be created or a write is refused; no file of that name is then left
// behind, and the caller must not name it in a request.
bool CadFileDrawing(const int32_t& code, const char* path);
// The dispatcher the file writer calls in both passes: resets the drawing attributes and draws the
// objects of code (100-110; another code is fatal "CadFileDrawObj").
void CadFileDrawObj(const int32_t& code);
// The drawings the dispatcher reaches besides the section drawing and the fire-curve diagram:
// the domain diagrams of codes 105, 108 and 109 (by the calculation type) and the spatial domain.
void DisegnoDominio2D();
void DisegnoDominio3D();
