/*
 * Turns the up-down placeholders of a dialog into pairs of arrow buttons and reports their clicks
 * to that dialog. One pass over the controls builds each pair, and a filter object owned by the
 * placeholder refits the arrows whenever it is resized. The object names of the buttons tie the
 * parts together: they mark a placeholder as fitted and let an arrow be pressed from code.
 */
#include "cad/views/spin_button.h"

#include <QResizeEvent>
#include <QToolButton>

#include "platform/ui/dialog.h"

namespace {

const char kUpName[] = "spinUp";
const char kDownName[] = "spinDown";

bool IsSpinPlaceholder(const QWidget* widget) {
    return widget->property("suiteWindowClass").toString() == QLatin1String(kSpinClassName);
}

// Keeps the two arrows over the upper and lower half of their placeholder.
class SpinLayout : public QObject {
  public:
    SpinLayout(QWidget* spin, QToolButton* up, QToolButton* down) : QObject(spin), up_(up), down_(down) {
        spin->installEventFilter(this);
        Place(spin->size());
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Resize) Place(static_cast<QResizeEvent*>(event)->size());
        return false;
    }

  private:
    void Place(QSize size) {
        // An odd height gives its spare pixel to the lower arrow: 17 splits into 8 and 9, so no
        // row stays uncovered.
        const int half = size.height() / 2;
        up_->setGeometry(0, 0, size.width(), half);
        down_->setGeometry(0, half, size.width(), size.height() - half);
    }
    QToolButton* up_;
    QToolButton* down_;
};

} // namespace

void AttachSpinButtons(CDialog& dialog) {
    for (QWidget* control : dialog.Controls()) {
        if (!IsSpinPlaceholder(control) || control->findChild<QToolButton*>(kUpName)) continue;
        const int id = GetDlgCtrlID(control);
        auto make = [&](const char* name, Qt::ArrowType arrow, int32_t delta) {
            auto* button = new QToolButton(control);
            button->setObjectName(name);
            button->setArrowType(arrow);
            button->setAutoRepeat(true);
            button->setFocusPolicy(Qt::NoFocus);
            QObject::connect(button, &QToolButton::clicked, &dialog, [&dialog, control, id, delta] {
                if (!control->isEnabled()) return;
                // The record can live on the stack because SendMessage returns only after the
                // dialog has handled it.
                NMUPDOWN notify{id, UDN_DELTAPOS, 0, delta};
                ::SendMessage(dialog.Wnd(), WM_NOTIFY, static_cast<WPARAM>(id),
                              reinterpret_cast<LPARAM>(&notify));
            });
            // Qt leaves a child added to an already visible parent hidden until it is shown.
            button->show();
            return button;
        };
        QToolButton* up = make(kUpName, Qt::UpArrow, -1);
        QToolButton* down = make(kDownName, Qt::DownArrow, 1);
        new SpinLayout(control, up, down);
    }
}

bool PressSpinArrow(QWidget* spin, bool up) {
    if (!spin) return false;
    auto* button = spin->findChild<QToolButton*>(up ? kUpName : kDownName);
    if (!button) return false;
    button->click();
    return true;
}
