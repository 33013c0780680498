// The lexical level of the exchange file: rows written from typed values, the header and trailer
// blocks, and the reader that finds, loads and cleans a block and hands out its rows with line
// counting.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "cad/engine/exchange/gif_context.h"

// Value kinds of SaveGIFRow.
inline constexpr int32_t kRigaChiave = 0;
inline constexpr int32_t kRigaIntero = 1;
inline constexpr int32_t kRigaReale = 2;
inline constexpr int32_t kRigaTesto8 = 3;
inline constexpr int32_t kRigaTesto16 = 4;
inline constexpr int32_t kRigaListaInteri = 11;
inline constexpr int32_t kRigaListaReali = 12;
inline constexpr int32_t kRigaInteroReali = 14;
inline constexpr int32_t kRigaMembriInteri = 21;
inline constexpr int32_t kRigaMembriReali = 22;
inline constexpr int32_t kRigaTestoNudo = 23;

inline constexpr int32_t kMaxTestoRigaGIF = 1016;
inline constexpr int32_t kBufferRigaGIF = 1024;

// Characters outside the code page of the rows (Windows-1252) travel as "\U+XXXX", the UTF-16
// unit in four hexadecimal digits, as DXF files write them; a backslash that would read as the
// start of such an escape travels as "\U+005C". In the reduced kind the "<" of a "<>" and the
// first "!" of a "!!!" inside a value travel as "\U+003C" and "\U+0021". TestoGIF gives the
// characters of a text value: its bytes through the code page, those escapes decoded, any other
// backslash kept as it stands.
std::string RigaTestoGIF(const char16_t* text, int32_t length);
std::u16string TestoGIF(std::string_view value);
// The value RigaTestoGIF gives, its block and comment markers broken, cut to at most maxBytes
// bytes at the end of a whole character (never inside an escape); changed tells whether the
// value differs from the plain escaped text.
std::string RigaTestoGIFEntro(const char16_t* text, int32_t length, int32_t maxBytes, bool& changed);

// Codes of the reader.
inline constexpr int32_t kGIFParagrafoErrato = 15002;

// Writes one row (or nothing, for the omitted values). Only the arguments of the kind are read:
// integer for 1 and the leading integer of 14, integers for 11 and 21, real for 2, reals for 12,
// 14 and 22, text for 3 and 23, utext for 4; count is the list count or the text length.
// An unknown kind is the fatal error "SaveGIFRow". A failed write sets context.scritturaFallita.
void SaveGIFRow(ContestoGIF& context, int32_t kind, const char* key, int32_t integer, const int32_t* integers,
                double real, const double* reals, const char* text, const char16_t* utext, int32_t count);

// A real as the rows carry it: the shortest text that reads back as the same double (up to 17
// significant digits) in the C locale, the exponent letter in capitals without a leading 0 of
// the exponent, and a sign before a positive value when asked.
std::string RealTextGIF(double value, bool plusSign = false);

// Short forms of the row writer.
void SaveGIFKey(ContestoGIF& context, const char* key);                      // kind 0
void SaveGIFInt(ContestoGIF& context, const char* key, int32_t value);       // kind 1
void SaveGIFReal(ContestoGIF& context, const char* key, double value);       // kind 2
// Kind 4 with the value held to maxBytes bytes as written (an escape counts its seven): a field
// the readers hold shorter than a row (a name, a label) is cut at the last whole character that
// fits, and the cut is counted in context.testiModificati. The reduced kind, which only the DXF
// plug-in reads, holds no value to bytes: there every text goes whole.
void SaveGIFUText(ContestoGIF& context, const char* key, const char16_t* text, int32_t length,
                  int32_t maxBytes = kMaxTestoRigaGIF);                                        // kind 4
void SaveGIFReals(ContestoGIF& context, const char* key, const double* values, int32_t count); // kind 12
void SaveGIFText(ContestoGIF& context, std::string_view text);               // kind 23

void EsportaGIF_Start(ContestoGIF& context);
// Writes the trailer, then whatever rows the context still holds (FlushGIF).
void EsportaGIF_End(ContestoGIF& context);
// Writes the rows an export gathered (context.raccogli) to the file; a failed write sets
// context.scritturaFallita.
void FlushGIF(ContestoGIF& context);

// Reads of the exchange file through the context's window: up to n bytes from the reading
// position (got < n at the end of the file), and moves of the reading position.
bool LeggiFileGIF(ContestoGIF& context, char* buffer, int64_t n, int64_t& got);
bool PosizionaFileGIF(ContestoGIF& context, int64_t offset);
bool SpostaFileGIF(ContestoGIF& context, int64_t delta);

// The file positioned on its first block marker (code 0), or code 15002.
void SkipToBlockGIF(ContestoGIF& context, int32_t& code);
// Loads and cleans the block at the current marker; its cleaned length, 0 when none was loaded.
int32_t TakeBlockGIF(ContestoGIF& context);
// The length of the next non-empty row of the block, 0 at its end.
int32_t TakeRowGIF(ContestoGIF& context);
// After the row "Torvelimax": 1 START row, 2 END row, 0 neither.
void CheckFrameGIF(ContestoGIF& context, int32_t& result);
void SkipBlockGIF(ContestoGIF& context);

// Converts length bytes (Windows-1252) to UTF-16 into text, which holds limit units; code 0 done,
// 1 refused. TakeTextGIF needs length below limit and ends the text with a 0 unit; TakeFixedTextGIF
// needs length at most limit and writes no terminator. On return length holds the units.
void TakeTextGIF(const char* bytes, int32_t& length, char16_t* text, int32_t limit, int32_t trim, int32_t& code);
void TakeFixedTextGIF(const char* bytes, int32_t& length, char16_t* text, int32_t limit, int32_t trim,
                      int32_t& code);

// Row helpers of the block readers: the current row compared whole (trailing blanks ignored),
// the key of a key row, and its value converted. Each converter returns false on a bad value.
bool RigaUgualeGIF(const ContestoGIF& context, int32_t length, std::string_view word);
bool ChiaveGIF(const ContestoGIF& context, int32_t length, const char* key);
bool LeggiInteroGIF(const ContestoGIF& context, int32_t length, int32_t& value);
// Reals must be finite: a NaN or an infinity fails its block.
bool LeggiRealeGIF(const ContestoGIF& context, int32_t length, double& value);

// Value lists: the value split into n reals at commas (fields up to the last end at the next
// comma, the last takes the rest; an empty field, or one without its comma, is 0); 0 done, 1 a
// field that is no finite real. RighePunti takes the next rows of the block whole, n reals each
// (a row without a comma fails when n is above 1).
int32_t ImportaGIF_ListaReali(std::string_view value, double* values, int32_t n);
int32_t ImportaGIF_RighePunti(ContestoGIF& context, double* values, int32_t n, int32_t rows);
