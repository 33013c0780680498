// The notice of a file read that left objects out or reset settings to their defaults: one
// message that names the file and what was left out, in the engine's lines
// (TestoOggettiTralasciati).
#pragma once

#include <QString>
#include <cstdint>

#include "cad/engine/database/document_file.h"

struct RecordDocumento;

// Objects left out of a file read: %1 the path (none for the clipboard), then the engine's lines.
inline constexpr int32_t kStrObjectsLeftOutOpened = 61701;
inline constexpr int32_t kStrObjectsLeftOutLoaded = 61702;
inline constexpr int32_t kStrObjectsLeftOutPasted = 61703;

// The one notice of a file read with objects left out (nothing when none was): message id (one of
// kStrObjectsLeftOut...), the file's path, and how many objects of which modules of engine, the
// record read.
void ReportObjectsLeftOut(int32_t id, const QString& path, RecordDocumento& engine,
                          const OggettiTralasciati& leftOut);
// The same notice of a file loaded that brings settings but no objects (a module template, a
// style file) with settings reset: the bits kImpostazione...; nothing when reset is 0.
void ReportSettingsReset(const QString& path, int32_t reset);
