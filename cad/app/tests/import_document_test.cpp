// File > Importa > Documento on the running program: the modules of a chosen document file join
// the open document; a cancelled prompt and a file that is not read leave it as it was. Also the
// refused module template, which must leave the document unchanged.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

#include "cad/app/cad_doc.h"
#include "cad/app/main_frame.h"
#include "cad/app/module_template_dialog.h"
#include "cad/app/tests/app_test_support.h"
#include "cad/app/tests/module_test_support.h"
#include "cad/engine/database/box.h"
#include "cad/engine/database/document_record.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/module_store.h"
#include "cad/engine/database/object_access.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/object_types.h"
#include "cad/engine/database/tests/object_access_test_support.h"
#include "cad/engine/database/tests/variable_entry.h"
#include "cad/engine/database/ties.h"
#include "cad/engine/database/variables.h"
#include "cad/shell/file_dialog.h"
#include "cad/shell/linear_unit_dialog.h"
#include "cad/shell/unit_records.h"
#include "cad/views/cad_view.h"
#include "cad/views/number_bars.h"

namespace import_document_test {

namespace {

using apptest::RunningApp;
using docfiletest::MessageObserver;
namespace fs = std::filesystem;

constexpr UINT kCmdImportDocument = 32886;
constexpr UINT kCmdLinearUnit = 32779;
constexpr UINT kCmdInsertLine = 32831;
constexpr UINT kCmdSaveModuleTemplate = 33062;
constexpr UINT kCmdLoadModuleTemplate = 33063;

// The file prompt answers with this path; empty: the user cancels.
QString& Answer() {
    static QString answer;
    return answer;
}
int& Prompts() {
    static int prompts = 0;
    return prompts;
}
bool AnswerPrompt(const FileDialogRequest&, FileDialogAnswer& answer) {
    ++Prompts();
    if (Answer().isEmpty()) return false;
    answer.path = Answer();
    return true;
}

std::vector<char> Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
void Write(const std::string& path, const std::vector<char>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The names of the open document's modules, by kind in the document's order.
std::vector<std::u16string> Names(RecordDocumento& document, int32_t kind) {
    std::vector<std::u16string> names;
    Box* table = nullptr;
    GetPointerBoxModuli(document, kind, table);
    for (int32_t i = 1; table && i <= table->count; ++i)
        names.emplace_back(
            reinterpret_cast<const ElementModulo*>(BoxElement(*table, i, sizeof(ElementModulo)))
                ->modulo->nome);
    return names;
}

// A module of a kind as the module dialog makes it, without a window.
void AddModule(RecordDocumento& document, int32_t kind, const char16_t* name) {
    RecordModulo* module = nullptr;
    InsertNewModulo(document, module, kind, name);
}

// The window a user has open when choosing the command.
enum class Shown { Nothing, Drawing, Procedure };

class ImportDocument : public ::testing::TestWithParam<Shown> {
  protected:
    void SetUp() override {
        ASSERT_TRUE(run.started());
        SetFileDialogRunner(&AnswerPrompt);
        Answer().clear();
        Prompts() = 0;
        document = run.app().EngineDocument();
        ASSERT_NE(document, nullptr);
        AddModule(*document, kModuloDisegno, u"Tavola");
        AddModule(*document, kModuloBlocco, u"bullone"); // differs from the incoming one in case only
        if (GetParam() == Shown::Drawing) window = run.OpenModule("Pianta");
        if (GetParam() == Shown::Procedure) window = run.OpenModule("Calcolo", kModuloProcedura);
        if (GetParam() != Shown::Nothing) {
            ASSERT_NE(window, nullptr);
        }
        doc().SetModifiedFlag(FALSE);
        // The document to import, written by the program's own writer in metres.
        docfiletest::Document source;
        source.Add(kModuloDisegno, u"Tavola");
        source.Add(kModuloDisegno, u"Prospetto");
        source.Add(kModuloBlocco, u"Bullone");
        source.Add(kModuloProcesso, u"Taglio");
        source.Add(kModuloVariabili, u"Globali");
        good = run.folder() + "/ponte.grc";
        ApplicationUnits().m_unitLinear.m_nKind = 1;
        ASSERT_TRUE(docfiletest::WriteDocumentAt(good, source));
        ApplicationUnits().m_unitLinear.m_nKind = 3; // millimetres
        ApplicationUnits().m_unitLinear.m_dFactor = 0.001;
        ASSERT_TRUE(docfiletest::WriteDocumentAt(run.folder() + "/modello.gmd", source, 10003));
    }
    void TearDown() override { SetFileDialogRunner(nullptr); }

    CCADDoc& doc() { return *run.app().m_pCurrentDoc; }
    // File > Importa > Documento as the user opens it: the item must be there and enabled.
    void Import(const std::string& path) {
        Answer() = QString::fromStdString(path);
        QAction* item = apptest::OpenMenuItem(run.frame().GetMenu(), kCmdImportDocument);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(apptest::MenuPath(run.frame().GetMenu(), kCmdImportDocument),
                  (QStringList{"&File", "&Importa", "&Documento..."}));
        ASSERT_TRUE(item->isEnabled());
        item->trigger();
        run.Idle();
    }
    // The document's modules, kind by kind, and the program's linear unit, as one line of text.
    std::string Now() {
        std::string text;
        for (const auto& [kind, label] :
             {std::pair{kModuloDisegno, "disegni"}, std::pair{kModuloBlocco, "blocchi"},
              std::pair{kModuloProcesso, "processi"}, std::pair{kModuloProcedura, "procedure"},
              std::pair{kModuloVariabili, "variabili"}}) {
            text += std::string(label) + ":";
            for (const std::u16string& name : Names(*document, kind))
                text += " " + QString::fromStdU16String(name).toStdString();
            text += "; ";
        }
        return text + "unità " + std::to_string(ApplicationUnits().m_unitLinear.m_nKind);
    }

    RunningApp run;
    RecordDocumento* document = nullptr;
    CCADFrame* window = nullptr;
    std::string good;
};

TEST_P(ImportDocument, AddsEveryModuleRenamingThoseWhoseNameIsTaken) {
    MessageObserver messages;
    const std::string before = Now();
    Import(good);
    EXPECT_TRUE(messages.texts().empty()) << messages.texts().front();
    EXPECT_EQ(Prompts(), 1);
    // Both incoming names that the document has (one of them in other letter case) are changed;
    // the open document keeps its own units (millimetres), whatever the imported one was saved in.
    const std::string expected =
        "disegni: Tavola" + std::string(GetParam() == Shown::Drawing ? " Pianta" : "") +
        " Tavola_1 Prospetto; blocchi: bullone Bullone_1; processi: Taglio; procedure:" +
        std::string(GetParam() == Shown::Procedure ? " Calcolo" : "") + "; variabili: Globali; unità 3";
    EXPECT_EQ(Now(), expected);
    EXPECT_TRUE(doc().IsModified());
    // The window the user had open still shows its own module.
    if (window) {
        EXPECT_EQ(run.frame().ActiveModuleFrame(), window);
        EXPECT_NE(window->m_pModule, nullptr);
    }

    // The imported modules are the document's: saved, closed and opened again they are there.
    const std::string saved = run.folder() + "/insieme.grc";
    ASSERT_TRUE(doc().DoSave(QString::fromStdString(saved)));
    EXPECT_FALSE(doc().IsModified());
    ASSERT_NE(run.app().OpenDocumentFile(QString::fromStdString(run.folder() + "/ponte.grc")), nullptr);
    ASSERT_NE(run.app().OpenDocumentFile(QString::fromStdString(saved)), nullptr);
    document = run.app().EngineDocument();
    EXPECT_EQ(Now(), expected);
}

// An incoming module whose 127-unit name the document has, a character of two units where "_1"
// goes: the new name was cut inside the character ("…a\uD835_1", saved and read back so). It is
// now cut before the character, which goes whole.
TEST_P(ImportDocument, AClashingLongNameIsCutBetweenWholeCharacters) {
    const std::u16string name = std::u16string(124, u'a') + u"\U0001D400" + u"b";
    ASSERT_EQ(name.size(), 127u);
    AddModule(*document, kModuloBlocco, name.c_str());
    docfiletest::Document source;
    source.Add(kModuloBlocco, name.c_str());
    const std::string path = run.folder() + "/lungo.grc";
    ASSERT_TRUE(docfiletest::WriteDocumentAt(path, source));
    MessageObserver messages;
    Import(path);
    EXPECT_TRUE(messages.texts().empty()) << messages.texts().front();
    const std::vector<std::u16string> expected{u"bullone", name, std::u16string(124, u'a') + u"_1"};
    EXPECT_EQ(Names(*document, kModuloBlocco), expected);

    const std::string saved = run.folder() + "/lungo_insieme.grc";
    ASSERT_TRUE(doc().DoSave(QString::fromStdString(saved)));
    ASSERT_NE(run.app().OpenDocumentFile(QString::fromStdString(path)), nullptr);
    ASSERT_NE(run.app().OpenDocumentFile(QString::fromStdString(saved)), nullptr);
    document = run.app().EngineDocument();
    EXPECT_EQ(Names(*document, kModuloBlocco), expected);
}

TEST_P(ImportDocument, ACancelledPromptOrARefusedFileLeavesTheDocumentAsItWas) {
    // Damaged files made from the good one, and files that are no document at all.
    const std::vector<char> bytes = Bytes(good);
    const std::string shortened = run.folder() + "/troncato.grc";
    Write(shortened,
          std::vector<char>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() / 2)));
    // The body cut in half under a header made consistent again: only the engine's read refuses it.
    std::vector<uint8_t> resealed(bytes.begin(), bytes.end());
    docfiletest::SetI32(resealed, 48, docfiletest::GetI32(resealed, 48) / 2);
    resealed = docfiletest::WithApplicationBlock(resealed, docfiletest::ApplicationBlockOf(resealed));
    const std::string cutBody = run.folder() + "/corpo.grc";
    Write(cutBody, std::vector<char>(resealed.begin(), resealed.end()));
    const std::string text = run.folder() + "/note.grc";
    Write(text, std::vector<char>{'n', 'o', 't', 'e', '\n'});
    const std::string missing = run.folder() + "/manca.grc";

    const auto refused = [](const std::string& path, const std::string& reason) {
        return "ATTENZIONE! Impossibile aprire il documento \"" + path + "\".\n" + reason;
    };
    struct Case {
        const char* what;
        std::string path; // empty: cancelled
        std::string message;
    } cases[] = {
        {"cancelled", "", ""},
        {"cut short", shortened, refused(shortened, "Lunghezza file errata")},
        {"body cut short", cutBody, refused(cutBody, "Lunghezza file errata")},
        {"a document template", run.folder() + "/modello.gmd",
         refused(run.folder() + "/modello.gmd", "File incompatibile")},
        {"not a document", text, refused(text, "File incompatibile")},
        {"missing", missing,
         "ATTENZIONE! Impossibile aprire il file \"" + missing +
             "\".\nIl sistema operativo ha ritornato l'errore 2 (hex 0x00000002)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string before = Now();
        MessageObserver messages;
        moduletest::FatalRecorder fatal;
        Import(c.path);
        EXPECT_TRUE(fatal.Routines().empty());
        if (c.message.empty()) {
            EXPECT_TRUE(messages.texts().empty());
        } else {
            ASSERT_EQ(messages.texts().size(), 1u);
            EXPECT_EQ(messages.texts()[0], c.message);
        }
        EXPECT_EQ(Now(), before);
        EXPECT_FALSE(doc().IsModified());
    }
}

// A procedure variable's link to a global-variables module damaged on disk (code 0 made 16, a
// module the file does not hold): the import leaves the link out with its notice, brings the rest
// in and the program goes on; File > Apri of the same file tells the same.
TEST_P(ImportDocument, AVariableLinkedToAMissingGlobalsModuleComesInUnlinkedWithANotice) {
    docfiletest::Document source;
    RecordModulo* procedure = nullptr;
    InsertNewModulo(source.record, procedure, kModuloProcedura, u"Verifica");
    ASSERT_NE(procedure, nullptr);
    VoceVariabile entry = database_test::VariableEntry(kVariabileReale);
    const double value = 2.5;
    ElementoNomeVariabile name{0, 2};
    AccessEditVar(source.record, *procedure, entry, &value, name, u"h", kAccessoAggiungi);
    ASSERT_EQ(procedure->variabili.count, 1);
    reinterpret_cast<VoceVariabile*>(BoxElementAt(procedure->variabili, 1))->moduloGlobale = 16;
    const std::string damaged = run.folder() + "/collegamento.grc";
    ASSERT_TRUE(docfiletest::WriteDocumentAt(damaged, source));

    const std::string notice = "Collegamenti a variabili globali tralasciati: 1\nModuli: Verifica (1)";
    {
        MessageObserver messages;
        moduletest::FatalRecorder fatal;
        Import(damaged);
        EXPECT_TRUE(fatal.Routines().empty()) << fatal.Routines().front();
        ASSERT_EQ(messages.texts().size(), 1u);
        EXPECT_NE(messages.texts()[0].find(notice), std::string::npos) << messages.texts()[0];
    }
    RecordModulo* imported = nullptr;
    Box* table = nullptr;
    GetPointerBoxModuli(*document, kModuloProcedura, table);
    for (int32_t i = 1; table && i <= table->count; ++i) {
        RecordModulo* m =
            reinterpret_cast<const ElementModulo*>(BoxElement(*table, i, sizeof(ElementModulo)))->modulo;
        if (std::u16string(m->nome) == u"Verifica") imported = m;
    }
    ASSERT_NE(imported, nullptr);
    ASSERT_EQ(imported->variabili.count, 1);
    const auto* linked = reinterpret_cast<const VoceVariabile*>(BoxElementAt(imported->variabili, 1));
    EXPECT_EQ(linked->moduloGlobale, 0);
    EXPECT_EQ(linked->codiceGlobale, 0);
    EXPECT_TRUE(doc().IsModified());

    doc().SetModifiedFlag(FALSE);
    MessageObserver messages;
    moduletest::FatalRecorder fatal;
    ASSERT_NE(run.app().OpenDocumentFile(QString::fromStdString(damaged)), nullptr);
    EXPECT_TRUE(fatal.Routines().empty()) << fatal.Routines().front();
    ASSERT_EQ(messages.texts().size(), 1u);
    EXPECT_NE(messages.texts()[0].find(notice), std::string::npos) << messages.texts()[0];
}

INSTANTIATE_TEST_SUITE_P(Windows, ImportDocument,
                         ::testing::Values(Shown::Nothing, Shown::Drawing, Shown::Procedure),
                         [](const ::testing::TestParamInfo<Shown>& info) {
                             return info.param == Shown::Nothing   ? std::string("NoWindow")
                                    : info.param == Shown::Drawing ? std::string("DrawingWindow")
                                                                   : std::string("ProcedureWindow");
                         });

// The linear unit chosen in its dialog (Formato > Unità di misura lineare), as the user chooses it:
// radio 1500 metres, 1502 millimetres.
void ChooseLinearUnit(RunningApp& run, int radio) {
    QTimer::singleShot(0, [radio] {
        auto* dialog = dynamic_cast<CUnitaMisuraLin*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        QWidget* unit = dialog->GetDlgItem(radio);
        QTest::mouseClick(unit, Qt::LeftButton, {}, QPoint(6, unit->height() / 2));
        QTest::mouseClick(dialog->GetDlgItem(IDOK), Qt::LeftButton);
    });
    run.frame().SendMessage(WM_COMMAND, MAKEWPARAM(kCmdLinearUnit, 0), 0);
    run.Idle();
}

// Which unit the linear-unit dialog shows chosen (the checked radio, 1500-1504); the dialog is
// left with Annulla.
int ShownLinearUnit(RunningApp& run) {
    int shown = 0;
    QTimer::singleShot(0, [&shown] {
        auto* dialog = dynamic_cast<CUnitaMisuraLin*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        for (int radio = 1500; radio <= 1504; ++radio)
            if (auto* button = qobject_cast<QAbstractButton*>(dialog->GetDlgItem(radio));
                button && button->isChecked())
                shown = radio;
        QTest::mouseClick(dialog->GetDlgItem(IDCANCEL), Qt::LeftButton);
    });
    run.frame().SendMessage(WM_COMMAND, MAKEWPARAM(kCmdLinearUnit, 0), 0);
    run.Idle();
    return shown;
}

// The number bar's label while Inserisci > Linea waits for its first point in the window; the
// command is then left with Esc.
QString LineBarLabel(RunningApp& run, CCADFrame& window) {
    window.MDIActivate();
    run.Idle();
    QAction* line = apptest::OpenMenuItem(run.frame().GetMenu(), kCmdInsertLine);
    if (!line) return QStringLiteral("no Inserisci > Linea");
    line->trigger();
    run.Idle();
    QString text;
    for (QLabel* label : run.frame().InputBar()->findChildren<QLabel*>())
        if (::GetDlgCtrlID(label) == kNumLabel) text = label->text();
    if (CCADView* view = window.GetDrawingView()) {
        QTest::keyClick(view, Qt::Key_Escape);
        run.Idle();
    }
    return text;
}

// The origin and the vector of the first line of the open document's drawing of that name, in
// the stored metres.
std::vector<double> FirstLine(RecordDocumento& document, const std::u16string& name) {
    Box* table = nullptr;
    GetPointerBoxModuli(document, kModuloDisegno, table);
    RecordModulo* module = nullptr;
    for (int32_t i = 1; table && i <= table->count && !module; ++i) {
        RecordModulo* m =
            reinterpret_cast<const ElementModulo*>(BoxElement(*table, i, sizeof(ElementModulo)))->modulo;
        if (m && std::u16string(m->nome) == name) module = m;
    }
    if (!module || module->oggetti.count < 1) return {};
    OggettoEspanso o{};
    CreateOggetto(o);
    EspandiOggettoModulo(*module, 1, o);
    std::vector<double> values(6);
    std::memcpy(values.data(), o.fissa + kOffOrigine, 24);
    std::memcpy(values.data() + 3, o.fissa + kDimRiferimento, 24);
    TerminateOggetto(o);
    return values;
}

// A document in millimetres that imports a document saved in metres keeps millimetres: the number
// bar and the unit dialog show them as before, and the imported line keeps its length in the
// stored metres (a 2 m line shows as 2000 mm), also once saved, closed and opened again.
TEST(ImportDocumentUnits, TheOpenDocumentKeepsItsLinearUnitAndTheImportedGeometryItsSize) {
    RunningApp run;
    ASSERT_TRUE(run.started());
    SetFileDialogRunner(&AnswerPrompt);
    MessageObserver messages;
    RecordDocumento* document = run.app().EngineDocument();
    {
        RecordModulo* ponte = nullptr;
        InsertNewModulo(*document, ponte, kModuloDisegno, u"Ponte");
        ASSERT_NE(ponte, nullptr);
        accesstest::Oggetto line(kTipoRetta);
        accesstest::SetFrame(line.o, 0.5, 0.25, 0);
        accesstest::PutReal(line.o.fissa + kDimRiferimento, 2.0);
        AccessMDOgg(*document, *ponte, line.o, 0, kAccessoInserisci, kInserisciInFondo, 0);
    }
    const std::vector<double> sent = FirstLine(*document, u"Ponte");
    ASSERT_EQ(sent, (std::vector<double>{0.5, 0.25, 0, 2, 0, 0}));
    ChooseLinearUnit(run, 1500);
    ASSERT_EQ(ApplicationUnits().m_unitLinear.m_nKind, 1);
    const QString ponte = QString::fromStdString(run.folder() + "/ponte.grc");
    ASSERT_TRUE(run.app().m_pCurrentDoc->DoSave(ponte));

    run.app().OnFileNew();
    document = run.app().EngineDocument();
    ChooseLinearUnit(run, 1502);
    ASSERT_EQ(ApplicationUnits().m_unitLinear.m_nKind, 3);
    CCADFrame* window = run.OpenModule(QStringLiteral("Casa"));
    ASSERT_NE(window, nullptr);
    const QString label = LineBarLabel(run, *window);
    ASSERT_TRUE(label.contains(QStringLiteral("(mm)"))) << label.toStdString();

    Answer() = ponte;
    QAction* item = apptest::OpenMenuItem(run.frame().GetMenu(), kCmdImportDocument);
    ASSERT_NE(item, nullptr);
    item->trigger();
    run.Idle();
    EXPECT_TRUE(messages.texts().empty()) << messages.texts().front();
    EXPECT_EQ(ApplicationUnits().m_unitLinear.m_nKind, 3);
    EXPECT_EQ(LineBarLabel(run, *window), label);
    EXPECT_EQ(ShownLinearUnit(run), 1502);
    EXPECT_EQ(FirstLine(*document, u"Ponte"), sent);

    const QString saved = QString::fromStdString(run.folder() + "/insieme.grc");
    Answer() = saved;
    run.frame().SendMessage(WM_COMMAND, MAKEWPARAM(kCmdFileSave, 0), 0);
    run.Idle();
    ASSERT_EQ(run.app().m_pCurrentDoc->GetPathName(), saved);
    // The document in metres opened in between: its unit is the program's until the saved one opens.
    ASSERT_NE(run.app().OpenDocumentFile(ponte), nullptr);
    ASSERT_EQ(ApplicationUnits().m_unitLinear.m_nKind, 1);
    ASSERT_NE(run.app().OpenDocumentFile(saved), nullptr);
    document = run.app().EngineDocument();
    EXPECT_EQ(ApplicationUnits().m_unitLinear.m_nKind, 3);
    EXPECT_EQ(ShownLinearUnit(run), 1502);
    EXPECT_EQ(FirstLine(*document, u"Ponte"), sent);
    SetFileDialogRunner(nullptr);
}

// Modulo template loading (Formato > Modello modulo > Carica...) with a file that is refused.
TEST(RefusedModuleTemplate, LeavesTheDocumentUnchangedSoClosingAsksNothing) {
    RunningApp run;
    ASSERT_TRUE(run.started());
    SetFileDialogRunner(&AnswerPrompt);
    CCADFrame* window = run.OpenModule("Pianta");
    ASSERT_NE(window, nullptr);
    const std::string path = run.folder() + "/pianta.gmm";
    Answer() = QString::fromStdString(path);
    apptest::OpenMenuItem(run.frame().GetMenu(), kCmdSaveModuleTemplate)->trigger();
    const std::vector<char> bytes = Bytes(path);
    ASSERT_FALSE(bytes.empty());
    docfiletest::Document other;
    ASSERT_TRUE(docfiletest::WriteDocumentAt(run.folder() + "/altro.grc", other));
    struct Case {
        const char* what;
        std::vector<char> bytes;
    } cases[] = {
        {"cut short",
         std::vector<char>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() / 2))},
        {"a document instead", Bytes(run.folder() + "/altro.grc")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Write(path, c.bytes);
        run.app().m_pCurrentDoc->SetModifiedFlag(FALSE);
        MessageObserver messages;
        moduletest::OnModal<CModelloModuloDlg>([](CModelloModuloDlg& dialog) {
            for (int id : {1740, 1742, 1743}) {
                QWidget* box = dialog.GetDlgItem(id);
                QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
            }
            QTest::mouseClick(dialog.GetDlgItem(IDOK), Qt::LeftButton);
        });
        QAction* load = apptest::OpenMenuItem(run.frame().GetMenu(), kCmdLoadModuleTemplate);
        ASSERT_NE(load, nullptr);
        load->trigger();
        run.Idle();
        ASSERT_EQ(messages.texts().size(), 1u);
        EXPECT_EQ(messages.texts()[0].rfind(
                      "ATTENZIONE! Impossibile caricare il modello di modulo \"" + path + "\".\n", 0),
                  0u)
            << messages.texts()[0];
        EXPECT_FALSE(run.app().m_pCurrentDoc->IsModified());
        // Closing asks nothing: no question is shown.
        EXPECT_TRUE(run.app().m_pCurrentDoc->SaveModified());
        EXPECT_EQ(messages.texts().size(), 1u);
    }
    SetFileDialogRunner(nullptr);
}

} // namespace

} // namespace import_document_test
