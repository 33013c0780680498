// Answers a modal dialog that the code under test is about to run, and never leaves one open: the
// handler gets the dialog once it is the active modal window; a dialog the handler left open is
// closed with IDCANCEL and the test fails, so a broken check cannot hang the test.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <functional>
#include <memory>

namespace modalguard {

template <class T> void WhenModal(std::function<void(T&)> handler) {
    auto* timer = new QTimer(qApp);
    auto shared = std::make_shared<std::function<void(T&)>>(std::move(handler));
    QObject::connect(timer, &QTimer::timeout, [timer, shared] {
        auto* dialog = dynamic_cast<T*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) return;
        timer->stop();
        timer->deleteLater();
        (*shared)(*dialog);
        if (dialog == QApplication::activeModalWidget() && dialog->isVisible()) {
            ADD_FAILURE() << "the dialog was left open";
            dialog->done(2);
        }
    });
    timer->start(10);
}

} // namespace modalguard
