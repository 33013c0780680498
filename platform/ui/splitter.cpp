/*
 * Offers each event to the message layer before QSplitter handles it, and sets a single pane's
 * size through the splitter's whole size list.
 */
#include "platform/ui/splitter.h"

CSplitterWnd::CSplitterWnd(Qt::Orientation orientation, QWidget* parent)
    : QSplitter(orientation, parent), CMessageWnd(this) {
    setChildrenCollapsible(false);
}

CSplitterWnd::~CSplitterWnd() = default;

void CSplitterWnd::AddPane(QWidget* pane, int size) {
    addWidget(pane);
    if (size > 0) SetPaneSize(count() - 1, size);
}

void CSplitterWnd::SetPaneSize(int index, int size) {
    QList<int> list = sizes();
    if (index < 0 || index >= list.size()) return;
    list[index] = size;
    // The splitter keeps its overall size and shares any difference among the panes, so the pane
    // may not get exactly this size.
    setSizes(list);
}

bool CSplitterWnd::event(QEvent* event) {
    if (DispatchPostedMessage(event)) return true;
    return QSplitter::event(event);
}
