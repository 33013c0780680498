// The tables that define the expression language: value types, operator ids and their C and
// FORTRAN spellings by precedence level, and the 45 built-in functions in their stored order.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Value types of expressions (the variable types of the module).
inline constexpr int32_t kTipoIntero = 13;
inline constexpr int32_t kTipoLogico = 23;
inline constexpr int32_t kTipoReale = 34;
inline constexpr int32_t kTipoStringa = 42;

// Node kinds.
inline constexpr int32_t kNodoOperatore = 0;
inline constexpr int32_t kNodoCostante = 1;
inline constexpr int32_t kNodoVariabile = 2;
inline constexpr int32_t kNodoFunzione = 3;

// Operator ids.
enum OperatorId : int32_t {
    kOpPiu = 1,  // prefix plus
    kOpMeno = 2, // prefix minus
    kOpNot = 3,
    kOpPotenza = 4,
    kOpPer = 5,
    kOpDiviso = 6,
    kOpSomma = 7,
    kOpDifferenza = 8,
    kOpMinore = 9,
    kOpMaggiore = 10,
    kOpMinoreUguale = 11,
    kOpMaggioreUguale = 12,
    kOpUguale = 13,
    kOpDiverso = 14,
    kOpAnd = 15,
    kOpOr = 16,
};
inline bool IsPrefixOperator(int32_t op) {
    return op >= kOpPiu && op <= kOpNot;
}

// Precedence levels 0 (binds tightest) to 7.
inline constexpr int32_t kLivelloPotenza = 0;
inline constexpr int32_t kLivelloPrefisso = 2;
inline constexpr int32_t kLivelloMassimo = 7;

struct OperatorSpelling {
    const char* text; // upper case
    int32_t op;
};
// The spellings of a level in matching order.
const std::vector<OperatorSpelling>& LevelSpellings(int32_t level);

// Built-in functions.
inline constexpr int32_t kNumFunzioni = 45;
inline constexpr int32_t kFunzioneFindString = 39;
inline constexpr int32_t kFirstFunctionNameString = 800;
inline constexpr int32_t kFirstCategoryString = 900;

struct EvalFnInfo {
    int32_t argCount;
    const char* argTypes; // type codes separated by commas
    int32_t resultType;
    int32_t id; // category = id / 100
};
extern const EvalFnInfo kFunctionTable[kNumFunzioni];

// Version of the stored node streams. From version 9 on FindString takes its two texts; trees
// stored before carry it with one argument.
inline constexpr int32_t kNodeStreamVersion = 9;
inline constexpr int32_t kFindStringTwoArgumentsVersion = 9;

// The display name of function pos: string 800 + pos cut before its first " (".
std::string FunctionName(int32_t pos);
// The position of the function named name (letter case ignored), with its result and argument
// types; -1 when no function has that name.
int32_t FindFunction(std::string_view name, std::vector<int32_t>& argTypes, int32_t& resultType);
int32_t CountFunctionsInCategory(int32_t category);
// Takes the part of list before its first comma (the whole list when it has none) as a decimal
// integer and leaves the rest after the comma in list.
int32_t NextListInt(std::string& list);
// The declared argument types of function pos.
std::vector<int32_t> FunctionArgumentTypes(int32_t pos);
// The geometric quantity code of the geometric function whose name and "(" end text before
// position (letter case ignored); -1 when none.
int32_t GeometricFunctionBefore(std::string_view text, int32_t position);

// Texts of the ANSI code page compared and upper-cased without regard to the user's locale.
std::string AnsiUpperText(std::string_view text);
bool AnsiEqualNoCase(std::string_view a, std::string_view b);
