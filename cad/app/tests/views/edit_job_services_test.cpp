// The services a running command asks of its view: the text dialogs, the module picker and the
// module of the last import, answered through a real view and its edit job.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRect>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "cad/app/module_dialogs.h"
#include "cad/engine/commands/input_record.h"
#include "cad/engine/commands/job_event.h"
#include "cad/shell/cad_resources.h"
#include "cad/shell/dialog_templates.h"
#include "cad/shell/shell_host.h"
#include "cad/shell/undo_files.h"
#include "cad/views/select_object_dialog.h"
#include "cad/views/tests/view_fixture.h"
#include "cad/views/text_input_dialogs.h"

namespace edit_job_services_test {

namespace {

// What the view handed back to the command in one event. The text is an own copy, so it can be
// read after the call that delivered it has returned, and it stays empty for an event that carries
// none.
struct Answer {
    int32_t event, param, sub;
    std::u16string text;
};
std::vector<Answer> g_answers;
// The request travels through these globals because Asking has no access to the fixture: Ask
// writes them, and Asking reads them when the job starts.
int32_t g_request = 0, g_numeric = 0;

// An insertion that asks for one service on its start and finishes with the answer.
void Asking(RecordDocumento&, RecordModulo&, RecordInput& input, EventoJob& e) {
    // The start event puts the request into the input record and answers "go on", which keeps the
    // command alive until the view comes back with the result as a further event.
    if (e.event == kJobEventStart) {
        input.inputKind = g_request;
        input.numericInput = g_numeric;
        e.event = kJobAnswerGoOn;
        return;
    }
    // Whatever follows the start counts as the answer, the end event of a cancelled dialog
    // included, so the tests can tell the two apart by its event code.
    Answer a{e.event, e.param, e.subCommand, {}};
    // The typed text comes as a pointer with a length, so it is copied by length and a null
    // pointer leaves the text empty.
    if (e.event == kJobEventText && input.typedText)
        a.text.assign(input.typedText, input.typedText + input.typedTextLength);
    g_answers.push_back(a);
    // The command finishes after one answer. Each request therefore adds one entry to the list,
    // and no job is left waiting in the view.
    input.inputKind = kInputFinish;
    e.event = kJobAnswerFinished;
}

// Arms a callback for a modal dialog that is about to open. It must be called before the call that
// shows the dialog, because that call does not return until the dialog closes; the zero timer
// fires inside the dialog's own event loop.
template <class D> void OnModal(std::function<void(D&)> act) {
    QTimer::singleShot(0, [act] {
        // The cast gives null both when no modal window is open and when the open one is of
        // another class.
        auto* dialog = dynamic_cast<D*>(QApplication::activeModalWidget());
        if (!dialog) {
            ADD_FAILURE() << "the expected dialog did not show";
            // A dialog of the wrong class is closed here, as otherwise its modal loop would go on
            // waiting and the test would hang instead of failing.
            if (QWidget* other = QApplication::activeModalWidget()) other->close();
            return;
        }
        act(*dialog);
    });
}

// The program as the views meet it, with the application's module picker.
class PickerHost : public ShellHost {
  public:
    CDocument* CurrentDocument() const override { return nullptr; }
    RecordDocumento* EngineDocument() const override { return nullptr; }
    CCADUndo& UndoStore() override { return undo_; }
    QRect& ProgramPageMargins() override { return margins_; }
    void OnFilePrintSetup() override {}
    void OnFilePageSetup() override {}
    int PumpWaitingMessages() override { return 1; }
    void AppendOutputText(const QByteArray&) override {}
    // Runs the application's real picker on behalf of the view. The two results are written only
    // after OK; on cancel the caller's variables keep their values and false tells it that nothing
    // was chosen.
    bool PickModule(int32_t targetKind, QWidget* parent, int32_t& kind, int32_t& code) override {
        CSelectModuloDlg dialog(targetKind, parent);
        if (dialog.DoModal() != IDOK) return false;
        kind = dialog.m_nKind;
        code = dialog.m_nCode;
        return true;
    }

  private:
    CCADUndo undo_;
    QRect margins_;
};

class EditJobServices : public viewtest::ViewTest {
  protected:
    // The string resources and dialog templates are registered before a test opens its first
    // dialog. The answers are global and outlive a test, so they are cleared here for the counts
    // to start from zero.
    void SetUp() override {
        ViewTest::SetUp();
        InstallCADResourceStrings();
        RegisterCadDialogTemplates();
        JobRoutines().insert = Asking;
        g_answers.clear();
        previousHost_ = SetShellHost(&host_);
    }
    // The host is a member of the fixture, so the previous one is put back before the fixture goes
    // away; otherwise the shell would keep a pointer to a destroyed object.
    void TearDown() override {
        SetShellHost(previousHost_);
        ViewTest::TearDown();
    }
    PickerHost host_;
    ShellHost* previousHost_ = nullptr;
    // The globals are set before the job starts, since Asking reads them during its start event. A
    // modal dialog runs inside this call, so the answer is already in the list when it returns.
    void Ask(int32_t kind, int32_t numeric = 0) {
        g_request = kind;
        g_numeric = numeric;
        view->StartEditJob(206100, 206111, 0, 1);
    }
};

TEST_F(EditJobServices, TheTextDialogsHandTheTextOnOrEndTheCommand) {
    OnModal<CInsertStringDlg>([](CInsertStringDlg& d) {
        static_cast<QLineEdit*>(d.GetDlgItem(kEditScritta))->setText(QStringLiteral("Pianta"));
        // Sends the command that the OK button would send, so the dialog closes through its normal
        // handling and passes on the text.
        d.Wnd()->SendMessage(WM_COMMAND, IDOK, 0);
    });
    // The numeric input selects the dialog: the one-line flag brings up the single-line editor,
    // and the default of 0 further down brings up the multi-line one.
    Ask(kInputTextDialog, kNumericInputOneLine);
    ASSERT_EQ(g_answers.size(), 1u);
    EXPECT_EQ(g_answers[0].event, kJobEventText);
    EXPECT_EQ(g_answers[0].text, u"Pianta");

    OnModal<CInsertTestoDlg>([](CInsertTestoDlg& d) {
        static_cast<QPlainTextEdit*>(d.GetDlgItem(kEditTesto))->setPlainText(QStringLiteral("a\nb"));
        d.Wnd()->SendMessage(WM_COMMAND, IDOK, 0);
    });
    Ask(kInputTextDialog);
    ASSERT_EQ(g_answers.size(), 2u);
    EXPECT_EQ(g_answers[1].text, u"a\nb");

    OnModal<CInsertStringDlg>([](CInsertStringDlg& d) { d.Wnd()->SendMessage(WM_COMMAND, IDCANCEL, 0); });
    Ask(kInputTextDialog, kNumericInputOneLine);
    ASSERT_EQ(g_answers.size(), 3u);
    // Cancelling sends the end event instead of a text event with empty text, so a command can
    // tell a refusal from an empty entry.
    EXPECT_EQ(g_answers[2].event, kJobEventEnd);
    EXPECT_TRUE(view->jobs.IsEmpty());
}

TEST_F(EditJobServices, TheModulePickerCancelledEndsTheInsertion) {
    OnModal<CSelectModuloDlg>([](CSelectModuloDlg& d) { d.Wnd()->SendMessage(WM_COMMAND, IDCANCEL, 0); });
    // The request reaches PickModule of the installed host. Its false result on cancel comes back
    // to the command as the end event.
    Ask(kInputModule);
    ASSERT_EQ(g_answers.size(), 1u);
    EXPECT_EQ(g_answers[0].event, kJobEventEnd);
    EXPECT_TRUE(view->jobs.IsEmpty());
}

TEST_F(EditJobServices, TheModuleOfTheLastImportIsGivenWithoutAsking) {
    // The module is set on the view and comes back as the event's parameter and subcommand. No
    // dialog callback is armed, because none should open.
    view->importedModuleKind = 10201;
    view->importedModuleCode = 7;
    Ask(kInputRememberedModule);
    ASSERT_EQ(g_answers.size(), 1u);
    EXPECT_EQ(g_answers[0].event, kJobEventDialogAnswer);
    EXPECT_EQ(g_answers[0].param, 10201);
    EXPECT_EQ(g_answers[0].sub, 7);
}

TEST_F(EditJobServices, TheChooserOfAPickNamesTheTypesAndGivesTheChoice) {
    const int32_t types[] = {201100, 10201};
    // Starts at a value the chooser does not give in this test, so that an untouched variable
    // cannot pass for a choice or for a cancel.
    int32_t choice = -1;
    OnModal<CCADSelectObject>([](CCADSelectObject& d) {
        auto* list = static_cast<QListWidget*>(d.GetDlgItem(kListOggetti));
        ASSERT_EQ(list->count(), 2);
        EXPECT_EQ(list->currentRow(), 0);
        // The two kinds must have different names; the wording itself is left open.
        EXPECT_NE(list->item(0)->text(), list->item(1)->text());
        list->setCurrentRow(1);
        d.Wnd()->SendMessage(WM_COMMAND, IDOK, 0);
    });
    SelectObjectFromList(types, 2, choice);
    // The choice counts from 1, so list row 1 gives 2. That leaves 0 free to mean cancelled.
    EXPECT_EQ(choice, 2);
    OnModal<CCADSelectObject>([](CCADSelectObject& d) { d.Wnd()->SendMessage(WM_COMMAND, IDCANCEL, 0); });
    SelectObjectFromList(types, 2, choice);
    // The variable still held 2 from the first choice, so the 0 shows that a cancel overwrites it.
    EXPECT_EQ(choice, 0);
}

} // namespace

} // namespace edit_job_services_test
