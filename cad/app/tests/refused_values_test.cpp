// A value typed in a dialog of the running program and refused, whatever the reason (a decimal
// comma, a text that is no number, a value out of range, a zero): the box says why, the value
// stays in its field selected whole, and the value typed next replaces it and is taken. The
// dialogs check their values in different places (the data exchange, checks of their own on OK,
// the cells of the variables grid); each kind is here, under locales that write decimals with a
// comma and under C.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <clocale>
#include <functional>
#include <string>

#include "cad/app/module_frame.h"
#include "cad/app/tests/app_test_support.h"
#include "cad/engine/database/engine_values.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/tests/variable_entry.h"
#include "cad/engine/database/variable_values.h"
#include "cad/engine/database/variables.h"
#include "cad/engine/procedure/expression/var_value.h"
#include "cad/procedure/var_dialog_support.h"
#include "cad/procedure/var_input_dialog.h"
#include "cad/views/tests/modal_guard.h"
#include "platform/ui/dialog_cad.h"
#include "testsupport/decimal_comma_locale.h"
#include "testsupport/dialog_test_support.h"
#include "testsupport/modal_test_support.h"
#include "uilib/grid_edit.h"
#include "uilib/grid_wnd.h"

namespace refused_values_test {

namespace {

using apptest::RunningApp;
using modalguard::WhenModal;

constexpr const char* kLocales[] = {"it_IT.UTF-8", "de_DE.UTF-8", "C"};

class RefusedValues : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(run.started());
        frame = run.OpenModule("Pianta");
        ASSERT_NE(frame, nullptr);
        ASSERT_NE(frame->m_pModule, nullptr);
    }
    RecordModulo& module() { return *frame->m_pModule; }

    RunningApp run;
    CCADFrame* frame = nullptr;
    dialogtest::MessageRecorder messages;
};

template <class T> double Stored(RecordModulo& module, int32_t code, bool ofView) {
    T value{};
    if (ofView)
        LoadValueGRC(module, &value, code);
    else
        LoadValueMD(module, &value, code);
    return static_cast<double>(value);
}

// A dialog of a menu command: the value refused in a field with Return, the box it gives, and the
// value typed next confirmed with the dialog's OK.
struct DialogCase {
    const char* name;
    UINT command;
    int field;
    int ok;
    const char* refused;
    const char* message;
    const char* typed;
    std::function<double(RecordModulo&)> taken;
    double expected;
};

TEST_F(RefusedValues, ARefusedValueInADialogIsSelectedWholeAndReplacedByTheValueTypedNext) {
    const char* const kNotANumber = "ATTENZIONE! Numero non valido.";
    // A decimal comma is named as the reason, with the value it stands for.
    const char* const kNotANumberForTheComma15 =
        "ATTENZIONE! Numero non valido.\nIl separatore decimale è il punto: \"1.5\".";
    const char* const kNotANumberForTheComma225 =
        "ATTENZIONE! Numero non valido.\nIl separatore decimale è il punto: \"2.25\".";
    const char* const kSides = "Immettere un valore integer compreso tra 3 e 20.";
    auto sides = [](RecordModulo& m) { return Stored<int32_t>(m, 400, true); };
    auto gridStep = [](RecordModulo& m) { return Stored<double>(m, 201, true); };
    auto autoScale = [](RecordModulo& m) { return Stored<double>(m, 241, false); };
    const DialogCase cases[] = {
        // Inserisci > Poligono > Numero di lati: a whole number in a range, by the data exchange.
        {"sides, comma", 32842, 1104, IDC_CAD_OK, "1,5", kSides, "7", sides, 7},
        {"sides, out of range", 32842, 1104, IDC_CAD_OK, "2", kSides, "8", sides, 8},
        // Formato > Griglia: a length by the data exchange, a step of 0 by the dialog's own check.
        {"grid step, comma", 32881, 1099, IDOK, "1,5", kNotANumberForTheComma15, "1.5", gridStep, 1.5},
        {"grid step, unreadable", 32881, 1099, IDOK, "1.5x", kNotANumber, "2.5", gridStep, 2.5},
        {"grid step, zero", 32881, 1099, IDOK, "0", "Attenzione! Inserire un valore maggiore di 0.", "2.25",
         gridStep, 2.25},
        // Valori automatici: a plain number by the data exchange, a scale of 0 by the dialog.
        {"automatic scale, comma", 33040, 1424, IDC_CAD_OK, "2,25", kNotANumberForTheComma225, "2.25",
         autoScale, 2.25},
        {"automatic scale, zero", 33040, 1424, IDC_CAD_OK, "0",
         "ATTENZIONE! Inserire un valore diverso da 0.", "0.5", autoScale, 0.5},
    };
    for (const char* locale : kLocales) {
        SCOPED_TRACE(locale);
        testsupport::CaseLocale set(LC_ALL, locale);
        ASSERT_TRUE(set.set());
        for (const DialogCase& c : cases) {
            SCOPED_TRACE(c.name);
            bool answered = false;
            WhenModal<CDialog>([&](CDialog& dialog) {
                answered = true;
                // A refused field gets the focus back, which only an active window gives.
                dialog.activateWindow();
                ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
                auto* field = qobject_cast<QLineEdit*>(dialog.GetDlgItem(c.field));
                ASSERT_NE(field, nullptr);
                QTest::mouseClick(field, Qt::LeftButton);
                field->selectAll();
                QTest::keyClicks(field, QString::fromLatin1(c.refused));
                const size_t shown = messages.Texts().size();
                QTest::keyClick(field, Qt::Key_Return);
                ASSERT_EQ(messages.Texts().size(), shown + 1) << "refused";
                EXPECT_EQ(messages.Texts().back(), c.message);
                ASSERT_TRUE(dialog.isVisible()) << "the dialog stays open";
                EXPECT_TRUE(field->hasFocus());
                EXPECT_EQ(field->selectedText(), QString::fromLatin1(c.refused)) << "selected whole";
                QTest::keyClicks(field, QString::fromLatin1(c.typed));
                EXPECT_EQ(field->text(), QString::fromLatin1(c.typed)) << "the value typed next replaces it";
                dialogtest::ClickControl(dialog, c.ok);
                EXPECT_EQ(messages.Texts().size(), shown + 1) << messages.Texts().back();
            });
            frame->SendMessage(WM_COMMAND, MAKEWPARAM(c.command, 0), 0);
            run.Idle();
            ASSERT_TRUE(answered);
            EXPECT_EQ(c.taken(module()), c.expected);
        }
    }
}

// Formato > Stili punto, a size of 0 typed in a new style and left with Tab: the table refuses it,
// gives the field back the size it held, selected whole, and the size typed next replaces it.
TEST_F(RefusedValues, AValueAStyleTableRefusesIsSelectedWholeAndReplacedByTheValueTypedNext) {
    constexpr UINT kCmdPointStyles = 32778;
    constexpr int kNew = 1135;
    constexpr int kSize = 1126;
    bool answered = false;
    WhenModal<CDialog>([&](CDialog& dialog) {
        answered = true;
        // The refusal comes when the field loses the focus, which a window sends only while it is
        // the active one.
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        dialogtest::ClickControl(dialog, kNew);
        auto* field = qobject_cast<QLineEdit*>(dialog.GetDlgItem(kSize));
        ASSERT_NE(field, nullptr);
        const QString held = field->text();
        QTest::mouseClick(field, Qt::LeftButton);
        field->selectAll();
        QTest::keyClicks(field, "0");
        const size_t shown = messages.Texts().size();
        QTest::keyClick(field, Qt::Key_Tab);
        QCoreApplication::sendPostedEvents();
        ASSERT_EQ(messages.Texts().size(), shown + 1) << "refused";
        EXPECT_EQ(messages.Texts().back(), "Attenzione! Inserire un valore maggiore di 0.");
        EXPECT_TRUE(field->hasFocus());
        EXPECT_EQ(field->text(), held);
        EXPECT_EQ(field->selectedText(), held) << "selected whole";
        QTest::keyClicks(field, "2");
        EXPECT_EQ(field->text(), "2") << "the value typed next replaces it";
        QTest::keyClick(field, Qt::Key_Tab);
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(messages.Texts().size(), shown + 1) << messages.Texts().back();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    });
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(kCmdPointStyles, 0), 0);
    run.Idle();
    EXPECT_TRUE(answered);
}

// Shift+F6, the value cell of a real variable: "1,5" with Return is refused and stays in the cell
// selected whole; "1.5" typed next replaces it and is the variable's value after OK.
TEST_F(RefusedValues, ARefusedValueInTheVariablesGridIsSelectedWholeAndReplacedByTheValueTypedNext) {
    RecordDocumento& document = *run.app().EngineDocument();
    VoceVariabile entry = database_test::VariableEntry(kVariabileReale);
    double initial = 1.0;
    ElementoNomeVariabile element{0, 2};
    AccessEditVar(document, module(), entry, &initial, element, u"L", kAccessoAggiungi);
    RicostruisciValoriCorrenti(module());
    const int32_t code = entry.codice;
    struct Case {
        const char* refused;
        const char* typed;
        double value;
    };
    const Case cases[] = {{"1,5", "1.5", 1.5}, {"2,25", "2.25", 2.25}, {"3.5x", "3.5", 3.5}};
    for (const char* locale : kLocales) {
        SCOPED_TRACE(locale);
        testsupport::CaseLocale set(LC_ALL, locale);
        ASSERT_TRUE(set.set());
        for (const Case& c : cases) {
            SCOPED_TRACE(c.refused);
            const size_t shown = messages.Texts().size();
            bool answered = false;
            modaltest::WhenModal<CCADVarInputDlg>([&](CCADVarInputDlg& dialog) {
                answered = true;
                CLVGridWnd& grid = *dialog.Grid();
                grid.SetCurrentCell(0, 1);
                ASSERT_TRUE(grid.StartEdit());
                grid.m_editor->clear();
                QTest::keyClicks(grid.m_editor, QString::fromLatin1(c.refused));
                QTest::keyClick(grid.m_editor, Qt::Key_Return);
                ASSERT_EQ(messages.Texts().size(), shown + 1) << "refused";
                EXPECT_EQ(messages.Texts().back(), "ATTENZIONE! Numero non valido.");
                ASSERT_TRUE(grid.m_editing) << "the cell stays in editing";
                EXPECT_EQ(grid.m_editor->selectedText(), QString::fromLatin1(c.refused)) << "selected whole";
                QTest::keyClicks(grid.m_editor, QString::fromLatin1(c.typed));
                EXPECT_EQ(grid.m_editor->text(), QString::fromLatin1(c.typed));
                QTest::keyClick(grid.m_editor, Qt::Key_Return);
                dialogtest::ClickControl(dialog, IDOK);
            });
            frame->SendMessage(WM_COMMAND, MAKEWPARAM(kCmdModuleVariables, 0), 0);
            ASSERT_TRUE(answered);
            EXPECT_EQ(messages.Texts().size(), shown + 1) << messages.Texts().back();
            CCADVarValue variable;
            ASSERT_TRUE(LoadStoredVariable(module(), code, variable));
            double value = 0;
            std::memcpy(&value, variable.ElementAt(0, 0), sizeof value);
            EXPECT_EQ(value, c.value);
        }
    }
}

} // namespace

} // namespace refused_values_test
