#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

#include "cad/app/tests/app_test_support.h"

namespace {

using apptest::RunningApp;

// The built program, started with the test's private runtime folder and home.
class Program {
  public:
    Program(const QString& folder, const QStringList& arguments) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_RUNTIME_DIR", folder);
        environment.insert("HOME", folder);
        environment.insert("XDG_CONFIG_HOME", folder + "/config");
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        process_.setProcessEnvironment(environment);
        process_.setWorkingDirectory(folder);
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(TORVELIMAX_EXE, arguments);
    }
    ~Program() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }
    // Waits while letting this process's own events run (it may be the running copy).
    bool Ends(int timeoutMs) {
        return QTest::qWaitFor([&] { return process_.state() == QProcess::NotRunning; }, timeoutMs);
    }
    bool EndedCleanly() const {
        return process_.exitStatus() == QProcess::NormalExit && process_.exitCode() == 0;
    }
    bool Running() const { return process_.state() == QProcess::Running; }
    void Crash() {
        process_.kill();
        process_.waitForFinished(5000);
    }

  private:
    QProcess process_;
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
