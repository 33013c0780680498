// Documents whose procedure tree lost a byte, opened as the user opens them (File > Apri): the
// document opens, a tree that no longer reads becomes an empty procedure with a message naming its
// module, and the other modules come along untouched.
#include <gtest/gtest.h>

#include <QFile>
#include <algorithm>
#include <memory>
#include <cstring>
#include <string>
#include <vector>

#include "cad/app/procedure_frame.h"
#include "cad/app/tests/app_test_support.h"
#include "cad/app/tests/module_test_support.h"
#include "cad/engine/database/box.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/module_store.h"
#include "cad/engine/procedure/tree/node_stream.h"
#include "cad/engine/procedure/tree/procedure_callbacks.h"
#include "cad/engine/procedure/tree/tests/tree_fixture.h"
#include "cad/services/procedure_tree.h"
#include "testsupport/fatal_recorder.h"

namespace damaged_tree_open_test {

namespace {

using apptest::RunningApp;

// Scans the table by position from 1 to count inclusive, because the box numbers its elements from
// 1. The first module of that kind and name wins; a missing table and an unknown name both give
// nullptr.
RecordModulo* Find(RecordDocumento& document, int32_t kind, const std::u16string& name) {
    Box* table = nullptr;
    GetPointerBoxModuli(document, kind, table);
    for (int32_t i = 1; table && i <= table->count; ++i) {
        ElementModulo element{};
        // The element is copied out of the box's bytes, so nothing depends on how the storage is
        // aligned.
        std::memcpy(&element, BoxElementAt(*table, i), sizeof element);
        if (element.modulo && std::u16string(element.modulo->nome) == name) return element.modulo;
    }
    return nullptr;
}

// A document with a drawing module and a procedure module open in its window: variables, an
// assignment, a DO loop with an IF inside and two Drawing blocks made by drawing in the pane.
class DamagedProcedureTree : public treetest::ProcedureTree {
  protected:
    void SetUp() override {
        run = std::make_unique<RunningApp>();
        ASSERT_TRUE(run->started());
        document = run->app().EngineDocument();
        RecordModulo* drawing = nullptr;
        // This neighbour module is looked up again after every damaged open, to show that the harm
        // stays within the procedure.
        InsertNewModulo(*document, drawing, kModuloDisegno, u"Pianta");
        frame = dynamic_cast<CProcessFrame*>(run->OpenModule("Calcolo", kModuloProcedura));
        ASSERT_NE(frame, nullptr);
        module = frame->m_pModule;
        root = frame->root;
        ASSERT_NE(root, nullptr);
    }
    void TearDown() override { run.reset(); }

    std::unique_ptr<RunningApp> run;
    CProcessFrame* frame = nullptr;
};

TEST_F(DamagedProcedureTree, EachFlippedByteOpensTheDocumentWithTheTreeWholeOrEmptyAndSaid) {
    const int32_t i = IntVariable(u"I");
    const int32_t k = IntVariable(u"K", 3);
    Assign(*root, k, "K*2+1");
    CCADPBloccoDO* loop = Do(*root, i, "1", "K", "2");
    Assign(*If(*loop, "I>2"), k, "K-I");
    frame->InitialUpdateViews();
    moduletest::AddLine(*frame, *document, 1);
    moduletest::AddLine(*frame, *document, 2);
    // The IF and its assignment sit below the loop, so they do not count among the root's
    // children.
    ASSERT_GE(root->children.size(), 5u);

    docfiletest::MessageObserver messages;
    const QString good = QString::fromStdString(run->folder()) + "/Calcolo.grc";
    ASSERT_TRUE(run->app().m_pCurrentDoc->DoSave(good));
    QByteArray whole = apptest::FileBytes(good);
    // Serialised while the tree still exists: these bytes outlive the window and locate the block
    // in both saved files.
    const std::vector<uint8_t> block = SaveTreeBlock(*root);
    const QByteArray stored(reinterpret_cast<const char*>(block.data()), static_cast<qsizetype>(block.size()));
    qsizetype at = whole.indexOf(stored);
    ASSERT_GE(at, 0) << "the tree block is stored as the tree saves it";
    // The window is closed before the opens, so that the document opens without it.
    frame->SendMessage(WM_CLOSE);
    // The closed window is deleted by a deferred event; until it is delivered, the next save would
    // still find the window there.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(run->app().m_pCurrentDoc->DoSave(good));
    // The file was written again, so both its bytes and the block's offset are taken anew. An
    // offset from the earlier save could point outside the tree.
    whole = apptest::FileBytes(good);
    at = whole.indexOf(stored);
    ASSERT_GE(at, 0);
    frame = nullptr;
    module = nullptr;
    root = nullptr;

    const std::string told = "La procedura del modulo è danneggiata ed è stata caricata vuota. Modulo: Calcolo";
    int emptied = 0;
    // Large trees are sampled rather than flipped byte by byte, since each flip costs a full open:
    // 1234 bytes give a step of 12 and 103 opens. Below 200 bytes the step is 1.
    const qsizetype step = std::max<qsizetype>(1, stored.size() / 100);
    for (qsizetype b = 0; b < stored.size(); b += step) {
        SCOPED_TRACE("byte " + std::to_string(b) + " of the tree");
        QByteArray damaged = whole;
        // Inverting all eight bits makes sure that the byte changes, whatever it held: 0x00
        // becomes 0xFF.
        damaged[at + b] = static_cast<char>(~damaged[at + b]);
        const QString path = QString::fromStdString(run->folder()) + QStringLiteral("/Danneggiato%1.grc").arg(b);
        ASSERT_TRUE(apptest::WriteFileBytes(path, damaged));
        testsupport::FatalErrorRecorder fatal;
        // The observer gathers messages over all the opens, so only those after this count belong
        // to the current one.
        const size_t shown = messages.texts().size();
        CDocument* opened = run->app().OpenDocumentFile(path);
        ASSERT_NE(opened, nullptr);
        EXPECT_EQ(opened->GetPathName(), path);
        EXPECT_TRUE(fatal.empty()) << fatal.last();
        // Asked for again on each turn, because the open has put another document in place.
        RecordDocumento& engine = *run->app().EngineDocument();
        EXPECT_NE(Find(engine, kModuloDisegno, u"Pianta"), nullptr);
        RecordModulo* calcolo = Find(engine, kModuloProcedura, u"Calcolo");
        ASSERT_NE(calcolo, nullptr);
        // The two lines drawn in the pane are stored as the module's objects, apart from the tree,
        // so they remain even when the tree is emptied.
        EXPECT_EQ(calcolo->oggetti.count, 2);
        const std::vector<std::string> now(messages.texts().begin() + static_cast<long>(shown), messages.texts().end());
        const bool said = std::find(now.begin(), now.end(), told) != now.end();
        // A flipped byte may still leave a tree that reads, so silence is accepted; the message,
        // once shown, binds the tree to be empty.
        if (said) {
            ++emptied;
            EXPECT_EQ(ProcessoTreeHasStatements(*calcolo), 0);
        }
        QFile::remove(path);
    }
    // Without this the test would also pass if no flip had ever reached the emptying path.
    EXPECT_GT(emptied, 0) << "some flips damage the tree";
}

} // namespace

} // namespace damaged_tree_open_test
