// The thermal boundary of the section: its edge kinds (packet 4001) and the defaults of its values.
#include <cstring>

#include "analysis/engine/store/box_packet_store.h"
#include "analysis/engine/store/component_records.h"
#include "analysis/engine/store/project_record.h"

int32_t IsFrontieraType104() {
    int32_t size = 0, edges = 0, b = 0;
    const uint8_t* data = GetBoxPacket(size, edges, 4001, b);
    if (!data) return 0;
    // Never look past the packet, whatever its edge count says.
    const int32_t n = edges < size / 4 ? edges : size / 4;
    for (int32_t i = 0; i < n; ++i) {
        int32_t kind = 0;
        std::memcpy(&kind, data + 4 * i, 4);
        if (kind == 104) return -1;
    }
    return 0;
}

void InitPTFro() {
    double* values = DOC().boundaryThermal;
    values[0] = DOC().fireCurve == 2 ? 50.0 : 25.0; // Cc of the hot face
    values[1] = 0.7;                                // Ci of the hot face
    values[2] = 293.15;                             // Ti
    values[3] = 1.0;                                // Beta
    values[4] = 4.0;                                // Cc of the cold face
    values[5] = 0.7;                                // Ci of the cold face
    values[6] = 293.15;                             // Ti of the cold face
    values[7] = 25.0;                               // Cc of the second hot face
    values[8] = 0.7;                                // Ci of the second hot face
}
