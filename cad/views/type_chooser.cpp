/*
 * Turns a plain control into a tabbed panel by filtering its events: paint events are answered
 * with the panel's own drawing, and left clicks on a page's tab are reported through onPageChosen.
 * SubclassDlgItem must come before Init, which measures the control and lays out the tabs; SetPage
 * then chooses the page and repaints the band. Whether m_pageTabs is empty decides between the two
 * looks, one tab for each page or a single tab with stacked edges, and also whether clicks are
 * handled.
 */
#include "cad/views/type_chooser.h"

#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QWidget>
#include <algorithm>

#include "cad/shell/shell_message.h"
#include "platform/ui/whole_chars_text.h"

namespace {

constexpr int kTabInset = 19;   // the tab stands in from both ends of its rectangle
constexpr int kEdgeSpacing = 8; // between stacked tab edges
constexpr int kCaptionMargin = 6; // left and right of a caption in its page's tab
const QLatin1String kEllipsis("...");

} // namespace

void CCADTabStatic::SubclassDlgItem(QWidget* control) {
    m_pControl = control;
    if (control) control->installEventFilter(this);
}

void CCADTabStatic::Init(int32_t pageCount, QWidget* pageControl, int32_t captionBase, QWidget* parent) {
    m_nPages = pageCount;
    m_pPageControl = pageControl;
    m_nCaptionBase = captionBase;
    m_pParent = parent;
    // Without a control there is nothing to measure, so the tab rectangle and the page tabs stay
    // as they were.
    if (!m_pControl) return;
    const int h = QFontMetrics(m_pControl->font()).boundingRect(QStringLiteral("0")).height();
    const QRect client = m_pControl->rect();
    int pageWidth = 0;
    if (pageControl) {
        pageWidth = pageControl->width();
        // The page control keeps its size in the panel's top right corner.
        const QPoint corner =
            m_pControl->mapTo(pageControl->parentWidget(), QPoint(client.right() + 1 - pageWidth, 0));
        pageControl->move(corner);
        pageControl->raise();
    }
    // QRect's right edge is inclusive. In a client 300 wide with a page control 40 wide, the
    // control starts at 260 and the band ends at 257, leaving two free pixels between them.
    m_rectTab = QRect(QPoint(client.left(), client.top()),
                      QPoint(client.right() - pageWidth - 2, client.top() + h + 4));
    // Init may run again, and the layout only appends, so old tabs must go first.
    m_pageTabs.clear();
    if (m_nCaptionBase != 0 && m_nPages > 0) LayOutPageTabs(m_rectTab.width(), h + 6);
}

void CCADTabStatic::LayOutPageTabs(int width, int height) {
    // Each tab as wide as its caption in bold (as the current page shows it) and a margin, left
    // to right; a tab that does not fit the row starts the next one.
    QFont bold = m_pControl->font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    int x = 0;
    int y = 0;
    for (int32_t page = 0; page < m_nPages; ++page) {
        // A caption wider than the row is held to the row's width, so it gets a row of its own.
        const int tabWidth =
            std::min(width, metrics.horizontalAdvance(PageCaption(page)) + 2 * kCaptionMargin);
        // The test for x > 0 keeps an over-wide first tab from leaving an empty row above it. In a
        // width of 200, tabs of 90, 80 and 60 put the third on a new row, since 170 + 60 exceeds
        // 200.
        if (x > 0 && x + tabWidth > width) {
            x = 0;
            y += height;
        }
        m_pageTabs.emplace_back(m_rectTab.left() + x, m_rectTab.top() + y, tabWidth, height);
        x += tabWidth;
    }
    // Init sized the band for one row; it now grows to hold all of them, and since Paint starts
    // the frame at this bottom edge, the panel moves down with it.
    m_rectTab.setBottom(m_rectTab.top() + y + height);
}

QString CCADTabStatic::PageCaption(int32_t page) const {
    // The captions must have consecutive string ids: with a base of 500, page 3 reads string 503.
    return m_nCaptionBase != 0 ? ShellString(m_nCaptionBase + page) : m_strCaption;
}

void CCADTabStatic::SetPage(int32_t page, const QString& caption) {
    m_nPage = page;
    m_strCaption = caption;
    // The page and caption are stored first because repaint draws at once, through eventFilter.
    // Only the tab band is redrawn.
    if (m_pControl) m_pControl->repaint(m_rectTab);
}

int32_t CCADTabStatic::EdgesBefore() const {
    return std::clamp(m_nPage, 0, 2);
}

int32_t CCADTabStatic::EdgesAfter() const {
    // With 4 pages, page 2 has one page after it and page 0 has three, shown as two. With no pages
    // the difference is negative and becomes 0.
    return std::clamp(m_nPages - m_nPage - 1, 0, 2);
}

QString CCADTabStatic::Caption() const {
    return m_nCaptionBase != 0 ? ShellString(m_nCaptionBase + m_nPage) : m_strCaption;
}

QString CCADTabStatic::FitCaption(const QString& caption, const QFontMetrics& metrics, int width) {
    if (metrics.horizontalAdvance(caption) + 4 <= width) return caption;
    const int ellipsis = metrics.horizontalAdvance(kEllipsis);
    // The longest part is tried first, so the first that fits is the one wanted. With a width of
    // 60 and an ellipsis of 9, the part may take 47 pixels, as 4 are kept spare.
    for (qsizetype n = caption.size() - 1; n >= 1; --n)
        if (metrics.horizontalAdvance(platform::LeftWholeChars(caption, n)) + ellipsis + 4 <= width)
            return platform::LeftWholeChars(caption, n) + kEllipsis;
    return caption + kEllipsis;
}

void CCADTabStatic::Paint(QPainter& painter) const {
    if (!m_pControl) return;
    const QPalette& palette = m_pControl->palette();
    const QColor face = palette.color(QPalette::Button);
    const QColor highlight = palette.color(QPalette::Light);
    const QColor shadow = palette.color(QPalette::Mid);
    const QRect client = m_pControl->rect();

    // The sunken frame of the panel below the tab.
    const QRect frame(QPoint(client.left(), m_rectTab.bottom()), client.bottomRight());
    painter.fillRect(frame, face);
    auto line = [&](const QColor& colour, QPoint a, QPoint b) {
        painter.setPen(colour);
        painter.drawLine(a, b);
    };
    line(Qt::white, frame.topLeft(), frame.bottomLeft());
    line(highlight, frame.topLeft() + QPoint(1, 0), frame.bottomLeft() + QPoint(1, -1));
    line(Qt::black, frame.topRight(), frame.bottomRight());
    line(Qt::black, frame.bottomLeft(), frame.bottomRight());
    line(shadow, frame.topRight() + QPoint(-1, 0), frame.bottomRight() + QPoint(-1, -1));
    line(shadow, frame.bottomLeft() + QPoint(1, -1), frame.bottomRight() + QPoint(-1, -1));

    // The frame above is common to both looks; from here on the page tabs replace the single tab.
    if (!m_pageTabs.empty()) {
        PaintPageTabs(painter);
        return;
    }

    // The tab, with the edges of the pages before and after it.
    painter.fillRect(m_rectTab, face);
    const QRect tab(QPoint(m_rectTab.left() + kTabInset, m_rectTab.top()),
                    QPoint(m_rectTab.right() - kTabInset, m_rectTab.bottom()));
    // Each edge stands 8 pixels further out and 2 lower than the one before. Two edges need 16
    // pixels, which the inset of 19 on each side leaves room for.
    for (int i = 1; i <= EdgesBefore(); ++i) {
        const int x = tab.left() - i * kEdgeSpacing;
        line(Qt::white, QPoint(x, tab.top() + 2 * i), QPoint(x, tab.bottom()));
        line(highlight, QPoint(x, tab.top() + 2 * i), QPoint(x + kEdgeSpacing - 1, tab.top() + 2 * i));
    }
    for (int i = 1; i <= EdgesAfter(); ++i) {
        const int x = tab.right() + i * kEdgeSpacing;
        line(Qt::black, QPoint(x, tab.top() + 2 * i), QPoint(x, tab.bottom()));
        line(highlight, QPoint(x - kEdgeSpacing + 1, tab.top() + 2 * i), QPoint(x, tab.top() + 2 * i));
    }
    line(Qt::white, tab.bottomLeft(), tab.topLeft());
    line(Qt::white, tab.topLeft(), tab.topRight());
    line(highlight, tab.bottomLeft() + QPoint(1, 0), tab.topLeft() + QPoint(1, 1));
    line(Qt::black, tab.topRight(), tab.bottomRight());
    line(shadow, tab.topRight() + QPoint(-1, 1), tab.bottomRight() + QPoint(-1, 0));

    const QRect text = m_rectTab.adjusted(2, 2, -2, -2);
    painter.setPen(palette.color(QPalette::ButtonText));
    painter.setFont(m_pControl->font());
    painter.drawText(text, Qt::AlignCenter,
                     FitCaption(Caption(), QFontMetrics(m_pControl->font()), text.width()));
    // The page control lies over the panel's corner, so it is asked to draw itself again after the
    // panel; update queues that instead of painting within this paint.
    if (m_pPageControl) m_pPageControl->update();
}

void CCADTabStatic::PaintPageTabs(QPainter& painter) const {
    const QPalette& palette = m_pControl->palette();
    const QColor face = palette.color(QPalette::Button);
    const QColor highlight = palette.color(QPalette::Light);
    const QColor shadow = palette.color(QPalette::Mid);
    auto line = [&](const QColor& colour, QPoint a, QPoint b) {
        painter.setPen(colour);
        painter.drawLine(a, b);
    };
    painter.fillRect(m_rectTab, face);
    QFont font = m_pControl->font();
    for (int32_t page = 0; page < static_cast<int32_t>(m_pageTabs.size()); ++page) {
        // If m_nPage matches no tab, none is drawn as current.
        const bool current = page == m_nPage;
        // The current page's tab stands out: lighter, its caption bold.
        const QRect tab = m_pageTabs[static_cast<size_t>(page)].adjusted(0, 0, -1, -1);
        painter.fillRect(tab, current ? highlight : face);
        line(Qt::white, tab.bottomLeft(), tab.topLeft());
        line(Qt::white, tab.topLeft(), tab.topRight());
        line(Qt::black, tab.topRight(), tab.bottomRight());
        line(shadow, tab.topRight() + QPoint(-1, 1), tab.bottomRight() + QPoint(-1, 0));
        // The current tab gets no bottom line, so it looks open towards the panel below.
        if (!current) line(shadow, tab.bottomLeft(), tab.bottomRight());
        font.setBold(current);
        painter.setFont(font);
        painter.setPen(palette.color(QPalette::ButtonText));
        painter.drawText(tab, Qt::AlignCenter, PageCaption(page));
    }
    if (m_pPageControl) m_pPageControl->update();
}

bool CCADTabStatic::eventFilter(QObject*, QEvent* event) {
    if (!m_pControl) return false;
    if (event->type() == QEvent::MouseButtonPress && !m_pageTabs.empty()) {
        const auto* press = static_cast<QMouseEvent*>(event);
        if (press->button() != Qt::LeftButton) return false;
        for (int32_t page = 0; page < static_cast<int32_t>(m_pageTabs.size()); ++page)
            if (m_pageTabs[static_cast<size_t>(page)].contains(press->position().toPoint())) {
                // A click on the current tab is consumed without a call. The page does not change
                // here: whoever handles the call must use SetPage to move the highlight.
                if (onPageChosen && page != m_nPage) onPageChosen(page);
                return true;
            }
        return false;
    }
    if (event->type() != QEvent::Paint) return false;
    QPainter painter(m_pControl);
    Paint(painter);
    // Returning true stops the event, so the control's own painting does not run over the panel.
    return true;
}
