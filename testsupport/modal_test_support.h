// Answers a modal dialog that code under test is about to run: the handler gets the dialog once
// it is the active modal window, and the test drives it with QTest events as a user would.
#pragma once

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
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

// Runs command and, the first time it stands in a modal window of type T that the window system
// has made active (keys go to the active window's focus), hands that window to user while it is
// open. Returns whether such a window opened. Whatever user leaves open stays open: the caller's
// user closes it, so that the command ends.
template <class T>
bool WhileModal(const std::function<void()>& command, const std::function<void(T&)>& user) {
    bool seen = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* window = dynamic_cast<T*>(QApplication::activeModalWidget());
        if (seen || !window || !window->isVisible()) return;
        seen = true;
        if (!QTest::qWaitForWindowActive(window)) {
            ADD_FAILURE() << "the modal window never became active";
            return;
        }
        user(*window);
    });
    poll.start();
    command();
    poll.stop();
    return seen;
}

} // namespace modaltest
