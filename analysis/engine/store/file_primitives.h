// The file primitives of the analysis engine: files with 1-based byte positions, zero-filled
// memory blocks, installation paths built from name codes, and the open and save dialogs.
// Every primitive but OpenFile ends the program through DOCFatalError with its own name when the
// system refuses; readers of outside files use TryReadFile, which reports a short read instead.
#pragma once

#include <cstdint>

// An engine file handle: the descriptor + 1, so that 0 means "not open".
using EngineFile = int32_t;

// Dispositions and access of OpenFile.
inline constexpr int32_t kCreateNew = 1;
inline constexpr int32_t kCreateAlways = 2;
inline constexpr int32_t kOpenExisting = 3;
inline constexpr int32_t kOpenAlways = 4;
inline constexpr int32_t kAccessRead = 1;
inline constexpr int32_t kAccessWrite = 2;
inline constexpr int32_t kAccessReadWrite = 3;

// What OpenFile lets others do with the file while it is open: nothing (every other open that
// asks for a lock fails), read it as well (shared with other readers, for reading only; a writer
// or a file held open without sharing keeps it out), or read and write it (no lock at all).
inline constexpr int32_t kShareNone = 0;
inline constexpr int32_t kShareRead = 1;
inline constexpr int32_t kShareReadWrite = 3;

// Paths and file names are UTF-8 byte texts of at most kPathBytes bytes with their NUL.
inline constexpr int32_t kPathBytes = 260;

// Opens name, by default without sharing (an exclusive lock; a file held elsewhere fails); the
// program's own data files, which every running copy reads, are opened sharing them. handle 0 on
// failure (kShareRead with write access fails too).
void OpenFile(EngineFile& handle, const char* name, const int32_t& disposition, const int32_t& access,
              const int32_t& share = kShareNone);
// Mode 0 closes; mode 1 closes and deletes name.
void CloseFile(EngineFile& handle, const char* name, const int32_t& mode);
// position 1-based; 0 or below: where the file pointer stands.
void ReadFile(const EngineFile& handle, const int32_t& position, void* buffer, const int32_t& count);
void WriteFile(const EngineFile& handle, const int32_t& position, const void* buffer, const int32_t& count);
void MoveFilePointer(const EngineFile& handle, const int32_t& offset);
void TruncateFile(const EngineFile& handle, const int32_t& position);
void GetFileSize(const EngineFile& handle, int32_t& size);

// Reads count bytes at position; false (and nothing reported) when the file holds fewer.
bool TryReadFile(const EngineFile& handle, const int32_t& position, void* buffer, const int32_t& count);
// Writes count bytes at position; false (and nothing reported) when the system refuses.
bool TryWriteFile(const EngineFile& handle, const int32_t& position, const void* buffer, const int32_t& count);
// Places the file pointer at a 1-based position; false when the system refuses.
bool SetFilePosition(const EngineFile& handle, const int32_t& position);
// The 1-based position where the file pointer stands; 0 when it cannot be read.
int32_t FilePosition(const EngineFile& handle);

// Zero-filled memory blocks of at least 64 bytes.
void Allocate(void*& block, const int32_t& size);
void Deallocate(void*& block);

// Bytes before the first NUL within maximum; 0 when there is no NUL within it.
int32_t StringLengthMax(const char* text, const int32_t& maximum);

// Copies the base (kPathBytes) into name and appends the words of a name code:
// 1 "/" + program code, 2 the program folder name, 3 "/System", 12 "/Manuale", 13 "/Esempi",
// 14 "/*", 15 ".STI", 16 ".GIF", 17 "/CadFiles", 21 "/Torvelimax", 22 "/Torvelimax/GifData",
// 100 = 2, 3; 300 = 2, 12; 400 = 2, 13.
void GetFileCName(char* name, const char* base, const int32_t& code);
void BuildFileName(char* name, const char* base, const int32_t& code);

// File dialogs: filter from the texts of filterNameId and patternId followed by "Tutti i file",
// title from titleId. path (pathSize bytes) receives the chosen UTF-8 path. Non-zero when chosen.
int32_t OpenFileDialog(const int32_t& owner, const void* instance, const int32_t& filterNameId,
                       const int32_t& patternId, const int32_t& titleId, char* path, const int32_t& pathSize);
// flags bit 0: ask before overwriting an existing file.
int32_t SaveFileDialog(const int32_t& owner, const void* instance, const int32_t& filterNameId,
                       const int32_t& patternId, const int32_t& titleId, char* path, const int32_t& pathSize,
                       const int32_t& flags);
// kind 1 open, 2 save; another kind shows nothing and returns the kind.
int32_t FileDialog(const int32_t& owner, const void* instance, const int32_t& filterNameId,
                   const int32_t& patternId, const int32_t& titleId, char* path, const int32_t& pathSize,
                   const int32_t& flags, const int32_t& kind);
