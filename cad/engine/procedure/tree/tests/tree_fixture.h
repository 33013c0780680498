// A document with one process module whose procedure tree the tests build in code, with
// builders for every block kind, a run of the tree and readers of the variables' values; and a
// procedure frame whose debugger commands follow a script.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cad/engine/database/box.h"
#include "cad/engine/database/document_record.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/module_store.h"
#include "cad/engine/database/tests/variable_entry.h"
#include "cad/engine/database/variable_values.h"
#include "cad/engine/database/variables.h"
#include "cad/engine/procedure/expression/parser.h"
#include "cad/engine/procedure/tree/blocks.h"
#include "cad/engine/procedure/tree/execution.h"
#include "cad/engine/procedure/tree/procedure_callbacks.h"

namespace treetest {

using database_test::VariableEntry;

// Records the pauses of a run and answers each with the next debugger command of its script
// (Stop once the script is used up).
class ScriptedFrame : public ProcessFrameLink {
  public:
    // The module is held by reference and must outlive the frame.
    explicit ScriptedFrame(RecordModulo& module) : module_(module) {}
    RecordModulo* Module() const override { return &module_; }
    void NotifyDebugger(int32_t wParam) override {
        notices.push_back(wParam);
        // Only pause notices add to pauses, and they read pausedNode at that moment, so it has to
        // be set before the notice is sent.
        if (wParam == kDebugNotificaPausa) pauses.push_back(pausedNode);
    }
    bool EscapePressed() override { return escape; }
    void PumpWhilePaused() override {
        // With a script of two commands, the third pause and any later one get kDebugInattivo, so
        // a run cannot hang waiting for a command.
        debugState = next < script.size() ? script[next++] : kDebugInattivo;
        // Called after the command is in place, so the hook sees the new debugState and can still
        // change it.
        if (onPause) onPause();
    }

    std::vector<int32_t> script;
    std::vector<CCADPNode*> pauses;
    std::vector<int32_t> notices;
    std::function<void()> onPause;
    // Returned by EscapePressed at each query; a test may set it beforehand or from onPause.
    bool escape = false;

  private:
    RecordModulo& module_;
    size_t next = 0;
};

inline void ShowIn(CCADPNode& node, ProcessFrameLink* frame) {
    // Sets the frame on the whole subtree as it is now. Blocks added later need another call.
    node.frame = frame;
    for (CCADPNode* child : node.children)
        ShowIn(*child, frame);
}

class ProcedureTree : public ::testing::Test {
  protected:
    void SetUp() override {
        // A fatal failure in SetUp makes gtest skip the test body, so tests can use module and
        // root without checking them.
        InstallProcedureTree();
        Allocate(document, static_cast<int32_t>(sizeof(RecordDocumento)));
        CreateDocumento(*document);
        InsertNewModulo(*document, module, kModuloProcesso, u"Processo");
        ASSERT_NE(module, nullptr);
        root = ProcessoTree(*module);
        ASSERT_NE(root, nullptr);
    }
    void TearDown() override {
        // The record's contents are released first, while its memory is still held. Module and
        // root are not deleted here separately.
        TerminateDocumento(*document);
        Deallocate(document);
    }

    int32_t Variable(VoceVariabile entry, const std::u16string& name, std::vector<uint8_t> value = {}) {
        // Pads or cuts the initial value to the length given by the entry, so an omitted value
        // becomes all zeros.
        value.resize(static_cast<size_t>(entry.lunghezza), 0);
        // The name length is in bytes, two for each UTF-16 unit: u"X" gives 2.
        ElementoNomeVariabile element{0, static_cast<int32_t>(name.size() * 2)};
        AccessEditVar(*document, *module, entry, value.data(), element, name.data(), kAccessoAggiungi);
        RicostruisciValoriCorrenti(*module);
        // Read after AccessEditVar has added the variable; this is the code that the block
        // builders and value readers take.
        return entry.codice;
    }
    int32_t IntVariable(const std::u16string& name, int32_t value = 0) {
        std::vector<uint8_t> bytes(4);
        std::memcpy(bytes.data(), &value, 4);
        return Variable(VariableEntry(kVariabileIntera), name, bytes);
    }

    // Names in the text are resolved against the module, so variables must be declared before they
    // are used here. A parse error is reported with the text, and the tree is returned all the
    // same.
    ExpressionTree Parse(const std::string& text) {
        ExpressionTree tree;
        ExprParser parser;
        EXPECT_EQ(parser.Parse(text, tree, *module), 0) << text;
        return tree;
    }

    // Appends a block before the end block of parent and gives it back.
    template <typename T> T* Add(CCADPNode& parent, std::unique_ptr<T> node) {
        // The raw pointer is taken before release hands the block to parent. The parent must
        // already have its end block: with children [first, end] the index is 2 - 1 = 1, between
        // the two.
        T* raw = node.get();
        parent.InsertChild(static_cast<int32_t>(parent.children.size()) - 1, node.release());
        return raw;
    }
    template <typename T> T* Make(CCADPNode& parent, int32_t kind) {
        // The cast is unchecked, so T must be the class that CreateNode makes for kind.
        return Add(parent, std::unique_ptr<T>(static_cast<T*>(CreateNode(kind, true).release())));
    }
    CCADPAssegnazione* Assign(CCADPNode& parent, int32_t var, const std::string& value,
                              const std::string& index1 = {}, const std::string& index2 = {}) {
        // Index expressions are optional: an empty text is stored but not parsed, and its tree
        // stays as the new block had it.
        auto* a = Make<CCADPAssegnazione>(parent, kNodoAssegnazione);
        a->varCode = var;
        a->valueText = value;
        a->valueTree = Parse(value);
        a->index1Text = index1;
        if (!index1.empty()) a->index1Tree = Parse(index1);
        a->index2Text = index2;
        if (!index2.empty()) a->index2Tree = Parse(index2);
        return a;
    }
    CCADPBloccoDO* Do(CCADPNode& parent, int32_t var, const std::string& start, const std::string& end,
                      const std::string& step = "1") {
        // Each bound is set both as text and as parsed tree, since the block holds the two side by
        // side.
        auto* d = Make<CCADPBloccoDO>(parent, kNodoDO);
        d->varCode = var;
        d->startText = start;
        d->startTree = Parse(start);
        d->endText = end;
        d->endTree = Parse(end);
        d->stepText = step;
        d->stepTree = Parse(step);
        return d;
    }
    template <typename T> T* Condition(CCADPNode& parent, int32_t kind, const std::string& text) {
        // T can be a block class of any kind that has exprText and exprTree; If, ElseIf and
        // Selector go through here.
        auto* c = Make<T>(parent, kind);
        c->exprText = text;
        c->exprTree = Parse(text);
        return c;
    }
    CCADPIfThen* If(CCADPNode& parent, const std::string& text) {
        return Condition<CCADPIfThen>(parent, kNodoIf, text);
    }
    CCADPElseIfThen* ElseIf(CCADPNode& parent, const std::string& text) {
        return Condition<CCADPElseIfThen>(parent, kNodoElseIf, text);
    }
    CCADPElse* Else(CCADPNode& parent) { return Make<CCADPElse>(parent, kNodoElse); }
    CCADPSelettore* Selector(CCADPNode& parent, const std::string& text) {
        return Condition<CCADPSelettore>(parent, kNodoSelettore, text);
    }
    CCADPCase* Case(CCADPSelettore& selector, std::vector<int32_t> values) {
        auto* c = Make<CCADPCase>(selector, kNodoCase);
        c->values = std::move(values);
        return c;
    }

    // Executes the tree from its root and returns the code Execute gives. A fresh RunRecord each
    // time keeps one run's settings out of the next.
    int32_t Run(int32_t mode = kRunDisegna) {
        RunRecord run;
        run.mode = mode;
        run.drawContext = document;
        run.module = module;
        return root->Execute(run);
    }

    // The pointer leads into the module's own values, so it is used at once and not kept across
    // edits of the variables.
    const uint8_t* Value(int32_t code) {
        VoceVariabile* entry = nullptr;
        uint8_t* value = nullptr;
        PointerValoreVariabile(*module, entry, value, code, 1);
        return value;
    }
    int32_t Int(int32_t code, int32_t element = 0) {
        int32_t v = 0;
        // Element counts 4-byte integers, so element 2 starts at byte 8. The memcpy avoids any
        // demand on the alignment of the value bytes.
        std::memcpy(&v, Value(code) + 4 * element, 4);
        return v;
    }
    double Real(int32_t code) {
        double v = 0;
        // Reads eight bytes, so code must name a variable whose value is at least that long.
        std::memcpy(&v, Value(code), 8);
        return v;
    }
    void SetInt(int32_t code, int32_t v) {
        VoceVariabile* entry = nullptr;
        uint8_t* value = nullptr;
        PointerValoreVariabile(*module, entry, value, code, 2);
        // Overwrites the first four bytes in place, without going through AccessEditVar.
        std::memcpy(value, &v, 4);
    }

    RecordDocumento* document = nullptr;
    RecordModulo* module = nullptr;
    CCADPProcesso* root = nullptr;
};

} // namespace treetest
