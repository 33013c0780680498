/*
 * A left click goes from mouseReleaseEvent through OnClicked to gOpener, and the repaint asked for
 * there picks its colour from m_bVisited. gOpener is shared by all labels in the process, so
 * SetOpener changes what each of them opens with.
 */
#include "cad/app/static_link.h"

#include <QDesktopServices>
#include <QDir>
#include <QMouseEvent>
#include <QUrl>

#include "platform/ui/beep.h"

namespace {

bool OpenWithDesktop(const QString& target) {
    // A relative name that has no scheme becomes a file under the current folder, not a web host.
    const QUrl url = QUrl::fromUserInput(target.trimmed(), QDir::currentPath(), QUrl::AssumeLocalFile);
    return url.isValid() && QDesktopServices::openUrl(url);
}

CStaticLink::Opener gOpener = &OpenWithDesktop;

QColor ColourOf(uint32_t rgb) {
    // The low byte is red: 0x00FF0000 gives (0, 0, 255), blue.
    return QColor(rgb & 0xFF, rgb >> 8 & 0xFF, rgb >> 16 & 0xFF);
}

} // namespace

CStaticLink::CStaticLink(const QString& text, QWidget* parent) : QLabel(text, parent) {
    QFont underlined = font();
    underlined.setUnderline(true);
    setFont(underlined);
    setCursor(Qt::PointingHandCursor);
}

CStaticLink::Opener CStaticLink::SetOpener(Opener opener) {
    const Opener previous = gOpener;
    gOpener = opener ? opener : &OpenWithDesktop;
    return previous;
}

void CStaticLink::OnClicked() {
    if (m_link.isEmpty()) m_link = text();
    if (!gOpener(m_link)) {
        MessageBeep(0xFFFFFFFF);
        return;
    }
    m_bVisited = true;
    update();
}

void CStaticLink::paintEvent(QPaintEvent* event) {
    QPalette colours = palette();
    const QColor wanted = ColourOf(m_bVisited ? m_colorVisited : m_colorUnvisited);
    // setPalette itself asks for a repaint, so it is called only when the colour changes.
    if (colours.color(QPalette::WindowText) != wanted) {
        colours.setColor(QPalette::WindowText, wanted);
        setPalette(colours);
    }
    QLabel::paintEvent(event);
}

void CStaticLink::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    // Releasing outside the label cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) OnClicked();
}
