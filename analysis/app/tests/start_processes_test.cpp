// PXR processes started side by side, as a file manager starts two documents opened at once, and
// started while another process reads the program's own data files: every one of them starts, and
// with the units of the installation's units file. One started while another copy writes the units
// file waits for it, and says which units it uses when the writer does not finish in time.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <memory>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>
#include <vector>

#include "platform/core/file.h"

namespace start_processes_test {

namespace {

// A program folder of the test's own ("Prog", holding the start probe and the units file every
// new project loads) beside the CAD program's folder with its data file, so that the test can hold
// these files without touching the build's installation that other tests start from.
class PxrStartProcesses : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        for (const char* folder : {"Prog", "Torvelimax", "runtime", "config"})
            ASSERT_TRUE(QDir(root.path()).mkpath(QString::fromLatin1(folder)));
        QFile::setPermissions(root.filePath("runtime"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        ASSERT_TRUE(QFile::copy(QStringLiteral(PXR_START_PROBE), Program()));
        ASSERT_TRUE(QFile::copy(QStringLiteral(PXR_AUTO_UNITS_FILE), UnitsFile()));
        QFile cadData(CadDataFile());
        ASSERT_TRUE(cadData.open(QIODevice::WriteOnly));
        cadData.write(root.filePath("Torvelimax/").toUtf8());
    }

    QString Program() const { return root.filePath("Prog/pxr_start_probe"); }
    QString UnitsFile() const { return root.filePath("Prog/AutoLoad-PXR.UdM"); }
    QString CadDataFile() const { return root.filePath("Torvelimax/GifData"); }

    std::unique_ptr<QProcess> Start() const {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("XDG_RUNTIME_DIR", root.filePath("runtime"));
        environment.insert("XDG_CONFIG_HOME", root.filePath("config"));
        process->setProcessEnvironment(environment);
        process->start(Program(), {});
        return process;
    }

    // The whole output of a started probe once it ended, with its exit code.
    static QString Output(QProcess& process) {
        if (!process.waitForFinished(120000)) {
            process.kill();
            process.waitForFinished(30000);
            return QStringLiteral("<still running>");
        }
        return QString::fromUtf8(process.readAllStandardOutput()) +
               QStringLiteral("exit %1").arg(process.exitStatus() == QProcess::NormalExit ? process.exitCode()
                                                                                          : -1);
    }

    QTemporaryDir root;
};

// What a PXR that started whole with the installation's units says, and nothing more.
const QString kStarted = QStringLiteral("units cm\nexit 0");

TEST_F(PxrStartProcesses, ProgramsStartedSideBySideAllStartWithTheirUnits) {
    for (int round = 0; round < 10; ++round) {
        std::vector<std::unique_ptr<QProcess>> started;
        for (int i = 0; i < 4; ++i)
            started.push_back(Start());
        for (auto& process : started)
            EXPECT_EQ(Output(*process), kStarted) << "round " << round;
    }
}

// Another process reading a data file holds it the way a starting PXR does: the file is shared
// with the other readers.
TEST_F(PxrStartProcesses, AProgramStartsWithItsUnitsWhileAnotherProcessReadsEachDataFile) {
    for (const QString& held : {CadDataFile(), UnitsFile()}) {
        platform::OpenError error = platform::OpenError::None;
        const platform::FileHandle reader =
            platform::OpenFile(QFile::encodeName(held).toStdString(), platform::OpenMode::Read,
                               platform::FileLock::Shared, error);
        ASSERT_NE(reader, platform::kInvalidFile) << held.toStdString();
        auto process = Start();
        EXPECT_EQ(Output(*process), kStarted) << QFileInfo(held).fileName().toStdString();
        platform::CloseFile(reader);
    }
}

// Another copy saving the units file holds it alone while it writes (Salva Unità). A PXR started
// meanwhile waits for the writer: when the writer finishes, the project gets the file's units
// without a word; when it goes on holding the file, the start says that the file was not read and
// which units the project uses.
TEST_F(PxrStartProcesses, AProgramStartedWhileTheUnitsFileIsWrittenWaitsForTheWriter) {
    const std::string units = QFile::encodeName(UnitsFile()).toStdString();
    struct Case {
        const char* name;
        bool writerFinishes; // once the starting program has tried to open the file
        QString output;
    };
    const Case cases[] = {
        {"writer finishes", true, kStarted},
        {"writer goes on", false,
         QString::fromUtf8("box [Attenzione|ATTENZIONE! Il file delle unità di misura \"") + UnitsFile() +
             QString::fromUtf8("\" è in uso da un altro processo e non è stato letto.\nIl progetto usa le "
                               "unità di misura attuali: lunghezze m, forze N, temperature °C, masse kg, "
                               "tempi s, angoli rad.]\nunits m\nexit 0")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::OpenError error = platform::OpenError::None;
        platform::FileHandle writer =
            platform::OpenFile(units, platform::OpenMode::ReadWrite, platform::FileLock::Exclusive, error);
        ASSERT_NE(writer, platform::kInvalidFile);
        // The writer lets go once the starting program has opened the file, and so met the lock.
        const int opens = ::inotify_init1(IN_CLOEXEC);
        ASSERT_GE(opens, 0);
        ASSERT_GE(::inotify_add_watch(opens, units.c_str(), IN_OPEN), 0);
        auto process = Start();
        if (c.writerFinishes) {
            pollfd watch{opens, POLLIN, 0};
            ASSERT_EQ(::poll(&watch, 1, 120000), 1) << "the program opens the units file";
            platform::CloseFile(writer);
            writer = platform::kInvalidFile;
        }
        EXPECT_EQ(Output(*process), c.output);
        platform::CloseFile(writer);
        ::close(opens);
    }
}

} // namespace

} // namespace start_processes_test
