// An engine test with a mask built from the stored components, its value buffer allocated, and
// access to its double cells.
#pragma once

#include <cstring>

#include "analysis/engine/masks/mask_descriptor.h"
#include "analysis/engine/store/box_packet_store.h"
#include "analysis/engine/store/tests/engine_fixture.h"

namespace pxrtest {

using MaskBuilder = void (*)(MaskDescriptor&, const int32_t&, const SezComponentInfo*);

class MaskExchangeTest : public EngineTest {
  protected:
    static MaskDescriptor Mask(MaskBuilder build, int32_t maskId) {
        SezComponentInfo components[kSezComponentCount] = {};
        GetSezComponents(components);
        MaskDescriptor d;
        build(d, maskId, components);
        AllocateMaskValues(d, d.rows * d.rowSize);
        return d;
    }
    static double Cell(const MaskDescriptor& d, int row, int column) {
        double value = 0;
        std::memcpy(&value, MaskCellAddress(d, row, column), sizeof value);
        return value;
    }
    static void SetCell(MaskDescriptor& d, int row, int column, double value) {
        std::memcpy(MaskCellAddress(d, row, column), &value, sizeof value);
    }
};

} // namespace pxrtest
