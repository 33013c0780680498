// A scripted user in front of the mask dialogs: each mask the engine shows is recorded and handed
// to the next step of the script, which edits the value buffer as the user would and answers with
// the button pressed. With the script used up, every further mask is cancelled.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <functional>
#include <vector>

#include "analysis/engine/masks/mask_checks.h"
#include "analysis/engine/masks/mask_descriptor.h"
#include "analysis/services/engine_callbacks.h"

namespace pxrtest {

struct ShownMask {
    int32_t maskId;
    int32_t key;
    int32_t flags;
    int32_t bufferBytes; // rows x row size
    bool grid;
    int32_t finishCaption;
    int32_t nextCaption;
};

using MaskStep = std::function<int32_t(MaskDescriptor&)>;

class MaskDialogScript {
  public:
    MaskDialogScript() {
        previousForm_ = pxr::shell::SetRecordFormHook([this](MaskDescriptor& d, int32_t flags) {
            return Show(d, flags, false);
        });
        previousGrid_ = pxr::shell::SetGridMaskHook([this](MaskDescriptor& d, int32_t flags) {
            return Show(d, flags, true);
        });
    }
    ~MaskDialogScript() {
        pxr::shell::SetRecordFormHook(previousForm_);
        pxr::shell::SetGridMaskHook(previousGrid_);
    }

    void Then(MaskStep step) { steps_.push_back(std::move(step)); }
    // Presses a button without touching the mask.
    void Press(int32_t button) {
        Then([button](MaskDescriptor&) { return button; });
    }

    std::vector<ShownMask> shown;

  private:
    int32_t Show(MaskDescriptor& d, int32_t flags, bool grid) {
        shown.push_back({d.maskId, d.key, flags, d.rows * d.rowSize, grid, d.buttonCaptions[kMaskButtonFinish - 1],
                         d.buttonCaptions[kMaskButtonNext - 1]});
        if (steps_.empty()) return kMaskButtonCancel;
        MaskStep step = std::move(steps_.front());
        steps_.pop_front();
        return step(d);
    }

    std::deque<MaskStep> steps_;
    pxr::shell::MaskDialogHook previousForm_;
    pxr::shell::MaskDialogHook previousGrid_;
};

// Cell helpers of a shown mask (1-based).
template <typename T> T Get(const MaskDescriptor& d, int row, int column) {
    T value{};
    std::memcpy(&value, MaskCellAddress(d, row, column), sizeof value);
    return value;
}
template <typename T> void Set(MaskDescriptor& d, int row, int column, T value) {
    std::memcpy(MaskCellAddress(d, row, column), &value, sizeof value);
}

// What the dialogs do before they close with OK, a page button or finish: the record check.
inline int32_t Confirm(MaskDescriptor& d, int32_t button) {
    d.pressedButton = button;
    int32_t refused = 0;
    InputControl(d, refused);
    return refused;
}

} // namespace pxrtest
