// The expression parser: a text typed in C or FORTRAN spelling (ANSI code page) becomes a typed
// tree of the module's variables and the built-in functions, or the first syntax error with the
// number of characters read before it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "cad/engine/procedure/expression/binary_node.h"

struct RecordModulo;

// Syntax errors of the parser.
enum SyntaxError : int32_t {
    kErroreTipo = -1,
    kErroreParentesiDestra = -3,
    kErroreIdentificatore = -4,
    kErroreOperando = -5,
    kErroreSintassi = -6,
    kErroreQuadraSinistra = -7,
    kErroreQuadraDestra = -8,
    kErroreStringaVuota = -9,
    kErroreIndice = -10,
    kErroreVirgola = -11,
    kErroreApici = -12,
    kErroreTestoLungo = -13,
    kErroreEscape = -14,
};
// The string id of the message of a syntax error; 0 for -13 and for codes that are not errors.
int32_t SyntaxErrorStringId(int32_t error);

class ExprParser {
  public:
    // Parses source against the module's variables. Returns 0 with the tree in root, or the first
    // error; on an error root may hold a partial tree, which the caller drops. errorPos is then
    // the number of characters read before the error.
    int32_t Parse(std::string_view source, std::unique_ptr<CCADBinaryNode>& root, RecordModulo& module);

    int32_t error = 0;
    int32_t errorPos = 0;

  private:
    void ParseLevel(std::unique_ptr<CCADBinaryNode>& out, int32_t level);
    void ParsePower(std::unique_ptr<CCADBinaryNode>& out);
    void ParsePrefix(std::unique_ptr<CCADBinaryNode>& out);
    void ParsePrimary(std::unique_ptr<CCADBinaryNode>& out);
    void ParseNumber(std::unique_ptr<CCADBinaryNode>& out);
    void ParseString(std::unique_ptr<CCADBinaryNode>& out);
    void ParseIdentifier(std::unique_ptr<CCADBinaryNode>& out);
    void ParseIndexes(std::unique_ptr<CCADBinaryNode>& node, const struct VoceVariabile& entry);
    // Parses a whole bracketed or argument expression (level 7) one nesting level deeper.
    void ParseNested(std::unique_ptr<CCADBinaryNode>& out);

    bool AtEnd() const { return cursor_ >= work_.size(); }
    char Peek() const { return AtEnd() ? '\0' : work_[cursor_]; }
    void SkipBlanks();
    bool MatchOperatorLevel(size_t at, int32_t level) const;
    int32_t OperatorSpellingIndex(size_t at, int32_t level) const;
    bool MatchAnyLevel(size_t at) const;
    void Fail(int32_t code);
    // Sets the depth of the tree just built and refuses one deeper than the evaluator takes.
    void SetDepth(int32_t depth);
    void CheckOperator(const CCADBinaryNode& node);

    size_t cursor_ = 0;
    std::string work_;   // upper-cased copy of the source
    std::string source_; // the source unchanged, for the contents of text literals
    RecordModulo* module_ = nullptr;
    int32_t depth_ = 0;   // depth of the tree returned by the last parse step
    int32_t nesting_ = 0; // brackets, arguments and indexes open around the cursor
};
