// The wait cursor over the whole program while a block runs (nothing without a window system).
#pragma once

#include <QCursor>
#include <QGuiApplication>

namespace pxr::app {

class WaitCursor {
  public:
    WaitCursor() : shown_(qGuiApp != nullptr) {
        if (shown_) QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~WaitCursor() {
        if (shown_) QGuiApplication::restoreOverrideCursor();
    }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

  private:
    bool shown_;
};

} // namespace pxr::app
