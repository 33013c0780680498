// The "Anteprima" window of the style tables: opened from the table, drawn by it, its own scale,
// and closing it from its close box.
#include "cad/views/style_preview.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QImage>
#include <QLineEdit>
#include <QTest>

#include "cad/app/tests/views/style_table_fixture.h"
#include "cad/shell/unit_records.h"
#include "cad/views/line_style_table.h"
#include "uilib/profile_cache.h"

namespace style_preview_test {

using namespace styletest;
using dialogtest::MessageRecorder;
using dialogtest::TypeInto;

namespace {

constexpr int kAttributes = 1044;
constexpr int kPreview = 1067;
constexpr int kOK = 101;

int Inked(QWidget* area) {
    const QImage image = area->grab().toImage();
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) ++count;
    return count;
}

struct Preview : ::testing::Test {
    // Placements and folders the dialogs remember go to a profile of the test's own.
    docfiletest::Sandbox sandbox;
    Preview() {
        InitUnitSettings();
        StyleEntryBlock block{};
        auto& line = *reinterpret_cast<RecordStileLinea*>(block.record.byte);
        line.TY = 2;
        line.sp = 0.0005;
        line.lc = 0.01;
        line.P[0] = 120;
        const std::u16string name = u"Tratteggio";
        std::memcpy(block.name, name.data(), name.size() * 2);
        block.nameEntry.dataSize = static_cast<int32_t>(name.size() * 2);
        AccessStiEdit(*d.drawing, *PointerStiliModulo(*d.drawing, kStileLinea), block.entry,
                      block.record.byte, block.nameEntry, block.name, 0, kAccessoAggiungi);
    }
    accesstest::Documento d;
    MessageRecorder messages;
};

TEST_F(Preview, ChoosesAFittingScaleKeepsTheUsersScaleAndRemembersItsPlace) {
    CTabellaLineeDlg dialog;
    dialog.m_pModule = d.drawing;
    int left = -1;
    RunDialog(dialog, [&] {
        ClickItem(dialog, 1);
        Click(dialog, kAttributes);
        Click(dialog, kPreview);
        CTSLPreviewFrame* preview = dialog.PreviewWindow();
        ASSERT_NE(preview, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(preview));
        left = preview->normalGeometry().x();
        // The line table offers no origin choice.
        EXPECT_FALSE(preview->m_pDialog->GetDlgItem(IDC_PREVIEW_ORIGIN)->isVisible());
        QWidget* area = preview->m_pDialog->Area();
        EXPECT_GT(Inked(area), 0);
        const double fitted = preview->m_pDialog->m_dScale;
        EXPECT_GT(fitted, 0);
        EXPECT_EQ(Text(*preview->m_pDialog, IDC_PREVIEW_SCALE), QString::number(fitted, 'g', 15));
        Spin(*preview->m_pDialog, IDC_PREVIEW_SPIN, true);
        const double stepped = preview->m_pDialog->m_dScale;
        EXPECT_GT(stepped, fitted);
        // A repaint draws at the user's scale rather than fitting again.
        area->repaint();
        EXPECT_DOUBLE_EQ(preview->m_pDialog->m_dScale, stepped);
        EXPECT_EQ(Text(*preview->m_pDialog, IDC_PREVIEW_SCALE), QString::number(stepped, 'g', 15));
        Click(dialog, kOK);
    });
    // Where it was left is where it opens next time.
    EXPECT_EQ(LVGetProfileInt("TSLPreview", "wp.left", -1), left);
}

TEST_F(Preview, ItsCloseBoxClearsTheTablesPreviewCheckBox) {
    CTabellaLineeDlg dialog;
    dialog.m_pModule = d.drawing;
    RunDialog(dialog, [&] {
        Click(dialog, kAttributes);
        Click(dialog, kPreview);
        ASSERT_NE(dialog.PreviewWindow(), nullptr);
        EXPECT_EQ(dialog.m_bPreview, 1);
        dialog.PreviewWindow()->close();
        EXPECT_EQ(dialog.PreviewWindow(), nullptr);
        EXPECT_EQ(dialog.m_bPreview, 0);
        auto* check = qobject_cast<QAbstractButton*>(dialog.GetDlgItem(kPreview));
        ASSERT_NE(check, nullptr);
        EXPECT_FALSE(check->isChecked());
        // Collapsing and expanding again opens it only while the box is checked.
        Click(dialog, kAttributes);
        Click(dialog, kAttributes);
        EXPECT_EQ(dialog.PreviewWindow(), nullptr);
        Click(dialog, kOK);
    });
}

// A scale refused when the edit is left says why (a decimal comma named), stays in the edit
// selected whole, and the scale typed next replaces it.
TEST_F(Preview, AScaleRefusedWhenTheEditIsLeftIsSelectedWholeAndReplacedByTheScaleTypedNext) {
    struct Case {
        const char* typed;
        const char* message;
    };
    for (const Case& c :
         {Case{"0", "Attenzione! Inserire un valore maggiore di 0."},
          Case{"1,5", "ATTENZIONE! Numero non valido.\nIl separatore decimale è il punto: \"1.5\"."},
          Case{"1.5x", "ATTENZIONE! Numero non valido."}}) {
        SCOPED_TRACE(c.typed);
        MessageRecorder::Texts().clear();
        CTabellaLineeDlg dialog;
        dialog.m_pModule = d.drawing;
        RunDialog(dialog, [&] {
            Click(dialog, kAttributes);
            Click(dialog, kPreview);
            CTSLPreviewFrame* preview = dialog.PreviewWindow();
            ASSERT_NE(preview, nullptr);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(preview));
            preview->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(preview));
            TypeInto(*preview->m_pDialog, IDC_PREVIEW_SCALE, c.typed);
            auto* edit = qobject_cast<QLineEdit*>(preview->m_pDialog->GetDlgItem(IDC_PREVIEW_SCALE));
            ASSERT_NE(edit, nullptr);
            // The edit is the window's only control that takes the focus: it loses it to the table.
            edit->clearFocus();
            QApplication::processEvents();
            ASSERT_EQ(MessageRecorder::Texts().size(), 1u);
            EXPECT_EQ(MessageRecorder::Texts()[0], c.message);
            EXPECT_GT(preview->m_pDialog->m_dScale, 0) << "the preview keeps a scale it can draw";
            EXPECT_EQ(edit->text(), QString::fromUtf8(c.typed));
            EXPECT_EQ(edit->selectedText(), QString::fromUtf8(c.typed)) << "selected whole";
            QTest::keyClicks(edit, QStringLiteral("2"));
            EXPECT_EQ(edit->text(), QStringLiteral("2")) << "the scale typed next replaces it";
            EXPECT_DOUBLE_EQ(preview->m_pDialog->m_dScale, 2.0);
            Click(dialog, kOK);
        });
    }
}

} // namespace

} // namespace style_preview_test
