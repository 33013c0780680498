// Procedure trees inside a saved document: they come back with the document, and a damaged one
// leaves its module an empty procedure, tells the user which module, and lets the rest load.
#include <gtest/gtest.h>

#include <algorithm>

#include "cad/engine/database/document_file.h"
#include "cad/engine/database/file_header.h"
#include "cad/engine/database/tests/document_file_test_support.h"
#include "cad/engine/procedure/tree/node_stream.h"
#include "cad/engine/procedure/tree/tests/tree_fixture.h"
#include "testsupport/fatal_recorder.h"

namespace document_procedure_test {

namespace {

// Builds a document with two modules of different kinds, each with its own tree, so that a test
// can damage one and check the other.
class DocumentProcedures : public treetest::ProcedureTree {
  protected:
    void SetUp() override {
        ProcedureTree::SetUp();
        i = IntVariable(u"I");
        // The assignment goes inside the DO, which makes the DO the root's first child. The damage
        // test searches for exactly that.
        Assign(*Do(*root, i, "1", "3"), i, "I");
        InsertNewModulo(*document, second, kModuloProcedura, u"Seconda");
        ASSERT_NE(second, nullptr);
        auto assignment = CreateNode(kNodoAssegnazione, true);
        // The tree takes over the released node. Index 0 puts it ahead of the closing block that
        // even an empty procedure has.
        ProcessoTree(*second)->InsertChild(0, assignment.release());
    }

    // The header is written before the document and closed after it; Load checks the header first
    // and then reads the document.
    void Save(filetest::TempFile& file) {
        CodiciFile1 header;
        GetCodiciFile1(header, kFileDocumento);
        WriteFile(file.handle(), 1, &header, kSizeCodiciFile1);
        WriteDocumento(file.handle(), *document);
        CloseCodiciFile1(file.handle());
    }
    int32_t Load(filetest::TempFile& file, RecordDocumento& target) {
        int32_t result = 0;
        ControlCodiciFile1(file.handle(), kFileDocumento, kControlloApertura, result);
        // A rejected header ends the load before the document is read. The added 100 tells the two
        // stages apart: 3 from the header check gives 103, 3 from ReadDocumento stays 3.
        if (result != 0) return 100 + result;
        ReadDocumento(file.handle(), target, result);
        return result;
    }
    static const CCADPProcesso* Tree(RecordDocumento& target, int32_t kind) {
        Box* table = nullptr;
        GetPointerBoxModuli(target, kind, table);
        // Elements are numbered from 1, so a missing or empty table has no element 1, and the
        // caller gets null.
        if (!table || table->count < 1) return nullptr;
        return ProcessoTree(*reinterpret_cast<ElementModulo*>(BoxElement(*table, 1, 16))->modulo);
    }

    int32_t i = 0;
    RecordModulo* second = nullptr;
};

TEST_F(DocumentProcedures, TreesComeBackWithTheDocument) {
    filetest::TempFile file;
    Save(file);
    RecordDocumento loaded{};
    CreateDocumento(loaded);
    ASSERT_EQ(Load(file, loaded), 0);
    const CCADPProcesso* process = Tree(loaded, kModuloProcesso);
    ASSERT_NE(process, nullptr);
    // Comparing the saved bytes covers the whole tree at once, including the assignment nested in
    // the DO and the loop's bounds.
    EXPECT_EQ(SaveTreeBlock(*process), SaveTreeBlock(*root));
    const CCADPProcesso* procedure = Tree(loaded, kModuloProcedura);
    ASSERT_NE(procedure, nullptr);
    EXPECT_EQ(procedure->children[0]->GetKind(), kNodoAssegnazione);
    TerminateDocumento(loaded);
}

TEST_F(DocumentProcedures, ADamagedTreeLoadsEmptyAndTheRestOfTheDocumentLoads) {
    filetest::TempFile file;
    Save(file);
    std::vector<uint8_t> bytes = file.Bytes();
    // The process module's block: its first child, the DO, becomes a kind that does not exist.
    std::vector<uint8_t> start;
    // The last word is what singles out this tree, since the procedure module's first child is an
    // assignment and not a DO.
    for (int32_t word : {-1, kTreeBlockVersion, 0, 2, kNodoDO})
        filetest::PutI32(start, word);
    const auto at = std::search(bytes.begin(), bytes.end(), start.begin(), start.end());
    // Without a match the offset below would lie past the end of the bytes, so the test stops
    // here.
    ASSERT_NE(at, bytes.end());
    // Four words of 4 bytes precede the child's kind, hence offset 16. The word is overwritten in
    // place, so the file keeps its length and everything after it stays where it was.
    filetest::SetI32(bytes, static_cast<size_t>(at - bytes.begin()) + 16, 11);
    file.Set(bytes);

    // Both recorders have to exist before the load, or its message and errors would go unnoticed.
    filetest::MessageObserver messages;
    testsupport::FatalErrorRecorder fatal;
    RecordDocumento loaded{};
    CreateDocumento(loaded);
    ASSERT_EQ(Load(file, loaded), 0);
    EXPECT_TRUE(fatal.names().empty());
    ASSERT_EQ(messages.texts().size(), 1u);
    EXPECT_NE(messages.texts()[0].find("Processo"), std::string::npos);
    const CCADPProcesso* process = Tree(loaded, kModuloProcesso);
    ASSERT_NE(process, nullptr);
    // An empty procedure is not a tree without children: the closing block remains.
    ASSERT_EQ(process->children.size(), 1u);
    EXPECT_EQ(process->children[0]->GetKind(), kNodoFineBlocco);
    // This tree can only be right if reading went on correctly after the damaged block.
    const CCADPProcesso* procedure = Tree(loaded, kModuloProcedura);
    ASSERT_NE(procedure, nullptr);
    EXPECT_EQ(procedure->children[0]->GetKind(), kNodoAssegnazione);
    TerminateDocumento(loaded);
}

} // namespace

} // namespace document_procedure_test
