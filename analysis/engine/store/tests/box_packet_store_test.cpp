/*
 * Tests the packet store of the document: putting, finding, replacing and deleting packets by
 * code, the growth of its entry array, and the component records kept in it. The tests share the
 * one document store, which has to be empty when each begins. Small tests fix single rules, and a
 * random run compares the store with a simple model. The last tests cover values worked out from
 * stored packets: component summaries, concrete strengths and boundary data.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>
#include <vector>

#include "analysis/engine/store/box_packet_store.h"
#include "analysis/engine/store/component_records.h"
#include "engine_fixture.h"

namespace box_packet_store_test {

namespace {

using BoxStore = pxrtest::EngineTest;

// Gives the codes in entry order, which is also the order in which packets go to a file.
std::vector<int32_t> Codes() {
    std::vector<int32_t> codes;
    const BoxPacketStore& store = DocumentStore();
    for (int32_t i = 0; i < store.count; ++i)
        codes.push_back(store.entries[i].code);
    return codes;
}

// The old entry is removed and the new one appended, so 4010, 4001 becomes 4001, 4010 and no code
// is held twice.
TEST_F(BoxStore, PutOfAPresentCodeReplacesItAndMovesItLast) {
    const double a = 1.0;
    const double b = 2.0;
    PutBoxPacket(&a, 8, 0, 4010, 0);
    PutBoxPacket(nullptr, 0, 3, 4001, 0);
    PutBoxPacket(&b, 8, 0, 4010, 0);
    EXPECT_EQ(Codes(), (std::vector<int32_t>{4001, 4010}));
    int32_t size = 0, attributeA = 0, attributeB = 0;
    const uint8_t* data = GetBoxPacket(size, attributeA, 4010, attributeB);
    ASSERT_NE(data, nullptr);
    double value = 0;
    // The packet is a run of bytes, so the value is copied out instead of being read through a
    // double pointer.
    std::memcpy(&value, data, 8);
    EXPECT_EQ(value, 2.0);
    EXPECT_EQ(size, 8);
}

// A packet of size 0 still has a block: a null pointer from GetBoxPacket means that the code is
// absent, so an empty packet must not return one.
TEST_F(BoxStore, EmptyPacketsKeepAMinimalBlock) {
    PutBoxPacket(nullptr, 0, 0, 4011, 0);
    int32_t size = -1, attributeA = -1, attributeB = -1;
    const uint8_t* data = GetBoxPacket(size, attributeA, 4011, attributeB);
    EXPECT_NE(data, nullptr);
    EXPECT_EQ(size, 0);
}

TEST_F(BoxStore, NewPacketIsZeroEvenOverOldData) {
    // The old packet has the same size and is full of 0xFF, so a block reused without clearing
    // would show.
    std::vector<uint8_t> ones(280, 0xFF);
    PutBoxPacket(ones.data(), 280, 0, 6104, 0);
    uint8_t* data = NewBoxPacket(280, 0, 6104, 0);
    ASSERT_NE(data, nullptr);
    for (int i = 0; i < 280; ++i)
        ASSERT_EQ(data[i], 0);
    EXPECT_EQ(Codes(), std::vector<int32_t>{6104});
}

TEST_F(BoxStore, AbsentCodesGiveZerosAndUnknownCodesAreFatal) {
    // The nonzero start values show that a lookup of an absent code clears its outputs instead of
    // leaving them alone.
    int32_t size = 9, attributeA = 9, attributeB = 9;
    EXPECT_EQ(GetBoxPacket(size, attributeA, 6101, attributeB), nullptr);
    EXPECT_EQ(size + attributeA + attributeB, 0);
    int32_t value = 5;
    GetBoxAttrA(value, 4011);
    EXPECT_EQ(value, 0);
    // 6101 above is a known code without a packet and gives a quiet null; 5000 is no code at all
    // and raises a fatal error.
    testsupport::FatalErrorRecorder recorder;
    EXPECT_EQ(GetBoxPacket(size, attributeA, 5000, attributeB), nullptr);
    EXPECT_EQ(recorder.last(), "BoxPacketControl");
    // 4002 lies between known codes but is not one itself. The put raises the second fatal error
    // and stores nothing.
    PutBoxPacket(nullptr, 0, 0, 4002, 0);
    EXPECT_EQ(recorder.names().size(), 2u);
    EXPECT_TRUE(Codes().empty());
}

TEST_F(BoxStore, SavedFlagOfEachCode) {
    // A flag of 1 marks codes that are written to a document, 0 those dropped on saving and
    // loading. Changing a flag changes what documents contain.
    struct Case {
        int32_t code;
        int32_t saved;
    } cases[] = {{1001, 1}, {1010, 1}, {2002, 1}, {3001, 1}, {4001, 1}, {4004, 1}, {4010, 1},
                 {4011, 1}, {4012, 1}, {4021, 0}, {4101, 1}, {4102, 0}, {6003, 0}, {6006, 0},
                 {6101, 0}, {6104, 0}, {6201, 0}, {6202, 0}, {6301, 0}, {7001, 0}};
    for (const Case& c : cases) {
        int32_t saved = -1;
        BoxPacketControl(c.code, saved);
        EXPECT_EQ(saved, c.saved) << c.code;
    }
    // Mostly neighbours of the known codes, such as 1000 and 1011 around 1001 to 1010, so a range
    // check that is off by one is caught.
    for (int32_t code : {1000, 1011, 2003, 3002, 4002, 4013, 6002, 6105, 6203, 6302, 7002}) {
        // A new recorder for each code keeps an error of the previous code from passing as this
        // one's.
        testsupport::FatalErrorRecorder recorder;
        int32_t saved = 0;
        BoxPacketControl(code, saved);
        EXPECT_EQ(recorder.last(), "BoxPacketControl") << code;
    }
}

TEST_F(BoxStore, EntryArrayGrowsByTenSpareEntries) {
    BoxPacketStore& store = DocumentStore();
    EXPECT_EQ(store.capacity, 3);
    // The codes all differ, so each put adds an entry instead of replacing one.
    const int32_t codes[] = {1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008,
                             1009, 1010, 2001, 2002, 3001, 4001, 4004};
    std::vector<int32_t> capacities;
    for (int32_t code : codes) {
        PutBoxPacket(nullptr, 0, 0, code, 1);
        capacities.push_back(store.capacity);
    }
    EXPECT_EQ(capacities[2], 3);
    // The fourth entry does not fit in 3, so the array grows to 4 + 10 = 14. That lasts up to the
    // fourteenth entry, and the fifteenth gives 15 + 10 = 25.
    EXPECT_EQ(capacities[3], 14);
    EXPECT_EQ(capacities[13], 14);
    EXPECT_EQ(capacities[14], 25);
}

// Positions count from 1. The last argument selects the operation: 4 inserts the entry with the
// given data, 5 removes the entry at the position.
TEST_F(BoxStore, IndexAccessChecksItsPosition) {
    BoxPacketStore& store = DocumentStore();
    const char data[4] = {'a', 'b', 'c', 'd'};
    BoxPacketEntry entry{nullptr, 4, 4010, 0, 0};
    BoxPacketAccess(store, 1, entry, data, 4);
    // The entry went in with a null pointer; the call fills in the address of the stored block.
    ASSERT_NE(entry.data, nullptr);
    EXPECT_EQ(std::memcmp(entry.data, "abcd", 4), 0);
    EXPECT_EQ(BoxPacketFind(store, 4010), 1);
    testsupport::FatalErrorRecorder recorder;
    // With one entry held, position 3 would leave a gap behind the next free position 2, and 0
    // lies before the first. Both are fatal errors and leave the entry in place.
    BoxPacketAccess(store, 3, entry, data, 4);
    BoxPacketAccess(store, 0, entry, data, 5);
    EXPECT_EQ(recorder.names(), (std::vector<std::string>{"BoxPacketAccess", "BoxPacketAccess"}));
    BoxPacketAccess(store, 1, entry, nullptr, 5);
    EXPECT_EQ(store.count, 0);
}

// Operation 1 copies the stored entry out and operation 2 writes a changed entry back over the
// stored one.
TEST_F(BoxStore, EntryCopiesAndOverwrites) {
    PutBoxPacket(nullptr, 16, 2, 4011, 0);
    BoxPacketEntry entry{};
    GetBoxPacketEntry(entry, 4011, 1);
    EXPECT_EQ(entry.attributeA, 2);
    EXPECT_EQ(entry.size, 16);
    // This changes the caller's copy only; the store sees it with the write back on the next line.
    entry.attributeA = 1;
    GetBoxPacketEntry(entry, 4011, 2);
    int32_t a = 0;
    GetBoxAttrA(a, 4011);
    EXPECT_EQ(a, 1);
    BoxPacketEntry absent{};
    // The 99 shows that reading an absent code clears the entry instead of leaving old values in
    // it.
    absent.code = 99;
    GetBoxPacketEntry(absent, 4012, 1);
    EXPECT_EQ(absent.code, 0);
    GetBoxPacketEntry(entry, 4012, 2); // absent: nothing happens
    EXPECT_EQ(Codes(), std::vector<int32_t>{4011});
}

// The first three helpers add a component number to the base of its group, so 10 gives 1010 and 2
// gives 2002, and refuse numbers past the group's last code. GetNumSez turns command codes into
// component numbers: 10175 gives 5 and 10203 gives 13, while 10181 belongs to no component.
TEST_F(BoxStore, ComponentHelpers) {
    int32_t code = 0;
    GetCodeGGEO(10, code);
    EXPECT_EQ(code, 1010);
    GetCodeGARM(2, code);
    EXPECT_EQ(code, 2002);
    GetCodeGCAV(1, code);
    EXPECT_EQ(code, 3001);
    int32_t component = 0;
    GetNumSez(component, 10175);
    EXPECT_EQ(component, 5);
    GetNumSez(component, 10203);
    EXPECT_EQ(component, 13);
    testsupport::FatalErrorRecorder recorder;
    GetCodeGGEO(11, code);
    GetCodeGARM(0, code);
    GetCodeGCAV(2, code);
    GetNumSez(component, 10181);
    EXPECT_EQ(recorder.names(),
              (std::vector<std::string>{"GetCodeGGEO", "GetCodeGARM", "GetCodeGCAV", "GetNumSez"}));
}

TEST_F(BoxStore, ComponentSummaryReportsOnlyPresentComponents) {
    SezGeoRecord section{};
    section.materialKind = 1;
    section.element.shapeType = 1002;
    PutBoxPacket(&section, sizeof section, 0, 1001, 1);
    // The same record is changed and put again; info[0] still shows kind 1 below because the store
    // holds its own copy of the first.
    section.materialKind = 2;
    PutBoxPacket(&section, sizeof section, 0, 1003, 0); // defined but switched off
    SezArmRecord* bars = new SezArmRecord{};
    bars->element.arrangementType = 2001;
    PutBoxPacket(bars, sizeof *bars, 0, 2002, 1);
    // The put has copied the bytes, so the record can go before the summary is made.
    delete bars;
    SezCavRecord tendons{};
    tendons.element.arrangementType = 3002;
    PutBoxPacket(&tendons, sizeof tendons, 0, 3001, 1);
    SezComponentInfo info[kSezComponentCount];
    // Filled with a nonzero pattern, so a field that the summary does not set for an absent
    // component fails the checks for 0.
    std::memset(info, 0x7F, sizeof info);
    GetSezComponents(info);
    EXPECT_EQ(info[0].present, 1);
    EXPECT_EQ(info[0].materialKind, 1);
    EXPECT_EQ(info[0].elementType, 1002);
    // 1003 is stored with attribute B 0, so it counts as absent and its kind is given as 0, not as
    // the stored 2.
    EXPECT_EQ(info[2].present, 0);
    EXPECT_EQ(info[2].materialKind, 0);
    // The summary lists the ten sections at 0 to 9, then the two bar groups, then the tendons.
    // Code 2002 is therefore at 11, 2001 at 10 and 3001 at 12.
    EXPECT_EQ(info[11].present, 1);
    EXPECT_EQ(info[11].elementType, 2001);
    EXPECT_EQ(info[10].present, 0);
    EXPECT_EQ(info[12].elementType, 3002);
}

TEST_F(BoxStore, LoadersNeverCopyMoreThanTheRecord) {
    // The packet is 100 bytes longer than the record, the same length as the guard below, so a
    // loader that copied the whole packet would write over the guard.
    std::vector<uint8_t> big(sizeof(SezGeoRecord) + 100, 0x11);
    PutBoxPacket(big.data(), static_cast<int32_t>(big.size()), 0, 1002, 1);
    struct Guarded {
        SezGeoRecord record;
        uint8_t guard[100];
    };
    auto* g = new Guarded{};
    int32_t present = 0;
    LoadSezGeo(g->record, 1002, present);
    EXPECT_EQ(present, 1);
    // Four bytes of 0x11 read as one int32, which shows that the record itself was filled.
    EXPECT_EQ(g->record.materialKind, 0x11111111);
    for (uint8_t byte : g->guard)
        ASSERT_EQ(byte, 0);
    // The packet still holds eight bytes of 0x11, but attribute B is 0, so the loader must clear
    // what the previous load left in the record.
    PutBoxPacket(big.data(), 8, 0, 1002, 0); // switched off: a zero record
    LoadSezGeo(g->record, 1002, present);
    EXPECT_EQ(present, 0);
    EXPECT_EQ(g->record.materialKind, 0);
    delete g;
}

// Random stores, replaces and deletes; afterwards every packet reads back exactly as last stored,
// and the order is the order of last storing.
TEST_F(BoxStore, RandomOperationsReadBackExactlyWhatWasStored) {
    const std::vector<int32_t> codes = {1001, 1005, 1010, 2001, 2002, 3001, 4001, 4004, 4010, 4011,
                                        4012, 4101, 4102, 6003, 6004, 6005, 6101, 6104, 6201, 6301};
    // What the model expects of one code: the bytes and both attributes as last stored.
    struct Packet {
        std::vector<uint8_t> data;
        int32_t a;
        int32_t b;
    };
    // The seeds are fixed, so a failure repeats, and the seed printed with it is enough to run the
    // same sequence again.
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        std::mt19937 random(seed);
        std::map<int32_t, Packet> model;
        std::vector<int32_t> order;
        // Removing the code first makes this right both for a new code and for a replaced one.
        auto moveLast = [&](int32_t code) {
            order.erase(std::remove(order.begin(), order.end(), code), order.end());
            order.push_back(code);
        };
        for (int step = 0; step < 400; ++step) {
            const int32_t code = codes[random() % codes.size()];
            // 0 deletes, 1 creates a packet and fills it in place, and 2 and 3 both put a copy,
            // which makes puts twice as frequent.
            const int action = static_cast<int>(random() % 4);
            // Sizes run from 0 to 299, so empty packets are part of the run.
            const int32_t size = static_cast<int32_t>(random() % 300);
            const int32_t a = static_cast<int32_t>(random() % 5);
            const int32_t b = static_cast<int32_t>(random() % 2);
            if (action == 0) {
                // The code may well be absent, as at the start of a run; the delete then has to
                // leave the store as it is.
                BoxPacketDelete(code);
                model.erase(code);
                order.erase(std::remove(order.begin(), order.end(), code), order.end());
            } else if (action == 1) {
                // The pointer leads into the store, so what the loop writes is the packet itself.
                // It is used before the next store call, which may replace the block.
                uint8_t* data = NewBoxPacket(size, a, code, b);
                ASSERT_NE(data, nullptr);
                for (int32_t i = 0; i < size; ++i)
                    data[i] = static_cast<uint8_t>(random());
                model[code] = {std::vector<uint8_t>(data, data + size), a, b};
                moveLast(code);
            } else {
                std::vector<uint8_t> data(static_cast<size_t>(size));
                for (auto& byte : data)
                    byte = static_cast<uint8_t>(random());
                PutBoxPacket(data.data(), size, a, code, b);
                model[code] = {data, a, b};
                moveLast(code);
            }
        }
        EXPECT_EQ(Codes(), order) << seed;
        for (int32_t code : codes) {
            int32_t size = 0, a = 0, b = 0;
            const uint8_t* data = GetBoxPacket(size, a, code, b);
            const auto it = model.find(code);
            if (it == model.end()) {
                EXPECT_EQ(data, nullptr) << seed << " " << code;
                // A deleted code, or one that was never stored, has nothing more to compare.
                continue;
            }
            ASSERT_NE(data, nullptr) << seed << " " << code;
            EXPECT_EQ(std::vector<uint8_t>(data, data + size), it->second.data) << seed << " " << code;
            EXPECT_EQ(a, it->second.a);
            EXPECT_EQ(b, it->second.b);
        }
        // The model starts empty for the next seed, so the store has to as well.
        BoxPacketFree(DocumentStore());
        BoxPacketCreate(DocumentStore());
    }
}

} // namespace

namespace {

// UpdateFckSez sets the second material parameter of a concrete section to the first times the
// cube-to-cylinder factor: 30e6 * 0.83 = 2.49e7. The other three packets each break one condition
// for the update.
TEST_F(BoxStore, ConcreteDesignStrengthFollowsTheCubeStrength) {
    auto* section = new SezGeoRecord{};
    section->materialKind = 1;
    section->material.parameters[0] = 30e6;
    PutBoxPacket(section, sizeof *section, 0, 1001, 1);
    section->materialKind = 2; // steel: untouched
    PutBoxPacket(section, sizeof *section, 0, 1002, 1);
    // Eight bytes under a section code: an update that took the packet for a whole record would
    // read and write past its block.
    PutBoxPacket(section, 8, 0, 1003, 1); // not a record: untouched
    section->materialKind = 1;
    PutBoxPacket(section, sizeof *section, 0, 1004, 0); // switched off: keeps its stored values
    DOC().cubeCylinderFactor = 0.83;
    UpdateFckSez();
    int32_t present = 0;
    LoadSezGeo(*section, 1001, present);
    double fck = section->material.parameters[1]; // a packed field: copied before it is compared
    EXPECT_EQ(fck, 2.49e7);
    LoadSezGeo(*section, 1002, present);
    fck = section->material.parameters[1];
    EXPECT_EQ(fck, 0.0);
    int32_t size = 0, a = 0, b = 0;
    // Read from the packet itself, because the loader returns a zero record for a component that
    // is switched off and would hide a change.
    const uint8_t* off = GetBoxPacket(size, a, 1004, b);
    // The added 8 steps over the first parameter, a double, to the second.
    std::memcpy(&fck, off + offsetof(SezGeoRecord, material) + offsetof(MaterialElement, parameters) + 8, 8);
    EXPECT_EQ(fck, 0.0);
    delete section;
}

// The edge test answers -1 when one of the counted edges has kind 104, and 0 otherwise, also when
// there is no packet. Attribute A gives the number of edges.
TEST_F(BoxStore, BoundaryEdgeKindsAndDefaults) {
    EXPECT_EQ(IsFrontieraType104(), 0);
    const int32_t edges[] = {101, 102, 104, 103};
    PutBoxPacket(edges, 16, 4, 4001, 0);
    EXPECT_EQ(IsFrontieraType104(), -1);
    PutBoxPacket(edges, 16, 2, 4001, 0); // only the first two edges count
    EXPECT_EQ(IsFrontieraType104(), 0);
    // Eight bytes hold two edges. Following the count of 4 would reach the 104 that stands third
    // in the array but outside the packet.
    PutBoxPacket(edges, 8, 4, 4001, 0); // a count beyond the packet is not followed
    EXPECT_EQ(IsFrontieraType104(), 0);

    DOC().fireCurve = 2;
    InitPTFro();
    const double expected[9] = {50, 0.7, 293.15, 1, 4, 0.7, 293.15, 25, 0.7};
    for (int i = 0; i < 9; ++i)
        EXPECT_DOUBLE_EQ(DOC().boundaryThermal[i], expected[i]) << i;
    // With fire curve 1 the first value becomes 25 instead of 50, so InitPTFro has to run again
    // after the curve has changed.
    DOC().fireCurve = 1;
    InitPTFro();
    EXPECT_DOUBLE_EQ(DOC().boundaryThermal[0], 25.0);
}

} // namespace

} // namespace box_packet_store_test
