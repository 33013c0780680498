// The merge of a whole document into another: the source's modules are added to the target
// under new codes (or matched with target modules of the same name), and the links between
// modules and to global variables are rewritten through the translation tables (code_tables.h).
#pragma once

#include <cstdint>

struct RecordDocumento;
struct TabelleCodici;

// Tables 0-4: one entry (state 2, own name) per module of the source, its root module left out.
void CreaTabelleModuli(RecordDocumento& source, TabelleCodici& tables);
// Marks state 1 the incoming drawing, block, process and procedure modules whose name the target
// already has (case ignored); they take that module's code and its name as the target writes it.
void AbbinaModuliPerNome(RecordDocumento& target, TabelleCodici& tables);
// Gives the modules that will be added names that neither the target nor the other incoming
// modules have; each renamed entry becomes state 3.
void RinominaModuliIncorporati(RecordDocumento& target, TabelleCodici& tables);
// Adds copies of the source's modules to the target and relinks them; the source keeps its own.
// The use counters count what comes in: the placements by the objects of the modules copied in
// and of the source's root module (which the caller puts into a target module), and the links of
// the variables copied in; a module matched by name keeps its own objects and variables, and what
// the source's copy of it places or links to counts for nothing.
// With takeObjects, for a source that is freed after the merge: the added drawing and block
// modules take the objects of the source's modules instead of copies (the same objects, without
// copying them), and each source module that is copied is released as soon as its copy is in the
// target, its table element left without a module, so that the two documents never both hold
// every module.
void IncorporaDocumento(RecordDocumento& target, RecordDocumento& source, TabelleCodici& tables,
                        bool takeObjects = false);
// Imports a whole document file that the program reads (ImportDocFile with kind; the import
// command passes 10004) into document: every incoming module is added, under a changed name
// where its name is taken. A file that is not read leaves document unchanged.
void ImportaDocumento(RecordDocumento& document, int32_t kind);
