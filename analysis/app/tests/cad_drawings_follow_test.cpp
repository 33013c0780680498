// The drawings the CAD program shows follow the project PXR holds, with the real CAD program
// started by PXR as a process of its own.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <csignal>
#include <cstring>
#include <sys/stat.h>

#include "analysis/engine/calc/tests/section_fixture.h"
#include "analysis/engine/output/drawing_export.h"
#include "analysis/engine/store/exchange_folder.h"
#include "analysis/engine/store/project_record.h"
#include "app_fixture.h"

namespace cad_drawings_follow_test {
namespace {

constexpr UINT kCadNotify = 0x8000 + 0x15; // the CAD program's WM_CAD_NOTIFY
constexpr WPARAM kNotifyModuleCode = 11;   // answered by the active module window

bool Runs(qint64 pid) {
    return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
}

// PXR with the CAD program of the build as its drawing viewer, and the project's drawings
// written by the engine's own drawing writer.
class CadDrawingsFollow : public pxrtest::PxrAppTest {
  protected:
    void SetUp() override {
        PxrAppTest::SetUp();
        savedHome = qgetenv("HOME");
        qputenv("HOME", root.path().toUtf8());
        ::chmod(QFile::encodeName(root.filePath("runtime")).constData(), 0700);
        app.m_cadLink.m_strProgram = TORVELIMAX_EXE;
    }
    void TearDown() override {
        const qint64 cad = app.m_cadLink.m_nStartedPid;
        PxrAppTest::TearDown();
        app.m_cadLink.Disconnect();
        // Left alone by its last client, the CAD program closes; one that does not is ended.
        if (!QTest::qWaitFor([&] { return !Runs(cad); }, 15000) && Runs(cad))
            ::kill(static_cast<pid_t>(cad), SIGKILL);
        qputenv("HOME", savedHome);
    }

    void StartLinked() {
        Start();
        // The CAD program PXR started links once it is ready, while PXR goes on.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !app.m_cadLink.Starting(); }, 60000));
        ASSERT_TRUE(platform::IsWindow(app.m_cadLink.m_hWnd)) << "PXR started the CAD program";
        SetCadDrawingWriter(&CadFileDrawing);
        const QString build = QFileInfo(QStringLiteral(TORVELIMAX_EXE)).absolutePath() + "/..";
        const QByteArray base = QDir(build).canonicalPath().toUtf8();
        std::memset(GV().cadBase, 0, sizeof GV().cadBase);
        std::memcpy(GV().cadBase, base.constData(), static_cast<size_t>(base.size()));
        GV().cadInstance = 0;
    }

    // The module the CAD program's active window shows (0: no module window), once it is
    // expected (within 15 s).
    bool CadShows(bool aModule) {
        LRESULT module = aModule ? 0 : 1;
        return QTest::qWaitFor(
            [&] {
                return platform::SendMessageTimeout(app.m_cadLink.m_hWnd, kCadNotify, kNotifyModuleCode, 0,
                                                    platform::SMTO_NORMAL, 2000, &module) &&
                       (module > 0) == aModule;
            },
            15000);
    }

    // The module of the CAD program's active window, 0 when it has none or does not answer.
    LRESULT ShownModule() {
        LRESULT module = 0;
        return platform::SendMessageTimeout(app.m_cadLink.m_hWnd, kCadNotify, kNotifyModuleCode, 0,
                                            platform::SMTO_NORMAL, 2000, &module)
                   ? module
                   : 0;
    }
    // True once the CAD program's active window shows a module other than before (within 15 s).
    bool CadShowsAnotherThan(LRESULT before) {
        return QTest::qWaitFor(
            [&] {
                const LRESULT module = ShownModule();
                return module > 0 && module != before;
            },
            15000);
    }
    // The names of the drawing files PXR left for the CAD program in the link folder.
    static QStringList DrawingFiles() {
        return QDir(QString::fromStdString(CadExchangeFolder(false)))
            .entryList({QStringLiteral("*.TXT")}, QDir::Files);
    }

    QByteArray savedHome;
};

// File > Apri of a damaged project: the file is refused and the open project stays, so the CAD
// program goes on showing its drawing.
TEST_F(CadDrawingsFollow, AnOpenThatFailsLeavesTheOpenProjectAndItsDrawings) {
    StartLinked();
    calctest::PutSection(1, 1, calctest::Rectangle(0, 0, 0.3, 0.3));
    const QString good = root.filePath("col.pxr");
    const QString bad = root.filePath("bad.pxr");
    QString chosen = good;
    auto previous =
        pxr::shell::SetFileDialogHook([&](const pxr::shell::FileDialogRequest&, std::string& path) {
            path = chosen.toStdString();
            return true;
        });
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(57604, 0), 0); // "Sa&lva con nome..."
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(57601, 0), 0); // "&Apri..." col.pxr
    ASSERT_EQ(frame->windowTitle(), "PXR - col.pxr");
    ASSERT_TRUE(CadShows(true)) << "the section of col.pxr is shown";

    QFile whole(good);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    QFile cut(bad);
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    cut.write(bytes.left(bytes.size() / 2));
    cut.close();
    boxes.clear();
    chosen = bad;
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(57601, 0), 0); // "&Apri..." bad.pxr
    EXPECT_EQ(frame->windowTitle(), "PXR - col.pxr");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], bad.toStdString() + "\nFile incompatibile.");
    int32_t size = 0, a = 0, b = 0;
    EXPECT_NE(GetBoxPacket(size, a, 1001, b), nullptr) << "col.pxr's section is still the project's";
    EXPECT_TRUE(CadShows(true)) << "col.pxr's drawing is still shown";
    pxr::shell::SetFileDialogHook(previous);
}

// Salva con nome gives the project another name: the drawing the CAD program shows comes again
// under it. File > Nuovo then puts the new project's section in the place of the old project's
// drawing.
TEST_F(CadDrawingsFollow, TheDrawingShownFollowsANewNameAndANewProject) {
    StartLinked();
    calctest::PutSection(1, 1, calctest::Rectangle(0, 0, 0.3, 0.3));
    QString chosen = root.filePath("col.pxr");
    auto previous =
        pxr::shell::SetFileDialogHook([&](const pxr::shell::FileDialogRequest&, std::string& path) {
            path = chosen.toStdString();
            return true;
        });
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(57604, 0), 0); // "Sa&lva con nome..." col.pxr
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(57601, 0), 0); // "&Apri..." col.pxr
    ASSERT_TRUE(CadShows(true)) << "the section of col.pxr is shown";
    const LRESULT colDrawing = ShownModule();
    ASSERT_EQ(DrawingFiles().filter("__col.pxr").size(), 1) << DrawingFiles().join(' ').toStdString();

    chosen = root.filePath("trave.pxr");
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(57604, 0), 0); // "Sa&lva con nome..." trave.pxr
    ASSERT_EQ(frame->windowTitle(), "PXR - trave.pxr");
    EXPECT_TRUE(CadShowsAnotherThan(colDrawing)) << "the drawing comes again under the new name";
    EXPECT_EQ(DrawingFiles().filter("__trave.pxr").size(), 1) << DrawingFiles().join(' ').toStdString();
    EXPECT_TRUE(DrawingFiles().filter("__col.pxr").isEmpty()) << DrawingFiles().join(' ').toStdString();
    const LRESULT traveDrawing = ShownModule();

    frame->SendMessage(WM_COMMAND, MAKEWPARAM(57600, 0), 0); // "&Nuovo"
    ASSERT_EQ(frame->windowTitle(), "PXR - Senza nome");
    EXPECT_TRUE(CadShowsAnotherThan(traveDrawing)) << "the new project's section is shown";
    EXPECT_EQ(DrawingFiles().filter("__Senza nome").size(), 1) << DrawingFiles().join(' ').toStdString();
    EXPECT_TRUE(DrawingFiles().filter("__trave.pxr").isEmpty()) << DrawingFiles().join(' ').toStdString();
    EXPECT_TRUE(boxes.empty());
    pxr::shell::SetFileDialogHook(previous);
}

} // namespace
} // namespace cad_drawings_follow_test
