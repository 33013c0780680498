// Sequences of edits (objects made, copied, deleted, instances exploded, modules duplicated,
// Annulla, Ripristina, variables retyped or deleted), each followed by a save and a read back:
// what the file gives back is what was in memory, objects and use counters alike. The kept inputs
// of the command-sequence fuzzer are replayed, then a fixed set of generated sequences.
#include "cad/engine/commands/fuzz/command_sequence_fuzz.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "testsupport/fuzz_inputs.h"

namespace command_sequence_test {

namespace {

std::string Sequence(const std::vector<uint8_t>& bytes) {
    return sequencefuzz::EseguiSequenza(bytes.data(), bytes.size());
}

TEST(CommandSequences, KeptInputsReadBackAsTheyWereInMemory) {
    for (const testsupport::FuzzInput& input : testsupport::FuzzInputs("commands/command-sequences"))
        EXPECT_EQ(Sequence(input.bytes), "") << input.name;
}

// A block placed in a drawing, the drawing duplicated, then the instances deleted one by one,
// each step undone and redone: the counters saved are the counters counted.
TEST(CommandSequences, DuplicatedPlacementsDeletedUndoneAndRedoneReadBackAsInMemory) {
    // Module choices: 0 B, 1 C, 2 D, then the copies; edit choices as the sequence numbers them.
    const std::vector<uint8_t> bytes = {
        2, 2,  0, // instance of B in D
        2, 7,     // Duplica D
        2, 5,  0, // delete in D
        3, 5,  0, // delete in the copy of D
        2, 8,     // Annulla in D
        2, 9,     // Ripristina in D
        3, 8,     // Annulla in the copy
        1, 2,  0, // instance of B in C
        1, 7,     // Duplica C
        2, 2,  1, // instance of C in D
        2, 6,     // Esplodi in D
        2, 10, 0, // R of D retyped
        2, 8,     // Annulla in D
    };
    EXPECT_EQ(Sequence(bytes), "");
}

TEST(CommandSequences, GeneratedSequencesReadBackAsTheyWereInMemory) {
    std::mt19937 random(20261217);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int sequence = 0; sequence < 200; ++sequence) {
        std::vector<uint8_t> bytes(96);
        for (uint8_t& b : bytes)
            b = static_cast<uint8_t>(byte(random));
        const std::string fault = Sequence(bytes);
        ASSERT_EQ(fault, "") << "sequence " << sequence;
    }
}

} // namespace

} // namespace command_sequence_test
