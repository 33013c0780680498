/*
 * Collects a command's points in a buffer held by the record, appending an entry when the list is
 * empty or its last entry has a nonzero param, and overwriting that last entry otherwise.
 */
#include "cad/engine/commands/input_record.h"

#include <cstring>

#include "cad/engine/database/engine_primitives.h"

void AddPointSK(RecordInput& record, int32_t event, int32_t param) {
    VocePuntoInput* buffer = record.pointBuffer;
    int32_t count = record.pointCount < 0 ? 0 : record.pointCount;
    const int32_t capacity = record.pointBufferBytes / static_cast<int32_t>(sizeof(VocePuntoInput));
    // A count the buffer cannot hold is not trusted as a list, so the points restart from the
    // first entry.
    if (buffer == nullptr || count > capacity) count = 0;
    // Mouse moves overwrite the provisional entry, so the buffer holds the accepted points and at
    // most one provisional point after them.
    const bool reuse = count > 0 && buffer[count - 1].param == 0;
    if (!reuse) {
        if (buffer == nullptr || count + 1 > capacity) {
            // With ten accepted points in a ten-entry buffer, the eleventh makes room for twenty.
            const int32_t bytes =
                (buffer == nullptr ? 0 : capacity * static_cast<int32_t>(sizeof(VocePuntoInput))) +
                kDimPuntiIniziale;
            VocePuntoInput* grown = nullptr;
            Allocate(grown, bytes);
            // Nothing in the record has changed yet, so a failed allocation drops only the new
            // point.
            if (grown == nullptr) return;
            if (buffer != nullptr) {
                std::memcpy(grown, buffer, static_cast<size_t>(count) * sizeof(VocePuntoInput));
                Deallocate(buffer);
            }
            buffer = grown;
            record.pointBuffer = buffer;
            // Capacity is derived from this size on the next call, so it must change together with
            // the pointer.
            record.pointBufferBytes = bytes;
        }
        ++count;
    }
    VocePuntoInput& entry = buffer[count - 1];
    entry.evento = event;
    entry.param = param;
    entry.punto = record.point;
    entry.puntoModello = record.modelPoint;
    record.pointCount = count;
}
