/*
 * Round trips of sections and materials through their packed form, and the input that both
 * directions refuse. Pack turns a record into bytes with ComprimiElem; Expand turns bytes back
 * with EspandiElem and copies the result out, so the tests compare plain byte vectors. A packed
 * element is a byte length and the name, a byte length and the description, 12 bytes that hold a
 * section's counts, then the data in use. The buffers both routines hand back are released with
 * Deallocate.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "analysis/engine/store/component_records.h"
#include "analysis/engine/store/file_primitives.h"
#include "analysis/engine/store/packed_elements.h"
#include "testsupport/fatal_recorder.h"

namespace packed_elements_test {

namespace {

// Copies the characters without a terminator, so the field must start zeroed and be large enough
// for the name.
void SetName(char16_t* field, const std::u16string& name) {
    std::memcpy(field, name.data(), name.size() * 2);
}

// The record must be one ComprimiElem accepts: a refused one leaves packed null, with nothing to
// copy.
std::vector<uint8_t> Pack(const void* element, int32_t kind) {
    void* packed = nullptr;
    int32_t length = -1;
    ComprimiElem(element, packed, length, kind);
    std::vector<uint8_t> bytes(static_cast<const uint8_t*>(packed),
                               static_cast<const uint8_t*>(packed) + length);
    Deallocate(packed);
    return bytes;
}

// Expands bytes (all of them available); the element's first size bytes, or nothing when refused.
std::vector<uint8_t> Expand(const std::vector<uint8_t>& bytes, int32_t kind, int32_t& consumed) {
    void* element = nullptr;
    // The size is passed as the data available, so that a length or count running past the end can
    // be noticed.
    const bool ok = EspandiElem(element, bytes.data(), consumed, kind, static_cast<int32_t>(bytes.size()));
    const auto* data = static_cast<const uint8_t*>(element);
    std::vector<uint8_t> result;
    if (ok) {
        result.assign(data, data + ElementSize(kind));
    } else {
        // A refused expansion still hands back a block, and all of it must be zero: no half-read
        // element may reach the caller.
        for (int32_t i = 0; i < ElementBlockSize(kind); ++i)
            EXPECT_EQ(data[i], 0) << i;
    }
    Deallocate(element);
    return result;
}

TEST(PackedElements, OutlineWithFourVerticesPacksTo94BytesAndBack) {
    SezGeoElement outline{};
    SetName(outline.name, u"Trave");
    outline.shapeType = 1001;
    outline.vertexCount = 4;
    const double vertices[4][2] = {{0, 0}, {0.3, 0}, {0.3, 0.5}, {0, 0.5}};
    std::memcpy(outline.vertices, vertices, sizeof vertices);
    const std::vector<uint8_t> packed = Pack(&outline, kElementOutline);
    // 4 + 10 for "Trave" in 16-bit units, 4 + 0 for the empty description, 12 of counts and 4
    // vertices of 16 bytes: 94. The unused vertices are not packed.
    EXPECT_EQ(packed.size(), 94u);
    int32_t consumed = 0;
    const std::vector<uint8_t> back = Expand(packed, kElementOutline, consumed);
    EXPECT_EQ(consumed, 94);
    ASSERT_EQ(back.size(), sizeof outline);
    // The whole record is compared, so the vertices that were not packed must come back as zeros.
    EXPECT_EQ(std::memcmp(back.data(), &outline, sizeof outline), 0);
}

TEST(PackedElements, MaterialPacksItsNamesCountsAndFixedBlock) {
    MaterialElement material{};
    SetName(material.name, u"C25/30");
    SetName(material.description, u"Calcestruzzo");
    material.header[0] = 11691;
    material.parameters[0] = 30e6;
    const std::vector<uint8_t> packed = Pack(&material, 200201);
    EXPECT_EQ(packed.size(), 4u + 12 + 4 + 24 + 12 + 128);
    int32_t consumed = 0;
    // Packed as 200201 and expanded as 200205: both kinds must read the same material layout.
    const std::vector<uint8_t> back = Expand(packed, 200205, consumed);
    EXPECT_EQ(consumed, static_cast<int32_t>(packed.size()));
    EXPECT_EQ(std::memcmp(back.data(), &material, 396), 0);
}

TEST(PackedElements, FullNamesKeep63CharactersAndTheReadGoesOnAtTheRightPlace) {
    SezCavElement tendons{};
    // 64 characters fill the name field to its end and leave no room for a terminating zero.
    const std::u16string full(64, u'N');
    SetName(tendons.name, full);
    SetName(tendons.description, u"ok");
    tendons.tendonCount = 1;
    tendons.tendons[0][2] = 1.4e-4;
    const std::vector<uint8_t> packed = Pack(&tendons, kElementTendons);
    int32_t length = 0;
    std::memcpy(&length, packed.data(), 4);
    EXPECT_EQ(length, 128); // the whole name is packed
    int32_t consumed = 0;
    std::vector<uint8_t> back = Expand(packed, kElementTendons, consumed);
    ASSERT_FALSE(back.empty());
    const auto* element = reinterpret_cast<const SezCavElement*>(back.data());
    // Expanding puts a terminator in the last unit, so one character of the 64 is lost here and
    // not when packing.
    EXPECT_EQ(std::u16string(element->name), std::u16string(63, u'N'));
    EXPECT_EQ(std::u16string(element->description), u"ok");
    EXPECT_EQ(double{element->tendons[0][2]}, 1.4e-4); // a copy: the packed field is misaligned

    // A name longer than the field (another program's file) is cut; what follows is still found.
    std::vector<uint8_t> longer;
    // The length prefix counts bytes, not characters: 100 characters of two bytes each.
    const int32_t bytes = 200;
    longer.insert(longer.end(), reinterpret_cast<const uint8_t*>(&bytes),
                  reinterpret_cast<const uint8_t*>(&bytes) + 4);
    for (int i = 0; i < 100; ++i)
        longer.insert(longer.end(), {'L', 0});
    // Skips the old prefix and its 128 bytes of name, and appends the description, counts and
    // tendon data unchanged.
    longer.insert(longer.end(), packed.begin() + 4 + 128, packed.end());
    back = Expand(longer, kElementTendons, consumed);
    ASSERT_FALSE(back.empty());
    element = reinterpret_cast<const SezCavElement*>(back.data());
    EXPECT_EQ(std::u16string(element->name), std::u16string(63, u'L'));
    EXPECT_EQ(std::u16string(element->description), u"ok");
    // The read must advance by the stored 200 bytes and not by what fitted the field, or the
    // description would be read from the middle of the name.
    EXPECT_EQ(consumed, static_cast<int32_t>(longer.size()));
}

TEST(PackedElements, DamagedPackedDataIsRefusedAndLeavesTheElementEmpty) {
    // The 12 bytes of counts of an empty element follow two empty texts at byte 8.
    struct Case {
        int32_t kind;
        int32_t points;
        int32_t parameters;
        bool accepted;
    };
    // Each kind is tried at both its limits and one past each of them: 162 points and 20
    // parameters for an outline, 1000 and 100 for bars, 120 and 16 for tendons. Negative counts
    // are refused as well.
    const Case cases[] = {
        {kElementOutline, 162, 20, true}, {kElementOutline, 163, 0, false}, {kElementOutline, 0, 21, false},
        {kElementBars, 1000, 100, true},  {kElementBars, 1001, 0, false},   {kElementBars, 0, 101, false},
        {kElementTendons, 120, 16, true}, {kElementTendons, 121, 0, false}, {kElementTendons, 0, 17, false},
        {kElementOutline, -1, 0, false},  {kElementBars, 0, -1, false},
    };
    for (const Case& c : cases) {
        // The 40000 spare bytes hold the data of the largest accepted counts, so a refusal comes
        // from the count and not from a shortage of bytes.
        std::vector<uint8_t> packed(8 + 12 + 40000, 0);
        std::memcpy(packed.data() + 12, &c.points, 4);
        std::memcpy(packed.data() + 16, &c.parameters, 4);
        // Starts at -1 to show that a refusal really sets it to 0.
        int32_t consumed = -1;
        const bool accepted = !Expand(packed, c.kind, consumed).empty();
        EXPECT_EQ(accepted, c.accepted) << c.kind << " " << c.points << " " << c.parameters;
        if (!accepted) {
            EXPECT_EQ(consumed, 0);
        }
    }
    // Lengths past the data given.
    SezGeoElement outline{};
    SetName(outline.name, u"Pilastro");
    outline.vertexCount = 3;
    const std::vector<uint8_t> packed = Pack(&outline, kElementOutline);
    // Every proper prefix must be refused, wherever the cut falls. The loop starts at 1 because an
    // empty vector may give a null pointer, which EspandiElem takes as no data and accepts.
    for (size_t cut = 1; cut < packed.size(); ++cut) {
        int32_t consumed = -1;
        EXPECT_TRUE(Expand(std::vector<uint8_t>(packed.begin(), packed.begin() + static_cast<long>(cut)),
                           kElementOutline, consumed)
                        .empty())
            << cut;
    }
    std::vector<uint8_t> negative = packed;
    const int32_t minus = -2;
    // Overwrites the byte length of the name, the first field of the packed data.
    std::memcpy(negative.data(), &minus, 4);
    int32_t consumed = 0;
    EXPECT_TRUE(Expand(negative, kElementOutline, consumed).empty());
}

TEST(PackedElements, NoDataGivesAnEmptyElementAndUnknownKindsAreFatal) {
    void* element = nullptr;
    int32_t consumed = -1;
    // Null data is a success, not a refusal: the caller gets an allocated element to release and
    // nothing is consumed.
    EXPECT_TRUE(EspandiElem(element, nullptr, consumed, kElementBars));
    EXPECT_EQ(consumed, 0);
    ASSERT_NE(element, nullptr);
    Deallocate(element);

    // While the recorder lives, a fatal error is noted by routine name and the test runs on, so
    // the three calls below can be checked together.
    testsupport::FatalErrorRecorder recorder;
    EspandiElem(element, nullptr, consumed, 200104);
    SezGeoElement outline{};
    void* packed = nullptr;
    int32_t length = 0;
    ComprimiElem(&outline, packed, length, 200200);
    outline.vertexCount = 163; // more than the element holds: never packed
    ComprimiElem(&outline, packed, length, kElementOutline);
    EXPECT_EQ(recorder.names(), (std::vector<std::string>{"EspandiElem", "ComprimiElem", "ComprimiElem"}));
    // Neither refused call may leave a buffer behind.
    EXPECT_EQ(packed, nullptr);
}

} // namespace

} // namespace packed_elements_test
