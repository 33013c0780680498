// The drawing file writer: one drawing of PXR written as an exchange text file of the CAD program
// (framing rows, one drawing module with its view rows, "Layer 0", the objects, the STYLE records of
// the styles they use). A file is made in two passes over the same drawing: the first only measures
// the drawing's extent, from which the module's view rows follow; the second writes.
//
// Every row goes through WriteRowGIF into one 100000-byte buffer that is flushed to GifFile().
// A write the system refuses does not end the program: the file is marked as failed, nothing more is
// written, and CadFileWriteGIF reports it to its caller.
#pragma once

#include <cstdint>

#include "analysis/engine/store/file_primitives.h"

// Output modes of GifBuffer().Modo.
inline constexpr int32_t kGifDiscard = 0;      // rows are built and thrown away (measuring pass)
inline constexpr int32_t kGifBuffered = 1;     // rows wait in the buffer
inline constexpr int32_t kGifWriteThrough = 2; // the buffer is written out after every piece
inline constexpr int32_t kGifBufferBytes = 100000;

// Value kinds of WriteRowGIF.
inline constexpr int32_t kRowKey = 0;        // the key alone
inline constexpr int32_t kRowInt = 1;        // key, integer; left out when 0
inline constexpr int32_t kRowReal = 2;       // key, real; left out when 0.0
inline constexpr int32_t kRowText = 3;       // key, 8-bit text; left out when empty
inline constexpr int32_t kRowUText = 4;      // key, UTF-16 text written as low bytes
inline constexpr int32_t kRowIntList = 11;   // key, integers separated by commas
inline constexpr int32_t kRowRealList = 12;  // key, reals separated by commas
inline constexpr int32_t kRowBareInts = 21;  // integers without key
inline constexpr int32_t kRowBareReals = 22; // reals without key
inline constexpr int32_t kRowRaw = 23;       // the bytes as they are (keyword rows)

// Style kinds in the order of GifModuleHeader::BaseStile and StileUsato.
inline constexpr int32_t kStyleColour = 1;
inline constexpr int32_t kStyleLine = 2;
inline constexpr int32_t kStyleText = 3;
inline constexpr int32_t kStyleDimension = 4;
inline constexpr int32_t kStyleFill = 5;
inline constexpr int32_t kStylePoint = 6;
inline constexpr int32_t kStyleKinds = 6;
inline constexpr int32_t kStyleSlots = 20;

struct GifOutputBuffer {
    uint8_t* Dati;    // kGifBufferBytes bytes during the writing pass, else null
    int32_t Capacita; // kGifBufferBytes
    int32_t Usati;    // bytes waiting
    int32_t Modo;     // kGifDiscard, kGifBuffered or kGifWriteThrough
    bool fallito;     // a write was refused: nothing more reaches the file
};

// The module header and the style bookkeeping of the file being written.
struct GifModuleHeader {
    int32_t NumModulo;                            // HM of every block: 1
    int32_t Layer;                                // LY of objects, HL of LAYER records; 0 after setup
    int32_t BaseStile[kStyleKinds];               // 1, 21, 41, 61, 81, 101: style n is written base + n
    int32_t StileUsato[kStyleKinds][kStyleSlots]; // 1 when an object referenced style n (index n - 1)
    int32_t DM;                                   // 3 for the spatial domain (106), else 2
    int32_t VM;                                   // 11
    int32_t PM;                                   // 1
    int32_t IM;                                   // 2
    double PP[6];                                 // 2s, 2s, 2s, 1.2, 0, 2.35
    double DF;                                    // 1
    double DT;                                    // 1
    double PI[3];                                 // 3s three times
    double DI[3];                                 // 1/sqrt(3) three times
};

GifOutputBuffer& GifBuffer();
GifModuleHeader& GifModulo();
// The engine file being written (0 outside CadFileWriteGIF).
EngineFile& GifFile();

// Writes the whole file of a drawing code into file (open for writing, positioned anywhere) with
// the module name (at most 79 of its bytes are used). false when the system refused a write; the
// file then holds a cut copy that the caller removes.
bool CadFileWriteGIF(const EngineFile& file, const int32_t& code, const char* name, const int32_t& length);
// Clears GifModulo() and fills it for code from the extent of CadDrawState().
void CadModuleSetup(const int32_t& code);

// One row of kind (kRow...) with the 2-byte key; only the arguments the kind uses are read: count
// is the number of list members or the text length. Another kind is fatal "WriteRowGIF".
void WriteRowGIF(const int32_t& kind, const char* key, const int32_t* integers, const double* reals,
                 const char* text, const char16_t* utext, const int32_t& count);
// Shorthands of WriteRowGIF for the common kinds.
void WriteKeyGIF(const char* key);
void WriteIntGIF(const char* key, int32_t value);
void WriteRealGIF(const char* key, double value);
void WriteRawGIF(const char* text, int32_t length);
void WriteRawGIF(const char* text);                                       // up to its NUL
void WriteRealsGIF(const char* key, const double* values, int32_t count); // key "" : no key
void WriteIntsGIF(const char* key, const int32_t* values, int32_t count); // key "" : no key

// The block opener: an empty row and the row "<>".
void WriteBlockGIF(const EngineFile& file);
// The head rows of an object: keyword, HM, LY (not on layer 0), sr (the frame: origin and three
// angles; left out when all six are 0).
void WriteObjHeadGIF(const double* frame, const char* keyword, const int32_t& length);
// A template text whose rows are separated by ".."; length > 0 opens a block first, < 0 continues
// the current one. Trailing blanks are cut.
void WriteTextGIF(const EngineFile& file, const char* text, const int32_t& length);
// A LAYER record of GifModulo().Layer with its name (at most 80 bytes, else fatal "Layer_LIB_FS").
void Layer_LIB_FS(const char* name, const int32_t& length);

// Fixed-width numbers of the file. mode 1 fixed, 2 exponent, 3 either; decimals 0-9; flags bit 0
// forces '+', bit 1 moves the text to the start of the field and returns its length (else W).
// A number that does not fit is W '?' characters.
int32_t Real8ToString(const double& value, char* field, const int32_t& width, const int32_t& mode,
                      const int32_t& decimals, const int32_t& flags);
// mode bit 0 forces '+', bit 1 moves the text to the start and returns its length (else W).
int32_t Int4ToString(const int32_t& value, char* field, const int32_t& width, const int32_t& mode);
