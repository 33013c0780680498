// The inputs kept from a fuzzer (its seeds and what it found) under a folder of testdata/, for
// the tests that replay them through the fuzzer's body.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

struct FuzzInput {
    std::string name;
    std::vector<uint8_t> bytes;
};

// Every file of testdata/<folder>, in name order; none when the folder is missing.
std::vector<FuzzInput> FuzzInputs(const std::string& folder);

// Runs a fuzzer's body over every input of testdata/<folder> and fails the test for a missing or
// empty folder and for each input that reaches the fatal path.
void ReplayFuzzInputs(const std::string& folder, void (*body)(const uint8_t* data, size_t size));

} // namespace testsupport
