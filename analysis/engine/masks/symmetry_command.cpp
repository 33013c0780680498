/*
 * Picks the mirroring routine by mask id and hands it the descriptor's value buffer, row count and
 * mode as they stand, so the buffer must already hold that routine's row layout.
 */
#include "analysis/engine/masks/symmetry_command.h"

#include "analysis/engine/masks/mask_descriptor.h"
#include "analysis/engine/store/bar_layouts.h"
#include "analysis/engine/store/texts.h"

void InputSimmetria(MaskDescriptor& descriptor, const int32_t& mode) {
    uint8_t* rows = MaskValues(descriptor);
    switch (descriptor.maskId) {
    case kMaskDbVertices: SimmetriaSezGeo(rows, descriptor.rows, mode); return;
    case kMaskDbBars: SimmetriaArmature(rows, descriptor.rows, mode); return;
    case kMaskDbTendons: SimmetriaCavi(rows, descriptor.rows, mode); return;
    default: MessageBoxIds(18438, 1); return;
    }
}
