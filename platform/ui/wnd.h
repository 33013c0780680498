// CWnd: a widget that takes numbered messages. Windows of the programs talk to each other with
// SendMessage (synchronous: the target's WindowProc runs at once and its result is the answer)
// and PostMessage (queued: the target's WindowProc runs later from the event loop), with the
// message numbers of window_messages.h. Everything else (painting, input) is the widget's own.
#pragma once

#include <QWidget>

#include "platform/ui/window_messages.h"

class CWnd : public QWidget {
  public:
    explicit CWnd(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    ~CWnd() override;

    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

    // The control id a window is known by among its parent's children (0 when none was set).
    int GetDlgCtrlID() const;
    void SetDlgCtrlID(int id);
    // The parent when it is a CWnd, else nullptr.
    CWnd* GetParent() const;
    // The first child with that control id, or nullptr.
    QWidget* GetDlgItem(int id) const;

    // Handles one numbered message; the default answers 0.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);

  protected:
    bool event(QEvent* event) override;
};

// Messages to any widget: a CWnd answers through its WindowProc, any other widget answers 0.
LRESULT SendMessage(QWidget* target, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
BOOL PostMessage(QWidget* target, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

// Control ids for plain widgets too (buttons, edits), kept as a widget property.
int GetDlgCtrlID(const QWidget* widget);
void SetDlgCtrlID(QWidget* widget, int id);
