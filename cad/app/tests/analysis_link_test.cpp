// The CAD program's side of the link with the analysis program: the link message, the command
// file "GIFShow" and the drawings it names, loaded into modules and windows.
#include <QFile>
#include <gtest/gtest.h>

#include "cad/app/analysis_link.h"
#include "cad/app/tests/app_test_support.h"
#include "cad/engine/database/module_lists.h"
#include "platform/core/file.h"
#include "testsupport/fatal_recorder.h"

namespace analysis_link_test {

namespace {

using apptest::RunningApp;

// Renames the module of a minimal seed file by replacing its "NM A" text, so one seed serves for
// drawings of different names. An unreadable seed gives an empty array, which ShowRequest's SetUp
// turns into a failure.
QByteArray ExchangeFile(const QByteArray& moduleName) {
    QFile seed(QString::fromStdString(testsupport::TestDataPath("exchange/gif_import/seed_minimal.gif")));
    if (!seed.open(QIODevice::ReadOnly)) return {};
    return seed.readAll().replace("NM A", "NM " + moduleName);
}

// A failed ASSERT leaves only this helper; the calling test runs on with the failure recorded.
void Write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Positions start at 1, and the names come in document order, so a test can see where a replaced
// module ends up.
QStringList DrawingModuleNames(CCADApp& app) {
    QStringList names;
    RecordDocumento& document = *app.EngineDocument();
    int32_t count = 0;
    GetNumModuli(document, count, 10101);
    for (int32_t position = 1; position <= count; ++position) {
        DOC_ValueMD summary{};
        ReadValueModulo(document, summary, position, 10101);
        names << QString::fromUtf16(summary.nome);
    }
    return names;
}

// Sorted, so expectations do not depend on the order in which windows were made.
QStringList WindowTitles(CMainFrame& frame) {
    QStringList titles;
    for (CCADFrame* window : frame.GetModuleFrames())
        titles << window->GetWindowText();
    titles.sort();
    return titles;
}

TEST(CommandFile, LinesAreReadAsTheAnalysisProgramWritesThem) {
    struct Case {
        const char* text;
        BOOL accepted;
        int32_t tiling;
        QStringList entries;
    };
    // The first line must read as 0, the second is the tiling, and each later line gives one
    // entry. The key before "=" plays no part, and a line without "=" still takes a place as an
    // empty entry, as "no key" shows.
    const Case cases[] = {
        {"   0\r\n   1\r\n 1=PXR_001_SEZIONE__Trave.TXT\r\n 2=\r\n",
         TRUE,
         1,
         {"PXR_001_SEZIONE__Trave.TXT", ""}},
        {"0\n2\n03=Trave.gif\n=Pilastro.gif\nno key\n", TRUE, 2, {"Trave.gif", "", ""}},
        {"letters\r\n1\r\n", TRUE, 1, {}}, // letters read as 0
        {"1\r\n1\r\n01=Trave.gif\r\n", FALSE, 0, {}},
        {"0\r\n", FALSE, 0, {}},
        {"", FALSE, 0, {}},
        {"0\r\n1\r\n01=a=b.gif", TRUE, 1, {"a=b.gif"}}, // the text after the first "="
    };
    docfiletest::Sandbox sandbox;
    const QString folder = QString::fromStdString(sandbox.path()) + "/";
    for (const Case& c : cases) {
        Write(folder + "GifShow", c.text);
        int32_t tiling = 0;
        // Starts with a stale entry, so the case that expects an empty list shows that an accepted
        // read replaces the list and does not add to it.
        QStringList entries{"old"};
        EXPECT_EQ(ReadGIFShowFile(folder, tiling, entries), c.accepted) << c.text;
        if (c.accepted) {
            EXPECT_EQ(tiling, c.tiling) << c.text;
            EXPECT_EQ(entries, c.entries) << c.text;
        }
    }
}

TEST(CommandFile, AMissingOrHeldFileIsRefused) {
    docfiletest::Sandbox sandbox;
    const QString folder = QString::fromStdString(sandbox.path()) + "/";
    int32_t tiling = 0;
    QStringList entries;
    EXPECT_FALSE(ReadGIFShowFile(folder, tiling, entries));
    Write(folder + "GifShow", "0\r\n1\r\n");
    // The file is valid and stays the same throughout; the open handle alone makes the read fail,
    // and closing it is enough to make the next one succeed.
    platform::OpenError error = platform::OpenError::None;
    const platform::FileHandle held = platform::OpenFile(QFile::encodeName(folder + "GifShow").toStdString(),
                                                         platform::OpenMode::Read, true, error);
    ASSERT_NE(held, platform::kInvalidFile);
    EXPECT_FALSE(ReadGIFShowFile(folder, tiling, entries));
    platform::CloseFile(held);
    EXPECT_TRUE(ReadGIFShowFile(folder, tiling, entries));
}

// The test creates none of these files, so the answer rests on the name alone. Both kinds of
// slash, a leading dot and a tab are refused, while a blank inside the name is allowed.
TEST(CommandFile, OnlyPlainNamesInTheLinkFolderAreLoaded) {
    for (const char* entry : {"Trave.gif", "PXR_001_SEZIONE__Trave.TXT", "a b.TXT"})
        EXPECT_TRUE(IsLinkEntry(entry)) << entry;
    for (const char* entry : {"", ".gif", "../Trave.gif", "/etc/passwd.TXT", "sub/Trave.gif", "..\\Trave.gif",
                              ".hidden.TXT", "a\tb.TXT"})
        EXPECT_FALSE(IsLinkEntry(entry)) << entry;
}

TEST(LinkMessage, ProbeAttachAndDetachCountTheClients) {
    RunningApp run;
    ASSERT_TRUE(run.started());
    // Registered window messages are numbered from 0xC000 up, so a lower value would mean that the
    // registration failed.
    ASSERT_GE(g_nLinkMessage, 0xC000u);
    CMainFrame& frame = run.frame();
    // Request 1 answers with the message's own number, 2 adds a client and 3 removes one. The
    // unknown request 99 is answered with 1 but leaves the count alone, so it goes from 1 to 2 and
    // back to 1.
    EXPECT_EQ(frame.SendMessage(g_nLinkMessage, 1, 0), static_cast<LRESULT>(g_nLinkMessage));
    EXPECT_EQ(run.app().m_nLinkClients, 1) << "a start without -X counts the user";
    EXPECT_EQ(frame.SendMessage(g_nLinkMessage, 2, 0), 1);
    EXPECT_EQ(run.app().m_nLinkClients, 2);
    EXPECT_EQ(frame.SendMessage(g_nLinkMessage, 3, 0), 1);
    EXPECT_EQ(frame.SendMessage(g_nLinkMessage, 99, 0), 1);
    EXPECT_EQ(run.app().m_nLinkClients, 1);
    EXPECT_TRUE(frame.isVisible());
}

class ShowRequest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(run.started());
        folder = AnalysisLinkFolder();
        ASSERT_FALSE(folder.isEmpty());
        ASSERT_FALSE(ExchangeFile("Trave").isEmpty());
        Write(folder + "Trave.gif", ExchangeFile("Trave"));
        Write(folder + "Pilastro.gif", ExchangeFile("Pilastro"));
    }
    // Request 4 makes the program read the command file, so the file must be written first. Idle
    // then delivers posted events before the test looks at modules and windows.
    void Show(const QByteArray& request) {
        Write(folder + "GifShow", request);
        EXPECT_EQ(run.frame().SendMessage(g_nLinkMessage, 4, 0), 1);
        run.Idle();
    }
    RunningApp run;
    QString folder;
};

TEST_F(ShowRequest, NamedDrawingsBecomeModulesWithWindowsAndReplaceTheirOldCopies) {
    Show("0\r\n1\r\n03=Trave.gif\r\n04=Pilastro.gif\r\n");
    EXPECT_EQ(DrawingModuleNames(run.app()), (QStringList{"Trave", "Pilastro"}));
    EXPECT_EQ(WindowTitles(run.frame()), (QStringList{"Modulo Disegno: Pilastro", "Modulo Disegno: Trave"}));
    CCADFrame* active = run.frame().ActiveModuleFrame();
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(active->GetWindowText(), QString("Modulo Disegno: Trave")) << "the first one made is active";
    EXPECT_TRUE(run.app().m_pCurrentDoc->IsModified());

    // Only "Trave.gif" was written, so the entry has to find it whatever its letter case. The
    // replaced module moves behind Pilastro, and its name comes from the file's contents, not from
    // the entry.
    Show("0\r\n1\r\n03=TRAVE.gif\r\n");
    EXPECT_EQ(DrawingModuleNames(run.app()), (QStringList{"Pilastro", "Trave"}))
        << "Trave replaced (letter case ignored); Pilastro kept";
    EXPECT_EQ(WindowTitles(run.frame()), QStringList{"Modulo Disegno: Trave"}) << "Pilastro lost its window";
}

TEST_F(ShowRequest, ARefusedFileOrUnusableEntriesChangeNothingButTheWindows) {
    run.OpenModule("Trave");
    Show("1\r\n1\r\n03=Pilastro.gif\r\n");
    EXPECT_EQ(DrawingModuleNames(run.app()), QStringList{"Trave"});
    EXPECT_EQ(WindowTitles(run.frame()), QStringList{"Modulo Disegno: Trave"})
        << "a refused file closes nothing";

    Write(QString::fromStdString(run.folder()) + "/Outside.gif", ExchangeFile("Outside"));
    // The first line is 0, so the request is accepted and the open windows close, although no
    // entry can be loaded: one climbs out of the folder, one names a missing file and one is
    // empty.
    Show("0\r\n1\r\n01=../Outside.gif\r\n02=Missing.gif\r\n03=\r\n");
    EXPECT_EQ(DrawingModuleNames(run.app()), QStringList{"Trave"});
    EXPECT_TRUE(WindowTitles(run.frame()).isEmpty());
}

// Only windows are counted here, not modules: a name repeated within one request is not folded
// into a single window.
TEST_F(ShowRequest, TheSameFileTwiceGivesTwoWindows) {
    Show("0\r\n2\r\n01=Pilastro.gif\r\n02=Pilastro.gif\r\n");
    EXPECT_EQ(run.frame().GetModuleFrames().size(), 2u);
}

} // namespace

} // namespace analysis_link_test
