// The stored form of one module: a short head (version, module values 21, 20 and 4, a section
// mask and the name) followed by the sections the mask names (icon, description, view record,
// print settings, layers, the six style tables without their standard entries, objects,
// variables and the procedure tree). Both routines work at the file's current position; the
// caller frames the record.
#pragma once

#include <cstdint>

#include "platform/core/file.h"

struct RecordModulo;

inline constexpr int32_t kVersioneModuloFile = 2;

// Section numbers of the stored module.
inline constexpr int32_t kSezioneIcona = 1;
inline constexpr int32_t kSezioneDescrizione = 2;
inline constexpr int32_t kSezioneVista = 3;
inline constexpr int32_t kSezioneStampa = 4;
inline constexpr int32_t kSezioneLayer = 5;
inline constexpr int32_t kSezioneStili = 11; // 11..16: style kinds 20101..20106
inline constexpr int32_t kSezioneOggetti = 21;
inline constexpr int32_t kSezioneVariabili = 22;
inline constexpr int32_t kSezioneProcedura = 30;
inline constexpr int32_t kFineLayer = 1000;

// Writes the module at the current position and leaves the position just behind it. Only the
// names of the module's variables change: they are first made different from one another.
void WriteModulo(platform::FileHandle file, RecordModulo& module);

// Reads one stored module at the current position into a module just created for its kind
// (CreateModulo) whose code the caller has set, and leaves the position just behind it. The
// file is outside input: result is 0 when the record was read whole, 14703 when a size in it
// runs past the end of the file, 14702 when it is malformed (a fixed block of the wrong size, a
// section that does not exist, counts or positions that do not fit their tables, codes that are
// not positive and unique). Nothing is read past the end of the file, nothing is written outside
// the module, and file content never reaches the fatal-error path. After a fault the module may
// be partly filled; the caller terminates it.
void ReadModulo(platform::FileHandle file, RecordModulo& module, int32_t& result);
