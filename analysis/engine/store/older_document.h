// Documents of the formats before 104: 101-103 share the layout of 104 and differ only in the
// shear-data packet; 2, 3, 4 and 100 keep their section components in an older packed layout,
// which is rebuilt into the current records. A loaded older document is saved as format 104.
#pragma once

#include <cstdint>

#include "analysis/engine/store/file_primitives.h"

// True for the formats this program still reads besides 104: 2, 3, 4 and 100-103.
bool IsOlderDocumentFormat(int32_t format);

// Reads an older document into the project: true when read whole, false when refused with a
// message (the project then stays as it was). The concrete and cube-to-cylinder factors keep the
// values they had before the reading, and so does the fire curve of formats up to 102.
bool LoadDOCOldVersion(const EngineFile& file, const int32_t& format);

// The converter of formats 2-4 and 100, run on the packets just read from such a file: rebuilds
// the components, drops what the current program no longer keeps and leaves packed packets of
// format 104. False when a packet does not fit its layout (a count beyond its element's room, a
// field past the end of the packet).
bool ConvertDOCVersion100(int32_t format);

// The shear-data packet (4101, 296 bytes): the layout of formats 101-103 from the record of the
// formats before (step A), and the current layout from the one of 101-103 (step B). source holds
// size bytes; what it lacks reads as zero.
void ShearLayoutFromVersion100(const uint8_t* source, int32_t size, uint8_t* out296);
void ShearLayoutFromVersion103(const uint8_t* source, int32_t size, uint8_t* out296);
