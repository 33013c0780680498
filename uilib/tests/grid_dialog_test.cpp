// A dialog as the programs build them: a grid over the dialog's table, column widths and the
// dialog's placement kept in the settings cache, written at exit and found again at the next run.
#include <QSettings>
#include <QTemporaryDir>

#include "platform/ui/profile.h"
#include "uilib/profile_cache.h"
#include "uilib/tests/grid_test_support.h"
#include "uilib/window_placement.h"

namespace grid_dialog_test {

namespace {

const QString kSection = QStringLiteral("MKInput#1");

// Opens the dialog as a program would: widths and placement from the cache, then the grid.
void OpenDialog(FakeGridOwner& dialog, CLVGridWnd*& grid) {
    for (size_t c = 0; c < dialog.widths.size(); ++c)
        dialog.widths[c] = LVGetProfileInt(kSection, QStringLiteral("Width%1").arg(c), 8);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(12);
    dialog.setFont(font);
    dialog.setGeometry(100, 100, 500, 400);
    LVWindowPlacement placement;
    GetWindowPlacement(&dialog, &placement);
    LVRestoreDialogPlacement(placement, kSection, &dialog, FALSE);
    grid = new CLVGridWnd(&dialog);
    grid->SetColumnHeaderStyle(TRUE);
    grid->SetColumnResize(TRUE);
    grid->CreateGrid(0, QRect(), &dialog, 10);
    grid->ResetGrid(QRect(5, 5, 480, 380));
    dialog.show();
}

// Closes it: widths and placement into the cache.
void CloseDialog(FakeGridOwner& dialog) {
    for (size_t c = 0; c < dialog.widths.size(); ++c)
        LVWriteProfileInt(kSection, QStringLiteral("Width%1").arg(c), dialog.widths[c]);
    LVSaveWindowPlacement(kSection, &dialog);
    dialog.hide();
}

TEST(GridDialog, ColumnWidthsAndPlacementComeBackAtTheNextRun) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
    LVProfileSections().RemoveAll();
    platform::SetProfileKey("Velbo Software", "PXR");

    int32_t dragged = 0;
    {
        FakeGridOwner dialog(50, 6);
        CLVGridWnd* grid = nullptr;
        OpenDialog(dialog, grid);
        CLVLeftNumber* header = grid->ColumnHeaders()[2];
        const int right = header->width() - 2;
        GridTest::Mouse(header, QEvent::MouseButtonPress, QPoint(right, 5));
        GridTest::Mouse(header, QEvent::MouseMove, QPoint(right + 40, 5));
        GridTest::Mouse(header, QEvent::MouseButtonRelease, QPoint(right + 40, 5), Qt::NoButton);
        dragged = dialog.widths[2];
        ASSERT_GT(dragged, 8);
        dialog.resize(560, 420);
        CloseDialog(dialog);
        ASSERT_TRUE(LVFlushProfile()); // the program's exit
    }

    LVProfileSections().RemoveAll(); // the next run
    platform::SetProfileKey("Velbo Software", "PXR");
    FakeGridOwner dialog(50, 6);
    CLVGridWnd* grid = nullptr;
    OpenDialog(dialog, grid);
    EXPECT_EQ(dialog.widths[2], dragged);
    EXPECT_EQ(grid->ColumnHeaders()[2]->width(), dragged * grid->m_charWidth + 4);
    EXPECT_EQ(dialog.size(), QSize(560, 420));
    LVProfileSections().RemoveAll();
}

} // namespace

} // namespace grid_dialog_test
