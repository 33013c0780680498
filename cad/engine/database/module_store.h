// Documents and their modules: creating, copying and terminating documents, creating, opening,
// closing, copying, duplicating and deleting modules, and the modules' use counters.
#pragma once

#include <cstdint>

#include "cad/engine/database/document_record.h"
#include "cad/engine/database/module_record.h"

void CreateDocumento(RecordDocumento& document);
void TerminateDocumento(RecordDocumento& document);
void CopyDocumento(RecordDocumento& target, const RecordDocumento& source);
void GetPointerBoxModuli(RecordDocumento& document, int32_t kind, Box*& table);
void GetPointerModulo(RecordDocumento& document, int32_t kind, int32_t code, RecordModulo*& module);

void CreateModulo(RecordModulo& module, int32_t kind);
void TerminateModulo(RecordModulo& module);
// name: up to 128 UTF-16 characters, read up to its first NUL.
void InsertNewModulo(RecordDocumento& document, RecordModulo*& module, int32_t kind, const char16_t* name);
void OpenModulo(RecordDocumento& document, RecordModulo*& module, int32_t kind, int32_t& code,
                const char16_t* name);
void CloseModulo(RecordModulo& module);
int32_t TestModuloEliminabile(RecordDocumento& document, int32_t kind, int32_t code);
void EliminaModulo(RecordDocumento& document, int32_t kind, int32_t code);
void CopyModulo(RecordModulo& target, const RecordModulo& source);
void CopyAllStiliModulo(RecordModulo& target, const RecordModulo& source, int32_t option);
void DuplicaModulo(RecordDocumento& document, int32_t kind, int32_t code, const char16_t* name);
// Raises (step 1) or lowers (step -1) a use counter. A counter that a lowering finds at 0 or below
// was wrong: it is left at -1 (referred to earlier, no longer, which keeps its module from being
// deleted) and false is returned for the caller to tell whose counter was repaired.
bool NewCodeC(int32_t& counter, int32_t step);

// Position of a module kind among the document's tables (1-5), 0 for any other value.
int32_t IndiceTipoModulo(int32_t kind);
