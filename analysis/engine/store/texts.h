// The texts of the analysis engine: every text is a string id, turned into UTF-16 with its
// placeholders filled; numbers are formatted into fixed-width fields; message boxes are built from
// ids. Lengths and capacities count UTF-16 characters.
#pragma once

#include <cstdint>

inline constexpr int32_t kPlaceholderInteger = 18200; // "[§I]"
inline constexpr int32_t kPlaceholderValue = 18201;   // "[§V]"
inline constexpr int32_t kPlaceholderUnit = 18202;    // "[§UdM]"
inline constexpr int32_t kTitleError = 18400;         // "Errore"
inline constexpr int32_t kTitleWarning = 18402;       // "Attenzione"
inline constexpr int32_t kTitleBlank = 18100;         // " "

// Text of a string id into text (capacity characters with the NUL); returns its length.
int32_t GetUCString(const int32_t& id, char16_t* text, const int32_t& capacity);
// The same for |id|, with 10051 turned into the title of the current domain type.
int32_t GetTitleUCString(const int32_t& id, char16_t* text, const int32_t& capacity);
// String id of an edge kind (table 2) or a material type (table 3).
int32_t IdsPxr_(const int32_t& code, const int32_t& table);

// Placeholders: each returns the new length of text (capacity characters with the NUL).
int32_t InsertValuesToUCString(char16_t* text, const int32_t& capacity, const int32_t* values,
                               const int32_t& n);
int32_t InsertRValuesToUCString(char16_t* text, const int32_t& capacity, const double* values,
                                const int32_t& n, const int32_t& kind, const int32_t& decimals);
int32_t InsertUCStringToUCString(char16_t* text, const int32_t& capacity, const char16_t* insert,
                                 const int32_t& insertCapacity);

// Numbers in fixed fields.
void Int4ToString(const int32_t& value, char* field, const int32_t& width);
void Int4ToUString(const int32_t& value, char16_t* field, const int32_t& width);
// kind 1 fixed, 2 exponent, 3 automatic; decimals 0-9.
void Real8ToUString(const double& value, char16_t* field, const int32_t& width, const int32_t& kind,
                    const int32_t& decimals);
// 0 valid, 1 blank, -1 empty, k > 1 position of the first bad character.
int32_t CheckInt4Syntax(const char* text, const int32_t& length);
int32_t StringToInt4(int32_t& value, const char* text, const int32_t& length);
int32_t StringIndex(const char* text, const char* needle, const int32_t& textLength,
                    const int32_t& needleLength);
int32_t UCStringIndex(const char16_t* text, const char16_t* needle, const int32_t& textLength,
                      const int32_t& needleLength);
int32_t TrimUCString(char16_t* text, const int32_t& capacity);
int32_t TrimLeftUCString(char16_t* text, const int32_t& capacity);
void UpperCaseString(char* text, const int32_t& length);
int32_t StringToUCString(const char* ansi, char16_t* text, const int32_t& count);
int32_t UCStringToString(const char16_t* text, char* ansi, const int32_t& count);
// Writes the bytes and CR LF to the output file of the current command.
void WriteOutputLine(const char* text, const int32_t& length);

// Message boxes over the main window; each returns the button pressed.
int32_t MessageBoxIds(const int32_t& id, const int32_t& kind);
int32_t MessageBoxValue(const int32_t& id, const int32_t& kind, const int32_t& value);
int32_t MessageBoxValues(const int32_t& id, const int32_t& kind, const int32_t* values, const int32_t& n);
int32_t MessageBoxIdList(const int32_t* ids, const int32_t& n, const int32_t& kind);
int32_t MessageBoxString(const int32_t& id, const int32_t& kind, const char* ansi, const int32_t& length);
int32_t MessageBoxUCString(const int32_t& id, const int32_t& kind, const char16_t* text,
                           const int32_t& capacity);
int32_t MessageBoxYesNo(const int32_t& id, const int32_t& kind, const char16_t* text,
                        const int32_t& capacity);
