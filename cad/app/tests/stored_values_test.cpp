// Values that overflow the range of a number, given to the drawing commands of a module window as
// the user gives them: points typed into the number bar, a scale factor typed there, the explode
// of an instance that places its block a thousand million times larger, and a series whose step
// times its count goes past the range. Each command is refused with its message and stores
// nothing, where before the object was stored with a value that is no number, drawn wrong and
// saved into a document that the program then refused to open ("File incompatibile"). The
// document saved afterwards opens again with what it held.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "cad/app/cad_doc.h"
#include "cad/app/tests/drawing_window_support.h"
#include "cad/engine/database/module_store.h"
#include "cad/views/number_bars.h"
#include "cad/views/value_dialogs.h"
#include "platform/ui/dialog_cad.h"
#include "testsupport/dialog_test_support.h"
#include "testsupport/fatal_recorder.h"

namespace stored_values_test {

namespace {

using namespace apptest::menus;

const std::string kNumeroNonValido = "ATTENZIONE! Numero non valido.";
const std::string kSequenzaNo = "Sequenza non eseguita: numero di copie o passi non validi.";

class StoredValues : public apptest::DrawingWindow {
  public:
    void Return() {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : view;
        QTest::keyClick(target, Qt::Key_Return);
        run.Idle();
        QCoreApplication::processEvents();
        run.Idle();
    }
    // The values typed into the bar's fields, then Enter on each field and on OK until the
    // command takes them (it asks for something else, or ends).
    void TypeInBar(const std::vector<QString>& values) {
        const int ids[3] = {kNumInput1, kNumInput2, kNumInput3};
        for (size_t i = 0; i < values.size(); ++i) {
            QLineEdit* field = Field(ids[i]);
            ASSERT_NE(field, nullptr);
            field->setText(values[i]);
        }
        Bar()->FocusCurrentField();
        const int32_t prompt = view->editJob.GetPromptId();
        for (int i = 0; i < 4 && Running() && view->editJob.GetPromptId() == prompt; ++i)
            Return();
    }
    // A right click on the bar's system letter, and in the dialog "Generale" kept for the points
    // that follow ("Mantiene impostazioni selezionate").
    void KeepGeneralCoordinates() {
        bool chosen = false;
        QTimer dialogs;
        dialogs.setInterval(0);
        QObject::connect(&dialogs, &QTimer::timeout, [&] {
            auto* dialog = dynamic_cast<CInputNumCoordSystem*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible()) return;
            dialogtest::ClickControl(*dialog, 1673);
            if (auto* keep = qobject_cast<QAbstractButton*>(dialog->GetDlgItem(1676));
                keep && !keep->isChecked())
                dialogtest::ClickControl(*dialog, 1676);
            dialogtest::ClickControl(*dialog, IDOK);
            chosen = true;
        });
        dialogs.start();
        QWidget* letter = Bar()->GetDlgItem(kNumSystemLetter);
        ASSERT_NE(letter, nullptr);
        QTest::mouseClick(letter, Qt::RightButton);
        dialogs.stop();
        run.Idle();
        ASSERT_TRUE(chosen);
        EXPECT_EQ(Bar()->System(), 0);
    }
    std::vector<std::string> Shown(size_t from) const {
        return {messages.texts().begin() + static_cast<long>(from), messages.texts().end()};
    }
    // The objects of every module of the kind in the open document.
    int32_t ObjectsOf(int32_t kind) {
        Box* table = nullptr;
        GetPointerBoxModuli(*run.app().EngineDocument(), kind, table);
        int32_t n = 0;
        for (int32_t m = 1; table && m <= table->count; ++m)
            n += reinterpret_cast<const ElementModulo*>(BoxElementAt(*table, m))->modulo->oggetti.count;
        return n;
    }
    // File > Salva as a new file, a new document in its place, then the file opened again: it
    // opens without a message and holds as many objects in its drawings and blocks as before.
    void ExpectSavedDocumentOpensAgain() {
        const int32_t drawings = ObjectsOf(kModuloDisegno), blocks = ObjectsOf(kModuloBlocco);
        const QString path = QString::fromStdString(run.folder()) + "/Valori.grc";
        ASSERT_TRUE(run.app().m_pCurrentDoc->DoSave(path));
        view = nullptr;
        frame = nullptr;
        run.app().OnFileNew();
        run.Idle();
        const size_t shown = messages.texts().size();
        ASSERT_NE(run.app().OpenDocumentFile(path), nullptr) << testing::PrintToString(Shown(shown));
        run.Idle();
        EXPECT_EQ(Shown(shown), std::vector<std::string>{});
        EXPECT_EQ(ObjectsOf(kModuloDisegno), drawings);
        EXPECT_EQ(ObjectsOf(kModuloBlocco), blocks);
    }
    // The object with the code as the module now holds it.
    double RealOf(int32_t code, int32_t offset) {
        OggettoEspanso o{};
        CreateOggetto(o);
        EspandiOggettoModulo(*frame->m_pModule, BoxElementFind(frame->m_pModule->oggetti, code), o);
        double v = 0;
        std::memcpy(&v, o.fissa + offset, 8);
        TerminateOggetto(o);
        return v;
    }

    docfiletest::MessageObserver messages;
    testsupport::FatalErrorRecorder fatal;
};

// Inserisci > Linea from (-1e308, 0, 0) to (1e308, 0, 0), both typed as general coordinates:
// its vector is past the range. The line is refused, the drawing stays empty.
TEST_F(StoredValues, ALineTypedFromEndToEndOfTheRangeIsRefusedWithTheBarsMessage) {
    ASSERT_NE(Bar(), nullptr);
    Choose(kMenuLinea);
    TypeInBar({"-1e308", "0", "0"});
    ASSERT_TRUE(Running());
    KeepGeneralCoordinates();
    const size_t shown = messages.texts().size();
    TypeInBar({"1e308", "0", "0"});
    EXPECT_EQ(Shown(shown), std::vector<std::string>{kNumeroNonValido});
    EXPECT_EQ(Objects(), 0);
    EXPECT_FALSE(Running());
    // The same ends typed a little nearer make a line.
    Choose(kMenuLinea);
    TypeInBar({"-1e307", "0", "0"});
    TypeInBar({"1e307", "0", "0"});
    EXPECT_EQ(Objects(), 1);
    EXPECT_TRUE(fatal.empty()) << fatal.last();
    ExpectSavedDocumentOpensAgain();
}

// Modifica > Scala of a circle about a base point typed far away, (-1e300, 0, 0), by the typed
// factor 1e9 (the largest the bar takes): the circle's centre would go past the range, so the
// circle stays where it was.
TEST_F(StoredValues, AScaleThatTakesTheObjectPastTheRangeLeavesItAsItWas) {
    ASSERT_NE(Bar(), nullptr);
    const int32_t circle = AddCircle(0.05, 0.05, 0.01);
    Choose(kMenuScala);
    ClickAt(0.06, 0.05);
    ClickAt(0.11, 0.08, Qt::RightButton);
    ASSERT_TRUE(Running());
    TypeInBar({"-1e300", "0", "0"});
    ASSERT_TRUE(Running());
    const size_t shown = messages.texts().size();
    TypeInBar({"1e9"});
    EXPECT_EQ(Shown(shown), std::vector<std::string>{kNumeroNonValido});
    EXPECT_FALSE(Running());
    EXPECT_EQ(Objects(), 1);
    EXPECT_EQ(RealOf(circle, kOffOrigine), 0.05);
    EXPECT_EQ(RealOf(circle, kDimRiferimento), 0.01);
    // The same scale about a base point typed nearer is made.
    Choose(kMenuScala);
    ClickAt(0.06, 0.05);
    ClickAt(0.11, 0.08, Qt::RightButton);
    TypeInBar({"-1e290", "0", "0"});
    TypeInBar({"1e9"});
    EXPECT_FALSE(Running());
    EXPECT_EQ(RealOf(circle, kDimRiferimento), 1e7);
    EXPECT_TRUE(fatal.empty()) << fatal.last();
    ExpectSavedDocumentOpensAgain();
}

// Modifica > Esplodi of an instance placing its block 1e9 times larger, the block holding a circle
// of radius 1e300 beside a short line: the circle's copy would be past the range, so nothing is
// exploded and the instance stays.
TEST_F(StoredValues, AnExplodeWhosePiecesGoPastTheRangeKeepsTheInstance) {
    RecordDocumento& document = *run.app().EngineDocument();
    RecordModulo* block = nullptr;
    InsertNewModulo(document, block, kModuloBlocco, u"Blocco");
    ASSERT_NE(block, nullptr);
    for (const double radius : {0.0, 1e300}) {
        accesstest::Oggetto o(radius == 0 ? kTipoRetta : kTipoCerchio);
        accesstest::SetFrame(o.o, 0, 0, 0);
        accesstest::SetStyle(o.o, kIndiceLinea, 1);
        accesstest::SetStyle(o.o, kIndiceColore, 1);
        accesstest::PutReal(o.o.fissa + kDimRiferimento, radius == 0 ? 1e-8 : radius);
        ASSERT_TRUE(AccessMDOgg(document, *block, o.o, 0, kAccessoInserisci, kInserisciInFondo, 0));
    }
    accesstest::Oggetto instance(kTipoModulo);
    accesstest::SetFrame(instance.o, 0.03, 0.04, 0);
    for (int32_t axis = 0; axis < 3; ++axis)
        accesstest::PutReal(instance.o.fissa + kOffModuloScala + 8 * axis, 1e9);
    std::memcpy(instance.o.fissa + kOffModuloTipo, &block->tipo, 4);
    std::memcpy(instance.o.fissa + kOffModuloCodice, &block->codice, 4);
    const int32_t code = Insert(instance.o);
    ASSERT_EQ(Objects(), 1);
    Choose(kMenuEsplodi);
    const size_t shown = messages.texts().size();
    ClickAt(0.04, 0.04);
    for (int i = 0; i < 2 && Running(); ++i)
        ClickAt(0.11, 0.08, Qt::RightButton);
    EXPECT_EQ(Shown(shown), std::vector<std::string>{kNumeroNonValido});
    EXPECT_EQ(Objects(), 1);
    EXPECT_NE(BoxElementFind(frame->m_pModule->oggetti, code), 0) << "the instance stays";
    EXPECT_TRUE(fatal.empty()) << fatal.last();
    ExpectSavedDocumentOpensAgain();
}

// Modifica > Sequenza of 1000 copies 1e306 apart: each step is a number, the last copy's place is
// not. The series is refused with its message before anything is stored.
TEST_F(StoredValues, ASeriesWhoseStepTimesItsCountGoesPastTheRangeIsRefused) {
    AddLine(0.02, 0.04, 0.04, 0.04);
    bool filled = false;
    QTimer dialogs;
    dialogs.setInterval(0);
    QObject::connect(&dialogs, &QTimer::timeout, [&] {
        auto* dialog = dynamic_cast<CSequenzaDlg*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) return;
        dialogtest::TypeInto(*dialog, 1553, "1000");
        dialogtest::TypeInto(*dialog, 1555, "1e306");
        dialogtest::ClickControl(*dialog, IDC_CAD_OK);
        filled = true;
    });
    dialogs.start();
    Choose(kMenuSequenza);
    dialogs.stop();
    ASSERT_TRUE(filled);
    ClickAt(0.03, 0.04);
    ClickAt(0.11, 0.08, Qt::RightButton);
    const size_t shown = messages.texts().size();
    for (const double x : {0.03, 0.05, 0.07})
        if (Running()) ClickAt(x, 0.06);
    EXPECT_EQ(Shown(shown), std::vector<std::string>{kSequenzaNo});
    EXPECT_FALSE(Running());
    EXPECT_EQ(Objects(), 1);
    EXPECT_TRUE(fatal.empty()) << fatal.last();
    ExpectSavedDocumentOpensAgain();
}

} // namespace

} // namespace stored_values_test
