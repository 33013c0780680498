/*
 * Steps through a list of masks, building, filling and showing a new descriptor each time. Every
 * dialog's values are stored at once, whichever button closed it, so later masks are built on the
 * current data. Snapshots of all the masks, taken before the first is shown, undo this when the
 * run does not end with 1.
 */
#include "analysis/engine/masks/mask_wizard.h"

#include "analysis/engine/masks/mask_pages.h"
#include "analysis/engine/store/box_packet_store.h"

int32_t RunMaskWizard(const MaskWizard& wizard, const std::vector<int32_t>& masks) {
    const size_t n = masks.size();
    if (n == 0) return 0;
    SezComponentInfo components[kSezComponentCount] = {};
    GetSezComponents(components);
    std::vector<MaskDescriptor> snapshots(n);
    for (size_t i = 0; i < n; ++i) {
        wizard.build(snapshots[i], masks[i], components);
        AllocateMaskRows(snapshots[i]);
        wizard.exchange(snapshots[i], 1);
    }
    int32_t result = 0;
    size_t k = 1;
    for (bool open = true; open;) {
        const int32_t maskId = masks[k - 1];
        // With three masks the flags are 2 + 8 = 10 for the first, 2 + 4 + 8 = 14 for the second
        // and 2 + 4 + 16 = 22 for the last.
        int32_t flags = 2 | (k > 1 ? kDialogBack : 0) | (k < n ? kDialogNext : kDialogFinish);
        MaskDescriptor shown;
        GetSezComponents(components);
        wizard.build(shown, maskId, components);
        AllocateMaskRows(shown);
        wizard.exchange(shown, 1);
        if ((shown.options & kMaskEngineColours) != 0) {
            const bool defaults = wizard.hasDefaults(maskId);
            // On a grid the finish button is given over to the defaults, so on the last grid the
            // next button takes the "Fine" caption and ends the wizard.
            if (defaults) {
                flags |= kDialogFinish;
                shown.buttonCaptions[kMaskButtonFinish - 1] = kCaptionAutoSetDati;
            }
            if (k == n && (defaults || !wizard.fineOnlyWithDefaults)) {
                flags |= kDialogNext;
                shown.buttonCaptions[kMaskButtonNext - 1] = kCaptionFine;
            }
        }
        // The caption tells the two uses of the finish button apart when the result is handled
        // below.
        const bool autoSet = shown.buttonCaptions[kMaskButtonFinish - 1] == kCaptionAutoSetDati;
        const int32_t button = ShowMaskDialog(shown, flags);
        wizard.exchange(shown, 2);
        FreeMaskValues(shown);
        switch (button) {
        case kMaskButtonCancel:
            result = 0;
            open = false;
            break;
        case kMaskButtonBack:
            if (k > 1) --k;
            break;
        case kMaskButtonNext:
            if (++k > n) {
                result = 1;
                open = false;
            }
            break;
        case kMaskButtonFinish:
            if (autoSet) {
                // This runs after the exchange above, so the defaults are written over the values
                // just stored; k stays the same.
                wizard.setDefaults(maskId); // then the same mask again, with the new tables
            } else {
                result = 1;
                open = false;
            }
            break;
        default:
            MaskFatal(wizard.name);
            result = 0;
            open = false;
            break;
        }
    }
    for (MaskDescriptor& snapshot : snapshots) {
        // Cancel and an unknown button both write back every mask, including those never shown.
        if (result == 0) wizard.exchange(snapshot, 2);
        FreeMaskValues(snapshot);
    }
    return result;
}
