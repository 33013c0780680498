// The link with the CAD program, with the real program started as a separate process: start and
// attach, drawings shown on request, detaches counted, and no hang when the peer is missing, hung
// or never ready.
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <set>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "analysis/app/cad_link.h"
#include "analysis/engine/store/exchange_folder.h"
#include "analysis/engine/store/project_record.h"
#include "analysis/services/engine_callbacks.h"
#include "platform/core/user_temp_folder.h"
#include "platform/ui/instance_guard.h"
#include "testsupport/fatal_recorder.h"
#include "testsupport/runtime_processes.h"

namespace cad_link_test {

namespace {

using pxr::app::CCADLink;

constexpr UINT kCadNotify = 0x8000 + 0x15; // the CAD program's WM_CAD_NOTIFY
constexpr WPARAM kNotifyModuleCode = 11;   // answered by the active module window

bool Runs(qint64 pid) {
    return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
}

bool Ends(qint64 pid, int timeoutMs) {
    return QTest::qWaitFor([&] { return !Runs(pid); }, timeoutMs);
}

// The drawing writer of these tests: a minimal drawing whose module is named after the file.
bool WriteSeedDrawing(const int32_t&, const char* path) {
    QFile seed(QString::fromStdString(testsupport::TestDataPath("exchange/gif_import/seed_minimal.gif")));
    QFile out(QString::fromUtf8(path));
    if (!seed.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly)) return false;
    const QByteArray name = QFileInfo(QString::fromUtf8(path)).completeBaseName().toUtf8();
    return out.write(seed.readAll().replace("NM A", "NM " + name)) > 0;
}

// The next line of a probe's output that starts with prefix (the lines before it passed over);
// empty when the probe ends or a minute passes first.
QByteArray LineStarting(QProcess& probe, const QByteArray& prefix) {
    QByteArray line;
    const bool found = QTest::qWaitFor(
        [&] {
            while (probe.canReadLine()) {
                line = probe.readLine().trimmed();
                if (line.startsWith(prefix)) return true;
            }
            return probe.state() == QProcess::NotRunning;
        },
        60000);
    return found && line.startsWith(prefix) ? line : QByteArray();
}

// Starts the link probe with the CAD program and these arguments after it.
void StartProbe(QProcess& probe, const QStringList& arguments = {}) {
    probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    probe.start(PXR_LINK_PROBE, QStringList{TORVELIMAX_EXE} + arguments);
}

// The process id of the CAD program whose window the probe reports ("window 1 cad <pid>"); 0, with
// a failure, when it reports none.
qint64 CadWindowPid(QProcess& probe) {
    const QByteArray window = LineStarting(probe, "window");
    if (!window.startsWith("window 1 cad ")) {
        ADD_FAILURE() << "the probe reported " << window.toStdString();
        return 0;
    }
    return window.mid(13).toLongLong();
}

// A private runtime folder, home and profile for this process and the programs it starts.
class CadLinkTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ::chmod(QFile::encodeName(dir.path()).constData(), 0700);
        for (const char* name : {"XDG_RUNTIME_DIR", "HOME", "XDG_CONFIG_HOME"})
            saved.push_back(qgetenv(name));
        qputenv("XDG_RUNTIME_DIR", dir.path().toUtf8());
        qputenv("HOME", dir.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", dir.filePath("config").toUtf8());
        previousBox = pxr::shell::SetMessageBoxHook([this](const pxr::shell::MessageBoxRequest& request) {
            boxes.push_back(request.text);
            return kIdOk;
        });
        link.m_strProgram = TORVELIMAX_EXE;
    }
    void TearDown() override {
        for (qint64 pid : {link.m_nStartedPid, other.m_nStartedPid})
            if (Runs(pid)) {
                ::kill(static_cast<pid_t>(pid), SIGKILL);
                Ends(pid, 5000);
            }
        // And those the test's other clients started, or handed over to.
        testsupport::EndProcessesOfRuntime(dir.path().toStdString());
        pxr::shell::SetMessageBoxHook(previousBox);
        const char* names[] = {"XDG_RUNTIME_DIR", "HOME", "XDG_CONFIG_HOME"};
        for (size_t i = 0; i < saved.size(); ++i)
            qputenv(names[i], saved[i]);
    }

    // Connects, and waits while a started CAD program is not yet ready; true once linked.
    static bool Linked(CCADLink& client) {
        client.Connect();
        return QTest::qWaitFor([&] { return !client.Starting(); }, 60000) &&
               platform::IsWindow(client.m_hWnd);
    }

    // The engine writes a drawing and the request naming it into the installation's link
    // folder, as an analysis command does.
    static bool WriteShowRequest(CadDrawingWriter writer = &WriteSeedDrawing) {
        const QString build = QFileInfo(QStringLiteral(TORVELIMAX_EXE)).absolutePath() + "/..";
        const QByteArray base = QDir(build).canonicalPath().toUtf8();
        std::memset(GV().cadBase, 0, sizeof GV().cadBase);
        std::memcpy(GV().cadBase, base.constData(), static_cast<size_t>(base.size()));
        std::memcpy(GV().programCode, "PXR", 4);
        GV().cadInstance = 0;
        const auto previousTitle =
            pxr::shell::SetDocumentTitleHook([](DOCWindow) { return std::string("Trave"); });
        const CadDrawingWriter previousWriter = SetCadDrawingWriter(writer);
        CommandResult result{};
        WriteCadDrawings(result, 101, 0);
        SetCadDrawingWriter(previousWriter);
        pxr::shell::SetDocumentTitleHook(previousTitle);
        return result.refresh == 1;
    }

    // True once the CAD program's active module window holds a drawing.
    static bool ShowsADrawing(const platform::RemoteWindow& cad) {
        LRESULT module = 0;
        return QTest::qWaitFor(
            [&] {
                return platform::SendMessageTimeout(cad, kCadNotify, kNotifyModuleCode, 0,
                                                    platform::SMTO_NORMAL, 2000, &module) &&
                       module > 0;
            },
            15000);
    }

    // The files under the private folder, apart from the programs' settings and the drawings
    // and request the client wrote into the link folder.
    std::vector<std::string> FilesLeft() const {
        std::vector<std::string> files;
        QDirIterator it(dir.path(), QDir::Files | QDir::System | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (!path.startsWith(dir.filePath("config") + "/") && !path.startsWith(dir.filePath("CadFiles")))
                files.push_back(path.toStdString());
        }
        return files;
    }

    QTemporaryDir dir;
    std::vector<QByteArray> saved;
    pxr::shell::MessageBoxHook previousBox;
    std::vector<std::string> boxes;
    CCADLink link;
    CCADLink other;
};

TEST_F(CadLinkTest, AStartedCadProgramShowsTheRequestedDrawing) {
    ASSERT_TRUE(Linked(link)) << "started and attached";
    EXPECT_EQ(link.m_hWnd.pid, link.m_nStartedPid);

    ASSERT_TRUE(WriteShowRequest());
    EXPECT_EQ(GV().cadInstance, 1);

    ASSERT_TRUE(link.Post(4, 0));
    EXPECT_TRUE(ShowsADrawing(link.m_hWnd)) << "the CAD program made a window for the imported module";
    EXPECT_TRUE(boxes.empty());
}

// What the descriptors of a process above the standard streams stand for: "socket:[…]",
// "pipe:[…]" or a file's path.
std::set<std::string> Descriptors(qint64 pid) {
    std::set<std::string> found;
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QString& name : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        if (name.toInt() <= 2) continue;
        const QString target = QFile::symLinkTarget(fds.filePath(name));
        if (!target.isEmpty()) found.insert(target.toStdString());
    }
    return found;
}

TEST_F(CadLinkTest, TheStartedCadProgramHoldsNoneOfThisProgramsDescriptors) {
    // Descriptors open in this program without close-on-exec, as a library or the program that
    // started this one may leave them: a file, a pipe and a socket pair.
    const QByteArray held = QFile::encodeName(dir.filePath("tenuto.dat"));
    const int file = ::open(held.constData(), O_CREAT | O_RDWR, 0600);
    ASSERT_GE(file, 0);
    int ends[2];
    int pair[2];
    ASSERT_EQ(::pipe(ends), 0);
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    std::set<std::string> ours;
    for (const std::string& target : Descriptors(::getpid()))
        if (target.starts_with("socket:") || target.starts_with("pipe:")) ours.insert(target);
    ours.insert(QFile::decodeName(held).toStdString());

    ASSERT_TRUE(Linked(link));
    const std::set<std::string> its = Descriptors(link.m_nStartedPid);
    EXPECT_FALSE(its.empty()) << "the started program's descriptors are readable";
    for (const std::string& target : its)
        EXPECT_EQ(ours.count(target), 0u) << "the CAD program holds this program's " << target;
    for (int fd : {file, ends[0], ends[1], pair[0], pair[1]})
        ::close(fd);
}

TEST_F(CadLinkTest, TheCadProgramClosesWhenItsLastClientDetaches) {
    ASSERT_TRUE(Linked(link));
    const qint64 cad = link.m_nStartedPid;
    other.m_strProgram = "/nonexistent/Torvelimax";
    other.Connect();
    EXPECT_EQ(other.m_hWnd, link.m_hWnd) << "the running program is found, not started again";
    EXPECT_EQ(other.m_nStartedPid, 0);
    link.Connect(); // the link stands: no second attach
    other.Disconnect();
    EXPECT_FALSE(other.m_hWnd);
    EXPECT_FALSE(Ends(cad, 500)) << "one client is still attached";
    link.Disconnect();
    EXPECT_TRUE(Ends(cad, 15000));
    link.Detach(); // at the end of the process: nothing left to detach
    EXPECT_TRUE(boxes.empty());
}

// The drawings shown for a client are not the user's work: when the last client lets go, the CAD
// program closes without asking to save them and leaves nothing behind.
TEST_F(CadLinkTest, AfterShowingDrawingsTheCadProgramClosesWithoutAskingWhenItsLastClientDetaches) {
    ASSERT_TRUE(Linked(link));
    const qint64 cad = link.m_nStartedPid;
    ASSERT_TRUE(WriteShowRequest());
    ASSERT_TRUE(link.Post(4, 0));
    ASSERT_TRUE(ShowsADrawing(link.m_hWnd));
    link.Disconnect();
    EXPECT_TRUE(Ends(cad, 15000)) << "no question to save the shown drawings";
    EXPECT_EQ(FilesLeft(), std::vector<std::string>());
}

// A client that is killed never detaches: the CAD program notices that its process is gone and
// counts it off as a detach.
TEST_F(CadLinkTest, AKilledClientIsCountedOffAndTheCadProgramCloses) {
    ASSERT_TRUE(Linked(link));
    const qint64 cad = link.m_nStartedPid;

    QProcess pxr;
    StartProbe(pxr);
    EXPECT_EQ(LineStarting(pxr, "linked"), "linked " + QByteArray::number(cad))
        << "the running program is found";
    // The analysis program's drawing, shown at the request of a client.
    ASSERT_TRUE(WriteShowRequest());
    ASSERT_TRUE(link.Post(4, 0));
    ASSERT_TRUE(ShowsADrawing(link.m_hWnd));

    link.Disconnect();
    EXPECT_FALSE(Ends(cad, 500)) << "the analysis program is still attached";
    ::kill(static_cast<pid_t>(pxr.processId()), SIGKILL);
    ASSERT_TRUE(pxr.waitForFinished(5000));
    EXPECT_TRUE(Ends(cad, 20000)) << "the killed client was counted off, no question asked";
    for (const std::string& file : FilesLeft())
        EXPECT_EQ(file.find("/" + std::to_string(cad) + "-"), std::string::npos)
            << file << " of the CAD program";
}

// A drawing that cannot be written is not shown, and neither is the one shown before it: the CAD
// program is still asked to reread the request and shows nothing for that result.
TEST_F(CadLinkTest, ADrawingThatCannotBeWrittenLeavesNoStaleDrawingShown) {
    ASSERT_TRUE(Linked(link));
    ASSERT_TRUE(WriteShowRequest());
    ASSERT_TRUE(link.Post(4, 0));
    ASSERT_TRUE(ShowsADrawing(link.m_hWnd));
    ASSERT_TRUE(WriteShowRequest([](const int32_t&, const char*) { return false; }))
        << "the refresh is asked for";
    ASSERT_TRUE(link.Post(4, 0));
    LRESULT module = 1;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return platform::SendMessageTimeout(link.m_hWnd, kCadNotify, kNotifyModuleCode, 0, platform::SMTO_NORMAL,
                                                2000, &module) &&
                   module == 0;
        },
        15000))
        << "no module window is left";
    ASSERT_EQ(boxes.size(), 1u) << "the user is told that the drawing was not written";
}

TEST_F(CadLinkTest, ARefreshAfterTheUserClosedTheCadProgramStartsItAgain) {
    ASSERT_TRUE(Linked(link));
    const qint64 first = link.m_nStartedPid;
    ASSERT_TRUE(platform::PostMessage(link.m_hWnd, 0x0010, 0, 0)); // the user closes the main window
    ASSERT_TRUE(Ends(first, 15000));
    EXPECT_TRUE(link.Post(4, 0));
    EXPECT_NE(link.m_nStartedPid, first);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !link.Starting(); }, 60000));
    EXPECT_TRUE(platform::IsWindow(link.m_hWnd));
    EXPECT_EQ(link.m_hWnd.pid, link.m_nStartedPid);
}

// A refresh asked for when no CAD program runs starts one; the refresh waits for it to link and
// then goes, so the drawing comes without a second refresh.
TEST_F(CadLinkTest, ARefreshThatStartsTheCadProgramShowsTheDrawingOnceItLinks) {
    ASSERT_TRUE(WriteShowRequest());
    ASSERT_TRUE(link.Post(4, 0)) << "the refresh waits for the program";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !link.Starting(); }, 60000));
    ASSERT_TRUE(platform::IsWindow(link.m_hWnd));
    EXPECT_EQ(link.m_hWnd.pid, link.m_nStartedPid);
    EXPECT_TRUE(ShowsADrawing(link.m_hWnd)) << "the refresh went once the program linked";
    EXPECT_TRUE(boxes.empty());
}

TEST_F(CadLinkTest, AMissingProgramIsReportedWithItsErrorCodeAndEachRefreshTriesAgain) {
    link.m_strProgram = dir.filePath("missing/Torvelimax");
    link.Connect();
    EXPECT_FALSE(link.m_hWnd);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "ATTENZIONE! Impossibile avviare il CAD. Errore N. 00000002\nComando:" +
                            link.m_strProgram.toStdString() + "\nLinea:-X");
    EXPECT_FALSE(link.Post(4, 0));
    EXPECT_EQ(boxes.size(), 2u);
}

TEST_F(CadLinkTest, AWindowThatDoesNotAnswerIsPassedOverWithinTheProbeTime) {
    // A window on the bus that takes the connection but never answers.
    const QString bus = QString::fromStdString(platform::UserTempFolder("msgbus"));
    ASSERT_FALSE(bus.isEmpty());
    QLocalServer hung;
    ASSERT_TRUE(hung.listen(bus + QString::number(::getpid()) + "-900"));
    link.m_strProgram = dir.filePath("missing/Torvelimax");
    QElapsedTimer clock;
    clock.start();
    link.Connect();
    EXPECT_LT(clock.elapsed(), 1500);
    EXPECT_FALSE(link.m_hWnd);
    EXPECT_EQ(boxes.size(), 1u);
}

// A started program that is not ready yet (it may be asking its user something) is left to run
// while this program goes on; when it ends before it is ready, the user is told.
TEST_F(CadLinkTest, AProgramNotReadyYetIsLeftToRunAndOneEndingBeforeItIsReadyIsSaid) {
    const QString script = dir.filePath("Torvelimax");
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\nexec sleep 600\n");
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    link.m_strProgram = script;
    QElapsedTimer clock;
    clock.start();
    link.Connect();
    EXPECT_LT(clock.elapsed(), 5000) << "this program goes on at once";
    EXPECT_FALSE(link.m_hWnd);
    EXPECT_TRUE(link.Starting());
    EXPECT_TRUE(link.Post(4, 0)) << "the refresh waits for the program";
    EXPECT_FALSE(Ends(link.m_nStartedPid, 1000)) << "the program is not ended";
    EXPECT_TRUE(boxes.empty());

    ::kill(static_cast<pid_t>(link.m_nStartedPid), SIGKILL);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !link.Starting(); }, 30000));
    EXPECT_FALSE(link.m_hWnd);
    EXPECT_EQ(boxes, std::vector<std::string>{
                         "ATTENZIONE! Impossibile avviare il CAD. Errore N. 00000003\nComando:" +
                         script.toStdString() + "\nLinea:-X"});
}

// The CAD program a former PXR started was ended abnormally and left its copy of a drawing: the
// one PXR starts now asks its user whether to recover it. PXR's window comes at once with the
// project, the question is left to the user, and when the CAD program ends without linking the
// user is told.
TEST_F(CadLinkTest, AProjectOpensAtOnceWhileTheStartedCadProgramAsksAboutARecoveredCopy) {
    const QString cadTemp = QString::fromStdString(platform::UserTempFolder("torvelimax"));
    ASSERT_FALSE(cadTemp.isEmpty());
    ASSERT_TRUE(
        QFile::copy(QString::fromStdString(testsupport::TestDataPath("database/files/empty_document.grc")),
                    cadTemp + "Trave0.GRC.TMP"));
    const QString project = dir.filePath("Trave.pxr");
    ASSERT_TRUE(QFile::copy(
        QString::fromStdString(testsupport::TestDataPath("analysis/fuzz/document/seed-full.pxr")), project));

    QProcess pxr;
    StartProbe(pxr, {project});
    const qint64 cad = CadWindowPid(pxr);
    ASSERT_GT(cad, 0);
    // The window came while the CAD program still asks its question: it has no window of its own
    // on the bus yet, and it is not ended under its user.
    EXPECT_TRUE(Runs(cad));
    bool published = false;
    platform::EnumWindows([&](const platform::RemoteWindow& remote) {
        published = published || remote.pid == cad;
        return true;
    });
    EXPECT_FALSE(published) << "the question is still open";
    EXPECT_FALSE(Ends(cad, 2000));
    EXPECT_TRUE(QFile::exists(cadTemp + "Trave0.GRC.TMP"));

    // The user stops the CAD program at its question.
    ::kill(static_cast<pid_t>(cad), SIGKILL);
    QByteArray told;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            told += pxr.readAll();
            return (told.contains("box [") && told.contains("unlinked\n")) ||
                   pxr.state() == QProcess::NotRunning;
        },
        60000));
    EXPECT_TRUE(told.contains("unlinked\n")) << told.toStdString();
    EXPECT_EQ(told.count("box ["), 1) << told.toStdString();
    EXPECT_TRUE(told.contains("box [ATTENZIONE! Impossibile avviare il CAD. Errore N. 00000003\\nComando:" +
                              QByteArray(TORVELIMAX_EXE) + "\\nLinea:-X]\n"))
        << told.toStdString();
    pxr.kill();
    pxr.waitForFinished(30000);
}

// Two PXR started together, as a file manager starts two projects opened at once: both find no
// CAD program and both start one. The CAD program keeps one running copy, and the one that came
// second hands its command line over to it and ends. The PXR that started that second one links
// with the running copy, without a word, as the other PXR does.
TEST_F(CadLinkTest, TwoProgramsStartingTheCadProgramTogetherBothLinkWithItsOneCopy) {
    // The second PXR has probed and found no CAD program; its start is held there.
    QProcess second;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("PXR_PROBE_HOLD_START", "1");
    second.setProcessEnvironment(environment);
    StartProbe(second);
    ASSERT_EQ(LineStarting(second, "probed"), "probed");

    QProcess first;
    StartProbe(first);
    const qint64 cad = CadWindowPid(first);
    ASSERT_GT(cad, 0);
    ASSERT_EQ(LineStarting(first, "linked"), "linked " + QByteArray::number(cad));

    // The second PXR starts its CAD program now, while the first one's runs.
    second.write("\n");
    QByteArray told;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            told += second.readAll();
            return told.contains("linked") || second.state() == QProcess::NotRunning;
        },
        60000));
    EXPECT_FALSE(told.contains("box [")) << told.toStdString();
    EXPECT_TRUE(told.contains("\nlinked " + QByteArray::number(cad) + "\n")) << told.toStdString();
    const QList<QByteArray> lines = told.split('\n');
    const QByteArray started = lines.isEmpty() ? QByteArray() : lines.front();
    ASSERT_TRUE(started.startsWith("window 1 cad ")) << told.toStdString();
    EXPECT_NE(started.mid(13).toLongLong(), cad) << "the second PXR started a CAD program of its own";

    for (QProcess* pxr : {&first, &second}) {
        pxr->kill();
        pxr->waitForFinished(30000);
    }
    EXPECT_TRUE(Ends(cad, 20000)) << "both clients were counted off";
    if (Runs(cad)) ::kill(static_cast<pid_t>(cad), SIGKILL);
}

// The CAD program another PXR started is still starting: it asks its user about a copy an abnormal
// end left behind, before its window comes. The one a second PXR starts meanwhile hands over to it
// and ends; the second PXR says nothing while that copy runs, and says that the CAD program could
// not be started only once that copy ends without a window.
TEST_F(CadLinkTest, AStartHandedOverToACopyStillStartingIsSaidOnlyWhenThatCopyEndsWithoutAWindow) {
    const QString cadTemp = QString::fromStdString(platform::UserTempFolder("torvelimax"));
    ASSERT_FALSE(cadTemp.isEmpty());
    ASSERT_TRUE(
        QFile::copy(QString::fromStdString(testsupport::TestDataPath("database/files/empty_document.grc")),
                    cadTemp + "Trave0.GRC.TMP"));
    QProcess first;
    StartProbe(first);
    const qint64 asking = CadWindowPid(first);
    ASSERT_GT(asking, 0);

    QProcess second;
    StartProbe(second);
    const qint64 handedOver = CadWindowPid(second);
    ASSERT_GT(handedOver, 0);
    ASSERT_NE(handedOver, asking);
    ASSERT_TRUE(Ends(handedOver, 30000)) << "the second copy handed over and ended";
    EXPECT_TRUE(Runs(asking));

    // The second PXR looks at the running copy's lock once its own copy has ended: it has seen that
    // copy running by the time it opens the lock.
    const QByteArray lock = QFile::encodeName(CInstanceGuard(QLatin1String(kCadInstanceName)).LockPath());
    const int opens = ::inotify_init1(IN_CLOEXEC);
    ASSERT_GE(opens, 0);
    ASSERT_GE(::inotify_add_watch(opens, lock.constData(), IN_OPEN), 0);
    pollfd watch{opens, POLLIN, 0};
    EXPECT_EQ(::poll(&watch, 1, 60000), 1) << "the second PXR looks for the running copy";
    ::close(opens);
    // Whatever it wrote until then is in its output already.
    while (second.waitForReadyRead(100)) {
    }
    QByteArray told = second.readAll();
    EXPECT_FALSE(told.contains("box [")) << told.toStdString();
    EXPECT_FALSE(told.contains("linked")) << told.toStdString();

    // The user stops the first copy at its question: now the start has failed.
    ::kill(static_cast<pid_t>(asking), SIGKILL);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            told += second.readAll();
            return told.contains("unlinked\n") || second.state() == QProcess::NotRunning;
        },
        60000));
    EXPECT_EQ(told.count("box ["), 1) << told.toStdString();
    EXPECT_TRUE(told.contains("box [ATTENZIONE! Impossibile avviare il CAD. Errore N. 00000003\\nComando:" +
                              QByteArray(TORVELIMAX_EXE) + "\\nLinea:-X]\n"))
        << told.toStdString();
    for (QProcess* pxr : {&first, &second}) {
        pxr->kill();
        pxr->waitForFinished(30000);
    }
}

} // namespace

} // namespace cad_link_test
