// The drawing export: each drawing PXR shows in the CAD program (section, mesh, temperature maps,
// resistance domains, shear verification, fire curves) is written as one exchange file into the
// CAD exchange folder; the request that makes the CAD program load it is written by the caller.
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

// Results of CadFileDrawing.
inline constexpr int32_t kDrawingWritten = 0;
inline constexpr int32_t kDrawingNotWritten = 1; // the file could not be created or written whole

// Writes the drawing of code as "<exchange folder>/<name>.TXT", where name is the drawing's exchange
// name (GetCadFileName of its title, length bytes; cleaned here as SanitizeFileName does) and the
// exchange folder is the CAD base followed by "/CadFiles". An existing file of that name is replaced.
// status kDrawingNotWritten when the path does not fit, the file cannot be created or a write is
// refused; no file of that name is then left behind and the caller must not name it in a request.
void CadFileDrawing(const int32_t& code, const char* name, const int32_t& length, int32_t& status);
// The dispatcher the file writer calls in both passes: resets the drawing attributes and draws the
// objects of code (100-110; another code is fatal "CadFileDrawObj").
void CadFileDrawObj(const int32_t& code);
// Replaces, in the first length bytes of text, every byte that a file name cannot hold (control
// characters and " * / : < > ? \ |) by '-'. length 0 or less does nothing.
void SanitizeFileName(char* text, const int32_t& length);

// The drawings the dispatcher reaches besides the section drawing and the fire-curve diagram:
// the domain diagrams of codes 105, 108 and 109 (by the calculation type) and the spatial domain.
void DisegnoDominio2D();
void DisegnoDominio3D();
