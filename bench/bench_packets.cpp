// The box-packet store of the analysis engine: replacing and looking up packets in a store of a
// project's size, and reading a saved packet list back from a file.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "analysis/services/engine_callbacks.h"
#include "analysis/engine/store/box_packet_file.h"
#include "analysis/engine/store/box_packet_store.h"
#include "analysis/engine/store/file_primitives.h"

namespace {

// Measures the one packet store that DocumentStore returns, which the benchmarks share and main
// creates and frees. Fill rebuilds it at the start of each benchmark, so none depends on what
// another left behind. The loops then step through these 31 codes in turn, the 32nd call coming
// back to the first, so the cost is spread over the whole store and not tied to one packet.
const std::vector<int32_t> kCodes = {1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009, 1010, 2001,
                                     2002, 3001, 4001, 4004, 4010, 4011, 4012, 4101, 4102, 6003, 6004,
                                     6005, 6006, 6101, 6102, 6103, 6104, 6201, 6202, 6301};

// A store with every code, each packet of the given size.
void Fill(int32_t size) {
    // The old store is freed before a new one is made, so one must already exist; main sees to
    // that for the first call.
    BoxPacketFree(DocumentStore());
    BoxPacketCreate(DocumentStore());
    std::vector<uint8_t> data(static_cast<size_t>(size), 0x5A);
    for (int32_t code : kCodes)
        PutBoxPacket(data.data(), size, 1, code, 1);
}

void PutReplacesAPacket(benchmark::State& state) {
    const auto size = static_cast<int32_t>(state.range(0));
    Fill(size);
    // The same size as the stored packets but other bytes, so each put replaces a packet with
    // different content of equal length.
    std::vector<uint8_t> data(static_cast<size_t>(size), 0x33);
    size_t i = 0;
    for (auto _ : state) {
        PutBoxPacket(data.data(), size, 0, kCodes[i++ % kCodes.size()], 1);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * size);
}
BENCHMARK(PutReplacesAPacket)->Arg(64)->Arg(5404)->Arg(30376);

void GetFindsAPacket(benchmark::State& state) {
    Fill(64);
    size_t i = 0;
    for (auto _ : state) {
        int32_t size = 0, a = 0, b = 0;
        benchmark::DoNotOptimize(GetBoxPacket(size, a, kCodes[i++ % kCodes.size()], b));
    }
}
BENCHMARK(GetFindsAPacket);

void ReadPacketList(benchmark::State& state) {
    const auto size = static_cast<int32_t>(state.range(0));
    Fill(size);
    char name[] = "/tmp/pxr-bench-XXXXXX";
    // mkstemp picks a unique name and creates the file; its descriptor is closed at once because
    // OpenFile opens the file again by name.
    const int fd = ::mkstemp(name);
    ::close(fd);
    EngineFile file = 0;
    OpenFile(file, name, kCreateAlways, kAccessReadWrite);
    WriteBoxPackets(file);
    for (auto _ : state) {
        // Each pass must read from the same place, not from where the write or the previous read
        // stopped.
        SetFilePosition(file, 1);
        benchmark::DoNotOptimize(ReadBoxPackets(file, name));
    }
    CloseFile(file, name, 1);
}
BENCHMARK(ReadPacketList)->Arg(64)->Arg(5404);

} // namespace

int main(int argc, char** argv) {
    // The hook answers message boxes with OK, so none waits for a user in the middle of a run.
    pxr::shell::SetMessageBoxHook([](const pxr::shell::MessageBoxRequest&) { return kIdOk; });
    BoxPacketCreate(DocumentStore());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    BoxPacketFree(DocumentStore());
    return 0;
}
