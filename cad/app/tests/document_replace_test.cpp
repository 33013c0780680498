// The open document replaced while module windows show it: every way a user brings in another
// document (File > Nuovo, Ctrl+N with and without a document template, File > Apri, a recent
// file, a file a second start hands over), with a drawing or a procedure window open, an unchanged
// document and each answer to the save question. The program stays, asks at most once and shows
// the chosen document, or keeps the open one when the user cancels.
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "cad/app/tests/app_test_support.h"
#include "cad/app/tests/program_process.h"
#include "cad/engine/database/module_lists.h"
#include "cad/engine/database/module_record.h"
#include "cad/shell/file_dialog.h"
#include "platform/core/message_box.h"

namespace document_replace_test {

namespace {

using apptest::Program;
using apptest::RunningApp;

enum class Way { MenuNew, CtrlNWithTemplate, CtrlNTemplateCancelled, MenuOpen, RecentFile, HandedOver };
enum class State { Unchanged, AnswerYes, AnswerNo, AnswerCancel };

const char* Name(Way way) {
    switch (way) {
    case Way::MenuNew:
        return "File > Nuovo";
    case Way::CtrlNWithTemplate:
        return "Ctrl+N, template chosen";
    case Way::CtrlNTemplateCancelled:
        return "Ctrl+N, template prompt cancelled";
    case Way::MenuOpen:
        return "File > Apri";
    case Way::RecentFile:
        return "recent file";
    case Way::HandedOver:
        return "second start";
    }
    return "";
}

const char* Name(State state) {
    switch (state) {
    case State::Unchanged:
        return "unchanged";
    case State::AnswerYes:
        return "changed, Sì";
    case State::AnswerNo:
        return "changed, No";
    case State::AnswerCancel:
        return "changed, Annulla";
    }
    return "";
}

// The boxes the program shows, each answered with the button the case gives.
std::vector<std::string> g_questions;
int32_t g_answer = platform::kMessageOk;
int32_t AnswerBox(const platform::MessageBoxRequest& request) {
    g_questions.emplace_back(request.text);
    return g_answer;
}

// The file prompts: the template prompts get the template (or are cancelled), any other prompt the
// file to open.
const QString kTemplateTitle = QStringLiteral("Carica Modello di Documento");
QStringList g_prompts;
QString g_templateAnswer;
QString g_openAnswer;
bool AnswerPrompt(const FileDialogRequest& request, FileDialogAnswer& answer) {
    g_prompts.push_back(request.title);
    answer.path =
        request.title.endsWith(QStringLiteral("Modello di Documento")) ? g_templateAnswer : g_openAnswer;
    return !answer.path.isEmpty();
}

int32_t ModuleCount(RecordDocumento* engine) {
    int32_t all = 0;
    for (int32_t kind : {kModuloDisegno, kModuloBlocco, kModuloProcesso, kModuloProcedura}) {
        int32_t count = 0;
        if (engine) GetNumModuli(*engine, count, kind);
        all += count;
    }
    return all;
}

class ReplaceDocument : public ::testing::Test {
  protected:
    ReplaceDocument() {
        previousBox_ = platform::SetMessageBoxHandler(&AnswerBox);
        previousPrompt_ = SetFileDialogRunner(&AnswerPrompt);
    }
    ~ReplaceDocument() override {
        SetFileDialogRunner(previousPrompt_);
        platform::SetMessageBoxHandler(previousBox_);
    }

  private:
    platform::MessageBoxHandler previousBox_ = nullptr;
    FileDialogRunner previousPrompt_ = nullptr;
};

TEST_F(ReplaceDocument, WithAModuleWindowOpenEveryWayKeepsTheProgramAndShowsTheChosenDocument) {
    const Way ways[] = {Way::MenuNew,  Way::CtrlNWithTemplate, Way::CtrlNTemplateCancelled,
                        Way::MenuOpen, Way::RecentFile,        Way::HandedOver};
    const State states[] = {State::Unchanged, State::AnswerYes, State::AnswerNo, State::AnswerCancel};
    for (int32_t kind : {kModuloDisegno, kModuloProcedura}) {
        for (Way way : ways) {
            for (State state : states) {
                SCOPED_TRACE(std::string(kind == kModuloDisegno ? "drawing window, " : "procedure window, ") +
                             Name(way) + ", " + Name(state));
                RunningApp run;
                ASSERT_TRUE(run.started());
                const QString folder = QString::fromStdString(run.folder());
                const QString a = folder + "/a.grc";
                const QString b = folder + "/b.grc";
                const QString model = folder + "/Modello.gmd";
                {
                    docfiletest::Document other;
                    other.Add(kModuloDisegno, u"Altro");
                    ASSERT_TRUE(docfiletest::WriteDocumentAt(b.toStdString(), other));
                }
                // A document the program saved itself, with its module window open; b.grc is
                // the first recent file.
                ASSERT_NE(run.OpenModule(QStringLiteral("Disegno"), kind), nullptr);
                ASSERT_TRUE(run.app().m_pCurrentDoc->DoSave(a));
                g_templateAnswer = model;
                run.app().m_pCurrentDoc->OnSaveDocTemplate();
                ASSERT_TRUE(QFile::exists(model));
                run.app().AddToRecentFileList(b);
                if (state != State::Unchanged) {
                    // A new module, as the module dialog adds one: the document has changed.
                    ASSERT_NE(run.OpenModule(QStringLiteral("Secondo"), kind), nullptr);
                    run.frame().SendMessage(WM_CAD_NOTIFY, 29, 0);
                }
                ASSERT_EQ(run.app().m_pCurrentDoc->IsModified() != FALSE, state != State::Unchanged);
                const QByteArray saved = apptest::FileBytes(a);
                const size_t windows = run.frame().GetModuleFrames().size();
                ASSERT_TRUE(QTest::qWaitForWindowExposed(&run.frame()));

                g_questions.clear();
                g_prompts.clear();
                g_answer = state == State::AnswerYes  ? platform::kMessageYes
                           : state == State::AnswerNo ? platform::kMessageNo
                                                      : platform::kMessageCancel;
                g_templateAnswer = way == Way::CtrlNWithTemplate ? model : QString();
                g_openAnswer = b;
                switch (way) {
                case Way::MenuNew:
                    apptest::OpenMenuItem(run.frame().GetMenu(), ID_FILE_NEW)->trigger();
                    break;
                case Way::CtrlNWithTemplate:
                case Way::CtrlNTemplateCancelled:
                    QTest::keyPress(&run.frame(), Qt::Key_Control, Qt::ControlModifier);
                    QTest::keyClick(&run.frame(), Qt::Key_N, Qt::ControlModifier);
                    QTest::keyRelease(&run.frame(), Qt::Key_Control, Qt::NoModifier);
                    break;
                case Way::MenuOpen:
                    apptest::OpenMenuItem(run.frame().GetMenu(), ID_FILE_OPEN)->trigger();
                    break;
                case Way::RecentFile: {
                    QAction* recent = apptest::OpenMenuItem(run.frame().GetMenu(), ID_FILE_MRU_FILE1);
                    ASSERT_NE(recent, nullptr);
                    recent->trigger();
                    break;
                }
                case Way::HandedOver: {
                    Program second(folder, {b});
                    ASSERT_TRUE(second.Ends(20000));
                    EXPECT_TRUE(second.EndedCleanly());
                    // The running copy asks its question, or opens the file straight away.
                    EXPECT_TRUE(QTest::qWaitFor(
                        [&] {
                            return !g_questions.empty() ||
                                   (run.app().m_pCurrentDoc && run.app().m_pCurrentDoc->GetPathName() == b);
                        },
                        10000));
                    break;
                }
                }
                // Whatever the program would still do on its own comes now.
                QTest::qWait(300);
                run.Idle();

                EXPECT_TRUE(run.frame().isVisible()) << "the main window closed: the program ended";
                const std::vector<std::string> asked =
                    state == State::Unchanged ? std::vector<std::string>{}
                                              : std::vector<std::string>{"Salvare le modifiche a a.grc?"};
                EXPECT_EQ(g_questions, asked);
                const bool template_ = way == Way::CtrlNWithTemplate || way == Way::CtrlNTemplateCancelled;
                const bool replaced = state != State::AnswerCancel;
                EXPECT_EQ(g_prompts.contains(kTemplateTitle), template_ && replaced);
                // Sì saves the open document first; every other answer leaves its file alone.
                EXPECT_EQ(apptest::FileBytes(a) != saved, state == State::AnswerYes);

                CCADDoc* document = run.app().m_pCurrentDoc;
                ASSERT_NE(document, nullptr);
                if (!replaced) {
                    EXPECT_EQ(document->GetPathName(), a);
                    EXPECT_TRUE(document->IsModified());
                    EXPECT_EQ(run.frame().GetModuleFrames().size(), windows);
                    continue;
                }
                const bool opensB = way == Way::MenuOpen || way == Way::RecentFile || way == Way::HandedOver;
                EXPECT_EQ(document->GetPathName(), opensB ? b : QString());
                EXPECT_TRUE(run.frame().windowTitle().startsWith("Torvelimax - " + document->GetTitle()))
                    << run.frame().windowTitle().toStdString();
                if (opensB) {
                    EXPECT_EQ(document->GetTitle(), QStringLiteral("b.grc"));
                }
                // The template brings its module back; a new document or b.grc has what it has.
                EXPECT_EQ(ModuleCount(run.app().EngineDocument()),
                          way == Way::CtrlNWithTemplate || opensB ? 1 : 0);
            }
        }
    }
}

} // namespace

} // namespace document_replace_test
