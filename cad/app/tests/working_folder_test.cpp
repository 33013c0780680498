// The folders of a program started from a folder of the user's: the program keeps it as its
// current folder (a program that a procedure starts begins there too), still finds its own
// plug-ins beside its executable, and its "Salva con nome" starts in the user's documents folder,
// made when the account has none yet.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace working_folder_test {

namespace {

// The rest of the first output line that starts with step and a space; empty when none does.
QString Step(const QString& output, const QString& step) {
    for (const QString& line : output.split('\n'))
        if (line.startsWith(step + ' ')) return line.mid(step.size() + 1);
    return {};
}

TEST(WorkingFolder, AProgramStartedFromAFolderKeepsItAndFindsItsOwnFilesByPath) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString home = root.filePath("casa"), work = root.filePath("lavoro"),
                  runtime = root.filePath("sessione");
    for (const QString& folder : {home, work, runtime})
        ASSERT_TRUE(QDir().mkpath(folder));
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The account has no documents folder yet.
    ASSERT_FALSE(QDir(home + "/Documents").exists());

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", home);
    environment.insert("XDG_CONFIG_HOME", home + "/config");
    environment.insert("XDG_RUNTIME_DIR", runtime);
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(work);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(CAD_APP_SESSION_EXE, {"folders"});
    ASSERT_TRUE(program.waitForFinished(60000));
    const QString output = QString::fromUtf8(program.readAllStandardOutput());
    ASSERT_EQ(program.exitCode(), 0) << output.toStdString();

    const QString canonicalWork = QDir(work).canonicalPath();
    EXPECT_EQ(QDir(Step(output, "CWD")).canonicalPath(), canonicalWork) << output.toStdString();
    EXPECT_EQ(Step(output, "RUNDIR"), canonicalWork) << "a program a procedure starts begins there too";
    // Plug-ins lie beside the executable, not in the current folder.
    const QStringList plugins =
        QDir(QFileInfo(CAD_APP_SESSION_EXE).absolutePath()).entryList({"Torvelimax_*.so"}, QDir::Files);
    ASSERT_FALSE(plugins.isEmpty());
    EXPECT_EQ(Step(output, "PLUGINS").toInt(), plugins.size());
    const QString documents = home + "/Documents";
    EXPECT_EQ(QDir::cleanPath(Step(output, "SAVEAS")), documents);
    EXPECT_TRUE(QDir(documents).exists()) << "the documents folder is made for the prompt";
    EXPECT_TRUE(QDir(work).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty())
        << "nothing is written into the user's folder";
}

} // namespace

} // namespace working_folder_test
