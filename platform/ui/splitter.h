// CSplitterWnd: panes side by side (or one above the other) with movable bars between them.
#pragma once

#include <QSplitter>

#include "platform/ui/wnd.h"

class CSplitterWnd : public QSplitter, public CMessageWnd {
  public:
    explicit CSplitterWnd(Qt::Orientation orientation, QWidget* parent = nullptr);
    ~CSplitterWnd() override;

    // Puts a pane at the end; the splitter owns it.
    void AddPane(QWidget* pane, int size = 0);
    QWidget* GetPane(int index) const { return widget(index); }
    int GetPaneCount() const { return count(); }
    void SetPaneSize(int index, int size);

  protected:
    bool event(QEvent* event) override;
};
