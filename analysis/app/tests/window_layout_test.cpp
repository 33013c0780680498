// The program's mask and message windows as the engine builds them, in the desktop's font: each
// is wide enough for its title, every button lies whole inside it, and no label, button or
// header over the grid's columns cuts its text. Run at 96 and at 144 dots per inch.
#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <algorithm>
#include <cstring>
#include <functional>

#include "analysis/app/grid_mask_dialog.h"
#include "analysis/app/mask_dialog_flags.h"
#include "analysis/app/record_form_dialog.h"
#include "analysis/app/text_dialogs.h"
#include "analysis/engine/masks/action_masks.h"
#include "analysis/engine/masks/mask_pages.h"
#include "analysis/engine/masks/material_type_masks.h"
#include "analysis/engine/masks/resistance_class_masks.h"
#include "analysis/engine/masks/static_parameter_masks.h"
#include "analysis/engine/masks/thermal_option_masks.h"
#include "analysis/engine/masks/thermal_parameter_masks.h"
#include "analysis/engine/store/box_packet_store.h"
#include "app_fixture.h"
#include "platform/ui/window_title_width.h"
#include "testsupport/dialog_fit.h"
#include "uilib/grid_protocol.h"
#include "uilib/grid_wnd.h"
#include "uilib/header_cell.h"

namespace window_layout_test {
namespace {

// What a window shows cut: its title, a button beyond its edges, a cut text of a control, a
// grid header line wider or a header block higher than its cell.
QStringList CutParts(QWidget& window) {
    QStringList cut;
    const int needed = WindowTitleWidth(window.windowTitle());
    if (window.width() < needed)
        cut << QStringLiteral("title \"%1\": needs %2 pixels, has %3")
                   .arg(window.windowTitle())
                   .arg(needed)
                   .arg(window.width());
    for (QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
        if (!button->isVisibleTo(&window)) continue;
        const QRect inside(button->mapTo(&window, QPoint(0, 0)), button->size());
        if (!window.rect().contains(inside))
            cut << QStringLiteral("button \"%1\" at %2,%3 %4x%5 in a window of %6x%7")
                       .arg(button->text())
                       .arg(inside.x())
                       .arg(inside.y())
                       .arg(inside.width())
                       .arg(inside.height())
                       .arg(window.width())
                       .arg(window.height());
    }
    cut << testsupport::CutTexts(window);
    if (auto* mask = dynamic_cast<CDOCMaskInputDlg*>(&window); mask && mask->Grid()) {
        const CLVGridWnd* grid = mask->Grid();
        const QFontMetrics metrics(grid->GridFont());
        for (const auto& cell : grid->ExtraHeaders()) {
            if (!cell) continue;
            const QStringList lines = cell->GetWindowText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            for (const QString& line : lines)
                if (metrics.horizontalAdvance(line) + 3 > cell->width())
                    cut << QStringLiteral("header \"%1\": needs %2 pixels, has %3")
                               .arg(line)
                               .arg(metrics.horizontalAdvance(line) + 3)
                               .arg(cell->width());
            if (2 + lines.size() * metrics.height() > cell->height())
                cut << QStringLiteral("header of %1 lines: needs %2 high pixels, has %3")
                           .arg(lines.size())
                           .arg(2 + lines.size() * metrics.height())
                           .arg(cell->height());
        }
    }
    return cut;
}

struct MaskCase {
    const char* name;
    std::function<void(MaskDescriptor&, const SezComponentInfo*)> build;
};

const MaskCase kMasks[] = {
    {"fire curves", [](MaskDescriptor& d, const SezComponentInfo*) { InputCurTemp_Mask(d); }},
    {"mesh size", [](MaskDescriptor& d, const SezComponentInfo*) { InputMESH_Mask(d); }},
    {"free water", [](MaskDescriptor& d, const SezComponentInfo* c) { InputPTMat_Mask(d, 10073, c); }},
    {"concrete thermal table",
     [](MaskDescriptor& d, const SezComponentInfo* c) { InputPTMat_Mask(d, 10171, c); }},
    {"bar class", [](MaskDescriptor& d, const SezComponentInfo*) { InputClassRes_Mask(d, 200204); }},
    {"bar static parameters",
     [](MaskDescriptor& d, const SezComponentInfo* c) { InputPSMat_Mask(d, 10201, c); }},
    {"concrete static parameters",
     [](MaskDescriptor& d, const SezComponentInfo* c) { InputPSMat_Mask(d, 10191, c); }},
    {"concrete", [](MaskDescriptor& d, const SezComponentInfo*) { InputMATCls_Mask(d, kMaterialConcrete); }},
    {"structural steel",
     [](MaskDescriptor& d, const SezComponentInfo*) { InputMATAcc_Mask(d, kMaterialSteel); }},
    {"verification actions", [](MaskDescriptor& d, const SezComponentInfo*) { InputSVDOMI_Mask(d, 3); }},
    {"structural steel static parameters",
     [](MaskDescriptor& d, const SezComponentInfo* c) {
         SezComponentInfo steel[kSezComponentCount];
         std::copy(c, c + kSezComponentCount, steel);
         steel[0].materialKind = 2;
         InputPSMat_Mask(d, 10191, steel);
     }},
};

class WindowLayout : public pxrtest::PxrAppTest {
  protected:
    // A concrete base section with bars: the masks of both materials.
    static void Components(SezComponentInfo (&components)[kSezComponentCount]) {
        components[0] = {1, 1, 1001};
        components[10] = {1, 0, 0};
    }
    // The mask's dialog as the program makes it: the engine's own colours in the mask dialog.
    std::unique_ptr<CDialog> MaskDialog(MaskDescriptor& d, int32_t flags) {
        if (d.options & kMaskEngineColours) return std::make_unique<CDOCMaskInputDlg>(d, flags, frame);
        return std::make_unique<CDOCDlgInputDlg>(d, flags, frame);
    }
};

TEST_F(WindowLayout, EveryMaskShowsItsTitleButtonsAndHeadersWhole) {
    Start();
    SezComponentInfo components[kSezComponentCount] = {};
    Components(components);
    for (const MaskCase& mask : kMasks) {
        MaskDescriptor d;
        mask.build(d, components);
        ASSERT_GT(d.columns, 0) << mask.name;
        AllocateMaskRows(d);
        // The plain row and the wizard row of four buttons.
        for (const int32_t flags : {kMaskWizardClear, kMaskBackEnabled | kMaskNextEnabled}) {
            std::unique_ptr<CDialog> dialog = MaskDialog(d, flags);
            ASSERT_TRUE(dialog->Create()) << mask.name;
            dialog->show();
            QApplication::processEvents();
            const QStringList cut = CutParts(*dialog);
            EXPECT_TRUE(cut.isEmpty()) << mask.name << ", flags " << flags << ":\n"
                                       << cut.join("\n").toStdString();
            dialog->EndDialog(IDCANCEL);
        }
        FreeMaskValues(d);
    }
}

// The lines of a value that a field or cell does not show whole: the field's text wider than the
// room its frame and margins leave, or a grid cell's number wider than its column.
QStringList CutValues(QWidget& window) {
    QStringList cut;
    for (QLineEdit* edit : window.findChildren<QLineEdit*>()) {
        if (!edit->isVisibleTo(&window) || edit->text().isEmpty()) continue;
        // The room a line edit leaves its text, and what the text takes with the caret and the
        // glyphs' overhang, as the edit computes them before it scrolls.
        QStyleOptionFrame option;
        option.initFrom(edit);
        option.lineWidth =
            edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
        const QRect contents = edit->style()
                                   ->subElementRect(QStyle::SE_LineEditContents, &option, edit)
                                   .marginsRemoved(edit->textMargins());
        const QFontMetrics metrics(edit->font());
        const int room = contents.width() - 2 * 2;
        const int needed = metrics.horizontalAdvance(edit->text()) + 1 +
                           std::max(0, -metrics.minLeftBearing()) + std::max(0, -metrics.minRightBearing());
        if (needed > room)
            cut << QStringLiteral("field \"%1\": needs %2 pixels, has %3")
                       .arg(edit->text())
                       .arg(needed)
                       .arg(room);
    }
    if (auto* mask = dynamic_cast<CDOCMaskInputDlg*>(&window); mask && mask->Grid()) {
        const QFontMetrics metrics(mask->Grid()->GridFont());
        const int charWidth = std::max(1, metrics.averageCharWidth());
        const LRESULT columns = mask->WindowProc(WM_LVGRID_NOTIFY, kLVColumnCount, 0);
        const LRESULT rows = mask->WindowProc(WM_LVGRID_NOTIFY, kLVRowCount, 0);
        for (int32_t row = 0; row < rows; ++row)
            for (int32_t column = 0; column < columns; ++column) {
                LVCellInfo info;
                info.row = row;
                info.column = column;
                if (!mask->WindowProc(WM_LVGRID_NOTIFY, kLVCellText, reinterpret_cast<LPARAM>(&info)) ||
                    info.alignment != kLVAlignRight || info.text.isEmpty())
                    continue;
                const int room =
                    static_cast<int>(mask->WindowProc(WM_LVGRID_NOTIFY, kLVColumnWidth, column)) * charWidth;
                const int needed = metrics.horizontalAdvance(info.text);
                if (needed > room)
                    cut << QStringLiteral("cell %1,%2 \"%3\": needs %4 pixels, has %5")
                               .arg(row + 1)
                               .arg(column + 1)
                               .arg(info.text)
                               .arg(needed)
                               .arg(room);
            }
    }
    return cut;
}

// Every number of every mask as long as its unit shows it: a stress of 200 000 MPa in N/m² with
// its decimals, an integer of ten digits with its sign.
void FillWithLongValues(MaskDescriptor& d) {
    for (int32_t row = 1; row <= d.rows; ++row)
        for (int32_t column = 1; column <= d.columns; ++column) {
            uint8_t* cell = MaskCellAddress(d, row, column);
            if (!cell) continue;
            const int32_t type = d.dataTypes[column - 1];
            if (type == kMaskDouble) {
                const double value = -2.0e11;
                std::memcpy(cell, &value, sizeof value);
            } else if (type == kMaskFloat) {
                const float value = -2.0e11f;
                std::memcpy(cell, &value, sizeof value);
            } else if (type == kMaskInt32 && d.checkCodes[column - 1] < 500) {
                const int32_t value = -2000000000;
                std::memcpy(cell, &value, sizeof value);
            }
        }
}

TEST_F(WindowLayout, EveryFieldAndCellShowsItsLongestValueWhole) {
    Start();
    SezComponentInfo components[kSezComponentCount] = {};
    Components(components);
    for (const MaskCase& mask : kMasks) {
        MaskDescriptor d;
        mask.build(d, components);
        ASSERT_GT(d.columns, 0) << mask.name;
        AllocateMaskRows(d);
        FillWithLongValues(d);
        std::unique_ptr<CDialog> dialog = MaskDialog(d, kMaskWizardClear);
        ASSERT_TRUE(dialog->Create()) << mask.name;
        dialog->show();
        QApplication::processEvents();
        const QStringList cut = CutValues(*dialog) + CutParts(*dialog);
        EXPECT_TRUE(cut.isEmpty()) << mask.name << ":\n" << cut.join("\n").toStdString();
        dialog->EndDialog(IDCANCEL);
        FreeMaskValues(d);
    }
}

// The message-list window at its first size and at the size a user met it cut (542 x 336), with
// the titles of a data check and of the thermal results.
TEST_F(WindowLayout, TheMessageWindowShowsItsTitleAndItsOkButtonWhole) {
    Start();
    for (const int32_t title : {18111, 11052}) {
        for (const QSize size : {QSize(), QSize(542, 336), QSize(300, 150)}) {
            pxr::app::CErrorMessageDlg dialog(frame);
            dialog.m_nMode = 1;
            dialog.m_nTitleId = title;
            ASSERT_TRUE(dialog.Create());
            dialog.show();
            if (size.isValid()) dialog.resize(size);
            QApplication::processEvents();
            const QStringList cut = CutParts(dialog);
            EXPECT_TRUE(cut.isEmpty()) << title << " " << size.width() << "x" << size.height() << ":\n"
                                       << cut.join("\n").toStdString();
            dialog.EndDialog(IDOK);
        }
    }
}

} // namespace
} // namespace window_layout_test
