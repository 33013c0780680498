// The thermal boundary of the section: its edge kinds (packet 4001) and the defaults of its values.
#include <cstring>

#include "analysis/engine/store/boundary.h"

#include "analysis/engine/store/box_packet_store.h"
#include "analysis/engine/store/component_records.h"
#include "analysis/engine/store/project_record.h"

namespace {

// The packet's entries; the count never looks past the packet, whatever its attribute says.
const uint8_t* BoundaryEntries(int32_t& count) {
    int32_t size = 0, edges = 0, b = 0;
    const uint8_t* data = GetBoxPacket(size, edges, kBoundaryCode, b);
    count = data && edges > 0 ? (edges < size / 4 ? edges : size / 4) : 0;
    return data;
}

} // namespace

int32_t BoundaryEdgeCount() {
    int32_t count = 0;
    BoundaryEntries(count);
    return count;
}

int32_t BoundaryEdgeKind(int32_t edge) {
    int32_t count = 0;
    const uint8_t* data = BoundaryEntries(count);
    if (edge < 1 || edge > count) return 0;
    int32_t kind = 0;
    std::memcpy(&kind, data + 4 * (edge - 1), 4);
    return kind;
}

int32_t IsFrontieraType104() {
    const int32_t n = BoundaryEdgeCount();
    for (int32_t i = 1; i <= n; ++i)
        if (BoundaryEdgeKind(i) == kEdgeSecondHotFace) return -1;
    return 0;
}

void InitPTFro() {
    double* values = DOC().boundaryThermal;
    // Hydrocarbon fires (curve 2) heat the exposed face by convection twice as fast.
    values[kHotFaceCc] = DOC().fireCurve == 2 ? 50.0 : 25.0;
    values[kHotFaceCi] = 0.7;
    values[kInitialTemperature] = 293.15;
    values[kTemperatureRatio] = 1.0;
    values[kColdFaceCc] = 4.0;
    values[kColdFaceCi] = 0.7;
    values[kColdFaceTemperature] = 293.15;
    values[kSecondHotFaceCc] = 25.0;
    values[kSecondHotFaceCi] = 0.7;
}
