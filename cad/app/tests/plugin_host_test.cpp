/*
 * Loads real plug-in libraries and checks how the host finds, describes and runs them. Most tests
 * copy prepared variants into a temporary folder or load one directly, then compare result codes,
 * output files and progress messages. The message window and Qt's message handler are shared by
 * the whole process, so tests that set them put them back. The last test follows the loaded list
 * into the import and export menus of a running application.
 */
#include <QDir>
#include <QFile>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QtGlobal>
#include <gtest/gtest.h>

#include "cad/app/plugin_host.h"
#include "cad/app/tests/app_test_support.h"
#include "cad/views/cad_messages.h"
#include "platform/ui/menu.h"
#include "platform/ui/wnd.h"

namespace plugin_host_test {

namespace {

using apptest::RunningApp;

// The folder macro is a string literal joined to the pattern at compile time, and the variant name
// fills both places: "Plain" gives Plain/Torvelimax_Plain.so below that folder.
QString TestPlugin(const char* name) {
    return QStringLiteral(TEST_PLUGIN_DIR "/%1/Torvelimax_%1.so").arg(QLatin1String(name));
}

// A folder that holds copies of the test plug-ins under chosen names.
struct PluginFolder {
    QTemporaryDir dir;
    void Add(const char* variant, const QString& name) const {
        // A failed ASSERT leaves only this function, so the test that called it goes on with an
        // incomplete folder and is still reported as failed.
        ASSERT_TRUE(QFile::copy(TestPlugin(variant), dir.filePath(name))) << qPrintable(name);
    }
};

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    // A file that cannot be opened reads as empty, so comparisons with expected content fail
    // instead of stopping the test.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteAll(const QString& path, const QByteArray& bytes) {
    // WriteOnly empties an existing file first. The local QFile closes at the end of the function,
    // so the bytes are on disk before a plug-in opens them.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

TEST(PluginHost, AFolderOfTwentyFiveLibrariesGivesTheFirstTwentyByName) {
    PluginFolder folder;
    // Padding to two digits makes the order by name the same as the counting order, P01 to P25;
    // without it P10 would sort before P2.
    for (int i = 1; i <= 25; ++i)
        folder.Add("Plain", QStringLiteral("Torvelimax_P%1.so").arg(i, 2, 10, QChar('0')));
    CExchangeInterfaceArray plugins;
    plugins.LoadPlugins(folder.dir.path());
    ASSERT_EQ(plugins.GetSize(), 20);
    EXPECT_EQ(plugins.GetAt(0)->m_strName, "Plain");
    // Index 20 is one past the last entry kept, and GetAt answers it with null.
    EXPECT_EQ(plugins.GetAt(20), nullptr);
}

// Only the first of the four names has both the Torvelimax_ prefix and .so at its very end. All
// are copies of the same working library, so the name alone decides.
TEST(PluginHost, OnlyLibrariesNamedAsPlugInsAreTaken) {
    PluginFolder folder;
    folder.Add("Plain", "Torvelimax_A.so");
    folder.Add("Plain", "libcad_engine.so");
    folder.Add("Plain", "Torvelimax_B.so.bak");
    folder.Add("Plain", "Other_C.so");
    CExchangeInterfaceArray plugins;
    plugins.LoadPlugins(folder.dir.path());
    EXPECT_EQ(plugins.GetSize(), 1);
}

// Kept outside the test because Qt takes a plain function as message handler, which has no other
// place to collect its texts.
QStringList g_warnings;
void RecordWarning(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtWarningMsg) g_warnings << text;
}

TEST(PluginHost, LibrariesThatCannotServeAreSkippedWithAMessage) {
    PluginFolder folder;
    folder.Add("NoImport", "Torvelimax_1.so");
    folder.Add("TwoPairs", "Torvelimax_2.so");
    folder.Add("Plain", "Torvelimax_3.so");
    WriteAll(folder.dir.filePath("Torvelimax_4.so"), "not a library");
    g_warnings.clear();
    QtMessageHandler previous = qInstallMessageHandler(&RecordWarning);
    CExchangeInterfaceArray plugins;
    plugins.LoadPlugins(folder.dir.path());
    // Restored before the first ASSERT, so a failing check cannot leave the recording handler
    // installed for later tests.
    qInstallMessageHandler(previous);
    ASSERT_EQ(plugins.GetSize(), 1);
    EXPECT_EQ(plugins.GetAt(0)->m_strName, "Plain");
    ASSERT_EQ(g_warnings.size(), 3);
    // Libraries are tried in name order, so the warnings belong to numbers 1, 2 and 4. Number 3
    // loads and adds none, and a bad library does not stop the ones after it.
    EXPECT_TRUE(g_warnings[0].contains("Torvelimax_1.so") && g_warnings[0].contains("PLX24_Import"));
    EXPECT_TRUE(g_warnings[1].contains("Torvelimax_2.so") && g_warnings[1].contains("filter"));
    EXPECT_TRUE(g_warnings[2].contains("Torvelimax_4.so"));
}

TEST(PluginHost, APlugInKeepsItsTextsAndCapabilities) {
    struct Case {
        const char* variant;
        int32_t a, b, c, exportKind;
        bool importParameter;
    } cases[] = {{"Plain", 0, 0, 0, 115200, false}, {"Flags", 1, 15, 115201, 115201, true}};
    for (const Case& c : cases) {
        std::unique_ptr<CExchangeInterface> plugin = LoadExchangePlugin(TestPlugin(c.variant));
        ASSERT_TRUE(plugin) << c.variant;
        EXPECT_EQ(plugin->m_strName, c.variant);
        // The length is given because the text holds zero bytes: 18 characters and a zero, 5
        // characters and a zero, then the closing zero make 26. DialogFilter returns just the
        // first part.
        EXPECT_EQ(plugin->m_filter, QByteArray("Test files (*.tst)\0*.tst\0\0", 26));
        EXPECT_EQ(plugin->DialogFilter(), "Test files (*.tst)");
        EXPECT_EQ(plugin->m_strExtension, "tst");
        EXPECT_EQ(plugin->m_nA, c.a);
        EXPECT_EQ(plugin->m_nB, c.b);
        EXPECT_EQ(plugin->m_nC, c.c);
        // A plug-in whose m_nC is 0 gets the kind 115200, while the Flags variant's own 115201 is
        // passed on.
        EXPECT_EQ(plugin->ExportKind(), c.exportKind);
        EXPECT_EQ(plugin->m_pSetImportParameter != nullptr, c.importParameter);
    }
}

TEST(PluginHost, AThrowingPlugInGivesResultFourAndItsProgressBarIsClosed) {
    RunningApp run;
    ASSERT_TRUE(run.started());
    std::unique_ptr<CExchangeInterface> plugin = LoadExchangePlugin(TestPlugin("Throws"));
    ASSERT_TRUE(plugin);
    QTemporaryDir dir;
    WriteAll(dir.filePath("in.tst"), "rows");
    // The exception must not leave Import; it is turned into a result code the caller can handle
    // like any other.
    EXPECT_EQ(plugin->Import(dir.filePath("in.tst"), dir.filePath("out.gif")), kPluginCrashed);
    // The plug-in threw before it could finish its progress, so the host has to remove the bar
    // from the main window.
    EXPECT_EQ(run.frame().ProgressBar(), nullptr);
}

// A window that records the numbered messages it receives.
class RecordingWindow : public CWnd {
  public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        // Other messages are dropped, so the recorded list can be compared as a whole.
        if (message == WM_CAD_PROGRESS) received.push_back({wParam, lParam});
        return 0;
    }
    std::vector<std::pair<WPARAM, LPARAM>> received;
};

TEST(PluginHost, ProgressReachesTheMessageWindowAndTheHostEndsIt) {
    RecordingWindow window;
    SetPluginMessageWindow(&window);
    std::unique_ptr<CExchangeInterface> plugin = LoadExchangePlugin(TestPlugin("Flags"));
    ASSERT_TRUE(plugin);
    QTemporaryDir dir;
    WriteAll(dir.filePath("in.tst"), "rows");
    plugin->SetImportParameter(0.001, 5);
    EXPECT_EQ(plugin->Import(dir.filePath("in.tst"), dir.filePath("out.gif")), kPluginOk);
    // The window is a local object, so the host's pointer to it is cleared before it goes out of
    // scope.
    SetPluginMessageWindow(nullptr);
    // The order matters too: 0 with 100 comes first, 1 with 50 follows, and 2 with 0 is the end
    // sent by the host.
    const std::vector<std::pair<WPARAM, LPARAM>> expected{{0, 100}, {1, 50}, {2, 0}};
    EXPECT_EQ(window.received, expected);
    EXPECT_EQ(ReadAll(dir.filePath("out.gif")), "rows");
    // The test plug-in writes the parameters it was given beside its output, which is how their
    // arrival can be checked.
    EXPECT_EQ(ReadAll(dir.filePath("out.gif.parameters")), "0.001 5");
}

TEST(PluginHost, WithoutAMessageWindowThePlugInIsGivenNone) {
    RecordingWindow window;
    SetPluginMessageWindow(&window);
    // Set and then cleared, so a host that held on to the earlier window would show up as messages
    // in it.
    SetPluginMessageWindow(nullptr);
    std::unique_ptr<CExchangeInterface> plugin = LoadExchangePlugin(TestPlugin("Plain"));
    QTemporaryDir dir;
    WriteAll(dir.filePath("in.tst"), "rows");
    EXPECT_EQ(plugin->Import(dir.filePath("in.tst"), dir.filePath("out.gif")), kPluginOk);
    EXPECT_TRUE(window.received.empty());
}

TEST(PluginHost, TheCopyPlugInExportsAndImportsByteForByte) {
    std::unique_ptr<CExchangeInterface> plugin = LoadExchangePlugin(QStringLiteral(TORVELIMAX_CXF));
    ASSERT_TRUE(plugin);
    EXPECT_EQ(plugin->m_strName, "GIF");
    EXPECT_EQ(plugin->m_strExtension, "gif");
    EXPECT_EQ(plugin->ExportKind(), 115200);
    EXPECT_EQ(plugin->m_pSetMsgWindow, nullptr);
    QTemporaryDir dir;
    // The explicit length carries the array past the zero byte. Together with the line ends and
    // the byte 0xE8 it would expose a copy made as text.
    QByteArray rows("DATAFILE\r\nNP CIF\r\nV1 0\r\n\r\n\xE8\x00 tail", 30);
    WriteAll(dir.filePath("exchange.tmp"), rows);
    // If the export did not empty the existing file, the end of this longer text would remain and
    // come back with the import.
    WriteAll(dir.filePath("drawing.gif"), "an older file that is longer than the new one");
    EXPECT_EQ(plugin->Export(dir.filePath("exchange.tmp"), dir.filePath("drawing.gif")), kPluginOk);
    EXPECT_EQ(plugin->Import(dir.filePath("drawing.gif"), dir.filePath("back.tmp")), kPluginOk);
    EXPECT_EQ(ReadAll(dir.filePath("back.tmp")), rows);
    EXPECT_EQ(plugin->Import(dir.filePath("missing.gif"), dir.filePath("back.tmp")), kPluginSourceNotOpened);
    // A target that cannot be created gives the same result code as a missing source, despite the
    // code's name.
    EXPECT_EQ(plugin->Export(dir.filePath("exchange.tmp"), dir.filePath("no/such/folder.gif")),
              kPluginSourceNotOpened);
}

TEST(PluginHost, TheFileMenuListsThePlugInsBesideTheProgram) {
    RunningApp run;
    ASSERT_TRUE(run.started());
    // The test program's folder holds the copy plug-in, as the program's folder does.
    ASSERT_GE(CADApp()->m_aPlugins.GetSize(), 1);
    ASSERT_NE(run.OpenModule("Disegno"), nullptr);
    CMenu menu = run.frame().GetMenu();
    CMenu file = menu.GetSubMenu(0);
    CMenu import, exportMenu;
    for (int i = 0; i < file.GetMenuItemCount(); ++i) {
        CMenu sub = file.GetSubMenu(i);
        if (!sub.IsValid()) continue;
        // The submenus are recognised by the id of their first item, so the test does not depend
        // on their position or title.
        if (sub.GetMenuItemID(0) == 32886) import = sub;
        if (sub.GetMenuItemID(0) == 32958) exportMenu = sub;
    }
    ASSERT_TRUE(import.IsValid() && exportMenu.IsValid());
    for (int round = 0; round < 2; ++round) { // opening twice adds nothing more
        run.frame().OnInitMenuPopup(import, 0, FALSE);
        run.frame().OnInitMenuPopup(exportMenu, 0, FALSE);
    }
    const int32_t count = CADApp()->m_aPlugins.GetSize();
    // One fixed item stands first, followed by one for each loaded plug-in.
    ASSERT_EQ(import.GetMenuItemCount(), 1 + count);
    ASSERT_EQ(exportMenu.GetMenuItemCount(), 1 + count);
    for (int32_t i = 0; i < count; ++i) {
        // The ids run on from the first one in list order, so a command's id less that constant is
        // the plug-in's index.
        EXPECT_EQ(import.GetMenuItemID(1 + i), kCmdPluginImportFirst + static_cast<UINT>(i));
        EXPECT_EQ(exportMenu.GetMenuItemID(1 + i), kCmdPluginExportFirst + static_cast<UINT>(i));
    }
    QStringList names;
    for (int32_t i = 0; i < count; ++i) {
        EXPECT_EQ(import.GetMenuString(1 + i), CADApp()->m_aPlugins.GetAt(i)->m_strName);
        names << exportMenu.GetMenuString(1 + i);
    }
    EXPECT_TRUE(names.contains("GIF"));
}

} // namespace

} // namespace plugin_host_test
