/*
 * Checks how AddPointSK fills the point buffer of an input record: a provisional entry is
 * overwritten by the next move, a click makes it final, and the buffer grows with the entries.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <vector>

#include "cad/engine/commands/input_record.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/engine_values.h"

namespace input_record_test {

namespace {

TEST(InputRecord, SizeIsTheEngineSizeOfStructureFive) {
    int32_t size = 0;
    GetSizeStructure(size, 5);
    EXPECT_EQ(size, static_cast<int32_t>(sizeof(RecordInput)));
}

TEST(InputRecord, MovesReuseTheProvisionalEntryAndClicksAppend) {
    std::vector<uint8_t> bytes(sizeof(RecordInput), 0);
    // The record lies over zeroed bytes, so it starts with no points and no buffer.
    RecordInput& r = *reinterpret_cast<RecordInput*>(bytes.data());
    r.point = {1, 2, 0};
    r.modelPoint = {1, 2, 0};
    AddPointSK(r, 50, 0);
    r.point = {3, 4, 0};
    AddPointSK(r, 50, 0);
    EXPECT_EQ(r.pointCount, 1);
    AddPointSK(r, 50, 51);
    EXPECT_EQ(r.pointCount, 1);
    EXPECT_EQ(r.pointBuffer[0].punto.x, 3);
    EXPECT_EQ(r.pointBuffer[0].param, 51);
    EXPECT_EQ(r.pointBufferBytes, 560);
    // Twelve clicks after the first give 13 entries, and the buffer goes from 560 to 1120 bytes.
    for (int i = 0; i < 12; ++i) {
        r.modelPoint = {double(i), 0, 0};
        AddPointSK(r, 50, 51);
    }
    EXPECT_EQ(r.pointCount, 13);
    EXPECT_EQ(r.pointBufferBytes, 1120);
    EXPECT_EQ(r.pointBuffer[12].puntoModello.x, 11);
    Deallocate(r.pointBuffer);
}

} // namespace

} // namespace input_record_test
