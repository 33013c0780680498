// Documents whose procedure tree lost a byte, opened as the user opens them (File > Apri): the
// document opens, a tree that no longer reads becomes an empty procedure with a message naming its
// module, and the other modules come along untouched.
#include <gtest/gtest.h>

#include <QFile>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "cad/app/tests/app_test_support.h"
#include "cad/engine/database/box.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/module_store.h"
#include "cad/procedure/tree/node_stream.h"
#include "cad/procedure/tree/procedure_callbacks.h"
#include "cad/services/procedure_tree.h"
#include "testsupport/fatal_recorder.h"
#include "testsupport/fuzz_inputs.h"

namespace {

using apptest::RunningApp;

QByteArray Bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void Write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

RecordModulo* Find(RecordDocumento& document, int32_t kind, const std::u16string& name) {
    Box* table = nullptr;
    GetPointerBoxModuli(document, kind, table);
    for (int32_t i = 1; table && i <= table->count; ++i) {
        ElementModulo element{};
        std::memcpy(&element, BoxElementAt(*table, i), sizeof element);
        if (element.modulo && std::u16string(element.modulo->nome) == name) return element.modulo;
    }
    return nullptr;
}

TEST(DamagedProcedureTree, EachFlippedByteOpensTheDocumentWithTheTreeWholeOrEmptyAndSaid) {
    RunningApp run;
    ASSERT_TRUE(run.started());
    docfiletest::MessageObserver messages;
    RecordDocumento& engine = *run.app().EngineDocument();
    RecordModulo* drawing = nullptr;
    RecordModulo* procedure = nullptr;
    InsertNewModulo(engine, drawing, kModuloDisegno, u"Pianta");
    InsertNewModulo(engine, procedure, kModuloProcedura, u"Calcolo");
    ASSERT_NE(procedure, nullptr);
    // A tree with a block of every control kind, each with its expressions.
    std::vector<uint8_t> block;
    for (const testsupport::FuzzInput& input : testsupport::FuzzInputs("procedure_tree"))
        if (input.name == "every_control_kind.bin") block = input.bytes;
    ASSERT_FALSE(block.empty());
    LoadProcessoTree(*procedure, block.data(), static_cast<int32_t>(block.size()));
    ASSERT_EQ(ProcessoTreeHasStatements(*procedure), 1);
    ASSERT_TRUE(messages.texts().empty());

    const QString good = QString::fromStdString(run.folder()) + "/Calcolo.grc";
    ASSERT_TRUE(run.app().m_pCurrentDoc->DoSave(good));
    const QByteArray whole = Bytes(good);
    const QByteArray stored(reinterpret_cast<const char*>(block.data()), static_cast<qsizetype>(block.size()));
    const qsizetype at = whole.indexOf(stored);
    ASSERT_GE(at, 0) << "the tree block is stored as it was loaded";

    const std::string told = "La procedura del modulo è danneggiata ed è stata caricata vuota. Modulo: Calcolo";
    int emptied = 0;
    const qsizetype step = std::max<qsizetype>(1, stored.size() / 100);
    for (qsizetype i = 0; i < stored.size(); i += step) {
        SCOPED_TRACE("byte " + std::to_string(i) + " of the tree");
        QByteArray damaged = whole;
        damaged[at + i] = static_cast<char>(~damaged[at + i]);
        const QString path = QString::fromStdString(run.folder()) + QStringLiteral("/Danneggiato%1.grc").arg(i);
        Write(path, damaged);
        testsupport::FatalErrorRecorder fatal;
        const size_t shown = messages.texts().size();
        ASSERT_NE(run.app().OpenDocumentFile(path), nullptr);
        EXPECT_TRUE(fatal.empty()) << fatal.last();
        RecordDocumento& opened = *run.app().EngineDocument();
        EXPECT_NE(Find(opened, kModuloDisegno, u"Pianta"), nullptr);
        RecordModulo* calcolo = Find(opened, kModuloProcedura, u"Calcolo");
        ASSERT_NE(calcolo, nullptr);
        const std::vector<std::string> now(messages.texts().begin() + static_cast<long>(shown), messages.texts().end());
        const bool said = std::find(now.begin(), now.end(), told) != now.end();
        if (ProcessoTreeHasStatements(*calcolo) == 0) {
            ++emptied;
            EXPECT_TRUE(said);
        } else {
            EXPECT_FALSE(said);
        }
        QFile::remove(path);
    }
    EXPECT_GT(emptied, 0) << "some flips damage the tree";
}

} // namespace
