// The current values of module variables (ValoriCorrenti): rebuilding a module's store from the
// stored values, the transfers between a module's current values and the global variables they
// are linked to, the copy of one value into another by matching indices, and the copy of a
// module's whole variable tables.
#pragma once

#include <cstdint>

struct RecordDocumento;
struct RecordModulo;
struct VoceVariabile;

// Replaces the module's store by one built from the stored values and stamps the module with the
// greatest change tick of its variables.
void RicostruisciValoriCorrenti(RecordModulo& module);
void InitVariabiliGlobali(RecordDocumento& document);
void SetVariabiliCorrentiMod(RecordDocumento& document, RecordModulo& module, int32_t takeGlobals);
void TransfertCurrentGlobalVar(RecordDocumento& document, RecordModulo& module);
void TransfertGlobalCurrentVar(RecordDocumento& document, RecordModulo& module);
// Copies the value of source (shape and type from sourceEntry) onto destination by matching
// indices. Elements that would lie beyond either entry's value length are left alone.
void CopyVariabiliArray(const VoceVariabile& destinationEntry, uint8_t* destination,
                        const VoceVariabile& sourceEntry, const uint8_t* source);
void CopyVariabiliModulo(RecordModulo& destination, const RecordModulo& source);
void SostituisciVariabiliModulo(RecordDocumento& document, RecordModulo& destination,
                                const RecordModulo& source);
