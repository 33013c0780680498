/*
 * Checks how the packet list of a document is written to and read from a file. Int and Packet
 * build the list bytes by hand, Read places them in a file behind a prefix and calls the reader,
 * and Packets turns the document store into plain values to compare. Written bytes are compared
 * with hand-built ones, then read into an emptied store, and damaged lists must leave the store as
 * it was.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "analysis/engine/store/box_packet_file.h"
#include "analysis/engine/store/box_packet_store.h"
#include "engine_fixture.h"

namespace box_packet_file_test {

namespace {

std::string Int(int32_t v) {
    return std::string(reinterpret_cast<const char*>(&v), 4);
}
// The head is four int32 values in file order: data size, code, attribute A, attribute B.
// Packet(4001, "", 2) is therefore 16 bytes holding 0, 4001, 2 and 0.
std::string Packet(int32_t code, const std::string& data, int32_t a = 0, int32_t b = 0) {
    return Int(static_cast<int32_t>(data.size())) + Int(code) + Int(a) + Int(b) + data;
}

class PacketFile : public pxrtest::EngineTest {
  protected:
    // Reads the bytes placed after a 3-byte prefix, as a document reader would.
    bool Read(const std::string& list) {
        pxrtest::WriteBytes(root_ / "doc.bin", "pre" + list + "tail");
        EngineFile file = 0;
        OpenFile(file, Path("doc.bin").c_str(), kOpenExisting, kAccessRead);
        // File positions count from 1, so the list behind the three prefix bytes starts at 4.
        SetFilePosition(file, 4);
        const bool read = ReadBoxPackets(file, Path("doc.bin").c_str());
        // Taken before the handle is closed; the "tail" bytes leave room for a reader that runs on
        // too far to end at a wrong position.
        after = FilePosition(file);
        CloseFile(file, "", 0);
        return read;
    }
    // Attributes are not part of the result, so a test that cares about them has to ask for them
    // separately.
    std::vector<std::pair<int32_t, std::string>> Packets() {
        std::vector<std::pair<int32_t, std::string>> all;
        const BoxPacketStore& store = DocumentStore();
        for (int32_t i = 0; i < store.count; ++i)
            all.emplace_back(store.entries[i].code,
                             std::string(reinterpret_cast<char*>(store.entries[i].data),
                                         static_cast<size_t>(store.entries[i].size)));
        return all;
    }
    int32_t after = 0;
};

TEST_F(PacketFile, SavedPacketsRoundTripInStoreOrder) {
    // The arguments are data, size, attribute A, code and attribute B.
    PutBoxPacket("abc", 3, 0, 4011, 0);
    PutBoxPacket("xy", 2, 0, 6101, 0); // results are not saved
    PutBoxPacket("", 0, 2, 4001, 0);
    PutBoxPacket("geo", 3, 0, 1003, 1);
    EngineFile file = 0;
    OpenFile(file, Path("out.bin").c_str(), kCreateAlways, kAccessReadWrite);
    WriteFile(file, 1, "pre", 3);
    WriteBoxPackets(file);
    CloseFile(file, "", 0);
    // The count is 3 although four packets were put, since 6101 is left out. The list takes 4 + 19
    // + 16 + 19 = 58 bytes.
    const std::string expected =
        Int(3) + Packet(4011, "abc") + Packet(4001, "", 2) + Packet(1003, "geo", 0, 1);
    EXPECT_EQ(pxrtest::ReadBytes(root_ / "out.bin"), "pre" + expected);

    // A new store makes sure that the packets compared below come from the file.
    BoxPacketFree(DocumentStore());
    BoxPacketCreate(DocumentStore());
    ASSERT_TRUE(Read(expected));
    EXPECT_EQ(Packets(),
              (std::vector<std::pair<int32_t, std::string>>{{4011, "abc"}, {4001, ""}, {1003, "geo"}}));
    int32_t a = 0, b = 0;
    GetBoxAttrA(a, 4001);
    GetBoxAttrB(b, 1003);
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 1);
    // 4 + 58 = 62, the first byte after the list, where a document reader would go on.
    EXPECT_EQ(after, 4 + static_cast<int32_t>(expected.size()));
}

TEST_F(PacketFile, UnsavedCodesOfOlderDocumentsAreDropped) {
    // 4021 is a known code without the saved flag: its three data bytes are passed over and the
    // next packet is still read, so a list of two leaves one entry.
    ASSERT_TRUE(Read(Int(2) + Packet(4021, "old") + Packet(4010, "12345678")));
    EXPECT_EQ(Packets(), (std::vector<std::pair<int32_t, std::string>>{{4010, "12345678"}}));
}

TEST_F(PacketFile, DamagedListsAreRefusedAndTheProjectIsKept) {
    PutBoxPacket("keep", 4, 0, 4011, 0);
    const auto before = Packets();
    struct Case {
        const char* what;
        std::string list;
    } cases[] = {
        {"count beyond the file", Int(3) + Packet(4010, "a")},
        {"negative count", Int(-1)},
        {"size beyond the file", Int(1) + Int(1000) + Int(4010) + Int(0) + Int(0) + "ab"},
        {"negative size", Int(1) + Int(-8) + Int(4010) + Int(0) + Int(0)},
        {"unknown code", Int(1) + Packet(5000, "a")},
        {"repeated code", Int(2) + Packet(4010, "a") + Packet(4010, "b")},
        {"negative attribute", Int(1) + Packet(4011, "a", -1)},
        {"truncated head", Int(1) + Int(1) + Int(4010)},
        {"no count", ""},
    };
    for (const Case& c : cases) {
        // Emptied for each case, so that the single box expected below belongs to this list.
        boxes.clear();
        // A damaged file has to end in a message to the user; the recorder shows that no fatal
        // error was raised on the way.
        testsupport::FatalErrorRecorder recorder;
        const std::string list = c.list;
        // The tail of Read's file would be read as data: these lists end the file themselves.
        pxrtest::WriteBytes(root_ / "doc.bin", "pre" + list);
        EngineFile file = 0;
        OpenFile(file, Path("doc.bin").c_str(), kOpenExisting, kAccessRead);
        SetFilePosition(file, 4);
        EXPECT_FALSE(ReadBoxPackets(file, Path("doc.bin").c_str())) << c.what;
        CloseFile(file, "", 0);
        EXPECT_TRUE(recorder.empty()) << c.what;
        // Some lists hold a good packet before the bad one, as with the repeated code, so this
        // also shows that no part of a refused list stays in the store.
        EXPECT_EQ(Packets(), before) << c.what;
        ASSERT_EQ(boxes.size(), 1u) << c.what;
        EXPECT_NE(boxes[0].text.find("File incompatibile."), std::string::npos);
    }
}

} // namespace

} // namespace box_packet_file_test
