// Records the progress window the engine drives instead of showing it, and can press its cancel
// button at a given step.
#pragma once

#include <string>
#include <vector>

#include "analysis/services/progress_callback.h"

namespace calctest {

struct ProgressCall {
    int32_t code;
    int32_t position;
    std::string text;
};

class ProgressRecorder {
  public:
    ProgressRecorder() : previous_(pxr::shell::SetProgressHook(&Record)) { Current() = this; }
    ~ProgressRecorder() {
        pxr::shell::SetProgressHook(previous_);
        Current() = nullptr;
    }
    ProgressRecorder(const ProgressRecorder&) = delete;
    ProgressRecorder& operator=(const ProgressRecorder&) = delete;

    std::vector<ProgressCall> calls;
    int32_t cancelAtStep = 0; // 1-based step that answers "cancelled", 0 never

    int32_t Steps() const {
        int32_t n = 0;
        for (const ProgressCall& call : calls)
            n += call.code == 2 ? 1 : 0;
        return n;
    }

  private:
    static ProgressRecorder*& Current() {
        static ProgressRecorder* current = nullptr;
        return current;
    }
    static void Record(const char* text, int32_t& position, int32_t& code, int32_t& cancel) {
        ProgressRecorder* self = Current();
        self->calls.push_back({code, position, text ? text : ""});
        if (code == 2) cancel = self->Steps() == self->cancelAtStep ? 1 : 0;
    }
    pxr::shell::ProgressHook previous_;
};

} // namespace calctest
