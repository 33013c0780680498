// Documents holding objects the program cannot use, brought into the running program every way a
// document comes in: File > Apri, the command line of a second start, Carica Modello di Documento
// (the same file as a document template), File > Importa > Documento, the autosave copy taken back
// when its document opens, and Edita > Incolla of a clipboard document. Each comes in without those
// objects, with one notice that names the file and counts the objects left out by module; the rest
// of the document is there, and the file on disk stays as it was until the user saves. The kept
// damaged documents (testdata/render/fuzz-repaint/damaged_*.grc: a thin arc sweeping by an infinite
// angle, whose pixels were set outside the picture, and a parametric polyline counting an element
// it does not hold, "AccessElemPL") once opened without a message and ended the program when their
// drawing was shown; they come in the same way.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <QWizard>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "cad/app/autosave_dialogs.h"
#include "cad/app/cad_doc.h"
#include "cad/app/drawing_clipboard.h"
#include "cad/app/tests/app_test_support.h"
#include "cad/app/tests/program_process.h"
#include "cad/engine/database/document_merge.h"
#include "cad/engine/database/file_header.h"
#include "cad/engine/database/module_store.h"
#include "cad/engine/database/object_access.h"
#include "cad/engine/database/object_types.h"
#include "cad/engine/database/tests/object_access_test_support.h"
#include "cad/engine/database/view_record.h"
#include "cad/shell/file_dialog.h"
#include "cad/shell/temp_folder.h"
#include "cad/views/cad_view.h"
#include "testsupport/fatal_recorder.h"
#include "testsupport/modal_test_support.h"

namespace damaged_objects_open_test {

namespace {

using apptest::RunningApp;

constexpr UINT kCmdPaste = 57637;          // Edita > Incolla
constexpr UINT kCmdImportDocument = 32886; // File > Importa > Documento

const char* const kKeptDamaged[] = {"damaged_arc_sweep_without_end.grc",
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

// The notices as the user reads them.
const char kLines[] = "Oggetti tralasciati: 2\nModuli: Pianta (1), Bullone (1)";
std::string OpenedNotice(const QString& path, const std::string& lines = kLines) {
    return "ATTENZIONE! Il documento \"" + path.toStdString() +
           "\" contiene oggetti danneggiati o non leggibili, che sono stati tralasciati.\n" + lines +
           "\nIl file resta invariato finché il documento non viene salvato.";
}
std::string LoadedNotice(const QString& path, const std::string& lines = kLines) {
    return "ATTENZIONE! Il file \"" + path.toStdString() +
           "\" contiene oggetti danneggiati o non leggibili, che non sono stati caricati.\n" + lines;
}

// The running program with its prompts answered with gChosen and its message boxes recorded. It
// made "Danneggiato.grc": a drawing "Pianta" of two lines and a block "Bullone" of a point and a
// line, one line of each damaged on file (placed at a point that is not a number), and has
// "Casa.grc" of one drawing "Casa" open.
class DamagedObjects : public ::testing::Test {
  protected:
    void SetUp() override {
        previousPrompt_ = SetFileDialogRunner(&Choose);
        ASSERT_TRUE(run.started());
        RecordModulo* drawing = nullptr;
        RecordModulo* block = nullptr;
        InsertNewModulo(engine(), drawing, kModuloDisegno, u"Pianta");
        InsertNewModulo(engine(), block, kModuloBlocco, u"Bullone");
        ASSERT_TRUE(drawing && block);
        Add(*drawing, kTipoRetta, 0.01);
        Damage(*drawing, Add(*drawing, kTipoRetta, 0.02));
        Add(*block, kTipoPunto, 0.03);
        Damage(*block, Add(*block, kTipoRetta, 0.04));
        damaged = Path("Danneggiato.grc");
        ASSERT_TRUE(run.app().m_pCurrentDoc->DoSave(damaged));
        damagedBytes = apptest::FileBytes(damaged);

        run.app().OnFileNew();
        RecordModulo* own = nullptr;
        InsertNewModulo(engine(), own, kModuloDisegno, u"Casa");
        good = Path("Casa.grc");
        ASSERT_TRUE(run.app().m_pCurrentDoc->DoSave(good));
    }
    void TearDown() override {
        SetFileDialogRunner(previousPrompt_);
        gChosen.clear();
    }

    RecordDocumento& engine() { return *run.app().EngineDocument(); }
    CCADDoc& doc() { return *run.app().m_pCurrentDoc; }
    QString Path(const QString& name) const { return QString::fromStdString(run.folder()) + "/" + name; }
    int32_t Add(RecordModulo& module, int32_t type, double x) {
        accesstest::Oggetto o(type);
        accesstest::SetFrame(o.o, x, 0.01, 0);
        if (type == kTipoRetta) accesstest::PutReal(o.o.fissa + kDimRiferimento, 0.02);
        AccessMDOgg(engine(), module, o.o, 0, kAccessoInserisci, kInserisciInFondo, 0);
        return o.o.codice;
    }
    // The stored object's origin becomes a number no drawing can use: the bytes a damaged disk or
    // an earlier build may leave.
    static void Damage(RecordModulo& module, int32_t code) {
        const int32_t pos = BoxElementFind(module.oggetti, code);
        accesstest::PutReal(BoxElementData(module.oggetti, pos) + kDimTestaOggetto + kOffOrigine,
                            std::numeric_limits<double>::quiet_NaN());
    }
    // The objects of the open document's module of that kind and name: their types in order; a
    // module the document does not hold has none.
    std::vector<int32_t> Types(int32_t kind, const std::u16string& name) {
        Box* table = nullptr;
        GetPointerBoxModuli(engine(), kind, table);
        for (int32_t i = 1; table && i <= table->count; ++i) {
            const RecordModulo* m = reinterpret_cast<ElementModulo*>(BoxElementAt(*table, i))->modulo;
            if (!m || std::u16string(m->nome) != name) continue;
            std::vector<int32_t> types;
            for (int32_t pos = 1; pos <= m->oggetti.count; ++pos)
                types.push_back(accesstest::Descriptor(*m, pos).tipo);
            return types;
        }
        return {};
    }
    // What is left of "Danneggiato.grc" is in the open document: each module without its
    // damaged line.
    void ExpectSoundPartPresent() {
        EXPECT_EQ(Types(kModuloDisegno, u"Pianta"), std::vector<int32_t>{kTipoRetta});
        EXPECT_EQ(Types(kModuloBlocco, u"Bullone"), std::vector<int32_t>{kTipoPunto});
    }
    std::vector<std::string> ShownSince(size_t shown) const {
        return {messages.texts().begin() + static_cast<long>(shown), messages.texts().end()};
    }
    void Menu(UINT id) {
        QAction* item = apptest::OpenMenuItem(run.frame().GetMenu(), id);
        ASSERT_NE(item, nullptr) << id;
        ASSERT_TRUE(item->isEnabled()) << id;
        item->trigger();
        run.Idle();
    }
    // File > Salva, then the document closed (File > Nuovo) and opened again: it holds what was
    // saved, without a notice and unchanged.
    void SaveCloseAndReopen() {
        const QString path = doc().GetPathName();
        Menu(kCmdFileSave);
        EXPECT_FALSE(doc().IsModified());
        run.app().OnFileNew();
        const size_t shown = messages.texts().size();
        ASSERT_NE(run.app().OpenDocumentFile(path), nullptr);
        EXPECT_EQ(doc().GetPathName(), path);
        EXPECT_TRUE(ShownSince(shown).empty()) << ShownSince(shown).front();
        EXPECT_FALSE(doc().IsModified());
    }

    RunningApp run;
    docfiletest::MessageObserver messages;
    QString damaged;
    QByteArray damagedBytes;
    QString good;

  private:
    FileDialogRunner previousPrompt_ = nullptr;
};

// File > Apri and the autosave copy taken back at opening open the document without its damaged
// objects and say so once; the document counts as changed, the file on disk is as it was until
// File > Salva writes what is left, which then opens without a notice.
TEST_F(DamagedObjects, OpeningOrRecoveringLeavesTheObjectsOutWithOneNoticeAndTheFileAsItWasUntilSaved) {
    const struct Way {
        const char* name;
        std::function<QString()> open; // the document's path
    } ways[] = {
        {"File > Apri",
         [this] {
             gChosen = damaged;
             Menu(ID_FILE_OPEN);
             return damaged;
         }},
        {"the autosave copy taken back",
         [this] {
             // The copy the autosave left beside "Casa.grc", newer than it.
             run.app().OnFileNew();
             const QString copy = good + ".TMP";
             EXPECT_TRUE(apptest::WriteFileBytes(copy, damagedBytes));
             QFile file(copy);
             EXPECT_TRUE(file.open(QIODevice::ReadWrite));
             EXPECT_TRUE(file.setFileTime(QFileInfo(good).lastModified().addSecs(60),
                                          QFileDevice::FileModificationTime));
             file.close();
             modaltest::WhenModal<CAutoSaveExistDlg>([](CAutoSaveExistDlg& dialog) {
                 QTest::mouseClick(dialog.GetDlgItem(IDOK), Qt::LeftButton);
             });
             EXPECT_NE(run.app().OpenDocumentFile(good), nullptr);
             return good;
         }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        testsupport::FatalErrorRecorder fatal;
        const size_t shown = messages.texts().size();
        const QString path = way.open();
        EXPECT_TRUE(fatal.empty()) << fatal.last();
        EXPECT_EQ(ShownSince(shown), std::vector<std::string>{OpenedNotice(path)});
        EXPECT_EQ(doc().GetPathName(), path);
        ExpectSoundPartPresent();
        EXPECT_TRUE(doc().IsModified());
        EXPECT_EQ(apptest::FileBytes(path), damagedBytes) << "the file is as it was";
        SaveCloseAndReopen();
        ExpectSoundPartPresent();
        EXPECT_NE(apptest::FileBytes(path), damagedBytes);
        EXPECT_TRUE(run.frame().isVisible());
    }
}

// A second start given the file on its command line opens it the same way.
TEST_F(DamagedObjects, TheCommandLineOfASecondStartOpensTheDocumentWithTheNotice) {
    const QString home = QString::fromStdString(run.folder());
    apptest::Session second(home + "/altra sessione", home, {"open", damaged});
    ASSERT_TRUE(second.Ends(60000));
    const QString& output = second.Output();
    EXPECT_TRUE(output.contains(QString::fromStdString("MESSAGE " + OpenedNotice(damaged))))
        << output.toStdString();
    EXPECT_TRUE(output.contains("OPENED " + damaged)) << output.toStdString();
    EXPECT_EQ(apptest::FileBytes(damaged), damagedBytes);
}

// Carica Modello di Documento (into a new, empty document) and File > Importa > Documento take what
// the file holds but its damaged objects, with one notice; an import leaves the open document's
// own modules and file as they were, and its modules stay once it is saved and opened again.
TEST_F(DamagedObjects, TemplateAndImportBringTheRestWithOneNotice) {
    const struct Way {
        const char* name;
        std::function<QString()> take; // the file chosen
        bool keepsCasa;
    } ways[] = {
        {"File > Importa > Documento",
         [this] {
             gChosen = damaged;
             Menu(kCmdImportDocument);
             return damaged;
         },
         true},
        {"Carica Modello di Documento",
         [this] {
             run.app().OnFileNew();
             gChosen = Path("Danneggiato.gmd");
             EXPECT_TRUE(apptest::WriteFileBytes(gChosen, AsKind(damagedBytes, kFileTemplateDocumento)));
             Menu(kCmdLoadDocTemplate);
             return gChosen;
         },
         false},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        testsupport::FatalErrorRecorder fatal;
        const size_t shown = messages.texts().size();
        const QString chosen = way.take();
        EXPECT_TRUE(fatal.empty()) << fatal.last();
        EXPECT_EQ(ShownSince(shown), std::vector<std::string>{LoadedNotice(chosen)});
        ExpectSoundPartPresent();
        EXPECT_EQ(apptest::FileBytes(chosen).size(), damagedBytes.size()) << "the chosen file is as it was";
        if (!way.keepsCasa) continue;
        EXPECT_EQ(doc().GetPathName(), good);
        EXPECT_TRUE(Types(kModuloDisegno, u"Casa").empty());
        EXPECT_TRUE(doc().IsModified());
        SaveCloseAndReopen();
        ExpectSoundPartPresent();
    }
}

// The kept damaged documents come in every way a file is chosen, each with the notice naming it,
// and nothing ends the program.
TEST_F(DamagedObjects, KeptDamagedDocumentsComeInEveryWayWithTheNoticeNamingThem) {
    const struct Way {
        const char* name;
        int32_t kind;
        UINT command;
        bool opens;
    } ways[] = {
        {"File > Apri", kFileDocumento, ID_FILE_OPEN, true},
        {"Carica Modello di Documento", kFileTemplateDocumento, kCmdLoadDocTemplate, false},
        {"File > Importa > Documento", kFileDocumento, kCmdImportDocument, false},
    };
    for (const Way& way : ways) {
        for (const char* name : kKeptDamaged) {
            SCOPED_TRACE(std::string(way.name) + ": " + name);
            if (way.command == kCmdLoadDocTemplate) run.app().OnFileNew();
            const QString kept =
                QString::fromStdString(testsupport::TestDataPath("render/fuzz-repaint")) + "/" + name;
            gChosen = Path(way.kind == kFileTemplateDocumento ? QString(name) + ".gmd" : QString(name));
            const QByteArray bytes = apptest::FileBytes(kept);
            ASSERT_FALSE(bytes.isEmpty()) << kept.toStdString();
            ASSERT_TRUE(apptest::WriteFileBytes(
                gChosen, way.kind == kFileDocumento ? bytes : AsKind(bytes, way.kind)));
            testsupport::FatalErrorRecorder fatal;
            const size_t shown = messages.texts().size();
            Menu(way.command);
            EXPECT_TRUE(fatal.empty()) << fatal.last();
            // The document opened before without an object counts as changed: opening another
            // asks first.
            const std::vector<std::string> now = ShownSince(shown);
            ASSERT_FALSE(now.empty());
            for (size_t i = 0; i + 1 < now.size(); ++i)
                EXPECT_EQ(now[i].rfind("Salvare le modifiche a ", 0), 0u) << now[i];
            const std::string start = way.opens ? OpenedNotice(gChosen, "") : LoadedNotice(gChosen, "");
            EXPECT_EQ(now.back().substr(0, start.find("\n") + 1), start.substr(0, start.find("\n") + 1))
                << now.back();
            EXPECT_NE(now.back().find("Oggetti tralasciati: 1\n"), std::string::npos) << now.back();
            if (way.opens) {
                EXPECT_EQ(doc().GetPathName(), gChosen);
            }
            // The drawing is shown whole: every module window of the document painted.
            for (CCADFrame* frame : run.frame().GetModuleFrames())
                if (CCADView* view = frame->GetDrawingView()) {
                    view->InvalidateView();
                    view->UpdateWindow();
                }
            run.Idle();
            EXPECT_TRUE(fatal.empty()) << fatal.last();
            EXPECT_TRUE(run.frame().isVisible());
        }
    }
}

// Edita > Incolla of a clipboard document holding a damaged polyline (copied with a line and an
// instance of a block of two lines) pastes the rest of what was copied, after the one notice.
TEST_F(DamagedObjects, EditaIncollaOfAClipboardDocumentHoldingOnePastesTheRestWithOneNotice) {
    CCADFrame* drawing = run.OpenModule(QStringLiteral("Casa"));
    ASSERT_NE(drawing, nullptr);
    const QString clipboard = QString::fromStdString(CadTempFolder()) + QStringLiteral("CADCLIP.GRC");
    QFile::remove(clipboard);
    const QString kept = QString::fromStdString(testsupport::TestDataPath("app/document-entries")) +
                         "/damaged_clipboard_polyline_count.grc";
    ASSERT_TRUE(apptest::WriteFileBytes(clipboard, AsKind(apptest::FileBytes(kept), kFileAppunti)));
    PublishDrawingClipboard();
    drawing->MDIActivate();
    run.Idle();
    testsupport::FatalErrorRecorder fatal;
    const size_t shown = messages.texts().size();
    modaltest::WhenModal<QWizard>(
        [](QWizard& wizard) { QTest::mouseClick(wizard.button(QWizard::FinishButton), Qt::LeftButton); });
    Menu(kCmdPaste);
    EXPECT_TRUE(fatal.empty()) << fatal.last();
    EXPECT_EQ(ShownSince(shown),
              std::vector<std::string>{
                  "ATTENZIONE! Gli Appunti contengono oggetti danneggiati o non leggibili, "
                  "che non sono stati incollati.\nOggetti tralasciati: 1\nModuli: Pianta (1)"});
    CCADView* view = drawing->GetDrawingView();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->IsCommandRunning()) << "the rest waits for its insertion point";
    const QPoint at(view->width() / 2, view->height() / 2);
    view->HideCursor();
    QTest::mouseMove(view, at + QPoint(3, 3));
    QTest::mouseMove(view, at);
    QTest::mouseClick(view, Qt::LeftButton, {}, at);
    run.Idle();
    EXPECT_FALSE(view->IsCommandRunning());
    EXPECT_TRUE(fatal.empty()) << fatal.last();
    // The copied drawing's line and block instance come, the polyline does not; the block comes
    // with the instance.
    std::vector<int32_t> pasted;
    for (int32_t pos = 1; pos <= drawing->m_pModule->oggetti.count; ++pos)
        pasted.push_back(accesstest::Descriptor(*drawing->m_pModule, pos).tipo);
    EXPECT_EQ(pasted, (std::vector<int32_t>{kTipoRetta, kTipoModulo}));
    EXPECT_EQ(Types(kModuloBlocco, u"Porta"), (std::vector<int32_t>{kTipoRetta, kTipoRetta}));
    EXPECT_TRUE(run.frame().isVisible());
}

} // namespace

} // namespace damaged_objects_open_test
