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

CWnd::CWnd(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags) {}

CWnd::~CWnd() = default;

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return WindowProc(message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    QCoreApplication::postEvent(this, new PostedMessageEvent(message, wParam, lParam));
    return TRUE;
}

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

LRESULT CWnd::WindowProc(UINT, WPARAM, LPARAM) {
    return 0;
}

bool CWnd::event(QEvent* event) {
    if (event->type() == PostedMessageEvent::EventType()) {
        auto* posted = static_cast<PostedMessageEvent*>(event);
        WindowProc(posted->message, posted->wParam, posted->lParam);
        return true;
    }
    return QWidget::event(event);
}

LRESULT SendMessage(QWidget* target, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* wnd = dynamic_cast<CWnd*>(target);
    return wnd ? wnd->SendMessage(message, wParam, lParam) : 0;
}

BOOL PostMessage(QWidget* target, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* wnd = dynamic_cast<CWnd*>(target);
    return wnd ? wnd->PostMessage(message, wParam, lParam) : FALSE;
}

int GetDlgCtrlID(const QWidget* widget) {
    return widget ? widget->property(kControlIdProperty).toInt() : 0;
}

void SetDlgCtrlID(QWidget* widget, int id) {
    if (widget) widget->setProperty(kControlIdProperty, id);
}
