/*
 * Tests the library files that hold packed section elements, from the store in memory to the
 * choice of an element by the user. Fill packs outlines and puts them into the store, WriteBase
 * saves it with a header for the wanted kind, and ReadBase loads it again. The file and list
 * dialogs are replaced by hooks that answer with chosenPath and chosenItem, so a test sets these
 * before the call. The store is shared by the helpers of one test and is freed in TearDown.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "analysis/engine/store/component_records.h"
#include "analysis/engine/store/file_header.h"
#include "analysis/engine/store/packed_elements.h"
#include "analysis/engine/store/section_database.h"
#include "engine_fixture.h"
#include "testsupport/fatal_recorder.h"

namespace section_database_test {

namespace {

// The packed section outline named name, with count vertices.
std::vector<uint8_t> PackedOutline(const std::u16string& name, int32_t count = 4) {
    // Zeroed first: the name is copied without a terminator and relies on the zeros after it.
    SezGeoElement element{};
    std::memcpy(element.name, name.data(), name.size() * 2);
    element.shapeType = 1001;
    element.vertexCount = count;
    // Each vertex gets its index as x. A larger count makes a longer packed element, 16 bytes more
    // per vertex.
    for (int32_t i = 0; i < count; ++i)
        element.vertices[i][0] = i;
    void* packed = nullptr;
    int32_t length = 0;
    ComprimiElem(&element, packed, length, kElementOutline);
    std::vector<uint8_t> bytes(static_cast<uint8_t*>(packed), static_cast<uint8_t*>(packed) + length);
    Deallocate(packed);
    return bytes;
}

struct Element {
    std::u16string name;
    int32_t key;
};

// Every test starts with an empty store and both dialogs answered by the members below. The hooks
// capture this, so they must be taken out before the fixture goes.
class SectionDataBase : public pxrtest::EngineTest {
  protected:
    void SetUp() override {
        pxrtest::EngineTest::SetUp();
        DBStoreInit(store);
        previousDialog_ =
            pxr::shell::SetFileDialogHook([this](const pxr::shell::FileDialogRequest& r, std::string& p) {
                dialogs.push_back(r);
                p = chosenPath;
                // An empty chosenPath plays the user who cancels the dialog.
                return !chosenPath.empty();
            });
        previousList_ = pxr::shell::SetSelectListHook([this](const pxr::shell::SelectListRequest& r) {
            lists.push_back(r);
            return chosenItem;
        });
    }
    void TearDown() override {
        DBStoreFree(store);
        // Puts back the hooks that SetUp found, so no later test calls into a fixture that no
        // longer exists.
        pxr::shell::SetFileDialogHook(previousDialog_);
        pxr::shell::SetSelectListHook(previousList_);
        pxrtest::EngineTest::TearDown();
    }

    void Fill(const std::vector<Element>& elements) {
        for (const Element& e : elements) {
            const std::vector<uint8_t> packed = PackedOutline(e.name);
            // packed ends with each round while the tests go on reading the store, so the store
            // must hold its own copy.
            DBStorePut(store, packed.data(), static_cast<int32_t>(packed.size()), 0, e.key);
        }
    }

    // Writes the store as a data base of kind at name and returns its path.
    std::string WriteBase(const std::string& name, int32_t kind = kDataBaseSections) {
        FileHeader24 header{};
        GetCodesDBE(header, kind);
        const std::string path = Path(name);
        EXPECT_TRUE(DBStoreWrite(header, store, path.c_str()));
        return path;
    }

    bool ReadBase(const std::string& path) {
        EngineFile file = 0;
        OpenFile(file, path.c_str(), kOpenExisting, kAccessRead);
        // The result is held until the file is closed, so a refused image does not leave it open.
        const bool read = DBStoreRead(store, file, path.c_str());
        CloseFile(file, path.c_str(), 0);
        return read;
    }

    std::vector<std::string> SortedNames() {
        // One block of count names, each in a slot of kDataBaseNameUnits units and ended by a
        // zero; DBSortNames reorders the slots in place.
        std::vector<char16_t> names = DBElemNames(store);
        DBSortNames(names.data(), store.count);
        std::vector<std::string> out;
        for (int32_t i = 0; i < store.count; ++i) {
            std::string ascii;
            for (const char16_t* c = names.data() + i * kDataBaseNameUnits; *c; ++c)
                ascii += static_cast<char>(*c);
            out.push_back(ascii);
        }
        return out;
    }

    DBStore store{};
    std::string chosenPath;
    // Position in the sorted list shown to the user, counted from 0; -1 means nothing was chosen.
    int32_t chosenItem = -1;
    std::vector<pxr::shell::FileDialogRequest> dialogs;
    std::vector<pxr::shell::SelectListRequest> lists;

  private:
    pxr::shell::FileDialogHook previousDialog_;
    pxr::shell::SelectListHook previousList_;
};

TEST_F(SectionDataBase, ANewKeyIsTheSmallestUnused) {
    // Keys 1, 2 and 4 are taken, so the gap at 3 is used before 5.
    Fill({{u"a", 1}, {u"b", 2}, {u"c", 4}});
    int32_t key = 0;
    DBStoreNewKey(store, key);
    EXPECT_EQ(key, 3);
    // Each call takes out the first entry, so index[0] is a different element every round and the
    // loop ends with an empty store, where the new key is 1.
    while (store.count > 0)
        DBStoreEdit(store, 1, store.index[0], nullptr, 5);
    DBStoreNewKey(store, key);
    EXPECT_EQ(key, 1);
}

TEST_F(SectionDataBase, NamesListInAlphabeticalOrderWhateverTheirCase) {
    Fill({{u"gamma", 1}, {u"Beta", 2}, {u"alfa", 3}});
    EXPECT_EQ(SortedNames(), (std::vector<std::string>{"alfa", "Beta", "gamma"}));
    int32_t equal = 0;
    DBNameEqual(u"BETA", u"beta", kDataBaseNameUnits, equal);
    EXPECT_EQ(equal, 1);
    // A name that is merely the start of another is not equal to it.
    DBNameEqual(u"Beta", u"Betas", kDataBaseNameUnits, equal);
    EXPECT_EQ(equal, 0);
    EXPECT_EQ(DBFindName(store, u"BETA"), 2);
    // 0 stands for not found, so a caller must test for it before using the result.
    EXPECT_EQ(DBFindName(store, u"delta"), 0);
}

TEST_F(SectionDataBase, AReplacedElementKeepsItsKeyAndPlaceAndTheWrittenImageHasNoGap) {
    Fill({{u"uno", 1}, {u"due", 2}, {u"tre", 3}});
    // With 10 vertices the element packs to 186 bytes instead of 90, so it cannot simply overwrite
    // the old bytes. The name in capitals still has to match "due" below.
    const std::vector<uint8_t> larger = PackedOutline(u"DUE", 10);
    DBStorePut(store, larger.data(), static_cast<int32_t>(larger.size()), 0, 2);
    ASSERT_EQ(store.count, 3);
    EXPECT_EQ(store.index[1].key, 2);
    EXPECT_EQ(DBFindName(store, u"due"), 2);

    const std::string path = WriteBase("Sezioni.SEZ");
    int32_t sizes = 0;
    for (int32_t i = 0; i < store.count; ++i)
        sizes += store.index[i].size;
    const std::string bytes = pxrtest::ReadBytes(path);
    // A 24-byte header, two 4-byte sizes, 16 bytes per index entry and the elements themselves.
    // Bytes left from the replaced element would make the file longer.
    EXPECT_EQ(bytes.size(), 24u + 8 + 16 * 3 + static_cast<size_t>(sizes));
    // Emptied before reading, so that the names below can only come from the file.
    DBStoreFree(store);
    DBStoreInit(store);
    ASSERT_TRUE(ReadBase(path));
    EXPECT_EQ(SortedNames(), (std::vector<std::string>{"DUE", "tre", "uno"}));
}

TEST_F(SectionDataBase, DamagedImagesAreRefusedByName) {
    Fill({{u"uno", 1}, {u"due", 2}});
    const std::string good = pxrtest::ReadBytes(WriteBase("Sezioni.SEZ"));
    // Takes the bytes by value, so each case changes a copy and good stays intact for the next.
    const auto setInt = [](std::string bytes, size_t at, int32_t value) {
        std::memcpy(bytes.data() + at, &value, 4);
        return bytes;
    };
    constexpr size_t kIndex = 24 + 8; // the first index entry
    // The size of the index is at byte 24 and that of the data at 28. Each 16-byte entry starts
    // with offset, size and key, so the second key is at kIndex + 16 + 8 and setting it to 1
    // repeats the first. With two entries the data begins at 24 + 8 + 32 = 64, where the first
    // element's name length is set to 3000. An index size of 20 is not a multiple of 16.
    const std::pair<const char*, std::string> cases[] = {
        {"cut after the header", good.substr(0, 24)},
        {"index bytes beyond the file", setInt(good, 24, 1 << 20)},
        {"index bytes not whole entries", setInt(good, 24, 20)},
        {"negative data bytes", setInt(good, 28, -1)},
        {"entry outside the data area", setInt(good, kIndex, 5000)},
        {"entry offset 0", setInt(good, kIndex, 0)},
        {"entry size past the data", setInt(good, kIndex + 4, 4000)},
        {"negative entry size", setInt(good, kIndex + 4, -8)},
        {"duplicate key", setInt(good, kIndex + 16 + 8, 1)},
        {"name past its entry", setInt(good, 24 + 8 + 32, 3000)},
    };
    for (const auto& [what, bytes] : cases) {
        pxrtest::WriteBytes(Path("Danni.SEZ"), bytes);
        // Boxes pile up over the rounds unless cleared, and each case must show exactly one.
        boxes.clear();
        testsupport::FatalErrorRecorder recorder;
        EXPECT_FALSE(ReadBase(Path("Danni.SEZ"))) << what;
        // A damaged file is the user's to sort out: it gives a message naming the file and an
        // empty store, and must not end the program.
        EXPECT_TRUE(recorder.empty()) << what;
        EXPECT_EQ(store.count, 0) << what;
        ASSERT_EQ(boxes.size(), 1u) << what;
        EXPECT_NE(boxes[0].text.find("Danni.SEZ"), std::string::npos) << what;
        EXPECT_NE(boxes[0].text.find("incompatibile"), std::string::npos) << what;
    }
}

TEST_F(SectionDataBase, AFailedWriteLeavesTheLibraryAsItWas) {
    Fill({{u"uno", 1}});
    const std::string path = WriteBase("Sezioni.SEZ");
    const std::string before = pxrtest::ReadBytes(path);
    // 38 more elements bring the store to 39, whose index alone takes 39 x 16 = 624 bytes; the
    // limit set below is only 100 bytes above the one-element file.
    for (int32_t key = 2; key < 40; ++key)
        Fill({{u"altro", key}});
    // A file-size limit below the new library makes its writing fail, whatever the user's rights.
    rlimit previous{};
    ::getrlimit(RLIMIT_FSIZE, &previous);
    // Going past the limit raises SIGXFSZ, which by default ends the process. Ignored, it lets the
    // write return an error instead.
    const auto previousSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = previous;
    // Only the soft limit is lowered, so the process can raise it again without special rights.
    small.rlim_cur = before.size() + 100;
    ::setrlimit(RLIMIT_FSIZE, &small);
    FileHeader24 header{};
    GetCodesDBE(header, kDataBaseSections);
    boxes.clear();
    const bool written = DBStoreWrite(header, store, path.c_str());
    ::setrlimit(RLIMIT_FSIZE, &previous);
    // Limit and signal apply to the whole process, so both are back in place before the first
    // check can fail.
    std::signal(SIGXFSZ, previousSignal);
    EXPECT_FALSE(written);
    // The old library must survive byte for byte, so the new one may not be written over it in
    // place.
    EXPECT_EQ(pxrtest::ReadBytes(path), before);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root_), {}), 3)
        << "no temporary file is left";
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("Sezioni.SEZ"), std::string::npos);
}

TEST_F(SectionDataBase, TheFileCheckRefusesAnotherKindAndMakesANewLibraryOnlyWhenAsked) {
    Fill({{u"uno", 1}});
    // The elements are outlines all the same; the header codes and the file name are what mark
    // this library as bars.
    const std::string bars = WriteBase("Ferri.ARM", kDataBaseBars);
    FileHeader24 sections{};
    GetCodesDBE(sections, kDataBaseSections);
    char path[kPathBytes] = {};
    int32_t refused = 0;
    chosenPath = bars;
    DBFileOpenCheck(sections, path, 17061, 17062, refused);
    EXPECT_EQ(refused, 1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("incompatibile"), std::string::npos);

    chosenPath = Path("Nuova.SEZ");
    DBFileOpenCheck(sections, path, 17061, 17062, refused);
    // Without the last argument a path to a missing file is refused and nothing is created.
    EXPECT_EQ(refused, 1);
    EXPECT_FALSE(std::filesystem::exists(chosenPath));
    DBFileOpenCheck(sections, path, 17061, 17062, refused, 1);
    EXPECT_EQ(refused, 0);
    EXPECT_EQ(std::string(path), chosenPath);
    // The header and the two sizes, 24 + 8, with no entries. ReadBase must accept this as a valid
    // empty library.
    EXPECT_EQ(std::filesystem::file_size(chosenPath), 32u);
    ASSERT_TRUE(ReadBase(chosenPath));
    EXPECT_EQ(store.count, 0);
}

TEST_F(SectionDataBase, AChosenElementLoadsIntoTheDestination) {
    Fill({{u"Trave", 1}, {u"Pilastro", 2}});
    chosenPath = WriteBase("Sezioni.SEZ");
    // Pilastro was stored second but is shown first, so the list position has to be led back to
    // the right stored element.
    chosenItem = 0; // the first of the sorted list: Pilastro
    SezGeoElement destination{};
    // A value the file does not hold, so that both a load and an untouched destination can be
    // seen.
    destination.shapeType = 1005;
    EXPECT_TRUE(DBElemLoadGeo(&destination));
    EXPECT_EQ(std::u16string(destination.name), u"Pilastro");
    EXPECT_EQ(destination.shapeType, 1001);
    EXPECT_EQ(destination.vertexCount, 4);
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0].items, (std::vector<std::string>{"Pilastro", "Trave"}));

    chosenItem = -1; // nothing chosen: the destination stays
    destination.shapeType = 1005;
    EXPECT_FALSE(DBElemLoadGeo(&destination));
    EXPECT_EQ(destination.shapeType, 1005);
}

} // namespace

} // namespace section_database_test
