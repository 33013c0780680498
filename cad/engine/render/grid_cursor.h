// The grid and world axes drawn behind a view's objects (dots, crosses or lines; on the working
// plane in 3-D views), and the cursor shapes and markers the interactive commands draw over them
// in XOR, so that drawing the same figure twice leaves the screen as it was. Sizes are paper
// lengths (the program's cursor, pick and snap tolerances), so they look the same at every zoom.
#pragma once

#include <cstdint>

// Grid modes (modoGriglia).
inline constexpr int32_t kGrigliaNessuna = 0;
inline constexpr int32_t kGrigliaPunti = 1;
inline constexpr int32_t kGrigliaCroci = 2;
inline constexpr int32_t kGrigliaLinee = 3;

// Cursor shapes of DrawCursor, one bit each.
inline constexpr int32_t kCursoreCroce = 1 << 0;
inline constexpr int32_t kCursoreMirino = 1 << 1;
inline constexpr int32_t kCursoreQuadratoPick = 1 << 2;
inline constexpr int32_t kCursoreQuadratoSnap = 1 << 3;
inline constexpr int32_t kCursoreRombo = 1 << 4;
inline constexpr int32_t kCursoreCerchio = 1 << 5;
inline constexpr int32_t kCursoreAggiungi = 1 << 6;
inline constexpr int32_t kCursoreCerchioRombo = 1 << 7;
inline constexpr int32_t kCursoreTogli = 1 << 8;
inline constexpr int32_t kCursoreTriedro = 1 << 9;

// Stored-part offsets of the grid fields of the view record (codes 221, 201-203, 208, 280).
inline constexpr int32_t kGRCAssiVisibili = 236;
inline constexpr int32_t kGRCPassoGriglia = 244; // three doubles
inline constexpr int32_t kGRCModoGriglia = 280;
inline constexpr int32_t kGRCDistanzaMinima = 944;

// Grid and axes of the view (2-D), or of the working plane (3-D: DisegnaGriglia3D).
void DisegnaGriglia(uint8_t* grc);
void DisegnaGriglia3D(uint8_t* grc);
// The shapes whose bits (0..9) are set, at pixel point (x, y), in XOR; bits above 9 are ignored.
// The raster operation of the output context is left at XOR.
void DrawCursor(uint8_t* grc, int32_t x, int32_t y, int32_t shapes);
// A bold X at a pixel point, in XOR.
void DrawMarker(uint8_t* grc, int32_t x, int32_t y);
// The world axes lying in the working plane through a pixel point, in XOR (cursor shape 9).
void DisegnaTriedro(uint8_t* grc, int32_t x, int32_t y);
