// Style files: the user's own entries of one style table, saved so that they can be loaded into
// the table of the same kind in another module or document. One file kind per style kind
// (20101 .gsc colour, 20102 .gsl line, 20103 .gst text, 20104 .gsq dimension, 20105 .gsf fill,
// 20106 .gsp point), each opened by the engine's 64-byte header with the style kind as file kind.
#pragma once

#include <cstdint>

#include "cad/engine/database/style_table.h"
#include "platform/core/file.h"

inline constexpr int32_t kLenNomeFileStili = 128;

// Section bits of the header's mask.
inline constexpr int32_t kSezioneNome = 0;
inline constexpr int32_t kSezioneDati1 = 1;
inline constexpr int32_t kSezioneDati2 = 2;
inline constexpr int32_t kSezioneTabella = 11;

// The refusal of a style file whose sections fit together but one of whose entries holds a stored
// record that does not decode (a text style's face name longer than its slot or its entry).
inline constexpr int32_t kMsgStileFileDanneggiato = 14771;

struct FileStili {
    char16_t nome[kLenNomeFileStili];
    void* dati1; // carried by the format, never filled or read by the engine
    int32_t lenDati1;
    void* dati2;
    int32_t lenDati2;
    StiliModulo tabella;
};

// The extension and the file-dialog filter text of a style kind; nullptr for another kind.
const char* EstensioneFileStili(int32_t kind);
const char* FiltroFileStili(int32_t kind);

void CreateFileStili(FileStili& record, int32_t kind);
void TerminateFileStili(FileStili& record);
// Copies the head of a module's table and deep-copies its two Boxes into the record.
void SetFileStili(FileStili& record, const StiliModulo& table);
// Writes the record to an open file. Mode 2: the file exists and is being overwritten, so its
// header is checked first and nothing is written when the check does not pass. Mode 1: new file.
void WriteFileStili(platform::FileHandle file, FileStili& record, int32_t mode);
// Checks and reads a file into a record made by CreateFileStili for the expected kind. status 0
// when the file was read; otherwise nothing of the record changed and the reason was shown
// (header check messages; kMsgStileFileDanneggiato for an entry whose record does not decode,
// "File incompatibile" for any other body that does not hold together).
void ReadFileStili(platform::FileHandle file, FileStili& record, int32_t& status);
// Adds the entries of a read record to a module's table of the same kind: entries that the table
// already holds under the same name (case ignored) with the same record are skipped, the others
// are appended unused with new codes, under changed names where their names are taken.
void IncorporaFileStili(StiliModulo& table, const FileStili& record);
