// The C and FORTRAN lines of the blocks: every kind in both languages, with and without the
// comment suffix, the closing lines of bodies by the kind of their block, and the drawing block's
// object names.
#include <gtest/gtest.h>

#include <cstring>

#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/object_packing.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/object_types.h"
#include "cad/procedure/tests/procedure_dialog_fixture.h"
#include "cad/shell/engine_text.h"

namespace code_text_test {

namespace {

using proceduredialogtest::ProcedureWindow;

// The document lookup handed to the text services is a lambda without a capture, so it reaches the
// fixture's document through this pointer.
RecordDocumento* g_document = nullptr;

// Adds to the procedure window the services that code texts need to name drawing objects: the type
// names and the current document. They are installed for each test and taken away before the base
// fixture is torn down, so no lookup can reach a document of a finished test.
class CodeTexts : public ProcedureWindow {
  protected:
    void SetUp() override {
        ProcedureWindow::SetUp();
        g_document = document;
        SetCodeTextServices(CodeTextServices{&ObjectTypeNameId, [] { return g_document; }});
    }
    void TearDown() override {
        SetCodeTextServices(CodeTextServices{});
        g_document = nullptr;
        ProcedureWindow::TearDown();
    }

    template <typename T> T* Block(CCADPNode& parent, int32_t kind) { return Make<T>(parent, kind); }
    // Builds the stored form of a reference inside an expression, the code between backslashes: 5
    // becomes \5\. The tests use the codes of variables this way, and -2 for the function shown as
    // SQRT.
    std::string Coded(int32_t code) { return '\\' + std::to_string(code) + '\\'; }

    // An object of the type in the module's drawing; for a module instance, placing the module
    // (kind, code).
    int32_t AddObject(int32_t type, int32_t placedKind = 0, int32_t placedCode = 0) {
        OggettoEspanso o;
        CreateOggettoTipo(o, type);
        // The new code is one past the current count, the same position at which the object is
        // inserted below, so objects are appended and numbered in order.
        o.codice = module->oggetti.count + 1;
        if (type == kTipoModulo) {
            // What an instance places is stored at byte offsets in the object's fixed part, so it
            // is written with memcpy. For other types the two arguments are ignored.
            std::memcpy(o.fissa + kOffModuloTipo, &placedKind, 4);
            std::memcpy(o.fissa + kOffModuloCodice, &placedCode, 4);
        }
        DescrittoreOggetto d{};
        uint8_t* bytes = nullptr;
        Allocate(bytes, 64);
        ComprimiOggetto(o, d, bytes);
        BoxElementIns(module->oggetti, module->oggetti.count + 1, &d, bytes);
        Deallocate(bytes);
        // The code is taken out before TerminateOggetto ends the expanded object.
        const int32_t code = o.codice;
        TerminateOggetto(o);
        return code;
    }
};

// One expected line in both languages, without its comment. The flag commented says whether the
// comment suffix is to be added when comments are shown.
struct Expected {
    CCADPNode* node;
    std::string c;
    std::string fortran;
    bool commented;
};

// Builds one tree with all the block kinds first and compares every line afterwards, so the same
// nodes are read under each combination of language and comment setting. Expected texts are
// written without the suffix, which the loop at the end appends where it applies.
TEST_F(CodeTexts, EveryKindInBothLanguagesWithAndWithoutComments) {
    const int32_t i = IntVariable(u"I");
    const int32_t v = Variable(database_test::VariableEntry(kVariabileIntera, 1, 1, 5), u"V");
    const int32_t a = Variable(database_test::VariableEntry(kVariabileIntera, 2, 1, 3, 1, 4), u"A");
    root->name = "Calcolo";

    auto* scalar = Block<CCADPAssegnazione>(*root, kNodoAssegnazione);
    scalar->varCode = i;
    scalar->valueText = Coded(i) + " + 1";
    auto* vector = Block<CCADPAssegnazione>(*root, kNodoAssegnazione);
    vector->varCode = v;
    vector->index1Text = "2";
    // The stored text is \-2\(4), and it must appear as SQRT(4).
    vector->valueText = Coded(-2) + "(4)";
    auto* matrix = Block<CCADPAssegnazione>(*root, kNodoAssegnazione);
    matrix->varCode = a;
    matrix->index1Text = Coded(i);
    matrix->index2Text = "3";
    matrix->valueText = "7";
    // The three bounds appear in full in C, where a step of 2 becomes I=I+2, and as the list
    // 1,10,2 in FORTRAN.
    auto* loop = Block<CCADPBloccoDO>(*root, kNodoDO);
    loop->varCode = i;
    loop->startText = "1";
    loop->endText = "10";
    loop->stepText = "2";
    auto* exit = Block<CCADPBreakDO>(*loop, kNodoBreakDO);
    auto* cycle = Block<CCADPCycleDO>(*loop, kNodoCycleDO);
    auto* ifBlock = Block<CCADPIfThen>(*root, kNodoIf);
    ifBlock->exprText = Coded(i) + " > 1";
    // The else-if and else blocks are siblings of the if block under the root, not its children,
    // and each has a closing line of its own.
    auto* elseIf = Block<CCADPElseIfThen>(*root, kNodoElseIf);
    elseIf->exprText = Coded(i) + " < 0";
    auto* elseBlock = Block<CCADPElse>(*root, kNodoElse);
    auto* selector = Block<CCADPSelettore>(*root, kNodoSelettore);
    selector->exprText = Coded(i);
    auto* listed = Block<CCADPCase>(*selector, kNodoCase);
    listed->values = {1, 2, 5};
    // A case without values is the default branch.
    auto* fallback = Block<CCADPCase>(*selector, kNodoCase);
    // An if block left without an expression must still give a readable line, with empty
    // parentheses.
    auto* fresh = Block<CCADPIfThen>(*root, kNodoIf);
    Show();
    for (CCADPNode* node :
         {static_cast<CCADPNode*>(scalar), static_cast<CCADPNode*>(vector), static_cast<CCADPNode*>(matrix),
          static_cast<CCADPNode*>(loop), static_cast<CCADPNode*>(ifBlock), static_cast<CCADPNode*>(elseIf),
          static_cast<CCADPNode*>(selector), static_cast<CCADPNode*>(listed),
          static_cast<CCADPNode*>(fallback), static_cast<CCADPNode*>(fresh)}) {
        // The comment is set through the concrete class of each node. The else-if block has no
        // cast of its own here and receives its comment through the one to CCADPIfThen.
        if (auto* b = dynamic_cast<CCADPAssegnazione*>(node)) b->comment = "nota";
        if (auto* b = dynamic_cast<CCADPBloccoDO*>(node)) b->comment = "nota";
        if (auto* b = dynamic_cast<CCADPIfThen*>(node)) b->comment = "nota";
        if (auto* b = dynamic_cast<CCADPSelettore*>(node)) b->comment = "nota";
        if (auto* b = dynamic_cast<CCADPCase*>(node)) b->comment = "nota";
    }
    // The closing line of a block is its last child, also in the loop, where exit and cycle were
    // added, so the table reaches it through children.back(). In FORTRAN only the loop and the
    // selector close with a statement; the other closing lines are written as comments with an
    // exclamation mark.
    const Expected cases[] = {
        {root, "Calcolo", "Calcolo", false},
        {scalar, "I = I + 1", "I = I + 1", true},
        {vector, "V[2] = SQRT(4)", "V[2] = SQRT(4)", true},
        {matrix, "A[I,3] = 7", "A[I,3] = 7", true},
        {loop, "for (I=1; I<=10; I=I+2) {", "DO I=1,10,2", true},
        {exit, "break", "EXIT", false},
        {cycle, "continue", "CYCLE", false},
        {loop->children.back(), "} // end for", "END DO", false},
        {ifBlock, "if (I > 1) {", "IF (I > 1)", true},
        {ifBlock->children.back(), "} // end if", "! END IF", false},
        {elseIf, "else if (I < 0) {", "ELSE IF (I < 0)", true},
        {elseIf->children.back(), "} // end else if", "! END ELSE IF", false},
        {elseBlock, "else", "ELSE", false},
        {elseBlock->children.back(), "} // end else", "! END ELSE", false},
        {selector, "switch (I) {", "SELECT CASE (I)", true},
        {selector->children.back(), "} // end switch", "END SELECT", false},
        {listed, "case 1, 2, 5: {", "CASE (1, 2, 5)", true},
        {listed->children.back(), "} // end case", "! END CASE", false},
        {fallback, "default: {", "CASE DEFAULT", true},
        {fresh, "if () {", "IF ()", true},
        {root->children.back(), "Fine processo", "Fine processo", false},
    };
    // Two comment settings, two languages and 21 lines give 84 comparisons. Language and comment
    // display are set by free functions and not on a node, so each pass sets them before any text
    // is read.
    for (const bool comments : {false, true}) {
        SetProcedureShowComments(comments);
        for (const int32_t language : {kLinguaggioC, kLinguaggioFortran}) {
            SetProcedureLanguage(language);
            for (const Expected& e : cases) {
                std::string wanted = language == kLinguaggioC ? e.c : e.fortran;
                if (comments && e.commented)
                    wanted += language == kLinguaggioC ? "         // nota" : "          ! nota";
                EXPECT_EQ(e.node->GetCodeText(), wanted)
                    << "language " << language << ", comments " << comments;
            }
        }
    }
}

// Expressions keep the code of a variable and not its name, so a rename has to show on both sides
// of the assignment without the block being touched. The doubled backslash inside the quoted text
// must come through unchanged and not be read as the start of a reference.
TEST_F(CodeTexts, ExpressionsShowTheVariablesCurrentNames) {
    const int32_t x = Variable(database_test::VariableEntry(kVariabileReale), u"x");
    auto* assignment = Block<CCADPAssegnazione>(*root, kNodoAssegnazione);
    assignment->varCode = x;
    assignment->valueText = Coded(-2) + '(' + Coded(x) + ") + \"a\\\\b\"";
    Show();
    EXPECT_EQ(assignment->GetCodeText(), "x = SQRT(x) + \"a\\\\b\"");
    VoceVariabile* entry = nullptr;
    uint8_t* value = nullptr;
    PointerValoreVariabile(*module, entry, value, x, 1);
    // The value and the entry are copied first, so the edit does not work from pointers into the
    // module's data that it is about to replace.
    std::vector<uint8_t> bytes(value, value + entry->lunghezza);
    VoceVariabile renamed = *entry;
    ElementoNomeVariabile element{0, 10};
    AccessEditVar(*document, *module, renamed, bytes.data(), element, u"quota", kAccessoSostituisci);
    EXPECT_EQ(assignment->GetCodeText(), "quota = SQRT(quota) + \"a\\\\b\"");
}

// An ordinary object is shown by its type name and code, a module instance by the name of the
// module it places. The number in parentheses is the instance's own code, not that of the placed
// module.
TEST_F(CodeTexts, DrawingBlocksNameTheirObjectAndThePlacedModule) {
    RecordModulo* placed = nullptr;
    InsertNewModulo(*document, placed, kModuloDisegno, u"Pianta");
    ASSERT_NE(placed, nullptr);
    const int32_t circle = AddObject(kTipoCerchio);
    const int32_t instance = AddObject(kTipoModulo, kModuloDisegno, placed->codice);
    // No object code is assigned to this block, which must give the text for a missing object.
    auto* none = Block<CCADPDisegno>(*root, kNodoDisegno);
    auto* round = Block<CCADPDisegno>(*root, kNodoDisegno);
    round->objectCode = circle;
    auto* plan = Block<CCADPDisegno>(*root, kNodoDisegno);
    plan->objectCode = instance;
    Show();
    EXPECT_EQ(none->GetCodeText(), "Oggetto disegno nullo");
    EXPECT_EQ(round->GetCodeText(), "Cerchio (" + std::to_string(circle) + ")");
    EXPECT_EQ(plan->GetCodeText(), "Pianta (Modulo Disegno " + std::to_string(instance) + ")");
    SetProcedureLanguage(kLinguaggioFortran);
    SetProcedureShowComments(true);
    round->comment = "ruota";
    // Drawing blocks have no statement form, so switching to FORTRAN changes only the comment
    // mark.
    EXPECT_EQ(round->GetCodeText(), "Cerchio (" + std::to_string(circle) + ")          ! ruota");
}

// Exactly three names are shown in full; a fourth is replaced by dots that follow the third name
// without a comma. An empty list gives an empty text.
TEST(CodeTextPieces, ItemListsShowThreeNamesThenDots) {
    EXPECT_EQ(ItemNameList({}), "");
    EXPECT_EQ(ItemNameList({"a", "b", "c"}), "a,b,c");
    EXPECT_EQ(ItemNameList({"a", "b", "c", "d"}), "a,b,c...");
}

} // namespace

} // namespace code_text_test
