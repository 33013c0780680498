// The variables of a module as a file brings them (a document, a module template, an exchange
// file, the clipboard), checked with the rules of the variables dialogs before a procedure or a
// dialog uses them. The rules are the dialogs' own: the dialogs read them from here.
#pragma once

#include <cstdint>
#include <string_view>

struct RecordModulo;
struct VoceVariabile;

// The characters a text variable's length may take (its NUL not counted), and the indices an
// array's bounds may take; an array dimension holds at least two elements.
inline constexpr int32_t kMaxLunghezzaTestoVariabile = 254;
inline constexpr int32_t kMinIndiceVariabile = -1000;
inline constexpr int32_t kMaxIndiceVariabile = 1000;

// A character a variable's name may hold: a letter A-Z (either case), a digit or '_'.
bool IsVariableNameChar(char16_t c);
// What the dialogs refuse in a name once its spaces are removed: a character other than those
// above, no character at all, a digit first, more than kMaxCaratteriNomeVariabile characters.
enum class VariableNameFault : int32_t { None = 0, Character, Empty, LeadingDigit, TooLong };
VariableNameFault VariableNameFaultOf(std::u16string_view name);

// Whether the entry's shape, kind of quantity and input rule are ones the dialogs make: one of
// the four types; a text length of 1-kMaxLunghezzaTestoVariabile characters for a text (none for
// the others); 0-2 dimensions, each from kMinIndiceVariabile to kMaxIndiceVariabile with at least
// two elements, unused bounds 0; a kind of quantity only for a real; two conditions of the rule
// dialog, a real's bounds finite numbers.
bool IsVariableEntryAccepted(const VoceVariabile& entry);

// What ResetDamagedVariables reset (bits).
inline constexpr int32_t kVariabiliValoriRipristinati = 1; // element values
inline constexpr int32_t kVariabiliVociRipristinate = 2;   // shapes, rules, names

// Every variable of the module, as the dialogs would take it: an entry that fails gives each
// failing part the one a new variable takes (an integer scalar, a text of one character, an
// array 0-1, no kind of quantity, no rule), and a value of another shape becomes a new variable's
// value; an element no grid leaves (a real that is no finite number, a text without its end
// within the length) becomes what a new variable holds (0, an empty text), while a number that
// breaks the variable's rule is kept, as the rule dialog keeps a value stored before it; a name
// the dialogs refuse, or one that another variable of the module bears (letter case ignored),
// becomes the first free "Var_n". The module's current values are checked the same and kept
// where the shape stays.
int32_t ResetDamagedVariables(RecordModulo& module);
