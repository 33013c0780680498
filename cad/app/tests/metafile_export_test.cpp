// File > Export > Metafile: the selected objects of a module are drawn into an enhanced metafile
// as the module's view shows them; the file is read back by our record walker and by the
// independent emf2svg-conv.
#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "cad/app/engine_document_callbacks.h"
#include "cad/app/tests/app_test_support.h"
#include "cad/app/tests/module_test_support.h"
#include "cad/engine/database/engine_values.h"
#include "cad/engine/database/layer_entry.h"
#include "cad/engine/database/object_access.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/object_types.h"
#include "cad/engine/database/style_table.h"
#include "cad/engine/database/tests/object_access_test_support.h"
#include "cad/engine/database/view_record.h"
#include "cad/engine/render/grc_access.h"
#include "cad/services/document_callbacks.h"
#include "cad/shell/file_dialog.h"
#include "cad/views/cad_view.h"
#include "testsupport/dialog_test_support.h"
#include "testsupport/emf_reader.h"

namespace metafile_export_test {

namespace {

using apptest::RunningApp;

constexpr UINT kCmdExportMetafile = 32958; // File > Esporta > "&Metafile"

using apptest::FindAction;
using dialogtest::MessageRecorder;

// The path the replaced file dialog hands back. An empty string stands for a user who cancels, so
// a test sets it before exporting and TearDown clears it for the next one.
QString g_target;
// Stands in for the modal dialog, so no window waits for input. A false result means cancelled;
// the request itself is ignored.
bool AnswerFileDialog(const FileDialogRequest&, FileDialogAnswer& answer) {
    answer.path = g_target;
    return !g_target.isEmpty();
}

// Every test starts from a running program with one open module holding two lines, appended in
// this order: a horizontal one from (0.01, 0.01) to (0.04, 0.01) and a vertical one from (0.01,
// 0.05) to (0.01, 0.07). They share no point, so the start of each identifies it in the converted
// SVG.
class MetafileExport : public ::testing::Test {
  protected:
    void SetUp() override {
        SetFileDialogRunner(&AnswerFileDialog);
        // A failed ASSERT here skips the test body, but gtest still runs TearDown, so the dialog
        // runner set above is removed in that case too.
        ASSERT_TRUE(run_.started());
        frame_ = run_.OpenModule(QStringLiteral("Pianta"));
        ASSERT_NE(frame_, nullptr);
        frame_->resize(400, 300);
        run_.Idle();
        const double origin[3] = {0, 0, 1.0};
        SetVistaGRC(frame_->m_pModule->grc, origin, 11);
        AddLine(0.01, 0.01, 0.03, 0.0);
        AddLine(0.01, 0.05, 0.0, 0.02);
    }
    void TearDown() override {
        // The runner and the target are globals that outlive the fixture; left set, they would
        // answer dialogs in later tests.
        SetFileDialogRunner(nullptr);
        g_target.clear();
    }

    RecordDocumento& Document() { return *run_.app().EngineDocument(); }
    RecordModulo& Module() { return *frame_->m_pModule; }

    // A line from (x, y) along (dx, dy), in metres of the drawing.
    void AddLine(double x, double y, double dx, double dy) {
        // The object's frame holds the start point, and the fixed part holds the direction as two
        // consecutive reals right after the reference data, the second 8 bytes on. AddLine(0.01,
        // 0.01, 0.03, 0.0) therefore ends at (0.04, 0.01).
        accesstest::Oggetto line(kTipoRetta);
        accesstest::SetFrame(line.o, x, y, 0);
        accesstest::PutReal(line.o.fissa + kDimRiferimento, dx);
        accesstest::PutReal(line.o.fissa + kDimRiferimento + 8, dy);
        accesstest::SetStyle(line.o, kIndiceLinea, 1);
        accesstest::SetStyle(line.o, kIndiceColore, 1);
        AccessMDOgg(Document(), Module(), line.o, 0, kAccessoInserisci, kInserisciInFondo, 0);
    }

    // Where a point of the drawing lies in the module's view, as the reader writes it.
    QByteArray Pixel(double x, double y) {
        int32_t pixel[2];
        const double world[3] = {x, y, 0};
        TrasMondoPixel(Module().grc, pixel, world);
        // The text must match the converter's SVG byte for byte: whole pixels with four decimals,
        // so pixel (57, 203) becomes "57.0000,203.0000". The view is read at the time of the call,
        // so it must not have moved since the export.
        return QByteArray::number(pixel[0]) + ".0000," + QByteArray::number(pixel[1]) + ".0000";
    }

    QPoint At(double x, double y) {
        int32_t pixel[2];
        const double world[3] = {x, y, 0};
        TrasMondoPixel(Module().grc, pixel, world);
        return {pixel[0], pixel[1]};
    }
    void Click(double x, double y, Qt::MouseButton button = Qt::LeftButton) {
        CCADView* view = frame_->GetDrawingView();
        const QPoint p = At(x, y);
        // Approaching from 3 pixels away makes the second move a real change of position, even
        // when the previous click was at the same point.
        QTest::mouseMove(view, p + QPoint(3, 3));
        QTest::mouseMove(view, p);
        QTest::mouseClick(view, button, {}, p);
        run_.Idle();
    }
    // File > Esporta > Metafile from the main window's menu.
    void ChooseExport() {
        QAction* action = FindAction(run_.frame().GetMenu(), kCmdExportMetafile);
        // This ASSERT leaves only the helper, not the calling test; callers therefore check
        // IsCommandRunning themselves right afterwards.
        ASSERT_NE(action, nullptr) << "Metafile is not in the menu";
        action->trigger();
        run_.Idle();
    }

    RunningApp run_;
    MessageRecorder messages_;
    QTemporaryDir dir_;
    CCADFrame* frame_ = nullptr;
};

TEST_F(MetafileExport, TheSelectionIsWrittenAsTheViewShowsItAndAnIndependentReaderDrawsIt) {
    const std::vector<int32_t> codes = accesstest::Codes(Module());
    ASSERT_EQ(codes.size(), 2u);
    g_target = dir_.filePath(QStringLiteral("pianta.emf"));
    // Only the first line is selected.
    moduletest::FatalRecorder fatal;
    // Called directly, without the menu and the picking. The count of 1 passes only the first
    // code, although the array holds two.
    ExportModuleMetafile(Document(), Module(), codes.data(), 1);
    EXPECT_TRUE(messages_.Texts().empty());
    EXPECT_TRUE(fatal.Routines().empty());

    const testsupport::EmfWalk walk = testsupport::WalkEmf(g_target);
    ASSERT_TRUE(walk.ok) << walk.fault.toStdString();
    EXPECT_EQ(walk.liveObjects, 0);
    // The frame is the view's client area in 0.01 mm.
    const int32_t width = grc::Int(Module().grc, kGRCLarghezzaPixel);
    EXPECT_GT(width, 100);
    EXPECT_EQ(walk.frame.left(), 0);
    // A loose lower bound of 0.1 mm per pixel, so the exact resolution does not matter: at 96 dpi
    // a pixel is about 0.26 mm, and a view 300 pixels wide gives some 7900 against 3000.
    EXPECT_GT(walk.frame.right(), width * 10);

    const testsupport::EmfSvg read = testsupport::ConvertEmfToSvg(g_target);
    ASSERT_TRUE(read.ran) << "emf2svg-conv (Debian package emf2svg) is missing or refused the file:\n"
                          << read.messages.toStdString();
    EXPECT_FALSE(read.messages.toLower().contains("corrupt")) << read.messages.toStdString();
    const QByteArray drawn = "M " + Pixel(0.01, 0.01) + " L " + Pixel(0.04, 0.01);
    EXPECT_TRUE(read.svg.contains(drawn)) << drawn.toStdString() << "\n" << read.svg.toStdString();
    EXPECT_FALSE(read.svg.contains("M " + Pixel(0.01, 0.05))) << read.svg.toStdString();
}

TEST_F(MetafileExport, TheMenuCommandWritesThePickedObjectsAsTheViewShowsThem) {
    g_target = dir_.filePath(QStringLiteral("scelta.emf"));
    ValoriPRO().aperturaPick = 0.002;
    CCADView* view = frame_->GetDrawingView();
    view->InvalidateView();
    view->UpdateWindow();
    moduletest::FatalRecorder fatal;
    ChooseExport();
    ASSERT_TRUE(view->IsCommandRunning()) << "the export waits for the objects";
    EXPECT_EQ(view->editJob.GetPromptId(), 10302) << "Seleziona gli oggetti";
    view->HideCursor();
    // The first line is picked; the right button ends the choice and the file is written.
    Click(0.025, 0.01);
    EXPECT_FALSE(QFile::exists(g_target)) << "nothing is written before the choice ends";
    // This point is far from both lines, so the right click touches neither.
    Click(0.09, 0.09, Qt::RightButton);
    EXPECT_FALSE(view->IsCommandRunning());
    EXPECT_TRUE(messages_.Texts().empty());
    EXPECT_TRUE(fatal.Routines().empty());
    EXPECT_EQ(Module().oggetti.count, 2) << "the export changes nothing";

    const testsupport::EmfWalk walk = testsupport::WalkEmf(g_target);
    ASSERT_TRUE(walk.ok) << walk.fault.toStdString();
    EXPECT_EQ(walk.liveObjects, 0);
    const testsupport::EmfSvg read = testsupport::ConvertEmfToSvg(g_target);
    ASSERT_TRUE(read.ran) << read.messages.toStdString();
    const QByteArray drawn = "M " + Pixel(0.01, 0.01) + " L " + Pixel(0.04, 0.01);
    EXPECT_TRUE(read.svg.contains(drawn)) << drawn.toStdString() << "\n" << read.svg.toStdString();
    EXPECT_FALSE(read.svg.contains("M " + Pixel(0.01, 0.05))) << "the line not picked stays out";

    // A right button before any pick ends the command without asking for a file.
    g_target = dir_.filePath(QStringLiteral("vuoto.emf"));
    ChooseExport();
    ASSERT_TRUE(view->IsCommandRunning());
    view->HideCursor();
    Click(0.09, 0.09, Qt::RightButton);
    EXPECT_FALSE(view->IsCommandRunning());
    // The dialog would have answered with a usable path, so a missing file shows that the command
    // ended before writing.
    EXPECT_FALSE(QFile::exists(g_target));
}

TEST_F(MetafileExport, ASelectedObjectOnAHiddenLayerIsLeftOut) {
    const std::vector<int32_t> codes = accesstest::Codes(Module());
    const int32_t layer = accesstest::Descriptor(Module(), 1).layer;
    // Both lines are built alike by AddLine and are expected on this one layer, so hiding it must
    // leave nothing to draw.
    Module().layer[IndiceLayer(layer)].flags |= 1;
    g_target = dir_.filePath(QStringLiteral("nascosto.emf"));
    // Both codes are passed, hidden or not: leaving them out is the export's task, not the
    // caller's.
    ExportModuleMetafile(Document(), Module(), codes.data(), static_cast<int32_t>(codes.size()));
    Module().layer[IndiceLayer(layer)].flags &= ~1;

    const testsupport::EmfWalk walk = testsupport::WalkEmf(g_target);
    ASSERT_TRUE(walk.ok) << walk.fault.toStdString();
    const testsupport::EmfSvg read = testsupport::ConvertEmfToSvg(g_target);
    ASSERT_TRUE(read.ran) << read.messages.toStdString();
    // The file is still written and valid, but holds no path at all.
    EXPECT_FALSE(read.svg.contains("<path")) << read.svg.toStdString();
}

TEST_F(MetafileExport, AFileThatCannotBeWrittenIsReportedWithoutTheFatalPath) {
    const std::vector<int32_t> codes = accesstest::Codes(Module());
    // Creating a file does not create its folder, so opening this path fails.
    g_target = dir_.filePath(QStringLiteral("no-such-folder/pianta.emf"));
    moduletest::FatalRecorder fatal;
    ExportModuleMetafile(Document(), Module(), codes.data(), static_cast<int32_t>(codes.size()));
    EXPECT_FALSE(QFile::exists(g_target));
    // Must be an ASSERT, since the next check indexes the first message.
    ASSERT_EQ(messages_.Texts().size(), 1u);
    EXPECT_NE(messages_.Texts()[0].find("no-such-folder/pianta.emf"), std::string::npos)
        << messages_.Texts()[0];
    EXPECT_TRUE(fatal.Routines().empty());
}

TEST_F(MetafileExport, ACancelledFileDialogWritesNothing) {
    const std::vector<int32_t> codes = accesstest::Codes(Module());
    g_target.clear();
    ExportModuleMetafile(Document(), Module(), codes.data(), static_cast<int32_t>(codes.size()));
    // Cancelling is a normal choice, so it must not be reported as an error.
    EXPECT_TRUE(messages_.Texts().empty());
}

} // namespace

} // namespace metafile_export_test
