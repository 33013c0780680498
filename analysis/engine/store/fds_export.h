// The FdS export: the whole input data of the project written as an FdS exchange text, a readable
// file of blocks with one value per line and its meaning as a comment ("Esporta file FdS...").
//
// Every line the export writes can be read back: descriptions are cut to 63 characters and a
// "!!!" inside them (which starts a comment) is broken up, and the boundary block carries one line
// for every edge it counts (0 for an edge of an unknown kind).
//
// The export then reads its text back as a new project would, and what that reading does not give
// back of what the format's blocks have no place for (the kind of shear analysis, the AUTO SET DATI
// modes, the list of axial actions, the descriptions of the actions, whole texts, units) goes into
// PXR's own block just before the last block, which every reader of the format passes over (see
// fds_import.h). One notice, once the file is written, names all of it.
#pragma once

#include <cstdint>
#include <string>

#include "analysis/engine/store/command_dispatch.h"
#include "analysis/engine/store/file_primitives.h"

// Code 1 runs the FdS export; any other code answers "Funzione non abilitata".
void EsportaFile(const int32_t& code, CommandResult& result);
// Asks for the target and checks it: name (kPathBytes) receives it, empty when nothing is to be
// written.
void EsportaFdS(char* name);
// Writes every block into the open file from position 1 and cuts the file behind the last.
void ScriviFdS(const EngineFile& file);
// The 1-based position of the file pointer; fatal "LoadFilePointer" when it cannot be read.
void LoadFilePointer(const EngineFile& file, int32_t& position);

// A description as the export writes it: at most 63 characters, no "!!!".
std::u16string FdSDescription(const char16_t* text, int32_t capacity);
