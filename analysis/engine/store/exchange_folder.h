// The files this program shares with the CAD program, which shows its drawings: the registration
// file "GifApp" (one line per running copy of the program, so that the copies name their drawing
// files apart), the request file "GifShow" (which drawings the CAD program is to show) and the
// drawing files ("*.TXT", in the CAD program's exchange text format). All of them lie in the link
// folder of the CAD installation named by the CAD base of RecordGV (platform::CadLinkFolder). A
// CAD installation that cannot be reached is not an error: nothing is registered or written.
#pragma once

#include <cstdint>
#include <string>

#include "analysis/engine/store/command_dispatch.h"

inline constexpr int32_t kCadNameBytes = 260; // a drawing file name with ".TXT" and its NUL
inline constexpr int32_t kCadSlots = 8;
inline constexpr int32_t kTextDrawingNotWritten = 18518; // "[§V]\nErrore di scrittura: ..."

// What "GifShow" holds: two numbers, then the file names of the eight slots (empty: none).
struct CadShowRequest {
    int32_t firstLine;  // 0
    int32_t secondLine; // 1: the CAD program tiles the windows side by side
    char names[kCadSlots][kCadNameBytes];
};

// Writes the drawing of a DrawingCode into the file at path (UTF-8, in the link folder); false
// when the file could not be written.
using CadDrawingWriter = bool (*)(const int32_t& code, const char* path);
// Installs the drawing writer and returns the previous one. Without a writer no drawing, and no
// request, is written.
CadDrawingWriter SetCadDrawingWriter(CadDrawingWriter writer);

// The link folder with a closing "/" (made when missing and makeIt is true); empty without a
// reachable CAD base.
std::string CadExchangeFolder(bool makeIt = true);

// Registers this copy of the program in "GifApp" and returns its number (unchanged when the file
// cannot be opened, for example while another copy holds it).
void RegisterCadInstance(int32_t& instance);
// Registers anew when "GifApp" has gone (the CAD program deletes it when it starts) or when this
// copy has no number yet.
void CheckCadInstance();
// The title id of a DrawingCode (10140 for a code without a title of its own).
void GetDrawingTitleId(const int32_t& code, int32_t& titleId);
// The drawing file name without ".TXT": program code, "_", the instance number in three digits,
// "_", the title of titleId, "__", the active document's title; NUL-terminated, at most
// kCadNameBytes - 5 bytes (room for ".TXT" and the NUL), Windows-1252. length receives its bytes.
void GetCadFileName(const int32_t& titleId, char* name, int32_t& length);
// Replaces, in place, every byte of the first length bytes that a file name cannot hold or that
// would break a line of "GifShow" (control characters, '"', '*', '/', ':', '<', '>', '?', '\\',
// '|') with '-'.
void SanitizeFileName(char* text, const int32_t& length);
// Makes the CAD program show up to two drawings (0: none): writes each drawing file, then the
// request naming the files that were written; result.refresh is 1 when at least one was. A
// drawing that cannot be written is reported and its slot stays empty.
void WriteCadDrawings(CommandResult& result, const int32_t& first, const int32_t& second);
// Writes "GifShow" into the link folder; nothing when it cannot be created.
void WriteGifShow(const CadShowRequest& request);
// Deletes the request and this copy's own drawing files from the link folder.
void CleanCadFiles();
// The same for the files of a given folder (with a closing "/"). Files another program holds
// open are left in place; drawing files of other copies are never touched.
void DeleteCadFiles(const char* folder);
