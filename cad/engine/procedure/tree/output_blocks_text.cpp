// Code texts of the show-values, assign-variables and assign-array blocks: the same in C and in
// FORTRAN but for the comment suffix.
#include "cad/engine/procedure/tree/code_text.h"
#include "cad/engine/procedure/tree/output_blocks.h"

namespace {

constexpr size_t kMaxNamesInCodeText = 3;

// "a,b,c" of the first three variables, "..." after them when there are more.
std::string NameList(const RecordModulo* module, const std::vector<CCADPDlgItem>& items) {
    std::string names;
    for (size_t i = 0; i < items.size() && i < kMaxNamesInCodeText; ++i) {
        if (i > 0) names += ',';
        names += CodeTextFromAnsi(VariableNameOf(module, items[i].varCode));
    }
    if (items.size() > kMaxNamesInCodeText) names += "...";
    return names;
}

} // namespace

std::string CCADPOutput::GetCodeText() const {
    return WithCommentSuffix(text + ' ' + CodeTextFromAnsi(VariableNameOf(FrameModule(), varCode)), comment);
}

std::string CCADPDialog::GetCodeText() const {
    return WithCommentSuffix(title + " (" + NameList(FrameModule(), items) + ")", comment);
}

std::string CCADPDlgArray::GetCodeText() const {
    return WithCommentSuffix(title + ' ' + CodeTextFromAnsi(VariableNameOf(FrameModule(), varCode)), comment);
}
