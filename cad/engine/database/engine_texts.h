// Names of the engine as UTF-16 text: fixed-size arrays (used length up to the first NUL, 0 when
// there is none) and name Box elements (the characters without a NUL). Names compare equal when
// they differ at most in case, over the whole Latin range, accented letters included.
#pragma once

#include <cstdint>
#include <string>

struct Box;

int32_t LenUCString(const char16_t* text, int32_t capacity);
int32_t TrimUCArray(char16_t* text, int32_t n);
// Converts n characters to the single-byte code page; returns the bytes written (no terminator).
int32_t UCStringToString(const char16_t* text, char* bytes, int32_t n);
// Loads a string resource; returns its characters (no terminator), 0 and text[0] = NUL when the
// resource does not exist.
int32_t LoadUCString(int32_t id, char16_t* text, int32_t capacity);
// The same resource as a string of at most capacity characters; empty when it does not exist.
std::u16string LoadUCText(int32_t id, int32_t capacity);
int32_t EqualUCNome(const char16_t* a, const char16_t* b);
void ChangeUCNome(char16_t* name, int32_t capacity);
int32_t UniqueUCNomeBox(Box& names, char16_t* name, int32_t capacity, int32_t skip);
void UniqueUCNomiBox(Box& names, int32_t capacity, int32_t direction);
int32_t UniqueUCNomiLista(const char16_t* listA, char16_t* listB, int32_t* changed, int32_t countA,
                          int32_t countB, int32_t width);
int32_t CompareBoxUCNome(const Box& names, const char16_t* name, int32_t skip);
int32_t FindUCNomeArray(const char16_t* names, int32_t skip, int32_t count, const char16_t* name,
                        int32_t width);
void CopyUCFromCursor(const uint8_t*& cursor, char16_t* array, int32_t n);
void CopyUCToCursor(uint8_t*& cursor, const char16_t* array, int32_t n);

// The case-folded form of one character (the comparison of names uses it).
char16_t FoldUCChar(char16_t c);
// The folded form of the name in a slot of `width` units, read up to its first NUL (none: the
// empty name): two names compare equal exactly when their folded forms are equal, so the folded
// form can key a set or a map of names.
std::u16string FoldUCNome(const char16_t* slot, int32_t width);
