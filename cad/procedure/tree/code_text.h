// The settings of the blocks' code texts: the language they are written in and whether comments
// follow them, and the pieces every block's code text is made of.
#pragma once

#include <cstdint>
#include <string>

#include "cad/procedure/expression/var_value.h" // kLinguaggioC, kLinguaggioFortran

// The language of the code texts of every procedure window (0 C, 1 FORTRAN); C at start.
int32_t ProcedureLanguage();
void SetProcedureLanguage(int32_t language);
// Whether code texts carry the block's comment.
bool ProcedureShowComments();
void SetProcedureShowComments(bool show);

// text followed, when comments are shown and comment is not empty, by the language's comment
// prefix and the comment.
std::string WithCommentSuffix(std::string text, const std::string& comment);
