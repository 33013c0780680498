// Editing a print block in the running program: the drawing view's print set-up opens with the
// block's page layout installed and the drawing stopping at the block; whatever the set-up ends
// with, the module's own settings, the frame's stop block and the view's flags come back.
#include "cad/app/print_block_editor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "cad/app/cad_app.h"
#include "cad/app/procedure_cad_view.h"
#include "cad/app/procedure_frame.h"
#include "cad/app/tests/app_test_support.h"
#include "cad/engine/database/print_settings.h"
#include "cad/engine/procedure/tree/action_blocks.h"
#include "cad/engine/procedure/tree/tests/tree_fixture.h"
#include "cad/views/print_dialog.h"
#include "cad/views/tests/modal_guard.h"

namespace print_block_editor_test {

namespace {

// The scale that marks the block's page: reading 250 from the module means that the block's page
// is installed, and the accepting test doubles it to 500.
constexpr double kBlockScale = 250.0;

// Answers the print set-up once it shows.
void OnPrintSetUp(const std::function<void(CStampaCAD&)>& answer) {
    // Has to be registered before Edit is called, because Edit does not return until the dialog
    // ends. The answer is captured by copy, as it runs after this function has returned, and it
    // must end the dialog itself.
    modalguard::WhenModal<QDialog>([answer](QDialog& window) {
        auto* dialog = dynamic_cast<CStampaCAD*>(&window);
        ASSERT_NE(dialog, nullptr) << window.metaObject()->className();
        answer(*dialog);
    });
}

// A procedure module "Calcolo" open in its window, in the running program, with one print block
// whose page layout prints at 1:250.
class PrintBlockEdit : public treetest::ProcedureTree {
  protected:
    void SetUp() override {
        run = std::make_unique<apptest::RunningApp>();
        ASSERT_TRUE(run->started());
        frame = dynamic_cast<CProcessFrame*>(run->OpenModule(QStringLiteral("Calcolo"), kModuloProcedura));
        ASSERT_NE(frame, nullptr);
        module = frame->m_pModule;
        root = frame->root;
        ASSERT_NE(root, nullptr);
        view = dynamic_cast<CProcCADView*>(frame->GetDrawingView());
        ASSERT_NE(view, nullptr);
        print = Make<CCADPStampa>(*root, kNodoStampa);
        frame->InitialUpdateViews();
        ASSERT_EQ(print->frame, frame);

        // The module's record serves as a workbench here: its own bytes are saved, the block's
        // page is built in it and copied to the block, then the own bytes go back. Saving any
        // later would capture the block's scale as the module's.
        own.assign(module->stampa, module->stampa + kSizePrintState);
        PrintSettingsBlock s = LoadPrintSettings(*module);
        s.scaleMode = 2;
        s.fixedScale = kBlockScale;
        StorePrintSettings(*module, s);
        print->pageRecord.assign(module->stampa, module->stampa + kSizePrintState);
        std::copy(own.begin(), own.end(), module->stampa);
    }
    void TearDown() override { run.reset(); }

    bool OwnSettingsBack() const {
        // Only the settings at the start of the state are compared; the bytes after
        // kSizePrintSettings are left out.
        return std::equal(own.begin(), own.begin() + kSizePrintSettings, module->stampa);
    }

    std::unique_ptr<apptest::RunningApp> run;
    CProcessFrame* frame = nullptr;
    CProcCADView* view = nullptr;
    CCADPStampa* print = nullptr;
    std::vector<uint8_t> own;
};

TEST_F(PrintBlockEdit, CancellingTheSetUpRestoresTheModuleAndLeavesTheBlockAsItWas) {
    // A copy, since the check after Edit needs the bytes as they were before it.
    const std::vector<uint8_t> blockPage = print->pageRecord;
    bool opened = false;
    OnPrintSetUp([&](CStampaCAD& dialog) {
        opened = true;
        // The set-up shows the block's page over the drawing up to the block.
        EXPECT_EQ(dialog.m_nCallerMode, 1);
        // Read from the module, not from the block: for as long as the dialog is open, the block's
        // page stands in the module's place.
        EXPECT_EQ(LoadPrintSettings(*module).fixedScale, kBlockScale);
        EXPECT_EQ(frame->stopNode, print);
        EXPECT_EQ(view->redrawFlags & kRidisegnoStampa, kRidisegnoStampa);
        EXPECT_TRUE(CADApp()->m_bProcedurePrinting);
        dialog.EndDialog(IDCANCEL);
    });
    // The handler's captures by reference stay valid because the dialog opens and closes inside
    // this call.
    const int32_t result = print->Edit(view, root, root);
    // The expectations inside the handler count only if it ran, which this confirms.
    EXPECT_TRUE(opened);
    EXPECT_NE(result, 1);
    EXPECT_FALSE(view->IsPrintJobActive());
    EXPECT_TRUE(OwnSettingsBack());
    EXPECT_EQ(print->pageRecord, blockPage);
    EXPECT_EQ(frame->stopNode, nullptr);
    EXPECT_EQ(view->redrawFlags, 0);
    EXPECT_FALSE(CADApp()->m_bProcedurePrinting);
}

TEST_F(PrintBlockEdit, AcceptingTheSetUpGivesTheBlockThePageChosenAndRestoresTheModule) {
    OnPrintSetUp([&](CStampaCAD& dialog) {
        // Plays the user's choice by writing to the module's settings while the block's page is
        // installed; on IDOK Edit carries them into the block, here 500 instead of 250.
        PrintSettingsBlock chosen = LoadPrintSettings(*module);
        chosen.fixedScale = 2 * kBlockScale;
        StorePrintSettings(*module, chosen);
        dialog.EndDialog(IDOK);
    });
    EXPECT_EQ(print->Edit(view, root, root), 1);
    EXPECT_FALSE(view->IsPrintJobActive());
    PrintSettingsBlock taken;
    // The page record is plain bytes, laid over a settings block to read its scale; the block must
    // be at least kSizePrintState bytes long.
    std::copy_n(print->pageRecord.begin(), kSizePrintState, reinterpret_cast<uint8_t*>(&taken));
    EXPECT_EQ(taken.fixedScale, 2 * kBlockScale);
    EXPECT_TRUE(OwnSettingsBack());
    EXPECT_EQ(frame->stopNode, nullptr);
    EXPECT_EQ(view->redrawFlags, 0);
}

TEST_F(PrintBlockEdit, AStopBlockSetByTheCallerIsKept) {
    CCADPNode* end = root->children.back();
    // With a stop node already set, Edit must neither put the print block in its place nor clear
    // it afterwards.
    frame->stopNode = end;
    OnPrintSetUp([&](CStampaCAD& dialog) {
        EXPECT_EQ(frame->stopNode, end);
        dialog.EndDialog(IDCANCEL);
    });
    print->Edit(view, root, root);
    EXPECT_EQ(frame->stopNode, end);
    frame->stopNode = nullptr;
}

TEST_F(PrintBlockEdit, WithoutAViewTheBlockKeepsItsSettings) {
    const std::vector<uint8_t> blockPage = print->pageRecord;
    // No dialog answer is registered, as none may open. The result is 1, the same as for an
    // accepted set-up, although the page does not change.
    EXPECT_EQ(print->Edit(nullptr, root, root), 1);
    EXPECT_EQ(print->pageRecord, blockPage);
    EXPECT_TRUE(OwnSettingsBack());
    EXPECT_EQ(frame->stopNode, nullptr);
}

} // namespace

} // namespace print_block_editor_test
