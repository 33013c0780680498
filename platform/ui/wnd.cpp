#include "platform/ui/wnd.h"

#include <QCoreApplication>
#include <QEvent>

namespace {

const char kControlIdProperty[] = "suiteControlId";

// A posted message waiting in the event queue of its target.
class PostedMessageEvent : public QEvent {
  public:
    static QEvent::Type EventType() {
        static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }
    PostedMessageEvent(UINT message, WPARAM wParam, LPARAM lParam)
        : QEvent(EventType()), message(message), wParam(wParam), lParam(lParam) {}
    // A copy, so that a window that holds input back for a while can deliver it later.
    PostedMessageEvent* clone() const override { return new PostedMessageEvent(*this); }
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

} // namespace

int PostedMessageEventType() {
    return PostedMessageEvent::EventType();
}

LRESULT CMessageWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return WindowProc(message, wParam, lParam);
}

BOOL CMessageWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    QCoreApplication::postEvent(self_, new PostedMessageEvent(message, wParam, lParam));
    return TRUE;
}

LRESULT CMessageWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND) OnCommand(wParam, lParam);
    return 0;
}

BOOL CMessageWnd::OnCommand(WPARAM wParam, LPARAM) {
    return OnCmdMsg(LOWORD(wParam), nullptr);
}

bool CMessageWnd::DispatchPostedMessage(QEvent* event) {
    if (event->type() != PostedMessageEvent::EventType()) return false;
    auto* posted = static_cast<PostedMessageEvent*>(event);
    WindowProc(posted->message, posted->wParam, posted->lParam);
    return true;
}

CWnd::CWnd(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags), CMessageWnd(this) {}

CWnd::~CWnd() = default;

int CWnd::GetDlgCtrlID() const {
    return ::GetDlgCtrlID(this);
}

void CWnd::SetDlgCtrlID(int id) {
    ::SetDlgCtrlID(this, id);
}

CWnd* CWnd::GetParent() const {
    return dynamic_cast<CWnd*>(parentWidget());
}

QWidget* CWnd::GetDlgItem(int id) const {
    for (QObject* child : children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget && ::GetDlgCtrlID(widget) == id) return widget;
    }
    return nullptr;
}

bool CWnd::event(QEvent* event) {
    if (DispatchPostedMessage(event)) return true;
    return QWidget::event(event);
}

CMessageWnd* MessageWndOf(QWidget* widget) {
    return dynamic_cast<CMessageWnd*>(widget);
}

LRESULT SendMessage(QWidget* target, UINT message, WPARAM wParam, LPARAM lParam) {
    CMessageWnd* wnd = MessageWndOf(target);
    return wnd ? wnd->SendMessage(message, wParam, lParam) : 0;
}

BOOL PostMessage(QWidget* target, UINT message, WPARAM wParam, LPARAM lParam) {
    CMessageWnd* wnd = MessageWndOf(target);
    return wnd ? wnd->PostMessage(message, wParam, lParam) : FALSE;
}

int GetDlgCtrlID(const QWidget* widget) {
    return widget ? widget->property(kControlIdProperty).toInt() : 0;
}

void SetDlgCtrlID(QWidget* widget, int id) {
    if (widget) widget->setProperty(kControlIdProperty, id);
}
