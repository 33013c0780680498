/*
 * Runs the application's main window under the test fixture and checks what a user would see or
 * get from it: menus, toolbar, status bar, views, commands, message boxes and files. Most tests
 * call Start() first and then work on the fixture's frame, by triggering menu items or by sending
 * it command messages directly. Results come back through the fixture's lists of message boxes and
 * shown texts, through temporary files, or through globals filled by substitute engine routines.
 * Those routines are installed by number, and the previous one is put back afterwards. The last
 * part covers closing during a calculation and editing a print part in a modal editor.
 */
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTest>
#include <QTextCursor>
#include <QTimer>
#include <QToolBar>
#include <QPlainTextEdit>
#include <cstdlib>

#include "analysis/app/document.h"
#include "analysis/app/print_parts.h"
#include "analysis/app/progress_dialog.h"
#include "analysis/app/text_dialogs.h"
#include "analysis/app/view.h"
#include "analysis/engine/store/box_packet_store.h"
#include "analysis/engine/store/command_dispatch.h"
#include "analysis/engine/store/project_record.h"
#include "app_fixture.h"
#include "platform/ui/status_bar.h"
#include "platform/ui/toolbar.h"

namespace main_window_test {

namespace {

using pxrtest::PxrAppTest;

// Separators become "-", so a comparison also checks where they stand.
QStringList Titles(const QList<QAction*>& actions) {
    QStringList titles;
    for (const QAction* action : actions)
        titles << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return titles;
}

// Positions count from 0 along the menu bar: 0 is "&File", 2 "&Inserisci", 3 "&Analisi".
QMenu* TopMenu(QMainWindow* frame, int position) { return frame->menuBar()->actions().at(position)->menu(); }

// Opens a pop-up as the user does: its contents are made just before it shows.
void Open(QMenu* popup) { emit popup->aboutToShow(); }

// Ampersands are dropped from a copy of the text before comparing, so the caller writes the title
// without its shortcut mark. The first match wins; null means that no item has this title.
QAction* Item(QMenu* popup, const QString& text) {
    for (QAction* action : popup->actions())
        if (action->text().remove(QLatin1Char('&')) == text) return action;
    return nullptr;
}

TEST_F(PxrAppTest, TheMainWindowStartsWithItsMenusBarsAndBackgroundView) {
    Start();
    EXPECT_EQ(frame->windowTitle(), "PXR - Senza nome");
    EXPECT_EQ(Titles(frame->menuBar()->actions()),
              (QStringList{"&File", "&Edita", "&Inserisci", "&Analisi", "Unità", "&Strumenti", "&?"}));
    ASSERT_NE(frame->ToolBar(), nullptr);
    EXPECT_TRUE(frame->ToolBar()->isVisible());
    EXPECT_NE(frame->ToolBar()->ButtonOf(57603), nullptr);
    EXPECT_TRUE(frame->statusBar()->isVisible());
    ASSERT_EQ(frame->Views().size(), 1u);
    EXPECT_EQ(frame->centralWidget(), frame->Views().front());
    // A single view has its caption hidden; with two panes the caption is shown.
    EXPECT_EQ(frame->Views().front()->IsCaptionHidden(), 1);
    EXPECT_FALSE(frame->Views().front()->HasPicture()) << "no Sfondo.jpg in the program folder";

    // Without language files the language list holds Italian alone, checked as the print language.
    QMenu* file = TopMenu(frame, 0);
    // The submenu is taken before "File" is opened and used after it, so opening "File" must leave
    // this submenu in place.
    QMenu* languages = Item(file, "Lingua")->menu();
    Open(file);
    Open(languages);
    ASSERT_EQ(Titles(languages->actions()), QStringList{"Italiano"});
    EXPECT_TRUE(languages->actions().front()->isChecked());
    EXPECT_EQ(CommandIdOf(languages->actions().front()), 21189u);
}

TEST_F(PxrAppTest, EveryToolbarButtonAndTheWindowShowAPicture) {
    Start();
    int buttons = 0;
    for (QAction* action : frame->ToolBar()->actions()) {
        if (action->isSeparator()) continue;
        ++buttons;
        const QString where = action->toolTip();
        ASSERT_FALSE(action->icon().isNull()) << where.toStdString();
        for (int size : {16, 24}) {
            const QPixmap picture = action->icon().pixmap(QSize(size, size));
            ASSERT_FALSE(picture.isNull()) << where.toStdString() << " at " << size;
            // The picture must differ from the glyph made for the same tooltip and size; a button
            // showing just that glyph fails here.
            EXPECT_NE(picture.toImage(), ToolbarButtonGlyph(where, size).pixmap(size, size).toImage())
                << where.toStdString();
        }
    }
    // The exact count also keeps the test from passing on an empty toolbar, where the loop would
    // check nothing.
    EXPECT_EQ(buttons, 5);
    const QImage program = QIcon(":/icons/pxr.svg").pixmap(32, 32).toImage();
    // Checked first because two missing pictures would compare as equal in the next expectation.
    ASSERT_FALSE(program.isNull());
    EXPECT_EQ(frame->windowIcon().pixmap(32, 32).toImage(), program) << "not the toolkit's logo";
}

TEST_F(PxrAppTest, TheSessionFileLivesFromStartToExitOnly) {
    Start();
    const QString session = app.Session().Path();
    EXPECT_TRUE(QFile::exists(session));
    EXPECT_EQ(TemporaryFiles(), SessionFiles());
    // The exit is called by hand so that the temporary files can be looked at afterwards, while
    // the test is still running.
    app.ExitInstance();
    EXPECT_TRUE(TemporaryFiles().isEmpty());
}

TEST_F(PxrAppTest, TheDataMenuIsRebuiltFromTheEngineEachTimeItOpens) {
    Start();
    QMenu* data = TopMenu(frame, 2);
    Open(data);
    // The index counts separators too, since they are actions of the menu like the others.
    QAction* geometry = data->actions().at(5);
    ASSERT_NE(geometry->menu(), nullptr);
    EXPECT_FALSE(geometry->isEnabled()) << "no section exists yet";

    // A section appears in the project: the next opening shows it.
    void* packet = NewBoxPacket(16, 0, 1002, 1);
    ASSERT_NE(packet, nullptr);
    Open(data);
    // The item is fetched again because reopening rebuilds the menu, and the pointer from the
    // first opening may be stale.
    geometry = data->actions().at(5);
    EXPECT_TRUE(geometry->isEnabled());
    Open(geometry->menu());
    // Position 1 holds "Sezione 2": positions start at 0, titles at 1. Only this section has
    // become usable; position 0 stays disabled.
    QAction* second = geometry->menu()->actions().at(1);
    EXPECT_EQ(second->text(), "Sezione 2");
    EXPECT_TRUE(second->isEnabled());
    EXPECT_FALSE(geometry->menu()->actions().at(0)->isEnabled());

    // Pointing at an item shows its prompt in the message pane.
    geometry->menu()->actions().at(0)->hover();
    // The item pointed at is disabled, and its prompt is expected all the same.
    EXPECT_EQ(frame->StatusBar()->GetPaneText(0), "Sezione base o principale");
}

// Input routines are plain functions that cannot capture test variables, so what they receive is
// passed back through this global. The test resets it before triggering the item.
MenuNode g_seen;
void RecordInput(const int32_t& code, int32_t& status) {
    g_seen.node = code;
    status = 0;
}

TEST_F(PxrAppTest, AChosenDataItemReachesInputWithItsMenuRecord) {
    Start();
    NewBoxPacket(16, 0, 1002, 1);
    const InputMaskRoutine previous = SetInputRoutine(10002, &RecordInput);
    g_seen = {};
    QMenu* data = TopMenu(frame, 2);
    Open(data);
    QMenu* geometry = data->actions().at(5)->menu();
    Open(geometry);
    geometry->actions().at(1)->trigger();
    SetInputRoutine(10002, previous);

    EXPECT_EQ(g_seen.node, 10002);
    // The menu path is still there after the command has ended. Walking it must give the same node
    // number that the input routine received.
    const MenuNode chosen = pxr::app::WalkMenuPath(frame->GetMenuPath());
    EXPECT_EQ(chosen.node, 10002);
    EXPECT_EQ(chosen.caption, 16033);
    EXPECT_EQ(chosen.command, 16034);
    EXPECT_EQ(chosen.parent, 10031);
    EXPECT_TRUE(TemporaryFiles() == SessionFiles()) << "the work file is gone";
}

// Takes the place of an engine routine: it writes a text into the command's output file and sets
// the number of its title. The length leaves out the closing zero of the array: 31 bytes in
// memory, 30 written.
void WriteProjectDataText(MenuNode&, CommandResult& result) {
    const char text[] = "DATI DEL PROGETTO\r\nSezione 1\r\n";
    const int32_t start = 1;
    WriteFile(result.outputFile, start, text, static_cast<int32_t>(sizeof text - 1));
    result.textTitle = 11051;
}

TEST_F(PxrAppTest, AnAnalysisItemReachesEseguiAndItsTextIsShownUnderItsTitle) {
    Start();
    const EseguiRoutine previous = SetEseguiRoutine(3, &WriteProjectDataText);
    QMenu* analysis = TopMenu(frame, 3);
    Open(analysis);
    QAction* showData = Item(analysis, "Visualizza dati");
    ASSERT_NE(showData, nullptr);
    showData->trigger();
    SetEseguiRoutine(3, previous);

    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "Visualizzazione dati");
    // The routine wrote "\r\n" line ends; the shown text has plain "\n".
    EXPECT_EQ(shown[0].text, "DATI DEL PROGETTO\nSezione 1\n");
    EXPECT_TRUE(TemporaryFiles() == SessionFiles()) << "the work file is gone";
}

TEST_F(PxrAppTest, AnItemWithoutItsRoutineSaysTheFunctionIsNotEnabled) {
    Start();
    QMenu* data = TopMenu(frame, 2);
    Open(data);
    QAction* name = data->actions().at(0);
    // A disabled action ignores trigger(), so the rest of the test would prove nothing.
    ASSERT_TRUE(name->isEnabled());
    // The document name's mask is taken away for the time of the test.
    const InputMaskRoutine routine = SetInputRoutine(17511, nullptr);
    // Emptied so that only boxes caused by the trigger are counted.
    boxes.clear();
    name->trigger();
    // Put back before the assertion below, which leaves the test at once when it fails.
    SetInputRoutine(17511, routine);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Funzione non abilitata");
}

// The export commands that have no item in the menus: the engine answers three of them with its
// warning and the last one does nothing; none of them writes a file or changes the project.
TEST_F(PxrAppTest, TheExportCommandsWithoutAMenuItemAnswerAsTheEngineDoes) {
    Start();
    struct Case {
        UINT id;
        std::vector<std::string> shown;
    };
    const std::vector<std::string> warning{"Funzione non abilitata"};
    for (const Case& c :
         {Case{21184, warning}, Case{21185, warning}, Case{21186, warning}, Case{21187, {}}}) {
        boxes.clear();
        const QStringList before = QDir(root.path()).entryList(QDir::Files);
        // With no menu item to trigger, the command number is sent straight to the frame.
        frame->SendMessage(WM_COMMAND, MAKEWPARAM(c.id, 0), 0);
        EXPECT_EQ(boxes, c.shown) << c.id;
        EXPECT_EQ(QDir(root.path()).entryList(QDir::Files), before) << c.id;
        EXPECT_EQ(DOC().savedFlag, 1) << c.id;
    }
}

} // namespace

namespace {

TEST(DpiFactor, IsDotsPerInchOverNinetySixInHundredthsRounded) {
    struct Case {
        int dpi;
        int32_t factor;
    };
    // 97 is the one case that does not divide evenly: 9700 / 96 = 101.04, which gives 101.
    for (const Case& c : {Case{96, 100}, Case{144, 150}, Case{120, 125}, Case{97, 101}, Case{72, 75}})
        EXPECT_EQ(pxr::app::DpiFactorOf(c.dpi), c.factor) << c.dpi;
}

TEST_F(PxrAppTest, TheBackgroundPictureIsStretchedOverTheWholeView) {
    // A picture of two halves, red over blue.
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::red);
    for (int y = 10; y < 20; ++y)
        for (int x = 0; x < 40; ++x)
            picture.setPixelColor(x, y, Qt::blue);
    // The picture has to be in the program folder before Start(), so that it is there when the
    // view is made.
    ASSERT_TRUE(picture.save(root.filePath("Prog/Sfondo.jpg"), "JPG", 100));
    Start();
    pxr::app::CDOCView* view = frame->Views().front();
    ASSERT_TRUE(view->HasPicture());
    // The 2:1 picture goes into a 300 by 400 view, so stretching must distort it. The colour
    // border at row 10 of 20 then falls at y = 200, between the samples at 150 and 250. Scaled in
    // proportion it would be only 150 high and could not cover all four sample points.
    view->resize(300, 400);
    const QImage shown = view->grab().toImage();
    // Each channel may be off by up to 39, since JPEG compression and scaling alter the colours
    // slightly.
    const auto near = [](QColor a, QColor b) {
        return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40 && std::abs(a.blue() - b.blue()) < 40;
    };
    EXPECT_TRUE(near(shown.pixelColor(5, 5), Qt::red));
    EXPECT_TRUE(near(shown.pixelColor(295, 150), Qt::red));
    EXPECT_TRUE(near(shown.pixelColor(5, 250), Qt::blue));
    EXPECT_TRUE(near(shown.pixelColor(295, 395), Qt::blue));
}

TEST_F(PxrAppTest, TwoPanesOnRequestAndAClickMakesAPaneActive) {
    Start();
    // The value 200 asks for two panes, 100 for one.
    frame->SendMessage(pxr::app::WM_DOCFRAME_NOTIFY, pxr::app::kNotifyRebuildPanes, 200);
    ASSERT_EQ(frame->Views().size(), 2u);
    pxr::app::CDOCView* left = frame->Views()[0];
    pxr::app::CDOCView* right = frame->Views()[1];
    EXPECT_EQ(left->IsActivePane(), 1);
    EXPECT_EQ(right->IsActivePane(), 0);
    EXPECT_EQ(left->IsCaptionHidden(), 0);
    QTest::mouseClick(right, Qt::LeftButton, {}, QPoint(10, 40));
    EXPECT_EQ(left->IsActivePane(), 0);
    EXPECT_EQ(right->IsActivePane(), 1);
    EXPECT_EQ(frame->GetActiveView(), right);

    // From here on the views are asked from the frame again; the left and right pointers belong to
    // the earlier layout.
    frame->SendMessage(pxr::app::WM_DOCFRAME_NOTIFY, pxr::app::kNotifyRebuildPanes, 100);
    ASSERT_EQ(frame->Views().size(), 1u);
    EXPECT_EQ(frame->centralWidget(), frame->Views().front());
}

int g_drawingCommands = 0;
void CountDrawingCommand(MenuNode&, CommandResult&) { ++g_drawingCommands; }

// Opening a project also sends its drawings to the CAD program (the drawing command, once); a new
// project sends nothing.
TEST_F(PxrAppTest, AProjectSavedFromTheFileMenuOpensAgainUnderItsName) {
    Start();
    const EseguiRoutine previousDrawing = SetEseguiRoutine(10, &CountDrawingCommand);
    g_drawingCommands = 0;
    const QString path = root.filePath("Trave.pxr");
    // The hook answers both the save and the open dialog with the same path. It holds the path by
    // reference, so it must be replaced before this test returns.
    auto previous = pxr::shell::SetFileDialogHook([&](const pxr::shell::FileDialogRequest&, std::string& chosen) {
        chosen = path.toStdString();
        return true;
    });
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(57604, 0), 0); // "Sa&lva con nome..."
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(frame->windowTitle(), "PXR - Trave.pxr");

    frame->SendMessage(WM_COMMAND, MAKEWPARAM(57600, 0), 0); // "&Nuovo"
    EXPECT_EQ(frame->windowTitle(), "PXR - Senza nome");
    // Neither saving nor starting a new project has run the drawing routine, so the count of 1
    // below comes from opening alone.
    EXPECT_EQ(g_drawingCommands, 0);
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(57601, 0), 0); // "&Apri..."
    EXPECT_EQ(frame->windowTitle(), "PXR - Trave.pxr");
    EXPECT_EQ(g_drawingCommands, 1);
    SetEseguiRoutine(10, previousDrawing);
    EXPECT_EQ(app.Document()->GetPathName(), path);
    EXPECT_TRUE(boxes.empty());
    pxr::shell::SetFileDialogHook(previous);
}

} // namespace

namespace {

// One call of the progress entry, as a calculation makes it.
int32_t Progress(int32_t code, int32_t position = 0) {
    // Starts at -1, a value none of the cases expects, so an update that leaves it unwritten is
    // noticed.
    int32_t cancel = -1;
    DOCProgress("Analisi termica", position, code, cancel);
    return cancel;
}

struct CloseCase {
    int32_t progressCode; // 1 with "Annulla", 0 without
    int32_t answer;       // to the question, when asked
    size_t questions;
    int32_t cancel;     // seen at the next update
    bool closedAfter;   // once the calculation has returned
};

// GoogleTest finds this function by its parameter type and uses it to describe a failing case, so
// it has to stay in the namespace of CloseCase.
void PrintTo(const CloseCase& entry, std::ostream* out) {
    *out << "code " << entry.progressCode << " answer " << entry.answer;
}

class CloseDuringCalculation : public PxrAppTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(CloseDuringCalculation, AsksToCancelFirstAndClosesOnlyAfterTheCalculation) {
    const CloseCase& entry = GetParam();
    Start();
    // The answer is queued before close(), because the question is asked while close() is running.
    answers.push_back(entry.answer);
    Progress(entry.progressCode);
    // Closing is refused in every case as long as the calculation runs, whatever the answer.
    EXPECT_FALSE(frame->close());
    EXPECT_TRUE(frame->isVisible());
    ASSERT_EQ(boxes.size(), entry.questions);
    if (entry.questions > 0) {
        EXPECT_NE(boxes[0].find("Interromperlo"), std::string::npos);
    }
    // Code 2 is an ordinary update; through it the calculation learns whether to stop.
    EXPECT_EQ(Progress(2, 50), entry.cancel);
    EXPECT_TRUE(frame->isVisible());
    Progress(3);
    // Code 3 has ended the calculation; a close still waiting in the event queue gets its chance
    // to run here.
    QCoreApplication::processEvents();
    EXPECT_EQ(frame->isVisible(), !entry.closedAfter);
}

// Yes cancels the calculation and the window closes after it. No lets it go on and the window
// stays. Without "Annulla" nothing is asked and nothing is cancelled, yet the window still closes
// at the end; the queued answer goes unused.
INSTANTIATE_TEST_SUITE_P(Answers, CloseDuringCalculation,
                         ::testing::Values(CloseCase{1, kIdYes, 1, 1, true}, CloseCase{1, kIdNo, 1, 0, false},
                                           CloseCase{0, kIdYes, 0, 0, true}));

TEST_F(PxrAppTest, APrintPartIsEditedInThePrintTextEditor) {
    Start();
    const QString path = root.filePath(QStringLiteral("parte.TMP"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Riga 1\r\n");
    file.close();
    frame->Printing().SetParts({{path, "Dati assegnati", "Dati assegnati", 1, false}});
    // Scheduled before the command is sent, because SendMessage does not return while the modal
    // editor is open. The timer fires inside the editor's own event loop, and clicking OK there
    // lets the command finish.
    QTimer::singleShot(0, [] {
        auto* editor = dynamic_cast<pxr::app::CEditTextDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->windowTitle(), "Dati assegnati");
        // Typing starts after the existing text, on the empty line that follows "Riga 1".
        editor->Editor()->moveCursor(QTextCursor::End);
        QTest::keyClicks(editor->Editor(), "Riga 2");
        QTest::mouseClick(editor->GetDlgItem(IDOK), Qt::LeftButton);
    });
    frame->SendMessage(WM_COMMAND, 21164, 0);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file keeps its "\r\n" line end through the editor, and no line end is added after the
    // typed line.
    EXPECT_EQ(file.readAll(), "Riga 1\r\nRiga 2");
    // A part the engine did not produce opens nothing.
    frame->SendMessage(WM_COMMAND, 21165, 0);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

} // namespace

} // namespace main_window_test
