/*
 * Runs the section library mask from start to finish: a section goes into the project store,
 * GestioneDBE opens the mask, scripted answers play the user, and the library file is read back to
 * see what was written. Hooks stand in for the file dialog and the selection list, giving the
 * fixture's path and chosen item. Answers are used in the order they were queued, so they must be
 * queued before GestioneDBE is called. Tests that count messages after an earlier run clear the
 * boxes first.
 */
#include "analysis/engine/masks/database_mask.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "analysis/engine/masks/tests/mask_dialog_script.h"
#include "analysis/engine/store/box_packet_store.h"
#include "analysis/engine/store/component_records.h"
#include "analysis/engine/store/section_database.h"
#include "analysis/engine/store/tests/engine_fixture.h"
#include "testsupport/fatal_recorder.h"

namespace database_mask_test {

namespace {

using pxrtest::MaskDialogScript;

class DataBaseMask : public pxrtest::EngineTest {
  protected:
    void SetUp() override {
        pxrtest::EngineTest::SetUp();
        InstallDataBaseMaskRoutines();
        library = Path("Sezioni.SEZ");
        // Accepts the fixture's path whether or not the file exists, so the first run of a test
        // starts a new library there.
        previousDialog_ =
            pxr::shell::SetFileDialogHook([this](const pxr::shell::FileDialogRequest&, std::string& p) {
                p = library;
                return true;
            });
        // Keeps the names offered, for later comparison, and answers with chosenItem, where -1
        // means that nothing was picked.
        previousList_ = pxr::shell::SetSelectListHook([this](const pxr::shell::SelectListRequest& r) {
            listed = r.items;
            return chosenItem;
        });
    }
    void TearDown() override {
        // Both hooks capture this and must be gone before the fixture is.
        pxr::shell::SetFileDialogHook(previousDialog_);
        pxr::shell::SetSelectListHook(previousList_);
        pxrtest::EngineTest::TearDown();
    }

    void SetSection(const std::u16string& description, int32_t vertices) {
        SezGeoRecord record{};
        record.materialKind = 1;
        record.element.shapeType = 1001;
        record.element.vertexCount = vertices;
        // Copies the characters without a terminator; the zeroed record supplies it as long as the
        // text is shorter than the field.
        std::memcpy(record.element.description, description.data(), description.size() * 2);
        PutBoxPacket(&record, sizeof record, 0, 1001, 1);
    }

    // The user types name, ticks the radio of operation (1-3; 0 none) and presses OK.
    void Answer(MaskDialogScript& script, const std::u16string& name, int32_t operation) {
        // The step runs later, when the mask opens, so name and operation are captured by value.
        script.Then([name, operation](MaskDescriptor& d) {
            // Clears 128 bytes, or 64 characters, so that a shorter name leaves no tail of the one
            // already in the cell.
            std::memset(MaskCellAddress(d, 1, 1), 0, 128);
            std::memcpy(MaskCellAddress(d, 1, 1), name.data(), name.size() * 2);
            // The radios sit in columns 2 to 4: add is 1 and goes to column 2, replace is 2 and
            // goes to 3, delete is 3 and goes to 4.
            if (operation > 0) pxrtest::Set<int32_t>(d, 1, 1 + operation, 1);
            // Confirm runs the mask's own checks, and a nonzero answer means refused; the step
            // then leaves through Cancel.
            return pxrtest::Confirm(d, kMaskButtonOk) == 0 ? kMaskButtonOk : kMaskButtonCancel;
        });
    }

    // The elements of the library: name and description, in index order.
    std::vector<std::pair<std::u16string, std::u16string>> Elements() {
        DBStore store{};
        DBStoreInit(store);
        EngineFile file = 0;
        OpenFile(file, library.c_str(), kOpenExisting, kAccessRead);
        EXPECT_TRUE(DBStoreRead(store, file, library.c_str()));
        CloseFile(file, library.c_str(), 0);
        std::vector<std::pair<std::u16string, std::u16string>> out;
        for (int32_t i = 0; i < store.count; ++i) {
            // Index offsets count from 1, hence the -1.
            uint8_t* at = store.data + store.index[i].offset - 1;
            int32_t length = 0;
            std::memcpy(&length, at, 4);
            // Name and description each follow a length in bytes. For "Trave" the length is 10:
            // the name starts at byte 4, the description's length is at 14 and its text at 18.
            out.emplace_back(std::u16string(reinterpret_cast<char16_t*>(at + 4), length / 2), u"");
            int32_t descriptionLength = 0;
            std::memcpy(&descriptionLength, at + 4 + length, 4);
            out.back().second =
                std::u16string(reinterpret_cast<char16_t*>(at + 8 + length), descriptionLength / 2);
        }
        DBStoreFree(store);
        return out;
    }

    std::string library;
    int32_t chosenItem = -1;
    std::vector<std::string> listed;

  private:
    pxr::shell::FileDialogHook previousDialog_;
    pxr::shell::SelectListHook previousList_;
};

TEST_F(DataBaseMask, AddReplaceAndDeleteWorkByNameWhateverTheCase) {
    SetSection(u"prima", 4);
    {
        MaskDialogScript script;
        // The spaces around the name are dropped: the library holds "Trave".
        Answer(script, u"  Trave  ", 1);
        GestioneDBE(10091); // a new library is made for the name chosen
    }
    using Elements_t = std::vector<std::pair<std::u16string, std::u16string>>;
    EXPECT_EQ(Elements(), (Elements_t{{u"Trave", u"prima"}}));

    SetSection(u"seconda", 5);
    {
        MaskDialogScript script;
        Answer(script, u"TRAVE", 1); // refused: the name exists
        Answer(script, u"TRAVE", 2); // replaced under the existing entry
        boxes.clear();
        GestioneDBE(10091);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].text.find("Nome esistente"), std::string::npos) << boxes[0].text;
    }
    // The name is found whatever its case, but the entry takes the spelling typed last.
    EXPECT_EQ(Elements(), (Elements_t{{u"TRAVE", u"seconda"}}));
    // The list was filled before the replacement, so it still has the old spelling.
    EXPECT_EQ(listed, (std::vector<std::string>{"Trave"}));

    {
        MaskDialogScript script;
        Answer(script, u"Pilastro", 3); // refused: no such element
        Answer(script, u"trave", 3);
        boxes.clear();
        GestioneDBE(10091);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].text.find("Nome non trovato"), std::string::npos) << boxes[0].text;
    }
    EXPECT_TRUE(Elements().empty());
    // 32 bytes is the size of a library without elements, so the deleted data is gone from the
    // file too.
    EXPECT_EQ(std::filesystem::file_size(library), 32u);
}

TEST_F(DataBaseMask, AnEmptyNameIsRefusedAndCancelWritesNothing) {
    SetSection(u"prima", 4);
    {
        MaskDialogScript script;
        Answer(script, u"Trave", 1);
        GestioneDBE(10091);
    }
    const std::string before = pxrtest::ReadBytes(library);
    MaskDialogScript script;
    script.Then([](MaskDescriptor& d) {
        std::memset(MaskCellAddress(d, 1, 1), 0, 128);
        // Three spaces, 6 bytes: nothing is left of the name once they are trimmed.
        std::memcpy(MaskCellAddress(d, 1, 1), u"   ", 6);
        pxrtest::Set<int32_t>(d, 1, 4, 1);
        EXPECT_NE(pxrtest::Confirm(d, kMaskButtonOk), 0);
        return kMaskButtonCancel;
    });
    // Picks the first entry of the list, where the other tests pick none.
    chosenItem = 0;
    GestioneDBE(10091);
    EXPECT_EQ(pxrtest::ReadBytes(library), before);
    // The mask started with the name chosen in the list.
    ASSERT_EQ(script.shown.size(), 1u);
}

TEST_F(DataBaseMask, AddingWithoutASourceSectionWarnsAndWritesNothing) {
    MaskDialogScript script;
    Answer(script, u"Trave", 1);
    GestioneDBE(10091);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("Sezione geometrica assente"), std::string::npos) << boxes[0].text;
    // The file is created even though the addition fails for want of packet 1001.
    EXPECT_EQ(std::filesystem::file_size(library), 32u); // the new library stays empty
}

} // namespace

TEST_F(DataBaseMask, OkWithoutAnOperationRewritesTheLibraryCompacted) {
    SetSection(u"prima", 4);
    {
        MaskDialogScript script;
        Answer(script, u"Trave", 1);
        GestioneDBE(10091);
    }
    // Dead bytes in the data area, as a library written elsewhere may hold them.
    std::string bytes = pxrtest::ReadBytes(library);
    // The last four bytes of the 32-byte header hold the size of the data area. It must grow by
    // the same 100 bytes that are appended, so that they count as part of that area.
    int32_t dataBytes = 0;
    std::memcpy(&dataBytes, bytes.data() + 28, 4);
    dataBytes += 100;
    std::memcpy(bytes.data() + 28, &dataBytes, 4);
    // Only the copy in memory has been changed so far, so this still reads the compact file. It
    // must come before WriteBytes.
    const std::string compact = pxrtest::ReadBytes(library);
    pxrtest::WriteBytes(library, bytes + std::string(100, 'x'));
    MaskDialogScript script;
    // No radio is ticked, yet OK rewrites the file and drops the 100 dead bytes.
    Answer(script, u"Trave", 0);
    GestioneDBE(10091);
    EXPECT_EQ(pxrtest::ReadBytes(library), compact);
}

} // namespace database_mask_test
