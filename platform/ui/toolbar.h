// CToolBar: a tool bar of command buttons from a table of command ids (0 = separator). A button
// shows the tooltip part of its command's string ("status text\ntooltip"), sends WM_COMMAND to
// its frame when pressed, and is enabled or checked at idle time by the frame's update handlers.
#pragma once

#include <QIcon>
#include <QToolBar>

#include "platform/ui/wnd.h"

class CFrameWnd;

class CToolBar : public QToolBar, public CMessageWnd {
  public:
    // The bar belongs to frame and sends its commands there.
    explicit CToolBar(CFrameWnd* frame, UINT barId = 0);
    ~CToolBar() override;

    void LoadToolBar(const UINT* ids, int count);
    // Gives a button a picture (else it shows its tooltip text).
    void SetButtonIcon(UINT id, const QIcon& icon);
    // The button's action (nullptr when no button has the id).
    QAction* ButtonOf(UINT id) const;
    UINT BarId() const { return barId_; }

    virtual void OnUpdateCmdUI(CFrameWnd* target);

  protected:
    bool event(QEvent* event) override;

  private:
    CFrameWnd* frame_;
    UINT barId_;
};
