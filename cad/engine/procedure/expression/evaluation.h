// Evaluation of expression trees against the current values of a module's variables: value
// conversions between the four types, array indexes, operators and the built-in functions.
// Every failure is a run-time error number handed back to the executing block.
#pragma once

#include <cstdint>
#include <string>

struct CCADBinaryNode;
struct RecordModulo;
struct VoceVariabile;

// Run-time errors of the procedure language; the message of error n is string 293 + n.
enum RunError : int32_t {
    kRunOk = 0,
    kRunNonInizializzata = 1,
    kRunTipiIncompatibili = 2,
    kRunDivisioneZero = 3,
    kRunSqrtNegativo = 4,
    kRunLogaritmo = 5,
    kRunPotenzaSingolare = 6,
    kRunPotenzaDominio = 7,
    kRunOverflowReale = 8,
    kRunOverflowIntero = 9,
    kRunIndiceFuoriLimiti = 10,
    kRunSimboloNonTrovato = 11,
    kRunMemoriaEsaurita = 12,
    kRunDichiarazioneArray = 13,
    kRunOggettoInesistente = 23,
    kRunErroreOggetto = 24,
};
inline constexpr int32_t kFirstRunErrorString = 293;

// Longest text value in UTF-16 units.
inline constexpr size_t kMaxTextValue = 255;

// One value; which member holds it is told by the type that travels with it.
struct EvalFnParam {
    int32_t intValue = 0; // integer and logical
    double realValue = 0; // real
    std::u16string text;  // text, at most 255 units
};

// Converts value from type from to type to in place; 0, 2 for a conversion that is not allowed,
// 9 for a real that is no number or lies outside the integer range.
int32_t ConvertValue(EvalFnParam& value, int32_t from, int32_t to);

// The value of index n (1 or 2) of a reference to the variable of entry: 0 with the index, 13
// when the reference's indexes do not match the variable's dimensions, 10 outside the bounds.
int32_t EvaluateIndex(const CCADBinaryNode* index, RecordModulo& module, const VoceVariabile& entry,
                      int32_t n, int32_t& out);

// Evaluates the tree; 0 with its type and value, or the first run-time error.
int32_t EvaluateExpression(const CCADBinaryNode* node, RecordModulo& module, int32_t& type,
                           EvalFnParam& value);
