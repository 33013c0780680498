// The boxes a probe's PXR shows, read from another process's point of view: each box, once it is
// up, is written to the standard output as one line and answered as by a person who reads it and
// clicks its default button (a box without one is accepted).
#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <functional>

namespace pxrprobe {

// line gives what is written for a box, without its line end; an empty text writes nothing.
inline void AnswerEveryBox(QApplication& qt, std::function<QString(const QMessageBox&)> line) {
    auto* reader = new QTimer(&qt);
    QObject::connect(reader, &QTimer::timeout, [line = std::move(line)] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        const QString text = line(*box);
        if (!text.isEmpty()) {
            std::printf("%s\n", text.toUtf8().constData());
            std::fflush(stdout);
        }
        if (QPushButton* button = box->defaultButton())
            button->click();
        else
            box->accept();
    });
    reader->start(20);
}

} // namespace pxrprobe
