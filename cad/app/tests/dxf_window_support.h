// A drawing window of the running program and its File > Importa > DXF, for the tests that import
// DXF files as the user does: the unit dialog answered with one file unit as one metre, the file
// dialog answered with the file the test names, the imported drawing's placement cancelled.
#pragma once

#include <QSize>
#include <QString>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "cad/app/cad_app.h"
#include "cad/app/exchange_view.h"
#include "cad/app/import_scale_dialog.h"
#include "cad/app/main_frame.h"
#include "cad/app/module_frame.h"
#include "cad/app/plugin_host.h"
#include "cad/app/tests/app_test_support.h"
#include "cad/engine/commands/zoom_job.h"
#include "cad/engine/database/module_lists.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/module_store.h"
#include "cad/shell/file_dialog.h"
#include "testsupport/dialog_test_support.h"
#include "testsupport/modal_test_support.h"
#include "uilib/profile_cache.h"

namespace dxftest {

// The names of the block modules of the open document, sorted.
inline std::vector<std::u16string> BlockNames() {
    std::vector<std::u16string> names;
    int32_t count = 0;
    GetNumModuli(*CADApp()->EngineDocument(), count, kModuloBlocco);
    for (int32_t i = 1; i <= count; ++i) {
        DOC_ValueMD summary{};
        ReadValueModulo(*CADApp()->EngineDocument(), summary, i, kModuloBlocco);
        names.emplace_back(summary.nome);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The file the next file dialog answers with (to open or to write); empty cancels it. The
// dialogs shown are counted.
inline std::string g_dialogFile;
inline int g_fileDialogs = 0;
inline bool AnswerFileDialog(const FileDialogRequest&, FileDialogAnswer& answer) {
    ++g_fileDialogs;
    answer.path = QString::fromStdString(g_dialogFile);
    return !g_dialogFile.empty();
}

// The program with a drawing module open in its window ("Disegno" unless named) and the DXF
// plug-in loaded.
class DxfWindow : public ::testing::Test {
  protected:
    explicit DxfWindow(const char* module = "Disegno") : module_(module) {}
    void SetUp() override {
        SetFileDialogRunner(&AnswerFileDialog);
        ASSERT_TRUE(run_.started());
        frame_ = run_.OpenModule(module_);
        ASSERT_NE(frame_, nullptr);
        view_ = dynamic_cast<CExchangeView*>(frame_->GetDrawingView());
        ASSERT_NE(view_, nullptr);
        for (int32_t i = 0; i < CADApp()->m_aPlugins.GetSize(); ++i)
            if (CADApp()->m_aPlugins.GetAt(i)->m_strName == "DXF") dxf_ = i;
        ASSERT_GE(dxf_, 0) << "Torvelimax_DXF is not beside the program";
    }
    void TearDown() override {
        SetFileDialogRunner(nullptr);
        g_dialogFile.clear();
        g_fileDialogs = 0;
    }

    // File > Importa > DXF on the file with one file unit as one metre, or as the unit given by
    // its place in the dialog's list (1 km, 4 m, 7 mm).
    void Import(const std::string& path, int unit = 4) {
        g_dialogFile = path;
        LVWriteProfileInt(QStringLiteral("DXFImport"), QStringLiteral("DXFUnit"), unit);
        modaltest::WhenModal<CDXFImportScaleDlg>(
            [](CDXFImportScaleDlg& dialog) { QTest::mouseClick(dialog.GetDlgItem(IDOK), Qt::LeftButton); });
        run_.frame().SendMessage(WM_COMMAND, MAKEWPARAM(kCmdPluginImportFirst + static_cast<UINT>(dxf_), 0),
                                 0);
        run_.Idle();
    }

    // The imported drawing module, or null; the placement the import starts is cancelled with Esc.
    RecordModulo* ImportedModule() {
        // A refused import names no module, and looking a module up by kind 0 would end the program.
        RecordModulo* root = nullptr;
        if (view_->importedModuleCode > 0)
            GetPointerModulo(*CADApp()->EngineDocument(), view_->importedModuleKind, view_->importedModuleCode,
                             root);
        if (view_->IsCommandRunning()) {
            QTest::keyClick(view_, Qt::Key_Escape);
            run_.Idle();
        }
        return root;
    }

    // The imported drawing module opened in a window of the given size and zoomed to its extents,
    // as the user looks at it after the import; null when it cannot be shown.
    CExchangeView* ShowImported(QSize size, CCADFrame*& frame) {
        RecordModulo* root = ImportedModule();
        frame = nullptr;
        if (root == nullptr) return nullptr;
        ModuleChoice choice;
        choice.name = QString::fromStdU16String(std::u16string(root->nome));
        choice.code = view_->importedModuleCode;
        choice.kind = view_->importedModuleKind;
        frame = run_.frame().OpenModuleFrame(choice);
        if (frame == nullptr) return nullptr;
        run_.Idle();
        auto* view = dynamic_cast<CExchangeView*>(frame->GetDrawingView());
        if (view == nullptr) return nullptr;
        frame->resize(size);
        frame->show();
        run_.Idle();
        view->StartZoomJob(kZoomEsteso);
        run_.Idle();
        return view;
    }

    const char* module_;
    apptest::RunningApp run_;
    dialogtest::MessageRecorder messages_;
    CCADFrame* frame_ = nullptr;
    CExchangeView* view_ = nullptr;
    int32_t dxf_ = -1;
};

} // namespace dxftest
