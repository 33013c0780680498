#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>

#include "cad/app/tests/app_test_support.h"
#include "cad/app/tests/program_process.h"

namespace single_instance_test {

namespace {

using apptest::Program;
using apptest::RunningApp;

// The running copy as a user has it (the session driver's serve mode): it prints its message
// boxes and what it opens, and answers a box with the button the test names.
class Served {
  public:
    Served(const QString& folder, const QStringList& arguments) {
        apptest::PrepareSession(process_, folder, folder);
        process_.start(CAD_APP_SESSION_EXE, QStringList{"serve"} + arguments);
    }
    ~Served() {
        if (process_.state() == QProcess::NotRunning) return;
        process_.kill();
        process_.waitForFinished(5000);
    }
    // Waits for a line that is step or starts with step and a space; its rest, or nullopt when
    // the line did not come (the program ended or the wait ran out).
    std::optional<QString> WaitFor(const QString& step, int timeoutMs = 30000) {
        std::optional<QString> found;
        (void)QTest::qWaitFor(
            [&] {
                found = Find(step);
                return found || process_.state() == QProcess::NotRunning;
            },
            timeoutMs);
        return found ? found : Find(step);
    }
    qsizetype Count(const QString& step) {
        Read();
        qsizetype count = 0;
        for (const QString& line : output_.split('\n'))
            count += line == step || line.startsWith(step + ' ');
        return count;
    }
    void Answer(const QByteArray& button) { process_.write(button + '\n'); }
    bool Running() const { return process_.state() == QProcess::Running; }
    QString Output() {
        Read();
        return output_;
    }

  private:
    void Read() { output_ += QString::fromUtf8(process_.readAllStandardOutput()); }
    std::optional<QString> Find(const QString& step) {
        Read();
        for (const QString& line : output_.split('\n')) {
            if (line == step) return QString();
            if (line.startsWith(step + ' ')) return line.mid(step.size() + 1);
        }
        return std::nullopt;
    }

    QProcess process_;
    QString output_;
};

// True once the running copy listens (its socket exists in the runtime folder).
bool Listening(const QString& folder) {
    return QTest::qWaitFor([&] { return QFile::exists(folder + "/" + kInstanceName); }, 15000);
}

TEST(SingleInstance, ASecondStartHandsItsWholeFilePathToTheRunningProgramAndEnds) {
    RunningApp run;
    ASSERT_TRUE(run.started());
    const QString folder = QString::fromStdString(run.folder());
    ASSERT_TRUE(QDir(folder).mkpath("cartella con spazi"));
    const QString relative = QString::fromUtf8("cartella con spazi/pianta è ü €.grc");
    {
        docfiletest::Document document;
        ASSERT_TRUE(docfiletest::WriteDocumentAt((folder + "/" + relative).toStdString(), document));
    }
    Program second(folder, {relative});
    ASSERT_TRUE(second.Ends(20000));
    EXPECT_TRUE(second.EndedCleanly());
    ASSERT_NE(run.app().m_pCurrentDoc, nullptr);
    EXPECT_EQ(run.app().m_pCurrentDoc->GetPathName(), folder + "/" + relative);
    EXPECT_TRUE(run.frame().windowTitle().endsWith(QString::fromUtf8("pianta è ü €.grc")));
}

TEST(SingleInstance, TwoRealStartsLeaveOneProgramAndACrashedOneDoesNotStopTheNext) {
    docfiletest::Sandbox sandbox;
    const QString folder = QString::fromStdString(sandbox.path());
    Program first(folder, {});
    ASSERT_TRUE(Listening(folder));
    Program second(folder, {"Plan-X.grc"});
    ASSERT_TRUE(second.Ends(20000));
    EXPECT_TRUE(second.EndedCleanly());
    EXPECT_TRUE(first.Running());

    // A crash leaves its lock and socket behind.
    first.Crash();
    ASSERT_TRUE(QFile::exists(folder + "/" + kInstanceName));
    Program next(folder, {});
    EXPECT_FALSE(next.Ends(1500)) << "the start after a crash ended at once";
    Program later(folder, {"altro.grc"});
    ASSERT_TRUE(later.Ends(20000));
    EXPECT_TRUE(later.EndedCleanly());
    EXPECT_TRUE(next.Running());
}

// A file started while the running copy has a document open, with or without a module window:
// the running copy comes to the front, asks about its changes once (the answer comes after the
// second start has ended, as when a user reads the question) and opens the file, and goes on
// running; the second start ends cleanly.
TEST(SingleInstance, AFileStartedWhileADocumentIsOpenIsOpenedByTheRunningCopyAfterOneQuestion) {
    struct Case {
        const char* name;
        bool changed;
        bool window;
        const char* answer;
    } cases[] = {{"unsaved changes", true, false, "no"},
                 {"no changes", false, false, nullptr},
                 {"module window, no changes", false, true, nullptr},
                 {"module window, unsaved changes, Sì", true, true, "yes"},
                 {"module window, unsaved changes, No", true, true, "no"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        docfiletest::Sandbox sandbox;
        const QString folder = QString::fromStdString(sandbox.path());
        const QString open = folder + "/Casa.grc";
        const QString next = folder + "/Altro progetto.grc";
        docfiletest::Document document;
        ASSERT_TRUE(docfiletest::WriteDocumentAt(open.toStdString(), document));
        ASSERT_TRUE(docfiletest::WriteDocumentAt(next.toStdString(), document));

        QStringList arguments{open};
        if (!c.changed) arguments << "unchanged";
        if (c.window) arguments << "window";
        Served running(folder, arguments);
        ASSERT_TRUE(running.WaitFor("READY")) << running.Output().toStdString();
        Program second(folder, {next});
        ASSERT_TRUE(second.Ends(20000));
        EXPECT_TRUE(second.EndedCleanly());
        if (c.changed) {
            const std::optional<QString> question = running.WaitFor("QUESTION");
            ASSERT_TRUE(question) << running.Output().toStdString();
            EXPECT_EQ(question->toStdString(), "Salvare le modifiche a Casa.grc?");
            running.Answer(c.answer);
        }
        // Opened, with the main window restored and active.
        EXPECT_EQ(running.WaitFor("DOCUMENT").value_or("none").toStdString(), (next + " 0 1").toStdString())
            << running.Output().toStdString();
        // Still running a while later: nothing closed the main window behind the open.
        QTest::qWait(500);
        EXPECT_TRUE(running.Running());
        EXPECT_EQ(running.Count("QUESTION"), c.changed ? 1 : 0) << running.Output().toStdString();
        // The document that went was closed normally: its temporary copy went with it.
        EXPECT_FALSE(QFile::exists(open + ".TMP"));
        EXPECT_TRUE(QFile::exists(next + ".TMP"));
    }
}

TEST(SingleInstance, OnlyTheWholeArgumentXStartsForTheAnalysisProgram) {
    struct Case {
        QStringList arguments;
        bool link;
    } cases[] = {
        {{}, false},
        {{"-X"}, true},
        {{"pianta.grc", "-X"}, true},
        {{"Plan-X.grc"}, false},
        {{"-x"}, false},
        {{"/home/a-X b/c.grc"}, false},
        {{"-XY"}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CCADApp::HasLinkSwitch(c.arguments), c.link) << c.arguments.join(' ').toStdString();
}

} // namespace

} // namespace single_instance_test
