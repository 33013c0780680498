#include "cad/views/input_peek.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPointer>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>
#include <memory>
#include <vector>

#include "cad/services/message_peek.h"
#include "cad/services/window_message.h"
#include "platform/core/pointer_ids.h"
#include "platform/ui/wnd.h"

namespace {

constexpr uint32_t kWmKeyDown = 0x0100;
constexpr uint32_t kWmMouseMove = 0x0200;
constexpr uint32_t kPmRemove = 1;
// The window system is asked at most this often; in between the held input answers.
constexpr qint64 kPumpIntervalMs = 10;

struct HeldEvent {
    QPointer<QObject> receiver;
    std::unique_ptr<QEvent> event;
};

bool IsUserInput(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
        return true;
    default:
        return false;
    }
}

// A held wheel turn on its way back. The window system's own wheel event climbs from the widget
// under the pointer to its parents until one takes it (the page of a scroll area passes it to the
// area); a posted one stops at the first widget. So the wheel is not posted again as it is: it
// comes back as this event, and the holder walks it up the widgets itself.
class HeldWheelEvent : public QEvent {
  public:
    HeldWheelEvent(QObject* receiver, std::unique_ptr<QEvent> wheel)
        : QEvent(Type()), receiver(receiver), wheel(std::move(wheel)) {}
    static QEvent::Type Type() {
        static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }
    QPointer<QObject> receiver;
    std::unique_ptr<QEvent> wheel;
};

// The top-level widget shown in window.
QWidget* WidgetOfWindow(const QWindow* window) {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->windowHandle() == window) return widget;
    return nullptr;
}

// Whether a modal window other than the widget's own keeps input from it.
bool BlockedByModal(const QWidget* widget) {
    const QWidget* modal = QApplication::activeModalWidget();
    if (!modal) return false;
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (w == modal) return false;
    return true;
}

// Delivers the wheel turn to the widget under its position and on to the parents until one
// accepts it, as the window system's wheel is delivered.
void DeliverWheel(QObject* receiver, const QWheelEvent& wheel) {
    QWidget* target = qobject_cast<QWidget*>(receiver);
    QPointF at = wheel.position();
    if (auto* window = qobject_cast<QWindow*>(receiver)) {
        QWidget* top = WidgetOfWindow(window);
        if (!top) return;
        target = top->childAt(at.toPoint());
        if (!target) target = top;
        at = target->mapFrom(top, at);
    }
    if (!target || BlockedByModal(target)) return;
    for (QWidget* w = target; w; w = w->parentWidget()) {
        QWheelEvent turn(at, wheel.globalPosition(), wheel.pixelDelta(), wheel.angleDelta(), wheel.buttons(),
                         wheel.modifiers(), wheel.phase(), wheel.inverted(), wheel.source(),
                         wheel.pointingDevice());
        turn.setTimestamp(wheel.timestamp());
        turn.ignore();
        QCoreApplication::sendEvent(w, &turn);
        if (turn.isAccepted() || w->isWindow()) return;
        at += w->pos();
    }
}

class InputHolder : public QObject {
  public:
    bool event(QEvent* event) override {
        if (event->type() != HeldWheelEvent::Type()) return QObject::event(event);
        auto* held = static_cast<HeldWheelEvent*>(event);
        if (held->receiver) DeliverWheel(held->receiver, *static_cast<const QWheelEvent*>(held->wheel.get()));
        return true;
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        // Posted window messages wait too: their handlers may start engine work of their own.
        const bool waits =
            IsUserInput(event->type()) || static_cast<int>(event->type()) == PostedMessageEventType();
        if (!pumping || !waits) return false;
        // A shortcut check comes again with its key press when that is posted anew.
        if (event->type() != QEvent::ShortcutOverride)
            held.push_back(HeldEvent{QPointer<QObject>(watched), std::unique_ptr<QEvent>(event->clone())});
        return true;
    }

    void Release() {
        std::vector<HeldEvent> events;
        events.swap(held);
        for (HeldEvent& e : events) {
            if (!e.receiver) continue;
            if (e.event->type() == QEvent::Wheel)
                QCoreApplication::postEvent(this, new HeldWheelEvent(e.receiver, std::move(e.event)));
            else
                QCoreApplication::postEvent(e.receiver, e.event.release());
        }
    }

    bool pumping = false;
    int32_t depth = 0;
    std::vector<HeldEvent> held;
    QElapsedTimer lastPump;
};

InputHolder* Holder() {
    static InputHolder* holder = nullptr;
    if (!holder && QCoreApplication::instance()) {
        holder = new InputHolder;
        holder->moveToThread(QCoreApplication::instance()->thread());
        QCoreApplication::instance()->installEventFilter(holder);
    }
    return holder;
}

// Whether the held event was meant for the widget (or any widget when there is none).
bool MeantFor(const HeldEvent& e, QWidget* widget) {
    if (!widget) return true;
    QObject* receiver = e.receiver.data();
    if (!receiver) return false;
    if (auto* target = qobject_cast<QWidget*>(receiver))
        return target == widget || widget->isAncestorOf(target);
    // Input not yet dispatched by the top-level window: its position says whether it is ours.
    if (auto* window = qobject_cast<QWindow*>(receiver)) {
        if (widget->window()->windowHandle() != window) return false;
        if (e.event->type() != QEvent::MouseMove) return true;
        const auto* move = static_cast<const QMouseEvent*>(e.event.get());
        const QPoint local = widget->mapFrom(widget->window(), move->position().toPoint());
        return widget->rect().contains(local);
    }
    return false;
}

bool Wanted(const HeldEvent& e, uint32_t filterMin, uint32_t filterMax) {
    const bool any = filterMin == 0 && filterMax == 0;
    const bool moves = any || (filterMin <= kWmMouseMove && kWmMouseMove <= filterMax);
    // A key filter asks for Esc alone: long procedure loops test it to stop.
    const bool keys = filterMin <= kWmKeyDown && kWmKeyDown <= filterMax;
    if (e.event->type() == QEvent::MouseMove) return moves;
    if (e.event->type() == QEvent::KeyPress)
        return (moves || keys) && static_cast<const QKeyEvent*>(e.event.get())->key() == Qt::Key_Escape;
    return any;
}

intptr_t DeliverWindowMessage(uint32_t window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    auto* widget = static_cast<QWidget*>(platform::PointerFromId(window));
    return widget ? ::SendMessage(widget, message, wParam, lParam) : 0;
}

} // namespace

CEngineInputScope::CEngineInputScope() {
    InputHolder* holder = Holder();
    if (!holder) return;
    // The first look of an engine run always asks the window system.
    if (holder->depth++ == 0) holder->lastPump.invalidate();
}

CEngineInputScope::~CEngineInputScope() {
    InputHolder* holder = Holder();
    if (holder && --holder->depth == 0) holder->Release();
}

int32_t ViewPeekMessage(void*, uintptr_t window, uint32_t filterMin, uint32_t filterMax,
                        uint32_t removeFlags) {
    InputHolder* holder = Holder();
    if (!holder) return 0;
    if (!holder->lastPump.isValid() || holder->lastPump.elapsed() >= kPumpIntervalMs) {
        holder->pumping = true;
        // Timers and sockets wait for the engine: only what the window system queued comes in.
        QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers | QEventLoop::X11ExcludeTimers);
        holder->pumping = false;
        holder->lastPump.restart();
    }
    auto* widget = static_cast<QWidget*>(platform::PointerFromId(static_cast<uint32_t>(window)));
    if (window != 0 && !widget) return 0;
    int32_t found = 0;
    for (auto it = holder->held.begin(); it != holder->held.end(); ++it) {
        if (!Wanted(*it, filterMin, filterMax) || !MeantFor(*it, widget)) continue;
        found = 1;
        if (removeFlags & kPmRemove) holder->held.erase(it);
        break;
    }
    // Outside an engine scope nothing would post the held input again later.
    if (holder->depth == 0) holder->Release();
    return found;
}

int32_t HeldInputCount() {
    InputHolder* holder = Holder();
    return holder ? static_cast<int32_t>(holder->held.size()) : 0;
}

void InstallViewInputPeek() {
    SetCADPeekMessageHook(ViewPeekMessage);
    SetCADWindowMessageHook(DeliverWindowMessage);
}
