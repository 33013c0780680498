#include "platform/ui/window_title_width.h"

#include <QApplication>
#include <QFontMetrics>
#include <QStyle>
#include <algorithm>

int WindowTitleWidth(const QString& title) {
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    const QFontMetrics metrics(font);
    // The icon, the three caption buttons and the padding between them take about six squares
    // of the title bar's height; the decorations of most desktops are higher than the style's own
    // caption, so the text's height counts too.
    const int bar = std::max(QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight), metrics.height());
    return metrics.horizontalAdvance(title) + 6 * bar;
}
