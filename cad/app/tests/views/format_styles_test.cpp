// Format > Styles of a drawing module's window opens the style table of each kind on the
// window's module, in its editing mode.
#include <gtest/gtest.h>

#include <QImage>
#include <memory>
#include <typeinfo>

#include "cad/app/module_frame.h"
#include "cad/app/tests/views/style_table_test_support.h"
#include "cad/views/color_style_table.h"
#include "cad/views/dim_style_table.h"
#include "cad/views/fill_style_table.h"
#include "cad/views/point_style_table.h"
#include "cad/views/style_preview.h"
#include "cad/views/style_tables.h"
#include "testsupport/dialog_test_support.h"

namespace format_styles_test {

namespace {

using dialogtest::ClickControl;

class FormatStyles : public styletest::StyleTableTest {};

TEST_F(FormatStyles, EachCommandOpensItsTableOnTheWindowsModule) {
    struct Case {
        UINT command;
        // A reference is enough, because type_info objects live until the program ends.
        const std::type_info& table;
    };
    const Case cases[] = {
        {32773, typeid(CTabellaColoreDlg)},
        {32776, typeid(CTabellaQuotaDlg)},
        {32777, typeid(CTabellaTrattDlg)},
        {32778, typeid(CTabellaPuntoDlg)},
    };
    CMDSFrame frame;
    // The frame gets its module directly, so the commands below have a module to open their tables
    // on without a document being loaded.
    frame.m_pModule = d.drawing;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // Set by the callback. Without it, a command that opened no dialog would skip the checks
        // inside the callback unnoticed.
        bool shown = false;
        RecordModulo* module = d.drawing;
        // Armed before the command is sent, as the command does not return while its modal table
        // is open. Button 999 at the end of the callback closes the table and lets it return.
        styletest::OnModal<CTableDlg>([&](CTableDlg& table) {
            shown = true;
            // Applied to a reference to the polymorphic base class, typeid gives the class of the
            // actual dialog.
            EXPECT_EQ(typeid(table), c.table);
            EXPECT_EQ(table.m_pModule, module);
            EXPECT_EQ(table.m_nMode, kTableDlgEdit);
            ClickControl(table, 999);
        });
        frame.OnCmdMsg(c.command, nullptr);
        EXPECT_TRUE(shown);
    }
}

TEST_F(FormatStyles, ThePreviewWindowDrawsTheShownStyle) {
    // Each kind's table with its attributes open and "Anteprima" checked.
    struct Case {
        UINT command;
        int32_t kind;
    };
    const Case cases[] = {{32776, kStileQuota}, {32777, kStileCampitura}, {32778, kStilePunto}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // The dialogs are handled through their common base, whose m_table supplies the ids of the
        // attributes and preview controls. That lets one loop drive all three kinds.
        std::unique_ptr<CTableDlg> dialog(NewStyleTableDlg(c.kind, nullptr));
        Open(*dialog);
        ClickControl(*dialog, dialog->m_table.attributesId);
        // A fill style draws nothing without a family in use.
        if (c.kind == kStileCampitura && !static_cast<CTabellaTrattDlg&>(*dialog).m_families[0].use) {
            ClickControl(*dialog, 1463);
            // A step of 1 keeps the lines of the family apart.
            dialogtest::TypeInto(*dialog, 1348, "1");
        }
        ClickControl(*dialog, dialog->m_table.previewId);
        CTSLPreviewFrame* preview = dialog->PreviewWindow();
        ASSERT_NE(preview, nullptr);
        // The window has to be on screen before its area is grabbed, or the picture could be taken
        // before the first paint.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(preview));
        const QImage image = preview->m_pDialog->Area()->grab().toImage();
        int inked = 0;
        // Counts the pixels that are not pure white. The mask drops the alpha byte, so that the
        // comparison rests on the colour alone.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if ((image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) ++inked;
        // The test asks for some ink, not for a particular picture, so it does not depend on the
        // window size or on how lines are smoothed.
        EXPECT_GT(inked, 0);
        ClickControl(*dialog, 999);
    }
}

} // namespace

} // namespace format_styles_test
