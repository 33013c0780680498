// The module windows' undo and redo, view steps and module templates, driven through the window's
// commands as the menus send them.
#include "cad/app/module_frame.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QTest>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

#include "cad/app/cad_doc.h"
#include "cad/app/module_template_dialog.h"
#include "cad/app/tests/app_test_support.h"
#include "cad/app/tests/module_test_support.h"
#include "cad/engine/commands/zoom_job.h"
#include "cad/engine/database/engine_values.h"
#include "cad/engine/database/layer_entry.h"
#include "cad/engine/database/tests/object_access_test_support.h"
#include "cad/engine/database/view_record.h"
#include "cad/shell/file_dialog.h"
#include "cad/views/cad_view.h"
#include "platform/ui/doc_view.h"

namespace module_frame_test {

using namespace accesstest;
using apptest::RunningApp;
using moduletest::OnModal;
using moduletest::Stored;
namespace fs = std::filesystem;

namespace {

constexpr UINT kCmdZoomIn = 32819;

struct ModuleWindow : ::testing::Test {
    ModuleWindow() {
        // The constructor tolerates a failed open: a null frame gives a null module, which the
        // first test asserts against before using either. The frame, module and document are
        // reached through run, which lives as long as the fixture.
        frame = run.OpenModule("Pianta");
        module = frame ? frame->m_pModule : nullptr;
        document = run.app().EngineDocument();
    }

    // A command of the window as the menu sends it.
    void Command(UINT id) { frame->SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0); }
    // Asks the window afresh on each call, so the text and the enabled state are those of the
    // stacks at that moment. A CCmdUI kept from before a command would show the old state.
    CCmdUI Item(UINT id) { return moduletest::MenuItem(*frame, id); }
    void AddLine(double x) { moduletest::AddLine(*frame, *document, x); }
    void RemoveFirst() { moduletest::RemoveFirst(*frame, *document); }
    void Report() { moduletest::ReportEdit(*frame); }
    // A zoom as the view's zoom job does it: the view step first, then the new origin and scale.
    void Zoom(double scale) {
        // The step has to be recorded while the module still holds the old view. Sent after
        // SetVistaGRC, it would save the new values, and undo could not bring back the earlier
        // ones.
        frame->SendMessage(WM_CAD_NOTIFY, 37, kCmdZoomIn);
        const double values[3] = {0.5, 0.25, scale};
        // Notification 7 answers with the address of the view block as an integer, so the values
        // are written straight into the module's own data. Selector 11 takes the three doubles
        // together.
        SetVistaGRC(reinterpret_cast<uint8_t*>(frame->SendMessage(WM_CAD_NOTIFY, 7, 0)), values, 11);
    }
    std::vector<double> View() {
        std::vector<double> values(3);
        for (int32_t i = 0; i < 3; ++i)
            LoadValueGRC(*module, &values[static_cast<size_t>(i)], 31 + i);
        return values;
    }
    // Looks the stacks up by the frame's module code and kind, so a changed m_nModuleKind would
    // search for another pair. The tests call it after adding a line and use the result directly.
    CCADUndoMD* Stacks() {
        return run.app().m_undo.FindModuleUndo(frame->m_nModuleCode, frame->m_nModuleKind);
    }

    RunningApp run;
    CCADFrame* frame = nullptr;
    RecordModulo* module = nullptr;
    RecordDocumento* document = nullptr;
};

TEST_F(ModuleWindow, UndoAndRedoAcrossItsCommandsRestoreTheModuleByteForByte) {
    ASSERT_NE(module, nullptr);
    std::vector<std::vector<uint8_t>> states{Stored(*module)};
    std::vector<std::vector<double>> views{View()};
    // Element 0 is the state before any command and element i the state after the i-th, so the
    // four commands below give five entries in both lists.
    const auto step = [&] {
        states.push_back(Stored(*module));
        views.push_back(View());
    };
    AddLine(1);
    step();
    Zoom(0.02);
    step();
    AddLine(2);
    step();
    RemoveFirst();
    step();
    // RemoveFirst changes the module without naming a recent command, so the undo text is still
    // the one AddLine set.
    EXPECT_EQ(Item(kCmdUndo).m_strText, QStringLiteral("&Annulla Linea\tCtrl+Z"));
    EXPECT_EQ(Item(kCmdRedo).m_strText, QStringLiteral("Impossibile ripetere\tCtrl+Y"));
    EXPECT_FALSE(Item(kCmdRedo).m_bEnabled);

    // Cleared here so that the IsModified check after the loop can only be satisfied by the undo
    // commands themselves, not by the edits above.
    run.app().m_pCurrentDoc->SetModifiedFlag(FALSE);
    // Undo from state i must give state i - 1: i runs from 4 down to 1, and the last round
    // compares with the untouched module. The view is compared as well, because one of the four
    // steps is a zoom.
    for (size_t i = states.size() - 1; i > 0; --i) {
        ASSERT_TRUE(Item(kCmdUndo).m_bEnabled);
        Command(kCmdUndo);
        EXPECT_EQ(Stored(*module), states[i - 1]) << "after undoing to state " << i - 1;
        EXPECT_EQ(View(), views[i - 1]) << "after undoing to state " << i - 1;
    }
    EXPECT_TRUE(run.app().m_pCurrentDoc->IsModified());
    EXPECT_FALSE(Item(kCmdUndo).m_bEnabled);
    EXPECT_EQ(Item(kCmdUndo).m_strText, QStringLiteral("Impossibile annullare\tCtrl+Z"));
    EXPECT_EQ(Item(kCmdRedo).m_strText, QStringLiteral("&Ripristina Linea\tCtrl+Y"));
    // The same states are walked forwards, so each redo must rebuild exactly the bytes its undo
    // took away, including the line that RemoveFirst deleted.
    for (size_t i = 1; i < states.size(); ++i) {
        Command(kCmdRedo);
        EXPECT_EQ(Stored(*module), states[i]) << "after redoing to state " << i;
        EXPECT_EQ(View(), views[i]) << "after redoing to state " << i;
    }
    EXPECT_FALSE(Item(kCmdRedo).m_bEnabled);
}

TEST_F(ModuleWindow, ANewStepAfterAnUndoEmptiesRedoAndAnEmptyRecordPushesNothing) {
    AddLine(1);
    AddLine(2);
    Command(kCmdUndo);
    ASSERT_TRUE(Item(kCmdRedo).m_bEnabled);
    AddLine(3);
    EXPECT_FALSE(Item(kCmdRedo).m_bEnabled);
    // A disabled menu item alone could hide steps left on disk, so the redo file itself must have
    // shrunk to nothing.
    EXPECT_EQ(fs::file_size(Stacks()->m_redo.Path()), 0u);

    // Top is compared instead of the menu text, because a pushed empty step could leave the text
    // unchanged while still costing the user an undo that does nothing.
    const int32_t top = Stacks()->m_undo.Top();
    Report(); // a command that changed nothing
    EXPECT_EQ(Stacks()->m_undo.Top(), top);
}

TEST_F(ModuleWindow, ADamagedUndoFileGivesAMessageNamingItAndLeavesTheModuleAlone) {
    AddLine(1);
    AddLine(2);
    const std::string path = Stacks()->m_undo.Path();
    // The file is shortened through a second descriptor, behind the stack's back, so its Top still
    // counts the six bytes that are gone and the newest step can no longer be read in full.
    const int fd = ::open(path.c_str(), O_RDWR);
    ASSERT_EQ(::ftruncate(fd, Stacks()->m_undo.Top() - 6), 0);
    ::close(fd);
    const auto before = Stored(*module);

    // Both recorders are set up before the command: the damage has to come out as one ordinary
    // message with the file's path, and must not reach the fatal-error path.
    moduletest::FatalRecorder fatal;
    MessageRecorder messages;
    Command(kCmdUndo);
    ASSERT_EQ(messages.texts().size(), 1u);
    EXPECT_NE(messages.texts()[0].find(path), std::string::npos) << messages.texts()[0];
    EXPECT_TRUE(fatal.Routines().empty());
    EXPECT_EQ(Stored(*module), before);
    // After the failed read neither stack is offered any more, although two steps had been pushed.
    EXPECT_FALSE(Item(kCmdUndo).m_bEnabled);
    EXPECT_FALSE(Item(kCmdRedo).m_bEnabled);
}

TEST_F(ModuleWindow, ARunningCommandDisablesUndoAndEndsBeforeTheWindowsNextCommand) {
    AddLine(1);
    ASSERT_TRUE(Item(kCmdUndo).m_bEnabled);
    frame->GetDrawingView()->StartZoomJob(kZoomFinestra); // waits for the window's two corners
    // Notification 1 answers nonzero while a job is running in the window. The check makes sure
    // the zoom job really is waiting, otherwise the disabled item below would prove nothing.
    ASSERT_NE(frame->SendMessage(WM_CAD_NOTIFY, 1, 0), 0);
    EXPECT_FALSE(Item(kCmdUndo).m_bEnabled);
    const auto before = Stored(*module);
    // The item is disabled, but the command is sent to the window directly. The window ends the
    // waiting job first and then carries out the undo, so afterwards no job runs and the line is
    // gone.
    Command(kCmdUndo);
    EXPECT_EQ(frame->SendMessage(WM_CAD_NOTIFY, 1, 0), 0);
    EXPECT_NE(Stored(*module), before);
}

// Templates: the file prompt answers with one path; the parts dialog checks the boxes asked.
struct ModuleTemplates : ModuleWindow {
    ModuleTemplates() {
        // The path lies in the running application's own folder and is set anew for each test,
        // since the string behind Path outlives the fixture.
        Path() = run.folder() + "/pianta.gmm";
        SetFileDialogRunner(&Answer);
    }
    // The runner is installed outside the fixture, so it is taken out again here; otherwise later
    // tests would have their file prompts answered with this path.
    ~ModuleTemplates() override { SetFileDialogRunner(nullptr); }
    // Static because Answer is handed over as a plain function pointer and has no fixture object
    // to read the path from.
    static std::string& Path() {
        static std::string path;
        return path;
    }
    static bool Answer(const FileDialogRequest&, FileDialogAnswer& answer) {
        answer.path = QString::fromStdString(Path());
        return true;
    }
    void Load(std::initializer_list<int> boxes) {
        // This must come before the command. OnModal only queues a zero timer, the command then
        // blocks in the dialog's own event loop, and the timer fires inside that loop. Queued
        // after the command, it would come too late to press anything.
        OnModal<CModelloModuloDlg>([boxes](CModelloModuloDlg& dialog) {
            for (int id : boxes) {
                QWidget* box = dialog.GetDlgItem(id);
                // The click lands six pixels from the left edge, on the check mark. The middle of
                // a wide box can lie beyond its text, where a click does not toggle it.
                QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
            }
            QTest::mouseClick(dialog.GetDlgItem(IDOK), Qt::LeftButton);
        });
        Command(kCmdLoadTemplate);
    }
};

TEST_F(ModuleTemplates, ASavedTemplateOverwritesALongerOneAndLoadsBack) {
    // The first template is saved from a module with a long description, so the file is longer.
    Deallocate(module->descrizione);
    Allocate(module->descrizione, 4000);
    // The length field has to match the newly allocated block, as the module is saved from both.
    module->dimDescrizione = 4000;
    Command(kCmdSaveTemplate);
    const auto longer = fs::file_size(Path());
    CCADFrame* other = run.OpenModule("Vuoto");
    int32_t background = 0x123456;
    StoreValueGRC(*other->m_pModule, &background, 101);
    // Sent to the second window itself, because Command always addresses the fixture's frame. The
    // file prompt gives the same path, so this save replaces the first template.
    other->SendMessage(WM_COMMAND, MAKEWPARAM(kCmdSaveTemplate, 0), 0);
    // Had the old tail been left in place, both sizes would be equal. The second file must be more
    // than 3000 bytes shorter, which leaves some slack below the 4000 bytes of the description.
    EXPECT_LT(fs::file_size(Path()) + 3000, longer);

    moduletest::FatalRecorder fatal;
    MessageRecorder messages;
    // The template goes into the fixture's module, which never had the colour value stored in the
    // other one, so reading it back proves that the second save is what was loaded.
    Load({1740}); // the graphic settings of the second template
    EXPECT_TRUE(messages.texts().empty()) << messages.texts()[0];
    EXPECT_TRUE(fatal.Routines().empty());
    int32_t loaded = 0;
    LoadValueGRC(*module, &loaded, 101);
    EXPECT_EQ(loaded, 0x123456);
}

TEST_F(ModuleTemplates, ADamagedTemplateIsRefusedWithAMessageAndChangesNothing) {
    Command(kCmdSaveTemplate);
    // The good template is read once and kept in memory, since every case below overwrites the
    // file.
    std::vector<char> bytes(fs::file_size(Path()));
    {
        std::FILE* file = std::fopen(Path().c_str(), "rb");
        ASSERT_EQ(std::fread(bytes.data(), 1, bytes.size(), file), bytes.size());
        std::fclose(file);
    }
    struct Case {
        const char* what;
        size_t keep; // bytes kept of the good template
        // Must be below keep when it is used, as it indexes the shortened copy.
        size_t flip; // a byte turned over, or SIZE_MAX
    };
    const Case cases[] = {
        {"cut short", bytes.size() / 2, SIZE_MAX},
        {"header byte changed", bytes.size(), 5},
        {"empty", 0, SIZE_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<char> damaged(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(c.keep));
        // Exclusive or with a nonzero value changes the byte whatever it held before, so the case
        // cannot turn into an undamaged file by chance.
        if (c.flip != SIZE_MAX) damaged[c.flip] = static_cast<char>(damaged[c.flip] ^ 0x5A);
        std::FILE* file = std::fopen(Path().c_str(), "wb");
        // An empty vector may have no storage at all, and fwrite takes no null buffer.
        if (!damaged.empty()) std::fwrite(damaged.data(), 1, damaged.size(), file);
        std::fclose(file);
        const auto before = Stored(*module);
        moduletest::FatalRecorder fatal;
        MessageRecorder messages;
        // All three parts are requested, so a loader that applied one part before finding the
        // damage in another would show up in the comparison of the stored bytes.
        Load({1740, 1742, 1743});
        EXPECT_TRUE(fatal.Routines().empty());
        ASSERT_EQ(messages.texts().size(), 1u);
        EXPECT_NE(messages.texts()[0].find("pianta.gmm"), std::string::npos) << messages.texts()[0];
        EXPECT_EQ(Stored(*module), before);
        // This test makes no edits, so an enabled undo could only come from a step pushed by the
        // refused load.
        EXPECT_FALSE(Item(kCmdUndo).m_bEnabled);
    }
}

TEST_F(ModuleTemplates, LoadingOnlyLayersPushesNoStepAndKeepsRedo) {
    Command(kCmdSaveTemplate);
    AddLine(1);
    AddLine(2);
    Command(kCmdUndo);
    // The undo above leaves one step on each stack. Pushing a step for the load would raise the
    // undo top and empty redo, so both tops are noted.
    const int32_t undoTop = Stacks()->m_undo.Top();
    const int32_t redoTop = Stacks()->m_redo.Top();
    Load({1742});
    EXPECT_EQ(Stacks()->m_undo.Top(), undoTop);
    EXPECT_EQ(Stacks()->m_redo.Top(), redoTop);
    EXPECT_TRUE(Item(kCmdRedo).m_bEnabled);
}

TEST_F(ModuleTemplates, TheOkButtonFollowsTheBoxes) {
    CModelloModuloDlg dialog;
    // Create shows the dialog without a modal loop, so the test can click its controls directly
    // and needs no OnModal.
    ASSERT_TRUE(dialog.Create());
    QWidget* ok = dialog.GetDlgItem(IDOK);
    EXPECT_TRUE(ok->isEnabled());
    EXPECT_FALSE(dialog.GetDlgItem(1738)->isEnabled());
    EXPECT_FALSE(dialog.GetDlgItem(1739)->isEnabled());
    QWidget* styles = dialog.GetDlgItem(1743);
    // OK is enabled before anything is clicked and follows the boxes from then on: the first click
    // checks the styles box, the second clears it and leaves nothing to load.
    QTest::mouseClick(styles, Qt::LeftButton, {}, QPoint(6, styles->height() / 2));
    EXPECT_TRUE(ok->isEnabled());
    QTest::mouseClick(styles, Qt::LeftButton, {}, QPoint(6, styles->height() / 2));
    EXPECT_FALSE(ok->isEnabled());
}

TEST_F(ModuleWindow, TitlesNameTheModuleByKindAndAVariablesModuleKeepsItsTitle) {
    struct Case {
        int32_t kind;
        const char* title;
    };
    const Case cases[] = {{10101, "Modulo Disegno: Tavola"},
                          {10201, "Modulo Blocco: Tavola"},
                          {10301, "Modulo Processo: Tavola"},
                          {10401, "Modulo Procedura: Tavola"}};
    for (const Case& c : cases) {
        CCADFrame* shown = run.OpenModule("Tavola", c.kind);
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->GetWindowText(), QString::fromUtf8(c.title));
    }
    frame->SetWindowText(QStringLiteral("Finestra"));
    // Kind 10501 is the variables module. A title set by hand makes it visible that UpdateTitle
    // leaves the text alone.
    frame->m_nModuleKind = 10501;
    frame->UpdateTitle();
    EXPECT_EQ(frame->GetWindowText(), QStringLiteral("Finestra"));
    // The frame gets a drawing kind back before the fixture closes it, as its undo stacks are
    // looked up by kind.
    frame->m_nModuleKind = 10101;
}

// A drawing view that counts the clicks that reach it.
class RecordingView : public CCADView {
  public:
    int presses = 0;

  protected:
    void mousePressEvent(QMouseEvent* event) override {
        // Counted before the base class acts, so a press is recorded by its arrival alone,
        // whatever the view then does with it.
        ++presses;
        CCADView::mousePressEvent(event);
    }
};

TEST(ModuleWindowClicks, TheClickThatActivatesAWindowNeverReachesTheDrawing) {
    RunningApp run;
    CCADDoc* document = run.app().m_pCurrentDoc;
    // The test builds its own template so that the windows get a RecordingView; those opened
    // through run.OpenModule would not count presses.
    CMultiDocTemplate windows(
        183, [] { return new CCADDoc; }, [] { return new CMDSFrame; }, [] { return new RecordingView; });
    const auto open = [&](const QString& name) {
        auto* frame = dynamic_cast<CCADFrame*>(windows.CreateNewFrame(document));
        frame->SetModule(name, 0, 10101, 0, 0, FALSE, FALSE);
        windows.InitialUpdateFrame(frame, document, TRUE);
        frame->SendMessage(WM_CAD_NOTIFY, 35, 0);
        return frame;
    };
    CCADFrame* first = open("Primo");
    CCADFrame* second = open("Secondo");
    auto* view = dynamic_cast<RecordingView*>(first->GetDrawingView());
    ASSERT_NE(view, nullptr);
    // The second window must be the active one, or the first click below would not be an
    // activating click.
    ASSERT_EQ(run.frame().ActiveModuleFrame(), second);

    // This click only brings the first window to the front and the count stays at 0. The same
    // click repeated finds the window active and raises it to 1.
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(run.frame().ActiveModuleFrame(), first);
    EXPECT_EQ(view->presses, 0);
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(view->presses, 1);

    // Activated by a command (F2, the window list), the window takes the next click.
    second->MDIActivate();
    second->SendMessage(WM_CAD_NOTIFY, 35, 0);
    first->MDIActivate();
    first->SendMessage(WM_CAD_NOTIFY, 35, 0);
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(view->presses, 2);
}

} // namespace

} // namespace module_frame_test
