// The fields of a text object (206120) and its lines: the variable part holds the characters of
// all lines one after the other, then the line table that says how long each line is.
#pragma once

#include <cstdint>
#include <vector>

struct OggettoEspanso;

// Text (206120) fields.
inline constexpr int32_t kOffTestoFattore = 96; // real: size factor
inline constexpr int32_t kOffTestoPassoX = 104; // real: step from one line's insertion point to the next, x
inline constexpr int32_t kOffTestoPassoY = 112; // real: the same step downwards, y
inline constexpr int32_t kOffTestoCaratteri = 120; // bytes of the characters, where the line table begins
inline constexpr int32_t kOffTestoTabella = 124;   // bytes of the line table
inline constexpr int32_t kOffTestoModo = 128;      // mode byte
inline constexpr int32_t kOffTestoAncora = 129;    // signed byte: anchor code 1..9

// The most UTF-16 characters one line of a text keeps: its record holds the line's byte length
// in 16 signed bits. A longer line is refused where it is typed.
inline constexpr int32_t kMaxCaratteriRigaTesto = 16383;

// One line of a text: where its characters begin in the variable part (bytes) and how many
// UTF-16 characters it has.
struct RigaTesto {
    int32_t inizio;
    int32_t caratteri;
};

// The lines of a text object. The variable part holds the characters of all lines one after
// the other, then the line table: the line count, one record size per line, then the line
// records, each beginning with the line's length in bytes (16 bits). A text has no line table
// (and no lines) when its table size is below 4 or the table does not lie inside the variable
// part; a damaged table gives the lines up to the first record outside it, and characters are
// never read beyond the character bytes.
std::vector<RigaTesto> RigheTesto(const OggettoEspanso& text);
// The lines of a text held as its two blocks: the characters, then the line table.
std::vector<RigaTesto> RigheBlocchiTesto(const uint8_t* characters, int32_t characterBytes,
                                         const uint8_t* table, int32_t tableBytes);
// The two blocks of a typed text of length UTF-16 units: its characters without the line breaks
// ("\n" starts a line, "\r" is dropped), then the line table with one line per break and one more.
void BlocchiTesto(const char16_t* text, int32_t length, std::vector<uint8_t>& characters,
                  std::vector<uint8_t>& table);
// The number of lines RigheTesto gives.
int32_t TestoNumeroRighe(const OggettoEspanso& text);
