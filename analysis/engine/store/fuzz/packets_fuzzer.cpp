// Feeds arbitrary bytes to the packet-list reader of documents and reads back what it accepted.
#include <cstring>

#include "analysis/engine/store/box_packet_file.h"
#include "analysis/engine/store/file_primitives.h"
#include "fuzz_engine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    pxrfuzz::Engine& engine = pxrfuzz::Started();
    const std::string name = engine.root + "/packets.bin";
    pxrfuzz::Engine::Write(name, data, size);
    EngineFile file = 0;
    OpenFile(file, name.c_str(), kOpenExisting, kAccessRead);
    if (file == 0) return 0;
    // ReadBoxPackets is given no position, so the pointer is put on the first byte, which is 1
    // here.
    SetFilePosition(file, 1);
    if (ReadBoxPackets(file, name.c_str())) {
        const BoxPacketStore& store = DocumentStore();
        // Volatile keeps the compiler from dropping the loop below, so each byte of the reported
        // length is really read.
        volatile uint8_t sum = 0;
        for (int32_t i = 0; i < store.count; ++i) {
            int32_t bytes = 0, a = 0, b = 0;
            // Packets are fetched by the code in their entry, not by index, which exercises the
            // lookup as well.
            const uint8_t* packet = GetBoxPacket(bytes, a, store.entries[i].code, b);
            for (int32_t k = 0; k < bytes; ++k)
                sum = static_cast<uint8_t>(sum + packet[k]);
        }
    }
    CloseFile(file, name.c_str(), 0);
    return 0;
}
