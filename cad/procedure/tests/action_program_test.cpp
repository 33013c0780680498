// The run-program block with the program's host: real scripts written into a temporary document
// folder and started without a shell, the consent asked once per document and command, drawing
// runs that start nothing until the user allowed the command after the repaint, waits that Esc
// ends, and the consent dialog itself.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QPushButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "cad/procedure/action_program_host.h"
#include "cad/procedure/program_confirm.h"
#include "cad/engine/procedure/tree/action_blocks.h"
#include "cad/engine/procedure/tree/action_host.h"
#include "cad/engine/procedure/tree/tests/tree_fixture.h"
#include "cad/services/message_peek.h"
#include "cad/services/string_table.h"
#include "platform/ui/resource_strings.h"

namespace action_program_test {

namespace {

using treetest::ProcedureTree;

// Esc is pressed once the peek has been asked this many times (-1: never).
int g_escapeAfter = -1;

// Counts down on each call: with g_escapeAfter at 3, three calls return 0 and the fourth returns
// 1. The counter is then -1, so Esc is reported once and later calls return 0 again.
int32_t EscapePeek(void*, uintptr_t, uint32_t, uint32_t, uint32_t) {
    if (g_escapeAfter < 0) return 0;
    return g_escapeAfter-- == 0 ? 1 : 0;
}

// Runs execute blocks against a temporary folder that plays the document's folder. The installed
// shell answers questions from allow, records each request in asked and counts redraws, so a test
// can tell a question from a start, which shows only in the files a script leaves behind.
class RunProgram : public ProcedureTree {
  protected:
    void SetUp() override {
        ProcedureTree::SetUp();
        ASSERT_TRUE(folder.isValid());
        // Kept answers live outside the fixture, so they are cleared before and after each test;
        // otherwise an earlier answer could suppress a question that a test counts.
        ForgetConsents();
        InstallProcedureActions(ProcedureActionShell{
            [this] { return folder.filePath(QStringLiteral("progetto.grc")); }, [this] { ++redraws; }, nullptr,
            [this](const ActionRequest& request) {
                asked.push_back(request);
                return allow;
            }});
        previousPeek = SetCADPeekMessageHook(EscapePeek);
        g_escapeAfter = -1;
        // The script writes each argument on a line of its own into args.txt of its working folder.
        WriteScript("eco.sh", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > args.txt\n");
    }
    void TearDown() override {
        SetCADPeekMessageHook(previousPeek);
        ForgetConsents();
        ProcedureTree::TearDown();
    }

    void WriteScript(const QString& name, const QByteArray& text) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        file.close();
        // QFile creates the script without execute permission, so the owner's is added for the
        // script to be started directly.
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    CCADPExecute* Block(const std::string& name, const std::string& commandLine, int32_t flags) {
        // The tree is emptied first, so a run meets only the block made here, even when a test
        // calls this several times.
        root->ResetToEmpty();
        auto* block = Make<CCADPExecute>(*root, kNodoExecute);
        block->fileName = name;
        block->commandLine = commandLine;
        block->runFlags = flags;
        return block;
    }
    // Tells a script that ran without arguments, which leaves an empty file and gives an empty
    // list, from one that never ran, which gives the marker text.
    QStringList Arguments() {
        QFile file(folder.filePath(QStringLiteral("args.txt")));
        if (!file.open(QIODevice::ReadOnly)) return {QStringLiteral("<not started>")};
        QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        // Every argument ends in a newline, so the split leaves an empty last piece: "a\nb\n"
        // gives a, b and an empty string, which is dropped.
        lines.removeLast();
        return lines;
    }
    void Forget(const QString& name) { QFile::remove(folder.filePath(name)); }

    QTemporaryDir folder;
    std::vector<ActionRequest> asked;
    bool allow = true;
    int redraws = 0;
    CADPeekMessageHook previousPeek = nullptr;
};

// Double quotes group words and a tripled quote inside them stands for a literal one, while single
// quotes, semicolons, backticks and $() pass through as ordinary characters. Had a shell expanded
// the third argument, the file preso would exist.
TEST_F(RunProgram, ArgumentsArriveAsTypedWithoutAShell) {
    Block("eco.sh", R"cmd("a b" x;y "$(touch preso)" 'q' "dice """ciao"""" `id`)cmd", kExecuteAttendi);
    ASSERT_EQ(Run(kRunInputDati), 0);
    EXPECT_EQ(Arguments(), (QStringList{QStringLiteral("a b"), QStringLiteral("x;y"), QStringLiteral("$(touch preso)"),
                                        QStringLiteral("'q'"), QStringLiteral("dice \"ciao\""),
                                        QStringLiteral("`id`")}));
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("preso"))));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].kind, ActionKind::kStartProgram);
    EXPECT_EQ(asked[0].target, folder.filePath(QStringLiteral("eco.sh")).toStdString());
    EXPECT_EQ(asked[0].document, folder.filePath(QStringLiteral("progetto.grc")).toStdString());
}

// The second run with "uno" raises no question, and neither does the second run with "due", so a
// refusal is remembered just as a permission is. Clearing the answers makes the same command ask
// again, which brings the count to three.
TEST_F(RunProgram, AsksOncePerDocumentAndExactCommand) {
    CCADPExecute* block = Block("eco.sh", "uno", kExecuteAttendi);
    ASSERT_EQ(Run(kRunInputDati), 0);
    ASSERT_EQ(Run(kRunInputDati), 0);
    EXPECT_EQ(asked.size(), 1u);
    // Another command line is another command; refused, it starts nothing.
    allow = false;
    // The output of the allowed run has to go, or the refused run would seem to have started the
    // script.
    Forget(QStringLiteral("args.txt"));
    block->commandLine = "due";
    EXPECT_EQ(Run(kRunInputDati), kRunAnnullato);
    EXPECT_EQ(Run(kRunInputDati), kRunAnnullato);
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(Arguments(), QStringList{QStringLiteral("<not started>")});
    // The kept answers belong to the document.
    ForgetConsents();
    allow = true;
    ASSERT_EQ(Run(kRunInputDati), 0);
    EXPECT_EQ(asked.size(), 3u);
    EXPECT_EQ(Arguments(), QStringList{QStringLiteral("due")});
}

TEST_F(RunProgram, ADrawingRunStartsNothingAndTheQuestionComesAfterTheRepaint) {
    Block("eco.sh", "disegno", kExecuteAttendi | kExecuteAncheDisegno);
    ASSERT_EQ(Run(kRunDisegna), 0);
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(Arguments(), QStringList{QStringLiteral("<not started>")});
    // The drawing run succeeds but leaves its command waiting; the question itself needs the event
    // loop, which has not run yet.
    ASSERT_EQ(PendingConsents().size(), 1u);
    // A second repaint before the question does not ask twice.
    ASSERT_EQ(Run(kRunDisegna), 0);
    // QTRY_COMPARE processes events while it waits, which lets the delayed question and the redraw
    // request after it take place.
    QTRY_COMPARE(redraws, 1);
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_TRUE(PendingConsents().empty());
    // Allowed, the redraw starts it.
    ASSERT_EQ(Run(kRunDisegna), 0);
    EXPECT_EQ(Arguments(), QStringList{QStringLiteral("disegno")});
    // Without "act while drawing" a drawing run does nothing at all.
    ForgetConsents();
    Forget(QStringLiteral("args.txt"));
    Block("eco.sh", "disegno", kExecuteAttendi);
    ASSERT_EQ(Run(kRunDisegna), 0);
    EXPECT_TRUE(PendingConsents().empty());
    EXPECT_EQ(Arguments(), QStringList{QStringLiteral("<not started>")});
}

// Covers a missing file, a directory and a device. The empty asked list shows that the target is
// checked before the user is questioned.
TEST_F(RunProgram, OnlyRegularFilesThatExistStart) {
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("cartella")));
    for (const char* name : {"manca.sh", "cartella", "/dev/null"}) {
        SCOPED_TRACE(name);
        Block(name, "", 0);
        EXPECT_EQ(Run(kRunInputDati), kRunErroreExecute);
    }
    EXPECT_TRUE(asked.empty());
}

TEST_F(RunProgram, EscEndsAWaitAndTheProgramGoesOn) {
    WriteScript("lento.sh", "#!/bin/sh\nsleep 1\necho fatto > fine.txt\n");
    Block("lento.sh", "", kExecuteAttendi);
    // The wait must have begun when Esc arrives, so the first three peeks report nothing.
    g_escapeAfter = 3;
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(Run(kRunInputDati), kRunAnnullato);
    // The script sleeps for a full second, so returning within 900 ms shows that Esc ended the
    // wait and not the end of the script.
    EXPECT_LT(clock.elapsed(), 900);
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("fine.txt"))));
    // The file still appears later, so the program was not stopped along with the wait. Waiting
    // for it also keeps the temporary folder in place until the script has written.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(folder.filePath(QStringLiteral("fine.txt"))), 5000);
}

TEST(ProgramConfirm, NamesDocumentProgramAndArgumentsAndRefusesByDefault) {
    // The dialog loads its texts while it is constructed, so the string source is set first.
    platform::SetResourceStrings(&cad::FindString);
    // The "%2" in the arguments would be replaced by the program's path if the text were filled in
    // by successive arg calls.
    const ActionRequest request{ActionKind::kStartProgram, "/casa/progetto.grc", "/casa/eco.sh", "\"a b\" %2"};
    CProgramConfirmDlg dialog(request);
    EXPECT_TRUE(dialog.text().contains(QStringLiteral("/casa/progetto.grc")));
    EXPECT_TRUE(dialog.text().contains(QStringLiteral("/casa/eco.sh")));
    EXPECT_TRUE(dialog.text().contains(QStringLiteral("\"a b\" %2")));
    EXPECT_EQ(static_cast<QAbstractButton*>(dialog.defaultButton()), dialog.RefuseButton());
    // Ask blocks in its own event loop, so the key press is queued beforehand and delivered once
    // that loop runs. The click on the allow button below works the same way.
    QTimer::singleShot(0, &dialog, [&dialog] { QTest::keyClick(&dialog, Qt::Key_Escape); });
    EXPECT_FALSE(dialog.Ask());
    QTimer::singleShot(0, &dialog, [&dialog] { dialog.AllowButton()->click(); });
    EXPECT_TRUE(dialog.Ask());
}

} // namespace

} // namespace action_program_test
