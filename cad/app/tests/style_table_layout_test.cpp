// The six style tables of Formato as a user opens them from a module window's menu: each shows
// its title whole, no control overlaps another (but for a group box or page strip and what it
// holds) or sticks out of its panel or the dialog, folded and unfolded, on every page; a new
// style's name in the colour list is drawn at the size of the other rows. Run at 96 and at 144
// dots per inch.
#include <gtest/gtest.h>

#include <QAction>
#include <QGroupBox>
#include <QImage>
#include <QListWidget>
#include <QPainter>
#include <QTest>
#include <QTimer>
#include <QtMath>
#include <functional>
#include <optional>

#include "cad/app/module_frame.h"
#include "cad/app/tests/app_test_support.h"
#include "cad/app/tests/module_test_support.h"
#include "cad/app/tests/views/style_table_fixture.h"
#include "cad/shell/shell_message.h"
#include "cad/shell/unit_records.h"
#include "cad/views/color_style_table.h"
#include "cad/views/dim_style_table.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/window_title_width.h"
#include "testsupport/dialog_fit.h"

namespace style_table_layout_test {

using apptest::RunningApp;
using namespace styletest;

namespace {

struct TableCase {
    const char* name;
    UINT command;
    int attributes; // "Attributi >>"
    int newStyle;   // "Nuovo stile"
    int strip;      // the page strip whose pages hold controls (0: none)
    int pageSpin;   // its arrows
    int pages;
};

const TableCase kTables[] = {
    {"Stili colore", 32773, 1046, 1044, 0, 0, 1},
    {"Stili linea", 32774, 1044, 1039, 0, 0, 1},
    {"Stili testo", 32775, 1081, 1079, 0, 0, 1},
    {"Stili quota", 32776, 1199, 1196, 1261, 1255, 11},
    {"Stili tratteggio", 32777, 1159, 1156, 1465, 1466, 1},
    {"Stili punto", 32778, 1133, 1135, 0, 0, 1},
};

QString Describe(const QWidget* control) {
    const QString text = GetWindowText(control);
    return QStringLiteral("%1 %2%3 at %4,%5 %6x%7")
        .arg(QString::fromLatin1(control->metaObject()->className()))
        .arg(GetDlgCtrlID(control))
        .arg(text.isEmpty() ? QString() : QStringLiteral(" \"%1\"").arg(text))
        .arg(control->x())
        .arg(control->y())
        .arg(control->width())
        .arg(control->height());
}

// What the dialog shows wrongly as it stands: a cut title, a cut text, a control cut by the dialog's edge or
// its panel's, two controls over each other. Controls wholly right of the shown part (the folded
// attribute half) count as not shown.
QStringList LayoutFaults(CTableDlg& dialog, int strip) {
    QStringList faults;
    const int needed = WindowTitleWidth(dialog.windowTitle());
    if (dialog.width() < needed)
        faults << QStringLiteral("title \"%1\": needs %2 pixels, has %3")
                      .arg(dialog.windowTitle())
                      .arg(needed)
                      .arg(dialog.width());
    QWidget* body = dialog.Wnd();
    const QRect shown = QRect(body->pos(), body->size()).intersected(dialog.rect());
    std::vector<QWidget*> controls;
    for (QWidget* control : dialog.Controls()) {
        if (!control->isVisibleTo(&dialog) || control->width() <= 0 || control->height() <= 0) continue;
        const QRect rect = control->geometry().translated(body->pos());
        if (!rect.intersects(shown)) continue;
        if (!shown.contains(rect)) faults << QStringLiteral("cut by the dialog's edge: ") + Describe(control);
        controls.push_back(control);
    }
    const auto isPanel = [strip](const QWidget* control) {
        return qobject_cast<const QGroupBox*>(control) || (strip != 0 && GetDlgCtrlID(control) == strip);
    };
    for (size_t i = 0; i < controls.size(); ++i)
        for (size_t j = i + 1; j < controls.size(); ++j) {
            QWidget* a = controls[i];
            QWidget* b = controls[j];
            if (!a->geometry().intersects(b->geometry())) continue;
            if (isPanel(a) && a->geometry().contains(b->geometry())) continue;
            if (isPanel(b) && b->geometry().contains(a->geometry())) continue;
            if (isPanel(a) || isPanel(b))
                faults << QStringLiteral("cut by its panel's edge: %1 / %2").arg(Describe(a), Describe(b));
            else
                faults << QStringLiteral("over each other: %1 / %2").arg(Describe(a), Describe(b));
        }
    faults << testsupport::CutTexts(dialog);
    return faults;
}

struct StyleLayout : ::testing::Test {
    StyleLayout() {
        InitUnitSettings();
        frame = run.OpenModule("Pianta");
    }
    // Chooses a command of the menu and runs act on the table dialog it opens; the dialog is
    // closed whatever happens.
    void RunTable(UINT id, const std::function<void(CTableDlg&)>& act) {
        QAction* action = apptest::FindAction(run.frame().GetMenu(), id);
        ASSERT_NE(action, nullptr) << id << " is not in the menu";
        const QStringList path = apptest::MenuPath(run.frame().GetMenu(), id);
        ASSERT_FALSE(path.isEmpty());
        EXPECT_EQ(QString(path.front()).remove(QLatin1Char('&')), QStringLiteral("Formato"));
        bool shown = false;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = dynamic_cast<CTableDlg*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible() || shown) return;
            shown = true;
            poll.stop();
            QApplication::processEvents();
            act(*dialog);
            if (dialog->isVisible()) dialog->done(-1);
        });
        poll.start();
        action->trigger();
        EXPECT_TRUE(shown) << id;
    }

    RunningApp run;
    CCADFrame* frame = nullptr;
    dialogtest::MessageRecorder messages;
};

TEST_F(StyleLayout, EveryTableShowsItsTitleAndControlsWholeFoldedAndUnfoldedOnEveryPage) {
    ASSERT_NE(frame, nullptr);
    SCOPED_TRACE(testing::Message() << ScreenDotsPerInch() << " dpi");
    for (const TableCase& table : kTables) {
        SCOPED_TRACE(table.name);
        RunTable(table.command, [&](CTableDlg& dialog) {
            EXPECT_TRUE(dialog.windowTitle().startsWith(QString::fromUtf8(table.name)))
                << dialog.windowTitle().toStdString();
            const auto check = [&](const char* state) {
                QApplication::processEvents();
                const QStringList faults = LayoutFaults(dialog, table.strip);
                EXPECT_TRUE(faults.isEmpty()) << state << ":\n" << faults.join("\n").toStdString();
            };
            check("folded");
            Click(dialog, table.newStyle);
            check("folded, with a new style");
            Click(dialog, table.attributes);
            std::vector<QWidget*> previous;
            for (int page = 0; page < table.pages; ++page) {
                if (page > 0) Spin(dialog, table.pageSpin, true); // the next page
                std::vector<QWidget*> shown;
                for (QWidget* control : dialog.Controls())
                    if (control->isVisibleTo(&dialog)) shown.push_back(control);
                EXPECT_NE(shown, previous) << "page " << page + 1 << " did not show";
                previous = shown;
                check(("unfolded, page " + std::to_string(page + 1)).c_str());
            }
            Click(dialog, table.attributes);
            check("folded again");
        });
    }
}

// Formato > Stili > Stile Quota, unfolded: every one of the eleven pages has a tab that shows its
// whole title inside the dialog, clear of the other tabs and of the page arrows, and a click on a
// tab shows its page.
TEST_F(StyleLayout, EveryDimensionStylePageShowsItsTitleOnATabThatOpensIt) {
    ASSERT_NE(frame, nullptr);
    SCOPED_TRACE(testing::Message() << ScreenDotsPerInch() << " dpi");
    RunTable(32776, [&](CTableDlg& table) {
        auto* dialog = dynamic_cast<CTabellaQuotaDlg*>(&table);
        ASSERT_NE(dialog, nullptr);
        Click(*dialog, 1199); // "Attributi >>"
        QApplication::processEvents();
        QWidget* strip = dialog->GetDlgItem(1261);
        QWidget* arrows = dialog->GetDlgItem(1255);
        ASSERT_NE(strip, nullptr);
        ASSERT_NE(arrows, nullptr);
        const std::vector<QRect>& tabs = dialog->m_strip.PageTabs();
        ASSERT_EQ(tabs.size(), static_cast<size_t>(kPagineQuota));
        const QRect arrowsInStrip(strip->mapFrom(arrows->parentWidget(), arrows->pos()), arrows->size());
        const QRect shown =
            QRect(strip->mapTo(dialog, QPoint(0, 0)), strip->size()).intersected(dialog->rect());
        QFont bold = strip->font();
        bold.setBold(true);
        const QFontMetrics metrics(bold);
        for (int32_t page = 0; page < kPagineQuota; ++page) {
            const QRect tab = tabs[static_cast<size_t>(page)];
            const QString title = dialog->m_strip.PageCaption(page);
            SCOPED_TRACE(title.toStdString());
            EXPECT_EQ(title, ShellString(267 + page));
            EXPECT_LE(metrics.horizontalAdvance(title), tab.width() - 2) << "the title is cut";
            EXPECT_TRUE(shown.contains(tab.translated(strip->mapTo(dialog, QPoint(0, 0)))))
                << "the tab is not inside the dialog";
            EXPECT_FALSE(tab.intersects(arrowsInStrip)) << "the page arrows cover the tab";
            for (int32_t other = page + 1; other < kPagineQuota; ++other)
                EXPECT_FALSE(tab.intersects(tabs[static_cast<size_t>(other)])) << "over " << other;
        }
        // Each tab clicked shows its page, last to first.
        for (int32_t page = kPagineQuota - 1; page >= 0; --page) {
            QTest::mouseClick(strip, Qt::LeftButton, {}, tabs[static_cast<size_t>(page)].center());
            QApplication::processEvents();
            EXPECT_EQ(dialog->m_nPage, page);
            EXPECT_EQ(dialog->m_strip.Caption(), ShellString(267 + page));
        }
    });
}

// The bounds of the dark pixels of an area.
std::optional<QRect> Ink(const QImage& image, const QRect& area) {
    QRect ink;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(image.pixel(x, y)) < 160) ink |= QRect(x, y, 1, 1);
    if (ink.isEmpty()) return std::nullopt;
    return ink;
}

// Right of a colour row's swatch, inside its frames: the style's name. The row is in the
// image's pixels, ratio of them to a widget's pixel.
std::optional<QRect> NameInk(const QImage& image, const QRect& row, qreal ratio) {
    const int frames = qCeil(4 * ratio);
    return Ink(image, row.adjusted(row.height() + frames, frames, -frames, -frames));
}

// The height of a text in the list's face at the size of the dialog's own text, in pixels of a
// screen of that device pixel ratio.
int InkHeightInFont(const QString& text, const QFont& dialogFont, qreal ratio) {
    QFont font(QStringLiteral("Arial"));
    font.setItalic(true);
    font.setPixelSize(dialogFont.pixelSize());
    QImage image(QSize(400, 100) * ratio, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QRect(0, 0, 400, 100), Qt::AlignCenter, text);
    }
    const std::optional<QRect> ink = Ink(image, image.rect());
    return ink ? ink->height() : 0;
}

TEST_F(StyleLayout, NewColourStylesAreNamedInTheDialogsTextSizeInTheMiddleOfTheirRows) {
    ASSERT_NE(frame, nullptr);
    RunTable(32773, [&](CTableDlg& dialog) {
        QListWidget* list = ListOf(dialog);
        ASSERT_NE(list, nullptr);
        const int before = list->count();
        Click(dialog, 1044); // "Nuovo stile", twice
        Click(dialog, 1044);
        QApplication::processEvents();
        ASSERT_EQ(list->count(), before + 2);
        // The grab is in the screen's pixels, the items' places in the widgets' own.
        const QImage image = list->viewport()->grab().toImage();
        const qreal ratio = image.devicePixelRatio();
        const int expected = InkHeightInFont(Text(dialog, 1547), dialog.Template().Font(), ratio);
        for (int row = 0; row < list->count(); ++row) {
            const QRect rect = list->visualItemRect(list->item(row));
            if (!list->viewport()->rect().contains(rect)) continue;
            SCOPED_TRACE(testing::Message() << "row " << row << ", " << ScreenDotsPerInch() << " dpi");
            const QRect shown(rect.topLeft() * ratio, rect.size() * ratio);
            const std::optional<QRect> ink = NameInk(image, shown, ratio);
            ASSERT_TRUE(ink.has_value()) << "no name shown";
            // "Rosso_1", "Rosso_2": as high as "Rosso_2" at the size of the name's edit.
            EXPECT_NEAR(ink->height(), expected, 2 * ratio);
            EXPECT_NEAR(ink->center().y(), shown.center().y(), 2 * ratio)
                << "the name is not in the middle of its row";
        }
    });
}

} // namespace

} // namespace style_table_layout_test
