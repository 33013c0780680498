#include "analysis/app/window_title_width.h"

#include <QApplication>
#include <QFontMetrics>
#include <QStyle>
#include <algorithm>

namespace pxr::app {

int WindowTitleWidth(const QString& title) {
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    const QFontMetrics metrics(font);
    // The icon and the caption buttons are about as wide as the caption is high; the
    // decorations of most desktops are higher than the style's own caption.
    const int caption =
        std::max(metrics.height() + 8, QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight));
    return metrics.horizontalAdvance(title) + 4 * caption + 2 * metrics.averageCharWidth();
}

} // namespace pxr::app
