/*
 * Checks the byte layout of packed DIB blocks from both sides: what DIBCreate writes for a given
 * size and bit count, and where DIBGetBits then finds the rows from the header alone. Offsets are
 * measured from the start of the block, since header, colour table and rows lie in one allocation.
 * The last tests pass DIBGetBits a block size too and expect null once the header claims more than
 * that size holds.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "cad/engine/raster/dib.h"
#include "platform/core/memory.h"

namespace dib_test {

namespace {

// Blocks go back through platform::ReleaseBlock rather than delete, also when a failed assertion
// leaves a test early.
struct BlockDeleter {
    void operator()(ImmagineDIB* dib) const { platform::ReleaseBlock(dib); }
};

TEST(DIBCreate, RoundsTheBitCountUpAndSizesTheColourTable) {
    struct Case {
        uint16_t asked, bits;
        int64_t tableBytes;
    };
    // Between the supported depths the count goes up to the next one: 2 becomes 4, and 9 or 16
    // becomes 24. Above 32 it stays at 32. The table takes 4 bytes per colour, so 4 bits give 16 *
    // 4 = 64.
    const Case cases[] = {{0, 1, 8},    {1, 1, 8},   {2, 4, 64},  {3, 4, 64},  {4, 4, 64},
                          {5, 8, 1024}, {8, 8, 1024}, {9, 24, 0}, {16, 24, 0}, {24, 24, 0},
                          {25, 32, 0},  {32, 32, 0}, {65535, 32, 0}};
    for (const Case& c : cases) {
        std::unique_ptr<ImmagineDIB, BlockDeleter> dib(DIBCreate(3, 2, c.asked));
        ASSERT_NE(dib, nullptr) << c.asked;
        EXPECT_EQ(dib->bitCount, c.bits) << c.asked;
        EXPECT_EQ(DIBGetBits(dib.get()) - reinterpret_cast<uint8_t*>(dib.get()), 40 + c.tableBytes) << c.asked;
    }
}

TEST(DIBCreate, WritesTheHeaderBytesLittleEndianAndZeroesTheRest) {
    std::unique_ptr<ImmagineDIB, BlockDeleter> dib(DIBCreate(0x0102, 0x0304, 8));
    ASSERT_NE(dib, nullptr);
    const auto* bytes = reinterpret_cast<const uint8_t*>(dib.get());
    // The bytes not listed are zero, so the comparison also requires the remaining header fields
    // to be zero.
    const uint8_t header[40] = {40, 0, 0, 0, 0x02, 0x01, 0, 0, 0x04, 0x03, 0, 0, 1, 0, 8, 0};
    EXPECT_EQ(std::memcmp(bytes, header, 40), 0);
    const int64_t total = 40 + 1024 + DIBRowSize(0x0102, 8) * 0x0304;
    for (int64_t i = 40; i < total; ++i) ASSERT_EQ(bytes[i], 0) << "byte " << i;
}

TEST(DIBCreate, PadsEveryRowToFourBytes) {
    struct Case {
        int32_t width;
        uint16_t bits;
        int64_t rowSize;
    };
    // Rows are whole 32-bit words: 33 pixels of 1 bit need two words, 8 bytes; 5 pixels of 24 bits
    // are 120 bits, four words, 16 bytes.
    const Case cases[] = {{1, 24, 4}, {1, 1, 4}, {32, 1, 4}, {33, 1, 8}, {7, 4, 4}, {9, 4, 8},
                          {5, 8, 8},  {3, 24, 12}, {5, 24, 16}, {1, 32, 4}};
    for (const Case& c : cases) EXPECT_EQ(DIBRowSize(c.width, c.bits), c.rowSize) << c.width << "x" << c.bits;
    // A 1 x 1 24-bit block ends right after its one padded row: 40 + 4 bytes.
    std::unique_ptr<ImmagineDIB, BlockDeleter> dib(DIBCreate(1, 1, 24));
    ASSERT_NE(dib, nullptr);
    EXPECT_EQ(DIBGetBits(dib.get()) + 4 - reinterpret_cast<uint8_t*>(dib.get()), 44);
}

TEST(DIBCreate, RefusesEmptyAndOversizedPicturesWithoutAllocating) {
    struct Case {
        int32_t width, height;
        uint16_t bits;
    };
    // The first oversized case needs nearly 2^64 bytes, more than a signed 64-bit product can
    // hold. The last has rows of only 4 bytes, but 2^31 - 1 of them.
    const Case cases[] = {{0, 5, 24},          {5, 0, 24},          {-1, 5, 8},         {5, -3, 8},
                          {0x7FFFFFFF, 0x7FFFFFFF, 32}, {100000, 100000, 24}, {0x7FFFFFFF, 1, 32},
                          {1, 0x7FFFFFFF, 1}};
    for (const Case& c : cases) EXPECT_EQ(DIBCreate(c.width, c.height, c.bits), nullptr) << c.width << "x" << c.height;
}

TEST(DIBGetBits, UsesTheColoursUsedFieldWhenSet) {
    std::unique_ptr<ImmagineDIB, BlockDeleter> dib(DIBCreate(4, 4, 24));
    ASSERT_NE(dib, nullptr);
    dib->colorsUsed = 3; // whatever the bit count, the rows follow 3 entries
    EXPECT_EQ(DIBGetBits(dib.get()) - reinterpret_cast<uint8_t*>(dib.get()), 52);
    // With 8 bits the table would default to 256 entries; the non-zero count still wins, so the
    // offset stays 40 + 3 * 4 = 52.
    dib->bitCount = 8;
    EXPECT_EQ(DIBGetBits(dib.get()) - reinterpret_cast<uint8_t*>(dib.get()), 52);
}

TEST(DIBGetBits, ReadsOlderCoreHeadersWithThreeByteColours) {
    struct Case {
        uint16_t bits;
        int64_t offset;
    };
    // A core header has 12 bytes and its colours 3 each, so 4 bits put the rows at 12 + 16 * 3 =
    // 60.
    for (const Case& c : {Case{1, 12 + 6}, Case{4, 12 + 48}, Case{8, 12 + 768}, Case{24, 12}}) {
        std::vector<uint8_t> block(2048, 0);
        const DIBCoreHeader core{12, 4, 2, 1, c.bits};
        std::memcpy(block.data(), &core, sizeof core);
        auto* dib = reinterpret_cast<ImmagineDIB*>(block.data());
        EXPECT_EQ(DIBGetBits(dib) - block.data(), c.offset) << c.bits;
        EXPECT_EQ(DIBGetBits(dib, static_cast<int64_t>(block.size())) - block.data(), c.offset) << c.bits;
    }
}

// A stored block comes from a file: its header must not send a reader outside the block.
TEST(DIBGetBits, CheckedFormRefusesBlocksTheirHeaderOverruns) {
    std::unique_ptr<ImmagineDIB, BlockDeleter> dib(DIBCreate(5, 3, 24)); // 40 + 3 rows of 16
    ASSERT_NE(dib, nullptr);
    // 40 + 3 * 16 = 88 is the exact size, so one byte less must fail.
    EXPECT_EQ(DIBGetBits(dib.get(), 88), DIBGetBits(dib.get()));
    EXPECT_EQ(DIBGetBits(dib.get(), 87), nullptr) << "last row cut short";
    EXPECT_EQ(DIBGetBits(dib.get(), 11), nullptr);
    EXPECT_EQ(DIBGetBits(nullptr, 100), nullptr);

    struct Mutation {
        const char* what;
        void (*apply)(ImmagineDIB&);
    };
    // One field is spoiled at a time. The colour count shows why sizes need 64 bits: 40 + 4 *
    // 0xFFFFFFFF wraps to 36 in 32 bits and would seem to fit.
    const Mutation mutations[] = {
        {"huge colour count", [](ImmagineDIB& d) { d.colorsUsed = 0xFFFFFFFF; }},
        {"huge height", [](ImmagineDIB& d) { d.height = 0x7FFFFFFF; }},
        {"huge width", [](ImmagineDIB& d) { d.width = 0x7FFFFFFF; }},
        {"negative height", [](ImmagineDIB& d) { d.height = -3; }},
        {"zero width", [](ImmagineDIB& d) { d.width = 0; }},
        {"zero bit count", [](ImmagineDIB& d) { d.bitCount = 0; }},
        {"unknown header size", [](ImmagineDIB& d) { d.headerSize = 124; }},
    };
    for (const Mutation& m : mutations) {
        // Only the 40 header bytes are copied, the rest is zero; with room to spare, a refusal can
        // come only from the changed field.
        ImmagineDIB copy[3] = {*dib}; // 120 bytes: more than the block needs
        m.apply(copy[0]);
        EXPECT_EQ(DIBGetBits(copy, sizeof copy), nullptr) << m.what;
    }
}

} // namespace

} // namespace dib_test
