// The operator spellings and the built-in function table of the expression language.
#include "cad/engine/procedure/expression/function_table.h"

#include <algorithm>
#include <charconv>

#include "cad/engine/database/engine_texts.h"
#include "cad/engine/database/variables.h"
#include "platform/core/codepage.h"

// Holds the fixed description of the language, its functions and operator spellings, and answers
// lookups on it. A row gives the argument count, the argument type codes as a list, the result
// type and an id whose hundreds form the category. The row's position identifies the function
// elsewhere: it selects the case in ComputeFunction and the name text counted from
// kFirstFunctionNameString, so rows cannot be moved or inserted alone. FunctionName and
// FunctionArgumentTypes unpack a row, and FindFunction and GeometricFunctionBefore build on them.
const EvalFnInfo kFunctionTable[kNumFunzioni] = {
    {1, "34", 34, 5},         {1, "34", 34, 6},         {1, "34", 34, 7},      {1, "34", 34, 8},
    {1, "34", 34, 100},       {1, "34", 34, 101},       {1, "34", 34, 102},    {1, "34", 34, 103},
    {1, "34", 34, 104},       {1, "34", 34, 105},       {1, "34", 34, 9},      {1, "34", 34, 10},
    {1, "34", 34, 11},        {1, "34", 34, 107},       {1, "34", 34, 108},    {0, "", 34, 109},
    {2, "34,34", 34, 12},     {2, "34,34", 34, 13},     {2, "34,34", 34, 14},  {2, "34,34", 34, 15},
    {1, "34", 34, 0},         {2, "34,34", 34, 1},      {2, "34,34", 34, 2},   {1, "34", 34, 3},
    {1, "34", 34, 4},         {2, "34,34", 34, 106},    {2, "13,13", 42, 200}, {4, "34,13,13,13", 42, 201},
    {1, "42", 42, 202},       {1, "42", 42, 203},       {1, "42", 13, 207},    {2, "42,13", 42, 204},
    {2, "42,13", 42, 205},    {3, "42,13,13", 42, 206}, {1, "13", 34, 304},    {1, "13", 34, 303},
    {1, "13", 34, 300},       {1, "13", 34, 302},       {1, "13", 34, 301},    {2, "42,42", 13, 208},
    {3, "42,42,42", 42, 209}, {1, "42", 42, 210},       {1, "42", 42, 211},    {1, "42", 42, 212},
    {1, "42", 42, 213},
};

// The position in the array is the level number. Plus and minus stand in two levels with different
// operator codes, once as signs and once as sum and difference. Where one spelling begins another,
// as < begins <=, the longer comes first for a search that takes the first match.
const std::vector<OperatorSpelling>& LevelSpellings(int32_t level) {
    static const std::vector<OperatorSpelling> kLevels[kLivelloMassimo + 1] = {
        {{"^", kOpPotenza}, {"**", kOpPotenza}},
        {{"*", kOpPer}, {"/", kOpDiviso}},
        {{"+", kOpPiu}, {"-", kOpMeno}, {"!", kOpNot}, {".NOT.", kOpNot}},
        {{"+", kOpSomma}, {"-", kOpDifferenza}},
        {{"<=", kOpMinoreUguale},
         {">=", kOpMaggioreUguale},
         {"<", kOpMinore},
         {">", kOpMaggiore},
         {".LT.", kOpMinore},
         {".GT.", kOpMaggiore},
         {".LE.", kOpMinoreUguale},
         {".GE.", kOpMaggioreUguale}},
        {{"==", kOpUguale}, {"!=", kOpDiverso}, {".EQ.", kOpUguale}, {".NE.", kOpDiverso}},
        {{"&&", kOpAnd}, {".AND.", kOpAnd}},
        {{"||", kOpOr}, {".OR.", kOpOr}},
    };
    static const std::vector<OperatorSpelling> kNone;
    // Both lists are static, so the returned reference stays valid; a level out of range gives an
    // empty list.
    return level >= 0 && level <= kLivelloMassimo ? kLevels[level] : kNone;
}

std::string AnsiUpperText(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(platform::AnsiUpper(static_cast<unsigned char>(c)));
    return out;
}

bool AnsiEqualNoCase(std::string_view a, std::string_view b) {
    // Equal lengths are also what makes indexing b by a's positions valid in the loop.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (platform::AnsiUpper(static_cast<unsigned char>(a[i])) !=
            platform::AnsiUpper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::string FunctionName(int32_t pos) {
    if (pos < 0 || pos >= kNumFunzioni) return {};
    char16_t text[128];
    const int32_t n = LoadUCString(kFirstFunctionNameString + pos, text, 128);
    std::string name = platform::Utf16ToAnsi(std::u16string_view(text, static_cast<size_t>(n)));
    // The text may carry an argument list after the name; everything from the blank and bracket on
    // is cut off, so NAME (x) gives NAME.
    const size_t cut = name.find(" (");
    if (cut != std::string::npos) name.resize(cut);
    return name;
}

// Takes the first number off the list and shortens the list itself. From 42,13 it returns 42 and
// leaves 13; the next call returns 13 and leaves nothing. An empty list gives 0.
int32_t NextListInt(std::string& list) {
    const size_t comma = list.find(',');
    const std::string part = list.substr(0, comma);
    list = comma == std::string::npos ? std::string() : list.substr(comma + 1);
    int32_t value = 0;
    std::from_chars(part.data(), part.data() + part.size(), value);
    return value;
}

std::vector<int32_t> FunctionArgumentTypes(int32_t pos) {
    std::vector<int32_t> types;
    if (pos < 0 || pos >= kNumFunzioni) return types;
    std::string list = kFunctionTable[pos].argTypes;
    // The count decides how many numbers are read, so it has to agree with the list: a missing
    // entry would come out as type 0.
    for (int32_t i = 0; i < kFunctionTable[pos].argCount; ++i)
        types.push_back(NextListInt(list));
    return types;
}

// Compares without regard to case, row by row. On -1 the two output parameters keep their old
// content.
int32_t FindFunction(std::string_view name, std::vector<int32_t>& argTypes, int32_t& resultType) {
    for (int32_t pos = 0; pos < kNumFunzioni; ++pos) {
        if (!AnsiEqualNoCase(name, FunctionName(pos))) continue;
        argTypes = FunctionArgumentTypes(pos);
        resultType = kFunctionTable[pos].resultType;
        return pos;
    }
    return -1;
}

int32_t CountFunctionsInCategory(int32_t category) {
    int32_t n = 0;
    for (const EvalFnInfo& info : kFunctionTable)
        if (info.id / 100 == category) ++n;
    return n;
}

int32_t GeometricFunctionBefore(std::string_view text, int32_t position) {
    // A negative position counts as 0 and one past the end as the end, so substr cannot fail.
    const size_t end = std::min(text.size(), static_cast<size_t>(std::max(position, 0)));
    const std::string_view before = text.substr(0, end);
    for (int32_t pos = 0; pos < kNumFunzioni; ++pos) {
        const int32_t id = kFunctionTable[pos].id;
        // Only the 300 range names geometric quantities; skipping the rest here also saves loading
        // their names.
        if (id < 300 || id > 399) continue;
        const std::string wanted = FunctionName(pos) + "(";
        // The bracket must follow the name directly and be the last character before the position.
        // The code returned is the one Geometric derives from the same id.
        if (before.size() >= wanted.size() &&
            AnsiEqualNoCase(before.substr(before.size() - wanted.size()), wanted))
            return kGrandezzaNodoX + (id - 300);
    }
    return -1;
}
