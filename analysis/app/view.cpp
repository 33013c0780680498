/*
 * Paints the client area in layers (white, then the picture, then the caption strip) and reports
 * events to the top-level window through one message. The pane flags are only stored by their
 * setters and take effect at the next paint, so each setter requests one. A click never activates
 * the pane here: it is reported, and the flag changes when SetActivePane is called.
 */
#include "analysis/app/view.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

#include "analysis/app/application.h"
#include "analysis/app/main_frame.h"

namespace pxr::app {

CDOCView::CDOCView(QWidget* parent) : CView(parent) {
    setCursor(Qt::ArrowCursor);
    // A missing or unreadable picture leaves the view white, without a message.
    picture_.load(ProgramFolder() + QString::fromLatin1(kBackgroundPicture));
}

CDOCView::~CDOCView() = default;

int CDOCView::CaptionHeight() const { return style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this); }

void CDOCView::SetActivePane(int32_t active) {
    activePane_ = active;
    // Only the strip's colour depends on the flag, so the rest is not invalidated.
    update(0, 0, width(), CaptionHeight());
}

void CDOCView::SetCaptionHidden(int32_t hidden) {
    captionHidden_ = hidden;
    // The strip covers part of the picture, which must reappear when it is hidden.
    update();
}

void CDOCView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.fillRect(event->rect(), Qt::white);
    // Stretched over the whole client area: the picture's proportions are not kept.
    if (!picture_.isNull()) painter.drawImage(rect(), picture_);
    if (captionHidden_ == 0) {
        const QPalette::ColorGroup group = activePane_ ? QPalette::Active : QPalette::Inactive;
        painter.fillRect(QRect(0, 0, width(), CaptionHeight()), palette().color(group, QPalette::Highlight));
    }
    NotifyFrame(kNotifyPainted);
}

void CDOCView::resizeEvent(QResizeEvent* event) {
    CView::resizeEvent(event);
    NotifyFrame(kNotifyResized);
}

void CDOCView::mousePressEvent(QMouseEvent* event) {
    CView::mousePressEvent(event);
    if (event->button() == Qt::LeftButton && activePane_ == 0) NotifyFrame(kNotifyPaneClicked);
}

// Accepting the event stops Qt from passing it on to the parent widget.
void CDOCView::contextMenuEvent(QContextMenuEvent* event) { event->accept(); }

void CDOCView::NotifyFrame(WPARAM code) {
    // Without a parent window, window() returns the view itself, and nothing is sent.
    if (QWidget* frame = window(); frame && frame != this)
        ::SendMessage(frame, WM_DOCFRAME_NOTIFY, code, reinterpret_cast<LPARAM>(this));
}

} // namespace pxr::app
