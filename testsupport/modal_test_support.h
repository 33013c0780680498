// Answers a modal dialog that code under test is about to run: the handler gets the dialog once
// it is the active modal window, and the test drives it with QTest events as a user would.
#pragma once

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>

namespace modaltest {

// Waits (polling the event loop the dialog runs) for a modal dialog of type T and hands it to
// handler once. Dialogs of another type are left alone.
template <class T> void WhenModal(std::function<void(T&)> handler) {
    auto timer = new QTimer(qApp);
    auto shared = std::make_shared<std::function<void(T&)>>(std::move(handler));
    QObject::connect(timer, &QTimer::timeout, [timer, shared] {
        auto* dialog = dynamic_cast<T*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) return;
        timer->stop();
        timer->deleteLater();
        (*shared)(*dialog);
    });
    timer->start(20);
}

} // namespace modaltest
