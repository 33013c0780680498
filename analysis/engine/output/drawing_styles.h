// The style records of the drawing files: a fixed set of colours, line types, text styles, one
// dimension style, one fill hatch and five point marks, kept as text templates whose rows are
// separated by ".." and numbered when written. Every style an object of a file referenced gets its
// STYLE record at the end of that file.
#pragma once

#include <cstdint>

#include "analysis/engine/store/file_primitives.h"

inline constexpr int32_t kStyleTemplateBytes = 512;
// Highest style number of each kind: colour, line, text, dimension, fill, point.
inline constexpr int32_t kStyleCounts[6] = {12, 10, 3, 1, 1, 5};

// Writes the STYLE records of the styles marked in GifModulo().StileUsato, kind by kind, number by
// number.
void WriteStiliGIF(const EngineFile& file);

// Each copies the template of style n into a 512-byte field padded with blanks; a number the kind
// does not have is fatal with the routine's name.
void StiliGifCol(char* field, const int32_t& n);
void StiliGifLin(char* field, const int32_t& n);
void StiliGifTes(char* field, const int32_t& n);
void StiliGifPun(char* field, const int32_t& n);
// The dimension style (n 1): the main record and its sub-records SG 1-3, MK 1-2, ST, UL, UA.
void StiliGifQuo(char* field, const int32_t& n, char* sub1, char* sub2, char* sub3, char* sub4, char* sub5,
                 char* sub6, char* sub7, char* sub8);
// The fill style (n 1): the main record and its line-family sub-record.
void StiliGifFil(char* field, const int32_t& n, char* sub);
