// Damaged documents that once opened without a message and ended the program when their drawing
// was shown (testdata/render/fuzz-repaint/damaged_*.grc: a thin arc sweeping by an infinite angle,
// whose pixels were set outside the picture, and a parametric polyline counting an element it
// does not hold, "AccessElemPL"), brought into the running program every way a document comes in:
// File > Apri, Carica Modello di Documento (the same file as a document template), the import of a
// document and Edita > Incolla of a clipboard document holding the polyline. Each is refused on
// reading, with the damaged-file message naming the file where the program names it, and the open
// document stays as it was.
#include <gtest/gtest.h>

#include <QFile>
#include <QTest>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "cad/app/cad_doc.h"
#include "cad/app/drawing_clipboard.h"
#include "cad/app/tests/app_test_support.h"
#include "cad/engine/database/document_merge.h"
#include "cad/engine/database/file_header.h"
#include "cad/engine/database/module_store.h"
#include "cad/shell/file_dialog.h"
#include "cad/shell/temp_folder.h"
#include "testsupport/fatal_recorder.h"

namespace damaged_objects_open_test {

namespace {

using apptest::RunningApp;

constexpr UINT kCmdPaste = 57637; // Edita > Incolla

const char* const kDamaged[] = {"damaged_arc_sweep_without_end.grc",
                                "damaged_polyline_count_and_elements.grc"};

QString gChosen; // what every file prompt answers; empty: the user cancels
bool Choose(const FileDialogRequest&, FileDialogAnswer& answer) {
    if (gChosen.isEmpty()) return false;
    answer.path = gChosen;
    return true;
}

// The file as one of another kind: the header names the kind and its check code is made again,
// so that the reader of that kind reads it up to its objects.
QByteArray AsKind(QByteArray bytes, int32_t kind) {
    CodiciFile1 header;
    std::memcpy(&header, bytes.constData(), sizeof header);
    header.testa.tipo = kind;
    std::memcpy(header.riservato, &header, offsetof(CodiciFile2, tick));
    header.testa.crc = 0;
    header.testa.crc = NumberCRC(&header, kSizeCodiciFile1);
    std::memcpy(bytes.data(), &header, sizeof header);
    return bytes;
}

QString DamagedText(const QString& path) {
    return QStringLiteral("ATTENZIONE! Impossibile aprire il documento \"%1\".\nFile incompatibile")
        .arg(path);
}

// The running program with a saved document "Casa.grc" of one drawing "Pianta" open, its prompts
// answered with gChosen and its message boxes recorded.
class DamagedObjects : public ::testing::Test {
  protected:
    void SetUp() override {
        previousPrompt_ = SetFileDialogRunner(&Choose);
        ASSERT_TRUE(run.started());
        RecordModulo* module = nullptr;
        InsertNewModulo(engine(), module, kModuloDisegno, u"Pianta");
        ASSERT_NE(module, nullptr);
        good = Path("Casa.grc");
        ASSERT_TRUE(run.app().m_pCurrentDoc->DoSave(good));
        document = run.app().m_pCurrentDoc;
    }
    void TearDown() override {
        SetFileDialogRunner(previousPrompt_);
        gChosen.clear();
    }

    RecordDocumento& engine() { return *run.app().EngineDocument(); }
    QString Path(const QString& name) const { return QString::fromStdString(run.folder()) + "/" + name; }
    // The kept damaged document of that name, copied into the program's folder as kind.
    QString Copy(const char* name, int32_t kind = kFileDocumento,
                 const char* folder = "render/fuzz-repaint") {
        const QString kept = QString::fromStdString(testsupport::TestDataPath(folder)) + "/" + name;
        const QByteArray bytes = apptest::FileBytes(kept);
        EXPECT_FALSE(bytes.isEmpty()) << kept.toStdString();
        const QString path = Path(kind == kFileTemplateDocumento ? QString(name) + ".gmd" : QString(name));
        EXPECT_TRUE(apptest::WriteFileBytes(path, kind == kFileDocumento ? bytes : AsKind(bytes, kind)));
        return path;
    }
    int32_t Modules(int32_t kind) {
        int32_t count = 0;
        GetNumModuli(engine(), count, kind);
        return count;
    }
    // The open document as it was: the same one, of its one drawing, unchanged, the program up.
    void ExpectDocumentKept() {
        EXPECT_EQ(run.app().m_pCurrentDoc, document);
        EXPECT_EQ(run.app().m_pCurrentDoc->GetPathName(), good);
        EXPECT_FALSE(run.app().m_pCurrentDoc->IsModified());
        EXPECT_EQ(Modules(kModuloDisegno), 1);
        EXPECT_EQ(Modules(kModuloBlocco), 0);
        EXPECT_TRUE(run.frame().isVisible());
    }

    RunningApp run;
    docfiletest::MessageObserver messages;
    QString good;
    CDocument* document = nullptr;

  private:
    FileDialogRunner previousPrompt_ = nullptr;
};

// Each way a document file comes in, File > Apri, "Carica modello di documento" and File >
// Importa > Documento, refuses the damaged documents with the message naming them and keeps the
// open document as it was (and out of the recent files).
TEST_F(DamagedObjects, EveryWayInRefusesEachWithTheMessageNamingItAndKeepsTheOpenDocument) {
    const auto menu = [this](UINT id) {
        return [this, id] {
            QAction* item = apptest::OpenMenuItem(run.frame().GetMenu(), id);
            ASSERT_NE(item, nullptr) << id;
            item->trigger();
        };
    };
    const struct Way {
        const char* name;
        int32_t kind;
        std::function<void()> take;
    } ways[] = {
        {"File > Apri", kFileDocumento, menu(ID_FILE_OPEN)},
        {"Carica modello di documento", kFileTemplateDocumento,
         [this] { run.frame().SendMessage(WM_COMMAND, kCmdLoadDocTemplate, 0); }},
        {"File > Importa > Documento", kFileDocumento, menu(32886)},
    };
    for (const Way& way : ways) {
        for (const char* name : kDamaged) {
            SCOPED_TRACE(std::string(way.name) + ": " + name);
            gChosen = Copy(name, way.kind);
            testsupport::FatalErrorRecorder fatal;
            const size_t shown = messages.texts().size();
            way.take();
            run.Idle();
            EXPECT_TRUE(fatal.empty()) << fatal.last();
            const std::vector<std::string> now(messages.texts().begin() + static_cast<long>(shown),
                                               messages.texts().end());
            EXPECT_EQ(now, std::vector<std::string>{DamagedText(gChosen).toStdString()});
            ExpectDocumentKept();
            EXPECT_FALSE(run.app().RecentFiles().contains(gChosen));
        }
    }
}

TEST_F(DamagedObjects, EditaIncollaOfAClipboardDocumentHoldingOneLeavesTheDrawingAsItWas) {
    CCADFrame* drawing = run.OpenModule(QStringLiteral("Pianta"));
    ASSERT_NE(drawing, nullptr);
    const QString clipboard = QString::fromStdString(CadTempFolder()) + QStringLiteral("CADCLIP.GRC");
    QFile::remove(clipboard);
    ASSERT_TRUE(QFile::copy(
        Copy("damaged_clipboard_polyline_count.grc", kFileAppunti, "app/document-entries"), clipboard));
    PublishDrawingClipboard();
    drawing->MDIActivate();
    run.Idle();
    const int32_t drawings = Modules(kModuloDisegno);
    testsupport::FatalErrorRecorder fatal;
    const size_t shown = messages.texts().size();
    QAction* paste = apptest::OpenMenuItem(run.frame().GetMenu(), kCmdPaste);
    ASSERT_NE(paste, nullptr);
    paste->trigger();
    run.Idle();
    EXPECT_TRUE(fatal.empty()) << fatal.last();
    const std::vector<std::string> now(messages.texts().begin() + static_cast<long>(shown),
                                       messages.texts().end());
    EXPECT_EQ(now, std::vector<std::string>{"File incompatibile"});
    EXPECT_EQ(drawing->m_pModule->oggetti.count, 0) << "nothing was pasted";
    EXPECT_EQ(Modules(kModuloDisegno), drawings);
    EXPECT_EQ(Modules(kModuloBlocco), 0);
    EXPECT_TRUE(run.frame().isVisible());
}

} // namespace

} // namespace damaged_objects_open_test
