/*
 * Runs the section, bar and tendon component dialogs from command to stored packet, with scripted
 * answers in place of the user. A dialog starts on a header page, key 0, where a type is chosen;
 * Next opens the page whose key is that type, and Finish stores the record, while Cancel leaves it
 * alone. The tests put a component's packet in the store, queue one answer per page, call the
 * input routine and then read the packet again. A component therefore has to be present before its
 * command is run, and the answers must be queued in page order.
 */
#include "analysis/engine/masks/component_masks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "analysis/engine/masks/input_masks.h"
#include "analysis/engine/masks/tests/mask_dialog_script.h"
#include "analysis/engine/store/box_packet_store.h"
#include "analysis/engine/store/component_records.h"
#include "analysis/engine/store/packed_elements.h"
#include "analysis/engine/store/section_database.h"
#include "analysis/engine/store/tests/engine_fixture.h"
#include "testsupport/fatal_recorder.h"

namespace component_masks_test {

namespace {

using pxrtest::Get;
using pxrtest::MaskDialogScript;
using pxrtest::Set;

class ComponentMasks : public pxrtest::EngineTest {
  protected:
    void SetUp() override {
        pxrtest::EngineTest::SetUp();
        InstallComponentAndMaterialMasks();
    }
    // Returns a copy, so it stays valid when the packet is replaced later. The copy is limited to
    // the smaller of packet and record; a missing packet or a short one leaves the remaining bytes
    // zero, which a test would see as counts of 0.
    template <typename Record> static std::unique_ptr<Record> Stored(int32_t code) {
        auto record = std::make_unique<Record>();
        int32_t size = 0, a = 0, b = 0;
        const uint8_t* data = GetBoxPacket(size, a, code, b);
        if (data)
            std::memcpy(record.get(), data, std::min<size_t>(static_cast<size_t>(size), sizeof(Record)));
        return record;
    }
    // Stores the whole record with attribute A at 0 and attribute B at 1, the form in which these
    // tests give the dialog a component to edit.
    template <typename Record> static void Present(int32_t code, const Record& record) {
        PutBoxPacket(&record, sizeof(Record), 0, code, 1);
    }
    // The header page chooses the type of choice column (4-13) and goes on.
    void ChooseType(int32_t column) {
        // The choice columns exclude one another, so the others are cleared as the chosen one is
        // set. If the check refuses the header, -1 is returned in place of a button, and the test
        // cannot go on as if Next had worked.
        script.Then([column](MaskDescriptor& d) {
            EXPECT_EQ(d.key, 0);
            for (int32_t c = 4; c <= d.columns; ++c)
                Set<int32_t>(d, 1, c, c == column ? 1 : 0);
            return pxrtest::Confirm(d, kMaskButtonNext) == 0 ? int32_t{kMaskButtonNext} : int32_t{-1};
        });
    }
    MaskDialogScript script;
};

// Choice columns start at 4 with type 1001, so column 7 leads to 1004. Its page is a single row of
// six doubles, 48 bytes, and the eight vertices are worked out from them when the page is
// finished.
TEST_F(ComponentMasks, ATShapeIsStoredWithItsParametersAndVertices) {
    Present(1001, SezGeoRecord{});
    ChooseType(7); // "Sezione a T"
    script.Then([](MaskDescriptor& d) {
        EXPECT_EQ(d.key, 1004);
        EXPECT_EQ(d.columns, 6);
        EXPECT_EQ(d.rowSize, 48);
        const double values[6] = {0, 0, 0.4, 0.6, 0.2, 0.1};
        for (int c = 1; c <= 6; ++c)
            Set<double>(d, 1, c, values[c - 1]);
        return pxrtest::Confirm(d, kMaskButtonFinish) == 0 ? int32_t{kMaskButtonFinish} : int32_t{-1};
    });
    int32_t result = 0;
    InputSezGeo(10001, result);
    EXPECT_EQ(result, 1);
    ASSERT_EQ(script.shown.size(), 2u);
    EXPECT_EQ(script.shown[0].flags, 10);
    EXPECT_EQ(script.shown[1].flags, 22);
    // Parameters are shown as a form; the vertex page of a generic polygon is a grid instead.
    EXPECT_FALSE(script.shown[1].grid);
    const auto stored = Stored<SezGeoRecord>(1001);
    EXPECT_EQ(stored->element.shapeType, 1004);
    EXPECT_EQ(stored->element.dimensionCount, 6);
    EXPECT_EQ(stored->element.vertexCount, 8);
    const double b = stored->element.dimensions[2], hal = stored->element.dimensions[5];
    EXPECT_EQ(b, 0.4);
    EXPECT_EQ(hal, 0.1);
}

// A project saved when the rolled I's outline had 44 vertices: confirming its base section draws
// the outline of 20, and the boundary the user gave the former edges goes with it, each edge
// keeping the kind of the first former edge it stands for.
TEST_F(ComponentMasks, ARolledBaseSectionOfTheFormerOutlineKeepsItsBoundary) {
    SezGeoRecord section{};
    section.materialKind = 2;
    section.element.shapeType = 1013;
    section.element.dimensionCount = 7;
    const double heb200[7] = {0, 0, 0.2, 0.009, 0.2, 0.015, 0.018};
    std::memcpy(section.element.dimensions, heb200, sizeof heb200);
    section.element.vertexCount = 44;
    Present(1001, section);
    // The codes repeat 101 to 104 along the former edges, so neighbouring edges differ and a
    // mapping that is off by one gives a wrong kind.
    std::vector<int32_t> former(44);
    for (size_t i = 0; i < former.size(); ++i)
        former[i] = 101 + static_cast<int32_t>(i % 4);
    PutBoxPacket(former.data(), 4 * 44, 44, 4001, 0);
    // Neither page is edited: going through them is enough to have the outline drawn again from
    // the stored dimensions.
    script.Press(kMaskButtonNext);
    script.Press(kMaskButtonFinish);
    int32_t result = 0;
    InputSezGeo(10001, result);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(Stored<SezGeoRecord>(1001)->element.vertexCount, 20);
    int32_t size = 0, edges = 0, b = 0;
    const auto* kinds = reinterpret_cast<const int32_t*>(GetBoxPacket(size, edges, 4001, b));
    ASSERT_EQ(edges, 20);
    // For each new edge, the index from 0 of the former edge whose kind it takes. New edge 3 takes
    // index 8, code 101, and new edge 4 takes index 9, code 102. Where the indices jump by 4, as
    // from 0 to 4, several former edges have become one and the first of them decides.
    const int formerVertex[20] = {0, 4, 8, 9, 10, 11, 12, 13, 17, 21, 22, 26, 30, 31, 32, 33, 34, 35, 39, 43};
    for (int j = 0; j < 20; ++j)
        EXPECT_EQ(kinds[j], former[static_cast<size_t>(formerVertex[j])]) << "edge " << j + 1;
}

// The cancel comes after a header that was accepted and a vertex that was changed, so neither step
// may have reached the packet yet. Row 2, column 1 of the grid is vertices[1][0] in the record.
TEST_F(ComponentMasks, CancelOnTheSecondPageLeavesTheRecordAsItWas) {
    SezGeoRecord section{};
    section.element.shapeType = 1001;
    section.element.vertexCount = 3;
    section.element.vertices[1][0] = 1.0;
    Present(1002, section);
    script.Press(kMaskButtonNext);
    script.Then([](MaskDescriptor& d) {
        EXPECT_TRUE(d.options & kMaskEngineColours) << "vertices are a grid";
        EXPECT_EQ(d.rows, 3);
        EXPECT_EQ(Get<double>(d, 2, 1), 1.0);
        Set<double>(d, 2, 1, 5.0);
        return int32_t{kMaskButtonCancel};
    });
    int32_t result = 1;
    InputSezGeo(10002, result);
    EXPECT_EQ(result, 0);
    const double x = Stored<SezGeoRecord>(1002)->element.vertices[1][0];
    EXPECT_EQ(x, 1.0);
}

// Next on a header without a choice must not open a page: the message is shown and the same header
// comes back, which is why two answers are queued and two masks are expected for each component.
TEST_F(ComponentMasks, ATypeWithoutASecondPageSaysSoAndStaysOnTheHeader) {
    struct Case {
        int32_t command;
        int32_t code;
        const char* message;
    };
    const Case cases[] = {
        {10001, 1001, "Tipo sezione geometrica non selezionato o errato"},
        {10012, 2002, "Tipo armature sezione non selezionato o errato"},
        {10033, 3001, "Tipo cavi sezione non selezionato o errato"},
    };
    for (const Case& c : cases) {
        if (c.code == 1001)
            Present(c.code, SezGeoRecord{});
        else if (c.code == 3001)
            Present(c.code, SezCavRecord{});
        else
            Present(c.code, *std::make_unique<SezArmRecord>());
        // The recorded boxes and masks add up over the loop, while the counts below are meant for
        // one component.
        boxes.clear();
        script.shown.clear();
        script.Press(kMaskButtonNext); // no type chosen
        script.Press(kMaskButtonCancel);
        int32_t result = 1;
        if (c.code == 1001)
            InputSezGeo(c.command, result);
        else if (c.code == 3001)
            InputSezCav(c.command, result);
        else
            InputSezArm(c.command, result);
        EXPECT_EQ(result, 0);
        ASSERT_EQ(boxes.size(), 1u) << c.command;
        EXPECT_EQ(boxes[0].text, c.message);
        ASSERT_EQ(script.shown.size(), 2u);
        EXPECT_EQ(script.shown[1].key, 0) << "the header again";
    }
}

TEST_F(ComponentMasks, BarFieldsAreExpandedUpToTheLimitOfOneHundredBars) {
    Present(2001, *std::make_unique<SezArmRecord>());
    ChooseType(5); // fields
    script.Then([](MaskDescriptor& d) {
        EXPECT_EQ(d.key, 2002);
        EXPECT_EQ(d.rowSize, 48);
        // As the grid's "+" does, the page gets a new buffer with room for its three rows.
        FreeMaskValues(d);
        // The row count has to follow the new buffer, because the dialog reads as many rows from
        // the page as the descriptor says.
        d.rows = 3;
        AllocateMaskValues(d, 3 * 48);
        const int32_t counts[3] = {60, 50, 30};
        for (int r = 1; r <= 3; ++r) {
            Set<int32_t>(d, r, 1, 1);
            Set<int32_t>(d, r, 2, counts[r - 1]);
            Set<int32_t>(d, r, 3, 16);
            Set<double>(d, r, 6, 1.0);
        }
        // Finish is returned without running Confirm, since the bar check reports fields that go
        // past the limit. What is tested here is the record that results: 60 bars, then 50 refused
        // because 110 is over 100, then 30 more, making 90.
        return int32_t{kMaskButtonFinish};
    });
    int32_t result = 0;
    InputSezArm(10011, result);
    EXPECT_EQ(result, 1);
    const auto stored = Stored<SezArmRecord>(2001);
    EXPECT_EQ(stored->element.arrangementType, 2002);
    EXPECT_EQ(stored->element.layoutCount, 3);
    EXPECT_EQ(stored->element.barCount, 90) << "the field of 50 is left out";
}

// Two different refusals. Command 10012 is valid but its packet was never stored, so the result is
// 0 and no mask opens. The other commands do not belong to the routine they are passed to; the
// recorder catches the fatal error, which lets the test carry on and compare the routine name
// reported.
TEST_F(ComponentMasks, AnAbsentComponentOpensNothingAndOtherCommandsAreFatal) {
    int32_t result = 1;
    InputSezArm(10012, result);
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(script.shown.empty());
    testsupport::FatalErrorRecorder fatal;
    InputSezGeo(10011, result);
    EXPECT_EQ(fatal.last(), "InputSezGeo");
    InputSezArm(10013, result);
    EXPECT_EQ(fatal.last(), "InputSezArm");
    InputSezCav(10032, result);
    EXPECT_EQ(fatal.last(), "InputSezCav");
}

} // namespace

// "AUTO LOAD DATI" on the header: the element chosen from a section library replaces the outline
// being edited, and the box is not shown ticked again.
TEST_F(ComponentMasks, ATickedDataBaseBoxLoadsTheChosenLibraryElement) {
    // The name is copied without a terminator, 8 characters of 2 bytes; the zeros of the
    // initialised element end it.
    SezGeoElement stored{};
    std::memcpy(stored.name, u"Libreria", 16);
    stored.shapeType = 1001;
    stored.vertexCount = 3;
    const double vertices[3][2] = {{0, 0}, {1, 0}, {0, 1}};
    std::memcpy(stored.vertices, vertices, sizeof vertices);
    // Builds a library file with one section. The element is packed before it goes into the store,
    // and the packed block is released by the caller. The header must be given the codes of the
    // section kind before writing, and the store is freed only once the file is written.
    DBStore store{};
    DBStoreInit(store);
    void* packed = nullptr;
    int32_t length = 0;
    ComprimiElem(&stored, packed, length, kDataBaseSections);
    DBStorePut(store, packed, length, 0, 1);
    Deallocate(packed);
    FileHeader24 header{};
    GetCodesDBE(header, kDataBaseSections);
    const std::string library = Path("Sezioni.SEZ");
    ASSERT_TRUE(DBStoreWrite(header, store, library.c_str()));
    DBStoreFree(store);
    // The hooks answer the two questions of a load, which file and which entry, with the library
    // just written and its first element. Each setter returns the hook that was in place, which is
    // put back at the end.
    const auto dialog = pxr::shell::SetFileDialogHook([&](const pxr::shell::FileDialogRequest&, std::string& p) {
        p = library;
        return true;
    });
    const auto list = pxr::shell::SetSelectListHook([](const pxr::shell::SelectListRequest&) { return 0; });
    const SezGeoRecord empty{};
    PutBoxPacket(&empty, sizeof empty, 0, 1001, 1);
    {
        // Four pages follow: the header with the box ticked, the loaded outline, the header again
        // after Back, and the outline once more to finish.
        script.Then([](MaskDescriptor& d) {
            Set<int32_t>(d, 1, 1, 1); // "AUTO LOAD DATI"
            Set<int32_t>(d, 1, 4, 1); // a generic polygon, replaced by what is loaded
            return pxrtest::Confirm(d, kMaskButtonNext) == 0 ? int32_t{kMaskButtonNext} : int32_t{-1};
        });
        script.Then([](MaskDescriptor& d) {
            EXPECT_EQ(d.key, 1001);
            // The record put in the store had no vertices, so three rows can only come from the
            // library.
            EXPECT_EQ(d.rows, 3);
            return pxrtest::Confirm(d, kMaskButtonBack) == 0 ? int32_t{kMaskButtonBack} : int32_t{-1};
        });
        script.Then([](MaskDescriptor& d) {
            // A box still ticked would make this second Next load from the library again instead
            // of keeping the outline at hand.
            EXPECT_EQ(pxrtest::Get<int32_t>(d, 1, 1), 0);
            return pxrtest::Confirm(d, kMaskButtonNext) == 0 ? int32_t{kMaskButtonNext} : int32_t{-1};
        });
        script.Then([](MaskDescriptor& d) {
            return pxrtest::Confirm(d, kMaskButtonFinish) == 0 ? int32_t{kMaskButtonFinish} : int32_t{-1};
        });
        int32_t result = 0;
        InputSezGeo(10001, result);
        EXPECT_EQ(result, 1);
    }
    int32_t size = 0, a = 0, b = 0;
    // The name and the outline must both have reached the packet, which shows that the element was
    // replaced as a whole and not just its vertices.
    const auto* record = reinterpret_cast<const SezGeoRecord*>(GetBoxPacket(size, a, 1001, b));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(std::u16string(record->element.name), u"Libreria");
    EXPECT_EQ(record->element.vertexCount, 3);
    pxr::shell::SetFileDialogHook(dialog);
    pxr::shell::SetSelectListHook(list);
}

} // namespace component_masks_test
