/*
 * Keeps one language and one show-comments setting for the whole program; WithCommentSuffix reads
 * both at each call to append a comment in the matching style.
 */
#include "cad/procedure/tree/code_text.h"

namespace {

int32_t g_language = kLinguaggioC;
bool g_showComments = false;

} // namespace

int32_t ProcedureLanguage() {
    return g_language;
}

void SetProcedureLanguage(int32_t language) {
    // Any value other than Fortran becomes C.
    g_language = language == kLinguaggioFortran ? kLinguaggioFortran : kLinguaggioC;
}

bool ProcedureShowComments() {
    return g_showComments;
}

void SetProcedureShowComments(bool show) {
    g_showComments = show;
}

std::string WithCommentSuffix(std::string text, const std::string& comment) {
    // An empty comment adds no bare comment sign.
    if (!g_showComments || comment.empty()) return text;
    text += g_language == kLinguaggioFortran ? "          ! " : "         // ";
    text += comment;
    return text;
}
