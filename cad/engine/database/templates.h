// Document templates (a whole document without content: modules keep names, view settings,
// layers and styles, lose objects and variables) and module templates (one module's settings in
// a file of their own, from which chosen parts are loaded into an existing module).
#pragma once

#include <cstdint>

#include "platform/core/file.h"

struct RecordDocumento;
struct RecordModulo;

inline constexpr int32_t kFileModelloModulo = 10601;

// Parts of a module template chosen by the load mask (bit n = 1 << n).
inline constexpr int32_t kModelloIcona = 1 << 1;
inline constexpr int32_t kModelloDescrizione = 1 << 2;
inline constexpr int32_t kModelloGrafica = 1 << 3;
inline constexpr int32_t kModelloStampa = 1 << 4;
inline constexpr int32_t kModelloLayer = 1 << 5;
inline constexpr int32_t kModelloStili = 1 << 6;

// Makes the template document (already created) from a copy of the source's head and modules,
// every module emptied of objects and variables, with fresh procedure trees and all module and
// style use counters at 0.
void CreateModelloDocumento(RecordDocumento& source, RecordDocumento& modello);
// Writes the module as a module template into an open file; mode 2 when the file existed and is
// being overwritten (its header is checked first), 1 when it is new.
void SalvaModelloModulo(platform::FileHandle file, RecordModulo& module, int32_t mode);
// Applies the parts chosen by mask from a template module in memory to the module. Nothing is
// applied to a variables module. Styles go through the shell's name wizard; when it is cancelled
// no style is loaded but the other parts stay applied.
void ApplicaModelloModulo(RecordModulo& modello, RecordModulo& module, int32_t mask);
// Checks and reads the module template in the open file and applies the parts chosen by mask.
// undo is the caller's buffer that stands in as the module's undo buffer meanwhile. result 0
// when the file was accepted; 1 when it was refused (its message shown, the module unchanged), as
// is a template that holds objects or variables. When styles are loaded, the template read is
// first checked by the shell (ControllaModuloLetto), which tells what it reset.
void CaricaModelloModulo(platform::FileHandle file, RecordModulo& module, void*& undo, int32_t mask,
                         int32_t& result);
