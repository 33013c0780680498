// Format > Styles of a drawing module's window opens the style table of each kind on the
// window's module, in its editing mode.
#include <gtest/gtest.h>

#include <typeinfo>

#include "cad/app/module_frame.h"
#include "cad/app/tests/dialog_test_support.h"
#include "cad/views/color_style_table.h"
#include "cad/views/dim_style_table.h"
#include "cad/views/fill_style_table.h"
#include "cad/views/point_style_table.h"
#include "cad/views/tests/style_table_test_support.h"

namespace {

using dialogtest::ClickControl;

class FormatStyles : public styletest::StyleTableTest {};

TEST_F(FormatStyles, EachCommandOpensItsTableOnTheWindowsModule) {
    struct Case {
        UINT command;
        const std::type_info& table;
    };
    const Case cases[] = {
        {32773, typeid(CTabellaColoreDlg)},
        {32776, typeid(CTabellaQuotaDlg)},
        {32777, typeid(CTabellaTrattDlg)},
        {32778, typeid(CTabellaPuntoDlg)},
    };
    CMDSFrame frame;
    // The tables take their module from the frame, so it is set before the first command.
    frame.m_pModule = d.drawing;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        bool shown = false;
        RecordModulo* module = d.drawing;
        // The callback is installed before the command because the dialog is modal: it has to be
        // handled while OnCmdMsg is still running. The checks in it prove nothing if no table
        // opens, hence the flag tested afterwards.
        styletest::OnModal<CTableDlg>([&](CTableDlg& table) {
            shown = true;
            // typeid on the reference gives the class of the object itself, so a different table
            // derived from CTableDlg fails.
            EXPECT_EQ(typeid(table), c.table);
            EXPECT_EQ(table.m_pModule, module);
            EXPECT_EQ(table.m_nMode, kTableDlgEdit);
            ClickControl(table, 999);
        });
        frame.OnCmdMsg(c.command, nullptr);
        EXPECT_TRUE(shown);
    }
}

} // namespace
