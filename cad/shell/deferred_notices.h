// While a file of the program's own loads (a module template, a style file), the engine's notices
// (boxes with only an OK button) wait, so that a refused file is reported once, naming it with the
// reasons the notices give; questions reach the user at once.
#pragma once

#include <QString>
#include <utility>
#include <vector>

#include "platform/core/message_box.h"

class DeferredNotices {
  public:
    DeferredNotices() {
        current_ = this;
        previous_ = platform::SetMessageBoxHandler(&Handle);
    }
    ~DeferredNotices() {
        platform::SetMessageBoxHandler(previous_);
        current_ = nullptr;
    }
    DeferredNotices(const DeferredNotices&) = delete;
    DeferredNotices& operator=(const DeferredNotices&) = delete;

    // Stops holding notices back; returns those held.
    std::vector<std::pair<QString, platform::MessageIcon>> Release() {
        platform::SetMessageBoxHandler(previous_);
        current_ = nullptr;
        return std::move(notices_);
    }

  private:
    static int32_t Handle(const platform::MessageBoxRequest& request) {
        DeferredNotices* self = current_;
        if (self && request.buttons == platform::MessageButtons::Ok) {
            self->notices_.emplace_back(
                QString::fromUtf8(request.text.data(), static_cast<qsizetype>(request.text.size())),
                request.icon);
            return platform::kMessageOk;
        }
        platform::SetMessageBoxHandler(self ? self->previous_ : nullptr);
        const int32_t answer = platform::ShowMessageBox(request);
        if (self) platform::SetMessageBoxHandler(&Handle);
        return answer;
    }

    static inline DeferredNotices* current_ = nullptr;
    platform::MessageBoxHandler previous_ = nullptr;
    std::vector<std::pair<QString, platform::MessageIcon>> notices_;
};
