// Which parameter entries of an object name a variable its module can give a value from, and the
// unbinding of those that do not. A variable deleted or retyped after an object that names it
// left the module (an object the undo or redo history can bring back) leaves such entries: the
// object then keeps the values it holds in their places, those it showed when it left.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

struct OggettoEspanso;
struct RecordDocumento;
struct RecordModulo;
struct VoceVariabile;

// Whether a bound entry (three words: variable code, not 0, first and second index word) names a
// variable of the module that the parameters' reader can take a value from, wherever the entry
// stands: a variable of the module of integer, real or text type, of at most two dimensions whose
// index words the entry gives, a text with room for one character. variable receives its entry.
bool VariabileParametro(const RecordModulo& module, const int32_t* entry, VoceVariabile& variable);

// Whether entry at parameter position (1-based) of an object of objectType names a variable the
// parameters' reader can take a value from there (VariabileParametro) of the kind the field keeps:
// a text for a label's text and a dimension point's text, a number (integer or real) for every
// other field, a polyline's element values included. An unbound entry (code 0) is usable.
bool ParametroUsabile(const RecordModulo& module, int32_t objectType, int32_t position, const int32_t* entry);

// Clears (to all zeros, unbound) every parameter entry of the expanded object that is not usable
// in the module, and every entry naming one of the codes in released (variables deleted since,
// whose codes a new variable may have taken). Returns how many entries it cleared.
int32_t SvincolaParametriInutilizzabili(const RecordModulo& module, OggettoEspanso& oggetto,
                                        const std::vector<int32_t>& released);

// The characters that the text fields of the module's objects keep (a label's text 255, a
// dimension point's text 63), by the code of the variable bound to them; a variable bound to
// several fields maps to the fewest, one bound to none is absent. A value longer than its bound
// fields would reach them cut short, so the places that assign a value hold it to this.
std::unordered_map<int32_t, int32_t> CaratteriCampiTestoLegati(const RecordModulo& module);
// The same for the variables of a variables module: by the code of each of its variables, the
// fewest characters that a text field keeps which is bound, in any module of the document, to a
// variable linked to it (its value reaches those fields through the link).
std::unordered_map<int32_t, int32_t> CaratteriGlobaliLegati(RecordDocumento& document,
                                                            int32_t variablesModule);
