#include "cad/engine/database/document_merge.h"

#include <gtest/gtest.h>

#include <string>

#include "cad/services/document_callbacks.h"
#include "cad/engine/database/box.h"
#include "cad/engine/database/document_record.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/module_store.h"
#include "testsupport/fatal_recorder.h"

namespace document_import_test {

namespace {

const Box& Table(RecordDocumento& d, int32_t kind) {
    Box* table = nullptr;
    GetPointerBoxModuli(d, kind, table);
    return *table;
}
// Positions count from 1, and table elements are 16 bytes apart.
std::u16string NameAt(RecordDocumento& d, int32_t kind, int32_t pos) {
    return reinterpret_cast<const ElementModulo*>(BoxElement(Table(d, kind), pos, 16))->modulo->nome;
}
void Add(RecordDocumento& d, int32_t kind, const char16_t* name) {
    RecordModulo* m = nullptr;
    InsertNewModulo(d, m, kind, name);
}

int32_t gKindAsked = 0;
// Stands for the program's reader: the "file" holds a drawing named like the target's and a block.
void ReadTwoModules(RecordDocumento& document, int32_t kind, int32_t& failed) {
    gKindAsked = kind;
    Add(document, kModuloDisegno, u"Tavola");
    Add(document, kModuloBlocco, u"Bullone");
    failed = 0;
}
// A reader that got half way and then refused the file.
void ReadThenRefuse(RecordDocumento& document, int32_t kind, int32_t& failed) {
    // Fills the document before reporting failure, so modules already read must not reach the
    // target.
    ReadTwoModules(document, kind, failed);
    failed = 1;
}

struct ImportedDocument : ::testing::Test {
    ImportedDocument() {
        CreateDocumento(target);
        Add(target, kModuloDisegno, u"Tavola");
    }
    ~ImportedDocument() override {
        TerminateDocumento(target);
        SetImportDocFileHandler(nullptr);
    }
    RecordDocumento target;
};

TEST_F(ImportedDocument, AddsEveryIncomingModuleRenamingWhereTheNameIsTaken) {
    SetImportDocFileHandler(&ReadTwoModules);
    testsupport::FatalErrorRecorder fatal;
    ImportaDocumento(target, 10004);
    EXPECT_TRUE(fatal.empty()) << fatal.last();
    EXPECT_EQ(gKindAsked, 10004);
    // ASSERT rather than EXPECT: with fewer than two drawings, NameAt below would read past the
    // table.
    ASSERT_EQ(Table(target, kModuloDisegno).count, 2);
    EXPECT_EQ(NameAt(target, kModuloDisegno, 1), u"Tavola");
    EXPECT_NE(NameAt(target, kModuloDisegno, 2), u"Tavola");
    ASSERT_EQ(Table(target, kModuloBlocco).count, 1);
    EXPECT_EQ(NameAt(target, kModuloBlocco, 1), u"Bullone");
}

TEST_F(ImportedDocument, AFileNotReadLeavesTheDocumentUnchanged) {
    // Both passes share one target, so anything leaked by the first also fails the second. The
    // explicit type on nullptr lets the list deduce one element type.
    for (ImportDocFileHandler reader : {ImportDocFileHandler(nullptr), &ReadThenRefuse}) {
        SetImportDocFileHandler(reader);
        ImportaDocumento(target, 10004);
        EXPECT_EQ(Table(target, kModuloDisegno).count, 1);
        EXPECT_EQ(Table(target, kModuloBlocco).count, 0);
    }
}

} // namespace

} // namespace document_import_test
