// CWnd: a widget that takes numbered messages. Windows of the programs talk to each other with
// SendMessage (synchronous: the target's WindowProc runs at once and its result is the answer)
// and PostMessage (queued: the target's WindowProc runs later from the event loop), with the
// message numbers of window_messages.h. Everything else (painting, input) is the widget's own.
// CMessageWnd is that message part alone, so that frames built on other Qt widget classes
// (main windows, MDI children, status bars) take the same messages; it is also a command target,
// and its default WindowProc turns WM_COMMAND into OnCommand.
#pragma once

#include <QWidget>

#include "platform/ui/cmd_target.h"
#include "platform/ui/window_messages.h"

class CMessageWnd : public CCmdTarget {
  public:
    explicit CMessageWnd(QWidget* self) : self_(self) {}
    ~CMessageWnd() override = default;

    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

    // Handles one numbered message; the default runs WM_COMMAND through OnCommand and answers 0.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // WM_COMMAND: the command id is the low word of wParam. TRUE when some target took it.
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);

    // The widget this message part belongs to.
    QWidget* Widget() const { return self_; }

  protected:
    // Runs a posted message; true when the event was one. Called from the widget's event().
    bool DispatchPostedMessage(QEvent* event);

  private:
    QWidget* self_;
};

class CWnd : public QWidget, public CMessageWnd {
  public:
    explicit CWnd(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    ~CWnd() override;

    // The control id a window is known by among its parent's children (0 when none was set).
    int GetDlgCtrlID() const;
    void SetDlgCtrlID(int id);
    // The parent when it is a CWnd, else nullptr.
    CWnd* GetParent() const;
    // The first child with that control id, or nullptr.
    QWidget* GetDlgItem(int id) const;

  protected:
    bool event(QEvent* event) override;
};

// The event type that carries a posted message (its events can be cloned and posted again).
int PostedMessageEventType();

// The message part of a widget, or nullptr when it takes no numbered messages.
CMessageWnd* MessageWndOf(QWidget* widget);

// Messages to any widget: a CMessageWnd answers through its WindowProc, any other widget 0.
LRESULT SendMessage(QWidget* target, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
BOOL PostMessage(QWidget* target, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

// Control ids for plain widgets too (buttons, edits), kept as a widget property.
int GetDlgCtrlID(const QWidget* widget);
void SetDlgCtrlID(QWidget* widget, int id);
