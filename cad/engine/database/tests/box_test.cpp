/*
 * Checks the Box, a growable array of fixed-size elements whose variable-length data lie in a
 * separate heap addressed from 1. Small cases pin down sizes, positions, code allocation, lookup,
 * copying and the reporting of bad arguments. Larger ones run many edits and compare the Box with
 * an independent model or with a second Box filled another way. Expected sizes come from the
 * growth steps of each kind, so a change of those steps has to be made in the table here as well.
 * Tests that expect fatal errors install a recorder first and then read the reported names from
 * it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "cad/engine/database/box.h"
#include "testsupport/fatal_recorder.h"

namespace box_test {

namespace {

// size is the byte size of one element; spareElements and spareHeap are the extra elements and
// heap bytes that a growth step adds.
struct Steps {
    int32_t kind, size, spareElements, spareHeap;
};
constexpr Steps kKinds[] = {
    {1, 16, 10, 0}, {2, 32, 10000, 1000000}, {3, 16, 10, 1000}, {4, 60, 10, 1000}, {5, 8, 10, 1000}};

// A kind-2..5 element: head words plus zeroed rest.
std::vector<uint8_t> Element(int32_t size, int32_t code, int32_t dataSize, int32_t fourth = 0) {
    // The data position stays 0 because the insertion assigns it. Kind 5 has 8-byte elements, so
    // just the first two words fit and the code is dropped; a 60-byte kind-4 element keeps 44 zero
    // bytes behind its head.
    std::vector<uint8_t> e(static_cast<size_t>(size), 0);
    const int32_t words[4] = {0, dataSize, code, fourth};
    std::memcpy(e.data(), words, static_cast<size_t>(std::min(size, 16)));
    return e;
}

// The pattern steps by 7 modulo 256, so seed 1 gives 1, 8, 15 and so on. Different seeds give
// different bytes at the same index, which exposes data attached to the wrong element.
std::vector<uint8_t> Bytes(int32_t n, uint8_t seed) {
    std::vector<uint8_t> d(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i)
        d[static_cast<size_t>(i)] = static_cast<uint8_t>(seed + i * 7);
    return d;
}

// A kind-5 element ends after two words, so just 8 bytes are copied and code and fourth stay 0.
BoxElementHead Head(const Box& box, int32_t pos) {
    BoxElementHead h{};
    std::memcpy(&h, BoxElementAt(box, pos), box.kind == kBoxDati ? 8 : 16);
    return h;
}

// Heap positions count from 1, hence the -1 on both ends.
std::vector<uint8_t> Data(const Box& box, int32_t pos) {
    const BoxElementHead h = Head(box, pos);
    return std::vector<uint8_t>(box.heap + h.dataPos - 1, box.heap + h.dataPos - 1 + h.dataSize);
}

// Position 0 stands for the end of the Box. The element is a local copy, so the data position that
// the insertion writes into it is lost; tests read it back through Head.
void Append(Box& box, int32_t code, const std::vector<uint8_t>& data, int32_t pos = 0) {
    int32_t s = 0;
    GetSCodeBox(box, s);
    auto e = Element(s, code, static_cast<int32_t>(data.size()));
    BoxElementIns(box, pos == 0 ? box.count + 1 : pos, e.data(), data.data());
}

std::vector<int32_t> Codes(const Box& box) {
    std::vector<int32_t> codes;
    for (int32_t i = 1; i <= box.count; ++i)
        codes.push_back(Head(box, i).code);
    return codes;
}

TEST(Box, FreshBoxHoldsKilobyteOfElementsThenGrowsByItsStep) {
    for (const Steps& k : kKinds) {
        if (k.kind == 1) continue; // kind-1 elements own modules: covered by the module store tests
        Box box;
        CreateBox(box, k.kind);
        // The division rounds down: 17 elements of 60 bytes fill 1020 of the 1024 bytes, and the
        // 18th forces the growth.
        const int32_t fits = 1024 / k.size;
        for (int32_t i = 1; i <= fits; ++i)
            Append(box, i, {});
        EXPECT_EQ(box.capacity, 1024) << k.kind;
        Append(box, fits + 1, {});
        // The new capacity counts the elements held before the insertion plus the spare ones, and
        // the new element uses up one of the spares. For kind 3 that is (10 + 64) * 16 = 1184.
        EXPECT_EQ(box.capacity, (k.spareElements + fits) * k.size) << k.kind;
        EXPECT_EQ(box.count, fits + 1);
        TerminateBox(box);
        EXPECT_EQ(box.kind, 0);
    }
}

TEST(Box, HeapIsRebuiltWithItsSpareBytesWhenDataWouldOverflowIt) {
    for (const Steps& k : kKinds) {
        if (k.kind == 1) continue;
        Box box;
        CreateBox(box, k.kind);
        EXPECT_EQ(box.heapSize, 1024);
        EXPECT_EQ(box.nextFree, 1);
        const auto first = Bytes(24, 1);
        Append(box, 1, first);
        EXPECT_EQ(box.heapSize, 1024);
        const auto big = Bytes(2000, 9);
        Append(box, 2, big);
        // A rebuild asks for the new data, the kind's spare bytes and the data already held. For
        // kind 3 this gives 2000 + 1000 + 24 = 3024.
        EXPECT_EQ(box.heapSize, 2000 + k.spareHeap + 24) << k.kind;
        EXPECT_EQ(box.used, 2024);
        EXPECT_EQ(box.nextFree, 2025);
        EXPECT_EQ(Data(box, 1), first);
        EXPECT_EQ(Data(box, 2), big);
        TerminateBox(box);
    }
}

TEST(Box, FreshStyleBoxRebuildsHeapBeforeStoringLargeData) {
    Box box;
    CreateBox(box, kBoxStili);
    Append(box, 1, Bytes(2000, 3));
    // With nothing held yet, the rebuild asks for 2000 new bytes plus 1000 spare.
    EXPECT_EQ(box.heapSize, 3000);
    EXPECT_EQ(Head(box, 1).dataPos, 1);
    TerminateBox(box);
}

TEST(Box, InsertOutsideOneToCountPlusOneIsReportedAndChangesNothing) {
    testsupport::FatalErrorRecorder fatal;
    Box box;
    CreateBox(box, kBoxStili);
    Append(box, 1, Bytes(5, 1));
    // With one element held, positions 1 and 2 are valid. These three lie just below, just above
    // and on the negative side of that range.
    for (int32_t pos : {0, 3, -1}) {
        auto e = Element(16, 9, 5);
        const auto d = Bytes(5, 2);
        BoxElementIns(box, pos, e.data(), d.data());
    }
    EXPECT_EQ(fatal.names(), (std::vector<std::string>{"BoxElementIns", "BoxElementIns", "BoxElementIns"}));
    EXPECT_EQ(box.count, 1);
    // The check must come before data are stored; otherwise the 5 rejected bytes would show up in
    // used and nextFree.
    EXPECT_EQ(box.used, 5);
    EXPECT_EQ(box.nextFree, 6);
    TerminateBox(box);
}

TEST(Box, InsertWritesDataPositionIntoCallersElement) {
    Box box;
    CreateBox(box, kBoxStili);
    Append(box, 1, Bytes(10, 1));
    auto e = Element(16, 2, 4);
    const auto d = Bytes(4, 5);
    BoxElementIns(box, 1, e.data(), d.data());
    int32_t word1;
    std::memcpy(&word1, e.data(), 4);
    // The first word is the data position. The new element goes to the front of the array while
    // its data go behind the 10 bytes already in the heap, so element order and heap order part
    // here.
    EXPECT_EQ(word1, 11);
    EXPECT_EQ(Codes(box), (std::vector<int32_t>{2, 1}));
    EXPECT_EQ(Data(box, 1), d);
    TerminateBox(box);
}

TEST(Box, ElementWithoutDataTakesNextFreeAndStoresNothing) {
    Box box;
    CreateBox(box, kBoxStili);
    Append(box, 1, Bytes(7, 1));
    Append(box, 2, {});
    // The position is the next free one even though no byte is stored there, so a following
    // element with data would get position 8 as well.
    EXPECT_EQ(Head(box, 2).dataPos, 8);
    EXPECT_EQ(box.used, 7);
    EXPECT_EQ(box.nextFree, 8);
    TerminateBox(box);
}

TEST(Box, DeleteOutsideOneToCountIsReported) {
    testsupport::FatalErrorRecorder fatal;
    Box box;
    CreateBox(box, kBoxOggetti);
    Append(box, 1, Bytes(5, 1));
    // Neither position exists in a Box of one element, and both calls must leave that element in
    // place.
    BoxElementDel(box, 0);
    BoxElementDel(box, 2);
    EXPECT_EQ(fatal.names(), (std::vector<std::string>{"BoxElementDel", "BoxElementDel"}));
    EXPECT_EQ(box.count, 1);
    TerminateBox(box);
}

// The rebuild decision uses the bytes held before the deletion. The element about to go is
// therefore still moved into the new heap, and its bytes become a gap there.
TEST(Box, DeleteLeavesGapUntilHeapIsMoreThanTwiceTheLiveData) {
    Box box;
    CreateBox(box, kBoxStili);
    Append(box, 1, Bytes(2000, 1)); // heap 3000
    Append(box, 2, Bytes(100, 2));  // heap 3000, used 2100
    Append(box, 3, Bytes(100, 3));  // used 2200
    BoxElementDel(box, 1);          // 1000 + 4400 >= 3000: no rebuild; gap of 2000
    EXPECT_EQ(box.heapSize, 3000);
    EXPECT_EQ(box.used, 200);
    EXPECT_EQ(box.nextFree, 2201);
    EXPECT_EQ(Head(box, 1).dataPos, 2001);
    BoxElementDel(box, 1); // 1000 + 400 < 3000: rebuilt into 1000 + 200 bytes, then the gap
    EXPECT_EQ(box.heapSize, 1200);
    EXPECT_EQ(box.used, 100);
    EXPECT_EQ(box.nextFree, 201);
    // The rebuild packed both 100-byte blocks from position 1 on. The deleted one held 1 to 100,
    // so the survivor starts at 101.
    EXPECT_EQ(Head(box, 1).dataPos, 101);
    EXPECT_EQ(Data(box, 1), Bytes(100, 3));
    TerminateBox(box);
}

TEST(Box, ElementArrayShrinksOnlyWhenTwiceAsLargeAsNeededPlusStep) {
    Box box;
    CreateBox(box, kBoxStili); // 64 elements fit
    for (int32_t i = 1; i <= 30; ++i)
        Append(box, i, {});
    // (10 + 2 * 30) * 16 = 1120 > 1024: kept
    BoxElementDel(box, 30);
    EXPECT_EQ(box.capacity, 1024);
    // n = 29: (10 + 58) * 16 = 1088 > 1024 kept; n = 27: 1024 <= 1024 shrinks to (10 + 27) * 16
    BoxElementDel(box, 29);
    // Here 28 elements are held, so (10 + 56) * 16 = 1056 still exceeds 1024 and the array is
    // kept.
    BoxElementDel(box, 28);
    EXPECT_EQ(box.capacity, 1024);
    // With 27 elements the need is exactly 1024, which is enough to shrink. The new size counts
    // the 27 held before the deletion, though 26 remain.
    BoxElementDel(box, 1);
    EXPECT_EQ(box.capacity, (10 + 27) * 16);
    EXPECT_EQ(box.count, 26);
    EXPECT_EQ(Codes(box).front(), 2);
    EXPECT_EQ(Codes(box).back(), 27);
    TerminateBox(box);
}

TEST(Box, NewCodeIsHighestPlusOneWhileCodesAreDense) {
    Box box;
    CreateBox(box, kBoxVariabili);
    int32_t code = 0, pos = 0;
    NewCodeBox(box, code, pos);
    EXPECT_EQ(code, 1);
    EXPECT_EQ(pos, 1);
    Append(box, code, {});
    for (int32_t i = 0; i < 2; ++i) {
        NewCodeBox(box, code, pos);
        Append(box, code, {});
    }
    EXPECT_EQ(Codes(box), (std::vector<int32_t>{1, 2, 3}));
    // Deleting the highest code does not lower the remembered highest, so code 3 is not handed out
    // again. The position does follow the count and is 3.
    BoxElementDel(box, 3);
    NewCodeBox(box, code, pos);
    EXPECT_EQ(code, 4);
    EXPECT_EQ(pos, 3);
    TerminateBox(box);
}

// The choice rests on 10 * highest code div (count + 1). Above 11 the codes count as sparse and
// the lowest gap is filled, otherwise the highest code plus one is given. Codes 1, 2, 3, 4, 60
// give 600 div 6 = 100, so 5 is returned.
TEST(Box, NewCodeTakesLowestFreeCodeWhenSparse) {
    struct Case {
        std::vector<int32_t> codes;
        int32_t expected;
    } cases[] = {
        {{1, 2, 3, 4, 60}, 5},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 11},
        {{2, 3, 50}, 1},
        {{1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13}, 14}, // 130 div 13 = 10: still dense
        {{1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 14}, 15}, // 140 div 13 = 10: dense, gap 4 not reused
    };
    for (const auto& c : cases) {
        Box box;
        CreateBox(box, kBoxOggetti);
        for (int32_t code : c.codes)
            Append(box, code, {});
        int32_t code = 0, pos = 0;
        NewCodeBox(box, code, pos);
        EXPECT_EQ(code, c.expected) << c.codes.back();
        EXPECT_EQ(pos, static_cast<int32_t>(c.codes.size()) + 1);
        TerminateBox(box);
    }
}

TEST(Box, SparseRuleAppliesOnceRatioExceedsEleven) {
    Box box;
    CreateBox(box, kBoxOggetti);
    // h = 12, count 9 -> 120 div 10 = 12 > 11: lowest free.
    for (int32_t code : {1, 2, 3, 4, 6, 7, 8, 9, 12})
        Append(box, code, {});
    int32_t code = 0, pos = 0;
    NewCodeBox(box, code, pos);
    EXPECT_EQ(code, 5);
    // Asking for a code that fills a gap leaves the remembered highest untouched.
    EXPECT_EQ(box.highestCode, 12);
    TerminateBox(box);
}

// Ten times this highest code is 20000000000, beyond int32, so the ratio must not be formed in
// that type. The search for a gap has to be right whatever the order of the elements, since 3 is
// stored after the huge code.
TEST(Box, SparseRuleFindsLowestFreeCodeUnderAHugeHighestCode) {
    Box box;
    CreateBox(box, kBoxVariabili);
    for (int32_t code : {1, 2, 2000000000, 3})
        Append(box, code, {});
    int32_t code = 0, pos = 0;
    NewCodeBox(box, code, pos);
    EXPECT_EQ(code, 4);
    EXPECT_EQ(box.highestCode, 2000000000);
    for (int32_t c : {4, 5, 6})
        Append(box, c, {});
    NewCodeBox(box, code, pos);
    EXPECT_EQ(code, 7);
    TerminateBox(box);
}

TEST(Box, CompattaReportsAUsedCountThatDoesNotMatchTheData) {
    testsupport::FatalErrorRecorder fatal;
    // The second round inserts the second element in front, so the elements no longer follow the
    // order of their data in the heap. Compaction has to give the same totals in both situations.
    for (bool inOrder : {true, false}) {
        Box box;
        CreateBox(box, kBoxStili);
        Append(box, 1, Bytes(30, 1));
        Append(box, 2, Bytes(20, 2), inOrder ? 0 : 1);
        box.used += 5;
        CompattaBox(box);
        EXPECT_EQ(fatal.last(), "CompattaBox");
        // The heap is sized from the falsified count, 50 + 5, while used and nextFree are set from
        // the bytes actually moved.
        EXPECT_EQ(box.heapSize, 55);
        EXPECT_EQ(box.used, 50);
        EXPECT_EQ(box.nextFree, 51);
        EXPECT_EQ(Data(box, inOrder ? 1 : 2), Bytes(30, 1));
        TerminateBox(box);
        fatal.clear();
    }
}

TEST(Box, CheckedLookupByPositionOrCode) {
    testsupport::FatalErrorRecorder fatal;
    Box box;
    CreateBox(box, kBoxStili);
    Append(box, 7, {});
    Append(box, 9, {});
    Append(box, 7, {});
    // Code 7 is held at positions 1 and 3, and the first is returned. BoxElementFind gives 0 for
    // an absent code without reporting it.
    EXPECT_EQ(BoxElementFind(box, 7), 1);
    EXPECT_EQ(BoxElementFind(box, 9), 2);
    EXPECT_EQ(BoxElementFind(box, 8), 0);
    // KEBox reads a negative argument as a position and a positive one as a code.
    EXPECT_EQ(KEBox(box, -2), 2);
    EXPECT_EQ(KEBox(box, 9), 2);
    EXPECT_TRUE(fatal.empty());
    // A position past the end is reported but still comes back as a number, so the result alone
    // does not show that it is out of range.
    EXPECT_EQ(KEBox(box, -4), 4);
    EXPECT_EQ(KEBox(box, 0), 0);
    EXPECT_EQ(KEBox(box, 8), 0);
    EXPECT_EQ(fatal.names(), (std::vector<std::string>{"KEBox", "KEBox", "KEBox"}));
    TerminateBox(box);
}

// A code is found at the first position that holds it, whether the codes follow the positions or
// not: module tables (kind 1) and others alike.
TEST(Box, LookupByCodeFindsTheFirstElementOfTheCode) {
    struct Case {
        int32_t kind;
        std::vector<int32_t> codes;
    };
    // Some lists hold a code at the position of the same number and some do not. In 2, 2, 1 the
    // second place does hold code 2, yet the answer must be 1; a shortcut that tried the position
    // equal to the code first would return 2.
    const Case cases[] = {
        {kBoxModuli, {1, 2, 3}},       {kBoxModuli, {2, 1, 3}},    {kBoxModuli, {3, 1}},
        {kBoxModuli, {4, 5, 6, 1, 2}}, {kBoxModuli, {}},           {kBoxStili, {1, 2, 3}},
        {kBoxStili, {2, 2, 1}},        {kBoxVariabili, {3, 2, 1}}, {kBoxOggetti, {1, 1, 3}},
    };
    for (const Case& c : cases) {
        Box box;
        CreateBox(box, c.kind);
        for (const int32_t code : c.codes) {
            if (c.kind == kBoxModuli) {
                // A kind-1 element names its module by pointer instead of carrying heap data, so
                // both the module and the data pointer are null here.
                ElementModulo element{nullptr, code, 0};
                BoxElementIns(box, box.count + 1, &element, nullptr);
            } else {
                Append(box, code, {});
            }
        }
        // The range goes past both ends of the codes used, so absent codes, 0 and a negative code
        // are looked up too.
        for (int32_t code = -1; code <= 8; ++code) {
            const auto first = std::find(c.codes.begin(), c.codes.end(), code);
            const int32_t expected =
                first == c.codes.end() ? 0 : static_cast<int32_t>(first - c.codes.begin()) + 1;
            EXPECT_EQ(BoxElementFind(box, code), expected) << c.kind << " code " << code;
        }
        TerminateBox(box);
    }
}

// A Box takes memory as it fills: its blocks start below the kilobyte it requests and always
// hold what it holds, whichever way it got there (appends, inserts in between, deletions, copies).
TEST(Box, BlocksHoldWhatTheBoxHoldsAndNoMoreThanItRequests) {
    for (const Steps& k : kKinds) {
        if (k.kind == 1) continue;
        Box box;
        CreateBox(box, k.kind);
        // capacity and heapSize are the requested sizes that follow the growth rules; the
        // BlockSize fields tell what is really allocated. The two may differ, so a writer must not
        // take capacity as room that exists.
        EXPECT_LT(box.elementsBlockSize, box.capacity) << k.kind;
        EXPECT_LT(box.heapBlockSize, box.heapSize) << k.kind;
        Box empty;
        CreateBox(empty, k.kind);
        CopyBox(empty, box);
        EXPECT_EQ(empty.heapSize, box.heapSize);
        std::vector<std::vector<uint8_t>> expected;
        const int32_t fits = 1024 / k.size;
        for (int32_t i = 1; i <= fits + 3; ++i) {
            const int32_t pos = i % 3 == 0 ? 1 : box.count + 1; // some inserted in front
            // The list expected mirrors each edit in element order. Data lengths cycle through 9,
            // 18, 27, 36 and 0, so elements without data are mixed in.
            expected.insert(expected.begin() + pos - 1, Bytes(i % 5 * 9, static_cast<uint8_t>(i)));
            Append(box, i, expected[static_cast<size_t>(pos - 1)], pos);
            // Step 4 is the first to delete, and by then there are four elements, so position 2
            // exists.
            if (i % 4 == 0) {
                BoxElementDel(box, 2);
                expected.erase(expected.begin() + 1);
            }
            ASSERT_GE(box.elementsBlockSize, static_cast<int64_t>(box.count) * k.size) << k.kind << " " << i;
            // The heap block must reach to nextFree - 1 and not just cover used, because gaps left
            // by deletions still lie between live data.
            ASSERT_GE(box.heapBlockSize, box.nextFree - 1) << k.kind << " " << i;
            if (box.capacity == 1024) EXPECT_LE(box.elementsBlockSize, 1024) << k.kind << " " << i;
            if (box.heapSize == 1024) EXPECT_LE(box.heapBlockSize, 1024) << k.kind << " " << i;
            for (int32_t p = 1; p <= box.count; ++p)
                ASSERT_EQ(Data(box, p), expected[static_cast<size_t>(p - 1)])
                    << k.kind << " " << i << " " << p;
        }
        // The copy is made after insertions in front and deletions, so its data positions neither
        // follow the elements nor lie without gaps.
        Box copy;
        CreateBox(copy, k.kind);
        CopyBox(copy, box);
        for (int32_t p = 1; p <= copy.count; ++p)
            EXPECT_EQ(Data(copy, p), expected[static_cast<size_t>(p - 1)]) << k.kind << " " << p;
        TerminateBox(copy);
        TerminateBox(empty);
        TerminateBox(box);
    }
}

TEST(Box, CompattaLeavesNoGapAndNoSpareRoom) {
    Box box;
    CreateBox(box, kBoxOggetti);
    for (int32_t i = 1; i <= 5; ++i)
        Append(box, i, Bytes(10 * i, static_cast<uint8_t>(i)));
    BoxElementDel(box, 2);
    // Positions move up after the first deletion, so position 3 now holds code 4. Codes 1, 3 and 5
    // remain, with 10, 30 and 50 bytes.
    BoxElementDel(box, 3);
    CompattaBox(box);
    EXPECT_EQ(box.used, 10 + 30 + 50);
    EXPECT_EQ(box.heapSize, box.used);
    EXPECT_EQ(box.nextFree, box.used + 1);
    EXPECT_EQ(Codes(box), (std::vector<int32_t>{1, 3, 5}));
    EXPECT_EQ(Head(box, 2).dataPos, 11);
    EXPECT_EQ(Data(box, 3), Bytes(50, 5));
    // The next insertion rebuilds again with the kind's spare bytes.
    Append(box, 6, Bytes(1, 6));
    // No spare room was left, so one more byte forces a rebuild: 1 new byte, the 1000000 spare
    // bytes of kind 2 and the 90 held.
    EXPECT_EQ(box.heapSize, 1 + 1000000 + 90);
    TerminateBox(box);
}

TEST(Box, BadKindsAreReported) {
    testsupport::FatalErrorRecorder fatal;
    Box box;
    CreateBox(box, 6);
    // A refused kind leaves the Box uncreated with kind 0, which is why the two calls below are
    // reported as well.
    EXPECT_EQ(box.kind, 0);
    EXPECT_EQ(box.elements, nullptr);
    int32_t size = -3;
    GetSCodeBox(box, size);
    // The output is left as the caller set it when the kind is bad, so a caller cannot rely on it
    // being cleared.
    EXPECT_EQ(size, -3);
    TerminateBox(box);
    EXPECT_EQ(fatal.names(), (std::vector<std::string>{"CreateBox", "GetSCodeBox", "TerminateBox"}));
    fatal.clear();
    Box modules;
    CreateBox(modules, kBoxModuli);
    // Compaction refuses the module kind, although the Box itself is valid.
    CompattaBox(modules);
    EXPECT_EQ(fatal.names(), std::vector<std::string>{"CompattaBox"});
    TerminateBox(modules);
}

TEST(Box, CopyOfEmptyObjectBoxGrowsByFullStepOnFirstInsert) {
    Box source, target;
    CreateBox(source, kBoxOggetti);
    CreateBox(target, kBoxOggetti);
    CopyBox(target, source);
    EXPECT_EQ(target.count, 0);
    // A copy gets an array cut to its count, which is 0 here, not the 1024 bytes of a created Box.
    // The first insertion therefore grows it at once by the full step.
    EXPECT_EQ(target.capacity, 0);
    Append(target, 1, Bytes(3, 1));
    EXPECT_EQ(target.capacity, 10000 * 32);
    TerminateBox(source);
    TerminateBox(target);
}

TEST(Box, CopyIsDeepAndKeepsHeapGapsAndCodeCache) {
    Box source, target;
    CreateBox(source, kBoxStili);
    CreateBox(target, kBoxStili);
    for (int32_t i = 1; i <= 4; ++i) {
        int32_t code = 0, pos = 0;
        NewCodeBox(source, code, pos);
        Append(source, code, Bytes(20, static_cast<uint8_t>(i)));
    }
    BoxElementDel(source, 4);
    BoxElementDel(source, 2);
    CopyBox(target, source);
    EXPECT_EQ(target.count, 2);
    // The element array is trimmed to the two elements held, whereas the heap keeps its size and
    // its gaps: 40 bytes are live, but the next free position is still 81, behind four blocks of
    // 20.
    EXPECT_EQ(target.capacity, 2 * 16);
    EXPECT_EQ(target.heapSize, source.heapSize);
    EXPECT_EQ(target.used, 40);
    EXPECT_EQ(target.nextFree, 81);
    EXPECT_EQ(target.highestCode, 4);
    EXPECT_NE(target.heap, source.heap);
    EXPECT_EQ(0, std::memcmp(target.heap, source.heap, static_cast<size_t>(source.nextFree - 1)));
    // Changing a byte in the source shows that the copy has a heap of its own.
    source.heap[Head(source, 1).dataPos - 1] ^= 0xFF;
    EXPECT_EQ(Data(target, 1), Bytes(20, 1));
    int32_t code = 0, pos = 0;
    // The ratio is 40 div 3 = 13, above 11. Had the copy taken 3, the highest code still present,
    // it would be 30 div 3 = 10 and the answer 4.
    NewCodeBox(target, code, pos); // h = 4 over 2 elements: sparse, so the lowest free code
    EXPECT_EQ(code, 2);
    TerminateBox(source);
    TerminateBox(target);
}

TEST(Box, ElementTakenFromTheBoxItselfIsDuplicatedWithoutChangingIt) {
    Box box;
    CreateBox(box, kBoxStili);
    Append(box, 1, Bytes(10, 1));
    Append(box, 2, Bytes(10, 2));
    // Both pointers lead into the Box that is being changed. The insertion writes a data position
    // into the caller's element, and here that must not alter the stored element 2, which has to
    // stay at 11.
    BoxElementIns(box, 3, BoxElementAt(box, 2), BoxElementData(box, 2));
    EXPECT_EQ(Head(box, 2).dataPos, 11);
    EXPECT_EQ(Head(box, 3).dataPos, 21);
    EXPECT_EQ(Data(box, 2), Bytes(10, 2));
    EXPECT_EQ(Data(box, 3), Bytes(10, 2));
    TerminateBox(box);
}

TEST(Box, DataTakenFromTheBoxItselfSurvivesAHeapRebuild) {
    Box box;
    CreateBox(box, kBoxStili);
    Append(box, 1, Bytes(1000, 4));
    // 1000 held and 1000 new bytes exceed the 1024 of the fresh heap, so the block this pointer
    // leads into is replaced during the insertion. The bytes must be taken before the old block
    // goes.
    const uint8_t* own = BoxElementData(box, 1);
    auto e = Element(16, 2, 1000);
    BoxElementIns(box, 2, e.data(), own); // rebuilds the heap the data comes from
    EXPECT_EQ(Data(box, 2), Bytes(1000, 4));
    TerminateBox(box);
}

// The growth rules written out plainly, with every block obtained anew, to check the Box's
// requested sizes, data positions and contents after any sequence of edits.
struct ModelBox {
    // s is the element size, e the spare elements and k the spare heap bytes, given in this order
    // when the model is built.
    int32_t s, e, k;
    int32_t capacity = 1024, heapSize = 1024, used = 0, nextFree = 1;
    std::vector<int32_t> pos, size, code;
    std::vector<uint8_t> heap = std::vector<uint8_t>(1024, 0);

    // Packs the data in element order, whatever their order in the old heap, so gaps vanish and
    // positions run on from 1. newSize must cover the live bytes.
    void Rebuild(int32_t newSize) {
        std::vector<uint8_t> fresh(static_cast<size_t>(newSize), 0);
        int32_t at = 0;
        for (size_t i = 0; i < pos.size(); ++i) {
            std::memcpy(fresh.data() + at, heap.data() + pos[i] - 1, static_cast<size_t>(size[i]));
            pos[i] = at + 1;
            at += size[i];
        }
        heap = fresh;
        heapSize = newSize;
        used = at;
        nextFree = at + 1;
    }
    void Insert(int32_t p, int32_t c, const std::vector<uint8_t>& d) {
        const int32_t f = static_cast<int32_t>(d.size());
        const int32_t n = static_cast<int32_t>(pos.size());
        // Tested before the data are stored, and against nextFree rather than used, so gaps count
        // as taken. With nextFree 1020, 10 bytes would end at 1029 and force a rebuild of a
        // 1024-byte heap.
        if (nextFree + f - 1 > heapSize) Rebuild(f + k + used);
        if (f > 0) std::memcpy(heap.data() + nextFree - 1, d.data(), d.size());
        pos.insert(pos.begin() + p - 1, nextFree);
        size.insert(size.begin() + p - 1, f);
        code.insert(code.begin() + p - 1, c);
        used += f;
        nextFree += f;
        // n is the count before the insertion, here and in Delete; using the new count would shift
        // the sizes by one element.
        if (s * (n + 1) > capacity) capacity = (e + n) * s;
    }
    void Delete(int32_t p) {
        const int32_t n = static_cast<int32_t>(pos.size());
        // Must run before the element is removed, because the Box too moves the doomed data along
        // and leaves a gap behind.
        if (k + 2 * used < heapSize) Rebuild(k + used);
        used -= size[static_cast<size_t>(p - 1)];
        pos.erase(pos.begin() + p - 1);
        size.erase(size.begin() + p - 1);
        code.erase(code.begin() + p - 1);
        if ((e + 2 * n) * s <= capacity) capacity = (e + n) * s;
    }
    void Compatta() {
        // The new heap is exactly as large as the live data, with no spare bytes.
        const int32_t live = used;
        Rebuild(live);
    }
};

TEST(Box, RandomEditsFollowTheGrowthRulesExactly) {
    for (const Steps& k : kKinds) {
        // Kind-5 elements have no code word, so the code comparison below would fail for them.
        if (k.kind == 1 || k.kind == 5) continue;
        // A fixed seed for each kind makes a failing step repeat on the next run.
        std::mt19937 random(1234 + static_cast<unsigned>(k.kind));
        Box box;
        CreateBox(box, k.kind);
        ModelBox model{k.size, k.spareElements, k.spareHeap};
        int32_t nextCode = 1;
        for (int step = 0; step < 3000; ++step) {
            const int32_t n = box.count;
            // Of ten values six insert, three delete and one compacts. An empty Box always gets an
            // insertion, so the modulo by n below never divides by 0.
            const unsigned action = random() % 10;
            if (action < 6 || n == 0) {
                // Gives 1 to n + 1, the full range that an insertion accepts.
                const int32_t p = static_cast<int32_t>(random() % static_cast<unsigned>(n + 1)) + 1;
                const int32_t f = random() % 4 == 0 ? 0 : static_cast<int32_t>(random() % 1500);
                const auto d = Bytes(f, static_cast<uint8_t>(step));
                Append(box, nextCode, d, p);
                model.Insert(p, nextCode, d);
                ++nextCode;
            } else if (action < 9) {
                const int32_t p = static_cast<int32_t>(random() % static_cast<unsigned>(n)) + 1;
                BoxElementDel(box, p);
                model.Delete(p);
            } else {
                CompattaBox(box);
                model.Compatta();
            }
            ASSERT_EQ(box.count, static_cast<int32_t>(model.pos.size()));
            ASSERT_EQ(box.capacity, model.capacity) << step;
            ASSERT_EQ(box.heapSize, model.heapSize) << step;
            ASSERT_EQ(box.used, model.used);
            ASSERT_EQ(box.nextFree, model.nextFree);
            for (int32_t i = 1; i <= box.count; ++i) {
                const BoxElementHead h = Head(box, i);
                const size_t m = static_cast<size_t>(i - 1);
                ASSERT_EQ(h.code, model.code[m]);
                ASSERT_EQ(h.dataPos, model.pos[m]) << step << " " << i;
                ASSERT_EQ(h.dataSize, model.size[m]);
                // Data are compared at the two positions just found equal, and the size was
                // checked as well, so neither read goes past the bytes in use.
                ASSERT_EQ(0, std::memcmp(box.heap + h.dataPos - 1, model.heap.data() + model.pos[m] - 1,
                                         static_cast<size_t>(h.dataSize)));
            }
        }
        TerminateBox(box);
    }
}

// A reader fills the blocks itself and hands the elements over at once: the Box must then hold
// what the same elements appended one at a time give, requested sizes included.
TEST(Box, ElementsTakenInAtOnceMatchAppendsOneAtATime) {
    struct Case {
        int32_t kind, count, maxData;
    };
    // The large case passes two growth steps of the kind-2 array: to 10032 elements at the 33rd
    // and to 20032 at the 10033rd. Taking elements in at once must arrive at the same capacity,
    // not at one step computed from the total.
    const Case cases[] = {{kBoxOggetti, 0, 0},     {kBoxOggetti, 1, 0},    {kBoxOggetti, 40, 300},
                          {kBoxOggetti, 12000, 250}, {kBoxStili, 300, 40},   {kBoxVariabili, 50, 2000},
                          {kBoxDati, 200, 90}};
    for (const Case& c : cases) {
        std::mt19937 random(77 + static_cast<unsigned>(c.count));
        Box appended, filled;
        CreateBox(appended, c.kind);
        CreateBox(filled, c.kind);
        int32_t s = 0;
        GetSCodeBox(filled, s);
        std::vector<std::vector<uint8_t>> data;
        int64_t total = 0;
        for (int32_t i = 0; i < c.count; ++i) {
            // A maximum of 0 is handled apart because the modulo would divide by 0. Otherwise
            // lengths run from 0 to maxData - 1.
            const int32_t f = c.maxData == 0 ? 0 : static_cast<int32_t>(random() % static_cast<unsigned>(c.maxData));
            data.push_back(Bytes(f, static_cast<uint8_t>(i)));
            total += f;
            Append(appended, i + 1, data.back());
        }
        // The order is fixed: room is reserved for the elements and their bytes, the elements are
        // written with their sizes, AccodaElementiBox takes them in, and the data are copied last,
        // since their positions are not known earlier.
        RiservaBox(filled, c.count, total);
        for (int32_t i = 0; i < c.count; ++i) {
            const auto e = Element(s, i + 1, static_cast<int32_t>(data[static_cast<size_t>(i)].size()));
            std::memcpy(filled.elements + static_cast<size_t>(i) * s, e.data(), static_cast<size_t>(s));
        }
        // The elements written above carry data position 0; this call works the positions out from
        // the sizes, as the byte comparison with the appended Box confirms.
        ASSERT_TRUE(AccodaElementiBox(filled, c.count)) << c.kind << " " << c.count;
        for (int32_t i = 1; i <= c.count; ++i) {
            const auto& d = data[static_cast<size_t>(i - 1)];
            if (!d.empty()) std::memcpy(BoxElementData(filled, i), d.data(), d.size());
        }
        EXPECT_EQ(filled.count, appended.count);
        EXPECT_EQ(filled.capacity, appended.capacity) << c.kind << " " << c.count;
        EXPECT_EQ(filled.heapSize, appended.heapSize) << c.kind << " " << c.count;
        EXPECT_EQ(filled.used, appended.used);
        EXPECT_EQ(filled.nextFree, appended.nextFree);
        // The data follow the elements one after another, so the flag must say that the heap is in
        // element order.
        EXPECT_EQ(filled.heapInOrder, 1);
        EXPECT_GE(filled.heapBlockSize, filled.heapSize);
        EXPECT_GE(filled.elementsBlockSize, filled.capacity);
        for (int32_t i = 1; i <= c.count; ++i) {
            ASSERT_EQ(0, std::memcmp(BoxElementAt(filled, i), BoxElementAt(appended, i), static_cast<size_t>(s)));
            ASSERT_EQ(Data(filled, i), data[static_cast<size_t>(i - 1)]);
        }
        // Both go on growing alike.
        Append(filled, c.count + 1, Bytes(5000, 1));
        Append(appended, c.count + 1, Bytes(5000, 1));
        EXPECT_EQ(filled.heapSize, appended.heapSize);
        EXPECT_EQ(Data(filled, c.count + 1), Data(appended, c.count + 1));
        TerminateBox(filled);
        TerminateBox(appended);
    }
}

TEST(Box, ElementsAreTakenInOnlyByABoxThatHoldsNothing) {
    testsupport::FatalErrorRecorder fatal;
    Box box;
    CreateBox(box, kBoxStili);
    Append(box, 1, Bytes(5, 1));
    // Elements taken in at once would start at the front of the array and heap, so a Box that
    // already holds something must refuse them and keep its content.
    EXPECT_FALSE(AccodaElementiBox(box, 1));
    EXPECT_EQ(box.count, 1);
    EXPECT_EQ(Data(box, 1), Bytes(5, 1));
    TerminateBox(box);
    EXPECT_EQ(fatal.last(), "AccodaElementiBox");
}

} // namespace

} // namespace box_test
