/*
 * Shows a calculation's progress without leaving the user-interface thread. DOCProgress keeps one
 * window in a shared static pointer and turns each engine code into opening, updating or deleting
 * it. Each update pumps the event loop from inside the calculation, so an application-wide event
 * filter queues copies of outside input and lets only the progress window, a modal box and the
 * owner's close through. Deleting the window ends the filter, which posts the copies back, and
 * then queues any owner close asked for meanwhile.
 */
#include "analysis/app/progress_dialog.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QProgressBar>
#include <QWindow>
#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "analysis/app/mask_dialog_templates.h"
#include "analysis/app/shell_messages.h"
#include "analysis/services/engine_callbacks.h"
#include "platform/core/codepage.h"
#include "platform/ui/ansi_text.h"

namespace {

constexpr int32_t kProgressTemplate = 20016;
constexpr int kCancelButton = 1007;
constexpr int kBar = 1008;
constexpr int kTextLine = 1010;
constexpr int32_t kAskCancelCalculation = 20515;

// A QPointer, so an owner destroyed between two calculations reads as null instead of dangling.
QPointer<QWidget>& Owner() {
    static QPointer<QWidget> owner;
    return owner;
}

CDOCProgressDlg*& Current() {
    static CDOCProgressDlg* current = nullptr;
    return current;
}

// Holds back, while it is installed, every input event, close request and posted window message
// meant for anything but its window; Release delivers them afterwards in their order.
class InputGate : public QObject {
  public:
    explicit InputGate(QWidget* window) : window_(window) { QCoreApplication::instance()->installEventFilter(this); }
    ~InputGate() override { Release(); }

    void Release() {
        if (released_) return;
        released_ = true;
        // The filter goes first, so the events posted below are not caught by it again.
        QCoreApplication::instance()->removeEventFilter(this);
        // postEvent takes ownership of the event. A target destroyed meanwhile reads as null, and
        // its event is freed by the clear.
        for (auto& [target, event] : held_)
            if (target) QCoreApplication::postEvent(target, event.release());
        held_.clear();
    }

  protected:
    bool eventFilter(QObject* target, QEvent* event) override {
        if (released_ || !Held(*event) || Inside(target) || IsOwnerClose(target, *event)) return false;
        // The event belongs to its sender and ends with this dispatch, so a clone is kept.
        held_.emplace_back(QPointer<QObject>(target), std::unique_ptr<QEvent>(event->clone()));
        // A close event left accepted would tell its sender that the window may close.
        event->ignore();
        return true;
    }

  private:
    static bool Held(const QEvent& event) {
        switch (event.type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Wheel:
        case QEvent::Shortcut:
        case QEvent::ContextMenu:
            return true;
        case QEvent::Close:
            // Only closes coming from the window system are held; a close() called by the program
            // passes.
            return event.spontaneous();
        default:
            // Posted messages use the user event range; paint, timer and layout events fall
            // outside it and pass, so the windows still repaint.
            return event.type() >= QEvent::User && event.type() <= QEvent::MaxUser;
        }
    }
    static bool Within(const QWidget* window, QObject* target) {
        if (!window) return false;
        // Input reaches the native window before the widget, so both must count as inside.
        if (target == window || target == window->windowHandle()) return true;
        auto* widget = qobject_cast<QWidget*>(target);
        return widget && window->isAncestorOf(widget);
    }
    // The progress window, and a box opened over the calculation.
    bool Inside(QObject* target) const {
        const QWidget* modal = QApplication::activeModalWidget();
        return Within(window_, target) || (modal && modal != window_ && Within(modal, target));
    }
    // The owner window's close goes on to the owner, which asks to cancel the calculation first.
    bool IsOwnerClose(QObject* target, const QEvent& event) const {
        const QWidget* owner = window_ && window_->parentWidget() ? window_->parentWidget()->window() : nullptr;
        return event.type() == QEvent::Close && owner && (target == owner || target == owner->windowHandle());
    }

    QPointer<QWidget> window_;
    bool released_ = false;
    std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>> held_;
};

QString ProgressText(const char* text) {
    return text ? platform::AnsiToQString(text) : QString();
}

} // namespace

// The comma expression registers the templates before the base class receives the template number.
CDOCProgressDlg::CDOCProgressDlg(const QString& caption, bool withCancel, QWidget* owner)
    : CDialog((RegisterMaskDialogTemplates(), kProgressTemplate), owner), m_strCaption(caption),
      m_bWithCancel(withCancel) {
    // A tool window of its owner that never blocks it: the calculation runs on.
    setModal(false);
}

CDOCProgressDlg::~CDOCProgressDlg() {
    // The gate has no parent and is freed here. Its events are posted before the owner's close is
    // queued below, so they are delivered first.
    delete m_pGate;
    if (m_bCloseOwner && parentWidget()) {
        // After the calculation has returned to the event loop.
        QPointer<QWidget> owner = parentWidget()->window();
        QMetaObject::invokeMethod(
            owner, [owner] {
                if (owner) owner->close();
            },
            Qt::QueuedConnection);
    }
}

void CDOCProgressDlg::RequestOwnerClose() {
    if (m_bAsking || m_bCloseOwner) return;
    if (m_bWithCancel) {
        // The box runs its own event loop, where the user may close the owner again; the flag
        // stops a second question.
        m_bAsking = true;
        const std::string question = platform::Utf16ToAnsi(pxr::app::ShellText(kAskCancelCalculation).toStdU16String());
        const int32_t answer = DOCMessageBox(0, question.c_str(), "PXR", kMbYesNo | kMbIconQuestion);
        m_bAsking = false;
        if (answer != kIdYes) return;
        m_nCancel = 1;
    }
    m_bCloseOwner = true;
}

BOOL CDOCProgressDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    setWindowTitle(m_strCaption);
    // The template's control only marks the place: the real bar takes its geometry and it is
    // hidden.
    if (QWidget* place = GetDlgItem(kBar)) {
        m_pBar = new QProgressBar(place->parentWidget());
        m_pBar->setGeometry(place->geometry());
        m_pBar->setRange(0, 100);
        m_pBar->setTextVisible(false);
        place->hide();
        m_pBar->show();
    }
    if (QWidget* button = GetDlgItem(kCancelButton)) button->setVisible(m_bWithCancel);
    m_pGate = new InputGate(this);
    if (QWidget* owner = parentWidget()) {
        const QRect area = owner->window()->frameGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    // This already pumps events, so the gate must be installed by now or a waiting command would
    // run here.
    SetPosition(0);
    return TRUE;
}

BOOL CDOCProgressDlg::OnCommand(int id, UINT notifyCode) {
    if (id == kCancelButton && notifyCode == BN_CLICKED) {
        // Only the flag is set; the calculation reads it from SetPosition and stops by itself.
        m_nCancel = 1;
        return TRUE;
    }
    return CDialog::OnCommand(id, notifyCode);
}

int32_t CDOCProgressDlg::SetPosition(int32_t percent) {
    // QProgressBar ignores values outside its range, so 104 is brought to 100 rather than leaving
    // the bar where it was.
    if (m_pBar) m_pBar->setValue(std::clamp(percent, 0, 100));
    // Every waiting event runs once; what the gate holds back waits for the window's end.
    if (m_nCancel == 0) QCoreApplication::processEvents();
    return m_nCancel;
}

void CDOCProgressDlg::SetText(const QString& text) {
    SetWindowText(GetDlgItem(kTextLine), text);
}

void DOCProgress(const char* text, int32_t& position, int32_t& code, int32_t& cancel) {
    CDOCProgressDlg*& current = Current();
    switch (code) {
    case 0:
    case 1:
        // The old window's gate posts its held events here; those still undelivered when the new
        // gate is installed are held again by it.
        delete current;
        current = nullptr;
        current = new CDOCProgressDlg(ProgressText(text), code == 1, Owner().data());
        if (!current->Create()) {
            // Without a window the calculation still runs: its updates find null and answer cancel
            // 0.
            delete current;
            current = nullptr;
        }
        return;
    case 2:
        if (!current) {
            cancel = 0;
            return;
        }
        // The text is set first because SetPosition runs the events that repaint it.
        current->SetText(ProgressText(text));
        cancel = current->SetPosition(position);
        return;
    case 3:
        delete current;
        current = nullptr;
        return;
    default:
        return;
    }
}

namespace pxr::shell {

void SetProgressOwner(QWidget* owner) {
    Owner() = owner;
}

CDOCProgressDlg* ProgressWindow() {
    return Current();
}

} // namespace pxr::shell
