/*
 * Builds the pieces of text shown for procedure blocks. A block assembles its line from table
 * strings, variable names and lists, then passes it through WithCommentSuffix, while
 * EndBlockCodeText supplies the line that closes a body. The language, the comment switch and the
 * services are plain file-wide state read at each call, so a change shows only in texts built
 * afterwards.
 */
#include "cad/engine/procedure/tree/code_text.h"

#include "cad/engine/database/box.h"
#include "cad/engine/database/engine_texts.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/variables.h"
#include "cad/engine/procedure/tree/procedure_node.h"
#include "platform/core/codepage.h"

namespace {

int32_t g_language = kLinguaggioC;
bool g_showComments = false;
CodeTextServices g_services;

constexpr size_t kNamesShown = 3;
constexpr int32_t kMaxStringUnits = 1024;

// The closing lines of bodies: C and FORTRAN string ids by the kind of the body's block.
struct EndText {
    int32_t parentKind;
    int32_t c;
    int32_t fortran;
};
// The process row has the same id twice because its closing line does not depend on the language.
// A kind without a row gets an empty text.
constexpr EndText kEndTexts[] = {
    {kNodoProcesso, 913, 913},  // "Fine processo"
    {kNodoDO, 909, 910},        // "} // end for", "END DO"
    {kNodoElseIf, 927, 921},    // "} // end else if", "! END ELSE IF"
    {kNodoIf, 924, 911},        // "} // end if", "! END IF"
    {kNodoElse, 929, 923},      // "} // end else", "! END ELSE"
    {kNodoSelettore, 926, 920}, // "} // end switch", "END SELECT"
    {kNodoCase, 925, 912},      // "} // end case", "! END CASE"
};

} // namespace

int32_t ProcedureLanguage() {
    return g_language;
}

void SetProcedureLanguage(int32_t language) {
    // Any value other than FORTRAN falls back to C, so g_language holds one of the two.
    g_language = language == kLinguaggioFortran ? kLinguaggioFortran : kLinguaggioC;
}

bool ProcedureShowComments() {
    return g_showComments;
}

void SetProcedureShowComments(bool show) {
    g_showComments = show;
}

std::string CodeTextFromAnsi(std::string_view ansi) {
    return platform::Utf16ToUtf8(platform::AnsiToUtf16(ansi));
}

std::string WithCommentSuffix(std::string text, const std::string& comment) {
    if (!g_showComments || comment.empty()) return text;
    // Both prefixes are 12 characters long, so the comment starts in the same column in either
    // language.
    text += g_language == kLinguaggioFortran ? "          ! " : "         // ";
    text += comment;
    return text;
}

std::string CodeTextString(int32_t id) {
    char16_t text[kMaxStringUnits];
    const int32_t n = LoadUCString(id, text, kMaxStringUnits);
    return platform::Utf16ToUtf8(std::u16string_view(text, static_cast<size_t>(n > 0 ? n : 0)));
}

std::string VariableName(const RecordModulo* module, int32_t key) {
    // Characters outside the ANSI code page do not survive this conversion, so displayed texts
    // should use CodeVariableName.
    return platform::Utf16ToAnsi(platform::Utf8ToUtf16(CodeVariableName(module, key)));
}

std::string CodeVariableName(const RecordModulo* module, int32_t key) {
    if (!module || key == 0) return {};
    if (key > 0 && BoxElementFind(module->variabili, key) == 0) return {};
    // A negative key is a position counted from 1: with 2 variables, -2 is accepted and -3 is
    // refused before GetVariabile is called.
    if (key < 0 && -key > module->variabili.count) return {};
    VoceVariabile entry{};
    const uint8_t* value = nullptr;
    ElementoNomeVariabile element{};
    const char16_t* name = nullptr;
    GetVariabile(*module, entry, value, element, name, key);
    if (!name || element.lunghezza <= 0) return {};
    // lunghezza counts bytes and a UTF-16 unit takes two, so 10 gives 5 units.
    return platform::Utf16ToUtf8(std::u16string_view(name, static_cast<size_t>(element.lunghezza / 2)));
}

std::string ItemNameList(const std::vector<std::string>& names) {
    std::string out;
    for (size_t k = 0; k < names.size() && k < kNamesShown; ++k) {
        if (k) out += ',';
        out += names[k];
    }
    // Names a, b, c, d give "a,b,c..."; exactly three names give no dots.
    if (names.size() > kNamesShown) out += "...";
    return out;
}

std::string EndBlockCodeText(int32_t parentKind) {
    for (const EndText& entry : kEndTexts)
        if (entry.parentKind == parentKind)
            return CodeTextString(g_language == kLinguaggioFortran ? entry.fortran : entry.c);
    return {};
}

void SetCodeTextServices(const CodeTextServices& services) {
    g_services = services;
}

const CodeTextServices& GetCodeTextServices() {
    return g_services;
}
