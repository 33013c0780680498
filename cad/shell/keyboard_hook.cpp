/*
 * Turns Qt's Ctrl key events into Windows-style key data and keeps program value 71 at 1 or 0 from
 * them. The event filter feeds KeyboardHookProc, while window or application activation reads the
 * modifier state afresh through SyncCtrlKey.
 */
#include "cad/shell/keyboard_hook.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>

#include "cad/engine/database/engine_values.h"

namespace {

constexpr int32_t kValueCtrlHeld = 71;
constexpr LPARAM kKeyRepeatHigh = 0x4000;   // inside the repeat count: a count this high is no press
constexpr LPARAM kKeyWasDown = 0x40000000;  // bit 30
constexpr LPARAM kKeyGoingUp = 0x80000000u; // bit 31

class KeyboardHook : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type == QEvent::WindowActivate || type == QEvent::ApplicationActivate) SyncCtrlKey();
        if (type == QEvent::KeyPress || type == QEvent::KeyRelease) {
            const auto* key = static_cast<const QKeyEvent*>(event);
            if (key->key() == Qt::Key_Control) {
                LPARAM data = 1;
                if (key->isAutoRepeat()) data |= kKeyWasDown;
                // A release gives 0xC0000001: repeat count 1 with bits 30 and 31 set, from which
                // KeyboardHookProc stores 0.
                if (type == QEvent::KeyRelease) data |= kKeyGoingUp | kKeyWasDown;
                KeyboardHookProc(HC_ACTION, VK_CONTROL, data);
            }
        }
        // The base filter returns false, so the event still reaches its target.
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

QObject* g_hKeyboardHook = nullptr;

LRESULT KeyboardHookProc(int code, WPARAM key, LPARAM keyData) {
    // Bit 30 is not tested, so an auto-repeated press just stores 1 again.
    if (code == HC_ACTION && key == VK_CONTROL && (keyData & kKeyRepeatHigh) == 0) {
        int32_t held = (keyData & kKeyGoingUp) ? 0 : 1;
        StoreValuePRO(&held, kValueCtrlHeld);
    }
    return 0;
}

void SyncCtrlKey() {
    int32_t held = (QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier) ? 1 : 0;
    StoreValuePRO(&held, kValueCtrlHeld);
}

void InstallKeyboardHook() {
    QCoreApplication* app = QCoreApplication::instance();
    // A second call does nothing, which keeps a single filter installed.
    if (!app || g_hKeyboardHook) return;
    // The application object is the parent and deletes the hook.
    g_hKeyboardHook = new KeyboardHook(app);
    app->installEventFilter(g_hKeyboardHook);
}
