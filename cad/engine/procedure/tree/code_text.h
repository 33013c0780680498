// The settings of the blocks' code texts: the language they are written in and whether comments
// follow them, and the pieces every block's code text is made of (variable names, texts of the
// string table, lists of item names, the closing lines of bodies).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cad/engine/procedure/expression/var_value.h" // kLinguaggioC, kLinguaggioFortran

struct RecordDocumento;
struct RecordModulo;

// The language of the code texts of every procedure window (0 C, 1 FORTRAN); C at start.
int32_t ProcedureLanguage();
void SetProcedureLanguage(int32_t language);
// Whether code texts carry the block's comment.
bool ProcedureShowComments();
void SetProcedureShowComments(bool show);

// Code texts, like every text a block holds, are UTF-8: a block's comment or title keeps every
// character the document keeps. Pieces that come in the ANSI code page (the expression parser's
// texts, variable values) are turned into UTF-8 with CodeTextFromAnsi.
std::string CodeTextFromAnsi(std::string_view ansi);

// text followed, when comments are shown and comment is not empty, by the language's comment
// prefix and the comment.
std::string WithCommentSuffix(std::string text, const std::string& comment);

// Text id of the program's string table in UTF-8; empty when the table has none.
std::string CodeTextString(int32_t id);
// The name of a variable of the module in the ANSI code page, as the expression parser reads
// it; key is its code (> 0) or minus its position. Empty without a module or when the module has
// no such variable.
std::string VariableName(const RecordModulo* module, int32_t key);
// The same name in UTF-8, for code texts.
std::string CodeVariableName(const RecordModulo* module, int32_t key);
// The first three names separated by ",", followed by "..." when there are more.
std::string ItemNameList(const std::vector<std::string>& names);
// The closing line of a body whose block is of kind parentKind, in the current language; empty
// for kinds whose bodies show no closing line.
std::string EndBlockCodeText(int32_t parentKind);

// What the code texts need from the program: the string id of an object type's display name and
// the open document (for the names of the modules that objects place). Missing services give the
// type name string 2002 and no module names.
struct CodeTextServices {
    int32_t (*objectTypeNameId)(int32_t typeCode) = nullptr;
    RecordDocumento* (*document)() = nullptr;
};
void SetCodeTextServices(const CodeTextServices& services);
const CodeTextServices& GetCodeTextServices();
