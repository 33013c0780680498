// Inserisci > Testo Statico and the text editor of Proprietà on the running program: a text line
// longer than a text object keeps (its record holds the line's length in 16 bits) is refused
// where it is typed, and the characters a document holds beyond a line's record reach the editor,
// whose OK refuses them too rather than dropping them.
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextCursor>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "cad/app/cad_doc.h"
#include "cad/app/module_dialogs.h"
#include "cad/app/tests/app_test_support.h"
#include "cad/app/tests/drawing_window_support.h"
#include "cad/engine/database/box.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/object_access.h"
#include "cad/engine/database/object_types.h"
#include "cad/engine/database/style_table.h"
#include "cad/engine/database/tests/object_access_test_support.h"
#include "cad/engine/database/text_lines.h"
#include "cad/engine/database/ties.h"
#include "cad/views/cad_view.h"
#include "cad/views/property_dialog.h"
#include "cad/views/tests/modal_guard.h"
#include "cad/views/text_input_dialogs.h"
#include "testsupport/dialog_test_support.h"

namespace text_lines_test {

namespace {

using apptest::RunningApp;

constexpr UINT kCmdTestoStatico = 32912;
constexpr UINT kCmdProperties = 32887;
constexpr int kRows = 20;
constexpr int kPropertiesOk = 101;
const std::string kLineSaid = "ATTENZIONE! Una riga del testo accetta al massimo 16383 caratteri.";

// A line of n characters in several scripts.
QString Letters(int n) {
    return QStringLiteral("Àrea già Ωμέγα Жёлтый 東京駅 çñü ").repeated(n / 20 + 1).left(n);
}

class TextLines : public apptest::PiantaWindow {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(OpenPianta());
        code = frame->m_nModuleCode;
    }
    RecordModulo& module() { return *frame->m_pModule; }
    // The lines of the module's text object as its line records give them, and all the characters
    // it holds.
    std::vector<QString> Lines(QString* held = nullptr) {
        std::vector<QString> lines;
        for (int32_t pos = 1; pos <= module().oggetti.count; ++pos) {
            if (accesstest::Descriptor(module(), pos).tipo != kTipoTesto) continue;
            accesstest::Oggetto o(kTipoTesto);
            EspandiOggettoModulo(module(), pos, o.o);
            for (const RigaTesto& line : RigheTesto(o.o))
                lines.push_back(QString::fromUtf16(
                    reinterpret_cast<const char16_t*>(o.o.variabile + line.inizio), line.caratteri));
            int32_t bytes = 0;
            std::memcpy(&bytes, o.o.fissa + kOffTestoCaratteri, 4);
            if (held) *held = QString::fromUtf16(reinterpret_cast<const char16_t*>(o.o.variabile), bytes / 2);
        }
        return lines;
    }
    // File > Salva, File > Nuovo and the file opened again, "Pianta" in its window.
    void SaveCloseAndReopen() {
        const QString path = QDir(QString::fromStdString(run.folder())).filePath(QStringLiteral("Testi.grc"));
        ASSERT_TRUE(run.app().m_pCurrentDoc->DoSave(path));
        frame = nullptr;
        run.app().OnFileNew();
        ASSERT_NE(run.app().OpenDocumentFile(path), nullptr);
        ModuleChoice choice;
        choice.name = QStringLiteral("Pianta");
        choice.code = code;
        choice.kind = kModuloDisegno;
        frame = run.frame().OpenModuleFrame(choice);
        ASSERT_NE(frame, nullptr);
        view = frame->GetDrawingView();
        run.Idle();
    }
    // Testo Statico with text pasted into its dialog; answer handles the dialog after its first
    // OK. The text is placed at the point at.
    void InsertText(const QString& text, QPoint at, const std::function<void(CInsertTestoDlg&)>& answer) {
        bool shown = false;
        modalguard::WhenModal<CInsertTestoDlg>([&](CInsertTestoDlg& dialog) {
            shown = true;
            auto* edit = static_cast<QPlainTextEdit*>(dialog.GetDlgItem(kEditTesto));
            edit->setFocus();
            edit->insertPlainText(text);
            dialogtest::ClickControl(dialog, IDOK);
            answer(dialog);
        });
        // Its button on the drawing toolbar, which the view takes.
        view->OnCmdMsg(kCmdTestoStatico, nullptr);
        run.Idle();
        view->HideCursor();
        ASSERT_TRUE(shown) << "Inserisci testo did not show";
        // The insertion point, then a second point for the size.
        ClickOnView(at);
        ClickOnView(at + QPoint(40, 0));
        QTest::keyClick(view, Qt::Key_Escape);
        run.Idle();
    }

    dialogtest::MessageRecorder messages;
    int32_t code = 0;
};

// One line of 17,000 characters: "OK" says what a line keeps, with what it leaves out selected;
// the line broken there, the text is taken whole as two lines, drawn and saved so.
TEST_F(TextLines, InserisciTestoRefusesALineLongerThanATextKeeps) {
    const QString line = Letters(17000);
    QString selected;
    std::vector<std::string> said;
    InsertText(line, QPoint(100, 150), [&](CInsertTestoDlg& dialog) {
        said = messages.Texts();
        auto* edit = static_cast<QPlainTextEdit*>(dialog.GetDlgItem(kEditTesto));
        selected = edit->textCursor().selectedText();
        ASSERT_TRUE(dialog.isVisible());
        // Return where the selection begins breaks the line there.
        QTextCursor cursor = edit->textCursor();
        cursor.setPosition(cursor.selectionStart());
        edit->setTextCursor(cursor);
        QTest::keyClick(edit, Qt::Key_Return);
        dialogtest::ClickControl(dialog, IDOK);
    });
    EXPECT_EQ(said, std::vector<std::string>{kLineSaid});
    EXPECT_TRUE(selected == line.mid(kMaxCaratteriRigaTesto)) << selected.size();
    const std::vector<QString> lines{line.left(kMaxCaratteriRigaTesto), line.mid(kMaxCaratteriRigaTesto)};
    EXPECT_TRUE(Lines() == lines);
    SaveCloseAndReopen();
    if (HasFatalFailure()) return;
    EXPECT_TRUE(Lines() == lines);
    EXPECT_EQ(messages.Texts().size(), 1u);
}

// A document holding a line of 17,000 characters whose record counts 16,383 of them (as such a
// line was kept when it was typed): Proprietà's editor shows all 17,000 and its OK refuses the line
// rather than dropping the rest; Annulla leaves the text as it was.
TEST_F(TextLines, ProprietaShowsEveryCharacterOfALineLongerThanItsRecordAndDropsNone) {
    const QPoint at(100, 150);
    InsertText(QStringLiteral("breve"), at, [](CInsertTestoDlg&) {});
    ASSERT_EQ(Lines(), std::vector<QString>{QStringLiteral("breve")});
    // The text's blocks made as they were for a line typed that long.
    const QString line = Letters(17000);
    for (int32_t pos = 1; pos <= module().oggetti.count; ++pos) {
        if (accesstest::Descriptor(module(), pos).tipo != kTipoTesto) continue;
        accesstest::Oggetto o(kTipoTesto);
        EspandiOggettoModulo(module(), pos, o.o);
        accesstest::PutTextBlocks(o.o, reinterpret_cast<const char16_t*>(line.utf16()),
                                  static_cast<int32_t>(line.size()));
        ASSERT_TRUE(AccessMDOgg(*run.app().EngineDocument(), module(), o.o, pos, kAccessoSostituisci, 0, 0));
    }
    QString held;
    ASSERT_EQ(Lines(&held).size(), 1u);
    ASSERT_TRUE(held == line);

    QString edited;
    std::vector<std::string> said;
    bool stayed = false, shown = false;
    // Proprietà on the text, which stands above and right of its insertion point.
    ChooseOnView(kCmdProperties);
    ClickOnView(at + QPoint(10, -8));
    modalguard::WhenModal<CInputPropertyDlg>([&](CInputPropertyDlg& dialog) {
        shown = true;
        int row = -1;
        for (int i = 0; i < kRows && row < 0; ++i)
            if (QLineEdit* field = dialog.ValueField(i);
                field && field->isVisible() &&
                field->text() == QStringLiteral("Fare clic per la modifica del testo"))
                row = i;
        ASSERT_GE(row, 0) << "no text row";
        modalguard::WhenModal<CInsertTestoDlg>([&](CInsertTestoDlg& text) {
            edited = static_cast<QPlainTextEdit*>(text.GetDlgItem(kEditTesto))->toPlainText();
            dialogtest::ClickControl(text, IDOK);
            said = messages.Texts();
            stayed = text.isVisible();
            dialogtest::ClickControl(text, IDCANCEL);
        });
        QTest::mouseClick(dialog.ValueField(row), Qt::LeftButton);
        dialogtest::ClickControl(dialog, kPropertiesOk);
    });
    ClickOnView(QPoint(5, view->height() - 5), Qt::RightButton);
    QTest::keyClick(view, Qt::Key_Escape);
    run.Idle();
    ASSERT_TRUE(shown) << "Proprietà did not show";
    EXPECT_TRUE(edited == line) << edited.size();
    EXPECT_EQ(said, std::vector<std::string>{kLineSaid});
    EXPECT_TRUE(stayed);
    ASSERT_EQ(Lines(&held).size(), 1u);
    EXPECT_TRUE(held == line) << held.size();
}

} // namespace

} // namespace text_lines_test
