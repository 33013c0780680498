// Draw modes and the per-pass controls of the view record: the colours and raster operation of
// a draw mode, the interruption test that lets a long pass give way to the mouse, and the
// element filter of the insert and modify commands.
#pragma once

#include <cstdint>
#include <cstring>

#include "cad/engine/database/view_record.h"

struct RecordModulo;

// ModoDisegno.
inline constexpr int32_t kModoOggetti = 301;     // objects' own colours, copy pen
inline constexpr int32_t kModoCancella = 302;    // background colour, copy pen
inline constexpr int32_t kModoFisso = 303;       // fixed colour, copy pen
inline constexpr int32_t kModoInverti = 304;     // fixed colour, invert the destination
inline constexpr int32_t kModoElastico = 305;    // rubber-band colour, copy pen
inline constexpr int32_t kModoElasticoXor = 306; // background XOR rubber-band colour, XOR pen

// ScopoDisegno.
inline constexpr int32_t kScopoVisualizza = 1;
inline constexpr int32_t kScopoInterno = 2;
inline constexpr int32_t kScopoTocca = 3;
inline constexpr int32_t kScopoMetafile = 4;
inline constexpr int32_t kScopoScambio = 5;
inline constexpr int32_t kScopoAppunti = 6;
inline constexpr int32_t kScopoEsplodi = 7;

// Sets modoColore, the forced colours and the raster operation of dcUscita; another code is the
// fatal error "SetModeDraw" and changes nothing.
void SetModeDraw(uint8_t* grc, int32_t mode);
void SetModeDrawModulo(RecordModulo& module, int32_t mode);
// Mode 1: stop when a mouse move of the view window is waiting (the message stays queued);
// mode 2: count down and stop at 0; other modes nothing. Drawers ask for every object and most
// passes have no interruption, so the mode is read where they ask.
void TestInterruzioneAttiva(uint8_t* grc);
inline void TestInterruzione(uint8_t* grc) {
    int32_t mode;
    std::memcpy(&mode, grc + kGRCInterruzione, sizeof mode);
    if (mode == 1 || mode == 2) TestInterruzioneAttiva(grc);
}
// Clears draw when element n (of m) is not to be drawn; mode 3 sets stop past the last element.
void FiltroElemento(uint8_t* grc, int32_t n, int32_t m, int32_t& draw);
// True (-1) when a mouse move is waiting in the thread's queue, else 0; nothing is removed.
int32_t TestMouseMove();
