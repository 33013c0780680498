// Sequences of edits of two documents (objects made, instances and module fills placed, objects
// copied and pasted within a document and between the two, the other document imported, objects
// deleted, instances exploded, modules of every kind duplicated, Annulla, Ripristina, variables
// retyped, deleted, linked to global variables and unlinked), each followed by a save and a read
// back of both: what the file gives back is what was in memory, objects and use counters alike. The
// kept inputs of the command-sequence fuzzer are replayed, then fixed and generated sequences.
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

// The sequences of the copying paths. Modules are chosen by their place among the blocks and then
// the drawings of the first document, then those of the second (at the start 0 B, 1 C, 2 D, 3 B,
// 4 E, 5 F); the edits as the sequence numbers them.
TEST(CommandSequences, CopiesBetweenModulesAndDocumentsReadBackAsInMemory) {
    const struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"a pasted instance of a block that places another, within and between documents",
         {
             1, 12, 0,          // R of C linked to G
             1, 2,  0,          // instance of B in C
             1, 11, 0,          // module fill of B in C
             2, 2,  1,          // instance of C in D
             2, 4,  2, 0, 0, 0, // Copia of D's instance, Incolla into D
             2, 8,              // Annulla in D
             2, 9,              // Ripristina in D
             5, 4,  2, 0, 0, 0, // Copia of D's instance, Incolla into F of the other document
             6, 8,              // Annulla in F (after C came in as a block)
             6, 9,              // Ripristina in F
             6, 4,  6, 0, 0, 0, // Copia of F's instance, Incolla into F
             1, 4,  1, 0, 1, 0, // Copia of C's instance and fill, Incolla into C
             1, 8,              // Annulla in C
             1, 9,              // Ripristina in C
             2, 6,              // Esplodi of the nested instance in D
             2, 8,              // Annulla in D
         }},
        {"modules of every kind duplicated, links made and taken away, documents imported",
         {
             0, 12, 0,          // R of B linked to G
             0, 14, 0,          // Duplica G
             0, 7,              // Duplica B
             2, 14, 2,          // Duplica P
             2, 14, 4,          // Duplica Q
             0, 12,             // R of B unlinked
             4, 13,             // Importa > Documento of the first document into the second
             0, 13,             // and of the second into the first
             0, 1,  0, 0,       // circle bound to R in B
             1, 2,  0,          // instance of B in C
             1, 6,              // Esplodi in C
             8, 4,  1, 0, 0, 0, // Copia of C's objects, Incolla into D
             8, 8,              // Annulla in D
             8, 9,              // Ripristina in D
         }},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Sequence(c.bytes), "") << c.name;
}

// A block placing another through Annulla or Ripristina, after that other has come to place it:
// the step is refused and kept, so no block comes to contain itself, and what is pasted and
// exploded later reads back as it was. Modules and edits numbered as above.
TEST(CommandSequences, HistoryStepsThatWouldMakeABlockContainItselfAreRefused) {
    const struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"Ripristina of an instance after the placed block came to fill with the block",
         {
             1, 2,  0,          // instance of B in C
             1, 8,              // Annulla in C
             0, 11, 1,          // module fill of C in B
             1, 9,              // Ripristina in C, refused
             1, 6,              // Esplodi in C, nothing to explode
             2, 2,  1,          // instance of C in D
             5, 4,  2, 0, 0, 0, // Copia of D's instance, Incolla into F of the other document
             2, 6,              // Esplodi in D
             0, 5,  0,          // delete the fill in B
             1, 9,              // Ripristina in C, now made
             1, 8,              // Annulla in C
         }},
        {"Annulla of a deleted fill after the placed block came to place the block",
         {
             1, 11, 0,          // module fill of B in C
             1, 5,  0,          // delete it
             0, 2,  1,          // instance of C in B
             1, 8,              // Annulla in C, refused
             0, 6,              // Esplodi in B
             0, 8,              // Annulla in B
             2, 2,  0,          // instance of B in D
             5, 4,  2, 0, 0, 0, // Copia of D's instance, Incolla into F of the other document
             0, 8,              // Annulla in B
             1, 8,              // Annulla in C, now made
         }},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Sequence(c.bytes), "") << c.name;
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
